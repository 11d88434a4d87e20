// Two instances saving one case: the lock is taken before the first byte,
// so exactly one save succeeds and the file holds its data. A lock file
// left empty or garbled by a power cut does not lock the case for ever.
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/caselock.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/system/log.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

void fill(const QString& value)
{
    QuonTest::fillActiveCase(value);
}

// Reads the file straight through CaseFile::readCase, so no project slot is touched. A failed read
// comes back as text, for example "Fehler -7", so a comparison fails with the error code in its
// message instead of passing for an empty value.
QString valueIn(const QString& file)
{
    const CaseFile::LoadResult r = CaseFile::readCase(file);
    if (!CaseFile::isSuccess(r.error))
        return QStringLiteral("Fehler %1").arg(r.error);
    const DatenBase* rec = r.steuer->findDB(QStringLiteral("Ad_[M]"));
    return rec && rec->getVar(QStringLiteral("wert")) ? rec->getVar(QStringLiteral("wert"))->toQString() : QString();
}

// A process that keeps the file open (as a lock holder that has not
// written its lock yet) until it is stopped.
class Holder
{
public:
    // Forks a child that opens the file and reports one byte through a pipe. The constructor
    // blocks on that byte, so once it returns the file is either open in the child or isOpen() is
    // false. If pipe() fails, m_pid stays -1 and there is nothing to stop later.
    explicit Holder(const QString& file)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        // The child leaves this branch by no normal path: it exits or pauses until killed. It must
        // not return, or a second copy of the test would run on.
        if (m_pid == 0) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            const char ok = fd >= 0 ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // Stays '0' if the child ends without answering. The parent has closed its own write end
        // just before, so the read then sees end of file instead of hanging.
        char ok = '0';
        m_open = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~Holder()
    {
        // The guard matters: kill() with -1, the value after a failed fork, would signal every
        // process the user may signal. Waiting after the kill ensures that the child's descriptor
        // is closed when the destructor returns, which emptyLockFileHeldOpenStays relies on.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool isOpen() const { return m_open; }

private:
    pid_t m_pid = -1;
    bool m_open = false;
};

} // namespace

