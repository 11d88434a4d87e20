/*
 * Builds small tax cases in one project slot, computes them and compares the resulting variables
 * with amounts worked out by hand. A case is filled field by field through paths of record and
 * field, rechne() then runs the slot's computation, and the tests read the result by variable
 * name, mostly in cents. Larger groups of cases are tables of text: one column lists the fields to
 * enter, another the values expected, and a shared test body runs each row. As the slot is shared
 * state, a case must be filled before it is computed, and results of one case must be read before
 * the next one takes its place.
 */
#include <platform/casefile/casefile.h>
#include <platform/core/casefileformat.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The slot shared by the helpers and tests here. Cases are created in it, the computation is
// fetched for it, and cleanup() removes the cases after each test or row, so nothing entered for
// one row can reach the next.
const ProjektIndex kSlot(5);

// Writes one field of a case. The path is split at the backslashes into the record and the field,
// so "Aa_[M]\Aa0001_\aa1_PLZ" addresses the field aa1_PLZ in the record before it. A freshly made
// case has not been given these records yet, and the results of GetDB and getVar are used at once,
// which is why both are called with true as their last argument. Writing the same path twice
// leaves the later value, and the table rows rely on this to override defaults.
void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// The sample case: a married couple with one child, wages of both, wage tax
// withheld from the taxpayer's only.
Steuer* musterfall()
{
    // Several tests expect amounts worked out from exactly these inputs, for example -7,464.34 €
    // as the final result, so changing one value here means reworking them all. The postcode lies
    // in a 9 % state, but no religion is set, so no church tax arises. The fields with [M] belong
    // to the taxpayer and those with [F] to the spouse; the same split returns in the results as
    // index 0 and 1.
    Steuer* fall = kx_neuesProjekt(kSlot);
    fall->setSteuerjahr(2018);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("Erika"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("10115"));
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Vorname", QStringLiteral("Max"));
    setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(4235000));
    setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer", EuroType::fromCents(612344));
    setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Solidaritaetszuschlag", EuroType::fromCents(33678));
    setze(fall, "Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(2810000));
    setze(fall, "Ki_[M]\\Ki0000_\\Ki0001_{1}\\Vorname", QStringLiteral("Lina"));
    return fall;
}

// The smallest case that can be computed: single, tax year 2018, one wage in cents. No postcode
// and no religion are set; tests that need them add them afterwards. A wage of 0 is still written
// as a field, so that a test on pensions or other income starts from a case without wages worth
// taxing. Like musterfall() it makes a new case in the slot, and the caller goes on filling it
// through the returned pointer.
Steuer* ledig(qint64 bruttoCent)
{
    Steuer* fall = kx_neuesProjekt(kSlot);
    fall->setSteuerjahr(2018);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 0);
    setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(bruttoCent));
    return fall;
}

// Fields of a case as "path=value" pairs separated by ";": "E:" money in
// cents, "I:" a number, anything else text.
void setzeFelder(Steuer* fall, const QString& felder)
{
    // Empty parts are skipped, so a building block of a row may end in ";" and be joined to the
    // next without care for doubled or trailing separators. Pairs are written from left to right:
    // when a path occurs twice the later value stays, which lets a row change a default that an
    // earlier block has set.
    for (const QString& paar : felder.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString path = paar.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a text value may itself contain that character.
        const QString wert = paar.section(QLatin1Char('='), 1);
        // The prefix decides the type stored, and the computation depends on it: "E:3000000"
        // becomes 30,000.00 €, "I:2010" the number 2010, and "D:12.03.1949" a date. Without a
        // prefix the value stays text, as for a postcode, where a leading zero must survive. A
        // number that cannot be read turns into 0 without any message, so a typing error in a row
        // shows up as a wrong result only.
        if (wert.startsWith(QLatin1String("E:")))
            setze(fall, path, EuroType::fromCents(wert.mid(2).toLongLong()));
        else if (wert.startsWith(QLatin1String("I:")))
            setze(fall, path, wert.mid(2).toInt());
        else if (wert.startsWith(QLatin1String("D:")))
            setze(fall, path, zDate::fromString(wert.mid(2)));
        else
            setze(fall, path, wert);
    }
}

TSteuer* rechne();

// Forces a run: the slot is marked as needing computation before the result is asked for, so the
// outcome does not depend on whether the change of a field was noticed. Tests about exactly that
// noticing call SteuerBerechnung(true) themselves instead. The returned object stays with the
// slot's computation; no test deletes it, and a later run may hand out the same pointer with new
// values in it.
TSteuer* rechne()
{
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(kSlot);
    zs->setBerechnungNoetig(true);
    return zs->SteuerBerechnung(true);
}

// Each "name=value" of erwartet (";" between them) against the computation:
// money in cents, other values as numbers. A name "3:…" or "4:…" is read in
// the taxpayer's or the spouse's separate assessment.
void vergleiche(TSteuer* t, const QString& erwartet)
{
    // Checks run pair by pair and stop at the first mismatch. QVERIFY2 returns from this helper
    // alone, not from the test that called it: the failure is recorded, but the caller carries on
    // with its next statement. Empty parts are not skipped here, unlike in setzeFelder(), so an
    // expectation must not end in ";" or a variable with an empty name would be looked up.
    for (const QString& paar : erwartet.split(QLatin1Char(';'))) {
        QString name = paar.section(QLatin1Char('='), 0, 0);
        const qint64 soll = paar.section(QLatin1Char('='), 1).toLongLong();
        TSteuer* ziel = t;
        // A digit and a colon in front choose another result object from MultiSteuerPtr:
        // "4:Kinder.MonateBisTod" is looked up as "Kinder.MonateBisTod" in entry 4. The entry is
        // checked first, because it is null when the case has no separate assessments, as for a
        // single person. Names without the prefix are read in the main result.
        if (name.size() > 2 && name.at(1) == QLatin1Char(':')) {
            ziel = t->MultiSteuerPtr[name.at(0).digitValue()];
            QVERIFY2(ziel, qPrintable(name));
            name = name.mid(2);
        }
        const Variable* v = ziel->getVar(name);
        QVERIFY2(v, qPrintable(name));
        // Money is compared in whole cents and not as a floating-point number, so an error of one
        // cent cannot hide. All other types are read as a whole number, which fits counts,
        // percentages and yes/no flags. The expected side is therefore always written as an
        // integer: 549.75 € is 54975, a share of 68 % is 68.
        const qint64 ist = v->value().getTyp() == DatenTyp::EURO_TYPE ? v->toEuro().cents() : qint64(v->toInt());
        QVERIFY2(ist == soll, qPrintable(QStringLiteral("%1: %2, expected %3").arg(name).arg(ist).arg(soll)));
    }
}

// A case from the fields of the current test row ("felder"), computed and
// compared with "erwartet"; every field must be used.
void fallAusFeldern()
{
    // QFETCH looks up the row that is running, so it works in a helper as well as in the test
    // slot, provided the row's table has both columns under these names. The order below matters:
    // ledig(0) and the Berlin postcode set the defaults, and the row's own fields come last and
    // may replace them, such as the wage of 0, the family status or the postcode for a state with
    // 8 % church tax.
    QFETCH(QString, felder);
    QFETCH(QString, erwartet);
    Steuer* fall = ledig(0);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("10115"));
    setzeFelder(fall, felder);
    TSteuer* t = rechne();
    QVERIFY(t);
    vergleiche(t, erwartet);
    QVERIFY(t->nichtBeruecksichtigt().isEmpty());
}

// Shortens reading a money variable in cents. The name is taken as Latin-1 and may be a path with
// dots and an index, such as "Kapitalertraege[1].Einkuenfte".
qint64 ct(TSteuer* t, const char* name)
{
    return t->euro(QString::fromLatin1(name)).cents();
}

} // namespace

