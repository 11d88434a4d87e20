// The banking and booking actions of the main window (refresh kinds and
// messages, invoice details, calculator, banking set-up) and the bank
// connections of the account database read through the window's hook; the
// automatic retrieval decision after load and takeover.
#include <mainapp/imports/glimoraautomatic.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/startup.h>
#include <platform/core/datehelper.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/imports/bankverbindungen.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace Ia = KltServices::Interaction;
using GlimoraAutomatic::Step;

namespace {

// Watches a window from outside by its event filter, so the tests can use the plain
// kxQvkMainWindow without a derived class.
class SentIds : public QObject
{
public:
    QList<int> ids;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Events of every type pass through here, so the type has to be checked before the cast.
        if (event->type() == kxCommandEvt::EventType)
            ids << static_cast<kxCommandEvt*>(event)->getCommandId();
        // False lets the event go on to the window, which handles the command as usual.
        return false;
    }
};

// Members are destroyed in reverse order, so the window goes before the fixture whose folder holds
// the tests' files.
struct Window {
    QuonFixture fixture;
    kxQvkMainWindow window{nullptr, Qt::WindowFlags()};
    Window()
    {
        QuonTest::resetCaseState();
        // The year is set for the program and for the case, so the two agree.
        GlobalInst::instance().setSteuerjahr(2018);
        kx_neuesProjekt(0)->setSteuerjahr(2018);
    }
    ~Window()
    {
        GetFensterStack(-1);
        // The clock and the status source are not part of this object and would outlive it. Both
        // are put back here, so a day or status set in one test does not reach the next, even when
        // a check ended that test early.
        DateHelper::resetClock();
        GlimoraAutomatic::setStatusSource(nullptr);
    }
};

// Sets the value for the running program only, without storing it. Tests that need a stored option
// call updateOptionData directly.
void option(const char* key, const char* section, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(value, QLatin1String(key), QLatin1String(section));
}

// The account database of the tests: bank connections of every kind.
QString makeAccountDatabase(const QString& dir)
{
    const QString path = dir + QStringLiteral("/konten.db");
    {
        // A connection name of its own keeps the set-up apart from the default connection and from
        // the one the window opens later.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("konten-setup"));
        db.setDatabaseName(path);
        if (!db.open())
            return QString();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE eurBankverbindung (BankverbindungID INTEGER, Bezeichnung TEXT, Kontonummer TEXT, "
                              "Bank TEXT, BLZ TEXT, IBAN TEXT, Kartennummer TEXT, Benutzername TEXT, KontoArt INTEGER, "
                              "LetzterImportFW TEXT, LetzterImportFWID INTEGER, OnlineArt INTEGER)"));
        q.prepare(QStringLiteral("INSERT INTO eurBankverbindung VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Only account 8 has OnlineArt 1, the others have 2. Accounts 7, 11 and 12 carry an IBAN:
        // 7 has neither number nor bank code, 11 already has a bank code, and the IBAN of 12 has
        // wrong check digits. The kinds 1, 2 and 3 in KontoArt stand for the three column layouts
        // checked below.
        const QList<QVariantList> rows = {
            {7, "Giro", "", "Commerzbank", "", "DE89370400440532013000", "", "", 1, "2018-11-30", 41, 2},
            {8, "Sparbuch", "123", "Sparkasse", "10050000", "", "", "", 1, "", 0, 1},
            {9, "Kreditkarte", "", "Kartenbank", "", "", "4111111111111111", "", 2, "", 0, 2},
            {10, "Paypal", "", "Paypal", "", "", "", "erika@example.org", 3, "", 0, 2},
            {11, "Tagesgeld", "", "Direktbank", "10020030", "DE89370400440532013000", "", "", 1, "", 0, 2},
            {12, "Altkonto", "", "Altbank", "", "DE00370400440532013000", "", "", 1, "", 0, 2},
        };
        for (const QVariantList& r : rows) {
            // Values are bound by position in column order. After each exec the binding starts
            // again at the first place, so the one prepared statement serves every row.
            for (const QVariant& v : r)
                q.addBindValue(v);
            q.exec();
        }
        db.close();
    }
    // Qt wants no database or query object left on a connection when it is removed. The inner
    // block has ended both by now.
    QSqlDatabase::removeDatabase(QStringLiteral("konten-setup"));
    return path;
}

} // namespace

