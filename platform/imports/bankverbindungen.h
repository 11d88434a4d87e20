#pragma once
// The bank connections of the account database: a SQLite file of the case's
// account module (option "Kontodatenbank" of section "FileProperties"),
// table "eurBankverbindung". It is read with fixed queries; the only values
// from outside are bound. The platform fills its bank-connection lists and
// import tables from here through the main window's hook
// (kxBankverbindungen::setHook, filled at start-up).
#include <platform/core/ibancheck.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class DatenTyp;

// A table of rows of values, as the import tables take them.
class TabListe
{
public:
    // Appends n empty rows of the table's width; answers the first new row.
    int appendZeilen(int n);
    void setColumnCount(int n) { m_columns = n; }
    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows.size(); }
    void set(int row, int column, const QVariant& value);
    QVariant at(int row, int column) const;

private:
    int m_columns = 10;
    QVector<QVector<QVariant>> m_rows;
};

// An entry of the platform's lists: a text and a number.
struct ulqsType {
    QString text;
    int number = 0;
};

namespace KLT_Validate {
// Bank code and account number of a valid German IBAN; false otherwise.
bool getBLZundKontoFromIBAN(const QString& iban, QString& blz, QString& konto);
} // namespace KLT_Validate

namespace kxBankverbindungen {

// Opens the account database read-only; the connection name is returned,
// empty (with why) on failure. close() releases it.
QString open(const QString& path, QString* why);
void close(const QString& connection);

// Action 4: the online bank connections (field "OnlineArt" 2) as rows of
// ten columns (id, name, number by kind, kind code 303/106/101, bank, bank
// code, last import date, last import id, "Nein", 1); only the connection
// `filter` when it is not 0. Answers the table's number of rows.
int fillOnline(const QString& connection, int filter, TabListe& table);
// Action 1: the bank connections (name and id) whose name is key (all for
// an empty key). Answers their number.
int fillListe(const QString& connection, const QString& key, QList<ulqsType>& list);

// The main window's hook: int (action, value, table, list).
using Hook = std::function<int(int, const DatenTyp&, TabListe*, QList<ulqsType>&)>;
void setHook(Hook hook);
// Calls the hook; 0 while none is set.
int call(int action, const DatenTyp& value, TabListe* table, QList<ulqsType>& list);

} // namespace kxBankverbindungen
