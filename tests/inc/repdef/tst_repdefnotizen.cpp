// "$GETNOTIZENRTF": the notes of the case's pages as the print lists them,
// read back from the RTF row by row.
#include <inc/repdef/repdefsp.h>
#include <platform/casefile/casenotes.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QRegularExpression>

#include <cmath>

namespace {

// Data paths that tie a note to its page: write() stores notes under them and the tree's nodes
// carry the same strings as `dataPath`. The number in braces selects the child.
const QString KindEins = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}");
const QString KindZwei = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}");
const QString LohnMann = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
const QString LohnFrau = QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_");
const QString Verborgen = QStringLiteral("Kap_[M]\\Kap0001_");
const QString Feststellung = QStringLiteral("Gef_[M]");

// Expands the macro without a record, so the notes come from the active case. An empty parameter
// drops the parentheses and thereby tests the default.
QString rtf(const QString& parameter = QString())
{
    const QString text = parameter.isEmpty() ? QStringLiteral("$GETNOTIZENRTF") : QStringLiteral("$GETNOTIZENRTF(%1)").arg(parameter);
    return kx_macroPlain(kx_replaceMacroText(text, nullptr, nullptr));
}

// One line per table row: font size, "b" bold, "H" header, "grau" the grey
// breadcrumb, the column widths in millimetres and the cells.
QStringList rows(const QString& doc)
{
    // \cellx gives a cell's right edge measured from the left of the table, not its width.
    static const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
    // The groups are font size, grey, bold and text. The text match is lazy and stops before an
    // optional \b0, so the end of bold does not end up in the cell's text.
    static const QRegularExpression cell(
        QStringLiteral("\\\\pard\\\\intbl\\\\fs(\\d+)(\\\\cf1)?(?:(\\\\b )| )(.*?)(?:\\\\b0)?\\\\cell\\n"));
    static const QRegularExpression unicode(QStringLiteral("\\\\u(-?\\d+)\\?"));
    QStringList out;
    for (const QString& chunk : doc.split(QStringLiteral("\\row\n"), QString::SkipEmptyParts)) {
        // What follows the last \row is the end of the document and defines no row.
        if (!chunk.contains(QLatin1String("\\trowd")))
            continue;
        QStringList widths;
        int left = 0;
        for (auto it = cellx.globalMatch(chunk); it.hasNext();) {
            // Edges are in twips, 1440 to the inch of 25.4 mm. Edges that round to 3, 6 and 174 mm
            // give the widths 3, 3 and 168, because each takes off the edge before it.
            const int right = int(std::lround(it.next().captured(1).toInt() * 25.4 / 1440.0));
            widths << QString::number(right - left);
            left = right;
        }
        QStringList cells;
        QString size;
        bool bold = false, grey = false;
        for (auto it = cell.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            size = m.captured(1);
            grey = grey || !m.captured(2).isEmpty();
            bold = bold || !m.captured(3).isEmpty();
            QString text = m.captured(4);
            for (auto u = unicode.match(text); u.hasMatch(); u = unicode.match(text))
                text.replace(u.capturedStart(), u.capturedLength(), QChar(u.captured(1).toInt()));
            cells << text.replace(QStringLiteral("\\line "), QStringLiteral("\n"));
        }
        out << QStringLiteral("fs%1%2%3%4 [%5] %6")
                   .arg(size, bold ? QStringLiteral(" b") : QString(),
                        chunk.contains(QLatin1String("\\trhdr")) ? QStringLiteral(" H") : QString(),
                        grey ? QStringLiteral(" grau") : QString(), widths.join(QLatin1Char(',')), cells.join(QLatin1Char('|')));
    }
    return out;
}

// The opening row of the document. It is printed even when no note is listed, as
// withoutTreeNothingIsListed() expects.
const QString Start = QStringLiteral("fs24 [0,300] |");
const QString Leer = QStringLiteral("fs21 [3,3,168] ||");
const QString Spacer = QStringLiteral("fs21 [0,0,174] ||");
// The "H" stands for \trhdr, which makes a word processor repeat the chapter title at the top of
// each page the table runs on to.
QString kapitel(const QString& title) { return QStringLiteral("fs24 b H [0,174] |") + title; }
QString pfad(const QString& crumb) { return QStringLiteral("fs21 grau [3,3,168] ||") + crumb; }
// Only note rows hold the bullet U+2022, and persons() uses it to pick them out.
QString notiz(const QString& text) { return QStringLiteral("fs24 [3,3,168] |\u2022|") + text; }

