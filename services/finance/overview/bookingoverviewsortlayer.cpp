/*
 * Puts each parent's children of the overview model into a chosen sort order without moving the
 * nodes themselves. setOrder does the work: it prepares a number per booking or per category name,
 * has orderChildren append each parent's children to m_flat, and records in a slot where they
 * start. childAt, bookingAt and rowOf read those tables, and the model indexes are built on them.
 * With Key::Model no tables are made and the lookups go to the nodes. A changed category only
 * marks the order stale until refresh repeats setOrder.
 */
#include "bookingoverviewsortlayer.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

namespace KLT {

BookingOverviewSortLayer::BookingOverviewSortLayer(BookingOverviewModel* model, QObject* parent)
    : QAbstractItemModel(parent), m_model(model), m_root(model ? model->rootItem() : nullptr)
{
    if (!model)
        return;
    // Collects the root and the groups and categories below it; a negative childBooking tells an
    // entry from a booking. rowCount relies on this set, which is filled only here.
    const std::function<void(const BookingOverviewItem*)> entries = [&](const BookingOverviewItem* p) {
        m_entries.insert(p);
        for (int r = 0; r < p->childCount(); ++r)
            if (p->childBooking(r) < 0)
                entries(p->child(r));
    };
    entries(m_root);
    // The model's nodes go with it: nothing may be read from them after.
    connect(model, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_root = nullptr;
        m_entries.clear();
        clear();
        endResetModel();
    });
    // Only marked, not sorted at once, so the rows stay in place during a change; the other keys
    // do not depend on the category.
    connect(model, &BookingOverviewModel::dataChangedBooking, this, [this] {
        if (m_key == Key::CategoryName)
            m_stale = true;
    });
}

// m_ranks stays, because refresh hands it back to setOrder. The emptied m_bookingRows makes rowOf
// find the bookings' rows anew.
void BookingOverviewSortLayer::clear()
{
    m_flat.clear();
    m_flatBookings.clear();
    m_slots.clear();
    m_slotByEntry.clear();
    m_entryRows.clear();
    m_bookingRows.clear();
}

BookingOverviewItem* BookingOverviewSortLayer::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<BookingOverviewItem*>(index.internalPointer()) : nullptr;
}

void BookingOverviewSortLayer::keyBookings()
{
    const int n = m_model->bookingTotal();
    m_keys.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        switch (m_key) {
        case Key::Amount: m_keys[size_t(i)] = m_model->bookingCents(i); break;
        case Key::Date: m_keys[size_t(i)] = m_model->bookingDay(i); break;
        // A booking past the end of the ranks counts as 0: with 3 ranks for 5 bookings, bookings 3
        // and 4 sort among those of rank 0.
        case Key::Rank: m_keys[size_t(i)] = size_t(i) < m_ranks.size() ? m_ranks[size_t(i)] : 0; break;
        case Key::CategoryName:
        case Key::Model: break;
        }
    }
}

// Entries and bookings are sorted apart; key and direction touch the bookings only. Cents of 500,
// 200 and 500 in rows 0, 1 and 2 become the pairs (200,1), (500,0), (500,2), which gives rows 1,
// 0, 2 ascending and 2, 0, 1 descending. The scratch vectors are members, so calls must not nest;
// setOrder walks the tree with a stack of its own.
int BookingOverviewSortLayer::orderChildren(const BookingOverviewItem* parent)
{
    const int n = parent->childCount();
    std::vector<int>& entries = m_scratchEntries;
    std::vector<std::pair<qint64, int>>& bookings = m_scratch;
    entries.clear();
    bookings.clear();
    // The bookings' keys by their index, without touching their nodes; by
    // category name each node's own (a change through setData is its own).
    for (int r = 0; r < n; ++r) {
        const int b = parent->childBooking(r);
        if (b < 0)
            entries.push_back(r);
        else if (m_key == Key::CategoryName)
            bookings.emplace_back(m_nameRanks.value(parent->child(r)->item().getCategoryName()), r);
        else
            bookings.emplace_back(m_keys[size_t(b)], r);
    }
    // Groups and deeper entries last row first; first-level categories by
    // name, equal names last row first.
    std::sort(entries.begin(), entries.end(), [parent](int a, int b) {
        const BookingOverviewItem* x = parent->child(a);
        if (x->level() == 1) {
            const QString& xn = x->item().getCategoryName();
            const QString& yn = parent->child(b)->item().getCategoryName();
            // QString compares by code unit, not by locale, so a name starting with Ä stands after
            // one starting with Z.
            if (xn != yn)
                return xn < yn;
        }
        return a > b;
    });
    // By key, equal keys in row order; descending is the exact reverse.
    std::sort(bookings.begin(), bookings.end());
    if (m_order == Qt::DescendingOrder)
        std::reverse(bookings.begin(), bookings.end());
    // m_flat and m_flatBookings must grow together: childAt and bookingAt use the same position in
    // both.
    for (int r : entries) {
        m_flat.push_back(parent->child(r));
        m_flatBookings.push_back(EntryRow);
    }
    for (const auto& b : bookings) {
        m_flat.push_back(parent->child(b.second));
        m_flatBookings.push_back(parent->childBooking(b.second));
    }
    return int(entries.size());
}

