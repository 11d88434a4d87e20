#pragma once
// The imported turnovers of the cash book that wait for their booking, each
// with the account and VAT key suggested for it: the user changes what is
// wrong and books on their word, the marked turnovers or all of them.
// Nothing is booked without it.
#include <platform/accounting/kontoglobal.h>

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace CashBookReviewRules {

// The account a turnover is suggested for, from the category the import or
// the categorisation gave and what the turnover says: private withdrawals
// and deposits go to the private accounts, purchases of goods to the goods
// account (at 7 % when the purpose says so), a vehicle's insurance to the
// vehicle insurance; the rest as the category's account.
QString konto(KontoGlobal* book, const STBStruct& row, const QString& kategorie);

// The VAT key a turnover on the account is booked with: the private
// accounts none, others the account's own.
int steuerschluessel(KontoGlobal* book, const QString& konto);

} // namespace CashBookReviewRules

class CashBookReview : public QDialog
{
    Q_OBJECT
public:
    enum Column { Datum, Betrag, Gegenpartei, Zweck, Konto, Steuer, Text, ColumnCount };

    explicit CashBookReview(KontoGlobal* book, QWidget* parent = nullptr);

    // The categorisation engine's category for each turnover (set at start-up).
    using Categorizer = QStringList (*)(const QList<STBStruct>& rows);
    static void setCategorizer(Categorizer categorizer);

    QTableWidget* table() const { return m_table; }
    QComboBox* kontoBox(int row) const;
    QComboBox* steuerBox(int row) const;
    QLineEdit* textEdit(int row) const;
    int waiting() const { return m_rows.size(); }
    // How many turnovers were booked while the list was open.
    int booked() const { return m_booked; }

public slots:
    // Books the selected rows (the rows of the selected cells), or all; the
    // list then shows what still waits. Answers the number booked, -1 when a
    // booking failed (the user is told; the ones before it stay booked).
    int markierteVerbuchen();
    int alleVerbuchen();

private:
    int verbuchen(const QList<int>& rows);
    void reload();

    KontoGlobal* m_book;
    QTableWidget* m_table;
    QLabel* m_summary;
    QList<STBStruct> m_rows;
    int m_booked = 0;
};
