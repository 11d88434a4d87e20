/*
 * Draws the pages of downloaded documents one below the other in a zoomable viewer, or a
 * placeholder page when no image came out. Documents arrive through updateModelData, which renders
 * all their pages at once and hands the viewer a new PagesWidget. The download button works on the
 * documents kept from that call, not on the images, so the two lists are separate state. The
 * object name of the viewer's current widget tells whether the placeholder is shown.
 */
#include "invoicepreviewwidget.h"

#include "bookingoverviewstyle.h"

#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/safefile.h>
#include <platform/widgets/zoomslider.h>

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace KLT {

namespace {

// The pages one below the other, drawn to the widget's width.
class PagesWidget : public QWidget
{
public:
    PagesWidget(const QList<QImage>& pages, QWidget* parent) : QWidget(parent), m_pages(pages)
    {
        setObjectName(QStringLiteral("invoice-pages"));
    }
    // The unscaled size, which paintEvent also takes as the measure for its scale. Pages of
    // 600x800 and 500x700 give w = 600 and h = 10 + 810 + 710 = 1530, so the answer is 620x1530.
    QSize sizeHint() const override
    {
        int w = 0, h = gap;
        for (const QImage& p : m_pages) {
            w = qMax(w, p.width());
            h += p.height() + gap;
        }
        return QSize(w + 2 * gap, h);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QSize natural = sizeHint();
        // The scale follows from the width alone, so the height must be changed in the same ratio
        // or the last page is cut off. In the example above a width of 310 gives 0.5: the first
        // page is drawn at (5, 5) with 300x400, the second starts at y = 410.
        const double scale = natural.width() > 0 ? double(width()) / natural.width() : 1.0;
        double y = gap * scale;
        for (const QImage& p : m_pages) {
            const QRectF target(gap * scale, y, p.width() * scale, p.height() * scale);
            // Images may have transparent parts, which would otherwise show the widget's
            // background instead of paper.
            painter.fillRect(target, Qt::white);
            painter.drawImage(target, p);
            y += (p.height() + gap) * scale;
        }
    }

private:
    static constexpr int gap = 10;
    QList<QImage> m_pages;
};

} // namespace

InvoicePreviewWidget::InvoicePreviewWidget(QWidget* parent) : QWidget(parent)
{
    BookingOverviewStyle::initResources();
    // Registered under the full name used in the slot's signature, so that a queued connection can
    // carry the list.
    qRegisterMetaType<DokaloDocumentList>("KLT::DokaloDocumentList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    m_pretitle = new QLabel(this);
    m_pretitle->setObjectName(QStringLiteral("invoice-pretitle"));
    m_pretitle->setTextFormat(Qt::PlainText);
    m_viewer = new DocumentViewer(this);
    m_zoom = new ZoomSlider(m_viewer, this);
    m_zoom->setMaximumWidth(160);
    m_download = new QPushButton(QStringLiteral("Dokument herunterladen"), this);
    m_download->setObjectName(QStringLiteral("invoice-download"));
    m_download->setVisible(false);
    connect(m_download, &QPushButton::clicked, this, &InvoicePreviewWidget::downloadDocument);
    bar->addWidget(m_pretitle, 1);
    bar->addWidget(m_zoom);
    bar->addWidget(m_download);
    layout->addLayout(bar);
    layout->addWidget(m_viewer, 1);
    // Needs m_viewer, so it comes after the widgets are made; until the first documents arrive the
    // placeholder is what the user sees.
    showErrorPage();
    applyStyle();
}

void InvoicePreviewWidget::applyStyle()
{
    QFile css(QStringLiteral(":/formviewer.css"));
    setStyleSheet(css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : QString());
}

bool InvoicePreviewWidget::event(QEvent* event)
{
    if (event->type() == CustomEvent::InterfaceModeChange) {
        applyStyle();
        return true;
    }
    return QWidget::event(event);
}

void InvoicePreviewWidget::setDownloadDocumentButtonVisible(bool visible)
{
    m_download->setVisible(visible);
}

bool InvoicePreviewWidget::isDownloadDocumentButtonVisible() const
{
    // isVisible() would be false as long as the window itself is not shown; isHidden() answers
    // only what was set for the button.
    return !m_download->isHidden();
}

void InvoicePreviewWidget::setPretitle(const QString& text)
{
    m_pretitle->setText(text);
}

QString InvoicePreviewWidget::pretitle() const
{
    return m_pretitle->text();
}

QWidget* InvoicePreviewWidget::createErrorPage(QObject*)
{
    // Made without a parent: whoever calls this has to give the page an owner.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("invoice-errorpage"));
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, BookingOverviewStyle::color(QStringLiteral("COLOR_FORMVIEW_SCROLLPLACEHOLDER"),
                                                               pal.color(QPalette::Window)));
    page->setPalette(pal);
    // A plain child widget does not paint its Window colour unless this is set.
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    auto* image = new QLabel(page);
    image->setPixmap(BookingOverviewStyle::pixmap(QStringLiteral("FORMVIEWER_ERROR_KEINEVORSCHAU"), 96));
    auto* text = new QLabel(QStringLiteral("Keine Vorschau verfügbar"), page);
    layout->addStretch();
    layout->addWidget(image, 0, Qt::AlignCenter);
    layout->addWidget(text, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

bool InvoicePreviewWidget::isShowingErrorPage() const
{
    // Relies on the object name set in createErrorPage; change both together.
    return m_viewer->widget() && m_viewer->widget()->objectName() == QLatin1String("invoice-errorpage");
}

void InvoicePreviewWidget::showErrorPage()
{
    // Only the images are dropped. m_documents stays, so a document that cannot be drawn can still
    // be saved.
    m_pages.clear();
    // The placeholder is stretched to the viewer, whereas updateModelData turns this off so that
    // the pages keep a size of their own.
    m_viewer->setWidgetResizable(true);
    m_viewer->setDocumentWidget(createErrorPage(this));
}

void InvoicePreviewWidget::updateModelData(const DokaloDocumentList& p_data)
{
    if (p_data.isEmpty())
        return;
    m_documents = p_data;
    QList<QImage> pages;
    // Null documents and pages that fail to render are passed over: a document of three pages
    // whose second fails shows two.
    for (const QSharedPointer<DokaloDocument>& d : p_data) {
        if (!d)
            continue;
        for (int i = 0; i < d->pageCount(); ++i) {
            const QImage page = d->renderPage(i);
            if (!page.isNull())
                pages << page;
        }
    }
    if (pages.isEmpty()) {
        showErrorPage();
        return;
    }
    m_pages = pages;
    m_viewer->setWidgetResizable(false);
    m_viewer->setDocumentWidget(new PagesWidget(pages, m_viewer));
}

bool InvoicePreviewWidget::downloadDocument()
{
    if (m_documents.isEmpty() || !m_documents.first())
        return false;
    // A reference of its own keeps the document alive while the file dialog runs, during which
    // updateModelData may replace m_documents.
    const QSharedPointer<DokaloDocument> d = m_documents.first();
    const QString target = KltServices::Interaction::getSaveFileName(this, QStringLiteral("Dokument speichern"),
                                                                       QFileInfo(d->path()).fileName());
    // No name means the user cancelled: false, but without a message.
    if (target.isEmpty())
        return false;
    // An earlier file of that name is replaced only by the whole copy.
    QString why;
    if (!KltSafeFile::copy(d->path(), target, &why)) {
        kltMessageError(this, QStringLiteral("Das Dokument kann nicht unter %1 gespeichert werden. %2")
                                  .arg(KltServices::literalText(target), KltServices::literalText(why)));
        return false;
    }
    return true;
}

} // namespace KLT
