// The booking table's box items of the cloud account, its visible accounts,
// the cloud account per kind and the receipts' thumbnails.
#include "sks0001.h"

#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/jsonreader.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString Element = QStringLiteral("Element");
const QString VId = QStringLiteral("Id");
const QString VArt = QStringLiteral("Art");
const QString VDaten = QStringLiteral("Daten");
const QString VMiniatur = QStringLiteral("Miniatur");
const QString VKonten = QStringLiteral("Konten");
const QString VCsvKonten = QStringLiteral("CSVKonten");
const QString VCloudKonto = QStringLiteral("CloudKonto");
const QString VCloudKontoName = QStringLiteral("CloudKontoName");
const QString VSummen = QStringLiteral("Summen");
const QString VArbeitskosten = QStringLiteral("Arbeitskosten");
const QString VZuordnung = QStringLiteral("Zuordnung");
// The record kind of a child's page; child n is "Ki0001_{n}" below it.
const QString ChildKind = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");
const QString ChildrenRecord = QStringLiteral("Ki_[M]\\Ki0000_");

QString textOf(const DatenBase* record, const QString& name, int index = 0)
{
    for (const Variable* v : record->variables())
        if (v->getIndex() == index && v->getName() == name)
            return v->value().toQString();
    return QString();
}

// Writes a text; an empty text removes the variable, so the file keeps no empty ones.
bool putText(DatenBase* record, const QString& name, const QString& text, int index = 0)
{
    if (textOf(record, name, index) == text)
        return false;
    if (text.isEmpty())
        record->removeVar(name, index);
    else
        record->addVar(name, DatenTyp(), index)->setValue(DatenTyp(text));
    return true;
}

bool itemOfElement(const DatenBase* record, KLT::BoxItem& item)
{
    QList<KLT::BoxItem> list;
    KLT::ImportBoxItemError error = KLT::ImportBoxItemNoError;
    if (!KLT::BoxItem::fromJSON(textOf(record, VDaten), list, error) || list.size() != 1)
        return false;
    item = list.first();
    return true;
}

QString elementText(const KLT::BoxItem& item) { return KLT::BoxItem::toJSON({item}); }

// What the case itself decided about an item, kept over a refresh.
void keepLocalUse(const KLT::BoxItem& stored, KLT::BoxItem& fresh)
{
    if (stored.isAssigned()) {
        fresh.setAssigned(true);
        QStringList paths = fresh.getDatapathes();
        for (const QString& p : stored.getDatapathes())
            if (!paths.contains(p))
                paths << p;
        fresh.setDatapathes(paths);
    }
    if (stored.isDocumentChecked())
        fresh.setDocumentChecked(true);
}

bool typeMatches(KLT::BoxItem::Type wanted, KLT::BoxItem::Type type)
{
    return wanted == KLT::BoxItem::TypeAll || wanted == type;
}

bool inDialog(const QString& path, const QString& dialog)
{
    return path == dialog || path.startsWith(dialog + QLatin1Char('\\'));
}

// A form line is a field of a record: records end in "_" (or an instance
// "{n}" or index "[n]"), fields never do.
bool isLine(const QString& path)
{
    const QString last = path.section(QLatin1Char('\\'), -1);
    return path.contains(QLatin1Char('\\')) && !last.isEmpty() && !last.endsWith(QLatin1Char('_'))
           && !last.endsWith(QLatin1Char('}')) && !last.endsWith(QLatin1Char(']'));
}

QStringList linesOf(const QStringList& paths)
{
    QStringList lines;
    for (const QString& p : paths)
        if (isLine(p))
            lines << p;
    return lines;
}

// Of a craftsman's or household service's invoice only the labour (with
// travel and machine costs) counts, not the material (§ 35a Abs. 5 EStG):
// where the purpose names it ("Arbeitskosten 240,00", "Lohnanteil: 1.180,50
// EUR") that share is taken, never more than was paid; -1 where it names none.
const QStringList& labourCategories()
{
    static const QStringList craft{QStringLiteral("2070256"), QStringLiteral("2070512"), QStringLiteral("2070768"),
                                   QStringLiteral("2071024"), QStringLiteral("2071280")};
    return craft;
}

// An amount as invoices write it: "1.180,50", "58,31", "356,-" (cents).
const QString AmountPattern = QStringLiteral("(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d{2})|,-{1,2})");

qint64 centsOf(const QRegularExpressionMatch& m, int euros)
{
    QString digits = m.captured(euros);
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 e = digits.toLongLong(&ok);
    if (!ok)
        return -1;
    const QString c = m.captured(euros + 1);
    return e * 100 + (c.isEmpty() ? 0 : c.toLongLong());
}

// The sum of the amounts the purpose names after one of the words; -1 for none.
qint64 namedAmounts(const QRegularExpression& re, const QString& text)
{
    qint64 share = 0;
    bool anyNamed = false;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const qint64 part = centsOf(it.next(), 1);
        if (part < 0)
            return -1;
        share += part;
        anyNamed = true;
    }
    return anyNamed ? share : -1;
}

qint64 labourShareOf(const KLT::BoxItem& item, qint64 paid)
{
    if (!labourCategories().contains(item.getCategory()))
        return -1;
    static const QRegularExpression named(
        QStringLiteral("(?:ANFAHRT\\s+UND\\s+ARBEITSZEIT|ARBEITSZEIT\\s+UND\\s+ANFAHRT|ARBEITS-\\s*UND\\s*FAHRTKOSTEN|"
                       "ARBEITSKOSTEN|LOHNKOSTEN|LOHNANTEIL|ARBEITSLOHN|ARBEITSANTEIL|ANTEIL\\s+ARBEIT|MONTAGEKOSTEN|"
                       "MONTAGELOHN|ARBEITSZEIT|ARBEITSLEISTUNG(?:EN)?|ARBEITSL\\.|ARB\\.-?LOHN|ANFAHRTSPAUSCHALE|"
                       "ANFAHRTSKOSTEN|FAHRTKOSTEN|ANFAHRT)[^0-9]{0,20}?")
            + AmountPattern,
        QRegularExpression::CaseInsensitiveOption);
    const QString text = item.getPurpose().join(QLatin1Char(' '));
    // Labour and travel named apart ("Arbeitslohn 75,00 Anfahrt 25,00") add up.
    const qint64 share = namedAmounts(named, text);
    if (share >= 0)
        return std::min(share, paid);
    // An invoice of labour alone ("reine Arbeitsleistung", "nur Arbeitslohn") counts whole.
    static const QRegularExpression only(
        QStringLiteral("(?:REINE|NUR|AUSSCHLIE(?:SS|\\x{00DF})LICH|100\\s*%)\\s+(?:ARBEITSLEISTUNG|ARBEITSLOHN|"
                       "ARBEITSKOSTEN|LOHNKOSTEN|DIENSTLEISTUNG)"),
        QRegularExpression::CaseInsensitiveOption);
    return only.match(text).hasMatch() ? paid : -1;
}

