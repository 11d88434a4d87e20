#pragma once
class DatenBase;
class QString;
class kltOverlayWizzardDialog;

// Settings of the dialog factory that every case dialog it builds follows.
class kxDialogFactory
{
public:
    // Whether dialog frames carry a status bar; true until a mode says otherwise.
    static void setDlgFrameWithStatusbar(bool withStatusbar);
    static bool dlgFrameWithStatusbar();
    // The window mode the dialogs built from a node open in: 0 in the
    // dialog area, 1 in a framed tool window, 3 in a framed print-style
    // tool window (kxDlgInfoFrame).
    static void setDefaultWindowMode(int mode);
    static int defaultWindowMode();
    // Creates the record of the registered class as the wizard's edit data
    // (owned by the wizard); null for an unknown class.
    static DatenBase* buildDatenBasePtr(kltOverlayWizzardDialog* dialog, const QString& className);
};
