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
    if (KLT::Project::isModiActive(STEUER) && notInMode4.contains(c.args))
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
    if (KLT::Project::isModiActive(FREIBETRAG) && !(steuer->getThemenfilterFlags() & 0x2))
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

namespace {

// How a page kind applies to the case. `Filter`: while the theme filter word
// has a bit of the row's mask; the others add the program mode's rules.
enum class Rule {
    Filter,
    FilterOrSimplified,   // also in the simplified wage-tax application (mode 2, kind 1)
    Simplified,           // only there
    NotSimplified,        // everywhere but there
    Company,              // mode 4: only for a company (kind 3); else the filter
    CapitalIncome,        // Company, and in order "vk" trading gains count too
    OtherIncome,          // the other incomes; trading gains only outside order "vk"
    CompanyOnly,          // mode 4 and a company
    PersonOnly,           // mode 4 and no company
    JointEntry,           // both persons enter their data for the filing
    NotSibling,           // not in the sibling product
    Modes,                // only while one of the row's modes (mask) is active
    Never,
};

struct NaviTopic {
    int id;       // the page kind (the form set's node "id")
    Rule rule;
    unsigned mask;  // theme filter bits, or the modes for Rule::Modes
};

// The one table of the navigation's topics: every page kind that does not
// always apply, with the topics (theme filter bits) or modes it belongs to.
const NaviTopic kNaviTopics[] = {
    {0x1110, Rule::FilterOrSimplified, 0x2000}, {0x1170, Rule::FilterOrSimplified, 0x2000},
    {0x1200, Rule::FilterOrSimplified, 0x1},    {0x1210, Rule::FilterOrSimplified, 0x1},
    {0x1280, Rule::Filter, 0x1000000},          {0x1288, Rule::Filter, 0x1000000},
    {0x12A0, Rule::Filter, 0x1},                {0x12B0, Rule::Filter, 0x1},
    {0x12B8, Rule::Filter, 0x1},                {0x12C0, Rule::Filter, 0x1},
    {0x12E8, Rule::Simplified, 0},
    {0x1400, Rule::Filter, 0x10},               {0x1D90, Rule::Filter, 0x10},
    {0x1500, Rule::Company, 0xE0},              {0x1530, Rule::Company, 0x20},
    {0x1600, Rule::Filter, 0x100},              {0x1610, Rule::Filter, 0x100},
    {0x1640, Rule::Filter, 0x100},              {0x1708, Rule::Filter, 0x100},
    {0x1710, Rule::Filter, 0x100},              {0x1720, Rule::Filter, 0x100},
    {0x1800, Rule::CapitalIncome, 0x8},
    {0x1810, Rule::Company, 0x8},               {0x1850, Rule::Company, 0x8},
    {0x1920, Rule::Company, 0x40},              {0x1A10, Rule::Company, 0x80},
    {0x1B00, Rule::OtherIncome, 0x17C09E8},
    {0x1B20, Rule::Filter, 0x100000},           {0x1B30, Rule::Filter, 0x40000},
    {0x1B40, Rule::Filter, 0x800000},           {0x1B60, Rule::Filter, 0x200000},
    {0x1B80, Rule::Filter, 0x80000},            {0x1C00, Rule::Filter, 0x400000},
    {0x1D30, Rule::Filter, 0x200},              {0x1D50, Rule::Filter, 0x400},
    {0x1D00, Rule::NotSimplified, 0},           {0x1D78, Rule::NotSimplified, 0},
    {0x1E00, Rule::NotSimplified, 0},           {0x1EF8, Rule::NotSimplified, 0},
    {0x1F20, Rule::NotSimplified, 0},           {0x6100, Rule::NotSimplified, 0},
    {0x1DB0, Rule::Filter, 0x2000},             {0x1E80, Rule::Filter, 0x2000},
    {0x1EA0, Rule::Filter, 0x2000},             {0x1ED0, Rule::Filter, 0x2000},
    {0x1EF0, Rule::Filter, 0x2000},
    {0x1DC0, Rule::Filter, 0x4},                {0x1DE0, Rule::Filter, 0x10000},
    {0x1DF0, Rule::Filter, 0x8000},             {0x1E50, Rule::Filter, 0x4000},
    {0x1E60, Rule::Filter, 0x2},                {0x1E70, Rule::Filter, 0x1000},
    {0x1E90, Rule::Filter, 0x4002},
    {0x2100, Rule::Filter, 0x800},              {0x2110, Rule::Filter, 0x800},
    {0x2190, Rule::Filter, 0x800},              {0x21A0, Rule::Filter, 0x800},
    {0x21B0, Rule::Filter, 0x800},
    {0x2428, Rule::JointEntry, 0},
    {0x24D0, Rule::NotSibling, 0},
    {0x2730, Rule::PersonOnly, 0},              {0x2800, Rule::PersonOnly, 0},
    {0x2900, Rule::PersonOnly, 0},              {0x2A00, Rule::PersonOnly, 0},
    {0x2B00, Rule::PersonOnly, 0},
    {0x2C00, Rule::CompanyOnly, 0},
    // The pages of the other modes: the wage-tax reduction and the salary
    // calculator, the VAT returns, the add-on modules, the separate
    // determination, the bookkeeping and its income-surplus account.
    {0x3900, Rule::Modes, 0x2 | 0x4000},
    // The VAT pages also in the cash-basis accounting, whose trader files
    // the advance returns from its books and looks at them first.
    {0x3800, Rule::Modes, 0x80 | 0x200 | 0x20000},
    {0x3A00, Rule::Modes, 0x100000},            {0x3B00, Rule::Modes, 0x80000},
    {0x3C00, Rule::Modes, 0x8},
    {0x3220, Rule::Modes, 0x80 | 0x100 | 0x200 | 0x20000},
    {0x33B0, Rule::Modes, 0x80 | 0x100 | 0x200 | 0x20000},
    {0x3600, Rule::Modes, 0x80 | 0x100 | 0x200 | 0x20000},
    {0x3300, Rule::Modes, 0x200},
    // The logbook's pages.
    {0x3610, Rule::Modes, 0x4000000},            {0x3620, Rule::Modes, 0x4000000},
    {0x3630, Rule::Modes, 0x4000000},            {0x3640, Rule::Modes, 0x4000000},
    {0x3650, Rule::Modes, 0x4000000},
    {0xBFB, Rule::Never, 0},  {0x2288, Rule::Never, 0}, {0x2290, Rule::Never, 0}, {0x2298, Rule::Never, 0},
    {0x2340, Rule::Never, 0}, {0x2348, Rule::Never, 0}, {0x2358, Rule::Never, 0}, {0x2360, Rule::Never, 0},
    {0x2368, Rule::Never, 0}, {0x2370, Rule::Never, 0}, {0x2640, Rule::Never, 0}, {0x2648, Rule::Never, 0},
};

const NaviTopic* naviTopic(int nodeId)
{
    for (const NaviTopic& t : kNaviTopics)
        if (t.id == nodeId)
            return &t;
    return nullptr;
}

} // namespace

