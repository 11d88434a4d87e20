// The batch takeover of 200 generated cases of last year against a plain
// loop that loads and saves the same files in the same run. The batch does
// more per file (header, mode rule, conversion, progress), but must reach at
// least 80 % of the loop's files per second. Best of several runs; exit
// code 1 below that.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/appcontext.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// A case of last year with `variables` values in records of 25.
QString writeCase(const QString& path, int n, int variables)
{
    // Slot 9 holds the case only while it is being built: it is filled, saved from there and
    // released again before the function returns.
    Steuer* s = kx_neuesProjekt(9);
    s->setModi(EST);
    s->setSteuerjahr(2018);
    s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
        ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
        ->setValue(DatenTyp(QStringLiteral("Fall %1").arg(n)));
    // With i = 60 and n = 5 this writes wert10 in record 2 with the value 185. Adding n makes the
    // values differ from case to case.
    for (int i = 0; i < variables; ++i) {
        DatenBase* rec = s->GetDB(QStringLiteral("Ad_[M]\\Gef0050_[%1]").arg(i / 25), true);
        rec->addVar(QStringLiteral("wert%1").arg(i % 25))->setValue(DatenTyp(i * 3 + n));
    }
    // The result is kept rather than returned at once, so that the slot is released after a failed
    // save too. The caller recognises the failure by the empty path.
    const DB_ERROR r = KLT::global::kx_sichernDB(path, 9);
    DeleteSteuerPtr(true, 9);
    return r == 0 ? path : QString();
}

// The plain loop: each file loaded into a free slot, saved under the new
// name, the slot released.
int plainLoop(const QStringList& files, const QString& target)
{
    int stored = 0;
    for (const QString& file : files) {
        // The slot is asked for anew for each file, after the previous round has given its own
        // back.
        const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
        DateiFabrik::VarkelProjectInfoInfoCollection collection;
        // A file counts only if both steps succeed; after a failed load the save is not tried.
        if (CaseFile::isSuccess(KLT::global::kx_ladenDB(file, slot, CaseFile::AlsVorjahr, &collection, 82))
            && KLT::global::kx_sichernDB(QDir(target).filePath(QFileInfo(file).fileName()), slot) == 0)
            ++stored;
        DeleteSteuerPtr(true, slot);
    }
    return stored;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, because Qt picks its platform plugin
    // there. With offscreen, no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Text that is not a number becomes 0 here. The header check below opens Fall 0.quon, so count
    // has to be at least 1.
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const int variables = argc > 2 ? std::atoi(argv[2]) : 1000;
    QTemporaryDir dir;
    // The options file lies in the temporary folder and disappears with it.
    kxOptionsGlobal::setStorePath(dir.filePath(QStringLiteral("options.ini")));
    KltServices::AppContext::instance().setTestMode(true);
    // One year after the 2018 that writeCase puts into the cases, which makes them cases of last
    // year for the takeover.
    GlobalInst::instance().setSteuerjahr(2019);
    KLT::Project::setAvailibleModi(EST);
    KLT::Project::setCurrentModi(EST);
    kxQvkMainWindow window(nullptr, Qt::WindowFlags());
    kxCommonApplication::setMainWidget(&window);
    kx_neuesProjekt(ProjektIndex::activeIndex());

    QDir().mkpath(dir.filePath(QStringLiteral("2018")));
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString f = writeCase(dir.filePath(QStringLiteral("2018/Fall %1.quon").arg(i)), i, variables);
        if (f.isEmpty()) {
            std::fprintf(stderr, "Fall %d nicht geschrieben\n", i);
            return 1;
        }
        files << f;
    }

    const int runs = 3;
    // -1 means no run yet; 0 would not do, as a run can measure 0 ms.
    qint64 bestPlain = -1;
    qint64 bestBatch = -1;
    for (int r = 0; r < runs; ++r) {
        // Each run and each side gets its own empty folder, so no save meets a file left by
        // another.
        const QString plainTarget = dir.filePath(QStringLiteral("plain%1").arg(r));
        const QString batchTarget = dir.filePath(QStringLiteral("batch%1").arg(r));
        QDir().mkpath(plainTarget);
        QDir().mkpath(batchTarget);
        QElapsedTimer t;
        t.start();
        const int plainStored = plainLoop(files, plainTarget);
        const qint64 plain = t.elapsed();
        t.restart();
        const kxQvkMainWindow::BatchResult result = window.runBatchTakeover(files, batchTarget, 1);
        const qint64 batch = t.elapsed();
        // Skipped files would make a side look faster than it is, so an incomplete run ends the
        // benchmark instead of entering the figures.
        if (plainStored != count || result.stored != count) {
            std::fprintf(stderr, "nicht alle Fälle übernommen: Schleife %d, Stapel %d von %d\n", plainStored,
                         result.stored, count);
            return 1;
        }
        // Matching counts don't show that the year was changed, so the first stored file's header
        // is read back, outside the timed part.
        const DateiFabrik::VarkelProjectInfo header(QDir(batchTarget).filePath(QStringLiteral("Fall 0.quon")), false);
        if (header.header().steuerjahr != 2019) {
            std::fprintf(stderr, "Stapeldatei nicht vom Jahr 2019\n");
            return 1;
        }
        QDir(plainTarget).removeRecursively();
        QDir(batchTarget).removeRecursively();
        // The two minima are taken separately and may come from different runs.
        bestPlain = bestPlain < 0 ? plain : qMin(bestPlain, plain);
        bestBatch = bestBatch < 0 ? batch : qMin(bestBatch, batch);
    }
    // 200 files in 800 ms give 250 files/s. A best time of 0 ms gives the rate 0 instead of a
    // division by zero; for the loop this makes the share 0 and the benchmark fails.
    const double plainRate = bestPlain > 0 ? 1000.0 * count / double(bestPlain) : 0.0;
    const double batchRate = bestBatch > 0 ? 1000.0 * count / double(bestBatch) : 0.0;
    const double share = plainRate > 0 ? batchRate / plainRate : 0.0;
    std::printf("%d cases of %d variables: load+save loop %lld ms (%.1f files/s), batch takeover %lld ms (%.1f files/s), "
                "%.0f %% of the loop\n",
                count, variables, static_cast<long long>(bestPlain), plainRate, static_cast<long long>(bestBatch),
                batchRate, share * 100.0);
    // The window is a local of main, so the application's pointer to it is cleared before it is
    // destroyed.
    kxCommonApplication::setMainWidget(nullptr);
    // A loop at 250 files/s and a batch at 200 give exactly 0.8, which still passes.
    if (share < 0.8) {
        std::fprintf(stderr, "Stapeldatenübernahme unter 80 %% der Schleife\n");
        return 1;
    }
    return 0;
}
