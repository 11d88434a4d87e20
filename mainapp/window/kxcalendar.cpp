/*
 * Keeps a case's appointments as one list in date order, turns it into JSON text in the case and
 * back, renders it as iCalendar and lets the user edit it in dialogs. The functions in kxTermine
 * move the list between case and memory, while kxCalendarHelper holds the single list that the
 * three dialogs share. No dialog touches the case itself, so a caller has to fill the helper with
 * setTerminList beforehand and write the list back after edits. The editors change it through
 * addTermin and removeTermin, whose termineChanged signal makes an open kxCalendarDialog fill its
 * rows again.
 */
#include <mainapp/window/kxcalendar.h>

#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/jsonreader.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both names are part of the saved case: read and write look the appointments up by them, so a
// changed name would leave those already stored unfound.
const QString Record = QStringLiteral("Pl_[M]\\Termine_");
const QString Variable_ = QStringLiteral("pl_Termine");

// The stable sort keeps appointments of the same day in their present order, so a newly added one
// lands behind the older ones of its day.
void sortTermine(kxTerminList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const kxTermin& a, const kxTermin& b) { return a.datum < b.datum; });
}

QString lineOf(const kxTermin& t)
{
    return t.datum.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") + t.text;
}

} // namespace

namespace {

// A content line, escaped value already in it, folded: no line longer than
// 75 octets, continuation lines begin with a blank; UTF-8 sequences stay whole.
QByteArray foldedLine(const QString& line)
{
    // Folding counts octets, not characters, hence the work on UTF-8 bytes; an umlaut takes two.
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    int width = 0;
    for (int i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        int length = 1;
        // The lead byte tells how long the sequence is, so that it is copied in one piece.
        if ((c & 0xE0) == 0xC0) length = 2;
        else if ((c & 0xF0) == 0xE0) length = 3;
        else if ((c & 0xF8) == 0xF0) length = 4;
        // The break comes before a sequence that would not fit: at width 74 a two-byte character
        // would reach 76, so it opens the next line. 80 ASCII characters give one line of 75 and
        // one of a blank plus 5.
        if (width + length > 75) {
            out += "\r\n ";
            // The leading blank of the continuation line counts towards its 75 octets.
            width = 1;
        }
        out += utf8.mid(i, length);
        width += length;
        // The loop's own ++i takes the last step of the sequence.
        i += length - 1;
    }
    return out + "\r\n";
}

QString icalText(QString text)
{
    // Backslashes have to be doubled first; done later, this would also double those that the
    // following replacements put in.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(';'), QStringLiteral("\\;"));
    text.replace(QLatin1Char(','), QStringLiteral("\\,"));
    // With the CR gone, a CRLF inside a text becomes one escaped \n.
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

} // namespace

namespace kxTermine {

// A null case, a missing record or a missing variable all give an empty list, so a caller can't
// tell them apart from a case without appointments.
kxTerminList read(const Steuer* steuer)
{
    kxTerminList out;
    const DatenBase* record = steuer ? steuer->findDB(Record) : nullptr;
    const Variable* v = record ? record->getVar(Variable_) : nullptr;
    if (!v)
        return out;
    const QJsonDocument doc = KLT::JsonReader::document(v->value().toQString());
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject o = value.toObject();
        kxTermin t;
        t.datum = QDate::fromString(o.value(QStringLiteral("datum")).toString(), Qt::ISODate);
        t.text = o.value(QStringLiteral("text")).toString();
        // A missing or unknown person counts as 1, so each entry read belongs to one of the two
        // calendars.
        t.person = o.value(QStringLiteral("person")).toInt(1) == 2 ? 2 : 1;
        // Entries whose date is missing or not in ISO form are dropped, and the next write of this
        // list leaves them out for good.
        if (t.datum.isValid())
            out << t;
    }
    sortTermine(out);
    return out;
}

// Replaces the whole stored text with the given list, so the caller must pass the appointments of
// both persons. On false nothing has been stored.
bool write(Steuer* steuer, const kxTerminList& termine)
{
    DatenBase* record = steuer ? steuer->GetDB(Record, true) : nullptr;
    Variable* v = record ? record->getVar(Variable_, QString(), true) : nullptr;
    if (!v) {
        kx_logError(QStringLiteral("Terminkalender: die Termine lassen sich nicht im Fall speichern"));
        return false;
    }
    QJsonArray array;
    for (const kxTermin& t : termine)
        array.append(QJsonObject{{QStringLiteral("datum"), t.datum.toString(Qt::ISODate)},
                                 {QStringLiteral("text"), t.text},
                                 {QStringLiteral("person"), t.person}});
    v->setValue(DatenTyp(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))));
    return true;
}


