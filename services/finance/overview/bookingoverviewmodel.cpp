/*
 * Builds a tree of five groups, their category entries and the bookings, and answers the numbered
 * roles from its nodes. A booking appears as several nodes, which point to one item, category and
 * search text held by the model; a node that is changed takes a copy of its own first, so its
 * siblings keep the old values. The constructor sorts the items by category id and then walks the
 * category tree, and after that the shape of the tree stays fixed. That is what keeps the stored
 * rows, the pointers and the cached index lists valid.
 */
#include "bookingoverviewmodel.h"

#include "bookingoverviewkeys.h"

#include <platform/core/eurotype.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/system/log.h>

#include <QDateTime>
#include <QSize>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>

namespace KLT {

namespace {

// Runs during static initialisation. The names are registered as they are spelled in signals and
// variants, with the namespace, since Qt looks types up by that text for queued connections.
const int registered = [] {
    qRegisterMetaType<ItemData::Type>("KLT::ItemData::Type");
    qRegisterMetaType<BoxDocument>("KLT::BoxDocument");
    qRegisterMetaType<QVector<BoxDocument>>("QVector<KLT::BoxDocument>");
    qRegisterMetaType<BoxItem::Type>("KLT::BoxItem::Type");
    qRegisterMetaType<EuroType>("EuroType");
    qRegisterMetaType<BoxItem>("KLT::BoxItem");
    return 0;
}();

// A category node has no booking, so it gets an item that carries just id and name; the roles 258
// and 259 can then be answered in the same way for every node.
BoxItem itemOfCategory(const BookingTaxCategory& category)
{
    BoxItem item;
    item.setCategory(category.id);
    item.setCategoryName(category.name);
    return item;
}

BookingTaxCategory groupCategory(const QString& id) { return {id, groupLabel(id), {}}; }

// The group a first-level category's bookings stand under: judged for the
// tax, judged not relevant, or not judged yet (no category found).
int groupOf(const QString& id)
{
    // The numbers are positions in the array of group ids in the model's constructor; reordering
    // that array means changing them here too.
    if (id == BoxItem::TaxCategory_Unkategorisiert)
        return 3;
    if (id == BoxItem::TaxCategory_SteuerlicheNichtRelevant)
        return 2;
    return 4;
}

} // namespace

ItemData::ItemData(Type t, const BookingTaxCategory& c) : type(t), item(itemOfCategory(c)), category(c) {}

ItemData::ItemData(Type t, const BoxItem& i, const BookingTaxCategory& c) : type(t), item(i), category(c) {}

// For nodes with data of their own: root, groups and category entries. The two pointers lead into
// the block held by m_own, so code that reads through them need not know whether a node owns or
// shares its data. Amount and date are copied out, which stays correct because setData has no role
// for either.
BookingOverviewItem::BookingOverviewItem(const ItemData& data, BookingOverviewItem* parent)
    : m_own(std::make_unique<Own>(Own{data, {}})), m_parent(parent), m_cents(data.item.getAmount().cents()),
      m_date(data.item.getDate()), m_type(data.type), m_flag(data.flag)
{
    m_item = &m_own->data.item;
    m_category = &m_own->data.category;
    setLevel();
}

// For bookings: nothing is copied, so item, category and search text must outlive the node and
// must not move in memory.
BookingOverviewItem::BookingOverviewItem(int booking, const BoxItem* item, const BookingTaxCategory* category,
                                         SearchText* search, BookingOverviewItem* parent)
    : m_item(item), m_category(category), m_searchText(search), m_parent(parent), m_cents(item->getAmount().cents()),
      m_date(item->getDate()), m_booking(booking), m_type(ItemData::BookingData)
{
    setLevel();
}

// Counts the ancestors without the root: a group has level 0, an entry or booking directly below
// it 1, and a booking below an entry 2. It is worked out once, so the parent must be known at
// construction.
void BookingOverviewItem::setLevel()
{
    m_level = 0;
    for (BookingOverviewItem* p = m_parent; p; p = p->m_parent)
        if (p->m_type != ItemData::Root)
            ++m_level;
}

// Deletes the children and through them the whole subtree; deleting the root frees the tree.
BookingOverviewItem::~BookingOverviewItem() { qDeleteAll(m_children); }

// Passing a parent to the constructor does not put a node into that parent's list; this call does.
// The row is stored so that the model's parent() needs no search, which holds as long as children
// are only appended. The booking numbers run parallel to the children, and the two counters cover
// direct children, not deeper ones.
void BookingOverviewItem::appendChild(BookingOverviewItem* child)
{
    child->m_row = m_children.size();
    m_children.append(child);
    m_childBookings.append(child->m_booking);
    if (child->m_type == ItemData::BookingData)
        ++m_bookingCount;
    else if (child->m_type == ItemData::CategoryEntry)
        ++m_categoryChildren;
}

// Null for a row out of range, which the model's index() relies on.
BookingOverviewItem* BookingOverviewItem::child(int row) const
{
    return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
}

// Gives the node its own copy before the first write. Without it a change would reach the shared
// item and show up in every other node of the booking.
BoxItem& BookingOverviewItem::ownItem()
{
    if (!m_own) {
        // The copy is made while the pointers still lead to the shared data; only then are they
        // turned to the copy.
        m_own = std::make_unique<Own>(Own{ItemData(ItemData::BookingData, *m_item, *m_category), {}});
        m_item = &m_own->data.item;
        m_category = &m_own->data.category;
        if (m_searchText) {
            // the texts stay; the filter's answer is made anew for this item
            m_own->search.text = m_searchText->text;
            m_own->search.folded = m_searchText->folded;
            m_searchText = &m_own->search;
        }
    }
    return m_own->data.item;
}

namespace {

// The search text written as plain text.
struct PlainSink
{
    QString& t;
    void ascii(char c) { t += QLatin1Char(c); }
    void text(QStringView s) { t += s; }
};

// The search text written case-folded (each code point as
// QString::toCaseFolded folds it) in UTF-8, in one pass without
// temporaries. Unpaired surrogates get three bytes of their own, so a
// search in valid UTF-8 never finds a part of them.
struct FoldedSink
{
    // The first 512 bytes lie on the stack, so short texts need no allocation.
    QVarLengthArray<char, 512> b;
    // Capital letters lie 32 below the small ones: 'A' is 65 and 'a' is 97.
    void ascii(char c) { b.append(c >= 'A' && c <= 'Z' ? char(c + 32) : c); }
    void text(QStringView s)
    {
        const QChar* p = s.data();
        const qsizetype n = s.size();
        for (qsizetype k = 0; k < n; ++k) {
            uint c = p[k].unicode();
            if (c < 0x80) {
                ascii(char(c));
                continue;
            }
            // A valid pair becomes one code point and the low half is skipped. A high surrogate at
            // the very end has no partner and is handled on its own.
            if (QChar::isHighSurrogate(c) && k + 1 < n && p[k + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(ushort(c), p[++k].unicode());
            c = QChar::toCaseFolded(c);
            // Folding can lead back into ASCII: the Kelvin sign U+212A becomes 'k'.
            if (c < 0x80) {
                b.append(char(c));
            } else if (c < 0x800) {
                // Two bytes: 'Ä' (U+00C4) is folded to U+00E4 and written as C3 A4.
                b.append(char(0xC0 | (c >> 6)));
                b.append(char(0x80 | (c & 0x3F)));
            } else if (c < 0x10000) {
                // Three bytes: '€' (U+20AC) is written as E2 82 AC.
                b.append(char(0xE0 | (c >> 12)));
                b.append(char(0x80 | ((c >> 6) & 0x3F)));
                b.append(char(0x80 | (c & 0x3F)));
            } else {
                b.append(char(0xF0 | (c >> 18)));
                b.append(char(0x80 | ((c >> 12) & 0x3F)));
                b.append(char(0x80 | ((c >> 6) & 0x3F)));
                b.append(char(0x80 | (c & 0x3F)));
            }
        }
    }
};

// Date, amount, purpose, person and category name, each followed by ";;;".
template <typename Sink>
void writeSearchText(Sink& t, const BoxItem& i)
{
    // An invalid date leaves its field empty but its separator is still written. The text is thus
    // never empty, and searchText() and foldedOf() can take an empty one to mean "not built yet".
    const QDate d = i.getDate();
    if (d.isValid()) {
        // Right for 0 to 99 only, which is why the year is written in halves: 2024 gives 20 and
        // 24. Other years than 0 to 9999 go through arg().
        const auto two = [&t](int n) {
            t.ascii(char('0' + n / 10));
            t.ascii(char('0' + n % 10));
        };
        int y = 0, m = 0, day = 0;
        d.getDate(&y, &m, &day);
        two(day);
        t.ascii('.');
        two(m);
        t.ascii('.');
        if (y >= 0 && y <= 9999) {
            two(y / 100);
            two(y % 100);
        } else {
            t.text(QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0')));
        }
    }
    // The separator keeps a search word from matching across the end of one field and the start of
    // the next.
    const auto sep = [&t] {
        t.ascii(';');
        t.ascii(';');
        t.ascii(';');
    };
    sep();
    t.text(moneyText(i.getAmount()));
    sep();
    const QStringList purpose = i.getPurpose();
    for (int k = 0; k < purpose.size(); ++k) {
        // The purpose lines are joined with a blank here, while role 267 joins them with nothing.
        if (k > 0)
            t.ascii(' ');
        t.text(purpose.at(k));
    }
    sep();
    t.text(i.getPerson());
    sep();
    t.text(i.getCategoryName());
    sep();
}

QString makeSearchText(const BoxItem& i)
{
    QString t;
    t.reserve(128);
    PlainSink sink{t};
    writeSearchText(sink, i);
    return t;
}

// The bytes are copied into the array, as the sink's buffer ends with this function.
QByteArray makeFoldedSearchText(const BoxItem& i)
{
    FoldedSink sink;
    writeSearchText(sink, i);
    return QByteArray(sink.b.constData(), int(sink.b.size()));
}

} // namespace

// Folds a search word exactly as the stored texts are folded, so that plain byte comparison
// ignores case: "Ä" and "ä" both give C3 A4.
QByteArray foldedUtf8(QStringView text)
{
    FoldedSink sink;
    sink.text(text);
    return QByteArray(sink.b.constData(), int(sink.b.size()));
}

// Built at the first request and kept in the shared SearchText, so the nodes of one booking build
// it once between them. Nodes without a search text, such as groups and entries, answer with an
// empty string.
const QString& BookingOverviewItem::searchText() const
{
    static const QString none;
    if (!m_searchText)
        return none;
    if (m_searchText->text.isEmpty())
        m_searchText->text = makeSearchText(*m_item);
    return m_searchText->text;
}

const QByteArray& BookingOverviewItem::foldedSearchUtf8() const
{
    static const QByteArray none;
    if (!m_searchText)
        return none;
    return m_searchText->foldedOf(*m_item);
}

// Same rule as for the plain text: empty means not built, and the result stays for the other nodes
// that share this object.
const QByteArray& BookingOverviewItem::SearchText::foldedOf(const BoxItem& item)
{
    if (folded.isEmpty())
        folded = makeFoldedSearchText(item);
    return folded;
}

QString BookingOverviewItem::foldedSearchText() const { return QString::fromUtf8(foldedSearchUtf8()); }

// The roles are plain numbers that the callers use as well, so they cannot be renumbered here
// alone. Role 278 has no case because it exists for setting only; unknown roles give an invalid
// variant.
QVariant BookingOverviewItem::data(int role) const
{
    const BoxItem& i = *m_item;
    switch (role) {
    case 257: return QVariant::fromValue(m_type);
    case 258: return i.getCategory();
    case 259: return i.getCategoryName();
    case 260: return i.getBookingText();
    case 261: return moneyText(i.getAmount());
    case 262: return i.getDate().toString(QStringLiteral("dd.MM.yyyy"));
    case 263: return i.getPerson();
    case 264: return QStringLiteral("%1 / %2").arg(i.getIBAN(), i.getBIC());
    case 265: return i.getIBAN();
    case 266: return i.getBIC();
    case 267: return i.getPurpose().join(QString());
    case 268: return m_level;
    // The level and the count belong to the node, not to the item. The count covers bookings
    // directly below; the model's bookingCount() also adds those of sub-entries.
    case 269: return m_bookingCount;
    case 270: return i.isAssigned();
    case 271: return QVariant::fromValue(i.getDocuments());
    case 272: return i.getDatapathes();
    case 273: return QVariant::fromValue(i.getAmount());
    case 274: return QDateTime(i.getDate(), i.getTime());
    case 275: return i.getInfoBookingType();
    case 276: return m_flag;
    case 277: return i.getAccountID();
    case 279: return i.getID();
    case 280: return QVariant::fromValue(i.getType());
    case 281: return QVariant::fromValue(i);
    case 282: return i.isDocumentChecked();
    default: return QVariant();
    }
}

// Returns whether the model should announce a changed booking, which is not the same as whether
// something was stored.
bool BookingOverviewItem::setData(const QVariant& value, int role)
{
    if (role <= 256 || !value.isValid())
        return false;
    switch (role) {
    case 270:
        ownItem().setAssigned(value.toBool());
        return true;
    // The flag is kept in the node, so no copy of the item is made, and false keeps the model from
    // sending a signal.
    case 276:
        m_flag = value.toBool();
        return false;
    // Expects exactly two strings, passed on to changeCategory in their order. The copy is made
    // even if changeCategory then reports no change. The node stays at its place in the tree, also
    // with a new category.
    case 278: {
        const QStringList pair = value.toStringList();
        if (pair.size() != 2)
            return false;
        const bool changed = ownItem().changeCategory(pair.at(0), pair.at(1));
        if (changed && m_searchText)
            m_own->search = SearchText(); // this node's text alone follows the new category
        return changed;
    }
    case 282:
        ownItem().setDocumentChecked(value.toBool());
        return true;
    default:
        return false;
    }
}

BookingOverviewModel::BookingOverviewModel(const QList<ItemData>& modeldata,
                                           const QVector<BookingTaxCategory>& categories, QObject* parent)
    : QAbstractItemModel(parent), m_items(modeldata), m_categories(categories),
      m_root(new BookingOverviewItem(ItemData(), nullptr))
{
    numbered(m_root);
    Q_UNUSED(registered);
    // Without items or without categories the tree is the bare root and the model has no rows, not
    // even the groups.
    if (m_items.isEmpty() || m_categories.isEmpty())
        return;
    // Sized once, before the first node is made: nodes keep pointers to the elements, and growing
    // the vector later would leave them dangling. For the same reason m_items and m_categories
    // must not change afterwards.
    m_searchTexts.resize(size_t(m_items.size()));
    m_changed.assign(size_t(m_items.size()), false);
    m_cents.resize(size_t(m_items.size()));
    m_days.resize(size_t(m_items.size()));
    for (int i = 0; i < m_items.size(); ++i) {
        const BoxItem& item = m_items.at(i).item;
        // Collects the positions in m_items by category id, so that the walk over the tree finds a
        // category's bookings without going through the whole list each time.
        m_byCategory[item.getCategory()] << i;
        m_cents[size_t(i)] = item.getAmount().cents();
        m_days[size_t(i)] = item.getDate().toJulianDay();
    }

    // The groups show in reverse order: "Für meine Steuer", "Noch zu prüfen",
    // "Nicht für meine Steuer", "Alle Buchungen", "Ungeprüfte Belege".
    BookingOverviewItem* groups[5];
    const QString ids[5] = {GROUP_UNGEPRUEFTE_BELEGE, GROUP_ALLE_BUCHUNGEN, GROUP_NICHT_FUER_MEINE_STEUER,
                            GROUP_NOCH_ZU_PRUEFEN, GROUP_FUER_MEINE_STEUER};
    for (int g = 0; g < 5; ++g) {
        groups[g] = numbered(new BookingOverviewItem(ItemData(ItemData::CategoryEntry, groupCategory(ids[g])), m_root));
        m_root->appendChild(groups[g]);
    }
    // The top level gets no entries of its own; its sub-categories are the first level shown.
    for (const BookingTaxCategory& top : m_categories)
        for (const BookingTaxCategory& c : top.subCategories) {
            // Each category goes into its own group, into the group of all bookings and, with
            // unchecked receipts only, into group 0. As addBookings makes two nodes per group, a
            // booking whose category occurs once in the tree has four nodes, an unchecked receipt
            // six.
            addFirstLevel(groups[groupOf(c.id)], c, false);
            addFirstLevel(groups[1], c, false);
            addFirstLevel(groups[0], c, true);
        }
    // Both tables serve the building only.
    m_byCategory.clear();
    m_keys.clear();
}

// Numbers the nodes in the order they are made. Nodes other than bookings get a second, gapless
// number of their own.
BookingOverviewItem* BookingOverviewModel::numbered(BookingOverviewItem* node)
{
    node->m_serial = m_nodeCount++;
    if (node->m_type != ItemData::BookingData)
        node->m_entry = m_entryCount++;
    return node;
}

BookingOverviewModel::~BookingOverviewModel()
{
    delete m_root;
    BookingOverviewShared::unregisterModel(this);
}

// The bookings of category c: under the entry, filed as c, and directly
// under the group, as they came.
void BookingOverviewModel::addBookings(BookingOverviewItem* group, BookingOverviewItem* entry,
                                       const BookingTaxCategory& c, bool receiptsOnly)
{
    // A category without bookings is normal; its entry is there already and stays empty.
    const auto rows = m_byCategory.constFind(c.id);
    if (rows == m_byCategory.constEnd())
        return;
    for (int i : *rows) {
        const ItemData& d = m_items.at(i);
        // For the receipts group: bookings and receipts already checked are left out.
        if (receiptsOnly && (d.item.getType() != BoxItem::TypeReceipt || d.item.isDocumentChecked()))
            continue;
        // Both nodes get the same search text object, so it is built once per booking and not once
        // per node.
        BookingOverviewItem::SearchText* search = &m_searchTexts[size_t(i)];
        // The filed node shows the category being walked, the direct one the category the item
        // came with.
        auto* filed = numbered(new BookingOverviewItem(i, &d.item, &c, search, entry));
        auto* direct = numbered(new BookingOverviewItem(i, &d.item, &d.category, search, group));
        filed->m_flag = direct->m_flag = d.flag;
        entry->appendChild(filed);
        group->appendChild(direct);
    }
}

void BookingOverviewModel::addFirstLevel(BookingOverviewItem* group, const BookingTaxCategory& c, bool receiptsOnly)
{
    // The group's name is part of the key, so the same category has a separate entry in each
    // group, while two categories of one name within a group share an entry.
    const QString key = group->category().name + c.name;
    BookingOverviewItem* entry = m_keys.value(key);
    if (!entry) {
        entry = numbered(new BookingOverviewItem(ItemData(ItemData::CategoryEntry, c), group));
        group->appendChild(entry);
        m_keys.insert(key, entry);
    }
    addBookings(group, entry, c, receiptsOnly);
    for (const BookingTaxCategory& s : c.subCategories)
        addSecondLevel(group, entry, c, s, receiptsOnly);
}

void BookingOverviewModel::addSecondLevel(BookingOverviewItem* group, BookingOverviewItem* entry,
                                          const BookingTaxCategory& parent, const BookingTaxCategory& s,
                                          bool receiptsOnly)
{
    const QString key = parent.name + s.name;
    if (!m_keys.contains(key)) {
        entry->appendChild(numbered(new BookingOverviewItem(ItemData(ItemData::CategoryEntry, s), entry)));
        m_keys.insert(key, entry);
    }
    // The bookings go under the first-level entry, not under the second-level one, which therefore
    // has no children.
    addBookings(group, entry, s, receiptsOnly);
    // Deeper categories count for the first-level entry, as their parents do.
    for (const BookingTaxCategory& deeper : s.subCategories)
        addSecondLevel(group, entry, s, deeper, receiptsOnly);
}

// Visits each booking once, however many nodes it has. Nodes that took their own copy hold their
// own search state, which is not reached from here.
void BookingOverviewModel::forEachSearchState(
    const std::function<void(const BoxItem&, BookingOverviewItem::SearchText&)>& visit) const
{
    for (size_t i = 0; i < m_searchTexts.size(); ++i)
        visit(m_items.at(int(i)).item, m_searchTexts[i]);
}

// The pointer in the index is the node itself, so the index must come from this model; one from a
// proxy has to be mapped to the source first.
BookingOverviewItem* BookingOverviewModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<BookingOverviewItem*>(index.internalPointer()) : nullptr;
}

QModelIndex BookingOverviewModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex without its two virtual calls: the proxy asks for an index at
    // every comparison of a sort.
    if (column != 0 || parent.column() > 0)
        return QModelIndex();
    BookingOverviewItem* p = parent.isValid() ? itemOf(parent) : m_root;
    // child() checks the row, so a row out of range ends in an invalid index.
    BookingOverviewItem* c = p->child(row);
    return c ? createIndex(row, column, c) : QModelIndex();
}

QModelIndex BookingOverviewModel::parent(const QModelIndex& child) const
{
    BookingOverviewItem* c = itemOf(child);
    if (!c)
        return QModelIndex();
    BookingOverviewItem* p = c->parentItem();
    // The root has no index: the groups report an invalid parent, as views expect of top-level
    // rows.
    if (!p || p == m_root)
        return QModelIndex();
    return createIndex(p->row(), 0, p);
}

int BookingOverviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    BookingOverviewItem* p = parent.isValid() ? itemOf(parent) : m_root;
    return p->childCount();
}

int BookingOverviewModel::columnCount(const QModelIndex&) const { return 1; }

QVariant BookingOverviewModel::data(const QModelIndex& index, int role) const
{
    // Answered before the node is looked up, so each row has the same height of 30; the width of
    // -1 sets none.
    if (role == Qt::SizeHintRole)
        return QSize(-1, 30);
    BookingOverviewItem* node = itemOf(index);
    if (node && (role == 0 || role >= 256))
        return node->data(role);
    return QVariant();
}

bool BookingOverviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    BookingOverviewItem* node = itemOf(index);
    if (!node)
        return false;
    const bool changed = node->setData(value, role);
    // Tested even when nothing was reported as changed, because setData may have made a copy all
    // the same. From then on the shared item no longer speaks for all nodes of this booking.
    if (node->hasOwnCopy() && node->bookingIndex() >= 0)
        m_changed[size_t(node->bookingIndex())] = true;
    if (!changed)
        return false;
    // Sends the node's own, already changed item; the main page passes it on as its
    // onBookingChanged.
    emit dataChangedBooking(node->item());
    return true;
}

