// The tax slider's data: the range of a one-sided scale, the hints by flags
// and thresholds, the topic table, and the real what-if computation on a
// private copy of the case (docs/taxcalc.md works the amounts out by hand).
#include "taxslidercase.h"

#include <services/taxslider/core/taxcategorydata.h>
#include <platform/taxcalc/tsteuer.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>

Q_DECLARE_METATYPE(SteuerSchieberKategorie*)

namespace {

SteuerSchieberKategorie record(quint32 flags, double aktuell, double s2, double bereich)
{
    SteuerSchieberKategorie k(QStringLiteral("X"), 2, QStringLiteral("X"), QStringLiteral("delta_X"), 0);
    k.flags = SteuerSchieberFlags(flags);
    k.aktuell = aktuell;
    k.schwelle2 = s2;
    k.bereich = bereich;
    return k;
}

double result(KLT::TaxCategoryData& data)
{
    return data.categories()->kategorie(QString::fromLatin1(SteuerSchieberErgebnis))->aenderung;
}

} // namespace

class TestSteuerSchieberKategorien : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<SteuerSchieberKategorie*>(); }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void range_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("range");
        QTest::newRow("zero") << 0u << 0.0 << 10000.0;
        QTest::newRow("50000") << 0u << 50000.0 << 10000.0;
        QTest::newRow("250000") << 0u << 250000.0 << 25000.0;
        QTest::newRow("-3000") << 0u << -3000.0 << -10000.0;
        QTest::newRow("-200000") << 0u << -200000.0 << -20000.0;
        QTest::newRow("flag 4 with 1") << 5u << 1234.0 << 1234.0;
        QTest::newRow("flag 4 with 2") << 6u << 777.0 << 777.0;
        QTest::newRow("flag 4 alone keeps the range") << 4u << 50000.0 << -1.0;
    }
    void range()
    {
        QFETCH(quint32, flags);
        QFETCH(double, current);
        QFETCH(double, range);
        QCOMPARE(SteuerSchieberKategorie::bereichFuer(SteuerSchieberFlags(flags), current, -1.0), range);
    }

    void hints_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("threshold2");
        QTest::addColumn<double>("range");
        QTest::addColumn<QString>("hint");
        const QString ueber = QStringLiteral("Aktueller Betrag liegt über dem Schwellwert.\nEine Änderung hätte keine Auswirkungen.");
        QTest::newRow("no effect") << 16u << 0.0 << 0.0 << 10000.0
                                   << QStringLiteral("Eine Änderung in dieser Steuerkategorie hätte keine Auswirkungen.");
        QTest::newRow("5 above range") << 5u << 500.0 << 600.0 << 500.0
                                       << QStringLiteral("Schwellwert ist Null oder liegt über dem aktuellen Betrag.\nEine Änderung hätte keine Auswirkungen.");
        QTest::newRow("5 range zero") << 5u << 0.0 << 0.0 << 0.0
                                      << QStringLiteral("Schwellwert ist Null oder liegt über dem aktuellen Betrag.\nEine Änderung hätte keine Auswirkungen.");
        QTest::newRow("5 within") << 5u << 500.0 << 100.0 << 500.0 << QString();
        QTest::newRow("6 below threshold") << 6u << 500.0 << 600.0 << 500.0
                                           << QStringLiteral("Aktueller Betrag liegt unter dem Schwellwert.\nEine Änderung hätte keine Auswirkungen.");
        QTest::newRow("6 at threshold") << 6u << 600.0 << 600.0 << 600.0 << QString();
        QTest::newRow("3 above") << 3u << 700.0 << 600.0 << 10000.0 << ueber;
        QTest::newRow("3 equal") << 3u << 600.0 << 600.0 << 10000.0 << QString();
        QTest::newRow("2 equal") << 2u << 6000.0 << 6000.0 << 10000.0 << ueber;
        QTest::newRow("2 below") << 2u << 480.0 << 6000.0 << 10000.0 << QString();
        QTest::newRow("1 alone") << 1u << 480.0 << 1000.0 << 10000.0 << QString();
    }
    void hints()
    {
        QFETCH(quint32, flags);
        QFETCH(double, current);
        QFETCH(double, threshold2);
        QFETCH(double, range);
        QFETCH(QString, hint);
        QCOMPARE(KLT::TaxCategoryData::hintFor(record(flags, current, threshold2, range)), hint);
    }

    void topics_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("WK") << "TRICKS[M]\\AN\\WK" << QStringList{"NichtselbstaendigeArbeit[0].SummeWerbungskosten"};
        QTest::newRow("WK needs a third part") << "TRICKS[M]\\WK" << QStringList();
        QTest::newRow("WK of the spouse") << "TRICKS[F]\\AN\\WK_AN" << QStringList{"NichtselbstaendigeArbeit[1].SummeWerbungskosten"};
        QTest::newRow("WK_RE") << "TIPPS[M]\\RE\\WK_RE"
                               << QStringList{"NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege"};
        QTest::newRow("RE ends with none") << "TRICKS[M]\\RE\\XY" << QStringList();
        QTest::newRow("GE") << "TRICKS[M]\\GE" << QStringList{"Gewerbebetrieb[0].Einkuenfte"};
        QTest::newRow("KV") << "TRICKS[M]\\KV" << QStringList();
        QTest::newRow("SPENDEN") << "TRICKS[M]\\SA\\SPENDEN"
                                 << QStringList{"Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt",
                                                "Sonderausgaben.Aktuell.Spenden.Partei"};
        QTest::newRow("SONDER") << "TRICKS[M]\\SA\\SONDER" << QStringList();
        QTest::newRow("HND") << "TRICKS[M]\\HND"
                             << QStringList{"Par35a.AufwendungenMiniJobsSumme", "Par35a.AufwendungenPflegeUndDienstleisterSumme",
                                            "Par35a.AufwendungenHandwerkerSumme"};
        QTest::newRow("HND of the spouse unchanged")
            << "TRICKS[F]\\HND"
            << QStringList{"Par35a.AufwendungenMiniJobsSumme", "Par35a.AufwendungenPflegeUndDienstleisterSumme",
                           "Par35a.AufwendungenHandwerkerSumme"};
        QTest::newRow("unknown") << "TRICKS[M]\\XYZ\\ABC" << QStringList();
        QTest::newRow("bare") << "TRICKS[M]" << QStringList();
    }
    void topics()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, categories);
        QCOMPARE(steuerSchieberKategorienFuerThema(kxPath(path)), categories);
    }

    void tableHasTwentyEightRows()
    {
        QCOMPARE(steuerSchieberTabelle().size(), 28);
        QCOMPARE(QString::fromUtf8(steuerSchieberTabelle().at(2).name), QStringLiteral("Werbungskosten zu den Versorgungsbezüge"));
        QCOMPARE(QString::fromLatin1(steuerSchieberTabelle().last().deltaVariable), QString());
    }

    void resultRowCannotBeChanged()
    {
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxCategoryData data;
        QSignalSpy visible(&data, &KLT::TaxCategoryData::setVisible);
        QSignalSpy hint(&data, &KLT::TaxCategoryData::hint);
        data.setCategory(QString::fromLatin1(SteuerSchieberErgebnis), BESITZER_STPFL);
        QCOMPARE(visible.count(), 0);
        QCOMPARE(hint.count(), 1);
        QCOMPARE(hint.first().first().toString(), QStringLiteral("Änderungen sind in dieser Steuerkategorie nicht möglich."));
        QCOMPARE(data.currentCategory()->aktuell, -460.29);
    }

    void unknownPathCarriesNoRecord()
    {
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxCategoryData data;
        QSignalSpy changed(&data, &KLT::TaxCategoryData::categoryChanged);
        QSignalSpy visible(&data, &KLT::TaxCategoryData::setVisible);
        QSignalSpy hint(&data, &KLT::TaxCategoryData::hint);
        data.setCategory(QStringLiteral("Gibt.Es.Nicht"), BESITZER_STPFL);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<SteuerSchieberKategorie*>(), nullptr);
        QCOMPARE(visible.count() + hint.count(), 0);
    }

    // No open case: no copy, nothing to compute, no crash.
    void withoutCaseNothingHappens()
    {
        kx_deleteAllSteuerPtr();
        ZeigeSteuer::install();
        KLT::TaxCategoryData data;
        QSignalSpy visible(&data, &KLT::TaxCategoryData::setVisible);
        data.setCategory(QStringLiteral("Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt"), BESITZER_STPFL);
        QCOMPARE(data.taxObject(), nullptr);
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.first().first().toBool(), false);
        data.valueChanged(1000);
        QCOMPARE(data.currentCategory()->neu, 1000.0);
    }

    // Work expenses above the lump sum: 1,000 € more move the result by the
    // amount docs/taxcalc.md works out by hand; a second change replaces the
    // first; the case keeps its own result and change flag.
    void workExpensesWhatIf()
    {
        Steuer* fall = TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
        QVERIFY(zeige);
        const double vorher = zeige->SteuerBerechnung(true)->ZahlungErstattungAbschlusszahlung();
        QCOMPARE(vorher, -460.29);
        const bool sichern = fall->SichernNoetig();

        KLT::TaxCategoryData data;
        QSignalSpy text(&data, &KLT::TaxCategoryData::textChanged);
        data.setCategory(QStringLiteral("NichtselbstaendigeArbeit[0].SummeWerbungskosten"), BESITZER_STPFL);
        SteuerSchieberKategorie* wk = data.currentCategory();
        QVERIFY(wk);
        QCOMPARE(wk->aktuell, 1411.90);
        QVERIFY(!wk->isOhneWirkung());
        QCOMPARE(data.currentHint(), QString());

        data.valueChanged(1000);
        QCOMPARE(wk->neu, 2411.90);
        QCOMPARE(data.taxObject()->euro(QStringLiteral("NichtselbstaendigeArbeit[0].Werbungskosten.delta_Werbungskosten")),
                 EuroType::fromCents(100000));
        QCOMPARE(qRound(result(data) * 100), 36754);  // -92.75 − (-460.29)
        QCOMPARE(text.count(), 2);

        // Replaced, not added: 500 € give taxable income 32,365, tariff 6,094.
        data.valueChanged(500);
        QCOMPARE(data.taxObject()->euro(QStringLiteral("NichtselbstaendigeArbeit[0].Werbungskosten.delta_Werbungskosten")),
                 EuroType::fromCents(50000));
        QCOMPARE(qRound(result(data) * 100), 18434);  // -275.95 − (-460.29)

        QCOMPARE(zeige->SteuerBerechnung(true)->ZahlungErstattungAbschlusszahlung(), vorher);
        QCOMPARE(zeige->SteuerBerechnung(true)->euro(QStringLiteral("NichtselbstaendigeArbeit[0].Werbungskosten.delta_Werbungskosten")),
                 EuroType::fromCents(0));
        QCOMPARE(fall->SichernNoetig(), sichern);

        // A new category takes a new copy: every change 0 again.
        data.setCategory(QStringLiteral("NichtselbstaendigeArbeit[0].SummeWerbungskosten"), BESITZER_STPFL);
        QCOMPARE(result(data), 0.0);
    }

    // A two-sided slider (flag 4 without 1 or 2) moves the other way: +1000
    // writes -1000 into the delta; a one-sided one writes what it shows.
    void twoSidedSliderInvertsTheSign_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("two-sided") << 4u << qint64(-100000);
        QTest::newRow("flag 4 with 1") << 5u << qint64(100000);
        QTest::newRow("flag 4 with 2") << 6u << qint64(100000);
        QTest::newRow("one-sided") << 1u << qint64(100000);
    }
    void twoSidedSliderInvertsTheSign()
    {
        QFETCH(quint32, flags);
        QFETCH(qint64, cents);
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxCategoryData data;
        data.setCategory(QStringLiteral("NichtselbstaendigeArbeit[0].SummeWerbungskosten"), BESITZER_STPFL);
        SteuerSchieberKategorie* wk = data.currentCategory();
        QVERIFY(wk);
        wk->flags = SteuerSchieberFlags(flags);
        data.valueChanged(1000);
        QCOMPARE(wk->neu, 2411.90);
        QCOMPARE(data.taxObject()->euro(QStringLiteral("NichtselbstaendigeArbeit[0].Werbungskosten.delta_Werbungskosten")),
                 EuroType::fromCents(cents));
    }

    // Work expenses below the lump sum: a change first fills the lump sum.
    void workExpensesBelowTheLumpSumFlags()
    {
        Steuer* fall = TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        TaxSliderCase::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Entfernungskm"), 0);
        TaxSliderCase::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), EuroType::fromCents(0));
        KLT::TaxCategoryData data;
        data.setCategory(QStringLiteral("NichtselbstaendigeArbeit[0].SummeWerbungskosten"), BESITZER_STPFL);
        SteuerSchieberKategorie* wk = data.currentCategory();
        QCOMPARE(wk->flags.getFlags(), 1u);
        QCOMPARE(wk->schwelle1, 1000.0);
        data.valueChanged(500);  // within the lump sum: no effect on the result
        QCOMPARE(result(data), 0.0);
        QCOMPARE(wk->flags.getFlags(), 1u);  // the flags keep their first reading
    }
};

QUON_TEST(TestSteuerSchieberKategorien)
#include "tst_steuerschieberkategorien.moc"
