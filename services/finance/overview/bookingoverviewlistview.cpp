/*
 * Shows the bookings of one category or group as a list of reusable accordion widgets under a
 * title with an icon. The view passes the chosen proxy index to the adapter, which keeps it as a
 * source index, collects the booking rows below it and fills a widget for each position the list
 * asks for. Sort and filter signals of the proxy lead back to a new collection of rows followed by
 * a list reset, with filter changes held back by a timer. Clicks inside a row pass through the
 * adapter to the view, which answers with menus, documents or a flyout. Rows have to be collected
 * before the list is reset, since the list draws from them.
 */
#include "bookingoverviewlistview.h"

#include "bookingoverviewaccordion.h"
#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewkeys.h"
#include "bookingoverviewmodel.h"
#include "bookingoverviewstyle.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/gui/bookingoverviewdialogresult.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/dokalodownloadmanager.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/kltpopupflyout.h>
#include <platform/widgets/label.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace KLT {

namespace {

const char* const source = "services/finance/overview/bookingoverviewlistview";

// Reports a condition that does not hold but leaves the consequence to the caller, which tests
// again where it cannot go on.
void check(bool condition, const char* text, const char* message)
{
    if (!condition)
        klt_logAssert(source, __LINE__, QStringLiteral("%1: %2").arg(QLatin1String(text), QLatin1String(message)));
}

BookingOverviewFilterModel* sharedProxy()
{
    // The cast gives null when the shared proxy is absent or of another class, so users of the
    // result have to test it.
    return qobject_cast<BookingOverviewFilterModel*>(BookingOverviewShared::instance()->proxyModel());
}

BookingOverviewModel* sharedSource(BookingOverviewFilterModel* proxy)
{
    // The shared initial model comes first; the proxy's own booking model is the fallback. The
    // result is null when neither exists.
    auto* m = qobject_cast<BookingOverviewModel*>(BookingOverviewShared::instance()->initialModel());
    if (!m && proxy)
        m = proxy->bookingModel();
    return m;
}

} // namespace

// ---------------------------------------------------------------- adapter

BookingOverviewListviewAdapter::BookingOverviewListviewAdapter(BookingOverviewFilterModel* model, QObject* parent)
    : RecyclingListAdapter(parent), m_proxymodel(model ? model : sharedProxy()), m_sourcemodel(sharedSource(m_proxymodel))
{
    check(m_proxymodel != nullptr && m_sourcemodel != nullptr, "m_proxymodel != nullptr && m_sourcemodel != nullptr",
          "model instances nullptr");
    // m_rows holds plain model indexes, which a change of structure in the proxy makes invalid.
    // The flag is raised before such a change takes place, and itemView collects the rows anew
    // before it uses one. Changed data alone leaves the indexes valid and needs no flag.
    if (m_proxymodel) {
        const auto stale = [this] { m_stale = true; };
        connect(m_proxymodel, &QAbstractItemModel::layoutAboutToBeChanged, this, stale);
        connect(m_proxymodel, &QAbstractItemModel::modelAboutToBeReset, this, stale);
        connect(m_proxymodel, &QAbstractItemModel::rowsAboutToBeRemoved, this, stale);
        connect(m_proxymodel, &QAbstractItemModel::rowsAboutToBeInserted, this, stale);
        connect(m_proxymodel, &QAbstractItemModel::rowsAboutToBeMoved, this, stale);
    }
}

QModelIndex BookingOverviewListviewAdapter::currentCategory() const
{
    // Mapped afresh on each call: the category is stored as a source index, so a new sort or
    // filter in the proxy cannot leave an outdated proxy index here.
    return m_proxymodel ? m_proxymodel->mapFromSource(m_category) : QModelIndex();
}

