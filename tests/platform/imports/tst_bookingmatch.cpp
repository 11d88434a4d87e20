/*
 * Follows bank bookings from raw files to the lines of a tax case. Some tests check account ids,
 * match keys and what the CSV, MT940 and camt.053 readers return; others put bookings into a
 * Sks0001_ table and count what is added, completed or assigned. readFixture() is the bridge: it
 * turns a file of any of these formats into one account and a list of BoxItems, which
 * setBookingsFromCSV() takes. A test that needs a table builds its own Steuer, sets the year and
 * then creates the table on it, so no case sees another's bookings.
 */
#include <platform/core/projektindex.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/bookingmatch.h>
#include <platform/imports/sks0001.h>
#include <platform/imports/statementreader.h>
#include <tests/support/testmain.h>

#include <QFile>

// One bank booking once, whichever way it came in: the account named as an
// IBAN, as bank code and number or as a bare number; MT940's subfields
// joined as the bank wrote them; the counterpart optional. One account
// exported as the savings banks' two CSV layouts, as MT940 and as camt.053
// gives each of its six bookings once, in whatever order the files come,
// and a file seen later completes what an earlier one lacked. The CSV
// layouts of the common German banks are recognised by their header.
class TestBookingMatch : public QObject {
    Q_OBJECT
private slots:
    void accountIds_data();
    void accountIds();
    void sameBooking_data();
    void sameBooking();
    void mt940Subfields();
    void oneAccountEveryFormat_data();
    void oneAccountEveryFormat();
    void bankLayouts_data();
    void bankLayouts();
    void badStatementToldAsWhatItIs_data();
    void badStatementToldAsWhatItIs();
    void categoriesOnTheirLines_data();
    void categoriesOnTheirLines();
    void onlineBookingKnownByItsAccountsIban();
};

namespace {

QByteArray fixture(const QString& name)
{
    QFile f(qEnvironmentVariable("QUON_SOURCE_DIR") + QStringLiteral("/tests/platform/imports/fixtures/") + name);
    // Stops the whole run if the file cannot be opened, so a wrong QUON_SOURCE_DIR does not show
    // up as an unreadable statement.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

// The bookings of one fixture with their account, as the import hands them to the table.
bool readFixture(const QString& name, KLT::BookingAccount& account, QList<KLT::BoxItem>& items)
{
    // The ending of the name chooses the reader. On failure the reason goes to the log, and
    // account and items keep what they held.
    if (name.endsWith(QLatin1String(".csv"))) {
        const KLT::BankCsvResult r = KLT::BankCsvReader::read(fixture(name));
        if (!r.ok()) {
            qWarning() << name << r.error;
            return false;
        }
        account = r.account;
        items = r.boxItems();
        return true;
    }
    const KLT::StatementResult r = KLT::BankStatementReader::read(fixture(name));
    // The caller gets a single account, so a statement with none or with several is refused;
    // first() also needs at least one.
    if (!r.ok() || r.accounts.size() != 1) {
        qWarning() << name << r.error;
        return false;
    }
    account = r.accounts.first();
    items = r.boxItems(account.getID());
    return true;
}

// Each booking made here has the same id x, so in sameBooking_data() two that are expected to
// differ cannot be told apart by it. An empty account, person or IBAN stands for a source that
// does not give it.
KLT::BoxItem booking(const QString& account, const QDate& day, qint64 cents, const QString& person,
                     const QString& purpose, const QString& iban = QString())
{
    KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("x"));
    b.setAccountID(account);
    b.setDate(day);
    b.setAmount(EuroType::fromCents(cents));
    b.setPerson(person);
    // A line break in the text starts a new purpose line, which lets a test row imitate a purpose
    // broken into subfields.
    b.setPurpose(purpose.split(QLatin1Char('\n')));
    b.setIBAN(iban);
    return b;
}

} // namespace

