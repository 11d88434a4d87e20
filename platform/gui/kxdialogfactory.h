#pragma once
// Settings of the dialog factory that every case dialog it builds follows.
class kxDialogFactory
{
public:
    // Whether dialog frames carry a status bar; true until a mode says otherwise.
    static void setDlgFrameWithStatusbar(bool withStatusbar);
    static bool dlgFrameWithStatusbar();
};