// A car insurance with hull cover counts with the liability share it names
// (§ 10 Abs. 1 Nr. 3a EStG: "Kfz-Haftpflicht 298,20 Teilkasko 114,60"); a
// tax office's payment with the church tax it names (§ 10 Abs. 1 Nr. 4
// EStG: "ESt 412,00; SolZ 22,66; KiSt rk 37,08"). -1 where it names none:
// then the booking feeds no line, since the rest of it counts nowhere.
const QString CarInsurance = QStringLiteral("2021536");
const QString IncomeTax = QStringLiteral("2120256");

qint64 partShareOf(const KLT::BoxItem& item, qint64 paid)
{
    const QString text = item.getPurpose().join(QLatin1Char(' '));
    if (item.getCategory() == CarInsurance) {
        static const QRegularExpression liability(
            QStringLiteral("(?<![A-Z])(?:KFZ-?\\s*HAFTPFLICHT(?:VERSICHERUNG)?|KRAFTFAHRZEUG-?HAFTPFLICHT|HAFTPFLICHT|KH)"
                           "\\s*[:=]?\\s*(?:EUR\\s*)?")
                + AmountPattern,
            QRegularExpression::CaseInsensitiveOption);
        const qint64 share = namedAmounts(liability, text);
        return share < 0 ? -1 : std::min(share, paid);
    }
    if (item.getCategory() == IncomeTax) {
        static const QRegularExpression church(
            QStringLiteral("(?<![A-Z])(?:KIRCHENSTEUER|KIST|KI-ST|KI\\.\\s*ST)\\.?(?:-?VZ)?"
                           "(?:\\s*(?:RK|EV|RF|LT|FR|IS|AK|KATH|EVANG|ROEM\\.-?KATH)\\.?)?"
                           "(?:\\s*(?:19|20)\\d{2})?\\s*[:=]?\\s*(?:EUR\\s*)?")
                + AmountPattern,
            QRegularExpression::CaseInsensitiveOption);
        const qint64 share = namedAmounts(church, text);
        return share < 0 ? -1 : std::min(share, paid);
    }
    return -1;
}

bool needsNamedPart(const QString& category) { return category == CarInsurance || category == IncomeTax; }

// A credit that returns a debit ("Rücklastschrift") or refunds a cost.
bool isReturn(const KLT::BoxItem& item)
{
    static const QRegularExpression words(
        QStringLiteral("R(?:UE|\\x{00DC})CKLASTSCHRIFT|R(?:UE|\\x{00DC})CKBUCHUNG|LASTSCHRIFTR(?:UE|\\x{00DC})CKGABE|"
                       "R(?:UE|\\x{00DC})CKGABE|RETOURE|STORNO|WIDERSPRUCH"),
        QRegularExpression::CaseInsensitiveOption);
    return item.getAmount().cents() > 0
           && words.match(item.getPurpose().join(QLatin1Char(' ')) + QLatin1Char(' ') + item.getBookingText()).hasMatch();
}

// What a booking adds to its form line: the money paid for an expense (of
// a craftsman's invoice the labour it names, of a car insurance its
// liability share, of a tax payment its church tax), the money received
// for an income category (ids from "1"). A credit of an expense category
// (a refund, a returned debit) takes its share off the line.
// given: the labour shares the user gave, by booking id.
qint64 shareOf(const KLT::BoxItem& item, const QJsonObject& given)
{
    const qint64 cents = item.getAmount().cents();
    if (item.getCategory().startsWith(QLatin1Char('1')))
        return cents;
    const qint64 paid = std::abs(cents);
    const int sign = cents < 0 ? 1 : -1;
    if (labourCategories().contains(item.getCategory()) && given.contains(item.getID()))
        return sign * std::min(given.value(item.getID()).toString().toLongLong(), paid);
    if (needsNamedPart(item.getCategory()))
        return sign * std::max<qint64>(partShareOf(item, paid), 0);
    const qint64 labour = labourShareOf(item, paid);
    return sign * (labour >= 0 ? labour : paid);
}

QJsonObject labourSharesOf(const DatenBase* root)
{
    const DatenBase* table = root ? root->findDB(Sks0001_::Path) : nullptr;
    return table ? KLT::JsonReader::document(textOf(table, VArbeitskosten)).object() : QJsonObject();
}

// Upper case with umlauts spelled out, as bank texts write names.
QString foldedText(QString s)
{
    s = s.toUpper();
    s.replace(QChar(0xC4), QLatin1String("AE")).replace(QChar(0xD6), QLatin1String("OE"));
    s.replace(QChar(0xDC), QLatin1String("UE")).replace(QChar(0xDF), QLatin1String("SS"));
    s.replace(QChar(0x1E9E), QLatin1String("SS"));
    return s;
}

// Whether the folded text holds the mark as a word of its own.
bool namesMark(const QString& text, const QString& mark)
{
    if (mark.size() < 2)
        return false;
    const QRegularExpression re(QStringLiteral("(?<![A-Z0-9])") + QRegularExpression::escape(mark)
                                + QStringLiteral("(?![A-Z0-9])"));
    return re.match(text).hasMatch();
}

// A form whose lines are a person's own: the work expenses and the capital
// income of the taxpayer ("[M]") and of the spouse ("[F]").
bool isPersonsForm(const QString& dialog)
{
    return dialog.startsWith(QLatin1String("Wk_[M]\\")) || dialog.startsWith(QLatin1String("Kap_[M]\\"));
}

QString spousesForm(const QString& dialog)
{
    QString d = dialog;
    return d.replace(d.indexOf(QLatin1String("_[M]")), 4, QStringLiteral("_[F]"));
}

QString textIn(const DatenBase* record, const QString& name)
{
    const Variable* v = record ? record->getVar(name) : nullptr;
    return v ? v->value().toQString().trimmed() : QString();
}

// The marks that name a person in a booking: the given names, and for a
// child the birth date as bank texts write it.
QStringList marksOf(const QString& givenNames, const QDate& born)
{
    QStringList marks;
    const QString names = foldedText(givenNames);
    for (const QString& n : names.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts))
        marks << n;
    if (born.isValid())
        marks << born.toString(QStringLiteral("dd.MM.yyyy")) << born.toString(QStringLiteral("d.M.yyyy"))
              << born.toString(QStringLiteral("dd.MM.yy")) << born.toString(QStringLiteral("yyyy-MM-dd"));
    marks.removeDuplicates();
    return marks;
}

} // namespace

// One entry of the table: the record and the item it holds; a booking kept
// as a row of the table names the table and its row.
struct Sks0001Entry {
    DatenBase* record;
    int row;
    KLT::BoxItem item;
    bool element;
};

