#pragma once
// The columns of a bank's CSV table: which column holds what, found by the
// names the German banks give them in the header row or assigned by the
// user in the column dialog.
#include <QString>
#include <QStringList>

namespace KLT {

// Column numbers (from 0) of a bank table; -1 where the file has none.
struct CsvColumnMap {
    int bookingDate = -1;
    int valueDate = -1;
    int amount = -1;        // one signed amount
    int debitCredit = -1;   // "S"/"Soll" makes the amount negative, "H"/"Haben" positive
    int debit = -1;         // money going out, signed or not ("Soll", "Belastung", "Ausgang")
    int credit = -1;        // money coming in ("Haben", "Gutschrift", "Eingang")
    int purpose = -1;
    int payee = -1;         // the counterpart; the payee where a file has one column per side
    int iban = -1;          // the counterpart's IBAN
    int payer = -1;         // the payer's name where a file has one column per side (taken for money coming in)
    int ownAccount = -1;    // the account of the statement, on every row (savings and cooperative banks)
    int accountNumber = -1; // the counterpart's account number, with
    int bankCode = -1;      // its bank code (savings banks' CSV-MT940): the counterpart's IBAN
    int bookingText = -1;   // the kind of booking; the purpose where the file has no purpose column
    int headerRow = -1;     // row (from 0) holding the column names; the table starts below it
    QStringList unused;     // the header's names of the columns not read

    // A table needs the booking day and an amount: one column, or the
    // columns of money going out and coming in.
    bool isUsable() const { return bookingDate >= 0 && (amount >= 0 || debit >= 0 || credit >= 0); }
    // The highest column the table reads.
    int lastColumn() const;
    // The German name of a column the map reads, for messages.
    QString nameOf(int column) const;
    // The columns named in one row, by the names German banks use (case,
    // blanks and quotes ignored); headerRow is left to the caller.
    static CsvColumnMap fromHeader(const QStringList& fields);
};

} // namespace KLT
