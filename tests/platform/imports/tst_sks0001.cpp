#include <tests/support/testmain.h>

#include <platform/casefile/casefile.h>
#include <platform/core/projektindex.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>

#include <QTemporaryDir>

// The booking table of the case: the duplicate rule, what its counters say,
// and that the bookings survive a case file written and read again.
class TestSks0001 : public QObject {
    Q_OBJECT
private slots:
    void duplicateRule_data();
    void duplicateRule();
    void invalidBookingStoresNothing();
    void categoryFilledInLater();
    void survivesCaseFile();
    void equalTextsKeptOnce();
    void bookingsNotFromASource_data();
    void bookingsNotFromASource();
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

#include "tst_sks0001.moc"
