/*
 * Stores bookings as compact rows and converts them to and from full records. absorb() takes a
 * record in only if a row can reproduce it, and make() builds that record again. Both rest on the
 * Values array, which fill() writes into a row and values() reads back, with a bit per field
 * telling held from absent. Repeated texts sit in a shared pool that rows refer to by index. Row
 * numbers must rise, which append() and appendBooking() check and remove() preserves.
 */
#include "bookingrows.h"

#include <platform/core/datenbaseregistry.h>

#include <limits>
#include <typeinfo>

const QString BookingRows::Kind = QStringLiteral("Buchung");

namespace {

// The order must match the Field enum, because fieldName() and fieldOf() use the position as the
// field number.
const QString FieldNames[BookingRows::FieldCount] = {
    QStringLiteral("Id"),          QStringLiteral("Quelle"),          QStringLiteral("Konto"),
    QStringLiteral("Datum"),       QStringLiteral("Betrag"),          QStringLiteral("Gegenpartei"),
    QStringLiteral("IBAN"),        QStringLiteral("Verwendungszweck"), QStringLiteral("Kategorie"),
    QStringLiteral("Zugeordnet"),  QStringLiteral("Datenpfade"),      QStringLiteral("Geprueft")};

int fieldOf(const QString& name)
{
    for (int f = 0; f < BookingRows::FieldCount; ++f)
        if (FieldNames[f] == name)
            return f;
    return -1;
}

bool isMark(int field)
{
    return field == BookingRows::Zugeordnet || field == BookingRows::Geprueft;
}

const QString Marked = QStringLiteral("1");

} // namespace

const QString& BookingRows::fieldName(int field)
{
    return FieldNames[field];
}

// The slot indexes both Row::pooled and m_last, so it must stay below PooledCount; -1 means the
// text is stored in the row itself or is no text.
int BookingRows::pooledSlot(int field)
{
    switch (field) {
    case Quelle:
        return 0;
    case Konto:
        return 1;
    case Gegenpartei:
        return 2;
    case Iban:
        return 3;
    case Kategorie:
        return 4;
    default:
        return -1;
    }
}

quint32 BookingRows::pooledIndex(int slot, const QString& text)
{
    // the very same text (held here, so it cannot have changed)
    LastText& last = m_last[slot];
    // Comparing addresses avoids hashing the text. The null test matters because an unused entry
    // holds a null text with index 0, which would otherwise pass for a pooled one.
    if (!text.isNull() && text.constData() == last.text.constData() && text.size() == last.text.size())
        return last.index;
    quint32 at;
    const auto it = m_textIndex.constFind(text);
    if (it != m_textIndex.cend()) {
        at = *it;
    } else {
        // Rows store positions in m_texts, so entries must not move or be dropped singly. Texts no
        // row uses any more stay until clear().
        at = quint32(m_texts.size());
        m_texts.append(text);
        m_textIndex.insert(text, at);
    }
    last.text = text;
    last.index = at;
    return at;
}

// Null values leave their field as it is, which setText() relies on to change one field alone. A
// false return can come after some fields were already written, so append() fills a local row
// first.
bool BookingRows::fill(Row& row, const Values& values)
{
    for (int f = 0; f < FieldCount; ++f) {
        const DatenTyp& v = values[f];
        if (v.isNull())
            continue;
        if (f == Datum) {
            const QDate day = v.getTyp() == DatenTyp::DATE_TYPE ? v.toZDate().toQDate() : QDate();
            // The row holds the Julian day in 32 bits; a day outside that range is refused rather
            // than cut off.
            if (!day.isValid() || day.toJulianDay() < std::numeric_limits<qint32>::min()
                || day.toJulianDay() > std::numeric_limits<qint32>::max())
                return false;
            row.day = qint32(day.toJulianDay());
        } else if (f == Betrag) {
            if (v.getTyp() != DatenTyp::EURO_TYPE)
                return false;
            const EuroType amount = v.toEuro();
            // An amount that is present but null differs from a missing one. The extra bit lies
            // just above the field bits: 12 fields use bits 0 to 11, AmountNull is bit 12.
            if (amount.isNull())
                row.present |= AmountNull;
            else
                row.cents = amount.cents();
        } else {
            if (v.getTyp() != DatenTyp::QSTRING_TYPE)
                return false;
            const QString text = v.toQString();
            if (isMark(f)) {
                // A mark has no storage but its bit, so any text other than "1" would be lost and
                // is refused.
                if (text != Marked)
                    return false;
            } else if (pooledSlot(f) >= 0) {
                row.pooled[pooledSlot(f)] = pooledIndex(pooledSlot(f), text);
            } else if (f == Id) {
                row.id = text;
            } else if (f == Zweck) {
                row.purpose = text;
            } else {
                row.paths = text;
            }
        }
        row.present |= quint16(1u << f);
    }
    return true;
}

