#include "kxnaviview.h"

#include "softhyphens.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtMath>

namespace {
kxNaviTree_* g_tree = nullptr;
int g_orderMode = 0;
} // namespace

kxNaviTree_* kxNaviTree_::getTree() { return g_tree; }

void kxNaviTree_::setTree(kxNaviTree_* tree) { g_tree = tree; }

int kxNaviTree_::addNode(const kxNaviNode& node)
{
    m_nodes.append(node);
    return m_nodes.size() - 1;
}

const kxNaviNode* kxNaviTree_::findByPath(const QString& path) const
{
    for (const kxNaviNode& n : m_nodes)
        if (n.path.compare(path, Qt::CaseInsensitive) == 0)
            return &n;
    return nullptr;
}

int kxNaviTree_::indexOfDataPath(const QString& dataPath) const
{
    if (dataPath.isEmpty())
        return -1;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes.at(i).dataPath.compare(dataPath, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString kxNaviTree_::titlePath(int index, const QString& sep) const
{
    QStringList titles;
    int guard = m_nodes.size();
    for (int at = index; at >= 0 && at < m_nodes.size() && guard-- >= 0; at = m_nodes.at(at).parent)
        titles.prepend(m_nodes.at(at).title);
    return titles.join(sep);
}

const kxNaviNode* kxNaviTree_::topLevelOf(const kxNaviNode* node) const
{
    int guard = m_nodes.size();
    while (node && node->parent >= 0 && node->parent < m_nodes.size() && guard-- > 0)
        node = &m_nodes.at(node->parent);
    return node;
}

int kxNaviTree_::level(int index) const
{
    int depth = 0;
    int guard = m_nodes.size();
    while (index >= 0 && index < m_nodes.size() && m_nodes.at(index).parent >= 0 && guard-- > 0) {
        index = m_nodes.at(index).parent;
        ++depth;
    }
    return depth;
}

QList<int> kxNaviTree_::childrenOf(int index) const
{
    QList<int> out;
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes.at(i).parent == index)
            out << i;
    return out;
}

void kx_setDueStatusOneRootNode(kxNaviTree_* tree, int index, int status, bool withChildren)
{
    kxNaviNode* node = tree ? tree->nodeAt(index) : nullptr;
    if (!node)
        return;
    node->dueStatus = status;
    if (withChildren)
        for (int child : tree->childrenOf(index))
            kx_setDueStatusOneRootNode(tree, child, status, true);
}

void kx_updateDueStatusAllParents(kxNaviTree_* tree, int index, int status)
{
    kxNaviNode* node = tree ? tree->nodeAt(index) : nullptr;
    int guard = tree ? tree->nodes().size() : 0;
    while (node && node->parent >= 0 && guard-- > 0) {
        const int parentIndex = node->parent;
        node = tree->nodeAt(parentIndex);
        if (!node)
            return;
        int highest = status;
        for (int child : tree->childrenOf(parentIndex))
            highest = qMax(highest, tree->nodes().at(child).dueStatus);
        node->dueStatus = highest;
    }
}

void kx_setEditingStatusFromDueStatusAllNodes(kxNaviTree_* tree, DatenBase* steuer)
{
    if (!tree || !steuer)
        return;
    for (const kxNaviNode& n : tree->nodes()) {
        if (n.dataPath.isEmpty() || (n.dueStatus != DueStatusTakenOver && n.dueStatus != DueStatusNotTakenOver))
            continue;
        if (DatenBase* record = steuer->GetDB(n.dataPath, false, true, false, false))
            record->setEditingStatusAllChilds(n.dueStatus == DueStatusTakenOver ? 5 : 0);
    }
}

bool hasDueFlag(const kxNaviNode* node, int mask)
{
    if (!node)
        return false;
    return ((mask & 1) && node->dueNoDelete) || ((mask & 4) && node->dueNotRelevant) || ((mask & 8) && node->dueFertig);
}

namespace {
kxNaviRelevanceHook g_relevance = nullptr;
kxNaviTreeBuilder g_builder = nullptr;
kxNaviOpenHook g_open = nullptr;
} // namespace

void kx_setNaviRelevanceHook(kxNaviRelevanceHook hook) { g_relevance = hook; }

bool kx_isNaviNodeRelevant(int nodeId) { return g_relevance ? g_relevance(nodeId) : true; }

void kx_setNaviTree(kxNaviTree_* tree)
{
    kxNaviTree_::setTree(tree);
    if (tree && tree->nodes().isEmpty() && g_builder) {
        g_builder(tree);
        tree->setBuiltFromFormSet(true);
    }
}

void kx_setNaviTreeBuilder(kxNaviTreeBuilder builder) { g_builder = builder; }

void kx_rebuildNaviTree()
{
    kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree || !g_builder || !(tree->builtFromFormSet() || tree->nodes().isEmpty()))
        return;
    tree->clear();
    g_builder(tree);
    tree->setBuiltFromFormSet(true);
}

