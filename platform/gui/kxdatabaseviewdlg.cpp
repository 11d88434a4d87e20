/*
 * Lists the tables of a registered database connection in a combo box and shows the chosen one in
 * a grid fed by a QSqlTableModel. A choice in the box and a direct call both go through showTable,
 * which checks the name against the box's entries, loads the rows and then moves the box along.
 */
#include "kxdatabaseviewdlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

kxDatabaseViewDlg::kxDatabaseViewDlg(const QString& connectionName, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_connection(connectionName)
{
    setObjectName(QStringLiteral("kxDatabaseViewDlg"));
    setWindowTitle(QStringLiteral("Datenbank"));
    // Closing deletes the dialog, so it has to be created with new and no pointer to it may be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Tabelle:"), this));
    m_tables = new QComboBox(this);
    top->addWidget(m_tables, 1);
    layout->addLayout(top);
    m_view = new QTableView(this);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_view, 1);
    // The false keeps Qt from opening a closed connection; the table list then stays empty and no
    // table is loaded.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    m_model = new QSqlTableModel(this, db);
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_view->setModel(m_model);
    QStringList names = db.isOpen() ? db.tables() : QStringList();
    names.sort(Qt::CaseInsensitive);
    m_tables->addItems(names);
    // Connected only after addItems, because filling the box already changes its current text and
    // would load the first table twice.
    connect(m_tables, &QComboBox::currentTextChanged, this, [this](const QString& t) { showTable(t); });
    if (!names.isEmpty())
        showTable(names.first());
    resize(800, 500);
}

kxDatabaseViewDlg::~kxDatabaseViewDlg() = default;

QStringList kxDatabaseViewDlg::tables() const
{
    QStringList names;
    for (int i = 0; i < m_tables->count(); ++i)
        names << m_tables->itemText(i);
    return names;
}

QString kxDatabaseViewDlg::currentTable() const
{
    return m_model->tableName();
}

bool kxDatabaseViewDlg::showTable(const QString& table)
{
    if (!tables().contains(table))
        return false;
    // The name is one the database listed; the model quotes it itself.
    m_model->setTable(table);
    if (!m_model->select())
        return false;
    // Some drivers deliver rows in blocks; without this loop rowCount would give only the rows
    // fetched so far.
    while (m_model->canFetchMore())
        m_model->fetchMore();
    // Moving the box emits currentTextChanged and so runs showTable once more; the texts agree by
    // then, which ends the recursion.
    if (m_tables->currentText() != table)
        m_tables->setCurrentText(table);
    return true;
}

int kxDatabaseViewDlg::rowCount() const
{
    return m_model->rowCount();
}