unsigned naviTopicMask(int nodeId)
{
    const NaviTopic* t = naviTopic(nodeId);
    return t && t->rule != Rule::Modes ? t->mask : 0;
}

bool isNaviNodeRelevant(int nodeId)
{
    const NaviTopic* topic = naviTopic(nodeId);
    if (!topic)
        return true;
    const auto F = [](unsigned m) { return isSteuerFilterFlag(m); };
    const int kind = GlobalInst::instance().WelcherFreibetrag();
    const bool A = KLT::Project::isModiActive(FREIBETRAG) && kind == 1;
    const bool M4 = KLT::Project::isModiActive(STEUER);
    const bool C = M4 && kind == 3;
    const bool V = kx_getOrderModeName() == QLatin1String("vk");
    const unsigned mask = topic->mask;
    switch (topic->rule) {
    case Rule::Filter:
        return F(mask);
    case Rule::FilterOrSimplified:
        return F(mask) || A;
    case Rule::Simplified:
        return A;
    case Rule::NotSimplified:
        return !A;
    case Rule::Company:
        return M4 ? C : F(mask);
    case Rule::CapitalIncome:
        return M4 ? C : F(V ? mask | 0x800000 : mask);
    case Rule::OtherIncome:
        return F(mask) || (!V && F(0x800000));
    case Rule::CompanyOnly:
        return C;
    case Rule::PersonOnly:
        return M4 && !C;
    case Rule::JointEntry: {
        const PersonenList* list = PN(ProjektIndex::activeIndex(), 0);
        return list && list->beideEintragenFuerAbgabe();
    }
    case Rule::NotSibling:
        return !GlobalInst::instance().isFENKOVersion();
    case Rule::Modes:
        return KLT::Project::isModiActive(mask);
    case Rule::Never:
        return false;
    }
    return true;
}

int countThemes(int editingStatus)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return 0;
    DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex());
    const bool all = KLT::Project::isModiActive(GEF_ONLY);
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
