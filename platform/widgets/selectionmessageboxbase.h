#pragma once
// Frame of the choice dialog: title, question text, details, a container for
// the choice buttons, an optional check box and the action bar with one
// standard button and a help control.
#include <platform/services/dialogbutton.h>
#include <platform/widgets/kltdialog.h>

#include <QSize>

class QCheckBox;
class QLabel;
class QPushButton;

namespace KLT {

class SelectionMessageBoxBase : public Dialog
{
    Q_OBJECT
public:
    // One choice button: icon key and size, title, description, note.
    struct ButtonBase {
        ButtonBase() = default;
        ButtonBase(const QString& iconKey, const QSize& iconSize, const QString& title,
                   const QString& description = QString(), const QString& note = QString())
            : iconKey(iconKey), iconSize(iconSize), title(title), description(description), note(note)
        {
        }
        QString iconKey;
        QSize iconSize;
        QString title;
        QString description;
        QString note;
    };

    // buttonType: the standard button of the action bar (0: none); it closes
    // the dialog without a choice. help: empty for no help control.
    SelectionMessageBoxBase(QWidget* parent, const QString& title, const QString& text, const QString& details,
                            KLT::DialogButton::ButtonType buttonType, const QString& help);
    ~SelectionMessageBoxBase() override;

    QWidget* buttonsContainer() const { return m_buttons; }
    QString titleText() const;
    QString text() const;
    QString detailsText() const;
    QString helpReference() const { return m_help; }
    QPushButton* standardButton() const { return m_standard; }
    QPushButton* helpButton() const { return m_helpButton; }

    void setCheckBoxVisible(bool visible);
    void setCheckBoxText(const QString& text);
    void setCheckBoxChecked(bool checked);
    bool checkBoxIsChecked() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void linkActivated(const QString& link);

private:
    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_details;
    QWidget* m_buttons;
    QCheckBox* m_checkBox;
    QPushButton* m_standard = nullptr;
    QPushButton* m_helpButton = nullptr;
    QString m_help;
};

} // namespace KLT