void BookingOverviewListviewAdapter::setCurrentCategory(const QModelIndex& p_sourceindex)
{
    check(p_sourceindex.isValid(), "p_sourceindex.isValid()", "invalid QModelIndex");
    // An invalid index changes nothing: the former category and its rows stay in place.
    if (!p_sourceindex.isValid())
        return;
    m_category = p_sourceindex;
    updateCategoryBookings();
}

// The index passed in is not used; the rows are those of the stored category.
void BookingOverviewListviewAdapter::updateCategoryBookings(QModelIndex)
{
    updateCategoryBookings();
}

void BookingOverviewListviewAdapter::updateCategoryBookings()
{
    if (!m_proxymodel)
        return;
    m_rows.clear();
    // -1 means that m_rows is complete. From 0 upwards the value is the next child row of the
    // group still to be read.
    m_groupScan = -1;
    const QModelIndex category = currentCategory();
    if (category.isValid()) {
        // A group lists its own bookings in row order: they are read as far
        // as the list asks (a group may hold every booking of the case).
        if (isGroupId(category.data(BookingOverviewModel::CategoryIdRole).toString()))
            m_groupScan = 0;
        else
            appendRowsInListOrder(category, false);
    }
    // The rows now match the proxy's present structure, also when the category is invalid and the
    // list stays empty.
    m_stale = false;
}

// Reads a group's children just far enough to have a booking at this position, and tells whether
// there is one. With the children booking, category, booking, booking and position 2, four rows
// are read, m_rows grows to three and the answer is true. Rows of other types advance the scan but
// take no position.
bool BookingOverviewListviewAdapter::ensureRow(int position)
{
    if (m_groupScan < 0 || position < m_rows.size())
        return position >= 0 && position < m_rows.size();
    const QModelIndex group = currentCategory();
    const int rows = m_proxymodel->rowCount(group);
    while (m_rows.size() <= position && m_groupScan < rows) {
        const QModelIndex child = m_proxymodel->index(m_groupScan++, 0, group);
        if (child.data(BookingOverviewModel::TypeRole).toInt() == ItemData::BookingData)
            m_rows << child;
    }
    // Reaching the end marks the list as complete, so later calls answer from m_rows alone without
    // asking the model.
    if (m_groupScan >= rows)
        m_groupScan = -1;
    return position < m_rows.size();
}

const QVector<QModelIndex>& BookingOverviewListviewAdapter::bookingRows()
{
    // No row count reaches this position, so the scan runs to the end of the group; the false
    // result is expected and ignored.
    ensureRow(std::numeric_limits<int>::max() - 1);
    return m_rows;
}

// The filter model's bookingIndexes turned back into row order, built in
// one pass without the two lists: the categories below, last first, each
// in its own list order, then the bookings of the entry in row order (a
// group lists only its own bookings).
void BookingOverviewListviewAdapter::appendRowsInListOrder(const QModelIndex& index, bool group)
{
    const int rows = m_proxymodel->rowCount(index);
    // Calls for other categories may already have added rows. What lies before this mark belongs
    // to them and must not be moved.
    const int firstBooking = m_rows.size();
    QVector<QModelIndex> categories;
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = m_proxymodel->index(r, 0, index);
        const int type = child.data(BookingOverviewModel::TypeRole).toInt();
        if (type == ItemData::BookingData)
            m_rows << child;
        else if (type == ItemData::CategoryEntry && !group)
            categories << child;
    }
    if (categories.isEmpty())
        return;
    // The categories' rows go before the entry's own bookings.
    const QVector<QModelIndex> own = m_rows.mid(firstBooking);
    // Example: an entry holds booking a, category X with x1 and category Y with y1. The first pass
    // leaves a in m_rows; it is set aside and cut off here, then Y and X are appended in that
    // order and a returns at the end, giving y1, x1, a.
    m_rows.resize(firstBooking);
    for (auto it = categories.crbegin(); it != categories.crend(); ++it)
        appendRowsInListOrder(*it, false);
    m_rows << own;
}