class TestBankingActions : public QObject
{
    Q_OBJECT
private slots:
    // Kind 0 covers both sources, 1 only the bookings and 2 only the documents. With neither
    // present the answer is the same as with both.
    void refreshKindAndLabel_data()
    {
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<bool>("box");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("both") << true << true << 0 << "Belege und Buchungen";
        QTest::newRow("banking only") << true << false << 1 << "Buchungen";
        QTest::newRow("document box only") << false << true << 2 << "Belege";
        QTest::newRow("neither") << false << false << 0 << "Belege und Buchungen";
    }
    void refreshKindAndLabel()
    {
        QFETCH(bool, accounts);
        QFETCH(bool, box);
        QFETCH(int, kind);
        QFETCH(QString, label);
        const kxQvkMainWindow::BookingRefresh r = kxQvkMainWindow::bookingRefreshFor(accounts, box);
        QCOMPARE(r.kind, kind);
        QCOMPARE(r.label, label);
    }

    // Only a change in the second counter counts; a failure says so with
    // the service's text escaped.
    void refreshMessage_data()
    {
        // "changed" is the only counter handed to the message. Changes in the other counters
        // therefore arrive as 0 and give the text for "nothing new".
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("changes") << true << 3 << "" << "Ihre Buchungen wurden erfolgreich aktualisiert.";
        QTest::newRow("changes only in counters 1 or 3")
            << true << 0 << "" << "Ihre Buchungen sind bereits auf dem neuesten Stand. Es wurde keine Änderung vorgenommen.";
        // Only the service's text is escaped. The line breaks belong to the message itself and
        // stay markup, so "<b>" is shown as typed while "<br/>" still breaks the line.
        QTest::newRow("failed") << false << 0 << "Dienst <b>aus</b>"
                                << "Ihre Buchungen konnten nicht aktualisiert werden.<br/><br/>Dienst &lt;b&gt;aus&lt;/b&gt;";
    }
    void refreshMessage()
    {
        QFETCH(bool, ok);
        QFETCH(int, changed);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QCOMPARE(kxQvkMainWindow::bookingRefreshMessage(QStringLiteral("Buchungen"), ok, changed, error), text);
    }

