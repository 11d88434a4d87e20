// The booking overview's model and filter proxy on 100,000 generated
// bookings and receipts: the model build, a text filter, usage and account
// filters and a sort by amount, then the filters cleared and a text filter
// again under that sort, a sort by purpose and the filters cleared under it,
// each walked to every row, and the count of
// every navigation row. Times are CPU times of the thread, which a busy
// machine does not inflate. Beside ours, in the same run, two baselines: a
// plain QSortFilterProxyModel over our model filtering the purpose role with
// the same wildcard and sorting by the amount role, and a plain
// QSortFilterProxyModel over a flat list model of the same bookings (its
// build, the list model made from the same rows, is the build's baseline).
// Exits 1 when a target is missed: the build under 500 ms, each change
// under 100 ms and within twice the tree baseline, all counts under 50 ms.
// Then the booking list: choosing the group of all bookings until the
// first screen of parts is laid out, against a plain QListView over the
// same group in the same run (median of QUON_BENCH_RUNS rounds, at least
// five): under 300 ms, within twice the baseline, never more parts than
// the rows in view plus two, and the images it keeps the same as drawn
// from their files. Last the
// navigation tree over the proxy, as the main page shows it: filter and
// sort changes until the tree is painted, each under 100 ms, of which the
// navigation's own part (beyond the filter model's change and the counts
// of the rows shown) under 20 ms.
#include <platform/gui/bookingoverviewshared.h>
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewlistview.h>
#include <services/finance/overview/bookingoverviewmodel.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewnavigationmodel.h>
#include <services/finance/overview/bookingoverviewstyle.h>
#include <services/finance/overview/bookingoverviewtreeview.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QRandomGenerator>
#include <QRegExp>
#include <QSortFilterProxyModel>

#include <sched.h>

#include <algorithm>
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

// The bookings as a flat list: purpose (267) and amount (273), the roles the
// baselines filter and sort by.
class FlatModel : public QAbstractListModel
{
public:
    explicit FlatModel(const QList<ItemData>& rows)
    {
        m_purpose.reserve(rows.size());
        m_cents.reserve(rows.size());
        for (const ItemData& d : rows) {
            m_purpose << d.item.getPurpose().join(QString());
            m_cents << d.item.getAmount().cents();
        }
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_purpose.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == 267 || role == Qt::DisplayRole)
            return m_purpose.at(index.row());
        if (role == 273)
            return m_cents.at(index.row());
        return QVariant();
    }

private:
    QVector<QString> m_purpose;
    QVector<qint64> m_cents;
};