int BookingOverviewListviewAdapter::itemCount()
{
    // Counted by the proxy and not from m_rows, which may hold only the part of a group read so
    // far.
    return m_proxymodel ? m_proxymodel->bookingCount(currentCategory()) : 0;
}

// Gives the list a widget for one position: the recycled one if it is an accordion, otherwise a
// new one, filled with the booking in either case. A position without a booking is logged and
// gives null.
QWidget* BookingOverviewListviewAdapter::itemView(int position, QWidget* recycledView, QWidget* parent)
{
    check(currentCategory().model() == m_proxymodel, "currentCategory().model() == m_proxymodel", "wrong model");
    // Has to come before any access to m_rows, whose indexes may belong to the structure before
    // the last change.
    if (m_stale)
        updateCategoryBookings();
    if (position < 0 || !ensureRow(position)) {
        klt_logAssert(source, __LINE__, QStringLiteral("missing booking for position"));
        return nullptr;
    }
    const QModelIndex row = m_rows.at(position);
    auto* part = qobject_cast<BookingOverviewAccordion*>(recycledView);
    if (!part) {
        const QVariant test = row.data(BookingOverviewModel::TypeRole);
        if (!test.isValid() || test.toInt() != ItemData::BookingData) {
            check(false,
                  "test.isValid() && test.canConvert<ItemData::Type>() && test.value<ItemData::Type>() == "
                  "ItemData::Type::BookingData",
                  "invalid booking-entry");
            return nullptr;
        }
        // Signals are connected only when a widget is made. A recycled widget keeps its
        // connections, and connecting it again would make each click arrive several times.
        part = new BookingOverviewAccordion(m_proxymodel, parent);
        ++m_created;
        // A queued connection can carry an argument of this type only if Qt knows it by
        // registration, so this precedes the connect. Repeating it for further widgets does no
        // harm.
        qRegisterMetaType<AccordionState>("AccordionState");
        // Queued, so the resize and the list update run from the event loop, after the accordion
        // has finished emitting.
        connect(part->part(), &AccordionPart::animationFinished, this,
                &BookingOverviewListviewAdapter::onAccordionPartStateChanged, Qt::QueuedConnection);
        connect(part, &BookingOverviewAccordion::ShowDocumentsClicked, this,
                &BookingOverviewListviewAdapter::ShowDocumentsClicked);
        connect(part, &BookingOverviewAccordion::ShowDialogsClicked, this,
                &BookingOverviewListviewAdapter::ShowDialogsClicked);
        connect(part, &BookingOverviewAccordion::onCategoryChange, this, &BookingOverviewListviewAdapter::onCategoryChange);
        connect(part, &BookingOverviewAccordion::onRebuild, this, &BookingOverviewListviewAdapter::onRebuild);
    }
    // Rewritten on each use, because a recycled widget moves to another position;
    // onAccordionPartStateChanged reads it to tell the list which row changed.
    part->setProperty(ACCORDION_RECYCLINGLIST_POSITION.toUtf8(), position);
    // The widget gets both indexes of the booking: the proxy's for this list and the source
    // model's.
    part->setBookingIndex(row, m_proxymodel->mapToSource(row));
    return part;
}

// Runs when an accordion has finished opening or closing. The sender is the inner part, and its
// parent is the row widget that carries the booking and the position.
void BookingOverviewListviewAdapter::onAccordionPartStateChanged()
{
    auto* s = qobject_cast<AccordionPart*>(sender());
    if (!s) {
        check(false, "s != nullptr", "unexpected sender() result");
        return;
    }
    auto* p = qobject_cast<BookingOverviewAccordion*>(s->parent());
    if (!p) {
        check(false, "p != nullptr", "unexpected parent() result");
        return;
    }
    // The new height is set before the signals below, so that whoever lays out the list finds it
    // in place.
    p->resize(p->width(), p->sizeHint().height());
    // The open state goes to the model as well, since this widget may be reused for a different
    // booking later.
    if (m_proxymodel && p->proxyIndex().isValid())
        m_proxymodel->setData(p->proxyIndex(), s->state() == AccordionOpen, BookingOverviewModel::FlagRole);
    bool ok = false;
    // A missing or unreadable position property leaves ok false; then the whole list is updated
    // instead of one row.
    const int position = p->property(ACCORDION_RECYCLINGLIST_POSITION.toUtf8()).toInt(&ok);
    if (ok) {
        emit signalUpdateRecyclingListOne(position);
    } else {
        klt_logAssert(source, __LINE__, QStringLiteral("cannot convert"));
        emit signalUpdateRecyclingListAll();
    }
}

