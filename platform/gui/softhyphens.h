#pragma once
// Long German compound words in narrow columns (form labels, navigation
// names): soft hyphens at their joints let a line break there, with the
// hyphen shown at the line's end, instead of the word running over the edge.
#include <QString>

// The text with a soft hyphen (U+00AD) at the joints of its words of ten
// letters and more: after a linking "-ungs", "-ions", "-täts", "-heits",
// "-keits", "-schafts" or "-halts", and before a common second part ("versicherung",
// "steuer", "kosten"...). Short words and the rest of the text stay as they are.
QString kxSoftHyphens(const QString& text);
