#include "bescheidpruefungviewerhook.h"

#include <platform/services/message.h>
#include <platform/widgets/kltresources.h>

namespace KLT {

namespace {
BescheidFormViewerHook& viewerHook()
{
    static BescheidFormViewerHook hook;
    return hook;
}
} // namespace

void kx_setBescheidFormViewerHook(BescheidFormViewerHook hook)
{
    viewerHook() = std::move(hook);
}

bool kx_showBescheidForm(QWidget* parent, int form, int person, const QString& title)
{
    if (viewerHook() && viewerHook()(form, person, title))
        return true;
    // The hook answers false only when there is no main window whose form
    // viewer could show the page.
    kltMessageHinweis(parent,
                      QStringLiteral("Die Ansicht „%1“ konnte nicht geöffnet werden: Es ist kein Programmfenster "
                                     "mit einer Formularansicht geöffnet.")
                          .arg(title),
                      false, title);
    return false;
}

QString bescheidpruefungImageUrl(const QString& iconKey)
{
    // A resource is named by its ":/" path: rich-text labels load that one
    // (a "qrc:" address of an SVG draws only a placeholder there).
    const QString file = kx_imageFile(iconKey);
    return file.isEmpty() ? QStringLiteral(":/icons/%1.png").arg(iconKey) : file;
}

QString bescheidpruefungImageHtml(const QString& iconKey)
{
    return QStringLiteral("<img src=\"%1\" width=\"16\" height=\"16\">").arg(bescheidpruefungImageUrl(iconKey));
}

} // namespace KLT
