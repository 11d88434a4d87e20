#pragma once
// A document viewer that can be zoomed and the slider that zooms it. The
// viewer scales its content widget; the slider's value is the zoom in percent.
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>

namespace KLT {

namespace CustomEvent {
// Sent to widgets when the interface mode (light, dark, contrast) changed;
// they restyle themselves.
constexpr QEvent::Type InterfaceModeChange = static_cast<QEvent::Type>(QEvent::User + 210);
} // namespace CustomEvent

class DocumentViewer : public QScrollArea
{
    Q_OBJECT
public:
    explicit DocumentViewer(QWidget* parent = nullptr);

    // The zoom in percent, kept between minimumZoom and maximumZoom.
    int zoom() const { return m_zoom; }
    static constexpr int minimumZoom = 25;
    static constexpr int maximumZoom = 400;

    // The page shown; its natural size is its size hint at zoom 100.
    void setDocumentWidget(QWidget* page);
    // From now on the page's natural size is the viewer's own (at least the
    // page's minimum size): at zoom 100 it fills the viewer, following it
    // when the viewer is resized.
    void fullWidthView();

public slots:
    void setZoom(int percent);

signals:
    void zoomChanged(int percent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyZoom();
    int m_zoom = 100;
    QSize m_naturalSize;
    bool m_fullWidth = false;
};

class ZoomSlider : public QSlider
{
    Q_OBJECT
public:
    // A horizontal slider over the viewer's zoom range; moving it zooms the
    // viewer and a zoom of the viewer moves it.
    explicit ZoomSlider(DocumentViewer* viewer, QWidget* parent = nullptr);
    DocumentViewer* viewer() const { return m_viewer; }

private:
    QPointer<DocumentViewer> m_viewer;
};

} // namespace KLT
