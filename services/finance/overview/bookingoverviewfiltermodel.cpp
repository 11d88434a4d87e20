#include "bookingoverviewfiltermodel.h"

#include "bookingoverviewkeys.h"
#include "bookingoverviewmodel.h"
#include "bookingoverviewsortlayer.h"
#include "textranks.h"

#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QRegExp>

#include <algorithm>
#include <string>
#include <vector>

namespace KLT {

namespace {

const BookingOverviewItem* nodeOf(const QModelIndex& sourceIndex)
{
    return sourceIndex.isValid() ? static_cast<const BookingOverviewItem*>(sourceIndex.internalPointer()) : nullptr;
}

// A text with half of a surrogate pair alone: its UTF-8 would not search
// as its UTF-16 does, so it is not searched for as plain text.
bool hasUnpairedSurrogate(const QString& text)
{
    for (int k = 0; k < text.size(); ++k) {
        if (text.at(k).isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate())
            ++k;
        else if (text.at(k).isSurrogate())
            return true;
    }
    return false;
}

// The purpose lines of two bookings compared as QString compares them
// joined (by UTF-16 code unit), without joining them: a sort compares each
// row many times. Below 0, 0 or above 0.
int compareJoined(const QStringList& a, const QStringList& b)
{
    int la = 0, lb = 0, pa = 0, pb = 0;
    for (;;) {
        while (la < a.size() && pa == a.at(la).size()) {
            ++la;
            pa = 0;
        }
        while (lb < b.size() && pb == b.at(lb).size()) {
            ++lb;
            pb = 0;
        }
        const bool endA = la == a.size(), endB = lb == b.size();
        if (endA || endB)
            return int(endB) - int(endA);
        const QString& x = a.at(la);
        const QString& y = b.at(lb);
        const int n = qMin(x.size() - pa, y.size() - pb);
        const QChar* px = x.constData() + pa;
        const QChar* py = y.constData() + pb;
        for (int k = 0; k < n; ++k)
            if (px[k] != py[k])
                return px[k].unicode() < py[k].unicode() ? -1 : 1;
        pa += n;
        pb += n;
    }
}

} // namespace

BookingOverviewFilterModel::BookingOverviewFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    connect(this, &QAbstractItemModel::layoutChanged, this, &BookingOverviewFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::dataChanged, this, &BookingOverviewFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &BookingOverviewFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsMoved, this, &BookingOverviewFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &BookingOverviewFilterModel::modelChanged);
    // What was found for the bookings of one model holds for that model only.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        m_ranksModel = nullptr;
        m_answeredModel = nullptr;
    });
}

BookingOverviewFilterModel::~BookingOverviewFilterModel() = default;

void BookingOverviewFilterModel::setSourceModel(QAbstractItemModel* source)
{
    auto* model = qobject_cast<BookingOverviewModel*>(source);
    if (model && model == m_model && m_layer)
        return;
    // Ranks found for a model that is gone must not answer for one made at its address.
    m_ranksModel = nullptr;
    m_answeredModel = nullptr;
    BookingOverviewSortLayer* former = m_layer;
    m_layer = model ? new BookingOverviewSortLayer(model, this) : nullptr;
    m_model = model;
    if (m_layer && m_sortColumn >= 0)
        sort(m_sortColumn, m_appliedOrder);
    QSortFilterProxyModel::setSourceModel(m_layer ? static_cast<QAbstractItemModel*>(m_layer) : source);
    delete former;
}

void BookingOverviewFilterModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_appliedOrder = order;
    if (!m_layer) {
        QSortFilterProxyModel::sort(column, order);
        return;
    }
    // The layer orders each parent's rows once; the base keeps that order
    // (column -1 keeps the source's rows, descending reverses them).
    using Key = BookingOverviewSortLayer::Key;
    Key key = Key::Model;
    const std::vector<int>* ranks = nullptr;
    if (column >= 0) {
        switch (m_sort) {
        case SortDate: key = Key::Date; break;
        case SortAmount: key = Key::Amount; break;
        case SortCategory: key = Key::CategoryName; break;
        case SortPerson:
        case SortPurpose:
            key = Key::Rank;
            ranks = sortRanks();
            break;
        }
    }
    m_layer->setOrder(key, order, ranks);
    QSortFilterProxyModel::sort(-1, column >= 0 ? Qt::AscendingOrder : order);
}

