// The main window's caption: which case is open, in which state, and the
// program's name with its tax year. Composed anew on every call.
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/programinfo.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/system/testflags.h>

#include <QFileInfo>
#include <QRegularExpression>

namespace {
kxQvkMainWindow::CloudNameHook g_cloudNameHook = nullptr;
}

void kxQvkMainWindow::setCloudNameHook(CloudNameHook hook)
{
    g_cloudNameHook = hook;
}

void kxQvkMainWindow::setWindowTitlebarText(const QString& text)
{
    m_titlebarText = text;
    setTitleTexts(m_titlebarText, m_titlebarProgramname);
}

void kxQvkMainWindow::setWindowTitlebarProgramname(const QString& text)
{
    m_titlebarProgramname = text;
    setTitleTexts(m_titlebarText, m_titlebarProgramname);
}

void kxQvkMainWindow::setMainCaption()
{
    QString caption;
    const QString file = getFName(0);
    const bool sample = kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
    const bool backstage = kx_isBackStageActive();

    if (!(sample && file.isEmpty())) {
        const bool casePart = (!backstage && kxOptionsGlobal::isProg(QStringLiteral("FK_*")))
                              || (kxOptionsGlobal::isProg(QStringLiteral("VK_*")) && !file.isEmpty());
        if (casePart) {
            if (file.isEmpty()) {
                if (isPlanspielModus())
                    caption += QStringLiteral(" (Änderungsmodus)");
            } else {
                const QString cloudName = g_cloudNameHook ? g_cloudNameHook(file) : QString();
                if (!cloudName.isEmpty())
                    caption += QFileInfo(cloudName).completeBaseName();
                else if (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER)
                    caption += QStringLiteral("(TF4) ") + QFileInfo(file).absoluteFilePath();
                else
                    caption += QFileInfo(file).completeBaseName();
                if (testFlag(1))
                    caption += QStringLiteral(" (Wiederhergestellt)");
                if (testFlag(2))
                    caption += QStringLiteral(" (Schreibgeschützt)");
            }
        } else if (isPlanspielModus() && !backstage) {
            // The case stays named while its copy is worked on without a file.
            const QString kept =
                kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString();
            if (!kept.isEmpty())
                caption += QFileInfo(kept).completeBaseName();
            caption += QStringLiteral(" (Planspiel-Modus)");
        } else if (backstage && ProgramInfo::programIs() == 17
                   && (!ProgramInfo::hasProgramParameters()
                       || ProgramInfo::programModeFromTaxMode() == 0x80000000u)) {
            caption += QStringLiteral("Morvalin");
        }
    } else {
        caption += QStringLiteral("Musterfall");
    }

    caption += (!file.isEmpty() || sample) ? QStringLiteral(" - ") : QStringLiteral(" ");

    // The name carries the tax year of the mode set up ("$Y()" in the table).
    const QString programName = kx_replaceMacroText(kx_translate(QStringLiteral("PROGNAMEJAHR")), nullptr, nullptr);
    QString rich;
    if (isFramelessWindow()) {
        rich = kx_replaceMacroText(QStringLiteral("<strong style=\"$SEMIBOLD\">"), nullptr, nullptr) + programName
               + QStringLiteral("</strong>");
        setWindowTitlebarProgramname(rich);
    } else {
        caption += programName;
    }
    setWindowTitlebarText(caption);

    // The window's title is plain text: the file's name stands as it is,
    // only the markup of the title bar's program name goes.
    if (!rich.isEmpty()) {
        static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
        caption += QString(rich).remove(tags);
    }
    setWindowTitle(caption);
}
