// Saves and loads cases of growing size and prints time and peak memory of
// each, against the limits of the format in the same run: a durable write
// of the same bytes with their SHA-256 (QSaveFile with commit, as the case
// writer syncs, and the checksum the format carries, by OpenSSL's SHA-256 as
// the writer makes it) and a plain
// QXmlStreamReader token pass over the same file. The sizes: 5,000, 50,000
// and 500,000 variables in one record (a list grown long), 50,000
// variables in records of 50, and a file of about 50 MB. The load ratio at
// each size shows whether loading grows with the data or faster. Times are
// CPU times of the thread, the median of the runs (at least five). Each
// case loaded back must hold every value saved. Exits 1 when a save of
// 50,000 variables takes more than twice its yardstick. With arguments
// "variables [per record]" only that case runs.
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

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

// CPU time of this thread in microseconds.
qint64 cpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

qint64 median(QVector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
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

    QVector<qint64> saves, loads, durables, tokens;
    qint64 start = 0;
    for (int run = 0; run < runs; ++run) {
        resetPeakAndNote();
        start = cpuUs();
        const DB_ERROR w = KLT::global::kx_sichernDB(file, 0);
        saves << cpuUs() - start;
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
        start = cpuUs();
        const DB_ERROR r = KLT::global::kx_ladenDB(file, 1, CaseFile::AlsFall, nullptr, 0);
        loads << cpuUs() - start;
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
        // Every value as it was saved.
        for (int r = 0; r * qMax(1, perRecord) < variables && (perRecord > 0 || r == 0); ++r) {
            const QString path = QStringLiteral("Ad_[M]\\Gef0050_[%1]").arg(r);
            const DatenBase* was = s->GetDB(path);
            const DatenBase* is = loaded->GetDB(path);
            if (!was || !is || was->varCount() != is->varCount()) {
                std::fprintf(stderr, "Geladener Satz %d unvollständig\n", r);
                return false;
            }
            for (const Variable* v : was->variables()) {
                const Variable* w = is->getVar(v->getName());
                if (!w || !(w->value() == v->value())) {
                    std::fprintf(stderr, "Wert %s anders geladen\n", qPrintable(v->getName()));
                    return false;
                }
            }
        }
    }

    // The same bytes written durably, with their SHA-256.
    const QString rawFile = file + QStringLiteral(".raw");
    for (int run = 0; run < runs; ++run) {
        start = cpuUs();
        QSaveFile out(rawFile);
        // The same hash function as the writer's: Qt's own SHA-256 takes
        // about twice as long and would make the yardstick look slower.
        unsigned char sum[EVP_MAX_MD_SIZE];
        unsigned int sumLength = 0;
        const bool hashed = EVP_Digest(bytes.constData(), size_t(bytes.size()), sum, &sumLength, EVP_sha256(), nullptr) == 1;
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit() || !hashed)
            return false;
        durables << cpuUs() - start;
    }
    // Every token of the same file, read and dropped.
    for (int run = 0; run < runs; ++run) {
        start = cpuUs();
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
        tokens << cpuUs() - start;
    }
    QFile::remove(rawFile);
    f.save = median(saves);
    f.load = median(loads);
    f.durable = median(durables);
    f.tokens = median(tokens);
    return true;
}

void print(int variables, int perRecord, int runs, const Figures& f)
{
    std::printf("\n%d Variablen, %s, Dateigröße %.1f MB, CPU-Zeit, Median von %d Läufen\n", variables,
                perRecord > 0 ? qPrintable(QStringLiteral("%1 je Satz").arg(perRecord)) : "alle in einem Satz",
                f.bytes / 1e6, runs);
    std::printf("  %-34s %9.2f ms   Spitze +%ld KiB\n", "Fall speichern", f.save / 1000.0, f.savePeak);
    std::printf("  %-34s %9.2f ms\n", "gleiche Bytes + SHA-256 dauerhaft", f.durable / 1000.0);
    std::printf("  %-34s %9.2f ms   Spitze +%ld KiB\n", "Fall laden", f.load / 1000.0, f.loadPeak);
    std::printf("  %-34s %9.2f ms\n", "XML-Token der Datei lesen", f.tokens / 1000.0);
    std::printf("  Speichern: %.2f-fach des dauerhaften Schreibens mit Prüfsumme%s\n",
                double(f.save) / qMax<qint64>(1, f.durable), variables == 50000 ? " (Ziel höchstens 2)" : "");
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
    bool met = true;
    for (const Case& c : cases) {
        const int runs = std::max(5, envRuns > 0 ? envRuns : (c.variables > 100000 ? 5 : 7));
        Figures f;
        if (!measure(c.variables, c.perRecord, runs, file, f))
            return 1;
        print(c.variables, c.perRecord, runs, f);
        if (c.variables == 50000)
            met = met && f.save <= 2 * f.durable;
        ratios << double(f.load) / qMax<qint64>(1, f.tokens);
        labels << QStringLiteral("%1 MB").arg(f.bytes / 1e6, 0, 'f', 1);
    }
    std::printf("\nLaden je Token-Durchlauf nach Größe:");
    for (int i = 0; i < ratios.size(); ++i)
        std::printf("  %s: %.1f", qPrintable(labels.at(i)), ratios.at(i));
    std::printf("\n%s\n", met ? "Ziele erreicht" : "ZIELE VERFEHLT");
    return met ? 0 : 1;
}
