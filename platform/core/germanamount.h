#pragma once
// German amounts as users type them and as bank and exchange files write
// them: "-1.234,56", "1234,5", "+12", "1 234,56", "12,50-", "3,20 €",
// "12 EUR". The one reading of such a text for every part of the program.
#include <QStringView>

namespace KLT {

enum class GermanAmount {
    Ok,
    NotAnAmount, // not of the form above
    TooLarge,    // more than 13 digits before the decimals
};

// Reads text as a German amount in cents. Blanks around it are ignored; a
// sign stands before the digits (blanks may follow it) or, as some banks
// write it, a minus after them; the digits are plain or in groups of three
// after the first, separated by "." or by blanks (one kind in one amount);
// "," and one or two decimals may follow; a trailing "€" or "EUR" is
// allowed. cents is set only on Ok.
GermanAmount readGermanAmount(QStringView text, qint64& cents);

// Whether text is a German amount (readGermanAmount answers Ok).
bool isGermanAmount(QStringView text, qint64& cents);

} // namespace KLT
