/*
 * Turns the category tree and the box items into model items once, in the constructor, and wires
 * toolbar, pages and shared state around them. Search text is not sent to a page: it goes to
 * whichever proxy model the shared state holds as current, and a tab change moves that choice to
 * the navigation model of the new page. Tab index and stack index are the same number, so tabs and
 * pages belong together by position. The slider and buttons toggled here are handed in from
 * outside and may be absent or already destroyed, so each use tests them first.
 */
#include "bookingoverviewmainpage.h"

#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewmodel.h"
#include "bookingoverviewnavigation.h"
#include "bookingoverviewpages.h"
#include "bookingoverviewtoolbar.h"
#include "documentspage.h"

#include <platform/gui/bookingfactory.h>
#include <platform/gui/bookingoverviewdialogresult.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/system/log.h>
#include <platform/widgets/kltpopupflyout.h>
#include <platform/widgets/zoomslider.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace KLT {

int BookingOverviewMainpage::pageFor(bool bookings, bool receipts)
{
    if (receipts && !bookings)
        return 1;
    if (receipts && bookings)
        return 0;
    // Reached with bookings only and also with neither service active, so the result is a usable
    // stack index in every case.
    return 2;
}

BookingTaxCategory BookingOverviewMainpage::findCategory(const QString& id, const QVector<BookingTaxCategory>& tree)
{
    // The siblings are compared first, so a match on this level wins over one that lies deeper in
    // an earlier sibling.
    for (const BookingTaxCategory& c : tree)
        if (c.id == id)
            return c;
    for (const BookingTaxCategory& c : tree) {
        const BookingTaxCategory found = findCategory(id, c.subCategories);
        // An empty category stands for "not found". Id and name are both tested because a search
        // for an empty id can hit a category that has only a name.
        if (!found.id.isEmpty() || !found.name.isEmpty())
            return found;
    }
    return BookingTaxCategory();
}

QList<ItemData> BookingOverviewMainpage::itemsFor(const QList<BoxItem>& items, const QVector<BookingTaxCategory>& tree)
{
    QList<ItemData> out;
    QStringList missing;
    // Looked up once before the loop, as every item with an unknown category gets this same one.
    const BookingTaxCategory uncategorised = findCategory(BoxItem::TaxCategory_Unkategorisiert, tree);
    for (const BoxItem& item : items) {
        BookingTaxCategory category = findCategory(item.getCategory(), tree);
        if (category.id.isEmpty() && category.name.isEmpty()) {
            // Name and id are taken from the item before it is moved, so the log still tells where
            // it was filed.
            missing << QStringLiteral("%1 (id: %2)").arg(item.getCategoryName(), item.getCategory());
            // Shown where the user can file it again, not dropped.
            BoxItem moved = item;
            // Id and name are set on a copy, together with the category of the ItemData, so that
            // the three agree and the caller's list stays as it was.
            moved.setCategory(BoxItem::TaxCategory_Unkategorisiert);
            moved.setCategoryName(uncategorised.name);
            out << ItemData(ItemData::BookingData, moved, uncategorised);
            continue;
        }
        out << ItemData(ItemData::BookingData, item, category);
    }
    if (!missing.isEmpty()) {
        // Many items can share one missing category; ten bookings of the same one leave a single
        // entry in the log line.
        missing.removeDuplicates();
        kx_logWarning(QStringLiteral("Buchungsübersicht: Kategorie nicht gefunden, als nicht kategorisiert gezeigt: %1")
                          .arg(missing.join(QStringLiteral(", "))));
    }
    return out;
}

