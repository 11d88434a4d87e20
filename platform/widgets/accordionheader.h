#pragma once
// Headers for accordion parts: the open/closed arrow and the simple header
// with a coloured indicator, the arrow, a left and a right text.
#include "accordion.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace KLT {

class AccordionPart;

// Arrow that shows whether its part is open; a click opens or closes it.
class AccordionIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit AccordionIndicator(AccordionPart* part, QWidget* parent = nullptr);
    AccordionPart* part() const { return m_part; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<AccordionPart> m_part;
};

// Narrow coloured bar at the left of a header; it can be highlighted and
// pressed (coloredIndicatorPressed of the header).
class AccordionColoredIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool highlight READ isHighlighted WRITE setHighlighted)
public:
    explicit AccordionColoredIndicator(QWidget* parent = nullptr);
    bool isHighlighted() const { return m_highlight; }
    void setHighlighted(bool on);
    void setColors(const QColor& normal, const QColor& highlighted);
    QColor currentColor() const { return m_highlight ? m_highlighted : m_normal; }
    QSize sizeHint() const override;

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_normal;
    QColor m_highlighted;
    bool m_highlight = false;
};

class AccordionSimpleHeader : public QWidget
{
    Q_OBJECT
public:
    explicit AccordionSimpleHeader(AccordionPart* part, QWidget* parent = nullptr);
    ~AccordionSimpleHeader() override;

    AccordionPart* part() const { return m_part; }

    void setLeftText(const QString& text);
    QString leftText() const;
    void setRightText(const QString& text);
    QString rightText() const;
    QLabel* leftLabel() const { return m_left; }
    QLabel* rightLabel() const { return m_right; }

    void setColoredIndicatorVisible(bool visible);
    bool isColoredIndicatorVisible() const;
    void setColoredIndicatorHighlight(bool on);
    bool coloredIndicatorHighlight() const;
    void setColoredIndicatorColors(const QColor& normal, const QColor& highlighted);
    AccordionColoredIndicator* coloredIndicator() const { return m_colored; }

    void setIndicatorVisible(bool visible);
    bool isIndicatorVisible() const;
    AccordionIndicator* indicator() const { return m_indicator; }

    // Bold left text (dynamic property "highlight" for the style sheet).
    void setLeftTextHighlight(bool on);
    bool leftTextHighlight() const { return m_leftHighlight; }

signals:
    void coloredIndicatorPressed();

private:
    QPointer<AccordionPart> m_part;
    AccordionColoredIndicator* m_colored;
    AccordionIndicator* m_indicator;
    QLabel* m_left;
    QLabel* m_right;
    bool m_leftHighlight = false;
};

} // namespace KLT
