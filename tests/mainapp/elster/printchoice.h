#pragma once
// The print dialog "Drucken und Abgabe" as the user answers it for a
// filing: the kind of transmission (2: ELSTER), the taxpayer ticked, the
// spouse when asked, then OK.
#include <platform/elstergui/druckdialog.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include <functional>

inline std::function<int(QDialog*)> answerPrintDialog(int kind = 2, bool spouse = false)
{
    return [kind, spouse](QDialog* d) {
        auto* dialog = qobject_cast<kxPrintDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->abgabeart()->setCurrentIndex(dialog->abgabeart()->findData(kind));
        dialog->stpfl()->setChecked(true);
        dialog->gatte()->setChecked(spouse);
        dialog->okButton()->click();
        return dialog->result();
    };
}
