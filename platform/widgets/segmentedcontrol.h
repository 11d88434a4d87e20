#pragma once
// A row of exclusive segment buttons of the widget kit; exactly one segment
// is current once there is one.
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QPushButton;

namespace KLT {

class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    ~SegmentedControl() override;

    // Appends a segment and returns its index; the first one becomes current
    // (without currentChanged).
    int addSegment(const QString& text);
    void setSegmentText(int index, const QString& text);
    QString segmentText(int index) const;
    void setSegmentEnabled(int index, bool enabled);
    int count() const;
    int currentIndex() const { return m_current; }
    QPushButton* segmentButton(int index) const;

public slots:
    // Makes the segment current; currentChanged follows a real change.
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

private:
    void onButtonClicked(QAbstractButton* button);
    void updatePositions();

    QHBoxLayout* m_layout;
    QButtonGroup* m_group;
    int m_current = -1;
};

} // namespace KLT
