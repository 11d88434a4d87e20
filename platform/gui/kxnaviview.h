#pragma once
// The navigation of the main window: the tree of navigation nodes (one per
// dialog or topic of the case) and the views that show it. A view shows only
// the nodes its node filter lets through; the program hands the filter in.
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>

class DatenBase;
class QTreeWidget;

// One node of the navigation tree.
struct kxNaviNode {
    int id = 0;
    QString path;     // the dialog path the node opens, as "AA[M]\AA0001"
    QString title;
    bool visible = true;
    int parent = -1;  // index of the parent node in the tree, -1 for a top-level node
    int formNr = 0;   // the form the node opens, 0 for none
    QString dataPath; // the record the node shows (an instance for a repeated record)
    QString theme;    // theme key of the node's topic
    int owner = 3;    // person: 1 taxpayer, 2 spouse, 3 both
    int videoId = 0;  // the explanatory video of the node's dialog, 0 for none
    int kind = 0;     // node type: 9 a heading without dialog, 10 a separator, 0 a dialog
    // The kind of page (the base node): nodes of both persons and the
    // instances of a repeated record share it. The relevance filter judges
    // it; 0 lets the filter judge `id`.
    int baseId = 0;
    int filterId() const { return baseId ? baseId : id; }
    // Data takeover: the node's takeover status (kxDueStatus) and its flags.
    int dueStatus = 0;
    bool dueNoDelete = false;     // taken-over data are never deleted here
    bool dueNotRelevant = false;  // the topic is not relevant to a takeover
    bool dueFertig = false;       // the user finished the topic's takeover check

    const QString& getDlgPath() const { return path; }
    int getShowOwner() const { return owner; }
};

// Takeover status of a navigation node.
enum kxDueStatus : int {
    DueStatusNone = 0,
    DueStatusNotTakenOver = 3,  // not relevant: nothing was taken over
    DueStatusTakenOver = 4,     // taken over, to be checked by the user
};

class kxNaviTree_
{
public:
    // The tree of the running program, null before one was handed in.
    static kxNaviTree_* getTree();
    static void setTree(kxNaviTree_* tree);

    void clear() { m_nodes.clear(); }
    // Filled by the registered builder (kx_setNaviTreeBuilder), which then
    // fills it again on every rebuild; a tree filled otherwise stays as it is.
    bool builtFromFormSet() const { return m_built; }
    void setBuiltFromFormSet(bool on) { m_built = on; }
    int addNode(const kxNaviNode& node);
    const QList<kxNaviNode>& nodes() const { return m_nodes; }
    // The node of the path (compared without regard to case), null when none.
    const kxNaviNode* findByPath(const QString& path) const;
    const kxNaviNode* topLevelOf(const kxNaviNode* node) const;
    // 0 for a top-level node, 1 for its children, and so on.
    int level(int index) const;
    // Indexes of the node's children in order (-1: the top-level nodes).
    QList<int> childrenOf(int index) const;
    kxNaviNode* nodeAt(int index) { return index >= 0 && index < m_nodes.size() ? &m_nodes[index] : nullptr; }
    // The index of the node that shows the record (its data path compared
    // without regard to case), -1 when none.
    int indexOfDataPath(const QString& dataPath) const;
    // The titles from the top-level node down to the node, joined by sep.
    QString titlePath(int index, const QString& sep) const;

private:
    QList<kxNaviNode> m_nodes;
    bool m_built = false;
};

// Whether a node is relevant to the case; the form functions register how
// they decide. Until then every node is.
using kxNaviRelevanceHook = bool (*)(int nodeId);
void kx_setNaviRelevanceHook(kxNaviRelevanceHook hook);
bool kx_isNaviNodeRelevant(int nodeId);

// Hands the tree to the views that follow.
void kx_setNaviTree(kxNaviTree_* tree);

// Fills a tree from the form set and the active case; the program registers
// it at start-up. A view's rebuild fills its tree again through it.
using kxNaviTreeBuilder = void (*)(kxNaviTree_* tree);
void kx_setNaviTreeBuilder(kxNaviTreeBuilder builder);
kxNaviTreeBuilder kx_naviTreeBuilder();

