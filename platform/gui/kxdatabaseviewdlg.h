#pragma once
// The database viewer: the tables of an open database connection, one at a
// time, read-only.
#include <QDialog>

class QComboBox;
class QSqlTableModel;
class QTableView;

class kxDatabaseViewDlg : public QDialog
{
    Q_OBJECT
public:
    kxDatabaseViewDlg(const QString& connectionName, QWidget* parent, Qt::WindowFlags flags);
    ~kxDatabaseViewDlg() override;

    QStringList tables() const;
    QString currentTable() const;
    // Shows the table; false when the database has no such table.
    bool showTable(const QString& table);
    int rowCount() const;

private:
    QString m_connection;
    QComboBox* m_tables = nullptr;
    QTableView* m_view = nullptr;
    QSqlTableModel* m_model = nullptr;
};
