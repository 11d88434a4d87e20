#pragma once
// The platform's dialog base on the kit's framed dialog (KLT::Dialog): its
// buttons by button type, a help page for the help buttons, exec through
// the interaction seam and the pressed button afterwards. KltFrameDialog is
// the empty frame (title bar, content, action bar) that callers fill.
#include <platform/widgets/kltdialog.h>

#include <QList>
#include <QString>

namespace KltServices {

namespace KltDialogButton {
// Button types of the frame's action bar.
enum KltButtonType : int {
    NoButton = 0,
    Yes = 1,
    No = 2,
    Close = 3,
    Ok = 4,
    Cancel = 5,
    Help = 6,
    Apply = 7,
    Save = 8,
    Discard = 9,
    Back = 10,
    Next = 11,
    Finish = 12,
};
// The kit's standard button (KLT::DialogButton) of a type, 0 for none.
unsigned int standardButton(KltButtonType type);
// The type of a standard button, NoButton for one without type.
KltButtonType buttonType(unsigned int standard);
} // namespace KltDialogButton

class KltDialog : public KLT::Dialog
{
    Q_OBJECT
public:
    // The framed dialog with the buttons of the types, in the bar's order;
    // the first affirmative one is the default button.
    KltDialog(const QList<KltDialogButton::KltButtonType>& buttons, QWidget* parent = nullptr);

    void enableResizing(bool on) { enableResize(on); }
    // The help page the help buttons open (kind 2 of the help viewer); an
    // empty help file means the program's help of the current mode.
    void setHelpPath(const QString& page, const QString& helpFile = QString());
    QString helpPage() const { return m_helpPage; }
    QString helpFile() const { return m_helpFile; }

    // Runs the dialog through the interaction seam and answers its result
    // (the seam's real run is QDialog's modal loop). A dialog already shown
    // without window modality stays modeless: it is shown (raised) and exec
    // answers at once with Rejected; the pressed button is then the one of
    // its last close.
    int exec() override;
    // The button that closed the dialog last, NoButton when none did (Esc,
    // not closed yet).
    KltDialogButton::KltButtonType getPressedButton() const;

    QPushButton* buttonOfType(KltDialogButton::KltButtonType type) const;

private:
    void callHelp();
    QString m_helpPage;
    QString m_helpFile;
    bool m_inSeam = false;
};

class KltFrameDialog : public KltDialog
{
    Q_OBJECT
public:
    // closeButton shows the title bar's close button.
    KltFrameDialog(const QString& title, const QList<KltDialogButton::KltButtonType>& buttons, bool closeButton,
                   QWidget* parent = nullptr);
};

} // namespace KltServices