BookingOverviewMainpage::BookingOverviewMainpage(QWidget* parent) : QWidget(parent)
{
    // Three cases follow: the ZorvanePlugin gives its items through peekBoxItems, another plug-in
    // through getBoxItems(false), and without a plug-in both lists are empty, which leaves the
    // model with nothing but its root.
    auto* plugin = dynamic_cast<ZorvanePlugin*>(BookingFactory::getInstance()->getPlugin(0));
    BookingPlugin* base = BookingFactory::getInstance()->getPlugin(0);
    const QVector<BookingTaxCategory> tree = plugin ? plugin->getCategories(false)
                                             : base   ? base->getCategories(false)
                                                      : QVector<BookingTaxCategory>();
    const QList<BoxItem> boxItems = plugin ? plugin->peekBoxItems() : base ? base->getBoxItems(false) : QList<BoxItem>();
    const QList<ItemData> items = itemsFor(boxItems, tree);

    m_model = new BookingOverviewModel(items, tree, this);
    connect(m_model, &BookingOverviewModel::dataChangedBooking, this, &BookingOverviewMainpage::slotBookingChanged);
    m_filter = new BookingOverviewFilterModel(m_model);
    m_filter->setSourceModel(m_model);

    // The pages below are created without being handed a model. The shared state is therefore
    // filled first, so that a widget that falls back on the shared proxy model finds it.
    BookingOverviewShared* shared = BookingOverviewShared::instance();
    shared->setCategoryTree(tree);
    shared->setInitialModel(m_model);
    shared->setProxyModel(m_filter);
    shared->setCurrentProxyModel(m_filter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new BookingOverviewToolbar(this);
    connect(m_toolbar, &BookingOverviewToolbar::showBankingSetupRequest, this,
            &BookingOverviewMainpage::showBankingSetupRequest);
    connect(m_toolbar, &BookingOverviewToolbar::synchronizeRequest, this, &BookingOverviewMainpage::synchronizeRequest);
    connect(m_toolbar, &BookingOverviewToolbar::textFilterChanged, this, &BookingOverviewMainpage::onTextFilterChanged);
    connect(m_toolbar, &BookingOverviewToolbar::filterCleared, this, &BookingOverviewMainpage::onFilterCleared);
    connect(m_toolbar, &BookingOverviewToolbar::currentTabChanged, this, &BookingOverviewMainpage::currentTabChanged);
    layout->addWidget(m_toolbar);

    // The order of the three addWidget calls is fixed: pageFor, currentTabChanged and the titles
    // use 0, 1 and 2 as positions in this stack.
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_bookingsAndDocuments = new BookingsAndDocumentsPage(m_stack);
    m_bookingsAndDocuments->setNavigationTitle(BookingOverviewShared::categoryTreeViewTitle(0));
    m_bookingsAndDocuments->setNavigationIcon(BookingOverviewShared::categoryTreeViewTitleIcon(0));
    m_bookingsAndDocuments->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_bookingsAndDocuments, &BookingsAndDocumentsPage::onClose, this, &BookingOverviewMainpage::onClose);
    connect(m_bookingsAndDocuments, &BookingsAndDocumentsPage::categoryChanged, this,
            &BookingOverviewMainpage::onCategoryChange);
    // A rebuild wish from a page leaves as the same signal as the toolbar's synchronise request,
    // so the receiver cannot tell them apart.
    connect(m_bookingsAndDocuments, &BookingsAndDocumentsPage::onRebuild, this,
            &BookingOverviewMainpage::synchronizeRequest);
    m_stack->addWidget(m_bookingsAndDocuments);

    m_documents = new DocumentsPage(m_stack);
    m_documents->setNavigationTitle(BookingOverviewShared::categoryTreeViewTitle(1));
    m_documents->setNavigationIcon(BookingOverviewShared::categoryTreeViewTitleIcon(1));
    connect(m_documents, &DocumentsPage::onCategoryChange, this, &BookingOverviewMainpage::onCategoryChange);
    connect(m_documents, &DocumentsPage::onBookingChanged, this, &BookingOverviewMainpage::onBookingChanged);
    // The selection on the receipts page decides whether the input form button can be used, see
    // slotBookingSelected.
    connect(m_documents, &DocumentsPage::onBookingSelected, this, &BookingOverviewMainpage::slotBookingSelected);
    connect(m_documents, &DocumentsPage::onRebuild, this, &BookingOverviewMainpage::synchronizeRequest);
    connect(m_documents, &DocumentsPage::onCloseWithBooking, this, &BookingOverviewMainpage::onClose);
    m_documents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack->addWidget(m_documents);

    m_bookings = new BookingsPage(m_stack);
    m_bookings->setNavigationTitle(BookingOverviewShared::categoryTreeViewTitle(2));
    m_bookings->setNavigationIcon(BookingOverviewShared::categoryTreeViewTitleIcon(2));
    m_bookings->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_bookings, &BookingsPage::onClose, this, &BookingOverviewMainpage::onClose);
    connect(m_bookings, &BookingsPage::categoryChanged, this, &BookingOverviewMainpage::onCategoryChange);
    m_stack->addWidget(m_bookings);

    layout->addWidget(m_stack);

    const int page = pageFor(BookingOverviewShared::serviceActive(BoxItem::TypeBooking),
                             BookingOverviewShared::serviceActive(BoxItem::TypeReceipt));
    // Set directly and not through currentTabChanged: no filter needs clearing yet, and the slider
    // and buttons are handed in only after construction.
    m_stack->setCurrentIndex(page);
    if (auto* p = qobject_cast<BookingOverviewPageBase*>(m_stack->widget(page)))
        p->selectStartCategory();
    // Replaces the filter model registered above as the current one if the start page has a
    // navigation with its own.
    activateFilterModel(page);
}

