#include "papinterpreter.h"

#include <platform/core/datenbase.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnberechnung.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <tests/support/testmain.h>

#include <map>

namespace {

using L = KLT::Lohnberechnung;

// One input set as the program takes it.
struct Fall {
    int jahr = 2018;
    int klasse = 1;
    int zeitraum = L::Monat;
    qint64 brutto = 0;      // cents of the period
    int kv = L::KVGesetzlich;
    qint64 pkpv = 0;        // private premium a month, cents
    int kvz = 100;          // additional health rate, 1/100 %
    int rv = L::RVGesetzlich;
    bool sachsen = false;
    bool kinderlos = false;
    int kfbHalbe = 0;
    int kirche = 0;         // church-tax rate, 0 none
    qint64 freibetrag = 0;  // allowance of the year, cents
};

Pap::Ablaufplan* plan(int jahr)
{
    static std::map<int, std::unique_ptr<Pap::Ablaufplan>> plaene;
    auto& p = plaene[jahr];
    if (!p) {
        p = std::make_unique<Pap::Ablaufplan>();
        const QString pfad = QuonTest::sourceDir() + QStringLiteral("/tests/platform/taxcalc/pap/Lohnsteuer%1.xml").arg(jahr);
        if (!p->lade(pfad))
            qFatal("Ablaufplan %d: %s", jahr, qPrintable(p->fehler()));
    }
    return p.get();
}

struct Ergebnis {
    qint64 lst = 0, solz = 0, bk = 0;
};

// The flow chart's answer for a case: its inputs in the chart's terms.
Ergebnis nachAblaufplan(const Fall& f)
{
    Pap::Ablaufplan* p = plan(f.jahr);
    p->zuruecksetzen();
    // The chart's periods: 1 year, 2 month, 3 week, 4 day.
    const int lzz = f.zeitraum == L::Jahr ? 1 : f.zeitraum == L::Monat ? 2 : f.zeitraum == L::Woche ? 3 : 4;
    p->setze("LZZ", lzz);
    p->setze("RE4", f.brutto);
    p->setze("STKL", f.klasse);
    p->setze("ZKF", Pap::Zahl{f.kfbHalbe, 2});
    p->setze("KRV", f.rv == L::RVGesetzlich ? 0 : f.rv == L::RVGesetzlichOst ? 1 : 2);
    p->setze("KVZ", Pap::Zahl{f.kvz, 100});
    p->setze("PKV", f.kv == L::KVGesetzlich ? 0 : f.kv == L::KVPrivat ? 1 : 2);
    p->setze("PKPV", f.pkpv);
    p->setze("PVS", f.sachsen ? 1 : 0);
    p->setze("PVZ", f.kinderlos ? 1 : 0);
    p->setze("R", f.kirche > 0 ? 1 : 0);
    // The chart takes the allowance of the period and makes it a year's.
    const qint64 lzzFreib = lzz == 1 ? f.freibetrag : lzz == 2 ? f.freibetrag / 12 : lzz == 3 ? f.freibetrag * 7 / 360 : f.freibetrag / 360;
    p->setze("LZZFREIB", lzzFreib);
    if (!p->rechne())
        qFatal("Ablaufplan %d: %s", f.jahr, qPrintable(p->fehler()));
    return {p->wert("LSTLZZ").ganzzahl(), p->wert("SOLZLZZ").ganzzahl(), p->wert("BK").ganzzahl()};
}

Ergebnis nachProgramm(const Fall& f, bool* ok)
{
    L l;
    l.setJahr(f.jahr);
    l.setSteuerklasse(f.klasse);
    l.setLohnzahlungszeitraum(f.zeitraum);
    l.setBrutto(EuroType::fromCents(f.brutto));
    l.setKVTyp(f.kv);
    l.setPVTyp(f.kv);
    l.setPKPV(EuroType::fromCents(f.pkpv));
    l.setKVZusatzbeitrag(f.kvz);
    l.setRVTyp(f.rv);
    l.setAVTyp(f.rv);
    l.setPVSachsen(f.sachsen);
    l.setPVKinderErzogen(!f.kinderlos);
    l.setKinderfreibetraegeHalbe(f.kfbHalbe);
    l.setKirchensteuerSatz(f.kirche);
    l.setFreibetragJahr(EuroType::fromCents(f.freibetrag));
    *ok = l.rechnung();
    return {l.getLohnsteuerLaufend().cents(), l.getSolidaritaetszuschlag().cents(), l.getKirchensteuerBasis().cents()};
}

// A fixed pseudo-random sequence, so the table is the same on every run.
struct Folge {
    quint64 s = 0x2545F4914F6CDD1DULL;
    quint64 operator()(quint64 bis)
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return (s >> 33) % bis;
    }
};

