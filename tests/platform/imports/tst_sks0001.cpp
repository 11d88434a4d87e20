#include <platform/casefile/casefile.h>
#include <platform/core/projektindex.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

// The booking table of the case: the duplicate rule, what its counters say,
// and that the bookings survive a case file written and read again.
class TestSks0001 : public QObject {
    Q_OBJECT
private slots:
    void duplicateRule_data();
    void duplicateRule();
    void invalidBookingStoresNothing();
    void bookingsHandedInOneAtATime();
    void categoryFilledInLater();
    void survivesCaseFile();
    void equalTextsKeptOnce();
    void bookingsNotFromASource_data();
    void bookingsNotFromASource();
    void packedRowsMatchRecords_data();
    void packedRowsMatchRecords();
    void blankTextsAsRecords_data();
    void blankTextsAsRecords();
    void oddRecordsStayRecords_data();
    void oddRecordsStayRecords();
    void tableStaysPackedOnItsRoads();
    void bookingMovedToAnotherLineLeavesTheOld();
    void otherYearsCountForNoLine();
};

namespace {

const QString Header = QStringLiteral("IBAN;DE02120300000000202051\nBuchungstag;Empfänger;Verwendungszweck;Betrag\n");

QList<KLT::BoxItem> bookingsOf(const QString& rows, KLT::BookingAccount* account = nullptr)
{
    const KLT::BankCsvResult r = KLT::BankCsvReader::read((Header + rows).toUtf8());
    if (!r.ok())
        qWarning() << r.error;
    if (account)
        *account = r.account;
    return r.boxItems();
}

// A case whose booking table is a plain record: it keeps its bookings as
// records of their own, as every table did before it kept them packed.
void useRecordTable(Steuer& steuer)
{
    steuer.GetDB(QStringLiteral("Ad_[M]"), true)->addChild(std::make_unique<DatenBase>(QStringLiteral("Sks0001_")));
}

DatenBase* tableOf(Steuer& steuer)
{
    return steuer.GetDB(Sks0001_::Path);
}

int heldBookings(const DatenBase* table)
{
    int n = 0;
    for (const DatenBase* record : table->heldRecords())
        n += record->key().name == QLatin1String("Buchung") ? 1 : 0;
    return n;
}

int packedBookings(const DatenBase* table)
{
    const BookingRows* rows = BookingTable::rowsOf(table);
    return rows ? rows->count() : 0;
}

// The table's lines ("path\variable = value"), in order of the text: the
// order of a record's variables says nothing.
QStringList sortedDump(DatenBase* table)
{
    QStringList lines;
    table->dump(&lines, 1, 0);
    for (QString& line : lines)
        line = line.trimmed();
    lines.sort();
    return lines;
}

QString itemsText(const QList<KLT::BoxItem>& items)
{
    return KLT::BoxItem::toJSON(items);
}

std::unique_ptr<Steuer> reread(const Steuer& steuer, const QString& path)
{
    if (CaseFile::writeCase(path, steuer, FilePropertiesDict()) != DB_ERROR(0))
        return nullptr;
    return std::move(CaseFile::readCase(path).steuer);
}

} // namespace

void TestSks0001::duplicateRule_data()
{
    QTest::addColumn<QString>("firstFile");
    QTest::addColumn<QString>("secondFile");
    QTest::addColumn<int>("addedSecond");
    QTest::addColumn<int>("total");

    const QString a = QStringLiteral("01.02.2024;Tankstelle;Karte;-20,00\n");
    const QString b = QStringLiteral("02.02.2024;Bäcker;Brot;-3,10\n");
    const QString c = QStringLiteral("03.02.2024;Firma;Gehalt;2.500,00\n");
    QTest::newRow("same file again") << a + a + b << a + a + b << 0 << 3;
    QTest::newRow("overlapping export") << a + b << b + c << 1 << 3;
    QTest::newRow("one more equal booking than before") << a + b << a + a << 1 << 3;
    QTest::newRow("fewer equal bookings than before") << a + a << a << 0 << 2;
    QTest::newRow("same day, other amount") << a << QStringLiteral("01.02.2024;Tankstelle;Karte;-21,00\n") << 1 << 2;
}