// The overview's filter model, counting the rows it judges.
class CountingFilterModel : public BookingOverviewFilterModel
{
public:
    mutable qint64 judged = 0;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        ++judged;
        return BookingOverviewFilterModel::filterAcceptsRow(sourceRow, sourceParent);
    }
};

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
    double cpu = cpuMs();
    BookingOverviewModel model(data, tree);
    const double build = cpuMs() - cpu;
    const double buildWall = ms(t);
    cpu = cpuMs();
    FlatModel flat(data);
    const double flatBuild = cpuMs() - cpu;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int allowed = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : -1;
    std::printf("%d bookings; CPU ms of this thread; %d CPUs allowed (taskset -c 0,1 for two)\n", n, allowed);
    std::printf("Baselines in the same run: \"tree\" a plain QSortFilterProxyModel (recursive filtering) over our\n"
                "model, filtering the purpose role with the same wildcard and sorting by the amount role; \"flat\"\n"
                "the same over a flat list model of the same bookings.\n\n");
    std::printf("%-28s %9s %7s | %9s %7s | %9s %7s\n", "", "ours", "rows", "tree", "rows", "flat", "rows");
    std::printf("%-28s %9.1f %7s | %9s %7s | %9.1f %7s  (target < 500; %.1f wall)\n", "model build", build, "",
                "", "", flatBuild, "", buildWall);
    ok &= build < 500;

    // Shown: the proxy over the model, every row of it visited once.
    cpu = cpuMs();
    CountingFilterModel proxy;
    proxy.setSourceModel(&model);
    const int shownRows = walk(proxy);
    const double shown = cpuMs() - cpu;
    cpu = cpuMs();
    QSortFilterProxyModel baseline;
    baseline.setSourceModel(&model);
    // Parents of matching rows stay, so the baseline walks a tree as ours does.
    baseline.setRecursiveFilteringEnabled(true);
    const int baseShownRows = walk(baseline);
    const double baseShown = cpuMs() - cpu;
    cpu = cpuMs();
    QSortFilterProxyModel flatProxy;
    flatProxy.setSourceModel(&flat);
    const int flatShownRows = walk(flatProxy);
    const double flatShown = cpuMs() - cpu;
    std::printf("%-28s %9.1f %7d | %9.1f %7d | %9.1f %7d\n", "proxy, first walk", shown, shownRows, baseShown,
                baseShownRows, flatShown, flatShownRows);
    std::printf("%-28s %9.1f %7s | %9.1f %7s | %9.1f %7s  (target < 500)\n", "shown (build + first walk)",
                build + shown, "", baseShown + build, "", flatBuild + flatShown, "");
    ok &= build + shown < 500;

    struct Step {
        const char* name;
        std::function<void()> ours;
        std::function<void()> base;
        std::function<void()> flat;
    };
    const auto wildcard = [] { return QRegExp(QStringLiteral("miete*"), Qt::CaseInsensitive, QRegExp::WildcardUnix); };
    const QList<Step> steps{
        {"text filter \"miete\"", [&] { proxy.updateTextFilter(QStringLiteral("miete")); },
         [&] {
             baseline.setFilterRole(267);
             baseline.setFilterRegExp(wildcard());
         },
         [&] {
             flatProxy.setFilterRole(267);
             flatProxy.setFilterRegExp(wildcard());
         }},
        {"text filter \"mieten\"", [&] { proxy.updateTextFilter(QStringLiteral("mieten")); },
         [&] { baseline.setFilterRegExp(QRegExp(QStringLiteral("mieten*"), Qt::CaseInsensitive, QRegExp::WildcardUnix)); },
         [&] { flatProxy.setFilterRegExp(QRegExp(QStringLiteral("mieten*"), Qt::CaseInsensitive, QRegExp::WildcardUnix)); }},
        {"text filter \"miete\" again", [&] { proxy.updateTextFilter(QStringLiteral("miete")); },
         [&] { baseline.setFilterRegExp(wildcard()); }, [&] { flatProxy.setFilterRegExp(wildcard()); }},
        {"usage filter 1", [&] { proxy.setUsageFilter(1); }, [&] { baseline.setFilterRegExp(wildcard()); },
         [&] { flatProxy.setFilterRegExp(wildcard()); }},
        {"account filter", [&] { proxy.setAccountFilter(QStringLiteral("DE02")); },
         [&] { baseline.setFilterRegExp(wildcard()); }, [&] { flatProxy.setFilterRegExp(wildcard()); }},
        {"sort by amount", [&] { proxy.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::AscendingOrder); },
         [&] {
             baseline.setSortRole(273);
             baseline.sort(0, Qt::AscendingOrder);
         },
         [&] {
             flatProxy.setSortRole(273);
             flatProxy.sort(0, Qt::AscendingOrder);
         }},
        {"filters off, sorted", [&] {
             proxy.setAccountFilter(QString());
             proxy.setUsageFilter(2);
             proxy.updateTextFilter(QString());
         },
         [&] { baseline.setFilterRegExp(QString()); }, [&] { flatProxy.setFilterRegExp(QString()); }},
        {"text filter \"miete\", sorted", [&] { proxy.updateTextFilter(QStringLiteral("miete")); },
         [&] { baseline.setFilterRegExp(wildcard()); }, [&] { flatProxy.setFilterRegExp(wildcard()); }},
        {"sort by purpose", [&] { proxy.updateSorting(BookingOverviewFilterModel::SortPurpose, Qt::AscendingOrder); },
         [&] { baseline.setSortRole(267); }, [&] { flatProxy.setSortRole(267); }},
        {"filters off, by purpose", [&] { proxy.updateTextFilter(QString()); },
         [&] { baseline.setFilterRegExp(QString()); }, [&] { flatProxy.setFilterRegExp(QString()); }},
    };
    // QUON_BENCH_NUR_UNSERE: the baselines are left out (for a profiler).
    const bool oursOnly = qEnvironmentVariableIsSet("QUON_BENCH_NUR_UNSERE");
    // QUON_BENCH_WIEDERHOLEN: the usage filter ten times more afterwards (for a profiler).
    const int again = qEnvironmentVariableIntValue("QUON_BENCH_WIEDERHOLEN");
    for (const Step& s : steps) {
        cpu = cpuMs();
        if (!oursOnly)
            s.base();
        const int baseRows = walk(baseline);
        const double base = cpuMs() - cpu;
        cpu = cpuMs();
        if (!oursOnly)
            s.flat();
        const int flatRows = walk(flatProxy);
        const double flatTime = cpuMs() - cpu;
        cpu = cpuMs();
        s.ours();
        const int rows = walk(proxy);
        const double ours = cpuMs() - cpu;
        const bool met = ours < 100 && ours <= 2 * base;
        std::printf("%-28s %9.1f %7d | %9.1f %7d | %9.1f %7d  (target < 100, <= 2x tree)%s\n", s.name, ours, rows,
                    base, baseRows, flatTime, flatRows, met ? "" : "  MISSED");
        ok &= met;
    }

    if (again > 0) {
        for (int k = 0; k < 10; ++k) {
            proxy.setUsageFilter(2);
            walk(proxy);
            cpu = cpuMs();
            proxy.setUsageFilter(1);
            walk(proxy);
            std::printf("  usage filter again: %.1f\n", cpuMs() - cpu);
        }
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

        // Rounds: each view shown another group first, then the group of
        // all bookings chosen until painted; the median of each side counts.
        const int rounds = std::max(5, qEnvironmentVariableIntValue("QUON_BENCH_RUNS"));
        QVector<double> plainTimes, oursTimes;
        double baseWall = 0, oursWall = 0;
        int plainRows = 0, inView = 0, parts = 0;
        for (int round = 0; round < rounds; ++round) {
            plain.setRootIndex(first);
            plain.repaint();
            list.onCategorySelected(first);
            list.repaint();
            QCoreApplication::processEvents();

            t.restart();
            cpu = cpuMs();
            plain.setRootIndex(group);
            plain.repaint();
            QCoreApplication::processEvents();
            baseWall = ms(t);
            plainTimes << cpuMs() - cpu;

            t.restart();
            cpu = cpuMs();
            list.onCategorySelected(group);
            list.repaint();
            QCoreApplication::processEvents();
            oursWall = ms(t);
            oursTimes << cpuMs() - cpu;
            inView = list.recyclingList()->visiblePositions().size();
            parts = list.recyclingList()->widgetCount();
        }
        plainRows = 0;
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
        const auto median = [](QVector<double> v) {
            std::sort(v.begin(), v.end());
            return v.at(v.size() / 2);
        };
        const double base = median(plainTimes);
        const double ours = median(oursTimes);
        // The images the rows show, kept, are the ones drawn from their files.
        bool sameImages = true;
        for (const QString& id : {QStringLiteral("1010000"), QStringLiteral("2030000"), QString(GROUP_ALLE_BUCHUNGEN)})
            for (int edge : {16, 24}) {
                const QImage kept = BookingOverviewStyle::categoryPixmap(id, edge).toImage();
                const QImage drawn = BookingOverviewShared::categoryIcon(
                                         id, edge == 24 ? BookingOverviewShared::PixmapLarge : BookingOverviewShared::PixmapSmall)
                                         .toImage();
                // An image with text in it (the group's letter) may come out of its
                // font's glyph cache a shade apart: up to 24 of 255 per channel counts as the same.
                int most = kept.size() == drawn.size() ? 0 : 255;
                for (int y = 0; most < 255 && y < kept.height(); ++y)
                    for (int x = 0; x < kept.width(); ++x) {
                        const QRgb k = kept.pixel(x, y), d = drawn.pixel(x, y);
                        most = std::max({most, std::abs(qRed(k) - qRed(d)), std::abs(qGreen(k) - qGreen(d)),
                                         std::abs(qBlue(k) - qBlue(d)), std::abs(qAlpha(k) - qAlpha(d))});
                    }
                if (most > 24) {
                    sameImages = false;
                    std::printf("  image of %s at %d differs by up to %d of 255 in a channel\n", qPrintable(id), edge, most);
                }
            }
        const bool met = ours < 300 && ours <= 2 * base && inView > 0 && parts <= inView + 2 && sameImages;
        std::printf("choose \"Alle Buchungen\" %8.1f ms CPU (%.1f wall), %d bookings, %d in view, %d parts; "
                    "QListView %8.1f ms CPU (%.1f wall), %d rows in view; %.2f x (target at most 2), median of %d; "
                    "images as drawn from their files: %s%s\n",
                    ours, oursWall, list.adapter()->itemCount(), inView, parts, base, baseWall, plainRows,
                    base > 0 ? ours / base : 0.0, rounds, sameImages ? "yes" : "NO", met ? "" : "  MISSED");
        ok &= met;
    }
    // The navigation over the proxy, as the main page shows it: a filter
    // change and a sort with its tree, until the tree is painted. The same
    // changes are made first without a navigation, each followed by the
    // counts of the rows the tree shows (the filter model's own work, which
    // the tree's badges ask for); what the navigation adds beyond that is
    // its own cost, which must not grow with the bookings.
    {
        struct Change {
            const char* name;
            std::function<void()> apply;
        };
        const QList<Change> changes{
            {"text filter \"miete\"", [&] { proxy.updateTextFilter(QStringLiteral("miete")); }},
            {"filter cleared", [&] { proxy.updateTextFilter(QString()); }},
            {"sort by amount", [&] { proxy.updateSorting(BookingOverviewFilterModel::SortAmount, Qt::DescendingOrder); }},
            {"usage filter 1", [&] { proxy.setUsageFilter(1); }},
            {"usage filter cleared", [&] { proxy.setUsageFilter(2); }},
        };
        const BookingOverviewFilterModel::Sort startSort = proxy.sortKey();
        // The rows the tree shows (groups, the open group's categories not hidden), by their ids.
        QStringList shownIds;
        {
            BookingOverviewNavigation probe(&proxy);
            probe.resize(300, 700);
            probe.show();
            QCoreApplication::processEvents();
            const QAbstractItemModel* rows = probe.rows();
            for (int r = 0; r < rows->rowCount(); ++r) {
                const QModelIndex top = rows->index(r, 0);
                if (probe.treeView()->isRowHidden(r, QModelIndex()))
                    continue;
                shownIds << top.data(258).toString();
                if (!probe.treeView()->isExpanded(top))
                    continue;
                for (int c = 0; c < rows->rowCount(top); ++c)
                    if (!probe.treeView()->isRowHidden(c, top))
                        shownIds << top.data(258).toString() + QLatin1Char('/') + rows->index(c, 0, top).data(258).toString();
            }
        }
        // Their groups and categories, looked up again after each change as the tree does.
        QList<const BookingOverviewItem*> shown;
        for (const QString& id : shownIds) {
            const QStringList parts = id.split(QLatin1Char('/'));
            QModelIndex i = BookingOverviewShared::findCategoryId(&proxy, QModelIndex(), parts.first());
            if (parts.size() > 1)
                i = BookingOverviewShared::findCategoryId(&proxy, i, parts.last());
            shown << proxy.entryAt(i);
        }
        QVector<double> alone;
        QVector<qint64> aloneJudged;
        for (const Change& c : changes) {
            proxy.judged = 0;
            cpu = cpuMs();
            c.apply();
            QCoreApplication::processEvents();
            qint64 n = 0;
            for (const BookingOverviewItem* entry : shown)
                n += proxy.bookingCount(proxy.indexOfEntry(entry));
            alone << cpuMs() - cpu;
            aloneJudged << proxy.judged;
            (void)n;
        }
        proxy.updateSorting(startSort, Qt::DescendingOrder);
        QCoreApplication::processEvents();

        BookingOverviewNavigation navigation(&proxy);
        navigation.resize(300, 700);
        navigation.show();
        QCoreApplication::processEvents();
        std::printf("navigation, %d rows shown: with the tree, the filter model's part (change and the shown rows' "
                    "counts), the navigation's own\n",
                    int(shownIds.size()));
        for (int k = 0; k < changes.size(); ++k) {
            proxy.judged = 0;
            cpu = cpuMs();
            changes.at(k).apply();
            QCoreApplication::processEvents();
            navigation.repaint();
            const double took = cpuMs() - cpu;
            const double own = took - alone.at(k);
            const bool met = took < 100 && own < 20;
            std::printf("  %-24s %8.1f ms CPU, %8.1f, own %6.1f (target < 100, own < 20); rows judged %lld, %lld%s\n",
                        changes.at(k).name, took, alone.at(k), own, proxy.judged, aloneJudged.at(k), met ? "" : "  MISSED");
            ok &= met;
        }
        // QUON_BENCH_NAVI_WIEDERHOLEN: the usage filter on and off that often more with the tree (for a profiler).
        for (int k = 0; k < qEnvironmentVariableIntValue("QUON_BENCH_NAVI_WIEDERHOLEN"); ++k) {
            changes.at(k % 2 ? 4 : 3).apply();
            QCoreApplication::processEvents();
            navigation.repaint();
        }
    }
    std::printf("peak memory:             %8ld KiB\n", peakKiB());
    std::printf("%s\n", ok ? "all targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
}
