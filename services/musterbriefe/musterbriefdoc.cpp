/*
 * Turns the letters' small RTF dialect into paragraphs of runs and renders them as HTML pages or
 * as the text of a Word document copied from a template. The letter preview colours the
 * placeholders and parses the RTF itself, while writeDocx expects paragraphs that its caller has
 * already coloured and parsed. Runs hold plain, unescaped text; each renderer escapes it while
 * building its markup.
 */
#include "musterbriefdoc.h"

#include <platform/system/safefile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace Musterbriefe {

// One pass over the characters: text gathers in run, finished runs in current, finished paragraphs
// in the result. "a\par b" gives two paragraphs, and a \par at the very end adds no empty one
// after it.
QList<Paragraph> parseRtf(const QString& rtf)
{
    QList<Paragraph> paragraphs;
    Paragraph current;
    Run run;
    // Clears the text only: bold and coloured stay set for the next run, even across \par, until a
    // control word changes them.
    auto flushRun = [&] {
        if (!run.text.isEmpty())
            current << run;
        run.text.clear();
    };
    // A \par with nothing before it still adds an empty paragraph, which is how blank lines in a
    // letter survive.
    auto endParagraph = [&] {
        flushRun();
        paragraphs << current;
        current.clear();
    };
    for (int i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        if (c != QLatin1Char('\\')) {
            run.text += c;
            continue;
        }
        // A control word: letters, an optional number, one optional blank.
        int j = i + 1;
        if (j < rtf.size() && !rtf.at(j).isLetter()) {
            // An escaped character (\\, \{, \}).
            run.text += rtf.at(j);
            i = j;
            continue;
        }
        // Letters are taken greedily, so "\parText" is one unknown word and is dropped. A
        // backslash at the very end leaves word empty and vanishes.
        QString word;
        while (j < rtf.size() && rtf.at(j).isLetter())
            word += rtf.at(j++);
        QString number;
        while (j < rtf.size() && (rtf.at(j).isDigit() || (number.isEmpty() && rtf.at(j) == QLatin1Char('-'))))
            number += rtf.at(j++);
        if (j < rtf.size() && rtf.at(j) == QLatin1Char(' '))
            ++j;
        // The loop's ++i then lands on j: for "\b0 x" j ends at 4, i becomes 3 and the next
        // character read is the x.
        i = j - 1;
        if (word == QLatin1String("par")) {
            endParagraph();
        } else if (word == QLatin1String("b")) {
            flushRun();
            // A bare \b has no number and switches bold on; a bare \cf below switches the colour
            // off.
            run.bold = number != QLatin1String("0");
        } else if (word == QLatin1String("cf")) {
            flushRun();
            run.coloured = !number.isEmpty() && number != QLatin1String("0");
        }
    }
    flushRun();
    if (!current.isEmpty())
        paragraphs << current;
    return paragraphs;
}

// Works on the RTF source, so it has to run before parseRtf, and once only. The blank after each
// control word is swallowed by the parser: in "[Name] und" the text's own blank after the bracket
// survives because \cf0 brings one along.
QString colourPlaceholders(const QString& rtf)
{
    QString text = rtf;
    text.replace(QLatin1String("["), QLatin1String("\\cf1 ["));
    text.replace(QLatin1String("]"), QLatin1String("]\\cf0 "));
    return text;
}

QString toHtml(const QList<Paragraph>& paragraphs)
{
    QString html;
    for (const Paragraph& p : paragraphs) {
        html += QStringLiteral("<p>");
        for (const Run& r : p) {
            // Escaping comes before the tags are added, otherwise the tags would be escaped too.
            QString text = r.text.toHtmlEscaped();
            if (r.bold)
                text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
            if (r.coloured)
                text = QStringLiteral("<span class=\"platzhalter\" style=\"color:#006fb3\">") + text
                       + QStringLiteral("</span>");
            html += text;
        }
        // The hard blank gives an empty paragraph a visible height.
        html += QStringLiteral("&nbsp;</p>\n");
    }
    return html;
}

namespace {
// body and css go in as they are, so body must already be HTML. The single arg call with three
// values leaves a "%1" inside a title or text untouched.
QString page(const QString& title, const QString& css, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                          "<link rel=\"stylesheet\" href=\"../css/htmlhelp.css\">\n"
                          "<link rel=\"stylesheet\" href=\"../css/%2\">\n</head>\n<body>\n<h1>%1</h1>\n%3</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), css, body);
}
} // namespace

// exportLibrary searches the result for the opening div of class "brief" with its line feed to
// insert a download link; change both together.
QString previewHtmlLetter(const QString& title, const QString& rtf)
{
    return page(title, QStringLiteral("quonhtml_mbr.css"),
                QStringLiteral("<div class=\"brief\">\n") + toHtml(parseRtf(colourPlaceholders(rtf)))
                    + QStringLiteral("</div>\n"));
}

