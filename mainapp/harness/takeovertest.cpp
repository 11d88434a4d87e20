/*
 * Loads each listed case through the window's callbacks, lists its saved variables and either
 * stores them as the reference or compares them with it. The sequence lies in run: set the mode,
 * clear the active case, open the file, list it, then write or compare. The member function of the
 * main window only wraps its own methods as these callbacks. Results go to the log and to files in
 * two folders beside the case.
 */
#include <mainapp/harness/takeovertest.h>

#include <mainapp/harness/testharness.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/varkelparameter.h>
#include <platform/elster/vastlisting.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QDir>
#include <QFileInfo>

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

Steuer* activeCase()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

QString sideFile(const QString& casePath, const QString& folder)
{
    const QFileInfo info(casePath);
    // A relative case path stays relative here; run passes absolute ones.
    return native(info.path() + QLatin1Char('/') + folder + QLatin1Char('/') + info.fileName() + QStringLiteral(".txt"));
}

} // namespace

namespace QuonDueIntelligence {

QStringList listing(const Steuer* steuer)
{
    return kx_listCaseData(steuer, kltVaStStatus::Gesichert, QStringLiteral("Root"));
}

QString referenceFile(const QString& casePath)
{
    return sideFile(casePath, QStringLiteral("Referenz"));
}

QString generatedFile(const QString& casePath)
{
    return sideFile(casePath, KLT_DevDirectories::getTestGenerationSubDir());
}

void run(const Window& window, const QStringList& files, const VarkelParameter& params)
{
    window.switchModeTo(EST);
    KLT::global::kx_setTestFlags(0);
    // A prefix match, so a longer sub-mode that starts with this word also writes references.
    const bool prepare = params.getTestSubMode().startsWith(QLatin1String("DueIntelligencePrepare"));
    const bool convert = params.isIOConvert() != 0;
    // Opening a case moves the working folder: relative paths are taken
    // from where the run started.
    QStringList absolute;
    for (const QString& f : files)
        absolute << QFileInfo(f).absoluteFilePath();
    for (int i = 0; i < files.size(); ++i) {
        const QString& given = files.at(i);
        const QString& path = absolute.at(i);
        kx_logSetKontext(kx_mapTestDataPath(given), QString(), QString());
        // The mode is taken from each file and set before that file is opened, as one list may mix
        // modes.
        window.switchModeTo(DateiFabrik::VarkelProjectInfo(path, false).getModiToLoadWith());
        // What an earlier case left must not show up in this one's listing.
        if (Steuer* steuer = activeCase())
            steuer->Clear(0);
        kx_logInfo(QStringLiteral("try %1").arg(QStringLiteral("Laden(1)")));
        // A file that does not open costs only its own check; the loop goes on.
        if (!window.openCaseFile(path, convert)) {
            kx_logFatalError(QStringLiteral("Datei %1 kann nicht geoeffnet werden.").arg(given));
            continue;
        }
        const QStringList lines = listing(activeCase());
        const QFileInfo info(given);
        // This return and those after failed writes end the whole list, unlike a failed open.
        if (info.suffix() == QLatin1String("$$$")) {
            kx_logError(QStringLiteral("Calculation: \"%1\" hat ungültige Dateiendung !").arg(info.filePath()));
            return;
        }
        // mkpath makes the whole path and also succeeds when it exists. Its result is not looked
        // at, so a failure shows up when the file is read or written.
        QDir().mkpath(QFileInfo(referenceFile(path)).absolutePath());
        QDir().mkpath(QFileInfo(generatedFile(path)).absolutePath());
        if (prepare) {
            if (!kx_writeTestLines(referenceFile(path), lines)) {
                kx_logFatalError(QStringLiteral("Referenz-Datei %1 konnte nicht geschrieben werden.").arg(referenceFile(path)));
                return;
            }
            continue;
        }
        bool readable = false;
        const QStringList reference = kx_readTestLines(referenceFile(path), &readable);
        // Stays true when the reference cannot be read, so the generated file is still written and
        // can serve as a first reference.
        bool differs = true;
        if (!readable)
            kx_logFatalError(QStringLiteral("Referenz-Datei %1 konnte nicht gelesen werden.").arg(referenceFile(path)));
        else
            differs = kx_compareTestVariables(kx_parseTestVariableLines(reference), kx_parseTestVariableLines(lines));
        if (differs && !kx_writeTestLines(generatedFile(path), lines)) {
            kx_logFatalError(QStringLiteral("Generiert-Datei %1 konnte nicht geschrieben werden.").arg(generatedFile(path)));
            return;
        }
    }
}

} // namespace QuonDueIntelligence

void kxQvkMainWindow::runDueIntelligenceTest(const QStringList& files, const VarkelParameter* params)
{
    if (!params)
        return;
    QuonDueIntelligence::Window window;
    // The callbacks hold this window's pointer and are used only until run returns.
    window.switchModeTo = [this](quint32 mode) { switchModeTo(PROGRAM_MODE(mode), 0); };
    window.openCaseFile = [this](const QString& path, bool convert) { return openCaseFile(path, 1, convert) != 0; };
    QuonDueIntelligence::run(window, files, *params);
}