// Appointments without a valid date are left out. An empty list still gives a complete calendar
// with its header and end lines.
QByteArray toICalendar(const kxTerminList& termine, const QDateTime& stamp)
{
    const QString dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QByteArray out = foldedLine(QStringLiteral("BEGIN:VCALENDAR")) + foldedLine(QStringLiteral("VERSION:2.0"))
                     + foldedLine(QStringLiteral("PRODID:-//quon//Terminkalender//DE"))
                     + foldedLine(QStringLiteral("CALSCALE:GREGORIAN"));
    for (const kxTermin& t : termine) {
        if (!t.datum.isValid())
            continue;
        // The same appointment gets the same id on every export, so a
        // calendar program updates it instead of adding it twice.
        const QByteArray key = QStringLiteral("%1|%2|%3").arg(t.datum.toString(Qt::ISODate)).arg(t.person).arg(t.text).toUtf8();
        const QString uid = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
        const QString person = t.person == 2 ? QStringLiteral("Ehegatte") : QStringLiteral("Steuerpflichtige Person");
        out += foldedLine(QStringLiteral("BEGIN:VEVENT"));
        out += foldedLine(QStringLiteral("UID:%1@quon").arg(uid));
        out += foldedLine(QStringLiteral("DTSTAMP:") + dtstamp);
        out += foldedLine(QStringLiteral("DTSTART;VALUE=DATE:") + t.datum.toString(QStringLiteral("yyyyMMdd")));
        // The end date of an all-day event is exclusive: an appointment on 31.07.2023 ends on
        // 20230801.
        out += foldedLine(QStringLiteral("DTEND;VALUE=DATE:") + t.datum.addDays(1).toString(QStringLiteral("yyyyMMdd")));
        out += foldedLine(QStringLiteral("SUMMARY:") + icalText(t.text));
        out += foldedLine(QStringLiteral("DESCRIPTION:") + icalText(person));
        out += foldedLine(QStringLiteral("END:VEVENT"));
    }
    return out + foldedLine(QStringLiteral("END:VCALENDAR"));
}

} // namespace kxTermine

kxCalendarHelper* kxCalendarHelper::getInstance()
{
    static kxCalendarHelper helper;
    return &helper;
}

// An open calendar dialog keeps its old rows after this, as no signal is sent; it reads the new
// list at its next refresh, for instance through setAppointmentOwner.
void kxCalendarHelper::setTerminList(const kxTerminList& termine)
{
    m_termine = termine;
    sortTermine(m_termine);
}

// An appointment equal in date, text and person is ignored without a signal, which lets the
// editors add the same one again without harm.
void kxCalendarHelper::addTermin(const kxTermin& termin)
{
    if (m_termine.contains(termin))
        return;
    m_termine << termin;
    sortTermine(m_termine);
    emit termineChanged();
}

// Removes all equal entries at once, since setTerminList may have brought in duplicates. Nothing
// is reported when none matched.
void kxCalendarHelper::removeTermin(const kxTermin& termin)
{
    if (m_termine.removeAll(termin) > 0)
        emit termineChanged();
}

kxCalendarDialog::kxCalendarDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kxCalendarDialog"));
    setWindowTitle(QStringLiteral("Terminkalender"));
    auto* layout = new QVBoxLayout(this);
    m_person = new QLabel(this);
    m_person->setObjectName(QStringLiteral("person"));
    layout->addWidget(m_person);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("termine"));
    m_list->setMinimumSize(360, 200);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* neu = new QPushButton(QStringLiteral("Neuer Termin..."), this);
    neu->setObjectName(QStringLiteral("neuerTermin"));
    auto* fristen = new QPushButton(QStringLiteral("Fristen..."), this);
    fristen->setObjectName(QStringLiteral("fristen"));
    auto* loeschen = new QPushButton(QStringLiteral("Löschen"), this);
    loeschen->setObjectName(QStringLiteral("loeschen"));
    auto* schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    schliessen->setObjectName(QStringLiteral("schliessen"));
    buttons->addWidget(neu);
    buttons->addWidget(fristen);
    buttons->addWidget(loeschen);
    buttons->addStretch();
    buttons->addWidget(schliessen);
    layout->addLayout(buttons);
    // These two buttons only pass the click on as the dialog's own signals; whoever opened the
    // dialog has to connect them and show the editors.
    connect(neu, &QPushButton::clicked, this, &kxCalendarDialog::openIndiTermin);
    connect(fristen, &QPushButton::clicked, this, &kxCalendarDialog::openVorgTermin);
    connect(loeschen, &QPushButton::clicked, this, &kxCalendarDialog::removeSelected);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::close);
    // The helper outlives the dialog; Qt drops this connection when the dialog is destroyed.
    connect(kxCalendarHelper::getInstance(), &kxCalendarHelper::termineChanged, this, &kxCalendarDialog::refresh);
    refresh();
}

void kxCalendarDialog::setAppointmentOwner(int owner)
{
    m_owner = owner == 2 ? 2 : 1;
    refresh();
}

