#pragma once
// The flyout of the cloud account, below the ribbon's cloud button or the
// start center's: who is logged in, the cloud commands for the open case and
// for other files, and the logout. Each command goes to the main window as a
// cloud command string ("Backstage.Nimbra.<command>"), queued.
#include <QFrame>
#include <QPointer>
#include <QRect>

class QPushButton;

namespace KLT {

class CloudRibbonFlyout : public QFrame
{
    Q_OBJECT
public:
    // anchor: the button's rectangle in global coordinates.
    CloudRibbonFlyout(QWidget* parent, const QRect& anchor, int flags, QWidget* mainWindow);
    void setPointerPosition(int position) { m_pointer = position; }
    int pointerPosition() const { return m_pointer; }
    // The entry of a command ("downloadopenfile", "abmelden", ...); null when not offered.
    QPushButton* entry(const QString& command) const;
    // Shows it below the anchor, without waiting.
    void showFlyout();

signals:
    void logoutClicked();

private:
    void addEntry(const QString& text, const QString& command);

    QRect m_anchor;
    int m_pointer = 0;
    QPointer<QWidget> m_mainWindow;
};

} // namespace KLT
