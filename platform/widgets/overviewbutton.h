#pragma once
// A large button of the widget kit: icon, title, description and note.
#include <QPushButton>
#include <QSize>

class QLabel;

namespace KLT {

class OverviewButton : public QPushButton
{
    Q_OBJECT
public:
    explicit OverviewButton(QWidget* parent = nullptr);
    ~OverviewButton() override;

    // The icon is looked up by its resource key (":/icons/<key>.png" or ".svg").
    void setIcon(const QString& iconKey, const QSize& size);
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setNote(const QString& note);
    // The small image at the right end (an arrow); an empty key removes it.
    void setAccessory(const QString& iconKey, const QSize& size);
    QString accessoryKey() const { return m_accessoryKey; }

    QString iconKey() const { return m_iconKey; }
    QSize iconSizeHint() const { return m_iconSize; }
    QString title() const;
    QString description() const;
    QString note() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
    QLabel* m_note;
    QLabel* m_accessory;
    QString m_accessoryKey;
    QString m_iconKey;
    QSize m_iconSize;
};

} // namespace KLT
