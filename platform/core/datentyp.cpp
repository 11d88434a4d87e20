/*
 * Builds, converts, stores and compares values whose type code tells which member of a union is
 * alive. Nearly every method therefore branches on m_typ first and reads only the matching member.
 * Texts become numbers through textToDouble, and the narrower whole-number conversions go through
 * toInt64 and then check their range. Conversions report through an optional ok pointer and still
 * return a neutral value on failure. toStorageText and fromStorageText form a pair: a change to
 * one format letter or body has to be made in both.
 */
#include <platform/core/datentyp.h>

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

const QLocale& germanLocale()
{
    // Built once on first use, independent of the locale the system or the user has set.
    static const QLocale l(QLocale::German, QLocale::Germany);
    return l;
}

// Reads German form first and falls back to the C form only if that fails. The order matters:
// "1.234" is read as 1234 with a group point, while "3.5" is no valid German grouping and becomes
// 3.5 in the second try. *out stays untouched on failure.
bool textToDouble(const QString& text, double* out)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    bool ok = false;
    double d = germanLocale().toDouble(s, &ok);
    if (!ok)
        d = QLocale::c().toDouble(s, &ok);
    // Texts such as "inf" or "nan" can parse successfully, so the number must also be finite.
    if (ok && std::isfinite(d)) {
        *out = d;
        return true;
    }
    return false;
}

// Lets callers pass their ok pointer on without testing it for null.
bool setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
    return value;
}

// Negative decimals mean as many as the number needs: 3.5 gives "3,5". With 2 decimals and
// grouping, 1234.5 gives "1.234,50".
QString doubleText(double d, int decimals, bool grouping)
{
    // A copy, so the option set below does not reach the shared locale.
    QLocale l = germanLocale();
    if (!grouping)
        l.setNumberOptions(QLocale::OmitGroupSeparator);
    if (decimals < 0)
        return l.toString(d, 'f', QLocale::FloatingPointShortest);
    return l.toString(d, 'f', decimals);
}

} // namespace

DatenTyp::DatenTyp(int v) : m_int(v), m_typ(INT_TYPE) {}

// Widened to 64 bits first, so values above the int range are not wrapped to negative ones.
DatenTyp::DatenTyp(unsigned int v) : DatenTyp(qint64(v)) {}

DatenTyp::DatenTyp(qint64 v)
{
    // INT_TYPE never holds more than an int, which toVariant and toEuro rely on. 2147483647 stays
    // whole, 2147483648 becomes DOUBLE_TYPE.
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        m_typ = INT_TYPE;
        m_int = v;
    } else {
        m_typ = DOUBLE_TYPE;
        m_double = double(v);
    }
}

DatenTyp::DatenTyp(unsigned long v) : DatenTyp(static_cast<unsigned long long>(v)) {}

DatenTyp::DatenTyp(unsigned long long v)
{
    // Compared as unsigned, since a cast to qint64 before the check could turn a huge value
    // negative.
    if (v <= static_cast<unsigned long long>(std::numeric_limits<int>::max())) {
        m_typ = INT_TYPE;
        m_int = qint64(v);
    } else {
        m_typ = DOUBLE_TYPE;
        m_double = double(v);
    }
}

DatenTyp::DatenTyp(double v) : m_double(v), m_typ(DOUBLE_TYPE) {}
DatenTyp::DatenTyp(bool v) : m_int(v ? 1 : 0), m_typ(BOOL_TYPE) {}
// The initialiser makes m_text the live union member, and the text type code makes the destructor
// destroy it; the two must be set together. A null pointer gives an empty text, not NULL_TYPE.
DatenTyp::DatenTyp(const char* text) : m_text(QString::fromUtf8(text)), m_typ(ZSTRING_TYPE) {}
DatenTyp::DatenTyp(const QString& text) : m_text(text), m_typ(QSTRING_TYPE) {}
DatenTyp::DatenTyp(const zDate& date) : m_jd(date.toQDate().toJulianDay()), m_typ(DATE_TYPE) {}
DatenTyp::DatenTyp(const QDate& date) : m_jd(date.toJulianDay()), m_typ(DATE_TYPE) {}

DatenTyp::DatenTyp(const EuroType& money)
    : m_cents(money.isNull() ? 0 : money.cents()), m_typ(money.isNull() ? NULL_TYPE : EURO_TYPE)
{
}

