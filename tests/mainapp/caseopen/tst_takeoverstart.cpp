// Choosing a takeover source (startDueAuswahl), handing it to the takeover
// command, the deceased check, the folders of earlier sources, and the
// offers of next year's program when one is installed.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/overlaywizard.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using KltServices::Interaction::ScriptGuard;
namespace Kind = KltServices::Interaction::Kind;

namespace {

// The takeover keeps its hand-over values in this options section. CheckForNextYearProg is written
// and read without a section.
const QString Private = QStringLiteral("Private");

// Callers compare the result with QString() to mean "nothing stored". Qt treats a null and an
// empty string as equal, so a missing option and an emptied one look the same here.
QString privateText(const QString& key)
{
    return kxOptionsGlobal::getOptionData(key, Private).toQString();
}

// The window with the commands it receives recorded.
class RecordingWindow : public kxQvkMainWindow
{
    Q_OBJECT
public:
    RecordingWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    // The id is noted before the base class acts, so a command that triggers others stands ahead
    // of them in the list. Handling and result stay those of the real window.
    int command(kxCommandEvt* event) override
    {
        commands << int(event->getCommandId());
        return kxQvkMainWindow::command(event);
    }
    // Ids in order of arrival. Most checks only ask whether an id is contained, but
    // startDueForFileKinds compares the whole list, so one extra command fails it.
    QList<int> commands;
};

// A case in slot 0 with a window on it. The base class is built before the window and destroyed
// after it, so its folder "dir" is there for the window's whole life.
struct Fixture : QuonFixture {
    std::unique_ptr<RecordingWindow> window;
    Fixture()
    {
        // 2019 is the current year for the tests here: a file of 2018 is a previous-year file, one
        // of 2019 belongs to this year and one of 2020 is newer.
        GlobalInst::instance().setSteuerjahr(2019);
        KLT::Project::setAvailibleModi(EST | FREIBETRAG | PROGNOSE);
        KLT::Project::setCurrentModi(EST);
        // Cases left from an earlier test go before slot 0 becomes active and gets its new case
        // below.
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        window = std::make_unique<RecordingWindow>();
        kx_neuesProjekt(ProjektIndex::activeIndex());
    }
    ~Fixture()
    {
        // Without this reset the member would be destroyed only after the destructor body, so the
        // window would outlive the cases deleted in the next line.
        window.reset();
        kx_deleteAllSteuerPtr();
    }

