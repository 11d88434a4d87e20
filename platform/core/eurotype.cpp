#include <platform/core/eurotype.h>

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

constexpr qint64 kMaxCents = std::numeric_limits<qint64>::max() / 10 - 10;

bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Exact decimal -> cents, half away from zero.
bool digitsToCents(bool negative, const QString& whole, const QString& frac, qint64* out)
{
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    if (!allDigits(whole) || !allDigits(frac))
        return false;
    qint64 v = 0;
    for (QChar c : whole) {
        if (v > kMaxCents / 10)
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    for (int i = 0; i < 2; ++i) {
        const int digit = i < frac.size() ? frac.at(i).unicode() - '0' : 0;
        if (v > kMaxCents / 10)
            return false;
        v = v * 10 + digit;
    }
    if (frac.size() > 2 && frac.at(2) >= QLatin1Char('5'))
        ++v;
    *out = negative ? -v : v;
    return true;
}

// A double as its shortest decimal text, so that 1.005 reads as "1.005".
bool doubleToCents(double d, qint64* out)
{
    if (!std::isfinite(d) || std::fabs(d) >= double(kMaxCents) / 100.0)
        return false;
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s.remove(0, 1);
    }
    const int dot = s.indexOf(QLatin1Char('.'));
    return digitsToCents(negative, dot < 0 ? s : s.left(dot), dot < 0 ? QString() : s.mid(dot + 1), out);
}

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Division of integers with the three rounding kinds.
enum class Mode { HalfAway, Up, Down };
qint64 divRound(qint64 num, qint64 den, Mode mode)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    qint64 q = num / den;
    const qint64 r = num % den;
    if (r == 0)
        return q;
    switch (mode) {
    case Mode::HalfAway: {
        const qint64 twice = 2 * (r < 0 ? -r : r);
        if (twice >= den)
            q += (num < 0) ? -1 : 1;
        break;
    }
    case Mode::Up:
        if (num > 0)
            ++q;
        break;
    case Mode::Down:
        if (num < 0)
            --q;
        break;
    }
    return q;
}

EuroType roundTo(const EuroType& e, int decimals, Mode mode)
{
    if (e.isNull() || decimals >= 2)
        return e;
    if (decimals < -15)
        decimals = -15;
    const qint64 f = pow10(2 - decimals);
    return EuroType::fromCents(divRound(e.cents(), f, mode) * f);
}

QString groupDigits(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return out;
}

} // namespace

EuroType::EuroType(double value)
{
    Set(value);
}

EuroType::EuroType(int euros) : m_cents(qint64(euros) * 100), m_null(false) {}

EuroType EuroType::fromCents(qint64 cents)
{
    EuroType e;
    e.m_cents = cents;
    e.m_null = false;
    return e;
}

EuroType EuroType::fromText(const QString& text, bool* ok)
{
    if (ok)
        *ok = false;
    QString s = text.trimmed();
    if (s.endsWith(QStringLiteral("EUR")))
        s.chop(3);
    else if (s.startsWith(QStringLiteral("EUR")))
        s.remove(0, 3);
    s = s.trimmed();
    if (s.endsWith(QChar(0x20AC)))
        s.chop(1);
    else if (s.startsWith(QChar(0x20AC)))
        s.remove(0, 1);
    s = s.trimmed();

    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.at(0) == QLatin1Char('-');
        s.remove(0, 1);
    }
    if (s.isEmpty())
        return EuroType();

    QString whole;
    QString frac;
    const int comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        if (s.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return EuroType();
        whole = s.left(comma);
        frac = s.mid(comma + 1);
        if (frac.contains(QLatin1Char('.')))
            return EuroType();
    } else {
        whole = s;
    }

    const QStringList groups = whole.split(QLatin1Char('.'));
    if (groups.size() > 1) {
        bool grouped = !groups.first().isEmpty() && groups.first().size() <= 3;
        for (int i = 1; i < groups.size() && grouped; ++i)
            grouped = groups.at(i).size() == 3;
        if (grouped) {
            whole = groups.join(QString());
        } else if (comma < 0 && groups.size() == 2) {
            // dot form: "12.05"
            whole = groups.at(0);
            frac = groups.at(1);
            if (frac.isEmpty())
                return EuroType();
        } else {
            return EuroType();
        }
    }
    if (comma >= 0 && whole.isEmpty() && frac.isEmpty())
        return EuroType();

    qint64 cents = 0;
    if (!digitsToCents(negative, whole, frac, &cents))
        return EuroType();
    if (ok)
        *ok = true;
    return fromCents(cents);
}

