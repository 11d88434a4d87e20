/*
 * Prepares a navigation tree in one pass: applyPersonRules expands the macros in each title in
 * place and hides spouse nodes unless the active project permits spouse data, while changesPersons
 * tells whether a path leads to either person record.
 */
#include "quonabgabe.h"

#include <platform/expressions/parserreplace.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>

namespace QuonNavigation {

QString pageTitle(const QString& title)
{
    if (!title.contains(QLatin1Char('$')))
        return title;
    return kx_macroPlain(kx_replaceMacroText(title, nullptr, nullptr));
}

bool isSpouseNode(const kxNaviNode& node)
{
    return node.owner == 2 || node.dataPath.startsWith(QLatin1String("Aa_[M]\\Aa0006_"))
        || node.dataPath.contains(QLatin1String("_[F]"));
}

void applyPersonRules(kxNaviTree_* tree)
{
    if (!tree)
        return;
    PersonenList* pn = PN(ProjektIndex::activeIndex(), 0);
    const bool ehegatte = pn && pn->DarfDatenDesEhegattenEintragen();
    for (int i = 0; i < tree->nodes().size(); ++i) {
        kxNaviNode* node = tree->nodeAt(i);
        node->title = pageTitle(node->title);
        // Visibility is only taken away here, so running this again once a spouse is permitted
        // brings no node back.
        if (isSpouseNode(*node) && !ehegatte)
            node->visible = false;
    }
}

bool changesPersons(const QString& path)
{
    return path.startsWith(QLatin1String("Aa_[M]\\Aa0001_"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("Aa_[M]\\Aa0006_"), Qt::CaseInsensitive);
}

} // namespace QuonNavigation
