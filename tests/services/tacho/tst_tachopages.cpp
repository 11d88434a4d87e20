// The page XML of the tacho builders, compared with pages written by hand.
#include <platform/core/varlist.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/tsteuer.h>
#include <services/tacho/core/tachodeclaration.h>
#include <services/tacho/core/tachoeurdata.h>
#include <services/tacho/core/tachogstdata.h>
#include <services/tacho/core/tachosteuerdata.h>
#include <services/tacho/core/tachoustdata.h>
#include <tests/support/testmain.h>

#include <QDomDocument>

using KLT::TachoLine;

namespace {

// %1 takes the title and %2 the vertical spacing. Pages are compared as whole strings, so
// indentation and line breaks count too. arg() must be applied to this head alone, before the rows
// are appended, because the rows can contain percent signs.
const QString kHead = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<page spacer=\"false\">\n"
    "   <title><![CDATA[%1]]></title>\n"
    "   <layout>\n"
    "      <spacing type=\"horizontal\" size=\"20\"/>\n"
    "      <spacing type=\"vertical\" size=\"%2\"/>\n"
    "      <margin type=\"top\" size=\"10\"/>\n"
    "      <margin type=\"left\" size=\"0\"/>\n"
    "      <margin type=\"bottom\" size=\"10\"/>\n"
    "      <margin type=\"right\" size=\"0\"/>\n"
    "      <colstretch column=\"0\" stretch=\"1\"/>\n"
    "   </layout>\n"
    "   <elements>\n");
const QString kTail = QStringLiteral("   </elements>\n</page>\n");

// The two-argument arg() fills both places in one pass, so a percent sign inside the inserted text
// is not taken for another place.
QString label(const QString& attrs, const QString& text)
{
    return QStringLiteral("      <label %1>\n          <text><![CDATA[%2]]></text>\n      </label>\n").arg(attrs, text);
}
// The row is used twice, in the name and as the position: hairline(2, 5) gives "hairline2" in row
// 2 across five columns.
QString hairline(int row, int span)
{
    return QStringLiteral("      <hairline name=\"hairline%1\" row=\"%1\" orientation=\"horizontal\" weight=\"1\" "
                          "color=\"$COLOR(COLOR_TACHO_HAIRLINE)\" column=\"0\" columnspan=\"%2\"/>\n")
        .arg(row)
        .arg(span);
}
// The name is followed directly by the row number, so "sep_hairline" in row 3 becomes
// "sep_hairline3".
QString separator(const QString& name, int row, const QString& size, int span)
{
    return QStringLiteral("      <separator name=\"%1%2\" row=\"%2\" type=\"space\" orientation=\"horizontal\" "
                          "size=\"%3\" column=\"0\" columnspan=\"%4\"/>\n")
        .arg(name)
        .arg(row)
        .arg(size)
        .arg(span);
}
// Occupies two grid rows, the line and the space below it, so the next content starts at row + 2.
QString pair(int row, int span)
{
    return hairline(row, span) + separator(QStringLiteral("sep_hairline"), row + 1,
                                           QStringLiteral("$TR(OverviewPage_Seperator_Height)"), span);
}
QString bold(const QString& t) { return QStringLiteral("$SEMIBOLD_ON()") + t + QStringLiteral("$SEMIBOLD_OFF()"); }
QString nowrap(const QString& t) { return QStringLiteral("<span style=\"whitespace-nowrap\">") + t + QStringLiteral("</span>"); }
// "%5B" and "%5D" are percent-encoded brackets. QString::arg() would read "%5" as a place to fill,
// so these texts may be inserted but must not be part of a format string.
const QString kUp = QStringLiteral("$IMAGE(ICON_HOCH2%5Bn_s16%5D,16,16)");
const QString kDown = QStringLiteral("$IMAGE(ICON_RUNTER2%5Bn_s16%5D,16,16)");

// Puts the fixed lines for comparison header, assessment kind and result before the lines of the
// definition, so the result row stands above the blocks. An empty definition leaves just the fixed
// lines.
QVector<TachoLine> steuerLines(const QByteArray& definition)
{
    QVector<TachoLine> lines;
    lines << TachoLine::fresh(TachoLine::ComparisonHeader) << TachoLine::fresh(TachoLine::AssessmentKind)
          << TachoLine::fresh(TachoLine::Result);
    KLT::TachoData::readDefinitionText(&lines, definition);
    return lines;
}

// Gives a computation the minimum for a result row: it no longer counts as empty and has a final
// payment. A positive amount is a refund, a negative one a back-payment.
void single(TSteuer& t, double result)
{
    t.Grunddaten().setLeer(false);
    t.setWert(QStringLiteral("ZahlungErstattungAbschlusszahlung"), DatenTyp(EuroType(result)));
}