// Lists the bookings below an index, those directly below in reverse row order. With the rows A, B
// and an entry holding C, D the result is B, A, D, C. The list is cached, which works because the
// tree is not altered after construction.
QList<QModelIndex> BookingOverviewModel::bookingIndexes(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    auto cached = m_cache.constFind(index);
    if (cached != m_cache.constEnd())
        return *cached;
    QList<QModelIndex> list;
    // A group holds its bookings directly as well as under its entries; going into the entries too
    // would list each of them twice.
    const bool group = isGroupId(index.data(258).toString());
    const int rows = rowCount(index);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = this->index(r, 0, index);
        const int type = child.data(257).toInt();
        if (type == ItemData::BookingData)
            list.prepend(child);
        else if (type == ItemData::CategoryEntry && !group)
            list.append(bookingIndexes(child));
    }
    m_cache.insert(index, list);
    return list;
}

// Gives the size of the list bookingIndexes() would return, without building or caching it. Both
// must follow the same rule for groups, or the number shown and the rows listed would differ.
int BookingOverviewModel::bookingCount(const QModelIndex& index) const
{
    auto cached = m_cache.constFind(index);
    if (cached != m_cache.constEnd())
        return cached->size();
    BookingOverviewItem* node = itemOf(index);
    if (!node)
        return 0;
    int n = node->bookingCount();
    if (!isGroupId(node->item().getCategory()))
        for (int r = 0; r < node->childCount(); ++r)
            if (node->child(r)->type() == ItemData::CategoryEntry)
                n += bookingCount(this->index(r, 0, index));
    return n;
}