static QList<Sks0001Entry> entriesOf(DatenBase* root)
{
    QList<Sks0001Entry> entries;
    DatenBase* db = root ? root->GetDB(Sks0001_::Path, false) : nullptr;
    if (!db)
        return entries;
    Sks0001_::forEachBooking(db, [&entries, db](const Sks0001_::BookingRef& b) {
        KLT::BoxItem item = Sks0001_::itemOf(b);
        const auto text = [&b](int field) { return b.values[field].toQString(); };
        item.setAssigned(text(BookingRows::Zugeordnet) == QLatin1String("1"));
        const QString paths = text(BookingRows::Datenpfade);
        item.setDatapathes(paths.isEmpty() ? QStringList() : paths.split(QLatin1Char('\n')));
        item.setDocumentChecked(text(BookingRows::Geprueft) == QLatin1String("1"));
        entries << Sks0001Entry{b.record ? b.record : db, b.row, item, false};
    });
    for (DatenBase* record : db->heldRecords()) {
        KLT::BoxItem item;
        if (record->key().name == Element && itemOfElement(record, item))
            entries << Sks0001Entry{record, -1, item, true};
    }
    return entries;
}

// Writes a text of a booking entry, into its row or its record.
static bool putBookingText(Sks0001Entry& e, int field, const QString& text)
{
    if (e.row < 0)
        return putText(e.record, BookingRows::fieldName(field), text);
    if (!BookingTable::rowsOf(e.record)->setText(e.row, BookingRows::Field(field), text))
        return false;
    e.record->SetSichernNoetig();
    return true;
}

// Writes the item's changeable state back into its record; true when it changed.
static bool writeEntry(Sks0001Entry& e, const KLT::BoxItem& item)
{
    if (e.element) {
        const QString text = elementText(item);
        if (textOf(e.record, VDaten) == text)
            return false;
        putText(e.record, VDaten, text);
        e.item = item;
        return true;
    }
    bool changed = putBookingText(e, BookingRows::Zugeordnet, item.isAssigned() ? QStringLiteral("1") : QString());
    changed |= putBookingText(e, BookingRows::Datenpfade, item.getDatapathes().join(QLatin1Char('\n')));
    changed |= putBookingText(e, BookingRows::Geprueft, item.isDocumentChecked() ? QStringLiteral("1") : QString());
    if (item.getCategory() != e.item.getCategory())
        changed |= putBookingText(e, BookingRows::Kategorie, item.getCategory());
    e.item = item;
    return changed;
}

QList<KLT::BoxItem> Sks0001_::boxItems(KLT::BoxItem::Type type) const
{
    QList<KLT::BoxItem> items;
    for (const Sks0001Entry& e : entriesOf(m_root))
        if (typeMatches(type, e.item.getType()))
            items << e.item;
    return items;
}

QList<KLT::BoxItem> Sks0001_::cloudItems(KLT::BoxItem::Type type) const
{
    QList<KLT::BoxItem> items;
    if (const DatenBase* db = m_root ? m_root->findDB(Path) : nullptr)
        for (const DatenBase* record : db->heldRecords()) {
            KLT::BoxItem item;
            if (record->key().name == Element && itemOfElement(record, item) && typeMatches(type, item.getType()))
                items << item;
        }
    return items;
}

KLT::ImportBoxItemError Sks0001_::setBoxItems(const KLT::UserGlobalId& account, const QString& accountName,
                                              KLT::BoxItem::Type type, const QList<KLT::BoxItem>& items, int& c1,
                                              int& c2, int& c3, bool removeMissing)
{
    c1 = c2 = c3 = 0;
    if (!m_root)
        return KLT::ImportBoxItemInvalidItem;
    if (items.isEmpty())
        return KLT::ImportBoxItemNoItems;
    QSet<QString> ids;
    for (const KLT::BoxItem& item : items) {
        if (!item.isValid() || !typeMatches(type, item.getType()) || ids.contains(item.getID()))
            return KLT::ImportBoxItemInvalidItem;
        ids.insert(item.getID());
    }
    c1 = items.size();
    DatenBase* table = m_root->GetDB(Path, true, true, true);
    if (!table)
        return KLT::ImportBoxItemInvalidItem;

    bool changed = false;
    for (int kind : {1, 2})
        if (typeMatches(type, KLT::BoxItem::Type(kind)) && !account.isEmpty()) {
            changed |= putText(table, VCloudKonto, account, kind);
            changed |= putText(table, VCloudKontoName, accountName, kind);
        }

    QHash<QString, Sks0001Entry> stored;
    int highest = 0;
    for (const Sks0001Entry& e : entriesOf(m_root)) {
        if (!e.element)
            continue;
        highest = std::max(highest, e.record->key().nummer);
        stored.insert(e.item.getID(), e);
    }
    for (DatenBase* record : table->heldRecords())
        if (record->key().name == Element)
            highest = std::max(highest, record->key().nummer);

    for (const KLT::BoxItem& item : items) {
        auto it = stored.find(item.getID());
        if (it == stored.end()) {
            DatenBase* record = table->GetDB(QStringLiteral("%1{%2}").arg(Element).arg(++highest), true, true, true);
            if (!record)
                return KLT::ImportBoxItemInvalidItem;
            putText(record, VId, item.getID());
            putText(record, VArt, QString::number(int(item.getType())));
            putText(record, VDaten, elementText(item));
            ++c2;
            continue;
        }
        KLT::BoxItem fresh = item;
        keepLocalUse(it->item, fresh);
        if (writeEntry(*it, fresh))
            ++c3;
    }
    if (removeMissing) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (ids.contains(it.key()) || !typeMatches(type, it->item.getType()))
                continue;
            DatenBase* record = it->record;
            DatenBase::release(record);
            ++c3;
        }
    }
    if (c2 == 0 && c3 == 0 && !changed)
        return KLT::ImportBoxItemNothingChanged;
    // A refreshed amount moves the form line its booking is in.
    const QStringList lines = bookedLines();
    syncLines(QSet<QString>(lines.begin(), lines.end()));
    m_root->SetSichernNoetig();
    return c2 == 0 && c3 == 0 ? KLT::ImportBoxItemNothingChanged : KLT::ImportBoxItemNoError;
}

KLT::ImportBoxItemError Sks0001_::setBookings(const QList<KLT::BoxItem>& bookings, const QString& source, int& c1,
                                              int& c2, int& c3)
{
    c1 = c2 = c3 = 0;
    const KLT::BookingSource s = KLT::bookingSourceFromString(source);
    if (s == KLT::BookingSource::Unknown)
        return KLT::ImportBoxItemInvalidItem;
    QList<KLT::BoxItem> items = bookings;
    for (KLT::BoxItem& b : items)
        b.setSource(s);
    return setBoxItems(KLT::UserGlobalId(), QString(), KLT::BoxItem::TypeBooking, items, c1, c2, c3, false);
}

