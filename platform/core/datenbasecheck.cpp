// Listings, dumps and consistency checks of the data tree, used by the test
// harness (reference files, the save-and-reload compare).
#include "datenbase.h"

#include <platform/system/log.h>

#include <QSet>

#include <algorithm>

namespace {

QString joinPath(const QString& path, const QString& name)
{
    // The root has an empty path, so names directly under it get no leading backslash: "" and
    // "Ki0000_" give "Ki0000_", while "A" and "B" give "A\B".
    return path.isEmpty() ? name : path + QLatin1Char('\\') + name;
}

// Writes one line for each variable, in the list's own order. The value goes in as storage text,
// whose type letter lets a compare tell the whole number 12 ("I:12") from the text 12 ("U:12").
void listVariables(const Varlist& list, const QString& path, QStringList& lines, bool withEmpty)
{
    for (const Variable* v : list.variables()) {
        if (!withEmpty && v->isEmptyValue())
            continue;
        lines << joinPath(path, v->getFullName()) + QStringLiteral(" = ") + v->value().toStorageText();
    }
}

// Walks depth first: a list's own line, then its variables, then each child with its key added to
// the path. With withLists a list that holds no variables still leaves a line, so its presence can
// be compared as well.
void listTree(const Varlist& list, const QString& path, QStringList& lines, bool withEmpty, bool withLists)
{
    if (withLists)
        lines << (path.isEmpty() ? QStringLiteral(".") : path);
    listVariables(list, path, lines, withEmpty);
    for (int i = 0; i < list.childCount(); ++i) {
        const Varlist* child = list.childAt(i);
        listTree(*child, joinPath(path, child->key().toString()), lines, withEmpty, withLists);
    }
}

// The list-box order of siblings: person, index, instance number, variant.
bool listBoxLess(const Varlist* a, const Varlist* b)
{
    // The first field that differs decides, and later fields count only between equals.
    const DataPathSegment& x = a->key();
    const DataPathSegment& y = b->key();
    if (x.person != y.person)
        return x.person < y.person;
    if (x.index != y.index)
        return x.index < y.index;
    if (x.nummer != y.nummer)
        return x.nummer < y.nummer;
    // Siblings equal in all four fields are not less in either direction, as a sort predicate must
    // answer for equal elements.
    return x.variante < y.variante;
}

} // namespace

// Lists values only, with no line for the lists themselves; rootName becomes the first part of
// every path, or is left out when empty.
void Varlist::writeVarlistDatapath(const Varlist& list, QStringList& lines, bool withEmpty, const QString& rootName)
{
    listTree(list, rootName, lines, withEmpty, false);
}

// Keeps empty variables and adds a line for every list, with paths relative to the list handed in,
// which itself appears as ".".
void Varlist::writeVarlistComplete(const Varlist& list, QStringList& lines)
{
    listTree(list, QString(), lines, true, true);
}

QString Varlist::getRootName(const Varlist& list)
{
    // A list without a parent is its own root, so the loop may run no time at all.
    const Varlist* node = &list;
    while (node->getParentList())
        node = node->getParentList();
    return node->getName();
}

QString Varlist::listPath() const
{
    QStringList parts;
    // The walk goes upwards, hence prepend. It stops at the node without a parent before taking
    // its key, so the root is not part of the path and its own path is empty.
    for (const Varlist* node = this; node->getParentList(); node = node->getParentList())
        parts.prepend(node->key().toString());
    return parts.join(QLatin1Char('\\'));
}

void DatenBase::dump(QStringList* lines, int mode, int indent) const
{
    // Because children are dumped through this same method, a record flagged this way drops out
    // together with everything below it.
    if (!lines || hasFlag(FlagNichtSichern))
        return;
    const QString pad(indent * 2, QLatin1Char(' '));
    const QString path = GetPath(0);
    *lines << pad + (path.isEmpty() ? QStringLiteral(".") : path) + QStringLiteral(" <") + getClassName()
                  + QLatin1Char('>');
    // Only mode 1 writes values; other modes give just the header line of each record, indented
    // two blanks per level.
    if (mode == 1) {
        QStringList vars;
        listVariables(*this, path, vars, false);
        for (const QString& v : vars)
            *lines << pad + v;
    }
    // Serves packed and held children alike, so both follow the same rules. In modes other than 1
    // a plain group writes nothing.
    const auto dumpChild = [&](const Varlist* child) {
        if (const auto* record = dynamic_cast<const DatenBase*>(child)) {
            // A record without any value is not case data (a save may drop it).
            if (!record->isAllEmpty())
                record->dump(lines, mode, indent + 1);
        } else if (mode == 1) {
            // A plain group of a record: its variables under the record's path.
            QStringList vars;
            // Goes down the whole group; whatever lies below is listed by its full path, without
            // header lines of its own.
            listTree(*child, joinPath(path, child->key().toString()), vars, false, false);
            for (const QString& v : vars)
                *lines << pad + v;
        }
    };
    // packed records as they are, without making them records of the tree
    visitPacked([&dumpChild](const Varlist& child) { dumpChild(&child); });
    for (const Varlist* child : heldChildren())
        dumpChild(child);
}