QModelIndex BookingOverviewFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    // An index of the model itself stands for the same node in the layer.
    if (m_layer && sourceIndex.isValid() && sourceIndex.model() == m_model)
        return QSortFilterProxyModel::mapFromSource(m_layer->fromModel(sourceIndex));
    return QSortFilterProxyModel::mapFromSource(sourceIndex);
}

QString BookingOverviewFilterModel::patternFor(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // An unbalanced bracket would make the whole pattern invalid, so that
    // nothing matches: brackets are searched for as they are typed.
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('*');
}

void BookingOverviewFilterModel::updateTextFilter(QString p_newfilter)
{
    m_text = p_newfilter;
    // A booking moved to another category under a sort by category name.
    if (m_layer && m_layer->isStale())
        m_layer->refresh();
    const QString pattern = patternFor(p_newfilter);
    // Without wildcards of the user's the match is a plain search for the text.
    const QString body = pattern.left(pattern.size() - 1);
    m_plainNeedle = !pattern.isEmpty() && !body.contains(QLatin1Char('*')) && !body.contains(QLatin1Char('?'))
                            && !p_newfilter.contains(QLatin1Char('[')) && !p_newfilter.contains(QLatin1Char(']'))
                            && !p_newfilter.contains(QLatin1Char('\\')) && !p_newfilter.contains(QLatin1Char(';'))
                            && !hasUnpairedSurrogate(p_newfilter)
                        ? p_newfilter.toCaseFolded()
                        : QString();
    // The bookings' folded texts are UTF-8: the needle is folded the same way.
    m_plainMatcher.setPattern(m_plainNeedle.isEmpty() ? QByteArray() : foldedUtf8(p_newfilter));
    m_parentMatches.clear();
    m_lastParent = nullptr;
    m_stamp = nextStamp();
    m_pattern = QRegExp(pattern, Qt::CaseInsensitive, QRegExp::WildcardUnix);
    // The mappings are dropped first and rebuilt when read: an update row by
    // row would announce every removed range of a large tree on its own.
    invalidate();
    setFilterRegExp(m_pattern);
    if (p_newfilter.isEmpty())
        emit filterReseted();
    else
        emit filterChanged();
}

void BookingOverviewFilterModel::setAccountFilter(const QString& account)
{
    if (account == m_accountFilter)
        return;
    m_accountFilter = account;
    updateTextFilter(m_text);
}

void BookingOverviewFilterModel::setUsageFilter(int usage)
{
    if (usage == m_usageFilter)
        return;
    m_usageFilter = usage;
    updateTextFilter(m_text);
}

void BookingOverviewFilterModel::updateSorting(Sort p_sort, Qt::SortOrder p_sortorder)
{
    m_sort = p_sort;
    m_sortOrder = p_sortorder;
    sort(0, p_sortorder);
    setDynamicSortFilter(true);
    emit sortChanged();
}

quint64 BookingOverviewFilterModel::nextStamp()
{
    static quint64 last = 0;
    return ++last;
}

bool BookingOverviewFilterModel::passesSettings(const BoxItem& item) const
{
    if (!m_accountFilter.isEmpty() && item.getAccountID() != m_accountFilter)
        return false;
    if ((m_typeFilter == 1 && item.getType() != BoxItem::TypeBooking)
        || (m_typeFilter == 2 && item.getType() != BoxItem::TypeReceipt))
        return false;
    switch (m_usageFilter) {
    case 0: return item.isAssigned();
    case 1: return !item.isAssigned() && item.getInfoBookingType() != 2;
    case 2: return true;
    default: return false;
    }
}

bool BookingOverviewFilterModel::plainMatch(const QByteArray& folded) const
{
    return !m_plainNeedle.isEmpty() && m_plainMatcher.indexIn(folded.constData(), folded.size()) >= 0;
}

