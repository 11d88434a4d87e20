#pragma once
// The cash book of a cash-basis case (income-surplus accounting): a SQLite
// database (docs/formats.md, "Cash book") that belongs to the case and
// travels inside its case file as one of the case's documents, so saving,
// save-as, backups, the auto-save copy and a case password cover it like the
// rest of the case.
//
// While the case is open the database is a working file in the process's
// private temporary folder; every change that is committed is copied back
// into the case at once and marks the case as needing a save. Closing the
// case without saving drops the changes with the rest of the case.
//
// Every statement is constant SQL; values travel as bound values. GUI
// thread only.
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/core/zdate.h>

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <initializer_list>

class QSqlQuery;
class QVariant;

// One turnover of the cash book: a bank booking taken over from an import,
// waiting to be booked onto the accounts.
struct STBStruct {
    unsigned long key = 0;     // the turnover's key in "eurUmsatz" (UmsatzID)
    QString konto;             // the account it was booked on (IBAN or number, no blanks)
    QDate datum;               // booking day
    QDate valuta;              // value date; null when the bank does not say
    EuroType betrag;           // negative: money going out
    QString gegenpartei;       // payee or payer
    QString iban;              // the counterpart's IBAN
    QString verwendungszweck;  // the purpose, its lines joined by "\n"
    QString kategorie;         // the category the import gave, may be empty
    int importart = -1;        // kxImportBase::kxImportType of the import (2 CSV, 1 Starmoney, ...)

    // A turnover needs a booking day and an amount.
    bool isValid() const { return datum.isValid() && !betrag.isNull(); }
    // The key by which a turnover is known again: account, day, amount,
    // counterpart and purpose (blanks simplified).
    QString duplicateKey() const;
};

// One booking of the cash book ("eurBuchung"): an amount on an account
// against a counter-account on a day.
struct KontoBuchung {
    int id = 0;                // BuchungID; 0 for a booking not stored yet
    QDate datum;
    EuroType betrag;           // negative: money going out
    QString konto;             // the account booked on (number of the chart)
    QString gegenkonto;        // the money account (cash, bank)
    QString text;
    int vorlage = 0;           // the regular booking that made it, 0 none
    QDate faellig;             // the due day it was made for (regular bookings)
    int stornoVon = 0;         // a reversal: the booking it reverses
    bool storniert = false;    // reversed by a later booking
    QString beleg;             // the receipt (its number or name), may be empty
    int steuerschluessel = 0;  // the VAT key of the chart; 0: the account's own
    unsigned long umsatz = 0;  // the turnover it books ("eurUmsatz"), 0 none
    // A sale to a consumer taxable in another member state (one-stop shop):
    // the member state (ISO code, "AT") and its VAT rate in hundredths of a
    // per cent (2000: 20 %); empty and 0 for every other booking.
    QString euLand;
    int euSatz = 0;

    bool isValid() const { return datum.isValid() && !betrag.isNull(); }
};

// A booking template ("eurVorlage"). With an interval it is a regular
// booking: from its first due day on, every interval months a booking is due
// and is made once; with the reminder mark the due days are only noted as
// reminders.
struct KontoVorlage {
    int id = 0;
    QString bezeichnung;
    QString konto;
    QString gegenkonto;
    EuroType betrag;
    QString text;
    int intervall = 0;         // months between due days; 0: a plain template
    QDate beginn;              // first due day
    QDate ende;                // last possible due day; null: open
    bool erinnerung = false;
    bool standard = false;     // one of the chart's standard templates
};

class KontoGlobal
{
public:
    static const QString UmsatzTable;       // "eurUmsatz"
    static const QString DocumentName;      // "Kassenbuch.sqlite", the case document
    static const QString DocumentId;        // its fixed id among the case's documents
    static const QString BuchungTable;      // "eurBuchung"
    static constexpr int SchemaVersion = 4; // "eurInfo" row "Schemaversion"

    // The cash book of the case in the slot, made from the case's document
    // on first use (an empty one when the case has none yet).
    explicit KontoGlobal(ProjektIndex slot);
    ~KontoGlobal();
    KontoGlobal(const KontoGlobal&) = delete;
    KontoGlobal& operator=(const KontoGlobal&) = delete;

    ProjektIndex slot() const { return m_slot; }
    // The serial of the case this cash book belongs to (Steuer::serial).
    quint64 caseSerial() const { return m_caseSerial; }

    // The open connection, with the tables of the current schema and the
    // chart of accounts attached (kontenplan.h); null when the database
    // cannot be opened (lastError says why).
    QSqlDatabase* GetDBConnectKonto_Ptr();

    // The highest key of a table of the cash book ("eurUmsatz"); 0 for an
    // empty table, an unknown table or a failure (logged).
    unsigned long getMaxKey(QSqlDatabase* db, const QString& table);

