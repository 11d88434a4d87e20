#pragma once
// A framed box of the widget kit with an info icon, an HTML text and an
// optional additional widget below the text.
#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace KLT {

class InfoBox : public QFrame
{
    Q_OBJECT
public:
    explicit InfoBox(int style = 0, QWidget* parent = nullptr);
    ~InfoBox() override;

    // The look; the dynamic property "style" carries the number for the style sheet.
    void setInfoBoxStyle(int style);
    int infoBoxStyle() const { return m_style; }

    // The icon by key at that size (the info icon at 24 by default).
    void setIcon(const QString& iconKey, const QSize& size);
    QString iconKey() const { return m_iconKey; }
    QSize iconSize() const { return m_iconSize; }
    void setText(const QString& html);
    QString text() const;
    QLabel* textLabel() const { return m_text; }

    // Shown below the text; the box takes ownership, a former one is deleted.
    void setAdditionalWidget(QWidget* widget);
    QWidget* additionalWidget() const { return m_additional; }

signals:
    void linkActivated(const QString& link);

private:
    QLabel* m_icon;
    QLabel* m_text;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_additional;
    int m_style = 0;
    QString m_iconKey = QStringLiteral("ICON_INFO");
    QSize m_iconSize = QSize(24, 24);
};

} // namespace KLT
