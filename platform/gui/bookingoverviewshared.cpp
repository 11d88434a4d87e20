#include "bookingoverviewshared.h"

namespace KLT {

BookingOverviewShared* BookingOverviewShared::instance()
{
    static BookingOverviewShared shared;
    return &shared;
}

QSortFilterProxyModel* BookingOverviewShared::currentProxyModel() const { return m_current ? m_current : m_proxy; }

} // namespace KLT