// The tests share one temporary folder but use different file names. CaseLock keeps its state for
// the whole process, so it is released before and after each test. Where a real second holder is
// needed, the tests fork, because a lock taken in the same process would not count as another's.
class CaseFileRaceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        QuonTest::resetCaseState();
        CaseLock::release();
    }

    void cleanup() { CaseLock::release(); }

    // Two processes start their save of one case at the same moment, 30
    // times over; each keeps its lock until both have answered, as a
    // running instance keeps the case it saved.
    void exactlyOneOfTwoInstancesSaves()
    {
        // The file is kept across the rounds, so each winner overwrites the one before. The round
        // number in the value keeps a leftover of an earlier round from passing as this round's
        // save.
        const QString file = path(QStringLiteral("streit.quon"));
        for (int round = 0; round < 30; ++round) {
            // No byte is ever written to go or done: they work as barriers, and closing the last
            // write end wakes both readers with end of file. That is why each child first closes
            // its inherited write ends; otherwise its own copy would keep it waiting for ever.
            int go[2], done[2], answer[2][2];
            QVERIFY(::pipe(go) == 0 && ::pipe(done) == 0 && ::pipe(answer[0]) == 0 && ::pipe(answer[1]) == 0);
            pid_t kids[2];
            for (int k = 0; k < 2; ++k) {
                kids[k] = ::fork();
                QVERIFY(kids[k] >= 0);
                if (kids[k] == 0) {
                    ::close(go[1]);
                    ::close(done[1]);
                    // The process id keeps the children's auto-save copies apart, so they compete
                    // for the case file alone.
                    AutoSaveStore::setAutoSaveName(path(QStringLiteral("as/kind-%1.quon").arg(::getpid())));
                    const QString mine = QStringLiteral("instanz %1 runde %2").arg(k).arg(round);
                    fill(mine);
                    char c;
                    (void)::read(go[0], &c, 1); // both start when the parent closes it
                    const DB_ERROR r = CaseFileRoad(CaseFileRoad::Hooks()).save(file, 0);
                    // 'j' is a successful save, 'n' a refusal because of the lock, 'x' any other
                    // error. The last one fails the round, so a write error cannot pass for a lost
                    // race.
                    const char out = r == 0 ? 'j' : r == CaseFile::ErrLocked ? 'n' : 'x';
                    if (::write(answer[k][1], &out, 1) != 1)
                        ::_exit(2);
                    (void)::read(done[0], &c, 1);
                    // _exit() runs no destructors, so lock and auto-save copy are removed by hand.
                    // It also keeps the child from deleting the temporary folder that the parent
                    // still uses.
                    CaseLock::release();
                    AutoSaveStore::cleanUp();
                    ::_exit(0);
                }
            }
            ::close(go[0]);
            ::close(done[0]);
            ::close(answer[0][1]);
            ::close(answer[1][1]);
            ::close(go[1]);
            char got[2] = {'?', '?'};
            for (int k = 0; k < 2; ++k) {
                QVERIFY(::read(answer[k][0], &got[k], 1) == 1);
                ::close(answer[k][0]);
            }
            // Looks at the first answer alone, which is enough because the check below demands
            // exactly one 'j'. With answers 'n' and 'j' in round 4 the expected text is "instanz 1
            // runde 4".
            const QString winner = QStringLiteral("instanz %1 runde %2").arg(got[0] == 'j' ? 0 : 1).arg(round);
            // Read while both children still wait on done, so the winner has not yet released its
            // lock when the file is inspected.
            const QString inFile = valueIn(file);
            ::close(done[1]);
            // The children are reaped before the checks, since a failing QVERIFY2 or QCOMPARE
            // returns from the test at once and would leave them behind.
            for (pid_t kid : kids)
                ::waitpid(kid, nullptr, 0);
            QVERIFY2((got[0] == 'j' && got[1] == 'n') || (got[0] == 'n' && got[1] == 'j'),
                     qPrintable(QStringLiteral("Runde %1: %2 %3").arg(round).arg(got[0]).arg(got[1])));
            QCOMPARE(inFile, winner);
        }
        QVERIFY(!QFileInfo::exists(CaseLock::lockPath(file)));
    }

    // The second instance learns who holds the lock.
    void holderIsNamed()
    {
        const QString file = path(QStringLiteral("gehalten.quon"));
        // The test process is itself the holder here, so the text must contain its own process id.
        // After the release the same query must give an empty text.
        QVERIFY(CaseLock::lock(file));
        const QString text = CaseLock::holderText(file);
        QVERIFY2(text.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Rechner")));
        CaseLock::release();
        QVERIFY(CaseLock::holderText(file).isEmpty());
    }

    void unreadableLockFileIsStale_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("leer") << QByteArray();
        QTest::newRow("verstümmelt") << QByteArray("\x01\x02 kein Inhalt\n");
    }

    void unreadableLockFileIsStale()
    {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("stromausfall.quon"));
        QFile lck(CaseLock::lockPath(file));
        QVERIFY(lck.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lck.write(content);
        // Closed before the lock is asked for, so that no process has the file open. This is what
        // separates the case from emptyLockFileHeldOpenStays, where the same empty file counts as
        // locked.
        lck.close();
        // Emptied so that the "verwaist" message found below must come from the lock calls in this
        // test.
        KltPlatformApi::LogCapture::clear();
        QVERIFY(!CaseLock::isLockedByOther(file));
        QVERIFY(CaseLock::lock(file));
        QCOMPARE(CaseLock::lockedFile(), file);
        QVERIFY(KltPlatformApi::LogCapture::texts().join(QLatin1Char('\n')).contains(QStringLiteral("verwaist")));
    }

    // An empty lock file that a process holds open is no stale lock: its
    // holder may be writing it right now.
    void emptyLockFileHeldOpenStays()
    {
        const QString file = path(QStringLiteral("offen.quon"));
        QFile lck(CaseLock::lockPath(file));
        QVERIFY(lck.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lck.close();
        {
            // While this object lives, the empty lock file is open in another process. Leaving the
            // block kills that process, and the lock on the very same file must then succeed.
            Holder holder(CaseLock::lockPath(file));
            QVERIFY(holder.isOpen());
            QVERIFY(CaseLock::isLockedByOther(file));
            QVERIFY(!CaseLock::lock(file));
            fill(QStringLiteral("x"));
            QCOMPARE(CaseFileRoad(CaseFileRoad::Hooks()).save(file, 0), DB_ERROR(CaseFile::ErrLocked));
            // The refused save must not even have created the case file, which shows that the lock
            // is checked before the target is touched.
            QVERIFY(!QFileInfo::exists(file));
        }
        QVERIFY(CaseLock::lock(file));
    }

    // Temporaries of saves ended by a crash or kill are removed by the next
    // save in their folder; one that a running save holds stays.
    void leftOverTemporariesAreRemoved()
    {
        // A folder of its own, so that the count at the end sees no files of other tests.
        QTemporaryDir dir;
        const QString stale = dir.filePath(QStringLiteral(".quonsave-a1B2c3"));
        const QString held = dir.filePath(QStringLiteral(".quonsave-z9Y8x7"));
        // Shares the prefix but not the six-character ending of the two names above. It must
        // survive although nobody holds it, so the clean-up may not go by the prefix alone.
        const QString foreign = dir.filePath(QStringLiteral(".quonsave-notes.txt"));
        for (const QString& f : {stale, held, foreign}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<quoncase>Kopie eines Falls");
        }
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t writer = ::fork();
        if (writer == 0) {
            const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR);
            // flock() belongs to the open file description, so the lock in the child conflicts
            // with an attempt by the parent on a descriptor of its own. The answer is sent after
            // the lock is held, so the save below cannot start too early.
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        char ok = '0';
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        QCOMPARE(ok, '1');
        fill(QStringLiteral("neu"));
        const QString file = dir.filePath(QStringLiteral("fall.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 0), DB_ERROR(0));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(held));
        QVERIFY(QFileInfo::exists(foreign));
        QCOMPARE(valueIn(file), QStringLiteral("neu"));
        // QDir::Hidden is needed because the names begin with a dot. The two left are the held and
        // the foreign file, which also shows that the save removed its own temporary.
        const QStringList left = QDir(dir.path()).entryList({QStringLiteral(".quonsave-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 2);
    }
};

QUON_TEST(CaseFileRaceTest)
#include "tst_casefilerace.moc"