QString previewHtmlVideo(const QString& title, const QString& description, const QString& fullText)
{
    return page(title, QStringLiteral("quonhtml_video.css"),
                QStringLiteral("<div class=\"video\">\n<p class=\"beschreibung\">%1</p>\n<p class=\"volltext\">%2</p>\n</div>\n")
                    .arg(description.toHtmlEscaped(), fullText.toHtmlEscaped()));
}

QString templatePlaceholder()
{
    return QStringLiteral("[MusterBriefText]");
}

QString templateResource()
{
    return QStringLiteral(":/musterbriefe/BriefbogenWeb.docx");
}

namespace {

QString xmlText(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    return escaped;
}

QByteArray paragraphsXml(const QList<Paragraph>& paragraphs)
{
    QString xml;
    for (const Paragraph& p : paragraphs) {
        xml += QStringLiteral("<w:p>");
        for (const Run& r : p) {
            xml += QStringLiteral("<w:r>");
            if (r.bold || r.coloured) {
                xml += QStringLiteral("<w:rPr>");
                if (r.bold)
                    xml += QStringLiteral("<w:b/>");
                if (r.coloured)
                    xml += QStringLiteral("<w:color w:val=\"0070C0\"/>");
                xml += QStringLiteral("</w:rPr>");
            }
            // Without xml:space Word would drop blanks at the edges of a run, such as the one
            // before a coloured placeholder.
            xml += QStringLiteral("<w:t xml:space=\"preserve\">") + xmlText(r.text) + QStringLiteral("</w:t></w:r>");
        }
        xml += QStringLiteral("</w:p>");
    }
    return xml.toUtf8();
}

// Finds the placeholder only if its characters stand together in the XML, not split over several
// runs. On false the document is unchanged.
bool replacePlaceholder(QByteArray& document, const QList<Paragraph>& paragraphs)
{
    const int at = document.indexOf(templatePlaceholder().toUtf8());
    if (at < 0)
        return false;
    // The whole paragraph that holds the placeholder gives way.
    int start = document.lastIndexOf("<w:p>", at);
    const int startWithAttributes = document.lastIndexOf("<w:p ", at);
    // The nearer of the two opening forms wins; searching for "<w:p" alone would also hit
    // "<w:pPr>".
    start = qMax(start, startWithAttributes);
    const int end = document.indexOf("</w:p>", at);
    if (start < 0 || end < 0)
        return false;
    // 6 is the length of the closing tag, which goes too.
    document.replace(start, end + 6 - start, paragraphsXml(paragraphs));
    return true;
}

} // namespace

bool writeDocx(const QString& templateFile, const QString& target, const QList<Paragraph>& paragraphs,
               QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile templateDevice(templateFile);
    QuaZip in(&templateDevice);
    if (!in.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("Vorlage nicht zu lesen: %1").arg(templateFile));

    // The template's parts are copied into the new file, the document with
    // the letter in place of the placeholder; the old file goes only once
    // the new one is whole.
    bool replaced = false;
    // Tells a template without placeholder (all parts copied, nothing replaced) from a failed read
    // or write, where the reason in why is reported instead.
    bool copied = false;
    QString why;
    const bool written = KltSafeFile::replace(
        target,
        [&](const QString& temp) {
            QuaZip out(temp);
            if (!out.open(QuaZip::mdCreate))
                return false;
            bool ok = true;
            for (bool more = in.goToFirstFile(); more && ok; more = in.goToNextFile()) {
                const QString name = in.getCurrentFileName();
                QuaZipFile source(&in);
                if (!source.open(QIODevice::ReadOnly)) {
                    ok = false;
                    break;
                }
                QByteArray data = source.readAll();
                source.close();
                if (name == QLatin1String("word/document.xml"))
                    replaced = replacePlaceholder(data, paragraphs);
                QuaZipFile sink(&out);
                if (!sink.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) {
                    ok = false;
                    break;
                }
                ok = sink.write(data) == data.size();
                sink.close();
            }
            // Closing writes the archive's directory, so the error code is asked for only
            // afterwards.
            out.close();
            copied = ok && out.getZipError() == UNZ_OK;
            return ok && replaced && out.getZipError() == UNZ_OK;
        },
        &why);
    in.close();
    if (!written) {
        if (copied && !replaced)
            return fail(QStringLiteral("Die Vorlage enthält keinen Platzhalter %1.").arg(templatePlaceholder()));
        return fail(why);
    }
    return true;
}

} // namespace Musterbriefe
