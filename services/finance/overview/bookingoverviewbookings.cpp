/*
 * Wires a booking list into a plain widget by signals alone: emitting newSelection hands the list
 * a category, and the list's close, category-change and rebuild signals are emitted again with
 * their arguments unchanged.
 */
#include "bookingoverviewbookings.h"

#include "bookingoverviewlistview.h"

#include <QVBoxLayout>

namespace KLT {

BookingOverviewBookings::BookingOverviewBookings(BookingOverviewFilterModel* model, QWidget* parent) : QWidget(parent)
{
    init(model);
}

void BookingOverviewBookings::init(BookingOverviewFilterModel* model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listview = new BookingOverviewListview(model, this);
    layout->addWidget(m_listview);
    connect(m_listview, &BookingOverviewListview::onClose, this, &BookingOverviewBookings::onClose);
    // Qt calls slots in order of connection, so the list takes the category before onNewSelection
    // runs.
    connect(this, &BookingOverviewBookings::newSelection, m_listview, &BookingOverviewListview::onCategorySelected);
    connect(this, &BookingOverviewBookings::newSelection, this, &BookingOverviewBookings::onNewSelection);
    connect(m_listview, &BookingOverviewListview::onCategoryChange, this, &BookingOverviewBookings::onCategoryChange);
    connect(m_listview, &BookingOverviewListview::onRebuild, this, &BookingOverviewBookings::onRebuild);
}

// Calling this does not reach the list; emitting newSelection does.
void BookingOverviewBookings::onNewSelection(QModelIndex) {}

} // namespace KLT
