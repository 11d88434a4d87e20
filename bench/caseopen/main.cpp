// Opening a case of many bookings. First the program's own road: the case
// of 100,000 bookings opened as a user opens it from the command line, in a
// fresh process of the program, until its window is idle (the event loop
// waits with the case shown), against the yardstick of a fresh process that
// reads the same file and does nothing else; process CPU time from the
// start, median of QUON_BENCH_RUNS rounds (at least five). Target: at most
// 1.5 times the read.
// Then, within one process, as far as the bookings matter: the case file
// read (the yardstick), then the info column's booking starter as the
// window refreshes it while the case opens (once while no form is shown
// yet, once for the form it opens onto, which holds none of the bookings)
// and the column painted. Cases of 5,000, 20,000 and 100,000 bookings, each
// saved once and opened in every round; CPU time of the thread. Targets: the
// open of 100,000 bookings at most twice the read alone; what the bookings
// add beyond the read, per booking, within 1.5 times across the sizes; the
// heap the open case holds at most three times what the case takes once
// read alone (its peak during the open, the file read's own included,
// printed beside it). The rows the starter makes for the whole case (no
// form shown) are checked against rows made one by one as its list made
// them before. Arguments: a number of bookings for that size alone;
// "schreiben <file> [bookings]" writes the case only (to open it in the
// program); "lesen <file>" and "programm <file>" are the fresh processes of
// the road.
#include <bench/idleprocess.h>
#include <mainapp/window/kxquonapplication.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/overview/bookingstarter.h>

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace KLT;

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double heapBytes()
{
    return double(mallinfo2().uordblks);
}

// Resident memory now, and its peak since resetPeak, in bytes (Linux).
double statusBytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() * 1024;
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

class Categories : public IProxyBanking
{
public:
    QVector<BookingTaxCategory> getCategories() override
    {
        return {{QString(), QStringLiteral("Ausgaben"),
                 {{QStringLiteral("2060000"), QStringLiteral("Kontoführung"), {}},
                  {QStringLiteral("2070512"), QStringLiteral("Haushaltsnahe Dienstleistungen"), {}}}}};
    }
};

const QString Form = QStringLiteral("Wk_[M]\\Wk0001_");

// A case of n bookings of one account, as an import stores them.
bool writeCase(int n, const QString& file)
{
    kx_deleteAllSteuerPtr();
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    Steuer* s = kx_neuesProjekt(ProjektIndex(0));
    // an income-tax case of the program's year, as the program opens it
    s->setModi(EST);
    s->setSteuerjahr(GlobalInst::instance().getSteuerjahr());
    static const char* people[] = {"Hausverwaltung Nord", "Stadtwerke", "Apotheke am Markt", "", "Arbeitgeber GmbH"};
    QList<BoxItem> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        BoxItem b(BoxItem::TypeBooking, QStringLiteral("csv-%1").arg(i, 20, 16, QLatin1Char('0')));
        b.setDate(QDate(2018, 1, 1).addDays(i % 365));
        b.setAmount(EuroType::fromCents(qint64(i % 20000) - 15000));
        b.setPerson(QString::fromLatin1(people[i % 5]));
        b.setPurpose({QStringLiteral("Rechnung %1").arg(i)});
        if (i % 3 == 0)
            b.setCategory(i % 2 ? QStringLiteral("2060000") : QStringLiteral("2070512"));
        items << b;
    }
    BookingAccount account;
    account.setID(QStringLiteral("DE44500105175407324931"));
    int first = 0, second = 0, third = 0;
    Sks0001_(s).setBookingsFromCSV(account, items, first, second, third);
    return second == n && KLT::global::kx_sichernDB(file, ProjektIndex(0)) == 0;
}

// The rows of the case's items as the starter's list made them before:
// each item made into the list, then given its id and tooltip.
QStringList rowsOneByOne(const QList<BoxItem>& items, const QHash<QString, QString>& names)
{
    QListWidget list;
    for (const BoxItem& item : items) {
        const QString kind = item.getType() == BoxItem::TypeReceipt ? QStringLiteral("Beleg ") : QString();
        QString name = item.getCategoryName();
        if (name.isEmpty())
            name = names.value(item.getCategory());
        auto* row = new QListWidgetItem(QStringLiteral("%1%2  %3  %4")
                                            .arg(kind, item.getDate().toString(QStringLiteral("dd.MM.yyyy")),
                                                 item.getAmount().getText(2, 12),
                                                 item.getPerson().isEmpty() ? name : item.getPerson()),
                                        &list);
        row->setData(Qt::UserRole, item.getID());
        row->setToolTip(name);
    }
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows << list.item(i)->text() + QLatin1Char('|') + list.item(i)->data(Qt::UserRole).toString()
                    + QLatin1Char('|') + list.item(i)->toolTip();
    return rows;
}

