// The navigation view rebuilt over 2,000 generated nodes with the theme
// filter (isNaviNodeRelevant as the view's filter, then countThemes for the
// filled themes), against the same rebuild without a filter. Targets: at
// most twice the baseline and under 20 ms; the program exits with 1 when it
// misses one. Each step runs several times; the best time counts.
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>
#include <steuer/assfunc_navi.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestMs(int runs, const std::function<void()>& step)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Topic pages of the filter table and general pages, 40 topics of 50 pages.
void fill(kxNaviTree_& tree, Steuer* steuer, int count)
{
    const int kinds[] = {0x1110, 0x1200, 0x1210, 0x1600, 0x1800, 0x1B00, 0x1D00, 0x1E50, 0x2100, 0x2428, 0};
    int parent = -1;
    for (int i = 0; i < count; ++i) {
        kxNaviNode n;
        n.id = i + 1;
        n.baseId = kinds[(i / 50) % (sizeof(kinds) / sizeof(kinds[0]))];
        n.title = QStringLiteral("Seite %1").arg(i + 1);
        n.path = QStringLiteral("T%1[M]\\P%2").arg(i / 50).arg(i);
        n.dataPath = QStringLiteral("Tb_[M]\\T%1_").arg(i / 50);
        if (i % 50 == 0) {
            n.parent = -1;
            parent = tree.addNode(n);
            steuer->GetDB(n.dataPath, true)->setEditingStatus(3);
        } else {
            n.parent = parent;
            tree.addNode(n);
        }
    }
}

bool relevant(int id)
{
    return id == 0 || kx_isNaviNodeRelevant(id);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KLT::Project::setCurrentModi(EST);
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    steuer->setSteuerjahr(2018);
    steuer->setThemenfilter(0x2000 | 0x1 | 0x8); // children, employment, capital income

    kxNaviTree_ tree;
    fill(tree, steuer, 2000);
    kxNaviTree_::setTree(&tree);

    kx_setNaviRelevanceHook(nullptr);
    kxNaviThemeView plain(nullptr, &tree, nullptr);
    const double baseline = bestMs(7, [&] { plain.rebuild(); });
    const int shownPlain = plain.shownNodeIds().size();

    kx_setNaviRelevanceHook(&isNaviNodeRelevant);
    kxNaviThemeView filtered(nullptr, &tree, &relevant);
    int filled = 0;
    const double withFilter = bestMs(7, [&] {
        filtered.rebuild();
        filled = countThemes(3);
    });
    const int shownFiltered = filtered.shownNodeIds().size();

    std::printf("Navigation mit %d Knoten\n", int(tree.nodes().size()));
    std::printf("  ohne Filter:  %8.3f ms (%d Knoten gezeigt)\n", baseline, shownPlain);
    std::printf("  mit Filter:   %8.3f ms (%d Knoten gezeigt, %d Themen ausgefüllt)\n", withFilter, shownFiltered,
                filled);
    const double limit = std::max(2.0 * baseline, 0.0);
    bool ok = true;
    if (withFilter > limit) {
        std::printf("  Ziel verfehlt: mehr als das Doppelte der Grundlinie (%.3f ms)\n", limit);
        ok = false;
    }
    if (withFilter >= 20.0) {
        std::printf("  Ziel verfehlt: nicht unter 20 ms\n");
        ok = false;
    }
    if (shownFiltered >= shownPlain || filled == 0) {
        std::printf("  Ziel verfehlt: der Filter hat nichts ausgelassen oder keine Themen gezählt\n");
        ok = false;
    }
    std::printf(ok ? "  Ziele erreicht\n" : "  Ziele verfehlt\n");
    kxNaviTree_::setTree(nullptr);
    kx_setNaviRelevanceHook(nullptr);
    return ok ? 0 : 1;
}
