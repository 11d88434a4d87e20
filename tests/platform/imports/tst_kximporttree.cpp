/*
 * Checks an import tree that groups bookings by source name, and the two ways bookings reach it or
 * its records: an XML file and the receipt collector's dump. The tests share no state; each builds
 * its own trees, and the file tests use a temporary directory that goes away with the test. Calls
 * are judged mainly by their returned counts, so these numbers are part of the contract that
 * callers see.
 */
#include <platform/core/optionsglobal.h>
#include <platform/imports/kximporttree.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

// The import tree: filled by source, merged, written to a booking XML file
// and read back; the receipt collector's dump and its categories.
class TestKxImportTree : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: the one ending in _data fills a table, and its partner then
    // runs once per row. Renaming one without the other breaks the pair.
    void receiptCategories_data();
    void receiptCategories();
    void emptyUntilBookings();
    void xmlRoundTrip();
    void readResults_data();
    void readResults();
    void receiptDump();
};

namespace {

// Between them the records cover an empty category and text with an umlaut, angle brackets and an
// ampersand, which the XML must escape to give back unchanged. Amounts are in cents, so -2000 is
// -20,00.
QList<HbsQifBuchung> twoRecords()
{
    HbsQifBuchung a(1, 0), b(1, 0);
    a.setData(QString(), QDate(2024, 3, 1), EuroType::fromCents(-2000), QStringLiteral("Tanken"), QString(),
              QStringLiteral("Tankstelle"), QString(), 0);
    b.setData(QStringLiteral("Auto:Benzin"), QDate(2024, 3, 2), EuroType::fromCents(150000),
              QStringLiteral("Gehalt <März> & mehr"), QString(), QString(), QString(), 0);
    return {a, b};
}

} // namespace

void TestKxImportTree::receiptCategories_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("three parts with blanks") << "Auto : Benzin : Super" << "Auto:Benzin";
    QTest::newRow("empty") << "" << "Ohne Kategorie";
    QTest::newRow("one part trimmed") << "  Miete " << "Miete";
    QTest::newRow("empty parts dropped") << "::Haus::Garten" << "Haus:Garten";
    // With a single part left the input comes back as it was, colons included, whereas two
    // remaining parts are joined afresh without the empty ones.
    QTest::newRow("one part between colons") << ":Spenden:" << ":Spenden:";
}

void TestKxImportTree::receiptCategories()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(receiptCollectorCategory(in), out);
}

void TestKxImportTree::emptyUntilBookings()
{
    kxImportTree tree(QStringLiteral("QUON-Varkel-Import"));
    QVERIFY(tree.isEmpty());
    // A default-constructed record is not accepted, and a source that yields no booking must not
    // leave its name behind in the tree.
    const QList<HbsQifBuchung> invalid{HbsQifBuchung()};
    QCOMPARE(tree.create(QStringLiteral("CSV-Import"), &invalid), 0);
    QVERIFY(tree.isEmpty());
    QVERIFY(tree.sources().isEmpty());
    const QList<HbsQifBuchung> records = twoRecords();
    QCOMPARE(tree.create(QStringLiteral("CSV-Import"), &records), 2);
    QVERIFY(!tree.isEmpty());
}

void TestKxImportTree::xmlRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("buchungen.xml"));
    kxImportTree tree(QStringLiteral("QUON-Varkel-Import"));
    const QList<HbsQifBuchung> records = twoRecords();
    tree.create(QStringLiteral("CSV-Import"), &records);
    tree.create(QStringLiteral("Belegsammler-Import"), &records);
    // Equal records under two sources are all written: 2 + 2 = 4.
    QCOMPARE(writeImportFileXML(1344, nullptr, &tree, file), 4);

    kxImportTree back(QStringLiteral("QUON-Varkel-Import"));
    int state = 0, flag = 1;
    QCOMPARE(readImportFileXML(1344, state, nullptr, file, HbsQifBuchung::Euro, flag, &back), 4);
    QCOMPARE(back.sources(), QStringList({"CSV-Import", "Belegsammler-Import"}));
    QCOMPARE(back.records(QStringLiteral("CSV-Import")), records);

    // Merged into a tree holding one source already, the sources join by name.
    kxImportTree main(QStringLiteral("QUON-Varkel-Import"));
    main.create(QStringLiteral("CSV-Import"), &records);
    // The name given here does not become a source, since the merged tree brings its own.
    // CSV-Import grows to 2 + 2 and Belegsammler-Import adds 2, which makes 6 in two sources;
    // equal records are not dropped.
    QCOMPARE(main.create(QStringLiteral("XML-Import"), &back), 4);
    QCOMPARE(main.sources().size(), 2);
    QCOMPARE(main.count(), 6);

    // An empty tree writes nothing.
    kxImportTree empty;
    QCOMPARE(writeImportFileXML(1344, nullptr, &empty, dir.filePath(QStringLiteral("leer.xml"))), 0);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("leer.xml"))));
}

