/*
 * Orders hits by three keys with a stable sort; titles compare by code unit, so one starting with
 * Ä comes after Z.
 */
#include "kxsearchresults.h"

#include <algorithm>

void kxSearchResults::sortHits(QList<kxSearchResult>& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const kxSearchResult& a, const kxSearchResult& b) {
        if (a.getRanking() != b.getRanking())
            return a.getRanking() > b.getRanking();
        if (a.getTitle() != b.getTitle())
            return a.getTitle() < b.getTitle();
        return a.getTarget() < b.getTarget();
    });
}
