#include "bookingoverviewnavigationmodel.h"

#include "bookingoverviewfiltermodel.h"

namespace KLT {

BookingOverviewNavigationModel::BookingOverviewNavigationModel(BookingOverviewFilterModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model)
{
    setSourceModel(model);
}

bool BookingOverviewNavigationModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return m_model && m_model->isEntryRow(sourceRow, sourceParent);
}

void BookingOverviewNavigationModel::sort(int column, Qt::SortOrder order)
{
    // The rows keep the filter model's order: it is the one sorted.
    if (m_model)
        m_model->sort(column, order);
}

QModelIndex BookingOverviewNavigationModel::toFilter(const QModelIndex& index) const
{
    return index.model() == this ? mapToSource(index) : QModelIndex();
}

QModelIndex BookingOverviewNavigationModel::fromFilter(const QModelIndex& index) const
{
    return index.model() == m_model ? mapFromSource(index) : QModelIndex();
}

QModelIndex BookingOverviewNavigationModel::filterIndexOf(const QModelIndex& index)
{
    if (const auto* rows = qobject_cast<const BookingOverviewNavigationModel*>(index.model()))
        return rows->toFilter(index);
    return index;
}

} // namespace KLT