void TestSks0001::duplicateRule()
{
    QFETCH(QString, firstFile);
    QFETCH(QString, secondFile);
    QFETCH(int, addedSecond);
    QFETCH(int, total);

    Steuer steuer;
    Sks0001_ table(&steuer);
    KLT::BookingAccount account;
    int first = 0, second = 0, third = 0;
    const QList<KLT::BoxItem> one = bookingsOf(firstFile, &account);
    QCOMPARE(table.setBookingsFromCSV(account, one, first, second, third), KLT::ImportBoxItemNoError);
    QCOMPARE(second, one.size());

    const QList<KLT::BoxItem> two = bookingsOf(secondFile);
    const KLT::ImportBoxItemError error = table.setBookingsFromCSV(account, two, first, second, third);
    QCOMPARE(first, two.size());
    QCOMPARE(second, addedSecond);
    QCOMPARE(error, addedSecond == 0 ? KLT::ImportBoxItemNothingChanged : KLT::ImportBoxItemNoError);
    QCOMPARE(table.count(), total);
}

void TestSks0001::invalidBookingStoresNothing()
{
    Steuer steuer;
    Sks0001_ table(&steuer);
    QList<KLT::BoxItem> list = bookingsOf(QStringLiteral("01.02.2024;A;a;-1,00\n"));
    list << KLT::BoxItem(); // no id, no kind
    int first = 0, second = 0, third = 0;
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(), list, first, second, third),
             KLT::ImportBoxItemInvalidItem);
    QCOMPARE(second, 0);
    QCOMPARE(table.count(), 0);
    QVERIFY(!steuer.SichernNoetig());
}

// What a source of bookings handed in one at a time may rely on (a bank
// file's reading gives each booking back once its item is made): every
// booking's validity, day and amount are asked before the first item, each
// item once and in order, and each booking is told once whether it was
// added; an invalid one stores nothing and makes no item. On an empty table
// and on one that holds some of the bookings already.
void TestSks0001::bookingsHandedInOneAtATime()
{
    struct Recorded : Sks0001_::Incoming {
        QList<KLT::BoxItem> items;
        QStringList asked;
        int count() const override { return items.size(); }
        bool valid(int i) const override
        {
            note(QStringLiteral("valid"), i);
            return items.at(i).isValid();
        }
        QDate date(int i) const override
        {
            note(QStringLiteral("date"), i);
            return items.at(i).getDate();
        }
        qint64 cents(int i) const override
        {
            note(QStringLiteral("cents"), i);
            return items.at(i).getAmount().cents();
        }
        KLT::BoxItem item(int i) override
        {
            note(QStringLiteral("item"), i);
            return items.at(i);
        }
        void taken(int i, const KLT::BoxItem&, bool added) override
        {
            note(added ? QStringLiteral("neu") : QStringLiteral("da"), i);
        }
        void note(const QString& what, int i) const { const_cast<Recorded*>(this)->asked << what + QString::number(i); }
        // The item and told calls in order, and none of the others after the first item.
        QStringList itemsAsked() const
        {
            int first = 0;
            while (first < asked.size() && !asked.at(first).startsWith(QLatin1String("item")))
                ++first;
            const QStringList after = asked.mid(first);
            for (const QString& a : after)
                if (!a.startsWith(QLatin1String("item")) && !a.startsWith(QLatin1String("neu"))
                    && !a.startsWith(QLatin1String("da")))
                    return {QStringLiteral("asked late: ") + a};
            return after;
        }
    };
    Steuer steuer;
    Sks0001_ table(&steuer);
    KLT::BookingAccount account;
    const QList<KLT::BoxItem> three =
        bookingsOf(QStringLiteral("01.02.2024;A;a;-1,00\n02.02.2024;B;b;-2,00\n02.02.2024;B;b;-2,00\n"), &account);
    int first = 0, second = 0, third = 0;

    Recorded bad;
    bad.items = three;
    bad.items.insert(1, KLT::BoxItem());
    QCOMPARE(table.setBookingsFromCSV(account, bad, first, second, third), KLT::ImportBoxItemInvalidItem);
    QVERIFY(bad.itemsAsked().isEmpty());
    QCOMPARE(table.count(), 0);

    Recorded fresh;
    fresh.items = three.mid(0, 2);
    QCOMPARE(table.setBookingsFromCSV(account, fresh, first, second, third), KLT::ImportBoxItemNoError);
    QCOMPARE(fresh.itemsAsked(), QStringList({"item0", "neu0", "item1", "neu1"}));

    // B there once: the file's second B is new, A and the first B known again.
    Recorded again;
    again.items = three;
    QCOMPARE(table.setBookingsFromCSV(account, again, first, second, third), KLT::ImportBoxItemNoError);
    QCOMPARE(again.itemsAsked(), QStringList({"item0", "da0", "item1", "da1", "item2", "neu2"}));
    QVERIFY(again.asked.contains(QStringLiteral("date2")));
    QCOMPARE(second, 1);
    QCOMPARE(table.count(), 3);
}

