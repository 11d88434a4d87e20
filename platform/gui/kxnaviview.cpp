#include "kxnaviview.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>

#include <QHash>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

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

kxNaviView::kxNaviView(QWidget* parent, kxNaviTree_* tree, NodeFilter filter)
    : QWidget(parent), m_tree(tree), m_filter(filter), m_view(new QTreeWidget(this))
{
    m_view->setHeaderHidden(true);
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

bool kxNaviView::activateNode(int id)
{
    const kxNaviNode* node = nodeById(id);
    if (!node)
        return false;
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
        if (node && !node->dataPath.isEmpty() && kxPath(node->dataPath) == wanted)
            found = *it;
    }
    if (!found)
        return false;
    for (QTreeWidgetItem* up = found->parent(); up; up = up->parent())
        up->setExpanded(true);
    m_view->setCurrentItem(found);
    m_view->scrollToItem(found);
    return true;
}
