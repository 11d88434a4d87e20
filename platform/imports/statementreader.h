#pragma once
// Readers of the bank statement files that finance programs and banks
// exchange (docs/formats.md, "Bank statement files"): Quicken's interchange
// format QIF, ISO 20022 camt.053 XML and SWIFT MT940. camt.053 and MT940 are
// read by AqBanking's importers; QIF by our own reader, since AqBanking 6 no
// longer has a QIF importer.
//
// All or nothing: the whole file is checked before anything is handed out;
// the first bad record ends the reading with a German text naming its line,
// and no booking is returned. Every reader is bounded: file size, records,
// line length, splits and XML nesting.
#include <platform/core/bookingaccount.h>
#include <platform/core/boxitem.h>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class HbsQifBuchung;

namespace KLT {

// One booking of a statement file.
struct StatementBooking {
    QString account;       // the statement's account: IBAN, else "BLZ/Konto" or the QIF account's name
    QDate date;            // booking day
    QDate valuta;          // value date; null when the file does not say
    qint64 cents = 0;      // negative: money going out
    QString person;        // payee or payer
    QString iban;          // the counterpart's IBAN
    QStringList purpose;   // the purpose's lines
    QString category;      // QIF: the category ("Auto:Benzin"); empty elsewhere
    int line = 0;          // line (from 1) of the record in the file
    int occurrence = 1;    // number among the equal bookings of the file, from 1
};

struct StatementResult {
    QString format;                    // "QIF", "camt.053", "MT940"
    QList<StatementBooking> bookings;
    QList<BookingAccount> accounts;    // one per statement account, in file order, with the bank's name
    QString error;                     // German, for the user; empty on success
    int line = 0;                      // line (from 1) of the bad record, 0 for none
    bool ok() const { return error.isEmpty(); }

    // The bookings of one account as booking-table items; ids follow from
    // the booking's key and its occurrence, so the same file read again
    // gives the same ids.
    QList<BoxItem> boxItems(const QString& accountId) const;
    // The bookings as import-tree records (the QIF category kept).
    QList<HbsQifBuchung> records() const;
};

// Limits of every reader.
struct StatementLimits {
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;
    static constexpr int MaxBookings = 200000;
    static constexpr int MaxLineLength = 64 * 1024;
    static constexpr int MaxSplits = 1000;
    static constexpr int MaxXmlDepth = 64;
    static constexpr int MaxStatements = 10000;
};

class QifReader
{
public:
    // A QIF file (bank, cash and card accounts): the records with D (date),
    // T or U (amount), P (payee), M (memo), L (category), S/$/E (splits,
    // one booking per split; their sum must be the record's amount),
    // closed by "^". "!Account" blocks name the account of the records that
    // follow; category and class lists are skipped; investment accounts
    // are refused.
    static StatementResult read(const QByteArray& bytes);
};

class BankStatementReader
{
public:
    static StatementResult readCamt053(const QByteArray& bytes);
    static StatementResult readMt940(const QByteArray& bytes);
    // The format told from the content: camt.052/053 (XML), MT940 (SWIFT
    // fields), QIF (its "!Type:" headers); anything else is refused as
    // none of them.
    static StatementResult read(const QByteArray& bytes);
    // The same for camt and MT940 alone: a bad one is told as what it is,
    // a QIF file as a QIF file.
    static StatementResult readStatement(const QByteArray& bytes);
    // Reads a file of at most MaxFileSize bytes (statementsOnly: readStatement).
    static StatementResult readFile(const QString& path, bool statementsOnly = false);

    // The bank's name for a German bank code (or a German IBAN), from
    // ktoblzcheck's bank data; empty when it is unknown.
    static QString bankName(const QString& bankCodeOrIban);
    // The bank's BIC for a German bank code (or a German IBAN), from the
    // Bundesbank's bank code file that ktoblzcheck's data hold; empty when
    // it is unknown.
    static QString bankBic(const QString& bankCodeOrIban);
};

// "-1,234.56", "-1.234,56", "1234,5", "12" in cents; false for anything else.
bool parseStatementAmount(const QString& text, qint64& cents);

} // namespace KLT
