// The program's settings, options, log and data folders are the user's
// alone whatever the umask: folders 0700, files 0600.
#include <tests/support/testmain.h>

#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>

#include <QDir>
#include <QFile>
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
};

QUON_TEST(TestPrivateFiles)
#include "tst_privatefiles.moc"
