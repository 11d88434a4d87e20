/*
 * Supplies the VAT page by reading the result from the record, splitting it into direction and
 * unsigned amount and passing both with the lines to the shared declaration page.
 */
#include "tachoustdata.h"

#include <platform/core/varlist.h>
#include <platform/system/testflags.h>

namespace KLT {

namespace {
const QString kName = QStringLiteral("TACHOUSTDATA");
}

TachoUstData::TachoUstData() { m_lines = tachoDeclarationLines(kName); }

TachoUstData* TachoUstData::instance()
{
    static TachoUstData data;
    return &data;
}

TachoDeclarationResult TachoUstData::result(Varlist* data)
{
    TachoDeclarationResult r;
    const Variable* v = data ? data->getVar(QStringLiteral("Ergebnis")) : nullptr;
    const EuroType amount(v ? v->toDouble(nullptr) : 0.0);
    // Above 0 means paying here, the reverse of the income-tax page: -250 gives 250 as a refund. A
    // missing record or variable counts as 0.
    r.backPayment = amount > EuroType(0);
    r.amount = amount < EuroType(0) ? -amount : amount;
    return r;
}

QString TachoUstData::toXML()
{
    if (KLT::global::kx_getTestFlags() & TESTFLAG_RELOAD_DEFINITIONS)
        m_lines = tachoDeclarationLines(kName);
    Varlist* data = tachoDeclarationObject(QStringLiteral("Ust_[M]"), QStringLiteral("Ust_"));
    return tachoDeclarationPage(m_lines, data, result(data), "services/tacho/core/tachoustdata");
}

} // namespace KLT
