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

const QString Buchung = QStringLiteral("Buchung");

// The booking of a record, its variables taken in one pass (the first of
// each name, as getVar finds it): the table is read whole on every import.
enum Field { FId, FQuelle, FKonto, FDatum, FBetrag, FGegenpartei, FIban, FZweck, FKategorie, FieldCount };

namespace Names {
const QString Id = QStringLiteral("Id"), Quelle = QStringLiteral("Quelle"), Konto = QStringLiteral("Konto"),
              Datum = QStringLiteral("Datum"), Betrag = QStringLiteral("Betrag"),
              Gegenpartei = QStringLiteral("Gegenpartei"), Iban = QStringLiteral("IBAN"),
              Zweck = QStringLiteral("Verwendungszweck"), Kategorie = QStringLiteral("Kategorie");
}

const QString* const fieldNames[FieldCount] = {&Names::Id,    &Names::Quelle,      &Names::Konto,
                                               &Names::Datum, &Names::Betrag,      &Names::Gegenpartei,
                                               &Names::Iban,  &Names::Zweck,       &Names::Kategorie};

void fieldsOf(const DatenBase* record, const Variable* (&vars)[FieldCount])
{
    std::fill(std::begin(vars), std::end(vars), nullptr);
    for (const Variable* v : record->variables()) {
        if (v->getIndex() != 0)
            continue;
        for (int i = 0; i < FieldCount; ++i)
            if (!vars[i] && v->getName() == *fieldNames[i]) {
                vars[i] = v;
                break;
            }
    }
}

KLT::BoxItem itemOf(const DatenBase* record)
{
    const Variable* vars[FieldCount];
    fieldsOf(record, vars);
    const auto text = [&vars](int i) { return vars[i] ? vars[i]->value().toQString() : QString(); };
    KLT::BoxItem item(KLT::BoxItem::TypeBooking, text(0));
    item.setSource(KLT::bookingSourceFromString(text(1)));
    item.setAccountID(text(2));
    if (vars[3])
        item.setDate(vars[3]->value().toZDate().toQDate());
    if (vars[4])
        item.setAmount(vars[4]->value().toEuro());
    item.setPerson(text(5));
    item.setIBAN(text(6));
    const QString purpose = text(7);
    item.setPurpose(purpose.isEmpty() ? QStringList() : purpose.split(QLatin1Char('\n')));
    const QString category = text(8);
    if (!category.isEmpty())
        item.setCategory(category);
    return item;
}

} // namespace

QList<KLT::BoxItem> Sks0001_::bookings() const
{
    QList<KLT::BoxItem> items;
    const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr;
    if (!table)
        return items;
    for (const DatenBase* record : table->GetChildlist())
        if (record->key().name == Buchung)
            items << itemOf(record);
    return items;
}

QList<KLT::BoxItem> Sks0001_::bookingsNotFrom(KLT::BookingSource source) const
{
    QList<KLT::BoxItem> items;
    if (const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr)
        for (const DatenBase* record : table->GetChildlist())
            if (record->key().name == Buchung) {
                const Variable* vars[FieldCount];
                fieldsOf(record, vars);
                if (KLT::bookingSourceFromString(vars[FQuelle] ? vars[FQuelle]->value().toQString() : QString()) != source)
                    items << itemOf(record);
            }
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
    struct Open {
        DatenBase* record;
        int next;
    };
    QHash<KLT::BookingKeyDigest, Known> known;
    std::vector<Open> open;
    int highest = 0;
    DatenBase* table = m_root->GetDB(Path, false);
    if (table)
        known.reserve(table->childCount());
    if (table) {
        for (DatenBase* record : table->GetChildlist()) {
            if (record->key().name != Buchung)
                continue;
            highest = std::max(highest, record->key().nummer);
            // The key straight from the record's variables, without a booking of its own.
            const Variable* vars[FieldCount];
            fieldsOf(record, vars);
            const auto text = [&vars](int i) { return vars[i] ? vars[i]->value().toQString() : QString(); };
            Known& k = known[KLT::bookingKeyDigest(
                text(FKonto), vars[FDatum] ? vars[FDatum]->value().toZDate().toQDate() : QDate(),
                vars[FBetrag] ? vars[FBetrag]->value().toEuro().cents() : 0, text(FGegenpartei), text(FZweck))];
            ++k.stored;
            const QString category = text(FKategorie);
            if (category.isEmpty() || category == KLT::BoxItem::TaxCategory_Unkategorisiert) {
                open.push_back({record, -1});
                const int at = int(open.size()) - 1;
                if (k.lastOpen >= 0)
                    open[size_t(k.lastOpen)].next = at;
                else
                    k.firstOpen = at;
                k.lastOpen = at;
            }
        }
    }

    // A key the table does not hold is new however often this import
    // brings it: only the keys stored are counted (none for an empty table).
    QList<const KLT::BoxItem*> added;
    for (const KLT::BoxItem& b : bookings) {
        const auto it = known.isEmpty() ? known.end() : known.find(KLT::bookingKeyDigest(account.getID(), b));
        if (it == known.end()) {
            added << &b;
            continue;
        }
        Known& k = *it;
        if (++k.brought > k.stored) {
            added << &b;
            continue;
        }
        // Known already: a category found now fills one still missing.
        if (k.firstOpen >= 0 && b.getCategory() != KLT::BoxItem::TaxCategory_Unkategorisiert
            && b.hasValidCategory()) {
            const Open& first = open[size_t(k.firstOpen)];
            first.record->getVar(QStringLiteral("Kategorie"), QString(), true)->setValue(DatenTyp(b.getCategory()));
            k.firstOpen = first.next;
            ++third;
        }
    }
    if (added.isEmpty())
        return third > 0 ? KLT::ImportBoxItemNoError : KLT::ImportBoxItemNothingChanged;

    table = m_root->GetDB(Path, true, true, true);
    if (!table)
        return KLT::ImportBoxItemInvalidItem;
    // The texts many bookings repeat are kept once in the case.
    TextPool pool;
    const QString accountId = account.getID();
    for (const KLT::BoxItem* b : added) {
        DatenBase* record =
            table->GetDB(QStringLiteral("%1{%2}").arg(Buchung).arg(++highest), true, true, true);
        if (!record)
            return KLT::ImportBoxItemInvalidItem;
        // one line (the most) is the booking's own text, not a copy
        const QStringList purpose = b->getPurpose();
        const DatenTyp values[FieldCount] = {
            b->getID(),
            KLT::bookingSourceToString(b->getBookingSource()),
            accountId,
            b->getDate(),
            b->getAmount(),
            pool.shared(b->getPerson()),
            pool.shared(b->getIBAN()),
            purpose.size() == 1 ? purpose.first() : purpose.join(QLatin1Char('\n')),
            pool.shared(b->getCategory())};
        // the amount always, the other fields when they hold something
        QVector<QString> names;
        QVector<const DatenTyp*> kept;
        for (int i = 0; i < FieldCount; ++i)
            if (i == FBetrag || !values[i].isEmptyValue()) {
                names << *fieldNames[i];
                kept << &values[i];
            }
        const std::vector<Variable*> vars = record->addVars(names);
        for (int i = 0; i < kept.size(); ++i)
            vars[size_t(i)]->setValue(*kept[i]);
        ++second;
    }
    m_root->SetSichernNoetig();
    return KLT::ImportBoxItemNoError;
}