    // Stores turnovers under the keys startKey, startKey + 1, ... (their own
    // keys are replaced). A turnover already in the cash book is not stored
    // again: per duplicate key the cash book keeps the largest number of equal
    // turnovers one import brought, so a file read again or an overlapping
    // export adds none, while two equal card payments of one day both stay.
    // All or nothing: an invalid row or a database failure stores nothing.
    // Answers the next free key (startKey + the number added); on failure
    // startKey, with lastError set. The rows handed in are left as given.
    unsigned long updateUmsatz(unsigned long startKey, QList<STBStruct>* rows);

    // What the last updateUmsatz did.
    struct UpdateResult {
        int read = 0;       // rows handed in
        int added = 0;      // rows stored
        bool failed = false;
    };
    UpdateResult lastUpdate() const { return m_lastUpdate; }
    QString lastError() const { return m_lastError; }

    // Names from the chart of accounts (kontenplan.h): a category's, and a
    // tax key's (its short form with kurz); empty for 0 and unknown numbers.
    static QString getKategorieBezeichnung(int kategorie);
    static QString getSteuerschluesselBezeichnung(int schluessel, bool kurz = false);

    // The turnovers in key order.
    QList<STBStruct> umsaetze();
    // The number of turnovers not yet booked.
    int countOffeneUmsaetze();

    // ---- settings of the cash book ("eurInfo")
    // The tax year of the cash book: its own setting, else the year of the
    // case's master record, else the program's year.
    int getSteuerjahr();
    bool setSteuerjahr(int year);
    // The chart of accounts the cash book books on ("SKR03", "SKR04").
    QString getKontenplanName();
    bool setKontenplanName(const QString& name);
    // The id of the previous-year case this cash book was taken over from;
    // empty when it was not made by a takeover.
    QString getDatenuebernahmeUID();
    bool setDatenuebernahmeUID(const QString& uid);

    // ---- the import state of a bank connection ("eurInfo" row
    // "ImportBankverbindung:<key>", value "yyyy-MM-dd;cents"): the day of the
    // last booking an import brought for the connection and the sum it brought.
    bool updateImportBankverbindung(const QString& key, const zDate& date, const EuroType& amount);
    // False while no import reached the connection.
    bool importBankverbindung(const QString& key, QDate& date, EuroType& amount);

    // ---- lock date: bookings up to and including it are locked
    // The lock date; badDate while none is set (or it cannot be read). The
    // connection argument is kept for the callers' form.
    zDate getFestgeschriebenBis(QSqlDatabase* = nullptr);
    // Moves the lock date forward; an earlier date than the current one or a
    // bad date is refused (false, logged). With log the change is logged.
    bool setFestgeschriebenBis(const zDate& date, QSqlDatabase* = nullptr, bool log = true);
    bool isFestgeschrieben(const QDate& day);
    // Whether bookings can be locked: the cash book opens and holds a
    // booking after the lock date (kontjournal.cpp).
    bool isFestschreibungMoeglich();
    // Due data: regular bookings due up to today (within the tax year) that
    // are not made yet; with reminders also due reminders not noted yet.
    bool hasDueData(bool reminders);

    // ---- bookings
    // Stores a new booking; its id, or -1 (lastError) for an invalid booking,
    // a day in the locked period or a failure.
    int addBuchung(const KontoBuchung& booking);
    // Changes a booking. A locked booking is not touched: it is reversed by
    // a booking of the opposite amount on its day and the changed booking is
    // stored as a new one, so every change stays visible. An open booking
    // cannot be moved into the locked period. Answers the id of the booking
    // holding the new values, -1 on failure.
    int changeBuchung(int id, const KontoBuchung& changed);
    // Deletes a booking; a locked one is reversed (on its day) instead. False
    // on failure.
    bool deleteBuchung(int id);
    QList<KontoBuchung> buchungen();
    // The bookings of the days from von to bis (both included), by day.
    QList<KontoBuchung> buchungen(const QDate& von, const QDate& bis);
    // The sum of the bookings per account (reversals included).
    QMap<QString, EuroType> kontenSummen();
    // The same for the bookings of the days from von to bis.
    QMap<QString, EuroType> kontenSummen(const QDate& von, const QDate& bis);