void BookingOverviewSortLayer::setOrder(Key key, Qt::SortOrder order, const std::vector<int>* ranks)
{
    if (!m_root)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, so that persistent indexes a listener makes in answer to it are moved
    // too.
    const QModelIndexList before = persistentIndexList();
    m_key = key;
    m_order = order;
    m_stale = false;
    // Without ranks the earlier ones stay in use; refresh passes m_ranks itself, which needs no
    // copy.
    if (ranks && ranks != &m_ranks)
        m_ranks = *ranks;
    m_nameRanks.clear();
    clear();
    if (isOrdered()) {
        if (key == Key::CategoryName)
            rankCategoryNames();
        else
            keyBookings();
        const size_t entries = size_t(m_model->entryCount());
        m_slotByEntry.assign(entries, -1);
        m_entryRows.assign(entries, 0);
        m_flat.reserve(size_t(m_model->nodeCount()));
        m_flatBookings.reserve(size_t(m_model->nodeCount()));
        std::vector<BookingOverviewItem*> parents{m_root};
        while (!parents.empty()) {
            const BookingOverviewItem* p = parents.back();
            parents.pop_back();
            if (p->childCount() == 0)
                continue;
            // Taken before orderChildren appends. A root with 2 entries and 3 bookings gets the
            // slot {0, 5, 2}, and its entries the rows 0 and 1. The entry of row 1 is popped next;
            // with 4 bookings it gets {5, 4, 0}, so its row 2 stands at m_flat[7].
            const int begin = int(m_flat.size());
            const int count = p->childCount();
            const int entryRows = orderChildren(p);
            m_slotByEntry[size_t(p->entryNumber())] = int(m_slots.size());
            m_slots.push_back({begin, count, entryRows});
            for (int r = 0; r < entryRows; ++r) {
                BookingOverviewItem* entry = m_flat[size_t(begin + r)];
                m_entryRows[size_t(entry->entryNumber())] = r;
                parents.push_back(entry);
            }
        }
    }
    if (!before.isEmpty()) {
        QModelIndexList after;
        after.reserve(before.size());
        // The nodes keep their addresses, so each old index finds its new row by its node, and a
        // selection stays on the same booking.
        for (const QModelIndex& i : before) {
            BookingOverviewItem* node = nodeOf(i);
            after << createIndex(rowOf(node), i.column(), node);
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void BookingOverviewSortLayer::rankCategoryNames()
{
    // Each name ranked once: the bookings then compare as numbers.
    QStringList names;
    const std::function<void(const BookingOverviewItem*)> collect = [&](const BookingOverviewItem* p) {
        for (int r = 0; r < p->childCount(); ++r) {
            const BookingOverviewItem* c = p->child(r);
            if (c->type() != ItemData::BookingData) {
                collect(c);
                continue;
            }
            const QString& name = c->item().getCategoryName();
            // The 0 only marks the name as seen; the rank follows after the sort. Miete, Auto,
            // Miete are collected as Miete, Auto and end as Auto 0, Miete 1.
            if (!m_nameRanks.contains(name)) {
                m_nameRanks.insert(name, 0);
                names << name;
            }
        }
    };
    collect(m_root);
    std::sort(names.begin(), names.end());
    for (int k = 0; k < names.size(); ++k)
        m_nameRanks[names.at(k)] = k;
}

// In each slot the bookings stand behind the entries, from s.entries to s.count - 1. Entries keep
// -1 here, since rowOf finds them by their entry number.
void BookingOverviewSortLayer::findBookingRows() const
{
    m_bookingRows.assign(size_t(m_model->nodeCount()), -1);
    for (const Slot& s : m_slots)
        for (int r = s.entries; r < s.count; ++r)
            m_bookingRows[size_t(m_flat[size_t(s.begin + r)]->serial())] = r;
}

void BookingOverviewSortLayer::refresh() { setOrder(m_key, m_order, &m_ranks); }

BookingOverviewItem* BookingOverviewSortLayer::childAt(const BookingOverviewItem* parent, int row) const
{
    if (!parent)
        return nullptr;
    if (!isOrdered())
        return parent->child(row);
    const int entry = parent->entryNumber();
    // No slot means that the parent has no children in this order or is no entry; both answer
    // null, as does a row out of range.
    const int slot = entry >= 0 && size_t(entry) < m_slotByEntry.size() ? m_slotByEntry[size_t(entry)] : -1;
    if (slot < 0 || row < 0 || row >= m_slots[size_t(slot)].count)
        return nullptr;
    return m_flat[size_t(m_slots[size_t(slot)].begin + row)];
}

int BookingOverviewSortLayer::bookingAt(const BookingOverviewItem* parent, int row) const
{
    if (!parent || row < 0 || row >= parent->childCount())
        return NoRow;
    if (!isOrdered())
        return parent->childBooking(row);
    const int entry = parent->entryNumber();
    const int slot = entry >= 0 && size_t(entry) < m_slotByEntry.size() ? m_slotByEntry[size_t(entry)] : -1;
    return slot < 0 ? NoRow : m_flatBookings[size_t(m_slots[size_t(slot)].begin + row)];
}

int BookingOverviewSortLayer::rowOf(const BookingOverviewItem* node) const
{
    if (!node)
        return -1;
    if (!isOrdered())
        return node->row();
    const int entry = node->entryNumber();
    if (entry >= 0)
        return size_t(entry) < m_entryRows.size() ? m_entryRows[size_t(entry)] : -1;
    const size_t serial = size_t(node->serial());
    // Empty means not yet found for this order. The pass over all slots is thus paid only when a
    // booking's row is first asked for.
    if (m_bookingRows.empty())
        findBookingRows();
    return serial < m_bookingRows.size() ? m_bookingRows[serial] : -1;
}

QModelIndex BookingOverviewSortLayer::indexOfNode(const BookingOverviewItem* node) const
{
    if (!node || !m_root || node == m_root)
        return QModelIndex();
    const int row = rowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<BookingOverviewItem*>(node));
}

QModelIndex BookingOverviewSortLayer::fromModel(const QModelIndex& modelIndex) const
{
    // The model is checked first, because the pointer is taken as a node of this layer's model
    // without a further test.
    if (!modelIndex.isValid() || modelIndex.model() != m_model)
        return QModelIndex();
    BookingOverviewItem* node = nodeOf(modelIndex);
    return createIndex(rowOf(node), 0, node);
}

QModelIndex BookingOverviewSortLayer::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || parent.column() > 0)
        return QModelIndex();
    BookingOverviewItem* c = childAt(parent.isValid() ? nodeOf(parent) : m_root, row);
    return c ? createIndex(row, 0, c) : QModelIndex();
}

QModelIndex BookingOverviewSortLayer::parent(const QModelIndex& child) const
{
    const BookingOverviewItem* c = nodeOf(child);
    BookingOverviewItem* p = c ? c->parentItem() : nullptr;
    if (!p || p == m_root)
        return QModelIndex();
    return createIndex(rowOf(p), 0, p);
}

int BookingOverviewSortLayer::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return m_root ? m_root->childCount() : 0;
    // The pointer is only compared as an address, so a booking answers 0 without its node being
    // read.
    return m_entries.contains(parent.internalPointer()) ? nodeOf(parent)->childCount() : 0;
}

int BookingOverviewSortLayer::columnCount(const QModelIndex&) const { return 1; }

bool BookingOverviewSortLayer::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant BookingOverviewSortLayer::data(const QModelIndex& index, int role) const
{
    // The index goes to the model unmapped. Its row is the one in this layer's order, so the model
    // has to go by the node pointer and not by the row.
    return m_model && m_root ? m_model->data(index, role) : QVariant();
}

bool BookingOverviewSortLayer::setData(const QModelIndex& index, const QVariant& value, int role)
{
    return m_model && m_root && m_model->setData(index, value, role);
}

} // namespace KLT
