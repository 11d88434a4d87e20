#pragma once
// The viewers of the main window's central area by kind: a viewer is a
// widget the registry makes for a viewer kind; the view controller
// (ViewControllerBase) keeps at most one viewer per kind in the central area
// and shows the selected one. The program registers its viewers at start-up.
#include <QtGlobal>

#include <functional>

class QWidget;
class ViewControllerBase;

// Viewer kinds the program asks for by number.
namespace kxViewer {
constexpr int Formular = 1;                // the main form viewer
constexpr int FormularDirekt = 13;         // direct form viewer (navigation by forms)
constexpr int FormularDirektErfassung = 14;// direct form entry
constexpr int DialogNavigation = 17;       // navigation by dialogs
constexpr int Seiten = 18;                 // pages shown for themselves: checklist, assessment pages
constexpr int FormularErfassung = 19;      // form entry

// The kinds that are the form application: the viewer the user fills the
// case's forms in ("Zuletzt gezeigte Formulare" comes back to it). A page
// viewer (kind 18) in front of it covers it without taking its place.
constexpr bool isFormApplication(int kind)
{
    return kind == Formular || kind == FormularDirekt || kind == FormularDirektErfassung || kind == FormularErfassung;
}
} // namespace kxViewer

// Makes the viewer of a kind. Without a registration the form kinds (1, 13,
// 14, 19) and the page viewer (18) are plain form viewers; the program
// registers its own viewers for every kind at start-up.
namespace kxViewerRegistry {
using Factory = std::function<QWidget*(ViewControllerBase* controller, int viewerType, QWidget* parent)>;
void registerViewer(int viewerType, Factory factory);
bool hasViewer(int viewerType);
QWidget* create(ViewControllerBase* controller, int viewerType, QWidget* parent);
// Back to the built-in kinds; for tests.
void reset();
} // namespace kxViewerRegistry
