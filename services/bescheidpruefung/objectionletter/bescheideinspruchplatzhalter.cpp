/*
 * Finds bracket placeholders in plain strings and in text documents and marks them in colour. For
 * strings the result is markup around the placeholder, for documents a list of selections that
 * leaves the document unchanged. Both ways rest on a findClosingBracket that counts nesting depth.
 */
#include "bescheideinspruchplatzhalter.h"

#include <platform/widgets/kltresources.h>

#include <QTextDocument>

namespace KLT {

QTextCharFormat placeholderFormat()
{
    // Sets just the foreground, so bold or italic text keeps its look under a mark.
    QTextCharFormat format;
    format.setForeground(QBrush(Palette::color(QStringLiteral("COLOR_TEXT_BLUE"))));
    return format;
}

int findClosingBracket(const QString& text, int index)
{
    // The bracket at index is already counted. In "[a[b]c]" from 0 the depth goes to 2 at index 2,
    // back to 1 at 4 and to 0 at 6, which is returned.
    int depth = 1;
    for (int j = index + 1; j < text.size(); ++j) {
        if (text.at(j) == QLatin1Char('['))
            ++depth;
        else if (text.at(j) == QLatin1Char(']') && --depth == 0)
            return j;
    }
    return -1;
}

QTextCursor findClosingBracket(QTextDocument* document, const QTextCursor& open)
{
    if (!document || open.isNull())
        return QTextCursor();
    int depth = 1;
    // characterCount() includes the final paragraph separator, which is left out here.
    const int last = document->characterCount() - 1;
    for (int pos = open.selectionEnd(); pos < last; ++pos) {
        const QChar c = document->characterAt(pos);
        if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']') && --depth == 0) {
            QTextCursor close(document);
            // The cursor stands before the bracket and selects nothing; a caller who wants the
            // bracket included has to add 1.
            close.setPosition(pos);
            return close;
        }
    }
    return QTextCursor();
}

QList<QTextEdit::ExtraSelection> markPlaceholders(QTextDocument* document, int start, int end,
                                                  const QList<QTextEdit::ExtraSelection>& given)
{
    QList<QTextEdit::ExtraSelection> result = given;
    if (!document)
        return result;
    // The found cursor selects the bracket, so its selectionEnd() is where the search for the
    // partner starts.
    QTextCursor c = document->find(QStringLiteral("["), start);
    while (!c.isNull() && c.selectionStart() < end) {
        const int open = c.selectionStart();
        const QTextCursor close = findClosingBracket(document, c);
        if (!close.isNull() && close.position() < end) {
            QTextCursor mark(document);
            mark.setPosition(open);
            mark.setPosition(close.position() + 1, QTextCursor::KeepAnchor);
            QTextEdit::ExtraSelection selection;
            selection.cursor = mark;
            selection.format = placeholderFormat();
            result.append(selection);
        }
        // An unclosed "[" is passed over like a closed one: the search goes
        // on right after it, so nested and later placeholders are found.
        c = document->find(QStringLiteral("["), open + 1);
    }
    return result;
}

QString colorPlaceholders(const QString& text)
{
    const int i = text.indexOf(QLatin1Char('['));
    if (i < 0)
        return text;
    const int j = findClosingBracket(text, i);
    // The unclosed bracket is copied as it is and the rest handled on its own: in "[a [b]" just
    // "[b]" is coloured.
    if (j < 0)
        return text.left(i + 1) + colorPlaceholders(text.mid(i + 1));
    // The inside is handled by the same function, so nested placeholders get nested font tags;
    // then the text behind the bracket follows.
    return text.left(i) + QStringLiteral("<font color=\"$COLOR(COLOR_TEXT_BLUE)\">[") +
           colorPlaceholders(text.mid(i + 1, j - i - 1)) + QStringLiteral("]</font>") + colorPlaceholders(text.mid(j + 1));
}

QList<QTextEdit::ExtraSelection> keptPlaceholders(const QList<QTextEdit::ExtraSelection>& marks)
{
    QList<QTextEdit::ExtraSelection> kept;
    for (const QTextEdit::ExtraSelection& mark : marks) {
        const QString selected = mark.cursor.selectedText();
        // The cursors follow edits of the document. "[Datum" is kept, while "Datum" without
        // brackets and an emptied selection are dropped.
        if (selected.startsWith(QLatin1Char('[')) || selected.endsWith(QLatin1Char(']')))
            kept.append(mark);
    }
    return kept;
}

} // namespace KLT
