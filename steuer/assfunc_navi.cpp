// The navigation, theme and filter functions (ids 44 to 47, 73 and 74) and
// the relevance of navigation nodes. The theme filter word and its
// companion word are the case's (Steuer); without an open case every
// topic is unselected and the counts are 0.
#include "assfunc_navi.h"

#include <platform/core/globalinst.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>

namespace {

using namespace ParserFunctionNames;
const char* const kSource = "steuer/assfunc";

struct ThemeKey {
    const char* codes[2];
    const char* name;
    unsigned mask;
};

// In the order the keys are compared.
const ThemeKey kThemeKeys[] = {
    {{"KI", nullptr}, "MAINFILTER_KI", 0x2000},
    {{"EA", "AN"}, "MAINFILTER_EA", 0x1},
    {{"EA8", nullptr}, "MAINFILTER_EA8", 0x1000000},
    {{"KV", nullptr}, "MAINFILTER_KAP", 0x8},
    {{"FB", nullptr}, "MAINFILTER_FB_FB", 0x20},
    {{"GE", nullptr}, "MAINFILTER_FB_GE", 0x40},
    {{"LF", nullptr}, "MAINFILTER_FB_LF", 0x80},
    {{"VV", "FW"}, "MAINFILTER_IMM", 0x100},
    {{"RE", nullptr}, "MAINFILTER_RE", 0x800},
    {{"SO", nullptr}, "MAINFILTER_SO", 0x1FC00E0},
    {{"AB7", nullptr}, "MAINFILTER_AB7", 0x2},
    {{"SA12", nullptr}, "MAINFILTER_SA12", 0x4},
    {{"SA19", nullptr}, "MAINFILTER_SA19", 0x10},
    {{"SA4", nullptr}, "MAINFILTER_SA4", 0x200},
    {{"SA7", nullptr}, "MAINFILTER_SA7", 0x400},
    {{"AB23", nullptr}, "MAINFILTER_AB23", 0x1000},
    {{"AB25", nullptr}, "MAINFILTER_AB25", 0x4000},
    {{"SA17", nullptr}, "MAINFILTER_SA17", 0x8000},
    {{"SA18", nullptr}, "MAINFILTER_SA18", 0x10000},
    {{"UNT1", nullptr}, "MAINFILTER_UNT1", 0x40000},
    {{"PO1", nullptr}, "MAINFILTER_PO1", 0x80000},
    {{"WBZ1", nullptr}, "MAINFILTER_WBZ1", 0x100000},
    {{"LE1", nullptr}, "MAINFILTER_LE1", 0x200000},
    {{"AUS0", nullptr}, "MAINFILTER_AUS0", 0x400000},
    {{"SPE0", nullptr}, "MAINFILTER_SPE0", 0x800000},
};

int answerBool(AssiCall& c, bool on)
{
    return on ? c.answer1() : c.answer0();
}

// The editing status of a node: that of the record it shows, 0 without one.
int editingStatusOf(const kxNaviNode& node, DatenBase* root)
{
    if (!root || node.dataPath.isEmpty())
        return 0;
    DatenBase* record = root->GetDB(node.dataPath, false, true, false, false);
    return record ? record->getEditingStatus() : 0;
}

int countInactive()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return 0;
    const quint32 word = steuer->getThemenfilter();
    int count = 0;
    for (int bit = 0; bit <= 24; ++bit)
        if (bit != 17 && !(word & (1u << bit)))
            ++count;
    return count;
}

int isMainFilterBody(AssiCall& c)
{
    // The topics the wage-tax-free allowance application (mode 4) never
    // has; "AUS0" is the foreign-income key.
    static const QStringList notInMode4 = {QStringLiteral("KV"), QStringLiteral("FB"), QStringLiteral("GE"),
                                           QStringLiteral("LF"), QStringLiteral("RE"), QStringLiteral("SO"),
                                           QStringLiteral("AUS0"), QStringLiteral("VV")};
    if (KLT::Project::isModiActive(4) && notInMode4.contains(c.args))
        return c.answer0();
    const Steuer* steuer = GetSteuerPtr(c.index);
    const unsigned mask = getMainFilterMask(c.args);
    return answerBool(c, steuer && (steuer->getThemenfilter() & mask));
}

int body(AssiCall& c)
{
    switch (c.id) {
    case countInactiveFilterEntries:
        return c.answerCount(countInactive());
    case countThemesFilled:
        return c.answerCount(countThemes(3) + countThemes(7));
    case countThemesUnchecked:
        return c.answerCount(countThemes(5) + countThemes(6));
    case countThemesError:
        return c.answerCount(countThemes(4));
    case isMainFilter:
        return isMainFilterBody(c);
    case isFilterNode: {
        bool ok = false;
        const int id = c.args.toInt(&ok, 10);
        return answerBool(c, ok && isNaviNodeRelevant(id));
    }
    default:
        return 0;
    }
}

} // namespace