void TestKxImportTree::readResults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("twice");
    // A positive result counts the bookings read, -1 means the file brought nothing new, and 0
    // means no booking could be taken from it.
    QTest::addColumn<int>("result");
    const QByteArray good = "<Buchungsimport name=\"x\" version=\"1\"><Quelle name=\"CSV-Import\">"
                            "<Buchung datum=\"2024-03-01\" betrag=\"-2000\" kategorie=\"\"><Text>T</Text></Buchung>"
                            "</Quelle></Buchungsimport>";
    QTest::newRow("read") << good << false << 1;
    QTest::newRow("same file again: nothing new") << good << true << -1;
    QTest::newRow("not XML") << QByteArray("Buchungstag;Betrag\n") << false << 0;
    QTest::newRow("other document") << QByteArray("<Fall/>") << false << 0;
    QTest::newRow("no bookings") << QByteArray("<Buchungsimport/>") << false << 0;
}

void TestKxImportTree::readResults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, twice);
    QFETCH(int, result);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("b.xml")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the buffered bytes, so the reader finds the whole content on disk.
    f.close();
    kxImportTree tree;
    int state = 0, flag = 1;
    // The first pass fills the same tree and state that the checked call gets; with a fresh tree
    // the file would count as new.
    if (twice)
        readImportFileXML(1344, state, nullptr, f.fileName(), HbsQifBuchung::Euro, flag, &tree);
    QCOMPARE(readImportFileXML(1344, state, nullptr, f.fileName(), HbsQifBuchung::Euro, flag, &tree), result);
    // Another first argument gives 0 even for the good file. A plain repeat would give -1, as the
    // second row shows, so the number itself is refused.
    QCOMPARE(readImportFileXML(1345, state, nullptr, f.fileName(), HbsQifBuchung::Euro, flag, &tree), 0);
}

void TestKxImportTree::receiptDump()
{
    QList<HbsQifBuchung> records;
    QCOMPARE(readReceiptCollectorDump(&records), 0); // no dump yet
    // The option has to exist before it can be fetched and filled below.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("PrivatImportDump"),
                                                   QStringLiteral("Private"));
    kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("PrivatImportDump"), QStringLiteral("Private"));
    QVERIFY(option);
    // Each line holds category, date, text and amount, separated by tabs. The second line starts
    // with a tab, so its category is empty and becomes "Ohne Kategorie".
    option->setData(DatenTyp(QStringLiteral("Auto : Benzin : Super\t04.03.2024\tTanken\t-45,10\n"
                                            "\t05.03.2024\tQuittung\t12,00\n"
                                            "Miete\tkein Datum\tx\t1,00\n")));
    option->setProperty("IMPORT_DUMP_COUNT", 3);
    QCOMPARE(readReceiptCollectorDump(&records), 2); // the row without a date is dropped
    QCOMPARE(records.at(0).category(), QStringLiteral("Auto:Benzin"));
    // The comma is the decimal sign: "-45,10" becomes -4510 cents.
    QCOMPARE(records.at(0).amount().cents(), qint64(-4510));
    QCOMPARE(records.at(1).category(), QStringLiteral("Ohne Kategorie"));
    // Reading uses up the dump: text and counter are both reset, so a second read returns 0 and no
    // receipt is imported twice.
    QVERIFY(option->data().toQString().isEmpty());
    QCOMPARE(option->property("IMPORT_DUMP_COUNT").toInt(), 0);
    QCOMPARE(readReceiptCollectorDump(&records), 0);
}

QUON_TEST(TestKxImportTree)
#include "tst_kximporttree.moc"
