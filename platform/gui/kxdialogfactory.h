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
    // Creates the record of the registered class as the wizard's edit data
    // (owned by the wizard); null for an unknown class.
    static DatenBase* buildDatenBasePtr(kltOverlayWizzardDialog* dialog, const QString& className);
};
