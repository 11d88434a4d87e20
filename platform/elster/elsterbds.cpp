/*
 * Reads amounts, dates and explanations out of an assessment and keeps each person's assessments
 * as JSON in indexed variables of a database record. append stores an entry behind the highest
 * index, decides whether it becomes the current one and then calls the installed hook. Reading
 * goes the other way: getBescheid parses the stored JSON anew at each call, and the list and the
 * duplicate search build on it. Without a record the list reads as empty and append answers false.
 */
#include "elsterbds.h"

#include "elsterbdshook.h"

#include <platform/core/datenbase.h>

ElsterBDS::ElsterBDS(const ElsterAPI::Steuerbescheid& bescheid, const ElsterAPI::SteuerbescheidInfo&,
                     const ElsterAPI::MetaData&, const QString& error)
    : m_bescheid(bescheid), m_error(error)
{
}

QString ElsterBDSListe_::path(int personIndex)
{
    return QStringLiteral("Losst_[M]\\ElsterBDSListe_[%1]").arg(personIndex);
}

QString ElsterBDSListe_::pathVorjahr(int personIndex)
{
    return QStringLiteral("Losst_[M]\\ElsterBDSListeVorjahr_[%1]").arg(personIndex);
}

// The sign is turned round: a stored "12345" is answered as -12345 and "-12345" as 12345. A
// missing or unreadable value gives 0 too, so only ok tells it from a real zero.
qint64 ElsterBDS::getFestsetzungsbetrag(bool* ok) const
{
    const QString wert = getWert(QStringLiteral("ZahlungErstattungAbschlusszahlung")).trimmed();
    bool parsed = false;
    const qint64 cents = wert.toLongLong(&parsed);
    if (ok)
        *ok = parsed;
    return parsed ? -cents : 0;
}

// The fixed names are tested first and hide records with the same key. An invalid QVariant means
// that there is no value.
QVariant ElsterBDS::getRecordValue(const QString& schluessel) const
{
    const ElsterAPI::SteuerbescheidData& d = getData();
    if (schluessel == QLatin1String("Steuernummer"))
        return d.steuernummer.isEmpty() ? QVariant() : QVariant(d.steuernummer);
    if (schluessel == QLatin1String("Finanzamt"))
        return d.finanzamt.isEmpty() ? QVariant() : QVariant(d.finanzamt);
    if (schluessel == QLatin1String("Ticket"))
        return d.ticket.isEmpty() ? QVariant() : QVariant(d.ticket);
    if (schluessel == QLatin1String("Jahr"))
        return d.jahr > 0 ? QVariant(d.jahr) : QVariant();
    if (schluessel == QLatin1String("Bescheiddatum"))
        return d.bescheiddatum.isValid() ? QVariant(d.bescheiddatum) : QVariant();
    // Zero is a possible amount, so the whole assessment being empty decides here, not the amount.
    if (schluessel == QLatin1String("Festgesetzt"))
        return isEmpty() ? QVariant() : QVariant(double(d.festgesetzt) / 100.0);
    for (const auto& w : d.werte) {
        if (w.first != schluessel)
            continue;
        // The number is tried before the date: "1999" becomes 19.99 and "2024-03-05" a date. The
        // length test keeps a longer text that merely begins with a date as text, which is
        // answered untrimmed.
        const QString text = w.second.trimmed();
        bool ok = false;
        const qint64 cents = text.toLongLong(&ok);
        if (ok)
            return QVariant(double(cents) / 100.0);
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid() && text.size() == 10)
            return QVariant(date);
        return QVariant(w.second);
    }
    return QVariant();
}

QStringList ElsterBDS::getErlaeuterungen() const
{
    QStringList out;
    for (const auto& w : getData().werte)
        if (w.first.startsWith(QLatin1String("Erlaeuterung")) && !w.second.isEmpty())
            out << w.second;
    return out;
}

namespace {
// A static inside the function is created at its first use, so the hook can be set even while
// other static objects are still being built.
ElsterBescheidStoredHook& appendedHook()
{
    static ElsterBescheidStoredHook hook;
    return hook;
}
} // namespace

// There is one hook for the whole program. A new one replaces the last, and an empty one turns the
// call in append off.
void kx_setElsterBescheidStoredHook(ElsterBescheidStoredHook hook)
{
    appendedHook() = std::move(hook);
}

ElsterBDSListe_::ElsterBDSListe_(ProjektIndex caseIndex, int personIndex, bool create)
{
    if (Steuer* steuer = GetSteuerPtr(caseIndex))
        *this = ElsterBDSListe_(*steuer, personIndex, create);
}

