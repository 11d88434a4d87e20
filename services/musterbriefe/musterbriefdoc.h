#pragma once
// The letters' RTF fragments as paragraphs of runs, shown as HTML and written
// into Word documents from the program's letter template.
#include <QList>
#include <QString>

namespace Musterbriefe {

struct Run {
    QString text;
    bool bold = false;
    bool coloured = false;  // colour 1: the placeholders in brackets
};
using Paragraph = QList<Run>;

// Reads the RTF subset of the letters: \par ends a paragraph, \b and \b0
// switch bold, \cf1 and \cf0 the colour; other control words are dropped,
// line feeds between rows are not text.
QList<Paragraph> parseRtf(const QString& rtf);
// Marks every "[...]" with colour 1 ("\cf1 [" and "]\cf0 ").
QString colourPlaceholders(const QString& rtf);
// The letter as HTML body text (one <p> per paragraph).
QString toHtml(const QList<Paragraph>& paragraphs);
// The page of a sample letter (title and text) for the preview and the export.
QString previewHtmlLetter(const QString& title, const QString& rtf);
// The page of a video (title, description, full text).
QString previewHtmlVideo(const QString& title, const QString& description, const QString& fullText);

// The placeholder of the template that the letter's paragraphs replace.
QString templatePlaceholder();
// The letter template compiled into the program.
QString templateResource();
// Writes a Word document: the template with the paragraph that holds
// "[MusterBriefText]" replaced by the letter's paragraphs. False with the
// reason when the template cannot be read or the target not written.
bool writeDocx(const QString& templateFile, const QString& target, const QList<Paragraph>& paragraphs,
               QString* error);

} // namespace Musterbriefe
