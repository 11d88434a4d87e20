#pragma once
// The pages of the navigation the user opened in a case (visited), by node
// path, each with the caller's flag. Kept for the running session beside
// the case (by its serial), not in its file.
#include <platform/core/datapath.h>

#include <QStringList>

class Steuer;

namespace kxVisitedNodes {
void add(const Steuer* steuer, const kxPath& path, bool flag);
void remove(const Steuer* steuer, const kxPath& path);
bool isVisited(const Steuer* steuer, const kxPath& path, bool* flag = nullptr);
QStringList paths(const Steuer* steuer);
} // namespace kxVisitedNodes