// A parent of -1 makes the page a topic of its own. The default owner 3 makes it common to both
// persons, so its notes are printed for either.
kxNaviNode node(const QString& path, const QString& title, int parent, const QString& dataPath, int owner = 3)
{
    kxNaviNode n;
    n.path = path;
    n.title = title;
    n.parent = parent;
    n.dataPath = dataPath;
    n.owner = owner;
    return n;
}

} // namespace

class TstRepdefNotizen : public QObject
{
    Q_OBJECT

    kxNaviTree_ m_tree;
    kxNaviTree_* m_before = nullptr;
    // Valid only within one test: init() creates the case and cleanup() deletes it with all
    // others.
    Steuer* m_fall = nullptr;

    void write(const QString& path, const QString& text, const QString& name = QString())
    {
        // Notes are kept by path and name. Leaving `name` out uses the path for both; giving
        // different names places several notes on one path. A failing QVERIFY marks the test as
        // failed but returns only from this helper.
        QVERIFY(kxCaseNotes::setNote(m_fall, path, name.isEmpty() ? path : name, text));
    }

private slots:
    void initTestCase()
    {
        // addNode() returns the index that the children need as their parent, so a topic has to be
        // added before its pages.
        const int kinder = m_tree.addNode(node(QStringLiteral("KI[M]"), QStringLiteral("Kinder"), -1, QString()));
        m_tree.addNode(node(QStringLiteral("KI[M]\\KI0001{1}"), QStringLiteral("Kind 1"), kinder, KindEins));
        m_tree.addNode(node(QStringLiteral("KI[M]\\KI0001{2}"), QStringLiteral("Kind 2"), kinder, KindZwei));
        const int an = m_tree.addNode(node(QStringLiteral("AN[B]"), QStringLiteral("Arbeitnehmer"), -1, QString()));
        m_tree.addNode(node(QStringLiteral("AN[M]\\STS0003"), QStringLiteral("Lohn Max"), an, LohnMann, 1));
        m_tree.addNode(node(QStringLiteral("AN[F]\\STS0003"), QStringLiteral("Lohn Eva"), an, LohnFrau, 2));
        kxNaviNode hidden = node(QStringLiteral("KAP[M]"), QStringLiteral("Kapital"), -1, Verborgen);
        // The page is in the tree but not shown, which is a different case from a path the tree
        // does not have at all.
        hidden.visible = false;
        m_tree.addNode(hidden);
        m_tree.addNode(node(QStringLiteral("GEF[M]"), QStringLiteral("Feststellung"), -1, Feststellung));
        m_before = kxNaviTree_::getTree();
        kxNaviTree_::setTree(&m_tree);
    }
    void cleanupTestCase() { kxNaviTree_::setTree(m_before); }
    void init()
    {
        KLT::Project::setCurrentModi(1);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        m_fall = kx_neuesProjekt(0);
        // Cleared last, so that nothing logged while the case was set up counts in the tests that
        // check the asserts.
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // Written out of order, printed in the navigation's: each topic's title
    // once, a spacer before every topic but the first.
    void chaptersInNavigationOrder()
    {
        write(LohnMann, QStringLiteral("Bescheinigung fehlt noch"));
        write(KindZwei, QStringLiteral("Kita-Rechnung"));
        write(KindEins, QStringLiteral("Schulgeld\nprüfen"));
        // The notes were written as wages, second child, first child. Both children share one
        // title, an empty row precedes each breadcrumb, and the gap between the topics is two
        // spacer rows.
        QCOMPARE(rows(rtf()), QStringList({Start, kapitel(QStringLiteral("Kinder")), Leer,
                                           pfad(QStringLiteral("Kinder > Kind 1")), notiz(QStringLiteral("Schulgeld\nprüfen")),
                                           Leer, pfad(QStringLiteral("Kinder > Kind 2")), notiz(QStringLiteral("Kita-Rechnung")),
                                           Spacer, Spacer, kapitel(QStringLiteral("Arbeitnehmer")), Leer,
                                           pfad(QStringLiteral("Arbeitnehmer > Lohn Max")),
                                           notiz(QStringLiteral("Bescheinigung fehlt noch"))}));
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
    }

    // The parameter counts persons from 0, the tree's owner from 1: "0" keeps owner 1 and "1"
    // keeps owner 2. The child's page has owner 3 and appears in every row.
    void persons_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("both by default") << "" << QStringList({"Kind", "Max", "Eva"});
        QTest::newRow("2: all") << "2" << QStringList({"Kind", "Max", "Eva"});
        QTest::newRow("0: the taxpayer's and the common") << "0" << QStringList({"Kind", "Max"});
        QTest::newRow("1: the spouse's and the common") << "1" << QStringList({"Kind", "Eva"});
    }
    void persons()
    {
        QFETCH(QString, parameter);
        QFETCH(QStringList, notes);
        write(KindEins, QStringLiteral("Kind"));
        write(LohnMann, QStringLiteral("Max"));
        write(LohnFrau, QStringLiteral("Eva"));
        QStringList printed;
        for (const QString& row : rows(rtf(parameter)))
            if (row.contains(QChar(0x2022)))
                printed << row.section(QLatin1Char('|'), 2);
        QCOMPARE(printed, notes);
    }