void TestSks0001::categoryFilledInLater()
{
    Steuer steuer;
    Sks0001_ table(&steuer);
    QList<KLT::BoxItem> list = bookingsOf(QStringLiteral("01.02.2024;Kirche;Spende;-50,00\n"));
    int first = 0, second = 0, third = 0;
    table.setBookingsFromCSV(KLT::BookingAccount(), list, first, second, third);
    list[0].setCategory(QStringLiteral("2010256"));
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(), list, first, second, third), KLT::ImportBoxItemNoError);
    QCOMPARE(second, 0);
    QCOMPARE(third, 1);
    QCOMPARE(table.bookings().value(0).getCategory(), QStringLiteral("2010256"));
}

void TestSks0001::survivesCaseFile()
{
    QTemporaryDir dir;
    Steuer steuer;
    steuer.setModi(1);
    KLT::BookingAccount account;
    QList<KLT::BoxItem> list =
        bookingsOf(QStringLiteral("01.02.2024;\"Müller; Söhne\";\"Rechnung\n12\";-1.234,56\n"
                                  "01.02.2024;Tankstelle;Karte;-20,00\n01.02.2024;Tankstelle;Karte;-20,00\n"),
                   &account);
    list[0].setCategory(QStringLiteral("2010256"));
    int first = 0, second = 0, third = 0;
    Sks0001_(&steuer).setBookingsFromCSV(account, list, first, second, third);
    QVERIFY(steuer.SichernNoetig());

    const QString path = dir.filePath(QStringLiteral("fall.quon"));
    QCOMPARE(CaseFile::writeCase(path, steuer, FilePropertiesDict()), DB_ERROR(0));
    CaseFile::LoadResult loaded = CaseFile::readCase(path);
    QVERIFY(loaded.steuer);
    const QList<KLT::BoxItem> back = Sks0001_(loaded.steuer.get()).bookings();
    QCOMPARE(back.size(), 3);
    QCOMPARE(back.at(0).getPerson(), QStringLiteral("Müller; Söhne"));
    QCOMPARE(back.at(0).getPurpose(), QStringList({"Rechnung", "12"}));
    QCOMPARE(back.at(0).getAmount().cents(), qint64(-123456));
    QCOMPARE(back.at(0).getDate(), QDate(2024, 2, 1));
    QCOMPARE(back.at(0).getCategory(), QStringLiteral("2010256"));
    QCOMPARE(back.at(0).getAccountID(), QStringLiteral("DE02120300000000202051"));
    QCOMPARE(back.at(0).getID(), list.at(0).getID());

    // The same file into the reread case adds nothing.
    QCOMPARE(Sks0001_(loaded.steuer.get()).setBookingsFromCSV(account, list, first, second, third),
             KLT::ImportBoxItemNothingChanged);
    QCOMPARE(Sks0001_(loaded.steuer.get()).count(), 3);
}

// The bookings of every source but one, as an import of that source
// compares with them: the same as all bookings filtered by their source,
// imported records and the cloud account's items alike.
void TestSks0001::bookingsNotFromASource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("count");
    QTest::newRow("a file's") << int(KLT::BookingSource::Local) << 3;
    QTest::newRow("the online service's") << int(KLT::BookingSource::Zelvanto) << 3;
    QTest::newRow("the association's") << int(KLT::BookingSource::Cooperation) << 4;
}

void TestSks0001::bookingsNotFromASource()
{
    QFETCH(int, source);
    QFETCH(int, count);
    Steuer steuer;
    Sks0001_ table(&steuer);
    KLT::BookingAccount account;
    int first = 0, second = 0, third = 0;
    QList<KLT::BoxItem> imported = bookingsOf(QStringLiteral("01.02.2024;Tankstelle;Karte;-20,00\n"
                                                             "02.02.2024;Bäcker;Brot;-3,10\n"
                                                             "03.02.2024;Firma;Gehalt;2.500,00\n"),
                                              &account);
    imported[1].setSource(KLT::BookingSource::Zelvanto); // a record of another way in
    QCOMPARE(table.setBookingsFromCSV(account, imported, first, second, third), KLT::ImportBoxItemNoError);
    QList<KLT::BoxItem> online;
    for (const char* id : {"o1", "o2"}) {
        KLT::BoxItem b(KLT::BoxItem::TypeBooking, QString::fromLatin1(id));
        b.setDate(QDate(2024, 2, 5));
        b.setAmount(EuroType::fromCents(-990));
        online << b;
    }
    QCOMPARE(table.setBookings(online.mid(0, 1), QStringLiteral("ZELVANTO"), first, second, third),
             KLT::ImportBoxItemNoError);
    QCOMPARE(table.setBookings(online.mid(1), QStringLiteral("COOPERATION"), first, second, third),
             KLT::ImportBoxItemNoError);

    QStringList expected;
    for (const KLT::BoxItem& b : table.boxItems(KLT::BoxItem::TypeBooking))
        if (b.getBookingSource() != KLT::BookingSource(source))
            expected << b.getID();
    QStringList got;
    for (const KLT::BoxItem& b : table.bookingsNotFrom(KLT::BookingSource(source)))
        got << b.getID();
    QCOMPARE(got, expected);
    QCOMPARE(got.size(), count);
}

