#pragma once
// The observer of undo and redo: it follows the entries of the form the user
// works in (the form view that has the focus, in the main window or in a
// dialog) and tells whether that form's entries can be undone or redone. The
// title bar's undo and redo act on that form.
#include <QObject>
#include <QUndoGroup>

class QUndoStack;
class QWidget;

namespace KltServices {

class CoreObserver : public QObject
{
    Q_OBJECT
public:
    static CoreObserver* instance();

    // Undo and redo are offered ("Private" / "enableIndoRedo" is 1).
    bool isUndoRedoPossible() const;
    // The entries of the form view that holds the widget become the ones
    // undo and redo act on; a widget outside a form view changes nothing.
    void follow(QWidget* focused);
    void watch(QUndoStack* stack);
    QUndoStack* activeStack() const { return m_group.activeStack(); }
    bool canUndo() const { return m_group.canUndo(); }
    bool canRedo() const { return m_group.canRedo(); }
    // Forgets every form's entries (at shutdown).
    void clear();

public slots:
    void undo();
    void redo();

signals:
    void undoAvailable(const bool available);
    void redoAvailable(const bool available);

private:
    CoreObserver();
    QUndoGroup m_group;
};

} // namespace KltServices
