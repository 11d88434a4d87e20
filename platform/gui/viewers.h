#pragma once
// Viewers of the main window's central area and the form content they show.
//
// A viewer is a widget made by the viewer registry for a viewer kind; the
// view controller (ViewControllerBase) keeps at most one viewer per kind in
// the central area and shows the selected one. The form viewer FormularApp
// shows the case's records as form pages: a page (Identifikator) names a
// record of the active case by its data path (the page's name) or by its
// form number (kxFormPaths), and the viewer lists the record's variables
// with their values.
//
// The form content (FormularTypeBase) is the list of pages the case has, with
// the general annexes per person; the view controller builds it from the
// active case on demand and drops it when the data changed.
#include <platform/core/identifikator.h>
#include <platform/gui/kxevent.h>

#include <QList>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>

#include <functional>

class DatenBase;
class QLabel;
class ViewControllerBase;

// Viewer kinds the program asks for by number.
namespace kxViewer {
constexpr int Formular = 1;          // the main form viewer
constexpr int FormularDirekt = 13;   // direct form viewer
constexpr int FormularErfassung = 19;// form entry
} // namespace kxViewer

// A node of the form tree a viewer may be opened for; kept for the callers' form.
class kxFviewTreeNode;

// A printed page: the form page and its title.
class DruckSeite
{
public:
    DruckSeite() = default;
    explicit DruckSeite(const Identifikator& id) : m_id(id) {}
    const Identifikator& id() const { return m_id; }

private:
    Identifikator m_id;
};

// The general annexes of one person: form pages added on top of the case's own.
class FormularSeite
{
public:
    virtual ~FormularSeite();
    const QList<Identifikator>& anlagen() const { return m_anlagen; }
    // Removes every annex of that form number; answers how many went.
    int delAnlage(int formNr);
    // Adds the annex (kind 1, both persons) for the record `data` (may be null).
    virtual void addAnlage(int formNr, DatenBase* data, int flags);

private:
    QList<Identifikator> m_anlagen;
};

class FormularTypeBase : public kxStatusFlags
{
public:
    virtual ~FormularTypeBase();
    // The case's pages, in the order of its records.
    QList<Identifikator>& pages() { return m_pages; }
    const QList<Identifikator>& pages() const { return m_pages; }
    bool containsPage(const Identifikator& id) const;

private:
    QList<Identifikator> m_pages;
};

// The form content of a tax case: its pages and the general annexes.
class FormularType : public FormularTypeBase
{
public:
    // besitzer 1 taxpayer, 2 spouse, 3 both; any other answers the list of both.
    FormularSeite* AllgAnlagen(int besitzer);

private:
    FormularSeite m_anlagen[3];
};

// The data path of a form number; forms register theirs.
namespace kxFormPaths {
void registerForm(int formNr, const QString& path);
// The page's name when it has one, else the registered path of its form number
// (empty when none is registered).
QString pathFor(const Identifikator& id);
// The records of a path in the case: the record itself, or, when the last
// segment names no instance, every instance of a repeated record (a child's
// record carries its number, "Ki0001_{1}").
QList<class DatenBase*> recordsOf(class DatenBase* root, const QString& path);
void reset();
} // namespace kxFormPaths

// The table of a form viewer: one row per variable of each shown page.
class kxFormView : public QTableWidget
{
    Q_OBJECT
public:
    explicit kxFormView(QWidget* parent);
    // Fills the rows from the pages' records in the active case.
    void showPages(const QList<Identifikator>& pages);
    // Selects the rows of that page; false when it is not shown.
    bool selection(const Identifikator& id);
    // The rows' text: "path\\variable" -> value text, in row order.
    QStringList rowTexts() const;

private:
    QList<Identifikator> m_rowPages;
};

class FormularApp : public QWidget
{
    Q_OBJECT
public:
    FormularApp(ViewControllerBase* controller, int viewerType, QWidget* parent);
    ~FormularApp() override;

    int viewerType() const { return m_viewerType; }
    // The viewer is the one the central area shows now.
    bool isActive() const;
    kxFormView* getFormView() const { return m_view; }
    // The pages shown last (empty before the first).
    const QList<Identifikator>& getLastPages() const { return m_lastPages; }
    // Shows the pages (the list's elements stay the caller's).
    void showPages(const declSlist<Identifikator>& pages);

    // Reads the shown values again. With pages they replace the shown ones;
    // without, the last pages are read again. Clears the update-needed mark.
    void updateFormularInhalt(FormularTypeBase* inhalt, declSlist<Identifikator>* pages, void* reserved,
                              const QString& text);
    int updateCount() const { return m_updates; }

    bool needsUpdate() const { return m_needsUpdate; }
    void setNeedsUpdate(bool on) { m_needsUpdate = on; }

private:
    ViewControllerBase* m_controller;
    int m_viewerType;
    QLabel* m_title;
    kxFormView* m_view;
    QList<Identifikator> m_lastPages;
    bool m_needsUpdate = false;
    int m_updates = 0;
};

// Makes the viewer of a kind. Kinds 1, 13, 14, 17, 18 and 19 are form
// viewers unless registered otherwise.
namespace kxViewerRegistry {
using Factory = std::function<QWidget*(ViewControllerBase* controller, int viewerType, QWidget* parent)>;
void registerViewer(int viewerType, Factory factory);
bool hasViewer(int viewerType);
QWidget* create(ViewControllerBase* controller, int viewerType, QWidget* parent);
// Back to the built-in kinds; for tests.
void reset();
} // namespace kxViewerRegistry

// The pages of `lastPages` that the content still has (or that still name a
// record of the active case), appended to `out` as new elements the caller
// frees. Answers how many were appended.
int kx_fillListToShow(ViewControllerBase* controller, const QList<Identifikator>& lastPages,
                      declSlist<Identifikator>* out, bool, bool);
