#pragma once
// The CSV import of bank bookings: the user picks a bank's CSV export, the
// file is read (docs/formats.md, "Bank CSV files") and, when its columns are
// not named as the reader knows them, the user assigns them in the column
// dialog. A file that cannot be read is reported in German and nothing is
// taken.
#include <platform/core/boxitem.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/bookingaccount.h>
#include <platform/imports/kximporttree.h>

#include <QDialog>
#include <QList>

class QComboBox;
class QSpinBox;

// The column dialog: which column holds what, and the row of the column names.
class CsvColumnDialog : public QDialog
{
    Q_OBJECT
public:
    // rows: the first rows of the file, to choose from.
    CsvColumnDialog(QWidget* parent, const QList<QStringList>& rows);
    KLT::CsvColumnMap columnMap() const;
    // The combo box of a column ("Buchungstag", "Betrag", "Soll", "Haben", ...), for tests.
    QComboBox* combo(const QString& column) const;
    QSpinBox* headerRow() const { return m_headerRow; }

private:
    void showColumns();

    QList<QStringList> m_rows;
    QList<QComboBox*> m_combos;
    QSpinBox* m_headerRow;
};

class CSVWizzardDlg
{
public:
    // The income-tax form: the file's reading, its bookings and their
    // account, handed on whole (the booking table makes each booking's item
    // as it takes it); answers the number of bookings read (> 0 taken
    // over), 0 with an empty reading when cancelled or nothing was read.
    static int start(QWidget* parent, int startType, KLT::BankCsvResult& read);
    // What the last file read told beside its bookings (the columns it did
    // not read), for the import's result message; emptied by the call.
    static QString takeNotice();
};

class kxCSVWizzardDialog
{
public:
    // The records form (import tree): answers the number of records read.
    static int start(QWidget* parent, int type, QList<HbsQifBuchung>* records, unsigned int* = nullptr);
    // The reading for the booking table, as CSVWizzardDlg; extra is not used.
    static int start(QWidget* parent, int type, KLT::BankCsvResult& read, int& extra);
};