// ---------------------------------------------------------------- recycling list

BookingOverviewRecyclingList::BookingOverviewRecyclingList(BookingOverviewFilterModel* model, QWidget* parent)
    : RecyclingList(parent), m_proxymodel(model ? model : sharedProxy())
{
}

// Shows or hides the text that stands in for an empty list. Label and layout are made at the first
// call that shows it with a host and are reused afterwards; hiding never creates them.
void BookingOverviewRecyclingList::updateNullWidget(bool show, QWidget* host)
{
    if (!show) {
        if (m_nullLabel)
            m_nullLabel->hide();
        return;
    }
    if (!m_nullLayout && host) {
        m_nullLayout = new QVBoxLayout(host);
        m_nullLayout->setContentsMargins(10, 10, 10, 10);
        m_nullLayout->setSpacing(0);
        m_nullLabel = new Label(host);
        m_nullLabel->setObjectName(QStringLiteral("NullWidget"));
        m_nullLabel->setWordWrap(true);
        m_nullLabel->setAlignment(Qt::AlignCenter);
        // Equal stretches above and below would centre the label; the fixed 40 pixels under it
        // lift it by about 20.
        m_nullLayout->addStretch(1);
        m_nullLayout->addWidget(m_nullLabel);
        m_nullLayout->addSpacing(40);
        m_nullLayout->addStretch(1);
    }
    // Still null when no host has been given so far, so there is nothing to write into.
    if (!m_nullLabel)
        return;
    // Bookings anywhere are those under the group of all bookings.
    const QModelIndex all = m_proxymodel ? BookingOverviewShared::findCategoryId(m_proxymodel, QModelIndex(), GROUP_ALLE_BUCHUNGEN)
                                         : QModelIndex();
    // Counted through the proxy, so its filters apply. During a search, zero therefore means no
    // hit in any category, while a positive count means that only the current category is empty.
    const int anywhere = m_proxymodel && all.isValid() ? m_proxymodel->bookingCount(all) : 0;
    auto* adapter = qobject_cast<BookingOverviewListviewAdapter*>(this->adapter());
    const QString name = adapter ? adapter->currentCategory().data(BookingOverviewModel::CategoryNameRole).toString()
                                 : QString();
    // Without a search the list is empty for what it holds, not for a search.
    if (!m_proxymodel || m_proxymodel->searchText().trimmed().isEmpty()) {
        // A search text made only of blanks also ends up here, because it is trimmed before the
        // test.
        if (anywhere < 1)
            m_nullLabel->setText(QStringLiteral("Es sind noch keine Belege oder Buchungen vorhanden."));
        else
            m_nullLabel->setText(QStringLiteral("In der Kategorie ") + name.toHtmlEscaped()
                                 + QStringLiteral(" gibt es keine Einträge."));
    } else if (anywhere < 1) {
        m_nullLabel->setText(QStringLiteral("Zu Ihrem Suchbegriff wurde kein passender Eintrag gefunden."));
    } else {
        // The line break tag makes this rich text, so the category name is escaped: a name
        // containing an angle bracket or an ampersand would otherwise be read as markup.
        m_nullLabel->setText(QStringLiteral("Zu Ihrem Suchbegriff gibt es in der Kategorie ") + name.toHtmlEscaped()
                             + QStringLiteral(" keine Einträge.<br>Es gibt jedoch Treffer in anderen Kategorien."));
    }
    m_nullLabel->show();
}

