// The chart of accounts: the shipped database with the classes, accounts,
// categories and tax keys of income-surplus accounting, reached through the
// cash book's connection; a fixture copy read instead, and changes to it
// seen on the next lookup.
#include <platform/accounting/kontenplan.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <tests/support/testmain.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QSqlDatabase* chartConnection()
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    return book ? book->GetDBConnectKonto_Ptr() : nullptr;
}

int count(QSqlDatabase* db, const QString& sql)
{
    QSqlQuery q(*db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestKontenplan : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
        Kontenplan::setDatabaseFile(QString());
    }

    // Both charts the user picks are shipped: each account in one class, with
    // the line of the form it feeds and its tax key; the standard accounts
    // of SKR03 and SKR04 under their own numbers.
    void shippedChartIsInstalled_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<int>("revenue");
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("office");
        QTest::newRow("SKR03") << QStringLiteral("SKR03") << 8400 << 1200 << 4930;
        QTest::newRow("SKR04") << QStringLiteral("SKR04") << 4400 << 1800 << 6815;
    }
    void shippedChartIsInstalled()
    {
        QFETCH(QString, chart);
        QFETCH(int, revenue);
        QFETCH(int, bank);
        QFETCH(int, office);
        QVERIFY2(!Kontenplan::databaseFile(chart).isEmpty(), "the chart beside the executable");
        QVERIFY(Kontenplan::databaseFile(chart).endsWith(Kontenplan::fileName(chart)));
        kx_neuesProjekt(ProjektIndex::activeIndex());
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
        QVERIFY(book && book->setKontenplanName(chart));
        QSqlDatabase* db = book->GetDBConnectKonto_Ptr();
        QVERIFY(db);
        // Every account lies in exactly one class.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM eurKontenplan k WHERE "
                                          "(SELECT COUNT(*) FROM eurKontenklassen c WHERE k.Nummer "
                                          "BETWEEN c.vonKonto AND c.bisKonto) <> 1")),
                 0);
        // Every category and tax key an account names is in the chart.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM eurKontenplan WHERE Kategorie <> 0 AND "
                                          "Kategorie NOT IN (SELECT Kategorie FROM eurKategorien)")),
                 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM eurKontenplan WHERE Steuerschluessel <> 0 AND "
                                          "Steuerschluessel NOT IN (SELECT Steuerschluessel FROM eurSteuerschluessel)")),
                 0);
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM eurKontenplan WHERE Aktiv <> 0")) > 40);
        QSqlQuery q(*db);
        QVERIFY(q.exec(QStringLiteral("SELECT Kurzbezeichnung, Kategorie, Miravel, Steuerschluessel "
                                      "FROM eurKontenplan WHERE Nummer = %1").arg(revenue)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Erlöse 19 %"));
        QCOMPARE(KontoGlobal::getKategorieBezeichnung(q.value(1).toInt()),
                 QStringLiteral("Umsatzsteuerpflichtige Betriebseinnahmen"));
        QCOMPARE(KontoGlobal::getSteuerschluesselBezeichnung(q.value(3).toInt(), false), QStringLiteral("Umsatzsteuer 19 %"));
        QCOMPARE(KontoGlobal::getSteuerschluesselBezeichnung(q.value(3).toInt(), true), QStringLiteral("USt 19 %"));
        // The bank is a money account of the chart, feeding no line; office supplies are work equipment.
        QCOMPARE(book->bankKonto(), QString::number(bank));
        QVERIFY(book->geldkonten().contains(QString::number(bank)));
        QCOMPARE(book->kontoBezeichnung(QString::number(bank)), QStringLiteral("Bank"));
        QCOMPARE(count(db, QStringLiteral("SELECT Kategorie FROM eurKontenplan WHERE Nummer = %1").arg(office)), 5840);
        QCOMPARE(book->kontoSteuerschluessel(QString::number(office)), 3);
    }

    void namesOfNoneAndUnknown()
    {
        QCOMPARE(KontoGlobal::getKategorieBezeichnung(0), QString());
        QCOMPARE(KontoGlobal::getKategorieBezeichnung(4711), QString());
        QCOMPARE(KontoGlobal::getSteuerschluesselBezeichnung(0, false), QString());
        QCOMPARE(KontoGlobal::getSteuerschluesselBezeichnung(99, false), QString());
    }

    // The chart travels beside the cash book, never inside it.
    void chartStaysOutOfTheCashBook()
    {
        QSqlDatabase* db = chartConnection();
        QVERIFY(db);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE name LIKE 'eurKonten%'")), 0);
        QVERIFY(count(db, QStringLiteral("SELECT COUNT(*) FROM kontenplan.eurKontenplan")) > 0);
    }

    void fixtureCopyReadInstead()
    {
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("kontenplan.sqlite"));
        QVERIFY(QFile::copy(Kontenplan::databaseFile(), copy));
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            w.setDatabaseName(copy);
            QVERIFY(w.open());
            QSqlQuery q(w);
            QVERIFY(q.exec(QStringLiteral("UPDATE eurKategorien SET Bezeichnung = 'Erlöse' WHERE Kategorie = 4400")));
            w.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        Kontenplan::setDatabaseFile(copy);
        QCOMPARE(KontoGlobal::getKategorieBezeichnung(4400), QStringLiteral("Erlöse"));
        QSqlDatabase* db = chartConnection();
        QVERIFY(db);
        QSqlQuery q(*db);
        QVERIFY(q.exec(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'kontenplan'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), copy);

        // A later change of the chart is read on the next lookup. Its time of
        // change is set after the last one, as a coarse file system might
        // otherwise keep the time of the first.
        const QDateTime readAt = QFileInfo(copy).lastModified();
        {
            QSqlDatabase w = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            w.setDatabaseName(copy);
            QVERIFY(w.open());
            QSqlQuery u(w);
            QVERIFY(u.exec(QStringLiteral("UPDATE eurSteuerschluessel SET Bezeichnung = 'USt neu' WHERE Steuerschluessel = 1")));
            w.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        {
            QFile changed(copy);
            QVERIFY(changed.open(QIODevice::ReadWrite));
            QVERIFY(changed.setFileTime(readAt.addSecs(2), QFileDevice::FileModificationTime));
        }
        QCOMPARE(KontoGlobal::getSteuerschluesselBezeichnung(1, false), QStringLiteral("USt neu"));
    }

    // Without a chart the cash book opens all the same.
    void missingChartLeavesTheCashBook()
    {
        Kontenplan::setDatabaseFile(QStringLiteral("/nonexistent/kontenplan.sqlite"));
        QCOMPARE(Kontenplan::databaseFile(), QString());
        QSqlDatabase* db = chartConnection();
        QVERIFY(db);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM eurUmsatz")), 0);
        QCOMPARE(KontoGlobal::getKategorieBezeichnung(4400), QString());
    }
};

QUON_TEST(TestKontenplan)
#include "tst_kontenplan.moc"
