#pragma once
// KLT::Flyout: a small window that drops from an anchor widget and holds one
// content widget; it closes when the user clicks outside it.
#include <QFrame>
#include <QPoint>
#include <QPointer>

class QVBoxLayout;

namespace KLT {

class Flyout : public QFrame
{
    Q_OBJECT
public:
    // Hangs at `position` (global screen coordinates, its top-right corner).
    Flyout(QWidget* anchor, const QPoint& position, int flags, QWidget* parent);
    // Placed below the anchor's centre.
    Flyout(QWidget* anchor, int flags, QWidget* parent);

    // The x offset of the pointer from the flyout's right edge; 0 draws none.
    void setPointerPosition(int position) { m_pointer = position; }
    int pointerPosition() const { return m_pointer; }
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setDeleteOnClose(bool on);
    QWidget* anchor() const { return m_anchor; }
    bool hasPosition() const { return m_hasPosition; }
    // Shows the flyout at its place.
    void show();

private:
    void init();
    QPointer<QWidget> m_anchor;
    QPoint m_position;
    bool m_hasPosition = false;
    int m_flags = 0;
    int m_pointer = 20;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

} // namespace KLT
