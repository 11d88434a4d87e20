// A large case in the form views: 200 employers and 50 children. Prints the
// time of a navigation rebuild and of a form switch (the employers' form,
// then the children's), against building the same widgets for the same
// rows without data (an empty case). Each step runs several times; the best
// time counts.
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/forms/formschema.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/resources/resourcemodule.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

// Returns the shortest of the runs in milliseconds, since other load on the machine can only
// lengthen a run. A step has to process its own events if their work is to count.
double bestMs(int runs, const std::function<void()>& step)
{
    // A start value above any real time, so the first run replaces it. With runs at 0 it would be
    // returned as it is.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Fills the case with records whose texts and wage amounts differ by their number, so that rows
// can be told apart. Employers count from 0 and children from 1, as their paths require.
void fill(Steuer* steuer, int employers, int children)
{
    for (int i = 0; i < employers; ++i) {
        // The first employer's path has no index, and the following ones have [1], [2] and so on.
        // 200 employers therefore end at [199].
        const QString path = i == 0 ? QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_")
                                    : QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[%1]").arg(i);
        DatenBase* r = steuer->GetDB(path, true);
        r->getVar(QStringLiteral("Arbeitgeber"), QString(), true)->setValue(DatenTyp(QStringLiteral("Firma %1").arg(i)));
        r->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true)->setValue(DatenTyp(EuroType::fromCents(100000 + i)));
        r->getVar(QStringLiteral("Lohnsteuer"), QString(), true)->setValue(DatenTyp(EuroType::fromCents(10000 + i)));
    }
    for (int i = 1; i <= children; ++i) {
        // Children carry their number in braces, from {1} to {50}.
        DatenBase* r = steuer->GetDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}").arg(i), true);
        r->getVar(QStringLiteral("ki1_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Kind %1").arg(i)));
        r->getVar(QStringLiteral("ki1_Geburtsdatum"), QString(), true)->setValue(DatenTyp(zDate(1, 1, 2010)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object is made, because Qt picks its platform plugin in
    // that constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QByteArray json;
    KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"), QStringLiteral("XMLRES"),
                                   json);
    FormSchema::Result read = FormSchema::fromJson(json);
    // Without a schema neither the tree nor the forms can be built, so the bench ends here with
    // the reader's message.
    if (!read.schema) {
        std::fprintf(stderr, "%s\n", qPrintable(read.error));
        return 1;
    }
    // Ownership moves into the installed schema and read.schema is empty afterwards, hence the
    // fetch through instance() on the next line.
    FormSchema::install(std::move(read.schema));
    const FormSchema* schema = FormSchema::instance();
    // The hook keeps the plain pointer, so this schema has to stay installed while forms are in
    // use.
    kxFormSchemas::setRecordSchemaHook([schema](const QString& path) { return schema->recordFor(path); });
    // Records with form number 0 are passed over, and the others become reachable by number, as
    // show() below needs.
    for (const auto& r : schema->records())
        if (r->formNr)
            kxFormPaths::registerForm(r->formNr, r->path);
    // The active case is looked up on each call and not captured, so the builder can be set before
    // the case exists.
    kx_setNaviTreeBuilder([](kxNaviTree_* tree) {
        FormSchema::instance()->buildNaviTree(tree, GetSteuerPtr(ProjektIndex::activeIndex()));
    });

    constexpr int Employers = 200;
    constexpr int Children = 50;
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    fill(steuer, Employers, Children);

    // Declared before the view that points to it, so it is destroyed after the view.
    kxNaviTree_ tree;
    kxNaviView navi(nullptr, &tree, nullptr);
    FormularApp form(nullptr, kxViewer::Formular, nullptr);
    // Both views get a size and are shown, because Qt sends no paint events to hidden widgets and
    // that work would be missing from the times.
    navi.resize(300, 800);
    form.resize(1000, 800);
    navi.show();
    form.show();
    auto show = [&form](int formNr) {
        declSlist<Identifikator> pages;
        // The page is made with new and held by pointer, so deleteAll() may come only after
        // showPages() has read it.
        pages.append(new Identifikator(formNr, 0, 3, 3, 0));
        form.showPages(pages);
        pages.deleteAll();
        // Runs the layout and paint work that showing the pages has posted, so it falls into the
        // timed step.
        QCoreApplication::processEvents();
    };
    const double rebuild = bestMs(10, [&] {
        navi.rebuild();
        QCoreApplication::processEvents();
    });
    // Taken from the tree after the rebuilds, so that the plain tree below gets as many nodes.
    const int nodes = tree.nodes().size();
    const double employers = bestMs(10, [&] { show(2003); });
    // Read before the next form is shown, as the same view then holds the children's rows.
    const int employerRows = form.getFormView()->rowCount();
    const double children = bestMs(10, [&] { show(2004); });
    const int childRows = form.getFormView()->rowCount();

    // The same widgets without data: a tree of as many plain nodes and a
    // table of as many empty rows.
    kxNaviTree_ plainTree;
    for (int i = 0; i < nodes; ++i)
        plainTree.addNode(kxNaviNode{i + 1, QStringLiteral("N%1").arg(i), QStringLiteral("Knoten %1").arg(i), true, -1});
    // The builder would fill any tree it is handed from the case. It is taken out after the last
    // timed rebuild of the real tree, so that the plain one keeps the nodes added above.
    kx_setNaviTreeBuilder(nullptr);
    kxNaviView plainNavi(nullptr, &plainTree, nullptr);
    plainNavi.resize(300, 800);
    plainNavi.show();
    const double plainRebuild = bestMs(10, [&] {
        plainNavi.rebuild();
        QCoreApplication::processEvents();
    });
    QTableWidget plainTable(0, 3);
    plainTable.resize(1000, 800);
    plainTable.show();
    auto plainRows = [&plainTable](int rows) {
        // Drops the rows and their items from the run before, so each run builds the whole table
        // from nothing.
        plainTable.setRowCount(0);
        for (int r = 0; r < rows; ++r) {
            plainTable.insertRow(r);
            // The table takes ownership of each item and deletes it when its row goes.
            for (int c = 0; c < 3; ++c)
                plainTable.setItem(r, c, new QTableWidgetItem(QStringLiteral("x")));
        }
        QCoreApplication::processEvents();
    };
    // Uses the row counts read from the real forms, so both sides build equally many rows.
    const double plainEmployers = bestMs(10, [&] { plainRows(employerRows); });
    const double plainChildren = bestMs(10, [&] { plainRows(childRows); });

    std::printf("forms bench: %d employers, %d children\n", Employers, Children);
    std::printf("  navigation rebuild (%d nodes):      %7.2f ms   without data: %7.2f ms\n", nodes, rebuild, plainRebuild);
    std::printf("  switch to employers (%d rows):     %7.2f ms   without data: %7.2f ms\n", employerRows, employers,
                plainEmployers);
    std::printf("  switch to children (%d rows):       %7.2f ms   without data: %7.2f ms\n", childRows, children,
                plainChildren);
    kx_deleteAllSteuerPtr();
    return 0;
}
