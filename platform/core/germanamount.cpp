/*
 * Reads a German amount from the outside in: currency mark, then sign, then whole part and
 * decimals. The form is judged before the size, so a malformed long text is NotAnAmount and a
 * well-formed one TooLarge. cents is written at the very end, which leaves the caller's value
 * alone on failure.
 */
#include "germanamount.h"

namespace KLT {

namespace {

// A blank between groups of digits, as people and some programs write them.
bool isGroupBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

int digitOf(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0'
                                                        : -1;
}

} // namespace

GermanAmount readGermanAmount(QStringView text, qint64 &cents) {
  constexpr int MostDigits = 13;
  text = text.trimmed();
  if (text.endsWith(QChar(0x20AC)))
    text = text.chopped(1).trimmed();
  else if (text.endsWith(QLatin1String("EUR")))
    text = text.chopped(3).trimmed();

  bool negative = false;
  bool signed_ = false;
  if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
    negative = text.front() == QLatin1Char('-');
    signed_ = true;
    text = text.mid(1).trimmed();
  }
  // The currency mark is already gone here, so "12,50- €" is read as -1250. A sign in front
  // together with a minus behind, as in "-5-", is refused.
  if (text.endsWith(QLatin1Char('-'))) {
    if (signed_)
      return GermanAmount::NotAnAmount;
    negative = true;
    text = text.chopped(1).trimmed();
  }

  // The whole part: digits, perhaps in groups of three after the first.
  const int comma = int(text.indexOf(QLatin1Char(',')));
  const QStringView whole = comma < 0 ? text : text.left(comma);
  QChar separator;      // "." or a blank, once the first group ended
  int groupDigits = -1; // digits since the last separator, -1 before the first
  int digits = 0;
  qint64 value = 0;
  for (const QChar c : whole) {
    const int d = digitOf(c);
    if (d >= 0) {
      ++digits;
      // Counting goes on but adding stops after 14 digits, so a text of any length cannot overflow
      // value. Leading zeros count as digits too.
      if (digits <= MostDigits + 1)
        value = value * 10 + d;
      if (groupDigits >= 0)
        ++groupDigits;
      continue;
    }
    const QChar kind = isGroupBlank(c) ? QChar(QLatin1Char(' ')) : c;
    if (kind != QLatin1Char('.') && kind != QLatin1Char(' '))
      return GermanAmount::NotAnAmount;
    if (!separator.isNull() && separator != kind)
      return GermanAmount::NotAnAmount;
    // The first group may hold one to three digits, a later one exactly three: "1.234.567" passes,
    // "1234.567" and "1.23.456" do not.
    if (digits == 0 || (groupDigits < 0 ? digits > 3 : groupDigits != 3))
      return GermanAmount::NotAnAmount;
    separator = kind;
    groupDigits = 0;
  }
  // No separator follows the last group, so its length is checked here: "12.50" fails with two
  // digits.
  if (digits == 0 || (groupDigits >= 0 && groupDigits != 3))
    return GermanAmount::NotAnAmount;

  qint64 decimals = 0;
  if (comma >= 0) {
    const QStringView after = text.mid(comma + 1);
    if (after.isEmpty() || after.size() > 2)
      return GermanAmount::NotAnAmount;
    for (const QChar c : after) {
      const int d = digitOf(c);
      if (d < 0)
        return GermanAmount::NotAnAmount;
      decimals = decimals * 10 + d;
    }
    // "1,5" means 1,50: the 5 becomes 50 and the total 150 cents.
    if (after.size() == 1)
      decimals *= 10;
  }
  if (digits > MostDigits)
    return GermanAmount::TooLarge;
  cents = value * 100 + decimals;
  if (negative)
    cents = -cents;
  return GermanAmount::Ok;
}

bool isGermanAmount(QStringView text, qint64 &cents) {
  return readGermanAmount(text, cents) == GermanAmount::Ok;
}

} // namespace KLT