bool Sks0001_::updateBoxItems(const QList<KLT::BoxItem>& items, int& count)
{
    count = 0;
    QHash<QString, const KLT::BoxItem*> wanted;
    for (const KLT::BoxItem& item : items)
        wanted.insert(item.getID(), &item);
    QSet<QString> touched;
    QList<Sks0001Entry> entries = entriesOf(m_root);
    for (Sks0001Entry& e : entries) {
        const KLT::BoxItem* item = wanted.value(e.item.getID());
        if (!item || item->getType() != e.item.getType())
            continue;
        KLT::BoxItem next = e.item;
        next.setAssigned(item->isAssigned());
        next.setDatapathes(item->getDatapathes());
        next.setDocumentChecked(item->isDocumentChecked());
        const bool recategorised = item->hasValidCategory() && item->getCategory() != e.item.getCategory();
        if (item->hasValidCategory())
            next.changeCategory(item->getCategory(), item->getCategoryName());
        for (const QString& p : linesOf(e.item.getDatapathes()) + linesOf(next.getDatapathes()))
            touched.insert(p);
        // A booking filed under another category leaves its form line and
        // goes to the first line of its new category (when there is one).
        if (recategorised && next.getType() == KLT::BoxItem::TypeBooking && !linesOf(next.getDatapathes()).isEmpty()) {
            QStringList paths = next.getDatapathes();
            for (const QString& old : linesOf(paths))
                paths.removeAll(old);
            const QVector<KLT::BookingPathFragments> fragments = getDatapathFragmentListForTaxCategory(next.getCategory());
            // An invoice of craftsmen or household services waits for its
            // labour share before it enters a line ("Passende Buchungen
            // übernehmen" asks for it).
            const bool labourUnknown = (isLabourCategory(next.getCategory()) && next.getAmount().cents() < 0
                                        && !labourSharesOf(m_root).contains(next.getID())
                                        && labourShareOf(next, -next.getAmount().cents()) < 0)
                                       || (needsNamedPart(next.getCategory())
                                           && partShareOf(next, std::abs(next.getAmount().cents())) < 0);
            const QString line = fragments.isEmpty() ? QString() : lineOf(next, fragments.first());
            if (!line.isEmpty() && !labourUnknown) {
                paths << line;
                touched.insert(line);
            }
            next.setDatapathes(paths);
            next.setAssigned(!paths.isEmpty());
        }
        if (writeEntry(e, next))
            ++count;
    }
    if (count > 0) {
        syncLines(touched);
        m_root->SetSichernNoetig();
    }
    return count > 0;
}

bool Sks0001_::deleteBoxItems(const QList<KLT::BoxItem>& items, int& count)
{
    count = 0;
    QSet<QString> ids;
    for (const KLT::BoxItem& item : items)
        ids.insert(item.getID());
    QSet<QString> touched;
    // bookings kept as rows go after the walk, in one pass
    std::vector<bool> doomedRows;
    DatenBase* rowsTable = nullptr;
    for (Sks0001Entry& e : entriesOf(m_root)) {
        if (!ids.contains(e.item.getID()))
            continue;
        for (const QString& p : linesOf(e.item.getDatapathes()))
            touched.insert(p);
        if (e.row >= 0) {
            rowsTable = e.record;
            doomedRows.resize(size_t(BookingTable::rowsOf(rowsTable)->count()));
            doomedRows[size_t(e.row)] = true;
        } else {
            DatenBase::release(e.record);
        }
        ++count;
    }
    if (rowsTable) {
        BookingTable::rowsOf(rowsTable)->remove(doomedRows);
        rowsTable->SetSichernNoetig();
    }
    syncLines(touched);
    return count > 0;
}

bool Sks0001_::deleteAllDokaloDocuments(KLT::BoxItem::Type type, int& count)
{
    count = 0;
    QSet<QString> touched;
    for (Sks0001Entry& e : entriesOf(m_root)) {
        if (!e.element || !typeMatches(type, e.item.getType()))
            continue;
        for (const QString& p : linesOf(e.item.getDatapathes()))
            touched.insert(p);
        DatenBase::release(e.record);
        ++count;
    }
    syncLines(touched);
    return count > 0;
}

QList<KLT::BoxItem> Sks0001_::boxItemsForDialog(const QString& dialog, KLT::BoxItem::Type type) const
{
    QList<KLT::BoxItem> items;
    if (dialog.isEmpty())
        return items;
    for (const KLT::BoxItem& item : boxItems(type)) {
        for (const QString& p : item.getDatapathes())
            if (inDialog(p, dialog)) {
                items << item;
                break;
            }
    }
    return items;
}

bool Sks0001_::assignBoxItems(const QList<KLT::BoxItem>& items, const QString& dialog, const QString& datapath)
{
    if (items.isEmpty() || dialog.isEmpty())
        return false;
    const QString path = datapath.isEmpty() ? dialog : dialog + QLatin1Char('\\') + datapath;
    const bool line = isLine(path);
    QSet<QString> ids;
    for (const KLT::BoxItem& item : items)
        ids.insert(item.getID());
    bool changed = false;
    QSet<QString> touched;
    const int year = caseYear();
    QList<Sks0001Entry> entries = entriesOf(m_root);
    for (Sks0001Entry& e : entries) {
        if (!ids.contains(e.item.getID()))
            continue;
        // A booking of another year than the case's enters no form line.
        if (line && !countsForYear(e.item, year))
            continue;
        KLT::BoxItem next = e.item;
        QStringList paths = next.getDatapathes();
        // A booking counts in one form line: a new line takes it from the one it was in.
        if (line && e.item.getType() == KLT::BoxItem::TypeBooking)
            for (const QString& old : linesOf(paths))
                if (old != path) {
                    paths.removeAll(old);
                    touched.insert(old);
                }
        if (!paths.contains(path))
            paths << path;
        next.setDatapathes(paths);
        next.setAssigned(true);
        changed |= writeEntry(e, next);
    }
    if (line)
        touched.insert(path);
    changed |= syncLines(touched);
    if (changed)
        m_root->SetSichernNoetig();
    return changed;
}

// ---- whose page a booking goes to

QList<Sks0001_::Owner> Sks0001_::ownersOf(const QString& kindDialog) const
{
    QList<Owner> owners;
    if (!m_root)
        return owners;
    if (kindDialog == ChildKind) {
        // Every child entered, in the order of the list; a record "Kind
        // hinzufügen" made but left empty is none.
        const DatenBase* children = m_root->findDB(ChildrenRecord);
        int n = 0;
        for (const DatenBase* child : children ? children->GetChildlist() : QList<DatenBase*>()) {
            if (child->getName() != QLatin1String("Ki0001_") || child->isAllEmpty())
                continue;
            ++n;
            const QString given = textIn(child, QStringLiteral("ki1_Vorname"));
            const Variable* born = child->getVar(QStringLiteral("ki1_Geburtsdatum"));
            bool ok = false;
            const zDate day = born ? born->value().toZDate(&ok) : zDate();
            owners << Owner{child->GetPath(0), given.isEmpty() ? QStringLiteral("Kind %1").arg(n) : given,
                            marksOf(given, ok ? day.toQDate() : QDate())};
        }
        // Before any child is entered the costs taken on the children's page
        // make its first child, as the page's own entry does.
        if (owners.isEmpty())
            owners << Owner{ChildKind, QStringLiteral("Kind 1"), {}};
        return owners;
    }
    if (!isPersonsForm(kindDialog))
        return {Owner{kindDialog, QString(), {}}};
    const DatenBase* taxpayer = m_root->findDB(QStringLiteral("Aa_[M]\\Aa0001_"));
    const QString own = textIn(taxpayer, QStringLiteral("aa1_Vorname"));
    owners << Owner{kindDialog, own.isEmpty() ? QStringLiteral("Steuerpflichtige Person") : own, marksOf(own, QDate())};
    // The spouse has pages of his or her own where the case has a spouse.
    // (as the person list has it for a case in a slot, else by the spouse's record).
    const DatenBase* partner = m_root->findDB(QStringLiteral("Aa_[M]\\Aa0006_"));
    bool spouse = partner && !partner->isAllEmpty();
    for (int slot = 0; slot < ProjektIndex::SlotCount; ++slot)
        if (GetSteuerPtr(ProjektIndex(slot)) == m_root) {
            spouse = PersonenList(ProjektIndex(slot)).getPerson(1) != nullptr;
            break;
        }
    if (spouse) {
        const QString given = textIn(partner, QStringLiteral("aa6_Vorname"));
        owners << Owner{spousesForm(kindDialog), given.isEmpty() ? QStringLiteral("Ehegatte / Lebenspartner") : given,
                        marksOf(given, QDate())};
    }
    return owners;
}

