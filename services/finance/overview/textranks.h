#pragma once
// Ranks of many texts in the order QString compares them (by UTF-16 code
// unit, a text before its longer continuations), found with one string
// sort that reads each common prefix once: for sorting rows by a text key
// with a number per row.
#include <string>
#include <utility>
#include <vector>

namespace KLT {

// The texts are the spans (start, length) of buffer. Equal texts share a
// rank; an empty text has rank 0, any other 1 + the number of texts that
// come before it and its equals.
std::vector<int> rankTexts(const std::u16string& buffer, const std::vector<std::pair<size_t, size_t>>& spans);

} // namespace KLT
