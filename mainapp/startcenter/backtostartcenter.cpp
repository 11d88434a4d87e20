// Back from an open case to the start center, on the page where a new case
// begins: the case is settled first (what-if mode, save question).
#include <mainapp/window/help.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QApplication>

namespace {

bool isComponent(const char* name)
{
    return kxOptionsGlobal::isComponent(QString::fromLatin1(name));
}

} // namespace

void kxQvkMainWindow::jumpToBackstageOpenNew()
{
    const QString sPrivate = QStringLiteral("Private");
    if (isPlanspielModus()) {
        if (leavePlanspielModus(false))
            return;
    } else {
        const DatenTyp none = kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), sPrivate);
        if (none.isNull() || none.toInt() == 0) {
            if (kxFensterStack* stack = GetFensterStack(1))
                stack->saveTop(false, false, false, false);
            Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
            if (steuer && steuer->SichernNoetig()) {
                const kxWarning question(this, kx_replaceMacroText(QStringLiteral("Möchten Sie die erfassten Daten $TR(speichern)?"), nullptr, nullptr), false,
                                         GlobalInst::instance().getProgModeName(), kxMessageFlags::YesNoCancel);
                if (question.isCancel())
                    return;
                if (question.isYes()) {
                    kxCommandEvt save(this, kxcmd::Save);
                    if (saveCase(&save, ProjektIndex::activeIndex(), 0, QString()) == 0)
                        return;
                }
                if (Steuer* after = GetSteuerPtr(ProjektIndex::activeIndex()))
                    after->ClearSichernNoetig();
            }
        }
    }
    if (isComponent("COMPONENTSDB_OPTION_FEAT_TOOLBAR")) {
        // The sibling product shows its start page through the main-widget
        // factory; this product's toolbar variant has nothing to show here.
        if (kxOptionsGlobal::isProg(QStringLiteral("FK*")))
            QMetaObject::invokeMethod(this, "showBackStage", Qt::QueuedConnection);
    } else if (isComponent("COMPONENTSDB_OPTION_FEAT_RIBBON") || isComponent("COMPONENTSDB_OPTION_FEAT_BACKSTAGE")) {
        showBackStage();
    } else {
        klt_logAssert("mainapp/quon", __LINE__, QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
    }
    QWidget* main = kxCommonApplication::commonMainWidget();
    if (!main)
        main = this;
    if (kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), sPrivate).toInt() != 0) {
        QWidget* help = findTopLevelWidgetByName(QStringLiteral("kxHelpBrowser"), Qt::FindChildrenRecursively);
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        if (help && help->isVisible())
            help->close();
        QMetaObject::invokeMethod(main, "showBackStageQueued", Qt::DirectConnection);
        return;
    }
    QMetaObject::invokeMethod(main, "backstageAction", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("Backstage.ShowNew")));
}
