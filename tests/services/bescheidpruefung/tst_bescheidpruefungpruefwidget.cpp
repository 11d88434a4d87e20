// The comparison: its definition (variable alternatives, conditions,
// condition groups, title rows, texts, whose assessment), the rows and
// deviation parts per segment, opening and closing parts, the collections,
// and the shipped definition covering every compared value.
#include "prueffall.h"

#include <platform/expressions/parserstruct.h>
#include <platform/resources/kxxmldocument.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/overviewbutton.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefaccordion.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefwidget.h>
#include <tests/support/testmain.h>

#include <QDomDocument>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>

using namespace KLT;

// Lets a list of row kinds travel through a QVariant, which QTest needs for the kinds column of
// segmentsShowTheirRows. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<KLT::PrintLineKind>)

namespace {

// Parses the text into the caller's document and gives its root. The parse result is not checked,
// so xml must be well formed with exactly one root element. The call replaces what the document
// held before.
QDomElement element(QDomDocument& doc, const QString& xml)
{
    doc.setContent(xml);
    return doc.documentElement();
}

// The variables of the deviation parts in the order the widget holds them, so a comparison with a
// list also checks the order. Parts hidden at the moment are included.
QStringList variablesOf(const BescheidpruefungPruefwidget& w)
{
    QStringList names;
    for (BescheidpruefungPruefAccordion* part : w.accordions())
        names << part->getVariable();
    return names;
}

// The kinds of the printed rows from top to bottom. Comparing them checks the structure of the
// table without tying a test to texts or amounts.
QList<PrintLineKind> kindsOf(const BescheidpruefungPruefwidget& w)
{
    QList<PrintLineKind> kinds;
    for (const PrintLine& line : w.printLines())
        kinds << line.kind;
    return kinds;
}

// A group of two lines (Kirchensteuer deviating, Soli not) and a single
// deviating line (Summe der Einkünfte); the sums are the income tax's.
const QString GroupAndLine = QStringLiteral(
    "<titlegroup var=\"FestzusetzendeEinkommensteuer\"><text>Steuer</text><sumtext>Summe Steuer</sumtext><lines>"
    "<line var=\"Kirchensteuer\"><text>Kirchensteuer</text></line>"
    "<line var=\"Solidaritaetszuschlag\"><text>Soli</text></line></lines></titlegroup>"
    "<line var=\"SummeDerEinkuenfte\"><text>Einkünfte</text></line>");

} // namespace