    void noteLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("printed");
        // The dots come on top of the limit: 1001 characters print as 1000 plus "...", 1003 in
        // all.
        QTest::newRow("1000 whole") << 1000 << QString(1000, QLatin1Char('a'));
        QTest::newRow("1001 cut") << 1001 << QString(1000, QLatin1Char('a')) + QStringLiteral("...");
    }
    void noteLength()
    {
        QFETCH(int, length);
        write(KindEins, QString(length, QLatin1Char('a')));
        // With a single note its row is the last of the table, after the title and the breadcrumb.
        QTEST(rows(rtf()).last().section(QLatin1Char('|'), 2), "printed");
    }

    // Pages the navigation does not show, or does not have, print nothing;
    // the notes of the findings record are one whatever their page.
    void leftOutAndDuplicates()
    {
        write(Verborgen, QStringLiteral("verborgen"));
        write(QStringLiteral("Xx_[M]\\Xx0001_"), QStringLiteral("ohne Seite"));
        write(Feststellung, QStringLiteral("erste"), QStringLiteral("GEF[M]\\A"));
        write(Feststellung, QStringLiteral("zweite"), QStringLiteral("GEF[M]\\B"));
        // Both notes on the findings path have names of their own, yet only the first is printed.
        // As the topic is itself the page, its breadcrumb is the title alone, without " > ".
        QCOMPARE(rows(rtf()), QStringList({Start, kapitel(QStringLiteral("Feststellung")), Leer,
                                           pfad(QStringLiteral("Feststellung")), notiz(QStringLiteral("erste"))}));
    }

    // The user's text goes in as written: escaped, never read as a macro.
    void textIsEscapedNotExpanded()
    {
        write(KindEins, QStringLiteral("{\\b fett} $PERSON(0) €"));
        const QString doc = rtf();
        // Braces and the backslash each get a backslash in front, and the euro sign becomes its
        // code 8364. The macro text stays as typed.
        QVERIFY2(doc.contains(QStringLiteral("\\{\\\\b fett\\} $PERSON(0) \\u8364?")), qPrintable(doc));
        // Escaped braces are text and are taken off the count. The remaining ones open and close
        // RTF groups and have to balance, or the document cannot be read properly.
        QCOMPARE(doc.count(QLatin1Char('{')) - doc.count(QStringLiteral("\\{")),
                 doc.count(QLatin1Char('}')) - doc.count(QStringLiteral("\\}")));
    }

    void badParameter_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("report");
        QTest::newRow("two parts") << "0,1" << "es wird z.Z. nur 1 Paramter untersützt";
        QTest::newRow("3") << "3" << "muss eine Zahl für den Besitzer angegeben werden";
        QTest::newRow("x") << "x" << "muss eine Zahl für den Besitzer angegeben werden";
    }
    void badParameter()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, report);
        write(KindEins, QStringLiteral("Kind"));
        // A note exists, so the empty result is due to the refused parameter. Not even the opening
        // row is printed.
        QCOMPARE(rtf(parameter), QString());
        const auto asserts = KltPlatformApi::LogCapture::asserts();
        // Exactly one assert: a bad parameter is reported once and not again for each page or
        // note.
        QCOMPARE(asserts.size(), 1);
        QVERIFY2(asserts.first().text.contains(report), qPrintable(asserts.first().text));
    }

    void withoutTreeNothingIsListed()
    {
        write(KindEins, QStringLiteral("Kind"));
        kxNaviTree_::setTree(nullptr);
        const QStringList printed = rows(rtf());
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the tests after it would run without a tree.
        kxNaviTree_::setTree(&m_tree);
        QCOMPARE(printed, QStringList({Start}));
    }
};

QUON_TEST(TstRepdefNotizen)
#include "tst_repdefnotizen.moc"