bool isSteuerFilterFlag(unsigned mask)
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return false;
    if (KLT::Project::isModiActive(2) && !(steuer->getThemenfilterFlags() & 0x2))
        return false;
    return (steuer->getThemenfilter() & mask) != 0;
}

unsigned getMainFilterMask(const QString& key)
{
    for (const ThemeKey& k : kThemeKeys) {
        for (const char* code : k.codes)
            if (code && key == QLatin1String(code))
                return k.mask;
        if (key == QLatin1String(k.name) || key == QString::number(k.mask))
            return k.mask;
    }
    klt_logAssert(kSource, __LINE__, QStringLiteral("Parameter %1 kann nicht gemappt werden.").arg(key));
    return 0;
}

bool isNaviNodeRelevant(int nodeId)
{
    const auto F = [](unsigned m) { return isSteuerFilterFlag(m); };
    const int kind = GlobalInst::instance().WelcherFreibetrag();
    const bool A = KLT::Project::isModiActive(2) && kind == 1;
    const bool M4 = KLT::Project::isModiActive(4);
    const bool C = M4 && kind == 3;
    const bool V = kx_getOrderModeName() == QLatin1String("vk");
    switch (nodeId) {
    case 0x1110: case 0x1170:
        return F(0x2000) || A;
    case 0x1200: case 0x1210:
        return F(0x1) || A;
    case 0x1280: case 0x1288:
        return F(0x1000000);
    case 0x12A0: case 0x12B0: case 0x12B8: case 0x12C0:
        return F(0x1);
    case 0x12E8:
        return A;
    case 0x1400: case 0x1D90:
        return F(0x10);
    case 0x1500:
        return M4 ? C : F(0xE0);
    case 0x1530:
        return M4 ? C : F(0x20);
    case 0x1600: case 0x1610: case 0x1640: case 0x1708: case 0x1710: case 0x1720:
        return F(0x100);
    case 0x1800:
        return M4 ? C : V ? F(0x800008) : F(0x8);
    case 0x1810: case 0x1850:
        return M4 ? C : F(0x8);
    case 0x1920:
        return M4 ? C : F(0x40);
    case 0x1A10:
        return M4 ? C : F(0x80);
    case 0x1B00:
        return F(0x17C09E8) || (!V && F(0x800000));
    case 0x1B20:
        return F(0x100000);
    case 0x1B30:
        return F(0x40000);
    case 0x1B40:
        return F(0x800000);
    case 0x1B60:
        return F(0x200000);
    case 0x1B80:
        return F(0x80000);
    case 0x1C00:
        return F(0x400000);
    case 0x1D30:
        return F(0x200);
    case 0x1D50:
        return F(0x400);
    case 0x1D00: case 0x1D78: case 0x1E00: case 0x1EF8: case 0x1F20: case 0x6100:
        return !A;
    case 0x1DB0: case 0x1E80: case 0x1EA0: case 0x1ED0: case 0x1EF0:
        return F(0x2000);
    case 0x1DC0:
        return F(0x4);
    case 0x1DE0:
        return F(0x10000);
    case 0x1DF0:
        return F(0x8000);
    case 0x1E50:
        return F(0x4000);
    case 0x1E60:
        return F(0x2);
    case 0x1E70:
        return F(0x1000);
    case 0x1E90:
        return F(0x2) || F(0x4000);
    case 0x2100: case 0x2110: case 0x2190: case 0x21A0: case 0x21B0:
        return F(0x800);
    case 0x2428: {
        const PersonenList* list = PN(ProjektIndex::activeIndex(), 0);
        return list && list->beideEintragenFuerAbgabe();
    }
    case 0x24D0:
        return !GlobalInst::instance().isFENKOVersion();
    case 0x2730: case 0x2800: case 0x2900: case 0x2A00: case 0x2B00:
        return M4 && !C;
    case 0x2C00:
        return C;
    case 0xBFB: case 0x2288: case 0x2290: case 0x2298: case 0x2340: case 0x2348: case 0x2358: case 0x2360:
    case 0x2368: case 0x2370: case 0x2640: case 0x2648:
        return false;
    default:
        return true;
    }
}

int countThemes(int editingStatus)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return 0;
    DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex());
    const bool all = KLT::Project::isModiActive(8);
    int count = 0;
    for (const kxNaviNode& node : tree->nodes()) {
        if (node.parent >= 0 || !node.visible || editingStatusOf(node, root) != editingStatus)
            continue;
        if (all || isNaviNodeRelevant(node.filterId()))
            ++count;
    }
    return count;
}

AssiFunctionBody AssiNavi::body(int id)
{
    switch (id) {
    case countInactiveFilterEntries:
    case countThemesFilled:
    case countThemesUnchecked:
    case countThemesError:
    case isMainFilter:
    case isFilterNode:
        return &::body;
    default:
        return nullptr;
    }
}
