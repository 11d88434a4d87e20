/*
 * Turns the notes of the active case into marks, using each page's index in the navigation tree as
 * the sort key. The result is appended: what the caller's list already holds stays in front.
 */
#include "kxplausicollector.h"

#include "kxnaviview.h"

#include <platform/casefile/casenotes.h>
#include <platform/core/projektindex.h>

#include <algorithm>

void kxPlausiCollector::collectMarkierteDialoge(QList<kxPlausiInfo>& list)
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    struct Entry {
        int order;
        int written;
        const kxCaseNote* note;
    };
    QList<Entry> entries;
    const kxCaseNotes caseNotes = kxCaseNotes::of(steuer);
    // The entries point into this list, so it must stay alive and unchanged until the last loop is
    // done.
    const QList<kxCaseNote>& notes = caseNotes.all();
    for (int i = 0; i < notes.size(); ++i) {
        const int at = tree ? tree->indexOfDataPath(notes.at(i).dbPath) : -1;
        entries.append({at < 0 ? INT_MAX : at, i, &notes.at(i)});
    }
    // Must be stable: the keys 7, INT_MAX, 2, INT_MAX come out as 2, 7 and then the two unplaced
    // notes as written.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (const Entry& e : entries)
        list.append(kxPlausiInfo(e.note->dbPath, e.note->name, QStringLiteral("note"), e.note->text));
}