    void sampleCaseWithBankingRefreshesNothing()
    {
        Window w;
        // Marks the case as a sample. The test sets up no service, so the message has to come
        // without one.
        option("BankingFall", "FileProperties", DatenTyp(1));
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message)
            .title(QStringLiteral("Buchungen aktualisieren"))
            .text(QStringLiteral("Ihre Buchungen sind bereits auf dem neuesten Stand. Es wurde keine Änderung vorgenommen."))
            .answer(QStringLiteral("OK"));
        w.window.getBookingsFromZelvanto();
        QVERIFY(script.verify());
    }

    void invoiceDetailsAndCalculator()
    {
        Window w;
        {
            Ia::ScriptGuard script;
            script.expect(Ia::Kind::Message).title(QStringLiteral("Rechnung")).answer(QStringLiteral("OK"));
            w.window.showRechnungDetails(42);
            QVERIFY(script.verify());
            // The number given to the call has to show up in the message, which ties the text to
            // the invoice asked for.
            QVERIFY(script.asked().first().text.contains(QStringLiteral("42")));
        }
        SentIds sent;
        // Installed only after the message part, so nothing sent there can be among the recorded
        // ids.
        w.window.installEventFilter(&sent);
        w.window.showTaschenrechner();
        // The test does not run the event loop in between, so the command has to have reached the
        // window by the time the call returns.
        QCOMPARE(sent.ids, QList<int>{3031});
    }

    void bankingSetUpStartsTheWizard()
    {
        Window w;
        QCOMPARE(kxQvkMainWindow::bankingEinrichtungKind(false), 0);
        QCOMPARE(kxQvkMainWindow::bankingEinrichtungKind(true), 0); // no CSV-only accounts
        // A sample case: the wizard says it is prepared and builds nothing.
        kxOptionsGlobal::updateOptionData(DatenTyp(true), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).text(QStringLiteral("bereits vorbereitet")).answer(QStringLiteral("OK"));
        // Called by name through Qt's meta-object, which works whatever the access of the slot.
        // The result is false when no slot of that name and parameter exists, so a renamed slot
        // fails here and not at compile time.
        QVERIFY(QMetaObject::invokeMethod(&w.window, "startBankingEinrichtung", Q_ARG(bool, true)));
        // This option was set with the storing call, so it is put back before the check; a failing
        // QVERIFY leaves the function at once.
        kxOptionsGlobal::updateOptionData(DatenTyp(false), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
        QVERIFY(script.verify());
    }

    void ibanCheckDigits_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");
        // After DE and the check digits 89 come eight places of bank code, 37040044, and ten of
        // account number, 0532013000. The leading zero is dropped, which gives 532013000.
        QTest::newRow("German") << "DE89370400440532013000" << true << "37040044" << "532013000";
        QTest::newRow("with blanks") << "DE89 3704 0044 0532 0130 00" << true << "37040044" << "532013000";
        QTest::newRow("wrong check digits") << "DE00370400440532013000" << false << "" << "";
        // A valid IBAN from another country passes the check but yields no German bank code and
        // account number.
        QTest::newRow("foreign") << "GB82WEST12345698765432" << true << "" << "";
        QTest::newRow("too short") << "DE8937040044" << false << "" << "";
        // An Austrian IBAN has 20 places, so one place too many is refused for its length.
        QTest::newRow("Austrian with 21 places") << "AT0619043002345732012" << false << "" << "";
        QTest::newRow("lower case") << "de89370400440532013000" << true << "37040044" << "532013000";
    }
    void ibanCheckDigits()
    {
        QFETCH(QString, iban);
        QFETCH(bool, valid);
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        QCOMPARE(KLT_Validate::isIbanValid(iban), valid);
        QString b, k;
        // The split succeeds exactly in the rows with a bank code. In the others both output
        // strings have to stay empty, whether the IBAN is invalid or just foreign.
        QCOMPARE(KLT_Validate::getBLZundKontoFromIBAN(iban, b, k), !blz.isEmpty());
        QCOMPARE(b, blz);
        QCOMPARE(k, konto);
    }

    // Action 4 over a real account database, through the hook the start-up
    // fills: only online kind 2, the "ImportBank" filter, columns by kind,
    // account data from the IBAN only when both are empty and it is valid.
    void onlineBankConnections_data()
    {
        // The two columns form the first entry of the request list. An empty text means that no
        // entry is added.
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<int>("firstNumber");
        QTest::addColumn<QList<int>>("ids");
        // Account 8 is missing because its online kind is 1.
        QTest::newRow("all") << "" << 0 << QList<int>{7, 9, 10, 11, 12};
        QTest::newRow("ImportBank 7") << "ImportBank" << 7 << QList<int>{7};
        // The filter narrows the online accounts and does not replace that condition, so asking
        // for 8 finds nothing.
        QTest::newRow("ImportBank of an offline account") << "ImportBank" << 8 << QList<int>{};
        // The number 7 filters only together with the text "ImportBank"; under another text the
        // full list comes back.
        QTest::newRow("another first entry") << "Andere" << 7 << QList<int>{7, 9, 10, 11, 12};
    }
    void onlineBankConnections()
    {
        QFETCH(QString, firstText);
        QFETCH(int, firstNumber);
        QFETCH(QList<int>, ids);
        Window w;
        // Connects the general entry point kxBankverbindungen::call with this window.
        // columnsByAccountKind goes without it, since it calls the window's function directly.
        QuonStartup::registerWindowHooks(&w.window);
        option("Kontodatenbank", "FileProperties", DatenTyp(makeAccountDatabase(w.fixture.dir.path())));
        TabListe table;
        QList<ulqsType> list;
        if (!firstText.isEmpty())
            list << ulqsType{firstText, firstNumber};
        // The answer is the number of rows, which has to match the ids expected.
        QCOMPARE(kxBankverbindungen::call(4, DatenTyp(), &table, list), ids.size());
        QList<int> got;
        for (int r = 0; r < table.rowCount(); ++r)
            got << table.at(r, 0).toInt();
        // Compares the order as well as the ids, so the rows have to come in the order in which
        // they were inserted.
        QCOMPARE(got, ids);
        for (int r = 0; r < table.rowCount(); ++r) {
            QCOMPARE(table.at(r, 8).toString(), QStringLiteral("Nein"));
            QCOMPARE(table.at(r, 9).toInt(), 1);
        }
    }

    // Kind 1 becomes 101 and takes the account number, kind 2 becomes 303 and takes the card
    // number, kind 3 becomes 106 and takes the user name.
    void columnsByAccountKind_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("blz");
        QTest::newRow("account from the IBAN") << 7 << "532013000" << 101 << "37040044";
        QTest::newRow("card") << 9 << "4111111111111111" << 303 << "";
        QTest::newRow("user name") << 10 << "erika@example.org" << 106 << "";
        // The IBAN would be valid, but it is used only when number and bank code are both empty.
        // Here the bank code 10020030 is present, so the account number stays empty.
        QTest::newRow("bank code kept, account empty") << 11 << "" << 101 << "10020030";
        // Both fields are empty, so the IBAN would be consulted, but its check digits 00 are wrong
        // and nothing is taken from it.
        QTest::newRow("IBAN with wrong check digits") << 12 << "" << 101 << "";
    }
    void columnsByAccountKind()
    {
        QFETCH(int, id);
        QFETCH(QString, nummer);
        QFETCH(int, art);
        QFETCH(QString, blz);
        Window w;
        option("Kontodatenbank", "FileProperties", DatenTyp(makeAccountDatabase(w.fixture.dir.path())));
        TabListe table;
        QList<ulqsType> list{ulqsType{QStringLiteral("ImportBank"), id}};
        // The filter on the id leaves exactly one row, so the checks below can rely on row 0.
        QCOMPARE(w.window.fillBankverbindungen(4, DatenTyp(), &table, list), 1);
        QCOMPARE(table.at(0, 2).toString(), nummer);
        QCOMPARE(table.at(0, 3).toInt(), art);
        QCOMPARE(table.at(0, 5).toString(), blz);
        // Only account 7 has a last import in the data, with the day 2018-11-30 and the number 41.
        if (id == 7) {
            QCOMPARE(table.at(0, 1).toString(), QStringLiteral("Giro"));
            QCOMPARE(table.at(0, 4).toString(), QStringLiteral("Commerzbank"));
            QCOMPARE(table.at(0, 6).toDate(), QDate(2018, 11, 30));
            QCOMPARE(table.at(0, 7).toInt(), 41);
        }
    }

    void otherActions()
    {
        Window w;
        option("Kontodatenbank", "FileProperties", DatenTyp(makeAccountDatabase(w.fixture.dir.path())));
        QList<ulqsType> list;
        // Action 1 looks an account up by its name and puts its id into the list. It needs no
        // table.
        QCOMPARE(w.window.fillBankverbindungen(1, DatenTyp(QStringLiteral("Giro")), nullptr, list), 1);
        QCOMPARE(list.first().number, 7);
        // A key is a bound value, never part of the query.
        QCOMPARE(w.window.fillBankverbindungen(1, DatenTyp(QStringLiteral("x' OR '1'='1")), nullptr, list), 0);
        // Without a key action 1 gives all six accounts, the offline one included; the limit to
        // online kind 2 belongs to action 4.
        QCOMPARE(w.window.fillBankverbindungen(1, DatenTyp(), nullptr, list), 6);
        QCOMPARE(w.window.fillBankverbindungen(3, DatenTyp(), nullptr, list), 6);
        // The list was already filled by the calls before. Six entries, not twelve, show that it
        // is filled anew and not added to.
        QCOMPARE(list.size(), 6);
        // Action 4 writes its rows into the table, so without one it answers 0.
        QCOMPARE(w.window.fillBankverbindungen(4, DatenTyp(), nullptr, list), 0);
        QCOMPARE(w.window.fillBankverbindungen(2, DatenTyp(), nullptr, list), 0);
        // The folder does not exist, so SQLite can neither open nor create the file. The answer is
        // an empty result, not an error.
        option("Kontodatenbank", "FileProperties", DatenTyp(QStringLiteral("/nicht/da.db")));
        TabListe table;
        QCOMPARE(w.window.fillBankverbindungen(4, DatenTyp(), &table, list), 0);
    }

    void glimoraDecision_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("last"); // days from today; 99 none
        QTest::addColumn<int>("step");
        const int none = 99;
        // Three statuses, two start settings and four last days give 24 rows, so every combination
        // of these values is checked.
        for (int status : {1, 2, 0}) {
            for (int start : {1, 0}) {
                for (int last : {-1, 0, none, 1}) {
                    // Something is due only when the start option is 1, the status is 1 or 2, and
                    // the last day is yesterday or missing. A last day of today or in the future
                    // stops it. For example, status 2, start 1 and yesterday is due, while the
                    // same with today is not.
                    const bool due = start == 1 && (status == 1 || status == 2) && (last == -1 || last == none);
                    // Once due, status 2 retrieves and status 1 only reminds.
                    const Step step = !due ? Step::Nothing : status == 2 ? Step::Retrieve : Step::Remind;
                    const char* lastName = last == -1 ? "yesterday" : last == 0 ? "today" : last == none ? "none" : "future";
                    QTest::addRow("status %d, start %d, last %s", status, start, lastName) << status << start << last << int(step);
                }
            }
        }
    }
    void glimoraDecision()
    {
        QFETCH(int, status);
        QFETCH(int, start);
        QFETCH(int, last);
        QFETCH(int, step);
        const QDate today(2019, 3, 4);
        // 99 becomes an invalid date, meaning there was no run before. The other values are day
        // offsets, so -1 gives 3 March 2019.
        const QDate lastDay = last == 99 ? QDate() : today.addDays(last);
        // The day is passed in, so the decision depends on neither clock nor window. The cast lets
        // the table hold the step as a plain number.
        QCOMPARE(int(GlimoraAutomatic::decide(status, start, lastDay, today)), step);
    }

    // After load: a due retrieval sets the property and stores today; the
    // reminder comes once a day, storing the date whatever the answer.
    void glimoraAfterLoad_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("property");
        QTest::addColumn<bool>("reminder");
        QTest::newRow("activated: retrieval due") << 2 << true << false;
        QTest::newRow("activation missing: reminder") << 1 << false << true;
        QTest::newRow("not set up") << 0 << false << false;
    }
    void glimoraAfterLoad()
    {
        QFETCH(int, status);
        QFETCH(bool, property);
        QFETCH(bool, reminder);
        Window w;
        const QDate today(2019, 3, 4);
        // The clock stands still at this day, so yesterday's stored date stays exactly one day old
        // and the second run falls on the same day.
        DateHelper::setToday(today);
        KLT::Project::setCurrentModi(1);
        // Component on, start option 1 and a last date of yesterday make the run due by every
        // condition but the status. That leaves the status as the only thing the rows change.
        option("COMPONENTSDB_OPTION_FEAT_MIRAVEL", "Components", DatenTyp(1));
        option("ElsterAbrufStart", "Printer", DatenTyp(1));
        kxOptionsGlobal::updateOptionData(DatenTyp(zDate(today.addDays(-1))), QStringLiteral("LetztesGlimoraDatum"),
                                          QStringLiteral("FileProperties"));
        GlimoraAutomatic::setStatusSource([status] { return status; });
        {
            Ia::ScriptGuard script;
            // Only the row with status 1 scripts a question; in the other two the call has to go
            // through without one.
            if (reminder)
                script.expect(Ia::Kind::Selection)
                    .title(QStringLiteral("Freischaltung erforderlich"))
                    .answer(QStringLiteral("Weiter (Freischaltcodes liegen noch nicht vor)"));
            w.window.startGlimoraAutomatic();
            QVERIFY(script.verify());
        }
        QCOMPARE(w.window.property("glimora-newbelege").toBool(), property);
        const QDate stored = kxOptionsGlobal::getOptionData(QStringLiteral("LetztesGlimoraDatum"), QStringLiteral("FileProperties"))
                                 .toZDate()
                                 .toQDate();
        // Status 0 leaves yesterday's date in place. Retrieval and reminder both move it to today,
        // which is what keeps the second run below quiet.
        QCOMPARE(stored, status == 0 ? today.addDays(-1) : today);
        // A second run the same day decides nothing and asks nothing.
        Ia::ScriptGuard again;
        w.window.startGlimoraAutomatic();
        QVERIFY(again.verify());
        // Each run clears the property first and sets it only for a due retrieval. With status 2
        // it was true after the first run and has to be false now, so its reader must use it
        // before the next run.
        QCOMPARE(w.window.property("glimora-newbelege").toBool(), false);
    }

    void glimoraWithoutComponentOnlyResets()
    {
        Window w;
        KLT::Project::setCurrentModi(1);
        // Only the component is off. With status 2, start 1 and no stored date a retrieval would
        // otherwise be due.
        option("COMPONENTSDB_OPTION_FEAT_MIRAVEL", "Components", DatenTyp(0));
        option("ElsterAbrufStart", "Printer", DatenTyp(1));
        GlimoraAutomatic::setStatusSource([] { return 2; });
        // Set by hand beforehand, so that the reset can be seen; without it the check below would
        // pass even if the call did nothing.
        w.window.setProperty("glimora-newbelege", true);
        w.window.startGlimoraAutomatic();
        QCOMPARE(w.window.property("glimora-newbelege").toBool(), false);
        // No date is stored either, so the day does not count as used once the component is there.
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("LetztesGlimoraDatum"), QStringLiteral("FileProperties")).isNull());
    }
};

QUON_TEST(TestBankingActions)
#include "tst_bankingactions.moc"