kxNaviTreeBuilder kx_naviTreeBuilder() { return g_builder; }

void kx_setNaviOpenHook(kxNaviOpenHook hook) { g_open = hook; }

bool kx_openNaviNode(const kxNaviNode& node) { return g_open ? g_open(node) : false; }

void kxNaviBaseNode::setOrderMode(int mode) { g_orderMode = mode; }

int kxNaviBaseNode::orderMode() { return g_orderMode; }

int kx_getOrderMode() { return g_orderMode; }

namespace {
QString& orderModeName()
{
    static QString name;
    return name;
}
} // namespace

void kx_setOrderModeName(const QString& name) { orderModeName() = name; }

QString kx_getOrderModeName() { return orderModeName(); }

namespace {
// The entries of a narrow navigation read whole: a name wraps between its
// words and at the joints of long compounds onto further lines instead of
// being cut at the right edge. The full name is the entry's tooltip.
class WrappingNames : public QStyledItemDelegate
{
public:
    explicit WrappingNames(QTreeWidget* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QSize oneLine = QStyledItemDelegate::sizeHint(option, index);
        const int width = textWidth(index);
        const int lines = linesHeight(kxSyllableHyphens(opt.text, opt.fontMetrics, width), opt.font, width);
        return QSize(oneLine.width(), qMax(oneLine.height(), oneLine.height() - opt.fontMetrics.height() + lines));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = kxSyllableHyphens(opt.text, opt.fontMetrics, textWidth(index));
        opt.text.clear();
        const QWidget* widget = opt.widget ? opt.widget : m_view;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const int margin = textMargin();
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                         : (opt.state & QStyle::State_Active)   ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        painter->drawText(QRectF(opt.rect.adjusted(margin, 0, -margin, 0)), text, wrapping(Qt::AlignLeft | Qt::AlignVCenter));
        painter->restore();
    }

private:
    int textMargin() const { return m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1; }

    // Lines break between words and at soft hyphens (the joints of
    // compounds, the syllables of a word wider than the line); a word
    // without a syllable to break at breaks within.
    static QTextOption wrapping(Qt::Alignment alignment)
    {
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    static int linesHeight(const QString& text, const QFont& font, int width)
    {
        QTextLayout layout(text, font);
        layout.setTextOption(wrapping(Qt::AlignLeft));
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
        return qCeil(height);
    }

    // The width the entry's text has: the view's less its indentation.
    int textWidth(const QModelIndex& index) const
    {
        int depth = m_view->rootIsDecorated() ? 1 : 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++depth;
        return qMax(20, m_view->viewport()->width() - depth * m_view->indentation() - 2 * textMargin());
    }

    QTreeWidget* m_view;
};

// A new width of the view lays its entries out again (their line counts
// change), the chosen one kept in sight.
class RelayoutOnResize : public QObject
{
public:
    explicit RelayoutOnResize(QTreeWidget* view) : QObject(view), m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_view->viewport()) {
            // The one column is as wide as the view, never wider: an entry
            // cut off at the right edge could not be clicked.
            m_view->header()->resizeSection(0, m_view->viewport()->width());
            m_view->doItemsLayout();
            if (m_view->currentItem())
                m_view->scrollToItem(m_view->currentItem());
        }
        return false;
    }

private:
    QTreeWidget* m_view;
};
} // namespace

kxNaviView::kxNaviView(QWidget* parent, kxNaviTree_* tree, NodeFilter filter)
    : QWidget(parent), m_tree(tree), m_filter(filter), m_view(new QTreeWidget(this))
{
    m_view->setHeaderHidden(true);
    // A narrow step per level leaves the names of the lower levels room.
    m_view->setIndentation(12);
    // Long names wrap within the view's width; it never scrolls sideways.
    m_view->setItemDelegate(new WrappingNames(m_view));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->viewport()->installEventFilter(new RelayoutOnResize(m_view));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // A click (or Enter) on a node opens its form.
    const auto open = [this](QTreeWidgetItem* item) {
        if (item)
            activateNode(item->data(0, Qt::UserRole).toInt());
    };
    connect(m_view, &QTreeWidget::itemClicked, this, open);
    connect(m_view, &QTreeWidget::itemActivated, this, open);
    rebuild();
}

kxNaviView::~kxNaviView() = default;

namespace {
// The node path of an item, the key its state is kept by over a rebuild.
QString pathOfItem(const kxNaviTree_* tree, const QTreeWidgetItem* item)
{
    if (!tree || !item)
        return QString();
    const int id = item->data(0, Qt::UserRole).toInt();
    for (const kxNaviNode& n : tree->nodes())
        if (n.id == id)
            return n.path;
    return QString();
}
} // namespace

