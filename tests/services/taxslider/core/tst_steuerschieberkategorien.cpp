// The tax slider's data: the range of a one-sided scale, the hints by flags
// and thresholds, the topic table, and the real what-if computation on a
// private copy of the case (docs/taxcalc.md works the amounts out by hand).
#include "taxslidercase.h"

#include <platform/taxcalc/tsteuer.h>
#include <services/taxslider/core/taxcategorydata.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>

// Drives KLT::TaxCategoryData directly, with valueChanged standing in for the slider. The tests
// that compute first put a case into the active ProjektIndex through TaxSliderCase, then build the
// data object, pick a row by its path with setCategory, pass an amount to valueChanged, and read
// the effect from the result row or from taxObject(). Rows for ranges, hints and topics call their
// functions directly and need no case. The cases are shared state behind ProjektIndex, so
// cleanup() removes them after each run. The metatype declared here lets a signal spy hand back
// the row pointer that categoryChanged carries.
Q_DECLARE_METATYPE(SteuerSchieberKategorie*)

namespace {

// Builds a row by hand so that a hint can be checked without a case or a computation. The flags
// arrive as raw bits, so 5 means 4 and 1 together. schwelle1 is not set here and keeps what the
// constructor gave it.
SteuerSchieberKategorie record(quint32 flags, double aktuell, double s2, double bereich)
{
    SteuerSchieberKategorie k(QStringLiteral("X"), 2, QStringLiteral("X"), QStringLiteral("delta_X"), 0);
    k.flags = SteuerSchieberFlags(flags);
    k.aktuell = aktuell;
    k.schwelle2 = s2;
    k.bereich = bereich;
    return k;
}

// Reads the effect of the last change from the result row, which holds it as a difference: a
// payment going from -460.29 to -92.75 gives +367.54. The pointer is used unchecked, so the table
// must contain the result row.
double result(KLT::TaxCategoryData& data)
{
    return data.categories()->kategorie(QString::fromLatin1(SteuerSchieberErgebnis))->aenderung;
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot whose name
// ends in _data fills the rows for its namesake, which then runs once per row; QFETCH names must
// match the column names and types exactly.
class TestSteuerSchieberKategorien : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. Registering the pointer type by name allows QSignalSpy to store
    // the argument of categoryChanged.
    void initTestCase() { qRegisterMetaType<SteuerSchieberKategorie*>(); }
    // Qt calls this after each data row too, even when a comparison failed and the test returned
    // early. The TaxCategoryData of a test is a local, so it is already destroyed when the cases
    // go.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // Without flag 4 the range is a tenth of the current amount, at least 10,000, with the sign of
    // the amount: 250,000 gives 25,000, 50,000 would give 5,000 and is raised to 10,000, and
    // -3,000 becomes -10,000. Zero counts as positive. Flag 4 together with 1 or 2 makes the
    // current amount itself the range, with no minimum.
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
        // With flag 4 alone the third argument comes back untouched, whatever the current amount
        // is.
        QTest::newRow("flag 4 alone keeps the range") << 4u << 50000.0 << -1.0;
    }
    void range()
    {
        QFETCH(quint32, flags);
        QFETCH(double, current);
        QFETCH(double, range);
        // The -1.0 stands for the range the row had before. The other rows expect a different
        // number, so an answer of -1 there would show that no range was worked out.
        QCOMPARE(SteuerSchieberKategorie::bereichFuer(SteuerSchieberFlags(flags), current, -1.0), range);
    }

