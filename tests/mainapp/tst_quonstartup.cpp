// The program's own start-up fills every hook the running program relies
// on: each check below starts the application through its hooks
// (kx_runApplication with kxQuonHooks) and registers nothing itself.
#include "quonfixture.h"

#include <mainapp/clients/clientdatabase.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/window/kxquonapplication.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/startup.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/project.h>
#include <platform/core/varlist.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/gui/mandantglobal.h>
#include <platform/services/interactiontest.h>
#include <platform/services/message.h>
#include <platform/system/testflags.h>
#include <platform/widgets/ribbon.h>
#include <services/finance/core/zorvaneplugin.h>
#include <steuer/assfunc.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

using namespace KltServices::Interaction;

namespace {

// Runs the program's start-up, calls `step` with the main window from the
// event loop, then closes the window as a user would. False when the
// program did not come up or did not end.
bool runProgram(const std::function<void(kxQvkMainWindow*)>& step)
{
    // Both locals are captured by reference in the timer's lambda. They stay valid because
    // kx_runApplication blocks in this frame while the step runs.
    kxQuonHooks hooks;
    bool ran = false;
    // Armed before kx_runApplication is entered, since that call returns only when the program has
    // ended. The step therefore runs from inside the event loop.
    QTimer::singleShot(50, [&] {
        auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        // Without a main window the run ends with 99 and `ran` stays false, so the caller gets
        // false rather than a step called with null.
        if (!w)
            return QCoreApplication::exit(99);
        step(w);
        // Set once the step has returned, even if the step left early through its own `return`.
        // Such a step must therefore show its failure through the values it did not fill in.
        ran = true;
        if (w->startCenter())
            w->startCenter()->hide();
        w->close();
    });
    // Ends a hanging run after 20 seconds with code 98, for instance when the window refuses to
    // close. It needs a turning event loop to fire, and as a local it is gone before the next run
    // begins.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(98); });
    guard.start(20000);
    const int code = kx_runApplication(hooks, StartupSupportOptions(QStringList{"quon"}));
    // Both parts are needed: `ran` shows that the step was reached, and the code rules out 98 from
    // the guard and any other failing end.
    return ran && code == 0;
}

// The rows the main form viewer shows now.
QStringList shownRows(kxQvkMainWindow* w)
{
    // The viewer sits as the current page of a stacked central widget. If either cast fails the
    // caller gets a placeholder row, so a comparison fails with readable text and no null pointer
    // is used.
    auto* host = qobject_cast<QStackedWidget*>(w->centralWidget());
    auto* form = host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
    return form ? form->getFormView()->rowTexts() : QStringList{QStringLiteral("<kein Formular>")};
}

// The titles of the shown form's rows (the form column).
QStringList shownTitles(kxQvkMainWindow* w)
{
    auto* host = qobject_cast<QStackedWidget*>(w->centralWidget());
    auto* form = host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
    QStringList titles;
    // The `form` test in the loop condition covers the case without a form: the loop does not
    // start and the list stays empty.
    for (int row = 0; form && row < form->getFormView()->rowCount(); ++row)
        titles << form->getFormView()->item(row, 0)->text();
    // Several rows can carry the same title, and removeDuplicates keeps the first of each in its
    // order.
    titles.removeDuplicates();
    return titles;
}

// Sends a command straight to the window and then lets pending events run, so a caller can read
// the shown form right after the call. The answer is taken before those events are handled.
int runCommand(kxQvkMainWindow* w, quint16 id)
{
    kxCommandEvt event(w, id);
    const int answer = w->command(&event);
    QCoreApplication::processEvents();
    return answer;
}

// Opens the sample case through the open command, as the user does.
bool openSample(kxQvkMainWindow* w, const QString& file)
{
    // The answer to the file question must be scripted before the command is sent, because the
    // question is asked while doAfterOpenFile runs.
    ScriptGuard script;
    script.expect(Kind::FileOpen).answerValue(file);
    kxCommandEvt open(w, 1315);
    w->doAfterOpenFile(&open);
    QCoreApplication::processEvents();
    // A second pass gives work that was started during the first one its own turn before the file
    // name is compared.
    QCoreApplication::processEvents();
    return w->getFName() == file && script.verify();
}

} // namespace

