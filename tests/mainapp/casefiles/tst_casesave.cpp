// Saving a case and save-as from the main window, with real files.
#include "casefixture.h"

#include <mainapp/casefiles/casesave.h>
#include <mainapp/caseopen/lastprojects.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/casefilewriter.h>
#include <platform/casefile/caselock.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>

#include <fcntl.h>
#include <sys/mount.h>

#include <cerrno>

using namespace KltServices::Interaction;

namespace {
// A window whose write answers a given result without touching the file.
class WriteResultWindow : public kxQvkMainWindow
{
public:
    explicit WriteResultWindow(int result) : kxQvkMainWindow(nullptr, Qt::WindowFlags()), m_result(result) {}
    // Stands in for the real write, so saveCase still runs the steps around it and gets a result
    // chosen by the test. The file keeps the bytes the test put there, and the counter shows how
    // often the write was reached.
    int writeCaseFile(const QString&, ProjektIndex) override
    {
        ++writes;
        return m_result;
    }
    int writes = 0;

private:
    int m_result;
};

// Another instance of the program saving the case file in a process of
// its own, then ending; answers the result of its save.
int saveInAnotherInstance(const QString& file, const QString& vorname)
{
    // The child works on its own copy of the memory, so the value it sets and the save it makes
    // never reach the parent's open case. Should fork fail, pid is -1, the child branch is skipped
    // and the function ends in its failure answer of -1.
    const pid_t pid = ::fork();
    if (pid == 0) {
        Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(vorname));
        // The save goes through CaseFileRoad with default hooks, not through a window. The child
        // then leaves with _exit, which runs neither atexit handlers nor the destructors of
        // objects copied from the parent, so the fixture is not torn down twice.
        const DB_ERROR r = CaseFileRoad(CaseFileRoad::Hooks()).save(file, ProjektIndex::activeIndex());
        ::_exit(r == 0 ? 0 : 1);
    }
    // Starts as -1, which does not read as a normal exit: if waitpid fails and leaves it alone,
    // the function answers -1 instead of a false 0.
    int status = -1;
    ::waitpid(pid, &status, 0);
    // Only a normal end hands over the child's 0 or 1. A child killed by a signal gives -1, which
    // the caller's comparison with 0 rejects as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the name from the file itself, not from the open case, so a test can tell what is on disk
// from what is in memory. An unreadable file, a missing record and a missing variable all give an
// empty string; comparing with a non-empty name therefore checks the reading too.
QString vornameIn(const QString& file)
{
    const CaseFile::LoadResult r = CaseFile::readCase(file);
    const DatenBase* rec = r.steuer ? r.steuer->findDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    return rec && rec->getVar(QStringLiteral("aa1_Vorname")) ? rec->getVar(QStringLiteral("aa1_Vorname"))->toQString()
                                                             : QString();
}

// A small medium of its own (tmpfs), filled up to `left` bytes; needs the
// right to mount.
class SmallMedium
{
public:
    SmallMedium(const QString& folder, qint64 left) : m_folder(folder)
    {
        QDir().mkpath(folder);
        // The size option caps the medium at 512 KiB, so it fills quickly and leaves the real disk
        // alone. Without the right to mount, the call fails, the folder stays an ordinary one and
        // ready() answers false.
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=512k") == 0;
        if (!m_mounted)
            return;
        // Unbuffered, so every block goes to the file system at once and the lack of space shows
        // in that very write, not later at a flush or close.
        QFile filler(QDir(folder).filePath(QStringLiteral("fueller")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        // Whole blocks of 4096 bytes: 512 KiB holds at most 128 of them, and the loop ends at the
        // first write that is short or fails.
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // Shortening the filler gives space back at its end. With left = 4096 and 4 KiB pages that
        // is exactly one page; with left = 0 the medium stays full.
        if (left > 0)
            filler.resize(filler.size() - left);
    }
    // MNT_DETACH takes the mount out of the folder tree even while something still has a file open
    // on it. The test declares the medium after its fixture, so it is unmounted before the fixture
    // is destroyed.
    ~SmallMedium()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool ready() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Looks into the "Private" section, where a save leaves notes on how its save-as came about; the
// tests read them back as numbers.
int privateOption(const char* key)
{
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), QStringLiteral("Private")).toInt();
}
} // namespace

// Every test builds its own CaseFixture. Dialogs are answered by a ScriptGuard, whose expected
// questions are listed before the call that raises them. As the checks show, saveCase answers 1
// when the case was written and 0 when it was not, whether by refusal, cancel or failure. A failed
// QCOMPARE or QVERIFY returns from the test at once, so later steps can rely on the earlier ones.
class TestCaseSave : public QObject
{
    Q_OBJECT
private slots:
    void sampleCaseIsNeverSaved()
    {
        CaseFixture f;
        FilePropertiesDict props = FallInfo::activeProperties();
        // The properties are a copy here, so marking the case as a sample takes effect only once
        // they are set back. The case also gets a usable file name, which leaves the mark as the
        // reason for the 0.
        props.insert(QLatin1String(FallInfo::KeyMusterfall), DatenTyp(true));
        FallInfo::setActiveProperties(props);
        f.window->setFName(f.path(QStringLiteral("Muster.quon")));
        ScriptGuard script;
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 0);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("Muster.quon"))));
    }

    void savedFileGetsTheModeExtensionLockAndLastProject()
    {
        CaseFixture f;
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Max"));
        // The name has no ending on purpose: the save has to add ".quon" and also make the
        // completed path the window's name, or the next save would go by a different name than the
        // file on disk.
        f.window->setFName(f.path(QStringLiteral("Fall")));
        ScriptGuard script;
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        const QString file = f.path(QStringLiteral("Fall.quon"));
        QCOMPARE(f.window->getFName(), file);
        QVERIFY(QFileInfo::exists(file));
        QVERIFY(!f.steuer()->SichernNoetig());
        QCOMPARE(CaseLock::lockedFile(), file);
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".lck")));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), QDir::toNativeSeparators(file));
        // A successful save leaves no copy of a former file behind; here there was none to copy in
        // the first place.
        QVERIFY(!QFileInfo::exists(CaseSave::Backup::pathFor(file)));
        // What was saved reads back.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // The project was emptied just before, so the "Max" checked next can only come from the
        // file.
        QCOMPARE(KLT::global::kx_ladenDB(file, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0), 0);
        QCOMPARE(f.value(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")), QStringLiteral("Max"));
    }

    void refusedReplacementWritesNothing()
    {
        CaseFixture f;
        const QString other = f.path(QStringLiteral("Fall.quon"));
        CaseFixture::writeBytes(other, "anderer Fall");
        // The window's name is "Fall", but the save aims at "Fall.quon", where a foreign file
        // already lies. The user never chose that completed name, so the replacement has to be
        // asked.
        f.window->setFName(f.path(QStringLiteral("Fall")));
        ScriptGuard script;
        script.expect(Kind::Message).title("Achtung").text("existiert schon").answer("Abbrechen");
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 0);
        QCOMPARE(CaseFixture::contents(other), QByteArray("anderer Fall"));
        // Nothing may be written under the name without the ending either, as a way round the
        // refused one.
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("Fall"))));
        // The case keeps its own name, so the next save asks again instead of replacing silently.
        QCOMPARE(f.window->getFName(), f.path(QStringLiteral("Fall")));
        // A refused save must not leave the foreign file locked, since this window does not have
        // that case open.
        QVERIFY(CaseLock::lockedFile().isEmpty());
    }

    void extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("builtInTest");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "fall" << false << "fall.quon";
        QTest::newRow("none in built-in test") << "fall" << true << "fall.quon";
        QTest::newRow("foreign") << "fall.txt" << false << "fall.txt.quon";
        // The built-in test differs only for a foreign ending: "fall.txt" stays as it is, while
        // outside the test it becomes "fall.txt.quon". A name without an ending gets ".quon" in
        // both modes.
        QTest::newRow("foreign in built-in test") << "fall.txt" << true << "fall.txt";
        // The ending is compared without regard to case, so no second ".quon" is added, and the
        // user's spelling is kept.
        QTest::newRow("own, other case") << "Fall.QUON" << false << "Fall.QUON";
    }
    void extension()
    {
        QFETCH(QString, name);
        QFETCH(bool, builtInTest);
        QFETCH(QString, expected);
        // First the function alone, then the same row through a whole save below. There the mode
        // is not passed as an argument but comes from the test flag TESTFLAG_NO_ASSERT_MSG.
        QCOMPARE(CaseSave::withExtension(name, QStringLiteral(".quon"), builtInTest), expected);

        CaseFixture f;
        KltPlatformApi::TestFlagsGuard flags(builtInTest ? TESTFLAG_NO_ASSERT_MSG : 0);
        f.window->setFName(f.path(name));
        ScriptGuard script;
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        QVERIFY(QFileInfo::exists(f.path(expected)));
    }

    void foreignLockLeadsToSaveAs()
    {
        CaseFixture f;
        const QString locked = f.path(QStringLiteral("Gesperrt.quon"));
        const QString other = f.path(QStringLiteral("Anders.quon"));
        // The foreign lock has to stand before the save starts. The case file itself does not
        // exist, so the lock alone must turn the save away.
        OtherInstance instance(CaseLock::lockPath(locked));
        QVERIFY(instance.locked());
        f.window->setFName(locked);
        ScriptGuard script;
        // The order of the questions is part of the test: first the message about the lock, then
        // the file dialog, then the offer of a password for the new file.
        script.expect(Kind::Message).title("Fehler").text("Sie haben folgende Möglichkeiten").answer("OK");
        script.expect(Kind::FileSave).answerValue(other);
        script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        QVERIFY(!QFileInfo::exists(locked));
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(f.window->getFName(), other);
        QCOMPARE(CaseLock::lockedFile(), other);
        // These two options tell the kinds of save-as apart: this one was reached from a plain
        // save of a case that already had a name, so it does not count as a first save.
        QCOMPARE(privateOption("SaveAsCalledBySave"), 1);
        QCOMPARE(privateOption("SaveAsFirstSave"), 0);
        // Entry 0 is the message and entry 1 the file dialog, which proposes the name of the
        // locked file.
        QVERIFY(script.asked().at(1).proposal.endsWith(QStringLiteral("Gesperrt.quon")));
    }

    // The write itself takes the lock first: a lock that another instance
    // holds by then is never ignored, and the message names its holder.
    void lockHeldAtTheWriteStopsIt()
    {
        CaseFixture f;
        const QString locked = f.path(QStringLiteral("Spaet.quon"));
        OtherInstance instance(CaseLock::lockPath(locked));
        QVERIFY(instance.locked());
        // Calls the write directly, past the questions of saveCase, so that the check at the write
        // has to find the lock by itself.
        QCOMPARE(f.window->saveProjectFile(locked, ProjektIndex::activeIndex()), DB_ERROR(CaseFile::ErrLocked));
        QVERIFY(!QFileInfo::exists(locked));
        QVERIFY(CaseLock::lockedFile().isEmpty());
        // The text is built while the other instance still holds the lock, because the process it
        // names is that holder.
        const QString text = CaseSave::lockedText(false, locked);
        QVERIFY2(text.contains(QStringLiteral("Gesperrt von: Prozess ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Sie haben folgende Möglichkeiten")));
    }

    // The case's path is outside text: the "changed on disk" question shows
    // it exactly as it stands, with macros and markup untouched, and the
    // expander meets nothing it could stumble on.
    void changedOnDiskShowsThePathLiterally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("translation") << "m$TR(speichern)m.quon" << "m$TR(speichern)m.quon";
        QTest::newRow("year") << "y$Y(A).quon" << "y$Y(A).quon";
        // The slash in "</b>" also parts the path, which does no harm as the path is only shown
        // and never created. The message shows markup, so "<" has to arrive as "&lt;" and "&" as
        // "&amp;"; otherwise the name would turn bold instead of being read.
        QTest::newRow("markup") << "<b>fett</b> & Co.quon" << "&lt;b&gt;fett&lt;/b&gt; &amp; Co.quon";
    }
    void changedOnDiskShowsThePathLiterally()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Puts the real macro expansion in place together with its counterpart that keeps text
        // literal. Without an expander, a "$TR(...)" in the name would stay untouched anyway and
        // the test would prove nothing. Both hooks are global and are taken out again at the end.
        KltServices::setMacroReplacer([](const QString& t) { return kx_replaceMacroText(t, nullptr, nullptr); });
        KltServices::setMacroLiteral([](const QString& t) { return kx_macroLiteral(t); });
        // Emptied first, so the check for asserts further down sees only what this question
        // caused.
        KltPlatformApi::LogCapture::clear();
        CaseFixture f;
        ScriptGuard script;
        script.expect(Kind::Message).title("Achtung").text("von einem anderen Programm gespeichert").answer("Abbrechen");
        QCOMPARE(CaseSave::askChangedOnDisk(nullptr, f.path(name)), CaseSave::ChangedChoice::Cancel);
        const QString text = script.asked().at(0).text;
        // The folder is expected as it stands and only the file name in its shown form, so the
        // fixture's folder must not contain characters that markup would escape.
        QVERIFY2(text.contains(QDir::toNativeSeparators(f.folder + QLatin1Char('/')) + shown), qPrintable(text));
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        KltServices::setMacroReplacer(nullptr);
        KltServices::setMacroLiteral(nullptr);
    }

    // Two instances with one case: this one read it, another saved it since
    // and ended. This save asks and replaces nothing unasked: cancel keeps
    // the other's work, overwriting is asked once more, save-as writes a
    // file of its own.
    void saveOverAnotherInstancesSaveAsks_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("inFile");
        QTest::newRow("Abbrechen") << QStringList{QStringLiteral("Abbrechen")} << 0 << QStringLiteral("von A");
        QTest::newRow("Überschreiben, dann Nein")
            << QStringList{QStringLiteral("Überschreiben"), QStringLiteral("Nein")} << 0 << QStringLiteral("von A");
        QTest::newRow("Überschreiben, dann Ja")
            << QStringList{QStringLiteral("Überschreiben"), QStringLiteral("Ja")} << 1 << QStringLiteral("von B");
        // The result is 1 although the shared file keeps "von A": the save succeeded, but into a
        // file of its own.
        QTest::newRow("Speichern unter") << QStringList{QStringLiteral("Speichern unter")} << 1 << QStringLiteral("von A");
    }

    void saveOverAnotherInstancesSaveAsks()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, result);
        QFETCH(QString, inFile);
        CaseFixture f;
        const QString file = f.writeCaseFile(QStringLiteral("Geteilt.quon"), QStringLiteral("erst"));
        QVERIFY(!file.isEmpty());
        // Loading has to come before the other instance's save, since it sets the state that the
        // later save compares the file with. In the other order there would be no change to
        // notice.
        QCOMPARE(KLT::global::kx_ladenDB(file, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0), 0);
        f.window->setFName(file);
        QCOMPARE(saveInAnotherInstance(file, QStringLiteral("von A")), 0);
        // Makes sure the other save really reached the disk; without it, a missing question could
        // not be told from a missing change.
        QCOMPARE(vornameIn(file), QStringLiteral("von A"));

        // A third value besides "erst" and "von A", so the content of the file alone shows whose
        // save won.
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("von B"));
        const QString other = f.path(QStringLiteral("Eigener Stand.quon"));
        ScriptGuard script;
        script.expect(Kind::Message).title("Achtung").text("von einem anderen Programm gespeichert").answer(answers.at(0));
        // The second question belongs only to the overwrite rows, which are the ones with two
        // answers.
        if (answers.size() > 1)
            script.expect(Kind::Message).title("Achtung").text("wirklich überschreiben").answer(answers.at(1));
        if (answers.at(0) == QStringLiteral("Speichern unter")) {
            script.expect(Kind::FileSave).answerValue(other);
            script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
        }
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), result);
        QCOMPARE(vornameIn(file), inFile);
        // Holds for all four rows: neither a cancelled nor a completed save leaves a copy next to
        // the shared file.
        QVERIFY(!QFileInfo::exists(CaseSave::Backup::pathFor(file)));
        if (answers.at(0) == QStringLiteral("Speichern unter")) {
            QCOMPARE(vornameIn(other), QStringLiteral("von B"));
            QCOMPARE(f.window->getFName(), other);
        }
        // Once overwritten (or written elsewhere), the next save asks nothing.
        if (result == 1) {
            // Changes the case again so that the second save has something to write. Its own empty
            // script expects no question.
            f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("wieder B"));
            ScriptGuard quiet;
            QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        }
    }

    // The other instance is still writing (it holds the lock and has made
    // its backup copy): this instance's save touches neither its file nor
    // its copy.
    void saveLosingTheLockLeavesTheWinnersBackup()
    {
        CaseFixture f;
        const QString file = f.writeCaseFile(QStringLiteral("Rennen.quon"), QStringLiteral("alt"));
        QVERIFY(!file.isEmpty());
        const QByteArray old = CaseFixture::contents(file);
        // Two pipes replace waiting by time: over "writing" the child reports that it is inside
        // its write, and over "finish" the parent lets it go on. The lock is thus certain to be
        // held while the parent tries its own save.
        int writing[2], finish[2];
        QVERIFY(::pipe(writing) == 0 && ::pipe(finish) == 0);
        const pid_t winner = ::fork();
        QVERIFY(winner >= 0);
        // The child closes the ends it does not use. Its copy of finish[1] matters most: the read
        // below ends only when no write end is open any more, so keeping it would leave the child
        // waiting for itself.
        if (winner == 0) {
            ::close(writing[0]);
            ::close(finish[1]);
            // The callback runs once the lock is taken and the copy is made, which is what the
            // parent relies on after the signal. Answering ErrWrite makes it a failed write, so
            // the copy has to survive.
            const DB_ERROR r = CaseSave::writeLocked(
                file,
                [&] {
                    const char c = 'w';
                    (void)::write(writing[1], &c, 1);
                    // No byte ever arrives here. The parent just closes its end, and the read
                    // returns with end of file.
                    char d;
                    (void)::read(finish[0], &d, 1); // until the parent has tried its save
                    return DB_ERROR(CaseFile::ErrWrite);
                },
                {});
            ::_exit(r == CaseFile::ErrWrite ? 0 : 1);
        }
        ::close(writing[1]);
        ::close(finish[0]);
        char c = 0;
        // Blocks until the child is inside its write. Should the child end earlier, the read gives
        // 0 instead of hanging, because the parent has already closed its own write end.
        QCOMPARE(::read(writing[0], &c, 1), ssize_t(1));
        QCOMPARE(CaseFixture::contents(CaseSave::Backup::pathFor(file)), old);

        int writes = 0;
        // The callback only counts: writes staying 0 shows that the lock is checked before
        // anything is written, not merely reported afterwards.
        const DB_ERROR r = CaseSave::writeLocked(file, [&] { ++writes; return DB_ERROR(0); }, {});
        QCOMPARE(r, DB_ERROR(CaseFile::ErrLocked));
        QCOMPARE(writes, 0);
        // A loser that made or removed the copy before asking for the lock would show up here.
        QCOMPARE(CaseFixture::contents(CaseSave::Backup::pathFor(file)), old);
        QCOMPARE(CaseFixture::contents(file), old);
        ::close(finish[1]);
        // The close just above releases the child and has to come before waitpid; the other way
        // round, both processes would wait for each other.
        int status = -1;
        ::waitpid(winner, &status, 0);
        // Exit code 0 means that writeLocked handed the callback's ErrWrite on unchanged in the
        // child.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The winner's failed write keeps its copy of the former file.
        QCOMPARE(CaseFixture::contents(CaseSave::Backup::pathFor(file)), old);
        ::close(writing[0]);
    }

    // A full medium, or one with a block left, says so; it is not taken for
    // a lock of another program (whose text would suggest deleting it).
    void fullMediumSaysSo_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::newRow("voll") << qint64(0);
        // With one block free, the first small amount of data can still be stored, so the space
        // may run out at a later step than on the full medium. Both must lead to the same message.
        QTest::newRow("4 KiB frei") << qint64(4096);
    }

    void fullMediumSaysSo()
    {
        QFETCH(qint64, left);
        CaseFixture f;
        const QString folder = f.path(QStringLiteral("klein"));
        SmallMedium medium(folder, left);
        // Without the right to mount, the folder lies on the ordinary disk, where the save would
        // succeed, so the test is skipped rather than failed.
        if (!medium.ready())
            QSKIP("Ein eigener kleiner Datenträger lässt sich hier nicht einhängen");
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Max"));
        const QString file = QDir(folder).filePath(QStringLiteral("Fall.quon"));
        f.window->setFName(file);
        ScriptGuard script;
        script.expect(Kind::Message).title("Fehler").text("nicht genug Platz").answer("OK");
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 0);
        for (const auto& asked : script.asked())
            QVERIFY2(!asked.text.contains(QStringLiteral("gesperrt")), qPrintable(asked.text));
        // Not even a partial file may stay under the case's name, and the case has to count as
        // unsaved still, or it could be closed with its changes lost.
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(f.steuer()->SichernNoetig());
    }

    // A takeover into the module from a file that holds none of its data
    // says so; it never reports a takeover that did not happen, and the open
    // case keeps what it had.
    void takeoverWithoutDataSaysSo()
    {
        CaseFixture f;
        // The source holds "Max" in the very variable the open case sets to "Eigener", so a
        // takeover that went ahead would show in the last check.
        const QString source = f.writeCaseFile(QStringLiteral("Quelle.quon"), QStringLiteral("Max"));
        QVERIFY(!source.isEmpty());
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Eigener"));
        // The source file is handed over through an option, not an argument, and that option is
        // set without being made persistent.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(source), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                                       QStringLiteral("Private"));
        ScriptGuard script;
        script.expect(Kind::Message).title("Datenübernahme").text("keine Daten übernommen").answer("OK");
        // The answer is 1 although nothing was taken over, so it is no proof of a takeover; only
        // the message tells the user.
        QCOMPARE(f.window->importDueIntoModule(nullptr, false), 1);
        QVERIFY(script.verify());
        for (const auto& asked : script.asked())
            QVERIFY2(!asked.text.contains(QStringLiteral("erfolgreich")), qPrintable(asked.text));
        QCOMPARE(f.value(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")), QStringLiteral("Eigener"));
    }

    void missingFolderShowsItsMessageThenOneSaveAs()
    {
        CaseFixture f;
        const QString file = f.path(QStringLiteral("fehlt/Fall.quon"));
        f.window->setFName(file);
        ScriptGuard script;
        // The missing folder is reported first, then the file dialog offers another place.
        // Cancelling there ends the save, and the count of two below rules out a second round.
        script.expect(Kind::Message).title("Fehler").text("Das angegebene Verzeichnis existiert nicht.").answer("OK");
        script.expect(Kind::FileSave).cancel();
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 0);
        QCOMPARE(script.asked().size(), 2);
        // The save must not create the folder on its own: the user was told that it does not
        // exist.
        QVERIFY(!QFileInfo::exists(QFileInfo(file).absolutePath()));
        QCOMPARE(f.window->getFName(), file);
    }

    void statusFlag_data()
    {
        QTest::addColumn<quint32>("flag");
        QTest::addColumn<bool>("message");
        QTest::newRow("restored from auto-save") << quint32(1) << false;
        QTest::newRow("write-protected medium") << quint32(2) << true;
    }
    void statusFlag()
    {
        QFETCH(quint32, flag);
        QFETCH(bool, message);
        CaseFixture f;
        const QString first = f.path(QStringLiteral("Alt.quon"));
        const QString chosen = f.path(QStringLiteral("Neu.quon"));
        f.window->setFName(first);
        // The case has a name, yet either flag keeps the save from using it and leads to the file
        // dialog. Only the write-protected medium is explained by a message first.
        f.window->setFlag(flag, 0);
        {
            ScriptGuard script;
            if (message)
                script.expect(Kind::Message).title("Fehler").text("Der Datenträger ist schreibgeschützt.").answer("OK");
            script.expect(Kind::FileSave).answerValue(chosen);
            script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
            QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        }
        QVERIFY(!QFileInfo::exists(first));
        // A successful save-as has to clear the flag, or the next save would open the file dialog
        // again even though the new file can be written directly.
        QVERIFY(!f.window->testFlag(flag));
        // The next plain save writes directly.
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name"), QStringLiteral("Muster"));
        ScriptGuard none;
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        QVERIFY(!f.steuer()->SichernNoetig());
    }

    // Only a write that answered exactly 0 is a save; the copy of the former
    // file stays unless the new one was written.
    void writeResult_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("0 is a save") << 0 << 1 << false;
        // A positive result counts as not saved but raises no error box, so the caller learns of
        // it only from the answer 0.
        QTest::newRow("positive is no save") << 1 << 0 << false;
        QTest::newRow("failure") << int(CaseFile::ErrWrite) << 0 << true;
    }
    void writeResult()
    {
        QFETCH(int, result);
        QFETCH(int, answer);
        QFETCH(bool, errorBox);
        // The fixture takes over the window; the plain pointer is kept because the counter exists
        // only in the derived class, and it is valid as long as the fixture lives.
        auto* window = new WriteResultWindow(result);
        CaseFixture f(window);
        const QString file = f.path(QStringLiteral("Fall.quon"));
        // There must be a former file, or there would be nothing to copy. The window already bears
        // its full name with the ending, so replacing it is an ordinary save and raises no
        // question, unlike a name that only becomes this one by adding ".quon".
        CaseFixture::writeBytes(file, "voriger Stand");
        window->setFName(file);
        ScriptGuard script;
        if (errorBox)
            script.expect(Kind::Message).title("Fehler");
        QCOMPARE(window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), answer);
        QCOMPARE(window->writes, 1);
        // The copy exists exactly when the save did not succeed: it goes after result 0 and stays
        // after 1 and ErrWrite.
        QCOMPARE(QFileInfo::exists(CaseSave::Backup::pathFor(file)), answer == 0);
        if (answer == 0)
            QCOMPARE(CaseFixture::contents(CaseSave::Backup::pathFor(file)), QByteArray("voriger Stand"));
    }

    void firstSaveOffersTheProposal()
    {
        CaseFixture f;
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Max"));
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name"), QStringLiteral("Muster"));
        // Sets the folder the proposal starts in, so that the whole proposed path can be compared
        // below.
        kxOptionsGlobal::updateOptionData(DatenTyp(f.folder), QStringLiteral("SaveDir"));
        const QString chosen = f.path(QStringLiteral("Muster.quon"));
        ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(chosen);
        script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
        QCOMPARE(f.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        // The proposal is built from the case: name "Muster", first name "Max", then the kind and
        // year. The file chosen has a different name, which shows that the choice counts and not
        // the proposal.
        QCOMPARE(script.asked().at(0).proposal, f.path(QStringLiteral("Muster, Max - ESt 2019.quon")));
        QCOMPARE(privateOption("SaveAsFirstSave"), 1);
        QCOMPARE(f.window->getFName(), chosen);
        QVERIFY(QFileInfo::exists(chosen));
    }

    void partialTakeoverStartsOnlyOutsideWhatIf_data()
    {
        QTest::addColumn<bool>("whatIf");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("started");
        QTest::newRow("what-if off") << false << QString() << true;
        QTest::newRow("what-if kept on") << true << "Nein" << false;
        QTest::newRow("what-if left") << true << "Ja" << true;
    }
    void partialTakeoverStartsOnlyOutsideWhatIf()
    {
        QFETCH(bool, whatIf);
        QFETCH(QString, answer);
        QFETCH(bool, started);
        CaseFixture f;
        if (whatIf) {
            kxCommandEvt on(f.window.get(), cmd::PlanspielEin);
            f.window->switchPlanspielModus(&on, 0);
        }
        // The starter is replaced by one that only records its call, so no wizard opens. It holds
        // a reference to this local list and is shared by all windows, hence it is taken out again
        // before the list goes away.
        QList<bool> starts;
        kxQvkMainWindow::setTeilDueWizardStarter([&starts](QWidget*, bool flag) { starts << flag; });
        {
            ScriptGuard script;
            if (whatIf)
                script.expect(Kind::Message).text("zunächst ausgeschaltet").answer(answer);
            // The answer is 1 in every row, even when the user stays in what-if mode and nothing
            // starts; only the recorded calls tell the difference.
            QCOMPARE(f.window->startTeilDueWizard(nullptr, true, false), 1);
        }
        kxQvkMainWindow::setTeilDueWizardStarter({});
        QCOMPARE(starts, started ? QList<bool>{true} : QList<bool>());
    }

    void whatIfSaveAsRecordsTheFileButKeepsNoName()
    {
        CaseFixture f;
        kxCommandEvt on(f.window.get(), cmd::PlanspielEin);
        f.window->switchPlanspielModus(&on, 0);
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name"), QStringLiteral("Muster"));
        const QString chosen = f.path(QStringLiteral("Variante.quon"));
        ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(chosen);
        script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
        // Goes to the save-as directly. The proposal names the what-if variant, "Planspiel1",
        // although the case has the name "Muster", so a variant is not mistaken for the real case.
        QCOMPARE(f.window->saveCaseFirstTime(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        QVERIFY(script.asked().at(0).proposal.endsWith(QStringLiteral("Planspiel1 - ESt 2019.quon")));
        QVERIFY(QFileInfo::exists(chosen));
        // The file is written and listed among the last projects, but it does not become the
        // case's own file.
        QVERIFY(f.window->getFName().isEmpty());
        QVERIFY(!f.steuer()->SichernNoetig());
        QCOMPARE(LastProjects::entry(1), QDir::toNativeSeparators(chosen));
        // What-if saves never take the lock.
        QVERIFY(CaseLock::lockedFile().isEmpty());
    }

    // Save-as offers the password: set on an open case, changed on a
    // protected one, removed; the written file asks exactly that password.
    void saveAsSetsChangesOrRemovesThePassword_data()
    {
        QTest::addColumn<QString>("before");   // password of the open case, empty: none
        QTest::addColumn<QString>("choice");   // button of the offer
        QTest::addColumn<QString>("after");    // password the new file has, empty: none
        QTest::newRow("setzen") << QString() << QStringLiteral("Ja") << QStringLiteral("Sesam");
        QTest::newRow("nicht setzen") << QString() << QStringLiteral("Nein") << QString();
        QTest::newRow("ändern") << QStringLiteral("Alt") << QStringLiteral("Ändern") << QStringLiteral("Neu");
        QTest::newRow("behalten") << QStringLiteral("Alt") << QStringLiteral("Beibehalten") << QStringLiteral("Alt");
        QTest::newRow("entfernen") << QStringLiteral("Alt") << QStringLiteral("Entfernen") << QString();
    }

    void saveAsSetsChangesOrRemovesThePassword()
    {
        QFETCH(QString, before);
        QFETCH(QString, choice);
        QFETCH(QString, after);
        CaseFixture f;
        f.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name"), QStringLiteral("Geheimrat"));
        if (!before.isEmpty()) {
            FilePropertiesDict props = FallInfo::activeProperties();
            FallInfo::setPasswort(props, before, QStringLiteral("alter Hinweis"));
            FallInfo::setActiveProperties(props);
        }
        const QString chosen = f.path(QStringLiteral("Geschuetzt.quon"));
        {
            ScriptGuard script;
            script.expect(Kind::FileSave).answerValue(chosen);
            script.expect(Kind::Message).title("Kennwortschutz").answer(choice);
            // Only these two choices need a new password and therefore open the dialog for it;
            // keeping, removing and declining go straight on to the write.
            if (choice == QLatin1String("Ja") || choice == QStringLiteral("Ändern"))
                script.expect(Kind::Login).title("Kennwort festlegen").answerLogin(QStringLiteral("Haustier"), after);
            QCOMPARE(f.window->saveCaseFirstTime(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
            QVERIFY(script.verify());
        }
        // Read from the written file, not from the open case: what counts is the password the file
        // will ask for.
        const FilePropertiesDict written = DateiFabrik::VarkelProjectInfo(chosen).fileProperties();
        QCOMPARE(FallInfo::isPasswortgeschuetzt(written), !after.isEmpty());
        if (!after.isEmpty()) {
            const QString verifier = written.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
            QVERIFY(CasePassword::verify(verifier, after));
            // Checked only where the password really changed. In the row that keeps it, the old
            // password has to match still.
            if (after != before && !before.isEmpty())
                QVERIFY(!CasePassword::verify(verifier, before));
        }
    }

    // A save-as that writes nothing keeps the case's name, its status flags
    // and its protection as they were.
    void failedSaveAsKeepsNameFlagsAndProtection()
    {
        CaseFixture f;
        const QString own = f.path(QStringLiteral("Eigen.quon"));
        f.window->setFName(own);
        f.window->setFlag(1, 0); // restored from an auto-save copy
        const QString chosen = f.path(QStringLiteral("Neu.quon"));
        // Makes the writer fail on purpose. The switch is global, so it is set back to 0 right
        // after the save, before the checks.
        CaseFileWriter::setFailAtWrite(1);
        {
            ScriptGuard script;
            script.expect(Kind::FileSave).answerValue(chosen);
            script.expect(Kind::Message).title("Kennwortschutz").answer("Ja");
            // The password is chosen before the write fails, so by then the new protection is
            // already pending and has to be undone.
            script.expect(Kind::Login).title("Kennwort festlegen").answerLogin(QString(), QStringLiteral("Sesam"));
            script.expect(Kind::Message).title("Fehler").answer("OK");
            QCOMPARE(f.window->saveCaseFirstTime(nullptr, ProjektIndex::activeIndex(), 0, QString()), 0);
        }
        CaseFileWriter::setFailAtWrite(0);
        QVERIFY(!QFileInfo::exists(chosen));
        QCOMPARE(f.window->getFName(), own);
        QVERIFY(f.window->testFlag(1));
        QVERIFY(!FallInfo::isPasswortgeschuetzt(FallInfo::activeProperties()));
        // The password set aside for the save must be dropped too, or it could find its way into a
        // later one.
        QVERIFY(!kxTempCasePassword::isSet());
    }
};

// The test class is defined in this source file, so its generated moc code is included below, once
// the class is complete.
QUON_TEST(TestCaseSave)
#include "tst_casesave.moc"