// ---------------------------------------------------------------- list view

BookingOverviewListview::BookingOverviewListview(BookingOverviewFilterModel* model, QWidget* parent) : QWidget(parent)
{
    BookingOverviewStyle::initResources();
    m_proxymodel = model ? model : sharedProxy();
    m_sourcemodel = sharedSource(m_proxymodel);
    // Without a proxy the widget stays empty: no adapter, list or timer is made, and the slots
    // that could still be called test for that.
    if (!m_proxymodel)
        return;
    // Stays invalid when the proxy has no rows; onCategorySelected then returns without setting a
    // category or a title.
    QModelIndex first;
    if (m_proxymodel->rowCount() > 0)
        first = m_proxymodel->index(0, 0);

    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_title = new Label(this);
    m_title->setFont(BookingOverviewStyle::semibold(6));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Category names are shown literally, even if they contain characters that look like markup.
    m_title->setTextFormat(Qt::PlainText);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_icon);
    header->addWidget(m_title);
    header->addStretch();

    m_adapter = new BookingOverviewListviewAdapter(m_proxymodel, this);
    // Called before the list exists, so it only sets the adapter's category and the title; the
    // list finds the rows ready once it is attached.
    onCategorySelected(first);

    m_list = new BookingOverviewRecyclingList(m_proxymodel, this);
    // A timer of zero fires once control is back in the event loop, so the list gets its adapter,
    // and with it the work of filling rows, only after this constructor has finished.
    m_attachTimer = startTimer(0, Qt::CoarseTimer);
    m_list->setSpacing(10);
    m_list->setMarginTopBottom(10);

    // These signals pass on raw button pointers or ask for immediate action. Direct delivery
    // handles them while the emitting widget is still in its call.
    connect(m_adapter, &BookingOverviewListviewAdapter::ShowDocumentsClicked, this,
            &BookingOverviewListview::onShowDocumentsClicked, Qt::DirectConnection);
    connect(m_adapter, &BookingOverviewListviewAdapter::ShowDialogsClicked, this,
            &BookingOverviewListview::onShowDialogsClicked, Qt::DirectConnection);
    connect(m_adapter, &BookingOverviewListviewAdapter::onCategoryChange, this, &BookingOverviewListview::onCategoryChange,
            Qt::DirectConnection);
    connect(m_adapter, &BookingOverviewListviewAdapter::onRebuild, this, &BookingOverviewListview::onRebuild,
            Qt::DirectConnection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_list, 1);

    // Queued, so the view reacts after the proxy has returned from emitting. A filter change goes
    // through the delay; a new sort order and a filter reset share the slot that acts without it.
    connect(m_proxymodel, &BookingOverviewFilterModel::filterChanged, this, &BookingOverviewListview::onProxyFilterChanged,
            Qt::QueuedConnection);
    connect(m_proxymodel, &BookingOverviewFilterModel::sortChanged, this, &BookingOverviewListview::onProxySortChanged,
            Qt::QueuedConnection);
    connect(m_proxymodel, &BookingOverviewFilterModel::filterReseted, this, &BookingOverviewListview::onProxySortChanged,
            Qt::QueuedConnection);
}

// Both timers are used once. Qt timers repeat until killed, so each branch kills its own and sets
// the id to 0, which stands for "not running".
void BookingOverviewListview::timerEvent(QTimerEvent* event)
{
    if (m_attachTimer && event->timerId() == m_attachTimer) {
        m_list->setAdapter(m_adapter);
        killTimer(m_attachTimer);
        m_attachTimer = 0;
    } else if (m_filterTimer && event->timerId() == m_filterTimer) {
        workNewFilter();
        killTimer(m_filterTimer);
        m_filterTimer = 0;
    }
    QWidget::timerEvent(event);
}

