#pragma once
// The view controller of the main window: which viewer the central area
// shows, forms opened by number, the tax computation view and the refresh of
// the shown form content. Ids it does not take go to ViewControllerBase.
#include <platform/core/formpaths.h>
#include <platform/gui/formulartype.h>
#include <platform/gui/kxmainwindow.h>

#include <memory>

class EPA_;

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

    // ---- print and submission (printandsubmit.cpp)
    // The print information; made with the controller.
    EPA_* printInfo() const { return m_epa.get(); }
    // Prints the selected pages of the print information's page tree (or of
    // a tree built from the form content): -1 nothing selected, 1 printed,
    // 0 failed or no tree. Only a print that ran marks the content and runs
    // the after-print actions.
    virtual int doPrint(declSlist<DruckSeite>* pages);
    // Runs the print dialog for a command and does what its answer asks.
    int runPrintDialog(int command);
    // Prints pages (kind 1) or a list of forms (kind 18) on the current
    // printer; false when nothing was printed.
    bool print(int kind, declSlist<DruckSeite>* pages, declSlist<Identifikator>* list);
    // The print preview of the selected pages; the printer choice.
    void doPreview();
    void printerDialog();
    // How often the after-print actions ran (kxInet::callActionsAfterPrint).
    static int afterPrintActions();

private:
    int submissionGroup(kxCommandEvt* event);
    int submissionGroupFor(kxCommandEvt* event, quint16 id);
    int electronicSubmission(kxCommandEvt* event);
    int newSubmission(kxCommandEvt* event);
    int submissionWizard(int kind);
    int quickPrint(quint16 id);
    int printList(kxCommandEvt* event);
    void closeStartCenterStep();
    void printSteps(kxCommandEvt* event, quint32 zeroCommand, int command);
    QList<Identifikator> selectedPages(declSlist<DruckSeite>* pages) const;
    std::unique_ptr<EPA_> m_epa;

    int showMainViewer(quint16 id);
    int showComputation(quint16 id);
    int rebuildAnnex(int number);
};
