// Saves and loads a case of 50,000 variables and prints time and peak
// memory of each, beside writing and reading the same number of bytes raw.
#include <platform/core/casefile.h>
#include <platform/core/globalinst.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

// Peak resident memory of the step, and how far it rose above the memory
// in use before the step.
void report(const char* what, qint64 ms, long peak)
{
    std::printf("%-22s %8lld ms   Spitze %8ld KiB   (+%ld KiB)\n", what, static_cast<long long>(ms), peak,
                peak - g_before);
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
    QElapsedTimer t;
    resetPeakAndNote();
    t.start();
    const DB_ERROR w = KLT::global::kx_sichernDB(file, 0);
    report("Fall speichern", t.elapsed(), peakKiB());
    if (w != 0) {
        std::fprintf(stderr, "Speichern fehlgeschlagen: %d\n", w);
        return 1;
    }
    const qint64 bytes = QFileInfo(file).size();

    resetPeakAndNote();
    t.restart();
    const DB_ERROR r = KLT::global::kx_ladenDB(file, 1, CaseFile::AlsFall, nullptr, 0);
    report("Fall laden", t.elapsed(), peakKiB());
    if (r != 0) {
        std::fprintf(stderr, "Laden fehlgeschlagen: %d\n", r);
        return 1;
    }

    // The same number of bytes, written (and synced, as the case writer
    // does) and read back without any format.
    const QByteArray raw(int(bytes), 'x');
    const QString rawFile = dir.filePath(QStringLiteral("raw.bin"));
    resetPeakAndNote();
    t.restart();
    {
        QFile f(rawFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (qint64 off = 0; off < bytes; off += 64 * 1024)
            f.write(raw.constData() + off, qMin<qint64>(64 * 1024, bytes - off));
        f.flush();
        ::fsync(f.handle());
    }
    report("Rohdaten schreiben", t.elapsed(), peakKiB());
    resetPeakAndNote();
    t.restart();
    {
        QFile f(rawFile);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray back = f.readAll();
        if (back.size() != bytes)
            return 1;
    }
    report("Rohdaten lesen", t.elapsed(), peakKiB());
    std::printf("%d Variablen, Dateigröße %lld Bytes\n", variables, static_cast<long long>(bytes));
    return 0;
}
