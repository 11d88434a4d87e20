#pragma once
#include <functional>
// The main-widget factory: opens the case's dialogs by dialog path and knows
// the widgets of the main window's central area.
//
// A dialog path names a node of the navigation tree ("AA[M]\AA0001",
// "KONT[M]\STAMM001[0]", compared without regard to case). The dialog of a
// path is the form-set view of that node: the records of the node, or of
// the nodes below it when the node has none of its own, as form rows the
// user edits. It opens on the dialog stack (GetFensterStack(1)) after the
// dialog on top there has saved its entry (saveTop); "LASTDLG" opens the
// last path opened again. A path the tree does not know is logged and
// opens nothing.
#include <platform/core/identifikator.h>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class FormularApp;
class QLabel;
class kxCommonMainWindow;
class kxFormView;

// The form-set view of a navigation node as a dialog of the dialog stack.
class kxDlgPathDialog : public QDialog
{
    Q_OBJECT
public:
    kxDlgPathDialog(QWidget* parent, const QString& dlgPath, const QString& title, const QList<Identifikator>& pages);
    ~kxDlgPathDialog() override;

    QString dlgPath() const { return m_dlgPath; }
    kxFormView* formView() const { return m_view; }
    // Selects the row of a field of a record (a message's place); false
    // when the dialog does not show it.
    bool focusField(const QString& recordPath, const QString& field);
    // The entry open in the form, stored (the stack saves its top this way);
    // false when it was rejected.
    Q_INVOKABLE bool saveDialog();

    // What the program adds below a page's form (its buttons); the program
    // sets it at start-up. Null answers: nothing.
    using PageExtras = std::function<QWidget*(const QString& dlgPath, QWidget* parent)>;
    static void setPageExtras(PageExtras maker);
    // Every dialog carries its path and its child id (the program's number
    // of the page, 0 for none) as the properties "dlgPath" and "childId";
    // the program sets at start-up which page has which id.
    using ChildIdOf = std::function<int(const QString& dlgPath)>;
    static void setChildIdOf(ChildIdOf lookup);

private:
    QString m_dlgPath;
    kxFormView* m_view;
    QLabel* m_message;
};

class kxMainWidgetFactory
{
public:
    explicit kxMainWidgetFactory(kxCommonMainWindow* window);
    ~kxMainWidgetFactory();

    // The factory of the running program (null before the program made one).
    static kxMainWidgetFactory* getMainWidgetFactory();
    // The program makes the factory of its main window at start-up (its
    // dialogs are the window's); uninstall removes it.
    static void install(kxCommonMainWindow* window);
    static void uninstall();

    // Opens the dialog of the path (see above); the dialog, or null when
    // the path names no node or the top dialog did not save.
    kxDlgPathDialog* openDialogByDlgPath(const QString& dlgPath);
    // The path opened last in this run, empty before the first. "LASTDLG"
    // opens it, or before the first the case's last dialog (file property
    // "LetzterDialog", kept in the case file).
    QString lastDlgPath() const { return m_lastPath; }
    // The pages a node's dialog shows: its own record, else those of the
    // nodes below it.
    static QList<Identifikator> pagesOfNode(const QString& dlgPath);

    // The form viewer of the central area, null when none was made.
    FormularApp* getFormularApp() const;
    // Shows a widget of the central area (the form viewer) again.
    void showWidget(QWidget* widget);
    kxCommonMainWindow* mainWindow() const;
    // Shows the help window's page again in the current font (nothing when
    // no help window was opened).
    void reloadHelpPage();

private:
    QPointer<kxCommonMainWindow> m_window;
    QString m_lastPath;
};