QStringList rowsOf(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text() + QLatin1Char('|') + list->item(i)->data(Qt::UserRole).toString()
                    + QLatin1Char('|') + list->item(i)->toolTip();
    return rows;
}

struct Figures {
    int bookings = 0;
    double read = 0, open = 0, added = 0;
    double caseHeap = 0, openHeap = 0, openPeak = 0;
    bool sameRows = false;
};

bool measure(int n, int rounds, const QString& file, Figures& f)
{
    if (!writeCase(n, file))
        return false;
    f.bookings = n;
    QVector<double> reads, opens, addeds;
    QString form;
    BookingStarter starter(QSharedPointer<IProxyBanking>(new Categories));
    starter.setDialogPathProvider([&form] { return form; });
    starter.resize(260, 300);
    starter.show();
    QCoreApplication::processEvents();
    for (int round = 0; round < rounds; ++round) {
        kx_deleteAllSteuerPtr();
        malloc_trim(0);
        double heap = heapBytes();
        double t = cpuMs();
        if (KLT::global::kx_ladenDB(file, ProjektIndex(1), CaseFile::AlsFall, nullptr, 0) != 0)
            return false;
        reads << cpuMs() - t;
        f.caseHeap = heapBytes() - heap;
        kx_deleteAllSteuerPtr();
        starter.slotCheckVisibility(); // the case gone: an empty list
        QCoreApplication::processEvents();
        malloc_trim(0);

        heap = heapBytes();
        resetPeak();
        const double resident = statusBytes("VmRSS:");
        t = cpuMs();
        if (KLT::global::kx_ladenDB(file, ProjektIndex(1), CaseFile::AlsFall, nullptr, 0) != 0)
            return false;
        const double read = cpuMs() - t;
        ProjektIndex::setActiveIndex(ProjektIndex(1));
        form.clear();
        starter.slotCheckVisibility();
        form = Form;
        starter.slotCheckVisibility();
        starter.repaint();
        QCoreApplication::processEvents();
        opens << cpuMs() - t;
        addeds << opens.last() - read;
        f.openHeap = heapBytes() - heap;
        f.openPeak = statusBytes("VmHWM:") - resident;
    }
    // The rows of the whole case, against those made one by one.
    form.clear();
    starter.slotCheckVisibility();
    QHash<QString, QString> names{{QStringLiteral("2060000"), QStringLiteral("Kontoführung")},
                                  {QStringLiteral("2070512"), QStringLiteral("Haushaltsnahe Dienstleistungen")}};
    f.sameRows = rowsOf(starter.list()) == rowsOneByOne(ZorvanePlugin::instance()->peekBoxItems(), names)
                 && starter.list()->count() == n;
    f.read = median(reads);
    f.open = median(opens);
    f.added = median(addeds);
    return true;
}

// The fresh process of the yardstick: the case file read, nothing else.
int readInFreshProcess(int argc, char** argv, const QString& file)
{
    QCoreApplication app(argc, argv);
    GlobalInst::instance().setSteuerjahr(2018);
    ZorvanePlugin::instance();
    if (KLT::global::kx_ladenDB(file, ProjektIndex(1), CaseFile::AlsFall, nullptr, 0) != 0)
        return 1;
    BenchIdle::answerAndExit(BenchIdle::processCpuMs());
}

// The fresh process of the road: the program itself, started with the case
// file, until its window shows the case and waits for the user.
int programInFreshProcess(const QString& file)
{
    BenchIdle::watchUntilIdle([] {
        auto* window = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        return window && window->isVisible() && !(window->startCenter() && window->startCenter()->isVisible())
               && !QApplication::activeModalWidget() && GetSteuerPtr(ProjektIndex::activeIndex());
    });
    QByteArray program("quon"), path = file.toLocal8Bit();
    char* arguments[] = {program.data(), path.data(), nullptr};
    int count = 2;
    return quonMain(count, arguments);
}