void BookingOverviewFilterModel::answerAll() const
{
    m_answeredStamp = m_stamp;
    m_answeredModel = sourceModel();
    const BookingOverviewModel* model = m_model;
    if (!model)
        return;
    model->forEachSearchState([this](const BoxItem& item, BookingOverviewItem::SearchText& state) {
        state.stamp = m_stamp;
        state.passes = passesSettings(item);
        state.matches = state.passes && !m_plainNeedle.isEmpty() && plainMatch(state.foldedOf(item));
    });
}

bool BookingOverviewFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Below a node its child is read directly: this runs for every row of
    // the tree at each change of a filter. Over the layer an unchanged
    // booking is answered from the model's tables, without its node.
    const BookingOverviewItem* above = nodeOf(sourceParent);
    const BookingOverviewItem* node = nullptr;
    BookingOverviewItem::SearchText* state = nullptr;
    const BoxItem* item = nullptr;
    if (m_layer) {
        const BookingOverviewItem* parentNode = above ? above : (m_model ? m_model->rootItem() : nullptr);
        const int booking = m_layer->bookingAt(parentNode, sourceRow);
        if (booking == BookingOverviewSortLayer::NoRow)
            return false;
        if (booking == BookingOverviewSortLayer::EntryRow)
            return true;
        if (m_model->bookingChanged(booking)) {
            node = m_layer->childAt(parentNode, sourceRow);
        } else {
            state = m_model->searchStateOf(booking);
            item = &m_model->booking(booking);
        }
    } else {
        node = above ? above->child(sourceRow) : nodeOf(sourceModel()->index(sourceRow, 0, sourceParent));
        if (!node)
            return false;
        if (node->type() != ItemData::BookingData)
            return true;
    }
    if (node) {
        state = node->searchState();
        item = &node->item();
    }
    if (state && state->stamp != m_stamp && (m_answeredStamp != m_stamp || m_answeredModel != sourceModel()))
        answerAll();
    bool passes = false, matches = false;
    if (state && state->stamp == m_stamp) {
        passes = state->passes;
        matches = state->matches;
    } else {
        passes = passesSettings(*item);
        matches = passes && plainMatch(state ? state->foldedOf(*item) : node->foldedSearchUtf8());
        if (state) {
            state->stamp = m_stamp;
            state->passes = passes;
            state->matches = matches;
        }
    }
    if (!passes)
        return false;
    if (m_pattern.isEmpty())
        return true;
    const QRegExp& re = m_pattern;
    const BookingOverviewItem* parent = above ? above : (node ? node->parentItem() : nullptr);
    static const QString noName;
    const QString& parentName = parent ? parent->category().name : noName;
    bool accepted;
    if (!m_plainNeedle.isEmpty()) {
        // A plain text cannot reach across the separators: the two parts are searched apart.
        // Both sides folded once: a case-sensitive search on them is the
        // case-insensitive one without folding every row again.
        accepted = matches;
        if (!accepted && parent) {
            // the rows of one parent come one after the other
            if (parent != m_lastParent) {
                auto it = m_parentMatches.constFind(parent);
                if (it == m_parentMatches.constEnd())
                    it = m_parentMatches.insert(parent, parentName.toCaseFolded().contains(m_plainNeedle));
                m_lastParent = parent;
                m_lastParentMatches = it.value();
            }
            accepted = m_lastParentMatches;
        }
    } else {
        if (!node)
            node = m_layer->childAt(above ? above : m_model->rootItem(), sourceRow);
        QString text = node->searchText();
        if (parent)
            text += parentName + QStringLiteral(";;;");
        accepted = re.indexIn(text, 0) >= 0;
    }
    if (accepted && (global::kx_getTestFlags() & TESTFLAG_DEVELOPER)) {
        if (!node)
            node = m_layer->childAt(above ? above : m_model->rootItem(), sourceRow);
        kx_logInfo(QStringLiteral("TRUE text: %1 FILTER: %2")
                       .arg(node->searchText() + (parent ? parentName + QStringLiteral(";;;") : QString()), re.pattern()));
    }
    return accepted;
}

