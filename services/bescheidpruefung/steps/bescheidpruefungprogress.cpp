/*
 * Drives a progress dialog that start opens, step advances and stop closes; start and the
 * destructor both call stop, so an object has at most one dialog at a time.
 */
#include "bescheidpruefungprogress.h"

#include <platform/gui/kxprogressdialog.h>

#include <QCoreApplication>

BescheidpruefungProgress::~BescheidpruefungProgress()
{
    stop();
}

void BescheidpruefungProgress::start(QWidget* parent, const QString& title, int min, int max)
{
    stop();
    m_dialog = new kxProgressDialog(parent);
    m_dialog->setWindowTitle(title);
    m_dialog->setLabelText(title);
    m_dialog->setRange(min, max);
    m_dialog->setValue(min);
    m_dialog->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BescheidpruefungProgress::step()
{
    if (!m_dialog)
        return;
    m_dialog->setValue(qMin(m_dialog->value() + 1, m_dialog->maximum()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BescheidpruefungProgress::stop()
{
    if (!m_dialog)
        return;
    m_dialog->close();
    // Deleting the dialog clears the QPointer, so isRunning turns false and a second stop does
    // nothing.
    delete m_dialog.data();
}
