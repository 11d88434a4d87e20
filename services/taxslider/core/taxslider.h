#pragma once
// The tax slider control: 301 positions mapped to change amounts of one tax
// category by a scale built from the category's flags, range and thresholds,
// drawn with coloured zones (green: every euro counts, yellow: counts once a
// threshold is passed, red: no effect), end and threshold marks and a grip
// that carries the change amount. Inverted: position 0 is at the right edge.
#include "steuerschieberkategorien.h"

#include <QPixmap>
#include <QSlider>

#include <array>

namespace KLT {

class TaxSlider : public QSlider
{
    Q_OBJECT
public:
    static constexpr int Margin = 35;

    TaxSlider(Qt::Orientation orientation, QWidget* parent, const char* name);

    // The change amount of a position (clamped to 0 to 300).
    double valueAt(int position) const;
    // The position whose scale entry best matches the amount.
    int positionForValue(double amount) const;
    // The value range for a width: the margins hold extra positions.
    void updateRange(int width);
    SteuerSchieberFlags statusFlags() const { return m_flags; }

    // The zones as painted, for the given width: start pixel (-1 none) and end.
    struct Zones {
        int greenStart = -1, greenEnd = 0, yellowStart = -1, yellowEnd = 0, redStart = -1, redEnd = 0;
        bool middleLabel = false, rightLabel = false;
    };
    Zones zones(int width) const;
    // Where the grip is drawn (widget coordinates).
    QRect gripRect() const;
    // The position under pixel x, within the range.
    int positionAtPixel(int x) const;

public slots:
    void init(SteuerSchieberKategorie* currentItem);
    void sliderValueChanged(int position);

signals:
    void scaledValueChanged(double val);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void paintSlider(QPainter* painter);

private:
    int pixelOf(int position, int width) const;
    int boundary(double amount) const;

    QPixmap m_grip;
    int m_margin = Margin;
    std::array<double, 301> m_scale{};
    SteuerSchieberFlags m_flags;
    double m_range = 0;
    double m_threshold1 = 0;
    double m_threshold2 = 0;
    double m_current = 0;
    bool m_hover = false;
    bool m_dragging = false;
    int m_dragOffset = 0;
};

// The number format of the slider and its table: whole euros, grouped.
QString taxSliderAmount(double amount);

} // namespace KLT
