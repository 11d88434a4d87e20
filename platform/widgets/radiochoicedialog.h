#pragma once
// A choice among a few texts as radio buttons, in the kit's framed dialog:
// a title, a text above, a question before the choices and an optional note
// below. "Weiter" (DialogButton::Next) confirms; pressedButton tells which
// button ended the dialog, getSelection the chosen index.
#include "kltdialog.h"

#include <QStringList>

class QButtonGroup;

namespace KLT {

class RadioChoiceDialog : public Dialog
{
    Q_OBJECT
public:
    // cancelable adds "Abbrechen"; a null note shows none.
    RadioChoiceDialog(const QString& title, const QString& text, const QString& question, const QStringList& choices,
                      const QString& note, int preselected, bool cancelable, QWidget* parent);

    // The button that ended the dialog (0 while none did).
    unsigned int pressedButton() const { return m_pressed; }
    // The chosen index, -1 for none.
    int getSelection() const;
    void setSelection(int index);

protected:
    void standardButtonClicked(unsigned int which) override;

private:
    QButtonGroup* m_group;
    unsigned int m_pressed = 0;
};

} // namespace KLT
