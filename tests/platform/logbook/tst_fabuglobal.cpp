// The logbook database: the first vehicle's plate, and a missing database.
#include <platform/core/globalinst.h>
#include <platform/logbook/fabuglobal.h>
#include <tests/support/testmain.h>

#include <QFileInfo>
#include <QTemporaryDir>

class TestFabuGlobal : public QObject
{
    Q_OBJECT
private slots:
    void firstVehicleByIdWithBoundValues()
    {
        QTemporaryDir dir;
        FabuGlobal fabu(dir.filePath(QStringLiteral("fabu.db")));
        QVERIFY(fabu.firstKennzeichen().isEmpty());
        QVERIFY(fabu.addFahrzeug(QStringLiteral("HH-O'B 7'); DROP TABLE fabuFahrzeuge; --")) > 0);
        QVERIFY(fabu.addFahrzeug(QStringLiteral("M-AB 123")) > 0);
        QCOMPARE(fabu.firstKennzeichen(), QStringLiteral("HH-O'B 7'); DROP TABLE fabuFahrzeuge; --"));
    }

    void missingDatabaseIsNotCreated()
    {
        QTemporaryDir dir;
        GlobalInst::reset();
        GlobalInst::instance().SetDB_Dir(FabuGlobal::DbSlot, dir.path());
        GlobalInst::instance().SetDB_Name(FabuGlobal::DbSlot, QStringLiteral("fabu19.mdb"));
        FabuGlobal fabu;
        QCOMPARE(fabu.databasePath(), dir.filePath(QStringLiteral("fabu19.mdb")));
        QVERIFY(!fabu.GetDBConnectFabu_Ptr());
        QVERIFY(fabu.firstKennzeichen().isEmpty());
        QVERIFY(!QFileInfo::exists(fabu.databasePath()));
        GlobalInst::reset();
    }

    void emptyTableOrEmptyPlate()
    {
        QTemporaryDir dir;
        FabuGlobal fabu(dir.filePath(QStringLiteral("fabu.db")));
        QVERIFY(fabu.createDatabase());
        QVERIFY(fabu.firstKennzeichen().isEmpty());
        QVERIFY(fabu.addFahrzeug(QStringLiteral("  ")) > 0);
        QVERIFY(fabu.firstKennzeichen().isEmpty());
    }
};

QUON_TEST(TestFabuGlobal)
#include "tst_fabuglobal.moc"
