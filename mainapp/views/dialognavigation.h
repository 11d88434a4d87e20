#pragma once
// The viewer "Navigation nach Dialogen" of the central area: the case's
// dialogs as the navigation tree lists them, each opened as a dialog in
// front of the window. A search line narrows the list to the dialogs whose
// title holds the text; the history lists the dialogs opened from here,
// the latest first.
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

class DialogNavigation : public QWidget
{
    Q_OBJECT
public:
    explicit DialogNavigation(QWidget* parent);

    // Fills the list again from the navigation tree (only the dialogs the
    // navigation shows); the search stays.
    void rebuild();
    // Opens the dialog of the path as its entry does; false when the
    // navigation has no such dialog.
    bool openDialogPath(const QString& path);
    QTreeWidget* dialogList() const { return m_tree; }
    QLineEdit* searchLine() const { return m_search; }
    QListWidget* historyList() const { return m_history; }
    // The dialog paths opened from here, the latest first.
    const QStringList& history() const { return m_paths; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applySearch();
    void opened(const QString& path, const QString& title);

    QLineEdit* m_search;
    QTreeWidget* m_tree;
    QLabel* m_empty;
    QListWidget* m_history;
    QStringList m_paths;
};
