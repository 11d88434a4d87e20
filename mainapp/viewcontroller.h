#pragma once
// The view controller of the main window: which viewer the central area
// shows, forms opened by number, the tax computation view and the refresh of
// the shown form content. Ids it does not take go to ViewControllerBase.
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/viewers.h>

class ViewController : public ViewControllerBase
{
public:
    explicit ViewController(kxCommonMainWindow* mainWindow);
    ~ViewController() override;

    // 1 for a handled id, 42 when the open dialog could not be saved, 0 or
    // the handler's answer as the command says; the base's for other ids.
    int command(kxCommandEvt* event) override;
    FormularTypeBase* getFInhalt(bool refresh) override;
    int selectFormularDirektViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node) override;
    QObject* createFormModelGuiBridge() override;

    // Saves the top dialog of the dialog stack; false when it could not be saved.
    static bool saveTopDialog();
    // The id kind of a form id: 3 for 2000-2492, 1 for 2495-2595, 2 for
    // 2596-2996, 0 outside the form ranges.
    static int formIdKind(int id);
    // Retrieves the person's tax assessment into the case (1 taxpayer, 2
    // spouse); true when one was retrieved. The assessment check registers it.
    using BescheidDownloader = bool (*)(int besitzer);
    static void setBescheidDownloader(BescheidDownloader downloader);
    static bool downloadSteuerbescheid(int besitzer);

private:
    int showMainViewer(quint16 id);
    int showComputation(quint16 id);
    int rebuildAnnex(int number);
};
