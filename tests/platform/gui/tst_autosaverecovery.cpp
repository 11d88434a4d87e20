// Auto-save on a fresh installation and after a crash: the folder is made
// when missing, the copy a killed instance left is offered for its case,
// taken only when the user agrees, and removed once the case is saved or
// the user declines.
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/caselock.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/services/interactiontest.h>

#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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
        QCOMPARE(AutoSave::autoSave(&w, -1), 1);
        QVERIFY(QFileInfo::exists(AutoSaveStore::autoSaveName()));
        QCOMPARE(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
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