QString Sks0001_::ownerOf(const KLT::BoxItem& item, const QString& kindDialog, QList<Owner>* choices) const
{
    const QList<Owner> owners = ownersOf(kindDialog);
    if (choices)
        *choices = owners;
    if (owners.isEmpty())
        return QString();
    // The user's choice first, while that page is still there.
    const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr;
    const QString chosen =
        table ? KLT::JsonReader::document(textOf(table, VZuordnung)).object().value(item.getID()).toString() : QString();
    for (const Owner& o : owners)
        if (o.dialog == chosen)
            return chosen;
    if (owners.size() == 1)
        return owners.first().dialog;
    // A booking that names exactly one of them by name or birth date is that one's.
    const QString text = foldedText(item.getPurpose().join(QLatin1Char(' ')) + QLatin1Char(' ') + item.getPerson());
    QString named;
    for (const Owner& o : owners) {
        const bool names = std::any_of(o.marks.begin(), o.marks.end(),
                                       [&text](const QString& m) { return namesMark(text, m); });
        if (!names)
            continue;
        if (!named.isEmpty())
            return QString();
        named = o.dialog;
    }
    return named;
}

QString Sks0001_::lineOf(const KLT::BoxItem& item, const KLT::BookingPathFragments& fragment) const
{
    const QString dialog = ownerOf(item, fragment.dialog);
    return dialog.isEmpty() || fragment.datapath.isEmpty() ? QString() : dialog + QLatin1Char('\\') + fragment.datapath;
}

QVector<KLT::BookingPathFragments> Sks0001_::fragmentsForBooking(const KLT::BoxItem& item) const
{
    QVector<KLT::BookingPathFragments> out;
    for (const KLT::BookingPathFragments& f : getDatapathFragmentListForTaxCategory(item.getCategory())) {
        QList<Owner> choices;
        const QString decided = ownerOf(item, f.dialog, &choices);
        for (const Owner& o : choices)
            if (decided.isEmpty() || o.dialog == decided) {
                KLT::BookingPathFragments concrete = f;
                concrete.dialog = o.dialog;
                concrete.owner = o.name;
                out << concrete;
            }
    }
    return out;
}

QList<Sks0001_::Owner> Sks0001_::ownerChoices(const KLT::BoxItem& item, const QString& dialog) const
{
    for (const KLT::BookingPathFragments& f : getDatapathFragmentListForTaxCategory(item.getCategory())) {
        QList<Owner> choices;
        if (ownerOf(item, f.dialog, &choices).isEmpty()
            && std::any_of(choices.begin(), choices.end(), [&dialog](const Owner& o) { return o.dialog == dialog; }))
            return choices;
    }
    return {};
}

QList<KLT::BoxItem> Sks0001_::ownerMissing(const QString& dialog) const
{
    QList<KLT::BoxItem> out;
    for (const KLT::BoxItem& item : fittingBookings(dialog))
        if (!ownerChoices(item, dialog).isEmpty())
            out << item;
    return out;
}

bool Sks0001_::setOwner(const QString& bookingId, const QString& dialog)
{
    if (!m_root || bookingId.isEmpty())
        return false;
    const QList<KLT::BoxItem> bookings = boxItems(KLT::BoxItem::TypeBooking);
    const auto it = std::find_if(bookings.begin(), bookings.end(),
                                 [&](const KLT::BoxItem& b) { return b.getID() == bookingId; });
    if (it == bookings.end())
        return false;
    bool known = false;
    for (const KLT::BookingPathFragments& f : getDatapathFragmentListForTaxCategory(it->getCategory()))
        for (const Owner& o : ownersOf(f.dialog))
            known |= o.dialog == dialog;
    if (!known)
        return false;
    DatenBase* table = m_root->GetDB(Path, true, true, true);
    if (!table)
        return false;
    QJsonObject given = KLT::JsonReader::document(textOf(table, VZuordnung)).object();
    given.insert(bookingId, dialog);
    if (putText(table, VZuordnung, QString::fromUtf8(QJsonDocument(given).toJson(QJsonDocument::Compact))))
        m_root->SetSichernNoetig();
    return true;
}

bool Sks0001_::isReturnedDebit(const KLT::BoxItem& item) { return isReturn(item); }

int Sks0001_::reversedBy(const KLT::BoxItem& credit, const QList<KLT::BoxItem>& bookings)
{
    if (credit.getAmount().cents() <= 0)
        return -1;
    const auto fold = [](const QString& t) { return foldedText(t).simplified(); };
    const QString person = fold(credit.getPerson());
    int found = -1;
    for (int i = 0; i < bookings.size(); ++i) {
        const KLT::BoxItem& b = bookings.at(i);
        if (b.getAmount().cents() != -credit.getAmount().cents() || b.getID() == credit.getID()
            || (!credit.getAccountID().isEmpty() && b.getAccountID() != credit.getAccountID())
            || fold(b.getPerson()) != person || person.isEmpty())
            continue;
        // the latest debit before the credit
        if (credit.getDate().isValid() && b.getDate().isValid() && b.getDate() > credit.getDate())
            continue;
        if (found < 0 || bookings.at(found).getDate() <= b.getDate())
            found = i;
    }
    return found;
}

int Sks0001_::fileReturnedDebits()
{
    if (!m_root)
        return 0;
    const QList<KLT::BoxItem> all = boxItems(KLT::BoxItem::TypeBooking);
    QList<KLT::BoxItem> changed;
    for (const KLT::BoxItem& item : all) {
        if (!isReturn(item) || (item.hasValidCategory() && item.getCategory() != KLT::BoxItem::TaxCategory_Unkategorisiert))
            continue;
        const int debit = reversedBy(item, all);
        if (debit < 0 || !all.at(debit).hasValidCategory()
            || all.at(debit).getCategory() == KLT::BoxItem::TaxCategory_Unkategorisiert)
            continue;
        KLT::BoxItem next = item;
        next.changeCategory(all.at(debit).getCategory(), all.at(debit).getCategoryName());
        changed << next;
    }
    int count = 0;
    if (!changed.isEmpty())
        updateBoxItems(changed, count);
    return count;
}

