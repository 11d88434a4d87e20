#pragma once
// The grammar of the start center's command strings ("Backstage.Modi(1).New",
// "Backstage.ShowNew", ...): prefix tests and keywords without regard to case,
// the string as received split at "." with empty parts dropped.
#include <QString>

struct BackstageCommand
{
    enum class Kind {
        Nimbra,    // "backstage.nimbra...": whole to the cloud commands
        ShowVideo, // "backstage.showvideo(n)"
        Mode,      // three parts: backstage, modi(n), action
        Page,      // two parts: backstage, keyword
        Forward,   // no "backstage." prefix: to the link handler
        Nothing,
    };
    enum class Action {
        None,
        Eigenschaften,
        DueEigenschaften,
        DeleteFile,
        New,
        NewVaSt,
        Start,
        Stapel,
        Musterfall,
        WorkshopDateiFinden,
        ImportKasse,
        OpenLastProject,
        OeffneOpenDialog,
        OeffneDueDialog,
        OeffneMusterfallDialog,
        OeffnenWeitere,
        DueWeitere,
        DueProject,
    };
    enum class Page { None, ReloadFalleigenschaften, ReloadUpdateHilfe, SetFocus, ShowNew, ShowLast, LastDlg };

    Kind kind = Kind::Nothing;
    Action action = Action::None;
    Page page = Page::None;
    quint32 mode = 0;   // mode number; 0 when missing or not a number
    QString key;        // recent-file key of the actions that take one
    int video = 0;      // video id of ShowVideo; 0 when invalid

    // partnerEdition: mode 1 becomes 4. openAsChooser: the tester rule (test
    // flag 4 with Ctrl held) that turns the open-dialog commands into the
    // chooser commands.
    static BackstageCommand parse(const QString& command, bool partnerEdition, bool openAsChooser);
};
