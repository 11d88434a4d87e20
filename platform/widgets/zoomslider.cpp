/*
 * Scales the content widget of a scroll area by a percentage and ties a slider to it in both
 * directions. Changes of page, zoom or full width mode end in applyZoom, which starts from the
 * unscaled size, so rounding does not add up.
 */
#include "zoomslider.h"

namespace KLT {

DocumentViewer::DocumentViewer(QWidget *parent) : QScrollArea(parent) {
  // A resizable scroll area would size the page itself and undo applyZoom.
  setWidgetResizable(false);
}

void DocumentViewer::setDocumentWidget(QWidget *page) {
  setWidget(page);
  m_naturalSize = page ? page->sizeHint() : QSize();
  applyZoom();
}

void DocumentViewer::setZoom(int percent) {
  percent = qBound(minimumZoom, percent, maximumZoom);
  // Ends the round trip between slider and viewer, whose signals call each other.
  if (percent == m_zoom)
    return;
  m_zoom = percent;
  applyZoom();
  emit zoomChanged(m_zoom);
}

void DocumentViewer::fullWidthView() {
  m_fullWidth = true;
  applyZoom();
}

void DocumentViewer::resizeEvent(QResizeEvent *event) {
  QScrollArea::resizeEvent(event);
  if (m_fullWidth)
    applyZoom();
}

void DocumentViewer::applyZoom() {
  QWidget *page = widget();
  if (!page)
    return;
  // The viewer's size without its scroll bars, which a zoom of 100 does not
  // need.
  const QSize natural =
      m_fullWidth ? (size() - QSize(2 * frameWidth(), 2 * frameWidth()))
                        .expandedTo(page->minimumSize())
                  : m_naturalSize;
  // Without a valid size the page keeps its own. 800 by 600 at 150 percent becomes 1200 by 900.
  if (natural.isValid())
    page->resize(natural * (m_zoom / 100.0));
}

ZoomSlider::ZoomSlider(DocumentViewer *viewer, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_viewer(viewer) {
  setRange(DocumentViewer::minimumZoom, DocumentViewer::maximumZoom);
  setValue(viewer ? viewer->zoom() : 100);
  if (!viewer)
    return;
  connect(this, &QSlider::valueChanged, viewer, &DocumentViewer::setZoom);
  connect(viewer, &DocumentViewer::zoomChanged, this, &QSlider::setValue);
}

} // namespace KLT
