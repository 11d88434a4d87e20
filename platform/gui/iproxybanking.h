#pragma once
// What the platform's booking views ask of the banking side: the tax
// categories of the case, to file bookings into.
#include <platform/core/bookingtypes.h>

#include <QVector>

namespace KLT {

class IProxyBanking
{
public:
    virtual ~IProxyBanking() = default;
    virtual QVector<BookingTaxCategory> getCategories() = 0;
};

} // namespace KLT