bool Sks0001_::isLabourCategory(const QString& categoryId)
{
    return labourCategories().contains(categoryId);
}

QList<KLT::BoxItem> Sks0001_::labourShareMissing(const QString& dialog) const
{
    QList<KLT::BoxItem> out;
    const QJsonObject given = labourSharesOf(m_root);
    for (const KLT::BoxItem& item : fittingBookings(dialog))
        if (isLabourCategory(item.getCategory()) && item.getAmount().cents() < 0 && !given.contains(item.getID())
            && labourShareOf(item, -item.getAmount().cents()) < 0)
            out << item;
    return out;
}

qint64 Sks0001_::labourShare(const QString& bookingId) const
{
    const QJsonObject given = labourSharesOf(m_root);
    return given.contains(bookingId) ? given.value(bookingId).toString().toLongLong() : -1;
}

bool Sks0001_::setLabourShare(const QString& bookingId, qint64 cents)
{
    if (!m_root || cents < 0)
        return false;
    const QList<KLT::BoxItem> bookings = boxItems(KLT::BoxItem::TypeBooking);
    const auto it = std::find_if(bookings.begin(), bookings.end(),
                                 [&](const KLT::BoxItem& b) { return b.getID() == bookingId; });
    if (it == bookings.end() || !isLabourCategory(it->getCategory()) || cents > -it->getAmount().cents())
        return false;
    DatenBase* table = m_root->GetDB(Path, true, true, true);
    if (!table)
        return false;
    QJsonObject given = KLT::JsonReader::document(textOf(table, VArbeitskosten)).object();
    given.insert(bookingId, QString::number(cents));
    putText(table, VArbeitskosten, QString::fromUtf8(QJsonDocument(given).toJson(QJsonDocument::Compact)));
    m_root->SetSichernNoetig();
    // A line that holds the booking already follows the share.
    QSet<QString> lines;
    for (const QString& line : linesOf(it->getDatapathes()))
        lines.insert(line);
    if (!lines.isEmpty())
        syncLines(lines);
    return true;
}

int Sks0001_::assignFittingBookings(const QString& dialog)
{
    if (dialog.isEmpty() || !m_root)
        return 0;
    // Per form line, the bookings of its categories that no line holds yet;
    // an invoice whose labour share is unknown waits for it.
    QSet<QString> waiting;
    for (const KLT::BoxItem& item : labourShareMissing(dialog))
        waiting.insert(item.getID());
    QMap<QString, QList<KLT::BoxItem>> byField;
    const int year = caseYear();
    for (const KLT::BoxItem& item : boxItems(KLT::BoxItem::TypeBooking)) {
        if (!linesOf(item.getDatapathes()).isEmpty() || waiting.contains(item.getID()) || !countsForYear(item, year))
            continue;
        if (needsNamedPart(item.getCategory()) && partShareOf(item, std::abs(item.getAmount().cents())) < 0)
            continue;
        // Only into the page of the person the booking belongs to; one whose
        // person is not known waits for the user's choice (ownerMissing).
        for (const KLT::BookingPathFragments& f : getDatapathFragmentListForTaxCategory(item.getCategory()))
            if (!f.datapath.isEmpty() && ownerOf(item, f.dialog) == dialog) {
                byField[f.datapath] << item;
                break;
            }
    }
    int n = 0;
    for (auto it = byField.constBegin(); it != byField.constEnd(); ++it)
        if (assignBoxItems(it.value(), dialog, it.key()))
            n += it.value().size();
    return n;
}

QList<KLT::BoxItem> Sks0001_::fittingBookings(const QString& dialog) const
{
    QList<KLT::BoxItem> list;
    if (dialog.isEmpty())
        return list;
    const int year = caseYear();
    for (const KLT::BoxItem& item : boxItems(KLT::BoxItem::TypeBooking)) {
        if (!linesOf(item.getDatapathes()).isEmpty() || !countsForYear(item, year))
            continue;
        // A car insurance or tax payment counts only with the share it names.
        if (needsNamedPart(item.getCategory()) && partShareOf(item, std::abs(item.getAmount().cents())) < 0)
            continue;
        // A person's category is offered on that person's page; one that does
        // not tell whose it is on the page of each who may have it.
        for (const KLT::BookingPathFragments& f : getDatapathFragmentListForTaxCategory(item.getCategory())) {
            QList<Owner> choices;
            const QString owner = ownerOf(item, f.dialog, &choices);
            const bool mayBe = std::any_of(choices.begin(), choices.end(),
                                           [&dialog](const Owner& o) { return o.dialog == dialog; });
            if (owner == dialog || (owner.isEmpty() && mayBe)) {
                list << item;
                break;
            }
        }
    }
    return list;
}

qint64 Sks0001_::lineTotal(const QString& linePath) const
{
    qint64 total = 0;
    const QJsonObject given = labourSharesOf(m_root);
    const int year = caseYear();
    const QList<KLT::BoxItem> all = boxItems(KLT::BoxItem::TypeBooking);
    for (const KLT::BoxItem& item : all) {
        if (!item.getDatapathes().contains(linePath) || !countsForYear(item, year))
            continue;
        // A returned debit of an invoice takes off what the debit added.
        const int reversed = item.getAmount().cents() > 0 && isLabourCategory(item.getCategory())
                                     && !given.contains(item.getID())
                                     && labourShareOf(item, item.getAmount().cents()) < 0
                                 ? reversedBy(item, all)
                                 : -1;
        total += reversed >= 0 ? -shareOf(all.at(reversed), given) : shareOf(item, given);
    }
    return total;
}

int Sks0001_::caseYear() const
{
    // A case always has its year (a new one takes the program's); none is checked without one.
    const auto* steuer = dynamic_cast<const Steuer*>(m_root);
    return steuer ? steuer->getSteuerjahr() : 0;
}

bool Sks0001_::countsForYear(const KLT::BoxItem& item, int year)
{
    return year <= 0 || item.getType() != KLT::BoxItem::TypeBooking || !item.getDate().isValid()
           || item.getDate().year() == year;
}

QList<KLT::BoxItem> Sks0001_::otherYearBookings() const
{
    QList<KLT::BoxItem> out;
    const int year = caseYear();
    for (const KLT::BoxItem& item : boxItems(KLT::BoxItem::TypeBooking))
        if (!countsForYear(item, year))
            out << item;
    return out;
}

int Sks0001_::keepOtherYearsOut()
{
    const int year = caseYear();
    if (year <= 0)
        return 0;
    int moved = 0;
    QSet<QString> touched;
    QList<Sks0001Entry> entries = entriesOf(m_root);
    for (Sks0001Entry& e : entries) {
        if (countsForYear(e.item, year))
            continue;
        const QStringList lines = linesOf(e.item.getDatapathes());
        if (lines.isEmpty())
            continue;
        KLT::BoxItem next = e.item;
        QStringList paths = next.getDatapathes();
        for (const QString& line : lines) {
            paths.removeAll(line);
            touched.insert(line);
        }
        next.setDatapathes(paths);
        next.setAssigned(!paths.isEmpty());
        if (writeEntry(e, next))
            ++moved;
    }
    if (!touched.isEmpty()) {
        syncLines(touched);
        m_root->SetSichernNoetig();
    }
    return moved;
}

