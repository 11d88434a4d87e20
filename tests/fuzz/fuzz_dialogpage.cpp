// A dialog page description: read, shown against a record, its conditions,
// texts and plausibility checks worked.
#include "fuzzsupport.h"

#include <platform/core/datenbase.h>
#include <platform/gui/zwindialog.h>

#include <QApplication>

#include <memory>

// Reads the input as a page description and works the page only if readXml accepts it. The
// application and the three-field record are built once and shared by later inputs; the page is
// new each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "quon-fuzz";
    static char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so these are static too and outlive this
    // call. It must exist before the page, as widgets need it.
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    static std::unique_ptr<DatenBase> record = [] {
        auto r = std::make_unique<DatenBase>(QStringLiteral("Rec"));
        r->addVar(QStringLiteral("a"), DatenTyp(1));
        r->addVar(QStringLiteral("t"), DatenTyp(QStringLiteral("Text")));
        r->addVar(QStringLiteral("liste"), DatenTyp(0), 2);
        return r;
    }();
    QuonFuzz::NoAssertion guard;
    zWinDialog page(nullptr, zResId(1));
    page.SetEditDaten(record.get());
    if (page.readXml(QuonFuzz::text(data, size), false)) {
        page.refreshControls();
        (void)page.plausiFailures();
        (void)page.isHiddenByCondition(QStringLiteral("a"));
    }
    return 0;
}
