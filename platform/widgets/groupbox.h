#pragma once
// Group box of the widget kit: a titled frame in one of the kit's looks
// (dynamic property "style" for the style sheet).
#include <QGroupBox>

namespace KLT {

class GroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit GroupBox(int style = 0, QWidget* parent = nullptr);
    explicit GroupBox(const QString& title, QWidget* parent = nullptr);

    void setGroupBoxStyle(int style);
    int groupBoxStyle() const { return m_style; }

private:
    int m_style = 0;
};

} // namespace KLT
