// The batch takeover and the question after a takeover: the new names of
// batch files, the program-mode rule, the duration question above 50 files,
// files never written over, symbolic links not followed, the report; the
// save question's two answers, the cases without it, and what every
// takeover leaves (no password, no file name).
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/services/interaction.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using KltServices::Interaction::ScriptGuard;
namespace Kind = KltServices::Interaction::Kind;

namespace {

// The window with the commands it receives recorded; save (3063) and close
// (3079) are only recorded, so a test sees them posted without their dialogs.
class RecordingWindow : public kxQvkMainWindow
{
    Q_OBJECT
public:
    RecordingWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    // Each command is noted before it is filtered, so the two swallowed ones show up in the list
    // as well. Every other id goes on to the real window and has its normal effect there: a test
    // that looks for 1314 sees a command that was also carried out.
    int command(kxCommandEvt* event) override
    {
        const int id = int(event->getCommandId());
        commands << id;
        if (id == 3063 || id == 3079)
            return 1;
        return kxQvkMainWindow::command(event);
    }
    QList<int> commands;
};

// One pass may not be enough, because a handler that runs during it can post further events.
// Commands that are posted rather than sent reach the recording window only in here, so tests call
// this before they look at the command list.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// An unreadable file gives an empty array, which no real digest equals, since even an empty file
// hashes to 32 bytes. A file that disappears during a test therefore fails the comparison with the
// hash taken before.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Holds the process-wide state a test needs: program year, offered and current modes, the case
// slots and the main widget. Because that state is global, only one fixture may be alive at a
// time, and the order in the constructor and destructor matters.
struct Fixture : QuonFixture {
    std::unique_ptr<RecordingWindow> window;
    // The argument sets only which modes are offered; the current mode starts as EST whatever is
    // passed. STEUER is not in the default set, so a test that needs it has to name it.
    explicit Fixture(quint32 modes = EST | FREIBETRAG | PROGNOSE | EUE | UST)
    {
        // 2019 is the program's year for every test here, one above the 2018 that writeCase puts
        // into its files. This gap is what makes those files last year's cases.
        GlobalInst::instance().setSteuerjahr(2019);
        KLT::Project::setAvailibleModi(PROGRAM_MODE(modes));
        KLT::Project::setCurrentModi(EST);
        // The slots are global, so cases left by an earlier test are dropped before slot 0 becomes
        // the active one.
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        window = std::make_unique<RecordingWindow>();
        kxCommonApplication::setMainWidget(window.get());
        // Slot 0 gets a fresh case, so tests can use the pointer to the active case straight away
        // without a null check.
        kx_neuesProjekt(ProjektIndex::activeIndex());
    }
    ~Fixture()
    {
        // The application must let go of the window before it is destroyed, or it would keep a
        // dangling main widget pointer. The window in turn goes before the cases it works on.
        kxCommonApplication::setMainWidget(nullptr);
        window.reset();
        kx_deleteAllSteuerPtr();
    }

    // Only builds a path below the fixture's directory and creates nothing, which lets tests name
    // files and folders that do not exist.
    QString path(const QString& name) const { return dir.filePath(name); }

    // A case of last year written by the case writer.
    QString writeCase(const QString& name, const QString& vorname = QStringLiteral("Erika"))
    {
        // Names may carry subfolders such as "2018/Bernd.quon", so the folder is made first.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        // Slot 9 serves as scratch space, which keeps the active case in slot 0 out of it. It is
        // freed again below, whether or not the write worked, so that tests which look for
        // leftover slots see only what the takeover left.
        Steuer* s = kx_neuesProjekt(9);
        s->setModi(EST);
        s->setSteuerjahr(2018);
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(vorname));
        const DB_ERROR r = KLT::global::kx_sichernDB(path(name), 9);
        DeleteSteuerPtr(true, 9);
        // Zero means the file was written. On failure the caller gets an empty string instead of a
        // path to a file that is not there.
        return r == 0 ? path(name) : QString();
    }
    // Puts arbitrary content under a case name: a source that cannot be loaded, or a file that
    // already occupies a target name.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path(name);
    }

    // Calls the handler directly instead of posting the command, so its return value is at hand
    // and 1339 itself does not appear in the recorded commands. Whatever the list holds afterwards
    // was triggered by the run.
    int batch(int lParam = 0)
    {
        kxCommandEvt event(window.get(), 1339);
        event.setLParam(lParam);
        return window->stapelDatenuebernahme(&event);
    }
};

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The batch writes its report under this name into the target folder, which is where the tests
// look for it.
const QString Report = QStringLiteral("StapeldatenübernahmeErgebnis.html");

} // namespace

