// Auto-save on a fresh installation and after a crash: the folder is made
// when missing, the copy a killed instance left is offered for its case,
// taken only when the user agrees, and removed once the case is saved or
// the user declines.
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/caselock.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <QLockFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace Kind = KltServices::Interaction::Kind;
using KltServices::Interaction::ScriptGuard;

namespace {

void fill(const QString& value)
{
    QuonTest::fillActiveCase(value);
}

void change(const QString& value)
{
    GetSteuerPtr(0)->GetDB(QStringLiteral("Ad_[M]"))->getVar(QStringLiteral("wert"))->setValue(value);
}

QString value()
{
    const Steuer* s = GetSteuerPtr(0);
    const DatenBase* rec = s ? s->findDB(QStringLiteral("Ad_[M]")) : nullptr;
    return rec && rec->getVar(QStringLiteral("wert")) ? rec->getVar(QStringLiteral("wert"))->toQString() : QString();
}

class Window : public kxSteuerMainWindow
{
public:
    Window() : kxSteuerMainWindow(nullptr, Qt::WindowFlags()) {}
};

} // namespace

class AutoSaveRecoveryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.filePath(QStringLiteral("neu/autosave")); }
    QString caseFile() const { return m_dir.filePath(QStringLiteral("fall.quon")); }

    // An instance that saved the case, changed it, wrote its auto-save copy
    // and was then killed (kill -9). Answers the copy it left.
    QString crashedInstance(const QString& saved, const QString& unsaved)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return QString();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            AutoSaveStore::setAutoSaveName(folder() + QStringLiteral("/autosave-%1.quon").arg(::getpid()));
            fill(saved);
            const bool ok = CaseFileRoad(CaseFileRoad::Hooks()).save(caseFile(), 0) == 0;
            change(unsaved);
            const bool copied = ok && CaseFileRoad(CaseFileRoad::Hooks()).writeAutoSaveCopy() == 0;
            const char c = copied ? '1' : '0';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = '0';
        const bool copied = ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (!copied)
            return QString();
        return folder() + QStringLiteral("/autosave-%1.quon").arg(pid);
    }

    // An instance that saves the case, writes its options and its
    // auto-save copy over and over, killed (kill -9) once it told of
    // `steps` finished steps: the kill lands wherever the next step is.
    // Answers the instance's pid.
    pid_t killedDuringSaves(int steps)
    {
        int progress[2];
        if (::pipe(progress) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(progress[0]);
            AutoSaveStore::setAutoSaveName(folder() + QStringLiteral("/autosave-%1.quon").arg(::getpid()));
            fill(QStringLiteral("runde-0"));
            for (int i = 1;; ++i) {
                change(QStringLiteral("runde-%1").arg(i));
                const bool saved = CaseFileRoad(CaseFileRoad::Hooks()).save(caseFile(), 0) == 0;
                kxOptionsGlobal::updateOptionData(DatenTyp(i), QStringLiteral("Runde"), QStringLiteral("Private"));
                change(QStringLiteral("ungespeichert-%1").arg(i));
                const bool copied = CaseFileRoad(CaseFileRoad::Hooks()).writeAutoSaveCopy() == 0;
                const char c = saved && copied ? '1' : '0';
                if (::write(progress[1], &c, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(progress[1]);
        int done = 0;
        char c = '0';
        while (done < steps && ::read(progress[0], &c, 1) == 1 && c == '1')
            ++done;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(progress[0]);
        return done == steps ? pid : -1;
    }

private slots:
    void init()
    {
        QuonTest::resetCaseState();
        CaseLock::release();
        QDir(m_dir.filePath(QStringLiteral("neu"))).removeRecursively();
        AutoSaveStore::setAutoSaveName(folder() + QStringLiteral("/autosave-eigen.quon"));
    }

    void cleanup()
    {
        AutoSaveStore::cleanUp();
        AutoSaveStore::discardAdopted();
        CaseLock::release();
    }

    void cleanupTestCase() { AutoSaveStore::setAutoSaveName(QString()); }

    // Nothing made the folder before: the copy is written all the same,
    // in a folder only the user may read.
    void copyIsWrittenOnAFreshInstallation()
    {
        QVERIFY(!QFileInfo::exists(folder()));
        fill(QStringLiteral("eins"));
        Window w;
        // The copy and its note are the user's alone, whatever the umask.
        const mode_t umaskBefore = ::umask(022);
        QCOMPARE(AutoSave::autoSave(&w, -1), 1);
        ::umask(umaskBefore);
        QVERIFY(QFileInfo::exists(AutoSaveStore::autoSaveName()));
        const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
        QCOMPARE(QFileInfo(AutoSaveStore::autoSaveName()).permissions() & others, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(AutoSaveStore::autoSaveName() + QStringLiteral(".fall")).permissions() & others,
                 QFileDevice::Permissions());
        AutoSaveStore::cleanUp();
        QDir(m_dir.filePath(QStringLiteral("neu"))).removeRecursively();
        QCOMPARE(CaseFileRoad(CaseFileRoad::Hooks()).writeAutoSaveCopy(), DB_ERROR(0));
        QVERIFY(QFileInfo::exists(AutoSaveStore::autoSaveName()));
    }

    void copyOfACrashedInstanceIsTakenWhenWanted()
    {
        const QString copy = crashedInstance(QStringLiteral("gespeichert"), QStringLiteral("ungespeichert"));
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(AutoSaveStore::originOf(copy), caseFile());

        Window w;
        QCOMPARE(KLT::global::kx_ladenDB(caseFile(), 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(value(), QStringLiteral("gespeichert"));
        {
            ScriptGuard script;
            script.expect(Kind::Message).title(QStringLiteral("Automatische Sicherung")).text(QStringLiteral("fall.quon")).answer(QStringLiteral("Ja"));
            QCOMPARE(AutoSave::offerRecovery(&w, caseFile()), 1);
        }
        QCOMPARE(value(), QStringLiteral("ungespeichert"));
        QCOMPARE(w.getFName(0), caseFile());
        QVERIFY(AutoSaveStore::isInRecoverAutoSave());
        QVERIFY(AutoSaveStore::recoverableCopies().isEmpty()); // not offered twice meanwhile

        // Saved: the copy has done its work.
        QCOMPARE(CaseFileRoad(CaseFileRoad::Hooks()).save(caseFile(), 0), DB_ERROR(0));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".lck")));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".fall")));
        QVERIFY(!AutoSaveStore::isInRecoverAutoSave());
        kx_neuesProjekt(0);
        QCOMPARE(KLT::global::kx_ladenDB(caseFile(), 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(value(), QStringLiteral("ungespeichert"));
    }

    void declinedCopyIsRemoved()
    {
        const QString copy = crashedInstance(QStringLiteral("alt"), QStringLiteral("verworfen"));
        QVERIFY(QFileInfo::exists(copy));
        Window w;
        QCOMPARE(KLT::global::kx_ladenDB(caseFile(), 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        {
            ScriptGuard script;
            script.expect(Kind::Message).title(QStringLiteral("Automatische Sicherung")).answer(QStringLiteral("Nein"));
            QCOMPARE(AutoSave::offerRecovery(&w), 0); // at start-up: every copy
        }
        QCOMPARE(value(), QStringLiteral("alt"));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".lck")));
        QVERIFY(AutoSaveStore::recoverableCopies().isEmpty());
    }

    // After a kill at any point of a save, a start finds the case file
    // whole, takes over the dead instance's locks, reads its options and
    // offers the copy it left (only a whole one), and leaves no lock behind.
    void startAfterAKillDuringASave()
    {
        const QString options = m_dir.filePath(QStringLiteral("options.ini"));
        kxOptionsGlobal::setStorePath(options);
        for (int round = 0; round < 12; ++round) {
            // Each killed instance starts as one that read nothing yet.
            CaseFile::forgetKnownState();
            const pid_t pid = killedDuringSaves(1 + round % 4);
            QVERIFY2(pid > 0, qPrintable(QStringLiteral("Runde %1").arg(round)));
            KltPlatformApi::LogCapture::clear();

            // The case file: the last save, whole.
            const CaseFile::LoadResult saved = CaseFile::readCase(caseFile());
            QCOMPARE(saved.error, DB_ERROR(0));
            // The options: read, not set aside as damaged.
            bool optionsOk = false;
            QVERIFY(QuonIni::openChecked(options, &optionsOk));
            QVERIFY2(optionsOk, qPrintable(QStringLiteral("Runde %1").arg(round)));
            // The dead instance's lock on the case is taken over.
            QVERIFY(CaseLock::lock(caseFile()));
            CaseLock::release();

            // Its copy (when it got as far as one) is offered once, whole.
            const QString copy = folder() + QStringLiteral("/autosave-%1.quon").arg(pid);
            Window w;
            if (QFileInfo::exists(copy)) {
                QCOMPARE(CaseFile::readCase(copy).error, DB_ERROR(0));
                ScriptGuard script;
                script.expect(Kind::Message).title(QStringLiteral("Automatische Sicherung")).answer(QStringLiteral("Nein"));
                QCOMPARE(AutoSave::offerRecovery(&w), 0);
                QVERIFY(script.verify());
            } else {
                ScriptGuard none;
                QCOMPARE(AutoSave::offerRecovery(&w), 0);
            }
            QVERIFY(AutoSaveStore::recoverableCopies().isEmpty());
            QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
            // No lock of any kind stays behind.
            const QStringList locks = QDir(m_dir.path()).entryList({QStringLiteral("*.lck*")}, QDir::Files)
                                      + QDir(folder()).entryList({QStringLiteral("*.lck*")}, QDir::Files);
            QVERIFY2(locks.isEmpty(), qPrintable(locks.join(QLatin1Char(' '))));
        }
        kxOptionsGlobal::setStorePath(QString());
        CaseFile::forgetKnownState();
    }

    // Reading a case removes the lock a killed instance left on it (not only
    // its next save); the lock of a live instance stays.
    void readingACaseRemovesAKilledInstancesLock_data()
    {
        QTest::addColumn<bool>("holderKilled");
        QTest::newRow("Halter beendet") << true;
        QTest::newRow("Halter läuft") << false;
    }
    void readingACaseRemovesAKilledInstancesLock()
    {
        QFETCH(bool, holderKilled);
        fill(QStringLiteral("gelesen"));
        QCOMPARE(CaseFileRoad(CaseFileRoad::Hooks()).save(caseFile(), 0), DB_ERROR(0));
        CaseLock::release();
        const QString lck = CaseLock::lockPath(caseFile());
        QVERIFY(!QFileInfo::exists(lck));
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const char c = CaseLock::lock(caseFile()) ? '1' : '0';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = '0';
        QVERIFY(::read(ready[0], &c, 1) == 1 && c == '1');
        ::close(ready[0]);
        if (holderKilled) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        QVERIFY(QFileInfo::exists(lck));
        CaseFile::forgetKnownState();
        QCOMPARE(CaseFileRoad(CaseFileRoad::Hooks()).load(caseFile(), 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QCOMPARE(value(), QStringLiteral("gelesen"));
        QCOMPARE(QFileInfo::exists(lck), !holderKilled);
        if (!holderKilled) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            QVERIFY(CaseLock::lock(caseFile())); // taken over now
            CaseLock::release();
        }
        QVERIFY(!QFileInfo::exists(lck));
        CaseFile::forgetKnownState();
    }

    // A kill while QLockFile took over a stale lock leaves its own lock of
    // the take-over ("<lock>.rmlock", after a second kill "<lock>.rmlock.rmlock"):
    // the next lock of the case removes them.
    void takeoverLeftoversAreRemoved()
    {
        const QString lck = CaseLock::lockPath(caseFile());
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            QLockFile first(lck + QStringLiteral(".rmlock"));
            QLockFile second(lck + QStringLiteral(".rmlock.rmlock"));
            const char c = first.tryLock(0) && second.tryLock(0) ? '1' : '0';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char c = '0';
        QVERIFY(::read(ready[0], &c, 1) == 1 && c == '1');
        ::close(ready[0]);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        QVERIFY(QFileInfo::exists(lck + QStringLiteral(".rmlock")));
        QVERIFY(QFileInfo::exists(lck + QStringLiteral(".rmlock.rmlock")));

        QVERIFY(CaseLock::lock(caseFile()));
        QVERIFY(!QFileInfo::exists(lck + QStringLiteral(".rmlock")));
        QVERIFY(!QFileInfo::exists(lck + QStringLiteral(".rmlock.rmlock")));
        CaseLock::release();
        QVERIFY(!QFileInfo::exists(lck));
    }

    // The case's name in the copy's note is outside text: the offer shows
    // it as it stands.
    void offerShowsTheCaseNameLiterally()
    {
        const QString copy = crashedInstance(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(QFileInfo::exists(copy));
        const QString odd = m_dir.filePath(QStringLiteral("m$TR(speichern)m y$Y(A) <b>fett</b>.quon"));
        QFile note(copy + QStringLiteral(".fall"));
        QVERIFY(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
        note.write(odd.toUtf8());
        note.close();
        KltServices::setMacroReplacer([](const QString& t) { return kx_replaceMacroText(t, nullptr, nullptr); });
        KltServices::setMacroLiteral([](const QString& t) { return kx_macroLiteral(t); });
        KltPlatformApi::LogCapture::clear();
        Window w;
        {
            ScriptGuard script;
            script.expect(Kind::Message).title(QStringLiteral("Automatische Sicherung")).answer(QStringLiteral("Nein"));
            QCOMPARE(AutoSave::offerRecovery(&w), 0);
            const QString text = script.asked().value(0).text;
            QVERIFY2(text.contains(odd.toHtmlEscaped()), qPrintable(text));
        }
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        KltServices::setMacroReplacer(nullptr);
        KltServices::setMacroLiteral(nullptr);
    }

    // Every way a case is opened keeps the state it was read in, also a
    // file of the auto-save folder: another instance's save there is seen.
    void caseOpenedFromTheAutoSaveFolderKeepsItsReadState()
    {
        const QString copy = crashedInstance(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(QFileInfo::exists(copy));
        CaseFile::forgetKnownState();
        QCOMPARE(KLT::global::kx_ladenDB(copy, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        QVERIFY(!CaseFile::changedSinceKnown(copy));
        // Another instance writes the file meanwhile.
        change(QStringLiteral("von anderswo"));
        QCOMPARE(CaseFile::writeCase(copy, *GetSteuerPtr(0), FilePropertiesDict()), DB_ERROR(0));
        QVERIFY(CaseFile::changedSinceKnown(copy));
        CaseFile::forgetKnownState();
        AutoSaveStore::discardCopy(copy);
    }

    // Opening another case asks nothing about this one's copy.
    void copyOfAnotherCaseIsNotOffered()
    {
        const QString copy = crashedInstance(QStringLiteral("a"), QStringLiteral("b"));
        QVERIFY(QFileInfo::exists(copy));
        Window w;
        ScriptGuard script; // no question expected
        QCOMPARE(AutoSave::offerRecovery(&w, m_dir.filePath(QStringLiteral("anders.quon"))), 0);
        QVERIFY(QFileInfo::exists(copy));
        AutoSaveStore::discardCopy(copy);
        QVERIFY(!QFileInfo::exists(copy));
    }
};

QUON_TEST(AutoSaveRecoveryTest)
#include "tst_autosaverecovery.moc"
