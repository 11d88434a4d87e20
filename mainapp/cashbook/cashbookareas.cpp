/*
 * Links command ids to dialogs, dialogs to page paths, and the two overview pages to the records
 * they show. A caller goes from jumpOf to the row's dialog id, from there through dialogPath to
 * the page, and hands that path to fillReport, which acts only on the monthly and the quarterly
 * overview. Both functions use the same page constants, so a path given out by one is recognised
 * by the other. Nothing but constant tables is kept between calls.
 */
#include <mainapp/cashbook/cashbookareas.h>

#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/ustvazeitraum.h>
#include <platform/core/datenbase.h>
#include <platform/logbook/fabuseiten.h>

#include <QDate>

namespace CashBookAreas {

const char* const MonatsRecord = "Kont_[M]\\Ausw003_";
const char* const QuartalsRecord = "Kont_[M]\\Ausw004_";

namespace {

// The areas: master data (0x3220), the forms fed by the cash book
// (0x3300), the reports (0x33b0) and the logbook (0x3600).
const QVector<Jump> Jumps = {
    {1228, 0x3220, 0x3228}, {1230, 0x33b0, 0x3240}, {1231, 0x3300, 0x3360}, {1232, 0x33b0, 0x3370},
    {1235, 0x3300, 0x3310}, {1236, 0x3300, 0x3320}, {1237, 0x3220, 0x3280}, {1239, 0x33b0, 0x3260},
    {1240, 0x3220, 0x32a0}, {1241, 0x3220, 0x32b0}, {1242, 0x3600, 0x3610}, {1243, 0x3600, 0x3620},
    {1244, 0x3600, 0x3630}, {1246, 0x3600, 0x3640}, {1247, 0x3600, 0x3650},
};

const QString MonatsPage = QStringLiteral("KONT_B[M]\\AUSW003");
const QString QuartalsPage = QStringLiteral("KONT_B[M]\\AUSW004");

DatenTyp euro(qint64 cents)
{
    return DatenTyp(EuroType::fromCents(cents));
}

void set(DatenBase* record, const QString& name, const DatenTyp& value)
{
    record->getVar(name, QString(), true)->setValue(value);
}

// The sums of the bookings of the months from `first` on, `count` months.
EurGewinn::Summen months(KontoGlobal* book, int year, int first, int count)
{
    const QDate from(year, first, 1);
    // The last day is found by stepping to the first of the month after the span and one day back,
    // which copes with month lengths, leap years and the year's end: first 10 and count 3 give 1
    // October to 31 December.
    return UStVAZeitraum::summen(book, from, from.addMonths(count).addDays(-1));
}

} // namespace

const QVector<Jump>& jumps()
{
    return Jumps;
}

// The pointer leads into the constant table, so the caller must not delete it.
const Jump* jumpOf(int commandId)
{
    for (const Jump& j : Jumps)
        if (j.id == commandId)
            return &j;
    return nullptr;
}

QString dialogPath(int dialog)
{
    // The logbook answers first and wins over the switch; the dialogs 0x3610 to 0x3650 of the jump
    // table have no case below and depend on it.
    const QString logbook = FabuSeiten::dialogPath(dialog);
    if (!logbook.isEmpty())
        return logbook;
    switch (dialog) {
    case 0x3228:
        return QStringLiteral("KONT[M]\\STAMM001");
    case 0x32b0:
        return QStringLiteral("KONT[M]\\STAMM001[0]");
    case 0x3280:
        return QStringLiteral("KONT[M]\\REBU0001");
    case 0x32a0:
        return QStringLiteral("KONT_PL[M]\\AA0001");
    case 0x3310:
        return QStringLiteral("KONT_EUER[M]\\EUR0001");
    case 0x3320:
        return QStringLiteral("VA[M]\\VA0000");
    case 0x3360:
        return QStringLiteral("VA[M]\\VA0050");
    case 0x3240:
        return QStringLiteral("KONT_B[M]\\AUSW002[9](10)");
    case 0x3370:
        return MonatsPage;
    case 0x3260:
        return QuartalsPage;
    default:
        return QString();
    }
}

bool fillReport(const QString& path, Steuer* steuer, KontoGlobal* book)
{
    const bool monthly = path.compare(MonatsPage, Qt::CaseInsensitive) == 0;
    const bool quarterly = path.compare(QuartalsPage, Qt::CaseInsensitive) == 0;
    if ((!monthly && !quarterly) || !steuer || !book)
        return false;
    DatenBase* record = steuer->GetDB(QLatin1String(monthly ? MonatsRecord : QuartalsRecord), true);
    if (!record)
        return false;
    const int year = book->getSteuerjahr();
    // Summed in whole cents and turned into euros only when written, so no rounding creeps into
    // the year's total.
    qint64 gewinn = 0;
    if (monthly) {
        set(record, QStringLiteral("mu_Jahr"), DatenTyp(year));
        for (int m = 1; m <= 12; ++m) {
            // Month fields carry two digits, so March goes to mu_Einnahmen03, while the quarter
            // fields below carry one.
            const EurGewinn::Summen s = months(book, year, m, 1);
            set(record, QStringLiteral("mu_Einnahmen%1").arg(m, 2, 10, QLatin1Char('0')), euro(s.einnahmen()));
            set(record, QStringLiteral("mu_Ausgaben%1").arg(m, 2, 10, QLatin1Char('0')), euro(s.ausgaben));
            gewinn += s.gewinn();
        }
        set(record, QStringLiteral("mu_Gewinn"), euro(gewinn));
    } else {
        set(record, QStringLiteral("qu_Jahr"), DatenTyp(year));
        for (int q = 1; q <= 4; ++q) {
            // 3 * q - 2 is the quarter's first month: 1, 4, 7 and 10.
            const EurGewinn::Summen s = months(book, year, 3 * q - 2, 3);
            set(record, QStringLiteral("qu_Einnahmen%1").arg(q), euro(s.einnahmen()));
            set(record, QStringLiteral("qu_Ausgaben%1").arg(q), euro(s.ausgaben));
            set(record, QStringLiteral("qu_Gewinn%1").arg(q), euro(s.gewinn()));
            gewinn += s.gewinn();
        }
        set(record, QStringLiteral("qu_Gewinn"), euro(gewinn));
    }
    // True says that the record was written, even if the year has no bookings and the sums are
    // zero.
    return true;
}

} // namespace CashBookAreas
