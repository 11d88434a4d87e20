#include "sks0001.h"

#include <platform/core/datenbase.h>
#include <platform/core/textpool.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/bookingmatch.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <vector>

const QString Sks0001_::Path = QStringLiteral("Ad_[M]\\Sks0001_");

namespace {

const QString& Buchung = BookingRows::Kind;
using Values = BookingRows::Values;

// The fields of a booking record, as a row gives them (the first variable
// of each name, as getVar finds it): the table is read whole on every import.
void valuesOf(const DatenBase* record, Values& values)
{
    for (DatenTyp& v : values)
        v = DatenTyp();
    bool seen[BookingRows::FieldCount] = {};
    for (const Variable* v : record->variables()) {
        if (v->getIndex() != 0)
            continue;
        for (int i = 0; i < BookingRows::FieldCount; ++i)
            if (!seen[i] && v->getName() == BookingRows::fieldName(i)) {
                values[i] = v->value();
                seen[i] = true;
                break;
            }
    }
}

QString textOf(const Values& values, int field)
{
    return values[field].toQString();
}

KLT::BoxItem itemOf(const Values& v)
{
    KLT::BoxItem item(KLT::BoxItem::TypeBooking, textOf(v, BookingRows::Id));
    item.setSource(KLT::bookingSourceFromString(textOf(v, BookingRows::Quelle)));
    item.setAccountID(textOf(v, BookingRows::Konto));
    if (!v[BookingRows::Datum].isNull())
        item.setDate(v[BookingRows::Datum].toZDate().toQDate());
    if (!v[BookingRows::Betrag].isNull())
        item.setAmount(v[BookingRows::Betrag].toEuro());
    item.setPerson(textOf(v, BookingRows::Gegenpartei));
    item.setIBAN(textOf(v, BookingRows::Iban));
    const QString purpose = textOf(v, BookingRows::Zweck);
    item.setPurpose(purpose.isEmpty() ? QStringList() : purpose.split(QLatin1Char('\n')));
    const QString category = textOf(v, BookingRows::Kategorie);
    if (!category.isEmpty())
        item.setCategory(category);
    return item;
}

} // namespace

void Sks0001_::forEachBooking(const DatenBase* table, const std::function<void(const BookingRef&)>& visit)
{
    if (!table)
        return;
    Values values;
    if (BookingRows* rows = BookingTable::rowsOf(table))
        for (int r = 0; r < rows->count(); ++r) {
            rows->values(r, values);
            visit(BookingRef{nullptr, r, rows->nummer(r), values});
        }
    for (DatenBase* record : table->heldRecords())
        if (record->key().name == Buchung) {
            valuesOf(record, values);
            visit(BookingRef{record, -1, record->key().nummer, values});
        }
}

KLT::BoxItem Sks0001_::itemOf(const BookingRef& booking)
{
    return ::itemOf(booking.values);
}

QList<KLT::BoxItem> Sks0001_::bookings() const
{
    QList<KLT::BoxItem> items;
    forEachBooking(m_root ? m_root->findDB(Path) : nullptr,
                   [&items](const BookingRef& b) { items << itemOf(b); });
    return items;
}

QList<KLT::BoxItem> Sks0001_::bookingsNotFrom(KLT::BookingSource source) const
{
    QList<KLT::BoxItem> items;
    forEachBooking(m_root ? m_root->findDB(Path) : nullptr, [&](const BookingRef& b) {
        if (KLT::bookingSourceFromString(textOf(b.values, BookingRows::Quelle)) != source)
            items << itemOf(b);
    });
    for (const KLT::BoxItem& item : cloudItems(KLT::BoxItem::TypeBooking))
        if (item.getBookingSource() != source)
            items << item;
    return items;
}

int Sks0001_::count() const
{
    return bookings().size();
}

