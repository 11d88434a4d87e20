#pragma once
// On/off switch of the widget kit: a checkable button drawn as a sliding
// toggle; toggled reports every change.
#include <QAbstractButton>

namespace KLT {

class RadioToggle : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RadioToggle(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace KLT
