/*
 * One process-wide hash, keyed by the case's serial and then by the path's text, holds what is
 * noted here, so two pointers with the same serial see the same entries. A null case is ignored on
 * writing and reads as nothing visited.
 */
#include "visitednodes.h"

#include <platform/core/projektindex.h>

#include <QHash>
#include <QMap>

namespace kxVisitedNodes {

namespace {
QHash<quint64, QMap<QString, bool>>& table()
{
    static QHash<quint64, QMap<QString, bool>> visited;
    return visited;
}
} // namespace

void add(const Steuer* steuer, const kxPath& path, bool flag)
{
    if (steuer && !path.isEmpty())
        table()[steuer->serial()].insert(path.toString(), flag);
}

void remove(const Steuer* steuer, const kxPath& path)
{
    if (!steuer)
        return;
    auto it = table().find(steuer->serial());
    if (it == table().end())
        return;
    it->remove(path.toString());
    // The last path takes the case's entry with it, so no empty maps pile up.
    if (it->isEmpty())
        table().erase(it);
}

bool isVisited(const Steuer* steuer, const kxPath& path, bool* flag)
{
    if (!steuer)
        return false;
    const auto it = table().constFind(steuer->serial());
    if (it == table().constEnd())
        return false;
    const auto node = it->constFind(path.toString());
    if (node == it->constEnd())
        return false;
    // Written only on a hit; on a miss the caller's value stays as it was.
    if (flag)
        *flag = node.value();
    return true;
}

QStringList paths(const Steuer* steuer)
{
    // value() gives an empty map for an unknown serial without inserting one; the keys come sorted
    // by path text, not in the order of visiting.
    return steuer ? table().value(steuer->serial()).keys() : QStringList();
}

} // namespace kxVisitedNodes
