// The computation's result pages of a case with bank bookings, as a click on
// "Berechnung im Detail" shows them: the computation run (an input changed
// before each round, so it runs anew), the form viewer's page of the sheet
// and the result text with the list "Nicht berücksichtigt" set into the
// page's text view, the info column's booking count as the viewer asks
// for it. Cases of 1,000, 20,000 and 200,000 bookings of one
// account (a third of them categorised) beside the same case without
// bookings, the yardstick. CPU time of the thread, median of
// QUON_BENCH_RUNS rounds (at least five). Target: every size under a
// second. Checked in each round: the list on the page holds the one entry
// typed that the computation leaves aside and no booking, as without them.
// Arguments: numbers of bookings for those sizes alone.
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/taxcomputation.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/imports/sks0001.h>
#include <platform/services/appcontext.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

void setze(Steuer* fall, const QString& record, const QString& field, const DatenTyp& value)
{
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// The active case anew: a wage, the saver's lump sum typed in (which the
// computation sets itself) and n bookings, as an import stores them.
void makeCase(int n)
{
    Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
    s->setModi(0x1);
    s->setSteuerjahr(2018);
    setze(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    setze(s, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), EuroType::fromCents(4235000));
    setze(s, QStringLiteral("Kap_[M]\\Kap0001_"), QStringLiteral("SparerPauschbetrag"), EuroType::fromCents(5000));
    static const char* people[] = {"Hausverwaltung Nord", "Stadtwerke", "Apotheke am Markt", "", "Arbeitgeber GmbH"};
    QList<KLT::BoxItem> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        KLT::BoxItem b(KLT::BoxItem::TypeBooking, QStringLiteral("csv-%1").arg(i, 20, 16, QLatin1Char('0')));
        b.setDate(QDate(2018, 1, 1).addDays(i % 365));
        b.setAmount(EuroType::fromCents(qint64(i % 20000) - 15000));
        b.setPerson(QString::fromLatin1(people[i % 5]));
        b.setPurpose({QStringLiteral("Rechnung %1").arg(i)});
        if (i % 3 == 0)
            b.setCategory(i % 2 ? QStringLiteral("2060000") : QStringLiteral("2070512"));
        items << b;
    }
    KLT::BookingAccount account;
    account.setID(QStringLiteral("DE44500105175407324931"));
    int first = 0, second = 0, third = 0;
    Sks0001_(s).setBookingsFromCSV(account, items, first, second, third);
    if (second != n) {
        std::fprintf(stderr, "nur %d von %d Buchungen gespeichert\n", second, n);
        std::exit(1);
    }
}

// The list "Nicht berücksichtigt" as the page shows it.
QString leftAside(FormularApp* app)
{
    auto* text = app ? app->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
    const QString shown = text ? text->toPlainText() : QString();
    const int at = shown.lastIndexOf(QStringLiteral("Nicht berücksichtigt"));
    return at < 0 ? QStringLiteral("<keine Liste>") : shown.mid(at);
}

struct Figure {
    double ms = 0;
    QString list;
};

// One click on "Berechnung im Detail" after an input changed, timed.
Figure click(kxQvkMainWindow& window, int round)
{
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    setze(s, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"),
          EuroType::fromCents(4235000 + round));
    QuonTaxCalc::markBerechnungNoetig();
    const double start = cpuMs();
    kxCommandEvt event(&window, viewcmd::ComputationDetail);
    window.viewController()->command(&event);
    auto* app = qobject_cast<FormularApp*>(window.viewController()->getViewer(kxViewer::Formular));
    // What the program's viewer does when its pages are shown: the result
    // text, and the info column's count of the bookings not assigned yet.
    QuonTaxCalc::updateErgebnistext(app);
    window.updateNumberOfUnassigendBookings();
    Figure f;
    f.ms = cpuMs() - start;
    f.list = leftAside(app);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    kxOptionsGlobal::setStorePath(dir.filePath(QStringLiteral("options.ini")));
    KltServices::AppContext::instance().setTestMode(true);
    GlobalInst::instance().setSteuerjahr(2018);
    KLT::Project::setAvailibleModi(0xFFFFFFFF);
    KLT::Project::setCurrentModi(0x1);
    QuonTaxCalc::registerSteuerberechnung();
    kxQvkMainWindow window(nullptr, Qt::WindowFlags());
    const int runs = std::max(5, qEnvironmentVariableIntValue("QUON_BENCH_RUNS"));
    QList<int> sizes{0, 1000, 20000, 200000};
    if (argc > 1) {
        sizes = {0};
        for (int i = 1; i < argc; ++i)
            sizes << std::atoi(argv[i]);
    }
    QString expected;
    double yardstick = 0;
    bool ok = true;
    for (int n : sizes) {
        makeCase(n);
        QVector<double> times;
        for (int r = 0; r < runs; ++r) {
            const Figure f = click(window, r);
            times << f.ms;
            if (n == 0 && r == 0)
                expected = f.list;
            if (f.list != expected || f.list.contains(QLatin1String("Buchung")) || !f.list.contains(QLatin1String("Sparer"))) {
                std::fprintf(stderr, "%d Buchungen: die Liste weicht ab:\n%s\n", n, qPrintable(f.list));
                ok = false;
            }
        }
        const double m = median(times);
        if (n == 0)
            yardstick = m;
        std::printf("%7d Buchungen: %8.1f ms CPU (Median von %d), %.2f x der Fall ohne Buchungen%s\n", n, m, runs,
                    yardstick > 0 ? m / yardstick : 1.0, m < 1000 ? "" : "  ÜBER EINER SEKUNDE");
    }
    kx_deleteAllSteuerPtr();
    return ok ? 0 : 1;
}