bool BookingRows::append(int nummer, const Values& values)
{
    // Numbers must rise strictly: after 7, another 7 is refused and 9 is accepted, so gaps are
    // allowed.
    if (!m_rows.empty() && nummer <= m_rows.back().nummer)
        return false;
    Row row;
    row.nummer = nummer;
    if (!fill(row, values))
        return false;
    m_rows.push_back(std::move(row));
    return true;
}

bool BookingRows::appendBooking(int nummer, const NewBooking& b)
{
    if (!m_rows.empty() && nummer <= m_rows.back().nummer)
        return false;
    Row row;
    row.nummer = nummer;
    if (b.day.isValid()) {
        if (b.day.toJulianDay() < std::numeric_limits<qint32>::min()
            || b.day.toJulianDay() > std::numeric_limits<qint32>::max())
            return false;
        row.day = qint32(b.day.toJulianDay());
        row.present |= quint16(1u << Datum);
    }
    if (!b.amount.isNull()) {
        row.cents = b.amount.cents();
        row.present |= quint16(1u << Betrag);
    }
    // a text is held when it is not blank (as the record would hold it)
    const auto held = [](const QString& text) {
        // Looking at the first character settles the usual case without the copy trimmed() may
        // make.
        return !text.isEmpty() && (!text.at(0).isSpace() || !text.trimmed().isEmpty());
    };
    // Handles only the stored and pooled texts listed below; marks and paths have no pool slot and
    // must not be passed here.
    const auto text = [&](Field f, const QString& value) {
        if (!held(value))
            return;
        if (f == Id)
            row.id = value;
        else if (f == Zweck)
            row.purpose = value;
        else
            row.pooled[pooledSlot(f)] = pooledIndex(pooledSlot(f), value);
        row.present |= quint16(1u << f);
    };
    text(Id, b.id);
    text(Quelle, b.source);
    text(Konto, b.account);
    text(Gegenpartei, b.person);
    text(Iban, b.iban);
    text(Zweck, b.purpose);
    text(Kategorie, b.category);
    m_rows.push_back(std::move(row));
    return true;
}

void BookingRows::values(int i, Values& out) const
{
    const Row& row = m_rows[size_t(i)];
    for (int f = 0; f < FieldCount; ++f) {
        if (!(row.present & (1u << f))) {
            // Absent fields are reset explicitly, so a caller may reuse one array for many rows.
            out[f] = DatenTyp();
            continue;
        }
        switch (f) {
        case Datum:
            out[f] = DatenTyp(QDate::fromJulianDay(row.day));
            break;
        case Betrag:
            // Restores the difference fill() recorded: a null amount comes back as a null
            // EuroType, not as zero.
            out[f] = DatenTyp(row.present & AmountNull ? EuroType() : EuroType::fromCents(row.cents));
            break;
        case Id:
            out[f] = DatenTyp(row.id);
            break;
        case Zweck:
            out[f] = DatenTyp(row.purpose);
            break;
        case Datenpfade:
            out[f] = DatenTyp(row.paths);
            break;
        case Zugeordnet:
        case Geprueft:
            out[f] = DatenTyp(Marked);
            break;
        default:
            out[f] = DatenTyp(m_texts[int(row.pooled[pooledSlot(f)])]);
        }
    }
}

bool BookingRows::setText(int i, Field field, const QString& text)
{
    Row& row = m_rows[size_t(i)];
    const quint16 bit = quint16(1u << field);
    Values now;
    values(i, now);
    if (now[field].toQString() == text)
        return false;
    if (text.isEmpty()) {
        // The bit alone decides whether a field is held. A pooled index may keep its old value, as
        // it is not read while the bit is off.
        row.present &= quint16(~bit);
        if (field == Id)
            row.id.clear();
        else if (field == Zweck)
            row.purpose.clear();
        else if (field == Datenpfade)
            row.paths.clear();
        return true;
    }
    Values one;
    // Any non-empty text sets a mark, which is stored as "1" because fill() takes nothing else.
    one[field] = DatenTyp(isMark(field) ? Marked : text);
    return fill(row, one);
}

