#pragma once
// The trade-tax page of the tax tacho ("TACHOGSTDATA" over "Gst_[M]").
#include <services/tacho/core/tachodeclaration.h>

namespace KLT {

class TachoGstData : public TachoData
{
public:
    static TachoGstData* instance();
    QString toXML() override;
    // The result of a trade-tax record: back-payment while the sign amount
    // ("Abschlusszahlung") is above 0; the result amount ("Ergebnis") is
    // shown with its sign.
    static TachoDeclarationResult result(Varlist* data);

private:
    TachoGstData();
};

} // namespace KLT
