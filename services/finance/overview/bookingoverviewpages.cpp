/*
 * Builds two pages, each a horizontal splitter with the category navigation on the left and a
 * bookings pane on the right. Both constructors follow one order: makeSplitter installs the page's
 * layout, the panes are made, connected and added, and finishSplitter sets up the filled splitter
 * and puts it into that layout. A new selection in the navigation goes to the bookings pane, whose
 * own signals the page passes on as signals of its own.
 */
#include "bookingoverviewpages.h"

#include "bookingoverviewbookings.h"
#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewnavigation.h"
#include "bookingoverviewstyle.h"

#include <platform/gui/bookingoverviewshared.h>

#include <QSplitter>
#include <QVBoxLayout>

namespace KLT {

namespace {

QSplitter* makeSplitter(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return new QSplitter(Qt::Horizontal, page);
}

// Runs after the panes are added, since it sets them by index, and needs the layout from
// makeSplitter. Pane 0, the navigation, has stretch 0 and the other 1, so width gained by the page
// goes to the bookings.
void finishSplitter(QWidget* page, QSplitter* splitter)
{
    for (int i = 0; i < splitter->count(); ++i) {
        splitter->setCollapsible(i, false);
        splitter->setStretchFactor(i, i == 0 ? 0 : 1);
    }
    page->layout()->addWidget(splitter);
}

} // namespace

// ---------------------------------------------------------------- base

BookingOverviewNavigation* BookingOverviewPageBase::navigation(BookingOverviewFilterModel* model)
{
    // The model counts only in the call that makes the pane; once there is one, the argument is
    // ignored.
    if (!m_navigation)
        createNavigation(model);
    return m_navigation;
}

void BookingOverviewPageBase::createNavigation(BookingOverviewFilterModel* model)
{
    if (!m_navigation)
        m_navigation = new BookingOverviewNavigation(model, this);
    m_navigation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_navigation->setMinimumWidth(275);
}

void BookingOverviewPageBase::setNavigationTitle(const QString& title)
{
    // Null would make a missing pane over the shared proxy model, so a page with a filter model of
    // its own has to call createNavigation first, as BookingsPage does.
    navigation(nullptr)->setHeaderText(title);
}

void BookingOverviewPageBase::setNavigationIcon(const QPixmap& icon)
{
    navigation(nullptr)->setHeaderIcon(icon);
}

void BookingOverviewPageBase::selectStartCategory()
{
    navigation(nullptr)->restoreSelection();
}

// ---------------------------------------------------------------- bookings and documents

BookingsAndDocumentsPage::BookingsAndDocumentsPage(QWidget* parent)
    : BookingOverviewPageBase(parent), m_splitter(makeSplitter(this))
{
    createNavigation(nullptr);
    // The pane was made with null, so this title and icon are set on the shared proxy model.
    if (BookingOverviewFilterModel* model = navigation()->model()) {
        model->setAllEntryTitle(QStringLiteral("Alle Belege und Buchungen"));
        model->setAllEntryIcon(BookingOverviewStyle::icon(QStringLiteral("ICON_BELEGEBUCHUNGEN_GREY"))
                                   .pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off));
    }
    m_bookings = new BookingOverviewBookings(nullptr, this);
    m_bookings->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bookings->setMinimumWidth(725);
    connect(m_bookings, &BookingOverviewBookings::onCategoryChange, this, &BookingsAndDocumentsPage::categoryChanged);
    connect(navigation(), &BookingOverviewNavigation::newSelection, m_bookings, &BookingOverviewBookings::newSelection);
    connect(m_bookings, &BookingOverviewBookings::onClose, this, &BookingsAndDocumentsPage::onClose);
    connect(m_bookings, &BookingOverviewBookings::onRebuild, this, &BookingsAndDocumentsPage::onRebuild);
    m_splitter->addWidget(navigation());
    m_splitter->addWidget(m_bookings);
    finishSplitter(this, m_splitter);
}

void BookingsAndDocumentsPage::setSplitterSizes(const QList<int>& sizes)
{
    if (sizes.size() == 2)
        m_splitter->setSizes(sizes);
}

QList<int> BookingsAndDocumentsPage::splitterSizes() const
{
    return m_splitter->sizes();
}

// ---------------------------------------------------------------- bookings

BookingsPage::BookingsPage(QWidget* parent) : BookingOverviewPageBase(parent), m_splitter(makeSplitter(this))
{
    // Owned by the page and handed to both panes, so that the navigation and the bookings work on
    // the same filter.
    m_filter = new BookingOverviewFilterModel(this);
    m_filter->setTypeFilter(1);
    m_filter->setSourceModel(BookingOverviewShared::instance()->initialModel());
    createNavigation(m_filter);
    m_bookings = new BookingOverviewBookings(m_filter, this);
    m_bookings->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bookings->setMinimumWidth(725);
    connect(m_bookings, &BookingOverviewBookings::onCategoryChange, this, &BookingsPage::categoryChanged);
    connect(navigation(), &BookingOverviewNavigation::newSelection, m_bookings, &BookingOverviewBookings::newSelection);
    connect(m_bookings, &BookingOverviewBookings::onClose, this, &BookingsPage::onClose);
    m_splitter->addWidget(navigation());
    m_splitter->addWidget(m_bookings);
    finishSplitter(this, m_splitter);
    // Comes last, so that a newSelection raised while the selection is restored already reaches
    // the bookings pane.
    selectStartCategory();
}

void BookingsPage::setSplitterSizes(const QList<int>& sizes)
{
    // The navigation's width comes first, then the bookings'; a list of another length leaves the
    // widths as they are.
    if (sizes.size() == 2)
        m_splitter->setSizes(sizes);
}

QList<int> BookingsPage::splitterSizes() const
{
    return m_splitter->sizes();
}

} // namespace KLT
