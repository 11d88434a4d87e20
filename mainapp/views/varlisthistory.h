#pragma once
// The developer's change history of a case's data tree: a snapshot of every
// variable that holds a value, taken on request, and the difference of the
// tree now against the last snapshot.
#include <QStringList>

class Varlist;

namespace VarlistHistory {

// Takes a snapshot of list (kind is kept with it); an earlier snapshot of
// another list is dropped.
void push(const Varlist& list, int kind);
// The lines that changed since the last snapshot of list ("path: alt -> neu",
// "+ path = wert", "- path = wert"), in path order, appended to lines.
// False when there is no difference or no snapshot of this list.
bool dumpDiff(const Varlist& list, QStringList& lines);
// Forgets the snapshot.
void clear();

} // namespace VarlistHistory
