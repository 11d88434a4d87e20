#pragma once
// The item model behind the booking overview: a tree of four groups, their
// tax categories and the box items filed under them, built once from the
// box items and the category tree. Views read it through roles 257 to 282.
#include <platform/core/bookingtypes.h>
#include <platform/core/boxitem.h>
#include <platform/core/eurotype.h>

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringView>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace KLT {

class ItemData
{
public:
    enum Type { Root = 1, CategoryEntry = 2, BookingData = 3 };

    ItemData() = default;
    ItemData(Type type, const BookingTaxCategory& category);
    ItemData(Type type, const BoxItem& item, const BookingTaxCategory& category);

    Type type = Root;
    BoxItem item;
    BookingTaxCategory category;
    int level = 0;
    int bookingCount = 0;
    bool flag = false;
};

// One node of the tree. A booking's node reads the booking where the model
// keeps it (one copy for all its nodes) and copies it only when it is
// changed through setData; categories and groups hold their own data.
class BookingOverviewItem
{
public:
    // A node of a category or group (or the root) with its own data.
    BookingOverviewItem(const ItemData& data, BookingOverviewItem* parent);
    ~BookingOverviewItem();
    BookingOverviewItem(const BookingOverviewItem&) = delete;
    BookingOverviewItem& operator=(const BookingOverviewItem&) = delete;

    void appendChild(BookingOverviewItem* child);
    BookingOverviewItem* child(int row) const;
    int childCount() const { return m_children.size(); }
    int row() const { return m_row; }
    BookingOverviewItem* parentItem() const { return m_parent; }
    QVariant data(int role) const;
    bool setData(const QVariant& value, int role);

    ItemData::Type type() const { return m_type; }
    const BoxItem& item() const { return *m_item; }
    // The category the node stands for or, for a booking, is filed under.
    const BookingTaxCategory& category() const { return *m_category; }
    int level() const { return m_level; }
    // The booking's amount in cents and its date, kept in the node for
    // sorting (no change through setData touches them).
    qint64 cents() const { return m_cents; }
    QDate date() const { return m_date; }
    // The booking's place in the model's list of bookings; -1 for the nodes
    // of categories and groups.
    int bookingIndex() const { return m_booking; }
    // The node's number in the tree (0 for the root, then as made), and
    // for the root, groups and categories their number among those:
    // for tables kept beside the tree (-1 entry number for a booking).
    int serial() const { return m_serial; }
    int entryNumber() const { return m_entry; }
    // The booking index of the child at row (-1 for a category), read
    // without touching the child.
    int childBooking(int row) const { return m_childBookings.at(row); }
    // Whether the node holds its own copy of its booking (changed through setData).
    bool hasOwnCopy() const { return m_own != nullptr; }
    int bookingCount() const { return m_bookingCount; }
    bool flag() const { return m_flag; }
    // Children that are categories (groups count their own categories).
    int categoryChildCount() const { return m_categoryChildren; }
    // Date, amount, purpose, person and category name, each followed by
    // ";;;", made on first use, once for all nodes of one booking.
    const QString& searchText() const;
    // The search text case-folded (as QString::toCaseFolded folds) in
    // UTF-8, for a plain case-insensitive search with a folded needle;
    // made on first use like the search text, but on its own.
    const QByteArray& foldedSearchUtf8() const;
    // The same folded text as a string (for a look at it).
    QString foldedSearchText() const;

    // The search text of one booking, shared by its nodes until one of
    // them changes its item's category.
    struct SearchText
    {
        QString text;
        QByteArray folded;
        // What the filter that asked last found for the booking: stamp of
        // its settings, whether account, type and usage fit, whether the
        // booking's own text holds the plain search text.
        quint64 stamp = 0;
        bool passes = false;
        bool matches = false;
        // The folded text of the booking item, made on first use.
        const QByteArray& foldedOf(const BoxItem& item);
    };
    // The booking's search text and filter answer; null for other nodes.
    SearchText* searchState() const { return m_searchText; }

private:
    friend class BookingOverviewModel;
    // A booking's node over the model's copy of the booking.
    BookingOverviewItem(int booking, const BoxItem* item, const BookingTaxCategory* category, SearchText* search,
                        BookingOverviewItem* parent);
    void setLevel();
    // The node's own copy of its booking, made on the first change.
    BoxItem& ownItem();

    const BoxItem* m_item = nullptr;
    const BookingTaxCategory* m_category = nullptr;
    SearchText* m_searchText = nullptr;
    // What a category node or a changed booking holds itself.
    struct Own
    {
        ItemData data;
        SearchText search;
    };
    std::unique_ptr<Own> m_own;
    QVector<BookingOverviewItem*> m_children;
    QVector<int> m_childBookings;
    BookingOverviewItem* m_parent = nullptr;
    qint64 m_cents = 0;
    QDate m_date;
    int m_booking = -1;
    int m_serial = 0;
    int m_entry = -1;
    int m_row = 0;
    int m_level = 0;
    int m_bookingCount = 0;
    int m_categoryChildren = 0;
    ItemData::Type m_type = ItemData::Root;
    bool m_flag = false;
};

// A text case-folded and in UTF-8 as the folded search texts are: the
// needle for a plain search in them.
QByteArray foldedUtf8(QStringView text);

class BookingOverviewModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        TypeRole = 257,
        CategoryIdRole,
        CategoryNameRole,
        BookingTextRole,
        AmountTextRole,
        DateTextRole,
        PersonRole,
        IbanBicRole,
        IbanRole,
        BicRole,
        PurposeRole,
        LevelRole,
        BookingCountRole,
        AssignedRole,
        DocumentsRole,
        DatapathesRole,
        AmountRole,
        DateTimeRole,
        InfoBookingTypeRole,
        FlagRole,
        AccountIdRole,
        ChangeCategoryRole,
        IdRole,
        ItemTypeRole,
        BoxItemRole,
        DocumentCheckedRole
    };

    BookingOverviewModel(const QList<ItemData>& modeldata, const QVector<BookingTaxCategory>& categories,
                         QObject* parent = nullptr);
    ~BookingOverviewModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The bookings of an entry in reverse row order, then those of its
    // sub-categories; a group gives only its direct bookings.
    virtual QList<QModelIndex> bookingIndexes(const QModelIndex& index) const;

    int bookingCount(const QModelIndex& index) const;
    // One line per node, depth-first from the node of the index (the root
    // for an invalid one).
    QString dump(const QModelIndex& from = QModelIndex()) const;

    BookingOverviewItem* itemOf(const QModelIndex& index) const;
    // The invisible root above the four groups, and the number of nodes
    // (each node's serial is below it).
    BookingOverviewItem* rootItem() const { return m_root; }
    int nodeCount() const { return m_nodeCount; }
    int entryCount() const { return m_entryCount; }

    // Each booking with the search state its unchanged nodes share, in the
    // order the bookings were given: a filter answers for all of them in
    // one pass over memory that the rows of the tree would visit scattered.
    // Nodes whose booking was changed through setData hold their own state.
    // The bookings as given, by their index.
    int bookingTotal() const { return m_items.size(); }
    const BoxItem& booking(int index) const { return m_items.at(index).item; }
    void forEachSearchState(const std::function<void(const BoxItem&, BookingOverviewItem::SearchText&)>& visit) const;
    // The search state the unchanged nodes of a booking share, and whether
    // a node of it was changed (that node then holds its own).
    BookingOverviewItem::SearchText* searchStateOf(int booking) const { return &m_searchTexts[size_t(booking)]; }
    bool bookingChanged(int booking) const { return m_changed[size_t(booking)]; }
    // A booking's amount in cents and day (Julian), kept beside the list
    // so that a sort reads them in one piece.
    qint64 bookingCents(int booking) const { return m_cents[size_t(booking)]; }
    qint64 bookingDay(int booking) const { return m_days[size_t(booking)]; }

