#pragma once
// The rows of the navigation tree: the groups and categories of a filter
// model, in its order, without its bookings. They are read from the filter
// model's kept order of the entries, never from its filtered rows: a
// change of a filter or sort costs this model the few entries, whatever
// the number of bookings (the filter model's own rows are mapped only
// where a shown row asks for its data, its count). Sorting the tree sorts
// the filter model.
#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QVector>

namespace KLT {

class BookingOverviewFilterModel;
class BookingOverviewItem;

class BookingOverviewNavigationModel : public QAbstractItemModel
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

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static const BookingOverviewItem* nodeOf(const QModelIndex& index);
    // The entries under an entry (null: the top), found once per order.
    const QVector<const BookingOverviewItem*>& entriesUnder(const BookingOverviewItem* entry) const;
    // The index of an entry in this model (its parent's entries read).
    QModelIndex indexOfNode(const BookingOverviewItem* entry) const;
    // The filter model's order changed: the rows are read anew and the
    // view's indexes follow their entries.
    void followLayout();

    QPointer<BookingOverviewFilterModel> m_model;
    mutable QHash<const BookingOverviewItem*, QVector<const BookingOverviewItem*>> m_entries;
    mutable QHash<const BookingOverviewItem*, int> m_rows;
};

} // namespace KLT
