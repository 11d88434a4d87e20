#pragma once
// The VAT page of the tax tacho ("TACHOUSTDATA" over the record "Ust_[M]").
#include <services/tacho/core/tachodeclaration.h>

namespace KLT {

class TachoUstData : public TachoData
{
public:
    static TachoUstData* instance();
    QString toXML() override;
    // The result of a VAT record: back-payment while the amount is above 0,
    // the amount shown without its sign.
    static TachoDeclarationResult result(Varlist* data);

private:
    TachoUstData();
};

} // namespace KLT