QString beschreibung(const Fall& f)
{
    static const char* kv[] = {"keine", "gesetzlich", "privat+Zuschuss", "privat"};
    static const char* rv[] = {"ohne RV", "RV West", "RV Ost"};
    static const char* zr[] = {"", "Tag", "Monat", "Woche", "Jahr"};
    return QStringLiteral("%1 StKl %2 %3 %4 ct, KV %5 (Zusatz %6, PKPV %7), %8%9%10, Kinder %11, KiSt %12, FB %13")
        .arg(f.jahr)
        .arg(f.klasse)
        .arg(zr[f.zeitraum])
        .arg(f.brutto)
        .arg(kv[f.kv])
        .arg(f.kvz)
        .arg(f.pkpv)
        .arg(rv[f.rv])
        .arg(f.sachsen ? ", Sachsen" : "")
        .arg(f.kinderlos ? ", kinderlos" : "")
        .arg(f.kfbHalbe / 2.0)
        .arg(f.kirche)
        .arg(f.freibetrag);
}

void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

} // namespace

// Every expected amount comes from the year's flow chart, run by the
// interpreter of papinterpreter.cpp on the same inputs.
class TestLohnsteuerPap : public QObject
{
    Q_OBJECT
private slots:
    void wieAblaufplan_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<int>("klasse");
        QTest::addColumn<int>("zeitraum");
        QTest::addColumn<qint64>("brutto");
        QTest::addColumn<int>("kv");
        QTest::addColumn<qint64>("pkpv");
        QTest::addColumn<int>("kvz");
        QTest::addColumn<int>("rv");
        QTest::addColumn<bool>("sachsen");
        QTest::addColumn<bool>("kinderlos");
        QTest::addColumn<int>("kfbHalbe");
        QTest::addColumn<int>("kirche");
        QTest::addColumn<qint64>("freibetrag");
        auto zeile = [](const Fall& f) {
            QTest::newRow(qPrintable(beschreibung(f)))
                << f.jahr << f.klasse << f.zeitraum << f.brutto << f.kv << f.pkpv << f.kvz << f.rv << f.sachsen
                << f.kinderlos << f.kfbHalbe << f.kirche << f.freibetrag;
        };
        // Named cases: 2020 with its own amounts (class I, 1,100 € a month,
        // additional rate 1.1 %), and each input switched on once.
        for (int jahr : {2018, 2019, 2020}) {
            Fall f;
            f.jahr = jahr;
            f.brutto = 110000;
            f.kvz = 110;
            zeile(f);
            for (int klasse = 1; klasse <= 6; ++klasse) {
                Fall g = f;
                g.klasse = klasse;
                g.brutto = 345678;
                zeile(g);
                g.kv = L::KVPrivatMitZuschuss;
                g.pkpv = 45000;
                zeile(g);
                g.kv = L::KVPrivat;
                zeile(g);
            }
        }
        // Random cases over every input the program offers.
        Folge r;
        const qint64 freibetraege[] = {0, 0, 0, 360000, 1800000};
        for (int i = 0; i < 420; ++i) {
            Fall f;
            f.jahr = 2018 + int(r(3));
            f.klasse = 1 + int(r(6));
            const int z = int(r(10));
            f.zeitraum = z < 7 ? L::Monat : z == 7 ? L::Woche : z == 8 ? L::Tag : L::Jahr;
            const qint64 monat = r(4) == 0 ? qint64(r(12000000)) : qint64(r(900000));
            f.brutto = f.zeitraum == L::Monat ? monat : f.zeitraum == L::Jahr ? monat * 12 : f.zeitraum == L::Woche ? monat * 7 / 30 : monat / 30;
            f.kv = int(1 + r(3));
            f.pkpv = f.kv == L::KVGesetzlich ? 0 : qint64(r(150000));
            f.kvz = int(r(171));
            f.rv = int(r(3));
            f.sachsen = r(4) == 0;
            f.kinderlos = r(3) == 0;
            f.kfbHalbe = r(2) == 0 ? 0 : int(r(9));
            f.kirche = r(2) == 0 ? 0 : int(8 + r(2));
            f.freibetrag = freibetraege[r(5)];
            zeile(f);
        }
        // Classes V and VI where the tariff on 1.25 and 0.75 times the
        // amount keeps cents: a dense run of monthly wages.
        for (int jahr : {2018, 2019, 2020}) {
            for (qint64 brutto = 150000; brutto <= 165000; brutto += 500) {
                Fall f;
                f.jahr = jahr;
                f.klasse = 5 + int(brutto / 500 % 2);
                f.brutto = brutto;
                zeile(f);
            }
        }
    }
    void wieAblaufplan()
    {
        Fall f;
        QFETCH(int, jahr);
        QFETCH(int, klasse);
        QFETCH(int, zeitraum);
        QFETCH(qint64, brutto);
        QFETCH(int, kv);
        QFETCH(qint64, pkpv);
        QFETCH(int, kvz);
        QFETCH(int, rv);
        QFETCH(bool, sachsen);
        QFETCH(bool, kinderlos);
        QFETCH(int, kfbHalbe);
        QFETCH(int, kirche);
        QFETCH(qint64, freibetrag);
        f = {jahr, klasse, zeitraum, brutto, kv, pkpv, kvz, rv, sachsen, kinderlos, kfbHalbe, kirche, freibetrag};
        const Ergebnis soll = nachAblaufplan(f);
        bool ok = false;
        const Ergebnis ist = nachProgramm(f, &ok);
        QVERIFY(ok);
        QCOMPARE(ist.lst, soll.lst);
        QCOMPARE(ist.solz, soll.solz);
        if (kirche > 0)
            QCOMPARE(ist.bk, soll.bk);
    }

    // The interpreter itself, on a case worked by hand in docs/taxcalc.md
    // (2018, class I, 3,000 € a month): it reads the chart as it is meant.
    void interpreterStimmt()
    {
        Fall f;
        f.brutto = 300000;
        f.kirche = 9;
        const Ergebnis e = nachAblaufplan(f);
        QCOMPARE(e.lst, qint64(42550));
        QCOMPARE(e.solz, qint64(2340));
        QCOMPARE(e.bk, qint64(42550));
        QCOMPARE(plan(2018)->wert("VSP").ganzzahl(), qint64(5750));
        // 2020, class I, 1,100 € a month, additional rate 1.1 %: 2.16 € a month.
        Fall g;
        g.jahr = 2020;
        g.brutto = 110000;
        g.kvz = 110;
        QCOMPARE(nachAblaufplan(g).lst, qint64(216));
    }

    // The case's wage-tax record reaches the computation with every input
    // the wage tax needs: the form set's values against the chart's.
    void ausDemFall_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QString>("kvArt");
        QTest::addColumn<QString>("zusatz");
        QTest::addColumn<qint64>("pkpv");
        QTest::addColumn<QString>("rvArt");
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("plz");
        QTest::addColumn<int>("kv");
        QTest::addColumn<int>("kvz");
        QTest::addColumn<int>("rv");
        QTest::addColumn<bool>("sachsen");
        QTest::newRow("2020 additional rate 1.5 %") << 2020 << "1" << "1,50" << qint64(0) << "1" << "" << "10115"
                                                    << int(L::KVGesetzlich) << 150 << int(L::RVGesetzlich) << false;
        QTest::newRow("2019 rate empty: the year's 0.9 %") << 2019 << "" << "" << qint64(0) << "" << "" << "10115"
                                                           << int(L::KVGesetzlich) << 90 << int(L::RVGesetzlich) << false;
        QTest::newRow("private with subsidy") << 2020 << "4" << "" << qint64(61234) << "1" << "" << "10115"
                                              << int(L::KVPrivatMitZuschuss) << 110 << int(L::RVGesetzlich) << false;
        QTest::newRow("private without subsidy") << 2019 << "2" << "" << qint64(45000) << "1" << "" << "10115"
                                                 << int(L::KVPrivat) << 90 << int(L::RVGesetzlich) << false;
        QTest::newRow("east ceiling") << 2018 << "1" << "1,70" << qint64(0) << "4" << "" << "10115"
                                      << int(L::KVGesetzlich) << 170 << int(L::RVGesetzlichOst) << false;
        QTest::newRow("no pension insurance") << 2018 << "1" << "" << qint64(0) << "3" << "" << "10115"
                                              << int(L::KVGesetzlich) << 100 << int(L::RVKeine) << false;
        QTest::newRow("Saxony by the state") << 2019 << "1" << "0,95" << qint64(0) << "1" << "13" << "10115"
                                             << int(L::KVGesetzlich) << 95 << int(L::RVGesetzlich) << true;
        QTest::newRow("Saxony by the postal code (Leipzig)") << 2020 << "1" << "" << qint64(0) << "4" << "" << "04109"
                                                             << int(L::KVGesetzlich) << 110
                                                             << int(L::RVGesetzlichOst) << true;
        QTest::newRow("Thuringia is no Saxony") << 2020 << "1" << "" << qint64(0) << "4" << "16" << "04109"
                                                << int(L::KVGesetzlich) << 110 << int(L::RVGesetzlichOst) << false;
    }
    void ausDemFall()
    {
        QFETCH(int, jahr);
        QFETCH(QString, kvArt);
        QFETCH(QString, zusatz);
        QFETCH(qint64, pkpv);
        QFETCH(QString, rvArt);
        QFETCH(QString, land);
        QFETCH(QString, plz);
        QFETCH(int, kv);
        QFETCH(int, kvz);
        QFETCH(int, rv);
        QFETCH(bool, sachsen);
        Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setSteuerjahr(jahr);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", plz);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Religion", QStringLiteral("ev"));
        if (!land.isEmpty())
            setze(fall, "Aa_[M]\\Aa0001_\\aa1_Bundesland", land);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Steuerklasse", 1);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(712345));
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_KinderPV", false);
        if (!kvArt.isEmpty())
            setze(fall, "Lst_[M]\\Lst0001_\\lst1_KVArt", kvArt);
        if (!zusatz.isEmpty())
            setze(fall, "Lst_[M]\\Lst0001_\\lst1_KVZusatzbeitrag", zusatz);
        if (pkpv)
            setze(fall, "Lst_[M]\\Lst0001_\\lst1_PKPV", EuroType::fromCents(pkpv));
        if (!rvArt.isEmpty())
            setze(fall, "Lst_[M]\\Lst0001_\\lst1_RVArt", rvArt);
        ZeigeLohnsteuer* z = KLT::global::getLohnsteuerberechnungPtr_global(true, ProjektIndex::activeIndex());
        LohnsteuerBeide* b = z->LohnsteuerBerechnung();
        QVERIFY(b);

        Fall f;
        f.jahr = jahr;
        f.brutto = 712345;
        f.kv = kv;
        f.pkpv = kv == L::KVGesetzlich ? 0 : pkpv;
        f.kvz = kvz;
        f.rv = rv;
        f.sachsen = sachsen;
        f.kinderlos = true;
        f.kirche = 9;
        const Ergebnis soll = nachAblaufplan(f);
        QCOMPARE(b->getVar("Stpfl.Lohnsteuer")->toEuro().cents(), soll.lst);
        QCOMPARE(b->getVar("Stpfl.Solidaritaetszuschlag")->toEuro().cents(), soll.solz);
        QCOMPARE(b->getVar("Stpfl.Kirchensteuer")->toEuro().cents(), soll.bk * 9 / 100);
        // The view shows what the computation took.
        QCOMPARE(b->getVar("Stpfl.PflegeversicherungSachsen")->toQString(), QString::fromLatin1(sachsen ? "ja" : "nein"));
        if (kv == L::KVGesetzlich)
            QCOMPARE(b->getVar("Stpfl.KVZusatzbeitragssatz")->toEuro().cents(), qint64(kvz));
        KLT::global::deleteAllLohnsteuerberechnungen();
        kx_deleteAllSteuerPtr();
    }

    // A case of a year without amounts: the sheet says why nothing is shown.
    void fallMitUnbekanntemJahr()
    {
        Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setSteuerjahr(2021);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(300000));
        LohnsteuerBeide* b = KLT::global::getLohnsteuerberechnungPtr_global(true, ProjektIndex::activeIndex())->LohnsteuerBerechnung();
        QVERIFY(b);
        QVERIFY2(b->fehler().contains(QLatin1String("2021")), qPrintable(b->fehler()));
        QCOMPARE(b->getVar("Stpfl.Lohnsteuer")->toEuro().cents(), qint64(0));
        const DatenBase* blatt = fall->GetDB(kx_lohnsteuerBlattPfad());
        QVERIFY(blatt && blatt->getVar(QStringLiteral("Hinweis")));
        QCOMPARE(blatt->getVar(QStringLiteral("Hinweis"))->toQString(), b->fehler());
        KLT::global::deleteAllLohnsteuerberechnungen();
        kx_deleteAllSteuerPtr();
    }

    // A year the computation has no amounts for is refused, never computed
    // with another year's.
    void unbekanntesJahr_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::newRow("2017") << 2017;
        QTest::newRow("2021") << 2021;
        QTest::newRow("0") << 0;
    }
    void unbekanntesJahr()
    {
        QFETCH(int, jahr);
        L l;
        l.setJahr(jahr);
        l.setBrutto(EuroType::fromCents(300000));
        KltPlatformApi::LogCapture::clear();
        QVERIFY(!l.rechnung());
        QCOMPARE(l.getLohnsteuerLaufend().cents(), qint64(0));
        QCOMPARE(l.getNetto().cents(), qint64(0));
        QVERIFY2(l.fehler().contains(QString::number(jahr)) && l.fehler().contains(QLatin1String("2018 bis 2020")),
                 qPrintable(l.fehler()));
        QCOMPARE(KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Error).size(), 1);
        l.setJahr(2020);
        QVERIFY(l.rechnung());
        QVERIFY(l.fehler().isEmpty());
    }
};

QUON_TEST(TestLohnsteuerPap)
#include "tst_lohnsteuerpap.moc"