QUON_TEST(TestSks0001)

// Bookings bringing equal texts (each its own copy, as items from the
// cloud come) keep one copy in the case; a record changed later changes
// only its own.
void TestSks0001::equalTextsKeptOnce()
{
    Steuer steuer;
    QList<KLT::BoxItem> list;
    for (int i = 0; i < 3; ++i) {
        KLT::BoxItem item(KLT::BoxItem::TypeBooking, QStringLiteral("id-%1").arg(i));
        item.setDate(QDate(2024, 2, 1 + i));
        item.setAmount(EuroType::fromCents(-100 - i));
        item.setPerson(QString::fromUtf8("Bäckerei Korn"));
        item.setIBAN(QString::fromLatin1("DE02120300000000202051"));
        item.setCategory(QString::fromLatin1("2010256"));
        list << item;
    }
    QVERIFY(list[0].getPerson().constData() != list[1].getPerson().constData());
    int first = 0, second = 0, third = 0;
    QCOMPARE(Sks0001_(&steuer).setBookingsFromCSV(KLT::BookingAccount(), list, first, second, third),
             KLT::ImportBoxItemNoError);
    const QList<DatenBase*> records = steuer.GetDB(Sks0001_::Path)->GetChildlist();
    QCOMPARE(records.size(), 3);
    const auto text = [&records](int i, const char* name) {
        return records[i]->getVar(QLatin1String(name))->value().toQString();
    };
    for (const char* name : {"Gegenpartei", "IBAN", "Kategorie"})
        for (int i = 1; i < 3; ++i)
            QCOMPARE(text(i, name).constData(), text(0, name).constData());

    records[1]->getVar(QStringLiteral("Gegenpartei"))->setValue(QStringLiteral("Stadtwerke Süd"));
    QCOMPARE(text(0, "Gegenpartei"), QStringLiteral("Bäckerei Korn"));
    QCOMPARE(text(1, "Gegenpartei"), QStringLiteral("Stadtwerke Süd"));
    QCOMPARE(text(2, "Gegenpartei"), QStringLiteral("Bäckerei Korn"));
}

// The same steps on a table that keeps its bookings as rows and on one that
// keeps them as records give the same bookings, the same records (as the
// tree and the case file show them) and the same save mark.
void TestSks0001::packedRowsMatchRecords_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("imported") << QStringList();
    QTest::newRow("category filled in later") << QStringList{"kategorie"};
    QTest::newRow("used by a form line, checked") << QStringList{"verwenden"};
    QTest::newRow("use taken back") << QStringList{"verwenden", "zuruecknehmen"};
    QTest::newRow("one deleted") << QStringList{"verwenden", "loeschen"};
    QTest::newRow("written and read") << QStringList{"kategorie", "verwenden", "neu lesen", "loeschen"};
}

