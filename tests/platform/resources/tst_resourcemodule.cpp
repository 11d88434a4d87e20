#include <tests/support/testmain.h>

#include <autocategorization/manager.h>
#include <platform/resources/resourcemodule.h>

#include <QDir>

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

QUON_TEST(TestResourceModule)
#include "tst_resourcemodule.moc"
