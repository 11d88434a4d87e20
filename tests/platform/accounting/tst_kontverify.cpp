// The test mode's checks over a real SQLite cash book: the statement's
// profit against the bookings (a consistent statement passes, a changed
// booking amount or a statement not taken over names both profits), and the
// bookings' accounts with the booked turnovers against the journal (each
// inconsistent booking or turnover named once).
#include <platform/accounting/kontjournal.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QSqlQuery>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

KontoGlobal* freshBook(const QString& chart)
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    if (book) {
        book->setSteuerjahr(2018);
        book->setKontenplanName(chart);
    }
    return book;
}

// "2018-03-01|4930|1200|-5000": day, account, counter-account, cents.
int addBookings(KontoGlobal* book, const QStringList& rows)
{
    int added = 0;
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        KontoBuchung b;
        b.datum = QDate::fromString(f.value(0), Qt::ISODate);
        b.konto = f.value(1);
        b.gegenkonto = f.value(2);
        b.betrag = EuroType::fromCents(f.value(3).toLongLong());
        b.text = QStringLiteral("Buchung");
        if (book->addBuchung(b) > 0)
            ++added;
    }
    return added;
}

// "2018-05-02|-8990|Bürohaus|1": day, cents, counterpart, booked mark.
bool addTurnovers(KontoGlobal* book, const QStringList& rows)
{
    QSqlQuery q(*book->GetDBConnectKonto_Ptr());
    int key = 0;
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        q.prepare(QStringLiteral("INSERT INTO eurUmsatz (UmsatzID, Konto, Datum, Betrag, Gegenpartei, Verbucht) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(++key);
        q.addBindValue(f.value(4, QStringLiteral("DE44500105175407324931")));
        q.addBindValue(f.value(0));
        q.addBindValue(f.value(1).toLongLong());
        q.addBindValue(f.value(2));
        q.addBindValue(f.value(3).toInt());
        if (!q.exec())
            return false;
    }
    return true;
}

// "eur_Gewinn=29000"
void setForm(const QStringList& values)
{
    DatenBase* form = GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(QString::fromLatin1(EurGewinn::FormRecord), true);
    for (const QString& v : values) {
        const QStringList kv = v.split(QLatin1Char('='));
        form->getVar(kv.value(0), QString(), true)->setValue(DatenTyp(EuroType::fromCents(kv.value(1).toLongLong())));
    }
}

QStringList errorsOf(const char* check)
{
    return LogCapture::texts(LogLevel::Error).filter(QLatin1String(check));
}

const QStringList Skr03Year = {
    "2018-01-15|8400|1200|119000",  // revenue 19 %
    "2018-02-01|4210|1200|-80000",  // rent
    "2018-03-01|4930|1200|-10000",  // office supplies
    "2018-03-05|1800|1200|5000",    // private deposit: in no form
};
const QStringList Skr03Statement = {"eur_Betriebseinnahmen=119000", "eur_Betriebsausgaben=90000", "eur_Gewinn=29000"};

} // namespace

