#pragma once
// The printout of the membership-fee base (Bemessungsgrundlage) of an
// association's member: a page with the date, the member block and the
// table of the basis lines (odd rows shaded) with the total, as PDF.
#include <platform/core/eurotype.h>
#include <steuer/yrmwebportal/yrmwebportalbmgzeile.h>

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace BmgPrintout {

// "Bemessungsgrundlage für 2019".
QString title();
// The page as HTML: header with the date, member block, table.
QString html(const QList<KLT_YrmWebPortalBmgZeile>& lines, const EuroType& total, const QString& member,
             const QString& memberNumber, const QDate& today);
// Writes the page as a PDF; false when the file cannot be written.
bool writePdf(const QString& path, const QList<KLT_YrmWebPortalBmgZeile>& lines, const EuroType& total,
              const QString& member, const QString& memberNumber, const QDate& today);
// No line: the hint that the case holds nothing for the base, and false.
// Otherwise the page is written into the user's data folder under the title
// and opened through the desktop; true when it was shown.
bool show(QWidget* parent, const QList<KLT_YrmWebPortalBmgZeile>& lines, const EuroType& total,
          const QString& member, const QString& memberNumber);

} // namespace BmgPrintout
