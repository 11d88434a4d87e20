#pragma once
// The receipt preview of the documents page: the pages of downloaded receipt
// documents (PDF pages drawn by Poppler, images as they are), zoomable,
// with a page of its own when there is nothing to show.
#include <platform/gui/dokalodownloadmanager.h>

#include <QImage>
#include <QList>
#include <QSharedPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace KLT {

class DocumentViewer;
class ZoomSlider;

using DokaloDocumentList = QList<QSharedPointer<DokaloDocument>>;

class InvoicePreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit InvoicePreviewWidget(QWidget* parent = nullptr);

    void setDownloadDocumentButtonVisible(bool visible);
    bool isDownloadDocumentButtonVisible() const;
    void setPretitle(const QString& text);
    QString pretitle() const;
    ZoomSlider* zoomslider() const { return m_zoom; }
    DocumentViewer* viewer() const { return m_viewer; }
    void applyStyle();
    // The page shown when there is nothing to show; the argument is not used.
    static QWidget* createErrorPage(QObject* object);
    bool isShowingErrorPage() const;
    // The documents and the pages shown.
    DokaloDocumentList documents() const { return m_documents; }
    QList<QImage> pageImages() const { return m_pages; }
    // Saves the first document shown under a name the user chooses.
    bool downloadDocument();

public slots:
    // Shows the documents; an empty list keeps what is shown.
    void updateModelData(const KLT::DokaloDocumentList& p_data);

protected:
    bool event(QEvent* event) override;

private:
    void showErrorPage();
    QLabel* m_pretitle;
    QPushButton* m_download;
    DocumentViewer* m_viewer;
    ZoomSlider* m_zoom;
    DokaloDocumentList m_documents;
    QList<QImage> m_pages;
};

} // namespace KLT

Q_DECLARE_METATYPE(KLT::DokaloDocumentList)
