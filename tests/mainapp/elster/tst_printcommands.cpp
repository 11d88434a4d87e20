// The print and submission commands of the view controller: the guide's
// refusal, the submission wizard by option and its print answer, the flags
// of the income-surplus mode and its missing-data warning, the quick print
// with one and with two returns, and doPrint with nothing selected.
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/forms/formschema.h>
#include <platform/gui/formulartype.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <platform/system/safefile.h>
#include <tests/mainapp/postedcommands.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace KltServices::Interaction;

// Option group of the printer settings. The output file written by the fixture and the values read
// by printerInt must use the same group, or a check would read a value that no print ever touched.
// "Lotse" and "AbgabeWizzard" are set with an empty group instead.
const QString kPrinter = QStringLiteral("Printer");

// One complete case per test row: a return in the active slot, the form set, a main window with
// its view controller, and a PDF file in the fixture's directory as print target. Much of this is
// process-wide state, so the destructor has to undo what the constructor installs before the next
// row builds its own.
struct PrintFixture : QuonFixture {
    std::unique_ptr<kxQvkMainWindow> window;
    PostedCommands commands;
    // The mode is a bit value: 0x1 by default, while the income-surplus tests pass 0x200. It is
    // set before the window is created.
    explicit PrintFixture(quint32 modi = 0x1)
    {
        kxOptionsGlobal::clearFileProperties(); // the case's own options start empty
        // The shipped form set, so the form content has its printable pages.
        QByteArray json;
        KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"),
                                       QStringLiteral("XMLRES"), json);
        FormSchema::install(FormSchema::fromJson(json).schema);
        // The hook asks for the current schema on every call instead of keeping a pointer, so it
        // answers null once the schema has been uninstalled.
        kxFormSchemas::setRecordSchemaHook([](const QString& path) -> const kxRecordSchema* {
            return FormSchema::instance() ? FormSchema::instance()->recordFor(path) : nullptr;
        });
        KLT::Project::setAvailibleModi(0xFFFFFFFF);
        KLT::Project::setCurrentModi(modi);
        // The return must exist before the first set(), which looks it up again through the active
        // index.
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        set(QStringLiteral("Aa_[M]\\Aa0001_"), "aa1_Vorname", DatenTyp(QStringLiteral("Erika")));
        window.reset(new kxQvkMainWindow(nullptr, Qt::WindowFlags()));
        kxCommonApplication::setMainWidget(window.get());
        kxMainWidgetFactory::install(window.get());
        // The filter sits on the window because the controller's follow-up commands are posted
        // there; posted() relies on this to see them.
        window->installEventFilter(&commands);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(dir.filePath(QStringLiteral("druck.pdf"))),
                                                       QStringLiteral("DruckDatei"), kPrinter);
        Q_UNUSED(steuer);
    }
    // Takes things down from the outside in: the factory and the global main widget let go of the
    // window before it is deleted, the window goes before the returns, and the record hook goes
    // before the schema it reads. The window is reset here by hand, while the command recorder
    // that filters its events is still alive.
    ~PrintFixture()
    {
        kxMainWidgetFactory::uninstall();
        kxCommonApplication::setMainWidget(nullptr);
        window.reset();
        kx_deleteAllSteuerPtr();
        kxFormPaths::reset();
        kxFormSchemas::setRecordSchemaHook(nullptr);
        FormSchema::install(nullptr);
        kxOptionsGlobal::clearFileProperties();
    }
    // Writes a field into the active return. Tests call it after the fixture is built and before
    // the command runs, since the data decides which dialog comes and for whom is printed.
    void set(const QString& path, const char* field, const DatenTyp& value)
    {
        GetSteuerPtr(ProjektIndex::activeIndex())->getVar(QString::fromLatin1(field), path, true)->setValue(value);
    }
    ViewController* vc() const { return dynamic_cast<ViewController*>(window->viewController()); }
    // Calls the controller directly and not through the event queue, so the result is the
    // command's own answer. The parameter travels as the event's LParam, the same way a posted
    // 3065 carries its 1.
    int run(quint16 id, qintptr param = 0)
    {
        kxCommandEvt event(window.get(), id);
        event.setLParam(param);
        return vc()->command(&event);
    }
    // No event loop runs in these tests, so commands posted during run() would still be waiting.
    // Delivering the window's queue first lets the filter record them. The list is not cleared
    // here, so a second call would still include the earlier entries.
    QList<QPair<int, qintptr>> posted()
    {
        QCoreApplication::sendPostedEvents(window.get());
        return commands.posted;
    }
    // Reads opened dialogs from the log, where a path without a known dialog leaves a message. Cut
    // at the quotation marks, part 0 is the message and part 1 the path: a line ending in
    // "KONT_EUER[M]\EUR0001" within quotes gives exactly that path. A dialog that is found would
    // not show up in this list.
    QStringList opened() const
    {
        QStringList paths;
        for (const QString& t : KltPlatformApi::LogCapture::texts())
            if (t.startsWith(QLatin1String("openDialogByDlgPath: unbekannter Dialogpfad \"")))
                paths << t.section(QLatin1Char('"'), 1, 1);
        return paths;
    }
    static int printerInt(const char* key)
    {
        return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), kPrinter).toInt();
    }
};

