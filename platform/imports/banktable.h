#pragma once
// The checks of a bank table's rows, one row at a time: the rows above the
// table (the account they name, the header row), each booking's day,
// amount and texts, and the closing rows after the last booking (balances,
// sums, notes), which are read over.
#include <platform/imports/bankcsvreader.h>

#include <QHash>
#include <QSet>

namespace KLT {

class BankTable
{
public:
    // With a map the user gave, its header row and columns; else the header
    // is the first row naming the columns a table needs.
    BankTable(const CsvColumnMap* given, BankCsvResult& result);

    // The next row of the file and its line; false once the file failed
    // (the result holds the error and its line).
    bool addRow(const QStringList& fields, int line);
    // After the last row: false when the file holds no table.
    bool finish();

private:
    void enterTable();
    void noteAccount(const QStringList& row);
    void tableRow(const QStringList& fields, int line);
    bool readAmount(const QStringList& fields, int line, qint64& cents);
    bool noteOwnAccount(const QStringList& fields, int line);
    bool fail(int line, const QString& text);
    const QString& shared(QSet<QString>& texts, const QString& text);

    const CsvColumnMap* m_given;
    BankCsvResult& m_result;
    CsvColumnMap m_map;
    int m_rowIndex = 0;
    bool m_inTable = false;
    bool m_failed = false;
    // The first row after the bookings that is none (its line and day
    // text); a booking after it makes it a bad row.
    int m_closingLine = 0;
    QString m_closingDay;
    int m_closingColumns = 0;
    // the own-account text of the row before, and its normalised form
    QString m_ownRaw, m_ownNormalised;
    // the file's account and its normalised form
    QString m_accountNormalisedOf, m_accountNormalised;
    QSet<QString> m_people, m_ibans;
    QHash<BookingKeyDigest, int> m_occurrences;
};

} // namespace KLT
