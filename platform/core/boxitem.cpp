/*
 * Turns bookings and receipts into JSON and back, and holds the rules for their sources,
 * categories and equality. Reading goes from the text to a JSON list and then item by item through
 * one object reader; a single bad item rejects the whole list, so callers get either a complete
 * list or an empty one. The object writer and reader must keep the same keys and formats, or
 * stored items no longer read back. Rarely used fields sit in a shared block that may be absent,
 * and reading then falls back to common default values.
 */
#include "boxitem.h"

#include <platform/core/jsonreader.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace KLT {

// Each BoxItem copies this text as its starting category. No BoxItem may therefore be built by
// static initialisation elsewhere that could run before this constant exists.
const QString BoxItem::TaxCategory_Unkategorisiert = QStringLiteral("0");
const QString BoxItem::TaxCategory_SteuerlicheNichtRelevant = QStringLiteral("9000000");

QString bookingSourceToString(BookingSource source)
{
    switch (source) {
    case BookingSource::Zelvanto: return QStringLiteral("ZELVANTO");
    case BookingSource::Cooperation: return QStringLiteral("COOPERATION");
    case BookingSource::Local: return QStringLiteral("LOCAL");
    case BookingSource::Unknown: break;
    }
    return QString();
}

// Compares with the texts of bookingSourceToString, so both directions follow one table. A new
// source must be added to that switch and to this list. Unknown is the answer for an empty or
// unfamiliar text; "local" gives Local, as case does not matter.
BookingSource bookingSourceFromString(const QString& text)
{
    for (BookingSource s : {BookingSource::Zelvanto, BookingSource::Cooperation, BookingSource::Local})
        if (text.compare(bookingSourceToString(s), Qt::CaseInsensitive) == 0)
            return s;
    return BookingSource::Unknown;
}

BoxItem::BoxItem(Type type, const QString& id) : m_type(type), m_id(id) {}

// TypeAll, the kind of a default-built item, does not count, so an item must have been given a
// real kind and a non-empty id.
bool BoxItem::isValid() const
{
    return !m_id.isEmpty() && (m_type == TypeBooking || m_type == TypeReceipt);
}

// Only the length is tested for tax categories, not whether the characters are digits. "0" needs
// its own comparison because it is one character long.
static bool isCategoryId(const QString& id)
{
    return id.size() == 7 || id == BoxItem::TaxCategory_Unkategorisiert
           || id == BoxItem::TaxCategory_SteuerlicheNichtRelevant;
}

bool BoxItem::hasValidCategory() const { return isCategoryId(m_category); }

bool BoxItem::changeCategory(const QString& categoryId, const QString& categoryName)
{
    if (!isCategoryId(categoryId))
        return false;
    m_category = categoryId;
    setCategoryName(categoryName);
    return true;
}

// Gives the getters a block to read even when the item has none, without allocating one. The
// static block is shared by all such items and is handed out as const, so it must stay at its
// defaults.
const BoxItem::Extra& BoxItem::extra() const
{
    static const Extra none;
    return m_extra ? *m_extra : none;
}

bool BoxItem::Extra::operator==(const Extra& o) const
{
    return time == o.time && bookingText == o.bookingText && bic == o.bic && categoryName == o.categoryName
           && assigned == o.assigned && documentChecked == o.documentChecked && infoBookingType == o.infoBookingType
           && documents == o.documents && datapathes == o.datapathes;
}

// Compares the contents through extra() and not the pointers. An item without the block thus
// equals one whose block was made and later set back to default values.
bool BoxItem::operator==(const BoxItem& o) const
{
    return m_type == o.m_type && m_id == o.m_id && m_source == o.m_source && m_date == o.m_date
           && m_amount == o.m_amount && m_purpose == o.m_purpose && m_person == o.m_person && m_iban == o.m_iban
           && m_accountId == o.m_accountId && m_category == o.m_category && extra() == o.extra();
}

namespace {

// Date, time and amount are left out when unset, because fromObject rejects a key that is present
// with an unreadable value. An unknown source is written as an empty text, which reads back as
// Unknown.
QJsonObject toObject(const BoxItem& item)
{
    QJsonObject o;
    o.insert("id", item.getID());
    o.insert("type", int(item.getType()));
    o.insert("source", item.getSource());
    if (item.getDate().isValid())
        o.insert("date", item.getDate().toString(Qt::ISODate));
    if (item.getTime().isValid())
        o.insert("time", item.getTime().toString(Qt::ISODate));
    // The cents go out as a text because JSON numbers are commonly held as doubles, which are
    // exact only up to 2^53. An amount of 1234 cents becomes "1234".
    if (!item.getAmount().isNull())
        o.insert("amountCents", QString::number(item.getAmount().cents()));
    o.insert("bookingText", item.getBookingText());
    o.insert("purpose", QJsonArray::fromStringList(item.getPurpose()));
    o.insert("person", item.getPerson());
    o.insert("iban", item.getIBAN());
    o.insert("bic", item.getBIC());
    o.insert("accountId", item.getAccountID());
    o.insert("category", item.getCategory());
    o.insert("categoryName", item.getCategoryName());
    o.insert("assigned", item.isAssigned());
    o.insert("documentChecked", item.isDocumentChecked());
    o.insert("infoBookingType", item.getInfoBookingType());
    QJsonArray docs;
    for (const BoxDocument& d : item.getDocuments())
        docs.append(QJsonObject{{"documentId", d.getDocumentId()}, {"fileTitle", d.getFileTitle()},
                                {"thumbnailPath", d.getThumbnailPath()}});
    o.insert("documents", docs);
    o.insert("datapathes", QJsonArray::fromStringList(item.getDatapathes()));
    return o;
}

QStringList stringList(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : v.toArray())
        out << e.toString();
    return out;
}

