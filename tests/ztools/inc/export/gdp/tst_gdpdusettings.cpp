// The export settings: init by kind and years, the selection checks, and the
// index document's column types, delimiters and resource files.
#include <tests/support/testmain.h>
#include <ztools/inc/export/gdp/gdpduexportsettings.h>
#include <ztools/inc/export/gdp/gdpduindex.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

// Checks the parts the export is built from, without running an export or opening a database. The
// first two tests cover GDPDUExportSettings: init() turns kind and two years into slots and
// tables, and checkSelection() judges what was then selected. The next two cover
// kxDomDocumentExportTree, first a single element in memory, then a complete index written to disk
// and parsed again. The last one copies the accompanying files. Functions ending in _data supply
// rows to the test of the same name, and each test builds its own objects, so no test depends on
// another.
class TestGdpduSettings : public QObject
{
    Q_OBJECT
private slots:
    // init() answers 1 only in the rows where tables are appended. Slots are a separate matter:
    // kind 3, or kind 1 without a year, still gets both slots but answers 0.
    void initByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("kind 0 appends nothing") << 0 << 0 << 2019 << 0 << 0 << QStringList();
        QTest::newRow("kind 3: the slots, no table") << 3 << 0 << 2019 << 0 << 2 << QStringList();
        QTest::newRow("kind 1 without a year") << 1 << 0 << 0 << 0 << 2 << QStringList();
        QTest::newRow("accounting")
            << 1 << 0 << 2019 << 1 << 2
            << QStringList{"Firmenstammblatt", "Kontenplan", "Buchungsliste", "Summen- und Saldenliste",
                           "Sachkonten", "Umsatzsteuerjahresaufstellung"};
        QTest::newRow("logbook") << 2 << 0 << 2019 << 1 << 2
                                 << QStringList{"Fahrten", "Fahrer", "Fahrzeuge", "Geschaeftspartner",
                                                "Kostentenarten", "Kosten", "Orte", "Routen", "Tanken", "Zwecke"};
    }
    void initByKind()
    {
        QFETCH(int, kind);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, answer);
        QFETCH(int, slotCount);
        QFETCH(QStringList, tables);
        GDPDUExportSettings s;
        s.kind = kind;
        QCOMPARE(s.init(first, second), answer);
        QCOMPARE(s.years.size(), slotCount);
        QStringList names;
        for (int i = 0; i < s.tables.size(); ++i) {
            names << s.tables.at(i)->name;
            // A table's bit follows from its place in the list: the first has 1, the third 4, the
            // tenth 512. Inserting a table in the middle would shift the bits of those after it.
            QCOMPARE(s.tables.at(i)->bit, 1 << i);
            QCOMPARE(s.tables.at(i)->selected, 0);
        }
        QCOMPARE(names, tables);
        // Kind 0 leaves the slot list empty, and at(0) would be out of range.
        if (slotCount == 2) {
            // A slot is available exactly when its year is not 0: init(0, 2019) gives slot 0
            // unavailable and slot 1 available, but neither selected.
            QCOMPARE(s.years.at(0)->available, first != 0 ? 1 : 0);
            QCOMPARE(s.years.at(1)->year, second);
            QCOMPARE(s.years.at(1)->available, second != 0 ? 1 : 0);
            QCOMPARE(s.years.at(1)->selected, 0);
        }
    }

    void checkSelection_data()
    {
        QTest::addColumn<int>("selectedTables");
        QTest::addColumn<bool>("slot1");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("ok");
        // The table count reported through the pointer; -1 means it was never written.
        QTest::addColumn<int>("count");
        QTest::newRow("three tables, slot, folder") << 3 << true << "/tmp" << 7 << true << 3;
        QTest::newRow("no table") << 0 << true << "/tmp" << 7 << false << 0;
        // The count is 2 although the check fails: the tables are counted even when the year is
        // missing.
        QTest::newRow("no year") << 2 << false << "/tmp" << 7 << false << 2;
        // Mask 4 still demands the folder but does not count the tables, so two selected tables
        // leave the count at -1.
        QTest::newRow("no folder") << 2 << true << "" << 4 << false << -1;
        QTest::newRow("mask 0 always passes") << 0 << false << "" << 0 << true << -1;
    }
    void checkSelection()
    {
        QFETCH(int, selectedTables);
        QFETCH(bool, slot1);
        QFETCH(QString, folder);
        QFETCH(int, mask);
        QFETCH(bool, ok);
        QFETCH(int, count);
        GDPDUExportSettings s;
        s.kind = 2;
        s.init(0, 2019);
        // Every second table is taken, so three selections hit indexes 0, 2 and 4 and the count
        // has to look past gaps. Kind 2 has ten tables, which allows at most five selections here.
        for (int i = 0; i < selectedTables; ++i)
            s.tables.at(i * 2)->selected = 1;
        s.years.at(1)->selected = slot1 ? 1 : 0;
        s.folder = folder;
        // A value no count can have, to tell "not written" from "none selected".
        int n = -1;
        QCOMPARE(s.checkSelection(mask, &n), ok);
        QCOMPARE(n, count);
    }

    // Each header piece becomes a VariableColumn with Name and Description;
    // the type word gives its type elements.
    void typeWords_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("types");
        // The notation is the one typeWords() assembles: a child stands in parentheses, a sibling
        // follows after a blank, and text follows "=".
        QTest::addColumn<QStringList>("columns");  // per column: its elements after Description
        QTest::newRow("number and text") << "Nummer;Bezeichnung" << "Numeric;AlphaNumeric"
                                         << QStringList{"Numeric", "AlphaNumeric"};
        // ">" puts the detail inside the type element, while "+" in the MaxLength rows below adds
        // a sibling after it.
        QTest::newRow("accuracy") << "Betrag" << "Numeric>Accuracy:2" << QStringList{"Numeric(Accuracy=2)"};
        QTest::newRow("date") << "Datum" << "Date" << QStringList{"Date(Format=DD.MM.YYYY)"};
        QTest::newRow("max length default") << "Text" << "AlphaNumeric+MaxLength"
                                            << QStringList{"AlphaNumeric MaxLength=255"};
        QTest::newRow("max length 80") << "Text" << "AlphaNumeric+MaxLength:80"
                                       << QStringList{"AlphaNumeric MaxLength=80"};
        // An unknown word still yields a column, only without a type element.
        QTest::newRow("unknown word") << "Text" << "Text" << QStringList{""};
        QTest::newRow("trailing semicolon") << "A;B;" << "Numeric;Numeric" << QStringList{"Numeric", "Numeric"};
        // Two names against one type word: the type line is dropped as a whole, so even A, which
        // had Numeric, becomes AlphaNumeric. The empty type line below ends the same way for ten
        // columns.
        QTest::newRow("count mismatch") << "A;B" << "Numeric" << QStringList{"AlphaNumeric", "AlphaNumeric"};
        QTest::newRow("empty type line") << "A;B;C;D;E;F;G;H;I;J" << ""
                                         << QStringList(QVector<QString>(10, QStringLiteral("AlphaNumeric")).toList());
    }
    void typeWords()
    {
        QFETCH(QString, header);
        QFETCH(QString, types);
        QFETCH(QStringList, columns);
        kxDomDocumentExportTree tree(QString::fromLatin1(kxDomDocumentExportTree::DocType));
        const QDomElement vl = tree.addVariableLength(header, types);
        QCOMPARE(vl.firstChildElement(QStringLiteral("ColumnDelimiter")).text(), QStringLiteral(";"));
        QCOMPARE(vl.firstChildElement(QStringLiteral("RecordDelimiter")).text(), QStringLiteral("\n"));
        QStringList got;
        // Empty pieces are skipped so that "A;B;" gives two names, matching the two columns
        // expected.
        const QStringList names = header.split(';', Qt::SkipEmptyParts);
        int i = 0;
        for (QDomElement c = vl.firstChildElement(QStringLiteral("VariableColumn")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("VariableColumn")), ++i) {
            QCOMPARE(c.firstChildElement(QStringLiteral("Name")).text(), names.at(i));
            QCOMPARE(c.firstChildElement(QStringLiteral("Description")).text(), names.at(i));
            QStringList parts;
            // Two steps past the first child skip Name and Description. Without a type element the
            // result is a null element, the loop does not run, and the column is recorded as an
            // empty string.
            for (QDomElement e = c.firstChildElement().nextSiblingElement().nextSiblingElement(); !e.isNull();
                 e = e.nextSiblingElement()) {
                QString s = e.tagName();
                // text() also collects the text of descendants, so without the test for a child
                // element Date would show its format twice.
                if (e.firstChildElement().isNull() && !e.text().isEmpty())
                    s += QLatin1Char('=') + e.text();
                const QDomElement child = e.firstChildElement();
                if (!child.isNull())
                    s += QStringLiteral("(%1=%2)").arg(child.tagName(), child.text());
                parts << s;
            }
            got << parts.join(QLatin1Char(' '));
        }
        // Comparing whole lists also catches a missing column, which the loop alone would pass
        // over.
        QCOMPARE(got, columns);
    }

    // The written index: the delimiters as characters, DataSet's structure,
    // tables in the order added, Range From 2.
    void writtenIndex()
    {
        QTemporaryDir dir;
        kxDomDocumentExportTree tree(QString::fromLatin1(kxDomDocumentExportTree::DocType));
        // createDataSet() hands back the element that holds the tables; the caller appends each
        // table itself, and that order is the order in the file.
        QDomElement media = tree.createDataSet();
        media.appendChild(tree.addTable("A19.txt", "A", "Tabelle A", "X;Y", "Numeric;Date"));
        media.appendChild(tree.addTable("B19.txt", "B", "Tabelle B", "Z", "AlphaNumeric"));
        const QString path = dir.filePath("index.xml");
        QCOMPARE(tree.writeTreeFile(path, 1), 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Checked on the raw bytes, because a parser would resolve a character reference and hide
        // the difference from a literal delimiter.
        QVERIFY(bytes.contains("<ColumnDelimiter>;</ColumnDelimiter>"));
        QVERIFY(bytes.contains("<RecordDelimiter>\n</RecordDelimiter>"));
        // An escaped ampersand before "#" would mean a character reference was written as plain
        // text, and a reader would then take that text for the delimiter.
        QVERIFY(!bytes.contains("&amp;#"));
        QVERIFY(bytes.contains("<!DOCTYPE DataSet SYSTEM"));
        QDomDocument read;
        QVERIFY(read.setContent(bytes));
        const QDomElement set = read.documentElement();
        QCOMPARE(set.tagName(), QStringLiteral("DataSet"));
        QCOMPARE(set.firstChildElement("Version").text(), QStringLiteral("1.0"));
        const QDomElement m = set.firstChildElement("Media");
        QCOMPARE(m.firstChildElement("Name").text(), QStringLiteral("Datentraeger 1"));
        const QDomElement first = m.firstChildElement("Table");
        QCOMPARE(first.firstChildElement("URL").text(), QStringLiteral("A19.txt"));
        QCOMPARE(first.nextSiblingElement("Table").firstChildElement("URL").text(), QStringLiteral("B19.txt"));
        // Record 1 of an exported file is its header line, so the data starts at 2.
        QCOMPARE(first.firstChildElement("Range").firstChildElement("From").text(), QStringLiteral("2"));
        QVERIFY(first.firstChildElement("Validity").isNull());
    }

    // Number 0 copies the DTD, 1 the PDF with the field documentation, and 2 is refused.
    void resourceFiles()
    {
        QTemporaryDir dir;
        QVERIFY(gdpdu_copyResourceFile(dir.path(), 0));
        QFile shipped(QuonTest::sourceDir() + "/resources/gdpdu/gdpdu-01-08-2002.dtd");
        QFile written(dir.filePath("gdpdu-01-08-2002.dtd"));
        QVERIFY(shipped.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly));
        // The DTD has to arrive byte for byte as it is in the source tree; for the PDF only the
        // file signature is checked.
        QCOMPARE(written.readAll(), shipped.readAll());
        QVERIFY(gdpdu_copyResourceFile(dir.path(), 1));
        QFile pdf(dir.filePath("Fahrtenbuch-Felddokumentation-20-03-2019.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(!gdpdu_copyResourceFile(dir.path(), 2));
        // Two files after three calls: the refused number left nothing behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
};

QUON_TEST(TestGdpduSettings)
#include "tst_gdpdusettings.moc"