namespace {

// A node's place in the order of the ranks: categories and groups have
// neither person nor purpose, the smallest key.
int rankOf(const std::vector<int>& ranks, const BookingOverviewItem* node)
{
    const int i = node->bookingIndex();
    return i >= 0 && size_t(i) < ranks.size() ? ranks[size_t(i)] : 0;
}

} // namespace

const std::vector<int>* BookingOverviewFilterModel::sortRanks() const
{
    // Asked at every comparison of a sort: the kept ranks answer before the
    // cast (a new source model drops them).
    if (m_ranksModel && m_ranksModel == m_model && m_ranksKey == m_sort)
        return &m_ranks;
    const BookingOverviewModel* model = m_model;
    if (!model)
        return nullptr;
    // Person and purpose stay as the bookings came (no change through the
    // model touches them): the order of all bookings by the key, found once,
    // answers every comparison of the rows. Equal keys share a rank; an
    // empty key has rank 0, as the rows of categories.
    //
    // The keys in one buffer (the purpose lines joined, as compared).
    const int n = model->bookingTotal();
    std::u16string keys;
    keys.reserve(size_t(n) * 24);
    std::vector<std::pair<size_t, size_t>> spans(static_cast<size_t>(n));
    const auto write = [&keys](const QString& text) {
        keys.append(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    };
    for (int i = 0; i < n; ++i) {
        const size_t start = keys.size();
        const BoxItem& b = model->booking(i);
        if (m_sort == SortPerson) {
            write(b.getPerson());
        } else {
            for (const QString& line : b.getPurpose())
                write(line);
        }
        spans[size_t(i)] = {start, keys.size() - start};
    }
    m_ranks = rankTexts(keys, spans);
    m_ranksModel = model;
    m_ranksKey = m_sort;
    return &m_ranks;
}

bool BookingOverviewFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const BookingOverviewItem* l = nodeOf(left);
    const BookingOverviewItem* r = nodeOf(right);
    if (!l || !r)
        return left.row() < right.row();
    const bool tie = left.row() < right.row();
    if (l->type() == ItemData::CategoryEntry && r->type() == ItemData::CategoryEntry) {
        bool result = tie;
        if (l->level() == 1) {
            const QString ln = l->item().getCategoryName(), rn = r->item().getCategoryName();
            result = ln == rn ? tie : rn < ln;
        }
        return m_sortOrder == Qt::DescendingOrder ? result : !result;
    }
    // Groups and categories come before the bookings in either order: set
    // against bookings by the bookings' key they would form cycles (a
    // category has no amount, date, person or purpose), and the order
    // would depend on which rows are shown.
    if ((l->type() == ItemData::CategoryEntry) != (r->type() == ItemData::CategoryEntry))
        return (l->type() == ItemData::CategoryEntry) == (m_sortOrder == Qt::AscendingOrder);
    const BoxItem& li = l->item();
    const BoxItem& ri = r->item();
    const auto strings = [tie](const QString& a, const QString& b) { return a == b ? tie : a < b; };
    switch (m_sort) {
    case SortPerson:
    case SortPurpose:
        if (const std::vector<int>* ranks = sortRanks()) {
            const int a = rankOf(*ranks, l), b = rankOf(*ranks, r);
            return a == b ? tie : a < b;
        }
        if (m_sort == SortPerson)
            return strings(li.getPerson(), ri.getPerson());
        {
            const int c = compareJoined(li.getPurpose(), ri.getPurpose());
            return c == 0 ? tie : c < 0;
        }
    case SortCategory: return strings(li.getCategoryName(), ri.getCategoryName());
    // Amount and date are read from the nodes: a sort compares each row many times.
    case SortAmount: {
        const qint64 a = l->cents(), b = r->cents();
        return a == b ? tie : a < b;
    }
    case SortDate: {
        const QDate a = l->date(), b = r->date();
        return a == b ? tie : a < b;
    }
    }
    return tie;
}

