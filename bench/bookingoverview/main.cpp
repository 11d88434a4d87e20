// The booking overview's model and filter proxy on 100,000 generated
// bookings and receipts: the model build, a text filter, usage and account
// filters and a sort by amount, each walked to every row, and the count of
// every navigation row. Beside it, in the same run, a plain
// QSortFilterProxyModel over the same model filtering the purpose role with
// the same wildcard and sorting by the amount role. Exits 1 when a target
// is missed: each change within twice the baseline and under 250 ms, all
// counts under 50 ms, the build under 2 s. Then the booking list: choosing
// the group of all bookings until the first screen of parts is laid out,
// against a plain QListView over the same group in the same run: under
// 300 ms, within three times the baseline, and never more parts than the
// rows in view plus two.
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewlistview.h>
#include <services/finance/overview/bookingoverviewmodel.h>

#include <platform/gui/bookingoverviewshared.h>

#include <QApplication>
#include <QListView>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegExp>
#include <QSortFilterProxyModel>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace KLT;

namespace {

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void collect(const QVector<BookingTaxCategory>& tree, QVector<BookingTaxCategory>& out)
{
    for (const BookingTaxCategory& c : tree) {
        out << c;
        collect(c.subCategories, out);
    }
}

QVector<BookingTaxCategory> categories()
{
    QVector<BookingTaxCategory> tops;
    for (int t = 1; t <= 2; ++t) {
        BookingTaxCategory top{QString::number(t * 1000000), t == 1 ? QStringLiteral("Einnahmen") : QStringLiteral("Ausgaben"), {}};
        for (int c = 1; c <= 12; ++c) {
            BookingTaxCategory first{QString::number(t * 1000000 + c * 10000), QStringLiteral("Kategorie %1-%2").arg(t).arg(c), {}};
            for (int s = 1; s <= 3; ++s)
                first.subCategories << BookingTaxCategory{QString::number(t * 1000000 + c * 10000 + s * 256),
                                                          QStringLiteral("Unterkategorie %1-%2-%3").arg(t).arg(c).arg(s), {}};
            top.subCategories << first;
        }
        tops << top;
    }
    tops << BookingTaxCategory{QString(), QStringLiteral("Sonstiges"),
                               {{BoxItem::TaxCategory_Unkategorisiert, QStringLiteral("Nicht kategorisiert"), {}},
                                {BoxItem::TaxCategory_SteuerlicheNichtRelevant, QStringLiteral("Steuerlich nicht relevant"), {}}}};
    return tops;
}

QList<ItemData> generate(int n, const QVector<BookingTaxCategory>& tree)
{
    QVector<BookingTaxCategory> all;
    collect(tree, all);
    all.erase(std::remove_if(all.begin(), all.end(), [](const BookingTaxCategory& c) { return c.id.isEmpty() || c.id.endsWith(QLatin1String("000000")); }),
              all.end());
    static const char* people[] = {"Hausverwaltung Nord", "Stadtwerke", "Apotheke am Markt", "Versicherung AG", "Arbeitgeber GmbH"};
    static const char* purposes[] = {"Miete Wohnung", "Strom Abschlag", "Rezept", "Beitrag", "Gehalt", "Kontogebühr"};
    QRandomGenerator rng(44);
    QList<ItemData> data;
    data.reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool receipt = i % 5 == 0;
        BoxItem item(receipt ? BoxItem::TypeReceipt : BoxItem::TypeBooking, QStringLiteral("i%1").arg(i));
        const BookingTaxCategory& c = all.at(int(rng.bounded(all.size())));
        item.setCategory(c.id);
        item.setCategoryName(c.name);
        item.setDate(QDate(2018, 1, 1).addDays(int(rng.bounded(365))));
        item.setAmount(EuroType::fromCents(qint64(rng.bounded(200000)) - 150000));
        item.setPerson(QString::fromLatin1(people[rng.bounded(5)]));
        item.setPurpose({QString::fromLatin1(purposes[rng.bounded(6)]), QStringLiteral("Ref %1").arg(i)});
        item.setAccountID(i % 3 == 0 ? QStringLiteral("DE02") : QStringLiteral("DE01"));
        item.setAssigned(i % 4 == 0);
        item.setDocumentChecked(i % 10 == 0);
        data << ItemData(ItemData::BookingData, item, c);
    }
    return data;
}

// Visits every row below parent; answers the number of rows.
int walk(const QAbstractItemModel& m, const QModelIndex& parent = QModelIndex())
{
    int n = 0;
    const int rows = m.rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        ++n;
        if (m.hasChildren(i))
            n += walk(m, i);
    }
    return n;
}

double ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// CPU time of this thread in ms, which a busy machine does not inflate.
double cpuMs()
{
    timespec c{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
    return c.tv_sec * 1000.0 + c.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = 100000;
    const QVector<BookingTaxCategory> tree = categories();
    const QList<ItemData> data = generate(n, tree);
    bool ok = true;

    QElapsedTimer t;
    t.start();
    BookingOverviewModel model(data, tree);
    const double build = ms(t);
    std::printf("model build:             %8.1f ms (target < 2000)\n", build);
    ok &= build < 2000;

    BookingOverviewFilterModel proxy;
    proxy.setSourceModel(&model);
    QSortFilterProxyModel baseline;
    baseline.setSourceModel(&model);
    // Parents of matching rows stay, so the baseline walks a tree as ours does.
    baseline.setRecursiveFilteringEnabled(true);
    walk(proxy);
    walk(baseline);

    struct Step {
        const char* name;
        std::function<void()> ours;
        std::function<void()> base;
    };
    const QList<Step> steps{
        {"text filter \"miete\"", [&] { proxy.updateTextFilter(QStringLiteral("miete")); },
         [&] {
             baseline.setFilterRole(267);
             baseline.setFilterRegExp(QRegExp(QStringLiteral("miete*"), Qt::CaseInsensitive, QRegExp::WildcardUnix));
         }},
        {"usage filter 1", [&] { proxy.setUsageFilter(1); },
         [&] { baseline.setFilterRegExp(QRegExp(QStringLiteral("miete*"), Qt::CaseInsensitive, QRegExp::WildcardUnix)); }},
        {"account filter", [&] { proxy.setAccountFilter(QStringLiteral("DE02")); },
         [&] { baseline.setFilterRegExp(QRegExp(QStringLiteral("miete*"), Qt::CaseInsensitive, QRegExp::WildcardUnix)); }},
        {"sort by amount", [&] { proxy.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::AscendingOrder); },
         [&] {
             baseline.setSortRole(273);
             baseline.sort(0, Qt::AscendingOrder);
         }},
    };
    for (const Step& s : steps) {
        t.restart();
        s.base();
        const int baseRows = walk(baseline);
        const double base = ms(t);
        t.restart();
        s.ours();
        const int rows = walk(proxy);
        const double ours = ms(t);
        const bool met = ours < 250 && ours <= 2 * base;
        std::printf("%-24s %8.1f ms, %6d rows; baseline %8.1f ms, %6d rows %s\n", s.name, ours, rows, base, baseRows,
                    met ? "" : "  MISSED");
        ok &= met;
    }

    // The count of every navigation row: groups and their categories (the
    // rows are found first; only the counts are timed).
    QList<QModelIndex> navigation;
    const std::function<void(const QModelIndex&)> collectRows = [&](const QModelIndex& parent) {
        for (int r = 0; r < proxy.rowCount(parent); ++r) {
            const QModelIndex i = proxy.index(r, 0, parent);
            if (i.data(257).toInt() != ItemData::CategoryEntry)
                continue;
            navigation << i;
            collectRows(i);
        }
    };
    collectRows(QModelIndex());
    const int rowsCounted = navigation.size();
    qint64 total = 0;
    t.restart();
    for (const QModelIndex& i : navigation)
        total += proxy.bookingCount(i);
    const double counts = ms(t);
    std::printf("bookingCount, %d rows:  %8.1f ms (target < 50), %lld bookings\n", rowsCounted, counts, total);
    ok &= counts < 50;
    // The booking list over the models, as the overview's pages build it.
    proxy.updateTextFilter(QString());
    proxy.setUsageFilter(2);
    proxy.setAccountFilter(QString());
    QCoreApplication::processEvents();
    BookingOverviewShared::instance()->setInitialModel(&model);
    BookingOverviewShared::instance()->setProxyModel(&proxy);
    const QModelIndex group = BookingOverviewShared::findCategoryId(&proxy, QModelIndex(), GROUP_ALLE_BUCHUNGEN);
    const QModelIndex first = proxy.index(0, 0);
    {
        QListView plain;
        plain.setModel(&proxy);
        plain.setRootIndex(first);
        plain.resize(900, 700);
        plain.show();
        QCoreApplication::processEvents();
        BookingOverviewListview list(&proxy);
        list.resize(900, 700);
        list.show();
        QCoreApplication::processEvents();
        list.onCategorySelected(first);
        QCoreApplication::processEvents();

        t.restart();
        double cpu = cpuMs();
        plain.setRootIndex(group);
        plain.repaint();
        QCoreApplication::processEvents();
        const double baseWall = ms(t);
        const double base = cpuMs() - cpu;
        int plainRows = 0;
        for (int r = 0; r < proxy.rowCount(group); ++r)
            if (plain.visualRect(proxy.index(r, 0, group)).intersects(plain.viewport()->rect()))
                ++plainRows;

        {
            const double c0 = cpuMs();
            const int found = proxy.bookingIndexes(group).size();
            const double c1 = cpuMs();
            const int counted = proxy.bookingCount(group);
            std::printf("  of it: bookingIndexes %.1f ms CPU (%d), bookingCount %.1f ms CPU (%d)\n", c1 - c0, found,
                        cpuMs() - c1, counted);
        }
        t.restart();
        cpu = cpuMs();
        list.onCategorySelected(group);
        list.repaint();
        QCoreApplication::processEvents();
        const double oursWall = ms(t);
        const double ours = cpuMs() - cpu;
        const int inView = list.recyclingList()->visiblePositions().size();
        const int parts = list.recyclingList()->widgetCount();
        const bool met = ours < 300 && ours <= 3 * base && inView > 0 && parts <= inView + 2;
        std::printf("choose \"Alle Buchungen\" %8.1f ms CPU (%.1f wall), %d bookings, %d in view, %d parts; "
                    "QListView %8.1f ms CPU (%.1f wall), %d rows in view%s\n",
                    ours, oursWall, list.adapter()->itemCount(), inView, parts, base, baseWall, plainRows,
                    met ? "" : "  MISSED");
        ok &= met;
    }
    std::printf("peak memory:             %8ld KiB\n", peakKiB());
    std::printf("%s\n", ok ? "all targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
}
