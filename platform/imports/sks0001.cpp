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

KLT::ImportBoxItemError Sks0001_::setBookingsFromCSV(const KLT::BookingAccount& account,
                                                     const QList<KLT::BoxItem>& bookings, int& first, int& second,
                                                     int& third, std::vector<bool>* addedOut)
{
    if (addedOut)
        addedOut->assign(size_t(bookings.size()), false);
    first = second = third = 0;
    if (!m_root)
        return KLT::ImportBoxItemInvalidItem;
    for (const KLT::BoxItem& b : bookings)
        if (!b.isValid() || b.getType() != KLT::BoxItem::TypeBooking || !b.getDate().isValid())
            return KLT::ImportBoxItemInvalidItem;
    first = bookings.size();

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
    // sorted, 16 bytes a booking (a hash of them took a node each)
    std::vector<std::pair<qint32, qint64>> incomingDays;
    incomingDays.reserve(size_t(bookings.size()));
    for (const KLT::BoxItem& b : bookings)
        incomingDays.emplace_back(dayOf(b.getDate()), b.getAmount().cents());
    std::sort(incomingDays.begin(), incomingDays.end());
    const auto wanted = [&incomingDays](qint32 day, qint64 cents) {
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
    DatenBase* table = m_root->GetDB(Path, false);
    forEachBooking(table, [&](const BookingRef& b) {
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

    // Sets a field of a booking there; true when it changed.
    const auto setField = [&table](const Stored& s, int field, const QString& value) {
        if (s.record) {
            s.record->getVar(BookingRows::fieldName(field), QString(), true)->setValue(DatenTyp(value));
            return true;
        }
        return BookingTable::rowsOf(table)->setText(s.row, BookingRows::Field(field), value);
    };
    std::vector<bool> added(size_t(bookings.size()), false);
    int addedCount = 0;
    bool completed = false;
    for (int i = 0; i < bookings.size(); ++i) {
        const KLT::BoxItem& b = bookings.at(i);
        const qint32 day = dayOf(b.getDate());
        const qint64 cents = b.getAmount().cents();
        int at = -1;
        if (candidateDays.contains(qMakePair(day, cents))) {
            KLT::BookingMatchKey key = KLT::BookingMatchKey::of(QString(), b.getDate(), cents, b.getPerson(), b.getIBAN(),
                                                                b.getPurpose().join(QLatin1Char(' ')));
            key.account = accountId.isEmpty() ? incomingAccount(b.getAccountID()) : fileAccount;
            at = matcher.take(key);
        }
        if (at < 0) {
            added[size_t(i)] = true;
            ++addedCount;
            continue;
        }
        // Seen again: what this way brings completes the booking there.
        Stored& s = stored[size_t(at)];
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
    }
    if (completed && table)
        table->SetSichernNoetig();
    if (addedOut)
        *addedOut = added;
    if (addedCount == 0)
        return completed ? KLT::ImportBoxItemNoError : KLT::ImportBoxItemNothingChanged;

    table = m_root->GetDB(Path, true, true, true);
    if (!table)
        return KLT::ImportBoxItemInvalidItem;
    // New bookings become rows of the table where it keeps them packed
    // (none of its bookings is a record of its own), else records.
    BookingRows* rows = table->packsNow() ? BookingTable::rowsOf(table) : nullptr;
    // The texts many bookings repeat are kept once in the case.
    TextPool pool;
    for (int n = 0; n < bookings.size(); ++n) {
        if (!added[size_t(n)])
            continue;
        const KLT::BoxItem* b = &bookings.at(n);
        // one line (the most) is the booking's own text, not a copy
        const QStringList purpose = b->getPurpose();
        Values values = {b->getID(),
                         KLT::bookingSourceToString(b->getBookingSource()),
                         accountId,
                         b->getDate(),
                         b->getAmount(),
                         pool.shared(b->getPerson()),
                         pool.shared(b->getIBAN()),
                         purpose.size() == 1 ? purpose.first() : purpose.join(QLatin1Char('\n')),
                         pool.shared(b->getCategory())};
        // the amount always, the other fields when they hold something
        for (int i = 0; i < BookingRows::FieldCount; ++i)
            if (i != BookingRows::Betrag && values[i].isEmptyValue())
                values[i] = DatenTyp();
        ++highest;
        if (rows && rows->append(highest, values)) {
            ++second;
            continue;
        }
        DatenBase* record = table->GetDB(QStringLiteral("%1{%2}").arg(Buchung).arg(highest), true, true, true);
        if (!record)
            return KLT::ImportBoxItemInvalidItem;
        QVector<QString> names;
        QVector<const DatenTyp*> kept;
        for (int i = 0; i < BookingRows::FieldCount; ++i)
            if (!values[i].isNull()) {
                names << BookingRows::fieldName(i);
                kept << &values[i];
            }
        const std::vector<Variable*> vars = record->addVars(names);
        for (int i = 0; i < kept.size(); ++i)
            vars[size_t(i)]->setValue(*kept[i]);
        // a record of its own: the bookings after it cannot be rows
        rows = nullptr;
        ++second;
    }
    m_root->SetSichernNoetig();
    return KLT::ImportBoxItemNoError;
}