// The tests share one pattern: locals are captured by reference, the step fills them while the
// program runs, and they are compared after runProgram has returned. QVERIFY and QCOMPARE only
// return from the function they stand in, so inside a step they would leave the lambda and not the
// test.
class TestQuonStartup : public QObject
{
    Q_OBJECT
private slots:
    // The test flags are global to the process. They are reset before and after each test so that
    // one test's flags cannot change the next one's behaviour.
    void init() { KLT::global::kx_setTestFlags(0); }
    void cleanup()
    {
        KLT::global::kx_setTestFlags(0);
        // Some tests create a case at index 0 and do not release it themselves. It goes here, so
        // the next test does not meet it.
        kx_deleteAllSteuerPtr();
    }

    // Checks the macro hooks twice: through a message whose text holds $TR(speichern), and through
    // direct replaceMacro calls for colour, image and mode title.
    void messagesArriveExpanded()
    {
        QuonFixture fixture;
        QList<Question> asked;
        QString colour, image, moditle, current;
        QVERIFY(runProgram([&](kxQvkMainWindow*) {
            ScriptGuard script;
            script.expect(Kind::Message).title("Achtung").answer("Nein");
            KltServices::showMessage(nullptr, QStringLiteral("Achtung"),
                                     QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt "
                                                    "$TR(speichern)?"),
                                     KltServices::MessageIcon::Warning,
                                     KLT::DialogButton::Yes | KLT::DialogButton::No, KLT::DialogButton::Yes);
            // Copied out because the guard, and with it the list of questions, ends with the
            // lambda.
            asked = script.asked();
            colour = KltServices::replaceMacro(QStringLiteral("$COLOR(COLOR_TEXT_GRAY)"));
            image = KltServices::replaceMacro(QStringLiteral("$IMAGE(ICON_INFO,16,16)"));
            // With two arguments the second one picks the mode: 512 gives
            // "Einnahmen-Überschuss-Rechnung" and 1 gives "Einkommensteuererklärung 2018". The " /
            // " between them is plain text that must survive the replacement.
            moditle = KltServices::replaceMacro(QStringLiteral("$MODITITLE(1,512) / $MODITITLE(0,1)"));
            // Given only one argument, the macro has to name the current mode, which is compared
            // with getProgModeName below.
            current = KltServices::replaceMacro(QStringLiteral("$MODITITLE(0)"));
        }));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().text, QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt speichern?"));
        QCOMPARE(colour, QStringLiteral("#808080"));
        // The pattern is anchored at both ends, so nothing may stand around the tag. Its capture
        // is the image path, which must also exist as a file; a well-formed tag alone is not
        // enough.
        const QRegularExpressionMatch img =
            QRegularExpression(QStringLiteral("^<img src=\"([^\"]+)\" width=\"16\" height=\"16\"/>$")).match(image);
        QVERIFY2(img.hasMatch(), qPrintable(image));
        QVERIFY2(QFile::exists(img.captured(1)), qPrintable(img.captured(1)));
        QCOMPARE(moditle, QStringLiteral("Einnahmen-Überschuss-Rechnung / Einkommensteuererklärung 2018"));
        // Without this check two empty strings would compare as equal in the next line.
        QVERIFY(!current.isEmpty());
        QCOMPARE(current, GlobalInst::instance().getProgModeName());
    }

    // Each macro stands in its own brackets, so one that left its key or an error text behind
    // would show between them. Three empty pairs mean that all three lookups failed quietly.
    void unknownKeysInsertNothing()
    {
        QuonFixture fixture;
        QString text;
        QVERIFY(runProgram([&](kxQvkMainWindow*) {
            text = KltServices::replaceMacro(
                QStringLiteral("[$COLOR(GIBT_ES_NICHT)][$IMAGE(GIBT_ES_NICHT)][$MODITITLE(1,3)]"));
        }));
        QCOMPARE(text, QStringLiteral("[][][]"));
    }

    // Walks from the overview to the taxpayer, wages and children forms and reads the rows after
    // each command, because shownRows sees only the form that is current at that moment.
    void formsShowTheOpenCaseValues()
    {
        QuonFixture fixture;
        const QString sample = fixture.dir.filePath(QStringLiteral("musterfall.quon"));
        // The test opens a copy in the fixture's directory, so the sample in the source tree is
        // not the file the program works on.
        QVERIFY(QFile::copy(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"), sample));
        bool opened = false;
        QStringList overview, overviewTitles, taxpayer, wages, children;
        int answer = 0;
        QVERIFY(runProgram([&](kxQvkMainWindow* w) {
            // Has to come first: the commands below fill their forms from the open case.
            opened = openSample(w, sample);
            answer = runCommand(w, viewcmd::MainViewer);  // Ansicht > Formulare
            overview = shownRows(w);
            overviewTitles = shownTitles(w);
            runCommand(w, 2001);
            taxpayer = shownRows(w);
            runCommand(w, 2003);
            wages = shownRows(w);
            runCommand(w, 2004); // a repeated record: each child
            children = shownRows(w);
        }));
        QVERIFY(opened);
        // The viewer command must report 1, the same answer the form functions give for a handled
        // call.
        QCOMPARE(answer, 1);
        const QString all = overview.join(QLatin1Char('\n'));
        QVERIFY2(!all.contains(QLatin1String("(keine Daten)")), qPrintable(all));
        // One row from each kind of record: the taxpayer Erika, the spouse Max under Aa0006_, the
        // wages and the child Lina. An overview that missed one of these records would fail on its
        // row.
        for (const char* row : {"aa1_Vorname = Erika", "Aa_[M]\\Aa0006_\\aa6_Vorname = Max",
                                "Bruttoarbeitslohn = 42350,00", "ki1_Vorname = Lina"})
            QVERIFY2(all.contains(QLatin1String(row)), qPrintable(all));
        QVERIFY2(overviewTitles.contains(QStringLiteral("Allgemeine Angaben – Ehegatte / Lebenspartner")),
                 qPrintable(overviewTitles.join('\n')));
        // Compared as a whole and at the first position, so the record path, the field name and
        // the order of the rows are checked together.
        QCOMPARE(taxpayer.first(), QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname = Erika"));
        QVERIFY2(wages.join(' ').contains(QLatin1String("Bruttoarbeitslohn = 42350,00")), qPrintable(wages.join('\n')));
        QVERIFY2(children.join(' ').contains(QLatin1String("Vorname = Lina")), qPrintable(children.join('\n')));
        QVERIFY2(!children.join(' ').contains(QLatin1String("(keine Daten)")), qPrintable(children.join('\n')));
    }

    // Only the developer flag by itself leads to a question. Adding TESTFLAG_NO_ASSERT_MSG to it
    // silences the question again, which is the third row.
    void assertOfANormalRunOnlyLogs_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("asks");
        QTest::newRow("normal run") << quint32(0) << false;
        QTest::newRow("developer flag") << quint32(TESTFLAG_DEVELOPER) << true;
        QTest::newRow("no assert message") << quint32(TESTFLAG_DEVELOPER | TESTFLAG_NO_ASSERT_MSG) << false;
    }
    // Triggers an assertion inside the running program and checks three results: the return value,
    // the number of questions and the log line. The log line is required in every row, whether or
    // not a question is asked.
    void assertOfANormalRunOnlyLogs()
    {
        QFETCH(quint32, flags);
        QFETCH(bool, asks);
        QuonFixture fixture;
        const QString log = fixture.dir.filePath(QStringLiteral("quon.log"));
        // Opened before the program starts, so the assertion in the step finds a log to write to.
        QVERIFY(kx_openLogFile(log, true));
        QList<Question> asked;
        // Starts as true so that the later check for false proves that klt_logAssert returned it.
        bool brk = true;
        QVERIFY(runProgram([&](kxQvkMainWindow*) {
            // As on a user's machine: not a unit-test run, so the assertion
            // message of the services layer would show if it were asked.
            QStandardPaths::setTestModeEnabled(false);
            {
                // The script must exist before the assertion is raised. For the rows that should
                // stay silent it holds no expectation, and the count of questions below has to be
                // 0.
                ScriptGuard script;
                if (asks)
                    script.expect(Kind::Assert).title("Interner Fehler").text("In den Debugger wechseln?").answer("Nein");
                // The flags apply only within this block. The guard is declared after the script
                // and is therefore destroyed before it.
                KltPlatformApi::TestFlagsGuard guard(flags);
                brk = klt_logAssert("steuer/assfunc", 7, QStringLiteral("false Funktion gibtsNicht nicht behandelt!"));
                asked = script.asked();
            }
            // Test mode goes back on before the step returns, so the shutdown that follows does
            // not run with the user's standard paths.
            QStandardPaths::setTestModeEnabled(true);
        }));
        // Ends the logging before the file is read. The file itself is still there afterwards, as
        // it is opened a few lines below.
        kx_deleteLogFile();
        QVERIFY(!brk);
        QCOMPARE(asked.size(), asks ? 1 : 0);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        // The line is built as place, number in brackets and text: "steuer/assfunc" and 7 become
        // "steuer/assfunc(7): " in front of the message.
        QVERIFY2(written.contains(QLatin1String("steuer/assfunc(7): false Funktion gibtsNicht nicht behandelt!")),
                 qPrintable(written));
    }

    // Every assistant function has its body now: the last one built, the
    // due data of the cash book, answers "0" without a case and without
    // asking the user, and nothing is logged as not handled.
    void assistantFunctionWithoutCaseAsksNothing()
    {
        QuonFixture fixture;
        QList<Question> asked;
        // A start value the function cannot return by chance: if it is still there at the end, the
        // function was not found or did not write its result.
        QString result = QStringLiteral("unverändert");
        QVERIFY(runProgram([&](kxQvkMainWindow*) {
            QStandardPaths::setTestModeEnabled(false);
            {
                ScriptGuard script;
                kxParserfunction* assi =
                    kxParserfunctionFactory::getParserfunctionFactory()->getFunction(QStringLiteral("AssiUserFunc"), 3);
                int type = 0;
                // The null in the last place means that there is no record to work on. The
                // function has to cope with that and still write its "0".
                if (assi)
                    assi->parse(QStringLiteral("hasDueData"), QString(), result, type, nullptr);
                asked = script.asked();
            }
            QStandardPaths::setTestModeEnabled(true);
        }));
        QVERIFY(asked.isEmpty());
        QCOMPARE(result, QStringLiteral("0"));
        // An assertion would not show as a question in each configuration, so the captured log is
        // searched as well.
        QVERIFY2(!KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Assert)
                      .join('\n')
                      .contains(QLatin1String("nicht behandelt!")),
                 qPrintable(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Assert).join('\n')));
    }

    // Reads one sign of each hook from the running program: toolbar flags, toolbar state, report
    // macros, the assistant's hooks and the form paths. Each local starts with the value that
    // fails its check, so a step that did nothing could not pass.
    void windowAndModuleHooksAreFilled()
    {
        QuonFixture fixture;
        quint32 toolbarFlags = 0;
        bool cashBookShown = true;
        bool reportMacros = false;
        bool zorvane = false;
        bool persons = false;
        QString spousePath;
        QVERIFY(runProgram([&](kxQvkMainWindow* w) {
            toolbarFlags = w->toolbarFlags().flags();
            // Mode 512 without a cash book: its toolbar actions are hidden.
            KLT::Project::setCurrentModi(0x200);
            // The toolbar is built again after the mode has changed and then updated, because the
            // visibility of its actions is read directly afterwards.
            w->initToolbar(0, 0);
            w->updateToolbar();
            QAction* closing = w->getToolbar(1, 0)->getAction(viewcmd::Jahresabschluss);
            cashBookShown = closing && closing->isVisible();
            reportMacros = kxFormEngine::replaceTable().find(QStringLiteral("$STEUERPFLICHTIGER")) != nullptr;
            zorvane = assiHooks().zorvanePlugin != nullptr;
            persons = assiHooks().beideErklaerungenAbgabe != nullptr;
            // The identifier asks for the third person value of a form owned by both, and the
            // expected path below shows that this leads to the record Aa0006_, the one that holds
            // the spouse.
            spousePath = kxFormPaths::pathFor(Identifikator(2002, 0, BESITZER_BEIDE, 3, 0));
        }));
        // Masking first means that these three bits (7, 19 and 27) must be set while other flags
        // may be set as well.
        QCOMPARE(toolbarFlags & 0x8080080u, 0x8080080u);
        QVERIFY(!cashBookShown);
        QVERIFY(reportMacros);
        QVERIFY(zorvane);
        QVERIFY(persons);
        QCOMPARE(spousePath, QStringLiteral("Aa_[M]\\Aa0006_"));
    }

    // The form functions and the report macro of the cash book answer from
    // the case's cash book once the program has started (mode 512).
    void cashBookFormFunctionsAnswer_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("answer");
        // Account 1200 is the contra account of both bookings: 1190,00 income less 59,50 expense
        // gives 1130,50. The rent template of -500,00 is not part of it, as a template is not a
        // booking.
        QTest::newRow("getKont balance") << "getKont" << "SALDO:1200" << "1130,50";
        QTest::newRow("getKont name") << "getKont" << "NAME:8400" << "Erlöse 19 % USt";
        QTest::newRow("$GETKONT balance") << "$GETKONT" << "SALDO:8400" << "1190,00";
        // The profit is the same sum seen from the other side: 1190,00 on 8400 less 59,50 on 4930.
        QTest::newRow("$GETKONT profit") << "$GETKONT" << "GEWINN" << "1130,50";
        QTest::newRow("VAT liable") << "isUStPflichtig" << "" << "1";
        QTest::newRow("something to lock") << "isFestschreibungMoeglich" << "" << "1";
        QTest::newRow("a regular booking is due") << "hasDueData" << "" << "1";
        QTest::newRow("online bookings") << "countZelvantoBooking" << "" << "0";
    }
    // Builds a small cash book in a new case, then sends the row's call down one of two roads:
    // names with a leading "$" go through the report macros, the others through the assistant
    // function.
    void cashBookFormFunctionsAnswer()
    {
        QFETCH(QString, call);
        QFETCH(QString, args);
        QFETCH(QString, answer);
        QuonFixture fixture;
        // Stays in place when the step leaves early or finds no function, while "nicht behandelt"
        // means that the function was found but did not return 1. The failure text thus tells the
        // two apart.
        QString result = QStringLiteral("nicht gefragt");
        QVERIFY(runProgram([&](kxQvkMainWindow*) {
            KLT::Project::setCurrentModi(0x200);
            // The active index is set before the case is created at index 0, because the cash book
            // is fetched by that index.
            ProjektIndex::setActiveIndex(0);
            Steuer* steuer = kx_neuesProjekt(0);
            KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
            if (!steuer || !book)
                return;
            book->setSteuerjahr(2018);
            // The `true` arguments create the record and the variable in the new case. This value
            // of 1 is what the "VAT liable" row reads.
            steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true)
                ->getVar(QStringLiteral("UStPflicht"), QString(), true)
                ->setValue(DatenTyp(1));
            KontoBuchung income;
            income.datum = QDate(2018, 2, 1);
            income.betrag = EuroType::fromCents(119000);
            income.konto = QStringLiteral("8400");
            income.gegenkonto = QStringLiteral("1200");
            book->addBuchung(income);
            // A copy of the first booking keeps its date and its contra account 1200, so only
            // amount and account are changed.
            KontoBuchung office = income;
            office.betrag = EuroType::fromCents(-5950);
            office.konto = QStringLiteral("4930");
            book->addBuchung(office);
            // Begins on 1 January 2018 and has not been booked yet, which makes the "a regular
            // booking is due" row answer 1.
            KontoVorlage rent;
            rent.konto = QStringLiteral("4210");
            rent.gegenkonto = QStringLiteral("1200");
            rent.betrag = EuroType::fromCents(-50000);
            rent.intervall = 1;
            rent.beginn = QDate(2018, 1, 1);
            book->addVorlage(rent);
            if (call.startsWith(QLatin1Char('$'))) {
                // Name and arguments are joined to a macro call, for example
                // "$GETKONT(SALDO:8400)", and the formatted result is reduced to plain text for
                // the comparison.
                result = kx_macroPlain(kx_replaceMacroText(call + QLatin1Char('(') + args + QLatin1Char(')'), nullptr, nullptr));
                // This branch returns early and so has to clear the need to save by itself;
                // otherwise closing the window could ask about the changed case.
                steuer->ClearSichernNoetig();
                return;
            }
            kxParserfunction* assi =
                kxParserfunctionFactory::getParserfunctionFactory()->getFunction(QStringLiteral("AssiUserFunc"), 3);
            parseStruct ps(steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true));
            int type = 0;
            if (assi && assi->parse(call, args, result, type, &ps) != 1)
                result = QStringLiteral("nicht behandelt");
            // The test's case goes without the question to save it.
            steuer->ClearSichernNoetig();
        }));
        QCOMPARE(result, answer);
    }

    // The form function counts the bookings the banking plug-in holds for
    // the income-tax case: none, then the three of a bank file.
    void onlineBookingsCounted()
    {
        QuonFixture fixture;
        // Both start with the sentinel, so a missing case, plug-in or function shows up as "nicht
        // gefragt" and not as a count.
        QString before = QStringLiteral("nicht gefragt"), after = before;
        QVERIFY(runProgram([&](kxQvkMainWindow*) {
            KLT::Project::setCurrentModi(1);
            ProjektIndex::setActiveIndex(0);
            Steuer* steuer = kx_neuesProjekt(0);
            // The cast gives null when the plug-in at index 0 is of another type, and the step
            // then leaves before using it.
            auto* plugin = dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(0));
            kxParserfunction* assi =
                kxParserfunctionFactory::getParserfunctionFactory()->getFunction(QStringLiteral("AssiUserFunc"), 3);
            if (!steuer || !plugin || !assi)
                return;
            parseStruct ps(steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true));
            int type = 0;
            assi->parse(QStringLiteral("countZelvantoBooking"), QString(), before, type, &ps);
            // Builds one booking in March 2018 from its id, day and signed amount in cents, so
            // -75000 stands for -750,00. Each gets its own id.
            const auto booking = [](const char* id, int day, int cents, const char* text) {
                KLT::BoxItem b(KLT::BoxItem::TypeBooking, QString::fromLatin1(id));
                b.setSource(KLT::BookingSource::Local);
                b.setDate(QDate(2018, 3, day));
                b.setAmount(EuroType::fromCents(cents));
                b.setPerson(QStringLiteral("Hausverwaltung"));
                b.setPurpose({QString::fromUtf8(text)});
                return b;
            };
            // The call needs these three counters as arguments, but the test judges only by what
            // the form function reports.
            int c1 = 0, c2 = 0, c3 = 0;
            plugin->storeBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE01"), QStringLiteral("Giro")),
                                         {booking("a", 1, -75000, "Miete März"), booking("b", 2, -4990, "Strom"),
                                          booking("c", 30, 341255, "Gehalt März")},
                                         c1, c2, c3);
            // Asked again with the same record, so the answer must come from the bookings held now
            // and not from the earlier "0".
            assi->parse(QStringLiteral("countZelvantoBooking"), QString(), after, type, &ps);
            steuer->ClearSichernNoetig();
        }));
        QCOMPARE(before, QStringLiteral("0"));
        QCOMPARE(after, QStringLiteral("3"));
    }

    void clientDatabaseWhereConfigured_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("configured") << true;
        QTest::newRow("not configured") << false;
    }
    // The database file exists in both rows; only the settings differ. The second row therefore
    // shows that the program connects because of its configuration and not because it finds a
    // file.
    void clientDatabaseWhereConfigured()
    {
        QFETCH(bool, configured);
        QuonFixture fixture;
        const QString connection = QString::fromLatin1(MandantGlobal::ConnectionName);
        const QString file = fixture.dir.filePath(QStringLiteral("mand.db"));
        {
            // The block ends the lives of the connection handle and the query before
            // removeDatabase is called. Qt requires this, as a connection still in use cannot be
            // removed properly.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("anlegen"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE PersData (MandantNr INTEGER, aa1_Mandantennummer TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO PersData VALUES (7, 'M-0007')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("anlegen"));
        // The section the program reads; the set-up keeps one that is set.
        QuonIni::setDefaultMainSection(QStringLiteral("quon 2019"));
        if (configured) {
            QuonIni ini;
            ini.writeString(QStringLiteral("DB_DIR12"), fixture.dir.path());
            ini.writeString(QStringLiteral("DB_NAME12"), QStringLiteral("mand.db"));
        }
        bool connected = false;
        QString text;
        QVERIFY(runProgram([&](kxQvkMainWindow*) {
            // Looked up while the program is running, because the connection is gone again once
            // runProgram has returned.
            connected = QSqlDatabase::contains(connection);
            if (connected)
                text = ClientDatabase::readClientNumberText(QSqlDatabase::database(connection, false), 7).text;
        }));
        QVERIFY2(connected == configured, qPrintable(KltPlatformApi::LogCapture::texts().join('\n')));
        // Client 7 has the number text "M-0007" in the table made above. Without a connection
        // nothing is read and the text stays empty.
        QCOMPARE(text, configured ? QStringLiteral("M-0007") : QString());
        QVERIFY(!QSqlDatabase::contains(connection));  // released at shutdown
    }
};

QUON_TEST(TestQuonStartup)
#include "tst_quonstartup.moc"
