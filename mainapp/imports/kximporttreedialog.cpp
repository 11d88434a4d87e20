/*
 * Shows bookings as a read-only tree, one top row per source with its bookings beneath. The model
 * works on its own copy, so changes in the caller's tree appear after the next rebuild. Both
 * update calls of the dialog go through that rebuild, but rebuildTree also opens the rows again.
 */
#include "kximporttreedialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

kxImportTreeModel::kxImportTreeModel(const kxImportTree& tree, QObject* parent) : QStandardItemModel(parent)
{
    rebuild(tree);
}

void kxImportTreeModel::rebuild(const kxImportTree& tree)
{
    // The argument must not be the model's own tree(): this assignment destroys the old copy
    // before create reads the argument.
    m_tree = std::make_unique<kxImportTree>(tree.name());
    m_tree->create(tree.name(), &tree);
    // clear() drops the header labels along with the rows, so they are set again after it.
    clear();
    setHorizontalHeaderLabels({QStringLiteral("Buchung"), QStringLiteral("Betrag"), QStringLiteral("Text"),
                               QStringLiteral("Kategorie")});
    for (const QString& source : m_tree->sources()) {
        auto* top = new QStandardItem(source);
        top->setEditable(false);
        for (const HbsQifBuchung& r : m_tree->records(source)) {
            QList<QStandardItem*> row{new QStandardItem(r.date().toString(QStringLiteral("dd.MM.yyyy"))),
                                      new QStandardItem(r.amount().getText(2, EuroType::Grouping)),
                                      new QStandardItem(r.text()), new QStandardItem(r.category())};
            row.at(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            for (QStandardItem* item : row)
                item->setEditable(false);
            top->appendRow(row);
        }
        appendRow(top);
    }
}

kxImportTreeDialog::kxImportTreeDialog(QWidget* parent, kxImportTreeModel* model)
    : QDialog(parent), m_model(model), m_view(new QTreeView(this))
{
    setObjectName(QStringLiteral("kxImportTreeDialog"));
    setWindowTitle(QStringLiteral("Zuordnung der Buchungen"));
    // As a child the model is deleted with the dialog, so it has to be created with new.
    m_model->setParent(this);
    m_view->setModel(m_model);
    m_view->setAlternatingRowColors(true);
    m_view->expandAll();
    m_view->header()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
    resize(720, 420);
}

kxImportTreeDialog::~kxImportTreeDialog() = default;

int kxImportTreeDialog::syncronizeTreeData(kxImportTree* tree)
{
    // Null keeps the shown bookings and answers 0, not the number still shown.
    if (!tree)
        return 0;
    m_model->rebuild(*tree);
    return m_model->tree().count();
}

void kxImportTreeDialog::rebuildTree(kxImportTree* tree)
{
    if (tree)
        m_model->rebuild(*tree);
    // New source rows come in collapsed, since expandAll acts on rows that already exist.
    m_view->expandAll();
}
