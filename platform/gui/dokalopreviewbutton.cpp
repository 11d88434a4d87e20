/*
 * Draws a push button as a small white page with a picture on it, and specialises it for receipts.
 * The picture is fetched lazily: setPreviewInfo stores the receipt and drops the old picture, and
 * loadThumbnail runs once the button is visible, from showEvent or directly. With auto preview on,
 * a click reaches the virtual showPreview, whose receipt version downloads the document, renders
 * its first page and opens it in a separate window.
 */
#include "dokalopreviewbutton.h"

#include "dokalodownloadmanager.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/services/message.h>
#include <platform/widgets/kltresources.h>

#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace KLT {

VorschauButton::VorschauButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_autoPreview)
            showPreview();
    });
}

void VorschauButton::drawBorder(bool on)
{
    m_border = on;
    update();
}

void VorschauButton::setPreviewPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

QSize VorschauButton::sizeHint() const
{
    return QSize(72, 96);
}

void VorschauButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The inset leaves room for the border, as drawRect reaches one pixel past the right and
    // bottom of r: at 72x96, r covers x 1 to 70 and the frame ends at x 71.
    const QRect r = rect().adjusted(1, 1, -1, -1);
    p.fillRect(r, Qt::white);
    if (!m_pixmap.isNull()) {
        // At 72x96 the picture has to fit 66x90, so a square 96x96 thumbnail becomes 66x66 and is
        // centred with white above and below.
        const QPixmap scaled = m_pixmap.scaled(r.size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(r.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
    } else {
        const QPixmap icon = kx_getIcon(QStringLiteral("ICON_BUCHUNGBELEG")).pixmap(32, 32);
        if (!icon.isNull())
            p.drawPixmap(r.center() - QPoint(16, 16), icon);
    }
    if (m_border) {
        p.setPen(QColor(0xc8, 0xc8, 0xc8));
        p.drawRect(r);
    }
    if (isEnabled() && (!m_magnifierOnHover || m_hover)) {
        // The magnifier in the lower right corner.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
        const QPoint c = r.bottomRight() - QPoint(12, 12);
        p.drawEllipse(c, 5, 5);
        p.drawLine(c + QPoint(4, 4), c + QPoint(9, 9));
    }
}

void VorschauButton::enterEvent(QEvent* event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void VorschauButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}

// ---------------------------------------------------------------- receipt

DokaloPreviewButton::DokaloPreviewButton(const BoxItem& item, QWidget* parent) : VorschauButton(parent)
{
    setToolTip(QStringLiteral("Beleg ansehen"));
    setPreviewInfo(item);
}

void DokaloPreviewButton::setPreviewInfo(const BoxItem& item)
{
    // Setting the same receipt again keeps the picture and the tried flag, so a list that
    // refreshes its buttons causes no new fetch.
    const bool same = item.getID() == m_item.getID() && item.getDocuments() == m_item.getDocuments();
    m_item = item;
    if (!same) {
        m_thumbnailTried = false;
        setPreviewPixmap(QPixmap());
        // A hidden button waits for showEvent; a visible one gets no such event for a new receipt
        // and has to load here.
        if (isVisible())
            loadThumbnail();
    }
}

void DokaloPreviewButton::showEvent(QShowEvent* event)
{
    VorschauButton::showEvent(event);
    loadThumbnail();
}

void DokaloPreviewButton::loadThumbnail()
{
    if (m_thumbnailTried || m_item.getDocuments().isEmpty())
        return;
    // Set before the fetch, so that a failed attempt is not repeated each time the button is
    // shown; a receipt without documents returns above and leaves the flag unset.
    m_thumbnailTried = true;
    const QString path = m_item.getDocuments().first().getThumbnailPath();
    // Thumbnails are kept for the run: a list reuses its buttons for other receipts.
    static QHash<QString, QPixmap> cache;
    if (path.isEmpty())
        return;
    if (cache.contains(path)) {
        setPreviewPixmap(cache.value(path));
        return;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isLoggedIn())
        return;
    QByteArray picture;
    if (!cloud->getDokaloThumbnail(path, 96, picture).isOk())
        return;
    QPixmap pixmap;
    if (pixmap.loadFromData(picture)) {
        cache.insert(path, pixmap);
        setPreviewPixmap(pixmap);
    }
}

void DokaloPreviewButton::showPreview()
{
    const DokaloDownloadResponse response =
        DokaloDownloadManager::instance()->downloadSynchron(new DokaloDownloadProgress, m_item);
    QSharedPointer<DokaloDocument> document = response.documentIdentificator();
    // A response may carry only a file path; the document is then built from that path.
    if (!document && !response.documentPath().isEmpty())
        document = QSharedPointer<DokaloDocument>::create(response.documentPath());
    // A missing document and a failed rendering both end as a null image, so one check covers
    // them.
    const QImage page = document ? document->renderPage(0) : QImage();
    if (page.isNull()) {
        kltMessageError(this, QStringLiteral("Die Vorschau kann derzeit nicht geladen werden. Bitte überprüfen Sie Ihre "
                                             "Internetverbindung und versuchen Sie es später erneut."));
        return;
    }
    // A document built here is handed back to the manager, but only after its first page has
    // rendered.
    if (!response.documentIdentificator()) {
        DokaloDownloadResponse kept = response;
        kept.setDocumentIdentificator(document);
        DokaloDownloadManager::instance()->updateFileList(kept);
    }
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(document->title());
    auto* layout = new QVBoxLayout(window);
    auto* area = new QScrollArea(window);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("preview-page"));
    label->setPixmap(QPixmap::fromImage(page));
    area->setWidget(label);
    layout->addWidget(area);
    // The window fits the page plus a margin up to 900x1000: a 600x800 page gives 640x840, while a
    // 1200x1700 page gives 900x1000 and scrolls.
    window->resize(qMin(page.width() + 40, 900), qMin(page.height() + 40, 1000));
    window->show();
    // The QPointer turns null when closing deletes the window; a further click opens another
    // window and tracks that one instead.
    m_window = window;
}

} // namespace KLT
