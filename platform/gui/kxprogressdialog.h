#pragma once
// A small progress window for work that blocks the GUI: in its pending mode
// it shows a running bar without steps until it is closed.
#include <QProgressDialog>

class kxProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    explicit kxProgressDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Shows the window with a running bar (no steps, no cancel button).
    void startPending();
    bool isPending() const { return m_pending; }
    // The pending windows open now (for tests).
    static int openCount();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_pending = false;
};