bool DatenTyp::isEmptyValue() const
{
    switch (m_typ) {
    case NULL_TYPE:
        return true;
    case ZSTRING_TYPE:
    case QSTRING_TYPE:
        // a text that starts with no blank is no blank text (most are: no trimmed copy looked at)
        return m_text.isEmpty() || (m_text.at(0).isSpace() && m_text.trimmed().isEmpty());
    // An invalid date keeps DATE_TYPE, so it counts as empty although isNull says false.
    case DATE_TYPE:
        return !date().isValid();
    case EURO_TYPE:
        return euro().isNull();
    default:
        return false;
    }
}

// Dates and null cannot be read as a number and end in the failure at the bottom, as does any text
// that is not numeric.
qint64 DatenTyp::toInt64(bool* ok) const
{
    switch (m_typ) {
    case INT_TYPE:
    case BOOL_TYPE:
        setOk(ok, true);
        return m_int;
    case DOUBLE_TYPE:
        // The limit lies just below 2^63 (about 9.22e18), beyond which llround has no defined
        // result; NaN and infinity are kept out as well.
        if (std::isfinite(m_double) && std::fabs(m_double) < 9.2e18) {
            setOk(ok, true);
            return std::llround(m_double);
        }
        break;
    case EURO_TYPE:
        setOk(ok, true);
        return euro().toEuros();
    case ZSTRING_TYPE:
    case QSTRING_TYPE: {
        bool intOk = false;
        // Tried before the floating reading, because a double holds whole numbers exactly only up
        // to 2^53 and long digit strings would lose their last places.
        const qint64 v = m_text.trimmed().toLongLong(&intOk);
        if (intOk) {
            setOk(ok, true);
            return v;
        }
        double d = 0;
        // Takes what is no plain digit string: "1.234" gives 1234 and "3,5" rounds to 4.
        if (textToDouble(m_text, &d) && std::fabs(d) < 9.2e18) {
            setOk(ok, true);
            return std::llround(d);
        }
        break;
    }
    default:
        break;
    }
    setOk(ok, false);
    return 0;
}

int DatenTyp::toInt(bool* ok) const
{
    bool ok64 = false;
    const qint64 v = toInt64(&ok64);
    // The 64-bit value is checked before narrowing, so the text "3000000000" fails with 0 here
    // although toInt64 reads it.
    if (!ok64 || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        setOk(ok, false);
        return 0;
    }
    setOk(ok, true);
    return int(v);
}

unsigned int DatenTyp::toUInt(bool* ok) const
{
    bool ok64 = false;
    const qint64 v = toInt64(&ok64);
    // Reaches up to 4294967295. A value such as 3000000000, kept as DOUBLE_TYPE by the
    // constructor, comes back unchanged.
    if (!ok64 || v < 0 || v > qint64(std::numeric_limits<unsigned int>::max())) {
        setOk(ok, false);
        return 0;
    }
    setOk(ok, true);
    return unsigned(v);
}

double DatenTyp::toDouble(bool* ok) const
{
    switch (m_typ) {
    case INT_TYPE:
    case BOOL_TYPE:
        setOk(ok, true);
        return double(m_int);
    case DOUBLE_TYPE:
        setOk(ok, true);
        return m_double;
    case EURO_TYPE:
        setOk(ok, true);
        return euro().toDouble();
    case ZSTRING_TYPE:
    case QSTRING_TYPE: {
        double d = 0;
        if (textToDouble(m_text, &d)) {
            setOk(ok, true);
            return d;
        }
        break;
    }
    default:
        break;
    }
    setOk(ok, false);
    return 0.0;
}

bool DatenTyp::toBool(bool* ok) const
{
    // Only the words are settled here. Other texts go on to the number reading below, where "1" is
    // true, "0,0" is false and an unreadable text gives false with *ok false.
    if (isText()) {
        const QString t = m_text.trimmed().toLower();
        if (t == QLatin1String("ja") || t == QLatin1String("true") || t == QLatin1String("wahr")) {
            setOk(ok, true);
            return true;
        }
        if (t == QLatin1String("nein") || t == QLatin1String("false") || t == QLatin1String("falsch")) {
            setOk(ok, true);
            return false;
        }
    }
    // Decided on the cents, so an amount of one cent is true without a detour through floating
    // point.
    if (m_typ == EURO_TYPE) {
        setOk(ok, true);
        return euro().cents() != 0;
    }
    bool numOk = false;
    const double d = toDouble(&numOk);
    setOk(ok, numOk);
    return numOk && d != 0.0;
}

zDate DatenTyp::toZDate(bool* ok) const
{
    // Only dates and texts can give a date; for other types d stays as constructed and its
    // validity sets *ok.
    zDate d;
    if (m_typ == DATE_TYPE)
        d = date();
    else if (isText())
        d = zDate::fromString(m_text);
    setOk(ok, d.isValid());
    return d;
}

