// The cash book's bookings on a real SQLite cash book: the lock date only
// moves forward, a locked booking changes by reversal and new booking, each
// due day of a regular booking is booked once, the standard templates and
// the annual closing; a cash book of version 1 is taken up to version 2.
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datehelper.h>
#include <platform/core/projektindex.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Puts a new case in the active slot before asking for the cash book, so a test never sees the
// bookings of an earlier one. The tax year is set only if a book came back; otherwise null is
// returned. The year bounds what later calls do: regular bookings stop at its end, and the annual
// closing locks up to its 31 December.
KontoGlobal* freshBook(int year = 2018)
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    if (book)
        book->setSteuerjahr(year);
    return book;
}

// Builds a booking in memory only; nothing is stored until addBuchung or changeBuchung takes it.
// Amounts are in cents with a sign, so -2500 is 25.00 euros going out. The contra account is fixed
// at 1200, which lets the tests check the sum of 4930 alone.
KontoBuchung booking(const QDate& day, qint64 cents, const QString& konto = QStringLiteral("4930"))
{
    KontoBuchung b;
    b.datum = day;
    b.betrag = EuroType::fromCents(cents);
    b.konto = konto;
    b.gegenkonto = QStringLiteral("1200");
    b.text = QStringLiteral("Büromaterial");
    return b;
}

// Builds a template that falls due every month from the given first day. The non-zero interval is
// what sets it apart from the standard templates, which can be deleted in bulk while this one
// stays.
KontoVorlage monthly(const QDate& first, qint64 cents, bool reminder = false)
{
    KontoVorlage v;
    v.bezeichnung = QStringLiteral("Miete Büro");
    v.konto = QStringLiteral("4210");
    v.gegenkonto = QStringLiteral("1200");
    v.betrag = EuroType::fromCents(cents);
    v.intervall = 1;
    v.beginn = first;
    v.erinnerung = reminder;
    return v;
}

} // namespace

class TestKontoBuchungen : public QObject
{
    Q_OBJECT
private slots:
    // Pins the clock so that due days don't depend on the day the tests run. Tests that need
    // another day set it again before they book.
    void init() { DateHelper::setToday(QDate(2018, 12, 15)); }
    void cleanup()
    {
        // The pinned day is global state and would otherwise leak out of this test.
        DateHelper::resetClock();
        kx_deleteAllSteuerPtr();
    }

