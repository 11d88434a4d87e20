#pragma once
// Which widgets the info column holds in a program mode and product, in the
// order they are placed; slotInitInfocenter places the widgets of the plan
// that exist in the program.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace InfocenterPlan {

// Modes with the tax tacho (1, 4, 16, 32, 128, 256, 512, 0x10000) and with
// the tax slider (1, 4, 16, 32, 0x10000).
constexpr quint32 TachoMask = 0x103b5;
constexpr quint32 SliderMask = 0x10035;

enum class Area { Upper, Tab, Lower };

struct Entry {
    int type;       // KLT::InfoWidgetType
    Area area;
    QString title;  // tab title; empty for upper and lower widgets
};

struct Situation {
    quint32 modes = 0;        // the active program modes
    bool sibling = false;     // GlobalInst::isFENKO
    bool clientManagement = false;
    bool member = false;      // association (member) mode
};

struct Plan {
    QList<Entry> entries;
    int shownTab = 0;
    bool tabBarAutoHide = false;
    bool tachoVisible = false;  // the sibling product's tacho frame
};

Plan plan(const Situation& s);

} // namespace InfocenterPlan

class kxQvkMainWindow;
// After a case was opened: the info column is built anew when the program
// mode changed since it was built, and the chart-of-accounts picker refills.
void kx_refreshInfocenterForModes(kxQvkMainWindow* window);
// Whether the info column is shown (option "ShowInfoCenter", shown unless
// the user hid it with Ansicht > "Infospalte ein- oder ausblenden").
bool kx_infoColumnShown();
