/*
 * Maps viewer kinds to factories in one table that lives as long as the program. Registering a
 * kind again replaces its factory, and create() answers null for a kind without one.
 */
#include "kxviewerregistry.h"

#include "formularapp.h"

#include <QHash>

#include <utility>

namespace {
QHash<int, kxViewerRegistry::Factory>& viewerTable()
{
    static QHash<int, kxViewerRegistry::Factory> table;
    // Filled at first access and again after reset(), before the caller's own insert, so a
    // registration overrides a built-in kind whatever the order. Kind 17 has no built-in viewer.
    if (table.isEmpty()) {
        const auto form = [](ViewControllerBase* c, int vt, QWidget* parent) -> QWidget* {
            return new FormularApp(c, vt, parent);
        };
        for (int vt : {kxViewer::Formular, kxViewer::FormularDirekt, kxViewer::FormularDirektErfassung,
                       kxViewer::Seiten, kxViewer::FormularErfassung})
            table.insert(vt, form);
    }
    return table;
}
} // namespace

void kxViewerRegistry::registerViewer(int viewerType, Factory factory)
{
    viewerTable().insert(viewerType, std::move(factory));
}

bool kxViewerRegistry::hasViewer(int viewerType)
{
    return viewerTable().contains(viewerType);
}

QWidget* kxViewerRegistry::create(ViewControllerBase* controller, int viewerType, QWidget* parent)
{
    const auto it = viewerTable().constFind(viewerType);
    return it == viewerTable().constEnd() ? nullptr : (*it)(controller, viewerType, parent);
}

void kxViewerRegistry::reset()
{
    viewerTable().clear();
}