    // Builds a case in slot 9, apart from the active slot 0 that the window works on, saves it and
    // frees the slot again. The name may contain a folder, as in "alt/vorjahr.quon". The answer is
    // the full path, or an empty string when saving failed.
    QString writeCase(const QString& name, quint32 mode, int year, const QList<CasePerson>& persons = {})
    {
        // Creates the folder part of the name, which the save needs. It does no harm when the
        // folder exists already.
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        Steuer* s = kx_neuesProjekt(9);
        s->setModi(mode);
        s->setSteuerjahr(year);
        s->setPersonen(persons);
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("Erika")));
        const QString file = dir.filePath(name);
        // Zero means saved. The slot is freed before the result is looked at, so a failed save
        // leaves no case behind in slot 9 either.
        const DB_ERROR r = KLT::global::kx_sichernDB(file, 9);
        DeleteSteuerPtr(true, 9);
        return r == 0 ? file : QString();
    }

    // An executable stand-in for an installed program of the family.
    QString installProgram(const QString& key)
    {
        const QString path = dir.filePath(key + QStringLiteral(".sh"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        // The execute right is what makes the file count as installed;
        // installedProgramMustBeAnExecutable shows that a plain file is turned down.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The key carries family and year, such as "Steuer2020" or "EUR2019", and the lookup for
        // that year finds the path under it.
        kxOptionsGlobal::updateOptionData(DatenTyp(path), key, VarkelParameter::installedProgramsSection());
        return path;
    }
};

// The takeover the mode switch reaches loads the source and shows the
// takeover wizard, which the user cancels here.
void expectTakeoverWizard(ScriptGuard& script)
{
    // The wizard sits inside the dialog that is shown, so it is searched among the children. If
    // none is found, the dialog's untouched result is returned, which for a new QDialog equals
    // Rejected.
    script.expect(Kind::Dialog).title(QStringLiteral("Datenübernahme")).onDialog([](QDialog* host) {
        if (auto* wizard = host->findChild<kltOverlayWizzardDialog*>())
            wizard->cancel();
        return host->result();
    });
}

// A source that needs no choice is taken over at once; the save question
// that follows is closed without a choice.
void expectDirectTakeover(ScriptGuard& script)
{
    script.expect(Kind::Selection).title(QStringLiteral("Jetzt $TR(speichern)?")).cancel();
}

} // namespace
// The declaration specialises a Qt template and so cannot stand in an unnamed namespace, which is
// why that is closed before it and opened again after it. The test table of deceased() needs it
// for its "persons" column.
Q_DECLARE_METATYPE(QList<CasePerson>)
namespace {

// Runs what the commands posted, and what those posted in turn.
void settle()
{
    // A handled command may post another one, so one pass might not reach the last of them. The
    // fixed number of passes keeps the wait bounded even if events keep coming.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Month and day are the same for every person; the rows of the table differ only in the year.
zDate died(int y) { return zDate(QDate(y, 6, 1)); }

} // namespace

// Each test creates its Fixture before its ScriptGuard, so the guard ends while the window still
// exists. Where the takeover is carried on by posted commands, settle() has to run before the
// script is verified.
class TakeoverStartTest : public QObject
{
    Q_OBJECT

private slots:
    // A previous-year file of the mode is accepted: the options carry it to
    // the mode switch with 1311 and its folder becomes the newest item.
    void previousYearSourceGoesToTheModeSwitch()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("alt/vorjahr.quon"), EST, 2018);
        ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        expectTakeoverWizard(script);
        // With an empty file name the window asks for the source in the file dialog scripted
        // above. deceased() passes the file itself and scripts no such dialog.
        f.window->startDueAuswahl(PROGRAM_MODE(EST), QString());
        settle();
        QVERIFY(script.verify());
        QVERIFY(f.window->commands.contains(1311));
        // The same value that startDueForFile leaves behind when it starts a takeover.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeAusProgrammAuswahl"), Private).toInt(), 8);
        QCOMPARE(privateText(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl")), file);
        kxOptionGroup group(QStringLiteral("LastDueDirectoriesList"));
        // Items of the group are numbered from 1, so index 1 is the first and here the only one.
        QCOMPARE(group.arraySize(), 1);
        QCOMPARE(group.getOptionData(QStringLiteral("LastDueDirectoriesListModi"), 1).toInt(), int(EST));
        // Compared as directories rather than as text, so a different spelling of the same folder,
        // such as a slash at the end, does not fail the test.
        QCOMPARE(QDir(group.getOptionData(QStringLiteral("LastDueDirectoriesListDir"), 1).toQString()),
                 QDir(f.dir.filePath(QStringLiteral("alt"))));
    }

    // The list keeps one item per folder and mode, newest first, and loses
    // folders that no longer exist, whatever their mode.
    void folderListDropsMissingAndKeepsOnePerFolderAndMode()
    {
        Fixture f;
        const QString gone = f.dir.filePath(QStringLiteral("weg"));
        QDir().mkpath(gone);
        const QString a = f.writeCase(QStringLiteral("a/x.quon"), EST, 2018);
        // Only the folder has to exist; y.quon is never written.
        kxQvkMainWindow::rememberDueFolder(PROGRAM_MODE(FREIBETRAG), gone + QStringLiteral("/y.quon"));
        kxQvkMainWindow::rememberDueFolder(PROGRAM_MODE(EST), a);
        kxQvkMainWindow::rememberDueFolder(PROGRAM_MODE(FREIBETRAG), a);
        // Removed after it was remembered, so the entry is in the list at first. The next call is
        // for EST while this entry belongs to FREIBETRAG, which shows that the clean-up is not
        // limited to the mode of the call.
        QDir(gone).removeRecursively();
        kxQvkMainWindow::rememberDueFolder(PROGRAM_MODE(EST), a);
        kxOptionGroup group(QStringLiteral("LastDueDirectoriesList"));
        // Four calls named three different pairs of folder and mode. The repeated pair added
        // nothing and the missing folder is gone, which leaves two.
        QCOMPARE(group.arraySize(), 2);
        // FREIBETRAG is expected first although the last call was the repeated one for EST.
        QCOMPARE(group.getOptionData(QStringLiteral("LastDueDirectoriesListModi"), 1).toInt(), int(FREIBETRAG));
        QCOMPARE(group.getOptionData(QStringLiteral("LastDueDirectoriesListModi"), 2).toInt(), int(EST));
    }

    // fileMode is the mode stored in the file, modi the mode for which the takeover is started.
    // Both belong to 2019, so only the pair decides.
    void currentYearFiles_data()
    {
        QTest::addColumn<quint32>("fileMode");
        QTest::addColumn<quint32>("modi");
        QTest::addColumn<bool>("accepted");
        // The two accepted rows end differently: a PROGNOSE file is taken over at once and
        // followed by the save question, a FREIBETRAG file leads to the wizard.
        QTest::newRow("Vorschau für Ermäßigung") << quint32(PROGNOSE) << quint32(FREIBETRAG) << true;
        QTest::newRow("Ermäßigung für Vorschau") << quint32(FREIBETRAG) << quint32(PROGNOSE) << true;
        QTest::newRow("Erklärung für Erklärung") << quint32(EST) << quint32(EST) << false;
    }

    // A valid file of this year is a source only in the accepted pairs; any
    // other is offered for a normal open and never taken over.
    void currentYearFiles()
    {
        QFETCH(quint32, fileMode);
        QFETCH(quint32, modi);
        QFETCH(bool, accepted);
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("diesjahr.quon"), fileMode, 2019);
        {
            // The guard lives in a block of its own, so the script is over before the options are
            // checked below.
            ScriptGuard script;
            script.expect(Kind::FileOpen).answerValue(file);
            if (accepted && fileMode == quint32(PROGNOSE))
                expectDirectTakeover(script);
            else if (accepted)
                expectTakeoverWizard(script);
            else
                script.expect(Kind::Message).title(QStringLiteral("Frage"))
                    .text(QStringLiteral("keine Vorjahresdatei")).answer(QStringLiteral("Nein"));
            // The whole script has to stand before this call, because the dialogs are answered
            // while the call and settle() run.
            f.window->startDueAuswahl(PROGRAM_MODE(modi), QString());
            settle();
            QVERIFY(script.verify());
        }
        // A finished takeover uses the chosen file up; the cancelled wizard leaves it.
        const bool direct = accepted && fileMode == quint32(PROGNOSE);
        // The condition covers "accepted && !direct" as a whole. The PROGNOSE file gives an empty
        // value, the FREIBETRAG file its path, and the refused EST file an empty value again.
        QCOMPARE(privateText(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl")), accepted && !direct ? file : QString());
        // A refused file is kept under an option of its own, even after the answer "Nein", so it
        // cannot be mistaken for a takeover source.
        QCOMPARE(privateText(QStringLiteral("DatenuebernahmeDateiVomAktuellenJahrAusProgrammAuswahl")),
                 accepted ? QString() : file);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), accepted ? quint32(KLT::Project::getCurrentModi()) : quint32(EST));
    }

