#pragma once
// Reader of the CSV exports of German banks (docs/formats.md, "Bank CSV
// files"): ";" between fields, quoted fields with doubled quotes and line
// breaks, UTF-8 (with or without BOM) or Windows-1252, rows before the table,
// columns found by their German names or given by the user.
//
// All or nothing: every row is checked before anything is handed out; the
// first bad row ends the reading with a German text naming line and column,
// and no booking is returned.
#include <platform/core/boxitem.h>
#include <platform/imports/bookingaccount.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace KLT {

// Column numbers (from 0) of a bank table; -1 where the file has none.
struct CsvColumnMap {
    int buchungstag = -1;
    int valuta = -1;
    int betrag = -1;
    int sollHaben = -1;         // "S"/"Soll" makes the amount negative, "H"/"Haben" positive
    int verwendungszweck = -1;
    int empfaenger = -1;
    int iban = -1;
    int zahler = -1;            // the payer's name where a file has one column per side (taken for money coming in)
    int auftragskonto = -1;     // the account of the statement, on every row (savings and cooperative banks)
    int kontonummer = -1;       // the counterpart's account number, with
    int blz = -1;               // its bank code (savings banks' CSV-MT940): the counterpart's IBAN
    int buchungstext = -1;      // the kind of booking; the purpose where the file has no purpose column
    int headerRow = -1;         // row (from 0) holding the column names; the table starts below it
    QStringList unused;         // the header's names of the columns not read

    // A table needs at least the booking day and the amount.
    bool isUsable() const { return buchungstag >= 0 && betrag >= 0; }
    // The columns named in one row, by their German names (case and blanks
    // ignored); headerRow is left to the caller.
    static CsvColumnMap fromHeader(const QStringList& fields);
};

// A key in short, for tables of many keys: the 64-bit hash of the key's
// UTF-8 bytes with the day, amount and length it was made of, compared
// whole. Two different keys agree only when their hashes collide on the
// same day with the same amount and length.
struct BookingKeyDigest {
    quint64 hash = 0;
    qint64 cents = 0;
    qint32 day = 0;     // Julian day, 0 without a date (32 bits hold every day of years 1 to 9999 and far beyond)
    quint32 length = 0;
    bool operator==(const BookingKeyDigest& o) const
    {
        return hash == o.hash && cents == o.cents && day == o.day && length == o.length;
    }
};
inline uint qHash(const BookingKeyDigest& d, uint seed = 0)
{
    return uint(d.hash ^ (d.hash >> 32)) ^ seed;
}
// One booking as the reader checked it, kept small: a file may hold a
// hundred thousand. Its texts are decoded once, while the file is read: the
// counterpart and IBAN shared among the bookings of the file that name the
// same, the purpose the very text its BoxItem takes over. The table takes it
// as a BoxItem (boxItem()), made only for the bookings it really takes.
struct CsvBooking {
    BookingKeyDigest key;     // account, date, amount, counterpart and text; its day and cents are the booking's
    int occurrence = 1;       // number among the equal bookings of the file, from 1
    QString person;           // blanks simplified
    QString iban;             // without blanks
    QString purpose;          // its lines as in the file ("\n" between them), trimmed

    QDate getDate() const { return key.day != 0 ? QDate::fromJulianDay(key.day) : QDate(); }
    EuroType getAmount() const { return EuroType::fromCents(key.cents); }
    QString getPerson() const { return person; }
    QString getIBAN() const { return iban; }
    QString text() const { return purpose; }
    // The purpose's lines, trimmed, without empty ones.
    QStringList getPurpose() const;
    // The booking of the account, sharing the booking's texts; its id
    // follows from the key and the occurrence, so the same row read again
    // carries the same id.
    BoxItem boxItem(const BookingAccount& account) const;
};

} // namespace KLT

// Moved as bytes when a vector of them grows.
Q_DECLARE_TYPEINFO(KLT::CsvBooking, Q_MOVABLE_TYPE);

namespace KLT {

struct BankCsvResult {
    QVector<CsvBooking> bookings;
    BookingAccount account;
    QString error;           // German, for the user; empty on success
    int line = 0;            // line (from 1) of the bad row, 0 for none
    QString encoding;        // "UTF-8" or "Windows-1252"
    QStringList unusedColumns; // the names of the header's columns not read (told to the user)
    bool ok() const { return error.isEmpty(); }
    QList<BoxItem> boxItems() const;
};

class BankCsvReader
{
public:
    // Larger files are refused before they are read: a real bank statement
    // of many years stays far below, and the reader holds the whole file.
    static constexpr qint64 MaxFileSize = 64ll * 1024 * 1024;
    // The German refusal of a file of `size` bytes (the file named when given).
    static QString tooLargeText(qint64 size, const QString& path = QString());

    // Called now and then while rows are checked: bytes of the file done, bytes in all.
    using Progress = std::function<void(int done, int total)>;

    // The text of the file's bytes: UTF-8 after a BOM, else UTF-8 when the
    // bytes are valid UTF-8, else Windows-1252. A byte Windows-1252 leaves
    // undefined fails, its line named in error.
    static bool decode(const QByteArray& bytes, QString& text, QString& encoding, QString& error);

    // The rows of the file, each a list of fields, and the line (from 1) each
    // row starts on; with maxRows >= 0 only the first maxRows (a preview need
    // not decode a whole statement). False with error when the bytes cannot
    // be decoded or a quote is left open (within the rows read).
    static bool rows(const QByteArray& bytes, QList<QStringList>& rows, QList<int>& lines, QString& encoding,
                     QString& error, int maxRows = -1);
    // The bytes of the file at path, read in pieces up to MaxFileSize: a
    // larger file, or one that grows beyond the bound while it is read, is
    // refused (tooLargeText). False with a German error otherwise too.
    static bool readBytes(const QString& path, QByteArray& bytes, QString& error);

    // Reads the bookings of the file's table. Without a map the header row is
    // the first one naming "Buchungstag" and "Betrag"; rows above it may name
    // the account ("IBAN", "Konto", "Kontonummer" in the first field). More
    // than MaxFileSize bytes are refused unread (tooLargeText).
    static BankCsvResult read(const QByteArray& bytes, const CsvColumnMap* map = nullptr,
                              const Progress& progress = Progress());
    static BankCsvResult readFile(const QString& path, const CsvColumnMap* map = nullptr,
                                  const Progress& progress = Progress());

    // "-1.234,56", "1234,56", "12" (optionally with a trailing "€" or "EUR")
    // in cents; false for anything else.
    static bool parseAmount(const QString& text, qint64& cents);
    // "dd.MM.yyyy" or "dd.MM.yy" (20yy); an invalid date fails.
    static bool parseDate(const QString& text, QDate& date);
};

// The key by which a booking is known again: account, date, amount,
// counterpart and text.
QString bookingKey(const QString& accountId, const BoxItem& booking);
// The same key from its parts; the text's lines may be joined by "\n" or " ".
QString bookingKey(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                   const QString& text);

BookingKeyDigest bookingKeyDigest(const QString& accountId, const BoxItem& booking);
// The text's lines are joined by " ", as bookingKey does.
BookingKeyDigest bookingKeyDigest(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                                  const QString& text);

} // namespace KLT