    // An invalid second date stands for a bad date. The last column is the lock date expected
    // after both calls, so a refused call must leave the first date standing.
    void lockDateOnlyForward_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("second");
        QTest::addColumn<bool>("secondTaken");
        QTest::addColumn<QDate>("after");
        QTest::newRow("later date moves it") << QDate(2018, 3, 31) << QDate(2018, 6, 30) << true << QDate(2018, 6, 30);
        // Setting the same date succeeds, so the check refuses only dates before the current lock.
        QTest::newRow("the same date again") << QDate(2018, 6, 30) << QDate(2018, 6, 30) << true << QDate(2018, 6, 30);
        QTest::newRow("an earlier date is refused") << QDate(2018, 6, 30) << QDate(2018, 3, 31) << false
                                                    << QDate(2018, 6, 30);
        QTest::newRow("a bad date is refused") << QDate(2018, 6, 30) << QDate() << false << QDate(2018, 6, 30);
    }
    void lockDateOnlyForward()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, second);
        QFETCH(bool, secondTaken);
        QFETCH(QDate, after);
        KontoGlobal* book = freshBook();
        QVERIFY(book);
        // A new cash book has no lock, which is reported as a bad date, not as an early valid one.
        QVERIFY(book->getFestgeschriebenBis().isBadDate());
        QVERIFY(book->setFestgeschriebenBis(first));
        QCOMPARE(book->setFestgeschriebenBis(second.isValid() ? zDate(second) : zDate::badDate()), secondTaken);
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), after);
        // The lock date is in the case's document: a new cash book object of
        // the same case reads it back.
        kx_releaseKontoGlobals();
        QCOMPARE(GetKontoGlobal(ProjektIndex::activeIndex())->getFestgeschriebenBis().toQDate(), after);
    }

    void lockedBookingChangesByReversal()
    {
        KontoGlobal* book = freshBook();
        const int march = book->addBuchung(booking(QDate(2018, 3, 10), -2500));
        const int july = book->addBuchung(booking(QDate(2018, 7, 2), -1000));
        QVERIFY(march > 0 && july > 0);
        // The lock comes after both bookings, as the March one would be refused under it. The lock
        // day itself counts as locked: the next booking, on 30 June, fails.
        QVERIFY(book->setFestgeschriebenBis(zDate(30, 6, 2018)));

        // No new booking in the locked period; none moved into it.
        QCOMPARE(book->addBuchung(booking(QDate(2018, 6, 30), -100)), -1);
        QVERIFY(book->lastError().contains(QStringLiteral("festgeschrieben")));
        // The new date is checked as well as the old one: the July booking is open, but 1 June
        // lies in the locked period.
        QCOMPARE(book->changeBuchung(july, booking(QDate(2018, 6, 1), -1000)), -1);

        // The open July booking changes in place.
        QCOMPARE(book->changeBuchung(july, booking(QDate(2018, 7, 3), -1100)), july);
        // The locked March booking: reversed and booked anew.
        const int fresh = book->changeBuchung(march, booking(QDate(2018, 3, 10), -2700));
        // For a locked booking the call returns the number of the new booking, while the change in
        // place above returned the old number.
        QVERIFY(fresh > july);
        const QList<KontoBuchung> all = book->buchungen();
        // The four are the March booking, the July booking, the reversal and the new booking, in
        // the order they were made.
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(0).betrag.cents(), qint64(-2500));  // untouched
        QVERIFY(all.at(0).storniert);
        QCOMPARE(all.at(1).betrag.cents(), qint64(-1100));
        QCOMPARE(all.at(2).stornoVon, march);
        QCOMPARE(all.at(2).betrag.cents(), qint64(2500));
        QCOMPARE(all.at(3).betrag.cents(), qint64(-2700));
        // The reversed booking and its reversal cancel out: -2500 + 2500 - 1100 - 2700 = -3800.
        QCOMPARE(book->kontenSummen().value(QStringLiteral("4930")).cents(), qint64(-2700 - 1100));
        // A reversed booking is not changed a second time.
        QCOMPARE(book->changeBuchung(march, booking(QDate(2018, 3, 10), -1)), -1);

        // Deleting: the locked booking is reversed, the open one goes.
        QVERIFY(book->deleteBuchung(fresh));
        QVERIFY(book->deleteBuchung(july));
        // The booking that replaced March is itself locked, so deleting it adds a reversal, while
        // July is removed: 4 + 1 - 1 = 4. What is left on 4930 is -2500 + 2500 - 2700 + 2700 = 0.
        QCOMPARE(book->buchungen().size(), 4);
        QCOMPARE(book->kontenSummen().value(QStringLiteral("4930")).cents(), qint64(0));
    }

    // An invalid lock date means that no lock is set. The last day is compared as ISO text and is
    // empty where nothing falls due.
    void regularBookingsOncePerDueDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDate>("lock");
        QTest::addColumn<int>("made");
        QTest::addColumn<QString>("lastDay");
        QTest::newRow("monthly, due twice") << QDate(2018, 2, 15) << QDate(2018, 1, 1) << 1 << QDate() << 2
                                            << "2018-02-01";
        QTest::newRow("not yet due") << QDate(2018, 2, 15) << QDate(2018, 3, 1) << 1 << QDate() << 0 << "";
        // Due on 15 January, April, July and October 2018. 15 January 2019 has also passed by the
        // set day, but lies outside the tax year 2018.
        QTest::newRow("quarterly over the year, not into the next")
            << QDate(2019, 2, 1) << QDate(2018, 1, 15) << 3 << QDate() << 4 << "2018-10-15";
        // Due on 31 January, 28 February and 31 March; 30 April is still ahead. The day must be
        // worked out from the first date: stepping on from 28 February would give 28 March.
        QTest::newRow("the 31st keeps its day where the month has it")
            << QDate(2018, 4, 29) << QDate(2018, 1, 31) << 1 << QDate() << 3 << "2018-03-31";
        // 1 January and 1 February are locked and skipped, not moved to a later day, which leaves
        // 1 March and 1 April.
        QTest::newRow("due days in the locked period are not booked")
            << QDate(2018, 4, 15) << QDate(2018, 1, 1) << 1 << QDate(2018, 2, 28) << 2 << "2018-04-01";
    }
    void regularBookingsOncePerDueDay()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(int, interval);
        QFETCH(QDate, lock);
        QFETCH(int, made);
        QFETCH(QString, lastDay);
        DateHelper::setToday(today);
        KontoGlobal* book = freshBook();
        KontoVorlage v = monthly(first, -80000);
        v.intervall = interval;
        QVERIFY(book->addVorlage(v) > 0);
        if (lock.isValid())
            QVERIFY(book->setFestgeschriebenBis(lock));
        QCOMPARE(book->regelmaessigBuchen(0, 0), made);
        QCOMPARE(book->buchungen().size(), made);
        // With no bookings made, last() would be called on an empty list.
        if (made > 0) {
            QCOMPARE(book->buchungen().last().datum.toString(Qt::ISODate), lastDay);
            QCOMPARE(book->buchungen().last().text, QStringLiteral("Miete Büro"));
        }
        // Again, and as the user's "now": nothing new.
        QCOMPARE(book->regelmaessigBuchen(0, 0), 0);
        QCOMPARE(book->regelmaessigBuchen(2, 1), 0);
        QCOMPARE(book->buchungen().size(), made);
    }

    void remindersAreNotedNotBooked()
    {
        DateHelper::setToday(QDate(2018, 3, 5));
        KontoGlobal* book = freshBook();
        QVERIFY(book->addVorlage(monthly(QDate(2018, 1, 5), -5000, true)) > 0);
        QVERIFY(book->addVorlage(monthly(QDate(2018, 3, 1), -1000)) > 0);
        // Only the reminder counts here: 5 January, 5 February and 5 March, the set day itself
        // included. The regular booking due on 1 March is left to the other run below.
        QCOMPARE(book->regelmaessigBuchen(1, 1), 3);
        QCOMPARE(book->regelmaessigBuchen(1, 1), 0);
        QCOMPARE(book->erinnerungen().size(), 3);
        QCOMPARE(book->buchungen().size(), 0);
        // The regular booking is made by its own run, the reminder is not.
        QCOMPARE(book->regelmaessigBuchen(2, 1), 1);
    }

    // The second column is also the return value expected from the refill, -1 where the chart has
    // no templates.
    void standardTemplatesByChart_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<int>("appended");
        QTest::newRow("SKR03") << "SKR03" << 5;
        QTest::newRow("SKR04") << "SKR04" << 5;
        QTest::newRow("a chart without templates") << "Eigener" << -1;
    }
    void standardTemplatesByChart()
    {
        QFETCH(QString, chart);
        QFETCH(int, appended);
        KontoGlobal* book = freshBook();
        QVERIFY(book->setKontenplanName(chart));
        QVERIFY(book->addVorlage(monthly(QDate(2018, 1, 1), -80000)) > 0);
        QCOMPARE(book->refillBuchungsvorlagen(), appended);
        if (appended > 0)
            QCOMPARE(book->refillBuchungsvorlagen(), appended);  // again: doubles allowed
        // With 5 templates appended twice this is 1 + 10 = 11; for the chart without any, qMax
        // turns -2 into 0 and only the monthly one remains.
        QCOMPARE(book->vorlagen().size(), 1 + qMax(0, 2 * appended));
        // Deleting the templates keeps the regular booking.
        QVERIFY(book->deleteBuchungsvorlagen() != 0);
        QCOMPARE(book->vorlagen().size(), 1);
        QCOMPARE(book->vorlagen().first().intervall, 1);
    }

    void annualClosingLocksTheYear()
    {
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setFestgeschriebenBis(zDate(31, 3, 2018)));
        QVERIFY(!book->isJahresabschluss());
        // The result is 1 for closing and for opening again, so the state has to be asked for
        // separately.
        QCOMPARE(book->toggleJahresabschluss(), 1);
        QVERIFY(book->isJahresabschluss());
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), QDate(2018, 12, 31));
        QCOMPARE(book->addBuchung(booking(QDate(2018, 12, 1), -10)), -1);
        // Opened again, the bookings stay locked.
        QCOMPARE(book->toggleJahresabschluss(), 1);
        QVERIFY(!book->isJahresabschluss());
        // Opening the year can't take the lock back to 31 March, in keeping with the rule that it
        // only moves forward.
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), QDate(2018, 12, 31));
    }

    // A cash book written by the first version: its turnovers stay, the
    // bookings' tables are added.
    void versionOneIsTakenUp()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("alt.sqlite"));
        {
            // The inner block ends the life of the connection and its query before removeDatabase,
            // which Qt requires to be called with no user of the connection left.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alt"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE eurInfo (Schluessel TEXT PRIMARY KEY, Wert TEXT NOT NULL DEFAULT '')")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO eurInfo VALUES ('Schemaversion', '1')")));
            QVERIFY(q.exec(QStringLiteral(
                "CREATE TABLE eurUmsatz (UmsatzID INTEGER PRIMARY KEY, Konto TEXT NOT NULL DEFAULT '', Datum TEXT NOT "
                "NULL, Valuta TEXT NOT NULL DEFAULT '', Betrag INTEGER NOT NULL, Gegenpartei TEXT NOT NULL DEFAULT '', "
                "IBAN TEXT NOT NULL DEFAULT '', Verwendungszweck TEXT NOT NULL DEFAULT '', Kategorie TEXT NOT NULL "
                "DEFAULT '', Importart INTEGER NOT NULL DEFAULT -1, Importiert TEXT NOT NULL DEFAULT '', Verbucht "
                "INTEGER NOT NULL DEFAULT 0)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO eurUmsatz (UmsatzID, Datum, Betrag) VALUES (1, '2018-05-02', -8990)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("alt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // The old file has to be in the case before the first GetKontoGlobal, which is why
        // freshBook, which fetches the book at once, isn't used here.
        GetSteuerPtr(ProjektIndex::activeIndex())->documents().append(
            CaseDocument{KontoGlobal::DocumentId, KontoGlobal::DocumentName, f.readAll()});
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        QCOMPARE(book->umsaetze().size(), 1);
        // This can succeed only if the tables for bookings were added, as the old file has just
        // eurInfo and eurUmsatz.
        QVERIFY(book->addBuchung(booking(QDate(2018, 5, 2), -8990)) > 0);
        QSqlQuery version(*book->GetDBConnectKonto_Ptr());
        QVERIFY(version.exec(QStringLiteral("SELECT Wert FROM eurInfo WHERE Schluessel = 'Schemaversion'")));
        QVERIFY(version.next());
        QCOMPARE(version.value(0).toString(), QString::number(KontoGlobal::SchemaVersion));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QUON_TEST(TestKontoBuchungen)
#include "tst_kontobuchungen.moc"
