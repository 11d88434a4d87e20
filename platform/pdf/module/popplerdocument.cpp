// The module libquon_pdf.so: PdfDocument read by Poppler.
#include <platform/pdf/pdfdocument.h>

#include <poppler-qt5.h>

namespace {

// Wraps a Poppler document it owns. Apart from the lock state and the page count, what it reports
// goes through make(), which builds the page anew for that call and frees it afterwards, so
// nothing is kept between calls.
class PopplerDocument final : public PdfDocument
{
public:
    explicit PopplerDocument(Poppler::Document* document) : m_document(document)
    {
        m_document->setRenderHint(Poppler::Document::Antialiasing);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    }

    bool isLocked() const override { return m_document->isLocked(); }
    int pageCount() const override { return m_document->numPages(); }
    bool hasPage(int page) const override { return bool(make(page)); }

    QSizeF pageSize(int page) const override
    {
        const auto p = make(page);
        return p ? p->pageSizeF() : QSizeF();
    }

    QString pageText(int page) const override
    {
        const auto p = make(page);
        // A null rectangle asks Poppler for the text of the whole page.
        return p ? p->text(QRectF()) : QString();
    }

    QList<Word> pageWords(int page) const override
    {
        QList<Word> words;
        const auto p = make(page);
        if (!p)
            return words;
        // The list's boxes belong to the caller: they are copied into words first and then
        // deleted.
        const QList<Poppler::TextBox*> boxes = p->textList();
        for (const Poppler::TextBox* b : boxes)
            words << Word{b->boundingBox(), b->text()};
        qDeleteAll(boxes);
        return words;
    }

    QImage pageImage(int page, double dpi) const override
    {
        const auto p = make(page);
        return p ? p->renderToImage(dpi, dpi) : QImage();
    }

private:
    // Poppler counts pages from 0: with 3 pages, 0 to 2 pass and -1 or 3 give null. Null also
    // comes back when Poppler cannot build a page in range, so callers test the result before
    // using it.
    std::unique_ptr<Poppler::Page> make(int page) const
    {
        if (page < 0 || page >= m_document->numPages())
            return nullptr;
        return std::unique_ptr<Poppler::Page>(m_document->page(page));
    }

    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace

extern "C" __attribute__((visibility("default"))) PdfDocument* quon_pdf_open(const QByteArray* data,
                                                                             const QString* path)
{
    // data wins when both are given; path is dereferenced only when data is null, so one of them
    // must be set. The caller takes ownership of the returned object.
    Poppler::Document* document = data ? Poppler::Document::loadFromData(*data) : Poppler::Document::load(*path);
    return document ? new PopplerDocument(document) : nullptr;
}