// A false return may leave item partly filled, so the caller has to discard it. Id and kind are
// checked first; after that only a present but unreadable date, time or amount rejects the item,
// while other missing fields take their defaults.
bool fromObject(const QJsonObject& o, BoxItem& item)
{
    // A missing or non-numeric type becomes -1 and fails the check below, as does 0 for TypeAll.
    const int type = o.value("type").toInt(-1);
    const QString id = o.value("id").toString();
    if (id.isEmpty() || (type != BoxItem::TypeBooking && type != BoxItem::TypeReceipt))
        return false;
    item = BoxItem(BoxItem::Type(type), id);
    item.setSource(bookingSourceFromString(o.value("source").toString()));
    if (o.contains("date")) {
        const QDate d = QDate::fromString(o.value("date").toString(), Qt::ISODate);
        if (!d.isValid())
            return false;
        item.setDate(d);
    }
    if (o.contains("time")) {
        const QTime t = QTime::fromString(o.value("time").toString(), Qt::ISODate);
        if (!t.isValid())
            return false;
        item.setTime(t);
    }
    if (o.contains("amountCents")) {
        bool ok = false;
        // Expects the text form written by toObject. A plain JSON number gives an empty text here,
        // the conversion fails and the item is rejected.
        const qint64 cents = o.value("amountCents").toString().toLongLong(&ok);
        if (!ok)
            return false;
        item.setAmount(EuroType::fromCents(cents));
    }
    item.setBookingText(o.value("bookingText").toString());
    item.setPurpose(stringList(o.value("purpose")));
    item.setPerson(o.value("person").toString());
    item.setIBAN(o.value("iban").toString());
    item.setBIC(o.value("bic").toString());
    item.setAccountID(o.value("accountId").toString());
    // A missing category becomes "0". Any other text is stored as it stands, without the test
    // changeCategory makes, so hasValidCategory has to be asked before relying on it.
    item.setCategory(o.value("category").toString(BoxItem::TaxCategory_Unkategorisiert));
    item.setCategoryName(o.value("categoryName").toString());
    item.setAssigned(o.value("assigned").toBool());
    item.setDocumentChecked(o.value("documentChecked").toBool());
    item.setInfoBookingType(o.value("infoBookingType").toInt());
    QVector<BoxDocument> docs;
    for (const QJsonValue& d : o.value("documents").toArray()) {
        const QJsonObject x = d.toObject();
        docs.append(BoxDocument(x.value("documentId").toString(), x.value("fileTitle").toString(),
                                x.value("thumbnailPath").toString()));
    }
    item.setDocuments(docs);
    item.setDatapathes(stringList(o.value("datapathes")));
    return true;
}

} // namespace

bool BoxItem::fromJSON(const QString& json, QList<BoxItem>& items, ImportBoxItemError& error)
{
    items.clear();
    const JsonReader::Result read = JsonReader::read(json);
    const QJsonDocument& doc = read.document;
    if (!read || !doc.isArray()) {
        error = ImportBoxItemInvalidJson;
        return false;
    }
    const QJsonArray list = doc.array();
    if (list.isEmpty()) {
        error = ImportBoxItemNoItems;
        return false;
    }
    // Items are gathered aside and handed over only after the last one has passed. If the third of
    // five is bad, the caller's list stays empty and does not hold two items.
    QList<BoxItem> taken;
    for (const QJsonValue& v : list) {
        BoxItem item;
        if (!v.isObject() || !fromObject(v.toObject(), item)) {
            error = ImportBoxItemInvalidItem;
            return false;
        }
        taken.append(item);
    }
    items = taken;
    error = ImportBoxItemNoError;
    return true;
}

QString BoxItem::toJSON(const QList<BoxItem>& items)
{
    QJsonArray list;
    for (const BoxItem& i : items)
        list.append(toObject(i));
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// An empty list gives false, and source is written only on success. Items that all have the source
// Unknown do share one, so the answer is then true with Unknown.
bool BoxItem::isSameSource(const QList<BoxItem>& items, BookingSource& source)
{
    if (items.isEmpty())
        return false;
    const BookingSource first = items.first().getBookingSource();
    for (const BoxItem& i : items)
        if (i.getBookingSource() != first)
            return false;
    source = first;
    return true;
}

} // namespace KLT
