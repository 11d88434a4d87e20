// Saves and loads a case of 50,000 variables and prints time and peak
// memory of each, against the limits of the format in the same run: a
// durable write of the same bytes (QSaveFile with commit, as the case writer
// syncs) and a plain QXmlStreamReader token pass over the same file. Each
// step runs several times; the best time counts.
#include <platform/core/casefile.h>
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


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int variables = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    GlobalInst::instance().setSteuerjahr(2024);

    Steuer* s = kx_neuesProjekt(0);
    const int perRecord = 50;
    for (int i = 0; i < variables; ++i) {
        DatenBase* rec = s->GetDB(QStringLiteral("Ad_[M]\\Gef0050_[%1]").arg(i / perRecord), true);
        switch (i % 4) {
        case 0: rec->addVar(QStringLiteral("betrag%1").arg(i % perRecord))->setValue(EuroType::fromCents(i * 37)); break;
        case 1: rec->addVar(QStringLiteral("text%1").arg(i % perRecord))->setValue(QStringLiteral("Eintrag %1 äöü").arg(i)); break;
        case 2: rec->addVar(QStringLiteral("zahl%1").arg(i % perRecord))->setValue(DatenTyp(i)); break;
        default: rec->addVar(QStringLiteral("datum%1").arg(i % perRecord))->setValue(zDate(QDate(2024, 1, 1).addDays(i % 366))); break;
        }
    }

    const QString file = dir.filePath(QStringLiteral("bench.quon"));
    // QUON_BENCH_RUNS: how often each step runs (for a profiler: many).
    const int Runs = qMax(1, qEnvironmentVariableIntValue("QUON_BENCH_RUNS") ? qEnvironmentVariableIntValue("QUON_BENCH_RUNS") : 5);
    QElapsedTimer t;
    qint64 save = -1, load = -1, durable = -1, tokens = -1;
    long savePeak = 0, loadPeak = 0;
    auto best = [](qint64& slot, qint64 ms) { slot = slot < 0 ? ms : qMin(slot, ms); };

    for (int run = 0; run < Runs; ++run) {
        resetPeakAndNote();
        t.start();
        const DB_ERROR w = KLT::global::kx_sichernDB(file, 0);
        best(save, t.nsecsElapsed() / 1000);
        savePeak = peakKiB() - g_before;
        if (w != 0) {
            std::fprintf(stderr, "Speichern fehlgeschlagen: %d\n", w);
            return 1;
        }
    }
    QFile saved(file);
    if (!saved.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = saved.readAll();
    saved.close();

    for (int run = 0; run < Runs; ++run) {
        resetPeakAndNote();
        t.restart();
        const DB_ERROR r = KLT::global::kx_ladenDB(file, 1, CaseFile::AlsFall, nullptr, 0);
        best(load, t.nsecsElapsed() / 1000);
        loadPeak = peakKiB() - g_before;
        if (r != 0) {
            std::fprintf(stderr, "Laden fehlgeschlagen: %d\n", r);
            return 1;
        }
    }

    // The same bytes written durably.
    const QString rawFile = dir.filePath(QStringLiteral("raw.quon"));
    for (int run = 0; run < Runs; ++run) {
        t.restart();
        QSaveFile f(rawFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return 1;
        best(durable, t.nsecsElapsed() / 1000);
    }
    // Every token of the same file, read and dropped.
    for (int run = 0; run < Runs; ++run) {
        t.restart();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        QXmlStreamReader xml(&f);
        qint64 n = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++n;
        }
        if (xml.hasError() || n < variables)
            return 1;
        best(tokens, t.nsecsElapsed() / 1000);
    }

    std::printf("%d Variablen, Dateigröße %lld Bytes, beste von %d Läufen\n", variables,
                static_cast<long long>(bytes.size()), Runs);
    std::printf("%-34s %9.2f ms   Spitze +%ld KiB\n", "Fall speichern", save / 1000.0, savePeak);
    std::printf("%-34s %9.2f ms\n", "gleiche Bytes dauerhaft schreiben", durable / 1000.0);
    std::printf("%-34s %9.2f ms   Spitze +%ld KiB\n", "Fall laden", load / 1000.0, loadPeak);
    std::printf("%-34s %9.2f ms\n", "XML-Token der Datei lesen", tokens / 1000.0);
    std::printf("Speichern: %.1f-fach des dauerhaften Schreibens (Ziel unter 3)\n", double(save) / qMax<qint64>(1, durable));
    std::printf("Laden: %.1f-fach des Token-Durchlaufs (Ziel unter 5)\n", double(load) / qMax<qint64>(1, tokens));
    return 0;
}
