// Resource tables: rows in source order, columns by name, a table name that
// is no plain identifier refused; the data folder's copy of an installed
// resource file.
#include <platform/resources/resourcemodule.h>
#include <platform/resources/resourcetable.h>
#include <tests/support/testmain.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

class TestResourceTable : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndRefusedNames()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.rsc"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_rsc"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE Texte (var TEXT, text TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Texte VALUES ('b', 'zwei')")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Texte VALUES ('a', 'eins')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_rsc"));
        kxResourceTable table(zResId(QStringLiteral("Texte"), file));
        QVERIFY(table.isOpen());
        QVERIFY(table.fetch());
        QCOMPARE(table.getField(QStringLiteral("var")), QStringLiteral("b"));
        QVERIFY(table.getField(QStringLiteral("gibtesnicht")).isEmpty());
        QVERIFY(table.fetch());
        QCOMPARE(table.getField(QStringLiteral("text")), QStringLiteral("eins"));
        QVERIFY(!table.fetch());
        for (const char* name : {"Texte; DROP TABLE Texte", "Texte\"", "", "sqlite_master WHERE 1"}) {
            kxResourceTable bad(zResId(QString::fromLatin1(name), file));
            QVERIFY2(!bad.isOpen() && !bad.fetch(), name);
        }
        QVERIFY(kxResourceTable(zResId(QStringLiteral("Texte"), file)).isOpen());
        QVERIFY(!kxResourceTable(zResId(QStringLiteral("Texte"), dir.filePath(QStringLiteral("fehlt.rsc")))).isOpen());
    }
};

QUON_TEST(TestResourceTable)
#include "tst_resourcetable.moc"