ElsterBDSListe_::ElsterBDSListe_(DatenBase& root, int personIndex, bool create)
{
    DatenBase* steuer = &root;
    if (personIndex < 0 || personIndex > 1)
        return;
    m_record = steuer->GetDB(path(personIndex), create, true, false);
    // The owner is numbered from 1, the index from 0, so index 1 is stored as 2. A value already
    // there is kept.
    if (m_record && create && !m_record->getVar(QStringLiteral("Besitzer")))
        m_record->getVar(QStringLiteral("Besitzer"), QString(), true)->setValue(DatenTyp(personIndex + 1));
}

// Answers the highest index plus one, not the number of entries: indexes 0 and 3 give 4, and the
// gaps read as empty assessments. append can therefore use the result as a free index.
int ElsterBDSListe_::count() const
{
    if (!m_record)
        return 0;
    int n = 0;
    for (const Variable* v : m_record->variables())
        if (v->getName() == QLatin1String("BDS"))
            n = qMax(n, v->getIndex() + 1);
    return n;
}

QList<ElsterBDS> ElsterBDSListe_::GetListe() const
{
    QList<ElsterBDS> out;
    for (int i = 0; i < count(); ++i)
        out << getBescheid(i);
    return out;
}

// A missing variable means entry 0. A number outside the list gives -1, which append relies on to
// mark that no entry is current.
int ElsterBDSListe_::GetAktuellerBescheidNr() const
{
    if (!m_record || count() == 0)
        return -1;
    const Variable* v = m_record->getVar(QStringLiteral("AktuellerBescheid"));
    const int nr = v ? v->toInt() : 0;
    return nr >= 0 && nr < count() ? nr : -1;
}

void ElsterBDSListe_::SetAktuellerBescheidNr(int nr)
{
    if (m_record)
        m_record->getVar(QStringLiteral("AktuellerBescheid"), QString(), true)->setValue(DatenTyp(nr));
}

ElsterBDS ElsterBDSListe_::getBescheid(int nr) const
{
    if (!m_record || nr < 0)
        return ElsterBDS();
    for (const Variable* v : m_record->variables()) {
        if (v->getName() == QLatin1String("BDS") && v->getIndex() == nr) {
            QJsonParseError e;
            const ElsterAPI::Steuerbescheid b = ElsterAPI::Steuerbescheid::fromJson(v->toQString().toUtf8(), &e);
            // A parse error takes precedence over the stored error, so an unreadable entry shows
            // up as faulty.
            return ElsterBDS(b, {}, {}, e.error == QJsonParseError::NoError ? b.getError() : e.errorString());
        }
    }
    return ElsterBDS();
}

bool ElsterBDSListe_::append(const ElsterBDS& bds)
{
    if (!m_record)
        return false;
    const int nr = count();
    // Must be asked before the entry is added: with the first entry in place and no number stored,
    // the answer would already be 0.
    const bool hadCurrent = GetAktuellerBescheidNr() >= 0;
    // An error known only to bds is moved into the assessment, since toJson writes that one and
    // the error would otherwise be lost.
    const ElsterAPI::Steuerbescheid stored =
        bds.getSteuerbescheid().getError().isEmpty() && bds.isFehlerhaft()
            ? ElsterAPI::Steuerbescheid(bds.getData(), bds.getError())
            : bds.getSteuerbescheid();
    m_record->addVar(QStringLiteral("BDS"), DatenTyp(), nr)->setValue(DatenTyp(QString::fromUtf8(stored.toJson())));
    // The check compares the latest assessment: a clean entry dated no
    // earlier than the current one takes its place (a later assessment of
    // the same day too, as a changed return's is); the older ones stay.
    // A copy of the current one leaves it as it is.
    const ElsterBDS current = hadCurrent ? GetAktuellerBescheid() : ElsterBDS();
    const QDate datum = current.getBescheiddatum();
    const bool neuer = !hadCurrent
                       || (!bds.isEmpty() && !(bds.getData() == current.getData())
                           && (!datum.isValid() || bds.getBescheiddatum() >= datum));
    if (!bds.isFehlerhaft() && neuer)
        SetAktuellerBescheidNr(nr);
    else if (!hadCurrent)
        SetAktuellerBescheidNr(-1);
    m_record->SetSichernNoetig();
    // The hook comes last, so it finds the new entry and the current number already stored.
    if (appendedHook())
        if (DatenBase* root = m_record->GetRootPtr())
            appendedHook()(*root, m_record->key().index == 1 ? 1 : 0);
    return true;
}

// Compares the data without the error, so the same assessment with another error text counts as
// present.
bool ElsterBDSListe_::contains(const ElsterAPI::Steuerbescheid& bescheid) const
{
    for (const ElsterBDS& b : GetListe())
        if (b.getData() == bescheid.getData())
            return true;
    return false;
}
