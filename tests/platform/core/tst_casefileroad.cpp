// The steps around reading and writing a case: the second read between
// wage-tax reduction and tax preview, the lock after each real save, and the
// auto-save copy that is no real save.
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/casefilewriter.h>
#include <platform/casefile/caselock.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

// Drives CaseFileRoad through saves and loads and checks what happens around them: which file is
// locked, whether an auto-save copy exists, which status bits remain and how often the reader is
// called. road() wires the hooks to members of the fixture, so a test sets m_forced, m_status or
// m_whatIf first, calls save or load, and then reads the counters. Lock, project slots and
// auto-save name are process-wide, so init() and cleanup() reset them between tests. Files lie in
// one shared temporary folder, under names that differ from test to test.
class CaseFileRoadTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<int> m_kinds;        // kinds the reader was asked for
    QList<DB_ERROR> m_forced;  // answers the reader gives instead of reading
    quint32 m_status = 0;
    bool m_whatIf = false;
    int m_timerRestarts = 0;
    int m_told = 0;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Builds a new road for each call. What must outlast a call lives in the fixture, which the
    // hooks reach through this, so a change to m_whatIf between two calls takes effect without
    // rebuilding anything by hand.
    CaseFileRoad road()
    {
        CaseFileRoad::Hooks h;
        h.read = [this](const QString& p, ProjektIndex i, VORJAHRESDATEN k,
                        DateiFabrik::VarkelProjectInfoInfoCollection* c, unsigned long f) {
            // Noted before the answer is chosen, so forced answers are counted too. With m_forced
            // {-7, -7} a retried load takes both in turn and m_kinds ends as {1, 0}; once the list
            // is empty, the real reader is asked.
            m_kinds << int(k);
            if (!m_forced.isEmpty())
                return m_forced.takeFirst();
            return KLT::global::kx_ladenDB(p, i, k, c, f);
        };
        h.whatIfMode = [this] { return m_whatIf; };
        // Clears just the bits it is given: a status of 3 with f = 1 would leave 2. The tests
        // therefore see both whether the hook ran and which bits it was handed.
        h.clearStatusFlags = [this](quint32 f) { m_status &= ~f; };
        h.restartAutoSaveTimer = [this] { ++m_timerRestarts; };
        h.loaded = [this] { ++m_told; };
        return CaseFileRoad(h);
    }

    // Puts a new project with one value into the slot. The mode is saved with the case and decides
    // in takeoverRetryAsCase whether the first read is accepted.
    static Steuer* fill(ProjektIndex slot, const QString& value, quint32 mode = EST)
    {
        Steuer* s = kx_neuesProjekt(slot);
        s->setModi(mode);
        s->GetDB(QStringLiteral("Ad_[M]"), true)->getVar(QStringLiteral("wert"), QString(), true)->setValue(value);
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the auto-save into the temporary folder before any test saves, so no copy lands
        // in a real user folder.
        AutoSaveStore::setAutoSaveName(path(QStringLiteral("as/autosave-road.quon")));
        QDir().mkpath(path(QStringLiteral("as")));
    }

    void init()
    {
        GlobalInst::instance().setSteuerjahr(2019);
        KLT::Project::setAvailibleModi(EST | FREIBETRAG | PROGNOSE);
        KLT::Project::setCurrentModi(EST);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        kxOptionsGlobal::clearFileProperties();
        // Switches off the simulated write error. A test that fails between setting and resetting
        // it returns early, and the next test would otherwise inherit the error.
        CaseFileWriter::setFailAtWrite(0);
        m_kinds.clear();
        m_forced.clear();
        m_status = 0;
        m_whatIf = false;
        m_timerRestarts = 0;
        m_told = 0;
    }

    void cleanup()
    {
        CaseLock::release();
        AutoSaveStore::cleanUp();
    }

    void cleanupTestCase() { AutoSaveStore::setAutoSaveName(QString()); }

    void lockFollowsEachRealSave()
    {
        fill(0, QStringLiteral("eins"));
        const QString a = path(QStringLiteral("a.quon"));
        const QString b = path(QStringLiteral("b.quon"));
        m_status = 3;
        QCOMPARE(road().save(a, 0), DB_ERROR(0));
        QCOMPARE(CaseLock::lockedFile(), a);
        QVERIFY(QFileInfo::exists(a + QStringLiteral(".lck")));
        // Both bits of the 3 set above must be gone after a real save.
        QCOMPARE(m_status, 0u);
        QVERIFY(QFileInfo::exists(AutoSaveStore::autoSaveName())); // one copy at once
        QVERIFY(!GetSteuerPtr(0)->SichernNoetig());
        QCOMPARE(road().save(b, 0), DB_ERROR(0)); // save-as
        // Saving under a new name moves the lock: the lock file of the first name disappears and
        // the second file becomes the locked one.
        QVERIFY(!QFileInfo::exists(a + QStringLiteral(".lck")));
        QCOMPARE(CaseLock::lockedFile(), b);
    }

    void autoSaveCopyIsNoRealSave_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("mit Änderungen") << true;
        QTest::newRow("ohne Änderungen") << false;
    }

    void autoSaveCopyIsNoRealSave()
    {
        QFETCH(bool, unsaved);
        fill(0, QStringLiteral("zwei"));
        const QString file = path(QStringLiteral("echt.quon"));
        QCOMPARE(road().save(file, 0), DB_ERROR(0));
        // Changed after the real save, which has cleared the mark for unsaved changes. The copy
        // must keep that mark as it finds it: still set in the first row, still clear in the
        // second.
        if (unsaved)
            GetSteuerPtr(0)->GetDB(QStringLiteral("Ad_[M]"))->getVar(QStringLiteral("neu"), QString(), true)->setValue(DatenTyp(1));
        // Set after the first save, because that one clears the bits. The save to the auto-save
        // name must leave the 3 untouched.
        m_status = 3;
        QCOMPARE(road().save(AutoSaveStore::autoSaveName(), 0), DB_ERROR(0));
        QCOMPARE(CaseLock::lockedFile(), file);
        QCOMPARE(m_status, 3u);
        QCOMPARE(GetSteuerPtr(0)->SichernNoetig(), unsaved);
    }

    void saveInWhatIfModeMovesNothing()
    {
        fill(0, QStringLiteral("drei"));
        const QString file = path(QStringLiteral("vorher.quon"));
        QCOMPARE(road().save(file, 0), DB_ERROR(0));
        // The hook reads this member when the road asks, so the save above still counts as a
        // normal one and takes the lock. The next save writes its file but must leave the lock on
        // the earlier one.
        m_whatIf = true;
        const QString other = path(QStringLiteral("planspiel.quon"));
        QCOMPARE(road().save(other, 0), DB_ERROR(0));
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(CaseLock::lockedFile(), file);
    }

    void failedSaveKeepsFileAndLock()
    {
        fill(0, QStringLiteral("alt"));
        const QString file = path(QStringLiteral("bleibt.quon"));
        QCOMPARE(road().save(file, 0), DB_ERROR(0));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray old = f.readAll();
        f.close();
        // The successful save has cleared the mark, so it is set again; otherwise the last check
        // could not tell whether the failed save left it alone.
        GetSteuerPtr(0)->SetSichernNoetig();
        m_status = 2;
        CaseFileWriter::setFailAtWrite(2);
        QCOMPARE(road().save(file, 0), DB_ERROR(CaseFile::ErrWrite));
        CaseFileWriter::setFailAtWrite(0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compares the bytes, not just the presence of the file: a save that breaks off while
        // writing must leave the old content whole.
        QCOMPARE(f.readAll(), old);
        QCOMPARE(CaseLock::lockedFile(), file);
        QCOMPARE(m_status, 2u);
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
    }

    void takeoverRetryAsCase_data()
    {
        QTest::addColumn<quint32>("current");
        QTest::addColumn<QList<DB_ERROR>>("forced");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("result");
        // Nothing is forced, so the real reader answers. It turns down the tax preview file as
        // kind 1, and because the current mode is FREIBETRAG the road reads again as kind 0, which
        // succeeds.
        QTest::newRow("freibetrag: zweiter Versuch") << quint32(FREIBETRAG) << QList<DB_ERROR>() << QList<int>{1, 0} << 0;
        QTest::newRow("est: kein zweiter Versuch") << quint32(EST) << QList<DB_ERROR>() << QList<int>{1} << -7;
        // Both reads are forced to fail, which shows that a second -7 does not start a third read.
        QTest::newRow("höchstens einmal") << quint32(FREIBETRAG) << QList<DB_ERROR>{-7, -7} << QList<int>{1, 0} << -7;
        // -11 counts as success, so there is one read and the code reaches the caller unchanged.
        QTest::newRow("mit Hinweis") << quint32(EST) << QList<DB_ERROR>{-11} << QList<int>{1} << -11;
    }

    void takeoverRetryAsCase()
    {
        QFETCH(quint32, current);
        QFETCH(QList<DB_ERROR>, forced);
        QFETCH(QList<int>, kinds);
        QFETCH(int, result);
        fill(3, QStringLiteral("vorschau"), PROGNOSE);
        const QString source = path(QStringLiteral("prognose.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(source, 3), DB_ERROR(0));
        fill(0, QStringLiteral("offen"));
        const QString own = path(QStringLiteral("offen.quon"));
        QCOMPARE(road().save(own, 0), DB_ERROR(0));
        // The save just above has already written a copy. It is removed here so that a copy found
        // after the load must come from the load itself.
        AutoSaveStore::cleanUp();
        KLT::Project::setCurrentModi(current);
        m_forced = forced;
        // Set after the save, which would have cleared it. A successful load must bring it to 0, a
        // failed one must leave 1.
        m_status = 1;
        QCOMPARE(road().load(source, 0, CaseFile::AlsVorjahr, nullptr, 0), DB_ERROR(result));
        QCOMPARE(m_kinds, kinds);
        // The loaded hook fires once per load, whether it failed or needed two reads.
        QCOMPARE(m_told, 1);
        // A successful takeover load (-11 included, also after the second
        // read) releases the old file's lock and writes a fresh copy.
        const bool success = CaseFile::isSuccess(result);
        // Both sides are truth values: on success no file may be locked, on failure offen.quon
        // must still be. In the EST row, for example, -7 leaves the lock, writes no copy, restarts
        // no timer and keeps status 1.
        QCOMPARE(CaseLock::lockedFile().isEmpty(), success);
        QCOMPARE(QFileInfo::exists(AutoSaveStore::autoSaveName()), success);
        QCOMPARE(m_timerRestarts, success ? 1 : 0);
        QCOMPARE(m_status, success ? 0u : 1u);
    }

    void loadFlagsSuppressTheCopy()
    {
        fill(3, QStringLiteral("quelle"));
        const QString source = path(QStringLiteral("quelle.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(source, 3), DB_ERROR(0));
        // Filled but not saved, so there is no auto-save copy beforehand and the check after the
        // load speaks for the flag 0x4 alone.
        fill(0, QStringLiteral("offen"));
        QCOMPARE(road().load(source, 0, CaseFile::AlsVorjahr, nullptr, 0x4), DB_ERROR(0));
        QVERIFY(!QFileInfo::exists(AutoSaveStore::autoSaveName()));
        // A plain open (kind 0) leaves lock and auto-save alone.
        const QString own = path(QStringLiteral("eigen.quon"));
        QCOMPARE(road().save(own, 0), DB_ERROR(0));
        QCOMPARE(road().load(source, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(CaseLock::lockedFile(), own);
    }
};

QUON_TEST(CaseFileRoadTest)
#include "tst_casefileroad.moc"