    // The source file is always one of 2018, so only deaths in 2018 can lead to a refusal. The
    // text column holds just the part of the message that depends on the persons.
    void deceased_data()
    {
        QTest::addColumn<QList<CasePerson>>("persons");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        QTest::newRow("allein, im Jahr verstorben")
            << QList<CasePerson>{{QStringLiteral("Erika Muster"), died(2018)}} << true
            << QStringLiteral("da Erika Muster 2018 verstorben ist");
        QTest::newRow("beide verstorben")
            << QList<CasePerson>{{QStringLiteral("Erika"), died(2018)}, {QStringLiteral("Max"), died(2018)}} << true
            << QStringLiteral("da beide 2018 verstorben sind");
        // One person still living is enough for the takeover. An empty zDate stands for no date of
        // death.
        QTest::newRow("einer von zweien")
            << QList<CasePerson>{{QStringLiteral("Erika"), died(2018)}, {QStringLiteral("Max"), zDate()}} << false
            << QString();
        // 2016 lies before the year of the file, so this death does not stop the takeover.
        QTest::newRow("früher verstorben")
            << QList<CasePerson>{{QStringLiteral("Erika"), died(2016)}} << false << QString();
        // The name ends up in a message where macros and markup have an effect. The dollar sign
        // becomes &#36; and the angle brackets become entities, so the user reads the name as it
        // was typed.
        QTest::newRow("Name mit Makro bleibt Text")
            << QList<CasePerson>{{QStringLiteral("$TR(VK_EUR) <b>"), died(2018)}} << true
            << QStringLiteral("&#36;TR(VK_EUR) &lt;b&gt;");
    }