// Takes the splitter sizes that settings() read from the same three pages; the two must stay in
// step when a page is added.
void BookingOverviewMainpage::applySettings(const BookingOverviewSettings& settings)
{
    m_bookingsAndDocuments->setSplitterSizes(settings.bookingsAndDocuments);
    m_bookings->setSplitterSizes(settings.bookings);
    m_documents->setSplitterSizes(settings.documents);
}

BookingOverviewSettings BookingOverviewMainpage::settings() const
{
    BookingOverviewSettings s;
    s.bookingsAndDocuments = m_bookingsAndDocuments->splitterSizes();
    s.bookings = m_bookings->splitterSizes();
    s.documents = m_documents->splitterSizes();
    return s;
}

QWidget* BookingOverviewMainpage::zoomSlider() const
{
    return m_documents ? m_documents->previewZoomSlider() : nullptr;
}

// Makes the navigation model of the page the target of the search field. For a negative index, or
// a page without navigation, the model that was current stays so.
void BookingOverviewMainpage::activateFilterModel(int index)
{
    if (index < 0)
        return;
    auto* page = qobject_cast<BookingOverviewPageBase*>(m_stack->widget(index));
    if (page && page->navigation())
        BookingOverviewShared::instance()->setCurrentProxyModel(page->navigation()->model());
}

void BookingOverviewMainpage::currentTabChanged(int p_index)
{
    // Comes before the switch of the model: onFilterCleared works on the current proxy, so what
    // the toolbar signals while clearing still reaches the tab being left.
    m_toolbar->clearFilter();
    activateFilterModel(p_index);
    m_stack->setCurrentIndex(p_index);
    // Tab 1 is the receipts page, the one that has the preview and the input form flyout.
    if (m_zoomSlider)
        m_zoomSlider->setVisible(p_index == 1);
    if (m_eingabemaskeButton)
        m_eingabemaskeButton->setVisible(p_index == 1);
    // The add-receipt button is hidden on every tab change, whatever the tab.
    if (m_belegHinzufuegenButton)
        m_belegHinzufuegenButton->hide();
}

// Typing has an effect only when the current proxy is a BookingOverviewFilterModel; with none or
// another kind the cast gives null and the text is dropped.
void BookingOverviewMainpage::onTextFilterChanged(QString p_newtext)
{
    if (auto* model = qobject_cast<BookingOverviewFilterModel*>(BookingOverviewShared::instance()->currentProxyModel()))
        model->updateTextFilter(p_newtext);
}

void BookingOverviewMainpage::onFilterCleared()
{
    QSortFilterProxyModel* model = BookingOverviewShared::instance()->currentProxyModel();
    if (!model)
        return;
    // The overview's filter model keeps its search text of its own.
    if (auto* filter = qobject_cast<BookingOverviewFilterModel*>(model))
        filter->updateTextFilter(QString());
    else
        model->setFilterFixedString(QString());
}

// The outer signal carries a list, so the single changed booking is wrapped in a list of one.
void BookingOverviewMainpage::slotBookingChanged(BoxItem p_booking)
{
    emit onBookingChanged({p_booking});
}

void BookingOverviewMainpage::slotBookingSelected(BoxItem p_boxitem)
{
    if (m_eingabemaskeButton)
        m_eingabemaskeButton->setEnabled(p_boxitem.isValid() && p_boxitem.hasValidCategory());
}

void BookingOverviewMainpage::setDefaultFocus()
{
    m_toolbar->searchField()->setFocus();
}

// Opens the flyout of input forms for the receipt selected on the receipts page. On another page,
// without the button or without a valid receipt it does nothing.
void BookingOverviewMainpage::slotDialogs()
{
    if (m_stack->currentWidget() != m_documents || !m_eingabemaskeButton)
        return;
    const BoxItem item = m_documents->currentBoxItem();
    if (!item.isValid())
        return;
    auto* flyout = new Flyout(m_eingabemaskeButton, 4, nullptr);
    flyout->setContentsMargins(0, 0, 0, 0);
    flyout->setPointerPosition(34);
    flyout->setDeleteOnClose(true);
    // The list is made with the flyout as its parent, so the flyout has to exist before it is
    // known whether there are forms to show.
    BookingOverviewDialogResult* list = BookingOverviewDialogResult::getPossibleDialogs(flyout, item.getID());
    if (!list) {
        // This flyout was never shown and will not be closed, so deleting on close would not free
        // it.
        delete flyout;
        return;
    }
    connect(list, &BookingOverviewDialogResult::onClose, this, &BookingOverviewMainpage::onClose);
    flyout->setContent(list);
    flyout->show();
}

} // namespace KLT
