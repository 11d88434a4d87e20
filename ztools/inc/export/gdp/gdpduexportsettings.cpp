/*
 * Holds the choices of one export run and finds the years that can be offered for it. Once the
 * kind is set, init builds the year slots and the table list, whose entries are then marked as
 * selected from outside, and checkSelection tests the result by a bit mask. The settings object
 * owns the tables and years and deletes them with itself.
 */
#include "gdpduexportsettings.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/globalinst.h>
#include <platform/logbook/fabuglobal.h>

#include <QDate>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char* const EurTables[] = {"Firmenstammblatt", "Kontenplan", "Buchungsliste", "Summen- und Saldenliste",
                                 "Sachkonten", "Umsatzsteuerjahresaufstellung"};
const char* const FabuTables[] = {"Fahrten", "Fahrer", "Fahrzeuge", "Geschaeftspartner", "Kostentenarten",
                                  "Kosten", "Orte", "Routen", "Tanken", "Zwecke"};

const char* const FabuYears = "SELECT FahrtID, DatumAbfahrt, DatumAnkunft, Erfassungsdatum, geloescht, LetzteAenderung "
                              "   FROM fabuFahrten "
                              "ORDER BY DatumAbfahrt DESC";

// The bit follows the position: the first table gets 1, the sixth accounting table 32, the tenth
// logbook table 512. Reordering a name array therefore changes which bit stands for which table.
template <std::size_t N>
void appendTables(QList<GDPDUExportTable*>& list, const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        auto* t = new GDPDUExportTable;
        t->bit = 1 << i;
        t->name = QString::fromUtf8(names[i]);
        list << t;
    }
}

} // namespace

GDPDUExportSettings::~GDPDUExportSettings()
{
    qDeleteAll(tables);
    qDeleteAll(years);
}

// The kind must be set beforehand. With KindEur, init(2024, 0) makes an available slot for 2024
// and an empty second one, adds six tables and returns 1. It only appends, so a second call would
// double the lists.
int GDPDUExportSettings::init(int firstYear, int secondYear)
{
    if (kind == KindNone)
        return 0;
    for (int y : {firstYear, secondYear}) {
        auto* slot = new GDPDUExportYear;
        slot->year = y;
        slot->available = y != 0 ? 1 : 0;
        years << slot;
    }
    if (kind != KindEur && kind != KindFabu)
        return 0;
    if (firstYear == 0 && secondYear == 0)
        return 0;
    if (kind == KindEur)
        appendTables(tables, EurTables);
    else
        appendTables(tables, FabuTables);
    return 1;
}

// Checks not named in the mask count as passed, and count stays untouched without CheckTables.
bool GDPDUExportSettings::checkSelection(int mask, int* count) const
{
    bool ok = true;
    if (mask & CheckTables) {
        int n = 0;
        for (const GDPDUExportTable* t : tables)
            if (t->selected == 1)
                ++n;
        if (count)
            *count = n;
        ok = ok && n > 0;
    }
    if (mask & CheckYears) {
        const bool any = (years.size() > 0 && years.at(0)->selected) || (years.size() > 1 && years.at(1)->selected);
        ok = ok && any;
    }
    if (mask & CheckFolder)
        ok = ok && !folder.isEmpty();
    return ok;
}

int gdpdu_collectEurYears(QStringList& years)
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    years << QString::number(book ? book->getSteuerjahr() : GlobalInst::instance().getSteuerjahr_4(0));
    return 1;
}

int gdpdu_collectFabuYears(QStringList& years)
{
    FabuGlobal* fabu = GetFabuGlobal(1);
    QSqlDatabase* db = fabu ? fabu->GetDBConnectFabu_Ptr() : nullptr;
    if (!db)
        return 0;
    QSqlQuery q(*db);
    q.setForwardOnly(true);
    if (!q.exec(QString::fromLatin1(FabuYears)))
        return 0;
    int n = 0;
    while (q.next()) {
        // Only the date part is parsed: "2024-03-05T08:00" is cut to "2024-03-05" and gives
        // "2024". Rows without a readable date are skipped.
        const QDate day = QDate::fromString(q.value(1).toString().left(10), Qt::ISODate);
        if (!day.isValid())
            continue;
        const QString y = QString::number(day.year());
        if (!years.contains(y)) {
            years << y;
            ++n;
        }
    }
    return n;
}
