// The booking table's box items of the cloud account, its visible accounts,
// the cloud account per kind and the receipts' thumbnails.
#include "sks0001.h"

#include <platform/core/datenbase.h>

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>

namespace {

const QString Buchung = QStringLiteral("Buchung");
const QString Element = QStringLiteral("Element");
const QString VId = QStringLiteral("Id");
const QString VArt = QStringLiteral("Art");
const QString VDaten = QStringLiteral("Daten");
const QString VMiniatur = QStringLiteral("Miniatur");
const QString VZugeordnet = QStringLiteral("Zugeordnet");
const QString VDatenpfade = QStringLiteral("Datenpfade");
const QString VGeprueft = QStringLiteral("Geprueft");
const QString VKategorie = QStringLiteral("Kategorie");
const QString VKonten = QStringLiteral("Konten");
const QString VCsvKonten = QStringLiteral("CSVKonten");
const QString VCloudKonto = QStringLiteral("CloudKonto");
const QString VCloudKontoName = QStringLiteral("CloudKontoName");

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

} // namespace

// One entry of the table: the record and the item it holds.
struct Sks0001Entry {
    DatenBase* record;
    KLT::BoxItem item;
    bool element;
};

static QList<Sks0001Entry> entriesOf(const Sks0001_& table, DatenBase* root)
{
    QList<Sks0001Entry> entries;
    DatenBase* db = root ? root->GetDB(Sks0001_::Path, false) : nullptr;
    if (!db)
        return entries;
    const QList<KLT::BoxItem> imported = table.bookings();
    int next = 0;
    for (DatenBase* record : db->GetChildlist()) {
        if (record->key().name == Buchung) {
            if (next >= imported.size())
                continue;
            KLT::BoxItem item = imported.at(next++);
            item.setAssigned(textOf(record, VZugeordnet) == QLatin1String("1"));
            const QString paths = textOf(record, VDatenpfade);
            item.setDatapathes(paths.isEmpty() ? QStringList() : paths.split(QLatin1Char('\n')));
            item.setDocumentChecked(textOf(record, VGeprueft) == QLatin1String("1"));
            entries << Sks0001Entry{record, item, false};
        } else if (record->key().name == Element) {
            KLT::BoxItem item;
            if (itemOfElement(record, item))
                entries << Sks0001Entry{record, item, true};
        }
    }
    return entries;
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
    bool changed = putText(e.record, VZugeordnet, item.isAssigned() ? QStringLiteral("1") : QString());
    changed |= putText(e.record, VDatenpfade, item.getDatapathes().join(QLatin1Char('\n')));
    changed |= putText(e.record, VGeprueft, item.isDocumentChecked() ? QStringLiteral("1") : QString());
    if (item.getCategory() != e.item.getCategory())
        changed |= putText(e.record, VKategorie, item.getCategory());
    e.item = item;
    return changed;
}

QList<KLT::BoxItem> Sks0001_::boxItems(KLT::BoxItem::Type type) const
{
    QList<KLT::BoxItem> items;
    for (const Sks0001Entry& e : entriesOf(*this, m_root))
        if (typeMatches(type, e.item.getType()))
            items << e.item;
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
    for (const Sks0001Entry& e : entriesOf(*this, m_root)) {
        if (!e.element)
            continue;
        highest = std::max(highest, e.record->key().nummer);
        stored.insert(e.item.getID(), e);
    }
    for (DatenBase* record : table->GetChildlist())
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
    QList<Sks0001Entry> entries = entriesOf(*this, m_root);
    for (Sks0001Entry& e : entries) {
        const KLT::BoxItem* item = wanted.value(e.item.getID());
        if (!item || item->getType() != e.item.getType())
            continue;
        KLT::BoxItem next = e.item;
        next.setAssigned(item->isAssigned());
        next.setDatapathes(item->getDatapathes());
        next.setDocumentChecked(item->isDocumentChecked());
        if (item->hasValidCategory())
            next.changeCategory(item->getCategory(), item->getCategoryName());
        if (writeEntry(e, next))
            ++count;
    }
    if (count > 0)
        m_root->SetSichernNoetig();
    return count > 0;
}

bool Sks0001_::deleteBoxItems(const QList<KLT::BoxItem>& items, int& count)
{
    count = 0;
    QSet<QString> ids;
    for (const KLT::BoxItem& item : items)
        ids.insert(item.getID());
    for (Sks0001Entry& e : entriesOf(*this, m_root)) {
        if (!ids.contains(e.item.getID()))
            continue;
        DatenBase::release(e.record);
        ++count;
    }
    return count > 0;
}

