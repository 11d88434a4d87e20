/*
 * Drives one print run through the callbacks in steps: preview, quick print, then back to the
 * default view, with the progress logged. Only quit is checked for being set; the caller must fill
 * in the other callbacks.
 */
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/harness/printtest.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>

bool kx_runPrintTest(const QuonPrintTestSteps& steps)
{
    kx_logInfo(QStringLiteral("printTest()"));
    if (!steps.hasViewController()) {
        // Nothing can be printed; the run must not wait on a loop nobody ends.
        kx_logError(QStringLiteral("printTest: keine Ansicht vorhanden."));
        if (kx_isAnyTest() && steps.quit)
            steps.quit();
        return false;
    }
    // Set ahead of the print commands and left set afterwards.
    for (const char* key : {"Abgabeart", "AusdruckEigeneUnterlagen", "AusdruckFinanzamt", "AusdruckMandant",
                            "AuswahlStpfl", "AuswahlGatte"})
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QString::fromLatin1(key), QStringLiteral("Printer"));
    // runCommand returns only after the command has run, so the preview can be asked for at once.
    steps.runCommand(viewcmd::MainViewer);
    if (steps.formPreviewShown())
        kx_logInfo(QStringLiteral("printTest: Formularvorschau wird angezeigt."));
    else
        kx_logError(QStringLiteral("printTest: Formularvorschau nicht angezeigt."));
    steps.runCommand(3231);
    if (steps.bothSpousesFile())
        steps.runCommand(3232);
    steps.runCommand(viewcmd::DefaultViewer);
    kx_logInfo(QStringLiteral("printTest() ende"));
    if (kx_isAnyTest() && steps.quit)
        steps.quit();
    return true;
}