    // ---- the chart's accounts (kontokasse.cpp)
    // The name of an account of the cash book's chart; empty when unknown.
    QString kontoBezeichnung(const QString& konto);
    // The VAT key a booking on the account carries by the chart, 0 none.
    int kontoSteuerschluessel(const QString& konto);
    // The money accounts of the chart (cash, bank, transit), by number.
    QStringList geldkonten();
    // The chart's cash and bank account ("1000" and "1200" in SKR03).
    QString kasseKonto();
    QString bankKonto();
    bool isGeldkonto(const QString& konto);
    // The balance of an account: for a money account its carry-forward plus
    // the money booked against it, for any other the sum booked on it
    // (income positive, expenses negative).
    EuroType kontoSaldo(const QString& konto);
    // The VAT sums of the period by line of the VAT return (81, 86: net
    // sales at 19 % and 7 %; 66: input tax), from the bookings' VAT keys.
    // Empty with lastError set when they cannot be read (no chart of
    // accounts to give the keys' rates, a damaged cash book).
    QMap<int, EuroType> ustSummen(const QDate& von, const QDate& bis);
    // The same, leaving out the bookings named (by id) and adding further
    // gross sales by VAT key (an invoice's amount on its account's key):
    // the sales of a period taxed on agreed amounts, where an invoice counts
    // on its own day instead of the day its payment was booked.
    QMap<int, EuroType> ustSummen(const QDate& von, const QDate& bis, const QSet<int>& ohne,
                                  const QMap<int, qint64>& weitereBrutto);
    // The rate of a VAT key of the chart in per cent; 0 for none or unknown.
    double steuersatz(int schluessel);
    // The income-surplus lines of the period: per category of the chart
    // (the line of Anlage EÜR an account feeds) the sum booked on its
    // accounts, revenue positive, expenses negative.
    QMap<int, EuroType> eurZeilen(const QDate& von, const QDate& bis);
    // Whether the case is liable to VAT (the start wizard's answer).
    bool getUstPflicht();

    // ---- turnovers booked (kontokasse.cpp)
    // The turnovers not booked yet, in key order.
    QList<STBStruct> offeneUmsaetze();
    // Books a turnover on the account against the money account: one
    // booking of its day and amount, the turnover marked as booked with it.
    // Answers the booking's id, -1 (lastError) for a booked or unknown
    // turnover, a day in the locked period or a failure.
    int umsatzVerbuchen(unsigned long key, const QString& konto, const QString& gegenkonto, const QString& text,
                        int steuerschluessel = 0);
    // The account a turnover is booked on by a category of the categorisation
    // engine (empty: none known): for money going out the chart's account of
    // the category (rent, utilities, insurance, bank fees, work equipment,
    // training, books, telephone, tax advice, travel, vehicle tax), the private
    // withdrawals for private spending, the cash account for a cash
    // withdrawal; otherwise the revenue account at 19 % for money coming in
    // and the other business expenses for money going out. An account of the
    // chart given as the category is taken as it stands.
    QString kontoFuerKategorie(const QString& kategorie, const EuroType& betrag);
    // The categorisation engine's suggestion for turnovers: one category
    // (possibly empty) per turnover, in their order. Set at start-up.
    using KategorieVorschlag = QStringList (*)(const QList<STBStruct>& rows);
    static void setKategorieVorschlag(KategorieVorschlag hook);
    // Books every open turnover on the account the engine suggests (the
    // import's own category first) against the bank account; all or nothing.
    // Answers the number booked, -1 (lastError) on failure.
    int verbucheOffeneUmsaetze();

    // ---- cash export and import, year closing, carry-forward (kontokasse.cpp)
    // The whole cash book as one file (a copy of the database), and back:
    // the import replaces the case's cash book with a file of the same tax
    // year and a schema this program reads; false (lastError) otherwise,
    // the case's cash book unchanged.
    bool exportKasse(const QString& file);
    bool importKasse(const QString& file);
    // The bookings as a CSV file (docs/formats.md, "Cash book bookings CSV"),
    // and back: the import adds the file's bookings, all or nothing (a row
    // that does not read, a day in the locked period or outside the tax year
    // adds none). Answer the number of bookings written or added, -1
    // (lastError) on failure.
    int exportKassenbuchungen(const QString& file);
    int importKassenbuchungen(const QString& file);
    // Adds bookings read from a file, all or nothing: a booking without day
    // or amount, a day outside the tax year or in the locked period adds
    // none (lastError names it, with its line when lines are given, one per
    // booking). A booking equal to one the cash book holds (day, amount,
    // accounts, text; equal ones counted) is not added again. Answers the
    // number added, -1 on failure.
    int addBuchungen(const QList<KontoBuchung>& rows, const QList<int>& lines = {});
    // The year closing: refused (false, lastError) while turnovers wait to be
    // booked; otherwise every booking of the tax year is locked, the closing
    // balances of the money accounts noted as the carry-forward of the next
    // year, and the year marked as closed.
    bool kassenabschluss();
    // Releases a closed year: the mark goes, the lock date stays. False
    // (lastError) when the year is not closed.
    bool kasseFreigeben();
    // The closing balances the year closing noted (money account -> amount).
    QMap<QString, EuroType> schlusssalden();
    // The carry-forward balances of the money accounts (opening balances of
    // the tax year) and their change; a locked year refuses a change.
    QMap<QString, EuroType> saldovortraege();
    bool setSaldovortrag(const QString& konto, const EuroType& betrag);

