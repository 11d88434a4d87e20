#pragma once
// Dialog base of the widget kit: a QDialog with a help request signal and
// accept/reject checks a subclass can veto.
//
// The framed form (the constructor with element, buttons and flags) lays the
// dialog out as the kit's dialogs look: a title bar ("frameTitleBar") with
// the title, a help button and a close button, the content, and an action
// bar ("frameActionBar") with an extra widget on the left and the standard
// buttons of the button set (KLT::DialogButton flags) on the right.
#include <QDialog>
#include <QPointer>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSizeGrip;
class QVBoxLayout;

namespace KLT {

class Dialog : public QDialog
{
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);
    // The framed dialog. element selects the kit's look (a dynamic property
    // "element" for the style sheets); flag 4 keeps the dialog a tool window.
    Dialog(QWidget* parent, int element, unsigned int buttons, unsigned int defaultButton, int flags);
    ~Dialog() override;

    void accept() override;
    void reject() override;

    // ---- the framed form (no effect on the plain one)
    bool isFramed() const { return m_framed; }
    void enableResize(bool on);
    void enableCloseButton(bool on);
    // Sets the window title and the title bar's text.
    void setWindowTitle(const QString& title);
    // The content between title bar and action bar; the dialog takes it over,
    // a content set before is deleted.
    void setContent(QWidget* content, Qt::Alignment alignment = Qt::Alignment());
    QWidget* content() const { return m_content; }
    // The widget on the left of the action bar; one set before is deleted.
    void setExtraActionBarWidget(QWidget* widget);
    QWidget* extraActionBarWidget() const { return m_extra; }
    void setActionBarDarkBackground(bool on);
    // The standard button of the set (null when the set lacks it).
    QPushButton* button(unsigned int which) const;
    QFrame* titleBar() const { return m_titleBar; }
    QFrame* actionBar() const { return m_actionBar; }
    QPushButton* helpButton() const { return m_help; }
    QPushButton* closeButton() const { return m_close; }
    int element() const { return m_element; }
    // The standard button that ended the dialog last (0 for none).
    unsigned int clickedButton() const { return m_clicked; }

signals:
    void helpClicked(const QString& help);

protected:
    // Whether the dialog may be accepted / rejected now; the base allows it.
    virtual bool checkAccept() { return true; }
    virtual bool checkReject() { return true; }
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A standard button of the action bar or the title bar's close button
    // (Close) was clicked: affirmative buttons accept, Help asks for help,
    // the others reject.
    virtual void standardButtonClicked(unsigned int which);

private:
    void buildFrame(unsigned int buttons, unsigned int defaultButton);

    bool m_framed = false;
    int m_element = 0;
    unsigned int m_clicked = 0;
    QFrame* m_titleBar = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_close = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<QWidget> m_content;
    QFrame* m_actionBar = nullptr;
    QHBoxLayout* m_actionLayout = nullptr;
    QPointer<QWidget> m_extra;
    QList<QPair<unsigned int, QPushButton*>> m_buttons;
    QSizeGrip* m_grip = nullptr;
};

} // namespace KLT
