/*
 * Builds the list of tax topics for a case and translates it to and from the bit mask kept as the
 * case's main filter. A fixed table supplies bit, code and group; the form schema supplies keys,
 * titles and record paths; the navigation tree decides whether a topic exists, and the case's
 * records whether it is filled. An entry list is a snapshot: its shown flags can be changed
 * freely, and nothing is stored until the list is handed back. The navigation then asks node by
 * node whether the stored mask lets a topic through.
 */
#include "themefilterentry.h"

#include <mainapp/modes/modedecisions.h>
#include <platform/core/caseprotocol.h>
#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>
#include <platform/core/kxtooltips.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/formschema.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>
#include <steuer/assfunc_navi.h>

#include <QVariant>
#include <QWidget>

namespace {

// The theme keys of the form set whose mask holds the bit.
QStringList themeKeysOf(unsigned int bit)
{
    // One theme may cover several topics, so an overlap is enough: a theme with mask 0x6 yields
    // its key for bit 0x2 and for bit 0x4.
    QStringList keys;
    if (const FormSchema* schema = FormSchema::instance())
        for (const FormTheme& t : schema->themes())
            if (t.mask & bit)
                keys << t.key;
    return keys;
}

// The topic's title: the form set's title of the theme that is exactly this bit.
QString themeTitleOf(unsigned int bit)
{
    // Equality, not overlap: a theme with mask 0x6 gives no title for 0x2, and the entry then
    // falls back to the navigation node's title.
    if (const FormSchema* schema = FormSchema::instance())
        for (const FormTheme& t : schema->themes())
            if (t.mask == bit)
                return t.title;
    return QString();
}

bool applies(const kxNaviNode& n)
{
    if (n.kind == 10)
        return false;
    return true;
}

// A topic's node: a top-level node of the navigation showing the topic,
// else a node one level below an applicable top-level node.
const kxNaviNode* findThemeNode(unsigned int bit)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return nullptr;
    const QStringList keys = themeKeysOf(bit);
    if (keys.isEmpty())
        return nullptr;
    auto matches = [&keys](const kxNaviNode& n) { return applies(n) && !n.theme.isEmpty() && keys.contains(n.theme); };
    const QList<int> top = tree->childrenOf(-1);
    // Every top-level node is tried before any child, so a later top-level match wins over an
    // earlier node's child.
    for (int i : top)
        if (matches(tree->nodes().at(i)))
            return &tree->nodes().at(i);
    for (int i : top) {
        if (!applies(tree->nodes().at(i)))
            continue;
        for (int c : tree->childrenOf(i))
            if (matches(tree->nodes().at(c)))
                return &tree->nodes().at(c);
    }
    return nullptr;
}

// The prefix has to end at a path boundary: "A\B" is extended by "A\B", "A\B\C" and "A\B[2]" but
// not by "A\Bx". Equal length is tested first because at(prefix.size()) would be out of range
// there. An empty prefix is refused, since every path starts with it.
bool pathExtends(const QString& path, const QString& prefix)
{
    if (prefix.isEmpty() || !path.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    return path.size() == prefix.size() || path.at(prefix.size()) == QLatin1Char('\\')
           || path.at(prefix.size()) == QLatin1Char('[') || path.at(prefix.size()) == QLatin1Char('{')
           || path.at(prefix.size()) == QLatin1Char('(');
}

struct TopicRow {
    unsigned int bit;
    const char* code;
    int groupQl;   // 0: not in "ql"
    int groupOther; // 0: only in "ql"
};

// Row order is entry order. Bits 0x00000002 and 0x00004000 have two rows each, with a 0 in
// opposite columns, so either order mode skips one of the two: AB0007 is in group 2 for "ql" and
// further down in group 3 otherwise. A topic bit has to stay below 0x02000000, where the fixed
// bits begin.
const TopicRow kTopics[] = {
    {0x00000001, "EA", 7, 7},       {0x00000008, "KV", 7, 7},        {0x00000100, "VV", 7, 7},
    {0x00000800, "RE", 7, 7},       {0x00000020, "FB0001", 7, 7},    {0x00000040, "GE0001", 7, 7},
    {0x00000080, "LF0001", 7, 7},   {0x01000000, "EA0008", 7, 7},    {0x00040000, "UNT0001", 7, 7},
    {0x00080000, "PO0001", 7, 7},   {0x00100000, "WBZ0001", 7, 7},   {0x00200000, "LE0001", 7, 7},
    {0x00400000, "AUS0000", 7, 7},  {0x00800000, "SPE0000", 7, 7},   {0x00002000, "KI0000", 1, 1},
    {0x00000002, "AB0007", 2, 0},   {0x00004000, "AB0025", 2, 0},    {0x00000004, "SA0012", 2, 4},
    {0x00000010, "SA0019", 2, 4},   {0x00000200, "SA0004", 2, 4},    {0x00000400, "SA0007", 2, 4},
    {0x00001000, "AB0023", 2, 5},   {0x00000002, "AB0007", 0, 3},    {0x00004000, "AB0025", 0, 3},
    {0x00008000, "SA0017", 6, 6},   {0x00010000, "SA0018", 6, 6},
};

} // namespace

