/*
 * Shows receipts in three panes: a category navigation, the list of the chosen category's receipts
 * and a preview of the selected ones. A navigation change refills the list through newSelection; a
 * selection in the list goes through slotSelectBookings to previewReceipts, which downloads the
 * documents, fills the preview and announces the current receipt. Downloads run nested event
 * loops, so new selections can arrive, or the page can be destroyed, in the middle of a preview.
 * The pending members and the guarded pointers to the page exist for these two cases.
 */
#include "documentspage.h"

#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewmodel.h"
#include "bookingoverviewnavigation.h"
#include "bookingoverviewstyle.h"
#include "invoicepreviewwidget.h"

#include <platform/gui/bookingfactory.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/dokalodownloadmanager.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QPointer>
#include <QSplitter>
#include <QVBoxLayout>

namespace KLT {

QVector<BookingTaxCategory> ProxyBanking::getCategories()
{
    // Without a plug-in, or with one of another type, the cast gives null and the category list is
    // empty.
    auto* plugin = dynamic_cast<ZorvanePlugin*>(BookingFactory::getInstance()->getPlugin(0));
    return plugin ? plugin->getCategories(false) : QVector<BookingTaxCategory>();
}

DocumentsPage::DocumentsPage(QWidget* parent) : BookingOverviewPageBase(parent)
{
    // Registered under these names so that queued connections can copy such arguments.
    qRegisterMetaType<QList<BookingGroupItem*>>("QList<BookingGroupItem*>");
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>("QItemSelectionModel::SelectionFlags");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, this);

    m_filter = new BookingOverviewFilterModel(this);
    // The list's own filter further down gets the same value 2; change both together, or
    // navigation and list disagree.
    m_filter->setTypeFilter(2);
    m_filter->setSourceModel(BookingOverviewShared::instance()->initialModel());
    createNavigation(m_filter);
    m_filter->setAllEntryTitle(QStringLiteral("Alle Belege"));
    m_filter->setAllEntryIcon(BookingOverviewStyle::icon(QStringLiteral("ICON_ALLEBELEGE_GREY"))
                                  .pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off));

    connect(navigation(), &BookingOverviewNavigation::newSelection, this, &DocumentsPage::newSelection);
    // Queued, so it runs after the direct connection above has refilled the list. selectionUpdated
    // below only refills and does not move the selection to the first receipt.
    connect(navigation(), &BookingOverviewNavigation::newSelection, this, &DocumentsPage::selectFirstDocument,
            Qt::QueuedConnection);
    connect(navigation(), &BookingOverviewNavigation::selectionUpdated, this, &DocumentsPage::newSelection);
    m_splitter->addWidget(navigation());

    m_list = new BookingWidgetFrame(QSharedPointer<IProxyBanking>(new ProxyBanking), nullptr, nullptr);
    m_list->setPreviewButtonClickable(false);
    m_list->setPreviewButtonVisibleInEditMode(false);
    connect(m_list, &BookingWidgetFrame::onCategoryChange, this, &DocumentsPage::onCategoryChange);
    connect(m_list, &BookingWidgetFrame::onBookingChanged, this, &DocumentsPage::onBookingChanged);
    connect(m_list->bookingRecyclingList()->getSelectionModel(), &QBookingSelectionModel::onSelect, this,
            &DocumentsPage::slotSelectBookings);
    connect(m_list, &BookingWidgetFrame::onRebuild, this, &DocumentsPage::onRebuild);
    connect(m_list, &BookingWidgetFrame::onCloseWithBooking, this, &DocumentsPage::onCloseWithBooking);
    if (BookingDefaultFilterProxyModel* f = m_list->filterModel())
        f->setEntryTypeFilter(2);
    m_splitter->addWidget(m_list);

    m_preview = new InvoicePreviewWidget(this);
    m_preview->setDownloadDocumentButtonVisible(true);
    m_splitter->addWidget(m_preview);
    // No pane can be dragged shut. With stretch 0 the navigation keeps its width when the window
    // grows, while list and preview share the gain.
    for (int i = 0; i < 3; ++i) {
        m_splitter->setCollapsible(i, false);
        m_splitter->setStretchFactor(i, i == 0 ? 0 : 1);
    }
    layout->addWidget(m_splitter);
    // Comes last because a selection that reaches newSelection uses m_list, which must be built
    // and connected by then.
    selectStartCategory();
}

void DocumentsPage::setSplitterSizes(const QList<int>& sizes)
{
    // Anything but one size per pane, such as an empty list, is ignored and the current layout
    // stays.
    if (sizes.size() == 3)
        m_splitter->setSizes(sizes);
}

QList<int> DocumentsPage::splitterSizes() const
{
    return m_splitter->sizes();
}

BoxItem DocumentsPage::currentBoxItem() const
{
    return m_list ? m_list->getActBoxItem() : BoxItem();
}

ZoomSlider* DocumentsPage::previewZoomSlider() const
{
    return m_preview ? m_preview->zoomslider() : nullptr;
}

void DocumentsPage::showEvent(QShowEvent* event)
{
    if (m_firstShow) {
        // Cleared before selecting, because the selection can start a preview with its own event
        // loop, and a show event arriving there must not select again.
        m_firstShow = false;
        selectFirstDocument();
    }
    BookingOverviewPageBase::showEvent(event);
}

