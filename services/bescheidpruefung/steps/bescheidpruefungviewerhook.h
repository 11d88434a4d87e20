#pragma once
// Showing a form of the assessment check (the tax office's comments 2567,
// the full comparison 2566) for a person in the main window's viewer. The
// main window lives above this library: the program installs the hook at
// start-up. Without it the user is told that the view is not available.
#include <QString>

#include <functional>

class QWidget;

namespace KLT {

// form, person (1 taxpayer, 2 spouse, 3 both), window title; true when shown.
using BescheidFormViewerHook = std::function<bool(int form, int person, const QString& title)>;
void kx_setBescheidFormViewerHook(BescheidFormViewerHook hook);
// Recomputes and shows the form; tells the user (parent) when it cannot.
bool kx_showBescheidForm(QWidget* parent, int form, int person, const QString& title);

// An HTML image reference of an icon in size 16 (empty without the icon).
QString bescheidpruefungImageHtml(const QString& iconKey);
// The URL of an icon's image for rich texts.
QString bescheidpruefungImageUrl(const QString& iconKey);

} // namespace KLT
