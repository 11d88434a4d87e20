#pragma once
// Long German compound words in narrow columns (form labels, navigation
// names): soft hyphens at their joints let a line break there, with the
// hyphen shown at the line's end, instead of the word running over the edge.
#include <QString>

class QFontMetrics;

// The text with a soft hyphen (U+00AD) at the joints of its words of ten
// letters and more: after a linking "-ungs", "-ions", "-täts", "-heits",
// "-keits", "-schafts" or "-halts", and before a common second part ("versicherung",
// "steuer", "kosten"...). Short words and the rest of the text stay as they are.
QString kxSoftHyphens(const QString& text);

// The text with soft hyphens at the syllables of each part of a word (the
// parts between the joints above) that is wider than the line of the given
// width: for a name of the user's own ("Maschinenbau") or a word of the
// program's without a known joint in a very narrow column. A syllable
// begins with the last consonant before its vowel ("Ma-schi-nen-bau");
// "ch", "ck", "ph", "sch" and "qu" count as one, no part of fewer than two
// letters is split off.
QString kxSyllableHyphens(const QString& text, const QFontMetrics& metrics, int width);