bool Sks0001_::syncLines(const QSet<QString>& lines)
{
    if (!m_root || lines.isEmpty())
        return false;
    DatenBase* table = m_root->GetDB(Path, true, true, true);
    if (!table)
        return false;
    QJsonObject sums = KLT::JsonReader::document(textOf(table, VSummen)).object();
    bool changed = false;
    for (const QString& line : lines) {
        if (!isLine(line))
            continue;
        const qint64 total = lineTotal(line);
        const qint64 before = sums.value(line).toString().toLongLong();
        if (total == before)
            continue;
        // The line moves by the change of its bookings' total; what the user
        // entered there beside them stays.
        QString record, field;
        Varlist::SeparatePath(line, record, field, QLatin1Char('\\'), true);
        DatenBase* db = m_root->GetDB(record, true, true, true);
        Variable* v = db ? db->getVar(field, QString(), true) : nullptr;
        if (!v)
            continue;
        const qint64 now = v->value().toEuro().cents() - before + total;
        v->setValue(now == 0 ? DatenTyp() : DatenTyp(EuroType::fromCents(now)));
        if (total == 0)
            sums.remove(line);
        else
            sums.insert(line, QString::number(total));
        changed = true;
    }
    if (!changed)
        return false;
    putText(table, VSummen, sums.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(sums).toJson(QJsonDocument::Compact)));
    m_root->SetSichernNoetig();
    return true;
}

QStringList Sks0001_::bookedLines() const
{
    const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr;
    return table ? KLT::JsonReader::document(textOf(table, VSummen)).object().keys() : QStringList();
}

bool Sks0001_::reassignBoxItemsForDialog(const QString& dialog, const QString& datapath)
{
    if (dialog.isEmpty())
        return false;
    bool changed = false;
    QSet<QString> touched;
    const QString target = datapath.isEmpty() ? QString() : dialog + QLatin1Char('\\') + datapath;
    QList<Sks0001Entry> entries = entriesOf(m_root);
    for (Sks0001Entry& e : entries) {
        QStringList paths = e.item.getDatapathes();
        const int before = paths.size();
        for (const QString& p : paths)
            if (inDialog(p, dialog))
                touched.insert(p);
        paths.erase(std::remove_if(paths.begin(), paths.end(), [&](const QString& p) { return inDialog(p, dialog); }),
                    paths.end());
        if (paths.size() == before)
            continue;
        if (!target.isEmpty())
            paths << target;
        KLT::BoxItem next = e.item;
        next.setDatapathes(paths);
        next.setAssigned(!paths.isEmpty());
        changed |= writeEntry(e, next);
    }
    if (!target.isEmpty())
        touched.insert(target);
    changed |= syncLines(touched);
    if (changed)
        m_root->SetSichernNoetig();
    return changed;
}

int Sks0001_::countBoxItems(KLT::BoxItem::Type type, KLT::BoxItemSearchType search,
                            KLT::BoxItemAssignType assign) const
{
    KLT::BookingAccounts visible;
    if (search == KLT::BoxItemSearchActiveAccounts) {
        KLT::BookingAccounts csv;
        KLT::BookingAccounts::fromJSON(getVisibleBookingAccounts(), visible, QString());
        KLT::BookingAccounts::fromJSON(getVisibleCSVAccounts(), csv, QString());
        visible << csv;
    }
    int n = 0;
    for (const KLT::BoxItem& item : boxItems(type)) {
        if (search == KLT::BoxItemSearchActiveAccounts && item.getType() == KLT::BoxItem::TypeBooking
            && !visible.contains(KLT::BookingAccount(item.getAccountID())))
            continue;
        if ((assign == KLT::BoxItemAssigned && !item.isAssigned())
            || (assign == KLT::BoxItemUnassigned && item.isAssigned()))
            continue;
        ++n;
    }
    return n;
}

int Sks0001_::countBookingsForActiveAccounts(const QString& source) const
{
    KLT::BookingAccounts visible, csv;
    KLT::BookingAccounts::fromJSON(getVisibleBookingAccounts(), visible, QString());
    KLT::BookingAccounts::fromJSON(getVisibleCSVAccounts(), csv, QString());
    visible << csv;
    int n = 0;
    for (const KLT::BoxItem& item : boxItems(KLT::BoxItem::TypeBooking))
        if (item.getSource() == source && visible.contains(KLT::BookingAccount(item.getAccountID())))
            ++n;
    return n;
}

int Sks0001_::countUnassignedBookings(const QString& source) const
{
    int n = 0;
    for (const KLT::BoxItem& item : boxItems(KLT::BoxItem::TypeBooking))
        if (item.getSource() == source && !item.isAssigned())
            ++n;
    return n;
}

QString Sks0001_::getVisibleBookingAccounts() const
{
    const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr;
    return table ? textOf(table, VKonten) : QString();
}

QString Sks0001_::getVisibleCSVAccounts() const
{
    const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr;
    return table ? textOf(table, VCsvKonten) : QString();
}

static KLT::ImportBoxItemError putAccounts(DatenBase* root, const QString& variable, const QString& json)
{
    KLT::BookingAccounts parsed;
    if (!root || !KLT::BookingAccounts::fromJSON(json, parsed, QString()))
        return KLT::ImportBoxItemInvalidJson;
    DatenBase* table = root->GetDB(Sks0001_::Path, true, true, true);
    if (!table)
        return KLT::ImportBoxItemInvalidItem;
    // Stored in the list's own form, so equal lists compare equal.
    if (putText(table, variable, parsed.isEmpty() ? QString() : parsed.toJSON()))
        root->SetSichernNoetig();
    return KLT::ImportBoxItemNoError;
}

KLT::ImportBoxItemError Sks0001_::setVisibleBookingAccounts(const KLT::UserGlobalId& account,
                                                            const QString& accountName, const QString& json,
                                                            bool keepAccount)
{
    const KLT::ImportBoxItemError result = putAccounts(m_root, VKonten, json);
    if (result != KLT::ImportBoxItemNoError || keepAccount || account.isEmpty())
        return result;
    DatenBase* table = m_root->GetDB(Path, false);
    if (table && (putText(table, VCloudKonto, account, 1) | putText(table, VCloudKontoName, accountName, 1)))
        m_root->SetSichernNoetig();
    return result;
}

KLT::ImportBoxItemError Sks0001_::setVisibleCSVAccounts(const QString& json, bool)
{
    return putAccounts(m_root, VCsvKonten, json);
}

void Sks0001_::cloudAccount(KLT::BoxItem::Type type, KLT::UserGlobalId& id, QString& name) const
{
    id.clear();
    name.clear();
    const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr;
    if (!table)
        return;
    id = textOf(table, VCloudKonto, int(type));
    name = textOf(table, VCloudKontoName, int(type));
}