void TestBookingMatch::accountIds_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("normalized");
    const QString iban = QStringLiteral("DE89370400440532013000");
    QTest::newRow("IBAN") << iban << iban;
    QTest::newRow("IBAN printed, lower case") << "de89 3704 0044 0532 0130 00" << iban;
    // A German IBAN is DE, two check digits, eight digits of bank code and ten of account number,
    // so 37040044 and 0532013000 give all of it but the check digits, which are computed.
    QTest::newRow("bank code/number (MT940 :25:)") << "37040044/0532013000" << iban;
    // Filled up on the left to ten digits: 532013000 becomes 0532013000.
    QTest::newRow("number without leading zero") << "37040044/532013000" << iban;
    QTest::newRow("bank code and number by a blank") << "37040044 532013000" << iban;
    QTest::newRow("another account") << "50010517/648489890" << "DE12500105170648489890";
    QTest::newRow("name of a QIF account") << " Girokonto " << "Girokonto";
    // Seven digits are no bank code, so the text comes back as given and no IBAN is made up from
    // it.
    QTest::newRow("bank code too short") << "3704004/532013000" << "3704004/532013000";
    // Expected back unchanged: the check digits 88 are not corrected to 89.
    QTest::newRow("IBAN with a wrong check") << "DE88370400440532013000" << "DE88370400440532013000";
}

void TestBookingMatch::accountIds()
{
    QFETCH(QString, given);
    QFETCH(QString, normalized);
    QCOMPARE(KLT::normalizedAccountId(given), normalized);
    // These two checks do not depend on the row. A bank code with a letter in it gives an empty
    // string instead of an IBAN.
    QCOMPARE(KLT::germanIban(QStringLiteral("37040044"), QStringLiteral("532013000")),
             QStringLiteral("DE89370400440532013000"));
    QCOMPARE(KLT::germanIban(QStringLiteral("3704004X"), QStringLiteral("532013000")), QString());
}

void TestBookingMatch::sameBooking_data()
{
    QTest::addColumn<KLT::BoxItem>("a");
    QTest::addColumn<KLT::BoxItem>("b");
    QTest::addColumn<bool>("same");
    const QString iban = QStringLiteral("DE89370400440532013000");
    const QDate day(2025, 3, 10);
    // Each pair but the last has this booking on one side. Amounts are cents, so -8500 is 85,00
    // euros paid out.
    const KLT::BoxItem rent = booking(iban, day, -8500, "Hausverwaltung Lindenstrasse GmbH",
                                      "Nebenkosten Wohnung Lindenstr. 12 Januar");
    // A blank or line break put into a word, as in Lindenstrass e and Li/ndenstr., must not count
    // in the comparison. The account is also written in the other form, as bank code and number.
    QTest::newRow("subfield break inside a word")
        << rent << booking("37040044/0532013000", day, -8500, "Hausverwaltung Lindenstrass e GmbH",
                           "Nebenkosten Wohnung Li\nndenstr. 12 Januar") << true;
    // Only what follows SVWZ+ is the purpose; the reference after EREF+ must not make the two
    // differ.
    QTest::newRow("SEPA tags around the purpose")
        << rent << booking(iban, day, -8500, "", "EREF+NOTPROVIDED SVWZ+Nebenkosten Wohnung Lindenstr. 12 Januar")
        << true;
    // A counterpart missing on one side says nothing against a match; only two different ones do,
    // as in the row on the other counterpart.
    QTest::newRow("no counterpart on one side") << rent << booking(iban, day, -8500, "", rent.getPurpose().join(' '))
                                                << true;
    QTest::newRow("no account on one side") << rent << booking("", day, -8500, "", rent.getPurpose().join(' '))
                                            << true;
    // 532013000 is the account part of the IBAN without its leading zero. With no bank code given,
    // that has to be enough.
    QTest::newRow("bare account number") << rent << booking("532013000", day, -8500, "", rent.getPurpose().join(' '))
                                         << true;
    // The cut text is the beginning of the whole one, which is accepted. The single word Wohnung
    // further down also occurs in it and is not accepted.
    QTest::newRow("purpose cut by the source")
        << rent << booking(iban, day, -8500, "", "Nebenkosten Wohnung Lindenstr") << true;
    // Amount, day, account and purpose agree, yet two different names are enough to keep the
    // bookings apart.
    QTest::newRow("other counterpart") << rent << booking(iban, day, -8500, "Stadtwerke", rent.getPurpose().join(' '))
                                       << false;
    QTest::newRow("other account") << rent << booking("DE12500105170648489890", day, -8500, "",
                                                      rent.getPurpose().join(' '))
                                   << false;
    QTest::newRow("other amount") << rent << booking(iban, day, -8501, "", rent.getPurpose().join(' ')) << false;
    QTest::newRow("other day") << rent << booking(iban, day.addDays(1), -8500, "", rent.getPurpose().join(' '))
                               << false;
    QTest::newRow("other purpose") << rent << booking(iban, day, -8500, "", "Miete Februar") << false;
    QTest::newRow("short purpose is no cut") << rent << booking(iban, day, -8500, "", "Wohnung") << false;
    // Neither side names a person, so the two IBANs of the counterparts are all that differs.
    QTest::newRow("other counterpart IBAN")
        << booking(iban, day, -8500, "", "Miete", "DE02120300000000202051")
        << booking(iban, day, -8500, "", "Miete", "DE12500105170648489890") << false;
}