struct Road {
    double program = 0, read = 0;
};

// The road's rounds, each in fresh processes of its own.
bool measureRoad(const QString& file, int rounds, Road& road)
{
    QTemporaryDir home;
    const QProcessEnvironment environment = BenchIdle::freshHome(home.path());
    // One start first: the program's first start in a home sets up what
    // every later one finds.
    if (BenchIdle::childCpuMs({QStringLiteral("programm"), file}, environment) < 0)
        return false;
    QVector<double> programs, reads;
    for (int round = 0; round < rounds; ++round) {
        const double read = BenchIdle::childCpuMs({QStringLiteral("lesen"), file}, environment);
        const double program = BenchIdle::childCpuMs({QStringLiteral("programm"), file}, environment);
        if (read < 0 || program < 0)
            return false;
        reads << read;
        programs << program;
    }
    road.read = median(reads);
    road.program = median(programs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && qstrcmp(argv[1], "lesen") == 0)
        return readInFreshProcess(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && qstrcmp(argv[1], "programm") == 0)
        return programInFreshProcess(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    GlobalInst::instance().setSteuerjahr(2018);
    ZorvanePlugin::instance();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("buchungen.quon"));
    const int rounds = std::max(5, qEnvironmentVariableIntValue("QUON_BENCH_RUNS"));
    // "schreiben <file> [bookings]": only the case written, to open it in the program.
    if (argc > 2 && qstrcmp(argv[1], "schreiben") == 0)
        return writeCase(argc > 3 ? std::atoi(argv[3]) : 100000, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    QVector<int> sizes{5000, 20000, 100000};
    if (argc > 1)
        sizes = {std::atoi(argv[1])};
    bool ok = true;
    if (sizes.contains(100000)) {
        Road road;
        if (!writeCase(100000, file) || !measureRoad(file, rounds, road)) {
            std::printf("the program's road could not be measured\n");
            return 1;
        }
        const bool met = road.program <= 1.5 * road.read;
        std::printf("CPU ms of the process from its start, median of %d rounds\n", rounds);
        std::printf("opening 100,000 bookings in the program until idle: %.1f ms, reading the file in a fresh "
                    "process: %.1f ms, %.2f x (target at most 1.5)%s\n\n",
                    road.program, road.read, road.program / road.read, met ? "" : "  MISSED");
        ok &= met;
    }
    std::printf("CPU ms of the thread, median of %d rounds\n", rounds);
    std::printf("%10s %10s %10s %8s %14s %12s %12s %12s %7s %s\n", "bookings", "read", "open", "x read",
                "added/booking", "case heap", "open heap", "open peak", "x case", "rows as before");
    QVector<Figures> all;
    for (int n : sizes) {
        Figures f;
        if (!measure(n, rounds, file, f)) {
            std::printf("%d bookings: the case could not be written or read\n", n);
            return 1;
        }
        all << f;
        std::printf("%10d %10.1f %10.1f %8.2f %11.2f us %9.1f MB %9.1f MB %9.1f MB %7.2f %s\n", n, f.read, f.open,
                    f.open / f.read, f.added * 1000.0 / n, f.caseHeap / 1e6, f.openHeap / 1e6,
                    f.openPeak / 1e6, f.openHeap / f.caseHeap, f.sameRows ? "yes" : "NO");
        ok &= f.sameRows && f.openHeap <= 3 * f.caseHeap;
        if (n == 100000)
            ok &= f.open <= 2 * f.read;
    }
    double least = 1e300, most = 0;
    for (const Figures& f : all) {
        const double per = f.added / f.bookings;
        least = std::min(least, per);
        most = std::max(most, per);
    }
    if (all.size() > 1) {
        const bool linear = most <= 1.5 * std::max(least, 1e-9);
        std::printf("added per booking across the sizes: %.2f to %.2f us (%.2f x, target at most 1.5)%s\n",
                    least * 1000, most * 1000, most / std::max(least, 1e-9), linear ? "" : "  MISSED");
        ok &= linear;
    }
    std::printf("%s\n", ok ? "all targets met" : "TARGETS MISSED");
    BookingFactory::getInstance()->clear();
    return ok ? 0 : 1;
}