// Checks this record, its direct children and, by recursion, the records among them. A fault is
// logged and the check goes on, so one run reports all it finds; ok is never set back to true.
bool DatenBase::invariantAll() const
{
    bool ok = true;
    const QString path = GetPath(1);
    if (getClassName().isEmpty()) {
        kx_logError(QStringLiteral("DB-Baum: Datenobjekt ohne Klassenname (%1)").arg(path));
        ok = false;
    }
    // Names need to be unique within one record only, so each call starts with a fresh set.
    QSet<QString> names;
    for (const Variable* v : variables()) {
        if (names.contains(v->getFullName())) {
            kx_logError(QStringLiteral("DB-Baum: Variable %1 doppelt in %2").arg(v->getFullName(), path));
            ok = false;
        }
        names.insert(v->getFullName());
    }
    for (int i = 0; i < childCount(); ++i) {
        const Varlist* child = childAt(i);
        if (child->getParentList() != this) {
            kx_logError(QStringLiteral("DB-Baum: %1 hängt unter %2, kennt aber einen anderen Vater")
                            .arg(child->key().toString(), path));
            ok = false;
        }
        // Looks the child up by its own key, the way a path lookup would, and so notices a child
        // that is in the list but cannot be reached by key.
        const Varlist* found = findChild(child->key());
        if (!found || found->key() != child->key()) {
            kx_logError(QStringLiteral("DB-Baum: %1 in %2 nicht auffindbar").arg(child->key().toString(), path));
            ok = false;
        }
        // The recursive call stands left of &&, otherwise an earlier fault would short-circuit it
        // and the subtree would go unchecked.
        if (const auto* record = dynamic_cast<const DatenBase*>(child))
            ok = record->invariantAll() && ok;
    }
    return ok;
}

void DatenBase::sortLBAll()
{
    sortChildren(&listBoxLess, true);
    // Each level sorts its own children first and then has the held records sort theirs.
    for (DatenBase* child : heldRecords())
        child->sortLBAll();
}

// Removes empty records below this one, never this one itself, and answers how many releases were
// made. A released record counts once, whatever hung under it: two empty children plus one empty
// record inside a third child give 3.
int DatenBase::killAllEmpty()
{
    int removed = 0;
    for (DatenBase* child : heldRecords()) {
        if (child->isAllEmpty()) {
            DatenBase* doomed = child;
            release(doomed);
            ++removed;
        } else {
            removed += child->killAllEmpty();
        }
    }
    return removed;
}

bool DatenBase::testAll_debug(const QString& subMode) const
{
    // An empty subMode runs every part. Otherwise a part runs when its name occurs anywhere in the
    // text, in either case, so "Copy,Kill" picks two of them.
    auto wants = [&subMode](const char* part) {
        return subMode.isEmpty() || subMode.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    bool ok = true;
    if (wants("invariant") && !invariantAll()) {
        kx_logError(QStringLiteral("DatenBaseTest: Konsistenzprüfung fehlgeschlagen"));
        ok = false;
    }
    if (wants("copy") || wants("kill")) {
        // The kill part changes data, so it works on a clone, which the unique_ptr frees at the
        // end of the block.
        const std::unique_ptr<DatenBase> copy = clone();
        QStringList a, b;
        // Both dumps must be taken before the kill part below adds and removes records in the
        // copy. They are compared line by line, so order and value types count too.
        dump(&a, 1, 0);
        copy->dump(&b, 1, 0);
        if (wants("copy") && a != b) {
            kx_logError(QStringLiteral("DatenBaseTest: Kopie des Datenbaums weicht ab"));
            ok = false;
        }
        if (wants("kill")) {
            // A child's record of an instance no case reaches, made on the copy only.
            const QString path = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{99}");
            // The record is created only if the path does not exist yet, so no record copied from
            // the real data is used as the probe.
            DatenBase* probe = copy->GetDB(path) ? nullptr : copy->GetDB(path, true);
            Variable* v = probe ? probe->getVar(QStringLiteral("ki1_Vorname"), QString(), true) : nullptr;
            if (v) {
                // Setting a value and then null leaves a record that has been written to but holds
                // no value, which killAllEmpty has to remove.
                v->setValue(DatenTyp(QStringLiteral("x")));
                v->setValue(DatenTyp());
            }
            copy->killAllEmpty();
            // Looks up by path again instead of using probe, which may point to a deleted record
            // by now.
            if (!probe || copy->GetDB(path)) {
                kx_logError(QStringLiteral("DatenBaseTest: leerer Datensatz nicht entfernt"));
                ok = false;
            }
        }
    }
    kx_logInfo(ok ? QStringLiteral("DatenBaseTest: bestanden") : QStringLiteral("DatenBaseTest: fehlgeschlagen"));
    return ok;
}
