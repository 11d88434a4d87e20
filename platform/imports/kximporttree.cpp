/*
 * Holds bookings as XML elements grouped under named source elements and rebuilds records from
 * them whenever they are listed or compared. recordOf and elementOf are the two directions of that
 * mapping, so a field missing from either does not survive a stay in the tree. Merging a tree and
 * reading a file both turn elements into records first and then add them through the list form of
 * create. The receipt collector's reader stands apart: it fills the caller's list from an option
 * and touches no tree.
 */
#include "kximporttree.h"

#include <platform/core/optionsglobal.h>
#include <platform/system/log.h>

#include <QFile>
#include <QSaveFile>

namespace {

const QString RootTag = QStringLiteral("Buchungsimport");
const QString SourceTag = QStringLiteral("Quelle");
const QString BookingTag = QStringLiteral("Buchung");

// Matches the name exactly, case included, and takes the first hit. A new source goes last, so
// sources stay in the order they first arrived.
QDomElement sourceElement(QDomDocument& doc, const QString& name, bool create)
{
    QDomElement root = doc.documentElement();
    for (QDomElement e = root.firstChildElement(SourceTag); !e.isNull(); e = e.nextSiblingElement(SourceTag))
        if (e.attribute(QStringLiteral("name")) == name)
            return e;
    if (!create)
        return QDomElement();
    QDomElement e = doc.createElement(SourceTag);
    e.setAttribute(QStringLiteral("name"), name);
    root.appendChild(e);
    return e;
}

// Never fails: a missing or malformed date or amount only leaves that field unset, so callers have
// to check isValid() or pass the record to something that does.
HbsQifBuchung recordOf(const QDomElement& e)
{
    HbsQifBuchung r(e.attribute(QStringLiteral("kontoart")).toInt(), 0);
    bool ok = false;
    // Whole cents, so "1250" is 12.50; a text such as "12,50" does not parse and leaves ok false.
    const qint64 cents = e.attribute(QStringLiteral("betrag")).toLongLong(&ok);
    r.setData(e.attribute(QStringLiteral("kategorie")), QDate::fromString(e.attribute(QStringLiteral("datum")), Qt::ISODate),
              ok ? EuroType::fromCents(cents) : EuroType(), e.firstChildElement(QStringLiteral("Text")).text(),
              QString(), e.attribute(QStringLiteral("person")), QString(), 0);
    return r;
}

// Must stay in step with recordOf. Assignment, memo, flag, currency, account and IBAN are not
// written, so a record read back has them at their defaults.
QDomElement elementOf(QDomDocument& doc, const HbsQifBuchung& r)
{
    QDomElement e = doc.createElement(BookingTag);
    e.setAttribute(QStringLiteral("datum"), r.date().toString(Qt::ISODate));
    e.setAttribute(QStringLiteral("betrag"), QString::number(r.amount().cents()));
    e.setAttribute(QStringLiteral("kategorie"), r.category());
    if (!r.person().isEmpty())
        e.setAttribute(QStringLiteral("person"), r.person());
    e.setAttribute(QStringLiteral("kontoart"), r.accountType());
    QDomElement text = doc.createElement(QStringLiteral("Text"));
    text.appendChild(doc.createTextNode(r.text()));
    e.appendChild(text);
    return e;
}

} // namespace

void HbsQifBuchung::init(int accountType, int currencyType)
{
    m_accountType = accountType;
    m_currencyType = currencyType;
}

void HbsQifBuchung::setData(const QString& category, const QDate& date, const EuroType& amount, const QString& text,
                            const QString& assignment, const QString& person, const QString& memo, int flag)
{
    m_category = category;
    m_date = date;
    m_amount = amount;
    m_text = text;
    m_assignment = assignment;
    m_person = person;
    m_memo = memo;
    m_flag = flag;
}