void TestBookingMatch::sameBooking()
{
    QFETCH(KLT::BoxItem, a);
    QFETCH(KLT::BoxItem, b);
    QFETCH(bool, same);
    // Asked in both directions, since the answer must not hang on which file came in first.
    QCOMPARE(KLT::sameBooking(KLT::BookingMatchKey::of(a), KLT::BookingMatchKey::of(b)), same);
    QCOMPARE(KLT::sameBooking(KLT::BookingMatchKey::of(b), KLT::BookingMatchKey::of(a)), same);
}

void TestBookingMatch::mt940Subfields()
{
    const KLT::StatementResult r = KLT::BankStatementReader::readMt940(fixture(QStringLiteral("einkonto.mt940.sta")));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.bookings.size(), 6);
    QCOMPARE(r.bookings.at(0).account, QStringLiteral("DE89370400440532013000"));
    // A full subfield goes on in the next without a blank; the SEPA references are not the purpose.
    QCOMPARE(r.bookings.at(3).purpose, QStringList{QStringLiteral("Nebenkosten Wohnung Lindenstr. 12 Januar")});
    QCOMPARE(r.bookings.at(3).person, QStringLiteral("Hausverwaltung Lindenstrasse GmbH"));
    QCOMPARE(r.bookings.at(0).purpose, QStringList{QStringLiteral("Fachbuch Steuerrecht")});
    // The file gives no counterpart for this booking, so the person stays empty until another
    // source can fill it in.
    QCOMPARE(r.bookings.at(5).person, QString());
}

void TestBookingMatch::oneAccountEveryFormat_data()
{
    QTest::addColumn<QStringList>("files");
    const QString csvCamt = QStringLiteral("einkonto.csv-camt.csv"), csvMt940 = QStringLiteral("einkonto.csv-mt940.csv"),
                  mt940 = QStringLiteral("einkonto.mt940.sta"), camt = QStringLiteral("einkonto.camt053.xml");
    QTest::newRow("CSV, MT940, camt") << QStringList{csvCamt, mt940, camt};
    QTest::newRow("camt, MT940, CSV") << QStringList{camt, mt940, csvCamt};
    QTest::newRow("MT940, CSV, camt, CSV-MT940") << QStringList{mt940, csvCamt, camt, csvMt940};
    // The first file names its account by the bare number 532013000, so the IBANs of the next two
    // have to be matched to that.
    QTest::newRow("CSV-MT940, camt, MT940") << QStringList{csvMt940, camt, mt940};
    // Files already taken come again and must add nothing.
    QTest::newRow("every file twice") << QStringList{camt, csvCamt, mt940, csvMt940, mt940, camt, csvCamt};
}

