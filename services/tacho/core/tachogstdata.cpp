/*
 * Derives the result of a trade-tax record from two of its variables and passes it, with the
 * stored line model, to the shared declaration page.
 */
#include "tachogstdata.h"

#include <platform/core/varlist.h>
#include <platform/system/testflags.h>

namespace KLT {

namespace {
const QString kName = QStringLiteral("TACHOGSTDATA");

double number(Varlist* data, const char* name)
{
    // Missing data or a missing variable counts as 0, which lets toXML compute a result before the
    // page checks for null.
    const Variable* v = data ? data->getVar(QLatin1String(name)) : nullptr;
    return v ? v->toDouble(nullptr) : 0.0;
}
} // namespace

TachoGstData::TachoGstData() { m_lines = tachoDeclarationLines(kName); }

TachoGstData* TachoGstData::instance()
{
    static TachoGstData data;
    return &data;
}

TachoDeclarationResult TachoGstData::result(Varlist* data)
{
    TachoDeclarationResult r;
    r.backPayment = EuroType(number(data, "Abschlusszahlung")) > EuroType(0);
    r.amount = EuroType(number(data, "Ergebnis"));
    return r;
}

QString TachoGstData::toXML()
{
    // The model is otherwise read once, in the constructor.
    if (KLT::global::kx_getTestFlags() & TESTFLAG_RELOAD_DEFINITIONS)
        m_lines = tachoDeclarationLines(kName);
    Varlist* data = tachoDeclarationObject(QStringLiteral("Gst_[M]"), QStringLiteral("Gst_"));
    return tachoDeclarationPage(m_lines, data, result(data), "services/tacho/core/tachogstdata");
}

} // namespace KLT
