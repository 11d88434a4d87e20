/*
 * Keeps the whole text apart from the shown one and recomputes the shown one whenever text,
 * elision mode or width changes. All these paths end in updateElision, which alone writes to the
 * base label and reports a change of state.
 */
#include "label.h"

#include <QResizeEvent>
#include <QTextDocument>

namespace KLT {

Label::Label(QWidget* parent) : QLabel(parent) {}

Label::Label(const QString& text, QWidget* parent) : QLabel(parent)
{
    setText(text);
}

void Label::setText(const QString& text)
{
    m_fullText = text;
    updateElision();
}

void Label::setElide(bool on)
{
    if (on == m_elide)
        return;
    m_elide = on;
    updateElision();
}

QSize Label::minimumSizeHint() const
{
    if (!m_elide)
        return QLabel::minimumSizeHint();
    const QSize base = QLabel::minimumSizeHint();
    // Lets a layout squeeze the label down to about the width of the ellipsis; with the full
    // text's width as minimum it would never need shortening.
    return {qMin(base.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2), base.height()};
}

void Label::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (m_elide)
        updateElision();
}

void Label::updateElision()
{
    bool elided = false;
    QString shown = m_fullText;
    // Rich text is left whole, since cutting it by characters could split a tag.
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(m_fullText));
    if (m_elide && !wordWrap() && !rich) {
        // A negative indent means Qt's automatic one and counts as 0: width 100 with margin 2
        // leaves 96.
        const int room = contentsRect().width() - 2 * margin() - 2 * qMax(0, indent());
        shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, qMax(0, room));
        elided = shown != m_fullText;
    }
    if (QLabel::text() != shown)
        QLabel::setText(shown);
    if (elided != m_elided) {
        // Stored before the signal, so a slot asking isElided gets the new state.
        m_elided = elided;
        emit elideChanged(elided);
    }
}

} // namespace KLT