// Expects an index of the proxy, not of the source model. An invalid one leaves list and title as
// they are.
void BookingOverviewListview::onCategorySelected(QModelIndex p_newindex)
{
    if (!m_adapter || !p_newindex.isValid())
        return;
    m_adapter->setCurrentCategory(m_proxymodel->mapToSource(p_newindex));
    // The adapter already has the new rows at this point. Before the attach timer has fired the
    // list has no adapter, and there is nothing to reset.
    if (m_list && m_list->adapter()) {
        m_list->slotResetAll();
        m_list->slotUpdateAll();
    }
    updateCategoryTitle(p_newindex);
}

void BookingOverviewListview::updateCategoryTitle(const QModelIndex& p_index)
{
    if (!p_index.isValid() || !m_icon || !m_title)
        return;
    const QPixmap icon = BookingOverviewStyle::categoryPixmap(p_index.data(BookingOverviewModel::CategoryIdRole).toString(), 24);
    if (!icon.isNull())
        m_icon->setPixmap(icon);
    m_title->setText(p_index.data(BookingOverviewModel::CategoryNameRole).toString());
}

void BookingOverviewListview::onProxyFilterChanged()
{
    // Each further change restarts the wait, so a burst of typing costs one update. Changes at 0,
    // 150 and 300 ms lead to a single run at about 700 ms.
    if (m_filterTimer)
        killTimer(m_filterTimer);
    m_filterTimer = startTimer(400, Qt::CoarseTimer);
}

void BookingOverviewListview::onProxySortChanged()
{
    workNewFilter();
}

void BookingOverviewListview::workNewFilter()
{
    if (!m_list || !m_adapter)
        return;
    // The rows are collected even while the list has no adapter yet, so that attaching it later
    // shows the current state.
    m_adapter->updateCategoryBookings();
    if (m_list->adapter())
        m_list->slotResetAll();
}

// Builds the menu of a booking's documents from the list stored as a property on the clicked
// button. The result is null without a button or such a list; otherwise the caller has to delete
// the menu.
QMenu* BookingOverviewListview::buildDocumentsMenu(QPushButton* p_sender)
{
    if (!p_sender)
        return nullptr;
    const QVariant value = p_sender->property(MODELINDEX_DOCUMENTSLIST.toUtf8());
    if (!value.canConvert<QVector<BoxDocument>>())
        return nullptr;
    const QVector<BoxDocument> documents = value.value<QVector<BoxDocument>>();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("BookingOverviewMenu"));
    const QIcon icon = BookingOverviewStyle::icon(QStringLiteral("ICON_BUCHUNGBELEG"));
    for (const BoxDocument& d : documents) {
        QAction* a = menu->addAction(icon, d.getFileTitle());
        a->setIconVisibleInMenu(true);
        // Only the first document finds no active action, so the menu opens with its first entry
        // highlighted.
        if (!menu->activeAction())
            menu->setActiveAction(a);
        // The triggered slot receives no document, so the action itself carries title and id for
        // onDocumentClicked to read from its sender.
        a->setProperty(DOCUMENT_FILENAME.toUtf8(), d.getFileTitle());
        a->setProperty(DOCUMENT_DOCUMENTID.toUtf8(), d.getDocumentId());
        connect(a, &QAction::triggered, this, &BookingOverviewListview::onDocumentClicked);
    }
    return menu;
}

void BookingOverviewListview::onShowDocumentsClicked(QPushButton* p_sender)
{
    // exec returns when the menu has closed, and the chosen action has been handled by then. The
    // pointer then deletes the menu, which would otherwise remain as a child of this view until
    // the view goes.
    std::unique_ptr<QMenu> menu(buildDocumentsMenu(p_sender));
    if (menu)
        menu->exec(p_sender->mapToGlobal(p_sender->rect().bottomLeft()));
}