    // The flags decide which comparison applies, and the two threshold rules differ at equality.
    // An empty string means that a change can have an effect and nothing needs to be said.
    void hints_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("threshold2");
        QTest::addColumn<double>("range");
        QTest::addColumn<QString>("hint");
        // Flags 3 and 2 share this text, so it is written once. The line break belongs to the
        // compared string.
        const QString ueber = QStringLiteral("Aktueller Betrag liegt über dem Schwellwert.\nEine Änderung hätte keine Auswirkungen.");
        QTest::newRow("no effect") << 16u << 0.0 << 0.0 << 10000.0
                                   << QStringLiteral("Eine Änderung in dieser Steuerkategorie hätte keine Auswirkungen.");
        // With flag 5 the threshold is measured against the range: 600 lies beyond 500, so the
        // slider cannot reach it.
        QTest::newRow("5 above range") << 5u << 500.0 << 600.0 << 500.0
                                       << QStringLiteral("Schwellwert ist Null oder liegt über dem aktuellen Betrag.\nEine Änderung hätte keine Auswirkungen.");
        // A threshold of zero gives the same hint even though it does not lie above the range.
        QTest::newRow("5 range zero") << 5u << 0.0 << 0.0 << 0.0
                                      << QStringLiteral("Schwellwert ist Null oder liegt über dem aktuellen Betrag.\nEine Änderung hätte keine Auswirkungen.");
        QTest::newRow("5 within") << 5u << 500.0 << 100.0 << 500.0 << QString();
        QTest::newRow("6 below threshold") << 6u << 500.0 << 600.0 << 500.0
                                           << QStringLiteral("Aktueller Betrag liegt unter dem Schwellwert.\nEine Änderung hätte keine Auswirkungen.");
        // Flag 6 asks for an amount that has reached the threshold: 500 against 600 gives the
        // hint, 600 against 600 no longer does.
        QTest::newRow("6 at threshold") << 6u << 600.0 << 600.0 << 600.0 << QString();
        QTest::newRow("3 above") << 3u << 700.0 << 600.0 << 10000.0 << ueber;
        // Equality separates flag 3 from flag 2: an amount exactly at the threshold still passes
        // here, while the next row, with flag 2 alone, already counts it as used up.
        QTest::newRow("3 equal") << 3u << 600.0 << 600.0 << 10000.0 << QString();
        QTest::newRow("2 equal") << 2u << 6000.0 << 6000.0 << 10000.0 << ueber;
        QTest::newRow("2 below") << 2u << 480.0 << 6000.0 << 10000.0 << QString();
        // Flag 1 alone gives no hint below the threshold, since a large enough change can still
        // get past it.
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

    // The person in brackets selects the array index, M giving [0] and F giving [1], and the parts
    // after it select the categories. A path that matches nothing gives an empty list.
    void topics_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("categories");
        QTest::newRow("WK") << "TRICKS[M]\\AN\\WK" << QStringList{"NichtselbstaendigeArbeit[0].SummeWerbungskosten"};
        // WK counts as a topic below AN, not directly below the person; GE further down does stand
        // in second place.
        QTest::newRow("WK needs a third part") << "TRICKS[M]\\WK" << QStringList();
        QTest::newRow("WK of the spouse") << "TRICKS[F]\\AN\\WK_AN" << QStringList{"NichtselbstaendigeArbeit[1].SummeWerbungskosten"};
        QTest::newRow("WK_RE") << "TIPPS[M]\\RE\\WK_RE"
                               << QStringList{"NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege"};
        QTest::newRow("RE ends with none") << "TRICKS[M]\\RE\\XY" << QStringList();
        QTest::newRow("GE") << "TRICKS[M]\\GE" << QStringList{"Gewerbebetrieb[0].Einkuenfte"};
        QTest::newRow("KV") << "TRICKS[M]\\KV" << QStringList();
        // One topic may offer several categories. The lists are compared element by element, so
        // their order is part of the expectation.
        QTest::newRow("SPENDEN") << "TRICKS[M]\\SA\\SPENDEN"
                                 << QStringList{"Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt",
                                                "Sonderausgaben.Aktuell.Spenden.Partei"};
        QTest::newRow("SONDER") << "TRICKS[M]\\SA\\SONDER" << QStringList();
        QTest::newRow("HND") << "TRICKS[M]\\HND"
                             << QStringList{"Par35a.AufwendungenMiniJobsSumme", "Par35a.AufwendungenPflegeUndDienstleisterSumme",
                                            "Par35a.AufwendungenHandwerkerSumme"};
        // These costs have no index per person, so F leads to the same three paths as M.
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