class TestKontVerify : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        DateHelper::setToday(QDate(2018, 12, 15));
        LogCapture::clear();
    }
    void cleanup()
    {
        DateHelper::resetClock();
        kx_deleteAllSteuerPtr();
    }

    void profitAgainstBookings_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<QStringList>("statement");
        QTest::addColumn<qint64>("changeTo");  // the rent's new amount; 0 unchanged
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("consistent statement") << "SKR03" << Skr03Year << Skr03Statement << qint64(0) << QStringList{};
        QTest::newRow("a changed booking amount")
            << "SKR03" << Skr03Year << Skr03Statement << qint64(-85000)
            << QStringList{"testCompGewinn: Gewinn laut Buchungen 240,00 €, laut Einnahmen-Überschuss-Rechnung 290,00 €"};
        QTest::newRow("statement not taken over")
            << "SKR03" << Skr03Year << QStringList{} << qint64(0)
            << QStringList{"testCompGewinn: Gewinn laut Buchungen 290,00 €, laut Einnahmen-Überschuss-Rechnung 0,00 €"};
        QTest::newRow("no bookings, no statement") << "SKR03" << QStringList{} << QStringList{} << qint64(0)
                                                   << QStringList{};
        QTest::newRow("a loss over a thousand euros")
            << "SKR03" << QStringList{"2018-04-01|4210|1200|-123456"} << QStringList{"eur_Gewinn=-120000"} << qint64(0)
            << QStringList{"testCompGewinn: Gewinn laut Buchungen -1.234,56 €, laut Einnahmen-Überschuss-Rechnung "
                           "-1.200,00 €"};
        QTest::newRow("statement whose profit is not its revenue less expenses")
            << "SKR03" << Skr03Year
            << QStringList{"eur_Betriebseinnahmen=120000", "eur_Betriebsausgaben=90000", "eur_Gewinn=29000"} << qint64(0)
            << QStringList{"testCompGewinn: in der Einnahmen-Überschuss-Rechnung ist der Gewinn 290,00 € nicht "
                           "Betriebseinnahmen 1.200,00 € abzüglich Betriebsausgaben 900,00 €"};
        QTest::newRow("SKR04 accounts")
            << "SKR04" << QStringList{"2018-01-15|4400|1800|119000", "2018-02-01|6815|1800|-10000"}
            << QStringList{"eur_Gewinn=109000"} << qint64(0) << QStringList{};
        QTest::newRow("SKR03 accounts read on a SKR04 cash book")
            << "SKR04" << QStringList{"2018-01-15|8400|1800|119000"} << QStringList{"eur_Gewinn=119000"} << qint64(0)
            << QStringList{"testCompGewinn: Gewinn laut Buchungen 0,00 €, laut Einnahmen-Überschuss-Rechnung 1.190,00 €"};
    }
    void profitAgainstBookings()
    {
        QFETCH(QString, chart);
        QFETCH(QStringList, bookings);
        QFETCH(QStringList, statement);
        QFETCH(qint64, changeTo);
        QFETCH(QStringList, errors);
        KontoGlobal* book = freshBook(chart);
        QVERIFY(book);
        QCOMPARE(addBookings(book, bookings), bookings.size());
        setForm(statement);
        if (changeTo != 0) {
            for (KontoBuchung b : book->buchungen())
                if (b.konto == QLatin1String("4210")) {
                    b.betrag = EuroType::fromCents(changeTo);
                    QVERIFY(book->changeBuchung(b.id, b) > 0);
                }
        }
        LogCapture::clear();
        Kont_* kont = GetKont_Ptr(ProjektIndex::activeIndex());
        QVERIFY(kont);
        QCOMPARE(kont->testCompGewinn(), errors.isEmpty());
        QCOMPARE(errorsOf("testCompGewinn"), errors);
    }

    // A locked booking deleted is reversed: the two net out of the profit.
    void reversalNetsOutOfTheProfit()
    {
        KontoGlobal* book = freshBook(QStringLiteral("SKR03"));
        QCOMPARE(addBookings(book, QStringList(Skr03Year) << QStringLiteral("2018-03-10|4930|1200|-7000")), 5);
        QVERIFY(book->setFestgeschriebenBis(zDate(QDate(2018, 3, 31))));
        QVERIFY(book->deleteBuchung(5));
        setForm(Skr03Statement);
        LogCapture::clear();
        QVERIFY(GetKont_Ptr(ProjektIndex::activeIndex())->testCompGewinn());
        QVERIFY(errorsOf("testCompGewinn").isEmpty());
        QVERIFY(errorsOf("verifyBuchungen").isEmpty());
        QCOMPARE(book->verifyBuchungen(QString(), QStringLiteral("eurVerbucht")), 0);
    }

    void bookingsAndTurnovers_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<QStringList>("turnovers");
        QTest::addColumn<QString>("konto");  // the account to check only; empty: all
        QTest::addColumn<QStringList>("errors");
        const QString sales = QStringLiteral("2018-01-15|8400|1200|119000");
        const QString rent = QStringLiteral("2018-02-01|4210|1200|-80000");
        QTest::newRow("consistent cash book")
            << "SKR03" << QStringList{sales, rent}
            << QStringList{"2018-01-15|119000|Kunde GmbH|1", "2018-02-01|-80000|Vermieter|1", "2018-02-03|-990|Offen|0"}
            << QString() << QStringList{};
        QTest::newRow("booking without an account")
            << "SKR03" << QStringList{sales, "2018-03-01||1200|-5000"} << QStringList{} << QString()
            << QStringList{"verifyBuchungen: Buchung 2 vom 01.03.2018 über -50,00 €: ohne Konto"};
        QTest::newRow("booking without a counter-account")
            << "SKR03" << QStringList{"2018-03-01|4930||-5000"} << QStringList{} << QString()
            << QStringList{"verifyBuchungen: Buchung 1 vom 01.03.2018 über -50,00 €: ohne Gegenkonto"};
        QTest::newRow("an account that is no number")
            << "SKR03" << QStringList{"2018-03-01|49x0|1200|-5000"} << QStringList{} << QString()
            << QStringList{"verifyBuchungen: Buchung 1 vom 01.03.2018 über -50,00 €: Konto \"49x0\" ist keine "
                           "Kontonummer"};
        QTest::newRow("counter-account no money account")
            << "SKR03" << QStringList{"2018-03-01|4930|8400|-5000"} << QStringList{} << QString()
            << QStringList{"verifyBuchungen: Buchung 1 vom 01.03.2018 über -50,00 €: Gegenkonto 8400 ist kein "
                           "Geldkonto (Kasse, Bank) des Kontenrahmens SKR03"};
        QTest::newRow("1800 is the bank in SKR04") << "SKR04" << QStringList{"2018-03-01|6815|1800|-5000"}
                                                   << QStringList{} << QString() << QStringList{};
        QTest::newRow("1800 is no bank in SKR03")
            << "SKR03" << QStringList{"2018-03-01|4930|1800|-5000"} << QStringList{} << QString()
            << QStringList{"verifyBuchungen: Buchung 1 vom 01.03.2018 über -50,00 €: Gegenkonto 1800 ist kein "
                           "Geldkonto (Kasse, Bank) des Kontenrahmens SKR03"};
        QTest::newRow("cash to bank on one account")
            << "SKR03" << QStringList{"2018-03-01|1200|1200|-5000"} << QStringList{} << QString()
            << QStringList{"verifyBuchungen: Buchung 1 vom 01.03.2018 über -50,00 €: Konto und Gegenkonto sind gleich "
                           "(1200)"};
        QTest::newRow("every fault of a booking in one line")
            << "SKR03" << QStringList{"2018-03-01|||-5000"} << QStringList{} << QString()
            << QStringList{"verifyBuchungen: Buchung 1 vom 01.03.2018 über -50,00 €: ohne Konto; ohne Gegenkonto"};
        QTest::newRow("booked turnover missing in the journal")
            << "SKR03" << QStringList{sales} << QStringList{"2018-01-15|119000|Kunde GmbH|1", "2018-05-02|-8990|Bürohaus|1"}
            << QString()
            << QStringList{"verifyBuchungen: Umsatz 2 vom 02.05.2018 über -89,90 € (Bürohaus) ist als verbucht markiert, "
                           "steht aber nicht im Journal eurVerbucht"};
        QTest::newRow("booked turnover of another amount")
            << "SKR03" << QStringList{rent} << QStringList{"2018-02-01|-85000|Vermieter|1"} << QString()
            << QStringList{"verifyBuchungen: Umsatz 1 vom 01.02.2018 über -850,00 € (Vermieter) ist als verbucht "
                           "markiert, steht aber nicht im Journal eurVerbucht"};
        QTest::newRow("two equal turnovers, one booking")
            << "SKR03" << QStringList{"2018-06-01|4930|1200|-1250"}
            << QStringList{"2018-06-01|-1250|Kiosk|1", "2018-06-01|-1250|Kiosk|1"} << QString()
            << QStringList{"verifyBuchungen: Umsatz 2 vom 01.06.2018 über -12,50 € (Kiosk) ist als verbucht markiert, "
                           "steht aber nicht im Journal eurVerbucht"};
        QTest::newRow("only the account asked for")
            << "SKR03" << QStringList{rent, "2018-03-01||1200|-5000"}
            << QStringList{"2018-05-02|-8990|Bürohaus|1|DE02120300000000202051"} << "4210" << QStringList{};
        QTest::newRow("the bank account's bookings and turnovers")
            << "SKR03" << QStringList{rent, "2018-03-01||1200|-5000"}
            << QStringList{"2018-05-02|-8990|Bürohaus|1|1200", "2018-05-03|-100|Andere Bank|1|DE02120300000000202051"}
            << "1200"
            << QStringList{"verifyBuchungen: Buchung 2 vom 01.03.2018 über -50,00 €: ohne Konto",
                           "verifyBuchungen: Umsatz 1 vom 02.05.2018 über -89,90 € (Bürohaus) ist als verbucht "
                           "markiert, steht aber nicht im Journal eurVerbucht"};
    }
    void bookingsAndTurnovers()
    {
        QFETCH(QString, chart);
        QFETCH(QStringList, bookings);
        QFETCH(QStringList, turnovers);
        QFETCH(QString, konto);
        QFETCH(QStringList, errors);
        KontoGlobal* book = freshBook(chart);
        QVERIFY(book);
        QCOMPARE(addBookings(book, bookings), bookings.size());
        QVERIFY(addTurnovers(book, turnovers));
        LogCapture::clear();
        QCOMPARE(book->verifyBuchungen(konto, QStringLiteral("eurVerbucht")), errors.size());
        QCOMPARE(errorsOf("verifyBuchungen"), errors);
        QVERIFY(!LogCapture::texts(LogLevel::Info).filter(QStringLiteral("verifyBuchungen: ")).isEmpty());
    }

    // A turnover whose booking was reversed is no longer booked; the
    // reversal and the reversed booking agree with each other.
    void reversedBookingNoLongerBooksItsTurnover()
    {
        KontoGlobal* book = freshBook(QStringLiteral("SKR03"));
        QCOMPARE(addBookings(book, {QStringLiteral("2018-02-01|4210|1200|-80000")}), 1);
        QVERIFY(addTurnovers(book, {QStringLiteral("2018-02-01|-80000|Vermieter|1")}));
        QVERIFY(book->setFestgeschriebenBis(zDate(QDate(2018, 3, 31))));
        QVERIFY(book->deleteBuchung(1));
        LogCapture::clear();
        QCOMPARE(book->verifyBuchungen(QString(), QStringLiteral("eurVerbucht")), 1);
        QCOMPARE(errorsOf("verifyBuchungen"),
                 QStringList{"verifyBuchungen: Umsatz 1 vom 01.02.2018 über -800,00 € (Vermieter) ist als verbucht "
                             "markiert, steht aber nicht im Journal eurVerbucht"});
    }

    // Reversal marks that do not match, as an older or damaged cash book may hold them.
    void brokenReversals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("reversal of a booking that is not there")
            << "INSERT INTO eurBuchung (Datum, Betrag, Konto, Gegenkonto, StornoVon) VALUES ('2018-02-02', 80000, "
               "'4210', '1200', 99)"
            << QStringList{"verifyBuchungen: Buchung 2 vom 02.02.2018 über 800,00 €: storniert die Buchung 99, die es "
                           "nicht gibt"};
        QTest::newRow("reversal of another amount, original not marked")
            << "INSERT INTO eurBuchung (Datum, Betrag, Konto, Gegenkonto, StornoVon) VALUES ('2018-02-02', 70000, "
               "'4210', '1200', 1)"
            << QStringList{"verifyBuchungen: Buchung 2 vom 02.02.2018 über 700,00 €: hebt die Buchung 1 über -800,00 € "
                           "nicht auf; storniert die Buchung 1, die nicht als storniert markiert ist"};
        QTest::newRow("marked reversed without a reversal")
            << "UPDATE eurBuchung SET Storniert = 1 WHERE BuchungID = 1"
            << QStringList{"verifyBuchungen: Buchung 1 vom 01.02.2018 über -800,00 €: ist als storniert markiert, hat "
                           "aber keine Stornobuchung"};
    }
    void brokenReversals()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, errors);
        KontoGlobal* book = freshBook(QStringLiteral("SKR03"));
        QCOMPARE(addBookings(book, {QStringLiteral("2018-02-01|4210|1200|-80000")}), 1);
        QSqlQuery q(*book->GetDBConnectKonto_Ptr());
        QVERIFY2(q.exec(sql), qPrintable(sql));
        LogCapture::clear();
        QCOMPARE(book->verifyBuchungen(QString(), QStringLiteral("eurVerbucht")), errors.size());
        QCOMPARE(errorsOf("verifyBuchungen"), errors);
    }

    // Only the journal of the booked entries: another name reads nothing.
    void otherJournalRefused()
    {
        KontoGlobal* book = freshBook(QStringLiteral("SKR03"));
        QCOMPARE(addBookings(book, {QStringLiteral("2018-03-01||1200|-5000")}), 1);
        LogCapture::clear();
        QCOMPARE(book->verifyBuchungen(QString(), QStringLiteral("eurBuchung; DROP TABLE eurBuchung")), -1);
        QCOMPARE(errorsOf("verifyBuchungen"),
                 QStringList{"verifyBuchungen: unbekanntes Journal \"eurBuchung; DROP TABLE eurBuchung\""});
        QCOMPARE(book->buchungen().size(), 1);
    }

    // The check reads: the case's cash book document stays as it was.
    void checksLeaveTheCaseAlone()
    {
        KontoGlobal* book = freshBook(QStringLiteral("SKR03"));
        QCOMPARE(addBookings(book, Skr03Year), Skr03Year.size());
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        const QByteArray before = steuer->documents().value(0).data;
        steuer->ClearSichernNoetig();
        GetKont_Ptr(ProjektIndex::activeIndex())->testCompGewinn();
        book->verifyBuchungen(QString(), QStringLiteral("eurVerbucht"));
        QCOMPARE(steuer->documents().value(0).data, before);
        QVERIFY(!steuer->SichernNoetig());
    }
};

QUON_TEST(TestKontVerify)
#include "tst_kontverify.moc"