    // A source whose persons died in its year is refused with the message;
    // nothing reaches the mode switch.
    void deceased()
    {
        QFETCH(QList<CasePerson>, persons);
        QFETCH(bool, refused);
        QFETCH(QString, text);
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("alt/verstorben.quon"), EST, 2018, persons);
        ScriptGuard script;
        if (refused)
            script.expect(Kind::Message).title(QStringLiteral("Datenübernahme nicht möglich")).text(text)
                .answer(QStringLiteral("OK"));
        else
            expectTakeoverWizard(script);
        f.window->startDueAuswahl(PROGRAM_MODE(EST), file);
        settle();
        QVERIFY(script.verify());
        // The refusal has to come before the mode switch, so 1311 may be recorded only in the rows
        // that are not refused.
        QCOMPARE(f.window->commands.contains(1311), !refused);
        QCOMPARE(privateText(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl")), refused ? QString() : file);
    }

    // Cancelled save question: nothing starts, the changes stay.
    void cancelledSaveQuestionStartsNothing()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("alt/v.quon"), EST, 2018);
        // Marks the open case as changed; without this there would be nothing to ask about.
        GetSteuerPtr(ProjektIndex::activeIndex())->SetSichernNoetig();
        ScriptGuard script;
        // No file dialog is scripted, because the save question comes before the choice of a
        // source and the cancel ends everything there.
        script.expect(Kind::Message).text(QStringLiteral("erfassten Daten")).answer(QStringLiteral("Abbrechen"));
        f.window->startDueAuswahl(PROGRAM_MODE(EST), QString());
        QVERIFY(script.verify());
        // The mark set above is still there, so the user can go on and save later.
        QVERIFY(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig());
        QVERIFY(privateText(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl")).isEmpty());
        Q_UNUSED(file)
    }

    // Kind 1 only marks the option; any other kind posts 1310 with the file.
    void startDueForFileKinds()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("alt/v.quon"), EST, 2018);
        int kind = 1;
        f.window->startDueForFile(PROGRAM_MODE(EST), file, &kind, ProjektIndex::activeIndex(), nullptr, 0);
        settle();
        // Kind 1 leaves the option reading 0 and sends no command. This half runs first, so the
        // list is still empty when the second half compares it as a whole.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeAusProgrammAuswahl"), Private).toInt(), 0);
        QVERIFY(f.window->commands.isEmpty());
        kind = 0;
        ScriptGuard script;
        expectTakeoverWizard(script);
        f.window->startDueForFile(PROGRAM_MODE(EST), file, &kind, ProjektIndex::activeIndex(), nullptr, 0);
        settle();
        QVERIFY(script.verify());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeAusProgrammAuswahl"), Private).toInt(), 8);
        // Exactly one command, and it is 1310. The choice through startDueAuswahl uses 1311
        // instead.
        QCOMPARE(f.window->commands, QList<int>{1310});
    }

    // ---- next year's program

    void nextYearOffer_data()
    {
        // The year of the file, the installed program and the stored 101 decide whether there is
        // an offer; choice and checkBox are the user's answer to it.
        QTest::addColumn<int>("fileYear");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("stored");       // CheckForNextYearProg before
        QTest::addColumn<QString>("text");     // of the offer; empty: no dialog expected
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<int>("storedAfter");
        const QString installedText = QStringLiteral("dieses Programmes installiert");
        const QString newerText = QStringLiteral("nicht geöffnet werden");
        QTest::newRow("nicht installiert") << 2019 << false << 0 << QString() << 0 << false << false << 0;
        QTest::newRow("101 unterdrückt") << 2019 << true << 101 << QString() << 0 << false << false << 101;
        // 101 also silences the offer for a 2020 file, which this program could not open itself.
        QTest::newRow("101 auch für neuere Datei") << 2020 << true << 101 << QString() << 0 << false << false << 101;
        // Choice 0 hands the file over and choice 1 opens it here. Without the tick in the box the
        // stored value stays 0.
        QTest::newRow("übernehmen") << 2019 << true << 0 << installedText << 0 << false << true << 0;
        // The tick turns the stored 0 into 101, the value with which the two suppressed rows above
        // begin.
        QTest::newRow("hier öffnen, nicht mehr anbieten") << 2019 << true << 0 << installedText << 1 << true << false
                                                          << 101;
        QTest::newRow("neuere Datei") << 2020 << true << 0 << newerText << 0 << false << true << 0;
        // The program for 2020 is installed here too, but a file of 2018 brings no offer.
        QTest::newRow("Vorjahresdatei ohne Dialog") << 2018 << true << 0 << QString() << 0 << false << false << 0;
    }

    void nextYearOffer()
    {
        QFETCH(int, fileYear);
        QFETCH(bool, installed);
        QFETCH(int, stored);
        QFETCH(QString, text);
        QFETCH(int, choice);
        QFETCH(bool, checkBox);
        QFETCH(bool, handedOver);
        QFETCH(int, storedAfter);
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("fall.quon"), EST, fileYear);
        // "Steuer2020" is the key for the year after the fixture's 2019.
        const QString program = installed ? f.installProgram(QStringLiteral("Steuer2020")) : QString();
        kxOptionsGlobal::updateOptionData(DatenTyp(stored), QStringLiteral("CheckForNextYearProg"));
        // Program starts are recorded here, so the test can check which program was to be started
        // and with what.
        KltServices::Desktop::Recorder desktop;
        bool r = false;
        {
            ScriptGuard script;
            // For rows with an empty text nothing is scripted, so the call has to get by without
            // any dialog.
            if (!text.isEmpty()) {
                auto& e = script.expect(Kind::Selection).title(QStringLiteral("Datei öffnen")).text(text).answerIndex(choice);
                e.checkBox(checkBox);
            }
            r = f.window->openInNextYearProgramm(file);
            QVERIFY(script.verify());
        }
        QCOMPARE(r, handedOver);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("CheckForNextYearProg")).toInt(), storedAfter);
        QCOMPARE(desktop.startedPrograms().size(), handedOver ? 1 : 0);
        if (handedOver) {
            QCOMPARE(desktop.startedPrograms().first().program, program);
            // The path is passed as one argument of its own, so blanks in it would not split it.
            QCOMPARE(desktop.startedPrograms().first().arguments, QStringList{file});
        }
    }

    // Only an absolute path of an executable file counts as installed.
    void installedProgramMustBeAnExecutable()
    {
        Fixture f;
        QString path;
        // A bare name without a folder is refused, whatever it may refer to.
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("quon2020")), QStringLiteral("Steuer2020"),
                                          VarkelParameter::installedProgramsSection());
        QVERIFY(!VarkelParameter::isProgramInstalled(2020, path));
        const QString plain = f.dir.filePath(QStringLiteral("kein-programm"));
        // Opening for writing creates an empty file, which the temporary object closes at once.
        // The path is absolute and the file exists, so only the missing execute right can turn it
        // down.
        QFile(plain).open(QIODevice::WriteOnly);
        kxOptionsGlobal::updateOptionData(DatenTyp(plain), QStringLiteral("Steuer2020"),
                                          VarkelParameter::installedProgramsSection());
        QVERIFY(!VarkelParameter::isProgramInstalled(2020, path));
        const QString program = f.installProgram(QStringLiteral("EUR2019"));
        QVERIFY(VarkelParameter::isEURInstalled(2019, path));
        // On success the path found comes back through the second parameter.
        QCOMPARE(path, program);
    }
};

QUON_TEST(TakeoverStartTest)
#include "tst_takeoverstart.moc"