class TestTSteuer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test and also around each row of a
    // table. A row therefore starts with the computation installed and no case left over from the
    // row before, even when that one failed halfway.
    void init() { ZeigeSteuer::install(); }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void emptySlotHasNoComputation()
    {
        // The slot is emptied explicitly, and its computation object must still be there. Asking
        // it for a result gives a null pointer, not an empty result, so code that calls
        // SteuerBerechnung() has to check the pointer before reading amounts from it.
        DeleteSteuerPtr(true, kSlot);
        QVERIFY(kSlot.getSteuerberechnungPtr());
        QVERIFY(!kSlot.getSteuerberechnungPtr()->SteuerBerechnung(true));
    }

    // Worked out by hand in docs/taxcalc.md.
    void sampleCaseJoint()
    {
        musterfall();
        TSteuer* t = rechne();
        QVERIFY(t);
        QVERIFY(t->Grunddaten().getBesondereVeranlagungMoeglich());
        QCOMPARE(t->Grunddaten().getVeranlagungsart(), 2);
        // The chain of amounts: wages of 42,350 and 28,100 less 1,000 each give 68,450. Less 2 ×
        // 36 for special expenses that is 68,378, and less the child allowances of 7,428 it is
        // 60,950, on which the joint tariff gives 10,992. Each line checks one link, so the first
        // failing line tells which step has changed.
        QCOMPARE(ct(t, "GesamtbetragDerEinkuenfte"), qint64(6845000));
        QCOMPARE(ct(t, "Einkommen"), qint64(6837800));
        QCOMPARE(ct(t, "ZuVersteuerndesEinkommen"), qint64(6095000));
        QCOMPARE(ct(t, "TariflicheEinkommensteuer"), qint64(1099200));
        // Taking the child allowances means that the child benefit is added back: 10,992 + 2,328 =
        // 13,320. The surcharge is worked out before that addition, as 5.5 % of 10,992 = 604.56.
        QCOMPARE(ct(t, "FestzusetzendeEinkommensteuer"), qint64(1332000));
        QCOMPARE(ct(t, "Solidaritaetszuschlag"), qint64(60456));
        // Negative means money to pay: withheld were 6,123.44 + 336.78 = 6,460.22, due are 13,320
        // + 604.56 = 13,924.56, and the difference is -7,464.34. The getter in the next line gives
        // the same amount as a double in euros, while the variable is read in cents.
        QCOMPARE(ct(t, "ZahlungErstattungAbschlusszahlung"), qint64(-746434));
        QCOMPARE(t->ZahlungErstattungAbschlusszahlung(), -7464.34);
        QCOMPARE(t->getKirchensteuerKennzeichen(), 0);
        // For this couple entries 0, 3 and 4 are filled and 1 and 2 stay null. Entry 0 carries the
        // same result as the main object; 3 and 4 hold the separate assessments of the taxpayer
        // and the spouse. Code that walks through MultiSteuerPtr must expect null entries.
        QVERIFY(t->MultiSteuerPtr[0]);
        QVERIFY(!t->MultiSteuerPtr[1]);
        QVERIFY(!t->MultiSteuerPtr[2]);
        QVERIFY(t->MultiSteuerPtr[3]);
        QVERIFY(t->MultiSteuerPtr[4]);
        QCOMPARE(t->MultiSteuerPtr[0]->ZahlungErstattungAbschlusszahlung(), t->ZahlungErstattungAbschlusszahlung());
        // Separately the spouse has only his own wages and no tax withheld.
        QCOMPARE(ct(t->MultiSteuerPtr[4], "NichtselbstaendigeArbeit[0].Einkuenfte"), qint64(0));
        // The index still names the person in a separate assessment: the spouse's wages stay under
        // [1], 28,100 - 1,000 = 27,100, and [0] is zero instead of the spouse moving up.
        QCOMPARE(ct(t->MultiSteuerPtr[4], "NichtselbstaendigeArbeit[1].Einkuenfte"), qint64(2710000));
        QVERIFY(t->naechstesJahr());
        QCOMPARE(t->naechstesJahr()->Grunddaten().getJahr(), 2019);
    }

    void recomputesOnlyWhenChangedAndMovesByHandAmount()
    {
        Steuer* fall = musterfall();
        ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(kSlot);
        TSteuer* t = rechne();
        // berechnungen() counts the runs, and the difference to this starting value tells whether
        // a call did any work. The first call below has nothing new to compute and must return the
        // same pointer with the count unchanged. After the change of the wage, the call must run
        // exactly once more, although nobody marks the slot as needing computation:
        // SteuerBerechnung(true) has to notice the changed input itself, which is why rechne() is
        // not used for these two calls.
        const int runs = zs->berechnungen();
        QCOMPARE(zs->SteuerBerechnung(true), t);
        QCOMPARE(zs->berechnungen(), runs);
        const double vorher = t->ZahlungErstattungAbschlusszahlung();
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(4335000));
        t = zs->SteuerBerechnung(true);
        QCOMPARE(zs->berechnungen(), runs + 1);
        QCOMPARE(t->ZahlungErstattungAbschlusszahlung(), -7793.50);
        // 1,000 € more wages cost 329.16 €: 312 € of income tax and 5.5 % of that, 17.16 €, as
        // surcharge. The earlier result was saved in a plain number beforehand, since the same
        // result object may carry the new values by now.
        QCOMPARE(t->ZahlungErstattungAbschlusszahlung() - vorher, -329.16);
    }

    void sheetOfComputationView()
    {
        // The rent is entered in a field that the computation does not take into account. The
        // final amount therefore stays at that of the plain sample case, and the field has to turn
        // up in the sheet's list of what was left aside.
        Steuer* fall = musterfall();
        setze(fall, "Vm_[M]\\Vm0001_\\Mieteinnahmen", EuroType::fromCents(120000));
        // Filling in the case counts as a change to be saved, so the mark is cleared before the
        // computation. Only then can the check further down show that writing the result sheet
        // into the case does not by itself ask the user to save.
        fall->ClearSichernNoetig();
        rechne();
        DatenBase* blatt = fall->GetDB(kx_steuerberechnungBlattPfad());
        QVERIFY(blatt);
        QCOMPARE(blatt->getVar("ZahlungErstattungAbschlusszahlung")->toEuro().cents(), qint64(-746434));
        // Without the form set's titles (the program gives them at start-up):
        // the data path and the value.
        QCOMPARE(blatt->getVar("NichtBeruecksichtigt")->toQString(),
                 QStringLiteral("Vm_[M]\\Vm0001_\\Mieteinnahmen: 1200,00 – Diese Angabe berechnet das Programm nicht."));
        QVERIFY(!fall->SichernNoetig());

        // The sheet is computed, never saved: the written case has no trace of it.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("mit-blatt.quon"));
        QCOMPARE(CaseFile::writeCase(file, *fall, FilePropertiesDict()), DB_ERROR(0));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Both searches belong together. The sheet's name must be missing from the raw bytes, but
        // that alone would also hold if the file were empty or its text could not be searched.
        // Finding "Mieteinnahmen" shows that entered fields are readable in it, which gives the
        // first check its meaning. Reading the case back then confirms that no sheet appears after
        // loading either.
        QVERIFY(!bytes.contains("Stb2553_"));
        QVERIFY(bytes.contains("Mieteinnahmen"));
        CaseFile::LoadResult back = CaseFile::readCase(file);
        QVERIFY(CaseFile::isSuccess(back.error) && back.steuer);
        QVERIFY(!back.steuer->GetDB(kx_steuerberechnungBlattPfad()));
    }

    // Another case opened in the slot with the same inputs gets its own
    // sheet: the computation runs again for it.
    void newCaseWithSameInputsGetsItsSheet()
    {
        musterfall();
        rechne();
        DeleteSteuerPtr(true, kSlot);
        Steuer* zweiter = musterfall();
        ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(kSlot);
        // Called without marking the slot first. The inputs equal those of the deleted case, so
        // comparing inputs alone would find nothing to do, and the new case would be left without
        // a sheet. The check on the sheet in the new case below fails if the earlier result is
        // simply reused.
        QVERIFY(zs->SteuerBerechnung(true));
        DatenBase* blatt = zweiter->GetDB(kx_steuerberechnungBlattPfad());
        QVERIFY(blatt);
        QCOMPARE(blatt->getVar("ZahlungErstattungAbschlusszahlung")->toEuro().cents(), qint64(-746434));
    }

    void werbungskosten_data()
    {
        QTest::addColumn<qint64>("brutto");
        QTest::addColumn<qint64>("arbeitsmittel");
        QTest::addColumn<qint64>("abzug");
        QTest::addColumn<qint64>("einkuenfte");
        // The larger of the actual expenses and the lump sum of 1,000 € is deducted: 600 € of
        // expenses leave 19,000 of 20,000, and 1,500 € leave 18,500. The last row shows the limit
        // of the lump sum: with wages of 500 € it shrinks to 500 €, so that it cannot turn small
        // wages into a loss.
        QTest::newRow("below the lump sum") << qint64(2000000) << qint64(60000) << qint64(100000) << qint64(1900000);
        QTest::newRow("above the lump sum") << qint64(2000000) << qint64(150000) << qint64(150000) << qint64(1850000);
        QTest::newRow("lump sum not beyond the wages") << qint64(50000) << qint64(0) << qint64(50000) << qint64(0);
    }
    void werbungskosten()
    {
        QFETCH(qint64, brutto);
        QFETCH(qint64, arbeitsmittel);
        QFETCH(qint64, abzug);
        QFETCH(qint64, einkuenfte);
        Steuer* fall = ledig(brutto);
        setze(fall, "Wk_[M]\\Wk0001_\\Arbeitsmittel", EuroType::fromCents(arbeitsmittel));
        TSteuer* t = rechne();
        QCOMPARE(ct(t, "NichtselbstaendigeArbeit[0].Werbungskosten.Abzug"), abzug);
        QCOMPARE(ct(t, "NichtselbstaendigeArbeit[0].Einkuenfte"), einkuenfte);
        // A single person has no choice between joint and separate assessment, so the first entry
        // stays null.
        QVERIFY(!t->MultiSteuerPtr[0]);
    }

    void commuting()
    {
        Steuer* fall = ledig(3000000);
        setze(fall, "Wk_[M]\\Wk0001_\\Entfernungskm", 20);
        setze(fall, "Wk_[M]\\Wk0001_\\Arbeitstage", 220);
        // 20 km × 0.30 € × 220 days = 1,320 €. The distance counts one way, and the amount was
        // chosen above the lump sum of 1,000 €, which would otherwise hide it.
        QCOMPARE(ct(rechne(), "NichtselbstaendigeArbeit[0].Werbungskosten.Abzug"), qint64(132000));
    }

    // §33(3) in steps: 5 % of 15,340, 6 % up to 51,130, 7 % above.
    void reasonableBurdenInSteps()
    {
        Steuer* fall = ledig(6100000);
        setze(fall, "Ab_[M]\\Ab0001_\\Aufwendungen", EuroType::fromCents(500000));
        TSteuer* t = rechne();
        // Each rate applies to its own slice of the 60,000 €: 5 % of 15,340 is 767.00, 6 % of the
        // next 35,790 is 2,147.40, and 7 % of the last 8,870 is 620.90, together 3,535.30. Of the
        // 5,000 € spent, 1,464.70 € remain to be deducted. Applying 7 % to the whole income would
        // give 4,200 € and leave just 800 €.
        QCOMPARE(ct(t, "GesamtbetragDerEinkuenfte"), qint64(6000000));
        QCOMPARE(ct(t, "AussergewoehnlicheBelastungen.Aktuell.ZumutbareBelastung"), qint64(353530));
        QCOMPARE(ct(t, "AussergewoehnlicheBelastungen.Aktuell.Abzug"), qint64(146470));
    }

    void reductions_data()
    {
        QTest::addColumn<qint64>("handwerker");
        QTest::addColumn<qint64>("ermaessigung");
        // 20 % of the labour cost is taken off, up to 1,200 €: 1,000 € give 200 €, 6,000 € reach
        // the limit, and 9,000 € give no more. The row exactly at the limit and the one beyond it
        // must agree. The test body checks that the amount reduces the tax itself and not the
        // taxable income.
        QTest::newRow("20 %") << qint64(100000) << qint64(20000);
        QTest::newRow("limit reached at 6,000") << qint64(600000) << qint64(120000);
        QTest::newRow("beyond the limit") << qint64(900000) << qint64(120000);
    }
    void reductions()
    {
        QFETCH(qint64, handwerker);
        QFETCH(qint64, ermaessigung);
        Steuer* fall = ledig(5000000);
        setze(fall, "Hh_[M]\\Hh0001_\\Handwerkerleistungen", EuroType::fromCents(handwerker));
        TSteuer* t = rechne();
        QCOMPARE(ct(t, "Par35a.Ermaessigung"), ermaessigung);
        QCOMPARE(ct(t, "FestzusetzendeEinkommensteuer"), ct(t, "TariflicheEinkommensteuer") - ermaessigung);
    }

    void churchTaxOfMember_data()
    {
        QTest::addColumn<QString>("plz");
        QTest::addColumn<int>("satz");
        QTest::newRow("Berlin 9 %") << "10115" << 9;
        QTest::newRow("Munich 8 %") << "80331" << 8;
    }
    void churchTaxOfMember()
    {
        QFETCH(QString, plz);
        QFETCH(int, satz);
        Steuer* fall = ledig(5000000);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Religion", QStringLiteral("rk"));
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", plz);
        TSteuer* t = rechne();
        QCOMPARE(t->getKirchensteuerKennzeichen(), 1);
        // Both sides are whole cents, and the integer division cuts off what lies below one cent.
        // This matches the way church tax is cut in Tarif, so the comparison can be exact.
        // Rounding here would differ in some cases by a cent.
        QCOMPARE(ct(t, "Kirchensteuer"), ct(t, "BemessungsgrundlageZuschlagsteuern") * satz / 100);
        const auto teile = t->getTeilbetraege();
        // The two partial amounts cover the result without church tax. Nothing was withheld for
        // church tax here, so the final amount already contains it as a debt; adding it back
        // leaves the sum of the two parts. They are doubles in euros, so the sum is rounded to
        // cents before the comparison.
        QCOMPARE(qRound64((teile.first + teile.second) * 100), ct(t, "ZahlungErstattungAbschlusszahlung") + ct(t, "Kirchensteuer"));
    }

    void copySharesNothing()
    {
        musterfall();
        TSteuer* t = rechne();
        TSteuer copy;
        // The flag is set on the target before the assignment and decides whether the separate
        // assessments are copied along. With it, entry 3 is filled but must point to an object of
        // its own. The second copy further down is made without the flag, and there the entries
        // stay null. Setting it after the assignment would come too late for this copy.
        copy.SetCopyMitMannFrauPtr(true);
        copy = *t;
        copy.SetCopyMitMannFrauPtr(false);
        QVERIFY(copy.MultiSteuerPtr[3]);
        QVERIFY(copy.MultiSteuerPtr[3] != t->MultiSteuerPtr[3]);
        // Adds 1,000 € to the wages as a change inside the result and not in the case. The copy,
        // recomputed alone, gives -7,793.50, the same as when the case itself has 1,000 € more
        // wages. The original must keep -7,464.34; if the two shared variables, it would move
        // along.
        copy.getVar("Lohnsteuerkarte[0].delta_Bruttolohn")->setValue(EuroType::fromCents(100000));
        copy.Steuerberechnung();
        QCOMPARE(copy.ZahlungErstattungAbschlusszahlung(), -7793.50);
        QCOMPARE(t->ZahlungErstattungAbschlusszahlung(), -7464.34);
        TSteuer plain;
        plain = *t;
        QVERIFY(!plain.MultiSteuerPtr[0]);
        // Shows which spellings of a name are understood: the index stands in brackets, and ".0."
        // finds nothing and gives null. A backslash may stand in place of the dot between the
        // parts.
        QVERIFY(plain.getVar("Lohnsteuerkarte.0.delta_Bruttolohn") == nullptr);
        QVERIFY(plain.getVar("NichtselbstaendigeArbeit[0]\\Bruttoarbeitslohn"));
    }

    void rememberedIsDeepCopy()
    {
        Steuer* fall = musterfall();
        // Remembering works without a computation run by the test beforehand: the call itself must
        // leave a result of the present inputs. The wage is changed and computed afterwards, and
        // the remembered result has to keep the earlier -7,464.34. After it is dropped, the getter
        // gives null, so callers must check for that.
        QVERIFY(kx_merkeSteuerberechnung(kSlot));
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(4335000));
        rechne();
        QCOMPARE(kx_getGemerkteSteuerberechnung(kSlot)->ZahlungErstattungAbschlusszahlung(), -7464.34);
        kx_verwerfeGemerkteSteuerberechnung(kSlot);
        QVERIFY(!kx_getGemerkteSteuerberechnung(kSlot));
    }

    void xmlRoundTripIsDeterministic()
    {
        musterfall();
        TSteuer* t = rechne();
        // Writing twice must give the same text down to the last character. If the order of the
        // variables could vary between calls, neither comparing texts nor the round trip below
        // could be relied on. Reading the text into an empty object and writing it again must also
        // reproduce it, so no variable or type gets lost on the way.
        const QString xml = t->writeDOMTree();
        QCOMPARE(t->writeDOMTree(), xml);
        TSteuer read;
        QString info;
        QVERIFY(read.importXMLData(TSteuer::XmlQuon, xml, &info));
        QVERIFY(info.contains("Steuervariablen gelesen"));
        QCOMPARE(read.writeDOMTree(), xml);
        QVERIFY(t->compareDOMTree(xml));
        // One variable is changed in the object that was read, which leaves the original
        // untouched. The comparison must then fail and name that variable in the first difference,
        // so that a user of the list can find the cause without comparing the texts.
        read.getVar("ZahlungErstattungAbschlusszahlung")->setValue(EuroType::fromCents(1));
        QStringList diffs;
        QVERIFY(!t->compareDOMTree(read.writeDOMTree(), &diffs));
        QVERIFY(!diffs.isEmpty());
        QVERIFY(diffs.first().contains("ZahlungErstattungAbschlusszahlung"));
    }

    void importRejectsForeignXml_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // Each row fails for another reason: text that is no XML, a wrong root element, and a
        // money value that is no number inside an otherwise acceptable document. The last row has
        // an acceptable document too, but asks for another kind, which is refused whatever the
        // text contains.
        QTest::newRow("not xml") << 0 << "<tsteuer";
        QTest::newRow("other root") << 0 << "<fall/>";
        QTest::newRow("bad value") << 0 << "<tsteuer format=\"1\"><v n=\"x\" w=\"E:abc\"/></tsteuer>";
        QTest::newRow("estimator kind") << 1 << "<tsteuer format=\"1\"/>";
    }
    void importRejectsForeignXml()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        TSteuer t;
        // A variable set beforehand serves as a marker. If the import cleared the object before
        // finding the error, the marker would be gone. A refused import must therefore leave the
        // old content in place and must put a message for the user into info.
        t.setWert("bleibt", 1);
        QString info;
        QVERIFY(!t.importXMLData(kind, text, &info));
        QVERIFY(!info.isEmpty());
        QVERIFY(t.getVar("bleibt"));
    }

    void thresholds_data()
    {
        QTest::addColumn<qint64>("brutto");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("flags");
        QTest::addColumn<double>("schwelle");
        // The expected flags are single bits that can be combined: 18 in the row for craftsmen
        // without income tax is 2 + 16. Wages of 8,000 € less 1,000 € lie below the basic
        // allowance of 9,000 € for 2018, so a further deduction saves no tax, which is what 16
        // stands for in these rows. For wages themselves the result is 0 in both cases, since more
        // wages can still lead to tax.
        QTest::newRow("work expenses at the lump sum") << qint64(5000000) << 1 << 1 << 1000.0;
        QTest::newRow("craftsmen at 6,000") << qint64(5000000) << 51 << 2 << 6000.0;
        QTest::newRow("wages have none") << qint64(5000000) << 0 << 0 << 0.0;
        QTest::newRow("deduction without income tax") << qint64(800000) << 9 << 16 << 0.0;
        QTest::newRow("craftsmen without income tax") << qint64(800000) << 51 << 18 << 6000.0;
        QTest::newRow("wages without income tax") << qint64(800000) << 0 << 0 << 0.0;
    }
    void thresholds()
    {
        QFETCH(qint64, brutto);
        QFETCH(int, code);
        QFETCH(int, flags);
        QFETCH(double, schwelle);
        ledig(brutto);
        // Started at -1, a value that no row expects. The rows with a threshold of 0 thus also
        // prove that both variables are written, even when there is no threshold to report. The
        // flags are compared first because that call fills s1 and s2.
        double s1 = -1, s2 = -1;
        QCOMPARE(rechne()->get_delta_Schwellwert(code, 0, s1, s2), flags);
        QCOMPARE(s2, schwelle);
        QCOMPARE(s1, schwelle);
    }

    // The what-if thresholds of the other incomes (2018): income from
    // occasional services is not taxed when it is less than 256 € in the
    // year (§22 Nr. 3 Satz 2 EStG), gains of private sales not when they are
    // less than 600 € (§23 Abs. 3 Satz 5 EStG in the version up to 2023).
    // Both are exemption limits: at the limit the whole amount is taxed, so
    // the slider's first threshold is the way still to go up to the limit
    // (none once it is reached), the second the limit itself.
    void whatIfThresholdsOfOtherIncomes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("eingabe");  // the case's services (cents)
        QTest::addColumn<qint64>("delta");    // the slider's change (cents)
        QTest::addColumn<double>("bisGrenze");
        QTest::addColumn<double>("grenze");
        QTest::addColumn<qint64>("zuBesteuern");
        // The service amount from the case and the change of the slider are added before they are
        // held against the limit: 200 € and 56 € reach 256 €, so nothing is left to go and the
        // full 256 € are taxed. With 300 € less 50 € the sum falls to 250 €, 6 € remain up to the
        // limit, and the whole amount becomes tax-free. The rows one cent below the limit guard
        // against rounding to whole euros.
        QTest::newRow("§22 Nr. 3: none") << 3 << qint64(0) << qint64(0) << 256.0 << 256.0 << qint64(0);
        QTest::newRow("§22 Nr. 3: 100.50 €") << 3 << qint64(10050) << qint64(0) << 155.5 << 256.0 << qint64(0);
        QTest::newRow("§22 Nr. 3: 255.99 €") << 3 << qint64(25599) << qint64(0) << 0.01 << 256.0 << qint64(0);
        QTest::newRow("§22 Nr. 3: 256 €, all taxed") << 3 << qint64(25600) << qint64(0) << 0.0 << 256.0 << qint64(25600);
        QTest::newRow("§22 Nr. 3: 200 € and 56 € more") << 3 << qint64(20000) << qint64(5600) << 0.0 << 256.0 << qint64(25600);
        QTest::newRow("§22 Nr. 3: 300 € and 50 € less") << 3 << qint64(30000) << qint64(-5000) << 6.0 << 256.0 << qint64(0);
        QTest::newRow("§23: none") << 4 << qint64(0) << qint64(0) << 600.0 << 600.0 << qint64(0);
        QTest::newRow("§23: 599.99 €") << 4 << qint64(0) << qint64(59999) << 0.01 << 600.0 << qint64(0);
        QTest::newRow("§23: 600 €, all taxed") << 4 << qint64(0) << qint64(60000) << 0.0 << 600.0 << qint64(60000);
        QTest::newRow("§23: 450 €") << 4 << qint64(0) << qint64(45000) << 150.0 << 600.0 << qint64(0);
    }
    void whatIfThresholdsOfOtherIncomes()
    {
        QFETCH(int, code);
        QFETCH(qint64, eingabe);
        QFETCH(qint64, delta);
        QFETCH(double, bisGrenze);
        QFETCH(double, grenze);
        QFETCH(qint64, zuBesteuern);
        Steuer* fall = ledig(3000000);
        // With 0 the field is left out altogether, so these rows cover a case in which nothing was
        // entered, and not an entered zero.
        if (eingabe != 0)
            setze(fall, "SO_[M]\\Sos0002_\\Leistungen", EuroType::fromCents(eingabe));
        TSteuer* t = rechne();
        const QString art = code == 3 ? QStringLiteral("Leistungen") : QStringLiteral("Veraeusserungsgeschaefte");
        // The change is a variable of the result, not a field of the case. It must be set after
        // rechne(), which builds the result from the case, and then the result object alone is
        // recomputed. Going through the slot again would start from the case, which knows nothing
        // of the slider.
        Variable* change = t->getVar(QStringLiteral("SonstigeEinkuenfte[0].%1.delta_ZuBesteuern").arg(art));
        QVERIFY(change);
        change->setValue(EuroType::fromCents(delta));
        t->Steuerberechnung();
        double s1 = -1, s2 = -1;
        QCOMPARE(t->get_delta_Schwellwert(code, 0, s1, s2), 1);
        // Differences such as 256 - 255.99 are not exact as doubles, so both sides are rounded to
        // whole cents before they are compared.
        QCOMPARE(qRound64(s1 * 100), qRound64(bisGrenze * 100));
        QCOMPARE(qRound64(s2 * 100), qRound64(grenze * 100));
        QCOMPARE(ct(t, qPrintable(QStringLiteral("SonstigeEinkuenfte[0].%1.ZuBesteuern").arg(art))), zuBesteuern);
        // Takes the slider back to zero, so the result does not keep an assumed amount that the
        // case does not contain.
        change->setValue(EuroType::fromCents(0));
    }

    // Hand-worked cases of docs/taxcalc.md ("Worked by hand: incomes and
    // deductions"); single, Berlin, 2018 unless a row says otherwise.
    void handWorkedCases_data()
    {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        // The wage blocks end in ";" so that a row can append further fields directly. Wages of
        // 30,000 € leave 28,964 € of taxable income, after 1,000 € for work expenses and 36 € for
        // special expenses, and a tax of 5,029 €. The rows built on this block come back to that
        // figure.
        const QString lohn30 = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:3000000;");
        const QString lohn40 = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:4000000;");
        // Capital income stays outside the tariff: 3,000 - 801 = 2,199, of which 25 % are 549.75.
        // The tariff tax of 5,029 € is unchanged, and both together make 5,578.75 €. The total of
        // the incomes remains at 29,000 €, which shows that the capital income is not counted
        // there as well.
        QTest::newRow("capital income, flat tax")
            << lohn30 + "Kap_[M]\\Kap0001_\\Kapitalertraege=E:300000;Kap_[M]\\Kap0001_\\Kapitalertragsteuer=E:54975"
            << "Kapitalertraege[0].SparerPauschbetrag=80100;Kapitalertraege[0].Einkuenfte=219900;"
               "Par32d.Einkommensteuer=54975;TariflicheEinkommensteuer=502900;"
               "FestzusetzendeEinkommensteuer=557875;Solidaritaetszuschlag=30683;"
               "Anrechnung.Kapitalertragsteuer=54975;GesamtbetragDerEinkuenfte=2900000";
        // Church tax lowers the flat tax itself, so the rate is not simply 25 %: 9,199 / 4.09 =
        // 2,249.14, of which 9 % are 202.42. Together with 9 % of the tariff tax of 5,029 €,
        // 452.61, this makes 655.03.
        QTest::newRow("flat tax reduced by church tax 9 %")
            << lohn30 + "Aa_[M]\\Aa0001_\\aa1_Religion=ev;Kap_[M]\\Kap0001_\\Kapitalertraege=E:1000000"
            << "Par32d.Einkommensteuer=224914;KIStLautTabelleNachPar32d=20242;KIStLautTabelle=45261;"
               "Kirchensteuer=65503";
        // The tariff is better here: 11,199 € of capital income less 36 € is taxed with 349 €,
        // against 2,799.75 € at the flat rate. The next row has the same income without the
        // request and must keep the flat tax, so the program does not switch on its own.
        QTest::newRow("Guenstigerpruefung chooses the tariff")
            << "Kap_[M]\\Kap0001_\\Kapitalertraege=E:1200000;Kap_[M]\\Kap0001_\\Guenstigerpruefung=I:1"
            << "Kapitalertraege.ImTarif=1;Par32d.Einkommensteuer=0;GesamtbetragDerEinkuenfte=1119900;"
               "TariflicheEinkommensteuer=34900;FestzusetzendeEinkommensteuer=34900";
        QTest::newRow("not asked: the flat tax stays")
            << "Kap_[M]\\Kap0001_\\Kapitalertraege=E:1200000"
            << "Kapitalertraege.ImTarif=0;Par32d.Einkommensteuer=279975;GesamtbetragDerEinkuenfte=0;"
               "TariflicheEinkommensteuer=0;FestzusetzendeEinkommensteuer=279975";
        // A start in 2010 makes 60 % taxable: 10,800 of 18,000. Less the lump sum of 102 € and the
        // 36 € for special expenses, 10,662 € remain to be taxed.
        QTest::newRow("pension begun 2010: 60 % taxed")
            << "R_[M]\\R0001_\\Rentenbetrag=E:1800000;R_[M]\\R0001_\\Rentenbeginn=I:2010"
            << "SonstigeEinkuenfte[0].Renten.SteuerpflichtigerTeil=1080000;"
               "SonstigeEinkuenfte[0].Renten.Werbungskosten=10200;SonstigeEinkuenfte[0].Renten.Einkuenfte=1069800;"
               "TariflicheEinkommensteuer=26000";
        // Both shares of the pension insurance count, and the employer's part is then taken off in
        // full: 7,440 × 86 % = 6,398.40, less 3,720 = 2,678.40. The health insurance of 3,000 €
        // alone is above 1,900 €, so the 500 € of other insurance have no effect. With 36 € the
        // sum is 5,714.40.
        QTest::newRow("old-age provision 86 % less employer's share")
            << lohn40 + "Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAN=E:372000;"
                        "Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAG=E:372000;"
                        "So_[M]\\So0001_\\Krankenversicherung=E:300000;So_[M]\\So0001_\\WeitereVersicherungen=E:50000"
            << "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen=267840;"
               "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=300000;Sonderausgaben.Summe=571440";
        QTest::newRow("other insurance within 1,900")
            << lohn40 + "So_[M]\\So0001_\\Krankenversicherung=E:120000;So_[M]\\So0001_\\WeitereVersicherungen=E:100000"
            << "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=190000";
        // Of 2,000 € the first 1,650 € reduce the tax by half, 825 €, and the remaining 350 €
        // reduce the income. As they exceed the lump sum of 36 €, the sum of special expenses is
        // 350 € and not 386 €.
        QTest::newRow("party donations: 34g, the rest 10b(2)")
            << lohn40 + "So_[M]\\So0001_\\Parteispenden=E:200000"
            << "Par34g.Ermaessigung=82500;Sonderausgaben.Aktuell.Spenden.ParteiAbzug=35000;Sonderausgaben.Summe=35000";
        QTest::newRow("mini jobs: 20 % up to 510")
            << lohn40 + "Hh_[M]\\Hh0001_\\MiniJobs=E:300000"
            << "Par35a.Ermaessigung=51000";
        QTest::newRow("donations capped at 20 %")
            << "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:1100000;So_[M]\\So0001_\\Spenden=E:300000"
            << "GesamtbetragDerEinkuenfte=1000000;Sonderausgaben.Aktuell.Spenden.Abzug=200000;Sonderausgaben.Summe=200000";
        // Nothing is withheld from the pension, so the whole tax of 2,698 € is the base for the
        // next year: 674.50 € a quarter. The surcharge of 148.39 € does not divide evenly: 37.0975
        // is cut to 37.09.
        QTest::newRow("prepayments of a pensioner")
            << "R_[M]\\R0001_\\Rentenbetrag=E:3000000;R_[M]\\R0001_\\Rentenbeginn=I:2015"
            << "FestzusetzendeEinkommensteuer=269800;Solidaritaetszuschlag=14839;"
               "EStVorausberechnung.Quartal1VorauszahlungESt=67450;EStVorausberechnung.Quartal4VorauszahlungESt=67450;"
               "EStVorausberechnung.Quartal2VorauszahlungSolz=3709;EStVorausberechnung.Quartal3VorauszahlungKiSt=0;"
               "EStVorausberechnung.BemessungsgrundlageVorauszahlungESt=269800;"
               "EStVorausberechnung.BemessungsgrundlageVorauszahlungSolz=14839";
        QTest::newRow("prepayments with church tax 8 %")
            << "R_[M]\\R0001_\\Rentenbetrag=E:3000000;R_[M]\\R0001_\\Rentenbeginn=I:2015;"
               "Aa_[M]\\Aa0001_\\aa1_Religion=rk;Aa_[M]\\Aa0001_\\aa1_PLZ=80331"
            << "Kirchensteuer=21584;EStVorausberechnung.Quartal1VorauszahlungKiSt=5396;"
               "EStVorausberechnung.BemessungsgrundlageVorauszahlungKiSt=21584";
        // The tax is still 2,698 €, but 2,300 € were withheld. The remaining 398 € for the year
        // lie below 400 €, so no prepayment is set, and the base itself is reported as 0 too, not
        // as 398 €.
        QTest::newRow("no prepayment under 400 a year")
            << "R_[M]\\R0001_\\Rentenbetrag=E:3000000;R_[M]\\R0001_\\Rentenbeginn=I:2015;"
               "Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer=E:230000"
            << "EStVorausberechnung.Quartal1VorauszahlungESt=0;EStVorausberechnung.Quartal1VorauszahlungSolz=0;"
               "EStVorausberechnung.BemessungsgrundlageVorauszahlungESt=0";
    }
    void handWorkedCases() { fallAusFeldern(); }

    // Hand-worked cases of docs/taxcalc.md ("Worked by hand: further work
    // expenses and provident expenses"); single, Berlin, 2018.
    void furtherWorkExpensesAndInsurance_data()
    {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        const QString lohn30 = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:3000000;");
        // The block for these rows: pension insurance worth 2,678.40 € of deduction, as 86 % of
        // 7,440 less the employer's 3,720, and 1,200 € of health insurance. With the 36 € lump sum
        // this makes the 3,914.40 € of the row without any insurance record, and the following
        // rows differ from it just by what they add.
        const QString rv = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:4000000;"
                                          "Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAN=E:372000;"
                                          "Ad_[M]\\Sts0000_\\Sts0003_\\RentenversicherungAG=E:372000;"
                                          "So_[M]\\So0001_\\Krankenversicherung=E:120000;");
        const QString vs = QStringLiteral("Vs_[M]\\Vs0001_\\");
        // Three kinds of expenses add up before they are held against the lump sum: 200 + 300 + 16
        // = 516 €, so 1,000 € are deducted. With 600 + 700 + 16 = 1,316 € the actual sum wins. The
        // sum and the deduction are separate variables, and the first keeps its true value even
        // when the lump sum replaces it.
        QTest::newRow("training and account fees below the lump sum")
            << lohn30 + "Wk_[M]\\Wk0001_\\Arbeitsmittel=E:20000;Wk_[M]\\Wk0001_\\Fortbildungskosten=E:30000;"
                        "Wk_[M]\\Wk0001_\\Kontofuehrung=E:1600"
            << "NichtselbstaendigeArbeit[0].SummeWerbungskosten=51600;NichtselbstaendigeArbeit[0].Werbungskosten.Abzug=100000;"
               "TariflicheEinkommensteuer=502900";
        QTest::newRow("training and account fees above the lump sum")
            << lohn30 + "Wk_[M]\\Wk0001_\\Arbeitsmittel=E:60000;Wk_[M]\\Wk0001_\\Fortbildungskosten=E:70000;"
                        "Wk_[M]\\Wk0001_\\Kontofuehrung=E:1600"
            << "NichtselbstaendigeArbeit[0].SummeWerbungskosten=131600;NichtselbstaendigeArbeit[0].Werbungskosten.Abzug=131600;"
               "NichtselbstaendigeArbeit[0].Einkuenfte=2868400;TariflicheEinkommensteuer=493300";
        QTest::newRow("a tax-aid association's fee among the further work expenses")
            << lohn30 + "Wk_[M]\\Wk0001_\\Arbeitsmittel=E:60000;Wk_[M]\\Wk0001_\\Fortbildungskosten=E:70000;"
                        "Wk_[M]\\Wk0001_\\Kontofuehrung=E:1600;Wk_[M]\\Wk0001_\\WeitereWerbungskosten=E:13500"
            << "NichtselbstaendigeArbeit[0].SummeWerbungskosten=145100;NichtselbstaendigeArbeit[0].Werbungskosten.Abzug=145100;"
               "NichtselbstaendigeArbeit[0].Einkuenfte=2854900;TariflicheEinkommensteuer=489200";
        QTest::newRow("the spouse's training and account fees")
            << lohn30 + "Aa_[M]\\Aa0001_\\aa1_Familienstand=I:1;Aa_[M]\\Aa0006_\\aa6_Vorname=Max;"
                        "Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:2000000;"
                        "Wk_[F]\\Wk0001_\\Fortbildungskosten=E:120000;Wk_[F]\\Wk0001_\\Kontofuehrung=E:1600"
            << "NichtselbstaendigeArbeit[1].Werbungskosten.Abzug=121600;NichtselbstaendigeArbeit[1].Einkuenfte=1878400";
        QTest::newRow("without the insurance record")
            << rv
            << "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=120000;Sonderausgaben.Summe=391440;"
               "TariflicheEinkommensteuer=698200";
        // 100 + 150 + 50 + 200 = 500 € of further insurance fit into the 700 € that the health
        // insurance leaves below 1,900 €. The next rows fill that room exactly and then exceed it;
        // the deduction stops at 1,900 € while the entered total goes on to be shown in full.
        QTest::newRow("other insurances within the limit")
            << rv + vs + "Arbeitslosenversicherung=E:10000;" + vs + "Haftpflichtversicherung=E:15000;" + vs
                   + "Unfallversicherung=E:5000;" + vs + "Lebensversicherung=E:20000"
            << "Sonderausgaben.Aktuell.WeitereVersicherungen=50000;Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=170000;"
               "Sonderausgaben.Summe=441440;Sonderausgaben.Aktuell.GuenstigerAltesRecht=0";
        QTest::newRow("other insurances at the limit")
            << rv + vs + "Haftpflichtversicherung=E:40000;" + vs + "Lebensversicherung=E:30000"
            << "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=190000;Sonderausgaben.Summe=461440;"
               "TariflicheEinkommensteuer=675000";
        QTest::newRow("other insurances beyond the limit")
            << rv + vs + "Haftpflichtversicherung=E:40000;" + vs + "Lebensversicherung=E:30000;" + vs
                   + "Unfallversicherung=E:50000"
            << "Sonderausgaben.Aktuell.WeitereVersicherungen=120000;Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=190000;"
               "Sonderausgaben.Summe=461440";
        // Health and care insurance together are 2,000 €, above the limit of 1,900 €. This basic
        // cover is deducted in full regardless, but it leaves no room, so the 300 € for liability
        // insurance are lost.
        QTest::newRow("care insurance counts in full")
            << rv + vs + "Pflegeversicherung=E:80000;" + vs + "Haftpflichtversicherung=E:30000"
            << "Sonderausgaben.Aktuell.Krankenversicherung=200000;Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=200000;"
               "Sonderausgaben.Summe=471440";
        // Own contributions join the pension insurance before the percentage is applied: 7,440 +
        // 3,000 = 10,440, 86 % of it are 8,978.40, less the employer's 3,720 = 5,258.40.
        QTest::newRow("own pension and basic-pension contributions")
            << rv + vs + "Rentenversicherung=E:100000;" + vs + "Ruerup=E:200000"
            << "Sonderausgaben.Aktuell.Altersvorsorgeaufwendungen=1044000;"
               "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen=525840;Sonderausgaben.Summe=649440";
    }
    void furtherWorkExpensesAndInsurance() { fallAusFeldern(); }

    // Hand-worked cases of docs/taxcalc.md ("Worked by hand: families,
    // single parents, pensioners, mixed-faith couples"); Berlin.
    void familienUndRentner_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        // These blocks are joined into the rows below. The local text named ledig hides the
        // function of the same name inside this table. The test body starts from a new case with a
        // year and a postcode but without a family status, so a row has to state the status itself
        // where it matters.
        const QString ledig = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;");
        const QString paar = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:1;Aa_[M]\\Aa0006_\\aa6_Vorname=Max;");
        const QString lohn40 = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:4000000;");
        const QString kind1 = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname=Lina;Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_KindHaushaltzuhoerig=I:1;");
        const QString kind2 = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname=Jonas;Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_KindHaushaltzuhoerig=I:1;");
        const QString rentner = QStringLiteral("R_[M]\\R0001_\\Rentenbetrag=E:2400000;R_[M]\\R0001_\\Rentenbeginn=I:2015;"
                                               "So_[M]\\So0001_\\Krankenversicherung=E:180000;So_[M]\\So0001_\\WeitereVersicherungen=E:70000;");
        const QString lohn70u20 = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:7000000;"
                                                 "Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:2000000;");
        // The relief of 1,908 € comes off before the total of the incomes: 39,000 - 1,908 =
        // 37,092. After 36 € and the allowances of 3,714 € for one parent, 33,342 € are taxed with
        // 6,409 €; adding the benefit of 1,164 € gives 7,573 €.
        QTest::newRow("24b single parent, one child")
            << 2018 << ledig + lohn40 + kind1
            << "Par24b.Entlastungsbetrag=190800;GesamtbetragDerEinkuenfte=3709200;Einkommen=3705600;"
               "Kinder.Freibetraege=371400;Kinder.Kindergeld=116400;ZuVersteuerndesEinkommen=3334200;"
               "TariflicheEinkommensteuer=640900;FestzusetzendeEinkommensteuer=757300;Solidaritaetszuschlag=35249";
        // 4,008 € for the first child and 240 € × 6 / 12 for the second give 4,128 €. The child
        // allowances bring no gain here and are not deducted, so no benefit is added either. The
        // surcharge is nevertheless worked out as if they had been: 236.33 € is well below 5.5 %
        // of 6,713 €.
        QTest::newRow("24b 2020, two children, the second six months")
            << 2020 << ledig + lohn40 + kind1 + kind2 + "Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_EntlastungsbetragBeruecksichtigungsmonate=I:6"
            << "Par24b.Entlastungsbetrag=412800;GesamtbetragDerEinkuenfte=3487200;Einkommen=3483600;"
               "Kinder.FreibetraegeAbgezogen=0;Kinder.Freibetraege=0;ZuVersteuerndesEinkommen=3483600;"
               "TariflicheEinkommensteuer=671300;FestzusetzendeEinkommensteuer=671300;Solidaritaetszuschlag=23633";
        QTest::newRow("24b: another adult in the household")
            << 2018 << ledig + lohn40 + kind1 + "Aa_[M]\\Aa0001_\\aa1_HaushaltsgemeinschaftVolljaehrige=I:1"
            << "Par24b.Entlastungsbetrag=0;GesamtbetragDerEinkuenfte=3900000;ZuVersteuerndesEinkommen=3525000;"
               "TariflicheEinkommensteuer=703700;FestzusetzendeEinkommensteuer=820100";
        QTest::newRow("24b: a registered partnership gets none")
            << 2018 << lohn40 + kind1 + "Aa_[M]\\Aa0001_\\aa1_Familienstand=I:5"
            << "Par24b.Entlastungsbetrag=0;GesamtbetragDerEinkuenfte=3900000";
        QTest::newRow("24b: the child not in the household")
            << 2018 << ledig + lohn40 + "Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname=Lina"
            << "Par24b.Entlastungsbetrag=0;GesamtbetragDerEinkuenfte=3900000";
        // The comparison of allowance and benefit is made for each child in turn. The first two
        // gain from the allowances, 2 × 7,428 = 14,856, and just their benefit of 4,656 € is added
        // to the tax. The third keeps the benefit. A single comparison for all children together
        // could not give this mixed result.
        QTest::newRow("31 child by child, married, three children")
            << 2018
            << paar + "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:5000000;Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:2607200;"
                      + kind1 + kind2 + "Ki_[M]\\Ki0000_\\Ki0001_{3}\\ki1_Vorname=Mia"
            << "Einkommen=7400000;Kinder.Kind[0].FreibetraegeAbgezogen=1;Kinder.Kind[1].FreibetraegeAbgezogen=1;"
               "Kinder.Kind[2].FreibetraegeAbgezogen=0;Kinder.Freibetraege=1485600;Kinder.Kindergeld=465600;"
               "ZuVersteuerndesEinkommen=5914400;TariflicheEinkommensteuer=1043200;"
               "FestzusetzendeEinkommensteuer=1508800;Solidaritaetszuschlag=45111";
        // The older rule yields 600 + 1,334 + half of the remaining 566 = 2,217 €, more than the
        // 1,900 € of the newer one. In 2019 the first part falls to 300 €, which costs 150 € of
        // deduction: 2,067 €. For 2020 the older rule is gone and its variable must be 0, so the
        // same entries give 1,900 + 36 = 1,936 €.
        QTest::newRow("10(4a) pensioner 2018: the old law is more")
            << 2018 << ledig + rentner
            << "Sonderausgaben.Aktuell.VorsorgeAltesRecht=221700;Sonderausgaben.Aktuell.VorsorgeNeuesRecht=190000;"
               "Sonderausgaben.Aktuell.GuenstigerAltesRecht=1;Sonderausgaben.Summe=225300;Einkommen=1444500;"
               "TariflicheEinkommensteuer=105600";
        QTest::newRow("10(4a) pensioner 2019")
            << 2019 << ledig + rentner
            << "Sonderausgaben.Aktuell.VorsorgeAltesRecht=206700;Sonderausgaben.Summe=210300;Einkommen=1459500;"
               "TariflicheEinkommensteuer=104700";
        QTest::newRow("10(4a) pensioner 2020: no old law")
            << 2020 << ledig + rentner
            << "Sonderausgaben.Aktuell.VorsorgeAltesRecht=0;Sonderausgaben.Aktuell.GuenstigerAltesRecht=0;"
               "Sonderausgaben.Summe=193600;TariflicheEinkommensteuer=102800";
        // The joint tax is divided by what each would pay on their own income: 20,216 × 20,358 /
        // (20,358 + 2,203) = 18,241.98, of which 9 % are 1,641.77. When the other spouse is the
        // member, the remaining share counts. If both are members no division is needed: 9 % of
        // the whole, half each.
        QTest::newRow("mixed-faith couple: the taxpayer a member")
            << 2018 << paar + lohn70u20 + "Aa_[M]\\Aa0001_\\aa1_Religion=ev"
            << "TariflicheEinkommensteuer=2021600;Kirchensteuer.SteuerEigeneEinkuenfte[0]=2035800;"
               "Kirchensteuer.SteuerEigeneEinkuenfte[1]=220300;Kirchensteuer.Bemessungsgrundlage[0]=1824198;"
               "Kirchensteuer.Person[0]=164177;Kirchensteuer.Person[1]=0;Kirchensteuer=164177;Solidaritaetszuschlag=111188";
        QTest::newRow("mixed-faith couple: the spouse a member")
            << 2018 << paar + lohn70u20 + "Aa_[M]\\Aa0006_\\aa6_Religion=rk"
            << "Kirchensteuer.Bemessungsgrundlage[1]=197401;Kirchensteuer.Person[0]=0;Kirchensteuer=17766";
        QTest::newRow("both members: half each")
            << 2018 << paar + lohn70u20 + "Aa_[M]\\Aa0001_\\aa1_Religion=ev;Aa_[M]\\Aa0006_\\aa6_Religion=rk"
            << "Kirchensteuer.Person[0]=90972;Kirchensteuer.Person[1]=90972;Kirchensteuer=181944";
    }
    void familienUndRentner()
    {
        QFETCH(int, jahr);
        QFETCH(QString, felder);
        QFETCH(QString, erwartet);
        // This body also serves the tables of further incomes and of the wage certificate, because
        // they have the same three columns. It does not start from ledig(), since a preset family
        // status or a wage of 0 would be an entry that the row did not make. The year is set
        // before the fields, and the row's postcode replaces the one given here.
        Steuer* fall = kx_neuesProjekt(kSlot);
        fall->setSteuerjahr(jahr);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("10115"));
        setzeFelder(fall, felder);
        TSteuer* t = rechne();
        QVERIFY(t);
        vergleiche(t, erwartet);
        // Nothing is left aside, but a trade tax the credit had to assume:
        // the missing line is named.
        const QStringList offen = erwartet.contains(QLatin1String("Par35.GewerbesteuerAngenommen=1"))
            ? QStringList{QStringLiteral("Ge_[M]\\Ge0001_\\Gewerbesteuer")}
            : QStringList();
        // The expected list follows from the row's own text: a row that expects an assumed trade
        // tax must contain "Par35.GewerbesteuerAngenommen=1", or this comparison fails because of
        // the named field. For all other rows a single entry left aside is a failure, so a
        // mistyped field name in a row cannot go unnoticed.
        QCOMPARE(t->nichtBeruecksichtigt(), offen);
    }

    // docs/taxcalc.md, "Worked by hand: several pensions, civil-servant
    // pensions, support, freelancers (2018)"; single, Berlin.
    void furtherIncomesAndSupport_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        // A widow since 2014: the basic tariff again, as the survivor's pension begun then tells.
        const QString ledig = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:2;Aa_[M]\\Aa0001_\\aa1_Geburtsdatum=D:12.02.1946;"
                                             "Aa_[M]\\Aa0001_\\aa1_VerwitwetSeit=D:20.01.2014;");
        const QString r1 = QStringLiteral("R_[M]\\R0001_\\");
        // The second pension is a repeated record, marked by [1] at the end of its name, while the
        // first one carries no number. Each has its own start year, adjustment and insurance
        // contributions.
        const QString r2 = QStringLiteral("R_[M]\\R0001_[1]\\");
        const QString eigene = r1 + "Rentenart=I:1;" + r1 + "Rentenbetrag=E:1440000;" + r1 + "Rentenbeginn=I:2003;" + r1
            + "Rentenanpassungsbetrag=E:180000;" + r1 + "Krankenversicherung=E:105000;" + r1 + "Pflegeversicherung=E:37000;";
        const QString witwe = r2 + "Rentenart=I:6;" + r2 + "Rentenbetrag=E:1080000;" + r2 + "Rentenanpassungsbetrag=E:60000;" + r2
            + "Krankenversicherung=E:78000;" + r2 + "Pflegeversicherung=E:28000;";
        // Each exempt part follows its own start: 50 % of 14,400 - 1,800 = 6,300, and 32 % of
        // 10,800 - 600 = 3,264. Of 25,200 € thus 15,636 € are taxable, less the lump sum of 102 €,
        // which is given once and not for each pension. A start in 2010 changes just the second
        // part, to 40 % or 4,080 €.
        QTest::newRow("two pensions, each by its start")
            << 2018 << ledig + eigene + witwe + r2 + "Rentenbeginn=I:2014"
            << "SonstigeEinkuenfte[0].Renten.Anzahl=2;SonstigeEinkuenfte[0].Renten.Rente[0].Freibetrag=630000;"
               "SonstigeEinkuenfte[0].Renten.Rente[1].Besteuerungsanteil=68;SonstigeEinkuenfte[0].Renten.Rente[1].Freibetrag=326400;"
               "SonstigeEinkuenfte[0].Renten.SteuerpflichtigerTeil=1563600;SonstigeEinkuenfte[0].Renten.Werbungskosten=10200;"
               "SummeDerEinkuenfte=1553400;Par24a.Altersentlastungsbetrag=0;Sonderausgaben.Summe=251600;Einkommen=1301800;"
               "TariflicheEinkommensteuer=72300;Solidaritaetszuschlag=0";
        QTest::newRow("the survivor's pension begun 2010")
            << 2018 << ledig + eigene + witwe + r2 + "Rentenbeginn=I:2010"
            << "SonstigeEinkuenfte[0].Renten.Rente[1].Besteuerungsanteil=60;SonstigeEinkuenfte[0].Renten.Rente[1].Freibetrag=408000;"
               "Einkommen=1220200;TariflicheEinkommensteuer=55000";
        const QString lohn = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\");
        const QString pension = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;Aa_[M]\\Aa0001_\\aa1_Geburtsdatum=D:03.05.1950;")
            + "So_[M]\\So0001_\\Krankenversicherung=E:300000;" + lohn + "VersorgungBemessungsgrundlage=E:2880000;";
        // The exempt part and its supplement depend on the start year: 2,400 + 720 for 2010, 3,000
        // + 900 for 2005. With the lump sum of 102 €, which takes the place of the 1,000 € for
        // wages, 30,000 € leave 26,778 € and 25,998 €.
        QTest::newRow("civil-servant pension begun 2010")
            << 2018 << pension + lohn + "Bruttoarbeitslohn=E:3000000;" + lohn + "Versorgungsbezuege=E:3000000;" + lohn + "VersorgungBeginn=I:2010"
            << "NichtselbstaendigeArbeit[0].Versorgungsfreibetrag=240000;NichtselbstaendigeArbeit[0].ZuschlagVersorgungsfreibetrag=72000;"
               "NichtselbstaendigeArbeit[0].WerbungskostenPauschbetragVersorgung=10200;NichtselbstaendigeArbeit[0].Einkuenfte=2677800;"
               "Par24a.Altersentlastungsbetrag=0;Sonderausgaben.Summe=303600;ZuVersteuerndesEinkommen=2374200;"
               "TariflicheEinkommensteuer=349300;Solidaritaetszuschlag=19211";
        QTest::newRow("civil-servant pension begun 2005")
            << 2018 << pension + lohn + "Bruttoarbeitslohn=E:3000000;" + lohn + "Versorgungsbezuege=E:3000000;" + lohn + "VersorgungBeginn=I:2005"
            << "NichtselbstaendigeArbeit[0].Versorgungsfreibetrag=300000;NichtselbstaendigeArbeit[0].ZuschlagVersorgungsfreibetrag=90000;"
               "NichtselbstaendigeArbeit[0].Einkuenfte=2599800;ZuVersteuerndesEinkommen=2296200;TariflicheEinkommensteuer=327400;"
               "Solidaritaetszuschlag=18007";
        // A pension paid for nine months gets nine twelfths of both parts: 1,440 × 9 / 12 = 1,080
        // and 432 × 9 / 12 = 324. The lump sum of 102 € is not shortened.
        QTest::newRow("civil-servant pension begun April 2018")
            << 2018
            << pension + lohn + "Bruttoarbeitslohn=E:2160000;" + lohn + "Versorgungsbezuege=E:2160000;" + lohn + "VersorgungBeginn=I:2018;" + lohn
                   + "VersorgungMonate=I:9"
            << "NichtselbstaendigeArbeit[0].Versorgungsfreibetrag=108000;NichtselbstaendigeArbeit[0].ZuschlagVersorgungsfreibetrag=32400;"
               "NichtselbstaendigeArbeit[0].Einkuenfte=2009400;ZuVersteuerndesEinkommen=1705800;TariflicheEinkommensteuer=170300;"
               "Solidaritaetszuschlag=9366";
        // Without the fields that mark it as a pension the same money is treated as wages: 1,000 €
        // for work expenses and an age relief of 1,140 €, which pensions do not get. The taxable
        // income is 24,824 € against 23,742 €, so the marking makes a real difference to the tax.
        QTest::newRow("the same pension typed as wages")
            << 2018 << pension + lohn + "Bruttoarbeitslohn=E:3000000"
            << "Par24a.Altersentlastungsbetrag=114000;ZuVersteuerndesEinkommen=2482400;TariflicheEinkommensteuer=380200";
        const QString arbeit = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;") + lohn + "Bruttoarbeitslohn=E:4000000;" + lohn
            + "Lohnsteuer=E:700000;" + lohn + "Solidaritaetszuschlag=E:38500;";
        const QString mutter = QStringLiteral("Uh_[M]\\Uh0001_\\Name=Anna Berger;Uh_[M]\\Uh0001_\\Verhaeltnis=Mutter;"
                                              "Uh_[M]\\Uh0001_\\Unterhaltsleistungen=E:720000;Uh_[M]\\Uh0001_\\EigeneEinkuenfte=E:262400;");
        // The mother's own income counts against the limit as far as it exceeds 624 €: 9,000 -
        // (2,624 - 624) = 7,000, less than the 7,200 € paid. No reasonable burden is taken off, so
        // the subtotal for burdens with that cut must stay 0.
        QTest::newRow("support of the mother")
            << 2018 << arbeit + mutter
            << "AussergewoehnlicheBelastungen.Aktuell.Unterhalt33a=700000;AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung=0;"
               "AussergewoehnlicheBelastungen.Aktuell.Abzug=700000;Einkommen=3196400;TariflicheEinkommensteuer=596600;"
               "Solidaritaetszuschlag=32813;ZahlungErstattungAbschlusszahlung=109087";
        // Her contributions raise both sides: the limit to 9,600 € and the expenses to 7,800 €.
        // After the 2,000 € of own income, 7,600 € may be deducted.
        QTest::newRow("support with her health insurance paid")
            << 2018 << arbeit + mutter + "Uh_[M]\\Uh0001_\\KVPVBeitraege=E:60000"
            << "Unterhalt.Person[0].Hoechstbetrag=960000;Unterhalt.Person[0].Aufwendungen=780000;"
               "AussergewoehnlicheBelastungen.Aktuell.Abzug=760000;Einkommen=3136400;ZahlungErstattungAbschlusszahlung=129238";
        // For six months the limit is 4,500 € and the free part of her own income 312 €, so 1,000
        // - 312 = 688 are counted. That would allow 3,812 €, but 3,000 € were paid, and no more
        // than that is deducted. Together with 7,000 € for the first person this makes 10,000 €.
        QTest::newRow("support of two persons, the second six months")
            << 2018
            << arbeit + mutter
                   + "Uh_[M]\\Uh0001_[1]\\Name=Karl Berger;Uh_[M]\\Uh0001_[1]\\Monate=I:6;Uh_[M]\\Uh0001_[1]\\Unterhaltsleistungen=E:300000;"
                     "Uh_[M]\\Uh0001_[1]\\EigeneEinkuenfte=E:100000"
            << "Unterhalt.Anzahl=2;Unterhalt.Person[1].Hoechstbetrag=450000;Unterhalt.Person[1].Anrechnung=68800;"
               "Unterhalt.Person[1].Abzug=300000;AussergewoehnlicheBelastungen.Aktuell.Abzug=1000000;Einkommen=2896400;"
               "TariflicheEinkommensteuer=502900;ZahlungErstattungAbschlusszahlung=207941";
        // The same 7,200 € entered as a general burden are cut by the reasonable burden: 767 + 6 %
        // of 23,660 = 2,186.60. The resulting 33,950.60 € of income are cut to 33,950 € of taxable
        // income.
        QTest::newRow("the mother's support as a general burden")
            << 2018 << arbeit + "Ab_[M]\\Ab0001_\\Aufwendungen=E:720000"
            << "AussergewoehnlicheBelastungen.Aktuell.ZumutbareBelastung=218660;ZuVersteuerndesEinkommen=3395000;"
               "ZahlungErstattungAbschlusszahlung=41462";
        const QString fb = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;");
        QTest::newRow("freelancer")
            << 2018 << fb + "Fb_[M]\\Fb0001_\\Taetigkeit=Übersetzerin;Fb_[M]\\Fb0001_\\Gewinn=E:4500000"
            << "SelbstaendigeArbeit[0].Einkuenfte=4500000;Par35.Ermaessigung=0;ZuVersteuerndesEinkommen=4496400;"
               "FestzusetzendeEinkommensteuer=1048200;Solidaritaetszuschlag=57651";
        QTest::newRow("freelancer with two activities")
            << 2018 << fb + "Fb_[M]\\Fb0001_\\Gewinn=E:3000000;Fb_[M]\\Fb0001_[1]\\Gewinn=E:1500000"
            << "SelbstaendigeArbeit[0].Einkuenfte=4500000;FestzusetzendeEinkommensteuer=1048200";
        // The same profit as a trade brings the credit: (45,000 - 24,500) × 3.5 % = 717.50, times
        // 3.8 = 2,726.50. No trade tax was entered, so it is assumed, and the row states this flag
        // for the test body to expect the missing field in the list.
        QTest::newRow("the same as a trade")
            << 2018 << fb + "Ge_[M]\\Ge0001_\\Gewinn=E:4500000"
            << "Par35.Ermaessigung=272650;FestzusetzendeEinkommensteuer=775550;Par35.GewerbesteuerAngenommen=1";
        QTest::newRow("freelancer with a loss beside wages")
            << 2018 << fb + "Fb_[M]\\Fb0001_\\Gewinn=E:-500000;Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:3000000"
            << "SelbstaendigeArbeit[0].Einkuenfte=-500000;SummeDerEinkuenfte=2400000;ZuVersteuerndesEinkommen=2396400;"
               "TariflicheEinkommensteuer=355600";
        // The block gives the trips and meals shared by three rows: 40 × 300 km × 0.30 = 3,600 €,
        // and the first and last trip 180 €, together 3,780 €; 20 days × 24 € and 26 days × 12 €
        // make 792 €. The rows differ in rent and months. The home counts up to 1,000 € a month,
        // so 14,400 € become 12,000 €, and seven months allow 7,000 €.
        const QString dhh = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:5000000;"
                                           "Dhh_[M]\\Dhh0001_\\Beschaeftigungsort=München;Dhh_[M]\\Dhh0001_\\EntfernungHeimfahrt=I:300;"
                                           "Dhh_[M]\\Dhh0001_\\Heimfahrten=I:40;Dhh_[M]\\Dhh0001_\\EntfernungErsteLetzteFahrt=I:300;"
                                           "Dhh_[M]\\Dhh0001_\\VerpflegungTage24=I:20;Dhh_[M]\\Dhh0001_\\VerpflegungTage12=I:26;");
        QTest::newRow("double household, the home capped")
            << 2018 << dhh + "Dhh_[M]\\Dhh0001_\\Unterkunftskosten=E:1440000"
            << "NichtselbstaendigeArbeit[0].Werbungskosten.DoppelteHaushaltsfuehrung.Unterkunft=1200000;"
               "NichtselbstaendigeArbeit[0].Werbungskosten.DoppelteHaushaltsfuehrung.Fahrten=378000;"
               "NichtselbstaendigeArbeit[0].Werbungskosten.DoppelteHaushaltsfuehrung.Verpflegung=79200;"
               "NichtselbstaendigeArbeit[0].Werbungskosten.Abzug=1657200;ZuVersteuerndesEinkommen=3339200;"
               "TariflicheEinkommensteuer=642500;Solidaritaetszuschlag=35337";
        QTest::newRow("double household within the cap")
            << 2018 << dhh + "Dhh_[M]\\Dhh0001_\\Unterkunftskosten=E:960000"
            << "NichtselbstaendigeArbeit[0].Werbungskosten.Abzug=1417200;ZuVersteuerndesEinkommen=3579200;"
               "TariflicheEinkommensteuer=721800";
        QTest::newRow("double household for seven months")
            << 2018 << dhh + "Dhh_[M]\\Dhh0001_\\Unterkunftskosten=E:1440000;Dhh_[M]\\Dhh0001_\\Monate=I:7"
            << "NichtselbstaendigeArbeit[0].Werbungskosten.DoppelteHaushaltsfuehrung.Unterkunft=700000";
        const QString av = QStringLiteral("Av_[M]\\Av0001_\\");
        // Contributions and allowance are deducted together, 1,925 + 175 = 2,100 €. That saves 724
        // €, more than the 175 €, so the deduction is kept and the allowance is added to the tax:
        // 7,581 + 175 = 7,756 €. The prepayments ignore all of this: they start from the tax
        // without the deduction, 8,305 € less the 7,000 € withheld.
        QTest::newRow("Riester: the deduction saves more than the allowance")
            << 2018 << arbeit + av + "Beitraege=E:192500;" + av + "EinnahmenVorjahr=E:4000000"
            << "Sonderausgaben.Aktuell.Par10a.Beitraege=210000;Sonderausgaben.Aktuell.Par10a.Zulage=17500;"
               "Sonderausgaben.Aktuell.Par10a.Steuerersparnis=72400;Sonderausgaben.Aktuell.Par10a.Guenstiger=1;"
               "ZuVersteuerndesEinkommen=3686400;TariflicheEinkommensteuer=758100;FestzusetzendeEinkommensteuer=775600;"
               "Solidaritaetszuschlag=42658;EStVorausberechnung.BemessungsgrundlageVorauszahlungESt=130500;"
               "EStVorausberechnung.Quartal1VorauszahlungESt=32625;EStVorausberechnung.BemessungsgrundlageVorauszahlungSolz=7177;"
               "EStVorausberechnung.Quartal1VorauszahlungSolz=1794";
        // Too small a contribution shortens the allowance in proportion: 4 % of 40,000 less 175 =
        // 1,425 would be needed, so 175 × 500 / 1,425 = 61.40 € are granted. The base of the
        // prepayments is the same as in the row before.
        QTest::newRow("Riester below the minimum contribution")
            << 2018 << arbeit + av + "Beitraege=E:50000;" + av + "EinnahmenVorjahr=E:4000000"
            << "Sonderausgaben.Aktuell.Par10a.Zulage=6140;Sonderausgaben.Aktuell.Par10a.Beitraege=56140;"
               "Sonderausgaben.Aktuell.Par10a.Guenstiger=1;ZuVersteuerndesEinkommen=3840200;FestzusetzendeEinkommensteuer=817040;"
               "Solidaritaetszuschlag=44937;EStVorausberechnung.BemessungsgrundlageVorauszahlungESt=130500";
        // With a low income the deduction would save 83 €, less than the allowance of 172.13 €. It
        // is therefore left out: the taxable income stays at 10,964 € and nothing is added to the
        // tax.
        QTest::newRow("Riester: the allowance is more")
            << 2018
            << QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:1200000;") + av
                   + "Beitraege=E:30000;" + av + "EinnahmenVorjahr=E:1200000"
            << "Sonderausgaben.Aktuell.Par10a.Zulage=17213;Sonderausgaben.Aktuell.Par10a.Steuerersparnis=8300;"
               "Sonderausgaben.Aktuell.Par10a.Guenstiger=0;ZuVersteuerndesEinkommen=1096400;FestzusetzendeEinkommensteuer=31300";
    }
    void furtherIncomesAndSupport() { familienUndRentner(); }

    // Hand-worked cases of docs/taxcalc.md ("Worked by hand: what the wage
    // certificate and the further pages carry"); single unless said.
    void certificateAndFurtherIncomes_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        const QString lst = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\");
        // An employee with entries from the wage certificate in one block. Work expenses are 25 ×
        // 0.30 × 220 = 1,650 € plus 350 €, so exactly 40,000 € of income remain. The postcode
        // replaces the Berlin one of the test body but lies in a 9 % state as well.
        const QString koeln = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ=50667;Aa_[M]\\Aa0001_\\aa1_Religion=rk;")
            + lst + "Arbeitgeber=Muster GmbH;" + lst + "Bruttoarbeitslohn=E:4200000;" + lst + "Lohnsteuer=E:667300;"
            + lst + "Solidaritaetszuschlag=E:36701;" + lst + "Kirchensteuer=E:60057;" + lst + "RentenversicherungAN=E:390600;"
            + lst + "RentenversicherungAG=E:390600;" + lst + "KrankenversicherungAN=E:348600;" + lst
            + "PflegeversicherungAN=E:64050;" + lst + "ArbeitslosenversicherungAN=E:63000;"
            + "Wk_[M]\\Wk0001_\\Entfernungskm=I:25;Wk_[M]\\Wk0001_\\Arbeitstage=I:220;Wk_[M]\\Wk0001_\\Arbeitsmittel=E:35000;"
            + "So_[M]\\So0001_\\Spenden=E:20000;";
        // Of the health contributions 96 % count, because of the claim to sick pay: 3,346.56 +
        // 640.50 for care = 3,987.06. With 2,812.32 for the pension insurance, 600.57 of church
        // tax and 200 of donations, the sum is 7,599.95. The unemployment insurance has no room
        // left and is merely shown. Withheld were 7,640.58 €, due are 6,990.22 €, so 650.36 € are
        // paid back.
        QTest::newRow("the single employee in Cologne")
            << 2018 << koeln
            << "Sonderausgaben.Aktuell.BeguenstigteAltersvorsorgeaufwendungen=281232;"
               "Sonderausgaben.Aktuell.Krankenversicherung=398706;Sonderausgaben.Aktuell.WeitereVersicherungen=63000;"
               "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=398706;Sonderausgaben.Aktuell.Kirchensteuer=60057;"
               "Sonderausgaben.Summe=759995;Einkommen=3240005;ZuVersteuerndesEinkommen=3240000;"
               "TariflicheEinkommensteuer=610500;Solidaritaetszuschlag=33577;Kirchensteuer=54945;"
               "ZahlungErstattungAbschlusszahlung=65036";
        // A refund is set off against the church tax paid, 600.57 - 100 = 500.57, and is not
        // treated as income.
        QTest::newRow("church tax refunded in the year")
            << 2018 << koeln + "So_[M]\\So0001_\\KirchensteuerErstattet=E:10000"
            << "Sonderausgaben.Aktuell.Kirchensteuer=50057;ZuVersteuerndesEinkommen=3250000;"
               "TariflicheEinkommensteuer=613700;Solidaritaetszuschlag=33753;Kirchensteuer=55233;"
               "ZahlungErstattungAbschlusszahlung=61372";
        QTest::newRow("unemployment share among the other provisions")
            << 2018
            << lst + "Bruttoarbeitslohn=E:2000000;" + lst + "KrankenversicherungAN=E:100000;" + lst
                   + "ArbeitslosenversicherungAN=E:50000;Vs_[M]\\Vs0001_\\Haftpflichtversicherung=E:60000"
            << "Sonderausgaben.Aktuell.Krankenversicherung=96000;Sonderausgaben.Aktuell.WeitereVersicherungen=110000;"
               "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=190000";
        const QString paar = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:1;Aa_[M]\\Aa0006_\\aa6_Vorname=Max;")
            + lst + "Bruttoarbeitslohn=E:4000000;" + lst + "KrankenversicherungAN=E:300000;"
            + "Vs_[M]\\Vs0001_\\Haftpflichtversicherung=E:200000;";
        // Each spouse has a limit of their own: the taxpayer's 2,880 + 2,000 are held against
        // 1,900, the spouse's 2,800 are added on top, which makes 4,700 €. If the spouse is
        // insured without contributions of their own, the second limit is 1,900 € too, and the sum
        // falls to 3,800 €.
        QTest::newRow("spouse with own insurance limit")
            << 2018 << paar << "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=470000";
        QTest::newRow("spouse insured without own contributions")
            << 2018 << paar + "Vs_[M]\\Vs0001_\\MitversichertEhegatte=I:1"
            << "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=380000";
        QTest::newRow("registered partners are assessed jointly")
            << 2018
            << "Aa_[M]\\Aa0001_\\aa1_Familienstand=I:5;Aa_[M]\\Aa0006_\\aa6_Vorname=Max;" + lst + "Bruttoarbeitslohn=E:4000000"
            << "ZuVersteuerndesEinkommen=3892800;TariflicheEinkommensteuer=464800";
        QTest::newRow("2017 under its own law")
            << 2017 << lst + "Bruttoarbeitslohn=E:3000000" << "ZuVersteuerndesEinkommen=2896400;TariflicheEinkommensteuer=509800";
        const QString lohn22 = lst + "Bruttoarbeitslohn=E:2200000;";
        // The path stops before the number in braces, which the rows add: {1} is the first
        // property, {2} the second. Their results are added, so 6,000 € from one and a loss of
        // 3,000 € from the other give 3,000 €.
        const QString objekt = QStringLiteral("V_[M]\\V0000_\\V0001_");
        QTest::newRow("a let flat")
            << 2018 << lohn22 + objekt + "{1}\\Einnahmen=E:1000000;" + objekt + "{1}\\Werbungskosten=E:400000"
            << "VermietungUndVerpachtung[0].Einkuenfte=600000;SummeDerEinkuenfte=2700000;TariflicheEinkommensteuer=442700";
        QTest::newRow("a let flat with depreciation")
            << 2018
            << lohn22 + objekt + "{1}\\Einnahmen=E:1000000;" + objekt + "{1}\\Werbungskosten=E:400000;" + objekt
                   + "{1}\\AfA=E:200000"
            << "VermietungUndVerpachtung[0].Einkuenfte=400000;SummeDerEinkuenfte=2500000;ZuVersteuerndesEinkommen=2496400;"
               "TariflicheEinkommensteuer=384200";
        QTest::newRow("a loss of a second property offsets")
            << 2018
            << lohn22 + objekt + "{1}\\Einnahmen=E:1000000;" + objekt + "{1}\\Werbungskosten=E:400000;" + objekt
                   + "{2}\\Einnahmen=E:200000;" + objekt + "{2}\\Werbungskosten=E:500000"
            << "VermietungUndVerpachtung[0].Einkuenfte=300000;SummeDerEinkuenfte=2400000";
        // Wages below zero, such as after paying back salary, get no lump sum: the -2,000 € stay
        // as they are and reduce the 6,000 € from letting to 4,000 €.
        QTest::newRow("negative wages reduce the letting income")
            << 2018 << lst + "Bruttoarbeitslohn=E:-200000;" + objekt + "{1}\\Einnahmen=E:1000000;" + objekt
                   + "{1}\\Werbungskosten=E:400000"
            << "NichtselbstaendigeArbeit[0].Einkuenfte=-200000;SummeDerEinkuenfte=400000";
        QTest::newRow("§22 Nr. 3 below 256 €")
            << 2018 << lohn22 + "SO_[M]\\Sos0002_\\Leistungen=E:25500" << "SonstigeEinkuenfte[0].Leistungen.ZuBesteuern=0";
        QTest::newRow("§22 Nr. 3 at 256 €")
            << 2018 << lohn22 + "SO_[M]\\Sos0002_\\Leistungen=E:25600"
            << "SonstigeEinkuenfte[0].Leistungen.ZuBesteuern=25600;SummeDerEinkuenfte=2125600";
        // The benefit is tax-free but raises the rate: 28,964 € are taxed at the rate that belongs
        // to 35,364 €, which gives 5,794 € instead of 5,029 €. The taxable income itself must not
        // change.
        QTest::newRow("unemployment benefit under progression")
            << 2018 << lst + "Bruttoarbeitslohn=E:3000000;N_[M]\\N0001_\\Einkommensersatzleistungen=E:640000"
            << "Par32b.Progressionsvorbehalt=640000;ZuVersteuerndesEinkommen=2896400;TariflicheEinkommensteuer=579400";
        // The lump sum is used by the wages: all 6,400 € under progression,
        // as for the benefit above (docs/taxcalc.md).
        QTest::newRow("treaty-exempt wages under progression")
            << 2018 << lst + "Bruttoarbeitslohn=E:3000000;N_[M]\\N0001_\\ArbeitslohnAuslandDBA=E:640000"
            << "Par32b.Progressionsvorbehalt=640000;ZuVersteuerndesEinkommen=2896400;TariflicheEinkommensteuer=579400";
        // Wages of 500 € use up half of the lump sum of 1,000 €. The other 500 € reduce the
        // benefits, so 1,000 of 1,500 € count for the rate.
        QTest::newRow("the certificate's wage-replacement benefits, lump sum left over")
            << 2018 << lst + "Bruttoarbeitslohn=E:50000;" + lst + "Lohnersatzleistungen=E:150000"
            << "Par32b.Progressionsvorbehalt=100000";
        // The year after completing 64 fixes the rate and the limit. For 2017 that is 20.8 %, at
        // most 988 €, and 20,000 € of wages reach the limit.
        QTest::newRow("§24a, 64 completed in 2016")
            << 2018 << "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum=D:10.05.1952;" + lst + "Bruttoarbeitslohn=E:2000000"
            << "Par24a.Altersentlastungsbetrag=98800;GesamtbetragDerEinkuenfte=1801200;TariflicheEinkommensteuer=193700";
        // A year of life ends on the day before the birthday. Someone born on 1 January 1954 has
        // completed 64 years with the end of 2017 and gets the relief for 2018: 19.2 % of 3,000 =
        // 576 €. One day later in the calendar, the condition is first met during 2018, and the
        // row for 2 January must give 0.
        QTest::newRow("§24a, born on 1 January 1954")
            << 2018 << "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum=D:01.01.1954;" + lst + "Bruttoarbeitslohn=E:300000"
            << "Par24a.Altersentlastungsbetrag=57600";
        // Rounded up to whole euros: 19.2 % of 3,001.23 = 576.236... → 577.
        QTest::newRow("§24a, a share with cents")
            << 2018 << "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum=D:01.01.1954;" + lst + "Bruttoarbeitslohn=E:300123"
            << "Par24a.Altersentlastungsbetrag=57700";
        QTest::newRow("§24a, born on 2 January 1954: not yet")
            << 2018 << "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum=D:02.01.1954;" + lst + "Bruttoarbeitslohn=E:300000"
            << "Par24a.Altersentlastungsbetrag=0";
        const QString kind = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\");
        // Two thirds of the cost are deducted, 2,000 of 3,000 €, and with 9,000 € the 6,000 € are
        // cut to 4,000 €. The child's date of birth is entered because the age limit decides
        // whether the cost counts at all.
        QTest::newRow("childcare: two thirds")
            << 2018 << lst + "Bruttoarbeitslohn=E:4000000;" + kind + "ki1_Vorname=Lina;" + kind
                   + "ki1_Geburtsdatum=D:15.03.2012;" + kind + "ki1_Kinderbetreuungskosten=E:300000"
            << "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand=200000;Sonderausgaben.Summe=200000;"
               "Einkommen=3700000";
        QTest::newRow("childcare: at most 4,000 €")
            << 2018 << lst + "Bruttoarbeitslohn=E:4000000;" + kind + "ki1_Vorname=Lina;" + kind
                   + "ki1_Geburtsdatum=D:15.03.2012;" + kind + "ki1_Kinderbetreuungskosten=E:900000"
            << "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand=400000";
        QTest::newRow("disability degree 50")
            << 2018 << lst + "Bruttoarbeitslohn=E:4000000;Aa_[M]\\Aa0001_\\aa1_GradBehinderung=I:50"
            << "AussergewoehnlicheBelastungen.Aktuell.Abzug=57000";
        QTest::newRow("extraordinary burdens less reimbursements")
            << 2018 << lst + "Bruttoarbeitslohn=E:4000000;Ab_[M]\\Ab0001_\\Art=Zahnersatz;Ab_[M]\\Ab0001_\\Aufwendungen=E:500000;"
                   "Ab_[M]\\Ab0001_\\Erstattungen=E:100000"
            << "AussergewoehnlicheBelastungen.Aktuell.ZwischensummeMitZumutbarerEigenbelastung=400000";
    }
    void certificateAndFurtherIncomes() { familienUndRentner(); }

    // What the computation leaves aside is listed with why; master data
    // (employer, bank, the child's name) is not.
    void leftAsideIsListedWithReason()
    {
        Steuer* fall = ledig(4000000);
        // Three of these entries cannot be used as they stand: childcare for a child who is
        // already over 14, a pension start that lies after the tax year, and an income the program
        // does not compute. The others, such as the bank details and the employer's name, have no
        // effect on the tax and must not be reported, or the list would be too long to be useful.
        setzeFelder(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname=Paul;"
                                         "Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Geburtsdatum=D:15.03.2002;"
                                         "Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Kinderbetreuungskosten=E:100000;"
                                         "Bk_[M]\\Bk0001_\\IBAN=DE02120300000000202051;Bk_[M]\\Bk0001_\\Kreditinstitut=Bank;"
                                         "Ad_[M]\\Sts0000_\\Sts0003_\\Arbeitgeber=Muster GmbH;"
                                         "SO_[M]\\Sos0002_\\AbgeordnetenVersorgung=E:100000;"
                                         "R_[M]\\R0001_\\Rentenbetrag=E:1000000;R_[M]\\R0001_\\Rentenbeginn=I:2035"));
        TSteuer* t = rechne();
        QStringList offen = t->nichtBeruecksichtigt();
        // Sorted, so the comparison does not depend on the order in which the computation finds
        // the entries. The last check relies on the sorting as well: it takes the first entry to
        // be the childcare cost, whose reason has to mention the age limit.
        offen.sort();
        QCOMPARE(offen,
                 QStringList({QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Kinderbetreuungskosten"),
                              QStringLiteral("R_[M]\\R0001_\\Rentenbeginn"),
                              QStringLiteral("SO_[M]\\Sos0002_\\AbgeordnetenVersorgung")}));
        QCOMPARE(ct(t, "Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand"), qint64(0));
        // The pension itself is not dropped along with its unusable start year. It is taxed as if
        // it had begun in the tax year, which means 76 % for 2018.
        QCOMPARE(t->getVar("SonstigeEinkuenfte[0].Renten.Besteuerungsanteil")->toInt(), 76);
        QVERIFY(kx_nichtBeruecksichtigtGrund(offen.at(0)).contains(QStringLiteral("14 Jahre")));
    }

    // A year whose law the program does not hold is refused, not computed
    // with the nearest year's.
    void unknownYearIsRefused()
    {
        Steuer* fall = ledig(3000000);
        fall->setSteuerjahr(2016);
        TSteuer* t = rechne();
        // A refusal is not a null pointer. The result exists, with "Berechnet" at 0, a note that
        // names the year, and amounts of 0. Whoever shows results must look at that variable
        // first, since a tax of 0 € could otherwise be taken for a real outcome.
        QVERIFY(t);
        QCOMPARE(t->getVar("Berechnet")->toInt(), 0);
        QVERIFY(t->getVar("Hinweis")->toQString().contains(QStringLiteral("2016")));
        QCOMPARE(ct(t, "TariflicheEinkommensteuer"), qint64(0));
    }

    // §20(9) Satz 3: a couple's unused saver's allowance goes to the other.
    void saversAllowanceOfCouple()
    {
        Steuer* fall = musterfall();
        setze(fall, "Kap_[M]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(20000));
        setze(fall, "Kap_[F]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(150000));
        TSteuer* t = rechne();
        // The taxpayer uses 200 € of 801 €. The other 601 € raise the spouse's allowance to 1,402
        // €, so 98 of 1,500 € are taxed with 25 %, or 24.50 €. In the separate assessment nothing
        // is passed on: 1,500 - 801 = 699 €.
        QCOMPARE(ct(t, "Kapitalertraege[0].Einkuenfte"), qint64(0));
        QCOMPARE(ct(t, "Kapitalertraege[1].SparerPauschbetrag"), qint64(140200));
        QCOMPARE(ct(t, "Kapitalertraege[1].Einkuenfte"), qint64(9800));
        QCOMPARE(ct(t, "Par32d.Einkommensteuer"), qint64(2450));
        // Separately each has 801 € of their own.
        QCOMPARE(ct(t->MultiSteuerPtr[4], "Kapitalertraege[1].Einkuenfte"), qint64(69900));
    }

    // Further employers and banks add to the first: two certificates give
    // what one with their sums gives, and none is left out.
    void furtherEmployersAndBanksAdd()
    {
        Steuer* fall = musterfall();
        // Without a closing backslash, so that "[1]" can be attached for the second certificate
        // and a backslash for the first. The wage and tax of the sample case are read from the
        // case and not repeated here, which keeps the test valid if those inputs change.
        const QString lohn = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
        const qint64 brutto = fall->GetDB(lohn)->getVar("Bruttoarbeitslohn")->toEuro().cents();
        const qint64 steuer = fall->GetDB(lohn)->getVar("Lohnsteuer")->toEuro().cents();
        setze(fall, "Kap_[M]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(150000));
        setze(fall, "Kap_[M]\\Kap0001_[1]\\Kapitalertraege", EuroType::fromCents(100000));
        setze(fall, lohn + "[1]\\Bruttoarbeitslohn", EuroType::fromCents(500000));
        setze(fall, lohn + "[1]\\Lohnsteuer", EuroType::fromCents(40000));
        TSteuer* zwei = rechne();
        // Both amounts are kept as numbers now, because the second sample case below takes over
        // the slot and its computation. The result pointer from this run should not be read after
        // that.
        const qint64 ergebnis = ct(zwei, "ZahlungErstattungAbschlusszahlung");
        const qint64 kapital = ct(zwei, "Kapitalertraege[0].Einkuenfte");
        // Guards the comparison at the end: if the capital income were swallowed by the
        // allowances, both cases would give 0 and agree even if the second bank were ignored.
        QVERIFY(kapital > 0);
        QVERIFY2(zwei->nichtBeruecksichtigt().isEmpty(), qPrintable(zwei->nichtBeruecksichtigt().join(',')));

        Steuer* eins = musterfall();
        setze(eins, "Kap_[M]\\Kap0001_\\Kapitalertraege", EuroType::fromCents(250000));
        setze(eins, lohn + "\\Bruttoarbeitslohn", EuroType::fromCents(brutto + 500000));
        setze(eins, lohn + "\\Lohnsteuer", EuroType::fromCents(steuer + 40000));
        TSteuer* summe = rechne();
        QCOMPARE(ct(summe, "Kapitalertraege[0].Einkuenfte"), kapital);
        QCOMPARE(ct(summe, "ZahlungErstattungAbschlusszahlung"), ergebnis);
    }

    // §37: the sample case's back payment gives the next year's prepayments.
    void prepaymentDatesOfSampleCase()
    {
        musterfall();
        TSteuer* t = rechne();
        // The year after the tax year. One quarter is 1,799.14 €, from (13,320 - 6,123.44) / 4,
        // and the surcharge is (604.56 - 336.78) / 4 = 66.945, cut to 66.94. The child benefit
        // that was added back is thus part of the base. The names are put together with a
        // backslash, which is accepted like the dot.
        const char* const daten[] = {"10.03.2019", "10.06.2019", "10.09.2019", "10.12.2019"};
        for (int q = 1; q <= 4; ++q) {
            const QString pre = QStringLiteral("EStVorausberechnung\\Quartal%1Vorauszahlung").arg(q);
            QCOMPARE(t->getVar(pre + "Datum")->value().toZDate().getString("dd.mm.yyyy"), QString::fromLatin1(daten[q - 1]));
            QCOMPARE(t->euro(pre + "ESt").cents(), qint64(179914));
            QCOMPARE(t->euro(pre + "Solz").cents(), qint64(6694));
            QCOMPARE(t->euro(pre + "KiSt").cents(), qint64(0));
        }
    }

    void pensionShareByStartYear_data()
    {
        QTest::addColumn<int>("beginn");
        QTest::addColumn<int>("anteil");
        // Up to a start in 2005 the share is 50 %, and each later year adds two points: 50 + 2 ×
        // 12 = 74 for 2017, 76 for 2018. The last two rows have no usable start year and fall back
        // to the tax year, which is the highest share possible for it.
        QTest::newRow("2005 and before") << 1998 << 50;
        QTest::newRow("2006") << 2006 << 52;
        QTest::newRow("2018") << 2018 << 76;
        QTest::newRow("2017") << 2017 << 74;
        QTest::newRow("no start year: the tax year") << 0 << 76;
        QTest::newRow("a start after the tax year: the tax year") << 2035 << 76;
    }
    void pensionShareByStartYear()
    {
        QFETCH(int, beginn);
        QFETCH(int, anteil);
        Steuer* fall = ledig(0);
        setze(fall, "R_[M]\\R0001_\\Rentenbetrag", EuroType::fromCents(1000000));
        // 0 stands for a field that is not entered at all. The pension is 10,000 €, that is
        // 1,000,000 cents, so one percent of it is 10,000 cents, and the expected taxable part is
        // simply that number times the share.
        if (beginn)
            setze(fall, "R_[M]\\R0001_\\Rentenbeginn", beginn);
        TSteuer* t = rechne();
        QCOMPARE(t->getVar("SonstigeEinkuenfte[0].Renten.Besteuerungsanteil")->toInt(), anteil);
        QCOMPARE(ct(t, "SonstigeEinkuenfte[0].Renten.SteuerpflichtigerTeil"), qint64(10000 * anteil));
    }

    // §22 Nr. 1 Satz 3 Buchst. a Doppelbuchst. aa: the exempt part is fixed
    // in euros from the year after the pension began; later rises are taxed
    // in full (docs/taxcalc.md, "Pensions"). 2018, a pension of 19,800 €.
    void pensionExemptPartIsFixed_data()
    {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<qint64>("stpfl");
        QTest::addColumn<qint64>("freibetrag");
        // The block ends in the middle of a path, after the record, and each row continues it with
        // the name of its first field.
        const QString r = QStringLiteral("R_[M]\\R0001_\\Rentenbetrag=E:1980000;R_[M]\\R0001_\\");
        // The exempt part is worked out from the pension without its later rises: 19,800 - 1,644 =
        // 18,156, of which 32 % are 5,809.92. The rest of the present pension, 13,990.08 €, is
        // taxable. The next row enters those 18,156 € directly and must agree to the cent. With
        // neither entry the present pension is all there is, and 6,336 € are exempt, which is too
        // much by the share of the rises.
        QTest::newRow("begun 2014, adjustment 1,644: 32 % of 18,156 exempt")
            << r + "Rentenbeginn=I:2014;R_[M]\\R0001_\\Rentenanpassungsbetrag=E:164400" << qint64(1399008) << qint64(580992);
        QTest::newRow("begun 2014, the first full year's pension given")
            << r + "Rentenbeginn=I:2014;R_[M]\\R0001_\\ErsterVollerJahresbetrag=E:1815600" << qint64(1399008) << qint64(580992);
        QTest::newRow("begun 2014, neither (a case of the older form): this year's pension")
            << r + "Rentenbeginn=I:2014" << qint64(1346400) << qint64(633600);
        // An adjustment of 500 € is entered here and in the next row but must have no effect:
        // before the first full year is over, no exempt amount has been fixed, so 24 % or 26 % of
        // the whole 19,800 € are exempt. For a start before 2005 the adjustment counts again: 50 %
        // of 17,800 = 8,900 €.
        QTest::newRow("begun in the tax year: 76 % of the year's pension")
            << r + "Rentenbeginn=I:2018;R_[M]\\R0001_\\Rentenanpassungsbetrag=E:50000" << qint64(1504800) << qint64(475200);
        QTest::newRow("the first full year is the tax year: no adjustment yet")
            << r + "Rentenbeginn=I:2017;R_[M]\\R0001_\\Rentenanpassungsbetrag=E:50000" << qint64(1465200) << qint64(514800);
        QTest::newRow("begun before 2005: fixed on the pension of 2005")
            << r + "Rentenbeginn=I:2000;R_[M]\\R0001_\\Rentenanpassungsbetrag=E:200000" << qint64(1090000) << qint64(890000);
    }
    void pensionExemptPartIsFixed()
    {
        QFETCH(QString, felder);
        QFETCH(qint64, stpfl);
        QFETCH(qint64, freibetrag);
        Steuer* fall = ledig(0);
        setzeFelder(fall, felder);
        TSteuer* t = rechne();
        QVERIFY(t);
        QCOMPARE(ct(t, "SonstigeEinkuenfte[0].Renten.SteuerpflichtigerTeil"), stpfl);
        QCOMPARE(ct(t, "SonstigeEinkuenfte[0].Renten.Freibetrag"), freibetrag);
        // The lump sum of 102 € is taken off after the exempt part, so it does not change the two
        // amounts before.
        QCOMPARE(ct(t, "SonstigeEinkuenfte[0].Renten.Einkuenfte"), stpfl - 10200);
        QVERIFY(t->nichtBeruecksichtigt().isEmpty());
    }

    // The retired couple in Bonn of docs/taxcalc.md: pensions by the fixed
    // exempt parts, the pensions' health and care contributions as basic
    // cover, her let flat, §24a for her letting income: taxable income
    // 19,131, income tax 2 × tariff(9,565) = 164 €, nothing withheld.
    void retiredCoupleInBonn()
    {
        Steuer* fall = kx_neuesProjekt(kSlot);
        fall->setSteuerjahr(2018);
        setzeFelder(fall, QStringLiteral(
            "Aa_[M]\\Aa0001_\\aa1_PLZ=53111;Aa_[M]\\Aa0001_\\aa1_Familienstand=I:1;"
            "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum=D:12.03.1949;Aa_[M]\\Aa0006_\\aa6_Vorname=Ingrid;"
            "Aa_[M]\\Aa0006_\\aa6_Geburtsdatum=D:20.06.1951;"
            "R_[M]\\R0001_\\Rentenbetrag=E:1980000;R_[M]\\R0001_\\Rentenbeginn=I:2014;"
            "R_[M]\\R0001_\\Rentenanpassungsbetrag=E:164400;R_[M]\\R0001_\\Krankenversicherung=E:165000;"
            "R_[M]\\R0001_\\Pflegeversicherung=E:52500;"
            "R_[F]\\R0001_\\Rentenbetrag=E:960000;R_[F]\\R0001_\\Rentenbeginn=I:2016;"
            "R_[F]\\R0001_\\Rentenanpassungsbetrag=E:24000;R_[F]\\R0001_\\Krankenversicherung=E:80000;"
            "R_[F]\\R0001_\\Pflegeversicherung=E:25500;"
            "V_[F]\\V0000_\\V0001_{1}\\Einnahmen=E:720000;V_[F]\\V0000_\\V0001_{1}\\Werbungskosten=E:185000;"
            "V_[F]\\V0000_\\V0001_{1}\\AfA=E:320000;Kap_[M]\\Kap0001_\\Kapitalertraege=E:140000"));
        TSteuer* t = rechne();
        QVERIFY(t);
        QVERIFY2(t->nichtBeruecksichtigt().isEmpty(), qPrintable(t->nichtBeruecksichtigt().join(QLatin1Char(','))));
        // Her exempt part is 28 % of 9,600 - 240, or 2,620.80, and her letting income 7,200 -
        // 1,850 - 3,200 = 2,150. The age relief applies to the latter and not to the pensions:
        // 22.4 % are 481.60, rounded up to 482. The 1,400 € of capital income stay below the
        // allowances of both. The sum of the incomes is 13,888.08 + 6,877.20 + 2,150 = 22,915.28.
        vergleiche(t, QStringLiteral(
            "SonstigeEinkuenfte[0].Renten.SteuerpflichtigerTeil=1399008;SonstigeEinkuenfte[0].Renten.Einkuenfte=1388808;"
            "SonstigeEinkuenfte[1].Renten.Freibetrag=262080;SonstigeEinkuenfte[1].Renten.Einkuenfte=687720;"
            "VermietungUndVerpachtung[1].Einkuenfte=215000;SummeDerEinkuenfte=2291528;Par24a.Altersentlastungsbetrag=48200;"
            "GesamtbetragDerEinkuenfte=2243328;Sonderausgaben.Aktuell.KrankenversicherungRente=323000;"
            "Sonderausgaben.Aktuell.UebrigeVersicherungsbeitraege=323000;Sonderausgaben.Summe=330200;"
            "Einkommen=1913128;Kapitalertraege.Einkuenfte=0;ZuVersteuerndesEinkommen=1913100;"
            "TariflicheEinkommensteuer=16400;FestzusetzendeEinkommensteuer=16400;Solidaritaetszuschlag=0;"
            "Kirchensteuer=0;ZahlungErstattungAbschlusszahlung=-16400"));
        // The same case as the older form held it (no adjustment amounts):
        // the share of this year's pensions, 2 × tariff(9,269) = 76 €.
        for (const char* feld : {"R_[M]\\R0001_\\Rentenanpassungsbetrag", "R_[F]\\R0001_\\Rentenanpassungsbetrag"}) {
            // The two fields are emptied in place, with a value that has no type, instead of
            // building the case again. The records exist by now, so they are fetched without the
            // extra argument that setze() passes. The exempt parts grow by 526.08 and 67.20, which
            // lowers the taxable income from 19,131 to 18,538 €.
            QString record, field;
            Varlist::SeparatePath(QString::fromLatin1(feld), record, field, QLatin1Char('\\'), true);
            fall->GetDB(record)->getVar(field)->setValue(DatenTyp());
        }
        t = rechne();
        vergleiche(t, QStringLiteral("ZuVersteuerndesEinkommen=1853800;TariflicheEinkommensteuer=7600;"
                                     "ZahlungErstattungAbschlusszahlung=-7600"));
    }

    // §35 of docs/taxcalc.md ("Worked by hand: the trade-tax credit"): a
    // single trader, profit 60,000 €, taxable income 59,964 €, tariff tax
    // 16,563 €; the credit is the least of 3.8 × the base amount, the trade
    // tax actually payable and the Ermäßigungshöchstbetrag.
    void tradeTaxCreditIsTheLeastOfThree_data()
    {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        const QString gewinn = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ=50667;Ge_[M]\\Ge0001_\\Gewinn=E:6000000;");
        // The three limits are 4,721.50 (3.8 × 1,242.50), 3,106.25 (the trade tax) and 16,563 (the
        // tariff tax). The second is the least and leaves 13,456.75 €. At a rate of 400 % the
        // trade tax of 4,970 € is no longer the least, and 4,721.50 € are credited. The surcharge
        // follows the reduced tax.
        QTest::newRow("rate 250 %: the trade tax paid caps it")
            << gewinn + QStringLiteral("Ge_[M]\\Ge0001_\\Messbetrag=E:124250;Ge_[M]\\Ge0001_\\Gewerbesteuer=E:310625")
            << QStringLiteral("Par35.Messbetrag=124250;Par35.Anrechnungsbetrag=472150;Par35.Gewerbesteuer=310625;"
                              "Par35.Hoechstbetrag=1656300;Par35.Ermaessigung=310625;TariflicheEinkommensteuer=1656300;"
                              "FestzusetzendeEinkommensteuer=1345675;Solidaritaetszuschlag=74012;"
                              "ZahlungErstattungAbschlusszahlung=-1419687;Par35.GewerbesteuerAngenommen=0");
        QTest::newRow("rate 400 %: 3.8 times the base amount caps it")
            << gewinn + QStringLiteral("Ge_[M]\\Ge0001_\\Messbetrag=E:124250;Ge_[M]\\Ge0001_\\Gewerbesteuer=E:497000")
            << QStringLiteral("Par35.Gewerbesteuer=497000;Par35.Ermaessigung=472150;FestzusetzendeEinkommensteuer=1184150;"
                              "Par35.GewerbesteuerAngenommen=0");
        QTest::newRow("trade tax not entered: assumed, and said")
            << gewinn + QStringLiteral("Ge_[M]\\Ge0001_\\Messbetrag=E:124250")
            << QStringLiteral("Par35.Gewerbesteuer=472150;Par35.Ermaessigung=472150;FestzusetzendeEinkommensteuer=1184150;"
                              "Par35.GewerbesteuerAngenommen=1");
        // Without a base amount it is worked out from the profit: (60,000 - 24,500) × 3.5 % =
        // 1,242.50, the same as entered in the other rows. The credit must therefore agree with
        // them.
        QTest::newRow("base amount worked from the profit")
            << gewinn
            << QStringLiteral("Par35.Messbetrag=124250;Par35.Ermaessigung=472150;Par35.GewerbesteuerAngenommen=1");
        // Wages beside the business: the cap is the tariff tax's share of the
        // business in the positive incomes (§35(1) Satz 2), not the whole tax.
        QTest::newRow("wages and a letting loss beside: the share of the tariff tax caps it")
            << gewinn + QStringLiteral("Ge_[M]\\Ge0001_\\Messbetrag=E:124250;Ge_[M]\\Ge0001_\\Gewerbesteuer=E:310625;"
                                       "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:3000000;"
                                       "V_[M]\\V0000_\\AndereEinkuenfte=E:-7000000")
            << QStringLiteral("SummeDerEinkuenfte=1900000;ZuVersteuerndesEinkommen=1896400;TariflicheEinkommensteuer=219300;"
                              "Par35.Hoechstbetrag=147842;Par35.Ermaessigung=147842;FestzusetzendeEinkommensteuer=71458;"
                              "Solidaritaetszuschlag=0;ZahlungErstattungAbschlusszahlung=-71458");
        QTest::newRow("a letting loss: the Ermäßigungshöchstbetrag caps it")
            << gewinn + QStringLiteral("Ge_[M]\\Ge0001_\\Messbetrag=E:124250;Ge_[M]\\Ge0001_\\Gewerbesteuer=E:310625;"
                                       "V_[M]\\V0000_\\AndereEinkuenfte=E:-4500000")
            << QStringLiteral("ZuVersteuerndesEinkommen=1496400;TariflicheEinkommensteuer=118200;Par35.Hoechstbetrag=118200;"
                              "Par35.Ermaessigung=118200;FestzusetzendeEinkommensteuer=0;Solidaritaetszuschlag=0");
    }
    void tradeTaxCreditIsTheLeastOfThree()
    {
        QFETCH(QString, felder);
        QFETCH(QString, erwartet);
        Steuer* fall = kx_neuesProjekt(kSlot);
        fall->setSteuerjahr(2018);
        setzeFelder(fall, felder);
        TSteuer* t = rechne();
        QVERIFY(t);
        // A trade tax assumed is the missing line named under "Nicht
        // berücksichtigt"; nothing else is left aside.
        const QStringList offen = erwartet.contains(QLatin1String("Par35.GewerbesteuerAngenommen=1"))
            ? QStringList{QStringLiteral("Ge_[M]\\Ge0001_\\Gewerbesteuer")}
            : QStringList();
        QCOMPARE(t->nichtBeruecksichtigt(), offen);
        // The left-aside list is compared first here. A failed QCOMPARE leaves this test at once,
        // so the amounts are checked only when that list is as expected.
        vergleiche(t, erwartet);
    }

    // docs/taxcalc.md ("Worked by hand: a trader with two businesses"): the
    // business page repeats, the profits add up, and the credit of §35 is
    // the least of 3.8 times the base amount and the trade tax per business,
    // then capped once by the Ermäßigungshöchstbetrag.
    void tradeTaxCreditPerBusiness_data()
    {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<QStringList>("offen");
        const QString g1 = QStringLiteral("Ge_[M]\\Ge0001_\\");
        const QString g2 = QStringLiteral("Ge_[M]\\Ge0001_[1]\\");
        const QString koeln = QStringLiteral("Aa_[M]\\Aa0001_\\aa1_PLZ=50667;");
        const QString erster300 = g1 + "Gewinn=E:6000000;" + g1 + "Messbetrag=E:124250;" + g1 + "Gewerbesteuer=E:372750;";
        const QString zweiter450 = g2 + "Gewinn=E:4000000;" + g2 + "Messbetrag=E:54250;" + g2 + "Gewerbesteuer=E:244125;";
        // The least is taken for each business before adding: 3,727.50 (its trade tax, below
        // 4,721.50) and 2,061.50 (3.8 × 542.50, below 2,441.25), together 5,789 €. Comparing the
        // sums instead would credit 6,168.75 €, the figure of the row where both are entered as
        // one business. With the rates exchanged, the limits change places and 4,721.50 + 1,627.50
        // = 6,349 € are credited.
        QTest::newRow("two businesses at 300 % and 450 %")
            << koeln + erster300 + zweiter450
            << QStringLiteral("Gewerbebetrieb[0].Einkuenfte=10000000;ZuVersteuerndesEinkommen=9996400;TariflicheEinkommensteuer=3336300;"
                              "Par35.Anzahl=2;Par35.Betrieb[0].Anrechnungsbetrag=472150;Par35.Betrieb[0].Anrechenbar=372750;"
                              "Par35.Betrieb[1].Anrechnungsbetrag=206150;Par35.Betrieb[1].Anrechenbar=206150;"
                              "Par35.Anrechenbar=578900;Par35.Hoechstbetrag=3336300;Par35.Ermaessigung=578900;"
                              "FestzusetzendeEinkommensteuer=2757400;Solidaritaetszuschlag=151657;"
                              "ZahlungErstattungAbschlusszahlung=-2909057;Par35.GewerbesteuerAngenommen=0")
            << QStringList();
        QTest::newRow("the rates the other way round")
            << koeln + g1 + "Gewinn=E:6000000;" + g1 + "Messbetrag=E:124250;" + g1 + "Gewerbesteuer=E:559125;" + g2
                   + "Gewinn=E:4000000;" + g2 + "Messbetrag=E:54250;" + g2 + "Gewerbesteuer=E:162750"
            << QStringLiteral("Par35.Betrieb[0].Anrechenbar=472150;Par35.Betrieb[1].Anrechenbar=162750;Par35.Ermaessigung=634900;"
                              "FestzusetzendeEinkommensteuer=2701400;Solidaritaetszuschlag=148577;"
                              "ZahlungErstattungAbschlusszahlung=-2849977")
            << QStringList();
        // Both added into one business: its own trade tax caps it, which
        // credits the second business's trade tax above 3.8 times its base
        // amount.
        QTest::newRow("both added into one business")
            << koeln + g1 + "Gewinn=E:10000000;" + g1 + "Messbetrag=E:178500;" + g1 + "Gewerbesteuer=E:616875"
            << QStringLiteral("Par35.Anzahl=1;Par35.Ermaessigung=616875;FestzusetzendeEinkommensteuer=2719425")
            << QStringList();
        QTest::newRow("one business as before")
            << koeln + g1 + "Gewinn=E:6000000;" + g1 + "Messbetrag=E:124250;" + g1 + "Gewerbesteuer=E:310625"
            << QStringLiteral("Par35.Anzahl=1;Par35.Ermaessigung=310625;FestzusetzendeEinkommensteuer=1345675;"
                              "Solidaritaetszuschlag=74012;ZahlungErstattungAbschlusszahlung=-1419687")
            << QStringList();
        // The loss lowers the income to 50,000 € but does not touch the first business's credit of
        // 3,727.50 €. A business without profit has a base amount of 0, and as no trade tax can be
        // missing there, nothing is reported as assumed.
        QTest::newRow("the second business with a loss")
            << koeln + erster300 + g2 + "Gewinn=E:-1000000"
            << QStringLiteral("Gewerbebetrieb[0].Einkuenfte=5000000;ZuVersteuerndesEinkommen=4996400;TariflicheEinkommensteuer=1241700;"
                              "Par35.Betrieb[1].Messbetrag=0;Par35.Betrieb[1].Anrechenbar=0;Par35.Hoechstbetrag=1241700;"
                              "Par35.Ermaessigung=372750;FestzusetzendeEinkommensteuer=868950;Solidaritaetszuschlag=47792;"
                              "ZahlungErstattungAbschlusszahlung=-916742;Par35.GewerbesteuerAngenommen=0")
            << QStringList();
        // The flag exists for each business and once for all of them. Only the second one is
        // assumed here, and the list must name the field in the record with [1], so the user is
        // led to the right page. The assumed tax equals 3.8 times the base amount, which means it
        // does not limit the credit.
        QTest::newRow("the second business's trade tax not entered: assumed and named")
            << koeln + erster300 + g2 + "Gewinn=E:4000000;" + g2 + "Messbetrag=E:54250"
            << QStringLiteral("Par35.Betrieb[0].GewerbesteuerAngenommen=0;Par35.Betrieb[1].GewerbesteuerAngenommen=1;"
                              "Par35.Betrieb[1].Gewerbesteuer=206150;Par35.Ermaessigung=578900;FestzusetzendeEinkommensteuer=2757400;"
                              "Par35.GewerbesteuerAngenommen=1")
            << QStringList{g2 + QStringLiteral("Gewerbesteuer")};
        // A couple: the husband's business at 300 %, the wife's two (450 %
        // and a loss); each person's businesses on their own pages.
        const QString f1 = QStringLiteral("Ge_[F]\\Ge0001_\\");
        const QString f2 = QStringLiteral("Ge_[F]\\Ge0001_[1]\\");
        // The businesses are counted across both persons: number 0 is the husband's, 1 and 2 are
        // the wife's, although her records start again without a number. The profits are kept
        // apart by person, 60,000 and 40,000 - 10,000, while the limit applies once to the joint
        // tax.
        QTest::newRow("a couple, the wife with two businesses")
            << koeln + "Aa_[M]\\Aa0001_\\aa1_Familienstand=I:1;Aa_[M]\\Aa0006_\\aa6_Vorname=Anna;" + erster300 + f1
                   + "Gewinn=E:4000000;" + f1 + "Messbetrag=E:54250;" + f1 + "Gewerbesteuer=E:244125;" + f2 + "Gewinn=E:-1000000"
            << QStringLiteral("Gewerbebetrieb[0].Einkuenfte=6000000;Gewerbebetrieb[1].Einkuenfte=3000000;ZuVersteuerndesEinkommen=8992800;"
                              "TariflicheEinkommensteuer=2096400;Par35.Anzahl=3;Par35.Betrieb[1].Anrechenbar=206150;"
                              "Par35.Betrieb[2].Anrechenbar=0;Par35.Hoechstbetrag=2096400;Par35.Ermaessigung=578900;"
                              "FestzusetzendeEinkommensteuer=1517500;Solidaritaetszuschlag=83462;"
                              "ZahlungErstattungAbschlusszahlung=-1600962")
            << QStringList();
    }
    void tradeTaxCreditPerBusiness()
    {
        QFETCH(QString, felder);
        QFETCH(QString, erwartet);
        QFETCH(QStringList, offen);
        Steuer* fall = kx_neuesProjekt(kSlot);
        fall->setSteuerjahr(2018);
        setzeFelder(fall, felder);
        TSteuer* t = rechne();
        QVERIFY(t);
        QCOMPARE(t->nichtBeruecksichtigt(), offen);
        vergleiche(t, erwartet);
    }

    // Hand-worked cases of docs/taxcalc.md ("Worked by hand: widowhood, the
    // relief's answers and prepayments paid", 2018, Berlin, no church):
    // what the computation gives and what it lists as left aside.
    void widowhoodAndPrepayments_data()
    {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<QStringList>("offen");
        const QString aa = QStringLiteral("Aa_[M]\\Aa0001_\\");
        const QString m = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\");
        const QString kind = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\");
        // The shared widower: 70,000 € of wages, 13,500 € of wage tax with 742.50 € of surcharge,
        // and a child in the household. The date of the death is missing on purpose; each row adds
        // it, and the row that uses the block as it is expects the missing date to be listed.
        const QString witwer = aa + "aa1_Familienstand=I:2;" + m + "Bruttoarbeitslohn=E:7000000;" + m + "Lohnsteuer=E:1350000;" + m
            + "Solidaritaetszuschlag=E:74250;" + kind + "ki1_Vorname=Lina;" + kind + "ki1_KindHaushaltzuhoerig=I:1;";
        const QString ehefrau = QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname=Anna;Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=E:600000;"
                                               "Ad_[F]\\Sts0000_\\Sts0003_\\Lohnsteuer=E:48000;");
        // Answers no to both questions about the relief. Without it the relief is given as soon as
        // the other conditions are met, so rows that want none have to append this block.
        const QString nein24b = kind + "ki1_istAlleinerziehender=I:0;" + kind + "ki1_darfEntlastungsbetragAlleinerziehende=I:0;";
        // "Tarif.Splitting" is 2 for the year after the death, 1 for a joint assessment with the
        // spouse and 0 for the basic tariff. With the splitting the tax is 10,580 €; one year
        // later the same taxable income costs 16,422 €. The full allowances of 7,428 € stay in
        // both years, since no other parent can claim a half.
        QTest::newRow("widower the year after the death: splitting, full allowances")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.11.2017"
            << "Tarif.Splitting=2;Kinder.VolleFreibetraege=1;Par24b.Entlastungsbetrag=190800;Einkommen=6705600;"
               "Kinder.Freibetraege=742800;Kinder.Kindergeld=232800;ZuVersteuerndesEinkommen=5962800;"
               "TariflicheEinkommensteuer=1058000;FestzusetzendeEinkommensteuer=1290800;Solidaritaetszuschlag=58190;"
               "ZahlungErstattungAbschlusszahlung=75260"
            << QStringList();
        QTest::newRow("widower two years after: basic tariff, full allowances")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.11.2016"
            << "Tarif.Splitting=0;Kinder.VolleFreibetraege=1;Einkommen=6705600;Kinder.Freibetraege=742800;"
               "ZuVersteuerndesEinkommen=5962800;TariflicheEinkommensteuer=1642200;FestzusetzendeEinkommensteuer=1875000;"
               "Solidaritaetszuschlag=90321;ZahlungErstattungAbschlusszahlung=-541071"
            << QStringList();
        QTest::newRow("death in the year, joint assessment, no relief claimed")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.03.2018;" + ehefrau + nein24b
            << "Tarif.Splitting=1;Par24b.Entlastungsbetrag=0;Einkommen=7392800;Kinder.Freibetraege=742800;"
               "ZuVersteuerndesEinkommen=6650000;TariflicheEinkommensteuer=1275800;FestzusetzendeEinkommensteuer=1508600;"
               "Solidaritaetszuschlag=70169;ZahlungErstattungAbschlusszahlung=-106519"
            << QStringList();
        // Separately: the survivor's allowances by months, his own share for
        // the year and hers from March (3,714 × 22 / 12 = 6,809, the benefit
        // 2,328 × 22 / 24 = 2,134), hers up to March (928.50 against 291).
        QTest::newRow("death in the year, separate assessment: doubled from the month of the death")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.03.2018;" + aa + "aa1_Veranlagungsart=I:2;" + ehefrau + nein24b
            << "FestzusetzendeEinkommensteuer=1961700;Solidaritaetszuschlag=96156;ZahlungErstattungAbschlusszahlung=-585606;"
               "ZuVersteuerndesEinkommen=6711900;"
               "3:Kinder.Freibetraege=680900;3:Kinder.Kind[0].Kindergeld=213400;3:Kinder.MonateVerdoppelt=10;"
               "3:ZuVersteuerndesEinkommen=6215500;3:TariflicheEinkommensteuer=1748300;3:ZahlungErstattungAbschlusszahlung=-633606;"
               "4:Kinder.FreibetraegeJeKind=92850;4:Kinder.Kind[0].Kindergeld=29100;4:Kinder.Freibetraege=0;"
               "4:Kinder.MonateBisTod=3;4:ZahlungErstattungAbschlusszahlung=48000"
            << QStringList();
        // With a death in December one month is doubled: 3,714 + 3,714 / 12 = 4,023.50 and 1,164 +
        // 97 = 1,261. The spouse's own share covers all twelve months this time. The taxable
        // income of 64,940.50 € is cut to whole euros.
        QTest::newRow("death in December, separate assessment: doubled for one month")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.12.2018;" + aa + "aa1_Veranlagungsart=I:2;" + ehefrau + nein24b
            << "FestzusetzendeEinkommensteuer=1991400;Solidaritaetszuschlag=102591;ZahlungErstattungAbschlusszahlung=-621741;"
               "3:Kinder.Freibetraege=402350;3:Kinder.Kind[0].Kindergeld=126100;3:ZuVersteuerndesEinkommen=6494000;"
               "3:Kinder.MonateVerdoppelt=1;4:Kinder.FreibetraegeJeKind=371400;4:Kinder.Kind[0].Kindergeld=116400"
            << QStringList();
        // The relief runs from the month of the death for the survivor, 1,908 × 10 / 12 = 1,590,
        // and is 0 for the deceased. It comes off in addition to the allowances: 68,964 - 1,590 -
        // 6,809 = 60,565 €.
        QTest::newRow("death in the year, separate assessment, the relief claimed: from March")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.03.2018;" + aa + "aa1_Veranlagungsart=I:2;" + ehefrau
            << "FestzusetzendeEinkommensteuer=1894900;Solidaritaetszuschlag=92482;ZahlungErstattungAbschlusszahlung=-515132;"
               "3:Par24b.Entlastungsbetrag=159000;3:Par24b.MonateAbTod=10;3:ZuVersteuerndesEinkommen=6056500;"
               "4:Par24b.Entlastungsbetrag=0"
            << QStringList();
        // Jointly, the relief from the month of the death (§24b(3), (4)):
        // 1,908 × 10 / 12 for a death in March, 1,908 / 12 in December.
        QTest::newRow("death in March, joint, the relief claimed: ten months")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.03.2018;" + ehefrau
            << "Tarif.Splitting=1;Par24b.Entlastungsbetrag=159000;Par24b.MonateAbTod=10;Einkommen=7233800;"
               "Kinder.Freibetraege=742800;ZuVersteuerndesEinkommen=6491000;TariflicheEinkommensteuer=1224600;"
               "FestzusetzendeEinkommensteuer=1457400;Solidaritaetszuschlag=67353;ZahlungErstattungAbschlusszahlung=-52503"
            << QStringList();
        QTest::newRow("death in December, joint, the relief claimed: one month")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.12.2018;" + ehefrau
            << "Tarif.Splitting=1;Par24b.Entlastungsbetrag=15900;Einkommen=7376900;ZuVersteuerndesEinkommen=6634100;"
               "TariflicheEinkommensteuer=1270600;FestzusetzendeEinkommensteuer=1503400;Solidaritaetszuschlag=69883;"
               "ZahlungErstattungAbschlusszahlung=-101033"
            << QStringList();
        // A number of months typed in by the user goes before the one worked out from the date:
        // 1,908 × 4 / 12 = 636 € instead of ten months.
        QTest::newRow("death in March, joint, the relief for fewer months typed: those")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.03.2018;" + ehefrau + kind + "ki1_EntlastungsbetragBeruecksichtigungsmonate=I:4"
            << "Par24b.Entlastungsbetrag=63600"
            << QStringList();
        QTest::newRow("death in March, joint, no child: no relief")
            << aa + "aa1_Familienstand=I:2;" + m + "Bruttoarbeitslohn=E:7000000;" + m + "Lohnsteuer=E:1350000;" + m
                   + "Solidaritaetszuschlag=E:74250;" + aa + "aa1_VerwitwetSeit=D:10.03.2018;" + ehefrau
            << "Tarif.Splitting=1;Par24b.Entlastungsbetrag=0;Einkommen=7392800;Kinder.Freibetraege=0;"
               "FestzusetzendeEinkommensteuer=1523000;Solidaritaetszuschlag=83765;ZahlungErstattungAbschlusszahlung=-134515"
            << QStringList();
        // A death in the tax year needs the spouse's data for a joint assessment. Without them the
        // basic tariff applies and the date is listed as not fully used. It still has an effect:
        // relief and allowances are given by months as in a separate assessment. In the two rows
        // after this one the date is missing or lies after the year, and the field is listed for
        // these reasons.
        QTest::newRow("death in the year without the spouse's data: listed, basic tariff")
            << witwer + aa + "aa1_VerwitwetSeit=D:10.03.2018"
            << "Tarif.Splitting=0;Kinder.VolleFreibetraege=0;Par24b.Entlastungsbetrag=159000;Kinder.FreibetraegeJeKind=680900;"
               "Kinder.Kind[0].Kindergeld=213400;Kinder.MonateVerdoppelt=10"
            << QStringList{aa + "aa1_VerwitwetSeit"};
        QTest::newRow("widowed without the date: listed, basic tariff")
            << witwer
            << "Tarif.Splitting=0;Kinder.VolleFreibetraege=0"
            << QStringList{aa + "aa1_VerwitwetSeit"};
        QTest::newRow("a death after the year: listed")
            << witwer + aa + "aa1_VerwitwetSeit=D:02.02.2019"
            << "Tarif.Splitting=0;Kinder.VolleFreibetraege=0"
            << QStringList{aa + "aa1_VerwitwetSeit"};
        QTest::newRow("single parent answering no: no relief")
            << QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;") + m + "Bruttoarbeitslohn=E:4000000;" + kind
                   + "ki1_Vorname=Lina;" + kind + "ki1_KindHaushaltzuhoerig=I:1;" + kind + "ki1_istAlleinerziehender=I:1;" + kind
                   + "ki1_darfEntlastungsbetragAlleinerziehende=I:0"
            << "Par24b.Entlastungsbetrag=0;GesamtbetragDerEinkuenfte=3900000;FestzusetzendeEinkommensteuer=820100"
            << QStringList();
        QTest::newRow("single parent answering yes: the relief")
            << QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;") + m + "Bruttoarbeitslohn=E:4000000;" + kind
                   + "ki1_Vorname=Lina;" + kind + "ki1_KindHaushaltzuhoerig=I:1;" + kind + "ki1_istAlleinerziehender=I:1;" + kind
                   + "ki1_darfEntlastungsbetragAlleinerziehende=I:1"
            << "Par24b.Entlastungsbetrag=190800;FestzusetzendeEinkommensteuer=757300"
            << QStringList();
        // The prepayments reduce what is still to be paid, 12,818 - 5,000 - 2,000 = 5,818, but not
        // the base for the next year, which stays at 12,818 - 5,000 = 7,818. Otherwise someone who
        // has paid in advance would have too little set for the year to come.
        QTest::newRow("prepayments paid are credited, next year's stay")
            << QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:0;") + m + "Bruttoarbeitslohn=E:4000000;" + m
                   + "Lohnsteuer=E:500000;" + m + "Solidaritaetszuschlag=E:27500;V_[M]\\V0000_\\AndereEinkuenfte=E:1200000;" + aa
                   + "aa1_VorauszahlungenESt=E:200000;" + aa + "aa1_VorauszahlungenSolZ=E:11000"
            << "ZuVersteuerndesEinkommen=5096400;FestzusetzendeEinkommensteuer=1281800;Solidaritaetszuschlag=70499;"
               "Anrechnung.VorauszahlungenEinkommensteuer=200000;Anrechnung.VorauszahlungenSolidaritaetszuschlag=11000;"
               "Teilbetrag.Einkommensteuer=-581800;ZahlungErstattungAbschlusszahlung=-613799;"
               "EStVorausberechnung.BemessungsgrundlageVorauszahlungESt=781800;EStVorausberechnung.Quartal1VorauszahlungESt=195450;"
               "EStVorausberechnung.Quartal1VorauszahlungSolz=10749"
            << QStringList();
        // The amount has an odd number of cents, so it cannot be halved evenly between the two
        // assessments. Their sum must still be 1,000.01 €; crediting it to both, or cutting both
        // halves, would give another figure.
        QTest::newRow("a couple's prepayments in a separate assessment: credited once")
            << QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand=I:1;Aa_[M]\\Aa0001_\\aa1_Veranlagungsart=I:2;") + ehefrau + m
                   + "Bruttoarbeitslohn=E:4000000;" + aa + "aa1_VorauszahlungenESt=E:100001"
            << "Anrechnung.VorauszahlungenEinkommensteuer=100001"
            << QStringList();
    }
    void widowhoodAndPrepayments()
    {
        QFETCH(QString, felder);
        QFETCH(QString, erwartet);
        QFETCH(QStringList, offen);
        Steuer* fall = kx_neuesProjekt(kSlot);
        fall->setSteuerjahr(2018);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("10115"));
        setzeFelder(fall, felder);
        TSteuer* t = rechne();
        QVERIFY(t);
        vergleiche(t, erwartet);
        QCOMPARE(t->nichtBeruecksichtigt(), offen);
        // Each listed field needs a reason of its own. The general sentence that the program does
        // not compute the entry would be wrong here, because the date is understood and merely
        // cannot be applied in the given case. For rows with an empty list the loop does nothing.
        for (const QString& pfad : offen)
            QVERIFY(kx_nichtBeruecksichtigtGrund(pfad) != QStringLiteral("Diese Angabe berechnet das Programm nicht."));
    }

    void mapsVariableToDataPath()
    {
        // The index of the variable turns into the person in the path: [1] becomes [F]. Field
        // names may differ between the two sides, as here Bruttolohn and Bruttoarbeitslohn. A
        // variable that is purely a result has no field the user could be sent to, and the empty
        // string says so; callers have to test for it.
        QCOMPARE(kx_mapSteuerVar2DataPath("Lohnsteuerkarte[1].Bruttolohn"),
                 QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"));
        QCOMPARE(kx_mapSteuerVar2DataPath("ZahlungErstattungAbschlusszahlung"), QString());
    }
};

// The include of the .moc file has to stay at the end: the class with Q_OBJECT is defined in this
// source file, and the generated code needs its full definition.
QUON_TEST(TestTSteuer)
#include "tst_tsteuer.moc"
