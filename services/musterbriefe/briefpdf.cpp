#include "briefpdf.h"

#include <platform/system/safefile.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QTextDocument>

namespace Musterbriefe {

QMarginsF briefRaender()
{
    return QMarginsF(25, 20, 20, 20);
}

bool writeLetterPdf(const QString& html, const QString& path, const QString& title, QString* error)
{
    if (html.isEmpty()) {
        if (error)
            *error = QStringLiteral("Der Brief hat keinen Text.");
        return false;
    }
    QTextDocument letter;
    letter.setHtml(html);
    // The old file goes only once the new one is complete.
    return KltSafeFile::replace(
        path,
        [&](const QString& temp) {
            {
                QPdfWriter pdf(temp);
                pdf.setTitle(title);
                pdf.setPageSize(QPageSize(QPageSize::A4));
                pdf.setPageMargins(briefRaender(), QPageLayout::Millimeter);
                // The page in the document's own pixels, so that the letter fills
                // the page as laid out rather than spilling over to a second one.
                const QScreen* screen = QGuiApplication::primaryScreen();
                const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
                letter.setPageSize(pdf.pageLayout().paintRect(QPageLayout::Inch).size() * dpi);
                letter.print(&pdf);
            }
            return QFileInfo(temp).size() > 0;
        },
        error);
}

} // namespace Musterbriefe
