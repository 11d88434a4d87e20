/*
 * Maps a command id to how it is handled, by lookups in fixed tables, with no state and no access
 * to the window. groupOf gives the group, and the other functions supply the details for it, such
 * as the entry-check row or the dialog flags. An alias resolves in one step, since each id it
 * posts is itself in the framed or print-style list: 19472 leads to 9232, a framed tool.
 */
#include <mainapp/commands/toolrouting.h>

#include <mainapp/commands/commandids.h>

#include <algorithm>
#include <initializer_list>

namespace ToolRouting {

namespace {

bool isOneOf(quint16 id, std::initializer_list<quint16> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Ids must stay unique, since the first match wins. entryCheck hands out pointers into this array,
// so it needs static storage.
const EntryCheck entryChecks[] = {
    {1210, "Übersicht der nicht markierten Themen", 0x80800, 31, false, true, true},
    {1212, "Übersicht der nicht bearbeiteten Themen", 0x10, 3585, true, false, true},
    {1330, "$TR(Prüfung der Eingaben)", 0x3F7801, 31, false, true, true},
    {1331, "$TR(Prüfung der Eingaben) (Tipps und Hinweise)", 0x60001, 29, false, true, true},
    {1332, "$TR(Prüfung der Eingaben)  (Fehler)", 0x7001, 31, false, true, false},
    {1333, "$TR(Prüfung der Eingaben) (ELSTER)", 0x10002, 15, false, true, false},
    {1337, "Hinweise zu abgerufenen Bescheinigungen", 4, 31, true, false, false},
    {1341, "Daten aus dem Vorjahr: Das sollten Sie beachten", 0x20, 31, true, false, false},
    {1390, "$TR(Prüfung der Eingaben) (ELSTER)", 0x80, 15, true, true, false},
};

struct Alias {
    quint16 alias;
    quint16 posts;
};
const Alias aliases[] = {
    {19472, 9232}, {19488, 9432}, {19504, 9464}, {19520, 9456}, {19536, 9504}, {19552, 9488}, {19560, 9528},
    {19720, 9528}, {19544, 9832}, {19584, 9424}, {19600, 9240}, {19512, 9296}, {19608, 9400}, {19616, 9512},
    {19632, 9520}, {19648, 9344}, {19656, 9368}, {19664, 9392}, {19672, 9376}, {19680, 9616}, {19688, 9624},
    {19712, 9360}, {19704, 9552}, {19696, 9728}, {19976, 9760}, {19984, 9264}, {19992, 9744}, {20000, 9808},
    {20008, 9768}, {20016, 9272}, {20024, 9752}, {20032, 9288}, {20040, 9560},
};

} // namespace

Group groupOf(quint16 id)
{
    if (id == cmd::NotesAndBookmarks)
        return Group::Bookmarks;
    if (entryCheck(id))
        return Group::EntryCheck;
    if (isOneOf(id, {9232, 9240, 9296, 9304, 9360, 9552, 9824}))
        return Group::FramedTool;
    if (isOneOf(id, {9736, 9776}))
        return Group::FramedAssessment;
    if (isOneOf(id, {9112, 9248, 9256}))
        return Group::RootDialog;
    if (isOneOf(id, {9264, 9272, 9288, 9344, 9352, 9368, 9376, 9384, 9392, 9400, 9424, 9432, 9456, 9464, 9488,
                     9504, 9512, 9520, 9528, 9560, 9616, 9624, 9632, 9728, 9744, 9752, 9760, 9768, 9808, 9832}))
        return Group::PrintStyle;
    if (aliasTarget(id))
        return Group::Alias;
    return Group::None;
}

const EntryCheck* entryCheck(quint16 id)
{
    for (const EntryCheck& row : entryChecks)
        if (row.id == id)
            return &row;
    return nullptr;
}

quint32 entryCheckFilterMode(const EntryCheck& row, bool elster)
{
    // The two masks differ only in bit 0x10000, which 1330 loses without ELSTER; the other rows
    // keep their mask whatever elster says.
    if (row.id == 1330 && !elster)
        return 0x3E7801;
    return row.filterMode;
}

quint16 aliasTarget(quint16 id)
{
    for (const Alias& a : aliases)
        if (a.alias == id)
            return a.posts;
    // 0 can stand for "no alias" because no row posts 0; groupOf relies on that.
    return 0;
}

quint16 printStyleDialog(quint16 id)
{
    return id == 9632 ? 9424 : id;
}

quint32 printStyleFlags(quint16 id)
{
    // An id outside the list gets 0x2E802 even when it is no print-style id, so the group has to
    // be checked first.
    return isOneOf(id, {9264, 9272, 9288, 9560, 9624, 9728, 9744, 9752, 9760, 9768, 9808}) ? 0x2F00A : 0x2E802;
}

QString rootDialogNode(quint16 id)
{
    if (id == 9248)
        return QStringLiteral("NB[M]\\STLBDIALOG[0](1)");
    if (id == 9256)
        return QStringLiteral("NB[M]\\STLBDIALOG[1](2)");
    // 9112 is in the RootDialog group too, but ends here with a null string.
    return QString();
}

} // namespace ToolRouting