void TestBookingMatch::oneAccountEveryFormat()
{
    QFETCH(QStringList, files);
    Steuer steuer;
    steuer.setSteuerjahr(2025);  // the bookings' year
    Sks0001_ table(&steuer);
    for (int i = 0; i < files.size(); ++i) {
        KLT::BookingAccount account;
        QList<KLT::BoxItem> items;
        QVERIFY(readFixture(files.at(i), account, items));
        QCOMPARE(items.size(), 6);
        // first counts the bookings handed over and second those added to the table; added marks
        // the added ones one by one.
        int first = 0, second = 0, third = 0;
        std::vector<bool> added;
        const KLT::ImportBoxItemError e = table.setBookingsFromCSV(account, items, first, second, third, &added);
        // A later file may fill in a gap or bring nothing new, so both results are accepted here
        // and the counts below decide.
        QVERIFY(e == KLT::ImportBoxItemNoError || e == KLT::ImportBoxItemNothingChanged);
        QCOMPARE(first, 6);
        QCOMPARE(second, i == 0 ? 6 : 0);
        QCOMPARE(int(std::count(added.begin(), added.end(), true)), second);
        QCOMPARE(table.count(), 6);
    }
    // Sums per day as the bank booked them: the two card payments stay two.
    qint64 total = 0;
    int cards = 0;
    for (const KLT::BoxItem& b : table.bookings()) {
        total += b.getAmount().cents();
        cards += b.getPerson() == QLatin1String("Baeckerei Korn") ? 1 : 0;
    }
    // That is 235410. The 420 stands twice because two equal card payments are two bookings;
    // merging them would give 235830.
    QCOMPARE(total, qint64(250000 - 1250 - 420 - 420 - 8500 - 4000));
    QCOMPARE(cards, 2);
    // What one file lacked another completed: the salary's payer (MT940 has
    // none), the donation's counterpart (camt has none).
    for (const KLT::BoxItem& b : table.bookings()) {
        QVERIFY2(!b.getPerson().isEmpty(), qPrintable(b.getPurpose().join(' ')));
        if (b.getAmount().cents() == 250000)
            QCOMPARE(b.getPerson(), QStringLiteral("Arbeitgeber GmbH"));
    }
}

void TestBookingMatch::bankLayouts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("unused");   // one of the columns told as not read
    // The account expected is what the file names: an IBAN, the bare number in the CSV-MT940
    // layout, and nothing in the last row.
    QTest::newRow("savings bank CSV-CAMT") << "einkonto.csv-camt.csv" << "DE89370400440532013000" << 6 << "Mandatsreferenz";
    QTest::newRow("savings bank CSV-MT940") << "einkonto.csv-mt940.csv" << "532013000" << 6 << "Waehrung";
    QTest::newRow("cooperative bank") << "layout-genossenschaft.csv" << "DE89370400440532013000" << 2
                                      << "Saldo nach Buchung";
    QTest::newRow("direct bank, account above the table") << "layout-direktbank1.csv" << "DE89370400440532013000" << 2
                                                          << "Saldo";
    QTest::newRow("direct bank, payer and payee columns") << "layout-direktbank2.csv" << "DE89370400440532013000" << 2
                                                          << "Umsatztyp";
    QTest::newRow("direct bank, names in the booking text") << "layout-direktbank3.csv" << "" << 2 << "Vorgang";
}

