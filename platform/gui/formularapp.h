#pragma once
// The form viewer (FormularApp), the form application of the main window's
// central area: it shows the case's records as form pages. A page
// (Identifikator) names a record of the active case by its data path (the
// page's name) or by its form number (kxFormPaths), and the viewer lists the
// record's variables with their values, as pages to fill in and, for
// developers, as the table behind them (kxFormView).
#include <platform/core/identifikator.h>
#include <platform/gui/kxformview.h>

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class FormularTypeBase;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ViewControllerBase;
class kxFormPage;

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

// The pages of `lastPages` that the content still has (or that still name a
// record of the active case), appended to `out` as new elements the caller
// frees. Answers how many were appended.
int kx_fillListToShow(ViewControllerBase* controller, const QList<Identifikator>& lastPages,
                      declSlist<Identifikator>* out, bool, bool);