static void dumpNode(const BookingOverviewItem* node, int depth, QString& out)
{
    // Two dashes per level, so a node at depth 2 starts with "----> ".
    out += QString(QStringLiteral("--")).repeated(depth) + QStringLiteral("> ");
    const BoxItem& item = node->item();
    switch (node->type()) {
    case ItemData::Root:
        out += QStringLiteral("Root");
        break;
    case ItemData::CategoryEntry:
        out += QStringLiteral("CategoryEntry: ") + node->category().id + QStringLiteral(": ") + node->category().name;
        break;
    case ItemData::BookingData:
        out += QStringLiteral("Booking: ") + item.getID() + QStringLiteral(": ") + moneyText(item.getAmount())
               + QStringLiteral(": ") + item.getCategoryName() + QStringLiteral(": ")
               + item.getDate().toString(QStringLiteral("dd.MM.yyyy"));
        break;
    }
    out += QLatin1Char('\n');
    for (int r = 0; r < node->childCount(); ++r)
        dumpNode(node->child(r), depth + 1, out);
}

QString BookingOverviewModel::dump(const QModelIndex& from) const
{
    QString out;
    const BookingOverviewItem* node = from.isValid() ? itemOf(from) : m_root;
    // Starting at the node's real depth gives part of the tree the same indentation as in a full
    // dump. Unlike m_level this counts the root, so a group has depth 1.
    int depth = 0;
    for (const BookingOverviewItem* p = node->parentItem(); p; p = p->parentItem())
        ++depth;
    dumpNode(node, depth, out);
    return out;
}

