#pragma once
// Where a flyout of the window opens: below the ribbon's or tool bar's
// control that opened it, beside the menu entry that opened it (the Extras
// menu offers the controls without a ribbon), over the window when it was
// opened by name alone.
#include <platform/widgets/kltflyout.h>

#include <QRect>
#include <QString>

class QWidget;

namespace FlyoutPlace {

struct Place {
    QRect anchor;  // global; null for none
    kltCommandLinkFlyout::Side side = kltCommandLinkFlyout::Side::Over;
};

// The place of the window's menu entry of that object name: the entry in
// its menu as the menu was last shown, or, for a menu never opened (the
// entry run by its key), the menu's title in the menu bar. Null anchor for
// no such entry.
Place ofMenuEntry(QWidget* window, const QString& actionName);

// Shows the flyout at its road: anchor is the control of the flyout (or the
// window when it has none); the menu entry "menu_<anchorName>" is the road
// from the menus.
void show(kltCommandLinkFlyout* flyout, QWidget* anchor, const QString& anchorName);

} // namespace FlyoutPlace
