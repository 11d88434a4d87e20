/*
 * Opens documents through a function looked up in the Poppler module and takes ownership of what
 * it returns.
 */
#include "pdfdocument.h"

#include <platform/system/lazymodule.h>

namespace {

std::unique_ptr<PdfDocument> open(const QByteArray* data, const QString* path)
{
    // Looked up once per process; a null result is kept too.
    static QuonPdfOpen* const openDocument = LazyModule::function<QuonPdfOpen>(QUON_PDF_MODULE, QUON_PDF_OPEN);
    if (!openDocument)
        return nullptr;
    return std::unique_ptr<PdfDocument>(openDocument(data, path));
}

} // namespace

std::unique_ptr<PdfDocument> PdfDocument::fromData(const QByteArray& data)
{
    return open(&data, nullptr);
}

std::unique_ptr<PdfDocument> PdfDocument::fromFile(const QString& path)
{
    return open(nullptr, &path);
}
