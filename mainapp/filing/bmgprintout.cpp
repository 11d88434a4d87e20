/*
 * Turns the basis lines of a member into an HTML page, prints that page to a PDF and opens it.
 * Control runs from show through writePdf to html, each passing on the same lines, total and
 * member data. The title is shared by the page heading, the PDF's title, the print job name and
 * the file name, so a change to it reaches all four.
 */
#include <mainapp/filing/bmgprintout.h>

#include <platform/core/datehelper.h>
#include <platform/core/eurotype.h>
#include <platform/core/modeyears.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace BmgPrintout {

namespace {

QString amount(const EuroType& e)
{
    // Escaped like the other texts, because the result is put straight into the HTML.
    return moneyText(e).toHtmlEscaped();
}

} // namespace

QString title()
{
    // The assessment base is the member's income-tax return's.
    return QStringLiteral("Bemessungsgrundlage für %1").arg(ModeYears::of(EST));
}

QString html(const QList<KLT_YrmWebPortalBmgZeile>& lines, const EuroType& total, const QString& member,
             const QString& memberNumber, const QDate& today)
{
    // The date comes in as an argument, so the page depends only on the arguments and the year in
    // the title.
    QString out = QStringLiteral("<html><body style=\"font-family: sans-serif; font-size: 10pt;\">");
    out += QStringLiteral("<h1 style=\"font-size: 16pt;\">%1</h1>").arg(title().toHtmlEscaped());
    out += QStringLiteral("<p style=\"font-size: 12pt;\">Datum: %1</p><hr/>")
               .arg(today.toString(QStringLiteral("dd.MM.yyyy")));
    // Member name and number are escaped and filled in by one arg call; a "%2" within the name is
    // therefore not taken for the place of the number.
    out += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">"
                          "<tr><td><b>Mitglied: </b></td><td>%1</td></tr>"
                          "<tr><td><b>Mitgliedsnummer: </b></td><td>%2</td></tr></table><br/>")
               .arg(member.toHtmlEscaped(), memberNumber.toHtmlEscaped());
    out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"0\">");
    // The table has three columns of 24, 52 and 24 percent. The heading spans all three; the total
    // row below spans two and leaves the third for the amount, in line with the amounts above it.
    out += QStringLiteral("<tr style=\"background-color: #b4b4b4;\"><td colspan=\"3\"><b>%1</b></td></tr>")
               .arg(title().toHtmlEscaped());
    // Counted up before use, so the first line is row 1 and shaded, the second plain.
    int row = 0;
    for (const KLT_YrmWebPortalBmgZeile& line : lines) {
        ++row;
        // Odd rows are shaded.
        const QString shade = row % 2 == 1 ? QStringLiteral(" style=\"background-color: #e6e6e6;\"") : QString();
        // The first place takes a whole style attribute or nothing, which is why no space stands
        // before it in the tag.
        out += QStringLiteral("<tr%1><td width=\"24%\">%2</td><td width=\"52%\">%3</td><td width=\"24%\" "
                              "align=\"right\">%4</td></tr>")
                   .arg(shade, line.getAnlage().toHtmlEscaped(), line.getBezeichnung().toHtmlEscaped(),
                        amount(line.getBetrag()));
    }
    out += QStringLiteral("<tr style=\"background-color: #b4b4b4;\"><td colspan=\"2\"><b>Bemessungsgrundlage:</b></td>"
                          "<td align=\"right\"><b>%1</b></td></tr>")
               .arg(amount(total));
    out += QStringLiteral("</table></body></html>");
    return out;
}

bool writePdf(const QString& path, const QList<KLT_YrmWebPortalBmgZeile>& lines, const EuroType& total,
              const QString& member, const QString& memberNumber, const QDate& today)
{
    // An earlier printout stays whole until the new one is complete.
    return KltSafeFile::replace(path, [&](const QString& temporary) {
        {
            // The file is complete once the writer is gone.
            QPdfWriter writer(temporary);
            writer.setTitle(title());
            writer.setCreator(QStringLiteral("quon"));
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
            QTextDocument doc;
            doc.setHtml(html(lines, total, member, memberNumber, today));
            // The document has no page size of its own, so print lays it out for the writer's
            // pages and breaks a long table across them.
            doc.print(&writer);
        }
        // Printing a document returns no result, so the file's size is the test: a missing or
        // empty file counts as failure. The check has to stay outside the inner block, where the
        // writer has already been destroyed.
        return QFileInfo(temporary).size() > 0;
    });
}

bool show(QWidget* parent, const QList<KLT_YrmWebPortalBmgZeile>& lines, const EuroType& total,
          const QString& member, const QString& memberNumber)
{
    // Tested before anything is changed, so an empty case leaves the job name and an earlier PDF
    // as they were.
    if (lines.isEmpty()) {
        kltMessageHinweis(parent,
                          QStringLiteral("In der Datei existieren keine relevanten Daten für die Berechnung der "
                                         "Bemessungsgrundlage."),
                          false, QStringLiteral("Hinweis"));
        return false;
    }
    // Set before the file is written, and it stays set when writing or opening fails.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(title()), QStringLiteral("GlobalPrintJobName"),
                                                   QStringLiteral("Printer"));
    // The name holds the year but not the member, so a later printout for the same year replaces
    // the earlier one.
    const QString path =
        QDir(KLT_ApplicationDirectories::getWriteableHomeDir()).filePath(title() + QStringLiteral(".pdf"));
    // The file is opened only after it was written successfully. Both failures give the same
    // message; if just the opening fails, the finished PDF remains in the folder.
    if (!writePdf(path, lines, total, member, memberNumber, DateHelper::today().toQDate())
        || !KltServices::Desktop::openFile(path)) {
        kltMessageError(parent, QStringLiteral("Die Bemessungsgrundlage konnte nicht angezeigt werden."), false,
                        QStringLiteral("Fehler"));
        return false;
    }
    return true;
}

} // namespace BmgPrintout
