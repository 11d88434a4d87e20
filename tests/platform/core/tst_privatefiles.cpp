// The program's settings, options, log and data folders are the user's
// alone whatever the umask: folders 0700, files 0600.
#include <platform/casefile/casefilewriter.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets the umask for its scope.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

class TestPrivateFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QuonIni::resetDefaults();
        kxOptionsGlobal::setStorePath(QString());
    }

    // The settings (quon.ini) and options (options.ini) in a config folder
    // that does not exist yet, and the log, under the loosest umask.
    void settingsOptionsAndLogAreTheUsersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 077") << 077;
    }
    void settingsOptionsAndLogAreTheUsersAlone()
    {
        QFETCH(int, mask);
        Umask scope(mode_t(mask & 0777));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("config/quon"));
        QuonIni::setIniFolder(config);
        {
            QuonIni ini;
            ini.writeString(QStringLiteral("LastProject"), QStringLiteral("/home/u/Fall.quon"));
        }
        const QString options = config + QStringLiteral("/options.ini");
        kxOptionsGlobal::setStorePath(options);
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("21/815/08150")), QStringLiteral("Steuernummer"),
                                                  QStringLiteral("Private")));
        QVERIFY(QFile::exists(options));
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("config"))), 0700);
        QCOMPARE(modeOf(config), 0700);
        QCOMPARE(modeOf(config + QStringLiteral("/quon.ini")), 0600);
        QCOMPARE(modeOf(options), 0600);

        // A second write replaces the file and keeps its mode.
        QVERIFY(kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("21/815/08151")), QStringLiteral("Steuernummer"),
                                                  QStringLiteral("Private")));
        QCOMPARE(modeOf(options), 0600);

        const QString log = dir.filePath(QStringLiteral("daten/quon.log"));
        QVERIFY(KltPrivateFiles::makeFolder(QFileInfo(log).path()));
        QVERIFY(kx_openLogFile(log, false));
        kx_logInfo(QStringLiteral("Zeile"));
        QCOMPARE(modeOf(QFileInfo(log).path()), 0700);
        QCOMPARE(modeOf(log), 0600);
        kx_deleteLogFile();
    }

    // Files and folders an earlier version left open are narrowed at start-up.
    void openLeftoversAreNarrowed()
    {
        Umask scope(022);
        QStringList folders;
        for (auto l : {QStandardPaths::AppConfigLocation, QStandardPaths::AppDataLocation,
                       QStandardPaths::AppLocalDataLocation})
            folders << QStandardPaths::writableLocation(l);
        for (const QString& f : folders) {
            QVERIFY(QDir().mkpath(f));
            QVERIFY(QFile::setPermissions(f, QFile::permissions(f) | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup));
            QFile ini(f + QStringLiteral("/quon.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.close();
            QVERIFY(QFile::setPermissions(ini.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        }
        KltPrivateFiles::secureProgramFolders();
        for (const QString& f : folders) {
            QCOMPARE(modeOf(f), 0700);
            QCOMPARE(modeOf(f + QStringLiteral("/quon.ini")), 0600);
        }
        // A settings file that is a link is not followed.
        QTemporaryDir other;
        const QString target = other.filePath(QStringLiteral("fremd.ini"));
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.close();
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(QFile::link(target, other.filePath(QStringLiteral("verweis.ini"))));
        QVERIFY(!KltPrivateFiles::narrowFile(other.filePath(QStringLiteral("verweis.ini"))));
        QCOMPARE(modeOf(target), 0604);
    }

    // A case file holds names, tax ids, IBANs and every figure of the return:
    // a new one is the user's alone under any umask; a file replaced keeps
    // the mode it had.
    void caseFilesAreTheUsersAlone_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
    }
    void caseFilesAreTheUsersAlone()
    {
        QFETCH(int, mask);
        Umask scope(mode_t(mask));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto save = [](const QString& path, const QByteArray& bytes) {
            CaseFileWriter w(path);
            return w.open() && w.write(bytes) && w.commit();
        };
        const QString fresh = dir.filePath(QStringLiteral("Neu.quon"));
        QVERIFY(save(fresh, "eins"));
        QCOMPARE(modeOf(fresh), 0600);
        QVERIFY(save(fresh, "zwei"));
        QCOMPARE(modeOf(fresh), 0600);

        // One the user shared on purpose stays shared after a save.
        const QString shared = dir.filePath(QStringLiteral("Geteilt.quon"));
        QVERIFY(save(shared, "eins"));
        QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(save(shared, "zwei"));
        QCOMPARE(modeOf(shared), 0644);
        QCOMPARE(QFile(shared).size(), 4);
    }

    // Past the program's start the process makes every file and folder for
    // the user alone (exports, copies, caches the places above do not name),
    // and a file that exists keeps its mode.
    void newFilesAfterTheStartAreTheUsersAlone()
    {
        const mode_t before = ::umask(0);
        KltPrivateFiles::restrictNewFiles();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Export/2025"));
        QVERIFY(QDir().mkpath(folder));
        QSaveFile out(folder + QStringLiteral("/Kassenbuch.csv"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("Datum;Betrag\n");
        QVERIFY(out.commit());
        const QString kept = dir.filePath(QStringLiteral("Alt.csv"));
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QSaveFile again(kept);
        QVERIFY(again.open(QIODevice::WriteOnly));
        again.write("neu");
        QVERIFY(again.commit());
        const mode_t now = ::umask(before);
        QCOMPARE(int(now), 077);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("Export"))), 0700);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + QStringLiteral("/Kassenbuch.csv")), 0600);
        QCOMPARE(modeOf(kept), 0644);
    }
};

QUON_TEST(TestPrivateFiles)
#include "tst_privatefiles.moc"
