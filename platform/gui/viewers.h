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
//
// The form view (kxFormView) is in formview.cpp, the form viewer in
// formviewer.cpp, the form content, the registry and the view controller in
// viewers.cpp; what they share in viewerparts.h.
#include <platform/core/identifikator.h>
#include <platform/gui/kxevent.h>
#include <platform/core/formpaths.h>
#include <platform/core/kxformfield.h>

#include <QList>
#include <QPointer>
#include <QTableWidget>
#include <QUndoStack>
#include <QVector>
#include <QWidget>

#include <functional>

class DatenBase;
class Steuer;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ViewControllerBase;
class kxFormPage;

// Viewer kinds the program asks for by number.
namespace kxViewer {
constexpr int Formular = 1;          // the main form viewer
constexpr int FormularDirekt = 13;   // direct form viewer
constexpr int FormularErfassung = 19;// form entry
} // namespace kxViewer

// A node of the form tree a viewer may be opened for; kept for the callers' form.
class kxFviewTreeNode;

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

// The table of a form viewer: one row per field of each shown page. Fields
// the form set describes are edited in the value column (Tab moves to the
// next field, Enter confirms); what a user types is checked by the field's
// type, a rejected text keeps the stored value and shows a German message.
// Every change goes through the view's undo stack, marks the case changed
// and is announced (kxFormSchemas::notifyChanged). Texts of the case are shown
// as plain text.
class kxFormView : public QTableWidget
{
    Q_OBJECT
public:
    explicit kxFormView(QWidget* parent);
    ~kxFormView() override;
    // Fills the rows from the pages' records in the active case.
    void showPages(const QList<Identifikator>& pages);
    // Reads the values of the shown pages again.
    void reread() { showPages(m_pages); }
    // Shows the case's values again in the rows (the rows and an open entry
    // stay): after the program filled fields from others. The pages that
    // show the rows follow (valuesRefreshed).
    void refreshValues();
    // Selects the rows of that page; false when it is not shown.
    bool selection(const Identifikator& id);
    // The rows' text: "record path\\variable = value" (the page title for a
    // page without record), in row order.
    QStringList rowTexts() const;

    // The row of a field of a record, -1 when not shown.
    int rowOf(const QString& recordPath, const QString& field) const;
    bool isEditableRow(int row) const;
    QString recordPathAt(int row) const;
    QString fieldAt(int row) const;
    const kxRecordSchema* schemaAt(int row) const;
    // Checks and stores the text of a row's field, as the user's entry does.
    // False (the stored value kept, the message shown) when rejected or the
    // row takes no entry.
    bool setFieldText(int row, const QString& text);
    // The entry open in the value column, stored; false when it was rejected
    // (with keepRejected the entry then stays open, else it is closed).
    bool commitPendingEdit(bool keepRejected = false);
    // The text of a refused entry, handed once to the editor that opens
    // again on its field so the user corrects it; empty for another row.
    QString takeRefusedText(int row);
    // The case the rows were read from, while it is open; null once another
    // case took its place (its slot emptied or filled anew). Every read and
    // every entry of the view goes to this case alone, never to one opened
    // after it.
    Steuer* shownCase() const;
    // The rows were read from the case open now.
    bool showsActiveCase() const;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The last message of a rejected entry (empty after a good one).
    const QString& message() const { return m_message; }

    // Repeated records of the row's page: a new instance after the last, or
    // the row's instance removed (both undoable).
    bool addInstance(int row);
    // The record the last addInstance made (empty before any).
    QString lastAddedPath() const { return m_lastAdded; }
    bool removeInstance(int row);
    QUndoStack* undoStack() { return &m_undo; }

    // Stores a value without undo step; used by the undo commands.
    bool applyValue(const QString& recordPath, const QString& field, const DatenTyp& value);

signals:
    void messageChanged(const QString& text);
    void caseDataChanged(const QString& recordPath);
    // The case's values were shown again in the rows (refreshValues).
    void valuesRefreshed();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Row {
        Identifikator page;
        QString recordPath;  // empty for the "(keine Daten)" row
        QString field;
        const kxRecordSchema* schemaEntry = nullptr;
        const kxFieldSchema* fieldSchema = nullptr;
    };
    void addRow(const Row& row, const QString& title, const QString& label, const QString& value);
    void setMessage(const QString& text);
    void announce(const QString& recordPath);
    QString valueText(const Row& row) const;
    int nextEditableRow(int from, int step) const;

    QList<Identifikator> m_pages;
    QVector<Row> m_rows;
    QUndoStack m_undo;
    QString m_lastAdded;
    QString m_message;
    // The case the rows were read from: its slot and its serial (a case read
    // anew into the slot is another case, even at the same address).
    int m_caseSlot = -1;
    quint64 m_caseSerial = 0;
    bool m_rejected = false;
    int m_refusedRow = -1;
    QString m_refusedText;
    friend class kxFormRecordCommand;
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

    // The German message line under the form (a rejected entry).
    QLabel* messageLine() const { return m_message; }
    // The shown pages as the user fills them in: one form page per record,
    // built from the same rows as the table.
    QList<kxFormPage*> formPages() const;
    // The table of every row ("Formular | Feld | Wert") in place of the
    // pages: a view for developers (Strg+Umschalt+T).
    void setDeveloperView(bool on);
    bool developerView() const { return m_developerView; }
    // Puts the focus into a field of the pages: the record's (any record
    // when empty), its first field in the form's order when none is named.
    bool focusField(const QString& recordPath = QString(), const QString& field = QString());
    // The help column of the window shows the help of the page shown.
    void showPageHelp();
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }

    // The pages read anew from the case open now when they were read from
    // another one (which was closed or replaced since).
    void rereadIfAnotherCase();

signals:
    // Other pages are shown (the info column follows the form).
    void pagesShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateButtons();
    // The form pages for the table's rows: built anew when the shown records
    // or fields changed, else their values read again.
    void updatePages();
    // The table's row of the focused page field (-1: none).
    int currentRow() const;

    ViewControllerBase* m_controller;
    int m_viewerType;
    QLabel* m_title;
    kxFormView* m_view;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_pageArea = nullptr;
    QWidget* m_pageBox = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    QList<QPointer<kxFormPage>> m_formPages;
    QStringList m_pageKeys;
    int m_pageRow = -1;
    bool m_developerView = false;
    QMetaObject::Connection m_focusWatch;
    QLabel* m_message;
    QPushButton* m_add;
    QPushButton* m_remove;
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
