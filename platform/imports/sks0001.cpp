#include "sks0001.h"

#include <platform/core/datenbase.h>
#include <platform/core/textpool.h>
#include <platform/imports/bankcsvreader.h>

#include <QHash>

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
                                                     int& third)
{
    first = second = third = 0;
    if (!m_root)
        return KLT::ImportBoxItemInvalidItem;
    for (const KLT::BoxItem& b : bookings)
        if (!b.isValid() || b.getType() != KLT::BoxItem::TypeBooking || !b.getDate().isValid())
            return KLT::ImportBoxItemInvalidItem;
    first = bookings.size();

    // Per key (in short, see bookingKeyDigest): how often it is there
    // already, how often this import brought it, and its uncategorised
    // records in table order (a chain through open).
    struct Known {
        int stored = 0;
        int brought = 0;
        int firstOpen = -1;
        int lastOpen = -1;
    };
    // an uncategorised booking: its record, or its row of the table
    struct Open {
        DatenBase* record;
        int row;
        int next;
    };
    QHash<KLT::BookingKeyDigest, Known> known;
    std::vector<Open> open;
    int highest = 0;
    DatenBase* table = m_root->GetDB(Path, false);
    if (table)
        known.reserve(table->childCount());
    forEachBooking(table, [&](const BookingRef& b) {
        highest = std::max(highest, b.nummer);
        // The key straight from the booking's fields, without an item of its own.
        const Values& v = b.values;
        Known& k = known[KLT::bookingKeyDigest(
            textOf(v, BookingRows::Konto), v[BookingRows::Datum].isNull() ? QDate() : v[BookingRows::Datum].toZDate().toQDate(),
            v[BookingRows::Betrag].isNull() ? 0 : v[BookingRows::Betrag].toEuro().cents(),
            textOf(v, BookingRows::Gegenpartei), textOf(v, BookingRows::Zweck))];
        ++k.stored;
        const QString category = textOf(v, BookingRows::Kategorie);
        if (category.isEmpty() || category == KLT::BoxItem::TaxCategory_Unkategorisiert) {
            open.push_back({b.record, b.row, -1});
            const int at = int(open.size()) - 1;
            if (k.lastOpen >= 0)
                open[size_t(k.lastOpen)].next = at;
            else
                k.firstOpen = at;
            k.lastOpen = at;
        }
    });

    // A key the table does not hold is new however often this import
    // brings it: only the keys stored are counted (none for an empty table).
    // The new ones are marked, a bit each.
    std::vector<bool> added(size_t(bookings.size()), false);
    int addedCount = 0;
    for (int i = 0; i < bookings.size(); ++i) {
        const KLT::BoxItem& b = bookings.at(i);
        const auto it = known.isEmpty() ? known.end() : known.find(KLT::bookingKeyDigest(account.getID(), b));
        if (it == known.end()) {
            added[size_t(i)] = true;
            ++addedCount;
            continue;
        }
        Known& k = *it;
        if (++k.brought > k.stored) {
            added[size_t(i)] = true;
            ++addedCount;
            continue;
        }
        // Known already: a category found now fills one still missing.
        if (k.firstOpen >= 0 && b.getCategory() != KLT::BoxItem::TaxCategory_Unkategorisiert
            && b.hasValidCategory()) {
            const Open& first = open[size_t(k.firstOpen)];
            if (first.record)
                first.record->getVar(BookingRows::fieldName(BookingRows::Kategorie), QString(), true)
                    ->setValue(DatenTyp(b.getCategory()));
            else if (BookingTable::rowsOf(table)->setText(first.row, BookingRows::Kategorie, b.getCategory()))
                table->SetSichernNoetig();
            k.firstOpen = first.next;
            ++third;
        }
    }
    if (addedCount == 0)
        return third > 0 ? KLT::ImportBoxItemNoError : KLT::ImportBoxItemNothingChanged;

    table = m_root->GetDB(Path, true, true, true);
    if (!table)
        return KLT::ImportBoxItemInvalidItem;
    // New bookings become rows of the table where it keeps them packed
    // (none of its bookings is a record of its own), else records.
    BookingRows* rows = table->packsNow() ? BookingTable::rowsOf(table) : nullptr;
    // The texts many bookings repeat are kept once in the case.
    TextPool pool;
    const QString accountId = account.getID();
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