void BookingRows::remove(const std::vector<bool>& doomed)
{
    size_t kept = 0;
    // Kept rows slide forward over the removed ones: with the second of three marked, the third
    // moves to place 1 and the last place is erased. Rows beyond the end of the vector are kept.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (i >= doomed.size() || !doomed[i]) {
            // Avoids moving a row onto itself while nothing has been removed yet.
            if (kept != i)
                m_rows[kept] = std::move(m_rows[i]);
            ++kept;
        }
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(kept), m_rows.end());
}

std::unique_ptr<Varlist> BookingRows::make(int i) const
{
    auto record = std::make_unique<DatenBase>(Kind, Kind);
    DataPathSegment key;
    key.name = Kind;
    key.nummer = m_rows[size_t(i)].nummer;
    record->setKey(key);
    record->setEditingStatus(m_editingStatus);
    Values v;
    values(i, v);
    QVector<QString> names;
    for (int f = 0; f < FieldCount; ++f)
        if (!v[f].isNull())
            names << FieldNames[f];
    const std::vector<Variable*> vars = record->addVars(names);
    // The variables come in the order of names, so this loop must use the same field order and the
    // same null test as the one above to pair each with its value.
    size_t k = 0;
    for (int f = 0; f < FieldCount; ++f)
        if (!v[f].isNull())
            vars[k++]->setValue(v[f]);
    // as it was read, not changed
    record->ClearSichernNoetig();
    return record;
}

bool BookingRows::absorb(const Varlist& child)
{
    const auto* record = dynamic_cast<const DatenBase*>(&child);
    // The exact type is required: a derived class could carry state that make(), which builds a
    // plain DatenBase, would not restore.
    if (!record || typeid(*record) != typeid(DatenBase))
        return false;
    const DataPathSegment& key = record->key();
    // Everything a row has no place for leads to refusal. The editing status is held once for the
    // whole table, so a record whose status differs from that of the rows already here is refused
    // too.
    if (key.name != Kind || !key.person.isNull() || key.index != 0 || key.variante != 0
        || record->getClassName() != Kind || record->getFlags() != 0 || record->isAssistent()
        || !record->getVaStBelegHashList().isEmpty() || !record->getVaStBelegHashVorjahrList().isEmpty()
        || record->childCount() != 0 || (!m_rows.empty() && record->getEditingStatus() != m_editingStatus))
        return false;
    Values values;
    for (const Variable* v : record->variables()) {
        const int f = fieldOf(v->getName());
        // Unknown names, indexed variables, default values and null values cannot be reproduced
        // from a row.
        if (f < 0 || v->getIndex() != 0 || !v->defaultValue().isNull() || v->value().isNull())
            return false;
        values[f] = v->value();
    }
    // Appending comes last, so a refused record adds no row.
    if (record->IstLeerAll() || !append(key.nummer, values))
        return false;
    // The first row sets the status that later records are compared with and that make() gives to
    // every record.
    if (m_rows.size() == 1)
        m_editingStatus = record->getEditingStatus();
    return true;
}

std::unique_ptr<PackedChildren> BookingRows::clone() const
{
    return std::make_unique<BookingRows>(*this);
}

void BookingRows::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_texts.clear();
    m_textIndex.clear();
    // The remembered indexes point into the pool just emptied; left in place, they could name a
    // wrong text or none.
    for (LastText& last : m_last)
        last = LastText();
}

BookingTable::BookingTable() : DatenBase(QStringLiteral("Sks0001_"))
{
    setPackedChildren(std::make_unique<BookingRows>());
}

BookingRows* BookingTable::rowsOf(const DatenBase* table)
{
    // The pointer refers to rows the table keeps, so the caller must not delete it. A null table
    // and one with another kind of packed children both give null.
    return table ? dynamic_cast<BookingRows*>(table->packedChildren()) : nullptr;
}

// Constructed during static initialisation, under the same name the constructor passes to
// DatenBase; the two must agree.
static kxAddDatenBaseBuildList registerBookingTable("Sks0001_", &kxDatenBaseBuild<BookingTable>::create,
                                                    &kxDatenBaseBuild<BookingTable>::construct,
                                                    &kxDatenBaseBuild<BookingTable>::size);