void kxCalendarDialog::setPersonName(const QString& name)
{
    m_person->setText(name.isEmpty() ? QStringLiteral("Termine") : QStringLiteral("Termine von ") + name);
}

// Rows follow the list's order with the other person's appointments skipped. removeSelected counts
// the same way, so the two filters must stay alike.
void kxCalendarDialog::refresh()
{
    m_list->clear();
    for (const kxTermin& t : kxCalendarHelper::getInstance()->getTerminList())
        if (t.person == m_owner)
            m_list->addItem(lineOf(t));
}

void kxCalendarDialog::removeSelected()
{
    // The row is -1 when nothing is selected, which matches no entry and removes nothing. With
    // persons 1, 2, 1 in the list and owner 1, row 1 means the third entry.
    const int row = m_list->currentRow();
    int i = 0;
    // The loop runs over a copy returned by getTerminList, so t stays valid while removeTermin
    // changes the helper's list and the rows are refilled.
    for (const kxTermin& t : kxCalendarHelper::getInstance()->getTerminList()) {
        if (t.person != m_owner)
            continue;
        if (i++ == row) {
            kxCalendarHelper::getInstance()->removeTermin(t);
            return;
        }
    }
}

Terminkalender2::Terminkalender2(QWidget* parent, int owner) : QDialog(parent), m_owner(owner == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("Terminkalender2"));
    setWindowTitle(QStringLiteral("Neuer Termin"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Datum"), this));
    m_datum = new QDateEdit(QDate::currentDate(), this);
    m_datum->setObjectName(QStringLiteral("datum"));
    m_datum->setCalendarPopup(true);
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    layout->addWidget(m_datum);
    layout->addWidget(new QLabel(QStringLiteral("Termin"), this));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    layout->addWidget(m_text);
    auto* box = new QDialogButtonBox(this);
    auto* save = box->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("speichern"));
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &Terminkalender2::save);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void Terminkalender2::save()
{
    const QString text = m_text->text().trimmed();
    // A text of blanks only counts as empty; the dialog then stays open with the cursor in the
    // text field.
    if (text.isEmpty()) {
        m_text->setFocus();
        return;
    }
    kxCalendarHelper::getInstance()->addTermin(kxTermin{m_datum->date(), text, m_owner});
    // Sent once the helper already holds the appointment, so a receiver can fetch the finished
    // list from it. It is also sent when addTermin ignored a duplicate.
    emit reloadTermine();
    accept();
}

// For tax year 2022 this gives 31.07.2023 and, 2024 being a leap year, 29.02.2024. Stored
// deadlines are recognised by exact date, text and person, so a changed wording here would show
// them unticked and leave save unable to remove them.
kxTerminList Terminkalender::vorgaben(int owner, int taxYear)
{
    return {
        {QDate(taxYear + 1, 7, 31), QStringLiteral("Abgabe der Steuererklärung %1").arg(taxYear), owner},
        {QDate(taxYear + 2, 2, 28).addDays(QDate::isLeapYear(taxYear + 2) ? 1 : 0),
         QStringLiteral("Abgabe der Steuererklärung %1 mit Steuerberater").arg(taxYear), owner},
    };
}

Terminkalender::Terminkalender(QWidget* parent, int owner) : QDialog(parent), m_owner(owner == 2 ? 2 : 1)
{
    setObjectName(QStringLiteral("Terminkalender"));
    setWindowTitle(QStringLiteral("Fristen"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Welche Fristen sollen im Kalender stehen?"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("fristen"));
    const kxTerminList current = kxCalendarHelper::getInstance()->getTerminList();
    for (const kxTermin& t : vorgaben(m_owner, GlobalInst::instance().getSteuerjahr_4(0))) {
        // Passing m_list as parent appends the item, so row i stands for entry i of vorgaben; save
        // depends on this.
        auto* item = new QListWidgetItem(lineOf(t), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(current.contains(t) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_list);
    auto* box = new QDialogButtonBox(this);
    auto* save = box->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("speichern"));
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &Terminkalender::save);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void Terminkalender::save()
{
    kxCalendarHelper* helper = kxCalendarHelper::getInstance();
    // The offered deadlines are computed again rather than kept, and matched to the ticks by row;
    // owner, tax year and order must therefore be those the constructor used.
    const kxTerminList offered = vorgaben(m_owner, GlobalInst::instance().getSteuerjahr_4(0));
    for (int i = 0; i < offered.size() && i < m_list->count(); ++i) {
        // Rows the user left alone cause no change and no signal: adding a present deadline and
        // removing an absent one both do nothing.
        if (m_list->item(i)->checkState() == Qt::Checked)
            helper->addTermin(offered.at(i));
        else
            helper->removeTermin(offered.at(i));
    }
    emit reloadTermine();
    accept();
}
