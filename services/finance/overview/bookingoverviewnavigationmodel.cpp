/*
 * Shows the groups and categories of a filter model as a one-column tree whose indexes carry the
 * entry's node pointer. Lookups go through entriesUnder, which asks the filter model for a
 * parent's entries once and keeps them in m_entries, with their rows in m_rows; index, parent and
 * rowCount all rest on these tables. They hold for one order only, so a layout change or a reset
 * of the filter model empties both.
 */
#include "bookingoverviewnavigationmodel.h"

#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewmodel.h"

namespace KLT {

BookingOverviewNavigationModel::BookingOverviewNavigationModel(BookingOverviewFilterModel* model, QObject* parent)
    : QAbstractItemModel(parent), m_model(model)
{
    if (!model)
        return;
    // A filter change is a layout change of the filter model too: the
    // entries stay, only their order may change (a sort).
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, &BookingOverviewNavigationModel::followLayout);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The tables are emptied before endResetModel, because views read the rows anew as soon as it
    // signals the reset.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_entries.clear();
        m_rows.clear();
        endResetModel();
    });
}

const BookingOverviewItem* BookingOverviewNavigationModel::nodeOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<const BookingOverviewItem*>(index.internalPointer()) : nullptr;
}

// A null entry stands for the top. The reference points into the hash, so it is to be used before
// the next call that may insert or clear.
const QVector<const BookingOverviewItem*>& BookingOverviewNavigationModel::entriesUnder(const BookingOverviewItem* entry) const
{
    auto it = m_entries.constFind(entry);
    if (it != m_entries.constEnd())
        return it.value();
    QVector<const BookingOverviewItem*> entries = m_model ? m_model->entriesUnder(entry) : QVector<const BookingOverviewItem*>();
    for (int r = 0; r < entries.size(); ++r)
        m_rows.insert(entries.at(r), r);
    return m_entries.insert(entry, entries).value();
}

QModelIndex BookingOverviewNavigationModel::indexOfNode(const BookingOverviewItem* entry) const
{
    if (!entry || !m_model || !m_model->bookingModel())
        return QModelIndex();
    const BookingOverviewItem* above = entry->parentItem();
    if (!above)
        return QModelIndex();
    // Top-level entries are kept under the null key, the one index uses for an invalid parent; the
    // root's own pointer would make a second list.
    if (above == m_model->bookingModel()->rootItem())
        above = nullptr;
    // Called for its side effect of filling m_rows. An entry not listed under its parent is then
    // not found and gets an invalid index.
    entriesUnder(above);
    const auto it = m_rows.constFind(entry);
    return it == m_rows.constEnd() ? QModelIndex()
                                   : createIndex(it.value(), 0, const_cast<BookingOverviewItem*>(entry));
}

void BookingOverviewNavigationModel::followLayout()
{
    // The tables must be empty first, so that indexOfNode reads the new order. An entry moving
    // from row 2 to row 0 keeps its pointer, and its persistent index becomes row 0; one no longer
    // listed becomes invalid.
    m_entries.clear();
    m_rows.clear();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after << indexOfNode(nodeOf(i));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

QModelIndex BookingOverviewNavigationModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || parent.column() > 0)
        return QModelIndex();
    const QVector<const BookingOverviewItem*>& entries = entriesUnder(nodeOf(parent));
    return row < entries.size() ? createIndex(row, 0, const_cast<BookingOverviewItem*>(entries.at(row))) : QModelIndex();
}

QModelIndex BookingOverviewNavigationModel::parent(const QModelIndex& child) const
{
    const BookingOverviewItem* node = nodeOf(child);
    return node ? indexOfNode(node->parentItem()) : QModelIndex();
}

int BookingOverviewNavigationModel::rowCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : entriesUnder(nodeOf(parent)).size();
}

int BookingOverviewNavigationModel::columnCount(const QModelIndex&) const { return 1; }

bool BookingOverviewNavigationModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant BookingOverviewNavigationModel::data(const QModelIndex& index, int role) const
{
    return m_model ? m_model->data(toFilter(index), role) : QVariant();
}

Qt::ItemFlags BookingOverviewNavigationModel::flags(const QModelIndex& index) const
{
    // Groups and categories are chosen, never edited; asked of every row laid out.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void BookingOverviewNavigationModel::sort(int column, Qt::SortOrder order)
{
    // The rows keep the filter model's order: it is the one sorted.
    if (m_model)
        m_model->sort(column, order);
}

QModelIndex BookingOverviewNavigationModel::toFilter(const QModelIndex& index) const
{
    // The model is compared before nodeOf, which casts the pointer unchecked and would misread an
    // index of another model.
    return index.model() == this && m_model ? m_model->indexOfEntry(nodeOf(index)) : QModelIndex();
}

QModelIndex BookingOverviewNavigationModel::fromFilter(const QModelIndex& index) const
{
    // The second test matters when m_model is null: an invalid index has a null model too, so the
    // comparison alone would pass.
    return index.model() == m_model && m_model ? indexOfNode(m_model->entryAt(index)) : QModelIndex();
}

QModelIndex BookingOverviewNavigationModel::filterIndexOf(const QModelIndex& index)
{
    if (const auto* rows = qobject_cast<const BookingOverviewNavigationModel*>(index.model()))
        return rows->toFilter(index);
    return index;
}

} // namespace KLT