EuroType DatenTyp::toEuro(bool* ok) const
{
    switch (m_typ) {
    case EURO_TYPE:
        setOk(ok, true);
        return euro();
    case INT_TYPE:
    case BOOL_TYPE:
        setOk(ok, true);
        // A whole number means whole euros: 12 becomes 1200 cents. The product cannot overflow,
        // since m_int stays in the int range.
        return EuroType::fromCents(m_int * 100);
    case DOUBLE_TYPE: {
        const EuroType e(m_double);
        // There is no separate error signal here; a null amount is what marks the number as
        // unusable.
        setOk(ok, !e.isNull());
        return e;
    }
    case ZSTRING_TYPE:
    case QSTRING_TYPE:
        return EuroType::fromText(m_text, ok);
    default:
        setOk(ok, false);
        return EuroType();
    }
}

QString DatenTyp::toQString(int flags, const QString& format) const
{
    switch (m_typ) {
    case INT_TYPE: {
        // Checked before grouping, so a zero gives an empty text whatever other flags are set.
        if ((flags & TextEmptyForZero) && m_int == 0)
            return QString();
        if (flags & TextGrouping)
            return germanLocale().toString(m_int);
        return QString::number(m_int);
    }
    case DOUBLE_TYPE:
        if ((flags & TextEmptyForZero) && m_double == 0.0)
            return QString();
        // Without a format -1 asks doubleText for the shortest form, whereas money below defaults
        // to two decimals.
        return doubleText(m_double, format.isEmpty() ? -1 : EuroType::calcNachkommastellen(format),
                          flags & TextGrouping);
    case EURO_TYPE:
        return euro().getText(format.isEmpty() ? 2 : EuroType::calcNachkommastellen(format), flags);
    case DATE_TYPE:
        return date().getString(format);
    // Flags and format have no effect on truth values, so false shows as "0" even with
    // TextEmptyForZero.
    case BOOL_TYPE:
        return m_int ? QStringLiteral("1") : QStringLiteral("0");
    case ZSTRING_TYPE:
    case QSTRING_TYPE:
        return m_text;
    default:
        return QString();
    }
}

QVariant DatenTyp::toVariant() const
{
    switch (m_typ) {
    case INT_TYPE:
        // The cast loses nothing, as the constructors put only values in the int range into
        // INT_TYPE.
        return QVariant(int(m_int));
    case DOUBLE_TYPE:
        return QVariant(m_double);
    case BOOL_TYPE:
        return QVariant(m_int != 0);
    case ZSTRING_TYPE:
    case QSTRING_TYPE:
        return QVariant(m_text);
    case DATE_TYPE:
        return QVariant(date().toQDate());
    case EURO_TYPE:
        return QVariant::fromValue(euro());
    default:
        return QVariant();
    }
}

