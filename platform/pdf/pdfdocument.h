#pragma once
// A PDF document's pages: their number, sizes, texts, words and images. The
// pages are read by Poppler inside the module libquon_pdf.so, loaded when the
// first document is opened (see LazyModule), so that starting the program
// does not load Poppler and the libraries it pulls in.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class PdfDocument
{
public:
    struct Word {
        QRectF box; // in points, from the page's top left corner
        QString text;
    };

    // The document of the bytes or of the file; nullptr when they are no
    // PDF Poppler can open, or when the module is missing (the log says so).
    static std::unique_ptr<PdfDocument> fromData(const QByteArray& data);
    static std::unique_ptr<PdfDocument> fromFile(const QString& path);

    virtual ~PdfDocument() = default;

    // Locked by a password: its pages cannot be read.
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // Whether Poppler can make the page; false out of range.
    virtual bool hasPage(int page) const = 0;
    // In points; empty for a page that cannot be made.
    virtual QSizeF pageSize(int page) const = 0;
    // The page's whole text layer.
    virtual QString pageText(int page) const = 0;
    virtual QList<Word> pageWords(int page) const = 0;
    // The page drawn at dpi with smoothed lines and text; null for a page
    // that cannot be made.
    virtual QImage pageImage(int page, double dpi) const = 0;
};

// The module's entry: the document of *data, or without data of the file
// *path; nullptr when Poppler cannot open it.
extern "C" {
using QuonPdfOpen = PdfDocument*(const QByteArray* data, const QString* path);
}
#define QUON_PDF_MODULE "libquon_pdf.so"
#define QUON_PDF_OPEN "quon_pdf_open"
