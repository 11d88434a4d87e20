#pragma once

#include "elsterspool.h"

#include <QPointer>
#include <QProgressDialog>

class QWidget;

namespace KLT {

// The progress of a transmission: a modal window with the seconds waited,
// shown once the wait lasts beyond half a second. "Abbrechen" takes the
// transmission back while the tax office has not taken it; once the office
// works on it, the button is disabled (the answer is waited for).
class ElsterSendeFortschritt
{
public:
    explicit ElsterSendeFortschritt(QWidget* parent);
    ~ElsterSendeFortschritt();
    ElsterSpool::WaitProgress callback();
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog; // gone with its parent
};

} // namespace KLT