// Tests how the definition is read. Most tests put a small definition in place and build the
// widget, which reads it in its constructor; some then call the reading methods directly on a
// single line element.
class BescheidpruefungDefinitionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ZeigeSteuer::install();
        BescheidFall::texte({});
    }
    // Runs after every data row, also after a failed one, so values entered for one case do not
    // reach the next.
    void cleanup() { DeleteSteuerPtr(true, 0); }

    // The names between the bars are tried from left to right, and the first value marked as
    // present gives the row. A name the table does not know is an error in the definition, while a
    // value that is merely not present is normal and stays silent.
    void variableAlternatives_data()
    {
        QTest::addColumn<QString>("var");
        QTest::addColumn<bool>("kirchensteuerDa");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("assertion");
        QTest::newRow("A present") << "Kirchensteuer|Solidaritaetszuschlag" << true << true << "Kirchensteuer" << "";
        QTest::newRow("A not present") << "Kirchensteuer|Solidaritaetszuschlag" << false << true
                                       << "Solidaritaetszuschlag" << "";
        // The unknown name ends the search: no row is given although the second alternative is
        // present, and the message quotes the whole var attribute.
        QTest::newRow("A missing from the table")
            << "Gibtsnicht|Solidaritaetszuschlag" << true << false << ""
            << "getLineValues: var Gibtsnicht|Solidaritaetszuschlag nicht vorhanden";
        // Bars at the start or end produce empty names, which are passed over without a message.
        QTest::newRow("empty parts skipped") << "|Kirchensteuer|" << true << true << "Kirchensteuer" << "";
        QTest::newRow("nothing present") << "Kirchensteuer" << false << false << "" << "";
    }
    void variableAlternatives()
    {
        QFETCH(QString, var);
        QFETCH(bool, kirchensteuerDa);
        QFETCH(bool, row);
        QFETCH(QString, variable);
        QFETCH(QString, assertion);
        PruefFall fall;
        // With an empty definition the constructor has no lines to read, so the messages checked
        // at the end stem only from the direct call to getLineValues. This must be set before the
        // widget is built.
        PruefFall::definition(QString());
        // The amounts are in cents, first the tax office's, then the program's: 120,00 against
        // 100,00. Setting Vorhanden to 0 keeps the entry in the table but makes the line pass it
        // over.
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2)->set("Vorhanden", kirchensteuerDa ? 1 : 0);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5000, 4);
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        QDomDocument doc;
        QString v, text, fa, pr, diff, icon;
        bool status = false, keineRelevanz = false, gelesen = false;
        int einspruch = -1;
        const bool got = w.getLineValues(element(doc, QStringLiteral("<line var=\"%1\"><text>T</text></line>").arg(var)), v,
                                         text, fa, pr, diff, icon, status, keineRelevanz, einspruch, gelesen);
        QCOMPARE(got, row);
        QCOMPARE(v, variable);
        // Text, status and icon are only looked at when a row is given. The variable is compared
        // in either case and must stay empty without a row.
        if (row) {
            QCOMPARE(text, QStringLiteral("T"));
            QVERIFY(status);
            QVERIFY(!icon.isEmpty());
        }
        const QStringList asserts = PruefFall::asserts();
        // An empty expected message is contained in any text, so this line alone would accept a
        // surprise message. The next one closes that gap by asking that messages exist exactly
        // when one is expected.
        QCOMPARE(asserts.join(QLatin1Char('\n')).contains(assertion), true);
        QCOMPARE(asserts.isEmpty(), assertion.isEmpty());
    }

    // Several conditions on a line are joined by "or", and none at all means the line is shown.
    // Each must evaluate to 0 or 1; other values make the line invalid and count as not fulfilled.
    void conditions_data()
    {
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none") << "" << true << true;
        // A condition of blanks only counts as none, so the line is shown and nothing is reported.
        QTest::newRow("blank") << "<condition>  </condition>" << true << true;
        QTest::newRow("0 with 1") << "<condition>0</condition><condition>1</condition>" << true << true;
        QTest::newRow("0 alone") << "<condition>0</condition>" << false << true;
        QTest::newRow("2 alone") << "<condition>2</condition>" << false << false;
        // The wrong value does not end the evaluation: the 1 after it still shows the line, while
        // the return value keeps reporting the error.
        QTest::newRow("2 then 1") << "<condition>2</condition><condition>1</condition>" << true << false;
    }
    void conditions()
    {
        QFETCH(QString, conditions);
        QFETCH(bool, result);
        QFETCH(bool, valid);
        PruefFall fall;
        PruefFall::definition(QString());
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        QDomDocument doc;
        const QDomElement line =
            element(doc, QStringLiteral("<line var=\"Kirchensteuer\">%1<text>T</text></line>").arg(conditions));
        // Starts as the opposite of the expected result, so the check fails if the method leaves
        // the output untouched.
        bool shown = !result;
        QCOMPARE(w.readAndCheckCondition(line, shown), valid);
        QCOMPARE(shown, result);
        QString v, text, fa, pr, diff, icon;
        bool status = false, keineRelevanz = false, gelesen = false;
        int einspruch = 0;
        // Whether the row appears depends only on the joined result, not on validity: for "2 then
        // 1" the condition is reported as faulty and the row is still given.
        QCOMPARE(w.getLineValues(line, v, text, fa, pr, diff, icon, status, keineRelevanz, einspruch, gelesen), result);
        QCOMPARE(PruefFall::asserts().join(QLatin1Char('\n')).contains(QStringLiteral("Falsche Parser-condition '2'")), !valid);
    }

    // Groups are read in the order they are written, so a group can build only on one that stands
    // before it. The definition tries this in both directions, together with a repeated name and
    // three lines that refer to groups.
    void conditionGroups()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        // Traced through: frueh asks for spaet before it exists and is dropped; spaet becomes
        // true, and its second entry with 0 is reported and ignored; aus becomes false; folgt
        // finds spaet true and is itself 1, so true.
        PruefFall::definition(QStringLiteral(
            "<conditiongroups><conditiongroup name=\"frueh\" group=\"spaet\"><condition>1</condition></conditiongroup>"
            "<conditiongroup name=\"spaet\"><condition>1</condition></conditiongroup>"
            "<conditiongroup name=\"spaet\"><condition>0</condition></conditiongroup>"
            "<conditiongroup name=\"aus\"><condition>0</condition></conditiongroup>"
            "<conditiongroup name=\"folgt\" group=\"spaet\"><condition>1</condition></conditiongroup></conditiongroups>"
            "<line var=\"Kirchensteuer\" group=\"frueh\"><text>A</text></line>"
            "<line var=\"Kirchensteuer\" group=\"aus\"><text>B</text></line>"
            "<line var=\"Kirchensteuer\" group=\"folgt\"><text>C</text></line>"));
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        // A group naming a later one is not defined; the duplicate keeps the first value.
        QVERIFY(!w.conditionGroups().contains(QStringLiteral("frueh")));
        QCOMPARE(w.conditionGroups().value(QStringLiteral("spaet")), true);
        // A group that does not hold is stored as false, unlike frueh, which is missing
        // altogether. Lines using aus are therefore left out silently, while a line using frueh is
        // reported.
        QCOMPARE(w.conditionGroups().value(QStringLiteral("aus")), false);
        QCOMPARE(w.conditionGroups().value(QStringLiteral("folgt")), true);
        const QStringList asserts = PruefFall::asserts();
        QCOMPARE(asserts.count(QStringLiteral("BescheidpruefungPruefwidget::readAndCheckConditionGroup: Gruppe spaet nicht definiert")), 1);
        // This one comes from line A, which refers to the dropped group, whereas the message about
        // spaet comes from the group frueh itself. One mistake in the order thus shows up twice,
        // under two names.
        QCOMPARE(asserts.count(QStringLiteral("BescheidpruefungPruefwidget::readAndCheckConditionGroup: Gruppe frueh nicht definiert")), 1);
        QVERIFY(asserts.contains(QStringLiteral(
            "BescheidpruefungPruefwidget::readConditionGroups: Es existiert bereits eine Gruppe mit dem Namen spaet")));
        // Only the line of the group that holds gives a row.
        QCOMPARE(w.printLines().size(), 1);
        QCOMPARE(w.printLines().first().text, QStringLiteral("C"));
    }

    // A title row follows other rules than a normal line. With an unknown variable it is kept,
    // with its text and empty amounts, and only a value that is known but not present removes it.
    void titleRows_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("programm");
        QTest::addColumn<QString>("assertion");
        QTest::newRow("withoutProgram TRUE") << "var=\"Kirchensteuer\" withoutProgram=\"TRUE\"" << true << 1 << "-" << "";
        // The program's 10000 cents appear as 100,00. The test compares only the start, which
        // leaves open what follows the number.
        QTest::newRow("withoutProgram absent") << "var=\"Kirchensteuer\"" << true << 1 << "100,00" << "";
        // Only the exact word TRUE switches the program column off; any other value is treated as
        // if the attribute were absent.
        QTest::newRow("withoutProgram other value") << "var=\"Kirchensteuer\" withoutProgram=\"ja\"" << true << 1
                                                    << "100,00" << "";
        QTest::newRow("variable missing") << "var=\"Gibtsnicht\"" << true << 1 << ""
                                          << "BescheidpruefungPruefwidget::createTitle: var Gibtsnicht nicht vorhanden";
        QTest::newRow("variable not present") << "var=\"Kirchensteuer\"" << false << 0 << "" << "";
    }
    void titleRows()
    {
        QFETCH(QString, attributes);
        QFETCH(bool, present);
        QFETCH(int, rows);
        QFETCH(QString, programm);
        QFETCH(QString, assertion);
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2)->set("Vorhanden", present ? 1 : 0);
        // The blanks around the word are deliberate: the row must show the text trimmed, as
        // "Kirche".
        PruefFall::definition(QStringLiteral("<maintitlegroup><line style=\"title\" %1><text> Kirche  </text></line>"
                                             "</maintitlegroup>")
                                  .arg(attributes));
        BescheidpruefungPruefwidget w(3, &fall.data, false);
        QCOMPARE(w.printLines().size(), rows);
        if (rows) {
            const PrintLine& line = w.printLines().first();
            QCOMPARE(line.kind, PrintLineKind::Title);
            QCOMPARE(line.text, QStringLiteral("Kirche"));
            // The empty case is tested on its own, since startsWith() with an empty string is true
            // for any text.
            QVERIFY2(programm.isEmpty() ? line.programm.isEmpty() : line.programm.startsWith(programm), qPrintable(line.programm));
            // Without a program amount there is nothing to subtract, so the difference column
            // repeats the tax office's amount.
            if (programm == QLatin1String("-"))
                QCOMPARE(line.differenz, line.finanzamt);
            if (!assertion.isEmpty())
                QVERIFY(line.finanzamt.isEmpty() && line.programm.isEmpty() && line.differenz.isEmpty());
        }
        QCOMPARE(PruefFall::asserts(), assertion.isEmpty() ? QStringList() : QStringList{assertion});
    }

    // A line takes one text element. With two of them the first is used and the row still appears,
    // but the surplus one is reported.
    void secondTextChildIsReported()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        PruefFall::definition(QStringLiteral("<line var=\"Kirchensteuer\"><text>Erster</text><text>Zweiter</text></line>"));
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        QCOMPARE(w.printLines().size(), 1);
        QCOMPARE(w.printLines().first().text, QStringLiteral("Erster"));
        QVERIFY(PruefFall::asserts().contains(
            QStringLiteral("BescheidpruefungPruefwidget::readTextElem: mehr als ein text-Element enthalten")));
    }

    // The person is turned into the variable Mann0_Frau1 that conditions can use: only the spouse
    // alone gives 1, and a joint assessment counts as 0 like the taxpayer's.
    void whoseAssessment_data()
    {
        QTest::addColumn<int>("person");
        QTest::addColumn<QString>("value");
        QTest::newRow("taxpayer") << 1 << "0";
        QTest::newRow("spouse") << 2 << "1";
        QTest::newRow("both") << 3 << "0";
    }
    void whoseAssessment()
    {
        QFETCH(int, person);
        QFETCH(QString, value);
        PruefFall fall;
        PruefFall::definition(QString());
        // Must be set before the widget is built, because the test changes nothing between
        // construction and reading the variable from the parser context.
        fall.data.setBesitzer(person);
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        DatenTyp v;
        QVERIFY(w.parserContext()->getVar(QStringLiteral("Mann0_Frau1"), v));
        QCOMPARE(v.toQString(), value);
    }

    // Two lines for the same value with opposite conditions, so exactly one can appear. No owner
    // is set here and the variable reads 0: the first condition fails, its negation holds, and the
    // row "M" remains.
    void conditionReadsWhoseAssessment()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        PruefFall::definition(QStringLiteral("<line var=\"Kirchensteuer\"><condition>Mann0_Frau1</condition><text>F</text></line>"
                                             "<line var=\"Kirchensteuer\"><condition>!Mann0_Frau1</condition><text>M</text></line>"));
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        QCOMPARE(w.printLines().size(), 1);
        QCOMPARE(w.printLines().first().text, QStringLiteral("M"));
    }

    // Guards the shipped definition against the list of compared values. A value added to that
    // list without a line in the definition fails here by name.
    void shippedDefinitionCoversEveryValue()
    {
        QDomDocument doc;
        QVERIFY(kxXmlDocument::readXml(BescheidpruefungPruefwidget::definitionName(), doc));
        const QDomElement root = doc.elementsByTagName(QStringLiteral("steuerbescheidpruefung")).item(0).toElement();
        QVERIFY(!root.isNull());
        QSet<QString> named;
        const QDomNodeList lines = root.elementsByTagName(QStringLiteral("line"));
        // elementsByTagName() searches at any depth, so lines inside title groups count too. Each
        // alternative of a var attribute is entered separately, because one line may cover several
        // values.
        for (int i = 0; i < lines.count(); ++i)
            for (const QString& v : lines.at(i).toElement().attribute(QStringLiteral("var")).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                named << v;
        for (const BescheidVariable& v : kx_bescheidVariablen())
            QVERIFY2(named.contains(QString::fromLatin1(v.name)), v.name);
        // And it builds without a complaint.
        PruefFall fall;
        // Every amount gets the same figure on both sides and is marked as read, so the table has
        // rows but no deviations. Names with _INT are left out, as geld() enters amounts and those
        // hold whole numbers.
        for (const BescheidVariable& v : kx_bescheidVariablen())
            if (!QString::fromLatin1(v.name).contains(QLatin1String("_INT")))
                fall.geld(QString::fromLatin1(v.name), 1000, 1000, 0, false, true);
        BescheidpruefungPruefwidget w(3, &fall.data, false);
        QVERIFY2(PruefFall::asserts().isEmpty(), qPrintable(PruefFall::asserts().join('\n')));
        // Only a lower bound, since group titles and sums add rows beyond those of the values.
        QVERIFY(w.printLines().size() >= kx_bescheidVariablen().size() - 1);
        // Each value has one row: a group's sum shown as one of its lines
        // has no sum row besides.
        QMap<QString, int> rows;
        // Group titles are not counted, because a title may carry the same words as one of its
        // lines and would look like a duplicate.
        for (const PrintLine& line : w.printLines())
            if (line.kind != PrintLineKind::GroupTitle)
                ++rows[line.text];
        QCOMPARE(rows.value(QStringLiteral("Zu versteuerndes Einkommen")), 1);
        QCOMPARE(rows.value(QStringLiteral("Summe der Einkünfte")), 1);
    }
};