// Goes through login, download and opening in that order and stops with false at the first step
// that fails.
bool BookingOverviewListview::openDocument(const QString& documentId, const QString& fileTitle)
{
    kxCloudLoginDialog::showIfNeed(this);
    // The login dialog may be closed without logging in, so the state is asked for again before
    // the download.
    if (!kxCloudAccessManager::getInstance()->isLoggedIn())
        return false;
    DokaloDownloadManager* manager = DokaloDownloadManager::instance();
    QString path;
    // The download fills in path, which is used only after success.
    if (!manager->downloadDocument(BoxDocument(documentId, fileTitle, QString()), path))
        return false;
    return manager->openDocument(path, this);
}

void BookingOverviewListview::onDocumentClicked()
{
    QObject* action = sender();
    if (!action)
        return;
    openDocument(action->property(DOCUMENT_DOCUMENTID.toUtf8()).toString(),
                 action->property(DOCUMENT_FILENAME.toUtf8()).toString());
}

void BookingOverviewListview::onShowDialogsClicked(QPushButton* p_sender)
{
    if (!p_sender)
        return;
    auto* flyout = new Flyout(p_sender, 4, nullptr);
    flyout->setContentsMargins(0, 0, 0, 0);
    flyout->setPointerPosition(36);
    flyout->setDeleteOnClose(true);
    BookingOverviewDialogResult* result =
        BookingOverviewDialogResult::getPossibleDialogs(flyout, p_sender->property(BOOKING_ID.toUtf8()).toString());
    // The flyout has to exist first, because the content is created with it. Without content it is
    // never shown and so never closed, which is why deleting on close cannot help and it is
    // deleted here.
    if (!result) {
        delete flyout;
        return;
    }
    connect(result, &BookingOverviewDialogResult::onClose, this, &BookingOverviewListview::onClose);
    flyout->setContent(result);
    flyout->show();
}

// Builds a menu with one entry per data path; the caller deletes it. Title and target fall back
// separately, so a path with no known entry is shown as itself and also opened as itself.
QMenu* BookingOverviewListview::buildDataPathMenu(const QStringList& paths)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("BookingOverviewMenu"));
    for (const QString& path : paths) {
        const BookingOverviewDialogResult::Entry entry = BookingOverviewDialogResult::entryOfDataPath(path);
        QAction* a = menu->addAction(entry.title.isEmpty() ? path : entry.title);
        const QString dlgPath = entry.dlgPath.isEmpty() ? path : entry.dlgPath;
        // The target is captured by value, since the click comes after the loop's variables are
        // gone. The factory is looked up only at the click and may be null.
        connect(a, &QAction::triggered, this, [dlgPath] {
            if (kxMainWidgetFactory* f = kxMainWidgetFactory::getMainWidgetFactory())
                f->openDialogByDlgPath(dlgPath);
        });
    }
    return menu;
}

// Opens the dialog for the data paths stored on the sender: a single path at once, two or more
// through a menu for the user to choose from.
void BookingOverviewListview::onOpenDialogClicked()
{
    QObject* s = sender();
    if (!s)
        return;
    const QStringList paths = s->property(BOOKING_DATAPATH.toUtf8()).toStringList();
    if (paths.size() == 1) {
        const BookingOverviewDialogResult::Entry entry = BookingOverviewDialogResult::entryOfDataPath(paths.first());
        if (kxMainWidgetFactory* f = kxMainWidgetFactory::getMainWidgetFactory())
            f->openDialogByDlgPath(entry.dlgPath.isEmpty() ? paths.first() : entry.dlgPath);
        return;
    }
    // An empty list ends here, as does a choice among several paths while there is no navigation
    // tree. A single path has been handled above and does not depend on the tree.
    if (paths.size() < 2 || !kxNaviTree_::getTree())
        return;
    std::unique_ptr<QMenu> menu(buildDataPathMenu(paths));
    // Opened at the mouse pointer and not at the sender, which is known here only as a QObject
    // without a position.
    menu->exec(QCursor::pos());
}

} // namespace KLT
