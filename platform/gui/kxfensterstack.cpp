/*
 * Keeps the open dialogs in order through guarded pointers that don't own them, so a dialog
 * destroyed elsewhere turns null in the list. Reads drop such entries first, which is why even
 * const methods change the list. Saving acts on the top dialog alone, while closing runs through
 * them all.
 */
#include "kxfensterstack.h"

#include "kxdialogobserver.h"
#include "kxmainwidgetfactory.h"

#include <platform/system/log.h>

#include <QMetaObject>

void kxFensterStack::prune() const
{
    // Backwards, since a removal shifts only entries already checked.
    for (int i = m_dialogs.size() - 1; i >= 0; --i)
        if (!m_dialogs.at(i))
            m_dialogs.removeAt(i);
}

void kxFensterStack::push(QWidget* dialog)
{
    if (!dialog)
        return;
    // Keeps each dialog on the stack once: pushing A onto A, B gives B, A.
    remove(dialog);
    m_dialogs.append(dialog);
    // The info column follows the dialog on top (tips pages, the tax slider).
    const auto* pathDialog = qobject_cast<kxDlgPathDialog*>(dialog);
    kxDialogObserver::getDialogObserver()->announceDialog(dialog, pathDialog ? pathDialog->dlgPath() : QString());
}

void kxFensterStack::remove(QWidget* dialog)
{
    for (int i = m_dialogs.size() - 1; i >= 0; --i)
        if (m_dialogs.at(i) == dialog)
            m_dialogs.removeAt(i);
}

QWidget* kxFensterStack::GetTop() const
{
    prune();
    return m_dialogs.isEmpty() ? nullptr : m_dialogs.last().data();
}

int kxFensterStack::count() const
{
    prune();
    return m_dialogs.size();
}

void kxFensterStack::KillAll(const kxEvent*)
{
    prune();
    const auto dialogs = m_dialogs;
    // Emptied before closing, so handlers run by close() can change the stack without disturbing
    // this loop over the copy.
    m_dialogs.clear();
    for (int i = dialogs.size() - 1; i >= 0; --i)
        if (dialogs.at(i))
            dialogs.at(i)->close();
}

bool kxFensterStack::saveTop(bool, bool, bool, bool)
{
    QWidget* top = GetTop();
    if (!top)
        return true;
    // A dialog without this method counts as saved.
    if (top->metaObject()->indexOfMethod("saveDialog()") < 0)
        return true;
    bool saved = false;
    if (!QMetaObject::invokeMethod(top, "saveDialog", Qt::DirectConnection, Q_RETURN_ARG(bool, saved))) {
        KLT_LOG_ASSERT(QStringLiteral("saveDialog nicht aufrufbar"));
        return false;
    }
    return saved;
}

kxFensterStack* GetFensterStack(int which)
{
    static kxFensterStack* stack = nullptr;
    if (which == -1) {
        // Dialogs stay open; pointers to the stack obtained earlier dangle, and the next call with
        // 1 creates an empty one.
        delete stack;
        stack = nullptr;
        return nullptr;
    }
    if (which != 1)
        return nullptr;
    if (!stack)
        stack = new kxFensterStack;
    return stack;
}
