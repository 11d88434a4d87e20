#include "caseyear.h"

#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>

namespace KLT {
namespace CaseYear {

namespace {
int g_keptOut = 0;
int g_year = 0;
} // namespace

int ofOpenCase()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return 0;
    return steuer->getSteuerjahr() ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
}

bool fits(const BoxItem& item, int year)
{
    return item.getType() != BoxItem::TypeBooking || fits(item.getDate(), year);
}

bool fits(const QDate& bookingDate, int year)
{
    return year <= 0 || !bookingDate.isValid() || bookingDate.year() == year;
}

QList<BoxItem> filter(const QList<BoxItem>& items, int year, int& keptOut)
{
    keptOut = 0;
    QList<BoxItem> kept;
    for (const BoxItem& item : items) {
        if (fits(item, year))
            kept << item;
        else
            ++keptOut;
    }
    return kept;
}

QString keptOutText(int keptOut, int year)
{
    if (keptOut <= 0)
        return QString();
    if (keptOut == 1)
        return QStringLiteral("1 Buchung ist nicht aus dem Steuerjahr %1 und wurde nicht übernommen: In die "
                              "Steuererklärung %1 gehören nur Buchungen dieses Jahres.")
            .arg(year);
    return QStringLiteral("%1 Buchungen sind nicht aus dem Steuerjahr %2 und wurden nicht übernommen: In die "
                          "Steuererklärung %2 gehören nur Buchungen dieses Jahres.")
        .arg(keptOut)
        .arg(year);
}

void noteLastStore(int keptOut, int year)
{
    g_keptOut = keptOut;
    g_year = year;
}

int lastKeptOut() { return g_keptOut; }

QString lastKeptOutText() { return keptOutText(g_keptOut, g_year); }

} // namespace CaseYear
} // namespace KLT
