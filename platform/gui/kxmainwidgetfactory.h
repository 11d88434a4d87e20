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
// last path opened again, "DEFAULTDLG" the default page of the mode. A
// path the tree does not know is logged and opens nothing.
#include <platform/core/identifikator.h>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class FormularApp;
class QLabel;
class QStatusBar;
class kxCommonMainWindow;
class kxFormView;
class kxFormPage;
class kxNaviTree_;

// The form-set view of a navigation node as a dialog of the dialog stack.
class kxDlgPathDialog : public QDialog
{
    Q_OBJECT
public:
    kxDlgPathDialog(QWidget* parent, const QString& dlgPath, const QString& title, const QList<Identifikator>& pages);
    ~kxDlgPathDialog() override;

    QString dlgPath() const { return m_dlgPath; }
    // The rows behind the pages (the developers' table).
    kxFormView* formView() const;
    // The pages as the user fills them in, one per record.
    QList<kxFormPage*> formPages() const;
    // The values read again from the case, the pages with them.
    void reread();
    // Puts the focus into a field of a record (a message's place), the
    // table's row in the developers' view; false when the dialog does not
    // show it.
    bool focusField(const QString& recordPath, const QString& field);
    // The entry open in the form, stored (the stack saves its top this way);
    // false when it was rejected.
    Q_INVOKABLE bool saveDialog();

    // Command 900 ("dialog done", the main window's dialogDone): the entry
    // open in the form is stored as saveDialog stores it.
    static constexpr quint16 DialogDoneCommand = 900;

protected:
    bool event(QEvent* event) override;

public:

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
    FormularApp* m_app;
    QLabel* m_message;
};

// The frame of a tool dialog built in window mode 1 or 3: a window of its
// own around the dialog of a node, run modally by the caller. The dialog in
// it is on the dialog stack while the frame is open.
class kxDlgInfoFrame : public QDialog
{
    Q_OBJECT
public:
    kxDlgInfoFrame(QWidget* parent, int windowMode, bool withStatusbar);
    ~kxDlgInfoFrame() override;

    int windowMode() const { return m_mode; }
    // The dialog in the frame (null before one was put in).
    kxDlgPathDialog* getTop() const { return m_dialog; }
    void setDialog(kxDlgPathDialog* dialog);
    QStatusBar* statusBar() const { return m_status; }

    // The open frame of that window mode, null when none.
    static kxDlgInfoFrame* findDlgInfoFrame(int windowMode);
    // The frame opened last and still open, null when none.
    static kxDlgInfoFrame* getTopDlgInfoFrame();

private:
    int m_mode;
    QPointer<kxDlgPathDialog> m_dialog;
    QStatusBar* m_status = nullptr;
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
    // the path names no node or the top dialog did not save. "DEFAULTDLG"
    // opens the default page (defaultDialogPathIn).
    kxDlgPathDialog* openDialogByDlgPath(const QString& dlgPath);
    // The program names its mode's start page at start-up; the default page
    // is that page where the tree has it, else the tree's first page, and
    // none when the program answers "donotopen". It fills an empty middle
    // only: a page or form already shown stays.
    using DefaultDialogPath = std::function<QString()>;
    static void setDefaultDialogPath(DefaultDialogPath path);
    static QString defaultDialogPathIn(const kxNaviTree_* tree);
    // Builds the dialog of a node in the factory's default window mode
    // (kxDialogFactory): in modes 1 and 3 inside a new kxDlgInfoFrame, not
    // yet shown, its dialog put on the dialog stack; in mode 0 as
    // openDialogByDlgPath. Null when the path names no node.
    kxDlgPathDialog* buildDialogFromNode(const QString& dlgPath);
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