// Compares only fields that the XML keeps. Including the IBAN, for instance, would stop a record
// that has one from matching its own copy read back from the tree.
bool HbsQifBuchung::operator==(const HbsQifBuchung& o) const
{
    return m_date == o.m_date && m_amount.cents() == o.m_amount.cents() && m_category == o.m_category
        && m_text == o.m_text && m_person == o.m_person;
}

kxImportTree::kxImportTree(const QString& name)
{
    // The other methods work from documentElement(), so the root has to exist before any booking
    // is added.
    QDomElement root = createElement(RootTag);
    root.setAttribute(QStringLiteral("name"), name);
    root.setAttribute(QStringLiteral("version"), 1);
    appendChild(root);
}

kxImportTree::~kxImportTree() = default;

int kxImportTree::create(const QString& name, const QDomDocument* other)
{
    if (!other)
        return 0;
    int added = 0;
    const QDomElement root = other->documentElement();
    for (QDomElement s = root.firstChildElement(SourceTag); !s.isNull(); s = s.nextSiblingElement(SourceTag)) {
        QList<HbsQifBuchung> records;
        for (QDomElement b = s.firstChildElement(BookingTag); !b.isNull(); b = b.nextSiblingElement(BookingTag))
            records << recordOf(b);
        const QString source = s.attribute(QStringLiteral("name"));
        // A list pointer selects the other overload, so this is no recursion. Bookings are not
        // compared with those present: merging the same tree twice doubles them.
        added += create(source.isEmpty() ? name : source, &records);
    }
    return added;
}

int kxImportTree::create(const QString& name, const QList<HbsQifBuchung>* records)
{
    if (!records)
        return 0;
    QDomElement source;
    int added = 0;
    for (const HbsQifBuchung& r : *records) {
        if (!r.isValid())
            continue;
        // Looked up at the first valid record, and only once; a list without valid records
        // therefore leaves no empty source behind.
        if (source.isNull())
            source = sourceElement(*this, name, true);
        source.appendChild(elementOf(*this, r));
        ++added;
    }
    return added;
}

int kxImportTree::count() const
{
    return documentElement().elementsByTagName(BookingTag).count();
}

QString kxImportTree::name() const
{
    return documentElement().attribute(QStringLiteral("name"));
}

QStringList kxImportTree::sources() const
{
    QStringList names;
    const QDomElement root = documentElement();
    for (QDomElement e = root.firstChildElement(SourceTag); !e.isNull(); e = e.nextSiblingElement(SourceTag))
        names << e.attribute(QStringLiteral("name"));
    return names;
}

QList<HbsQifBuchung> kxImportTree::records(const QString& source) const
{
    QList<HbsQifBuchung> list;
    const QDomElement root = documentElement();
    // Does not stop at the first match: a loaded document may hold several sources of the same
    // name, and their bookings are joined in document order.
    for (QDomElement s = root.firstChildElement(SourceTag); !s.isNull(); s = s.nextSiblingElement(SourceTag))
        if (s.attribute(QStringLiteral("name")) == source)
            for (QDomElement b = s.firstChildElement(BookingTag); !b.isNull(); b = b.nextSiblingElement(BookingTag))
                list << recordOf(b);
    return list;
}

bool kxImportTree::contains(const QString& source, const HbsQifBuchung& record) const
{
    // Rebuilds the source's whole list on each call, so the cost grows with the bookings it holds.
    return records(source).contains(record);
}

QString receiptCollectorCategory(const QString& category)
{
    if (category.isEmpty())
        return QStringLiteral("Ohne Kategorie");
    // Empty parts do not count: "Auto::Benzin:Super" splits into three parts and gives
    // "Auto:Benzin".
    const QStringList parts = category.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return category.trimmed();
    return parts.at(0).trimmed() + QLatin1Char(':') + parts.at(1).trimmed();
}

