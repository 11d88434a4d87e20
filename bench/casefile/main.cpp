// Saves and loads cases of growing size and prints time and peak memory of
// each, against the limits of the format in the same run: a durable write
// of the same bytes (QSaveFile with commit, as the case writer syncs) and a
// plain QXmlStreamReader token pass over the same file. The sizes: 5,000,
// 50,000 and 500,000 variables in one record (a list grown long), 50,000
// variables in records of 50, and a file of about 50 MB. The load ratio at
// each size shows whether loading grows with the data or faster. Each step
// runs several times; the best time counts. With arguments "variables
// [per record]" only that case runs.
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Peak resident memory since the last reset, in KiB (Linux).
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long g_before = 0;

void resetPeakAndNote()
{
    resetPeak();
    g_before = statusKiB("VmRSS:");
}

long peakKiB()
{
    return statusKiB("VmHWM:");
}

struct Figures {
    qint64 bytes = 0;
    qint64 save = -1, load = -1, durable = -1, tokens = -1;
    long savePeak = 0, loadPeak = 0;
};

// Fills a new case with `variables` variables, `perRecord` to a record
// (0: all in one record), saves and loads it Runs times.
bool measure(int variables, int perRecord, int runs, const QString& file, Figures& f)
{
    Steuer* s = kx_neuesProjekt(0);
    DatenBase* rec = nullptr;
    for (int i = 0; i < variables; ++i) {
        const int slot = perRecord > 0 ? i % perRecord : i;
        if (!rec || (perRecord > 0 && slot == 0))
            rec = s->GetDB(QStringLiteral("Ad_[M]\\Gef0050_[%1]").arg(perRecord > 0 ? i / perRecord : 0), true);
        switch (i % 4) {
        case 0: rec->addVar(QStringLiteral("betrag%1").arg(slot))->setValue(EuroType::fromCents(i * 37)); break;
        case 1: rec->addVar(QStringLiteral("text%1").arg(slot))->setValue(QStringLiteral("Eintrag %1 äöü").arg(i)); break;
        case 2: rec->addVar(QStringLiteral("zahl%1").arg(slot))->setValue(DatenTyp(i)); break;
        default: rec->addVar(QStringLiteral("datum%1").arg(slot))->setValue(zDate(QDate(2024, 1, 1).addDays(i % 366))); break;
        }
    }

    QElapsedTimer t;
    auto best = [](qint64& slot, qint64 us) { slot = slot < 0 ? us : qMin(slot, us); };
    for (int run = 0; run < runs; ++run) {
        resetPeakAndNote();
        t.start();
        const DB_ERROR w = KLT::global::kx_sichernDB(file, 0);
        best(f.save, t.nsecsElapsed() / 1000);
        f.savePeak = peakKiB() - g_before;
        if (w != 0) {
            std::fprintf(stderr, "Speichern fehlgeschlagen: %d\n", w);
            return false;
        }
    }
    QFile saved(file);
    if (!saved.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = saved.readAll();
    saved.close();
    f.bytes = bytes.size();

    for (int run = 0; run < runs; ++run) {
        resetPeakAndNote();
        t.restart();
        const DB_ERROR r = KLT::global::kx_ladenDB(file, 1, CaseFile::AlsFall, nullptr, 0);
        best(f.load, t.nsecsElapsed() / 1000);
        f.loadPeak = peakKiB() - g_before;
        if (r != 0) {
            std::fprintf(stderr, "Laden fehlgeschlagen: %d\n", r);
            return false;
        }
    }
    if (Steuer* loaded = GetSteuerPtr(1)) {
        const DatenBase* back = loaded->GetDB(QStringLiteral("Ad_[M]\\Gef0050_[0]"));
        const int expect = perRecord > 0 ? qMin(perRecord, variables) : variables;
        if (!back || back->varCount() != expect) {
            std::fprintf(stderr, "Geladener Fall unvollständig\n");
            return false;
        }
    }

    // The same bytes written durably.
    const QString rawFile = file + QStringLiteral(".raw");
    for (int run = 0; run < runs; ++run) {
        t.restart();
        QSaveFile out(rawFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return false;
        best(f.durable, t.nsecsElapsed() / 1000);
    }
    // Every token of the same file, read and dropped.
    for (int run = 0; run < runs; ++run) {
        t.restart();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&in);
        qint64 n = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++n;
        }
        if (xml.hasError() || n < variables)
            return false;
        best(f.tokens, t.nsecsElapsed() / 1000);
    }
    QFile::remove(rawFile);
    return true;
}

void print(int variables, int perRecord, int runs, const Figures& f)
{
    std::printf("\n%d Variablen, %s, Dateigröße %.1f MB, beste von %d Läufen\n", variables,
                perRecord > 0 ? qPrintable(QStringLiteral("%1 je Satz").arg(perRecord)) : "alle in einem Satz",
                f.bytes / 1e6, runs);
    std::printf("  %-34s %9.2f ms   Spitze +%ld KiB\n", "Fall speichern", f.save / 1000.0, f.savePeak);
    std::printf("  %-34s %9.2f ms\n", "gleiche Bytes dauerhaft schreiben", f.durable / 1000.0);
    std::printf("  %-34s %9.2f ms   Spitze +%ld KiB\n", "Fall laden", f.load / 1000.0, f.loadPeak);
    std::printf("  %-34s %9.2f ms\n", "XML-Token der Datei lesen", f.tokens / 1000.0);
    std::printf("  Speichern: %.1f-fach des dauerhaften Schreibens (Ziel unter 3)\n",
                double(f.save) / qMax<qint64>(1, f.durable));
    std::printf("  Laden: %.1f-fach des Token-Durchlaufs (Ziel unter 5)\n", double(f.load) / qMax<qint64>(1, f.tokens));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    GlobalInst::instance().setSteuerjahr(2024);
    const QString file = dir.filePath(QStringLiteral("bench.quon"));
    // QUON_BENCH_RUNS: how often each step runs (for a profiler: many).
    const int envRuns = qEnvironmentVariableIntValue("QUON_BENCH_RUNS");

    struct Case {
        int variables;
        int perRecord;
    };
    QVector<Case> cases;
    if (argc > 1)
        cases << Case{std::atoi(argv[1]), argc > 2 ? std::atoi(argv[2]) : 50};
    else
        cases << Case{5000, 0} << Case{50000, 0} << Case{500000, 0} << Case{50000, 50} << Case{1300000, 50};

    QVector<double> ratios;
    QStringList labels;
    for (const Case& c : cases) {
        const int runs = envRuns > 0 ? envRuns : (c.variables > 100000 ? 3 : 5);
        Figures f;
        if (!measure(c.variables, c.perRecord, runs, file, f))
            return 1;
        print(c.variables, c.perRecord, runs, f);
        ratios << double(f.load) / qMax<qint64>(1, f.tokens);
        labels << QStringLiteral("%1 MB").arg(f.bytes / 1e6, 0, 'f', 1);
    }
    std::printf("\nLaden je Token-Durchlauf nach Größe:");
    for (int i = 0; i < ratios.size(); ++i)
        std::printf("  %s: %.1f", qPrintable(labels.at(i)), ratios.at(i));
    std::printf("\n");
    return 0;
}
