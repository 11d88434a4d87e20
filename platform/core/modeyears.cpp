/*
 * Asks a registered function for a mode's year; mode 0 or a result not above 0 yields the global
 * year.
 */
#include "modeyears.h"

#include "globalinst.h"

namespace ModeYears {

namespace {
Table& table()
{
    static Table t;
    return t;
}
} // namespace

void setTable(Table t)
{
    table() = std::move(t);
}

int of(quint32 mode)
{
    const int year = mode != 0 && table() ? table()(mode) : 0;
    return year > 0 ? year : GlobalInst::instance().getSteuerjahr();
}

} // namespace ModeYears
