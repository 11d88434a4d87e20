/*
 * Lets the user pick one tax category from a searchable tree. setRoot builds the nodes and must
 * run before a category is preselected, since it clears the tree; after the dialog is accepted,
 * selectCategory reads the choice back. Each node carries its category id as user data, and its
 * selectable flag tells a category from a mere group, which preselection and double click both
 * respect. The search only hides and expands nodes. The lookup by id works on the category data
 * and does not need the dialog.
 */
#include "categorydialog.h"

#include "bookingoverviewshared.h"

#include <platform/services/dialogbutton.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace KLT {

// Each level is checked before its children, but one branch is finished before the next begins. If
// A holds B, B holds X, and C also holds an X, the X below B is found first.
BookingTaxCategory CategoryWidget::getCategoryById(const QString& id, const QVector<BookingTaxCategory>& tree,
                                                   bool recursive)
{
    for (const BookingTaxCategory& c : tree)
        if (c.id == id && !id.isEmpty())
            return c;
    if (recursive)
        for (const BookingTaxCategory& c : tree) {
            const BookingTaxCategory found = getCategoryById(id, c.subCategories, true);
            // An empty id marks "not found", which is why an empty id is never accepted as a match
            // above.
            if (!found.id.isEmpty())
                return found;
        }
    return BookingTaxCategory();
}

CategoryDialog::CategoryDialog(BookingOverviewShared* shared, QWidget* parent)
    : Dialog(parent, 16, DialogButton::Ok | DialogButton::Cancel, DialogButton::Ok, 0), m_shared(shared),
      m_search(new QLineEdit), m_tree(new QTreeWidget)
{
    setObjectName(QStringLiteral("KLTCategoryDialog"));
    setWindowTitle(QStringLiteral("Kategorie auswählen"));
    enableResize(true);
    enableCloseButton(true);
    if (QPushButton* ok = button(DialogButton::Ok))
        ok->setText(QStringLiteral("Übernehmen"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 10, 20, 10);
    m_search->setPlaceholderText(QStringLiteral("Suche..."));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tree, 1);
    setContent(content);
    connect(m_search, &QLineEdit::textChanged, this, &CategoryDialog::applySearch);
    // Double-clicking a group does not accept the dialog; it leaves only the tree's own expanding
    // and collapsing.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && (item->flags() & Qt::ItemIsSelectable))
            accept();
    });
    resize(500, 600);
}

void CategoryDialog::setSettings(const Settings& settings)
{
    // Default settings carry an invalid size of -1 by -1, which counts as empty, so the 500 by 600
    // from the constructor stays.
    if (!settings.size.isEmpty())
        resize(settings.size);
    // Stops at the shorter of the two lists, so widths saved for more columns than the tree has
    // are ignored.
    for (int i = 0; i < settings.list.size() && i < m_tree->columnCount(); ++i)
        m_tree->header()->resizeSection(i, settings.list.at(i));
}

CategoryDialog::Settings CategoryDialog::settings() const
{
    Settings s;
    s.size = size();
    for (int i = 0; i < m_tree->columnCount(); ++i)
        s.list << m_tree->header()->sectionSize(i);
    return s;
}

// A null parent makes a top node. The recursion passes the new item as parent, so the rule for top
// nodes applies at the first level only: a nested category with an id stays selectable even when
// it has subcategories.
void CategoryDialog::fill(QTreeWidgetItem* parent, const BookingTaxCategory& category)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, category.name);
    item->setData(0, Qt::UserRole, category.id);
    const QPixmap icon = BookingOverviewShared::categoryIcon(category.id, BookingOverviewShared::PixmapSmall);
    if (!icon.isNull())
        item->setIcon(0, QIcon(icon));
    // A node without an id, and a top node of the catalogue (income,
    // expenses, the special ones), only groups its categories.
    if (category.id.isEmpty() || (!parent && !category.subCategories.isEmpty()))
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    for (const BookingTaxCategory& sub : category.subCategories)
        fill(item, sub);
}

void CategoryDialog::setRoot(const QVector<BookingTaxCategory>& tree)
{
    m_tree->clear();
    for (const BookingTaxCategory& c : tree)
        fill(nullptr, c);
    // Opens the top nodes only, so that the groups and their direct categories are visible at
    // first.
    m_tree->expandToDepth(0);
}

bool CategoryDialog::selectCategoryById(const QString& id)
{
    if (id.isEmpty())
        return false;
    QTreeWidgetItemIterator it(m_tree);
    // Walks the whole tree, including nodes hidden by the search. A group with the wanted id is
    // passed over and the walk goes on.
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == id && ((*it)->flags() & Qt::ItemIsSelectable)) {
            m_tree->setCurrentItem(*it);
            m_tree->scrollToItem(*it);
            return true;
        }
    return false;
}

void CategoryDialog::setSelectCategory(const BookingTaxCategory& category)
{
    // An unknown or empty id leaves no node current, which selectCategory then reports as an empty
    // category.
    if (!selectCategoryById(category.id))
        m_tree->setCurrentItem(nullptr);
}

BookingTaxCategory CategoryDialog::selectCategory() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // A group can become the current node without being selected, so being current is not enough.
    if (!item || !item->isSelected())
        return BookingTaxCategory();
    // Only id and name are filled in; a caller that needs the subcategories can look them up by id
    // with getCategoryById.
    BookingTaxCategory c;
    c.id = item->data(0, Qt::UserRole).toString();
    c.name = item->text(0);
    return c;
}

void CategoryDialog::applySearch(const QString& text)
{
    const QString needle = text.trimmed();
    // A node stays when it or one of its descendants holds the text.
    std::function<bool(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* item) {
        bool any = needle.isEmpty() || item->text(0).contains(needle, Qt::CaseInsensitive);
        // The recursive call stands before the "or" so that it runs for every child. The other way
        // round, the first match would skip the remaining siblings and leave their hidden state
        // from the last search.
        for (int i = 0; i < item->childCount(); ++i)
            any = apply(item->child(i)) || any;
        item->setHidden(!any);
        // Branches with a match are opened. Clearing the search shows all nodes again but does not
        // collapse what was opened.
        if (!needle.isEmpty() && any)
            item->setExpanded(true);
        return any;
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        apply(m_tree->topLevelItem(i));
}

} // namespace KLT
