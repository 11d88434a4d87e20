// The main window's work on the cash book without the window: the lock date
// after a VAT pre-return on a real SQLite cash book, the count texts of the
// booking aids, the result texts of the takeover into the forms and the
// lines the takeover writes.
#include <mainapp/caseopen/eurtakeover.h>
#include <mainapp/cashbook/cashbookactions.h>
#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/cashbook/cashbookview.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/caseprotocol.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <platform/expressions/parserreplace.h>
#include <platform/imports/eurlines.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Starts a new case and returns the cash book that belongs to it. The caller does not own the
// pointer, and after kx_releaseKontoGlobals it has to be fetched again with GetKontoGlobal.
KontoGlobal* freshBook(int year)
{
    kx_neuesProjekt(ProjektIndex::activeIndex());
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    book->setSteuerjahr(year);
    return book;
}

// The question and the notice after it carry the same title, so the tests tell them apart by their
// text.
const QString LockTitle = QStringLiteral("Festschreiben der Buchungen erforderlich");

} // namespace

// Most tests follow one pattern: make a fresh book, queue the expected prompts, call the action
// without a window, then release the cash book objects and read the result back from the case.
// Amounts are in cents, and money going out is negative.
class TestCashBookActions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row too, so every row starts without the case of the row
    // before.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void lockDateAfterVatReturn_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("before");     // null: no lock date yet
        QTest::addColumn<int>("monat");
        QTest::addColumn<int>("quartal");
        QTest::addColumn<QDate>("after");      // null: none set
        // True when the user is asked and then informed; false rows must run without any message.
        QTest::addColumn<bool>("told");
        // The end of a quarter is the last day of its third month: quarter 2 ends with month 6, so
        // the date is 30 June.
        QTest::newRow("quarter 2 locks up to 30 June") << 2018 << QDate() << 0 << 2 << QDate(2018, 6, 30) << true;
        QTest::newRow("quarter 4 locks the year") << 2018 << QDate() << 0 << 4 << QDate(2018, 12, 31) << true;
        QTest::newRow("February of 2018: the 28th") << 2018 << QDate() << 2 << 0 << QDate(2018, 2, 28) << true;
        QTest::newRow("February of a leap year: the 29th") << 2020 << QDate() << 2 << 0 << QDate(2020, 2, 29) << true;
        // With month 11 and quarter 1 both given, the date is 31 March and not 30 November.
        QTest::newRow("the quarter wins over the month") << 2018 << QDate() << 11 << 1 << QDate(2018, 3, 31) << true;
        QTest::newRow("a later period moves it") << 2018 << QDate(2018, 3, 31) << 4 << 0 << QDate(2018, 4, 30) << true;
        QTest::newRow("the same period again: silent") << 2018 << QDate(2018, 6, 30) << 0 << 2 << QDate(2018, 6, 30)
                                                       << false;
        // The lock only moves forward. Quarter 1 would give 31 March, but 30 September is already
        // locked and stays.
        QTest::newRow("an earlier period: silent, the later date stays")
            << 2018 << QDate(2018, 9, 30) << 0 << 1 << QDate(2018, 9, 30) << false;
        QTest::newRow("month 13 is ignored") << 2018 << QDate() << 13 << 0 << QDate() << false;
        // With month and quarter both 0 there is no period at all, which is treated like a period
        // out of range.
        QTest::newRow("month 0 of a monthly return is ignored") << 2018 << QDate() << 0 << 0 << QDate() << false;
        QTest::newRow("quarter 5 is ignored") << 2018 << QDate(2018, 3, 31) << 0 << 5 << QDate(2018, 3, 31) << false;
    }
    void lockDateAfterVatReturn()
    {
        QFETCH(int, year);
        QFETCH(QDate, before);
        QFETCH(int, monat);
        QFETCH(int, quartal);
        QFETCH(QDate, after);
        QFETCH(bool, told);
        QuonFixture fixture;
        KontoGlobal* book = freshBook(year);
        // A null date means that no lock is set beforehand, so the setter is left out rather than
        // called with an invalid date.
        if (before.isValid())
            QVERIFY(book->setFestgeschriebenBis(zDate(before)));
        Interaction::ScriptGuard script;
        if (told) {
            // Asked first; only a yes locks.
            script.expect(Kind::Message)
                .title(LockTitle)
                .text(QStringLiteral("Sollen jetzt alle Buchungen bis einschließlich ")
                      + after.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" festgeschrieben werden?"))
                .answer(QStringLiteral("Ja"));
            script.expect(Kind::Message)
                .title(LockTitle)
                .text(QStringLiteral("Daher sind jetzt alle Buchungen bis einschließlich ")
                      + after.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" festgeschrieben."))
                .answer(QStringLiteral("OK"));
        }
        // The last argument says whether the call comes from the VAT pre-return mode. With false
        // the cash book may be changed; vatReturnModeOnlyTells covers true.
        CashBookActions::festschreibenNachUstVA(nullptr, book, monat, quartal, false);
        QVERIFY(script.verify());
        // Counts all prompts, so a silent row fails on any message and a told row on a third one.
        QCOMPARE(script.asked().size(), told ? 2 : 0);
        // Read back from the case's document by a new cash book object.
        kx_releaseKontoGlobals();
        // For a book without a lock the converted date is null, which equals the null date of the
        // rows that set none.
        QCOMPARE(GetKontoGlobal(ProjektIndex::activeIndex())->getFestgeschriebenBis().toQDate(), after);
        // Works out from the input whether the period is impossible: month 13, quarter 5 and 0
        // with 0 are. Month 11 with quarter 1 is not, and neither is a period that is merely
        // already locked.
        const bool outOfRange = monat > 12 || quartal > 4 || (monat == 0 && quartal == 0);
        // The log must name the invalid period in exactly those rows. The two silent rows with a
        // valid period therefore have to stay out of the log.
        QCOMPARE(KltPlatformApi::LogCapture::texts().join('\n').contains(QStringLiteral("ungültiger Zeitraum")),
                 outOfRange);
    }

    // Answered no, the lock stays where it was and the user is told where to set it later.
    void lockRefusedKeepsTheBookingsOpen()
    {
        QuonFixture fixture;
        KontoGlobal* book = freshBook(2019);
        QVERIFY(book->setFestgeschriebenBis(zDate(QDate(2019, 3, 31))));
        Interaction::ScriptGuard script;
        // Quarter 2 of 2019 is offered up to 30 June; the answer no leads to the second message
        // instead of the lock.
        script.expect(Kind::Message).title(LockTitle).text(QStringLiteral("bis einschließlich 30.06.2019 festgeschrieben werden?"))
            .answer(QStringLiteral("Nein"));
        script.expect(Kind::Message).title(LockTitle).text(QStringLiteral("nicht festgeschrieben")).answer(QStringLiteral("OK"));
        // The return value is the lock date now in force. After a no that is still the old 31
        // March, not the date that was offered.
        QCOMPARE(CashBookActions::festschreibenNachUstVA(nullptr, book, 0, 2, false).toQDate(), QDate(2019, 3, 31));
        QVERIFY(script.verify());
        // The book object is dropped, so the next line reads what the case has stored and not what
        // the object remembers.
        kx_releaseKontoGlobals();
        QCOMPARE(GetKontoGlobal(ProjektIndex::activeIndex())->getFestgeschriebenBis().toQDate(), QDate(2019, 3, 31));
    }

    // From the VAT pre-return mode only the notice: the cash book is not touched.
    void vatReturnModeOnlyTells()
    {
        QuonFixture fixture;
        KontoGlobal* book = freshBook(2018);
        // Keeps the raw bytes of the case's first document. Comparing them at the end catches any
        // change to it, not only one to the lock date.
        const QByteArray document = GetSteuerPtr(ProjektIndex::activeIndex())->documents().value(0).data;
        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .title(LockTitle)
            .text(QStringLiteral("Bitte schreiben Sie deshalb alle Buchungen im Programm-Modul"))
            .answer(QStringLiteral("OK"));
        // March would be a valid period here; it is the last argument alone that keeps the lock
        // from being set. The bad date returned means that there is no lock.
        QVERIFY(CashBookActions::festschreibenNachUstVA(nullptr, book, 3, 0, true).isBadDate());
        QVERIFY(script.verify());
        QVERIFY(book->getFestgeschriebenBis().isBadDate());
        QCOMPARE(GetSteuerPtr(ProjektIndex::activeIndex())->documents().value(0).data, document);
    }

    void countTexts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        // Zero and negative numbers give an empty text, so a caller can take empty to mean that
        // there is nothing to report.
        QTest::newRow("none") << 0 << "";
        QTest::newRow("negative") << -1 << "";
        QTest::newRow("one") << 1 << "Es wurde eine Buchung erzeugt.";
        QTest::newRow("twelve") << 12 << "Es wurden 12 Kostenbuchungen erzeugt.";
        QTest::newRow("no digit grouping") << 1234 << "Es wurden 1234 Kostenbuchungen erzeugt.";
    }
    void countTexts()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        // The second argument is the whole sentence for exactly one. The third is only the ending
        // for larger numbers: 12 gives "Es wurden 12" followed by the ending, which is why it
        // begins with a blank.
        QCOMPARE(CashBookActions::countText(n, QStringLiteral("Es wurde eine Buchung erzeugt."),
                                            QStringLiteral(" Kostenbuchungen erzeugt.")),
                 text);
    }

    void takeoverTexts_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("none into the EÜR") << 1223 << 0 << "Es wurden keine Werte in die Einnahmen-Überschuss-Rechnung übernommen.";
        QTest::newRow("one into the trade tax") << 1222 << 1 << "Es wurde ein Wert in die Gewerbesteuererklärung übernommen.";
        QTest::newRow("twelve into the annual VAT") << 1221 << 12 << "Es wurden 12 Werte in die Umsatzsteuererklärung übernommen.";
        QTest::newRow("embedded pre-return") << 1225 << 2 << "Es wurden 2 Werte in die Umsatzsteuer-Voranmeldung übernommen.";
        QTest::newRow("recapitulative statement") << 1219 << 1 << "Es wurde ein Wert in die Zusammenfassende Meldung übernommen.";
        // 1224 has no form of its own, so the text falls back to the general word for a form; the
        // number is still named.
        QTest::newRow("another command") << 1224 << 3 << "Es wurden 3 Werte in das Formular übernommen.";
        // A takeover that could not run returns -1, as takeoverWithoutCaseOrForm shows, and -1
        // must not produce a sentence about values.
        QTest::newRow("negative: empty") << 1220 << -1 << "";
    }
    void takeoverTexts()
    {
        QFETCH(int, cmd);
        QFETCH(int, n);
        QFETCH(QString, text);
        QCOMPARE(CashBookActions::uebernahmeText(cmd, n), text);
    }

    // The account-to-line table on the bookings of a SKR03 cash book.
    void takeoverLines_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QStringList>("lines");  // variable=cents
        // The advance return of the first quarter (the last booking's), made
        // for it: the bases of the gross revenue (1.190 € at 19 %, 107 € at 7 %).
        QTest::newRow("pre-return") << 1220 << QStringList{"va10_Kz81=100000", "va10_Kz86=10000", "va10_Kz66=1900"};
        QTest::newRow("embedded pre-return") << 1225 << QStringList{"va10_Kz81=100000", "va10_Kz86=10000", "va10_Kz66=1900"};
        // The annual return takes the gross amounts as booked, 119000 and 10700, while the
        // pre-return above takes the bases 100000 and 10000 of the same two bookings.
        QTest::newRow("annual VAT") << 1221 << QStringList{"ust_Umsaetze19=119000", "ust_Umsaetze7=10700", "ust_Vorsteuer=1900"};
        // The profit is 129700 - 90000 = 39700 cents; the row below lists the same figures one by
        // one.
        QTest::newRow("trade tax") << 1222 << QStringList{"gst_Gewinn=39700"};
        // Income is 119000 + 10700 = 129700 and expenses are 80000 + 10000 = 90000. The input tax
        // has its own line, and the deposit of 5000 appears in none.
        QTest::newRow("income surplus") << 1223 << QStringList{"eur_Betriebseinnahmen=129700", "eur_Vorsteuer=1900",
                                                               "eur_Betriebsausgaben=90000", "eur_Gewinn=39700"};
        // An empty list also means that the takeover returns 0, since the count is compared with
        // the size of the list.
        QTest::newRow("recapitulative statement: no EU deliveries") << 1219 << QStringList{};
    }
    void takeoverLines()
    {
        QFETCH(int, cmd);
        QFETCH(QStringList, lines);
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR03")));
        // Books on the first day of the month against account 1200 and reports success by a
        // positive result of addBuchung. The callers wrap it in QVERIFY, so a refused booking ends
        // the test at once instead of showing up as a wrong sum later.
        auto add = [book](int month, qint64 cents, const char* konto) {
            KontoBuchung b;
            b.datum = QDate(2018, month, 1);
            b.betrag = EuroType::fromCents(cents);
            b.konto = QString::fromLatin1(konto);
            b.gegenkonto = QStringLiteral("1200");
            return book->addBuchung(b) > 0;
        };
        QVERIFY(add(1, 119000, "8400"));
        QVERIFY(add(2, 10700, "8300"));
        QVERIFY(add(3, -80000, "4210"));
        // An expense on an account without VAT key, its input tax booked on
        // the input-tax account.
        QVERIFY(add(3, -10000, "4970"));
        QVERIFY(add(3, -1900, "1576"));
        QVERIFY(add(3, 5000, "1800"));   // a private deposit: in no form
        // The last argument is true for 1225 only, the pre-return embedded in the case; the rows
        // for 1220 and 1225 still expect the same lines.
        const int n = EurTakeover::UebernahmeUstGst(ProjektIndex::activeIndex(), cmd, 1, cmd == 1225);
        // The return value counts the lines written, not the bookings: six bookings give three
        // lines in the pre-return.
        QCOMPARE(n, lines.size());
        QStringList written;
        for (const EurTakeover::Line& line : EurTakeover::linesFor(ProjektIndex::activeIndex(), cmd)) {
            // Each line has to point to a record and a variable that exist in the case, so a
            // misspelt target fails here with its name.
            const DatenBase* record = GetSteuerPtr(ProjektIndex::activeIndex())->findDB(line.record);
            QVERIFY2(record, qPrintable(line.record));
            const Variable* v = record->getVar(line.variable);
            QVERIFY2(v, qPrintable(line.variable));
            written << line.variable + QLatin1Char('=') + QString::number(line.cents);
        }
        // The order of the lines is compared as well, not just their content.
        QCOMPARE(written, lines);
    }

    // The cash-book ids of the command switch on a cash book with bookings
    // and one open turnover: what each asks, what it writes or changes.
    void cashBookCommands_data()
    {
        QTest::addColumn<int>("id");
        // False stands for a cancelled prompt. Only 1215 and 1261 have such a row, and both must
        // answer 0 without a message.
        QTest::addColumn<bool>("yes");       // the question (or file) answered
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("told");   // a fragment of the last message
        QTest::newRow("1215 bookings exported") << 1215 << true << 1 << "Es wurden 2 Buchungen exportiert.";
        QTest::newRow("1215 no file chosen") << 1215 << false << 0 << "";
        QTest::newRow("1213 cash book exported") << 1213 << true << 1 << "mit 2 Buchungen wurde in die Datei";
        // The turnover added below is still open, so closing the year is refused with the reason
        // and without a question first.
        QTest::newRow("1248 closing refused while a turnover is open") << 1248 << true << 0
                                                                       << "ein Umsatz ist noch nicht verbucht";
        QTest::newRow("1260 turnovers booked") << 1260 << true << 1 << "Es wurde ein Umsatz verbucht.";
        QTest::newRow("1249 nothing to release") << 1249 << true << 0 << "nicht abgeschlossen";
        QTest::newRow("1259 carry-forward entered") << 1259 << true << 1 << "1.000,00";
        QTest::newRow("1261 carry-forward left as it was") << 1261 << false << 0 << "";
    }
    void cashBookCommands()
    {
        QFETCH(int, id);
        QFETCH(bool, yes);
        QFETCH(int, answer);
        QFETCH(QString, told);
        QuonFixture fixture;
        // Without the engine the sign decides: money going out is another expense.
        KontoGlobal::setKategorieVorschlag(nullptr);
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR03")));
        KontoBuchung income;
        income.datum = QDate(2018, 2, 1);
        income.betrag = EuroType::fromCents(119000);
        income.konto = QStringLiteral("8400");
        income.gegenkonto = QStringLiteral("1200");
        QVERIFY(book->addBuchung(income) > 0);
        // A copy of the first booking, so date and counter-account stay the same and only amount
        // and account are changed.
        KontoBuchung office = income;
        office.betrag = EuroType::fromCents(-5950);
        office.konto = QStringLiteral("4930");
        QVERIFY(book->addBuchung(office) > 0);
        // This third movement is only an imported turnover, not a booking. The exports therefore
        // speak of 2 bookings, and 1260 has one left to book.
        STBStruct kiosk;
        kiosk.datum = QDate(2018, 3, 1);
        kiosk.betrag = EuroType::fromCents(-4000);
        kiosk.gegenpartei = QStringLiteral("Kiosk");
        QList<STBStruct> rows{kiosk};
        QCOMPARE(book->updateUmsatz(1, &rows), 2ul);
        // The path is used by the two export ids only. It lies in the fixture's folder, so nothing
        // is written outside it.
        const QString file = fixture.dir.filePath(id == 1213 ? QStringLiteral("kasse.sqlite") : QStringLiteral("b.csv"));

        Interaction::ScriptGuard script;
        // The prompts are queued before the command runs, in the order in which it asks them.
        switch (id) {
        case 1213:
        case 1215:
            if (yes)
                script.expect(Kind::FileSave).answerValue(file);
            else
                script.expect(Kind::FileSave).cancel();
            break;
        case 1259:
            // Cash is asked before the bank. The amounts are typed in German notation, so 1000,00
            // becomes 100000 cents.
            script.expect(Kind::Input).text(QStringLiteral("01.01.2018 auf dem Konto 1000 Kasse")).answerValue("0");
            script.expect(Kind::Input).text(QStringLiteral("Konto 1200 Bank")).answerValue(QStringLiteral("1000,00"));
            break;
        case 1261:
            // Cancelling the first question ends the command: no step is queued for the bank
            // account.
            script.expect(Kind::Input).text(QStringLiteral("Konto 1000 Kasse")).cancel();
            break;
        case 1260:
            // The turnover waits in the review list until it is booked there.
            script.expect(Kind::Dialog).title(QStringLiteral("Importierte Umsätze prüfen und verbuchen")).onDialog([](QDialog* d) {
                auto* review = qobject_cast<CashBookReview*>(d);
                return review && review->alleVerbuchen() == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            break;
        default:
            break;
        }
        // Queued last, because the command reports only after its questions. An empty text means
        // that no message may come.
        if (!told.isEmpty())
            script.expect(Kind::Message).text(told).answer(QStringLiteral("OK"));
        // 1 means that the command did its work; 0 covers both a refusal and a cancelled prompt.
        QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, id), answer);
        QVERIFY(script.verify());

        // What is written and changed, read back.
        kx_releaseKontoGlobals();
        // The earlier pointer belongs to the released object, so the book is fetched again; the
        // checks below see only what was stored.
        book = GetKontoGlobal(ProjektIndex::activeIndex());
        switch (id) {
        case 1215: {
            QFile csv(file);
            // Without a chosen file none may have been created, not even an empty one.
            QCOMPARE(csv.exists(), yes);
            if (yes) {
                // The exchange format the imports read again.
                const KLT::EurLinesResult read = KLT::EurLines::readFile(file);
                QVERIFY2(read.ok(), qPrintable(read.error));
                // Only booked entries are exported; the open turnover of -4000 is left out.
                QCOMPARE(read.bookings.size(), 2);
                QCOMPARE(read.bookings.at(0).datum, QDate(2018, 2, 1));
                QCOMPARE(read.bookings.at(0).betrag.cents(), qint64(119000));
                QCOMPARE(read.bookings.at(0).konto, QStringLiteral("8400"));
                QCOMPARE(read.bookings.at(0).gegenkonto, QStringLiteral("1200"));
                QCOMPARE(read.bookings.at(1).betrag.cents(), qint64(-5950));
                QCOMPARE(read.bookings.at(1).konto, QStringLiteral("4930"));
            }
            break;
        }
        case 1213: {
            QVERIFY(QFile::exists(file));
            // The exported cash book is read into a new, empty case, so nothing that is found
            // there can come from the old one.
            kx_neuesProjekt(ProjektIndex::activeIndex());
            KontoGlobal* other = GetKontoGlobal(ProjektIndex::activeIndex());
            other->setSteuerjahr(2018);
            QVERIFY(other->importKasse(file));
            QCOMPARE(other->buchungen().size(), 2);
            // Unlike the booking export of 1215, the cash book export carries the open turnover
            // along.
            QCOMPARE(other->countOffeneUmsaetze(), 1);
            break;
        }
        case 1248:
            // The refusal must leave nothing half done: the year is neither closed nor locked.
            QVERIFY(!book->isJahresabschluss());
            QVERIFY(!book->getFestgeschriebenBis().isValid());
            break;
        case 1260:
            QCOMPARE(book->countOffeneUmsaetze(), 0);
            // The two bookings made above and the turnover that has now become a booking. It lands
            // on 4900 because no category suggestion is installed and the money went out.
            QCOMPARE(book->buchungen().size(), 3);
            QCOMPARE(book->buchungen().last().konto, QStringLiteral("4900"));
            break;
        case 1259:
            QCOMPARE(book->saldovortraege().value(QStringLiteral("1200")).cents(), 100000);
            QCOMPARE(book->saldovortraege().value(QStringLiteral("1000")).cents(), 0);
            // The balance of the bank account is the carry-forward plus both bookings: 100000 +
            // 119000 - 5950 = 213050 cents.
            QCOMPARE(book->kontoSaldo(QStringLiteral("1200")).cents(), 100000 + 119000 - 5950);
            break;
        case 1261:
            // After the cancel there must be no entry at all, not even one of zero.
            QVERIFY(book->saldovortraege().isEmpty());
            break;
        default:
            break;
        }
    }

    // 1259 asks only for the carry-forward balances not entered yet: with the
    // bank's entered, only the cash account is asked and the bank's stays;
    // with both entered, nothing is asked and the user is told where to change them.
    void carryForwardAsksOnlyWhatIsMissing()
    {
        QuonFixture fixture;
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR03")));
        // The bank's carry-forward of 2.500,00 is there before the command runs, so only cash is
        // missing.
        QVERIFY(book->setSaldovortrag(QStringLiteral("1200"), EuroType::fromCents(250000)));
        {
            // Each run has its own guard in its own block, so the prompts of the first run are not
            // counted for the second.
            Interaction::ScriptGuard script;
            script.expect(Kind::Input).text(QStringLiteral("Konto 1000 Kasse")).answerValue(QStringLiteral("120,50"));
            script.expect(Kind::Message).answer(QStringLiteral("OK"));
            QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, 1259), 1);
            QVERIFY(script.verify());
            // Goes through all prompts, the closing message included: the bank account may not be
            // mentioned anywhere, as it was not touched.
            for (const auto& asked : script.asked())
                QVERIFY2(!asked.text.contains(QStringLiteral("Konto 1200")), qPrintable(asked.text));
        }
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1000")).cents(), qint64(12050));
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1200")).cents(), qint64(250000));
        {
            Interaction::ScriptGuard script;
            script.expect(Kind::Message).text(QStringLiteral("Für Kasse und Bank sind bereits Saldovorträge eingetragen"))
                .answer(QStringLiteral("OK"));
            // The answer is 0, because nothing was entered the second time.
            QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, 1259), 0);
            QVERIFY(script.verify());
        }
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1000")).cents(), qint64(12050));
    }

    // The export names the file it wrote exactly as the user chose it: a
    // name with a macro and markup is shown as it stands.
    void exportNamesItsFileLiterally()
    {
        QuonFixture fixture;
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR03")));
        // The file name holds text that looks like a macro and like markup. Either would change
        // the name shown if the message treated it as its own text.
        const QString file = fixture.dir.filePath(QStringLiteral("k$TR(speichern)k<b>x.sqlite"));
        // Without a replacer no macro would be expanded and the test could not fail on it, so the
        // real replacement is installed for this test.
        KltServices::setMacroReplacer([](const QString& t) { return kx_replaceMacroText(t, nullptr, nullptr); });
        // The counterpart to the replacer: it marks text that must come through the replacement
        // unchanged.
        KltServices::setMacroLiteral([](const QString& t) { return kx_macroLiteral(t); });
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Kassenbuch exportieren")).answerValue(file);
        script.expect(Kind::Message).title(QStringLiteral("Kassenbuch exportieren")).answer(QStringLiteral("OK"));
        // The answer is kept and compared only after both hooks are removed. A failing QCOMPARE
        // leaves the function at once, and the hooks would then stay installed for the tests that
        // follow.
        const int answer = CashBookActions::runCashBookCommand(nullptr, book, 1213);
        KltServices::setMacroReplacer(nullptr);
        KltServices::setMacroLiteral(nullptr);
        QCOMPARE(answer, 1);
        QVERIFY(script.verify());
        QVERIFY(QFile::exists(file));
        // Entry 0 is the file dialog and entry 1 the message. If the message is missing, value()
        // gives an empty entry and the check below fails cleanly.
        const QString text = script.asked().value(1).text;
        // The macro must stand unexpanded, and the angle brackets must be escaped, so that a
        // rich-text message shows them as characters.
        QVERIFY2(text.contains(QStringLiteral("in die Datei ") + QDir::toNativeSeparators(fixture.dir.path())
                               + QStringLiteral("/k$TR(speichern)k&lt;b&gt;x.sqlite exportiert.")),
                 qPrintable(text));
    }

    // The year closing through its id once every turnover is booked: asked,
    // done, told with the closing balances; the release after it.
    void closingAndRelease()
    {
        QuonFixture fixture;
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR03")));
        // The opening balance of 500,00 has to be part of the closing balance checked below.
        QVERIFY(book->setSaldovortrag(QStringLiteral("1200"), EuroType::fromCents(50000)));
        KontoBuchung income;
        income.datum = QDate(2018, 2, 1);
        income.betrag = EuroType::fromCents(119000);
        income.konto = QStringLiteral("8400");
        income.gegenkonto = QStringLiteral("1200");
        QVERIFY(book->addBuchung(income) > 0);
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("Möchten Sie den Jahresabschluss 2018 durchführen?")).answer("Nein");
        QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, 1248), 0);
        // Answered no, the year stays open, and the same command can be given again.
        QVERIFY(!book->isJahresabschluss());
        // Steps may be added to the same guard between commands; each pair is queued just before
        // the command that uses it.
        script.expect(Kind::Message).text(QStringLiteral("Möchten Sie den Jahresabschluss 2018 durchführen?")).answer("Ja");
        // The closing balance of the bank is 50000 + 119000 = 169000 cents, shown as 1.690,00.
        script.expect(Kind::Message).text(QStringLiteral("1200 Bank: 1.690,00")).answer(QStringLiteral("OK"));
        QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, 1248), 1);
        script.expect(Kind::Message).text(QStringLiteral("zurücknehmen")).answer("Ja");
        script.expect(Kind::Message).text(QStringLiteral("ist zurückgenommen")).answer(QStringLiteral("OK"));
        QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, 1249), 1);
        QVERIFY(script.verify());
        kx_releaseKontoGlobals();
        book = GetKontoGlobal(ProjektIndex::activeIndex());
        QVERIFY(!book->isJahresabschluss());
        // The release takes back the closing but not the lock: the bookings stay locked up to the
        // end of the year.
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), QDate(2018, 12, 31));
        // The closing balances also stay stored after the release.
        QCOMPARE(book->schlusssalden().value(QStringLiteral("1200")).cents(), 169000);
    }

    // The cash book view: an entry with account, counter-account, VAT key
    // and receipt is booked and shown with the running balance; a monthly
    // entry is a regular booking and makes its due bookings so far; a
    // booking in the locked period is refused with the reason.
    void cashBookViewEntry()
    {
        QuonFixture fixture;
        // The number of due bookings depends on today's date, so the clock is fixed. It is set
        // back at the end, as it holds for the whole process.
        DateHelper::setToday(QDate(2018, 3, 15));
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR03")));
        QVERIFY(book->setSaldovortrag(QStringLiteral("1200"), EuroType::fromCents(100000)));
        CashBookView view(book);
        view.datumEdit()->setDate(QDate(2018, 2, 10));
        view.artBox()->setCurrentIndex(1); // Einnahme
        view.betragEdit()->setText(QStringLiteral("1.190,00"));
        // The account is found by its number and not by its place in the list, so a new account in
        // the chart does not shift it.
        view.kontoBox()->setCurrentIndex(view.kontoBox()->findData(QStringLiteral("8400")));
        view.belegEdit()->setText(QStringLiteral("RE-2018-7"));
        view.textEdit()->setText(QStringLiteral("Honorar Februar"));
        QVERIFY(view.buchen());
        QCOMPARE(view.table()->rowCount(), 1);
        // The running balance starts with the carry-forward: 100000 + 119000 = 219000 cents.
        QCOMPARE(view.table()->item(0, CashBookView::Saldo)->text(), QStringLiteral("2.190,00 €"));
        QCOMPARE(view.table()->item(0, CashBookView::Beleg)->text(), QStringLiteral("RE-2018-7"));
        QCOMPARE(view.table()->item(0, CashBookView::Steuer)->text(), QStringLiteral("USt 19 %"));

        Interaction::ScriptGuard script;
        // With today at 15 March, a monthly entry from 1 January is due on 1 January, 1 February
        // and 1 March, which makes three bookings.
        script.expect(Kind::Message).text(QStringLiteral("Es wurden 3 Buchungen erzeugt.")).answer(QStringLiteral("OK"));
        view.datumEdit()->setDate(QDate(2018, 1, 1));
        view.artBox()->setCurrentIndex(0); // Ausgabe
        view.betragEdit()->setText(QStringLiteral("500,00"));
        view.kontoBox()->setCurrentIndex(view.kontoBox()->findData(QStringLiteral("4210")));
        view.textEdit()->setText(QStringLiteral("Miete Atelier"));
        // The interval is chosen by its value 1, which is also what the stored template must
        // carry.
        view.intervallBox()->setCurrentIndex(view.intervallBox()->findData(1));
        QVERIFY(view.buchen());
        // The fee and three rents. In date order the balance runs 1.000 - 500 = 500, then 0, then
        // 1.190 after the fee and 690 after the last rent.
        QCOMPARE(view.table()->rowCount(), 4);
        QCOMPARE(book->vorlagen().last().intervall, 1);
        // Three rents of 50000 cents each; the account sums them with the sign of money going out.
        QCOMPARE(book->kontoSaldo(QStringLiteral("4210")).cents(), -150000);
        // By day: rent on 1 January, 1 February, the fee on 10 February, rent on 1 March.
        QCOMPARE(view.table()->item(3, CashBookView::Saldo)->text(), QStringLiteral("690,00 €"));

        QVERIFY(book->setFestgeschriebenBis(zDate(28, 2, 2018)));
        script.expect(Kind::Message).text(QStringLiteral("liegt im festgeschriebenen Zeitraum")).answer(QStringLiteral("OK"));
        // Back to a single entry; otherwise the interval chosen above would still apply to this
        // one.
        view.intervallBox()->setCurrentIndex(0);
        // 20 February lies before the lock date of 28 February, so the entry must be refused.
        view.datumEdit()->setDate(QDate(2018, 2, 20));
        view.betragEdit()->setText(QStringLiteral("20,00"));
        QVERIFY(!view.buchen());
        QVERIFY(script.verify());
        // The refused entry leaves the book with the four bookings it had.
        QCOMPARE(book->buchungen().size(), 4);
        DateHelper::resetClock();
    }

    // A sale on an account of the one-stop shop needs its member state and
    // rate; the booking keeps both and the list shows them.
    void ossSaleEntry()
    {
        // Lies after the date of the sale entered below; the clock is set back at the end of the
        // test.
        DateHelper::setToday(QDate(2018, 12, 1));
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR04")));
        CashBookView view(book);
        view.datumEdit()->setDate(QDate(2018, 5, 2));
        view.artBox()->setCurrentIndex(1); // Einnahme
        view.betragEdit()->setText(QStringLiteral("105,50"));
        view.kontoBox()->setCurrentIndex(view.kontoBox()->findData(QStringLiteral("4331")));
        Interaction::ScriptGuard script;
        // The same message is expected twice: once with no member state chosen and once with a
        // state but a rate of 100, which is not accepted.
        script.expect(Kind::Message).text(QStringLiteral("Bitte wählen Sie den Mitgliedstaat")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).text(QStringLiteral("Bitte wählen Sie den Mitgliedstaat")).answer(QStringLiteral("OK"));
        // The refused entry stays in the fields, so the next attempts only add what was missing.
        QVERIFY(!view.buchen());
        view.euLandBox()->setCurrentIndex(view.euLandBox()->findData(QStringLiteral("FR")));
        view.euSatzEdit()->setText(QStringLiteral("100"));
        QVERIFY(!view.buchen());
        view.euSatzEdit()->setText(QStringLiteral("5,5"));
        QVERIFY(view.buchen());
        QVERIFY(script.verify());
        QCOMPARE(book->buchungen().size(), 1);
        QCOMPARE(book->buchungen().first().euLand, QStringLiteral("FR"));
        // The rate is kept in hundredths of a percent: 5,5 becomes 550, so no fraction has to be
        // stored.
        QCOMPARE(book->buchungen().first().euSatz, 550);
        QCOMPARE(view.table()->item(0, CashBookView::Steuer)->text(), QStringLiteral("OSS FR 5,5 %"));
        // A sale at home carries no member state, whatever the field shows.
        view.betragEdit()->setText(QStringLiteral("119,00"));
        // The member state field still holds FR from the sale before, but this account does not
        // belong to the one-stop shop.
        view.kontoBox()->setCurrentIndex(view.kontoBox()->findData(QStringLiteral("4400")));
        QVERIFY(view.buchen());
        // The state is taken over by the kind of account, so a value left in the field does not
        // end up in a domestic booking.
        QCOMPARE(book->buchungen().last().euLand, QString());
        DateHelper::resetClock();
    }

    void takeoverWithoutCaseOrForm()
    {
        kx_deleteAllSteuerPtr();
        // Without a case the takeover answers -1 instead of reaching for one.
        QCOMPARE(EurTakeover::UebernahmeUstGst(ProjektIndex::activeIndex(), 1223, 1, false), -1);
        freshBook(2018);
        // A case exists now, but 1224 names no form, which is a failure and so again -1.
        QCOMPARE(EurTakeover::UebernahmeUstGst(ProjektIndex::activeIndex(), 1224, 1, false), -1);
        // With a case and a form but no bookings the answer is 0. Callers must keep this apart
        // from -1: for 0 there is a sentence saying that no values were taken over, for -1 the
        // text is empty.
        QCOMPARE(EurTakeover::UebernahmeUstGst(ProjektIndex::activeIndex(), 1223, 1, false), 0);
    }

    // The standard templates of the cash book through the template command.
    void bookingTemplateStore()
    {
        QuonFixture fixture;
        KontoGlobal* book = freshBook(2018);
        QVERIFY(book->setKontenplanName(QStringLiteral("SKR04")));
        // The store is given no book and works on the active one, so the case has to be there
        // before the command runs.
        CashBookActions::TemplateStore store;
        Interaction::ScriptGuard script;
        // The command asks first and adds the templates only after a yes; the message after it
        // names their number.
        script.expect(Kind::Message).title(QStringLiteral("Frage")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).text(QStringLiteral("Es wurden 5 Vorlagen in die Liste")).answer(QStringLiteral("OK"));
        QCOMPARE(CommandRouting::runBookingTemplateCommand(nullptr, 1227, QString(), &store), 1);
        QVERIFY(script.verify());
        // Checked in the book itself, so the five templates have really arrived there and not just
        // in the store.
        QCOMPARE(book->vorlagen().size(), 5);
        // The chart set on the book is the one the store reports.
        QCOMPARE(store.getKontenplanName(), QStringLiteral("SKR04"));
    }

    // Edit > first noted dialog: the first code-100 entry of the case log
    // that has a path; other codes and empty paths are passed over.
    void firstNotedDialog_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("opened");   // empty: nothing
        // Codes and paths belong together by position. Both entries qualify here, and the earlier
        // one wins.
        QTest::newRow("first code-100 entry") << QList<int>{100, 100} << QStringList{"AA[M]\\AA0001", "KONT[M]"}
                                             << "AA[M]\\AA0001";
        QTest::newRow("an empty path is passed over") << QList<int>{100, 100} << QStringList{"", "KONT[M]"} << "KONT[M]";
        QTest::newRow("other codes are passed over") << QList<int>{50, 100} << QStringList{"UEBER[M]", "KONT[M]"}
                                                    << "KONT[M]";
        // Each entry fails for its own reason: the first has a path but code 50, the second has
        // code 100 but no path.
        QTest::newRow("no such entry: nothing") << QList<int>{50, 100} << QStringList{"UEBER[M]", ""} << "";
    }
    void firstNotedDialog()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, paths);
        QFETCH(QString, opened);
        QuonFixture fixture;
        kx_neuesProjekt(ProjektIndex::activeIndex());
        Protokoll_* log = ProjektIndex::activeIndex().GetProtokoll();
        QVERIFY(log);
        // The entries are added in the order of the row, since the search depends on which comes
        // first.
        for (int i = 0; i < codes.size(); ++i)
            log->Add(codes.at(i), 12000, paths.at(i));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // Creating the window may log lines of its own; they are dropped, so that only those of
        // the command are searched.
        KltPlatformApi::LogCapture::clear();
        window.bearbeiten_activated(1208);
        // Without the window's views the dialog opening is logged with its path.
        const QString all = KltPlatformApi::LogCapture::texts().filter(QStringLiteral("openDialog")).join('\n');
        // Every path that was not chosen must be absent too, so opening a second dialog fails the
        // test. The paths are matched with their brackets or quotes, so that a path that is only
        // part of a longer one does not count.
        for (const QString& p : paths)
            if (!p.isEmpty())
                QCOMPARE(all.contains(QStringLiteral("(") + p + QStringLiteral(")"))
                             || all.contains(QStringLiteral("\"") + p + QStringLiteral("\"")),
                         p == opened);
        // When nothing qualifies, there may be no opening line at all, not even one with an empty
        // path.
        QCOMPARE(all.isEmpty(), opened.isEmpty());
    }
};

QUON_TEST(TestCashBookActions)
#include "tst_cashbookactions.moc"
