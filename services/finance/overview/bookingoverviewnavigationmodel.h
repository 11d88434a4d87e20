#pragma once
// The rows of the navigation tree: the groups and categories of a filter
// model, in its order, without its bookings. The tree then holds no row it
// would have to hide (a hidden row is a persistent index that every change
// of a filter or sort must carry along, one per booking). Sorting the tree
// sorts the filter model.
#include <QSortFilterProxyModel>

namespace KLT {

class BookingOverviewFilterModel;

class BookingOverviewNavigationModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit BookingOverviewNavigationModel(BookingOverviewFilterModel* model, QObject* parent = nullptr);

    BookingOverviewFilterModel* filterModel() const { return m_model; }
    // An index of the filter model and back (invalid for a booking's row).
    QModelIndex toFilter(const QModelIndex& index) const;
    QModelIndex fromFilter(const QModelIndex& index) const;
    // The filter model's index behind an index of either model.
    static QModelIndex filterIndexOf(const QModelIndex& index);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    BookingOverviewFilterModel* m_model;
};

} // namespace KLT
