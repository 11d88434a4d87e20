// The logbook database: the first vehicle's plate, and a missing database.
#include <platform/core/globalinst.h>
#include <platform/logbook/fabuglobal.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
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

    // Without a folder for the slot the logbook lives in the user's data
    // folder (made when missing), never in the working folder; a logbook an
    // earlier version left in the working folder is copied there once and
    // stays where it was.
    void unconfiguredLogbookInTheDataFolder()
    {
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        GlobalInst::reset();
        GlobalInst::instance().SetDB_Name(FabuGlobal::DbSlot, QStringLiteral("fabu19.mdb"));
        const QDir data(FabuGlobal::defaultFolder());
        QVERIFY(data.isAbsolute() && data.path() != QDir(work.path()).path());
        QDir(data).removeRecursively();
        const QString file = data.filePath(QStringLiteral("fabu19.mdb"));
        {
            FabuGlobal fabu;
            QCOMPARE(fabu.databasePath(), file);
            QVERIFY(fabu.addFahrzeug(QStringLiteral("HH-NEU 1")) > 0);
        }
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("fabu19.mdb"))));

        // An old logbook in the working folder, none in the data folder.
        QVERIFY(QFile::rename(file, work.filePath(QStringLiteral("fabu19.mdb"))));
        {
            FabuGlobal fabu;
            QCOMPARE(fabu.firstKennzeichen(), QStringLiteral("HH-NEU 1"));
        }
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("fabu19.mdb"))).isFile());
        // Once the data folder has one, the working folder's is left alone.
        {
            FabuGlobal old(work.filePath(QStringLiteral("fabu19.mdb")));
            QVERIFY(old.addFahrzeug(QStringLiteral("B-ALT 2")) > 0);
        }
        {
            FabuGlobal fabu;
            QCOMPARE(fabu.fahrzeuge().size(), 1);
        }
        QVERIFY(QDir::setCurrent(before));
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
