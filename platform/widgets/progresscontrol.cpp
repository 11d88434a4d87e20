/*
 * Keeps the row's numbers in the progress bar itself and derives the rest from them: the setters
 * for range and value end in updateState, which rewrites the state text and shows or hides the
 * bar.
 */
#include "progresscontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace KLT {

ProgressControl::ProgressControl(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)), m_state(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_remove(new QPushButton(QStringLiteral("×"), this))
{
    setObjectName(QStringLiteral("ProgressControl"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 2);
    m_text->setObjectName(QStringLiteral("ProgressControlText"));
    // A file's name and a service's answer: never read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_state->setObjectName(QStringLiteral("ProgressControlState"));
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(120);
    m_remove->setFixedSize(20, 20);
    m_remove->setToolTip(QStringLiteral("Entfernen"));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_state);
    layout->addWidget(m_bar);
    layout->addWidget(m_remove);
    // The row just reports the click; whoever receives the signal has to remove it.
    connect(m_remove, &QPushButton::clicked, this, &ProgressControl::deleted);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    updateState();
}

void ProgressControl::setText(const QString& text) { m_text->setText(text); }
QString ProgressControl::text() const { return m_text->text(); }

void ProgressControl::setMaxValue(int maximum)
{
    // Qt resets a bar whose value falls outside a new range to just below its minimum, so a
    // maximum lowered under the current value makes the row wait again.
    m_bar->setRange(0, qMax(0, maximum));
    updateState();
}

int ProgressControl::maxValue() const { return m_bar->maximum(); }

void ProgressControl::setProgress(int value)
{
    // QProgressBar ignores a value outside its range; clamped, 130 of 100 becomes 100 and reads
    // "Fertig" instead of leaving the old value standing.
    m_bar->setValue(qBound(0, value, m_bar->maximum()));
    updateState();
}

int ProgressControl::progress() const { return m_bar->value(); }

QString ProgressControl::stateText() const { return m_state->text(); }

void ProgressControl::updateState()
{
    const int value = m_bar->value();
    const int maximum = m_bar->maximum();
    QString state;
    // Tested first so that a maximum of 0 reads as waiting, not as done. The percentage below
    // rounds down: 199 of 200 gives 99 %.
    if (value <= 0)
        state = QStringLiteral("Wartet");
    else if (value >= maximum)
        state = QStringLiteral("Fertig");
    else
        state = QStringLiteral("%1 %").arg(maximum > 0 ? value * 100 / maximum : 0);
    m_state->setText(state);
    // A waiting row shows no bar that would suggest a transfer.
    m_bar->setVisible(value > 0);
}

} // namespace KLT