// Without a navigation node the title stays empty, which makes isValid() false and drops the entry
// from the list. Without a case, title and tooltip are still set, but paths, filled and open keep
// their defaults.
ThemeFilterEntry::ThemeFilterEntry(unsigned int mainFilterBit, int group, const QString& code, ProjektIndex project)
    : m_mainFilterBit(mainFilterBit), m_group(group), m_code(code)
{
    const kxNaviNode* node = findThemeNode(mainFilterBit);
    if (!node) {
        // The form set has no page of this topic yet: the topic is left out.
        if (!kxOptionsGlobal::isProg(QStringLiteral("VK_ORSTEUER")))
            kx_logInfo(QStringLiteral("Themenfilter: kein Navigationsknoten für %1 (l_baseNode)").arg(code));
        return;
    }
    QString title = themeTitleOf(mainFilterBit);
    if (title.isEmpty())
        title = node->title;
    m_title = kx_replaceMacroText(title, nullptr, nullptr);
    m_tooltip = kx_replaceMacroText(
        kxTooltips::getInstance()->getTooltip(QStringLiteral("themefilter"), QString::number(mainFilterBit), QString()),
        nullptr, nullptr);
    Steuer* steuer = GetSteuerPtr(project);
    if (steuer) {
        m_dbPaths = getDBPathesOfFilter(mainFilterBit);
        m_filled = isFilterFilled(project, mainFilterBit);
        // Only a topic without input is tested for being open, so a filled one reports isOpen()
        // false even while its dialog is on top.
        if (!m_filled) {
            // Open: the dialog on top edits a record of the topic.
            QWidget* top = GetFensterStack(1) ? GetFensterStack(1)->GetTop() : nullptr;
            const QString edited = top ? top->property("editPath").toString() : QString();
            for (const QString& p : m_dbPaths)
                if (pathExtends(edited, p))
                    m_open = true;
        }
    }
    // Input or an open dialog shows a topic even when the stored mask lacks its bit.
    m_shown = m_filled || m_open || (mainFilterBit & themeFilterStoredMainFilter(project)) != 0;
}

QString themeFilterOrderMode()
{
    // The quick list orders the navigation alphabetically.
    return kx_getOrderMode() == 1 ? QStringLiteral("ql") : QStringLiteral("vk");
}

QList<ThemeFilterEntry> createThemeFilterEntries(ProjektIndex project)
{
    return createThemeFilterEntries(project, themeFilterOrderMode());
}

QList<ThemeFilterEntry> createThemeFilterEntries(ProjektIndex project, const QString& orderMode)
{
    const bool ql = orderMode == QLatin1String("ql");
    QList<ThemeFilterEntry> entries;
    for (const TopicRow& row : kTopics) {
        const int group = ql ? row.groupQl : row.groupOther;
        if (group == 0)
            continue;
        ThemeFilterEntry entry(row.bit, group, QLatin1String(row.code), project);
        if (entry.isValid())
            entries.append(entry);
    }
    return entries;
}

int countHiddenThemeFilterEntries(ProjektIndex project)
{
    if (!GetSteuerPtr(project))
        return 0;
    int hidden = 0;
    for (const ThemeFilterEntry& e : createThemeFilterEntries(project))
        if (!e.isShown())
            ++hidden;
    return hidden;
}

// Setting shown to false does not remove a filled or open topic, as either state keeps its bit.
// The mask starts from 0 and not from the stored value, so a topic without a valid entry in the
// list drops out. Entries for 0x1 and 0x8 give 0xFE000009.
unsigned int themeFilterMainFilter(const QList<ThemeFilterEntry>& entries)
{
    unsigned int mask = 0;
    for (const ThemeFilterEntry& e : entries)
        if (e.isValid() && (e.isFilled() || e.isOpen() || e.isShown()))
            mask |= e.mainFilterBit();
    return mask | kThemeFilterFixedBits;
}

bool applyThemeFilterEntries(ProjektIndex project, const QList<ThemeFilterEntry>& entries)
{
    const unsigned int mask = themeFilterMainFilter(entries);
    // An unchanged choice causes neither a write nor a protocol entry. With all 24 topics on, the
    // list gives 0xFFFDFFFF, since no table row has bit 0x00020000, so it still differs from a
    // word with all bits set.
    if (themeFilterStoredMainFilter(project) != mask) {
        themeFilterStoreMainFilter(project, mask);
        logThemeFilterMainFilter(project, mask);
    }
    return true;
}