bool Sks0001_::deleteAllDokaloDocuments(KLT::BoxItem::Type type, int& count)
{
    count = 0;
    for (Sks0001Entry& e : entriesOf(*this, m_root)) {
        if (!e.element || !typeMatches(type, e.item.getType()))
            continue;
        DatenBase::release(e.record);
        ++count;
    }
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
    QSet<QString> ids;
    for (const KLT::BoxItem& item : items)
        ids.insert(item.getID());
    bool changed = false;
    QList<Sks0001Entry> entries = entriesOf(*this, m_root);
    for (Sks0001Entry& e : entries) {
        if (!ids.contains(e.item.getID()))
            continue;
        KLT::BoxItem next = e.item;
        QStringList paths = next.getDatapathes();
        if (!paths.contains(path))
            paths << path;
        next.setDatapathes(paths);
        next.setAssigned(true);
        changed |= writeEntry(e, next);
    }
    if (changed)
        m_root->SetSichernNoetig();
    return changed;
}

bool Sks0001_::reassignBoxItemsForDialog(const QString& dialog, const QString& datapath)
{
    if (dialog.isEmpty())
        return false;
    bool changed = false;
    QList<Sks0001Entry> entries = entriesOf(*this, m_root);
    for (Sks0001Entry& e : entries) {
        QStringList paths = e.item.getDatapathes();
        const int before = paths.size();
        paths.erase(std::remove_if(paths.begin(), paths.end(), [&](const QString& p) { return inDialog(p, dialog); }),
                    paths.end());
        if (paths.size() == before)
            continue;
        if (!datapath.isEmpty())
            paths << dialog + QLatin1Char('\\') + datapath;
        KLT::BoxItem next = e.item;
        next.setDatapathes(paths);
        next.setAssigned(!paths.isEmpty());
        changed |= writeEntry(e, next);
    }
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
    for (Sks0001Entry& e : entriesOf(*this, m_root)) {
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
    for (const DatenBase* record : table->GetChildlist())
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
        {"2020256", "Vs_[M]\\Vs0001_", "Pflegeversicherung", "Pflegeversicherung"},
        {"2020288", "Vs_[M]\\Vs0001_", "Pflegeversicherung", "Pflegeversicherung"},
        {"2020272", "So_[M]\\So0001_", "Krankenversicherung", "Krankenversicherung"},
        {"2020304", "So_[M]\\So0001_", "Krankenversicherung", "Krankenversicherung"},
        {"2020512", "Vs_[M]\\Vs0001_", "Haftpflichtversicherung", "Haftpflichtversicherung"},
        {"2020768", "Vs_[M]\\Vs0001_", "Unfallversicherung", "Unfallversicherung"},
        {"2022048", "Vs_[M]\\Vs0001_", "Ruerup", "Basisrente"},
        {"2030256", "So_[M]\\So0001_", "Spenden", "Spenden"},
        {"2030768", "So_[M]\\So0001_", "Parteispenden", "Spenden an Parteien"},
        {"2040000", "So_[M]\\So0001_", "KirchensteuerGezahlt", "Gezahlte Kirchensteuer"},
        {"2060256", "Wk_[M]\\Wk0001_", "Kontofuehrung", "Kontoführungsgebühren"},
        {"2070256", "Hh_[M]\\Hh0001_", "Handwerkerleistungen", "Handwerkerleistungen"},
        {"2070512", "Hh_[M]\\Hh0001_", "HaushaltsnaheDienste", "Haushaltsnahe Dienstleistungen"},
        {"2070768", "Hh_[M]\\Hh0001_", "Handwerkerleistungen", "Handwerkerleistungen"},
        {"2071024", "Hh_[M]\\Hh0001_", "HaushaltsnaheDienste", "Haushaltsnahe Dienstleistungen"},
        {"2071280", "Hh_[M]\\Hh0001_", "HaushaltsnaheDienste", "Haushaltsnahe Dienstleistungen"},
        {"2090256", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2090512", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2090768", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2091024", "Ab_[M]\\Ab0001_", "Aufwendungen", "Krankheitskosten"},
        {"2100256", "Wk_[M]\\Wk0001_", "Arbeitsmittel", "Arbeitsmittel"},
        {"2100768", "Wk_[M]\\Wk0001_", "Fortbildungskosten", "Fortbildungskosten"},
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