void TestBookingMatch::bankLayouts()
{
    QFETCH(QString, file);
    QFETCH(QString, account);
    QFETCH(int, count);
    QFETCH(QString, unused);
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(fixture(file));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.account.getID(), account);
    QCOMPARE(r.bookings.size(), count);
    // One known name is looked for among the columns the reader reports as unused; the list may
    // hold others.
    QVERIFY2(r.unusedColumns.contains(unused), qPrintable(r.unusedColumns.join('|')));
    // Every layout gives the counterpart, the purpose and the amount with its sign.
    const QList<KLT::BoxItem> items = r.boxItems();
    // The checks below stand inside conditions, so without these flags a file lacking either
    // booking would pass unchecked.
    bool salary = false, book = false;
    for (const KLT::BoxItem& b : items) {
        if (b.getAmount().cents() == 250000) {
            salary = true;
            QCOMPARE(b.getPerson(), QStringLiteral("Arbeitgeber GmbH"));
            QCOMPARE(b.getPurpose(), QStringList{QStringLiteral("Gehalt Maerz")});
            QCOMPARE(b.getDate(), QDate(2025, 3, 28));
        }
        if (b.getAmount().cents() == -1250) {
            book = true;
            QCOMPARE(b.getPerson(), QStringLiteral("Buchhandlung Meier"));
            QCOMPARE(b.getPurpose(), QStringList{QStringLiteral("Fachbuch Steuerrecht")});
            // The counterpart's IBAN is asked of all layouts but these two.
            if (file != QLatin1String("layout-direktbank1.csv") && file != QLatin1String("layout-direktbank3.csv"))
                QCOMPARE(b.getIBAN(), QStringLiteral("DE02120300000000202051"));
        }
    }
    QVERIFY(salary && book);
}

void TestBookingMatch::badStatementToldAsWhatItIs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fragment");
    QByteArray camt = fixture(QStringLiteral("einkonto.camt053.xml"));
    // replace() changes nothing if it does not find the text. The statement would then be read
    // without an error and the test fail at !r.ok(), so a change in the fixture shows up there.
    camt.replace("<Amt Ccy=\"EUR\">85.00</Amt>", "<Amt Ccy=\"EUR\">achtzig</Amt>");
    QByteArray mt940 = fixture(QStringLiteral("einkonto.mt940.sta"));
    // In a :61: line the letter before the amount marks debit or credit; X is neither.
    mt940.replace(":61:2503100310D85,00", ":61:2503100310X85,00");
    QTest::newRow("camt with a bad amount") << camt << "Betrag";
    // The first 900 bytes end in the middle of the document, so the XML is not closed.
    QTest::newRow("camt cut off") << fixture(QStringLiteral("einkonto.camt053.xml")).left(900) << "XML";
    QTest::newRow("MT940 with a bad turnover") << mt940 << "Umsatz";
    QTest::newRow("neither") << QByteArray("Kontoauszug März\nnichts weiter\n") << "weder";
}

void TestBookingMatch::badStatementToldAsWhatItIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fragment);
    const KLT::StatementResult r = KLT::BankStatementReader::readStatement(bytes);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(fragment), qPrintable(r.error));
    QVERIFY2(!r.error.contains(QStringLiteral("keine QIF-Datei")), qPrintable(r.error));
    // The same has to hold when the bytes go in through read(), the entry that readFixture() uses
    // for statements.
    QVERIFY2(!KLT::BankStatementReader::read(bytes).error.contains(QStringLiteral("keine QIF-Datei")),
             qPrintable(KLT::BankStatementReader::read(bytes).error));
}