// Fills the running program's tree again from the active case through the
// registered builder (a tree filled otherwise stays as it is).
void kx_rebuildNaviTree();

// Takeover status: on the node (with children: on them too); then carried
// to its parents, which take the highest status of their children.
void kx_setDueStatusOneRootNode(kxNaviTree_* tree, int index, int status, bool withChildren);
void kx_updateDueStatusAllParents(kxNaviTree_* tree, int index, int status);
// The editing status of the records of the tree's nodes from their takeover
// status: taken over (4) marks the record's data as taken over (5), not
// taken over (3) as untouched (0).
void kx_setEditingStatusFromDueStatusAllNodes(kxNaviTree_* tree, DatenBase* steuer);
// Mask bits of hasDueFlag: 1 no-delete, 4 not relevant, 8 done.
bool hasDueFlag(const kxNaviNode* node, int mask);

// Opens what a node shows (its form); the program registers it at start-up.
// Answers false when the node opens nothing.
using kxNaviOpenHook = bool (*)(const kxNaviNode& node);
void kx_setNaviOpenHook(kxNaviOpenHook hook);
bool kx_openNaviNode(const kxNaviNode& node);

class kxNaviBaseNode
{
public:
    // The order the views sort their nodes in (0 by the tree, 1 by title).
    static void setOrderMode(int mode);
    static int orderMode();
};
int kx_getOrderMode();
// The order mode by name ("vk" changes which topics the capital-income and
// other-income pages follow); empty when none is set.
void kx_setOrderModeName(const QString& name);
QString kx_getOrderModeName();

// Base of the navigation views: a tree of the nodes the filter lets through.
class kxNaviView : public QWidget
{
    Q_OBJECT
public:
    using NodeFilter = bool (*)(int nodeId);

    kxNaviView(QWidget* parent, kxNaviTree_* tree, NodeFilter filter);
    ~kxNaviView() override;

    NodeFilter nodeFilter() const { return m_filter; }
    kxNaviTree_* tree() const { return m_tree; }
    // Fills the view again from the tree; the opened nodes and the chosen
    // one stay opened and chosen.
    virtual void rebuild();
    // Re-reads the visible state of the nodes; when the filter now judges a
    // node otherwise than at the last rebuild, rebuilds.
    virtual void refresh();
    // Ids of the nodes shown, in the order shown.
    QList<int> shownNodeIds() const;
    // The node of an id in the tree, null when none.
    const kxNaviNode* nodeById(int id) const;
    // Opens the node as a click does.
    bool activateNode(int id);
    // Chooses (without opening) the node that shows the record; false when none does.
    bool selectDataPath(const QString& dataPath);
    QTreeWidget* treeWidget() const { return m_view; }
    int rebuildCount() const { return m_rebuilds; }
    int refreshCount() const { return m_refreshes; }

signals:
    void nodeActivated(int id);

private:
    kxNaviTree_* m_tree;
    NodeFilter m_filter;
    QTreeWidget* m_view;
    QHash<QString, bool> m_shown;  // node path: whether the filter let it through
    int m_rebuilds = 0;
    int m_refreshes = 0;
};

// The theme view: nodes grouped by topic.
class kxNaviThemeView : public kxNaviView
{
    Q_OBJECT
public:
    kxNaviThemeView(QWidget* parent, kxNaviTree_* tree, NodeFilter filter) : kxNaviView(parent, tree, filter) {}
};

// The tool-box view: one page per top-level node.
class kxNaviToolBoxView : public kxNaviView
{
    Q_OBJECT
public:
    kxNaviToolBoxView(QWidget* parent, NodeFilter filter) : kxNaviView(parent, kxNaviTree_::getTree(), filter) {}
};

// The theme bar: the topics as a bar of buttons.
class kxNaviThemeBarView : public kxNaviView
{
    Q_OBJECT
public:
    kxNaviThemeBarView(QWidget* parent, NodeFilter filter) : kxNaviView(parent, kxNaviTree_::getTree(), filter) {}
};

// The steps of the main window's slot "nextDlg" through the navigation:
// 6 opens the dialog shown last ("LASTDLG").
enum NVOpenTyp : int {
    NVOpenLastDialog = 6,
};
Q_DECLARE_METATYPE(NVOpenTyp)