class TakeoverRunTest : public QObject
{
    Q_OBJECT

private slots:
    // ---- batch takeover

    void batchTargetName_data()
    {
        // The kind decides the rule, as the rows show: 1 keeps the name and moves it to the target
        // folder, 2 also raises a two-digit number at the end of the name, and 4 ignores the
        // folder and stays beside the source.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("target");
        QTest::newRow("Mitglied: 18 wird 19") << "/q/Name18.quon" << "/z" << 2 << "/z/Name19.quon";
        // The number carries into the tens, 09 to 10, while the next row keeps its leading zero,
        // 08 to 09. That row also passes the folder with a trailing slash, which must not become a
        // double one.
        QTest::newRow("Mitglied: 09 wird 10") << "/q/Name09.quon" << "/z" << 2 << "/z/Name10.quon";
        QTest::newRow("Mitglied: 08 wird 09") << "/q/Name08.quon" << "/z/" << 2 << "/z/Name09.quon";
        // 00 does not count as a year to raise, so the name stays, just as it does when the last
        // two characters are not digits.
        QTest::newRow("Mitglied: 00 bleibt") << "/q/Name00.quon" << "/z" << 2 << "/z/Name00.quon";
        QTest::newRow("Mitglied: keine Zahl") << "/q/NameAB.quon" << "/z" << 2 << "/z/NameAB.quon";
        QTest::newRow("eigene Dateien: in den Zielordner") << "/q/Fall 2018.quon" << "/z" << 1 << "/z/Fall 2018.quon";
        // Whatever the spelling of the ending in the source, the target gets it in lower case.
        QTest::newRow("eigene Dateien: Endung in Großbuchstaben") << "/q/Fall.QUON" << "/z" << 1 << "/z/Fall.quon";
        QTest::newRow("Ordnerbaum: neben der Quelle") << "/q/a/Fall.Quon" << "/z" << 4 << "/q/a/Fall.quon";
        QTest::newRow("Ordnerbaum: jede Schreibweise") << "/q/a/Fall.qUoN" << QString() << 4 << "/q/a/Fall.quon";
    }
    void batchTargetName()
    {
        QFETCH(QString, source);
        QFETCH(QString, folder);
        QFETCH(int, kind);
        QTEST(kxQvkMainWindow::batchTargetName(source, folder, kind), "target");
    }

    void modeSwitchNeeded_data()
    {
        // The rows pin two results. A switch is needed only where UST is on one side and is
        // offered; vorjahr turns false only when FREIBETRAG is demanded from another mode, and
        // stays true when it is the current mode already.
        QTest::addColumn<quint32>("current");
        QTest::addColumn<quint32>("demanded");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("needed");
        QTest::addColumn<bool>("vorjahr");
        QTest::newRow("Prognose, Erklärung") << quint32(PROGNOSE) << quint32(EST) << true << false << true;
        QTest::newRow("Prognose, Ermäßigung") << quint32(PROGNOSE) << quint32(FREIBETRAG) << true << false << false;
        QTest::newRow("Erklärung, Steuer") << quint32(EST) << quint32(STEUER) << true << false << true;
        QTest::newRow("Erklärung, Prognose") << quint32(EST) << quint32(PROGNOSE) << true << false << true;
        QTest::newRow("Erklärung, Ermäßigung") << quint32(EST) << quint32(FREIBETRAG) << true << false << false;
        QTest::newRow("Ermäßigung, Erklärung") << quint32(FREIBETRAG) << quint32(EST) << true << false << true;
        QTest::newRow("Ermäßigung, Ermäßigung") << quint32(FREIBETRAG) << quint32(FREIBETRAG) << true << false << true;
        QTest::newRow("Erklärung, Umsatzsteuer angeboten") << quint32(EST) << quint32(UST) << true << true << true;
        // Same pair as the row before, but UST is not among the offered modes, so there is nothing
        // to switch to.
        QTest::newRow("Erklärung, Umsatzsteuer nicht angeboten") << quint32(EST) << quint32(UST) << false << false << true;
        QTest::newRow("Umsatzsteuer, Erklärung") << quint32(UST) << quint32(EST) << true << true << true;
    }
    void modeSwitchNeeded()
    {
        QFETCH(quint32, current);
        QFETCH(quint32, demanded);
        QFETCH(bool, available);
        // The offered modes are global state read by the call below, so the fixture has to exist
        // before it. The two sets differ only in UST.
        Fixture f(available ? (EST | FREIBETRAG | PROGNOSE | STEUER | UST) : (EST | FREIBETRAG | PROGNOSE | STEUER));
        // Starts as true, so the rows that expect false prove that the call writes through the
        // pointer.
        bool vorjahr = true;
        QTEST(kxQvkMainWindow::isDueModusSwitchNeeded(PROGRAM_MODE(current), PROGRAM_MODE(demanded), &vorjahr), "needed");
        QTEST(vorjahr, "vorjahr");
    }

