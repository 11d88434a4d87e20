#include <tests/support/testmain.h>

#include <autocategorization/manager.h>
#include <platform/resources/resourcemodule.h>

#include <QDir>
#include <QFile>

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
    const QString name = QStringLiteral("modetest.rsc");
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

QUON_TEST(TestResourceModule)
#include "tst_resourcemodule.moc"