void DocumentsPage::selectFirstDocument()
{
    if (m_list)
        m_list->selectFirstWidget();
}

void DocumentsPage::newSelection(QModelIndex p_categoryIndex)
{
    QList<BoxItem> all;
    if (BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0))
        all = plugin->getBoxItems(false);
    QList<BoxItem> result;
    // The navigation supplies ids and the plug-in the items; the list follows the navigation's
    // order. An id the plug-in does not know is dropped, and without a plug-in the list is
    // emptied.
    for (const QModelIndex& i : navigation()->model()->bookingIndexes(p_categoryIndex)) {
        const QString id = i.data(BookingOverviewModel::IdRole).toString();
        for (const BoxItem& item : qAsConst(all))
            if (item.getID() == id)
                result << item;
    }
    m_list->setBookings(result, {}, false);
    m_list->bookingRecyclingList()->slotResetAll();
}

void DocumentsPage::slotSelectBookings(QList<BookingGroupItem*> p_items, QItemSelectionModel::SelectionFlags p_command)
{
    // Copies the bookings out of the entries, since the entries may be deleted while the preview
    // runs event loops.
    QList<BoxItem> receipts;
    for (BookingGroupItem* entry : qAsConst(p_items))
        if (entry && entry->getBooking())
            receipts << *entry->getBooking();
    // A selection made during a running preview is only noted, and a later one overwrites it: if B
    // and then C are selected while A loads, C is previewed next and B is skipped.
    if (m_previewing) {
        m_pendingReceipts = receipts;
        m_pendingCommand = p_command;
        m_hasPending = true;
        return;
    }
    const QPointer<DocumentsPage> alive(this);
    m_previewing = true;
    previewReceipts(receipts, p_command);
    // alive is tested first, as m_hasPending is gone with the page. The flag is cleared before the
    // preview runs, so a selection arriving meanwhile sets it again and gets its own round.
    while (alive && m_hasPending) {
        m_hasPending = false;
        // A copy, because previewReceipts takes the list by reference and a nested selection would
        // replace m_pendingReceipts while it is being iterated.
        const QList<BoxItem> next = m_pendingReceipts;
        previewReceipts(next, m_pendingCommand);
    }
    if (alive)
        m_previewing = false;
}

void DocumentsPage::previewReceipts(const QList<BoxItem>& receipts, QItemSelectionModel::SelectionFlags p_command)
{
    // The sign-in and the downloads run event loops: the overview may close
    // or rebuild meanwhile and take this page (and the list's items) with it.
    const QPointer<DocumentsPage> alive(this);
    kxCloudLoginDialog::showIfNeed(this);
    if (!alive)
        return;
    DokaloDocumentList documents;
    BoxItem current;
    bool haveCurrent = false;
    DokaloDownloadManager* manager = DokaloDownloadManager::instance();
    for (const BoxItem& receipt : receipts) {
        current = receipt;
        haveCurrent = true;
        DokaloDownloadResponse response = manager->downloadSynchron(new DokaloDownloadProgress, current);
        if (!alive)
            return;
        // One failed download does not stop the others: it is logged and reported, and the loop
        // goes on. The message runs an event loop too, hence the second check of the page.
        if (response.isEmpty()) {
            kx_logWarning(QStringLiteral("Vorschau des Belegs %1 nicht geladen: %2").arg(current.getID(), response.errorText()));
            kltMessageError(this,
                            QStringLiteral("Die Vorschau kann derzeit nicht geladen werden. Bitte überprüfen Sie Ihre "
                                           "Internetverbindung und versuchen Sie es später erneut."),
                            false, QStringLiteral("Dokalo - Vorschau konnte nicht heruntergeladen werden"));
            if (!alive)
                return;
            continue;
        }
        // A response that already carries a document object is used as it is; otherwise one is
        // created from the path and handed to the manager with the response.
        if (response.documentIdentificator()) {
            documents << response.documentIdentificator();
            continue;
        }
        if (response.documentPath().isEmpty())
            klt_logAssert("services/finance/overview/documentspage", __LINE__,
                          QStringLiteral("response.documentPath().isEmpty() == false Download des Dokalo "
                                         "Dokumentes/Belegs fehlgeschlagen"));
        auto document = QSharedPointer<DokaloDocument>::create(response.documentPath());
        documents << document;
        response.setDocumentIdentificator(document);
        manager->updateFileList(response);
    }
    // Compares the whole flag set, so ClearAndSelect (Select plus Clear) stops here as well. The
    // downloads above have been done by then for every command.
    if (p_command != QItemSelectionModel::SelectionFlags(QItemSelectionModel::Select))
        return;
    // With nothing selected, or when no download succeeded, the preview keeps what it showed
    // before.
    if (!documents.isEmpty()) {
        m_preview->updateModelData(documents);
        if (haveCurrent && current.isValid())
            m_preview->setPretitle(current.getPerson());
    }
    // Reports the last receipt of the selection, even if its download failed; an empty selection
    // emits nothing.
    if (haveCurrent)
        emit onBookingSelected(current);
}

} // namespace KLT
