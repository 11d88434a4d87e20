#include "zoomslider.h"

namespace KLT {

DocumentViewer::DocumentViewer(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(false);
}

void DocumentViewer::setDocumentWidget(QWidget* page)
{
    setWidget(page);
    m_naturalSize = page ? page->sizeHint() : QSize();
    applyZoom();
}

void DocumentViewer::setZoom(int percent)
{
    percent = qBound(minimumZoom, percent, maximumZoom);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    applyZoom();
    emit zoomChanged(m_zoom);
}

void DocumentViewer::applyZoom()
{
    if (QWidget* page = widget(); page && m_naturalSize.isValid())
        page->resize(m_naturalSize * (m_zoom / 100.0));
}

ZoomSlider::ZoomSlider(DocumentViewer* viewer, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_viewer(viewer)
{
    setRange(DocumentViewer::minimumZoom, DocumentViewer::maximumZoom);
    setValue(viewer ? viewer->zoom() : 100);
    if (!viewer)
        return;
    connect(this, &QSlider::valueChanged, viewer, &DocumentViewer::setZoom);
    connect(viewer, &DocumentViewer::zoomChanged, this, &QSlider::setValue);
}

} // namespace KLT
