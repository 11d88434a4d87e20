#pragma once
// Push buttons of the widget kit in numbered looks (dynamic property
// "style"); the icon button takes its icon by key.
#include <QPushButton>

namespace KLT {

class Button : public QPushButton
{
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QString& text, QWidget* parent = nullptr);

    void setButtonStyle(int style);
    int buttonStyle() const { return m_style; }

private:
    int m_style = 0;
};

class IconButton : public Button
{
    Q_OBJECT
public:
    explicit IconButton(int style = 0, QWidget* parent = nullptr);

    void setIconKey(const QString& key);
    QString iconKey() const { return m_iconKey; }

private:
    QString m_iconKey;
};

} // namespace KLT
