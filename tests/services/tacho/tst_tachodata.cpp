// The tacho definition reader and the block conditions of the income-tax page.
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <services/tacho/core/tachodata.h>
#include <services/tacho/core/tachosteuerdata.h>
#include <tests/support/testmain.h>

#include <QDomDocument>

using KLT::TachoLine;

namespace {

// Starts from an empty vector, so the indexes used by the tests count from the block's own opening
// line.
QVector<TachoLine> read(const QByteArray& xml)
{
    QVector<TachoLine> lines;
    KLT::TachoData::readDefinitionText(&lines, xml);
    return lines;
}

// Joins the numeric type of each line into one string, so that a whole sequence is compared at
// once: a block with one plain tacholine gives "3 7 4", where 3 opens and 4 closes the block. No
// lines give an empty string. Renumbering the line types breaks these expectations.
QString kinds(const QVector<TachoLine>& lines)
{
    QStringList out;
    for (const TachoLine& l : lines)
        out << QString::number(l.type);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Feeds small XML definitions to the reader and condition strings to the income-tax builder, then
// checks the lines or the verdict together with the number of reports in the log capture. The
// capture is shared by the whole process, so a test that counts reports clears it right before the
// call it measures. Resource overrides are shared in the same way and are taken back by the test
// that sets them. Each "_data" method supplies the rows for the test of the same name.
class TestTachoData : public QObject
{
    Q_OBJECT
private slots:
    void readerBlocks_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<int>("asserts");
        QTest::newRow("empty block adds nothing") << QByteArray("<tachodata><tachoblock/></tachodata>") << QString() << 0;
        // A condition is enough for a block to leave its opening and closing line; the missing
        // tacholines cost one report.
        QTest::newRow("block with condition, no tacholines")
            << QByteArray("<tachodata><tachoblock><condition>1</condition></tachoblock></tachodata>")
            << QStringLiteral("3 4") << 1;
        // Two foreign nodes precede the block but one report is expected, so element and comment
        // must not both count. Reading goes on to the block behind them.
        QTest::newRow("element that is no block")
            << QByteArray("<tachodata><zeile/><!-- note --><tachoblock><tacholines><tacholine "
                          "type=\"headline\"><text>A</text></tacholine></tacholines></tachoblock></tachodata>")
            << QStringLiteral("3 5 4") << 1;
        // Reading both groups would give "3 7 7 4". The second one is passed over without a
        // report.
        QTest::newRow("second tacholines is not read")
            << QByteArray("<tachodata><tachoblock><tacholines><tacholine><text>A</text></tacholine></tacholines>"
                          "<tacholines><tacholine><text>B</text></tacholine></tacholines></tachoblock></tachodata>")
            << QStringLiteral("3 7 4") << 0;
        QTest::newRow("missing root") << QByteArray("<andere/>") << QString() << 0;
    }
    void readerBlocks()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, kinds);
        QFETCH(int, asserts);
        // Reports of earlier rows would otherwise be counted in this one.
        KltPlatformApi::LogCapture::clear();
        const QVector<TachoLine> lines = read(xml);
        // The fetched variable hides the helper of the same name, hence the leading "::".
        QCOMPARE(::kinds(lines), kinds);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), asserts);
    }

    void hairlineOnlyOffForExactFalse_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hairline");
        QTest::newRow("false") << "false" << false;
        QTest::newRow("False") << "False" << true;
        QTest::newRow("no") << "no" << true;
        // A null string, not an empty one, stands for the absent attribute; the test tells them
        // apart with isNull().
        QTest::newRow("none") << QString() << true;
    }
    void hairlineOnlyOffForExactFalse()
    {
        QFETCH(QString, value);
        QFETCH(bool, hairline);
        const QString attr = value.isNull() ? QString() : QStringLiteral(" hairline=\"%1\"").arg(value);
        const QVector<TachoLine> lines =
            read(QStringLiteral("<tachodata><tachoblock%1><tacholines><tacholine><text>x</text></tacholine>"
                                "</tacholines></tachoblock></tachodata>")
                     .arg(attr)
                     .toUtf8());
        // Opening line, one tacholine, closing line. The check also guards last() against an empty
        // result.
        QCOMPARE(lines.size(), 3);
        // The switch of the block is kept on its closing line, where the hairline is due.
        QCOMPARE(lines.last().flag(TachoLine::HairlineFlag), hairline);
    }

    void lineSwitchesAndInheritance()
    {
        const QVector<TachoLine> lines = read(
            "<tachodata><tachoblock><varcondition type=\"AND\">a==1</varcondition><tacholines>"
            "<tacholine type=\"sumline\" showNegativ=\"true\" zweiNachkommastellen=\"true\" forceShow=\"True\">"
            "<text>Summe</text><variable>Var</variable></tacholine>"
            "<tacholine/>"
            "<tacholine type=\"kontblock\" imGewinn=\"false\"><kategorien>4100..4199&amp;4400</kategorien></tacholine>"
            "<anderes/>"
            "</tacholines></tachoblock></tachodata>");
        // The second 6 is the empty tacholine repeating the sumline before it; the foreign element
        // leaves no line.
        QCOMPARE(kinds(lines), QStringLiteral("3 6 6 8 4"));
        // Mode and expression are stored in one text with "#T#" between them, the form the
        // condition rows below use.
        QCOMPARE(lines.at(0).text(TachoLine::Varcondition), QStringLiteral("AND#T#a==1"));
        const TachoLine& sum = lines.at(1);
        QVERIFY(sum.flag(TachoLine::ShowNegativ));
        QVERIFY(sum.flag(TachoLine::ZweiNachkommastellen));
        QVERIFY(!sum.flag(TachoLine::ForceShow)); // only exactly "true"
        QCOMPARE(sum.text(TachoLine::Variable), QStringLiteral("Var"));
        // The empty element takes over type and switches, with empty texts.
        const TachoLine& inherited = lines.at(2);
        QVERIFY(inherited.flag(TachoLine::ShowNegativ));
        QVERIFY(inherited.text(TachoLine::Text).isEmpty());
        QVERIFY(inherited.text(TachoLine::Variable).isEmpty());
        const TachoLine& kont = lines.at(3);
        QCOMPARE(kont.text(TachoLine::Kategorien), QStringLiteral("4100..4199&4400"));
        // Of these three switches the element sets just imGewinn; the other two show what holds
        // without an attribute.
        QVERIFY(!kont.flag(TachoLine::ImGewinn));
        QVERIFY(kont.flag(TachoLine::ShowKategorieTitel));
        QVERIFY(!kont.flag(TachoLine::HabenPositiv));
    }

    void definitionsAreHandedOutByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("income tax") << "TACHOSTEUERDATA";
        QTest::newRow("VAT") << "TACHOUSTDATA";
        QTest::newRow("trade tax") << "TACHOGSTDATA";
        QTest::newRow("income surplus") << "TACHOEURDATA";
    }
    void definitionsAreHandedOutByName()
    {
        QFETCH(QString, name);
        QDomDocument doc;
        // Proves first that the resource exists and parses, so a missing one fails here and not at
        // the line count.
        QVERIFY(KLT::global::readXmlDocument(name, doc));
        KltPlatformApi::LogCapture::clear();
        QVector<TachoLine> lines;
        KLT::TachoData::readDefinition(&lines, name);
        // Three is the size of the smallest block with content: opening, one line, closing.
        QVERIFY(lines.size() >= 3);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 0);
    }

    void readDefinitionAppends()
    {
        const QByteArray xml("<tachodata><tachoblock><tacholines><tacholine><text>x</text></tacholine></tacholines>"
                             "</tachoblock></tachodata>");
        // The address of the local array is handed over; the array outlives the override, which is
        // cleared below.
        KLT::global::kx_setDBResourceOverride(QStringLiteral("qmisc19"), QStringLiteral("TACHOTEST"),
                                              QStringLiteral("XMLRES"), &xml);
        QVector<TachoLine> lines(1, TachoLine::fresh(TachoLine::Result));
        KLT::TachoData::readDefinition(&lines, QStringLiteral("TACHOTEST"));
        // An unknown name adds nothing and leaves the earlier lines alone, so "3 7 4" appears once
        // after the 2.
        KLT::TachoData::readDefinition(&lines, QStringLiteral("GIBTESNICHT"));
        // Cleared before the comparison, because a failing QCOMPARE leaves the method and the
        // override would reach later tests.
        KLT::global::kx_clearDBResourceOverrides();
        QCOMPARE(kinds(lines), QStringLiteral("2 3 7 4"));
    }

    // Conditions: the current computation has a = 5, b = 0; the remembered a = 1.
    void varconditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("withRemembered");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("asserts");
        QTest::newRow("empty shows") << QString() << false << false << 0;
        QTest::newRow("only spaces show") << "   " << false << false << 0;
        QTest::newRow("holds") << "#T#a==5" << false << false << 0;
        QTest::newRow("fails") << "#T#a==4" << false << true << 0;
        // The current a = 5 satisfies a==5 but the remembered a = 1 does not, so needing both
        // hides the block. Spaces in the mode do not matter.
        QTest::newRow("'A N D' is both: fails in the remembered") << "A N D#T#a==5" << true << true << 0;
        QTest::newRow("'AND ' is both") << "AND #T#a==5" << true << true << 0;
        // Lower case is not taken as "both", so the current computation alone is enough to show
        // the block.
        QTest::newRow("'and' is either") << "and#T#a==5" << true << false << 0;
        // With a = 5 and b = 0 this is false under any grouping, so showing the block can come
        // from the report alone.
        QTest::newRow("&& with || shows after report") << "#T#a==4&&b==0||a==1" << false << false << 1;
        QTest::newRow("&& chain") << "#T#a==5&&b==0" << false << false << 0;
        QTest::newRow("&& chain one fails") << "#T#a==5&&b!=0" << false << true << 0;
        QTest::newRow("|| chain one holds") << "#T#a==4||b==0" << false << false << 0;
        // A malformed part is reported and drops out. With no part left an && chain counts as true
        // and an || chain as false, hence the opposite results of this row and the next.
        QTest::newRow("&& chain all malformed shows") << "#T#a>=5&&b<1" << false << false << 2;
        QTest::newRow("|| chain all malformed hides") << "#T#a>=5||b<1" << false << true << 2;
        QTest::newRow("a>=5 malformed alone shows") << "#T#a>=5" << false << false << 1;
        QTest::newRow("a==b==c malformed") << "#T#a==b==c" << false << false << 1;
        QTest::newRow("no text") << "AND#T#" << false << false << 1;
        // The text before the missing mark is taken as mode, the expression is empty.
        QTest::newRow("no operator mark") << "a==5" << false << false << 2;
        // The difference 0.00000005 lies below the tolerance of 0.0000001 and counts as equal;
        // 0.0000002 in the next row lies above it.
        QTest::newRow("5e-8 equals 0") << "#T#0.00000005==0" << false << false << 0;
        QTest::newRow("2e-7 is not 0") << "#T#0.0000002!=0" << false << false << 0;
        QTest::newRow("1.5 is a number") << "#T#1.5==1.5" << false << false << 0;
        // The decimal comma makes this a name, not a number. An unknown name reads as 0, so the
        // comparison holds without a report.
        QTest::newRow("1,5 is an unknown variable") << "#T#1,5==0" << false << false << 0;
        QTest::newRow("unknown variable is 0") << "#T#gibtsnicht!=0" << false << true << 0;
    }
    void varconditions()
    {
        QFETCH(QString, condition);
        QFETCH(bool, withRemembered);
        QFETCH(bool, hidden);
        QFETCH(int, asserts);
        TSteuer current;
        current.setWert(QStringLiteral("a"), DatenTyp(5));
        current.setWert(QStringLiteral("b"), DatenTyp(0));
        TSteuer remembered;
        remembered.setWert(QStringLiteral("a"), DatenTyp(1));
        KltPlatformApi::LogCapture::clear();
        // Rows without a remembered computation pass a null pointer and so test the expression on
        // the current one alone.
        QCOMPARE(KLT::TachoSteuerData::varconditionHides(condition, &current, withRemembered ? &remembered : nullptr),
                 hidden);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), asserts);
    }

    // Both computations may be null here because the operands are plain numbers. The two calls
    // differ in the fifth argument, which selects the equal or the unequal test; both limits are
    // strict.
    void compareAtExactTolerance()
    {
        // At a difference of exactly 1e-7 neither test holds.
        QVERIFY(!KLT::TachoSteuerData::compareOperands(nullptr, nullptr, QStringLiteral("0.0000001"),
                                                       QStringLiteral("0"), true, false));
        QVERIFY(!KLT::TachoSteuerData::compareOperands(nullptr, nullptr, QStringLiteral("0.0000001"),
                                                       QStringLiteral("0"), false, false));
    }
};

QUON_TEST(TestTachoData)
#include "tst_tachodata.moc"