bool Sks0001_::setBoxItemThumbnail(const KLT::BoxItem& item, const QByteArray& picture)
{
    if (picture.isEmpty() || picture.size() > MaxThumbnailBytes)
        return false;
    // A picture QImage reads, of a sensible size, and nothing else.
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096)
        return false;
    if (reader.read().isNull())
        return false;
    for (Sks0001Entry& e : entriesOf(m_root)) {
        if (!e.element || e.item.getID() != item.getID())
            continue;
        if (putText(e.record, VMiniatur, QString::fromLatin1(picture.toBase64())))
            m_root->SetSichernNoetig();
        return true;
    }
    return false;
}

QByteArray Sks0001_::boxItemThumbnail(const QString& itemId) const
{
    const DatenBase* table = m_root ? m_root->findDB(Path) : nullptr;
    if (!table)
        return QByteArray();
    for (const DatenBase* record : table->heldRecords())
        if (record->key().name == Element && textOf(record, VId) == itemId)
            return QByteArray::fromBase64(textOf(record, VMiniatur).toLatin1());
    return QByteArray();
}

QVector<KLT::BookingPathFragments> Sks0001_::getDatapathFragmentListForTaxCategory(const QString& categoryId)
{
    // Category id, form record, field, title of the field.
    struct Row {
        const char* category;
        const char* dialog;
        const char* field;
        const char* title;
    };
    static const Row rows[] = {
        // Basic health and care insurance (§ 10 Abs. 1 Nr. 3 EStG) in the line the computation reads.
        {"2020256", "So_[M]\\So0001_", "Krankenversicherung", "Kranken- und Pflegeversicherung"},
        {"2020272", "So_[M]\\So0001_", "Krankenversicherung", "Kranken- und Pflegeversicherung"},
        {"2020288", "So_[M]\\So0001_", "Krankenversicherung", "Kranken- und Pflegeversicherung"},
        // Other provident insurances (Nr. 3a): on the insurance page's own
        // lines where it has one (liability, also a car's liability share;
        // accident; life and term life), the rest (supplementary health,
        // disability) under "Weitere Versicherungen"; all of them share one
        // ceiling in the computation. A car insurance with hull cover
        // feeds the liability line with the liability share its purpose
        // names, and none where it names none.
        {"2020304", "So_[M]\\So0001_", "WeitereVersicherungen", "Weitere Versicherungen"},
        {"2020512", "Vs_[M]\\Vs0001_", "Haftpflichtversicherung", "Haftpflichtversicherungen"},
        {"2021552", "Vs_[M]\\Vs0001_", "Haftpflichtversicherung", "Haftpflichtversicherungen"},
        {"2021536", "Vs_[M]\\Vs0001_", "Haftpflichtversicherung", "Haftpflichtversicherungen"},
        {"2020768", "Vs_[M]\\Vs0001_", "Unfallversicherung", "Unfallversicherungen"},
        {"2021280", "Vs_[M]\\Vs0001_", "Lebensversicherung", "Lebens- und Risikoversicherungen"},
        {"2021024", "So_[M]\\So0001_", "WeitereVersicherungen", "Weitere Versicherungen"},
        {"2022048", "So_[M]\\So0001_", "Altersvorsorgebeitraege", "Beiträge zur Altersvorsorge"},
        {"2030256", "So_[M]\\So0001_", "Spenden", "Spenden"},
        {"2030768", "So_[M]\\So0001_", "Parteispenden", "Spenden an Parteien"},
        {"2040000", "So_[M]\\So0001_", "KirchensteuerGezahlt", "Gezahlte Kirchensteuer"},
        // Of a tax office's payment only the church tax it names is a special expense.
        {"2120256", "So_[M]\\So0001_", "KirchensteuerGezahlt", "Gezahlte Kirchensteuer"},
        {"2060256", "Wk_[M]\\Wk0001_", "Kontofuehrung", "Kontoführungsgebühren"},
        // Tax advice is no special expense; a tax-aid association's fee is the
        // employee's advice and counts as a work expense.
        {"2101536", "Wk_[M]\\Wk0001_", "WeitereWerbungskosten", "Sonstige Werbungskosten"},
        {"2070256", "Hh_[M]\\Hh0001_", "Handwerkerleistungen", "Handwerkerleistungen"},
        {"2070512", "Hh_[M]\\Hh0001_", "HaushaltsnaheDienste", "Haushaltsnahe Dienstleistungen"},
        {"2070768", "Hh_[M]\\Hh0001_", "Handwerkerleistungen", "Handwerkerleistungen"},
        {"2071024", "Hh_[M]\\Hh0001_", "HaushaltsnaheDienste", "Haushaltsnahe Dienstleistungen"},
        {"2071280", "Hh_[M]\\Hh0001_", "HaushaltsnaheDienste", "Haushaltsnahe Dienstleistungen"},
        // A household's mini-job (Haushaltsscheck: wages and the Minijob-Zentrale's levies) has a line of
        // its own (§ 35a Abs. 1 EStG), taken whole: a wage has no material share.
        {"2071536", "Hh_[M]\\Hh0001_", "MiniJobs", "Minijobs im Haushalt"},
        // Childcare and school fees on the child's page (§ 10 Abs. 1 Nr. 5 and 9 EStG).
        {"2050000", "Ki_[M]\\Ki0000_\\Ki0001_", "ki1_Kinderbetreuungskosten", "Kinderbetreuungskosten"},
        {"2050256", "Ki_[M]\\Ki0000_\\Ki0001_", "ki1_Kinderbetreuungskosten", "Kinderbetreuungskosten"},
        {"2050512", "Ki_[M]\\Ki0000_\\Ki0001_", "ki1_Kinderbetreuungskosten", "Kinderbetreuungskosten"},
        {"2050768", "Ki_[M]\\Ki0000_\\Ki0001_", "ki1_Schulgeld", "Schulgeld"},
        {"2090256", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2090512", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2090768", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2091024", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2100256", "Wk_[M]\\Wk0001_", "Arbeitsmittel", "Arbeitsmittel"},
        {"2100768", "Wk_[M]\\Wk0001_", "Fortbildungskosten", "Fortbildungskosten"},
        // Union and professional association fees are work expenses (§ 9 Abs. 1 Nr. 3 EStG).
        {"2100512", "Wk_[M]\\Wk0001_", "Berufsverbaende", "Beiträge zu Berufsverbänden"},
        {"2101024", "Wk_[M]\\Wk0001_", "Arbeitsmittel", "Arbeitsmittel"},
        {"1070256", "Kap_[M]\\Kap0001_", "Kapitalertraege", "Kapitalerträge"},
        {"1070512", "Kap_[M]\\Kap0001_", "Kapitalertraege", "Kapitalerträge"},
    };
    QVector<KLT::BookingPathFragments> list;
    for (const Row& r : rows)
        if (categoryId == QLatin1String(r.category))
            list.append({QString::fromLatin1(r.dialog), QString::fromLatin1(r.field), QString::fromUtf8(r.title)});
    return list;
}
