/*
 * Decides whether two bookings from different sources are the same one. BookingMatchKey::of()
 * first brings account, texts and IBAN into a comparable form, and sameBooking() then compares two
 * such keys. BookingMatcher groups the existing bookings by day and amount, and take() picks the
 * closest unused one for each incoming booking. All candidates for a booking must therefore be
 * added before take() is called for it.
 */
#include "bookingmatch.h"

#include "bankverbindungen.h"

#include <QRegularExpression>

namespace KLT {

namespace {

// Accepts only ASCII digits, where QChar::isDigit() would also take those of other scripts; an
// empty text is not a number.
bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return !text.isEmpty();
}

// The SEPA tags a bank writes before the parts of a purpose.
const QRegularExpression& sepaTag()
{
    static const QRegularExpression re(
        QStringLiteral("(EREF|KREF|MREF|CRED|DEBT|COAM|OAMT|SVWZ|ABWA|ABWE|IBAN|BIC)\\+"));
    return re;
}

} // namespace

QString germanIban(const QString& bankCode, const QString& accountNumber)
{
    return KLT_Validate::germanIban(bankCode, accountNumber);
}

QString normalizedAccountId(const QString& account)
{
    const QString iban = KLT_Validate::compactIban(account);
    if (KLT_Validate::isIbanValid(iban))
        return iban;
    // "37040044/532013000", "37040044 532013000"
    static const QRegularExpression codeAndNumber(QStringLiteral("^\\s*(\\d{8})\\s*[/ ]\\s*(\\d{1,10})\\s*$"));
    const QRegularExpressionMatch m = codeAndNumber.match(account);
    // A matching pattern alone is not enough: if no IBAN can be made of the two numbers, the
    // trimmed text is kept.
    if (m.hasMatch()) {
        const QString german = germanIban(m.captured(1), m.captured(2));
        if (!german.isEmpty())
            return german;
    }
    return account.trimmed();
}

QString bookingMatchText(const QString& text)
{
    QString t = text;
    const int svwz = t.indexOf(QLatin1String("SVWZ+"));
    if (svwz >= 0) {
        // Skips the five characters of "SVWZ+" and cuts at the next tag: "EREF+12SVWZ+Rent
        // MayABWA+X" leaves "Rent May", which ends as "rentmay".
        t = t.mid(svwz + 5);
        const QRegularExpressionMatch next = sepaTag().match(t);
        if (next.hasMatch())
            t.truncate(next.capturedStart());
    }
    QString out;
    out.reserve(t.size());
    for (const QChar c : t)
        if (c.isLetterOrNumber())
            out += c;
    return out.toCaseFolded();
}

BookingMatchKey BookingMatchKey::of(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                                    const QString& iban, const QString& purpose)
{
    BookingMatchKey k;
    k.account = normalizedAccountId(accountId);
    k.day = date.isValid() ? qint32(date.toJulianDay()) : 0;
    k.cents = cents;
    k.person = bookingMatchText(person);
    k.purpose = bookingMatchText(purpose);
    k.iban = QString(iban).remove(QLatin1Char(' ')).toUpper();
    return k;
}

BookingMatchKey BookingMatchKey::of(const BoxItem& booking, const QString& accountId)
{
    // The booking's own account takes precedence; the argument only stands in when it has none.
    return of(booking.getAccountID().isEmpty() ? accountId : booking.getAccountID(), booking.getDate(),
              booking.getAmount().cents(), booking.getPerson(), booking.getIBAN(),
              booking.getPurpose().join(QLatin1Char(' ')));
}

namespace {

bool sameOrCut(const QString& a, const QString& b, int least)
{
    if (a == b)
        return true;
    const QString& shorter = a.size() < b.size() ? a : b;
    const QString& longer = a.size() < b.size() ? b : a;
    // The minimum length keeps short texts from matching by chance: with least 8, "rent" does not
    // match "rentmay". An empty text matches only another empty one.
    return shorter.size() >= least && longer.contains(shorter);
}

} // namespace

// A bare account number (a savings bank's CSV names the account so) is the
// German IBAN that ends in it.
bool sameAccount(const QString& a, const QString& b)
{
    // A source that names no account cannot contradict the other, so an empty side counts as
    // equal.
    if (a.isEmpty() || b.isEmpty() || a == b)
        return true;
    const auto number = [](const QString& x) {
        // From DE89370400440532013000 this takes 0532013000, then 532013000 without the zero,
        // which equals the bare number 532013000.
        QString n = x.size() == 22 && x.startsWith(QLatin1String("DE")) ? x.mid(12) : QString();
        const bool bare = allDigits(x) && x.size() <= 10;
        if (bare)
            n = x;
        while (n.size() > 1 && n.startsWith(QLatin1Char('0')))
            n.remove(0, 1);
        return qMakePair(n, bare);
    };
    const auto na = number(a), nb = number(b);
    // Exactly one side must be a bare number. Two different IBANs sharing an account number at
    // different banks stay different accounts.
    return (na.second != nb.second) && !na.first.isEmpty() && na.first == nb.first;
}

bool sameBooking(const BookingMatchKey& a, const BookingMatchKey& b)
{
    if (a.day != b.day || a.cents != b.cents)
        return false;
    if (!sameAccount(a.account, b.account))
        return false;
    if (!sameOrCut(a.purpose, b.purpose, 8))
        return false;
    if (!a.iban.isEmpty() && !b.iban.isEmpty() && a.iban != b.iban)
        return false;
    if (!a.person.isEmpty() && !b.person.isEmpty() && !sameOrCut(a.person, b.person, 4))
        return false;
    return true;
}

void BookingMatcher::addCandidate(int id, const BookingMatchKey& key)
{
    m_candidates[bucket(key.day, key.cents)].append(Candidate{id, key, false});
}

int BookingMatcher::take(const BookingMatchKey& incoming)
{
    // Different days and amounts can fall into one bucket, so sameBooking() checks both again for
    // each candidate.
    const auto it = m_candidates.find(bucket(incoming.day, incoming.cents));
    if (it == m_candidates.end())
        return -1;
    // The closest first: the same purpose and counterpart before a cut one.
    Candidate* best = nullptr;
    int bestScore = -1;
    for (Candidate& c : *it) {
        if (c.taken || !sameBooking(c.key, incoming))
            continue;
        // An equal purpose (2) outweighs an equal counterpart (1), and both together give 3. Only
        // a higher score replaces the best, so on a tie the candidate added first wins.
        const int score = (c.key.purpose == incoming.purpose ? 2 : 0) + (c.key.person == incoming.person ? 1 : 0);
        if (score > bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    if (!best)
        return -1;
    // Marking rather than removing keeps the bucket's order, and the next equal booking has to
    // find another candidate.
    best->taken = true;
    return best->id;
}

} // namespace KLT
