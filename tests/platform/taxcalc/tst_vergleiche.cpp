// The comparisons the law makes, as the computation's details list them:
// both sides of each and the side taken, against figures worked by hand
// from the 2018 tariff (§32a: zone 2 (997.80 y + 1,400) y, zone 3
// (220.13 z + 2,397) z + 948.49, cut to whole euros).
#include "taxcase.h"

#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/vergleiche.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/support/testmain.h>

using namespace TaxTestCase;

namespace {

TSteuer* rechne()
{
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(ProjektIndex(0));
    zs->setBerechnungNoetig(true);
    return zs->SteuerBerechnung(true);
}

const TaxCalc::Vergleich* finde(const QList<TaxCalc::Vergleich>& list, const QString& gesetz)
{
    for (const TaxCalc::Vergleich& v : list)
        if (v.gesetz == gesetz)
            return &v;
    return nullptr;
}

} // namespace

class TestVergleiche : public QObject
{
    Q_OBJECT
private slots:
    void init() { ZeigeSteuer::install(); }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // §31, child by child. The sample couple (docs/taxcalc.md): income
    // 68,378; 2 × tariff(34,189) = 13,372 without the allowances of 7,428,
    // 2 × tariff(30,475) = 10,992 with them: a saving of 2,380 above the
    // child benefit of 2,328, so the allowances are deducted. The same
    // couple with his wages of 30,000 alone: income 29,000 − 72 = 28,928;
    // 2 × tariff(14,464) = 2 × 1,061 = 2,122 without, 2 × tariff(10,750) =
    // 2 × 275 = 550 with the allowances: a saving of 1,572 below the
    // benefit, which stays.
    void childAllowancesAgainstChildBenefit_data()
    {
        QTest::addColumn<qint64>("lohnEr");
        QTest::addColumn<qint64>("lohnSie");
        QTest::addColumn<qint64>("ersparnis");
        QTest::addColumn<bool>("freibetraege");
        QTest::newRow("allowances save more") << qint64(4235000) << qint64(2810000) << qint64(238000) << true;
        QTest::newRow("child benefit is more") << qint64(3000000) << qint64(0) << qint64(157200) << false;
    }
    void childAllowancesAgainstChildBenefit()
    {
        QFETCH(qint64, lohnEr);
        QFETCH(qint64, lohnSie);
        QFETCH(qint64, ersparnis);
        QFETCH(bool, freibetraege);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        Steuer* fall = ehepaar(ProjektIndex(0));
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(lohnEr));
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(0));
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag"), EuroType::fromCents(0));
        setze(fall, QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(lohnSie));
        TSteuer* t = rechne();
        QVERIFY(t);
        const QList<TaxCalc::Vergleich> list = TaxCalc::vergleiche(*t);
        const TaxCalc::Vergleich* v = finde(list, QStringLiteral("§ 31 EStG"));
        QVERIFY(v);
        QVERIFY2(v->titel.contains(QStringLiteral("1. Kind")) && v->titel.contains(QStringLiteral("7.428,00 €")), qPrintable(v->titel));
        QCOMPARE(v->erster, ersparnis);
        QCOMPARE(v->zweiter, qint64(232800));
        QCOMPARE(v->ergebnis.startsWith(QStringLiteral("Die Freibeträge sind günstiger")), freibetraege);
        QCOMPARE(v->ergebnis.startsWith(QStringLiteral("Das Kindergeld ist günstiger")), !freibetraege);
        // The table of the details names both sides with their amounts.
        const QString html = TaxCalc::vergleicheHtmlZeilen(*t);
        QVERIFY2(html.contains(EuroType::fromCents(ersparnis).getText(2, EuroType::Grouping) + QStringLiteral(" €"))
                     && html.contains(QStringLiteral("2.328,00 €")),
                 qPrintable(html));
    }

    // §32d(6), asked: capital income of 12,000 alone, single (docs/taxcalc.md):
    // the flat tax 11,199 / 4 = 2,799.75 against the tariff on 11,163, 349:
    // the tariff is taken. Not asked: no comparison.
    void capitalIncomeInTheTariffAgainstTheFlatTax_data()
    {
        QTest::addColumn<bool>("gefragt");
        QTest::newRow("asked") << true;
        QTest::newRow("not asked") << false;
    }
    void capitalIncomeInTheTariffAgainstTheFlatTax()
    {
        QFETCH(bool, gefragt);
        Steuer* fall = neuerFall();
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("10115"));
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 0);
        setze(fall, QStringLiteral("Kap_[M]\\Kap0001_\\Kapitalertraege"), EuroType::fromCents(1200000));
        if (gefragt)
            setze(fall, QStringLiteral("Kap_[M]\\Kap0001_\\Guenstigerpruefung"), 1);
        TSteuer* t = rechne();
        QVERIFY(t);
        const TaxCalc::Vergleich* v = finde(TaxCalc::vergleiche(*t), QStringLiteral("§ 32d Abs. 6 EStG"));
        QCOMPARE(v != nullptr, gefragt);
        if (!v)
            return;
        QCOMPARE(v->erster, qint64(34900));
        QCOMPARE(v->zweiter, qint64(279975));
        QVERIFY2(v->ergebnis.startsWith(QStringLiteral("Der Tarif ist günstiger")), qPrintable(v->ergebnis));
    }

    // §10(4a): today's deduction against the old law's is listed with the
    // amounts the special expenses took; wages of 40,000 with pension
    // insurance 3,720 + 3,720 and basic health insurance 3,000
    // (docs/taxcalc.md): today 2,678.40 + 3,000 = 5,678.40.
    void providentExpensesOldAgainstNewLaw()
    {
        Steuer* fall = neuerFall();
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("10115"));
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 0);
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(4000000));
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAN"), EuroType::fromCents(372000));
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAG"), EuroType::fromCents(372000));
        setze(fall, QStringLiteral("So_[M]\\So0001_\\Krankenversicherung"), EuroType::fromCents(300000));
        TSteuer* t = rechne();
        QVERIFY(t);
        const TaxCalc::Vergleich* v = finde(TaxCalc::vergleiche(*t), QStringLiteral("§ 10 Abs. 4a EStG"));
        QVERIFY(v);
        QCOMPARE(v->erster, qint64(567840));
        const bool alt = t->getVar(QStringLiteral("Sonderausgaben.Aktuell.GuenstigerAltesRecht"))->toInt() == 1;
        QCOMPARE(alt, v->zweiter > v->erster);
        QCOMPARE(v->ergebnis.startsWith(QStringLiteral("Das alte Recht ist günstiger")), alt);
    }

    // §10a(2): the tax the Riester deduction saves against the allowance
    // (docs/taxcalc.md, "Riester contributions"): wages 40,000 and 1,925 €
    // paid save 8,305 − 7,581 = 724 against 175, the deduction taken; wages
    // 12,000 and 300 € paid save 313 − 230 = 83 against 172.13, the
    // allowance kept. Without contributions: no comparison.
    void riesterDeductionAgainstTheAllowance_data()
    {
        QTest::addColumn<qint64>("lohn");
        QTest::addColumn<qint64>("beitraege");
        QTest::addColumn<qint64>("ersparnis");
        QTest::addColumn<qint64>("zulage");
        QTest::addColumn<bool>("abzug");
        QTest::newRow("the deduction saves more") << qint64(4000000) << qint64(192500) << qint64(72400) << qint64(17500) << true;
        QTest::newRow("the allowance is more") << qint64(1200000) << qint64(30000) << qint64(8300) << qint64(17213) << false;
        QTest::newRow("no contributions") << qint64(4000000) << qint64(0) << qint64(0) << qint64(0) << false;
    }
    void riesterDeductionAgainstTheAllowance()
    {
        QFETCH(qint64, lohn);
        QFETCH(qint64, beitraege);
        QFETCH(qint64, ersparnis);
        QFETCH(qint64, zulage);
        QFETCH(bool, abzug);
        Steuer* fall = neuerFall();
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ"), QStringLiteral("10115"));
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 0);
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), EuroType::fromCents(lohn));
        if (beitraege > 0) {
            setze(fall, QStringLiteral("Av_[M]\\Av0001_\\Beitraege"), EuroType::fromCents(beitraege));
            setze(fall, QStringLiteral("Av_[M]\\Av0001_\\EinnahmenVorjahr"), EuroType::fromCents(lohn));
        }
        TSteuer* t = rechne();
        QVERIFY(t);
        const TaxCalc::Vergleich* v = finde(TaxCalc::vergleiche(*t), QStringLiteral("§ 10a Abs. 2 EStG"));
        QCOMPARE(v != nullptr, beitraege > 0);
        if (!v)
            return;
        QCOMPARE(v->erster, ersparnis);
        QCOMPARE(v->zweiter, zulage);
        QCOMPARE(v->ergebnis.startsWith(QStringLiteral("Der Abzug ist günstiger")), abzug);
        QCOMPARE(v->ergebnis.startsWith(QStringLiteral("Die Zulage ist günstiger")), !abzug);
        const QString html = TaxCalc::vergleicheHtmlZeilen(*t);
        QVERIFY2(html.contains(QStringLiteral("Steuerersparnis durch den Sonderausgabenabzug"))
                     && html.contains(EuroType::fromCents(ersparnis).getText(2, EuroType::Grouping) + QStringLiteral(" €"))
                     && html.contains(EuroType::fromCents(zulage).getText(2, EuroType::Grouping) + QStringLiteral(" €")),
                 qPrintable(html));
    }
};

QUON_TEST(TestVergleiche)
#include "tst_vergleiche.moc"
