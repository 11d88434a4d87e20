// The cash book's own functions on a cash book with bookings: turnovers
// booked by the categorisation's suggestion, the bookings' CSV and the whole
// cash book written and read back, the year closing refused while turnovers
// are open, the carry-forward balances in the balances, the VAT sums of a
// period and the form functions' parser.
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The chart decides what an account number means: 1200 is the bank in SKR03, while in SKR04 the
// bank is 1800. Year and chart are therefore set before a test books anything, and a test on SKR04
// has to use that chart's numbers.
KontoGlobal* freshBook(const QString& chart = QStringLiteral("SKR03"), int year = 2018)
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    // With no cash book the null is passed on to the caller instead of being used here.
    if (book) {
        book->setSteuerjahr(year);
        book->setKontenplanName(chart);
    }
    return book;
}

// The sign of the amount tells money in from money out. An empty category means the import named
// none, which leaves the choice of account to the suggestion function or, failing that, to the
// sign.
STBStruct turnover(const QDate& day, qint64 cents, const QString& who, const QString& category = QString())
{
    STBStruct t;
    t.konto = QStringLiteral("DE02120300000000202051");
    t.datum = day;
    t.betrag = EuroType::fromCents(cents);
    t.gegenpartei = who;
    t.verwendungszweck = QStringLiteral("Rechnung ") + who;
    t.kategorie = category;
    t.importart = 2;
    return t;
}

// The amount is signed as seen from the money side: +119000 on 8400 against 1200 raises the bank
// by 1,190.00, and -5950 on 4930 against 1000 lowers the cash by 59.50. If the first account is a
// money account too, it moves the other way, so +10000 on 1000 against 1200 takes 100.00 from cash
// to bank.
KontoBuchung booking(const QDate& day, qint64 cents, const QString& konto, const QString& gegen = QStringLiteral("1200"))
{
    KontoBuchung b;
    b.datum = day;
    b.betrag = EuroType::fromCents(cents);
    b.konto = konto;
    b.gegenkonto = gegen;
    b.text = QStringLiteral("Buchung ") + konto;
    // The receipt number is built from the amount without its sign, so -2380 gives "B-2380". Two
    // bookings of the same size would share one.
    b.beleg = QStringLiteral("B-") + QString::number(qAbs(cents));
    return b;
}

// The engine's stand-in: the category each turnover's counterparty names.
QStringList byCounterparty(const QList<STBStruct>& rows)
{
    // The answer holds one entry per row, in the order of the rows. A counterparty it doesn't
    // know, such as "Kiosk", gets an empty string and must not be left out, or the later entries
    // would slip onto the wrong turnovers.
    QStringList out;
    for (const STBStruct& r : rows)
        out << (r.gegenpartei == QLatin1String("Stadtwerke")   ? QStringLiteral("2010512")
                : r.gegenpartei == QLatin1String("Vermieter")  ? QStringLiteral("2010256")
                : r.gegenpartei == QLatin1String("Telekom")    ? QStringLiteral("2101280")
                : r.gegenpartei == QLatin1String("Apotheke")   ? QStringLiteral("2090512")
                : r.gegenpartei == QLatin1String("Automat")    ? QStringLiteral("2080256")
                                                               : QString());
    return out;
}

} // namespace

class TestKontoKasse : public QObject
{
    Q_OBJECT
private slots:
    // The clock is fixed before each test so that results which depend on today, such as what is
    // due, are the same on whatever day the tests run. dueData moves it to a day of its own.
    void init() { DateHelper::setToday(QDate(2018, 12, 15)); }
    void cleanup()
    {
        // The suggestion function is set on the class and not on one book, so it would outlive the
        // case. Left in place, it would choose accounts in tests that expect the sign to decide.
        KontoGlobal::setKategorieVorschlag(nullptr);
        DateHelper::resetClock();
        kx_deleteAllSteuerPtr();
    }