// Each category lands on the line the law puts it on; of a craftsman's or
// household service's invoice the line takes the labour its purpose names
// (never more than was paid), the whole where it names none.
void TestBookingMatch::categoriesOnTheirLines_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("line");      // dialog\field; empty: the category feeds no line
    // In cents without a sign: a payment of -5832 counts as 5832 on its line.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("given");      // the labour share the user gives; -1: none asked
    QTest::newRow("liability") << "2020512" << "PRIVAT-HAFTPFLICHT 2024" << qint64(-5832)
                               << "Vs_[M]\\Vs0001_\\Haftpflichtversicherung" << qint64(5832) << qint64(-1);
    QTest::newRow("car liability alone") << "2021552" << "KFZ-HAFTPFLICHT M-AB 1234" << qint64(-31000)
                                         << "Vs_[M]\\Vs0001_\\Haftpflichtversicherung" << qint64(31000) << qint64(-1);
    QTest::newRow("accident") << "2020768" << "UNFALLVERSICHERUNG 2024" << qint64(-12000)
                              << "Vs_[M]\\Vs0001_\\Unfallversicherung" << qint64(12000) << qint64(-1);
    QTest::newRow("term life") << "2021280" << "RISIKOLEBENSVERSICHERUNG 08/2024" << qint64(-2490)
                               << "Vs_[M]\\Vs0001_\\Lebensversicherung" << qint64(2490) << qint64(-1);
    QTest::newRow("disability") << "2021024" << "BERUFSUNFAEHIGKEITSVERSICHERUNG" << qint64(-8640)
                                << "So_[M]\\So0001_\\WeitereVersicherungen" << qint64(8640) << qint64(-1);
    QTest::newRow("union fee") << "2100512" << "MITGLIEDSBEITRAG VER.DI 08/2024" << qint64(-2650)
                               << "Wk_[M]\\Wk0001_\\Berufsverbaende" << qint64(2650) << qint64(-1);
    // A car insurance with hull cover counts with the liability share it
    // names; without one it lands on no line.
    QTest::newRow("car with hull cover, no share named: no line") << "2021536" << "KFZ-VERSICHERUNG VOLLKASKO"
                                                                  << qint64(-61200) << "" << qint64(0) << qint64(-1);
    // 298,20 and 114,60 make up the 412,80 paid; only the liability part, 29820, reaches the line.
    QTest::newRow("car with hull cover, liability share named")
        << "2021536" << "KFZ-VERSICHERUNG KFZ-HAFTPFLICHT 298,20 TEILKASKO 114,60" << qint64(-41280)
        << "Vs_[M]\\Vs0001_\\Haftpflichtversicherung" << qint64(29820) << qint64(-1);
    QTest::newRow("craftsman, labour named") << "2070256" << "FENSTERREPARATUR ARBEITSKOSTEN 240,00" << qint64(-41000)
                                             << "Hh_[M]\\Hh0001_\\Handwerkerleistungen" << qint64(24000) << qint64(-1);
    // Of an invoice whose purpose names no labour, the share the user gives
    // counts, never the whole invoice.
    QTest::newRow("craftsman, labour not named") << "2070256" << "RECHNUNG 2024-331 FENSTERREPARATUR" << qint64(-41000)
                                                 << "Hh_[M]\\Hh0001_\\Handwerkerleistungen" << qint64(18000) << qint64(18000);
    // The number is read with its thousands dot, 118050, and not as 1,18 or 180,50.
    QTest::newRow("household service, share with thousands") << "2071280" << "RECHNUNG 7/2024 LOHNANTEIL: 1.180,50 EUR"
                                                             << qint64(-150000)
                                                             << "Hh_[M]\\Hh0001_\\HaushaltsnaheDienste" << qint64(118050) << qint64(-1);
    // 900,00 is more than the 410,00 paid, so the total stops at 41000.
    QTest::newRow("labour named above the sum paid") << "2070256" << "ARBEITSKOSTEN 900,00" << qint64(-41000)
                                                     << "Hh_[M]\\Hh0001_\\Handwerkerleistungen" << qint64(41000) << qint64(-1);
}