QVariant BookingOverviewFilterModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole || role == 259 || role == Qt::DecorationRole) {
        const QModelIndex source = mapToSource(index);
        const BookingOverviewItem* node = nodeOf(source);
        if (node && node->type() == ItemData::CategoryEntry && node->item().getCategory() == GROUP_ALLE_BUCHUNGEN) {
            if (role == Qt::DecorationRole)
                return m_allEntryIcon;
            if (!m_allEntryTitle.isEmpty())
                return m_allEntryTitle;
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

bool BookingOverviewFilterModel::isEntryRow(int row, const QModelIndex& parent) const
{
    const QModelIndex source = mapToSource(index(row, 0, parent));
    if (!source.isValid())
        return false;
    // Over the layer the row is told by the parent's table, without the node.
    if (m_layer) {
        const QModelIndex sourceParent = mapToSource(parent);
        const BookingOverviewItem* above = nodeOf(sourceParent);
        return m_layer->bookingAt(above ? above : (m_model ? m_model->rootItem() : nullptr), source.row())
               == BookingOverviewSortLayer::EntryRow;
    }
    const BookingOverviewItem* node = nodeOf(source);
    return node && node->type() == ItemData::CategoryEntry;
}

QVector<const BookingOverviewItem*> BookingOverviewFilterModel::entriesUnder(const BookingOverviewItem* entry) const
{
    QVector<const BookingOverviewItem*> entries;
    if (!m_layer || !m_model)
        return entries;
    const BookingOverviewItem* parent = entry ? entry : m_model->rootItem();
    if (!parent || (entry && entry->type() != ItemData::CategoryEntry))
        return entries;
    const int rows = parent->childCount();
    for (int r = 0; r < rows; ++r) {
        const int booking = m_layer->bookingAt(parent, r);
        if (booking == BookingOverviewSortLayer::EntryRow)
            entries << m_layer->childAt(parent, r);
        else if (m_layer->entriesFirst())
            break;
    }
    // The source's own order taken backwards (the only order this proxy
    // gives the rows apart from the layer's).
    if (sortColumn() < 0 && sortOrder() == Qt::DescendingOrder)
        std::reverse(entries.begin(), entries.end());
    return entries;
}

QModelIndex BookingOverviewFilterModel::indexOfEntry(const BookingOverviewItem* entry) const
{
    if (!m_layer || !entry || entry->type() != ItemData::CategoryEntry)
        return QModelIndex();
    return QSortFilterProxyModel::mapFromSource(m_layer->indexOfNode(entry));
}

const BookingOverviewItem* BookingOverviewFilterModel::entryAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const BookingOverviewItem* node = nodeOf(mapToSource(index));
    return node && node->type() == ItemData::CategoryEntry ? node : nullptr;
}

QList<QModelIndex> BookingOverviewFilterModel::bookingIndexes(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    QList<QModelIndex> list;
    const bool group = isGroupId(index.data(258).toString());
    const int rows = rowCount(index);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = this->index(r, 0, index);
        const BookingOverviewItem* node = nodeOf(mapToSource(child));
        if (!node)
            continue;
        if (node->type() == ItemData::BookingData)
            list.prepend(child);
        else if (node->type() == ItemData::CategoryEntry && !group)
            list.append(bookingIndexes(child));
    }
    return list;
}

int BookingOverviewFilterModel::bookingCount(const QModelIndex& index) const
{
    const BookingOverviewItem* node = nodeOf(mapToSource(index));
    if (!node)
        return 0;
    // Categories are always accepted: the accepted rows less the category
    // rows are the accepted bookings.
    int n = rowCount(index) - node->categoryChildCount();
    if (node->categoryChildCount() > 0 && !isGroupId(node->item().getCategory())) {
        // The sub-categories from the kept order: a painted row is counted
        // without walking its bookings.
        if (m_layer) {
            for (const BookingOverviewItem* sub : entriesUnder(node))
                n += bookingCount(indexOfEntry(sub));
            return n;
        }
        const int rows = rowCount(index);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex child = this->index(r, 0, index);
            const BookingOverviewItem* c = nodeOf(mapToSource(child));
            if (c && c->type() == ItemData::CategoryEntry)
                n += bookingCount(child);
        }
    }
    return n;
}

} // namespace KLT
