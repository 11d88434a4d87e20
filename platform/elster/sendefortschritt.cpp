#include "sendefortschritt.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <limits>

namespace KLT {

ElsterSendeFortschritt::ElsterSendeFortschritt(QWidget* parent)
    : m_dialog(new QProgressDialog(parent))
{
    m_dialog->setObjectName(QStringLiteral("elsterSendeFortschritt"));
    m_dialog->setWindowTitle(QStringLiteral("ELSTER-Übermittlung"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButtonText(QStringLiteral("Abbrechen"));
    // Shown by the callback only: a quick answer shows no window.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->hide();
}

ElsterSendeFortschritt::~ElsterSendeFortschritt()
{
    delete m_dialog;
}

ElsterSpool::WaitProgress ElsterSendeFortschritt::callback()
{
    QPointer<QProgressDialog> dialog = m_dialog;
    return [dialog](int elapsedMs, int timeoutMs, bool taken) {
        if (!dialog)
            return true;
        if (elapsedMs < 0) {
            dialog->hide();
            return true;
        }
        const int bound = qMax(1, (taken ? 2 * timeoutMs : timeoutMs) / 1000);
        const int seconds = elapsedMs / 1000;
        dialog->setMaximum(bound);
        dialog->setValue(qMin(seconds, bound));
        dialog->setLabelText(
            taken ? QStringLiteral("Das Finanzamt bearbeitet Ihre Übermittlung. Bitte warten Sie auf seine Antwort "
                                   "(%1 von höchstens %2 Sekunden).")
                        .arg(seconds)
                        .arg(bound)
                  : QStringLiteral("Ihre Daten werden an das Finanzamt übermittelt. Es hat sie noch nicht angenommen "
                                   "(%1 von höchstens %2 Sekunden).")
                        .arg(seconds)
                        .arg(bound));
        // Once the office works on it, the transmission cannot be taken back.
        if (auto* cancel = dialog->findChild<QPushButton*>())
            cancel->setEnabled(!taken);
        if (elapsedMs >= 500 && !dialog->isVisible())
            dialog->show();
        // The window is modal: of the user's input only its cancel button is taken.
        if (dialog->isVisible())
            QCoreApplication::processEvents();
        return !dialog || !dialog->wasCanceled();
    };
}

} // namespace KLT
