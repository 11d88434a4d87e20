/*
 * Relays dialog and chart changes as signals and puts a picked account number into the field in
 * focus. For the latter it goes from the top dialog of the stack to that dialog's focus widget,
 * then tries a plain line edit, an open editor of a form view and the form view's current row, in
 * that order.
 */
#include "kxdialogobserver.h"

#include "kxfensterstack.h"
#include "kxformview.h"

#include <platform/system/log.h>

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QWidget>

kxDialogObserver* kxDialogObserver::getDialogObserver()
{
    // Never deleted, so no destructor of it runs during program exit.
    static kxDialogObserver* observer = new kxDialogObserver;
    return observer;
}

void kxDialogObserver::announceDialog(QWidget* dialog, const QString& dlgPath)
{
    emit aboutToShow(dialog, dlgPath);
}

void kxDialogObserver::announceChartChanged()
{
    emit refillAccounts();
}

namespace {

// The open field of a form view, when the edit belongs to one.
kxFormView* formViewOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* view = qobject_cast<kxFormView*>(p))
            return view;
    return nullptr;
}

} // namespace

bool kxDialogObserver::accountDoubleClicked(const QString& accountNumber)
{
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* top = stack ? stack->GetTop() : nullptr;
    if (!top || accountNumber.isEmpty()) {
        kx_logInfo(QStringLiteral("Konto %1 gewählt: kein Dialog offen").arg(accountNumber));
        return false;
    }
    // The dialog's focus child stays its own while the user is in the info column.
    QWidget* focus = top->focusWidget();
    // A widget is not its own ancestor, so a dialog that holds the focus itself is turned away as
    // well.
    if (!focus || !top->isAncestorOf(focus)) {
        kx_logInfo(QStringLiteral("Konto %1 gewählt: kein Eingabefeld im Dialog").arg(accountNumber));
        return false;
    }
    // This also catches a form view's cell editor that has the focus itself; if that one is
    // read-only or disabled, the form view branch is not tried.
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        if (edit->isReadOnly() || !edit->isEnabled())
            return false;
        edit->setText(accountNumber);
        return true;
    }
    if (auto* view = qobject_cast<kxFormView*>(focus); view || (view = formViewOf(focus))) {
        // An entry open in the value column takes the number like typed text.
        if (view->isEditing())
            for (QLineEdit* editor : view->viewport()->findChildren<QLineEdit*>())
                if (editor->isVisibleTo(view) && !editor->isReadOnly()) {
                    // Only the editor's text changes on this path; setFieldText is not called.
                    editor->setText(accountNumber);
                    return true;
                }
        // With no usable editor open, the number goes to the current row through setFieldText,
        // whose answer becomes the result.
        const int row = view->currentRow();
        if (row < 0 || !view->isEditableRow(row))
            return false;
        return view->setFieldText(row, accountNumber);
    }
    kx_logInfo(QStringLiteral("Konto %1 gewählt: das Feld im Dialog nimmt keine Kontonummer").arg(accountNumber));
    return false;
}
