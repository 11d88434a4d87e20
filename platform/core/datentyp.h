#pragma once
// DatenTyp: the typed value of the data core (variables, options). It holds
// nothing (null), a whole number, a floating number, a text, a date, an
// amount of money or a truth value, and converts between them.
//
// Type codes (getTyp) are character codes, as the program reads them:
//   NULL_TYPE 0, BOOL_TYPE 'B' (66), DATE_TYPE 'D' (68), EURO_TYPE 'E' (69),
//   INT_TYPE 'I' (73), ZSTRING_TYPE 'S' (83, text handed in as char*),
//   QSTRING_TYPE 'U' (85), DOUBLE_TYPE 'd' (100, "a number").
// Both text types behave alike; only the code tells where the text came from.
#include <platform/core/eurotype.h>
#include <platform/core/zdate.h>

#include <QString>
#include <QVariant>

#include <cstring>
#include <new>

class DatenTyp
{
public:
    enum Typ : int {
        NULL_TYPE = 0,
        BOOL_TYPE = 'B',
        DATE_TYPE = 'D',
        EURO_TYPE = 'E',
        INT_TYPE = 'I',
        ZSTRING_TYPE = 'S',
        QSTRING_TYPE = 'U',
        DOUBLE_TYPE = 'd',
    };

    // Flags of toQString.
    enum TextFlag {
        TextGrouping = EuroType::Grouping,  // numbers and money with "." groups
        TextEuroSign = EuroType::WithEuroSign,
        TextEmptyForZero = EuroType::EmptyForZero,
    };

    DatenTyp() {}                               // null
    // Inline, as the implicit ones were: values are copied all the time.
    DatenTyp(const DatenTyp& o) : m_typ(NULL_TYPE) { takeField(o); }
    DatenTyp(DatenTyp&& o) noexcept : m_typ(o.m_typ)
    {
        if (o.isText())
            new (&m_text) QString(std::move(o.m_text));
        else
            std::memcpy(&m_int, &o.m_int, sizeof m_int);
    }
    DatenTyp& operator=(const DatenTyp& o)
    {
        if (isText() && o.isText()) {
            m_text = o.m_text;
            m_typ = o.m_typ;
        } else if (this != &o) {
            dropText();
            takeField(o);
        }
        return *this;
    }
    DatenTyp& operator=(DatenTyp&& o) noexcept
    {
        if (isText() && o.isText()) {
            m_text.swap(o.m_text);
            m_typ = o.m_typ;
        } else if (this != &o) {
            dropText();
            if (o.isText())
                new (&m_text) QString(std::move(o.m_text));
            else
                std::memcpy(&m_int, &o.m_int, sizeof m_int);
            m_typ = o.m_typ;
        }
        return *this;
    }
    ~DatenTyp() { dropText(); }
    DatenTyp(int v);                            // NOLINT: values are handed in as they are
    DatenTyp(unsigned int v);                   // NOLINT: kept as INT_TYPE when it fits, else DOUBLE_TYPE
    DatenTyp(qint64 v);                         // NOLINT: as above
    DatenTyp(long v) : DatenTyp(qint64(v)) {}   // NOLINT
    DatenTyp(unsigned long v);                  // NOLINT: DOUBLE_TYPE beyond the int range
    DatenTyp(unsigned long long v);             // NOLINT
    DatenTyp(double v);                         // NOLINT
    DatenTyp(bool v);                           // NOLINT
    DatenTyp(const char* text);                 // NOLINT: ZSTRING_TYPE (UTF-8)
    DatenTyp(const QString& text);              // NOLINT: QSTRING_TYPE
    DatenTyp(const zDate& date);                // NOLINT
    DatenTyp(const QDate& date);                // NOLINT
    DatenTyp(const EuroType& money);            // NOLINT
    // A pointer would silently become a truth value.
    DatenTyp(const void*) = delete;