void kxNaviView::rebuild()
{
    ++m_rebuilds;
    // What the user opened and chose stays open and chosen: the node ids
    // change with the rebuild, their paths do not.
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(m_view); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(pathOfItem(m_tree, *it));
    const QString current = pathOfItem(m_tree, m_view->currentItem());
    m_view->clear();
    m_shown.clear();
    if (!m_tree)
        return;
    // The tree follows the case (one node per child, per employer).
    if (g_builder && (m_tree->builtFromFormSet() || m_tree->nodes().isEmpty())) {
        m_tree->clear();
        g_builder(m_tree);
        m_tree->setBuiltFromFormSet(true);
    }
    m_view->setUpdatesEnabled(false);
    QHash<int, QTreeWidgetItem*> items;
    QTreeWidgetItem* currentItem = nullptr;
    const QList<kxNaviNode>& nodes = m_tree->nodes();
    for (int i = 0; i < nodes.size(); ++i) {
        const kxNaviNode& n = nodes.at(i);
        // A node whose parent was left out goes with it.
        if (n.parent >= 0 && !items.contains(n.parent))
            continue;
        const bool passes = !m_filter || m_filter(n.filterId());
        m_shown.insert(n.path, passes);
        if (!passes)
            continue;
        QTreeWidgetItem* parentItem = items.value(n.parent, nullptr);
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(m_view);
        item->setText(0, n.title.isEmpty() ? n.path : n.title);
        // The name reads whole in its tooltip too, however narrow the view.
        item->setToolTip(0, item->text(0));
        item->setData(0, Qt::UserRole, n.id);
        item->setHidden(!n.visible);
        items.insert(i, item);
        if (!current.isEmpty() && n.path == current)
            currentItem = item;
    }
    if (g_orderMode == 1)
        m_view->sortItems(0, Qt::AscendingOrder);
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (expanded.contains(nodes.at(it.key()).path))
            it.value()->setExpanded(true);
    if (currentItem) {
        for (QTreeWidgetItem* up = currentItem->parent(); up; up = up->parent())
            up->setExpanded(true);
        m_view->setCurrentItem(currentItem);
        m_view->scrollToItem(currentItem);
    } else if (expanded.isEmpty()) {
        // A new or reopened case opens on its topics.
        m_view->expandToDepth(0);
    }
    m_view->setUpdatesEnabled(true);
}

void kxNaviView::refresh()
{
    ++m_refreshes;
    if (!m_tree)
        return;
    // The case's topics may have changed (a case opened, a filter chosen):
    // then the tree is built again, else only the visible marks are read.
    for (const kxNaviNode& n : m_tree->nodes()) {
        const auto known = m_shown.constFind(n.path);
        if (known != m_shown.constEnd() && *known != (!m_filter || m_filter(n.filterId()))) {
            rebuild();
            return;
        }
    }
    QHash<int, bool> visible;
    for (const kxNaviNode& n : m_tree->nodes())
        visible.insert(n.id, n.visible);
    QTreeWidgetItemIterator it(m_view);
    while (*it) {
        (*it)->setHidden(!visible.value((*it)->data(0, Qt::UserRole).toInt(), false));
        ++it;
    }
}

QList<int> kxNaviView::shownNodeIds() const
{
    QList<int> ids;
    QTreeWidgetItemIterator it(m_view);
    while (*it) {
        if (!(*it)->isHidden())
            ids << (*it)->data(0, Qt::UserRole).toInt();
        ++it;
    }
    return ids;
}

const kxNaviNode* kxNaviView::nodeById(int id) const
{
    if (!m_tree)
        return nullptr;
    for (const kxNaviNode& n : m_tree->nodes())
        if (n.id == id)
            return &n;
    return nullptr;
}

namespace {
// Makes the item the chosen one, its parents opened and itself in sight.
void choose(QTreeWidget* view, QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    if (view->currentItem() != item)
        view->setCurrentItem(item);
    view->scrollToItem(item);
}
} // namespace

bool kxNaviView::activateNode(int id)
{
    const kxNaviNode* node = nodeById(id);
    if (!node)
        return false;
    // Chosen however it was asked for (a click, a command, a link): the
    // highlight stands on the node whose page opens.
    for (QTreeWidgetItemIterator it(m_view); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == id) {
            choose(m_view, *it);
            break;
        }
    emit nodeActivated(id);
    return kx_openNaviNode(*node);
}

bool kxNaviView::selectDataPath(const QString& dataPath)
{
    if (dataPath.isEmpty())
        return false;
    // The instance's own node, not the node of its kind that shares the
    // first instance's path: the last (deepest) of the nodes showing it.
    const kxPath wanted(dataPath);
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(m_view); *it; ++it) {
        const kxNaviNode* node = nodeById((*it)->data(0, Qt::UserRole).toInt());
        if (!(*it)->isHidden() && node && !node->dataPath.isEmpty() && kxPath(node->dataPath) == wanted)
            found = *it;
    }
    if (!found)
        return false;
    choose(m_view, found);
    return true;
}
