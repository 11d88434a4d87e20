#pragma once
// The one check of an IBAN in the program: its form, its country's length and
// its check digits, as ktoblzcheck's table of IBAN countries knows them, so
// every place that takes an IBAN accepts and refuses the same texts.
#include <QString>

namespace KLT_Validate {

// What the check found; the values are no stored data.
enum class IbanVerdict {
    Valid,
    NoCountry,      // it does not begin with two letters and two digits
    UnknownCountry, // the table has no IBAN for these two letters
    WrongLength,    // the country's IBAN has another number of characters
    WrongCheckDigits,
    NoTable,        // ktoblzcheck's table could not be read: nothing passes
};

// The IBAN as it is checked and stored: blanks removed, letters upper case.
QString compactIban(const QString& text);
// The verdict on a typed IBAN; blanks and lower-case letters are allowed.
IbanVerdict checkIban(const QString& text);
// Whether checkIban finds the IBAN valid.
bool isIbanValid(const QString& text);
// The German IBAN of a bank code (8 digits) and an account number (up to 10
// digits, filled with leading zeros); empty for anything else.
QString germanIban(const QString& bankCode, const QString& accountNumber);

} // namespace KLT_Validate
