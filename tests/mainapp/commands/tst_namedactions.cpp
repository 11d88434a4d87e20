// Named special actions of the main window: the name table, the base asked
// first, the start dialog by program mode, a cancelled theme step, the
// submission checklist and the retrieval set-up.
#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/commands/namedactions.h>
#include <mainapp/window/kxcalendar.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <services/musterbriefe/briefbogen.h>
#include <services/musterbriefe/musterbriefdoc.h>
#include <steuer/assfunc.h>
#include <tests/mainapp/postedcommands.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

using namespace KltServices::Interaction;

// The window as the program's main widget with its factory; the dialogs it
// is asked to open are read from the log (the fixture has no navigation tree).
struct ActionWindow : WindowFixture {
    // The window's event filter: it gathers the ids of the commands that reach the window, which
    // the tests compare as `posted.ids`.
    PostedCommands posted;
    ActionWindow()
    {
        // The window is registered in two global places here. The destructor clears both in
        // reverse order, and as its body runs before the base fixture is destroyed, neither place
        // is left pointing at a deleted window.
        kxCommonApplication::setMainWidget(window.get());
        kxMainWidgetFactory::install(window.get());
        // The filter sees an event when it is delivered to the window, not when it is posted. So
        // `posted` stays empty until the queue has been worked off, which is what `run` does after
        // the action.
        window->installEventFilter(&posted);
    }
    ~ActionWindow()
    {
        kxMainWidgetFactory::uninstall();
        kxCommonApplication::setMainWidget(nullptr);
    }
    void run(const QString& name)
    {
        // An action may act at once or post a command to the window. The queue is delivered
        // directly afterwards, without an event loop, so that the caller can check the log and the
        // posted ids as soon as this returns.
        window->specialAction(name);
        QCoreApplication::sendPostedEvents(window.get());
    }
    QStringList opened() const
    {
        QStringList paths;
        // The path is what stands between the first and the second quotation mark of the log text:
        // a text ending in "AA[M]\AA0001" in quotes yields AA[M]\AA0001. Repeated openings are
        // kept as repeated entries, so comparing with a list of one path also rules out a second
        // opening.
        for (const QString& t : KltPlatformApi::LogCapture::texts())
            if (t.startsWith(QLatin1String("openDialogByDlgPath: unbekannter Dialogpfad \"")))
                paths << t.section(QLatin1Char('"'), 1, 1);
        return paths;
    }
};

int optionInt(const char* key, const char* section)
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), QLatin1String(section)).toInt();
}

// The hook in `assiHooks()` takes the address of a plain function, which cannot carry the row's
// value with it. The test therefore sets this variable before the action, and the function ignores
// the project it is asked about.
bool g_both = false;
bool bothFiled(const ProjektIndex&) { return g_both; }

} // namespace

