// The lock of the open case, the auto-save copy and the case's document
// folder: what another instance sees, what a crash leaves, what clean-up
// removes.
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/caselock.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/optionsglobal.h>
#include <tests/support/otherinstance.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using QuonTest::OtherInstance;

// Checks case locks, auto-save copies and document folders against real files in one temporary
// directory, judging by return values and by which files exist afterwards. Qt Test calls init
// before each test to reset the held lock, the auto-save name and the case slots, because that
// state outlives a single test. The directory is not emptied in between, so files left by one test
// are still there in the next. Where a second program is needed, an OtherInstance holds the lock
// file.
class CaseFileLockTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        CaseLock::release();
        // The name is set before cleanUp, which removes the copy and lock file belonging to the
        // current name.
        AutoSaveStore::setAutoSaveName(path(QStringLiteral("as/autosave-eigen.quon")));
        // QTemporaryDir creates only its own root, and QFile creates no folders, so the subfolder
        // must exist before a copy or note is written into it.
        QDir().mkpath(path(QStringLiteral("as")));
        AutoSaveStore::cleanUp();
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
    }

    void cleanupTestCase()
    {
        CaseLock::release();
        // Runs while the name is still set, so that the last test's own copy and its lock file go
        // too.
        AutoSaveStore::cleanUp();
        AutoSaveStore::setAutoSaveName(QString());
    }

    // One lock is held at a time: taking b gives up a without a release in between, and the .lck
    // file on disk follows.
    void ownLockMovesWithTheCase()
    {
        const QString a = path(QStringLiteral("a.quon"));
        const QString b = path(QStringLiteral("b.quon"));
        QVERIFY(CaseLock::lock(a));
        QVERIFY(QFileInfo::exists(a + QStringLiteral(".lck")));
        // The .lck file exists here, so its mere presence must not count as a foreign lock.
        QVERIFY(!CaseLock::isLockedByOther(a)); // our own lock
        QCOMPARE(CaseLock::lockedFile(), a);
        QVERIFY(CaseLock::lock(b));
        QVERIFY(!QFileInfo::exists(a + QStringLiteral(".lck")));
        QVERIFY(QFileInfo::exists(b + QStringLiteral(".lck")));
        CaseLock::release();
        QVERIFY(!QFileInfo::exists(b + QStringLiteral(".lck")));
        QVERIFY(CaseLock::lockedFile().isEmpty());
        QVERIFY(!CaseLock::isLockedByOther(b)); // no lock file: nothing is created
        QVERIFY(!QFileInfo::exists(b + QStringLiteral(".lck")));
    }

    // What counts is a living holder, not the file: the same .lck blocks while the other instance
    // runs and can be taken over once it has stopped.
    void lockOfAnotherInstanceAndItsCrash()
    {
        const QString file = path(QStringLiteral("fremd.quon"));
        OtherInstance other(CaseLock::lockPath(file));
        QVERIFY(other.locked());
        QVERIFY(CaseLock::isLockedByOther(file));
        QVERIFY(!CaseLock::lock(file));
        // A refused lock leaves no trace: lockedFile names a case only after lock succeeded.
        QVERIFY(CaseLock::lockedFile().isEmpty());

        other.stop(); // crashed: its lock file is stale now
        QVERIFY(QFileInfo::exists(CaseLock::lockPath(file)));
        QVERIFY(!CaseLock::isLockedByOther(file));
        QVERIFY(CaseLock::lock(file));
        QCOMPARE(CaseLock::lockedFile(), file);
    }

    void autoSaveTimeAndCopy()
    {
        // After cleanUp the time is 0:00:00, which means no copy has been written yet, so one is
        // due at once.
        QCOMPARE(AutoSaveStore::autoSaveTime(), zTime(0, 0, 0));
        QVERIFY(AutoSaveStore::isDue(60000));
        const QString copy = AutoSaveStore::autoSaveName();
        QVERIFY(AutoSaveStore::isAutoSaveName(copy));
        QVERIFY(!AutoSaveStore::isAutoSaveName(path(QStringLiteral("as/anders.quon"))));

        kx_neuesProjekt(0)->GetDB(QStringLiteral("Ad_"), true)->addVar(QStringLiteral("x"))->setValue(DatenTyp(1));
        QCOMPARE(KLT::global::kx_sichernDB(copy, 0), DB_ERROR(0));
        // Called after the successful save; from here the time is set and isDue(60000) turns from
        // true to false.
        AutoSaveStore::noteWritten();
        QVERIFY(AutoSaveStore::autoSaveTime() != zTime(0, 0, 0));
        QVERIFY(!AutoSaveStore::isDue(60000));
        QVERIFY(QFileInfo::exists(copy + QStringLiteral(".lck")));

        // Kept across a clean-up as the save wrapper does it.
        const zTime t = AutoSaveStore::autoSaveTime(zTime::badTime());
        AutoSaveStore::cleanUp();
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".lck")));
        // With a valid time the call works as an exchange: it returns the old value, 0:00:00 after
        // the clean-up, and stores t, which the next line reads back.
        QCOMPARE(AutoSaveStore::autoSaveTime(t), zTime(0, 0, 0));
        QCOMPARE(AutoSaveStore::autoSaveTime(), t);
    }

    // A copy whose instance is gone can be recovered; loading it marks the
    // case as restored until a real save.
    void copiesOfCrashedInstancesAreRecovered()
    {
        kx_neuesProjekt(0)->GetDB(QStringLiteral("Ad_"), true)->addVar(QStringLiteral("x"))->setValue(DatenTyp(7));
        const QString crashed = path(QStringLiteral("as/autosave-4711.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(crashed, 0), DB_ERROR(0));
        const QString running = path(QStringLiteral("as/autosave-4712.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(running, 0), DB_ERROR(0));
        OtherInstance alive(running + QStringLiteral(".lck"));
        QVERIFY(alive.locked());
        QCOMPARE(KLT::global::kx_sichernDB(AutoSaveStore::autoSaveName(), 0), DB_ERROR(0));
        AutoSaveStore::noteWritten();

        // Three copies lie in the folder, but only 4711 is offered: 4712 has a living lock holder
        // and the third is this instance's own.
        QCOMPARE(AutoSaveStore::recoverableCopies(), QStringList{crashed});

        kx_neuesProjekt(0);
        QCOMPARE(KLT::global::kx_ladenDB(crashed, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QVERIFY(AutoSaveStore::isInRecoverAutoSave());
        QCOMPARE(GetSteuerPtr(0)->GetDB(QStringLiteral("Ad_"))->getVar(QStringLiteral("x"))->toInt(), 7);
        QCOMPARE(KLT::global::kx_sichernDB(AutoSaveStore::autoSaveName(), 0), DB_ERROR(0));
        QVERIFY(AutoSaveStore::isInRecoverAutoSave()); // a copy is no real save
        // Saving under a name that is not the auto-save name ends the restored state.
        QCOMPARE(KLT::global::kx_sichernDB(path(QStringLiteral("gerettet.quon")), 0), DB_ERROR(0));
        QVERIFY(!AutoSaveStore::isInRecoverAutoSave());
        QFile::remove(crashed);
    }

    // A kill between the case note and the copy leaves the note alone: the
    // next look for copies removes it, unless its instance still runs.
    void noteWithoutItsCopyIsRemoved()
    {
        // Writes a note next to where the copy would be, named after the copy plus .fall and
        // holding the case path as UTF-8. The file is closed when f goes out of scope, and the
        // full path is returned.
        const auto note = [this](const QString& name) {
            QFile f(path(QStringLiteral("as/") + name + QStringLiteral(".fall")));
            if (f.open(QIODevice::WriteOnly))
                f.write(path(QStringLiteral("fall.quon")).toUtf8());
            return f.fileName();
        };
        const QString dead = note(QStringLiteral("autosave-4801.quon"));
        const QString living = note(QStringLiteral("autosave-4802.quon"));
        OtherInstance alive(path(QStringLiteral("as/autosave-4802.quon.lck")));
        QVERIFY(alive.locked());
        // The call itself does the removal, and the range is evaluated once even if the list is
        // empty. Only names with autosave-48 are checked, as copies from earlier tests, such as
        // 4712, may still be listed.
        for (const QString& copy : AutoSaveStore::recoverableCopies())
            QVERIFY(!copy.contains(QStringLiteral("autosave-48")));
        QVERIFY(!QFileInfo::exists(dead));
        // Looking at 4801 must not leave a lock file of its own behind.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("as/autosave-4801.quon.lck"))));
        QVERIFY(QFileInfo::exists(living));
    }

    void documentFolderIsRemovedByCleanup()
    {
        const QString src = path(QStringLiteral("beleg.pdf"));
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
        // Closed before the copy is made, since QFile buffers writes and the bytes might not be on
        // disk yet.
        f.close();
        const QString copy = DocumentContainer::addDocument(2, src);
        QVERIFY(QFileInfo::exists(copy));
        const QString second = DocumentContainer::addDocument(2, src);
        // Adding the same source twice keeps both: the second gets another name instead of
        // overwriting the first.
        QVERIFY(second != copy);
        QCOMPARE(DocumentContainer::documents(2).size(), 2);
        QVERIFY(DocumentContainer::documents(3).isEmpty());
        // Fetched before the clean-up, so the check below looks at the folder that held the two
        // copies.
        const QString folder = DocumentContainer::folder(2);
        DocumentContainer::cleanup(2);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(DocumentContainer::documents(2).isEmpty());
        // A missing source yields an empty path.
        QVERIFY(DocumentContainer::addDocument(2, path(QStringLiteral("fehlt.pdf"))).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below, or its
// meta-object would be undefined at link time.
QUON_TEST(CaseFileLockTest)
#include "tst_casefilelock.moc"
