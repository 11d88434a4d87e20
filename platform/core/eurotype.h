#pragma once
// Exact money: whole cents in a 64-bit integer. No binary floating point takes
// part in arithmetic or parsing; a double handed in is first turned into its
// shortest decimal text, so 1.005 means 1,005 and rounds to 1,01.
// A null amount (nothing entered) is not the same as zero.
#include <QMetaType>
#include <QString>
#include <QtGlobal>

class EuroType
{
public:
    // Flags of getText, combinable.
    enum TextFlag {
        EmptyForZero = 0x01,   // zero (and null) gives ""
        WithPlusSign = 0x02,   // positive amounts start with "+"
        WithEuroSign = 0x04,   // " €" appended
        Grouping     = 0x08,   // thousands separated by "."
    };

    EuroType() = default;                // null
    EuroType(double value);              // NOLINT: amounts are handed in as numbers
    EuroType(int euros);                 // NOLINT
    static EuroType fromCents(qint64 cents);
    static EuroType null() { return EuroType(); }

    // Accepted texts (spaces, a leading or trailing "€" / "EUR" ignored):
    //   German form: optional sign, digits with optional "." thousands groups
    //   of exactly three digits, optional "," and decimals ("1.234,56",
    //   "1234,56", "-12,5", "1.000,00").
    //   Dot form, only without any comma: one "." followed by one, two or more
    //   than three digits is a decimal point ("12.05", "3.5"); a "." followed
    //   by exactly three digits is a thousands separator ("1.000" is 1000).
    // More than two decimals round half away from zero to cents.
    // Anything else (empty text included) fails: ok is false, the result null.
    static EuroType fromText(const QString& text, bool* ok = nullptr);

    bool Set(const QString& text);       // false leaves the amount unchanged
    void Set(double value);
    void Set(qint64 cents, bool /*cents*/) { m_cents = cents; m_null = false; }
    void setNull() { m_cents = 0; m_null = true; }

    bool isNull() const { return m_null; }
    bool isZero() const { return !m_null && m_cents == 0; }
    qint64 cents() const { return m_null ? 0 : m_cents; }
    double toDouble() const { return double(cents()) / 100.0; }
    // Whole euros, rounded commercially.
    qint64 toEuros() const;

    // Rounding to `decimals` places (2 = cents, 0 = whole euros, -1 = tens):
    // Runden half away from zero, RundenAuf towards +infinity, RundenAb
    // towards -infinity. Decimals above 2 change nothing. Null stays null.
    EuroType Runden(int decimals = 2) const;
    EuroType RundenAuf(int decimals = 2) const;
    EuroType RundenAb(int decimals = 2) const;

    // German text with `decimals` places (rounded commercially when fewer
    // than two; padded with zeros when more). Null gives "".
    QString getText(int decimals = 2, int flags = 0) const;
    // Number of decimals a format asks for: the '0' and '#' after its ","
    // ("#.##0,00" gives 2, "0" gives 0).
    static int calcNachkommastellen(const QString& format);

    // Null counts as zero in arithmetic; null op null stays null.
    EuroType operator+(const EuroType& o) const;
    EuroType operator-(const EuroType& o) const;
    EuroType operator-() const;
    EuroType& operator+=(const EuroType& o) { return *this = *this + o; }
    EuroType& operator-=(const EuroType& o) { return *this = *this - o; }
    // Multiplication by a whole number is exact; by a factor it rounds
    // commercially to cents (the factor taken in its shortest decimal form).
    EuroType operator*(qint64 factor) const;
    EuroType operator*(double factor) const;
    // Division rounds commercially to cents; by zero gives null.
    EuroType operator/(qint64 divisor) const;

    // Equality tells null from zero; ordering counts null as zero.
    bool operator==(const EuroType& o) const { return m_null == o.m_null && cents() == o.cents(); }
    bool operator!=(const EuroType& o) const { return !(*this == o); }
    bool operator<(const EuroType& o) const { return cents() < o.cents(); }
    bool operator>(const EuroType& o) const { return cents() > o.cents(); }
    bool operator<=(const EuroType& o) const { return cents() <= o.cents(); }
    bool operator>=(const EuroType& o) const { return cents() >= o.cents(); }

private:
    qint64 m_cents = 0;
    bool m_null = true;
};

Q_DECLARE_METATYPE(EuroType)

// Whether moneyText writes the euro sign: a table column or a label that
// names the currency already leaves it out.
enum class EuroSign { With, Without };

// An amount as the program shows it to users, in every message, table and
// page alike: thousands grouped by ".", two decimals after ",", "-" before a
// negative amount and " €" after it ("-1.234,56 €"); rounded half away from
// zero to cents. A null amount gives "".
QString moneyText(const EuroType& amount, EuroSign sign = EuroSign::With);