    // Guards the length and both ends of the layout. Index 2 is the row numbered 3 in the
    // computation test, whose names count from 1 to 27; the 28th row has no change variable and
    // therefore cannot appear there.
    void tableHasTwentyEightRows()
    {
        QCOMPARE(steuerSchieberTabelle().size(), 28);
        // The name contains an umlaut and is decoded as UTF-8, whereas the variable names are read
        // as Latin-1.
        QCOMPARE(QString::fromUtf8(steuerSchieberTabelle().at(2).name), QStringLiteral("Werbungskosten zu den Versorgungsbezüge"));
        QCOMPARE(QString::fromLatin1(steuerSchieberTabelle().last().deltaVariable), QString());
    }

    // Selecting the result row is allowed and shows its amount, but it is answered with a hint and
    // no setVisible signal. The spies are attached before setCategory because the signals are
    // emitted during that call.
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
        // The row's current amount is the payment of this case, the same figure that
        // workExpensesWhatIf reads from the computation itself.
        QCOMPARE(data.currentCategory()->aktuell, -460.29);
    }

    // An unknown path still emits categoryChanged, with a null row, so a receiver has to test the
    // pointer. Neither a hint nor a visibility signal accompanies it.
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
        // Visibility is reported exactly once, as false, because there is no copy on which a
        // change could be computed.
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.first().first().toBool(), false);
        data.valueChanged(1000);
        // The amount after the change is still kept up to date: with no case the current amount
        // counts as 0, so 0 + 1,000 gives 1,000.
        QCOMPARE(data.currentCategory()->neu, 1000.0);
    }

    // Every row of the table that carries a change moves the computation as
    // the law has it: each change against the figure docs/taxcalc.md works
    // out by hand ("The tax slider's rows, worked by hand"). Three cases:
    // the sample assessment (single, Munich), the retired couple in Bonn
    // (the second person's rows, pensions) and the married sample with a
    // child (childcare). A saving is positive.
    void everyRowMovesTheComputation_data()
    {
        QTest::addColumn<int>("fallNr");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("owner");
        QTest::addColumn<double>("change");
        QTest::addColumn<qint64>("savingCents");
        QTest::addColumn<quint32>("flags");
        // These numbers select both the builder and the expected payment in the test below, so the
        // three places must keep the same order: the sample assessment, the retired couple, the
        // married sample with a child, the trader.
        const int a = 0, b = 1, c = 2, d = 3;
        // The typed parameters convert the plain literals. Streaming an int straight into a qint64
        // or double column would not match the column's type, and Qt Test would abort.
        auto row = [](const char* name, int fall, const char* path, int owner, double change, qint64 cents, quint32 flags) {
            QTest::newRow(name) << fall << QString::fromLatin1(path) << owner << change << cents << flags;
        };
        row("1 wages +1,000", a, "NichtselbstaendigeArbeit[0].Bruttoarbeitslohn", 1, 1000, -44492, 0);
        row("2 work expenses +1,000", a, "NichtselbstaendigeArbeit[0].SummeWerbungskosten", 1, 1000, 44038, 1);
        row("3 his pension's work expenses +300", b, "NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege", 1, 300, 3000, 1);
        // The same path as in the row before, but this person has no pension. The flags become 16
        // and the change has no effect, which shows that flags depend on the case and not on the
        // table alone.
        row("3 without a pension", a, "NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege", 1, 300, 0, 16);
        // A row with flag 4 alone: the -1,000 passed in is written as +1,000 into the change
        // variable. It saves 440.38, exactly as much as 1,000 more work expenses, since both lower
        // the income by 1,000.
        row("4 farming -1,000", a, "LandUndForstwirtschaft[0].Einkuenfte", 1, -1000, 44038, 4);
        row("5 business +30,000 with §35", a, "Gewerbebetrieb[0].Einkuenfte", 1, 30000, -1341463, 4);
        row("6 self-employment -2,000", a, "SelbstaendigeArbeit[0].Einkuenfte", 1, -2000, 87508, 4);
        row("7 letting +500", a, "VermietungUndVerpachtung[0].Einkuenfte", 1, 500, -22246, 4);
        row("8 private sales +1,000", a, "SonstigeEinkuenfte[0].Veraeusserungsgeschaefte.ZuBesteuern", 1, 1000, -44492, 1);
        // This limit is all or nothing. 500 stays below 600 and costs nothing, while the 1,000 of
        // the row before costs 444.92, as much as 1,000 more wages, so no first 600 is spared.
        row("8 private sales +500 below 600", a, "SonstigeEinkuenfte[0].Veraeusserungsgeschaefte.ZuBesteuern", 1, 500, 0, 1);
        row("9 services +300", a, "SonstigeEinkuenfte[0].Leistungen.ZuBesteuern", 1, 300, -13280, 1);
        row("9 services +200 below 256", a, "SonstigeEinkuenfte[0].Leistungen.ZuBesteuern", 1, 200, 0, 1);
        row("10 her wages +1,500", b, "NichtselbstaendigeArbeit[1].Bruttoarbeitslohn", 2, 1500, -2400, 0);
        row("11 her work expenses +1,500", b, "NichtselbstaendigeArbeit[1].SummeWerbungskosten", 2, 1500, 16400, 1);
        row("12 her pension's work expenses +250", b, "NichtselbstaendigeArbeit[1].Werbungskosten.WerbungskostenVersorgungsbezuege", 2, 250, 2200, 1);
        row("13 her farming +3,000 (§13(3))", b, "LandUndForstwirtschaft[1].Einkuenfte", 2, 3000, -9400, 4);
        row("14 her business +1,000", b, "Gewerbebetrieb[1].Einkuenfte", 2, 1000, -12000, 4);
        row("15 her self-employment -500", b, "SelbstaendigeArbeit[1].Einkuenfte", 2, -500, 5800, 4);
        row("16 her letting -1,000", b, "VermietungUndVerpachtung[1].Einkuenfte", 2, -1000, 11400, 4);
        row("17 her private sales +700", b, "SonstigeEinkuenfte[1].Veraeusserungsgeschaefte.ZuBesteuern", 2, 700, -8400, 1);
        // Exactly 256 is no longer below the limit and is taxed, whereas the 200 of row 9 stays
        // free.
        row("18 her services +256", b, "SonstigeEinkuenfte[1].Leistungen.ZuBesteuern", 2, 256, -3000, 1);
        row("19 old-age contributions +1,000", a, "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen", 1, 1000, 37909, 2);
        row("20 other insurance +500 within the limit", b, "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege", 1, 500, 7400, 2);
        // The same change saves 74.00 for the couple, who still have room below the limit, and
        // nothing here.
        row("20 other insurance +500, limit used up", a, "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege", 1, 500, 0, 2);
        row("21 childcare +1,000", c, "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand", 1, 1000, 19623, 2);
        row("21 childcare without a child", a, "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand", 1, 1000, 0, 16);
        row("22 donations +400", a, "Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt", 1, 400, 17706, 2);
        // Half of the donation comes off the tax itself: 500, and with surcharge and church tax at
        // 13.5 % together 567.50.
        row("23 party donations +1,000", a, "Sonderausgaben.Aktuell.Spenden.Partei", 1, 1000, 56750, 2);
        row("24 burdens +5,000", a, "AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung", 1, 5000, 82401, 1);
        // Unlike the limits of rows 8 and 9, this one is deducted: 3,000 stays within the burden
        // the person must bear, and of the 5,000 above just the excess counts.
        row("24 burdens +3,000 within the reasonable burden", a, "AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung", 1, 3000, 0, 1);
        row("25 mini-jobs +289", a, "Par35a.AufwendungenMiniJobsSumme", 1, 289, 6561, 2);
        row("26 household services +289", a, "Par35a.AufwendungenPflegeUndDienstleisterSumme", 1, 289, 6561, 2);
        // 20 % of 500 is 100 off the income tax, which with 13.5 % surcharge and church tax gives
        // 113.50.
        row("27 craftsmen +500", a, "Par35a.AufwendungenHandwerkerSumme", 1, 500, 11350, 2);
        // The three the road test moves through the panel.
        row("3 his pension's work expenses +1,000", b, "NichtselbstaendigeArbeit[0].Werbungskosten.WerbungskostenVersorgungsbezuege", 1, 1000, 13200, 1);
        row("20 other insurance +1,000, the old law more", b, "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege", 1, 1000, 12000, 2);
        // 20 % of 289 is 57.80, and here the saving is exactly that. The sample assessment saves
        // 65.61 with the same costs because surcharge and church tax fall along with its income
        // tax.
        row("25 mini-jobs of the couple +289", b, "Par35a.AufwendungenMiniJobsSumme", 1, 289, 5780, 2);
        // The trader's credit capped by the trade tax paid: the base amount
        // and the trade tax follow the lower profit.
        row("5 trader -1,000, §35 capped by the trade tax", d, "Gewerbebetrieb[0].Einkuenfte", 1, -1000, 35079, 4);
    }
    void everyRowMovesTheComputation()
    {
        QFETCH(int, fallNr);
        QFETCH(QString, path);
        QFETCH(int, owner);
        QFETCH(double, change);
        QFETCH(qint64, savingCents);
        QFETCH(quint32, flags);
        const ProjektIndex slot = ProjektIndex::activeIndex();
        // Any number other than 0, 1 or 2 selects the trader, so a new case needs a branch of its
        // own here as well as an entry in vorher.
        Steuer* fall = fallNr == 0 ? TaxSliderCase::bescheidMuster(slot)
                       : fallNr == 1 ? TaxSliderCase::rentnerpaar(slot)
                       : fallNr == 2 ? TaxSliderCase::verheiratetMitKind(slot)
                                     : TaxSliderCase::gewerbetreibender(slot);
        QVERIFY(fall);
        static const double vorher[] = {-778.61, -164.00, -7464.34, -14196.87};
        ZeigeSteuer* zeige = slot.getSteuerberechnungPtr();
        QVERIFY(zeige && zeige->SteuerBerechnung(true));
        // Pins the starting payment first. If a case builder changes, the test stops here instead
        // of reporting a wrong saving for the row.
        QCOMPARE(zeige->SteuerBerechnung(true)->ZahlungErstattungAbschlusszahlung(), vorher[fallNr]);

        KLT::TaxCategoryData data;
        data.setCategory(path, BesitzerType(owner));
        SteuerSchieberKategorie* k = data.currentCategory();
        QVERIFY(k);
        // Without a change variable valueChanged would have nothing to write, and an expected
        // saving of 0 would pass for the wrong reason.
        QVERIFY(k->hasDelta());
        // Checked before the change, as setCategory has by now fitted the flags to the case.
        QCOMPARE(k->flags.getFlags(), flags);
        // The slider writes its value (a two-sided one negated) into the
        // change variable; the computation must read it.
        data.valueChanged(change);
        // Both sides are whole cents, so the binary fractions of a double cannot decide the
        // comparison.
        QCOMPARE(qRound64(result(data) * 100), savingCents);
        // The case itself keeps its result.
        QCOMPARE(zeige->SteuerBerechnung(true)->ZahlungErstattungAbschlusszahlung(), vorher[fallNr]);
    }

    // What the row shows as the amount after the change is what the
    // computation deducts: 86 % of further old-age contributions (2018),
    // two thirds of further childcare costs; an expense row adds the change.
    void amountAfterTheChangeIsTheDeduction_data()
    {
        QTest::addColumn<int>("fallNr");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("change");
        QTest::addColumn<qint64>("moreCents");
        QTest::newRow("19 old-age contributions +1,000: 860 deducted")
            << 0 << "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen" << 1000.0 << qint64(86000);
        // Two thirds of 1,000 are 666.666…, and 66,666 cents are expected: the fraction of a cent
        // is dropped, where rounding would give 66,667.
        QTest::newRow("21 childcare +1,000: 666.66 deducted")
            << 2 << "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand" << 1000.0 << qint64(66666);
        QTest::newRow("22 donations +400: the donations")
            << 0 << "Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt" << 400.0 << qint64(40000);
    }
    void amountAfterTheChangeIsTheDeduction()
    {
        QFETCH(int, fallNr);
        QFETCH(QString, path);
        QFETCH(double, change);
        QFETCH(qint64, moreCents);
        const ProjektIndex slot = ProjektIndex::activeIndex();
        // Any number but 0 means the married sample here. A row with 1 would not get the retired
        // couple, unlike in the test above.
        QVERIFY(fallNr == 0 ? TaxSliderCase::bescheidMuster(slot) : TaxSliderCase::verheiratetMitKind(slot));
        KLT::TaxCategoryData data;
        data.setCategory(path, BESITZER_STPFL);
        SteuerSchieberKategorie* k = data.currentCategory();
        QVERIFY(k);
        data.valueChanged(change);
        // The difference is compared because the case may already have an amount in this row; neu
        // holds that amount plus the deductible part of the change.
        QCOMPARE(qRound64((k->neu - k->aktuell) * 100), moreCents);
        // The next change starts again from the case's amount.
        data.valueChanged(0);
        QCOMPARE(qRound64(k->neu * 100), qRound64(k->aktuell * 100));
    }

    // The mini-job row of the sample assessment: §35a(1) takes 20 % of
    // 289 € = 57.80 € off the income tax, 65.61 € with surcharge and church
    // tax, exactly what the household-services row gives.
    void miniJobsReduceTheIncomeTax()
    {
        TaxSliderCase::bescheidMuster(ProjektIndex::activeIndex());
        KLT::TaxCategoryData data;
        data.setCategory(QStringLiteral("Par35a.AufwendungenMiniJobsSumme"), BESITZER_STPFL);
        QVERIFY(data.currentCategory());
        // Read after setCategory, which provides the copy, and before valueChanged, which
        // recomputes it. Taken later, both sides of the subtraction below would be the same
        // figure.
        const EuroType vorher = data.taxObject()->euro(QStringLiteral("FestzusetzendeEinkommensteuer"));
        data.valueChanged(289);
        QCOMPARE(data.taxObject()->euro(QStringLiteral("Par35a.Ermaessigung")).cents(), qint64(5780));
        // The reduction is taken from the tax and not from the income, so the assessed tax falls
        // by the full 57.80.
        QCOMPARE(vorher.cents() - data.taxObject()->euro(QStringLiteral("FestzusetzendeEinkommensteuer")).cents(), qint64(5780));
        QCOMPARE(qRound64(result(data) * 100), qint64(6561));
        // Beyond 2,550 € of costs the reduction stays at 510 €.
        data.valueChanged(3000);
        // 3,000 replaces the 289. 20 % of it would be 600, but the cap is 510, which is 20 % of
        // the 2,550 the row carries as schwelle2.
        QCOMPARE(data.taxObject()->euro(QStringLiteral("Par35a.Ermaessigung")).cents(), qint64(51000));
        QCOMPARE(data.currentCategory()->schwelle2, 2550.0);
    }

    // A person the computation does not hold (the spouse's rows of a single
    // person's case) has no change that counts: the row says so.
    void rowsOfAPersonOutsideTheComputationHaveNoEffect()
    {
        TaxSliderCase::bescheidMuster(ProjektIndex::activeIndex());
        KLT::TaxCategoryData data;
        data.setCategory(QStringLiteral("Gewerbebetrieb[1].Einkuenfte"), BESITZER_EHEGATTE);
        QVERIFY(data.currentCategory());
        // Known as soon as the row is selected, before any amount is entered, so the hint can
        // appear at once.
        QVERIFY(data.currentCategory()->isOhneWirkung());
        QCOMPARE(data.currentHint(), QStringLiteral("Eine Änderung in dieser Steuerkategorie hätte keine Auswirkungen."));
        data.valueChanged(1000);
        // The amount is still accepted; it just leaves the result at exactly 0.
        QCOMPARE(result(data), 0.0);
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
        // Remembered before any what-if, because the claim is that the flag does not change,
        // whichever value it starts with.
        const bool sichern = fall->SichernNoetig();

        KLT::TaxCategoryData data;
        // Attached before setCategory, so the count of 2 further down covers the selection and the
        // first change together.
        QSignalSpy text(&data, &KLT::TaxCategoryData::textChanged);
        data.setCategory(QStringLiteral("NichtselbstaendigeArbeit[0].SummeWerbungskosten"), BESITZER_STPFL);
        SteuerSchieberKategorie* wk = data.currentCategory();
        QVERIFY(wk);
        // 1,411.90 is already above the lump sum of 1,000, so a further euro counts in full from
        // the start.
        QCOMPARE(wk->aktuell, 1411.90);
        QVERIFY(!wk->isOhneWirkung());
        QCOMPARE(data.currentHint(), QString());

        data.valueChanged(1000);
        // The amount after the change is 1,411.90 + 1,000; aktuell itself is not moved.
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
        // The case's own computation still has 0 in the change variable, so the 500 was written
        // into the copy and nowhere else.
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
        // Overwritten after setCategory, which would set the flags from the case. valueChanged
        // reads them at the time of the call, so one row can play all four kinds of slider.
        wk->flags = SteuerSchieberFlags(flags);
        data.valueChanged(1000);
        // The displayed amount goes up by 1,000 in all four rows; the sign differs just in what is
        // written for the computation.
        QCOMPARE(wk->neu, 2411.90);
        QCOMPARE(data.taxObject()->euro(QStringLiteral("NichtselbstaendigeArbeit[0].Werbungskosten.delta_Werbungskosten")),
                 EuroType::fromCents(cents));
    }

    // Work expenses below the lump sum: a change first fills the lump sum.
    void workExpensesBelowTheLumpSumFlags()
    {
        Steuer* fall = TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        // Both entries must be cleared before the data object takes its copy. Without the distance
        // and the work equipment the expenses fall from 1,411.90 to below the lump sum.
        TaxSliderCase::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Entfernungskm"), 0);
        TaxSliderCase::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), EuroType::fromCents(0));
        KLT::TaxCategoryData data;
        data.setCategory(QStringLiteral("NichtselbstaendigeArbeit[0].SummeWerbungskosten"), BESITZER_STPFL);
        SteuerSchieberKategorie* wk = data.currentCategory();
        QCOMPARE(wk->flags.getFlags(), 1u);
        // schwelle1 carries the lump sum. Extra expenses have an effect once the total passes it,
        // and the 500 below does not get that far.
        QCOMPARE(wk->schwelle1, 1000.0);
        data.valueChanged(500);  // within the lump sum: no effect on the result
        QCOMPARE(result(data), 0.0);
        QCOMPARE(wk->flags.getFlags(), 1u);  // the flags keep their first reading
    }
};

// The class is declared in a .cpp file, so the moc code has to be included after it; without that
// line the meta-object would be undefined and the test would not link.
QUON_TEST(TestSteuerSchieberKategorien)
#include "tst_steuerschieberkategorien.moc"