DatenTyp DatenTyp::fromVariant(const QVariant& v)
{
    // a null QString is still a text; only an invalid variant is null
    if (!v.isValid())
        return DatenTyp();
    // The ids of these types are given out at run time and cannot be case labels, so they are
    // tested before the switch.
    if (v.userType() == qMetaTypeId<EuroType>())
        return DatenTyp(v.value<EuroType>());
    if (v.userType() == qMetaTypeId<zDate>())
        return DatenTyp(v.value<zDate>());
    if (v.userType() == qMetaTypeId<DatenTyp>())
        return v.value<DatenTyp>();
    switch (v.userType()) {
    case QMetaType::Bool:
        return DatenTyp(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return DatenTyp(v.toInt());
    // Goes through the qint64 constructor, which keeps small values whole and turns larger ones
    // into DOUBLE_TYPE.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return DatenTyp(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return DatenTyp(v.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return DatenTyp(v.toDouble());
    case QMetaType::QDate:
        return DatenTyp(v.toDate());
    // Only the day is kept; the time of day is dropped.
    case QMetaType::QDateTime:
        return DatenTyp(v.toDateTime().date());
    // Any other type is taken as its text; one that has no text form ends as an empty text, not as
    // null.
    default:
        return DatenTyp(v.toString());
    }
}

QString DatenTyp::toStorageText() const
{
    switch (m_typ) {
    case INT_TYPE:
        return QStringLiteral("I:") + QString::number(m_int);
    case DOUBLE_TYPE:
        // The shortest form that reads back as the same double, with a decimal point whatever the
        // locale.
        return QStringLiteral("d:") + QString::number(m_double, 'g', QLocale::FloatingPointShortest);
    case BOOL_TYPE:
        return m_int ? QStringLiteral("B:1") : QStringLiteral("B:0");
    case ZSTRING_TYPE:
        return QStringLiteral("S:") + m_text;
    case QSTRING_TYPE:
        return QStringLiteral("U:") + m_text;
    case DATE_TYPE:
        // An invalid date is written as a bare "D:", which keeps it apart from null, written as an
        // empty text.
        return QStringLiteral("D:") + (date().isValid() ? date().toQDate().toString(Qt::ISODate) : QString());
    case EURO_TYPE:
        return QStringLiteral("E:") + QString::number(euro().cents());
    default:
        return QString();
    }
}

DatenTyp DatenTyp::fromStorageText(const QString& text, bool* ok)
{
    // Success is assumed first; only the failure exits below set it to false.
    setOk(ok, true);
    if (text.isEmpty())
        return DatenTyp();
    // The size test comes first because at(1) needs two characters. "I" and "12" are both refused
    // here.
    if (text.size() < 2 || text.at(1) != QLatin1Char(':')) {
        setOk(ok, false);
        return DatenTyp();
    }
    const QString body = text.mid(2);
    bool valid = false;
    DatenTyp result;
    switch (text.at(0).unicode()) {
    case 'I': {
        const qint64 v = body.toLongLong(&valid);
        // The constructor chooses the type again, so "I:3000000000" comes back as DOUBLE_TYPE.
        result = DatenTyp(v);
        break;
    }
    case 'd': {
        const double v = body.toDouble(&valid);
        result = DatenTyp(v);
        break;
    }
    case 'B':
        // Strict on purpose of the format: "B:2" or "B:" is malformed, not true or false.
        valid = body == QLatin1String("1") || body == QLatin1String("0");
        result = DatenTyp(body == QLatin1String("1"));
        break;
    case 'S':
        valid = true;
        result = DatenTyp(body);
        // The QString constructor set QSTRING_TYPE. Changing only the code is allowed because both
        // text types use the same live m_text.
        result.m_typ = ZSTRING_TYPE;
        break;
    case 'U':
        valid = true;
        result = DatenTyp(body);
        break;
    case 'D': {
        const QDate d = QDate::fromString(body, Qt::ISODate);
        // An empty body is what toStorageText writes for an invalid date and is accepted; any
        // other text must be a real ISO date.
        valid = body.isEmpty() || d.isValid();
        result = DatenTyp(zDate(d));
        break;
    }
    case 'E': {
        const qint64 c = body.toLongLong(&valid);
        result = DatenTyp(EuroType::fromCents(c));
        break;
    }
    default:
        break;
    }
    // An unknown letter arrives here too, as valid is still false. The half-read result is
    // discarded, so no partial value gets out.
    if (!valid) {
        setOk(ok, false);
        return DatenTyp();
    }
    return result;
}

bool DatenTyp::operator==(const DatenTyp& o) const
{
    // Null is settled first, so an empty text or a zero never equals it.
    if (m_typ == NULL_TYPE || o.m_typ == NULL_TYPE)
        return m_typ == o.m_typ;
    if (isText() && o.isText())
        return m_text == o.m_text;
    if (m_typ == DATE_TYPE || o.m_typ == DATE_TYPE)
        return m_typ == o.m_typ && m_jd == o.m_jd;
    // A truth value equals only another truth value: true and the whole number 1 differ, although
    // toInt gives 1 for both.
    if (m_typ == BOOL_TYPE || o.m_typ == BOOL_TYPE)
        return m_typ == o.m_typ && m_int == o.m_int;
    if (isNumber() && o.isNumber()) {
        if (m_typ == DOUBLE_TYPE || o.m_typ == DOUBLE_TYPE) {
            if (m_typ == EURO_TYPE || o.m_typ == EURO_TYPE) {
                // money against a floating number: equal only when the number
                // is that amount exactly (no further decimals)
                const double d = m_typ == DOUBLE_TYPE ? m_double : o.m_double;
                const EuroType money = m_typ == EURO_TYPE ? euro() : o.euro();
                const EuroType asMoney(d);
                // Converting back reveals lost decimals: 12.5 equals the amount 12,50, but 12.345
                // equals no amount in whole cents.
                return asMoney == money && asMoney.toDouble() == d;
            }
            return toDouble() == o.toDouble();
        }
        // The whole number 5 and the amount 5,00 both become 500 cents, with no floating point
        // involved.
        return toEuro() == o.toEuro();   // whole and money: exact in cents
    }
    return false;
}