signals:
    void dataChangedBooking(KLT::BoxItem booking);

private:
    // Gives a new node its serial (and entry number): tables beside the tree are plain arrays.
    BookingOverviewItem* numbered(BookingOverviewItem* node);
    void addFirstLevel(BookingOverviewItem* group, const BookingTaxCategory& c, bool receiptsOnly);
    void addSecondLevel(BookingOverviewItem* group, BookingOverviewItem* entry, const BookingTaxCategory& parent,
                        const BookingTaxCategory& s, bool receiptsOnly);

    void addBookings(BookingOverviewItem* group, BookingOverviewItem* entry, const BookingTaxCategory& c,
                     bool receiptsOnly);

    // The bookings and categories as given (shared, not copied): the nodes
    // point into them.
    const QList<ItemData> m_items;
    const QVector<BookingTaxCategory> m_categories;
    // One search text per booking, made when a filter first asks.
    mutable std::vector<BookingOverviewItem::SearchText> m_searchTexts;
    std::vector<bool> m_changed;
    std::vector<qint64> m_cents;
    std::vector<qint64> m_days;
    BookingOverviewItem* m_root;
    int m_nodeCount = 0;
    int m_entryCount = 0;
    QHash<QString, BookingOverviewItem*> m_keys;
    mutable QHash<QModelIndex, QList<QModelIndex>> m_cache;
    // Built only during construction: the bookings of each category id.
    QHash<QString, QVector<int>> m_byCategory;
};

// Typed readers of role values; a value that does not convert is logged and
// gives the type's empty value.
int itemDataToInt(const QVariant& value, bool* ok = nullptr);
QVector<BoxDocument> itemDataToDocuments(const QVariant& value, bool* ok = nullptr);
BoxItem itemDataToBoxItem(const QVariant& value, bool* ok = nullptr);
EuroType itemDataToEuro(const QVariant& value, bool* ok = nullptr);
// The list in reverse order (bookingIndexes back into row order).
QList<QModelIndex> reversedIndexes(const QList<QModelIndex>& list);

} // namespace KLT

Q_DECLARE_METATYPE(KLT::ItemData::Type)
Q_DECLARE_METATYPE(KLT::BoxDocument)
Q_DECLARE_METATYPE(QVector<KLT::BoxDocument>)
Q_DECLARE_METATYPE(KLT::BoxItem::Type)