namespace {

// A list of items, handed on as they are.
class ListIncoming : public Sks0001_::Incoming
{
public:
    explicit ListIncoming(const QList<KLT::BoxItem>& items) : m_items(items) {}
    int count() const override { return m_items.size(); }
    bool valid(int i) const override
    {
        const KLT::BoxItem& b = m_items.at(i);
        return b.isValid() && b.getType() == KLT::BoxItem::TypeBooking && b.getDate().isValid();
    }
    QDate date(int i) const override { return m_items.at(i).getDate(); }
    qint64 cents(int i) const override { return m_items.at(i).getAmount().cents(); }
    KLT::BoxItem item(int i) override { return m_items.at(i); }

private:
    const QList<KLT::BoxItem>& m_items;
};

} // namespace

KLT::ImportBoxItemError Sks0001_::setBookingsFromCSV(const KLT::BookingAccount& account,
                                                     const QList<KLT::BoxItem>& bookings, int& first, int& second,
                                                     int& third, std::vector<bool>* addedOut)
{
    ListIncoming incoming(bookings);
    return setBookingsFromCSV(account, incoming, first, second, third, addedOut);
}

KLT::ImportBoxItemError Sks0001_::setBookingsFromCSV(const KLT::BookingAccount& account, Incoming& bookings,
                                                     int& first, int& second, int& third, std::vector<bool>* addedOut)
{
    const int count = bookings.count();
    if (addedOut)
        addedOut->assign(size_t(count), false);
    first = second = third = 0;
    if (!m_root)
        return KLT::ImportBoxItemInvalidItem;
    for (int i = 0; i < count; ++i)
        if (!bookings.valid(i))
            return KLT::ImportBoxItemInvalidItem;
    first = count;

    // A booking is known again whichever way it came in (bookingmatch.h):
    // the bookings there of the days and amounts this import brings are the
    // candidates, each paired once, so two equal bookings of one file both
    // stay while the same file, an overlapping export or the same account's
    // statement in another format adds none.
    const QString accountId = account.getID();
    KLT::BookingMatcher matcher;
    // Of a booking coming in only its day and amount are kept here: its
    // whole key is made when bookings there share them (none on a first
    // import), and dropped once it is compared.
    const auto dayOf = [](const QDate& date) { return date.isValid() ? qint32(date.toJulianDay()) : 0; };
    // sorted, 16 bytes a booking (a hash of them took a node each); made
    // when the table holds a booking to look up (none on a first import)
    std::vector<std::pair<qint32, qint64>> incomingDays;
    bool daysMade = false;
    const auto wanted = [&](qint32 day, qint64 cents) {
        if (!daysMade) {
            incomingDays.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                incomingDays.emplace_back(dayOf(bookings.date(i)), bookings.cents(i));
            std::sort(incomingDays.begin(), incomingDays.end());
            daysMade = true;
        }
        return std::binary_search(incomingDays.cbegin(), incomingDays.cend(), std::make_pair(day, cents));
    };
    // a booking there: its record, or its row of the table; neither for
    // one of the cloud account (compared, not changed)
    struct Stored {
        DatenBase* record;
        int row;
        bool open;       // no category yet
        bool noPerson;
        bool noIban;
    };
    std::vector<Stored> stored;
    // The accounts the table names, each normalised once; an online
    // account is named by the service's id and known by the IBAN it has.
    QHash<QString, QString> normalized;
    {
        KLT::BookingAccounts online;
        KLT::BookingAccounts::fromJSON(getVisibleBookingAccounts(), online, QString());
        for (const KLT::BookingAccount& a : online)
            if (!a.getKonto().isEmpty())
                normalized.insert(a.getID(), KLT::normalizedAccountId(a.getKonto()));
    }
    const auto accountOf = [&normalized](const QString& raw) {
        auto it = normalized.find(raw);
        if (it == normalized.end())
            it = normalized.insert(raw, KLT::normalizedAccountId(raw));
        return *it;
    };
    // The file's one account, normalised once for all its bookings; a
    // booking's own account (a file that names none) once for each name.
    const QString fileAccount = accountId.isEmpty() ? QString() : KLT::normalizedAccountId(accountId);
    QHash<QString, QString> incomingAccounts;
    const auto incomingAccount = [&](const QString& raw) {
        auto it = incomingAccounts.find(raw);
        if (it == incomingAccounts.end())
            it = incomingAccounts.insert(raw, KLT::normalizedAccountId(raw));
        return *it;
    };
    // The days and amounts of the bookings there that were taken as candidates.
    QSet<QPair<qint32, qint64>> candidateDays;
    int highest = 0;
    DatenBase* const existing = m_root->GetDB(Path, false);
    forEachBooking(existing, [&](const BookingRef& b) {
        highest = std::max(highest, b.nummer);
        const Values& v = b.values;
        const QDate date = v[BookingRows::Datum].isNull() ? QDate() : v[BookingRows::Datum].toZDate().toQDate();
        const qint64 cents = v[BookingRows::Betrag].isNull() ? 0 : v[BookingRows::Betrag].toEuro().cents();
        if (!wanted(date.isValid() ? qint32(date.toJulianDay()) : 0, cents))
            return;
        KLT::BookingMatchKey key = KLT::BookingMatchKey::of(QString(), date, cents, textOf(v, BookingRows::Gegenpartei),
                                                            textOf(v, BookingRows::Iban), textOf(v, BookingRows::Zweck));
        key.account = accountOf(textOf(v, BookingRows::Konto));
        const QString category = textOf(v, BookingRows::Kategorie);
        matcher.addCandidate(int(stored.size()), key);
        candidateDays.insert(qMakePair(key.day, key.cents));
        stored.push_back({b.record, b.row, category.isEmpty() || category == KLT::BoxItem::TaxCategory_Unkategorisiert,
                          key.person.isEmpty(), key.iban.isEmpty()});
    });
    for (const KLT::BoxItem& item : cloudItems(KLT::BoxItem::TypeBooking))
        if (wanted(item.getDate().isValid() ? qint32(item.getDate().toJulianDay()) : 0, item.getAmount().cents())) {
            KLT::BookingMatchKey key = KLT::BookingMatchKey::of(item);
            key.account = accountOf(item.getAccountID());
            matcher.addCandidate(int(stored.size()), key);
            candidateDays.insert(qMakePair(key.day, key.cents));
            stored.push_back({nullptr, -1, false, false, false});
        }
    incomingDays = {};

    // Sets a field of a booking there; true when it changed.
    const auto setField = [existing](const Stored& s, int field, const QString& value) {
        if (s.record) {
            s.record->getVar(BookingRows::fieldName(field), QString(), true)->setValue(DatenTyp(value));
            return true;
        }
        return BookingTable::rowsOf(existing)->setText(s.row, BookingRows::Field(field), value);
    };
    std::vector<bool> added(size_t(count), false);
    bool completed = false;
    // The table that takes new bookings, made with the first of them; they
    // become rows where it keeps them packed (none of its bookings is a
    // record of its own), else records.
    DatenBase* table = nullptr;
    BookingRows* rows = nullptr;
    // The texts many bookings repeat are kept once in the case.
    TextPool pool;
    KLT::ImportBoxItemError answer = KLT::ImportBoxItemNoError;
    // Each booking made into an item once: compared with the bookings
    // there, then completing the one it is or stored, and let go.
    for (int i = 0; i < count; ++i) {
        const KLT::BoxItem b = bookings.item(i);
        const qint32 day = dayOf(b.getDate());
        const qint64 cents = b.getAmount().cents();
        int at = -1;
        if (!candidateDays.isEmpty() && candidateDays.contains(qMakePair(day, cents))) {
            KLT::BookingMatchKey key = KLT::BookingMatchKey::of(QString(), b.getDate(), cents, b.getPerson(), b.getIBAN(),
                                                                b.getPurpose().join(QLatin1Char(' ')));
            key.account = accountId.isEmpty() ? incomingAccount(b.getAccountID()) : fileAccount;
            at = matcher.take(key);
        }
        if (at >= 0) {
            // Seen again: what this way brings completes the booking there.
            Stored& s = stored[size_t(at)];
            bookings.taken(i, b, false);
            if (!s.record && s.row < 0)
                continue;
            if (s.open && b.getCategory() != KLT::BoxItem::TaxCategory_Unkategorisiert && b.hasValidCategory()) {
                completed = setField(s, BookingRows::Kategorie, b.getCategory()) || completed;
                s.open = false;
                ++third;
            }
            if (s.noPerson && !b.getPerson().trimmed().isEmpty()) {
                completed = setField(s, BookingRows::Gegenpartei, b.getPerson().simplified()) || completed;
                s.noPerson = false;
            }
            if (s.noIban && !b.getIBAN().trimmed().isEmpty()) {
                completed = setField(s, BookingRows::Iban, QString(b.getIBAN()).remove(QLatin1Char(' ')).toUpper())
                            || completed;
                s.noIban = false;
            }
            continue;
        }
        if (!table) {
            table = m_root->GetDB(Path, true, true, true);
            if (!table) {
                answer = KLT::ImportBoxItemInvalidItem;
                break;
            }
            rows = table->packsNow() ? BookingTable::rowsOf(table) : nullptr;
        }
        // one line (the most) is the booking's own text, not a copy
        const QStringList purpose = b.getPurpose();
        const QString purposeText = purpose.size() == 1 ? purpose.first() : purpose.join(QLatin1Char('\n'));
        const QString source = KLT::bookingSourceToString(b.getBookingSource());
        ++highest;
        added[size_t(i)] = true;
        ++second;
        // a row straight from the item's fields where the table keeps rows
        if (rows
            && rows->appendBooking(highest, {b.getID(), source, accountId, b.getDate(), b.getAmount(), b.getPerson(),
                                      b.getIBAN(), purposeText, b.getCategory()})) {
            bookings.taken(i, b, true);
            continue;
        }
        // (records share the texts many bookings repeat through the pool)
        Values values = {b.getID(),
                         source,
                         accountId,
                         b.getDate(),
                         b.getAmount(),
                         pool.shared(b.getPerson()),
                         pool.shared(b.getIBAN()),
                         purposeText,
                         pool.shared(b.getCategory())};
        // the amount always, the other fields when they hold something
        for (int f = 0; f < BookingRows::FieldCount; ++f)
            if (f != BookingRows::Betrag && values[f].isEmptyValue())
                values[f] = DatenTyp();
        DatenBase* record = table->GetDB(QStringLiteral("%1{%2}").arg(Buchung).arg(highest), true, true, true);
        if (!record) {
            added[size_t(i)] = false;
            --second;
            answer = KLT::ImportBoxItemInvalidItem;
            break;
        }
        QVector<QString> names;
        QVector<const DatenTyp*> kept;
        for (int f = 0; f < BookingRows::FieldCount; ++f)
            if (!values[f].isNull()) {
                names << BookingRows::fieldName(f);
                kept << &values[f];
            }
        const std::vector<Variable*> vars = record->addVars(names);
        for (int f = 0; f < kept.size(); ++f)
            vars[size_t(f)]->setValue(*kept[f]);
        // a record of its own: the bookings after it cannot be rows
        rows = nullptr;
        bookings.taken(i, b, true);
    }
    if (completed && existing)
        existing->SetSichernNoetig();
    if (addedOut)
        *addedOut = std::move(added);
    if (second > 0)
        m_root->SetSichernNoetig();
    if (answer != KLT::ImportBoxItemNoError)
        return answer;
    if (second == 0)
        return completed ? KLT::ImportBoxItemNoError : KLT::ImportBoxItemNothingChanged;
    return KLT::ImportBoxItemNoError;
}
