/*
 * Lists the navigation tree's dialogs in a searchable tree and opens the chosen one through the
 * main widget factory. Tree and history items carry their dialog path as item data, and activating
 * either leads to openDialogPath, which looks the path up again and records it only if the dialog
 * opened. The list is rebuilt whenever the viewer is shown, and the current search is applied to
 * the new items.
 */
#include <mainapp/views/dialognavigation.h>

#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
constexpr int PathRole = Qt::UserRole;
// Limits both m_paths and the visible history list, which must stay in step.
constexpr int HistoryLength = 10;
} // namespace

DialogNavigation::DialogNavigation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kxDialogNavigation"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Navigation nach Dialogen</b>"), this);
    layout->addWidget(title);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("dialogSearch"));
    m_search->setPlaceholderText(QStringLiteral("Dialog suchen"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("dialogList"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    layout->addWidget(m_tree, 1);
    m_empty = new QLabel(QStringLiteral("Kein Dialog passt zu Ihrer Suche."), this);
    m_empty->setObjectName(QStringLiteral("dialogSearchEmpty"));
    m_empty->hide();
    layout->addWidget(m_empty);
    layout->addWidget(new QLabel(QStringLiteral("Zuletzt geöffnet:"), this));
    m_history = new QListWidget(this);
    m_history->setObjectName(QStringLiteral("dialogHistory"));
    m_history->setMaximumHeight(120);
    layout->addWidget(m_history);

    connect(m_search, &QLineEdit::textChanged, this, [this] { applySearch(); });
    const auto openItem = [this](const QString& path) { openDialogPath(path); };
    connect(m_tree, &QTreeWidget::itemActivated, this,
            [openItem](QTreeWidgetItem* item) { openItem(item->data(0, PathRole).toString()); });
    // The path is taken out as a string first, because opened() deletes the activated history item
    // and inserts a new one.
    connect(m_history, &QListWidget::itemActivated, this,
            [openItem](QListWidgetItem* item) { openItem(item->data(PathRole).toString()); });
    // Has to come last: it uses the tree, the search line and the empty notice.
    rebuild();
}

void DialogNavigation::showEvent(QShowEvent* event)
{
    // The navigation may have changed while another viewer was in front.
    rebuild();
    QWidget::showEvent(event);
}

void DialogNavigation::rebuild()
{
    m_tree->clear();
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return;
    const QList<kxNaviNode>& nodes = tree->nodes();
    // Maps a node's index to its item. Parents must precede their children in the node list, since
    // a child looks up its parent here.
    QHash<int, QTreeWidgetItem*> items;
    for (int i = 0; i < nodes.size(); ++i) {
        const kxNaviNode& node = nodes.at(i);
        // Separators and what the case's filter hides are not offered.
        if (node.kind == 10 || !node.visible || (node.id && !kx_isNaviNodeRelevant(node.filterId())))
            continue;
        QTreeWidgetItem* above = items.value(node.parent);
        // Skipped nodes never enter the map, so a whole branch drops out: if node 4 is hidden,
        // node 5 below it is skipped, and so is node 6 below 5. A negative parent means top level.
        if (node.parent >= 0 && !above)
            continue;  // below a hidden heading
        auto* item = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(m_tree);
        item->setText(0, node.title);
        item->setData(0, PathRole, node.path);
        items.insert(i, item);
    }
    m_tree->expandToDepth(0);
    // New items start visible, so a search still in the line has to be applied again.
    applySearch();
}

void DialogNavigation::applySearch()
{
    const QString text = m_search->text().trimmed();
    int shown = 0;
    // A dialog matches by its title; its headings stay so it is found in its place.
    for (QTreeWidgetItemIterator it(m_tree, QTreeWidgetItemIterator::All); *it; ++it)
        (*it)->setHidden(!text.isEmpty());
    // Each match uncovers itself and its headings. Searching "kind" shows "Kinder" and opens the
    // "Familie" above it, while siblings that do not match stay hidden. A matching heading does
    // not bring its children along.
    for (QTreeWidgetItemIterator it(m_tree, QTreeWidgetItemIterator::All); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (!text.isEmpty() && !item->text(0).contains(text, Qt::CaseInsensitive))
            continue;
        ++shown;
        for (QTreeWidgetItem* up = item; up; up = up->parent()) {
            up->setHidden(false);
            if (!text.isEmpty() && up != item)
                up->setExpanded(true);
        }
    }
    // The notice needs a search text; a tree that is empty for other reasons does not show it.
    m_empty->setVisible(!text.isEmpty() && shown == 0);
}

bool DialogNavigation::openDialogPath(const QString& path)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    const kxNaviNode* node = tree && !path.isEmpty() ? tree->findByPath(path) : nullptr;
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (!node || !factory)
        return false;
    // Copied before the call so that the history entry does not depend on the node still existing
    // after the dialog has been opened.
    const QString title = node->title;
    const QString nodePath = node->path;
    if (!factory->openDialogByDlgPath(nodePath))
        return false;
    opened(nodePath, title);
    return true;
}

void DialogNavigation::opened(const QString& path, const QString& title)
{
    // Removing before prepending moves a reopened dialog to the top without a duplicate: reopening
    // the fourth of ten keeps ten, while an eleventh path pushes out the oldest.
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > HistoryLength)
        m_paths.removeLast();
    // takeItem hands over ownership, hence the delete; row-- keeps the loop from skipping the row
    // that moves up.
    for (int row = 0; row < m_history->count(); ++row)
        if (m_history->item(row)->data(PathRole).toString() == path)
            delete m_history->takeItem(row--);
    auto* item = new QListWidgetItem(title);
    item->setData(PathRole, path);
    m_history->insertItem(0, item);
    while (m_history->count() > HistoryLength)
        delete m_history->takeItem(m_history->count() - 1);
}