    // Each open turnover becomes one booking against the bank, on the account
    // of the import's category, else of the engine's, else by its sign.
    void turnoversBookedBySuggestion_data()
    {
        QTest::addColumn<QString>("chart");
        // The accounts stand in the order of the turnovers in the test below. The fifth one also
        // serves as that turnover's own category, so a change of order here has to be made there
        // as well.
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<QString>("bank");
        // Both charts get the same eight turnovers and differ just in the numbers. 1800 occurs in
        // both with different meanings, private withdrawal in SKR03 and bank in SKR04, so a mix-up
        // of the charts shows.
        QTest::newRow("SKR03") << QStringLiteral("SKR03")
                               << QStringList{"8400", "4240", "4210", "4900", "4930", "4920", "1800", "1000"}
                               << QStringLiteral("1200");
        QTest::newRow("SKR04") << QStringLiteral("SKR04")
                               << QStringList{"4400", "6325", "6310", "6300", "6815", "6805", "2100", "1600"}
                               << QStringLiteral("1800");
    }
    void turnoversBookedBySuggestion()
    {
        QFETCH(QString, chart);
        QFETCH(QStringList, accounts);
        QFETCH(QString, bank);
        KontoGlobal* book = freshBook(chart);
        QVERIFY(book);
        // It is registered before the turnovers are imported and booked, so it is in place
        // whichever step asks for it.
        KontoGlobal::setKategorieVorschlag(&byCounterparty);
        // The customer and the kiosk have no category from either source, so the sign decides:
        // 1,190.00 in goes to revenue, 19.90 out to other expenses. The fifth row is from
        // Stadtwerke, for which the function would suggest another account; it lands on the
        // import's account instead.
        QList<STBStruct> rows{turnover(QDate(2018, 3, 1), 119000, QStringLiteral("Kunde AG")),
                              turnover(QDate(2018, 3, 2), -8900, QStringLiteral("Stadtwerke")),
                              turnover(QDate(2018, 3, 3), -50000, QStringLiteral("Vermieter")),
                              turnover(QDate(2018, 3, 4), -1990, QStringLiteral("Kiosk")),
                              // The import's own category, an account of the chart, comes first.
                              turnover(QDate(2018, 3, 5), -2380, QStringLiteral("Stadtwerke"), accounts.at(4)),
                              turnover(QDate(2018, 3, 6), -3995, QStringLiteral("Telekom")),
                              // Private spending is a private withdrawal, cash from the machine goes to the cash account.
                              turnover(QDate(2018, 3, 7), -1745, QStringLiteral("Apotheke")),
                              turnover(QDate(2018, 3, 8), -20000, QStringLiteral("Automat"))};
        QCOMPARE(book->updateUmsatz(1, &rows), 9ul);
        QCOMPARE(book->countOffeneUmsaetze(), 8);
        QCOMPARE(book->verbucheOffeneUmsaetze(), 8);
        QCOMPARE(book->countOffeneUmsaetze(), 0);
        const QList<KontoBuchung> all = book->buchungen();
        QCOMPARE(all.size(), 8);
        // The bookings come back in the order of the turnovers. Each one points to its turnover by
        // key, and since the import started at 1, the row at index i has the key i + 1.
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(all.at(i).konto, accounts.at(i));
            QCOMPARE(all.at(i).gegenkonto, bank);
            QCOMPARE(all.at(i).betrag.cents(), rows.at(i).betrag.cents());
            QCOMPARE(all.at(i).umsatz, qulonglong(i + 1));
        }
        // The journal holds every booked turnover.
        QCOMPARE(book->verifyBuchungen(QString(), QStringLiteral("eurVerbucht")), 0);
        // Nothing waits any more: a second run books nothing.
        QCOMPARE(book->verbucheOffeneUmsaetze(), 0);
        QCOMPARE(book->buchungen().size(), 8);
    }

    // A business's spending lands on the chart's account of its kind: in a
    // cash-basis case the account is the business's, so a tax adviser's fee
    // is a legal and advisory cost of the income-surplus statement, an
    // insurance an insurance of the business, health a private withdrawal.
    void accountOfEachCategory_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("category");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("account");
        // One entry holds the expected account in both charts, so a new category is added in one
        // place and tested twice. The last two entries have no category, and there the amount's
        // sign alone picks the account: -1990 gives other expenses, 119000 gives revenue.
        const struct {
            const char* category;
            qint64 cents;
            const char* skr03;
            const char* skr04;
            const char* what;
        } rows[] = {
            {"2101536", -29750, "4950", "6825", "tax adviser"},
            {"2101280", -3995, "4920", "6805", "telephone"},
            {"2101024", -5900, "4940", "6820", "professional book"},
            {"2100256", -6490, "4930", "6815", "office supplies"},
            {"2020000", -64000, "4360", "6400", "business liability insurance"},
            {"2090512", -1745, "1800", "2100", "pharmacy: private"},
            {"2080000", -20000, "1000", "1600", "cash withdrawal"},
            {"", -1990, "4900", "6300", "open: other expenses"},
            {"", 119000, "8400", "4400", "money in"},
        };
        // The nine entries become eighteen data rows. The chart is part of the row's name, which
        // keeps the names distinct and tells in a failure which chart is wrong.
        for (const auto& r : rows) {
            QTest::newRow(qPrintable(QStringLiteral("SKR03 %1").arg(QLatin1String(r.what))))
                << QStringLiteral("SKR03") << QString::fromLatin1(r.category) << r.cents << QString::fromLatin1(r.skr03);
            QTest::newRow(qPrintable(QStringLiteral("SKR04 %1").arg(QLatin1String(r.what))))
                << QStringLiteral("SKR04") << QString::fromLatin1(r.category) << r.cents << QString::fromLatin1(r.skr04);
        }
    }
    void accountOfEachCategory()
    {
        QFETCH(QString, chart);
        QFETCH(QString, category);
        QFETCH(qint64, cents);
        QFETCH(QString, account);
        KontoGlobal* book = freshBook(chart);
        QVERIFY(book);
        // The mapping is asked directly, with no turnover or booking in between, so a failure here
        // lies in the mapping itself.
        QCOMPARE(book->kontoFuerKategorie(category, EuroType::fromCents(cents)), account);
        // The account must also have a name in the chosen chart. This catches a mapping to a
        // number that the chart doesn't have.
        QVERIFY2(!book->kontoBezeichnung(account).isEmpty(), qPrintable(account));
    }

    // Booking the open turnovers is all or nothing. Turnover A of 1 February falls in the period
    // locked up to 31 March, so the run answers -1, names that day, and leaves B of 1 May waiting
    // too although its period is open.
    void turnoverInTheLockedPeriodBooksNothing()
    {
        KontoGlobal* book = freshBook();
        QList<STBStruct> rows{turnover(QDate(2018, 2, 1), -1000, QStringLiteral("A")),
                              turnover(QDate(2018, 5, 1), -2000, QStringLiteral("B"))};
        QCOMPARE(book->updateUmsatz(1, &rows), 3ul);
        QVERIFY(book->setFestgeschriebenBis(zDate(31, 3, 2018)));
        QCOMPARE(book->verbucheOffeneUmsaetze(), -1);
        QVERIFY2(book->lastError().contains(QStringLiteral("01.02.2018")), qPrintable(book->lastError()));
        QCOMPARE(book->buchungen().size(), 0);
        QCOMPARE(book->countOffeneUmsaetze(), 2);
        // A single turnover of the open period books.
        QVERIFY(book->umsatzVerbuchen(2, QStringLiteral("4930"), QStringLiteral("1200"), QStringLiteral("B")) > 0);
        // A turnover can be booked once. The second call with the same key answers -1 and adds no
        // booking, so just A is still open afterwards.
        QCOMPARE(book->umsatzVerbuchen(2, QStringLiteral("4930"), QStringLiteral("1200"), QStringLiteral("B")), -1);
        QCOMPARE(book->countOffeneUmsaetze(), 1);
    }

    // The bookings' CSV read back: every field, a second import adds none, a
    // damaged row adds nothing at all.
    void bookingsCsvReadBack()
    {
        QTemporaryDir dir;
        KontoGlobal* book = freshBook();
        KontoBuchung income = booking(QDate(2018, 4, 2), 119000, QStringLiteral("8400"));
        // The text contains the CSV's own separator and quote. It comes back whole only if the
        // writer quotes the field and doubles the inner quotes, and the reader undoes both.
        income.text = QStringLiteral("Honorar \"März\"; Teil 1");
        QVERIFY(book->addBuchung(income) > 0);
        KontoBuchung office = booking(QDate(2018, 4, 3), -2380, QStringLiteral("4930"), QStringLiteral("1000"));
        // This booking differs from the first in its tax key, its contra account and its sign, so
        // a reader that fell back on default values would be noticed.
        office.steuerschluessel = 4;
        QVERIFY(book->addBuchung(office) > 0);
        const QString file = dir.filePath(QStringLiteral("buchungen.csv"));
        QCOMPARE(book->exportKassenbuchungen(file), 2);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is split at the line feed alone. A carriage return would stay at the end of
        // each line and fail the comparisons below, so they also hold the line ending fixed.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0),
                 QStringLiteral("Buchungsnummer;Datum;Betrag;Konto;Gegenkonto;Steuerschluessel;Beleg;Buchungstext"));
        // Amounts have a decimal comma and no thousands separator, so 119000 cents is written as
        // 1190,00. The receipt and the text are quoted, the other fields are not.
        QCOMPARE(lines.value(1), QStringLiteral("1;02.04.2018;1190,00;8400;1200;0;\"B-119000\";\"Honorar \"\"März\"\"; Teil 1\""));
        QCOMPARE(lines.value(2), QStringLiteral("2;03.04.2018;-23,80;4930;1000;4;\"B-2380\";\"Buchung 4930\""));
        QCOMPARE(lines.value(3), QString());
        // A header, two bookings and the empty piece after the last line feed make four, so the
        // file ends with one line break and no blank line.
        QCOMPARE(lines.size(), 4);

        KontoGlobal* other = freshBook();
        QCOMPARE(other->importKassenbuchungen(file), 2);
        const QList<KontoBuchung> back = other->buchungen();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).text, income.text);
        QCOMPARE(back.at(0).betrag.cents(), 119000);
        QCOMPARE(back.at(1).gegenkonto, QStringLiteral("1000"));
        QCOMPARE(back.at(1).steuerschluessel, 4);
        QCOMPARE(back.at(1).beleg, QStringLiteral("B-2380"));
        // The second import recognises both bookings as present. It answers 0, which is a success
        // with nothing to add and differs from the -1 of a failed import.
        QCOMPARE(other->importKassenbuchungen(file), 0);
        QCOMPARE(other->buchungen().size(), 2);

        QFile damaged(dir.filePath(QStringLiteral("kaputt.csv")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(lines.value(0).toUtf8() + "\n3;05.04.2018;10,00;8400;1200;0;\"\";\"gut\"\n"
                                                "4;31.02.2018;10,00;8400;1200;0;\"\";\"kein Tag\"\n");
        // Closing writes out the buffered bytes. Without it the import could read an incomplete
        // file.
        damaged.close();
        QCOMPARE(other->importKassenbuchungen(damaged.fileName()), -1);
        QVERIFY2(other->lastError().contains(QStringLiteral("Zeile 3")), qPrintable(other->lastError()));
        QCOMPARE(other->buchungen().size(), 2);
    }

    // The whole cash book as a file: read back into another case, refused
    // for another year and for what is no cash book.
    void cashBookFileReadBack()
    {
        QTemporaryDir dir;
        KontoGlobal* book = freshBook();
        QVERIFY(book->addBuchung(booking(QDate(2018, 6, 1), 50000, QStringLiteral("8400"))) > 0);
        // The carry-forward is set so that the file has to bring more than bookings. After the
        // import the bank shows 1,000.00 + 500.00 = 1,500.00, which needs both.
        QVERIFY(book->setSaldovortrag(QStringLiteral("1200"), EuroType::fromCents(100000)));
        const QString file = dir.filePath(QStringLiteral("kasse.sqlite"));
        QVERIFY(book->exportKasse(file));

        KontoGlobal* other = freshBook();
        // The receiving book has a booking of its own. Reading a cash book file replaces the
        // contents and doesn't merge them, so this one is gone afterwards and a single booking of
        // 500.00 remains.
        QVERIFY(other->addBuchung(booking(QDate(2018, 7, 1), -100, QStringLiteral("4930"))) > 0);
        QVERIFY2(other->importKasse(file), qPrintable(other->lastError()));
        QCOMPARE(other->buchungen().size(), 1);
        QCOMPARE(other->buchungen().at(0).betrag.cents(), 50000);
        QCOMPARE(other->kontoSaldo(QStringLiteral("1200")).cents(), 150000);

        // The book is for 2019 and the file for 2018, so it is refused and the message names the
        // file's year. The booking made beforehand shows that a refused import leaves the book's
        // contents in place.
        KontoGlobal* later = freshBook(QStringLiteral("SKR03"), 2019);
        QVERIFY(later->addBuchung(booking(QDate(2019, 1, 2), -100, QStringLiteral("4930"))) > 0);
        QVERIFY(!later->importKasse(file));
        QVERIFY2(later->lastError().contains(QStringLiteral("2018")), qPrintable(later->lastError()));
        QCOMPARE(later->buchungen().size(), 1);
        QFile text(dir.filePath(QStringLiteral("text.sqlite")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("kein Kassenbuch");
        text.close();
        QVERIFY(!later->importKasse(text.fileName()));
        QCOMPARE(later->buchungen().size(), 1);
    }

    // The year closing waits for the open turnovers, locks the year and
    // notes the closing balances; the release keeps the lock date.
    void closingRefusedWhileTurnoversOpen()
    {
        KontoGlobal* book = freshBook();
        QVERIFY(book->setSaldovortrag(QStringLiteral("1200"), EuroType::fromCents(250000)));
        QVERIFY(book->setSaldovortrag(QStringLiteral("1000"), EuroType::fromCents(30000)));
        QVERIFY(book->addBuchung(booking(QDate(2018, 2, 1), 119000, QStringLiteral("8400"))) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2018, 2, 2), -5950, QStringLiteral("4930"), QStringLiteral("1000"))) > 0);
        // Cash to bank: both money accounts change, the total does not.
        QVERIFY(book->addBuchung(booking(QDate(2018, 2, 3), 10000, QStringLiteral("1000"), QStringLiteral("1200"))) > 0);
        // This one open turnover is what holds up the closing. It has no category and no
        // suggestion function is set, so it is later booked as an expense against the bank, the
        // 40.00 in the sum below.
        QList<STBStruct> rows{turnover(QDate(2018, 3, 1), -4000, QStringLiteral("Kiosk"))};
        QCOMPARE(book->updateUmsatz(1, &rows), 2ul);

        QVERIFY(!book->kassenabschluss());
        QCOMPARE(book->lastError(), QStringLiteral("Ein Umsatz wartet noch auf seine Verbuchung"));
        QVERIFY(!book->isJahresabschluss());
        // A refused closing must leave no trace: the year isn't marked as closed and no lock date
        // is set, so bookings stay possible.
        QVERIFY(!book->getFestgeschriebenBis().isValid());

        QCOMPARE(book->verbucheOffeneUmsaetze(), 1);
        // Bank: 2,500.00 + 1,190.00 + 100.00 - 40.00; cash: 300.00 - 59.50 - 100.00.
        QCOMPARE(book->kontoSaldo(QStringLiteral("1200")).cents(), 250000 + 119000 + 10000 - 4000);
        QCOMPARE(book->kontoSaldo(QStringLiteral("1000")).cents(), 30000 - 5950 - 10000);
        // The revenue account has no carry-forward and shows just what was booked on it in the
        // year.
        QCOMPARE(book->kontoSaldo(QStringLiteral("8400")).cents(), 119000);
        QVERIFY(book->kassenabschluss());
        QVERIFY(book->isJahresabschluss());
        // Closing moves the lock date to the last day of the book's tax year, here 31 December
        // 2018, and not to today, which init fixed at 15 December.
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), QDate(2018, 12, 31));
        const QMap<QString, EuroType> closing = book->schlusssalden();
        // The noted closing balances equal the balances just before: 3,750.00 for the bank and
        // 300.00 - 59.50 - 100.00 = 140.50 for the cash.
        QCOMPARE(closing.value(QStringLiteral("1200")).cents(), 375000);
        QCOMPARE(closing.value(QStringLiteral("1000")).cents(), 14050);
        // A closed year takes no new carry-forward and no second closing.
        QVERIFY(!book->setSaldovortrag(QStringLiteral("1200"), EuroType::fromCents(1)));
        QVERIFY(!book->kassenabschluss());

        QVERIFY(book->kasseFreigeben());
        QVERIFY(!book->isJahresabschluss());
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), QDate(2018, 12, 31));
        // The first release has already opened the year again, so a second one finds nothing to
        // release and answers false.
        QVERIFY(!book->kasseFreigeben());
    }

    void carryForwardOnlyForMoneyAccounts()
    {
        KontoGlobal* book = freshBook(QStringLiteral("SKR04"));
        // In SKR04, 4400 is a revenue account, and it is refused a carry-forward. The bank takes
        // one, a negative one included: -5000 is an overdraft of 50.00 and appears in the balance
        // with its sign.
        QVERIFY(!book->setSaldovortrag(QStringLiteral("4400"), EuroType::fromCents(100)));
        QVERIFY(book->setSaldovortrag(QStringLiteral("1800"), EuroType::fromCents(-5000)));
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1800")).cents(), -5000);
        QCOMPARE(book->kontoSaldo(QStringLiteral("1800")).cents(), -5000);
    }

    // The VAT sums of a period, from the accounts' keys or the booking's own.
    void vatSumsOfAPeriod()
    {
        KontoGlobal* book = freshBook();
        // The bookings are gross. At 19 % the 1,190.00 holds 1,000.00 net, and the 107.00 on 8300
        // at 7 % holds 100.00 net.
        QVERIFY(book->addBuchung(booking(QDate(2018, 1, 10), 119000, QStringLiteral("8400"))) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2018, 2, 10), 10700, QStringLiteral("8300"))) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2018, 3, 10), -11900, QStringLiteral("4930"))) > 0);
        KontoBuchung own = booking(QDate(2018, 3, 11), -10700, QStringLiteral("4900"));
        // The booking's own key takes precedence over the account's. Of 107.00 gross, 7.00 is
        // input tax; at the account's 19 % the sum for 66 would come out higher.
        own.steuerschluessel = 4; // input tax at 7 % on an account that would take 19 %
        QVERIFY(book->addBuchung(own) > 0);
        // This April booking equals the one of January. If the period were ignored, the first
        // quarter would show 2,000.00 under 81 instead of 1,000.00.
        QVERIFY(book->addBuchung(booking(QDate(2018, 4, 10), 119000, QStringLiteral("8400"))) > 0);
        const QMap<int, EuroType> q1 = book->ustSummen(QDate(2018, 1, 1), QDate(2018, 3, 31));
        // 81 and 86 hold the net revenue at 19 % and 7 %, while 66 holds the tax itself. It is
        // positive although the expenses are booked as negative: 19.00 from 119.00 plus 7.00 from
        // 107.00.
        QCOMPARE(q1.value(81).cents(), 100000);
        QCOMPARE(q1.value(86).cents(), 10000);
        QCOMPARE(q1.value(66).cents(), 1900 + 700);
        QCOMPARE(book->ustSummen(QDate(2018, 4, 1), QDate(2018, 6, 30)).value(81).cents(), 100000);
        QCOMPARE(book->buchungen(QDate(2018, 3, 1), QDate(2018, 3, 31)).size(), 2);
        QCOMPARE(book->kontenSummen(QDate(2018, 1, 1), QDate(2018, 1, 31)).value(QStringLiteral("8400")).cents(), 119000);
        // The lines of Anlage EÜR: taxable revenue (4400), work equipment (5840), other expenses (5880).
        const QMap<int, EuroType> lines = book->eurZeilen(QDate(2018, 1, 1), QDate(2018, 3, 31));
        // These lines add up the gross amounts as booked, unlike the net sums above. Revenue at
        // both rates meets in one line, 1,190.00 + 107.00, and expenses keep their minus sign.
        QCOMPARE(lines.value(4400).cents(), 119000 + 10700);
        QCOMPARE(lines.value(5840).cents(), -11900);
        QCOMPARE(lines.value(5880).cents(), -10700);
        // The bank took part in each booking but gets no line, and accounts without a booking in
        // the period add none either.
        QCOMPARE(lines.size(), 3);
    }

    void parserAnswers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        // Type 1 marks a number, 2 a text and 0 no answer. The bank's balance is 1,190.00 - 59.50
        // = 1,130.50, written with a comma and no thousands separator.
        QTest::newRow("balance of the bank") << "SALDO:1200" << "1130,50" << 1;
        QTest::newRow("a number alone") << "1200" << "1130,50" << 1;
        // The key word is accepted in small letters as well.
        QTest::newRow("balance of an expense account") << "saldo:4930" << "-59,50" << 1;
        QTest::newRow("name") << "NAME:4930" << "Bürobedarf" << 2;
        // The profit is the revenue less the expense booked, the same 1,130.50 as the bank shows,
        // because both bookings run against the bank and it has no carry-forward.
        QTest::newRow("profit") << "GEWINN" << "1130,50" << 1;
        QTest::newRow("open turnovers") << "OFFENE_UMSAETZE" << "1" << 1;
        QTest::newRow("unknown key") << "WASANDERES" << "" << 0;
        QTest::newRow("name of no account") << "NAME:abc" << "" << 0;
    }
    void parserAnswers()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(int, type);
        KontoGlobal* book = freshBook();
        QVERIFY(book->addBuchung(booking(QDate(2018, 2, 1), 119000, QStringLiteral("8400"))) > 0);
        QVERIFY(book->addBuchung(booking(QDate(2018, 2, 2), -5950, QStringLiteral("4930"))) > 0);
        // This turnover is left unbooked on purpose. It gives OFFENE_UMSAETZE its answer of 1, and
        // its 40.00 must not appear in the balances or the profit.
        QList<STBStruct> rows{turnover(QDate(2018, 3, 1), -4000, QStringLiteral("Kiosk"))};
        QCOMPARE(book->updateUmsatz(1, &rows), 2ul);
        // Both results start with values that no data row expects. The parser therefore has to set
        // them for an unknown key too, where it must leave an empty text and type 0.
        QString answer = QStringLiteral("alt");
        int answerType = -1;
        book->kontParser(key, false, answer, answerType);
        QCOMPARE(answer, text);
        QCOMPARE(answerType, type);
    }

    // Due data: a regular booking due and not made; a reminder only when asked.
    void dueData()
    {
        // The day replaces the one set by init and comes before the book is made, so what is due
        // is measured against 15 March throughout.
        DateHelper::setToday(QDate(2018, 3, 15));
        KontoGlobal* book = freshBook();
        QVERIFY(!book->hasDueData(true));
        KontoVorlage reminder;
        reminder.bezeichnung = QStringLiteral("Umsatzsteuer-Voranmeldung");
        reminder.intervall = 1;
        reminder.beginn = QDate(2018, 1, 10);
        reminder.erinnerung = true;
        QVERIFY(book->addVorlage(reminder) > 0);
        QVERIFY(!book->hasDueData(false));
        QVERIFY(book->hasDueData(true));
        // With a monthly interval from 10 January, the dates up to 15 March are 10 January, 10
        // February and 10 March, which makes three. After that the reminder is no longer due.
        QCOMPARE(book->regelmaessigBuchen(1, 0), 3);
        QVERIFY(!book->hasDueData(true));
        KontoVorlage rent;
        rent.bezeichnung = QStringLiteral("Miete");
        rent.konto = QStringLiteral("4210");
        rent.gegenkonto = QStringLiteral("1200");
        rent.betrag = EuroType::fromCents(-50000);
        rent.intervall = 1;
        rent.beginn = QDate(2018, 1, 1);
        QVERIFY(book->addVorlage(rent) > 0);
        // The rent isn't a reminder, so it counts as due without being asked for specially.
        QVERIFY(book->hasDueData(false));
        // The rent is the second template and has the key 2. It was due on the first of January,
        // February and March, so three bookings of -500.00 bring the account to -1,500.00.
        QCOMPARE(book->regelmaessigBuchen(2, 0), 3);
        QVERIFY(!book->hasDueData(false));
        QCOMPARE(book->kontoSaldo(QStringLiteral("4210")).cents(), -150000);
    }

    // Locking is possible while a booking lies after the lock date.
    void lockingPossibleWithSomethingToLock()
    {
        KontoGlobal* book = freshBook();
        // An empty book has nothing to lock, so the answer is no even though no lock date has been
        // set yet.
        QVERIFY(!book->isFestschreibungMoeglich());
        QVERIFY(book->addBuchung(booking(QDate(2018, 5, 2), -100, QStringLiteral("4930"))) > 0);
        QVERIFY(book->isFestschreibungMoeglich());
        QVERIFY(book->setFestgeschriebenBis(zDate(31, 5, 2018)));
        // The booking of 2 May now lies within the period locked up to 31 May, and with no later
        // one there is nothing left to lock.
        QVERIFY(!book->isFestschreibungMoeglich());
    }

    // The VAT liability is the start wizard's answer in the master record.
    void vatLiabilityFromTheMasterRecord()
    {
        KontoGlobal* book = freshBook();
        // As long as the question hasn't been answered, the case counts as not liable to VAT.
        QVERIFY(!book->getUstPflicht());
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        DatenBase* record = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true);
        QVERIFY(record);
        // The answer is changed in the case's record and the book isn't told. It must read the
        // record anew at each question, since a remembered value would fail one of the two checks.
        record->getVar(QStringLiteral("UStPflicht"), QString(), true)->setValue(DatenTyp(1));
        QVERIFY(book->getUstPflicht());
        record->getVar(QStringLiteral("UStPflicht"), QString(), true)->setValue(DatenTyp(0));
        QVERIFY(!book->getUstPflicht());
    }
};

QUON_TEST(TestKontoKasse)
#include "tst_kontokasse.moc"