void TestBookingMatch::categoriesOnTheirLines()
{
    QFETCH(QString, category);
    QFETCH(QString, purpose);
    QFETCH(qint64, cents);
    QFETCH(QString, line);
    QFETCH(qint64, total);
    QFETCH(qint64, given);
    Steuer steuer;
    steuer.setSteuerjahr(2024);  // the bookings' year
    Sks0001_ table(&steuer);
    // This booking is alone in the table, so the counts below can only be 0 or 1.
    KLT::BoxItem b = booking(QStringLiteral("DE89370400440532013000"), QDate(2024, 8, 1), cents, QStringLiteral("Firma"),
                             purpose);
    b.setCategory(category);
    int first = 0, second = 0, third = 0;
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE89370400440532013000")), {b}, first, second,
                                      third),
             KLT::ImportBoxItemNoError);
    const QVector<KLT::BookingPathFragments> lines = Sks0001_::getDatapathFragmentListForTaxCategory(category);
    // Nothing may be offered or assigned in either of the two dialogs; the return leaves out the
    // checks that need a line.
    if (line.isEmpty()) {
        for (const QString& dialog : {"Vs_[M]\\Vs0001_", "So_[M]\\So0001_"}) {
            QVERIFY(table.fittingBookings(dialog).isEmpty());
            QCOMPARE(table.assignFittingBookings(dialog), 0);
        }
        return;
    }
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().dialog + QLatin1Char('\\') + lines.first().datapath, line);
    // Filled only for the case that gives a share; where the purpose names the labour, nothing is
    // asked.
    const QList<KLT::BoxItem> missing = table.labourShareMissing(lines.first().dialog);
    QCOMPARE(missing.size(), given >= 0 ? 1 : 0);
    if (given >= 0) {
        // Not taken while its labour share is unknown; a share above the sum paid is refused.
        QCOMPARE(table.assignFittingBookings(lines.first().dialog), 0);
        QCOMPARE(table.lineTotal(line), qint64(0));
        // One cent too much: for -41000 this asks for 41001.
        QVERIFY(!table.setLabourShare(missing.first().getID(), -cents + 1));
        // Now 18000 is taken, and the booking leaves the list of those waiting for a share, which
        // lets the assignment below go through.
        QVERIFY(table.setLabourShare(missing.first().getID(), given));
        QCOMPARE(table.labourShare(missing.first().getID()), given);
        QVERIFY(table.labourShareMissing(lines.first().dialog).isEmpty());
    }
    QCOMPARE(table.assignFittingBookings(lines.first().dialog), 1);
    QCOMPARE(table.lineTotal(line), total);
    // The total also has to arrive in the form's own field, not just in the table's sum.
    const DatenBase* form = steuer.findDB(lines.first().dialog);
    QVERIFY(form);
    QCOMPARE(form->getVar(lines.first().datapath)->value().toEuro().cents(), total);
}

// An online booking names its account by the service's id; the case's list
// of online accounts gives that account's IBAN, so the bank's file of the
// same account adds none of the bookings the service brought.
void TestBookingMatch::onlineBookingKnownByItsAccountsIban()
{
    Steuer steuer;
    steuer.setSteuerjahr(2025);  // the bookings' year
    Sks0001_ table(&steuer);
    // Has to come before the file is imported: the globalId is what the online booking carries as
    // its account, and this entry ties it to the IBAN the file uses.
    QCOMPARE(table.setVisibleBookingAccounts(
                 KLT::UserGlobalId(), QString(),
                 QStringLiteral(R"([{"pk":{"globalId":"99912345-giro","bookingSource":"ZELVANTO"},"name":"Giro",)"
                                R"("iban":"DE89370400440532013000"}])"),
                 false),
             KLT::ImportBoxItemNoError);
    KLT::BoxItem online = booking(QStringLiteral("99912345-giro"), QDate(2025, 3, 15), -4000, QString(),
                                  QStringLiteral("Spende Tierheim"));
    int first = 0, second = 0, third = 0;
    QCOMPARE(table.setBookings({online}, QStringLiteral("ZELVANTO"), first, second, third), KLT::ImportBoxItemNoError);
    KLT::BookingAccount account;
    QList<KLT::BoxItem> items;
    QVERIFY(readFixture(QStringLiteral("einkonto.camt053.xml"), account, items));
    QCOMPARE(table.setBookingsFromCSV(account, items, first, second, third), KLT::ImportBoxItemNoError);
    // The file has six bookings. The donation is already there from the service, so five are
    // added.
    QCOMPARE(second, 5);
    // Of another account the same booking is a booking of its own.
    KLT::BoxItem other = items.at(4);
    // Makes sure that the fifth booking of the file is the donation before the next step relies on
    // it.
    QCOMPARE(other.getAmount().cents(), qint64(-4000));
    QCOMPARE(table.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE12500105170648489890")), {other}, first,
                                      second, third),
             KLT::ImportBoxItemNoError);
    QCOMPARE(second, 1);
}

QUON_TEST(TestBookingMatch)
#include "tst_bookingmatch.moc"
