#include "kxprogressdialog.h"

#include <QCoreApplication>

namespace {
int& openPending()
{
    static int count = 0;
    return count;
}
} // namespace

kxProgressDialog::kxProgressDialog(QWidget* parent, Qt::WindowFlags flags) : QProgressDialog(parent, flags)
{
    setCancelButton(nullptr);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
    setWindowModality(Qt::WindowModal);
}

void kxProgressDialog::startPending()
{
    setRange(0, 0);
    setValue(0);
    if (!m_pending) {
        m_pending = true;
        ++openPending();
    }
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int kxProgressDialog::openCount() { return openPending(); }

void kxProgressDialog::closeEvent(QCloseEvent* event)
{
    QProgressDialog::closeEvent(event);
}

void kxProgressDialog::hideEvent(QHideEvent* event)
{
    if (m_pending) {
        m_pending = false;
        --openPending();
    }
    QProgressDialog::hideEvent(event);
}