// Apart from the test of the name table, each test builds its own ActionWindow, scripts the
// prompts it expects in a ScriptGuard, runs the action by its name and lets the guard verify that
// the prompts came. Options, mode and hooks are shared by the whole process, so a test sets those
// it depends on itself.
class TestNamedActions : public QObject
{
    Q_OBJECT
private slots:
    void namesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("as written") << "gotoLastForm" << 0;
        QTest::newRow("capitals") << "GOTOLASTFORM" << 0;
        QTest::newRow("small letters") << "gotolastform" << 0;
        // Case is ignored but blanks are not: a name with a blank before or after it is treated
        // like an unknown one and gives -1.
        QTest::newRow("leading blank") << " gotoLastForm" << -1;
        QTest::newRow("trailing blank") << "openpatternletter " << -1;
        // Index 37 is the last of the 38 names that the test counts. A name appended to the table
        // changes the count, and one inserted further up also shifts this index.
        QTest::newRow("last") << "OpenPatternLetter" << 37;
        QTest::newRow("not in the table") << "gibtesnicht" << -1;
    }
    void namesMatchWithoutRegardToCase()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(NamedActions::names().size(), 38);
        QCOMPARE(NamedActions::indexOf(name), index);
    }

    // Every name reaches the base first, in the table or not.
    void baseHearsEveryName()
    {
        ActionWindow w;
        // The spy has to be connected before the first action, as it does not see signals emitted
        // earlier.
        QSignalSpy base(w.window.get(), &kxCommonMainWindow::specialActionUnhandled);
        w.run(QStringLiteral("gibtesnicht"));
        w.run(QStringLiteral("interviewStarten"));
        // Two signals for two names: the unknown one and interviewStarten, which the window
        // handles itself. The single 1412 belongs to the second, so reporting a name to the base
        // does not keep the action from running.
        QCOMPARE(base.count(), 2);
        QCOMPARE(w.posted.ids, QList<int>{1412});
    }

    void bearbeitungStartenOpensTheModesStartDialog_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("path");
        QTest::newRow("8") << 0x8u << "GEF_AA[M]\\GEF0001";
        // The value is 0x100108. The bits 0x100 and 0x100000 would each lead to another dialog by
        // the rows below, so 0x8 has to be tested before them.
        QTest::newRow("8 with other bits") << (0x8u | 0x100u | 0x100000u) << "GEF_AA[M]\\GEF0001";
        // 0x20180 is made up of 0x20000, 0x100 and 0x80. The row sets just 0x100, so one bit of
        // the group has to be enough for this dialog.
        QTest::newRow("0x20180") << 0x100u << "KONT[M]\\STAMM001";
        QTest::newRow("0x100000") << 0x100000u << "ZMM_PRIVAT[M]\\ZMM0001(16)";
        QTest::newRow("0x80000") << 0x80000u << "ZMZ[M]\\ZMZ0001[0]";
        QTest::newRow("income tax") << 0x1u << "AA[M]\\AA0001";
    }
    void bearbeitungStartenOpensTheModesStartDialog()
    {
        QFETCH(quint32, mode);
        QFETCH(QString, path);
        ActionWindow w;
        KLT::Project::setCurrentModi(mode);
        w.run(QStringLiteral("bearbeitungStarten"));
        // The fixture cannot resolve the path, so the attempt ends in the log, where `opened`
        // finds it. The empty list of commands shows that the action asked for the dialog directly
        // and did not post a command for it.
        QCOMPARE(w.opened(), QStringList{path});
        QVERIFY(w.posted.ids.isEmpty());
    }

    // The theme step cancelled (the guided mode shows nothing): no dialog, no 1412.
    void cancelledThemeStepOpensNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bearbeitungStarten") << "bearbeitungStarten";
        QTest::newRow("endInterviewandLastDLG") << "endInterviewandLastDLG";
    }
    void cancelledThemeStepOpensNothing()
    {
        QFETCH(QString, name);
        ActionWindow w;
        KLT::Project::setCurrentModi(0x1);
        // With Themefilter and Lotse both set to 1 the theme step is due but shows nothing, which
        // the action has to treat like a cancelled step. Both options are set explicitly so that
        // the result does not depend on an earlier test.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("Themefilter"), QString());
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("Lotse"), QString());
        w.run(name);
        QVERIFY(w.opened().isEmpty());
        QVERIFY(w.posted.ids.isEmpty());
        // Without the guided mode the theme filter asks; accepted, the action runs.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("Lotse"), QString());
        KltServices::Interaction::ScriptGuard script;
        // The callback takes the user's place: the value it returns is the dialog's result, so
        // Accepted stands for leaving the theme selection with OK.
        script.expect(KltServices::Interaction::Kind::Dialog).title(QStringLiteral("Themen auswählen")).onDialog([](QDialog*) {
            return int(QDialog::Accepted);
        });
        w.run(name);
        QVERIFY(script.verify());
        // The same action on the same window now opens the start dialog. The first run was already
        // shown to have opened nothing, so the one path found here comes from the second run.
        QCOMPARE(w.opened(), QStringList{QStringLiteral("AA[M]\\AA0001")});
    }

    void checklistOptionAndPerson_data()
    {
        QTest::addColumn<int>("abgabeart");
        QTest::addColumn<bool>("both");
        QTest::addColumn<bool>("auswahlStpfl");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("person");
        // The chosen person counts only when both declarations are filed. Here the taxpayer is
        // chosen, but with one declaration the person is 3. In the two rows below, with both
        // filed, the choice decides between 1 for the taxpayer and 2 for the spouse.
        QTest::newRow("paper, one declaration") << 0 << false << true << "Abgabe_DruckCheckListe" << 3;
        QTest::newRow("ELSTER, both filed, taxpayer chosen") << 2 << true << true << "Abgabe_ElsterCheckListe" << 1;
        QTest::newRow("signature, both filed, spouse") << 4 << true << false << "Abgabe_ElsterSignaturCheckListe" << 2;
    }
    void checklistOptionAndPerson()
    {
        QFETCH(int, abgabeart);
        QFETCH(bool, both);
        QFETCH(bool, auswahlStpfl);
        QFETCH(QString, option);
        QFETCH(int, person);
        ActionWindow w;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(abgabeart), QStringLiteral("Abgabeart"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(auswahlStpfl ? 1 : 0), QStringLiteral("AuswahlStpfl"),
                                                       QStringLiteral("Printer"));
        g_both = both;
        assiHooks().beideErklaerungenAbgabe = &bothFiled;
        // Static variables, because the viewer function below captures nothing and can still reach
        // them. A static is initialised once for all rows, so `key` is assigned separately for
        // each row.
        static int whileOpen = -1;
        static QString key;
        key = option;
        // Replaces the creation of viewer 18 with one that first reads the row's option. The
        // moment matters: the action sets the option to 1 while the checklist is being opened and
        // has it back at 0 on return, so a look after the action alone could not show that it was
        // ever set.
        kxViewerRegistry::registerViewer(18, [](ViewControllerBase* c, int kind, QWidget* parent) -> QWidget* {
            whileOpen = kxOptionsGlobal::getOptionData(key, QStringLiteral("Private")).toInt();
            return new FormularApp(c, kind, parent);
        });
        w.run(QStringLiteral("kxabgabecheckliste"));
        // Taken back before the first comparison, because a failing QCOMPARE leaves the function
        // at once and the hook would stay set for the tests that follow.
        assiHooks().beideErklaerungenAbgabe = nullptr;
        QCOMPARE(whileOpen, 1);
        QCOMPARE(kxOptionsGlobal::getOptionData(option, QStringLiteral("Private")).toInt(), 0);
        // Unlike the checklist's own option, this one is still 1 after the action has returned.
        QCOMPARE(optionInt("FormularApp::doNotUpdatePrinttitles", "Private"), 1);
        auto* viewer = qobject_cast<FormularApp*>(w.window->viewController()->getViewer(18));
        QVERIFY(viewer);
        // The checklist is a single page with form number 29999, and its owner is the person
        // expected by the row.
        QCOMPARE(viewer->getLastPages().size(), 1);
        QCOMPARE(viewer->getLastPages().first().getFormNr(), 29999);
        QCOMPARE(int(viewer->getLastPages().first().getBesitzer()), person);
    }

    // "saldovortraegeaendern": the carry-forward balances of the case's cash
    // book asked for cash and bank and stored; without a case nothing happens.
    void carryForwardOfTheCashBook()
    {
        ActionWindow w;
        // Removes the open cases, so that the first run of the action finds none to work on.
        kx_deleteAllSteuerPtr();
        {
            // A guard without expectations: its empty list of asked prompts shows that the action
            // ended silently. The inner block ends this guard before the scripted one further down
            // begins.
            ScriptGuard none;
            w.run(QStringLiteral("saldovortraegeaendern"));
            QVERIFY(none.asked().isEmpty());
        }
        kx_neuesProjekt(ProjektIndex::activeIndex());
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        QVERIFY(book);
        book->setSteuerjahr(2018);
        ScriptGuard script;
        // Cash account 1000 is asked first, then bank account 1200, and the closing message has to
        // repeat the bank amount. The answers are typed the German way, with a point for thousands
        // and a comma for decimals.
        script.expect(Kind::Input).title(QStringLiteral("Saldovorträge")).text(QStringLiteral("Konto 1000")).answerValue("250,00");
        script.expect(Kind::Input).title(QStringLiteral("Saldovorträge")).text(QStringLiteral("Konto 1200")).answerValue("4.000,50");
        script.expect(Kind::Message).title(QStringLiteral("Saldovorträge")).text(QStringLiteral("4.000,50")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("saldovortraegeaendern"));
        QVERIFY(script.verify());
        // The balances are kept by account number and compared in cents: 250,00 becomes 25000 and
        // 4.000,50 becomes 400050.
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1000")).cents(), 25000);
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1200")).cents(), 400050);
        // The case made here is removed again, so that it does not remain the active one for later
        // tests.
        kx_deleteAllSteuerPtr();
    }

    // The set-up of the data retrieval: the administration's way (with its
    // component, queued), the choice of the way while a certificate is
    // set up, the manual way with a new certificate otherwise; the manual
    // way ends in the certificate retrieval (1430) when the user wants it.
    void retrievalSetUpRunsTheChosenWay_data()
    {
        QTest::addColumn<bool>("miravel");
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<QString>("choiceTitle");  // empty: no choice is asked
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("addsCertificate");
        // This column also steers the script: if a command is expected, the question whether to
        // retrieve now is scripted with Ja, otherwise no such question is expected.
        QTest::addColumn<QList<int>>("posted");
        // Choice 1 is the manual way, here reached through the administration. It asks for a new
        // certificate, and as that dialog is cancelled, the retrieval is not posted.
        QTest::newRow("administration, manual way") << true << false << "Datenabrufe verwalten" << 1 << true << QList<int>{};
        QTest::newRow("no certificate: manual way at once") << false << false << "" << -1 << true << QList<int>{};
        QTest::newRow("choice, manual way, retrieval now") << false << true << "Datenabruf einrichten und verwalten" << 1
                                                           << false << QList<int>{1430};
        QTest::newRow("choice closed without a choice") << false << true << "Datenabruf einrichten und verwalten" << -1
                                                        << false << QList<int>{};
    }
    void retrievalSetUpRunsTheChosenWay()
    {
        QFETCH(bool, miravel);
        QFETCH(bool, certificate);
        QFETCH(QString, choiceTitle);
        QFETCH(int, choice);
        QFETCH(bool, addsCertificate);
        QFETCH(QList<int>, posted);
        ActionWindow w;
        // Holds the three signature options for the length of the test, since the path below is
        // written with `updateOptionData` and not with the variant that does not persist.
        const kxOptionsScopeGuard keep({{QStringLiteral("ElsterSigPath"), QStringLiteral("Printer")},
                                        {QStringLiteral("ElsterSigArray"), QStringLiteral("Printer")},
                                        {QStringLiteral("ElsterSigSelection"), QStringLiteral("Printer")}});
        // A certificate counts as set up as soon as the path is not empty. The test writes no such
        // file, so the choice of the way cannot depend on its content.
        kxOptionsGlobal::updateOptionData(DatenTyp(certificate ? w.dir.filePath(QStringLiteral("erika.pfx")) : QString()),
                                          QStringLiteral("ElsterSigPath"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(miravel ? 1 : 0),
                                                       QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"),
                                                       QStringLiteral("Components"));
        ScriptGuard script;
        if (!choiceTitle.isEmpty()) {
            // An index of 0 or more picks that entry of the selection, and -1 closes it without a
            // choice. After that neither the certificate dialog nor the retrieval question may
            // follow.
            if (choice >= 0)
                script.expect(Kind::Selection).title(choiceTitle).answerIndex(choice);
            else
                script.expect(Kind::Selection).title(choiceTitle).cancel();
        }
        if (addsCertificate)
            script.expect(Kind::Dialog).title(QStringLiteral("Neues ELSTER-Zertifikat hinzufügen")).cancel();
        if (!posted.isEmpty())
            script.expect(Kind::Message).title(QStringLiteral("Datenabruf einrichten")).answer(QStringLiteral("Ja"));
        w.run(QStringLiteral("openvasteinrichtung"));
        // The administration's way follows queued.
        QCoreApplication::sendPostedEvents(w.window.get());
        QVERIFY(script.verify());
        QCOMPARE(w.posted.ids, posted);
    }

    // The appointment sync writes the case's appointments as an iCalendar
    // file: all-day events, escaped texts, CRLF lines of at most 75 octets.
    void appointmentSyncWritesICalendar()
    {
        ActionWindow w;
        // Forty ä take 80 octets in UTF-8, so this summary cannot fit into one line of 75 octets
        // and has to be folded. The semicolon and the comma in it need escaping as well.
        const QString longText = QStringLiteral("Abgabe der Steuererklärung; Belege, Quittungen und Nachweise ") + QString(40, QChar(0x00E4));
        // The second text ends in a real backslash followed by the letter n, not in a line break.
        // The backslash has to be doubled in the file, otherwise a reader would take the pair for
        // a new line.
        QVERIFY(kxTermine::write(w.steuer(), {{QDate(2019, 7, 31), longText, 1}, {QDate(2019, 5, 2), QStringLiteral("Zahnarzt\\n"), 2}}));
        const QString path = w.dir.filePath(QStringLiteral("termine.ics"));
        ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(path);
        script.expect(Kind::Message).text(QStringLiteral("2 Termine wurden in die Datei")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("syncReb001AppointmentsWithOutlook"));
        QVERIFY(script.verify());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray ics = file.readAll();
        QVERIFY(ics.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
        QVERIFY(ics.endsWith("END:VCALENDAR\r\n"));
        QCOMPARE(ics.count("BEGIN:VEVENT"), 2);
        // Splitting at the line feed leaves the carriage return at the end of each piece, and the
        // last piece is empty because the file ends with a line break. A bare line feed anywhere
        // would show up as a piece without the carriage return.
        for (const QByteArray& line : ics.split('\n')) {
            QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());
            QVERIFY2(line.size() <= 76, line.constData());  // 75 octets and the CR
        }
        // Unfolded, the texts read back escaped as the format wants.
        const QString unfolded = QString::fromUtf8(QByteArray(ics).replace("\r\n ", ""));
        // The end date of an all-day event is exclusive, so an appointment on 31 July ends on 1
        // August. The example also crosses the end of a month.
        QVERIFY(unfolded.contains(QStringLiteral("DTSTART;VALUE=DATE:20190731\r\nDTEND;VALUE=DATE:20190801")));
        QVERIFY2(unfolded.contains(QStringLiteral("SUMMARY:Abgabe der Steuererklärung\\; Belege\\, Quittungen")), qPrintable(unfolded));
        QVERIFY(unfolded.contains(QStringLiteral("SUMMARY:Zahnarzt\\\\n")));
        QVERIFY(unfolded.contains(QString(40, QChar(0x00E4))));
        // The same appointment keeps its id, so a second import updates it.
        QCOMPARE(kxTermine::toICalendar(kxTermine::read(w.steuer()), QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)).count("UID:"), 2);
        // Collects the id lines in the order of the file. Comparing the lists therefore checks the
        // ids and their order together.
        const auto uidsOf = [](const QByteArray& text) {
            QList<QByteArray> uids;
            for (const QByteArray& line : text.split('\n'))
                if (line.startsWith("UID:"))
                    uids << line;
            return uids;
        };
        // This text is made with the current time and the file was written a moment earlier. The
        // ids must agree all the same, so they may not be derived from the time of the export.
        QCOMPARE(uidsOf(kxTermine::toICalendar(kxTermine::read(w.steuer()), QDateTime::currentDateTimeUtc())), uidsOf(ics));
    }

    // The invoice book's customers: once each (names without case and
    // blanks), with their invoices' count, total and last day; as a CSV for
    // serial letters (no formula reaches the spreadsheet) and as vCards.
    void customersForSerialLettersAndContacts()
    {
        ActionWindow w;
        // Writes invoice number n into its own record of the invoice book, with customer, amount
        // in cents and day as the three values the customer list is built from.
        const auto invoice = [&](int n, const QString& kunde, qint64 cents, const QDate& day) {
            DatenBase* r = w.steuer()->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{%1}").arg(n), true);
            r->getVar(QStringLiteral("re_Kunde"), QString(), true)->setValue(DatenTyp(kunde));
            r->getVar(QStringLiteral("re_Betrag"), QString(), true)->setValue(EuroType::fromCents(cents));
            r->getVar(QStringLiteral("re_Datum"), QString(), true)->setValue(DatenTyp(zDate(day)));
        };
        invoice(1, QStringLiteral("Bäckerei Korn; Filiale Nord"), 119000, QDate(2019, 3, 1));
        // A name that a spreadsheet would run as a formula and that contains quotation marks too,
        // so the export has to deal with both.
        invoice(2, QStringLiteral("=HYPERLINK(\"x\")"), 5000, QDate(2019, 4, 1));
        // The same customer as the first invoice, in small letters and with blanks at both ends.
        // It has to be merged with the first one, whose spelling is the one that appears in the
        // exports.
        invoice(3, QStringLiteral(" bäckerei korn; filiale nord "), 23800, QDate(2019, 6, 30));
        const QList<Rechnungsbuch::Kunde> kunden = Rechnungsbuch::kunden(w.steuer());
        QCOMPARE(kunden.size(), 2);
        QCOMPARE(kunden.first().rechnungen, 2);
        // 1190,00 and 238,00 make 1428,00, and the later of the two days, 30 June, counts as the
        // last invoice.
        QCOMPARE(kunden.first().summeCent, qint64(142800));
        QCOMPARE(kunden.first().letzteRechnung, QDate(2019, 6, 30));

        const QString csvPath = w.dir.filePath(QStringLiteral("kunden.csv"));
        {
            ScriptGuard script;
            script.expect(Kind::FileSave).answerValue(csvPath);
            script.expect(Kind::Message).text(QStringLiteral("2 Kunden wurden in die Datei")).answer(QStringLiteral("OK"));
            w.run(QStringLiteral("exportRebCsvKundenFuerSerienbriefe"));
            QVERIFY(script.verify());
        }
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding and show
        // the umlauts correctly.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Skips the three bytes of the mark, so that the comparison starts with the header line.
        // In the rows, the first name is quoted because it contains the separator; the second gets
        // an apostrophe in front of the equals sign, and its inner quotation marks are doubled.
        // The eight semicolons at the end of each row stand for the empty columns from
        // Kundennummer to Telefon.
        const QString text = QString::fromUtf8(bytes.mid(3));
        // Customers only the invoices name have no address.
        QCOMPARE(text, QStringLiteral("Kunde;Rechnungen;Rechnungsbetrag;Letzte Rechnung;Kundennummer;Zusatz;Straße;PLZ;Ort;"
                                      "Land;E-Mail;Telefon\r\n"
                                      "\"Bäckerei Korn; Filiale Nord\";2;1428,00;30.06.2019;;;;;;;;\r\n"
                                      "\"'=HYPERLINK(\"\"x\"\")\";1;50,00;01.04.2019;;;;;;;;\r\n"));

        const QString vcfPath = w.dir.filePath(QStringLiteral("kunden.vcf"));
        {
            ScriptGuard script;
            script.expect(Kind::FileSave).answerValue(vcfPath);
            script.expect(Kind::Message).text(QStringLiteral("2 Kunden wurden in die Datei")).answer(QStringLiteral("OK"));
            w.run(QStringLiteral("syncReb001ContactsWithOutlook"));
            QVERIFY(script.verify());
        }
        QFile vcf(vcfPath);
        QVERIFY(vcf.open(QIODevice::ReadOnly));
        const QByteArray cards = vcf.readAll();
        QCOMPARE(cards.count("BEGIN:VCARD\r\nVERSION:3.0\r\n"), 2);
        // In a vCard the semicolon separates the parts of a value, so the one in the name is
        // written with a backslash. The name is again spelled as in the first invoice.
        QVERIFY2(cards.contains("FN:Bäckerei Korn\\; Filiale Nord\r\n"), cards.constData());
    }

    void customerExportsWithoutCustomersSaySo()
    {
        ActionWindow w;
        // Both exports answer an empty customer list with the same message. No file name is
        // scripted, as the message is the single prompt expected.
        for (const char* action : {"exportRebCsvKundenFuerSerienbriefe", "syncReb001ContactsWithOutlook"}) {
            ScriptGuard script;
            script.expect(Kind::Message).text(QStringLiteral("keine Kunden")).answer(QStringLiteral("OK"));
            w.run(QString::fromLatin1(action));
            QVERIFY(script.verify());
        }
    }

    void appointmentSyncWithoutAppointmentsSaysSo()
    {
        ActionWindow w;
        ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("keine Termine")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("syncReb001AppointmentsWithOutlook"));
        QVERIFY(script.verify());
    }

    // The user's letterhead: made from the program's template, kept when it
    // exists, opened for editing, and put back only after the question.
    void letterheadActions()
    {
        // Switches QStandardPaths to its test locations. This has to come before the letterhead's
        // path is asked for the first time, so that a path taken from there does not lead to the
        // user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // A letterhead left by an earlier run would turn the first create into the case "besteht
        // bereits".
        QFile::remove(Musterbriefe::briefbogenPath());
        ActionWindow w;
        // Records the addresses that are to be opened on the desktop, from which the edit action
        // is checked below.
        KltServices::Desktop::Recorder desktop;
        ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("Ihr Briefbogen wurde angelegt")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("createBaseDocx"));
        QVERIFY(Musterbriefe::hasBriefbogen());
        QCOMPARE(Musterbriefe::letterTemplate(), Musterbriefe::briefbogenPath());
        // The user's changes stay on a second "create" and on a declined restore.
        {
            // The inner block closes the file, so its content is written out before the next
            // action looks at it. The text is no real document, just a marker that shows whether
            // the file was touched.
            QFile own(Musterbriefe::briefbogenPath());
            QVERIFY(own.open(QIODevice::WriteOnly));
            own.write("eigener Briefbogen");
        }
        script.expect(Kind::Message).text(QStringLiteral("besteht bereits")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("createBaseDocx"));
        script.expect(Kind::Message).title(QStringLiteral("Briefbogen")).answer(QStringLiteral("Nein"));
        w.run(QStringLiteral("restoreBaseDocx"));
        // Reads the file anew at each call. If it cannot be opened the result is empty, so a
        // letterhead that was deleted by mistake also fails the comparison with the marker.
        const auto content = [] {
            QFile f(Musterbriefe::briefbogenPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(content(), QByteArray("eigener Briefbogen"));
        w.run(QStringLiteral("editBaseDocx"));
        QCOMPARE(desktop.openedUrls().size(), 1);
        QCOMPARE(desktop.openedUrls().first().toLocalFile(), Musterbriefe::briefbogenPath());
        script.expect(Kind::Message).title(QStringLiteral("Briefbogen")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).text(QStringLiteral("wieder die Vorlage")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("restoreBaseDocx"));
        QVERIFY(script.verify());
        // After the answer Ja the file has to match the program's template byte for byte, which
        // shows that the user's marker is gone.
        QFile original(Musterbriefe::templateResource());
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(content(), original.readAll());
        QFile::remove(Musterbriefe::briefbogenPath());
    }

    // Extras > "Musterschreiben und Videos exportieren": the chosen folder
    // gets the export tree and is kept for the next export.
    void letterExportFromTheMenu()
    {
        ActionWindow w;
        const kxOptionsScopeGuard keep({{QStringLiteral("MusterbriefeExportOrdner"), QStringLiteral("Private")}});
        // The action is created together with the menu, so it can be found by its object name only
        // after this call.
        w.window->buildMenu();
        auto* action = w.window->findChild<QAction*>(QStringLiteral("menu_exportMusterbriefeUndVideos"));
        QVERIFY(action);
        const QString folder = w.dir.filePath(QStringLiteral("export"));
        QVERIFY(QDir().mkpath(folder));
        ScriptGuard script;
        script.expect(Kind::Folder).answerValue(folder);
        script.expect(Kind::Message).text(QStringLiteral("wurden in den Ordner")).answer(QStringLiteral("OK"));
        // Triggers the menu entry itself instead of calling the action by name as the other tests
        // do, so the connection from the menu to the export is covered too.
        action->trigger();
        QVERIFY(script.verify());
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("docs/mbtree.xml"))));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("MusterbriefeExportOrdner"), QStringLiteral("Private")).toQString(),
                 folder);
    }

    // The statement import of the finance product reaches the import of its
    // source (1359), which first asks for the personal data it assigns by.
    void financeProductImportReachesItsSource()
    {
        ActionWindow w;
        const auto modeBefore = KLT::Project::getCurrentModi();
        // The mode is process-wide. The former value is put back right after the action and before
        // the first check, since a failing check would leave the function and skip that step.
        KLT::Project::setCurrentModi(0x1);
        ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("persönlichen Angaben erforderlich")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("importfernwoumsaetze"));
        KLT::Project::setCurrentModi(modeBefore);
        QVERIFY(script.verify());
        QVERIFY(w.logged(QStringLiteral("importFromOtherPrograms: 1359")));
    }

    void formAlignmentOpensItsDialog()
    {
        ActionWindow w;
        ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Formularjustierung")).cancel();
        w.run(QStringLiteral("openFormularjustierung"));
        QVERIFY(script.verify());
    }

    void showFirstPlausiWithoutDialogDoesNothing()
    {
        ActionWindow w;
        // The slot is called directly with no dialog open in the window. It has to return without
        // posting a command.
        w.window->slot_showFirstPlausi();
        QVERIFY(w.posted.ids.isEmpty());
    }
};

// The moc file included after this is needed because the class with Q_OBJECT is defined in this
// source file and not in a header.
QUON_TEST(TestNamedActions)
#include "tst_namedactions.moc"
