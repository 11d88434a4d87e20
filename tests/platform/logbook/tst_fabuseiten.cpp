// The logbook's pages: each dialog id of its area names its page, and the
// pages' records show the logbook database's rows as they are now (names in
// place of ids, the last odometer reading, the distance of a trip); a second
// fill replaces the rows, a case without logbook has none.
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/logbook/fabuseiten.h>
#include <tests/platform/logbook/samplelogbook.h>
#include <tests/support/testmain.h>

#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QString value(Steuer* steuer, const QString& record, const char* name)
{
    const DatenBase* r = steuer->findDB(record);
    const Variable* v = r ? r->getVar(QLatin1String(name)) : nullptr;
    return v ? v->toQString() : QStringLiteral("(fehlt)");
}

} // namespace

class TestFabuSeiten : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void pages_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("page");
        QTest::newRow("vehicles") << 0x3610 << "FABU[M]\\FZG0001";
        QTest::newRow("trips") << 0x3620 << "FABU[M]\\FAHRT0001";
        QTest::newRow("costs") << 0x3630 << "FABU[M]\\KOST0001";
        QTest::newRow("places") << 0x3640 << "FABU[M]\\ORT0001";
        QTest::newRow("drivers") << 0x3650 << "FABU[M]\\FAHRER0001";
        QTest::newRow("the area itself") << 0x3600 << "";
        QTest::newRow("an accounting page") << 0x3228 << "";
    }
    void pages()
    {
        QFETCH(int, dialog);
        QFETCH(QString, page);
        QCOMPARE(FabuSeiten::dialogPath(dialog), page);
    }

    void rowsOfTheDatabase()
    {
        QTemporaryDir dir;
        FabuGlobal fabu(dir.filePath(QStringLiteral("fabu.db")));
        QVERIFY(writeSampleLogbook(fabu));
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        // One vehicle, two trips, a receipt, three places, a route, a driver.
        QCOMPARE(FabuSeiten::fuellen(steuer, &fabu), 9);
        QCOMPARE(value(steuer, "Fabu_[M]\\Fzg0001_{1}", "Kennzeichen"), QStringLiteral("HH-LB 2019"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fzg0001_{1}", "Fahrzeugart"), QStringLiteral("Pkw"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fzg0001_{1}", "Kilometerstand"), QStringLiteral("12136 km"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fzg0001_{1}", "Standardfahrer"), QStringLiteral("Lina Berger"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fahrt0001_{2}", "Start"), QStringLiteral("Kunde Lübeck"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fahrt0001_{2}", "Ziel"), QStringLiteral("Büro Hafenstraße"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fahrt0001_{2}", "Abfahrt"), QStringLiteral("04.02.2019 15:00"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fahrt0001_{2}", "Strecke"), QStringLiteral("68 km"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Kost0001_{1}", "Bezeichnung"), QStringLiteral("Tanken"));
        QCOMPARE(steuer->findDB(QStringLiteral("Fabu_[M]\\Kost0001_{1}"))->getVar(QStringLiteral("Betrag"))->toEuro().cents(),
                 qint64(6850));
        QCOMPARE(value(steuer, "Fabu_[M]\\Ort0001_{1}", "Ortsart"), QStringLiteral("Arbeitsstätte"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Strecke0001_{1}", "Nach"), QStringLiteral("Kunde Lübeck"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Strecke0001_{1}", "Entfernung"), QStringLiteral("68 km"));
        QCOMPARE(value(steuer, "Fabu_[M]\\Fahrer0001_{1}", "Anschrift"), QStringLiteral("Hafenstraße 3, 20457 Hamburg"));

        // A trip less in the database: the page shows one trip.
        QSqlQuery q(*fabu.GetDBConnectFabu_Ptr());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM fabuFahrten WHERE FahrtID = 2")));
        QCOMPARE(FabuSeiten::fuellen(steuer, &fabu), 8);
        QVERIFY(!steuer->findDB(QStringLiteral("Fabu_[M]\\Fahrt0001_{2}")));
        QCOMPARE(FabuSeiten::fuellen(steuer, nullptr), 0);
        QVERIFY(!steuer->findDB(QStringLiteral("Fabu_[M]\\Fzg0001_{1}")));
        QCOMPARE(FabuSeiten::fuellen(nullptr, &fabu), -1);
    }
};

QUON_TEST(TestFabuSeiten)
#include "tst_fabuseiten.moc"
