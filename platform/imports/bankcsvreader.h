#pragma once
// Reader of the CSV exports of German banks (docs/formats.md, "Bank CSV
// files"): the file's text (textdecoding.h), its rows (csvrows.h), the
// table's columns (bankcolumns.h) and the checks of its rows (banktable.h);
// each booking known again by its key (bookingid.h).
//
// All or nothing: every row is checked before anything is handed out; the
// first bad row ends the reading with a German text naming line and column,
// and no booking is returned.
#include <platform/core/boxitem.h>
#include <platform/imports/bankcolumns.h>
#include <platform/imports/bookingaccount.h>
#include <platform/imports/bookingid.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace KLT {

// One booking as the reader checked it. Counterparts and IBANs that many
// rows name are shared among the bookings of a file.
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
    // The booking of the account; its id follows from the key and the
    // occurrence, so the same row read again carries the same id.
    BoxItem boxItem(const BookingAccount& account) const;
};

struct BankCsvResult {
    QVector<CsvBooking> bookings;
    BookingAccount account;
    QString error;             // German, for the user; empty on success
    int line = 0;              // line (from 1) of the bad row, 0 for none
    QString encoding;          // "UTF-8" or "Windows-1252"
    QStringList unusedColumns; // the names of the header's columns not read (told to the user)
    int closingRows = 0;       // rows after the table read over (balances, sums, notes)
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

    // Called now and then while rows are checked: the part done of the whole.
    using Progress = std::function<void(int done, int total)>;

    // The text of the file's bytes (see decodeStatementText).
    static bool decode(const QByteArray& bytes, QString& text, QString& encoding, QString& error);

    // The rows of the file, each a list of fields, and the line (from 1) each
    // row starts on; with maxRows >= 0 only the first maxRows. False with
    // error when the bytes cannot be decoded or a quote is wrong (within the
    // rows read).
    static bool rows(const QByteArray& bytes, QList<QStringList>& rows, QList<int>& lines, QString& encoding,
                     QString& error, int maxRows = -1);
    // The bytes of the file at path, read in pieces up to MaxFileSize: a
    // larger file, or one that grows beyond the bound while it is read, is
    // refused (tooLargeText). False with a German error otherwise too.
    static bool readBytes(const QString& path, QByteArray& bytes, QString& error);

    // Reads the bookings of the file's table. Without a map the header row is
    // the first one naming a booking day and an amount (see CsvColumnMap);
    // rows above it may name the account ("IBAN", "Konto", "Kontonummer" in
    // the first field). More than MaxFileSize bytes are refused unread.
    static BankCsvResult read(const QByteArray& bytes, const CsvColumnMap* map = nullptr,
                              const Progress& progress = Progress());
    static BankCsvResult readFile(const QString& path, const CsvColumnMap* map = nullptr,
                                  const Progress& progress = Progress());

    // "dd.MM.yyyy" or "dd.MM.yy" (20yy); an invalid date fails.
    static bool parseDate(const QString& text, QDate& date);
};

} // namespace KLT