int readReceiptCollectorDump(QList<HbsQifBuchung>* records)
{
    kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("PrivatImportDump"), QStringLiteral("Private"));
    // Leaves before the dump is cleared, so a call without a list loses no rows.
    if (!option || !records)
        return 0;
    const QStringList rows = option->data().toQString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (rows.isEmpty())
        return 0;
    // Rows of only blanks still count here, as they are skipped later in the loop. A mismatch does
    // not end the reading.
    if (rows.size() != option->property("IMPORT_DUMP_COUNT").toInt())
        KLT_LOG_ASSERT(QStringLiteral("anz == o->property( \"IMPORT_DUMP_COUNT\" ).toInt()"));
    int appended = 0;
    for (const QString& row : rows) {
        if (row.trimmed().isEmpty())
            continue;
        // Empty columns are kept so that positions hold; value() gives an empty string for a
        // column a short row lacks.
        const QStringList f = row.split(QLatin1Char('\t'));
        HbsQifBuchung r(0, 0);
        const QString category = receiptCollectorCategory(f.value(0));
        r.init(1, 0);
        bool ok = false;
        const EuroType amount = EuroType::fromText(f.value(3), &ok);
        r.setData(category, QDate::fromString(f.value(1).trimmed(), QStringLiteral("dd.MM.yyyy")),
                  ok ? amount : EuroType(), f.value(2), category, QString(), QString(), 0);
        if (r.isValid()) {
            records->append(r);
            ++appended;
        }
    }
    // Cleared only after all rows were read, so that a second call does not append them again.
    option->setData(DatenTyp(QString()));
    option->setProperty("IMPORT_DUMP_COUNT", 0);
    return appended;
}

int testImportDescription(const int& kind, QString& name, int& state)
{
    // For other kinds, name and state stay as the caller set them. readImportFileXML tests the
    // same number, so change both together.
    if (kind != 1344)
        return 0;
    name = QStringLiteral("XML-Import");
    state = 0;
    return 1;
}

int readImportFileXML(const int& kind, int& state, QWidget*, const QString& file, HbsQifBuchung::HbsQifCurrencyType,
                      int& flag, kxImportTree* tree)
{
    if (kind != 1344 || !tree)
        return 0;
    QFile in(file);
    QDomDocument doc;
    if (!in.open(QIODevice::ReadOnly) || !doc.setContent(&in) || doc.documentElement().tagName() != RootTag)
        return 0;
    int read = 0;
    int fresh = 0;
    const QDomElement root = doc.documentElement();
    for (QDomElement s = root.firstChildElement(SourceTag); !s.isNull(); s = s.nextSiblingElement(SourceTag)) {
        const QString source = s.attribute(QStringLiteral("name"));
        QList<HbsQifBuchung> records;
        for (QDomElement b = s.firstChildElement(BookingTag); !b.isNull(); b = b.nextSiblingElement(BookingTag)) {
            const HbsQifBuchung r = recordOf(b);
            if (!r.isValid())
                continue;
            ++read;
            // New records wait in the list until the source is finished, so two equal bookings
            // within one source element both get in; adding them at once would drop the second.
            if (!tree->contains(source, r))
                records << r;
        }
        fresh += tree->create(source, &records);
    }
    flag = 0;
    // Counts each file that parsed as a booking file, even one that brings nothing new; the early
    // returns above leave state and flag alone.
    ++state;
    if (read == 0)
        return 0;
    // With 5 valid bookings of which 3 are known the answer is 2; with all 5 known it is -1.
    return fresh > 0 ? fresh : -1;
}

int writeImportFileXML(const int&, QWidget*, kxImportTree* tree, const QString& file)
{
    if (!tree || tree->isEmpty())
        return 0;
    // QSaveFile writes to a temporary file and replaces the target in commit(); returning before
    // that keeps the old file.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return 0;
    const QByteArray bytes = tree->toByteArray(2);
    if (out.write(bytes) != bytes.size() || !out.commit())
        return 0;
    return tree->count();
}