void TestSks0001::packedRowsMatchRecords()
{
    QFETCH(QStringList, steps);
    QTemporaryDir dir;
    KLT::BookingAccount account;
    const QList<KLT::BoxItem> list =
        bookingsOf(QStringLiteral("01.02.2024;\"Müller; Söhne\";\"Rechnung\n12\";-1.234,56\n"
                                  "01.02.2024;Tankstelle;Karte;-20,00\n01.02.2024;Tankstelle;Karte;-20,00\n"
                                  "03.02.2024;Firma;Gehalt;2.500,00\n"),
                   &account);
    std::unique_ptr<Steuer> packed = std::make_unique<Steuer>();
    std::unique_ptr<Steuer> records = std::make_unique<Steuer>();
    useRecordTable(*records);
    int first = 0, second = 0, third = 0;
    for (Steuer* steuer : {packed.get(), records.get()}) {
        QCOMPARE(Sks0001_(steuer).setBookingsFromCSV(account, list, first, second, third), KLT::ImportBoxItemNoError);
        QCOMPARE(second, 4);
    }
    for (const QString& step : steps) {
        for (std::unique_ptr<Steuer>* steuer : {&packed, &records}) {
            Sks0001_ table(steuer->get());
            QList<KLT::BoxItem> items = table.boxItems(KLT::BoxItem::TypeBooking);
            int count = 0;
            if (step == QLatin1String("kategorie")) {
                QList<KLT::BoxItem> again = list;
                again[1].setCategory(QStringLiteral("2010256"));
                again[3].setCategory(QStringLiteral("1000010"));
                QCOMPARE(table.setBookingsFromCSV(account, again, first, second, third), KLT::ImportBoxItemNoError);
                QCOMPARE(third, 2);
            } else if (step == QLatin1String("verwenden") || step == QLatin1String("zuruecknehmen")) {
                const bool use = step == QLatin1String("verwenden");
                for (int i : {0, 3}) {
                    items[i].setAssigned(use);
                    items[i].setDatapathes(use ? QStringList{QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel")}
                                               : QStringList());
                    items[i].setDocumentChecked(use);
                }
                QVERIFY(table.updateBoxItems(items, count));
                QCOMPARE(count, 2);
            } else if (step == QLatin1String("loeschen")) {
                QVERIFY(table.deleteBoxItems({items[1]}, count));
                QCOMPARE(count, 1);
            } else {
                *steuer = reread(**steuer, dir.filePath(QStringLiteral("fall.quon")));
                QVERIFY(*steuer);
            }
        }
    }
    DatenBase* rows = tableOf(*packed);
    DatenBase* held = tableOf(*records);
    const int count = Sks0001_(packed.get()).count();
    QCOMPARE(packedBookings(rows), count);
    QCOMPARE(heldBookings(rows), 0);
    if (!steps.contains(QStringLiteral("neu lesen")))
        QCOMPARE(packedBookings(held), 0);
    QCOMPARE(itemsText(Sks0001_(packed.get()).boxItems()), itemsText(Sks0001_(records.get()).boxItems()));
    QCOMPARE(packed->SichernNoetig(), records->SichernNoetig());
    QCOMPARE(Sks0001_(packed.get()).lineTotal(QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel")),
             Sks0001_(records.get()).lineTotal(QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel")));
    // The tree's listing reads the rows as the records the other table holds.
    QCOMPARE(sortedDump(rows), sortedDump(held));
    QCOMPARE(packedBookings(rows), count);
    // Asked for its records as such, the table makes them.
    QCOMPARE(rows->GetChildlist().size(), held->GetChildlist().size());
    QCOMPARE(heldBookings(rows), count);
    QCOMPARE(sortedDump(rows), sortedDump(held));
    QCOMPARE(itemsText(Sks0001_(packed.get()).boxItems()), itemsText(Sks0001_(records.get()).boxItems()));
}

// A booking handed in with blank, empty or missing texts becomes a row
// that holds what a record of it holds: a text only when it is not blank.
void TestSks0001::blankTextsAsRecords_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QStringList>("purpose");
    QTest::addColumn<QString>("category");
    const QString iban = QStringLiteral("DE02120300000000202051");
    const QStringList purpose{QStringLiteral("Rechnung 12")};
    QTest::newRow("all given") << QStringLiteral("Müller") << iban << purpose << QStringLiteral("2010256");
    QTest::newRow("blank counterpart") << QStringLiteral(" \t ") << iban << purpose << QString();
    QTest::newRow("counterpart with blanks around") << QStringLiteral(" Müller ") << iban << purpose << QString();
    QTest::newRow("empty IBAN, no counterpart") << QString() << QStringLiteral("") << purpose << QString();
    QTest::newRow("purpose of blank lines") << QStringLiteral("Müller") << iban
                                            << QStringList{QStringLiteral(" "), QStringLiteral("\t")} << QString();
    QTest::newRow("purpose of two lines") << QStringLiteral("Müller") << iban
                                          << QStringList{QStringLiteral("Rechnung"), QStringLiteral("12")}
                                          << QString();
    QTest::newRow("no purpose") << QStringLiteral("Müller") << iban << QStringList() << QString();
    QTest::newRow("blank category") << QStringLiteral("Müller") << iban << purpose << QStringLiteral("  ");
    QTest::newRow("empty category") << QStringLiteral("Müller") << iban << purpose << QStringLiteral("");
}

void TestSks0001::blankTextsAsRecords()
{
    QFETCH(QString, person);
    QFETCH(QString, iban);
    QFETCH(QStringList, purpose);
    QFETCH(QString, category);
    KLT::BookingAccount account;
    bookingsOf(QStringLiteral("01.02.2024;Firma;Gehalt;2.500,00\n"), &account);
    QVERIFY(!account.getID().isEmpty());
    KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("csv-1"));
    b.setSource(KLT::BookingSource::Local);
    b.setDate(QDate(2024, 2, 1));
    b.setAmount(EuroType::fromCents(-123456));
    b.setPerson(person);
    b.setIBAN(iban);
    b.setPurpose(purpose);
    if (!category.isNull())
        b.setCategory(category);
    Steuer packed, records;
    useRecordTable(records);
    int first = 0, second = 0, third = 0;
    for (Steuer* steuer : {&packed, &records}) {
        QCOMPARE(Sks0001_(steuer).setBookingsFromCSV(account, QList<KLT::BoxItem>{b}, first, second, third),
                 KLT::ImportBoxItemNoError);
        QCOMPARE(second, 1);
    }
    DatenBase* rows = tableOf(packed);
    DatenBase* held = tableOf(records);
    QCOMPARE(packedBookings(rows), 1);
    QCOMPARE(heldBookings(held), 1);
    QCOMPARE(itemsText(Sks0001_(&packed).boxItems()), itemsText(Sks0001_(&records).boxItems()));
    QCOMPARE(sortedDump(rows), sortedDump(held));
}

// A booking record the rows cannot hold as it is (as an older or edited
// file may have it) stays a record, and so do those after it: the file
// read and written again keeps every record as it was.
void TestSks0001::oddRecordsStayRecords_data()
{
    QTest::addColumn<QString>("odd");
    for (const char* odd : {"unknown variable", "variable with an index", "mark other than 1", "amount as text",
                            "day as text", "declared without a value", "record below", "flags", "number below the last"})
        QTest::newRow(odd) << QString::fromLatin1(odd);
}

void TestSks0001::oddRecordsStayRecords()
{
    QFETCH(QString, odd);
    QTemporaryDir dir;
    Steuer steuer;
    useRecordTable(steuer);
    DatenBase* table = tableOf(steuer);
    const auto booking = [table](int nummer) {
        DatenBase* record = table->GetDB(QStringLiteral("Buchung{%1}").arg(nummer), true, true, true);
        record->getVar(QStringLiteral("Id"), QString(), true)->setValue(QStringLiteral("csv-%1").arg(nummer));
        record->getVar(QStringLiteral("Datum"), QString(), true)->setValue(QDate(2024, 3, nummer + 1));
        record->getVar(QStringLiteral("Betrag"), QString(), true)->setValue(EuroType::fromCents(-100 * nummer));
        return record;
    };
    booking(1);
    DatenBase* other = booking(odd == QLatin1String("number below the last") ? 0 : 2);
    const auto set = [other](const char* name, const DatenTyp& value, int index = 0) {
        other->addVar(QLatin1String(name), DatenTyp(), index)->setValue(value);
    };
    if (odd == QLatin1String("unknown variable"))
        set("Notiz", QStringLiteral("Beleg fehlt"));
    else if (odd == QLatin1String("variable with an index"))
        set("Kategorie", QStringLiteral("2010256"), 1);
    else if (odd == QLatin1String("mark other than 1"))
        set("Zugeordnet", QStringLiteral("0"));
    else if (odd == QLatin1String("amount as text"))
        set("Betrag", QStringLiteral("12,50"));
    else if (odd == QLatin1String("day as text"))
        set("Datum", QStringLiteral("01.02.2024"));
    else if (odd == QLatin1String("declared without a value"))
        other->addVar(QStringLiteral("Kategorie"));
    else if (odd == QLatin1String("record below"))
        other->GetDB(QStringLiteral("Anhang{1}"), true, true, true)
            ->getVar(QStringLiteral("Name"), QString(), true)
            ->setValue(QStringLiteral("beleg.pdf"));
    else if (odd == QLatin1String("flags"))
        other->setFlags(0x10);
    booking(3);

    std::unique_ptr<Steuer> loaded = reread(steuer, dir.filePath(QStringLiteral("fall.quon")));
    QVERIFY(loaded);
    DatenBase* back = tableOf(*loaded);
    // the odd record and the one after it are records
    QCOMPARE(packedBookings(back) + heldBookings(back), 3);
    QVERIFY(heldBookings(back) >= 2);
    QCOMPARE(itemsText(Sks0001_(loaded.get()).bookings()), itemsText(Sks0001_(&steuer).bookings()));
    QCOMPARE(sortedDump(back), sortedDump(table));
}

// Opening, importing, filing, saving, computing and copying a case leave
// its bookings packed; only who asks for the records makes them.
void TestSks0001::tableStaysPackedOnItsRoads()
{
    QTemporaryDir dir;
    KLT::BookingAccount account;
    QString rows;
    for (int i = 0; i < 40; ++i)
        rows += QStringLiteral("%1.02.2024;Laden %2;Einkauf %3;-%4,00\n").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 3).arg(i).arg(i + 1);
    const QList<KLT::BoxItem> list = bookingsOf(rows, &account);
    Steuer steuer;
    steuer.setModi(1);
    steuer.setSteuerjahr(2024);
    int first = 0, second = 0, third = 0;
    QCOMPARE(Sks0001_(&steuer).setBookingsFromCSV(account, list.mid(0, 30), first, second, third),
             KLT::ImportBoxItemNoError);
    std::unique_ptr<Steuer> loaded = reread(steuer, dir.filePath(QStringLiteral("fall.quon")));
    QVERIFY(loaded);
    DatenBase* table = tableOf(*loaded);
    QCOMPARE(packedBookings(table), 30);

    Sks0001_ bookings(loaded.get());
    QCOMPARE(bookings.setBookingsFromCSV(account, list, first, second, third), KLT::ImportBoxItemNoError);
    QCOMPARE(second, 10);
    QList<KLT::BoxItem> items = bookings.boxItems(KLT::BoxItem::TypeBooking);
    items[0].setCategory(QStringLiteral("2010256"));
    int count = 0;
    QVERIFY(bookings.updateBoxItems({items[0]}, count));
    QVERIFY(bookings.assignBoxItems({items[0]}, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Arbeitsmittel")));
    QCOMPARE(bookings.countBoxItems(KLT::BoxItem::TypeBooking, KLT::BoxItemSearchType(0), KLT::BoxItemAssignType(0)),
             40);
    loaded->UpdateAll();
    loaded->updateAfterLoadingAll();
    loaded->setEditingStatusAllChilds(5);
    loaded->sortLBAll();
    QCOMPARE(loaded->killAllEmpty(), 0);
    QVERIFY(!loaded->isAllEmpty());
    loaded->clearFlagAllChilds(0x2000000);
    QStringList lines;
    loaded->dump(&lines, 1, 0);  // as the search in the case's data does
    QVERIFY(lines.filter(QStringLiteral("Buchung{40}\\Id = U:csv-")).size() == 1);
    QCOMPARE(CaseFile::writeCase(dir.filePath(QStringLiteral("zwei.quon")), *loaded, FilePropertiesDict()),
             DB_ERROR(0));
    loaded->ClearSichernNoetig();
    const std::unique_ptr<DatenBase> copy = loaded->clone();
    QCOMPARE(packedBookings(table), 40);
    QCOMPARE(heldBookings(table), 0);
    QCOMPARE(packedBookings(copy->GetDB(Sks0001_::Path)), 40);

    // The saved case holds all 40, filed as they were.
    std::unique_ptr<Steuer> again = std::move(CaseFile::readCase(dir.filePath(QStringLiteral("zwei.quon"))).steuer);
    QVERIFY(again);
    QCOMPARE(itemsText(Sks0001_(again.get()).boxItems()), itemsText(bookings.boxItems()));

    // Asked for its records, the table makes them; they hold what the rows held.
    const QString before = itemsText(bookings.boxItems());
    QCOMPARE(table->GetChildlist().size(), 40);
    QCOMPARE(packedBookings(table), 0);
    QCOMPARE(heldBookings(table), 40);
    QCOMPARE(table->GetChildlist().first()->getEditingStatus(), 5);
    QCOMPARE(itemsText(bookings.boxItems()), before);
}

// A booking counts in one form line: given another line, it leaves the one
// it was in. Work-equipment costs of 12,34 € and 20,00 €, then the 12,34 €
// moved to the account fees: equipment 20,00 €, account fees 12,34 €; the
// 5,00 € the user typed into the equipment line beside the bookings stays.
void TestSks0001::bookingMovedToAnotherLineLeavesTheOld()
{
    Steuer steuer;
    steuer.setModi(1);
    steuer.setSteuerjahr(2024);
    KLT::BookingAccount account;
    const QList<KLT::BoxItem> list = bookingsOf(QStringLiteral("01.02.2024;Büro;Schreibtischlampe;-12,34\n"
                                                               "02.02.2024;Büro;Bürostuhl;-20,00\n"),
                                                &account);
    QCOMPARE(list.size(), 2);
    Sks0001_ bookings(&steuer);
    int first = 0, second = 0, third = 0;
    QCOMPARE(bookings.setBookingsFromCSV(account, list, first, second, third), KLT::ImportBoxItemNoError);
    const QString record = QStringLiteral("Wk_[M]\\Wk0001_");
    auto line = [&](const char* field) {
        const Variable* v = steuer.getVar(QString::fromLatin1(field), record);
        return v ? v->value().toEuro().cents() : qint64(0);
    };
    steuer.getVar(QStringLiteral("Arbeitsmittel"), record, true)->setValue(DatenTyp(EuroType::fromCents(500)));
    QList<KLT::BoxItem> items = bookings.boxItems(KLT::BoxItem::TypeBooking);
    QCOMPARE(items.size(), 2);
    QVERIFY(bookings.assignBoxItems(items, record, QStringLiteral("Arbeitsmittel")));
    QCOMPARE(line("Arbeitsmittel"), qint64(500 + 1234 + 2000));

    const KLT::BoxItem lamp = items.at(0).getAmount().cents() == -1234 ? items.at(0) : items.at(1);
    QVERIFY(bookings.assignBoxItems({lamp}, record, QStringLiteral("Kontofuehrung")));
    QCOMPARE(line("Arbeitsmittel"), qint64(500 + 2000));
    QCOMPARE(line("Kontofuehrung"), qint64(1234));
    for (const KLT::BoxItem& item : bookings.boxItems(KLT::BoxItem::TypeBooking))
        if (item.getID() == lamp.getID())
            QCOMPARE(item.getDatapathes().filter(QStringLiteral("Wk0001_\\")),
                     QStringList{record + QStringLiteral("\\Kontofuehrung")});
}


// A case of 2018 that holds donations of 2017 and 2025 in its donation line,
// as imports made before the year was checked left it: only the 2018
// donation counts. Taking the others out of the line lowers it by their
// amounts and deletes nothing; they are offered for no line again.
void TestSks0001::otherYearsCountForNoLine()
{
    Steuer steuer;
    steuer.setModi(1);
    KLT::BookingAccount account;
    QList<KLT::BoxItem> list = bookingsOf(QStringLiteral("01.03.2018;Deutsches Rotes Kreuz;Spende 2018;-135,00\n"
                                                         "10.02.2025;Deutsches Rotes Kreuz;Spende 2025;-40,00\n"
                                                         "30.12.2017;Tierheim Nord;Spende 2017;-20,00\n"),
                                          &account);
    QCOMPARE(list.size(), 3);
    for (KLT::BoxItem& item : list)
        item.setCategory(QStringLiteral("2030256"));
    Sks0001_ bookings(&steuer);
    int first = 0, second = 0, third = 0;
    QCOMPARE(bookings.setBookingsFromCSV(account, list, first, second, third), KLT::ImportBoxItemNoError);
    const QString record = QStringLiteral("So_[M]\\So0001_");
    const auto line = [&] {
        const Variable* v = steuer.getVar(QStringLiteral("Spenden"), record);
        return v ? v->value().toEuro().cents() : qint64(0);
    };
    const auto byYear = [&](int year) {
        for (const KLT::BoxItem& item : bookings.boxItems(KLT::BoxItem::TypeBooking))
            if (item.getDate().year() == year)
                return item;
        return KLT::BoxItem();
    };
    // The old state: 10,00 typed into the line, then all three put into it
    // while the case knew no year.
    steuer.getVar(QStringLiteral("Spenden"), record, true)->setValue(DatenTyp(EuroType::fromCents(1000)));
    steuer.setSteuerjahr(0);
    QVERIFY(bookings.assignBoxItems(bookings.boxItems(KLT::BoxItem::TypeBooking), record, QStringLiteral("Spenden")));
    QCOMPARE(line(), qint64(1000 + 13500 + 4000 + 2000));

    // In the 2018 case the others are no line's: 10,00 typed and 135,00 booked.
    steuer.setSteuerjahr(2018);
    QCOMPARE(bookings.caseYear(), 2018);
    QCOMPARE(bookings.otherYearBookings().size(), 2);
    QCOMPARE(bookings.lineTotal(record + QStringLiteral("\\Spenden")), qint64(13500));
    QCOMPARE(bookings.keepOtherYearsOut(), 2);
    QCOMPARE(line(), qint64(1000 + 13500));
    QCOMPARE(bookings.keepOtherYearsOut(), 0);
    // Nothing deleted; the others are in no line and offered for none.
    QCOMPARE(bookings.count(), 3);
    QCOMPARE(bookings.otherYearBookings().size(), 2);
    for (const KLT::BoxItem& item : bookings.otherYearBookings())
        QVERIFY2(item.getDatapathes().filter(QStringLiteral("So0001_\\")).isEmpty(), qPrintable(item.getDatapathes().join('|')));
    QVERIFY(bookings.fittingBookings(record).isEmpty());
    QCOMPARE(bookings.assignFittingBookings(record), 0);
    QVERIFY(!bookings.assignBoxItems({byYear(2025)}, record, QStringLiteral("Spenden")));
    QCOMPARE(line(), qint64(1000 + 13500));
    // Removed only when asked: the two go, the 2018 donation and the line stay.
    int removed = 0;
    QVERIFY(bookings.deleteBoxItems(bookings.otherYearBookings(), removed));
    QCOMPARE(removed, 2);
    QCOMPARE(bookings.count(), 1);
    QCOMPARE(line(), qint64(1000 + 13500));
}

#include "tst_sks0001.moc"
