#pragma once
// Bracket placeholders in objection texts: "[" with the "]" that closes it
// (brackets nest), such as "[Datum]", which the user still has to fill in.
// They are shown in the palette colour COLOR_TEXT_BLUE; the marks are an
// overlay (extra selections) and never part of the stored text.
//
// A "[" that no "]" closes is skipped: the placeholders after it are still
// found.
#include <QList>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>

class QTextDocument;

namespace KLT {

// The given marks followed by one mark per placeholder found from `start`
// on whose closing bracket lies before `end`, outer before inner.
QList<QTextEdit::ExtraSelection> markPlaceholders(QTextDocument* document, int start, int end,
                                                  const QList<QTextEdit::ExtraSelection>& given);
// The cursor at the "]" matching the "[" selected by `open`; null when none.
QTextCursor findClosingBracket(QTextDocument* document, const QTextCursor& open);
// The index of the "]" matching the "[" at `index`; -1 when none.
int findClosingBracket(const QString& text, int index);
// The text with every placeholder wrapped in
// <font color="$COLOR(COLOR_TEXT_BLUE)">…</font> (the caller expands $COLOR).
QString colorPlaceholders(const QString& text);
// The format of a mark.
QTextCharFormat placeholderFormat();
// Of the current marks those that still start with "[" or end with "]".
QList<QTextEdit::ExtraSelection> keptPlaceholders(const QList<QTextEdit::ExtraSelection>& marks);

} // namespace KLT
