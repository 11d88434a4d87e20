/*
 * Finds what changed in a variable tree between two moments. push() flattens the tree into a map
 * from path to value and keeps it in the one snapshot of the process; dumpDiff() flattens the tree
 * again and compares the two maps. The snapshot holds text, so later changes to the tree do not
 * reach it.
 */
#include <mainapp/views/varlisthistory.h>

#include <platform/core/varlist.h>

#include <QMap>

namespace VarlistHistory {

namespace {

struct Snapshot {
    // Only compared as an address to recognise the list, not read through.
    const Varlist* list = nullptr;
    int kind = 0;
    QMap<QString, QString> values;
};

Snapshot& last()
{
    static Snapshot snapshot;
    return snapshot;
}

QMap<QString, QString> valuesOf(const Varlist& list)
{
    QStringList lines;
    Varlist::writeVarlistDatapath(list, lines, false);
    QMap<QString, QString> values;
    const QString separator = QStringLiteral(" = ");
    for (const QString& line : lines) {
        // Cut at the first separator, so "a = b = c" gives path "a" and value "b = c".
        const int at = line.indexOf(separator);
        if (at < 0)
            values.insert(line, QString());
        else
            values.insert(line.left(at), line.mid(at + separator.size()));
    }
    return values;
}

} // namespace

void push(const Varlist& list, int kind)
{
    last() = Snapshot{&list, kind, valuesOf(list)};
}

bool dumpDiff(const Varlist& list, QStringList& lines)
{
    const Snapshot& before = last();
    if (before.list != &list)
        return false;
    const QMap<QString, QString> now = valuesOf(list);
    QStringList out;
    for (auto it = before.values.cbegin(); it != before.values.cend(); ++it) {
        const auto current = now.constFind(it.key());
        if (current == now.cend())
            out << QStringLiteral("- %1 = %2").arg(it.key(), it.value());
        else if (current.value() != it.value())
            out << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value(), current.value());
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!before.values.contains(it.key()))
            out << QStringLiteral("+ %1 = %2").arg(it.key(), it.value());
    // Only the new lines are sorted; those the caller already had keep their place in front.
    out.sort();
    lines << out;
    return !out.isEmpty();
}

void clear()
{
    last() = Snapshot();
}

} // namespace VarlistHistory