void logThemeFilterEntries(ProjektIndex project, const QList<ThemeFilterEntry>& entries)
{
    logThemeFilterMainFilter(project, themeFilterMainFilter(entries));
}

// The mask is recorded in decimal: 0xFE000001 appears as 4261412865. Without a case nothing is
// recorded.
void logThemeFilterMainFilter(ProjektIndex project, unsigned int mask)
{
    if (Steuer* steuer = GetSteuerPtr(project)) {
        steuer->protokoll().Add(kThemeFilterProtocolAction, kThemeFilterProtocolNumber, QString::number(mask));
        steuer->SetSichernNoetig();
    }
}

// Groups 3, 4 and 7 start with a noun, which German capitalises in mid-sentence too, so they
// ignore lowerCase. A group outside 1 to 7 gives an empty title.
QString themeFilterGroupTitle(int group, bool lowerCase)
{
    switch (group) {
    case 1:
        return lowerCase ? QStringLiteral("persönliche Angaben") : QStringLiteral("Persönliche Angaben");
    case 2:
        return lowerCase ? QStringLiteral("allgemeine Ausgaben") : QStringLiteral("Allgemeine Ausgaben");
    case 3:
        return QStringLiteral("Pflege und Heimunterbringung");
    case 4:
        return QStringLiteral("Sonderausgaben");
    case 5:
        return lowerCase ? QStringLiteral("außergewöhnliche Belastungen") : QStringLiteral("Außergewöhnliche Belastungen");
    case 6:
        return lowerCase ? QStringLiteral("sonstige Angaben") : QStringLiteral("Sonstige Angaben");
    case 7:
        return QStringLiteral("Einkünfte");
    default:
        return QString();
    }
}

unsigned int themeFilterStoredMainFilter(ProjektIndex project)
{
    return kxTaxFilters::mainFilter(project);
}

void themeFilterStoreMainFilter(ProjektIndex project, unsigned int mask)
{
    kxTaxFilters::setMainFilter(project, mask);
}

QStringList getDBPathesOfFilter(unsigned int bit)
{
    QStringList paths;
    const QStringList keys = themeKeysOf(bit);
    if (const FormSchema* schema = FormSchema::instance())
        for (const auto& r : schema->records())
            if (!r->theme.isEmpty() && keys.contains(r->theme))
                paths << r->path;
    return paths;
}

// Stops at the first record instance that is not empty. Records without a theme belong to no topic
// and are passed over.
bool isFilterFilled(ProjektIndex project, unsigned int bit)
{
    Steuer* steuer = GetSteuerPtr(project);
    const FormSchema* schema = FormSchema::instance();
    if (!steuer || !schema)
        return false;
    const QStringList keys = themeKeysOf(bit);
    for (const auto& r : schema->records()) {
        if (r->theme.isEmpty() || !keys.contains(r->theme))
            continue;
        for (DatenBase* record : kxFormPaths::instancesOf(steuer, r->path, r->repeat))
            if (record && !record->IstLeerAll())
                return true;
    }
    return false;
}

// Only adds bits: a stored 0xFE000001 with input under KV (0x8) becomes 0xFE000009. Unlike
// applyThemeFilterEntries() it leaves no protocol entry.
void ensureThemeFilter(ProjektIndex project)
{
    const unsigned int stored = themeFilterStoredMainFilter(project);
    if (stored == kxTaxFilters::None || stored == 0)
        return;
    unsigned int mask = stored;
    for (int bit = 0; bit <= 24; ++bit)
        if (!(mask & (1u << bit)) && isFilterFilled(project, 1u << bit))
            mask |= 1u << bit;
    if (mask != stored)
        themeFilterStoreMainFilter(project, mask);
}

bool themeFilterShowsNode(ProjektIndex project, int nodeId)
{
    const unsigned int filter = themeFilterStoredMainFilter(project);
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    // Only a word the theme filter wrote (it carries the fixed bits) narrows
    // the navigation; the topics a case was started with do not.
    if ((filter & kThemeFilterFixedBits) == 0 || !tree || !GetSteuerPtr(project))
        return true;
    for (const kxNaviNode& n : tree->nodes()) {
        if (n.id != nodeId)
            continue;
        // The topic of the node's page kind, from the navigation's topic table.
        const unsigned int mask = naviTopicMask(n.filterId());
        // A node without a topic is shown, and for a node with several topics one shared bit is
        // enough: mask 0x6 passes a filter of 0xFE000002.
        return !mask || (mask & filter) != 0;
    }
    return true;
}
