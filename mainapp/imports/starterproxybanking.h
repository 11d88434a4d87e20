#pragma once
// What the info column's booking starter asks of the program: the tax
// categories of the booking plug-in.
#include <services/finance/overview/bookingstarter.h>

class StarterProxyBanking : public KLT::IProxyBanking
{
public:
    QVector<KLT::BookingTaxCategory> getCategories() override;
};
