#pragma once
// Label of the widget kit. With elision on, a plain text that does not fit
// is shortened with "…"; elideChanged reports when that starts or ends.
#include <QLabel>

namespace KLT {

class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    // Hides QLabel::setText so that elision keeps the whole text.
    void setText(const QString& text);
    // The whole text (text() is the shown, possibly shortened one).
    QString fullText() const { return m_fullText; }

    void setElide(bool on);
    bool elide() const { return m_elide; }
    bool isElided() const { return m_elided; }

    QSize minimumSizeHint() const override;

signals:
    void elideChanged(bool elided);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateElision();

    QString m_fullText;
    bool m_elide = false;
    bool m_elided = false;
};

} // namespace KLT
