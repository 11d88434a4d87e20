#include <autocategorization/manager.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/safefile.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/stat.h>

#include <sstream>

// The resource module: compiled-in resources, refused names, the test seam.
class TestResourceModule : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { KLT::global::kx_clearDBResourceOverrides(); }
    void shippedRulesLoad();
    void names_data();
    void names();
    void overrides();
    void homeFolder();
    void installedCopyIsTheUsersAlone();
    void aFailedInstallKeepsTheOldCopy();
};

void TestResourceModule::shippedRulesLoad()
{
    QByteArray rules;
    QVERIFY(KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", rules));
    autocategorization_manager::manager m;
    std::istringstream in(rules.toStdString());
    QCOMPARE(m.readDefinition(in), 0);
    QVERIFY(m.ruleCount() > 50);
    QByteArray catalogue;
    QVERIFY(KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_CATEGORIES", "XMLRES", catalogue));
    QVERIFY(catalogue.contains("\"Kirchensteuer\""));
}

void TestResourceModule::names_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown name") << "qmisc19" << "XMLRES" << "NO_SUCH_RESOURCE";
    QTest::newRow("unknown module") << "qmisc20" << "XMLRES" << "TAMRIK_AUTOKATEGORISIERUNG_RULES";
    QTest::newRow("climbs out") << "qmisc19" << "XMLRES" << "../XMLRES/TAMRIK_AUTOKATEGORISIERUNG_RULES";
    QTest::newRow("empty type") << "qmisc19" << "" << "TAMRIK_AUTOKATEGORISIERUNG_RULES";
}

void TestResourceModule::names()
{
    QFETCH(QString, module);
    QFETCH(QString, type);
    QFETCH(QString, name);
    QByteArray data("left over");
    QVERIFY(!KLT::global::kx_loadDBResource(module, name, type, data));
    QVERIFY(data.isEmpty());
}

void TestResourceModule::overrides()
{
    const QByteArray mine("ZKTACF...");
    KLT::global::kx_setDBResourceOverride("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", &mine);
    QByteArray data;
    QVERIFY(KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", data));
    QCOMPARE(data, mine);
    KLT::global::kx_setDBResourceOverride("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", nullptr);
    QVERIFY(!KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", data));
    KLT::global::kx_clearDBResourceOverrides();
    QVERIFY(KLT::global::kx_loadDBResource("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", data));
    QVERIFY(data.startsWith("ZKTACF") && data != mine);
}

void TestResourceModule::homeFolder()
{
    const QString file = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("rules.bin");
    QCOMPARE(QFileInfo(file).fileName(), QString("rules.bin"));
    QVERIFY(QFileInfo(QFileInfo(file).path()).isDir());
    QVERIFY(file.contains(".qttest")); // hermetic in tests
}

// A resource file copied from the installation into the data folder (the
// assessment check's texts) is the user's alone under any umask, and a copy an
// earlier version left open is narrowed when it is used.
void TestResourceModule::installedCopyIsTheUsersAlone()
{
    const auto modeOf = [](const QString& path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // The installation's folder lies beside the test's executable: a name
    // of this run alone, so two runs in one build folder never share it.
    const QString name = QStringLiteral("modetest-%1.rsc").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString installed = QDir(KLT_ApplicationDirectories::getInstalledResourceDir()).filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
    QFile source(installed);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("Prüftexte");
    source.close();
    const mode_t old = ::umask(0);
    const QString copy = KLT_ApplicationDirectories::getFilenameInResourceDir(name);
    const int first = modeOf(copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QVERIFY(KLT_ApplicationDirectories::installResourceFile(name));
    const int again = modeOf(copy);
    ::umask(old);
    QFile::remove(copy);
    QFile::remove(installed);
    QCOMPARE(first, 0600);
    QCOMPARE(again, 0600);
    QCOMPARE(modeOf(QFileInfo(copy).path()), 0700);
}

// A newer installed file replaces the user's copy only whole: failed just
// before the rename, the old copy is as it was; then the new one is there.
void TestResourceModule::aFailedInstallKeepsTheOldCopy()
{
    const QString name = QStringLiteral("ersatz-%1.rsc").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString installed = QDir(KLT_ApplicationDirectories::getInstalledResourceDir()).filePath(name);
    const QString copy = KLT_ApplicationDirectories::getFilenameInResourceDir(name);
    QVERIFY(QDir().mkpath(QFileInfo(installed).path()));
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QVERIFY(put(installed, "alte Prüftexte"));
    QVERIFY(KLT_ApplicationDirectories::installResourceFile(name));
    QVERIFY(put(installed, "neue Prüftexte, länger"));
    KltSafeFile::setFailBeforeRename(1);
    const bool failed = !KLT_ApplicationDirectories::installResourceFile(name);
    KltSafeFile::setFailBeforeRename(0);
    QVERIFY(failed);
    QCOMPARE(contents(copy), QByteArray("alte Prüftexte"));
    QCOMPARE(QDir(QFileInfo(copy).path()).entryList({QStringLiteral(".quonsave-*")}, QDir::Files | QDir::Hidden),
             QStringList());
    QVERIFY(KLT_ApplicationDirectories::installResourceFile(name));
    QCOMPARE(contents(copy), QByteArray("neue Prüftexte, länger"));
    QFile::remove(copy);
    QFile::remove(installed);
}

QUON_TEST(TestResourceModule)
#include "tst_resourcemodule.moc"