namespace {
template <typename T>
T readValue(const QVariant& value, bool* ok, const char* what)
{
    // canConvert looks at the types, not the content: the string "abc" counts as convertible to
    // int and gives 0 with ok set to true. A null value is refused even if its type fits.
    if (value.isValid() && !value.isNull() && value.canConvert<T>()) {
        if (ok)
            *ok = true;
        return value.value<T>();
    }
    // The failure is logged in any case, so a caller may pass a null ok and work with the default
    // value.
    if (ok)
        *ok = false;
    klt_logAssert(__FILE__, __LINE__, QStringLiteral("Rollenwert ist kein %1").arg(QLatin1String(what)));
    return T();
}
} // namespace

int itemDataToInt(const QVariant& value, bool* ok) { return readValue<int>(value, ok, "int"); }
QVector<BoxDocument> itemDataToDocuments(const QVariant& value, bool* ok)
{
    return readValue<QVector<BoxDocument>>(value, ok, "QVector<KLT::BoxDocument>");
}
BoxItem itemDataToBoxItem(const QVariant& value, bool* ok) { return readValue<BoxItem>(value, ok, "KLT::BoxItem"); }
EuroType itemDataToEuro(const QVariant& value, bool* ok) { return readValue<EuroType>(value, ok, "EuroType"); }

// For bookings directly under one node this turns the order of bookingIndexes() back into row
// order: B, A becomes A, B.
QList<QModelIndex> reversedIndexes(const QList<QModelIndex>& list)
{
    QList<QModelIndex> out;
    out.reserve(list.size());
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        out << *it;
    return out;
}

} // namespace KLT