const QString kPrintTitle = QStringLiteral("Drucken und Abgabe");

} // namespace

// The tests share one pattern: build a PrintFixture, set options and data, script the expected
// dialogs, run the command, then verify the script. Options must be set after the fixture, whose
// constructor clears them, and the script must stand before the command, because the dialogs are
// answered while it runs.
class TestPrintCommands : public QObject
{
    Q_OBJECT
private slots:
    // While the guide is on, every command of the group but 3065 is refused.
    void guideRefusesAllButPrint_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("refused");
        QTest::newRow("3065 prints") << 3065 << false;
        QTest::newRow("12416") << 12416 << true;
        QTest::newRow("12480") << 12480 << true;
        QTest::newRow("13648") << 13648 << true;
        QTest::newRow("16784") << 16784 << true;
    }
    void guideRefusesAllButPrint()
    {
        QFETCH(int, id);
        QFETCH(bool, refused);
        PrintFixture f;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("Lotse"), QString());
        ScriptGuard script;
        if (refused)
            script.expect(Kind::Message).title(QStringLiteral("Lotse aktiv")).answer(QStringLiteral("OK"));
        else
            script.expect(Kind::Print).title(kPrintTitle).cancel();
        // A refused command and a cancelled print dialog both answer 1, so the result alone cannot
        // tell them apart; the script and the checks below do.
        QCOMPARE(f.run(quint16(id)), 1);
        QVERIFY(script.verify());
        // The refusal is checked by its full wording. On the other path 3065 must be remembered as
        // the print command even though its dialog was cancelled.
        if (refused)
            QCOMPARE(script.asked().first().text,
                     QStringLiteral("Der Lotse ist aktiviert. Zum Ausführen der gewählten Funktion müssen Sie den Lotsen beenden."));
        else
            QCOMPARE(f.vc()->getPrintCommand(), 3065u);
    }

    // The submission wizard: 3066 starts it with kind 2 whenever the option
    // exists, 3065 only when it is true (kind 1).
    void submissionWizardByOption_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("option"); // -1: not there
        QTest::addColumn<QString>("wizardText"); // empty: the print dialog comes
        const QString kind1 = QStringLiteral("Wie möchten Sie die Steuererklärung abgeben?");
        const QString kind2 = QStringLiteral("Wie möchten Sie die Steuererklärung elektronisch abgeben?");
        QTest::newRow("3066, present but false: kind 2") << 3066 << 0 << kind2;
        QTest::newRow("3066, true: kind 2") << 3066 << 1 << kind2;
        QTest::newRow("3066 without the option") << 3066 << -1 << QString();
        QTest::newRow("3065, present but false") << 3065 << 0 << QString();
        QTest::newRow("3065, true: kind 1") << 3065 << 1 << kind1;
    }
    void submissionWizardByOption()
    {
        QFETCH(int, id);
        QFETCH(int, option);
        QFETCH(QString, wizardText);
        PrintFixture f;
        // For -1 nothing is written, and since the fixture cleared the options, the option is
        // truly absent. That differs from a stored 0, which is enough for 3066 to start the
        // wizard.
        if (option >= 0)
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(option), QStringLiteral("AbgabeWizzard"), QString());
        ScriptGuard script;
        if (wizardText.isEmpty())
            script.expect(Kind::Print).title(kPrintTitle).cancel();
        else
            script.expect(Kind::Selection).title(QStringLiteral("Abgabe der Steuererklärung")).text(wizardText).cancel();
        QCOMPARE(f.run(quint16(id)), 1);
        QVERIFY(script.verify());
        // Cancelling, in the wizard as in the print dialog, must not leave a follow-up command
        // behind.
        QVERIFY(f.posted().isEmpty());
    }

    // The wizard's print answer (32) posts 3065 with 1, which then opens the
    // print dialog with the return command computed from that parameter.
    void wizardPrintAnswerPostsPrint()
    {
        PrintFixture f;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("AbgabeWizzard"), QString());
        ScriptGuard script;
        script.expect(Kind::Selection).title(QStringLiteral("Abgabe der Steuererklärung")).answer(QStringLiteral("Die Formulare drucken"));
        QCOMPARE(f.run(3065), 1);
        QVERIFY(script.verify());
        // The wizard does not open the print dialog itself; its answer only queues a command,
        // which becomes visible once the queue is delivered.
        const auto posted = f.posted();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first, 3065);
        QCOMPARE(posted.first().second, qintptr(1));
        // The posted command without the wizard: the print dialog, and no
        // viewer 1 or 13 so the return command is the last one.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("AbgabeWizzard"), QString());
        ScriptGuard print;
        print.expect(Kind::Print).title(kPrintTitle).cancel();
        // Runs by hand what the wizard posted, with the same parameter 1. The option is 0 by now,
        // so 3065 goes straight to the print dialog instead of asking again.
        QCOMPARE(f.run(3065, 1), 1);
        QVERIFY(print.verify());
        QCOMPARE(f.vc()->getReturnCommand(), quint32(f.vc()->getLastCommandId()));
    }

    // The dialog's "Aktualisieren" (answer 8): the update check is posted,
    // then the same command again, so the dialog shows what the check brought.
    void updateAnswerChecksAndShowsAgain_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("Drucken und Abgabe") << 3065;
        QTest::newRow("ELSTER-Abgabe") << 3066;
    }
    void updateAnswerChecksAndShowsAgain()
    {
        QFETCH(int, command);
        PrintFixture f;
        ScriptGuard script;
        // The handler stands in for the user: it presses the real button, so the result comes from
        // the dialog's own code and not from the script. A dialog of another class gives -1.
        script.expect(Kind::Print).title(kPrintTitle).onDialog([](QDialog* d) {
            auto* dialog = qobject_cast<kxPrintDialog*>(d);
            if (!dialog)
                return -1;
            dialog->updateButton()->click();
            return dialog->result();
        });
        QCOMPARE(f.vc()->runPrintDialog(command), 1);
        QVERIFY(script.verify());
        const auto posted = f.posted();
        // The order counts: the check (1586) has to be queued before the repeated command, or the
        // dialog would reappear with the old state. Both carry the parameter 0.
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted.at(0), qMakePair(1586, qintptr(0)));
        QCOMPARE(posted.at(1), qMakePair(command, qintptr(0)));
    }

    // Income-surplus mode: the command marks the form content before the
    // print dialog; stale marks of another command are cleared.
    void incomeSurplusFlags_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<quint32>("flag");
        QTest::addColumn<int>("outputKind");
        // All marks but 0x20000 lie within the mask 0x78000000 used by the check; 16784 is also
        // the one row that expects another output kind.
        QTest::newRow("12416") << 12416 << 0x8000000u << 0;
        QTest::newRow("12480") << 12480 << 0x20000u << 0;
        QTest::newRow("12672") << 12672 << 0x10000000u << 0;
        QTest::newRow("13648 with data") << 13648 << 0x40000000u << 0;
        QTest::newRow("16784") << 16784 << 0x20000000u << 11;
        QTest::newRow("3065 marks nothing") << 3065 << 0u << 0;
    }
    void incomeSurplusFlags()
    {
        QFETCH(int, id);
        QFETCH(quint32, flag);
        QFETCH(int, outputKind);
        PrintFixture f(0x200);
        // One amount in the income-surplus form is enough to count as data. Without it 13648 would
        // show its warning and never reach the print dialog.
        f.set(QStringLiteral("KONT_EUER[M]\\EUR0001"), "eur1_Betriebseinnahmen", DatenTyp(1200));
        FormularTypeBase* content = f.vc()->printInfo()->getFInhalt(false);
        QVERIFY(content);
        // The stale mark must differ from the one the command sets, or a missing clean-up would go
        // unnoticed. 12672 sets 0x10000000 itself, so that row starts with 0x40000000.
        content->setFlag(id == 12672 ? 0x40000000u : 0x10000000u, 0); // a stale mark
        ScriptGuard script;
        script.expect(Kind::Print).title(kPrintTitle).cancel();
        QCOMPARE(f.run(quint16(id)), 1);
        QVERIFY(script.verify());
        // Fetched again after the command, so the check reads the content the print info holds now
        // and not the pointer from before.
        content = f.vc()->printInfo()->getFInhalt(false);
        // Compares the whole group of marks, so a leftover fails too: 12416 expects 0x08000000,
        // and with the stale 0x10000000 still set the value would be 0x18000000. For 12480 the
        // masked value is 0, which is why its own bit is tested separately below.
        QCOMPARE(content->flags() & 0x78000000u, flag & 0x78000000u);
        if (flag == 0x20000u)
            QVERIFY(content->testFlag(0x20000u));
        QCOMPARE(f.vc()->printInfo()->outputKind, outputKind);
    }

    // 13648 without income-surplus data: the warning and its dialog instead
    // of the print dialog.
    void incomeSurplusWithoutDataWarns()
    {
        PrintFixture f(0x200);
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Achtung")).text(QStringLiteral("zuerst Ihre Daten der "
                                                                                          "Einnahmen-Überschuss-Rechnung"));
        QCOMPARE(f.run(13648), 1);
        QVERIFY(script.verify());
        // The form the user is sent to is the same one that incomeSurplusFlags fills to avoid the
        // warning.
        QCOMPARE(f.opened(), QStringList{QStringLiteral("KONT_EUER[M]\\EUR0001")});
    }

    // Quick print: the header names the person only with two returns; the
    // print runs for the persons the command and the returns say (the
    // paper submission noted for them) and the options come back.
    void quickPrint_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("two");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("printedFor");
        // The rows append the rest of the heading including its closing tag, so with one return a
        // heading that names a person fails the comparison.
        const QString h = QStringLiteral("<h4>Schnelldruck der Steuerformulare und Anlagen ");
        QTest::newRow("3231, one return") << 3231 << false << h + QStringLiteral("</h4>") << int(BESITZER_BEIDE);
        QTest::newRow("3232, one return") << 3232 << false << h + QStringLiteral("</h4>") << int(BESITZER_BEIDE);
        QTest::newRow("3231, two returns") << 3231 << true << h + QStringLiteral("für den Steuerpflichtigen</h4>")
                                           << int(BESITZER_STPFL);
        QTest::newRow("3232, two returns") << 3232 << true << h + QStringLiteral("für den Ehepartner</h4>")
                                           << int(BESITZER_EHEGATTE);
    }
    void quickPrint()
    {
        QFETCH(int, id);
        QFETCH(bool, two);
        QFETCH(QString, header);
        QFETCH(int, printedFor);
        PrintFixture f;
        f.set(QStringLiteral("Aa_[M]\\Aa0006_"), "aa6_Vorname", DatenTyp(QStringLiteral("Max")));
        // The spouse's own form: his wage certificate.
        f.set(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_"), "Bruttoarbeitslohn", DatenTyp(30000));
        // Both kinds of rows have a spouse with data; only the assessment type 2 set below makes
        // two returns of it. This shows that the number of returns, not the mere presence of a
        // spouse, picks the person.
        f.set(QStringLiteral("Aa_[M]\\Aa0001_"), "aa1_Familienstand", DatenTyp(1));
        if (two)
            f.set(QStringLiteral("Aa_[M]\\Aa0001_"), "aa1_Veranlagungsart", DatenTyp(2));
        // Options before: ELSTER with authentication for the spouse alone.
        EPA_::restoreOptions(kxPrintBits::Abgabeart2 | kxPrintBits::Abgabeart4 | kxPrintBits::Gatte);
        // The counter is static and keeps growing across tests, so only the difference is
        // compared.
        const int before = ViewController::afterPrintActions();
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Frage")).answer(QStringLiteral("Ja"));
        QCOMPARE(f.run(quint16(id)), 1);
        QVERIFY(script.verify());
        QVERIFY2(script.asked().first().text.startsWith(header), qPrintable(script.asked().first().text));
        QVERIFY(script.asked().first().text.contains(QStringLiteral("<i>PDF-Datei ")));
        QCOMPARE(ViewController::afterPrintActions(), before + 1);
        // The submission is looked up by the expected person: with two returns, 3231 must be
        // recorded for the taxpayer and 3232 for the spouse, with one return either for both.
        const kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangFormular, BesitzerType(printedFor));
        QVERIFY(record.isFilled());
        QCOMPARE(int(record.getBesitzer()), printedFor);
        QVERIFY(QFileInfo(f.dir.filePath(QStringLiteral("druck.pdf"))).size() > 0);
        // Bits 13 and 16 come back as "Abgabeart" 4.
        QCOMPARE(f.printerInt("Abgabeart"), 4);
        // The options chosen before had the spouse alone. A quick print for the taxpayer or for
        // both needs another selection, so finding 0 and 1 here proves that the earlier one was
        // put back.
        QCOMPARE(f.printerInt("AuswahlStpfl"), 0);
        QCOMPARE(f.printerInt("AuswahlGatte"), 1);
        QCOMPARE(f.printerInt("AusdruckFinanzamt"), 0);
    }

    // A quick print into the PDF file that fails just before the new file
    // takes its name: the user is told why, the earlier file is whole,
    // nothing lies beside it and no print is counted.
    void quickPrintFailingKeepsTheEarlierFile()
    {
        PrintFixture f;
        const QString pdf = f.dir.filePath(QStringLiteral("druck.pdf"));
        QFile earlier(pdf);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("%PDF-1.4 frueherer Ausdruck\n");
        // Closed before the print, so that the bytes are on disk and can be compared with what is
        // left afterwards.
        earlier.close();
        const int before = ViewController::afterPrintActions();
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Frage")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).title(QStringLiteral("Drucken")).text(QStringLiteral("Der Ausdruck konnte nicht erstellt werden."));
        // Armed just before the command and switched off right after it, as the setting is global
        // and would otherwise reach later saves.
        KltSafeFile::setFailBeforeRename(1);
        f.run(3231);
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(script.verify());
        QVERIFY2(script.asked().last().text.contains(QStringLiteral("unverändert")), qPrintable(script.asked().last().text));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("%PDF-1.4 frueherer Ausdruck\n"));
        // The temporary names begin with a dot, so on Unix they are listed only with QDir::Hidden;
        // without it the check would pass even with a file left behind.
        const QStringList temporaries = QDir(f.dir.path()).entryList({QStringLiteral(".quonsave-*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(temporaries.isEmpty(), qPrintable(temporaries.join(QLatin1Char(' '))));
        QCOMPARE(ViewController::afterPrintActions(), before);
    }

    // Answering No ends the quick print: nothing printed, options untouched.
    void quickPrintNo()
    {
        PrintFixture f;
        const int before = ViewController::afterPrintActions();
        // A value other than the default 0, so that an option that was reset or overwritten shows
        // up in the check below.
        kxOptionsGlobal::updateOptionData(DatenTyp(2u), QStringLiteral("Abgabeart"), kPrinter);
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Frage")).answer(QStringLiteral("Nein"));
        // Declining answers 0, unlike a quick print that was confirmed and ran, which answers 1.
        QCOMPARE(f.run(3231), 0);
        QVERIFY(script.verify());
        QCOMPARE(ViewController::afterPrintActions(), before);
        QCOMPARE(f.printerInt("Abgabeart"), 2);
        QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("druck.pdf"))));
    }

    // doPrint: nothing selected answers -1 and runs neither the after-print
    // actions nor the 0x40 mark; a print that ran does both.
    void doPrintMarksOnlyAPrintThatRan_data()
    {
        QTest::addColumn<bool>("emptyTree");
        QTest::addColumn<int>("result");
        QTest::newRow("nothing selected") << true << -1;
        QTest::newRow("printed") << false << 1;
    }
    void doPrintMarksOnlyAPrintThatRan()
    {
        QFETCH(bool, emptyTree);
        QFETCH(int, result);
        PrintFixture f;
        EPA_* epa = f.vc()->printInfo();
        // doPrint is called directly, without a command and its dialog, so the test itself
        // supplies the form content and the printer options.
        epa->formContent = f.vc()->getFInhalt(false);
        QVERIFY(epa->formContent);
        epa->formContent->setFlag(0x80000000u, 0);
        // Both persons are selected, which is why the submission is looked up for BESITZER_BEIDE
        // at the end.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AuswahlStpfl"), kPrinter);
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AuswahlGatte"), kPrinter);
        kxOptionsGlobal::updateOptionData(DatenTyp(1u), QStringLiteral("Abgabeart"), kPrinter); // on paper
        // A lone root node without children replaces the tree of printable forms, so there is
        // nothing to print although persons and output are chosen.
        if (emptyTree)
            epa->setTvData(new kxFviewTreeNode(nullptr, nullptr, 0));
        const int before = ViewController::afterPrintActions();
        QCOMPARE(f.vc()->doPrint(nullptr), result);
        QCOMPARE(ViewController::afterPrintActions(), before + (result == 1 ? 1 : 0));
        // The mark, the counter and the noted submission must agree: all three appear after a
        // result of 1 and none after -1. Otherwise an empty print would count as a submission on
        // paper.
        QCOMPARE(epa->formContent->testFlag(0x40), result == 1);
        QCOMPARE(AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangFormular, BESITZER_BEIDE).isFilled(), result == 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here at the end, after the class is complete.
QUON_TEST(TestPrintCommands)
#include "tst_printcommands.moc"
