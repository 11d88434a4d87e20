#pragma once
// The theme filter of a case and the functions of the navigation that
// follow it: which topic a key names, whether a navigation node applies to
// the case, and the counts of themes by editing status.
#include <steuer/assfunc.h>

#include <QString>

// Whether the active case's theme filter word has any bit of `mask`; in the
// wage-tax reduction mode (2) only while the companion word has bit 0x2.
bool isSteuerFilterFlag(unsigned mask);
// The mask of a theme key (short code, "MAINFILTER_" name or decimal mask);
// 0 for a key that names no theme (logged).
unsigned getMainFilterMask(const QString& key);
// Whether the page kind `nodeId` applies to the active case. The program
// registers it as the navigation's relevance filter at start-up.
// One table holds every page kind's topics and modes.
bool isNaviNodeRelevant(int nodeId);
// The theme filter bits of a page kind's topic, 0 for a page of no topic.
unsigned naviTopicMask(int nodeId);
// The visible first-level nodes of the navigation whose record has that
// editing status and that apply (all of them in mode 8).
int countThemes(int editingStatus);

namespace AssiNavi {
// The body of one of these ids (44 to 47, 73, 74), null for the others.
AssiFunctionBody body(int id);
} // namespace AssiNavi
