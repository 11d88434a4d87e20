#pragma once
// The booking overview's rows in the order of one filter proxy: the tree of
// the overview model with each parent's children in that proxy's sort
// order. The proxy filters over this layer and leaves the order as it
// finds it, so that a change of a filter keeps the order instead of sorting
// every row again; the order is made anew only when the sort changes.
// Indexes of this layer point at the model's own nodes, so that the
// model's roles, setData and node look-ups take them as its own.
#include "bookingoverviewmodel.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <vector>

namespace KLT {

class BookingOverviewSortLayer : public QAbstractItemModel
{
    Q_OBJECT
public:
    // How the bookings of one parent are ordered: by a number per booking
    // (cents, day, rank of a text), or as the model holds them.
    enum class Key { Model, Amount, Date, Rank, CategoryName };

    explicit BookingOverviewSortLayer(BookingOverviewModel* model, QObject* parent = nullptr);

    BookingOverviewModel* bookingModel() const { return m_model; }

    // Orders every parent's children: categories and groups first (first-
    // level categories by name, equal names and other entries last row
    // first), then the bookings by the key (ties by their row in the model),
    // in the given order. ranks (for Key::Rank) gives each booking's rank
    // by the model's booking index. Persistent indexes follow their nodes.
    void setOrder(Key key, Qt::SortOrder order, const std::vector<int>* ranks = nullptr);
    Key key() const { return m_key; }
    // True when a booking changed its category under an order by category
    // name: the order holds until refresh makes it anew.
    bool isStale() const { return m_stale; }
    void refresh();

    // The child at a row of this layer's order, and a node's row in it
    // (-1 for a node that is not the model's).
    BookingOverviewItem* childAt(const BookingOverviewItem* parent, int row) const;
    // What stands at a row without touching its node: the booking's index,
    // EntryRow for a group or category, NoRow past the end.
    enum { EntryRow = -1, NoRow = -2 };
    int bookingAt(const BookingOverviewItem* parent, int row) const;
    int rowOf(const BookingOverviewItem* node) const;
    // The index of this layer for one of the model's nodes.
    QModelIndex indexOfNode(const BookingOverviewItem* node) const;
    // Whether each parent's groups and categories stand before its
    // bookings (in an order made by setOrder; the model's own order may mix them).
    bool entriesFirst() const { return isOrdered(); }
    // The index of this layer for an index of the model.
    QModelIndex fromModel(const QModelIndex& modelIndex) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    BookingOverviewItem* nodeOf(const QModelIndex& index) const;
    bool isOrdered() const { return m_key != Key::Model; }
    // The children of parent in order, appended to m_flat; answers how
    // many of them (the first ones) are entries.
    int orderChildren(const BookingOverviewItem* parent);
    void keyBookings();
    void rankCategoryNames();
    void findBookingRows() const;
    void clear();

    QPointer<BookingOverviewModel> m_model;
    BookingOverviewItem* m_root = nullptr;
    Key m_key = Key::Model;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    std::vector<int> m_ranks;
    // Each category name's place among all names, for an order by category name.
    QHash<QString, int> m_nameRanks;
    bool m_stale = false;
    // Each booking's key by its index (amount, day or rank).
    std::vector<qint64> m_keys;
    // The ordered children of all parents one after the other: a parent's
    // slot (by its entry number) gives where they start, how many there
    // are and how many of them are entries; each entry's row by its number.
    std::vector<BookingOverviewItem*> m_flat;
    std::vector<int> m_flatBookings;
    struct Slot {
        int begin;
        int count;
        int entries;
    };
    std::vector<Slot> m_slots;
    std::vector<int> m_slotByEntry;
    std::vector<int> m_entryRows;
    // The groups and categories: only they have children (a booking's node
    // is not read to tell).
    QSet<const void*> m_entries;
    // The bookings' rows by serial, found once one is asked.
    mutable std::vector<int> m_bookingRows;
    // Kept between orders, so that a new order takes no fresh memory.
    std::vector<std::pair<qint64, int>> m_scratch;
    std::vector<int> m_scratchEntries;
};

} // namespace KLT
