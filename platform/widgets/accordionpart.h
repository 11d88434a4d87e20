#pragma once
// One part of an accordion: a header that is always shown and a content
// widget shown while the part is open. A click on the header (outside the
// header's own buttons) opens or closes the part.
#include "accordion.h"

#include <QFrame>
#include <QPointer>

class QPropertyAnimation;
class QVBoxLayout;

namespace KLT {

class AccordionPart : public QFrame
{
    Q_OBJECT
public:
    explicit AccordionPart(QWidget* parent = nullptr);
    ~AccordionPart() override;

    // The part takes ownership; a former header or content is deleted.
    void setHeader(QWidget* header);
    QWidget* header() const { return m_header; }
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    AccordionState state() const { return m_state; }
    bool isOpen() const { return m_state == AccordionOpen; }

    // Duration of the opening and closing animation of every part in ms;
    // 0 switches at once.
    static void setAnimationDuration(int ms);
    static int animationDuration();

public slots:
    // Switches without animation; stateChanged follows a real change.
    void setState(KLT::AccordionState state);
    // Switches with the animation; stateChanged is emitted at once (the new
    // state is already the part's), animationFinished when it has ended.
    void setStateAnimated(KLT::AccordionState state);
    void toggle();

signals:
    void stateChanged(KLT::AccordionState state);
    void animationFinished(KLT::AccordionState state);
    void entered();
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyState(bool animated);
    void finishAnimation();

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_content;
    QPropertyAnimation* m_animation = nullptr;
    AccordionState m_state = AccordionClosed;
    bool m_pressedOnHeader = false;
};

} // namespace KLT