bool EuroType::Set(const QString& text)
{
    bool ok = false;
    const EuroType e = fromText(text, &ok);
    if (ok)
        *this = e;
    return ok;
}

void EuroType::Set(double value)
{
    qint64 c = 0;
    if (doubleToCents(value, &c)) {
        m_cents = c;
        m_null = false;
    } else {
        setNull();
    }
}

qint64 EuroType::toEuros() const
{
    return divRound(cents(), 100, Mode::HalfAway);
}

EuroType EuroType::Runden(int decimals) const { return roundTo(*this, decimals, Mode::HalfAway); }
EuroType EuroType::RundenAuf(int decimals) const { return roundTo(*this, decimals, Mode::Up); }
EuroType EuroType::RundenAb(int decimals) const { return roundTo(*this, decimals, Mode::Down); }

QString EuroType::getText(int decimals, int flags) const
{
    if (m_null || ((flags & EmptyForZero) && m_cents == 0))
        return QString();
    if (decimals < 0)
        decimals = 0;
    const EuroType r = Runden(decimals);
    const qint64 c = r.cents();
    const quint64 absCents = c < 0 ? quint64(-(c + 1)) + 1 : quint64(c);
    QString whole = QString::number(absCents / 100);
    if (flags & Grouping)
        whole = groupDigits(whole);
    QString text;
    if (c < 0)
        text += QLatin1Char('-');
    else if ((flags & WithPlusSign) && c > 0)
        text += QLatin1Char('+');
    text += whole;
    if (decimals > 0) {
        QString frac = QStringLiteral("%1").arg(absCents % 100, 2, 10, QLatin1Char('0')).left(decimals);
        while (frac.size() < decimals)
            frac += QLatin1Char('0');
        text += QLatin1Char(',') + frac;
    }
    if (flags & WithEuroSign)
        text += QStringLiteral(" \u20AC");
    return text;
}

QString moneyText(const EuroType& amount, EuroSign sign)
{
    return amount.getText(2, EuroType::Grouping | (sign == EuroSign::With ? EuroType::WithEuroSign : 0));
}

int EuroType::calcNachkommastellen(const QString& format)
{
    const int comma = format.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return 0;
    int n = 0;
    for (int i = comma + 1; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++n;
        else
            break;
    }
    return n;
}

EuroType EuroType::operator+(const EuroType& o) const
{
    if (m_null && o.m_null)
        return EuroType();
    return fromCents(cents() + o.cents());
}

EuroType EuroType::operator-(const EuroType& o) const
{
    if (m_null && o.m_null)
        return EuroType();
    return fromCents(cents() - o.cents());
}

EuroType EuroType::operator-() const
{
    return m_null ? EuroType() : fromCents(-m_cents);
}

EuroType EuroType::operator*(qint64 factor) const
{
    return m_null ? EuroType() : fromCents(m_cents * factor);
}

EuroType EuroType::operator*(double factor) const
{
    if (m_null)
        return EuroType();
    // The factor as an exact decimal fraction: digits / 10^scale.
    QString s = QString::number(factor, 'f', QLocale::FloatingPointShortest);
    bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    const int dot = s.indexOf(QLatin1Char('.'));
    int scale = 0;
    if (dot >= 0) {
        scale = s.size() - dot - 1;
        s.remove(dot, 1);
    }
    bool ok = false;
    const qint64 digits = s.toLongLong(&ok);
    if (!ok || scale > 18)
        return fromCents(qint64(std::llround(double(m_cents) * factor)));
    // 128-bit product keeps large amounts exact.
    const __int128 num = __int128(m_cents) * digits * (negative ? -1 : 1);
    __int128 den = 1;
    for (int i = 0; i < scale; ++i)
        den *= 10;
    __int128 q = num / den;
    const __int128 r = num % den;
    if (r != 0 && 2 * (r < 0 ? -r : r) >= den)
        q += num < 0 ? -1 : 1;
    return fromCents(qint64(q));
}

EuroType EuroType::operator/(qint64 divisor) const
{
    if (m_null || divisor == 0)
        return EuroType();
    return fromCents(divRound(m_cents, divisor, Mode::HalfAway));
}
