#pragma once
// One row of a transfer list: the file's text, its state and a bar from 0 to
// the maximum, and a button that takes the row away (signal deleted). A row
// at 0 reads as waiting: nothing has moved yet.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace KLT {

class ProgressControl : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressControl(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setMaxValue(int maximum);
    int maxValue() const;
    void setProgress(int value);
    int progress() const;
    // "Wartet", "<n> %" or "Fertig", as the row shows it.
    QString stateText() const;
    QPushButton* removeButton() const { return m_remove; }

signals:
    void deleted();

private:
    void updateState();
    QLabel* m_text;
    QLabel* m_state;
    QProgressBar* m_bar;
    QPushButton* m_remove;
};

} // namespace KLT