    int getTyp() const { return m_typ; }
    bool isNull() const { return m_typ == NULL_TYPE; }
    bool isText() const { return m_typ == ZSTRING_TYPE || m_typ == QSTRING_TYPE; }
    bool isNumber() const { return m_typ == INT_TYPE || m_typ == DOUBLE_TYPE || m_typ == EURO_TYPE; }
    void clear() { *this = DatenTyp(); }

    // Empty: null, an empty or blank text, an invalid date, a null amount.
    // Zero is a value, not empty.
    bool isEmptyValue() const;
    bool isNotEmptyValue() const { return !isEmptyValue(); }

    // Conversions. `ok` (when given) tells whether the value could be read;
    // a value that cannot be read gives 0 / null / badDate.
    // Texts are read in German form ("1.234,56", "3,5", "12") and also with a
    // decimal point ("3.5"); dates as zDate::fromString reads them.
    int toInt(bool* ok = nullptr) const;          // rounds half away from zero
    unsigned int toUInt(bool* ok = nullptr) const; // negative values fail
    qint64 toInt64(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    bool toBool(bool* ok = nullptr) const;        // numbers: not zero; texts: "1", "ja", "true", "wahr"
    zDate toZDate(bool* ok = nullptr) const;
    EuroType toEuro(bool* ok = nullptr) const;

    // The value as it is shown, in German: whole numbers plain ("1234"),
    // floating numbers with a decimal comma ("3,5"; with a format, the number
    // of decimals EuroType::calcNachkommastellen finds in it), money
    // "1234,56" (flags as EuroType::getText; with a format, its decimals),
    // dates "dd.MM.yyyy" (or the format, as zDate::getString), truth values
    // "1"/"0", texts unchanged, null "".
    QString toQString(int flags = 0, const QString& format = QString()) const;

    // Natural QVariant (int, double, bool, QString, QDate, EuroType) and back.
    QVariant toVariant() const;
    static DatenTyp fromVariant(const QVariant& v);

    // Lossless typed text, for stores that keep values as text:
    // "" null, "I:12", "d:3.5", "B:1", "U:text", "S:text", "D:2024-12-31",
    // "E:123456" (cents). fromStorageText of anything malformed gives null and
    // *ok false.
    QString toStorageText() const;
    static DatenTyp fromStorageText(const QString& text, bool* ok = nullptr);

    // Same type family and same value: numbers compare exactly by value
    // across whole, floating and money; the two text types compare as texts;
    // null equals only null.
    bool operator==(const DatenTyp& o) const;
    bool operator!=(const DatenTyp& o) const { return !(*this == o); }

private:
    // One field serves every type (a data tree holds millions of values):
    // the whole number or truth value, the floating number, the date's
    // Julian day, the amount's cents or the text; m_typ tells which. An
    // amount held here is never the null amount (that is NULL_TYPE).
    zDate date() const { return zDate(QDate::fromJulianDay(m_jd)); }
    EuroType euro() const { return EuroType::fromCents(m_cents); }
    // The field of o (of its type) over a field that holds no text.
    void takeField(const DatenTyp& o)
    {
        if (o.isText())
            new (&m_text) QString(o.m_text);
        else
            std::memcpy(&m_int, &o.m_int, sizeof m_int);  // whichever number it holds
        m_typ = o.m_typ;
    }
    // A text held goes; the value is null then.
    void dropText()
    {
        if (isText()) {
            m_text.~QString();
            m_typ = NULL_TYPE;
        }
    }

    union {
        qint64 m_int = 0;       // INT_TYPE, BOOL_TYPE
        double m_double;        // DOUBLE_TYPE
        qint64 m_jd;            // DATE_TYPE (QDate's Julian day; an invalid date's too)
        qint64 m_cents;         // EURO_TYPE
        QString m_text;         // text types (alive while m_typ is one)
    };
    quint8 m_typ = NULL_TYPE;
};

Q_DECLARE_METATYPE(DatenTyp)