// The block has no hairline attribute, so it ends with a hairline and its space.
const QByteArray kExample("<tachodata><tachoblock><tacholines>"
                          "<tacholine type=\"headline\"><text>Kopf</text></tacholine>"
                          "<tacholine type=\"sumline\"><text>Summe</text><variable>V</variable></tacholine>"
                          "</tacholines></tachoblock></tachodata>");

// The value row of a line, in comparison mode.
QString compareRow(int row, const QString& text, const QString& before, const QString& now, const QString& diff,
                   const QString& trend, bool sum)
{
    // Makes the texts and amounts of a sumline bold. The trend column is passed on unchanged,
    // since it holds an image or nothing.
    auto b = [sum](const QString& t) { return sum ? bold(t) : t; };
    return label(QStringLiteral("name=\"label_sumline%1_text\" row=\"%1\" column=\"0\"").arg(row), b(text))
           + label(QStringLiteral("name=\"label_gemerktval%1_text\" align=\"right\" row=\"%1\" column=\"1\"").arg(row),
                   nowrap(b(before)))
           + label(QStringLiteral("name=\"label_aktuellval%1_text\" align=\"right\" row=\"%1\" column=\"2\"").arg(row),
                   nowrap(b(now)))
           + label(QStringLiteral("name=\"label_diffval%1_text\" align=\"right\" row=\"%1\" column=\"3\"").arg(row),
                   nowrap(b(diff)))
           + label(QStringLiteral("name=\"label_tendenz%1_text\" align=\"right\" row=\"%1\" column=\"4\"").arg(row),
                   trend);
}

} // namespace