// Tests the built widget: which rows and parts a segment shows, how parts open and close, and what
// is collected from them. The first constructor argument is the segment: 0 relevant, 1 unchecked,
// 2 checked, 3 everything. A true third argument builds the overview.
class BescheidpruefungPruefwidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ZeigeSteuer::install();
        BescheidFall::texte({});
        // Without a duration a part reaches its new state at once, so the tests can read state()
        // right after setStateAnimated() without running an event loop.
        AccordionPart::setAnimationDuration(0);
    }
    void cleanup() { DeleteSteuerPtr(true, 0); }

    // In the overview a deviating value is an ordinary row: Kirchensteuer appears as GroupLine
    // here, where segment 3 makes it a GroupDeviation. The segment passed is 3 as well, so the
    // difference comes from the overview argument alone.
    void overviewHasNoParts()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5500, 0, false, true);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 480000, 2);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(3, &fall.data, true);
        QVERIFY(w.accordions().isEmpty());
        QCOMPARE(kindsOf(w), (QList<PrintLineKind>{PrintLineKind::GroupTitle, PrintLineKind::GroupLine, PrintLineKind::GroupLine,
                                                   PrintLineKind::GroupSum, PrintLineKind::Line}));
        auto* title = w.findChild<BescheidpruefungPruefwidgetTitlegroupTitle*>();
        QVERIFY(title && title->wordWrap());
    }

    // Both rows use the same amounts. Soli is equal on both sides at 5500, so segment 0 leaves it
    // out together with the group's sum, while segment 3 adds both as plain rows. The parts are
    // the same in either segment.
    void segmentsShowTheirRows_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QList<PrintLineKind>>("kinds");
        QTest::newRow("0 relevant: parts only")
            << 0 << QStringList{"Kirchensteuer", "SummeDerEinkuenfte"}
            << QList<PrintLineKind>{PrintLineKind::GroupTitle, PrintLineKind::GroupDeviation, PrintLineKind::Deviation};
        QTest::newRow("3 everything")
            << 3 << QStringList{"Kirchensteuer", "SummeDerEinkuenfte"}
            << QList<PrintLineKind>{PrintLineKind::GroupTitle, PrintLineKind::GroupDeviation, PrintLineKind::GroupLine,
                                    PrintLineKind::GroupSum, PrintLineKind::Deviation};
    }
    void segmentsShowTheirRows()
    {
        QFETCH(int, segment);
        QFETCH(QStringList, parts);
        QFETCH(QList<PrintLineKind>, kinds);
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5500, 0, false, true);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 480000, 2);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(segment, &fall.data, false);
        QCOMPARE(variablesOf(w), parts);
        QCOMPARE(kindsOf(w), kinds);
        QCOMPARE(w.printLines().first().text, QStringLiteral("Steuer"));
    }

    // Both lines of the group agree with the program, so in segment 0 the group would be a title
    // with nothing below it. The title is then not created at all, and the only row left is the
    // deviating sum of income.
    void groupWithoutPartsShowsNoTitleInSegment0()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 10000, 10000, 0, false, true);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5500, 0, false, true);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 500000, 0);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        QVERIFY(!w.findChild<BescheidpruefungPruefwidgetTitlegroupTitle*>());
        QCOMPARE(kindsOf(w), QList<PrintLineKind>{PrintLineKind::Deviation});
    }

    // Starts with two unread points in the group and one read point outside it. Segments 1 and 2
    // show opposite halves, and a changed read flag moves a part from one to the other without
    // building the widget again.
    void readSegmentsFollowTheReadFlag_data()
    {
        QTest::addColumn<int>("segment");
        QTest::newRow("1 unread") << 1;
        QTest::newRow("2 read") << 2;
    }
    void readSegmentsFollowTheReadFlag()
    {
        QFETCH(int, segment);
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2, true, false);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5000, 4, true, false);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2, true, true);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 480000, 2);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(segment, &fall.data, false);
        w.resize(800, 600);
        // The widget has to be shown, as isVisible() is false for every child of a hidden window
        // and the comparisons below would see empty lists.
        w.show();
        // accordions() also holds the parts that do not match the segment at the moment, so the
        // names are filtered by visibility.
        auto visible = [&w] {
            QStringList names;
            for (BescheidpruefungPruefAccordion* part : w.accordions())
                if (part->isVisible())
                    names << part->getVariable();
            return names;
        };
        auto* title = w.findChild<BescheidpruefungPruefwidgetTitlegroupTitle*>();
        QVERIFY(title);
        // Built while not shown: the group title hides until updateAccordions.
        QVERIFY(title->isHidden());
        w.updateAccordions();
        QCOMPARE(visible(), segment == 1 ? (QStringList{"Kirchensteuer", "Solidaritaetszuschlag"}) : QStringList{"SummeDerEinkuenfte"});
        // The title follows its own parts: both group points are unread, so it shows in segment 1
        // and stays hidden in segment 2, where only the point outside the group is visible.
        QCOMPARE(title->isVisible(), segment == 1);
        // Reading both group points moves them to the read segment.
        fall.table->getWerte(QStringLiteral("Kirchensteuer"))->setGelesen(true);
        // The flag is changed in the table behind the widget's back, so updateAccordions() has to
        // run before the parts follow. All three points are read then, which empties segment 1 and
        // fills segment 2 in the order of the definition.
        fall.table->getWerte(QStringLiteral("Solidaritaetszuschlag"))->setGelesen(true);
        w.updateAccordions();
        QCOMPARE(visible(), segment == 1 ? QStringList() : (QStringList{"Kirchensteuer", "Solidaritaetszuschlag", "SummeDerEinkuenfte"}));
        QCOMPARE(title->isVisible(), segment == 2);
    }

    // The ending of the name decides how a value is handled: _TXT is a text and never becomes a
    // part, _INT is a whole number and becomes one when its relevance is set.
    void kindsOfValues_data()
    {
        QTest::addColumn<QString>("rename");
        QTest::addColumn<int>("segment");
        QTest::addColumn<int>("parts");
        QTest::newRow("text value never a part, segment 3") << "Kirchensteuer_TXT" << 3 << 0;
        QTest::newRow("text value never a part, segment 0") << "Kirchensteuer_TXT" << 0 << 0;
        QTest::newRow("whole number with relevance is a part") << "Kirchensteuer_INT" << 0 << 1;
    }
    void kindsOfValues()
    {
        QFETCH(QString, rename);
        QFETCH(int, segment);
        QFETCH(int, parts);
        PruefFall fall;
        // Entered as an amount and then renamed, so the same entry carries amount, text and number
        // at once. The row shown tells which of them the ending has picked: 2019 for _INT, "Mitte"
        // for _TXT.
        TBescheidWerte* w = fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        w->set("Name", rename);
        w->set("AmtText", QStringLiteral("Mitte"));
        w->set("ProgrammText", QStringLiteral("Nord"));
        w->set("AmtZahl", 2019);
        w->set("ProgrammZahl", 2018);
        w->set("RelevanzZahl", 1);
        PruefFall::definition(QStringLiteral("<line var=\"%1\"><text>Wert</text></line>").arg(rename));
        BescheidpruefungPruefwidget widget(segment, &fall.data, false);
        QCOMPARE(widget.accordions().size(), parts);
        // A text value still gets a plain row in segment 3, but its difference column stays empty,
        // as texts cannot be subtracted.
        if (rename.endsWith(QLatin1String("_TXT")) && segment == 3) {
            QCOMPARE(widget.printLines().size(), 1);
            QCOMPARE(widget.printLines().first().finanzamt, QStringLiteral("Mitte"));
            QVERIFY(widget.printLines().first().differenz.isEmpty());
        }
        if (parts) {
            QCOMPARE(widget.printLines().first().finanzamt, QStringLiteral("2019"));
            // A whole number is taken as read and unmarked.
            QVERIFY(!widget.accordions().first()->header()->coloredIndicatorHighlight());
        }
    }

    // A part that is already open gives no visible answer to being called up, so it flashes
    // instead. A part hidden from the segment is neither opened nor shown, and an unknown name
    // does nothing.
    void showAccordion_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("openAfter");
        QTest::addColumn<bool>("flashes");
        QTest::newRow("closed part opens") << "Kirchensteuer" << false << false << true << false;
        QTest::newRow("open part flashes") << "Kirchensteuer" << true << false << true << true;
        QTest::newRow("hidden part stays") << "Kirchensteuer" << false << true << false << false;
        QTest::newRow("no such part") << "Gibtsnicht" << false << false << false << false;
    }
    void showAccordion()
    {
        QFETCH(QString, variable);
        QFETCH(bool, openBefore);
        QFETCH(bool, hidden);
        QFETCH(bool, openAfter);
        QFETCH(bool, flashes);
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 480000, 2);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        w.resize(800, 400);
        w.show();
        // The first part is Kirchensteuer, as it stands first in the definition. The row with the
        // unknown name watches this part too and expects it to stay closed.
        BescheidpruefungPruefAccordion* part = w.accordions().first();
        part->setStateAnimated(openBefore ? AccordionOpen : AccordionClosed);
        part->setVisible(!hidden);
        w.showAccordion(variable);
        QCOMPARE(part->state() == AccordionOpen, openAfter);
        // Has to be read straight after the call, before events are processed, because the flash
        // ends by itself.
        QCOMPARE(part->content()->isAnimating(), flashes);
        if (flashes)
            QTRY_VERIFY_WITH_TIMEOUT(!part->content()->isAnimating(), 3000);
        // Whether or not it flashed, the frame must end in the window's own colour, so no
        // highlight stays behind.
        QCOMPARE(part->content()->currentFrameColor(), part->content()->palette().color(QPalette::Window));
    }

    // At most one part stays open when parts are opened through setStateAnimated(). The first two
    // parts belong to the title group and the third is the single line, so the last step proves
    // that the rule crosses the border of a group.
    void openingOneClosesTheOthersAcrossGroups()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5000, 4);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 480000, 2);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        const QList<BescheidpruefungPruefAccordion*> parts = w.accordions();
        QCOMPARE(parts.size(), 3);
        parts[0]->setStateAnimated(AccordionOpen);
        parts[1]->setStateAnimated(AccordionOpen);
        QCOMPARE(parts[0]->state(), AccordionClosed);
        parts[2]->setStateAnimated(AccordionOpen);
        QCOMPARE(parts[1]->state(), AccordionClosed);
        QCOMPARE(parts[2]->state(), AccordionOpen);
        // A false argument changes nothing.
        parts[0]->part()->setState(AccordionOpen);
        w.closeOtherAccordions(false);
        QCOMPARE(parts[0]->state(), AccordionOpen);
    }

    // Each list holds pairs of the variable and the text from the definition. The three values
    // differ in their marks: Kirchensteuer is read and marked for objection, Soli is read with
    // status 0, and the sum of income is unread.
    void collections()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("Kirchensteuer"), 12000, 10000, 2, true, true)->setEinspruch(TBescheidWerte::EinspruchJa);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 5500, 5000, 0, false, true);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2, true, false);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 480000, 2);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(3, &fall.data, false);
        using Items = QVector<QPair<QString, QString>>;
        QCOMPARE(w.getEinspruchItems(), (Items{{"Kirchensteuer", "Kirchensteuer"}}));
        QCOMPARE(w.getUngepruefteItems(), (Items{{"SummeDerEinkuenfte", "Einkünfte"}}));
        // The soli deviates without status: a read plain row counts as deviation.
        QCOMPARE(w.getAbweichungItems(),
                 (Items{{"Kirchensteuer", "Kirchensteuer"}, {"SummeDerEinkuenfte", "Einkünfte"}, {"Solidaritaetszuschlag", "Soli"}}));
        // The marks are read afresh from the case.
        fall.table->getWerte(QStringLiteral("SummeDerEinkuenfte"))->setGelesen(true);
        QVERIFY(w.getUngepruefteItems().isEmpty());
    }

    // A slight deviation (the surcharge 8 € off, below its relevance of
    // 10 €) is no relevant one, but it is a part wherever deviations are
    // read and marked: among the unchecked, the checked (once read) and
    // all; marked there, it is an objection item of the check.
    void slightDeviationCanBeMarked_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<bool>("gelesen");
        QTest::addColumn<bool>("part");
        // The only segment without the part, since segment 0 asks for relevance and not just for a
        // deviation.
        QTest::newRow("0 relevant") << 0 << false << false;
        QTest::newRow("1 unchecked") << 1 << false << true;
        // The flag is set to read here because segment 2 shows a part only once it has been read;
        // segment 1 needs the opposite.
        QTest::newRow("2 checked") << 2 << true << true;
        QTest::newRow("3 all") << 3 << false << true;
    }
    void slightDeviationCanBeMarked()
    {
        QFETCH(int, segment);
        QFETCH(bool, gelesen);
        QFETCH(bool, part);
        PruefFall fall;
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 480000, TBescheidWerte::ZuUngunsten);
        // 27500 against 26700 cents is the difference of 800 cents, that is 8 €. Status 0 is only
        // a placeholder that calcDeltaSteuer() overwrites.
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 27500, 26700, 0, false, gelesen);
        // The table's own deviation rules decide status and relevance.
        fall.table->calcDeltaSteuer();
        const TBescheidWerte* soli = fall.table->getWerte(QStringLiteral("Solidaritaetszuschlag"));
        // Checks the starting point the test rests on: the table itself must rate the deviation as
        // slight and give it no relevance. Otherwise the segments below would be tested with the
        // wrong kind of value.
        QCOMPARE(soli->status(), int(TBescheidWerte::ZuUngunstenGering));
        QVERIFY(soli->relevanzBetrag().isNull());
        PruefFall::definition(QStringLiteral("<line var=\"FestzusetzendeEinkommensteuer\"><text>Steuer</text></line>"
                                             "<line var=\"Solidaritaetszuschlag\"><text>Soli</text></line>"));
        BescheidpruefungPruefwidget w(segment, &fall.data, false);
        w.resize(800, 600);
        w.show();
        w.updateAccordions();
        // The part is looked up by name, because the income tax deviates as well and may have a
        // part of its own in the same list.
        BescheidpruefungPruefAccordion* found = nullptr;
        for (BescheidpruefungPruefAccordion* a : w.accordions())
            if (a->getVariable() == QLatin1String("Solidaritaetszuschlag"))
                found = a;
        QCOMPARE(found != nullptr, part);
        // In segment 0 the missing part is the expected outcome and has just been compared, so the
        // row ends here before the pointer is used.
        if (!found)
            return;
        QVERIFY(found->isVisible());
        // Its part offers the objection; a mark made there is the check's.
        QVERIFY(found->content()->einspruchButton() && found->content()->einspruchButton()->isEnabled());
        QVERIFY(w.getEinspruchItems().isEmpty());
        // The mark is set in the table and not by a click. getEinspruchItems() picks it up without
        // an update call, as it reads the marks from the case each time.
        fall.table->getWerte(QStringLiteral("Solidaritaetszuschlag"))->setEinspruch(TBescheidWerte::EinspruchJa);
        QCOMPARE(w.getEinspruchItems(), (QVector<QPair<QString, QString>>{{QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("Soli")}}));
        QVERIFY(w.getAbweichungItems().contains(qMakePair(QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("Soli"))));
    }

    // The signal is emitted on the content of a part, without a click, so only the connection is
    // tested: one signal from the part must arrive as exactly one from the widget.
    void partSignalsReachTheWidget()
    {
        PruefFall fall;
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 300000, 330000, 2);
        PruefFall::definition(GroupAndLine);
        BescheidpruefungPruefwidget w(0, &fall.data, false);
        QSignalSpy changed(&w, &BescheidpruefungPruefwidget::einspruchChanged);
        emit w.accordions().first()->content()->einspruchChanged();
        QCOMPARE(changed.count(), 1);
    }
};

// Both test classes are declared in this .cpp with Q_OBJECT, so the one .moc included after them
// is needed for the pair.
QUON_TEST(BescheidpruefungDefinitionTest)
QUON_TEST(BescheidpruefungPruefwidgetTest)
#include "tst_bescheidpruefungpruefwidget.moc"
