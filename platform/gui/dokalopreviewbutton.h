#pragma once
// A button that shows a small preview of a document and, when clicked,
// the document itself. The receipt form (DokaloPreviewButton) shows the
// thumbnail of a receipt of the document box and opens its first document
// in a preview window.
#include <platform/core/boxitem.h>

#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace KLT {

class VorschauButton : public QPushButton
{
    Q_OBJECT
public:
    explicit VorschauButton(QWidget* parent = nullptr);

    // A click shows the preview window itself (else it only emits clicked).
    void setAutoPreviewOnClickEnabled(bool on) { m_autoPreview = on; }
    bool isAutoPreviewOnClickEnabled() const { return m_autoPreview; }
    void drawBorder(bool on);
    bool hasBorder() const { return m_border; }
    // The magnifier over the preview shows only while the pointer is on it.
    void limitMagnifierToMouseOver(bool on) { m_magnifierOnHover = on; }
    bool isMagnifierLimitedToMouseOver() const { return m_magnifierOnHover; }
    // The picture shown on the button.
    void setPreviewPixmap(const QPixmap& pixmap);
    QPixmap previewPixmap() const { return m_pixmap; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Shows the preview window (auto preview on click).
    virtual void showPreview() {}

private:
    QPixmap m_pixmap;
    bool m_autoPreview = false;
    bool m_border = false;
    bool m_magnifierOnHover = false;
    bool m_hover = false;
};

class DokaloPreviewButton : public VorschauButton
{
    Q_OBJECT
public:
    DokaloPreviewButton(const BoxItem& item, QWidget* parent = nullptr);

    // The receipt shown; its thumbnail is fetched when the button is first shown.
    void setPreviewInfo(const BoxItem& item);
    BoxItem previewInfo() const { return m_item; }
    // The window the last click opened (null once closed).
    QWidget* previewWindow() const { return m_window; }

protected:
    void showEvent(QShowEvent* event) override;
    void showPreview() override;

private:
    void loadThumbnail();
    BoxItem m_item;
    bool m_thumbnailTried = false;
    QPointer<QWidget> m_window;
};

} // namespace KLT