// Builds small computations, variable lists or account charts, lets the builders turn them into
// page XML and compares that with pages put together from the helpers above. Some tests compare
// the complete page, which also fixes the row numbers; others search for single labels. Rows are
// numbered without gaps, so a line that is left out moves up everything below it. Test flags and
// the source of the account categories are global and are put back after use.
class TestTachoPages : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and data row, so a flag left behind by a failed test cannot change
    // the next page.
    void init() { KLT::global::kx_setTestFlags(0); }

    void incomeTaxWorkedExampleComparing()
    {
        // Differences are current minus remembered: 100 - 40 = 60 for the result and 300 - 200 =
        // 100 for V, both rising, hence the arrow up.
        TSteuer now;
        single(now, 100);
        now.setWert(QStringLiteral("V"), DatenTyp(300));
        TSteuer before;
        single(before, 40);
        before.setWert(QStringLiteral("V"), DatenTyp(200));
        // Rows: header 0, result 1, hairline and space 2 and 3, headline 4, sum 5, hairline and
        // space 6 and 7. The assessment kind takes no row here. V was set as an integer and prints
        // without cents, while the computed difference prints with two decimals.
        const QString expected =
            kHead.arg(QStringLiteral("Steuertacho")).arg(10)
            + label(QStringLiteral("name=\"label_comp_empty\" align=\"left\" row=\"0\" column=\"0\""), QString())
            + label(QStringLiteral("name=\"label_comp_original\" align=\"right\" row=\"0\" column=\"1\""),
                    bold(QStringLiteral("Original")))
            + label(QStringLiteral("name=\"label_comp_aktuell\" align=\"right\" row=\"0\" column=\"2\""),
                    bold(QStringLiteral("$IF(isFENKOVersion();Änderung;Planspiel)")))
            + label(QStringLiteral("name=\"label_comp_diff\" align=\"right\" row=\"0\" column=\"3\""),
                    bold(QStringLiteral("Differenz")))
            + label(QStringLiteral("name=\"label_erg_text\" row=\"1\" column=\"0\""),
                    bold(QStringLiteral("Erstattung / Nachzahlung (-)")))
            + label(QStringLiteral("name=\"label_erg_original\" align=\"right\" row=\"1\" column=\"1\""),
                    nowrap(bold(QStringLiteral("40,00 €"))))
            + label(QStringLiteral("name=\"label_erg_aktuell\" align=\"right\" row=\"1\" column=\"2\""),
                    nowrap(bold(QStringLiteral("100,00 €"))))
            + label(QStringLiteral("name=\"label_erg_diff\" align=\"right\" row=\"1\" column=\"3\""),
                    nowrap(bold(QStringLiteral("60,00 €"))))
            + label(QStringLiteral("name=\"label_erg_tendenz\" align=\"right\" row=\"1\" column=\"4\""), kUp)
            + pair(2, 5)
            + label(QStringLiteral("name=\"label_headline4_text\" row=\"4\" column=\"0\" columnspan=\"5\""),
                    bold(QStringLiteral("Kopf")))
            + compareRow(5, QStringLiteral("Summe"), QStringLiteral("200 €"), QStringLiteral("300 €"),
                         QStringLiteral("100,00 €"), kUp, true)
            + pair(6, 5) + kTail;
        QCOMPARE(KLT::TachoSteuerData::pageXml(steuerLines(kExample), &now, &before), expected);
    }

    void incomeTaxWorkedExampleAlone()
    {
        TSteuer now;
        // The negative sign moves into the word: -250.5 prints as "Nachzahlung" with 250,50 €,
        // without a minus.
        single(now, -250.5);
        now.setWert(QStringLiteral("V"), DatenTyp(300));
        // Without a remembered computation there is no header row and the grid shrinks from five
        // columns to three. The result is in row 0, the headline in row 3 and the sum in row 4;
        // the texts span the two columns left of the amount.
        const QString expected =
            kHead.arg(QStringLiteral("Steuertacho")).arg(10)
            + label(QStringLiteral("name=\"label_erg_text\" row=\"0\" column=\"0\" columnspan=\"2\""),
                    bold(QStringLiteral("Nachzahlung")))
            + label(QStringLiteral("name=\"label_erg_aktuell\" align=\"right\" row=\"0\" column=\"2\""),
                    nowrap(bold(QStringLiteral("250,50 €"))))
            + pair(1, 3)
            + label(QStringLiteral("name=\"label_headline3_text\" row=\"3\" column=\"0\" columnspan=\"3\""),
                    bold(QStringLiteral("Kopf")))
            + label(QStringLiteral("name=\"label_sumline4_text\" row=\"4\" column=\"0\" columnspan=\"2\""),
                    bold(QStringLiteral("Summe")))
            + label(QStringLiteral("name=\"label_aktuellval4_text\" align=\"right\" row=\"4\" column=\"2\""),
                    nowrap(bold(QStringLiteral("300 €"))))
            + pair(5, 3) + kTail;
        QCOMPARE(KLT::TachoSteuerData::pageXml(steuerLines(kExample), &now, nullptr), expected);
    }

    // Without comparison the label follows the sign of the sum that is shown.
    void incomeTaxLabelFollowsShownSum_data()
    {
        QTest::addColumn<double>("result");
        QTest::addColumn<double>("withoutChurch");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Zero belongs to the refund side in both rows.
        QTest::newRow("0 is a refund") << 0.0 << 0.0 << "Erstattung" << "Erstattung ohne Kirchensteuer";
        // The two sums have opposite signs, so one shared label for both rows would fail here.
        QTest::newRow("refund, back-payment without church tax")
            << 20.0 << -30.0 << "Erstattung" << "Nachzahlung ohne Kirchensteuer";
    }
    void incomeTaxLabelFollowsShownSum()
    {
        QFETCH(double, result);
        QFETCH(double, withoutChurch);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TSteuer now;
        single(now, result);
        // Switches on the second result row, the one without church tax. Its amount is the sum of
        // the two partial amounts below: -30 + 0 = -30.
        now.setWert(QStringLiteral("KirchensteuerKennzeichen"), DatenTyp(1));
        now.setWert(QStringLiteral("Teilbetrag.Einkommensteuer"), DatenTyp(EuroType(withoutChurch)));
        now.setWert(QStringLiteral("Teilbetrag.Solidaritaetszuschlag"), DatenTyp(EuroType(0)));
        const QString xml = KLT::TachoSteuerData::pageXml(steuerLines(QByteArray()), &now, nullptr);
        // The closing mark right behind the word keeps the short label from matching inside the
        // longer one that ends in "ohne Kirchensteuer".
        QVERIFY2(xml.contains(bold(first) + QStringLiteral("]]>")), qPrintable(xml));
        QVERIFY2(xml.contains(bold(second) + QStringLiteral("]]>")), qPrintable(xml));
        // The amount is printed without its sign, because the label already tells the direction:
        // -30 appears as 30,00 €.
        QVERIFY(xml.contains(nowrap(bold(EuroType(qAbs(withoutChurch)).getText(2, 12)))));
    }

    void incomeTaxShowNegativ()
    {
        TSteuer now;
        single(now, 0);
        now.setWert(QStringLiteral("V"), DatenTyp(100));
        TSteuer before;
        single(before, 0);
        before.setWert(QStringLiteral("V"), DatenTyp(40));
        // showNegativ turns the sign of both values before they are compared: 40 and 100 become
        // -40 and -100, the difference is -60 and the trend points down although V has grown. With
        // hairline off, nothing follows the line.
        const QByteArray def("<tachodata><tachoblock hairline=\"false\"><tacholines><tacholine showNegativ=\"true\">"
                             "<text>Neg</text><variable>V</variable></tacholine></tacholines></tachoblock></tachodata>");
        const QString xml = KLT::TachoSteuerData::pageXml(steuerLines(def), &now, &before);
        // Equal own results: no trend in the result row.
        QVERIFY(xml.contains(label(QStringLiteral("name=\"label_erg_tendenz\" align=\"right\" row=\"1\" column=\"4\""),
                                   QString())));
        // Row 4 follows from header 0, result 1 and the hairline with its space in 2 and 3. A
        // plain tacholine is not bold, hence the false at the end.
        QVERIFY2(xml.contains(compareRow(4, QStringLiteral("Neg"), QStringLiteral("-40 €"), QStringLiteral("-100 €"),
                                         QStringLiteral("-60,00 €"), kDown, false)),
                 qPrintable(xml));
    }

    void incomeTaxZeroLineAndShowAll()
    {
        TSteuer now;
        // V is not set at all, so the line has the value 0, and its block has a condition of 0 as
        // well.
        single(now, 0);
        const QByteArray def("<tachodata><tachoblock hairline=\"false\"><condition>0</condition><tacholines>"
                             "<tacholine><text>Null</text><variable>V</variable></tacholine></tacholines>"
                             "</tachoblock></tachodata>");
        QVERIFY(!KLT::TachoSteuerData::pageXml(steuerLines(def), &now, nullptr).contains(QStringLiteral("Null")));
        // The flag overrides both reasons for leaving the line out. It then stands in row 3, after
        // the result in row 0 and the hairline with its space.
        KLT::global::kx_setTestFlags(TESTFLAG_SHOW_ALL_TACHO);
        const QString all = KLT::TachoSteuerData::pageXml(steuerLines(def), &now, nullptr);
        // Taken back before the check, since a failing QVERIFY leaves the method at once.
        KLT::global::kx_setTestFlags(0);
        QVERIFY(all.contains(QStringLiteral("label_sumline3_text")));
    }

    // The shipped income-tax page shows each relief and reduction the
    // computation took, with the tariff tax above the assessed one: wages
    // 20,000 € (2018), craftsmen's labour 600 €: tariff(18,964) = 2,193,
    // §35a(3) 20 % = 120, income tax 2,073.
    void incomeTaxPageShowsTheReductions()
    {
        TSteuer now;
        // The year has to be set before Steuerberechnung() runs, as the expected tax of 2,193 €
        // belongs to the tariff of 2018.
        now.Grunddaten().setJahr(2018);
        // Amounts are given in cents: 2,000,000 is 20,000 € and 60,000 below is 600 €.
        now.setWert(QStringLiteral("Lohnsteuerkarte[0].Bruttolohn"), DatenTyp(EuroType::fromCents(2000000)));
        now.setWert(QStringLiteral("Par35a.Eingabe.Handwerkerleistungen"), DatenTyp(EuroType::fromCents(60000)));
        now.Steuerberechnung();
        now.Grunddaten().setLeer(false);
        // Uses the lines of the real page instead of a definition written for the test, so
        // changing that page can break the checks below.
        const QString xml = KLT::TachoSteuerData::pageXml(KLT::TachoSteuerData::buildLines(), &now, nullptr);
        QVERIFY2(xml.contains(QStringLiteral("Steuerermäßigung für haushaltsnahe Aufwendungen (§ 35a)")), qPrintable(xml));
        // A reduction is printed with a minus, so that the column adds up: 2,193 - 120 = 2,073.
        QVERIFY2(xml.contains(nowrap(QStringLiteral("-120,00 €"))), qPrintable(xml));
        QVERIFY2(xml.contains(nowrap(QStringLiteral("2.193,00 €"))), qPrintable(xml));
        QVERIFY2(xml.contains(nowrap(QStringLiteral("2.073,00 €"))), qPrintable(xml));
        // A reduction the case does not have is not shown.
        QVERIFY(!xml.contains(QStringLiteral("§ 34g")));
    }

    void incomeTaxCouples()
    {
        // Separate assessment: isGatteValue reads the spouse, addiere adds both.
        TSteuer now;
        // The joint computation has the result 0 and no V, so each amount found below must come
        // from the two single ones.
        single(now, 0);
        // Both settings are needed for the kind row: separate assessment has to be possible, and
        // kind 4 selects it, shown as "Einzel".
        now.Grunddaten().setBesondereVeranlagungMoeglich(true);
        now.Grunddaten().setVeranlagungsart(4);
        TSteuer taxpayer, spouse;
        single(taxpayer, 10);
        single(spouse, 5);
        taxpayer.setWert(QStringLiteral("V"), DatenTyp(7));
        spouse.setWert(QStringLiteral("V"), DatenTyp(3));
        // Slot 3 holds the taxpayer and slot 4 the spouse. Swapping them would make the
        // isGatteValue line show 7 instead of 3.
        now.MultiSteuerPtr[3] = &taxpayer;
        now.MultiSteuerPtr[4] = &spouse;
        const QByteArray def("<tachodata><tachoblock><tacholines>"
                             "<tacholine isGatteValue=\"true\"><text>Gatte</text><variable>V</variable></tacholine>"
                             "<tacholine addiereEinzelveranlagung=\"true\"><text>Beide</text><variable>V</variable>"
                             "</tacholine></tacholines></tachoblock></tachodata>");
        const QString xml = KLT::TachoSteuerData::pageXml(steuerLines(def), &now, nullptr);
        // Both objects are declared after the joint computation and are destroyed before it, so
        // their addresses are taken out again. This stands ahead of the checks because a failed
        // check returns early.
        now.MultiSteuerPtr[3] = nullptr;
        now.MultiSteuerPtr[4] = nullptr;
        QVERIFY(xml.contains(label(QStringLiteral("name=\"label_veranlagung_aktuell\" align=\"right\" row=\"0\" column=\"2\""),
                                   bold(QStringLiteral("Einzel")))));
        QVERIFY2(xml.contains(nowrap(bold(QStringLiteral("15,00 €")))), qPrintable(xml)); // 10 + 5
        // Kind row and its hairline pair, result row and its pair: the lines start at row 6.
        QVERIFY(xml.contains(label(QStringLiteral("name=\"label_aktuellval6_text\" align=\"right\" row=\"6\" column=\"2\""),
                                   nowrap(QStringLiteral("3 €")))));
        // addiereEinzelveranlagung adds V of both persons: 7 + 3 = 10.
        QVERIFY(xml.contains(label(QStringLiteral("name=\"label_aktuellval7_text\" align=\"right\" row=\"7\" column=\"2\""),
                                   nowrap(QStringLiteral("10 €")))));
    }

    void textsCannotBreakThePage()
    {
        TSteuer now;
        single(now, 0);
        // After parsing, the text reads "a]]>b <x>"; copied as it is into a CDATA section it would
        // end that section early. V is not set, so forceShow is needed to keep the line on the
        // page.
        const QByteArray def("<tachodata><tachoblock><tacholines><tacholine forceShow=\"true\">"
                             "<text>a]]&gt;b &lt;x&gt;</text><variable>V</variable></tacholine>"
                             "</tacholines></tachoblock></tachodata>");
        const QString xml = KLT::TachoSteuerData::pageXml(steuerLines(def), &now, nullptr);
        QDomDocument doc;
        // Parsing the page again is the real test: an unescaped end mark would make it malformed
        // or cut the text short.
        QVERIFY(doc.setContent(xml));
        QStringList texts;
        const QDomNodeList labels = doc.elementsByTagName(QStringLiteral("label"));
        // text() joins neighbouring CDATA sections, so a text the builder had to split is compared
        // as one piece.
        for (int i = 0; i < labels.count(); ++i)
            texts << labels.at(i).firstChildElement(QStringLiteral("text")).text();
        QVERIFY(texts.contains(QStringLiteral("a]]>b <x>")));
    }

    void vatPage_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        // The sign runs against that of the income tax: a negative VAT result is a refund, a
        // positive one a back-payment. The amount is printed without its sign, and 0 again counts
        // as a refund.
        QTest::newRow("-120.5 refund") << -120.5 << "Erstattung" << "120,50 €";
        QTest::newRow("80 back-payment") << 80.0 << "Nachzahlung" << "80,00 €";
        QTest::newRow("0 refund") << 0.0 << "Erstattung" << "0,00 €";
    }
    void vatPage()
    {
        QFETCH(double, amount);
        QFETCH(QString, word);
        QFETCH(QString, shown);
        Varlist ust;
        ust.addVar(QStringLiteral("Ergebnis"), DatenTyp(EuroType(amount)));
        QVector<TachoLine> lines;
        lines << TachoLine::fresh(TachoLine::Result);
        // On this page a hairline without a space row opens the grid in row 0, so the result
        // follows in row 1. No hairline comes after it.
        const QString expected =
            kHead.arg(QStringLiteral("Steuertacho")).arg(10) + hairline(0, 3)
            + label(QStringLiteral("name=\"label_erg_text\" row=\"1\" column=\"0\" columnspan=\"2\""), bold(word))
            + label(QStringLiteral("name=\"label_erg_aktuell\" align=\"right\" row=\"1\" column=\"2\""),
                    nowrap(bold(shown)))
            + kTail;
        QCOMPARE(KLT::tachoDeclarationPage(lines, &ust, KLT::TachoUstData::result(&ust), "t"), expected);
    }

    void tradeTaxLabelFollowsSignAmount()
    {
        Varlist gst;
        // The two variables have opposite signs to tell their roles apart: Abschlusszahlung above
        // zero makes it a back-payment, while the amount shown comes from Ergebnis and keeps its
        // minus.
        gst.addVar(QStringLiteral("Abschlusszahlung"), DatenTyp(EuroType(10)));
        gst.addVar(QStringLiteral("Ergebnis"), DatenTyp(EuroType(-7)));
        const KLT::TachoDeclarationResult r = KLT::TachoGstData::result(&gst);
        QVERIFY(r.backPayment);
        QCOMPARE(r.amount.getText(2, 12), QStringLiteral("-7,00 €"));
    }

    void declarationLines()
    {
        Varlist data;
        data.addVar(QStringLiteral("Satz"), DatenTyp(0.19));
        data.addVar(QStringLiteral("Betrag"), DatenTyp(EuroType(150)));
        data.addVar(QStringLiteral("Leer"), DatenTyp(EuroType(0)));
        // A table is a list of rows named "Zeile[0]" to "Zeile[4]", and a column is addressed by
        // its position: a is 0, b is 1, c is 2. Column c holds 0, 10, 20, 30 and 40.
        Varlist* table = data.resolve(QStringLiteral("Tab"), true);
        for (int r = 0; r < 5; ++r) {
            Varlist* row = table->resolve(QStringLiteral("Zeile[%1]").arg(r), true);
            row->addVar(QStringLiteral("a"), DatenTyp(r));
            row->addVar(QStringLiteral("b"), DatenTyp(QStringLiteral("x")));
            row->addVar(QStringLiteral("c"), DatenTyp(EuroType(r * 10)));
        }
        QVector<TachoLine> lines;
        // A table variable is written "table,row,column". Row -1 adds up the column, so "Tab,-1,2"
        // gives 100. Row 5 is one past the last row, and its line is dropped. "Tab,1" lacks the
        // column and stays visible through forceShow alone.
        KLT::TachoData::readDefinitionText(
            &lines, "<tachodata><tachoblock hairline=\"false\"><tacholines>"
                    "<tacholine percentValue=\"true\"><text>Satz</text><variable>Satz</variable></tacholine>"
                    "<tacholine showNegativ=\"true\"><text>Neg</text><variable>Betrag</variable></tacholine>"
                    "<tacholine><text>Leer</text><variable>Leer</variable></tacholine>"
                    "<tacholine tableValue=\"true\"><text>Summe</text><variable>Tab,-1,2</variable></tacholine>"
                    "<tacholine tableValue=\"true\"><text>Fuenf</text><variable>Tab,5,0</variable></tacholine>"
                    "<tacholine tableValue=\"true\" forceShow=\"true\"><text>Kaputt</text><variable>Tab,1</variable></tacholine>"
                    "</tacholines></tachoblock></tachodata>");
        // Cleared after the definition has been read, so the count covers the building of the page
        // and nothing before it.
        KltPlatformApi::LogCapture::clear();
        const QString xml = KLT::tachoDeclarationPage(lines, &data, {}, "services/tacho/core/tachoustdata");
        // The stored number is printed as it is, with a decimal point: 0.19 is not multiplied by
        // 100.
        QVERIFY2(xml.contains(nowrap(QStringLiteral("0.19 %"))), qPrintable(xml));
        QVERIFY(xml.contains(nowrap(QStringLiteral("-150 €"))));
        // The amount is zero and the line has no forceShow, so it takes no row.
        QVERIFY(!xml.contains(QStringLiteral("Leer")));
        QVERIFY(xml.contains(nowrap(QStringLiteral("100 €")))); // 0 + 10 + 20 + 30 + 40
        QVERIFY(!xml.contains(QStringLiteral("Fuenf")));
        QVERIFY(xml.contains(QStringLiteral("Kaputt")));
        // One report for the whole page, although two table references lead to no value.
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
        // Rows close up: Satz 0, Neg 1, Summe 2, Kaputt 3, then the result.
        QVERIFY(xml.contains(QStringLiteral("label_sumline3_text")));
        QVERIFY(!xml.contains(QStringLiteral("label_sumline4_text")));
    }

    void noDataPage()
    {
        // A null variable list replaces the result and the lines with a single notice in row 0;
        // head and tail stay, so the page is still complete XML.
        const QString xml = KLT::tachoDeclarationPage({}, nullptr, {}, "t");
        QCOMPARE(xml, kHead.arg(QStringLiteral("Steuertacho")).arg(10)
                          + label(QStringLiteral("name=\"label_fehler\" row=\"0\" column=\"0\""),
                                  bold(QStringLiteral("Sie haben noch keine Daten erfasst.")))
                          + kTail);
    }

    void eurProfitAndLoss_data()
    {
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("expense");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("amount");
        // Income is booked as negative and expense as positive, so the profit is the negated sum:
        // -(-5000 + 1200) = 3,800. In the next row -(-1000 + 1500) = -500 is a loss, shown as 500
        // in the colour for important text.
        QTest::newRow("profit") << -5000.0 << 1200.0 << "Gewinn" << "3.800,00 €";
        QTest::newRow("loss marked") << -1000.0 << 1500.0 << "Verlust"
                                     << "<font color=\"$COLOR(COLOR_IMPORTANT_TEXT)\">500,00 €</font>";
    }
    void eurProfitAndLoss()
    {
        QFETCH(double, income);
        QFETCH(double, expense);
        QFETCH(QString, word);
        QFETCH(QString, amount);
        // A category has a number, a title and its accounts, each with number, name and amount.
        // Account 7 is there to show the padding to four digits, "0007".
        QVector<KLT::TachoEurCategory> chart = {
            {4100, QStringLiteral("Erlöse"), {{4100, QStringLiteral("Umsatzerlöse"), EuroType(income)}}},
            {4900, QStringLiteral("Kosten"), {{7, QStringLiteral("Porto"), EuroType(expense)}}}};
        // No resource has this name, so buildLines() supplies just its fixed lines and the blocks
        // come from the text read next.
        QVector<TachoLine> lines = KLT::TachoEurData::buildLines(QStringLiteral("GIBTESNICHT"));
        // "&" separates the entries of a category list, and an entry is a single number or a range
        // such as 4100..4199.
        KLT::TachoData::readDefinitionText(
            &lines, "<tachodata><tachoblock><tacholines><tacholine type=\"headline\"><text>Alle</text></tacholine>"
                    "<tacholine type=\"kontblock\" habenPositiv=\"true\"><kategorien>4100..4199&amp;4900</kategorien>"
                    "</tacholine></tacholines></tachoblock></tachodata>");
        const QString xml = KLT::TachoEurData::pageXml(lines, chart);
        QVERIFY2(xml.contains(label(QStringLiteral("name=\"label_erg_text\" row=\"0\" column=\"0\""), bold(word))),
                 qPrintable(xml));
        QVERIFY(xml.contains(nowrap(bold(amount))));
        // habenPositiv shows the income as positive and adds it so to the total.
        QVERIFY(xml.contains(QStringLiteral("4100 Umsatzerlöse")));
        QVERIFY(xml.contains(nowrap(EuroType(-income).getText(2, 12))));
        QVERIFY(xml.contains(QStringLiteral("0007 Porto")));
        // The total of the block keeps its sign, unlike the result row: 5000 - 1200 = 3,800, or
        // 1000 - 1500 = -500. A loss is accepted with or without the colour mark.
        QVERIFY(xml.contains(bold(EuroType(-income - expense).getText(2, 12))) ||
                xml.contains(bold(KLT::TachoEurData::markImportant(EuroType(-income - expense).getText(2, 12)))));
    }

    void eurRowsAndTitles()
    {
        // Covers three cases: a category whose title is left out (4000), a filled one whose title
        // is shown (4400), and one whose sole account is zero (4500). The account number 12345 has
        // more than four digits and must not be cut.
        QVector<KLT::TachoEurCategory> chart = {
            {4000, QStringLiteral("Tausend"), {{4000, QStringLiteral("Konto"), EuroType(-10)}}},
            {4400, QStringLiteral("Vierhundert"), {{12345, QStringLiteral("Gross"), EuroType(-20)}}},
            {4500, QStringLiteral("Leer"), {{4500, QStringLiteral("Nichts"), EuroType::null()}}}};
        QVector<TachoLine> lines = KLT::TachoEurData::buildLines(QStringLiteral("GIBTESNICHT"));
        // Cleared ahead of both reading and building, so the one report expected below covers the
        // two steps together.
        KltPlatformApi::LogCapture::clear();
        // The first block names the category without amounts and an entry with two range marks,
        // which is no valid range and matches nothing. Left with a headline and no accounts, the
        // block disappears with its headline.
        KLT::TachoData::readDefinitionText(
            &lines, "<tachodata>"
                    "<tachoblock><tacholines><tacholine type=\"headline\"><text>Leerblock</text></tacholine>"
                    "<tacholine type=\"kontblock\"><kategorien>4500&amp;4100..4199..4299</kategorien></tacholine>"
                    "</tacholines></tachoblock>"
                    "<tachoblock><tacholines><tacholine type=\"headline\"><text>Voll</text></tacholine>"
                    "<tacholine type=\"kontblock\"><kategorien>4000..4999</kategorien></tacholine>"
                    "</tacholines></tachoblock></tachodata>");
        const QString xml = KLT::TachoEurData::pageXml(lines, chart);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
        QVERIFY(!xml.contains(QStringLiteral("Leerblock")));
        // The full block starts where the empty one began: row 3.
        QVERIFY2(xml.contains(QStringLiteral("label_headline3_text")), qPrintable(xml));
        // Both filled categories list their accounts, but 4000 gets no title row of its own.
        QVERIFY(!xml.contains(bold(QStringLiteral("Tausend"))));
        QVERIFY(xml.contains(bold(QStringLiteral("Vierhundert"))));
        QVERIFY(xml.contains(QStringLiteral("12345 Gross")));
        QVERIFY(!xml.contains(QStringLiteral("Nichts")));
        QVERIFY(xml.contains(QStringLiteral("Gewinn")));
    }

    // No chart of accounts: no block, the profit row with the null amount
    // and its hairline, no notice instead of the page.
    void eurWithoutChartShowsTheNullProfit()
    {
        // The source is a global function, replaced here by one that reports failure and leaves
        // the list empty.
        KLT::TachoEurData::setCategorySource([](QVector<KLT::TachoEurCategory>*) { return false; });
        const QString xml = KLT::TachoEurData::instance()->toXML();
        // Puts the source that reads the chart of the active project back before the first check,
        // because a failed check would leave the replacement in place for later tests.
        KLT::TachoEurData::setCategorySource([](QVector<KLT::TachoEurCategory>* out) {
            return KLT::tachoEurCategoriesFromChart(ProjektIndex::activeIndex(), out);
        });
        QVERIFY2(xml.contains(label(QStringLiteral("name=\"label_erg_text\" row=\"0\" column=\"0\""),
                                    bold(QStringLiteral("Gewinn")))),
                 qPrintable(xml));
        QVERIFY(xml.contains(nowrap(bold(EuroType::null().getText(2, 12)))));
        // The grid of this page has two columns, and the hairline follows directly below the
        // profit in row 0.
        QVERIFY(xml.contains(hairline(1, 2)));
        QVERIFY(!xml.contains(QStringLiteral("label_fehler")));
        QVERIFY(!xml.contains(QStringLiteral("label_headline")));
    }

    void eurLimitOf5903()
    {
        // In 5903 an account counts only while the profit so far is at most 200,000.
        QVector<KLT::TachoEurCategory> chart = {
            {4100, QStringLiteral("Erlöse"), {{4100, QStringLiteral("E"), EuroType(-250000)}}},
            {5903, QStringLiteral("IAB"), {{5903, QStringLiteral("Abzug"), EuroType(1000)}}}};
        QVector<TachoLine> lines = KLT::TachoEurData::buildLines(QStringLiteral("GIBTESNICHT"));
        KLT::TachoData::readDefinitionText(
            &lines, "<tachodata><tachoblock><tacholines><tacholine type=\"headline\"><text>A</text></tacholine>"
                    "<tacholine type=\"kontblock\"><kategorien>4100&amp;5903</kategorien></tacholine>"
                    "</tacholines></tachoblock></tachodata>");
        const QString xml = KLT::TachoEurData::pageXml(lines, chart);
        QVERIFY(xml.contains(nowrap(bold(QStringLiteral("250.000,00 €")))));
        // An account over the limit is still listed with its name; it is just left out of the
        // profit.
        QVERIFY(xml.contains(QStringLiteral("5903 Abzug")));
        // Lowers the income below the limit and builds the page again from the same lines. Now the
        // deduction counts: 150,000 - 1,000 = 149,000.
        chart[0].accounts[0].amount = EuroType(-150000);
        QVERIFY(KLT::TachoEurData::pageXml(lines, chart).contains(nowrap(bold(QStringLiteral("149.000,00 €")))));
    }
};

QUON_TEST(TestTachoPages)
#include "tst_tachopages.moc"
