#pragma once
// The exchange file of income-surplus lines (docs/formats.md, "Income-surplus
// lines"): the bookings of a cash book as a CSV file, written by the program's
// CSV export of the cash-book bookings and read by the income-surplus
// imports, so that the bookings of one case import into another.
//
// Reading is all or nothing: the first bad row fails the file with its line,
// and no booking is handed out. Bounded like the bank CSV files.
#include <platform/accounting/kontoglobal.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace KLT {

struct EurLinesResult {
    QList<KontoBuchung> bookings;
    QList<int> lines;   // the line (from 1) of each booking
    QString error;   // German, for the user; empty on success
    int line = 0;    // line (from 1) of the bad row
    bool ok() const { return error.isEmpty(); }
};

class EurLines
{
public:
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;
    static constexpr int MaxRows = 200000;

    // The file's bytes (UTF-8 with BOM): the header row, then one row a booking.
    static QByteArray write(const QList<KontoBuchung>& bookings);
    static EurLinesResult read(const QByteArray& bytes);
    static EurLinesResult readFile(const QString& path);
};

} // namespace KLT
