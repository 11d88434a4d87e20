#pragma once
// The stack of open case dialogs, the newest on top.
#include <QList>
#include <QPointer>
#include <QWidget>

class kxEvent;

class kxFensterStack
{
public:
    // Puts an open dialog on top; a dialog already on the stack moves to the top.
    void push(QWidget* dialog);
    // Takes a dialog off the stack (it stays open).
    void remove(QWidget* dialog);
    // The top dialog, null when the stack is empty.
    QWidget* GetTop() const;
    int count() const;
    // Closes every dialog, the top first, and empties the stack.
    void KillAll(const kxEvent* event);
    // Saves the top dialog: a dialog that has the invokable "bool saveDialog()"
    // is asked; answers false when it did not save. True without a top dialog.
    bool saveTop(bool ask, bool silent, bool check, bool force);

private:
    void prune() const;
    mutable QList<QPointer<QWidget>> m_dialogs;
};

// Stack 1 is the dialog stack; -1 releases it (answers null).
kxFensterStack* GetFensterStack(int which);