    // ---- the form functions' parser: "SALDO:<konto>", "NAME:<konto>",
    // "GEWINN", "EINNAHMEN", "AUSGABEN", "OFFENE_UMSAETZE", "FESTGESCHRIEBEN";
    // a number alone is "SALDO:<number>". Unknown keys answer empty with
    // result type 0.
    void kontParser(const QString& key, bool flag, QString& text, int& resultType);

    // ---- templates and regular bookings
    int addVorlage(const KontoVorlage& vorlage);
    QList<KontoVorlage> vorlagen();
    // kind 0: the automatic run after loading, 1: the reminders, 2: the
    // regular bookings now. Kinds 0 and 2 make every due booking of the
    // regular bookings that is not made yet (up to today and the end of the
    // tax year, never in the locked period); kind 1 notes the due reminders.
    // Answers the number of bookings (reminders) made, 0 on failure.
    int regelmaessigBuchen(int kind, int interactive);
    // The due reminders noted so far (template id and due day).
    QList<QPair<int, QDate>> erinnerungen();
    // The chart's standard templates appended (again): their number, -1 when
    // the chart has none, 0 on failure.
    int refillBuchungsvorlagen();
    // Deletes every plain template (regular bookings stay); nonzero when done.
    int deleteBuchungsvorlagen();

    // ---- annual closing
    bool isJahresabschluss();
    // Closes the year (locks every booking of the tax year) or opens it
    // again (the lock date stays); nonzero when the state changed.
    int toggleJahresabschluss();

    // ---- checks (kontverify.cpp)
    // Checks the bookings' account assignment (account and counter-account
    // are account numbers, the counter-account a money account of the chart,
    // the two differ, reversals and reversed bookings match) and that every
    // turnover marked as booked stands in the journal (only "eurVerbucht")
    // as a booking of its day and amount. With konto not empty only the
    // bookings on that account (either side) and its turnovers. Each
    // inconsistent booking and turnover is logged as an error. Answers their
    // number, -1 (logged) for another journal or an unreadable cash book.
    int verifyBuchungen(const QString& konto, const QString& journal);
    // The module's state after its bookings changed from outside (an
    // import): the income-surplus statement of the case (EurGewinn::FormRecord)
    // takes revenue, input tax, expenses and profit from the bookings, and the
    // status is logged with the text. False without a case or cash book.
    bool updateStatus(const QString& text);

    // Closes the database and removes its working file; the case's document
    // stays as it is. The next use opens the case's document again.
    void Clear();

    // The working file of the open database (for tests and diagnostics).
    QString workingFile() const { return m_path; }

private:
    bool open();
    bool createSchema();
    QString info(const QString& key);
    bool setInfo(const QString& key, const QString& value);
    int insertBuchung(const KontoBuchung& booking);
    bool beginChange();
    bool commitChange();
    // The booking id as stored, for a change or a deletion; false (noted) when
    // it does not exist or is a reversed booking or a reversal.
    bool changeableBuchung(int id, KontoBuchung& old);
    // Books the reversal of old and marks old reversed, inside the open change.
    bool stornieren(const KontoBuchung& old);
    bool storeIntoCase();
    void fail(const QString& what, const QString& detail);
    // Runs a reading statement on the open cash book and hands each row to
    // each; false, with the failure noted as what, when it cannot run.
    bool readRows(const char* sql, std::initializer_list<QVariant> values, const QString& what,
                  const std::function<void(const QSqlQuery&)>& each);

    ProjektIndex m_slot;
    quint64 m_caseSerial = 0;
    QString m_connection;
    QString m_path;
    QSqlDatabase m_db;
    QString m_lastError;
    UpdateResult m_lastUpdate;
};

// The cash book of the slot's case; null for an empty or invalid slot. A new
// case in the slot gets a new cash book (the old working file goes). The
// flag is kept for the callers' form.
KontoGlobal* GetKontoGlobal(ProjektIndex slot, bool = false);
// Drops the cash book objects of every slot (at shutdown and in tests).
void kx_releaseKontoGlobals();

// Books the turnovers of the active case's cash book that wait to be booked
// (after an import) by the categorisation engine's suggestion
// (KontoGlobal::verbucheOffeneUmsaetze), logged; answers the number booked,
// -1 without cash book or when nothing could be booked (all or nothing).
int kx_umsatzUebernahme(int kind, const QString& text, bool flag);
