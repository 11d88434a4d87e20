// The main window's operations that show pages in a viewer of the central
// area: a list of pages, one page, an annex.
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/system/log.h>

void kxQvkMainWindow::showViewerSeiten(declSlist<Identifikator>& idList, int viewertype, int p_cmdId)
{
    if (!viewController()) {
        klt_logAssert("mainapp/quoncmd", __LINE__,
                      QStringLiteral("control && \"kxQvkMainWindow::showViewerSeiten : ViewController existiert nicht.\""));
        return;
    }
    // Only a form view's own command names the view now shown.
    if (p_cmdId != 0 && viewertype == kxViewer::Formular)
        viewController()->setCurrentViewCommand(static_cast<quint32>(p_cmdId));
    viewController()->selectViewer(viewertype, &idList, nullptr, false, true);
}

void kxQvkMainWindow::showViewerSeite(Identifikator* id, int viewertype, int p_cmdId)
{
    if (!id)
        return;
    declSlist<Identifikator> list;
    list.append(new Identifikator(*id));
    showViewerSeiten(list, viewertype, p_cmdId);
    list.deleteAll();
}

void kxQvkMainWindow::showAnlage(int anlId)
{
    // The new viewer shows an annex as view 3015, whatever the page command.
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("UseNewViewer"), QStringLiteral("Private")) && viewController())
        viewController()->setCurrentViewCommand(viewcmd::ShowForms);
    Identifikator annex(quint16(anlId), 0, BESITZER_BEIDE, 1, 0);
    showViewerSeite(&annex, kxViewer::Formular, 0);
}