    // Exactly 50 files start at once; the 51st brings the duration question,
    // whose no ends the run with the follow-up command and nothing loaded.
    void durationQuestion_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("asked");
        QTest::newRow("50 ohne Frage") << 50 << false;
        QTest::newRow("51 mit Frage") << 51 << true;
    }
    void durationQuestion()
    {
        QFETCH(int, files);
        QFETCH(bool, asked);
        Fixture f;
        QStringList list;
        // The folder "fehlt" is never created, so each of these files fails to load. That keeps 50
        // files quick and makes the report predictable.
        for (int i = 0; i < files; ++i)
            list << f.path(QStringLiteral("fehlt/%1.quon").arg(i));
        const QString target = f.path(QStringLiteral("ziel"));
        QDir().mkpath(target);
        ScriptGuard script;
        script.expect(Kind::FileOpenMany).title(QStringLiteral("Stapelübernahme")).answerValues(list);
        script.expect(Kind::Folder).title(QStringLiteral("Zielverzeichnis")).answerValue(target);
        // The two outcomes exclude each other: a run abandoned with "Nein" shows no result
        // message, and a run of 50 shows the result without asking about the duration first.
        if (asked)
            script.expect(Kind::Message).title(QStringLiteral("Achtung")).text(QStringLiteral("einige Minuten"))
                .answer(QStringLiteral("Nein"));
        else
            script.expect(Kind::Message).title(QStringLiteral("Ergebnis der Stapeldatenübernahme"))
                .text(QStringLiteral("Fehler beim Einladen")).answer(QStringLiteral("OK"));
        const int r = f.batch();
        settle();
        QVERIFY(script.verify());
        // Every file failed to load: 0; the abandoned run: 1.
        QCOMPARE(r, asked ? 1 : 0);
        // The follow-up command is posted, so it can be seen only after settle.
        QCOMPARE(f.window->commands.contains(1314), asked);
        QCOMPARE(QFileInfo::exists(QDir(target).filePath(Report)), !asked);
        // The report has one list entry per failed file, hence 50 entries for 50 missing files. An
        // unreadable report would read as empty text and count 0.
        if (!asked)
            QCOMPARE(readText(QDir(target).filePath(Report)).count(QStringLiteral("<li>")), 50);
    }

    // A file already in the target folder is never written over: it is a
    // store error and keeps its bytes; a damaged source is a load error; the
    // report names both with their paths escaped; the case that was open
    // stays as it was; the mode switch (3079) comes only after the run.
    void batchNeverOverwrites()
    {
        Fixture f;
        // The name holds an ampersand and angle brackets so that the report has something to
        // escape.
        const QString a = f.writeCase(QStringLiteral("2018/Anna & <Ben>.quon"));
        const QString b = f.writeCase(QStringLiteral("2018/Bernd.quon"));
        const QString damaged = f.writeBytes(QStringLiteral("2018/kaputt.quon"), QByteArray("QUON kein Fall"));
        const QString target = f.path(QStringLiteral("2019"));
        // Takes the name that the second good source would get in the target folder, which
        // provokes the store error.
        const QString existing = f.writeBytes(QStringLiteral("2019/Bernd.quon"), QByteArray("schon da"));
        const QByteArray existingHash = hashOf(existing);
        const QByteArray sourceHash = hashOf(a);
        // A marker value in the open case, read back at the end to show that the batch did not
        // load over it.
        GetSteuerPtr(ProjektIndex::activeIndex())
            ->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("Offen")));
        // Setting the value may leave the case marked as changed, and the batch refuses to start
        // on unsaved changes, as unsavedCaseRefuses shows.
        GetSteuerPtr(ProjektIndex::activeIndex())->ClearSichernNoetig();
        ScriptGuard script;
        // The damaged file stands between the two good ones, so the run has to carry on after a
        // failed load to reach the last.
        script.expect(Kind::FileOpenMany).answerValues({a, damaged, b});
        script.expect(Kind::Folder).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Ergebnis der Stapeldatenübernahme")).answer(QStringLiteral("OK"));
        // One of the three files gets through, which is enough for 1; in durationQuestion a run in
        // which every file fails gives 0.
        QCOMPARE(f.batch(), 1);
        // Checked before events are processed: an empty list here and 3079 after settle show that
        // the switch is posted, not carried out within the run.
        QVERIFY(f.window->commands.isEmpty());
        settle();
        QVERIFY(script.verify());
        QCOMPARE(f.window->commands, QList<int>{3079});
        QCOMPARE(hashOf(existing), existingHash);
        QCOMPARE(hashOf(a), sourceHash);
        const QString made = QDir(target).filePath(QStringLiteral("Anna & <Ben>.quon"));
        // Reads the header back from the new file: the source was written for 2018, the result
        // must carry the program's year.
        const DateiFabrik::VarkelProjectInfo header(made, false);
        QCOMPARE(header.header().steuerjahr, 2019);
        const QString report = readText(QDir(target).filePath(Report));
        const int loadAt = report.indexOf(QStringLiteral("beim Einladen"));
        const int storeAt = report.indexOf(QStringLiteral("$TR(Speichern)"));
        const int doneAt = report.indexOf(QStringLiteral("erfolgreich übernommen"));
        // indexOf gives -1 for a missing text, so this chain proves both that all three sections
        // exist and that they come in the order load errors, store errors, successes.
        QVERIFY(loadAt >= 0 && storeAt > loadAt && doneAt > storeAt);
        QVERIFY(report.indexOf(QStringLiteral("kaputt.quon")) > loadAt && report.indexOf(QStringLiteral("kaputt.quon")) < storeAt);
        // The store error names the target path: the text searched for lies in the 2019 folder,
        // while the source is 2018/Bernd.quon.
        QVERIFY(report.indexOf(QStringLiteral("2019/Bernd.quon")) > storeAt);
        QVERIFY(report.contains(QStringLiteral("Anna &amp; &lt;Ben&gt;.quon")));
        QVERIFY(!report.contains(QStringLiteral("<Ben>")));
        QCOMPARE(GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))
                     ->getVar(QStringLiteral("aa1_Vorname"))->toQString(),
                 QStringLiteral("Offen"));
        // Slot 0 holds the open case. All others must be empty again, or each file of a batch
        // would use up a slot until none is left to load into.
        for (int i = 1; i < ProjektIndex::SlotCount; ++i)
            QVERIFY(!GetSteuerPtr(i));
    }

    // The folder-tree search follows no symbolic link; its files would be
    // written beside themselves, which is a store error, never an overwrite.
    void folderTreeKeepsItsSources()
    {
        Fixture f;
        const QString inTree = f.writeCase(QStringLiteral("baum/unter/fall.quon"));
        f.writeCase(QStringLiteral("draussen/anderer.quon"));
        // Both kinds of link are covered, one to a folder and one to a single file. Both lead
        // outside the searched tree, so following either would raise the count above 1.
        QVERIFY(QFile::link(f.path(QStringLiteral("draussen")), f.path(QStringLiteral("baum/link"))));
        QVERIFY(QFile::link(f.path(QStringLiteral("draussen/anderer.quon")), f.path(QStringLiteral("baum/link.quon"))));
        QStringList found;
        QCOMPARE(kxQvkMainWindow::findFilesRecursive(f.path(QStringLiteral("baum")), {QStringLiteral("quon")}, &found), 1);
        QCOMPARE(found, QStringList{inTree});
        const QByteArray before = hashOf(inTree);
        // With kind 4 the target folder is unused and may be empty. The target of fall.quon is
        // fall.quon itself, which exists, so the case loads (1) but is not stored (0).
        const kxQvkMainWindow::BatchResult r = f.window->runBatchTakeover(found, QString(), 4);
        QCOMPARE(r.loaded, 1);
        QCOMPARE(r.stored, 0);
        // Source and target are the same path here, so the message ends in the path that was
        // searched out.
        QCOMPARE(r.storeErrors, QStringList{QStringLiteral("Fehler : ") + inTree});
        QCOMPARE(hashOf(inTree), before);
    }

    // Without a free slot a file cannot be loaded: a load error, the open
    // case untouched.
    void noFreeSlotIsALoadError()
    {
        Fixture f;
        // Written before the slots are filled, because writeCase itself takes slot 9 and frees it
        // again.
        const QString a = f.writeCase(QStringLiteral("a.quon"));
        // Slot 0 is already taken by the fixture's case, so filling from 1 leaves no slot free.
        for (int i = 1; i < ProjektIndex::SlotCount; ++i)
            kx_neuesProjekt(i);
        // The target folder is never created, which does not matter: the run fails at loading,
        // before anything would be stored.
        const kxQvkMainWindow::BatchResult r = f.window->runBatchTakeover({a}, f.path(QStringLiteral("ziel")), 1);
        QCOMPARE(r.loadErrors, QStringList{QStringLiteral("Fehler : ") + a});
        QCOMPARE(r.loaded, 0);
    }

    // Unsaved changes in the open case: the batch does not start.
    void unsavedCaseRefuses()
    {
        Fixture f;
        GetSteuerPtr(ProjektIndex::activeIndex())->SetSichernNoetig();
        ScriptGuard script;
        // The hint is the only dialog scripted; neither a file nor a folder choice is expected, so
        // the refusal must come before both.
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("Bitte schließen Sie erst den aktiven Fall"))
            .answer(QStringLiteral("OK"));
        QCOMPARE(f.batch(), 0);
        QVERIFY(script.verify());
    }

    // ---- starting a takeover

    void startDue_data()
    {
        // The last two columns depend on each other: after a cancelled 1338 the follow-up is
        // posted only if the open case is empty, since a case with data stays open instead. 1311
        // posts nothing when cancelled.
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("preselected"); // the file chosen before (option), else asked
        QTest::addColumn<bool>("cancel");      // the file choice cancelled
        QTest::addColumn<bool>("followUp");    // 1314 posted
        QTest::addColumn<bool>("inUse");       // the open case holds data
        QTest::newRow("1338 abgebrochen: 1314") << 1338 << false << true << true << false;
        QTest::newRow("1338 abgebrochen, Fall in Arbeit: bleibt offen") << 1338 << false << true << false << true;
        QTest::newRow("1311 abgebrochen: nichts") << 1311 << false << true << false << false;
        QTest::newRow("1338 mit gewählter Datei") << 1338 << false << false << false << false;
        QTest::newRow("vorgewählte Datei, einmal") << 1311 << true << false << false << false;
    }
    // The takeover start: a cancelled choice posts the follow-up only for
    // 1338; a preselected file is used once and not asked for; the source
    // becomes the case of the program's year, protocol 802; the running
    // marks are cleared on every end.
    void startDue()
    {
        QFETCH(int, command);
        QFETCH(bool, preselected);
        QFETCH(bool, cancel);
        QFETCH(bool, followUp);
        QFETCH(bool, inUse);
        Fixture f;
        // One filled field is enough for the case to count as in use. The same value is read back
        // at the end of the cancelled run.
        if (inUse)
            GetSteuerPtr(ProjektIndex::activeIndex())
                ->getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
                ->setValue(DatenTyp(QStringLiteral("Offen")));
        const QString file = f.writeCase(QStringLiteral("2018/Erika.quon"));
        const QByteArray before = hashOf(file);
        // The path is handed over through a private option. The check further down that this
        // option is empty shows it is used up, so the next start would ask again.
        if (preselected)
            kxOptionsGlobal::updateOptionData(DatenTyp(file), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                              QStringLiteral("Private"));
        ScriptGuard script;
        if (!preselected) {
            auto& e = script.expect(Kind::FileOpen).title(QStringLiteral("Datenübernahme"));
            if (cancel)
                e.cancel();
            else
                e.answerValue(file);
        }
        // Index 1 is the answer to save later, as in saveQuestion. It posts no save command and
        // leaves the case marked as changed, which is why SichernNoetig is expected below.
        if (!cancel)
            script.expect(Kind::Selection).title(QStringLiteral("Jetzt")).answerIndex(1);
        kxCommandEvt event(f.window.get(), quint16(command));
        // A loaded source goes on to the takeover choice (0); every other end answers 1.
        QCOMPARE(f.window->startDue(&event), cancel ? 1 : 0);
        settle();
        QVERIFY(script.verify());
        QCOMPARE(f.window->commands.contains(1314), followUp);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DueLauft"), QStringLiteral("Private")).toInt(), 0);
        QVERIFY(f.window->property("kx_StartDue").toString().isEmpty());
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"), QStringLiteral("Private"))
                    .toQString().isEmpty());
        // Fetched only after the takeover, because the case in the active slot may have been
        // replaced and an earlier pointer would then be stale.
        Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
        if (!cancel) {
            // The source was written for 2018, so 2019 shows the year was converted and not merely
            // loaded.
            QCOMPARE(s->getSteuerjahr(), 2019);
            QVERIFY(!s->isVorjahresdaten());
            QVERIFY(s->protokoll().contains(802));
            QVERIFY(s->SichernNoetig());
            // The new case is not tied to the source file by name; the hash comparison at the end
            // shows that the source was not touched either.
            QVERIFY(f.window->getFName().isEmpty());
            QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 0);
        } else {
            // An empty protocol shows that no takeover was entered for the case that is left after
            // a cancel.
            QVERIFY(s->protokoll().isEmpty());
            if (inUse) // the case the user works on is still there
                QCOMPARE(s->getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"))->value().toQString(),
                         QStringLiteral("Offen"));
        }
        // Holds for cancelled and completed runs alike: the source is only read.
        QCOMPARE(hashOf(file), before);
    }

    // ---- after a takeover

    void saveQuestion_data()
    {
        // The choice is the button index: 0 posts the save command, 1 only marks the case as
        // changed. With -1 neither may happen.
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("choice");  // -1: no question
        QTest::addColumn<bool>("saved");   // 3063 posted
        QTest::addColumn<bool>("changed"); // the case marked changed
        QTest::newRow("Datei jetzt speichern") << quint32(EST) << false << 0 << true << false;
        QTest::newRow("später speichern") << quint32(EST) << false << 1 << false << true;
        QTest::newRow("Einnahmen-Überschuss: keine Frage") << quint32(EUE) << false << -1 << false << false;
        QTest::newRow("leerer Fall: keine Frage") << quint32(EST) << true << -1 << false << false;
    }
    // The follow-up after a takeover: the question with its two buttons, or
    // none; a taken-over case never keeps a password or a file name.
    void saveQuestion()
    {
        QFETCH(quint32, mode);
        QFETCH(bool, empty);
        QFETCH(int, choice);
        QFETCH(bool, saved);
        QFETCH(bool, changed);
        Fixture f;
        KLT::Project::setCurrentModi(PROGRAM_MODE(mode));
        // The fixture made its case under EST, so a new one is created after the mode has been
        // set. The pointer has to come from this call, not from before it.
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        if (!empty)
            s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
                ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
                ->setValue(DatenTyp(QStringLiteral("Erika")));
        // Filling the field may mark the case as changed. Clearing the mark here means that the
        // state checked later comes from the follow-up alone.
        s->ClearSichernNoetig();
        // Protection, password and file name are all set beforehand, so the checks below prove
        // that the follow-up resets them rather than that they were never there.
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("aktiviert")), QLatin1String(FallInfo::KeyPasswortschutz),
                                          QLatin1String(FallInfo::Section));
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("geheim")), QLatin1String(FallInfo::KeyPasswort),
                                          QLatin1String(FallInfo::Section));
        f.window->setFName(f.path(QStringLiteral("quelle.quon")));
        ScriptGuard script;
        // For -1 the script stays empty, so a question that appears after all has no entry to
        // answer it.
        if (choice >= 0)
            script.expect(Kind::Selection).title(QStringLiteral("Jetzt")).text(QStringLiteral("Die Datenübernahme war erfolgreich"))
                .answerIndex(choice);
        f.window->slotDoAfterDatenuebernameDialog();
        settle();
        QVERIFY(script.verify());
        // Guarded by the choice, since without a question the list of asked dialogs has no last
        // entry.
        if (choice >= 0)
            QCOMPARE(script.asked().last().buttons.size(), 2);
        QCOMPARE(f.window->commands.contains(3063), saved);
        QCOMPARE(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(), changed);
        QCOMPARE(kxOptionsGlobal::getOptionData(QLatin1String(FallInfo::KeyPasswortschutz), QLatin1String(FallInfo::Section)).toQString(),
                 QStringLiteral("deaktiviert"));
        QVERIFY(kxOptionsGlobal::getOptionData(QLatin1String(FallInfo::KeyPasswort), QLatin1String(FallInfo::Section)).toQString().isEmpty());
        QVERIFY(f.window->getFName().isEmpty());
        // The option is checked for the EST rows only; nothing is pinned down for EUE.
        if (mode != EUE)
            QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 0);
    }
};

// Both Q_OBJECT classes are defined in this source file and not in a header, so the generated moc
// code has to be included at its end, after their definitions.
QUON_TEST(TakeoverRunTest)
#include "tst_takeoverrun.moc"
