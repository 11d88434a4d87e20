/*
 * Fetches the tax office's certificates for one person and year and carries them into a case.
 * abrufen() signs a request, puts it in the spool, waits for the answer and decrypts it into
 * kltVaStDaten, without touching the case. Prt_ keeps such data sets as numbered records of the
 * case. Its uebernehmen() writes the values of a wage-tax certificate into the matching employer's
 * record, then stores the certificate together with the hints for the user. Amounts are whole
 * cents in memory and text with two decimals in the JSON.
 */
#include "belegabruf.h"

#include "elsterspool.h"
#include "elstertaxcore.h"

#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/incomekindrecords.h>
#include <platform/core/jsonreader.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <QWidget>

namespace {

// isUebernehmbar() compares a data set's kind with exactly this text; a certificate of another
// kind is stored with a hint, and its values are not copied.
const QString LohnsteuerArt = QStringLiteral("Lohnsteuerbescheinigung");

// The fields of a wage-tax certificate the employer's record takes; any
// other field of the data set stays in the certificate only.
const QStringList& lohnsteuerFelder()
{
    static const QStringList felder = {QStringLiteral("Bruttoarbeitslohn"),     QStringLiteral("Lohnsteuer"),
                                       QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("Kirchensteuer"),
                                       QStringLiteral("RentenversicherungAN"),  QStringLiteral("RentenversicherungAG"),
                                       QStringLiteral("KrankenversicherungAN"), QStringLiteral("PflegeversicherungAN")};
    return felder;
}

// "12345.67" to cents; false for anything else.
bool centsFromText(const QString& text, qint64& cents)
{
    // At most twelve digits before the point keep the cents well within a qint64. After the point
    // there are two digits or no point at all: "12" gives 1200, while "12.5" is refused.
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d{1,12})(?:\\.(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    cents = m.captured(2).toLongLong() * 100 + (m.captured(3).isEmpty() ? 0 : m.captured(3).toLongLong());
    // The sign is applied last, because a whole part of -0 would lose it: "-0.50" is first 0 * 100
    // + 50 and then becomes -50.
    if (!m.captured(1).isEmpty())
        cents = -cents;
    return true;
}

// Writes the form centsFromText() reads. The sign is set apart from the digits, since -5 / 100 is
// 0 and would drop it: -5 gives "-0.05" and 123450 gives "1234.50".
QString textFromCents(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Only the spouse gets "F"; both persons or no person share "M" with the taxpayer.
QString personTag(BesitzerType besitzer)
{
    return besitzer == BESITZER_EHEGATTE ? QStringLiteral("F") : QStringLiteral("M");
}

} // namespace

// ---- data set

qint64 kltVaStDaten::wert(const QString& feld, bool* found) const
{
    // The first entry of that name wins. A missing field gives 0 just as a real zero does, so a
    // caller that must tell them apart passes found.
    for (const auto& w : werte)
        if (w.first == feld) {
            if (found)
                *found = true;
            return w.second;
        }
    if (found)
        *found = false;
    return 0;
}

// This is both the stored form and the input of hash(), so a change here also changes the hashes
// compared with marks already set in employers' records. The taken-over flag and the hints are
// left out; writeBeleg() stores them in variables of their own.
QJsonObject kltVaStDaten::toJsonObject() const
{
    QJsonArray w;
    for (const auto& p : werte)
        w.append(QJsonObject{{QStringLiteral("feld"), p.first}, {QStringLiteral("betrag"), textFromCents(p.second)}});
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("art"), art},
                       {QStringLiteral("datenuebermittler"), datenuebermittler},
                       {QStringLiteral("uebermittelt"), uebermittelt.toString(Qt::ISODate)},
                       {QStringLiteral("jahr"), jahr},
                       {QStringLiteral("besitzer"), int(besitzer)},
                       {QStringLiteral("werte"), w}};
}

// Reads what it can and tells through ok whether the set was whole: id and kind must be non-empty
// texts, the year a number, and each value needs a name and a well-formed amount. A bad value is
// skipped and also turns ok false, so the callers here discard the set instead of using it with a
// gap. An unreadable date or sender does not affect ok.
kltVaStDaten kltVaStDaten::fromJsonObject(const QJsonObject& o, bool* ok)
{
    kltVaStDaten d;
    bool good = o.value(QStringLiteral("id")).isString() && o.value(QStringLiteral("art")).isString()
                && o.value(QStringLiteral("jahr")).isDouble();
    d.id = o.value(QStringLiteral("id")).toString();
    d.art = o.value(QStringLiteral("art")).toString();
    d.datenuebermittler = o.value(QStringLiteral("datenuebermittler")).toString();
    d.uebermittelt = QDate::fromString(o.value(QStringLiteral("uebermittelt")).toString(), Qt::ISODate);
    d.jahr = o.value(QStringLiteral("jahr")).toInt();
    // Only the number 2 is read as the spouse; a missing or different one falls to the taxpayer.
    d.besitzer = o.value(QStringLiteral("besitzer")).toInt(1) == 2 ? BESITZER_EHEGATTE : BESITZER_STPFL;
    for (const QJsonValue& v : o.value(QStringLiteral("werte")).toArray()) {
        const QJsonObject w = v.toObject();
        qint64 cents = 0;
        const QString feld = w.value(QStringLiteral("feld")).toString();
        if (feld.isEmpty() || !centsFromText(w.value(QStringLiteral("betrag")).toString(), cents)) {
            good = false;
            continue;
        }
        d.werte.append({feld, cents});
    }
    if (d.id.isEmpty() || d.art.isEmpty())
        good = false;
    if (ok)
        *ok = good;
    return d;
}

// The mark uebernehmen() leaves in the employer's record. It depends on the values and their order
// but not on the flag or the hints, so it is the same before and after the certificate is taken
// over.
QString kltVaStDaten::hash() const
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256)
            .toHex());
}

bool kltVaStDaten::isUebernehmbar() const
{
    return art == LohnsteuerArt;
}

// ---- the case's certificates

const QString Prt_::Path = QStringLiteral("Prt_[M]");

Prt_::Prt_(ProjektIndex caseIndex) : m_case(caseIndex) {}

QList<kltVaStDaten> Prt_::getVaStDaten() const
{
    return readList(QStringLiteral("VaStBeleg"));
}

QList<kltVaStDaten> Prt_::getVaStDatenVorjahr() const
{
    return readList(QStringLiteral("VaStBelegVorjahr"));
}

// Records are numbered from 1 and reading ends at the first missing number, so one behind a gap
// would not be seen. Without a case or the parent record the list is empty.
QList<kltVaStDaten> Prt_::readList(const QString& kind) const
{
    QList<kltVaStDaten> list;
    Steuer* steuer = GetSteuerPtr(m_case);
    DatenBase* prt = steuer ? steuer->GetDB(Path) : nullptr;
    if (!prt)
        return list;
    for (int n = 1;; ++n) {
        const DatenBase* r = prt->GetDB(QStringLiteral("%1{%2}").arg(kind).arg(n));
        if (!r)
            break;
        auto text = [r](const char* name) {
            const Variable* v = r->getVar(QString::fromLatin1(name));
            return v ? v->toQString() : QString();
        };
        bool ok = false;
        kltVaStDaten d = kltVaStDaten::fromJsonObject(KLT::JsonReader::document(text("Datensatz")).object(), &ok);
        if (!ok) {
            // A certificate of a sample case or an older file: what it shows.
            d = kltVaStDaten();
            // Id, year and values keep their defaults here, so store() cannot match such an entry
            // by its id.
            d.art = text("Belegart");
            d.datenuebermittler = text("Datenuebermittler");
            const Variable* u = r->getVar(QStringLiteral("Uebermittelt"));
            d.uebermittelt = u ? u->toZDate().toQDate() : QDate();
        }
        // The flag and the hints come from their own variables in either case, as the JSON does
        // not hold them.
        const Variable* done = r->getVar(QStringLiteral("Uebernommen"));
        d.uebernommen = done && done->toBool();
        const QString hints = text("Hinweise");
        // Splitting an empty text would give one empty hint instead of none.
        d.hinweise = hints.isEmpty() ? QStringList() : hints.split(QLatin1Char('\n'));
        list << d;
    }
    return list;
}

namespace {

// The data set is stored whole as JSON, which readList() prefers, and in part as single variables,
// which it falls back on and where store() looks for the id. Both forms have to be written
// together to agree.
void writeBeleg(DatenBase* r, const kltVaStDaten& beleg)
{
    auto set = [r](const char* name, const DatenTyp& value) {
        r->getVar(QString::fromLatin1(name), QString(), true)->setValue(value);
    };
    set("BelegId", DatenTyp(beleg.id));
    set("Belegart", DatenTyp(beleg.art));
    set("Datenuebermittler", DatenTyp(beleg.datenuebermittler));
    set("Uebermittelt", DatenTyp(zDate(beleg.uebermittelt)));
    set("Uebernommen", DatenTyp(beleg.uebernommen));
    set("Datensatz", DatenTyp(QString::fromUtf8(QJsonDocument(beleg.toJsonObject()).toJson(QJsonDocument::Compact))));
    set("Hinweise", DatenTyp(beleg.hinweise.join(QLatin1Char('\n'))));
    r->SetSichernNoetig();
}

} // namespace

bool Prt_::setVastDataList(const QList<kltVaStDaten>& list)
{
    return writeList(QStringLiteral("VaStBeleg"), list);
}

bool Prt_::setVastDataVorjahrList(const QList<kltVaStDaten>& list)
{
    return writeList(QStringLiteral("VaStBelegVorjahr"), list);
}

// Replaces all records of the kind. The old ones are released first, because readList() counts on
// until a number is missing: after five records, a new list of two would otherwise still be
// followed by the old 3 to 5. The kind is compared as a whole name, so the current and the
// previous year's records leave each other alone.
bool Prt_::writeList(const QString& kind, const QList<kltVaStDaten>& list)
{
    Steuer* steuer = GetSteuerPtr(m_case);
    if (!steuer)
        return false;
    // With an empty list only an existing parent is wanted: if there is none, nothing has to be
    // cleared and the call succeeds. With entries to write, a missing parent is a failure.
    DatenBase* prt = steuer->GetDB(Path, !list.isEmpty(), true, true);
    if (!prt)
        return list.isEmpty();
    for (DatenBase* child : prt->GetChildlist())
        if (child->key().name == kind)
            DatenBase::release(child);
    for (int n = 1; n <= list.size(); ++n) {
        DatenBase* r = prt->GetDB(QStringLiteral("%1{%2}").arg(kind).arg(n), true, true, true);
        if (!r)
            return false;
        writeBeleg(r, list.at(n - 1));
    }
    prt->SetSichernNoetig();
    return true;
}

// Both persons or no person share index 0 with the taxpayer, so data saved for both is what is
// read for the taxpayer and the next save for either replaces it.
int Prt_::getBesitzerIndex(BesitzerType besitzer)
{
    return besitzer == BESITZER_EHEGATTE ? 1 : 0;
}

KLT::ABADaten Prt_::getABAVersandData(BesitzerType besitzer) const
{
    Steuer* steuer = GetSteuerPtr(m_case);
    const DatenBase* r =
        steuer ? steuer->GetDB(QStringLiteral("%1\\ABAVersand[%2]").arg(Path).arg(getBesitzerIndex(besitzer))) : nullptr;
    const Variable* json = r ? r->getVar(QStringLiteral("Daten")) : nullptr;
    if (!json)
        return KLT::ABADaten();
    bool ok = false;
    const KLT::ABADaten d =
        KLT::ABADaten::fromJsonObject(KLT::JsonReader::document(json->toQString()).object(), KLT::ABADaten(), &ok);
    // Data that cannot be read looks the same to the caller as data never stored: an empty record.
    return ok ? d : KLT::ABADaten();
}

bool Prt_::setABAVersandData(const KLT::ABADaten& data, BesitzerType besitzer)
{
    Steuer* steuer = GetSteuerPtr(m_case);
    if (!steuer)
        return false;
    const QString path = QStringLiteral("%1\\ABAVersand[%2]").arg(Path).arg(getBesitzerIndex(besitzer));
    // Empty data removes the stored record. The record is looked up without the flags used for
    // writing below, and finding none counts as success.
    if (data.isEmpty()) {
        DatenBase* r = steuer->GetDB(path);
        if (r)
            DatenBase::release(r);
        return true;
    }
    DatenBase* r = steuer->GetDB(path, true, true, true);
    if (!r)
        return false;
    r->getVar(QStringLiteral("Daten"), QString(), true)
        ->setValue(DatenTyp(QString::fromUtf8(QJsonDocument(data.toJsonObject(false)).toJson(QJsonDocument::Compact))));
    r->SetSichernNoetig();
    return true;
}

// Replaces the record with the same id, else takes the first free number: with records 1 to 3 and
// an unknown id the search ends at n = 4. A set without an id cannot be matched and is appended
// each time.
bool Prt_::store(const kltVaStDaten& beleg)
{
    Steuer* steuer = GetSteuerPtr(m_case);
    if (!steuer)
        return false;
    DatenBase* prt = steuer->GetDB(Path, true, true, true);
    if (!prt)
        return false;
    int n = 1;
    for (;; ++n) {
        const DatenBase* r = prt->GetDB(QStringLiteral("VaStBeleg{%1}").arg(n));
        if (!r)
            break;
        const Variable* id = r->getVar(QStringLiteral("BelegId"));
        if (!beleg.id.isEmpty() && id && id->toQString() == beleg.id)
            break;
    }
    DatenBase* r = prt->GetDB(QStringLiteral("VaStBeleg{%1}").arg(n), true, true, true);
    if (!r)
        return false;
    writeBeleg(r, beleg);
    return true;
}

// Takes the hints of certificates already taken over. The filter holds certificate ids; an empty
// filter lets all of them through.
QStringList Prt_::getVastDUEHintInfoList(const QStringList& filter) const
{
    QStringList hints;
    for (const kltVaStDaten& d : getVaStDaten())
        if (d.uebernommen && (filter.isEmpty() || filter.contains(d.id)))
            hints << d.hinweise;
    return hints;
}

// True means the certificate was stored, not that every value was accepted; what was refused or
// replaced is told in its hints. The caller's object changes as well: old hints are dropped at the
// start, and the flag is set before storing.
bool Prt_::uebernehmen(kltVaStDaten& beleg, QString* why)
{
    Steuer* steuer = GetSteuerPtr(m_case);
    if (!steuer) {
        if (why)
            *why = QStringLiteral("Es ist kein Fall geöffnet.");
        return false;
    }
    beleg.hinweise.clear();
    if (!beleg.isUebernehmbar()) {
        beleg.hinweise << QStringLiteral("%1 von %2: Diese Bescheinigung wird nicht automatisch übernommen. Bitte "
                                         "tragen Sie die Werte selbst ein.")
                              .arg(beleg.art, beleg.datenuebermittler);
        // Marked as taken over although no value was copied, since getVastDUEHintInfoList() passes
        // on hints of marked certificates only.
        beleg.uebernommen = true;
        return store(beleg);
    }
    // The employer's record: the one named like the sender, else the only
    // one without a name, else a new one.
    const QString parentPath = QStringLiteral("Ad_[%1]\\Sts0000_").arg(personTag(beleg.besitzer));
    DatenBase* parent = steuer->GetDB(parentPath, true, true, true);
    if (!parent) {
        if (why)
            *why = QStringLiteral("Die Angaben zum Arbeitslohn fehlen im Fall.");
        return false;
    }
    DatenBase* target = nullptr;
    QList<DatenBase*> unnamed;
    // Starting at -1 gives the first record made index 0; with indices 0 and 3 present, the new
    // one gets 4 and does not hit an existing record.
    int highest = -1;
    for (DatenBase* child : parent->GetChildlist()) {
        if (child->getClassName() != QLatin1String("Sts0003_"))
            continue;
        highest = qMax(highest, child->key().index);
        const Variable* name = child->getVar(QStringLiteral("Arbeitgeber"));
        const QString n = name ? name->toQString().trimmed() : QString();
        // Case and outer spaces do not matter for the name. The loop runs on after a match, as
        // highest needs all records, so of several with the same name the last is taken.
        if (!n.isEmpty() && n.compare(beleg.datenuebermittler.trimmed(), Qt::CaseInsensitive) == 0)
            target = child;
        else if (n.isEmpty())
            unnamed << child;
    }
    // With two or more unnamed records it is open which one is meant, so none is filled and a new
    // one is made.
    if (!target && unnamed.size() == 1)
        target = unnamed.first();
    if (!target)
        target = parent->GetDB(QStringLiteral("%1[%2]").arg(QStringLiteral("Sts0003_")).arg(highest + 1), true, true, true);
    if (!target) {
        if (why)
            *why = QStringLiteral("Die Angaben zum Arbeitslohn fehlen im Fall.");
        return false;
    }
    // The certificate now carries the tax office's pre-filled data.
    if (auto* certificate = dynamic_cast<Sts0003_*>(target))
        certificate->setAusVorausgefuellterErklaerung(true);
    target->getVar(QStringLiteral("Arbeitgeber"), QString(), true)->setValue(DatenTyp(beleg.datenuebermittler));
    // Each value is checked as if typed: its range, and a share of the wage
    // against the wage (taken first). What is refused stays out and is told.
    const kxRecordSchema* schema = kxFormSchemas::schemaFor(target->GetPath());
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& w : beleg.werte) {
            if (!lohnsteuerFelder().contains(w.first))
                continue;
            const kxFieldSchema* f = schema ? schema->field(w.first) : nullptr;
            // Each field passes in exactly one round: those without notAbove in round 0, those
            // with it in round 1, when the amounts they are measured against are already written.
            // A field without a schema goes in round 0 and is not checked.
            if ((f && !f->notAbove.isEmpty()) != (pass == 1))
                continue;
            const DatenTyp value(EuroType::fromCents(w.second));
            QString refused;
            if (f) {
                const kxFieldCheck::Result checked = kxFieldCheck::check(*f, value);
                refused = checked.ok ? kxFieldCheck::aboveBound(*schema, *f, value, target) : checked.error;
            }
            if (!refused.isEmpty()) {
                beleg.hinweise << QStringLiteral("%1, %2: %3 laut Bescheinigung wurde nicht übernommen. %4")
                                      .arg(beleg.datenuebermittler, f->label, moneyText(EuroType::fromCents(w.second)), refused);
                continue;
            }
            Variable* v = target->getVar(w.first, QString(), true);
            bool euro = false;
            const EuroType before = v->toEuro(&euro);
            // Only a real change is told: filling an empty field or writing the same amount again
            // gives no hint, while 100.00 replaced by 120.00 does.
            if (euro && v->isNotEmptyValue() && before.cents() != w.second)
                beleg.hinweise << QStringLiteral("%1, %2: %3 wurde durch %4 laut Bescheinigung ersetzt.")
                                      .arg(beleg.datenuebermittler, w.first, moneyText(EuroType::fromCents(before.cents())), moneyText(EuroType::fromCents(w.second)));
            v->setValue(value);
        }
    // The hash is added once, so taking the same certificate over again does not lengthen the
    // list.
    QStringList marks = target->getVaStBelegHashList();
    if (!marks.contains(beleg.hash()))
        marks << beleg.hash();
    target->setVaStBelegHashList(marks);
    target->SetSichernNoetig();
    beleg.uebernommen = true;
    return store(beleg);
}

// ---- the request

bool kltBelegabrufCore::fail(const QString& text)
{
    m_errors << ElsterErrorZeile(-1, text);
    return false;
}

// False means there was no usable answer, with the reason in m_errors. True can still come with
// errors, because damaged sets are skipped one by one, and with an empty list. Results and errors
// of an earlier call are cleared first.
bool kltBelegabrufCore::abrufen(BesitzerType besitzer, int jahr, kltElsterCertificate& certificate,
                                QList<kltVaStDaten>& belege)
{
    m_errors.clear();
    belege.clear();
    if (certificate.isEmpty())
        return fail(QStringLiteral("Für den Abruf der Bescheinigungen ist Ihr ELSTER-Zertifikat nötig."));
    const ElsterSpool spool = ElsterSpool::current();
    QString why;
    if (!spool.isReady(&why)) {
        // The request ends here before the certificate is used for signing, so the PIN in its
        // configuration is wiped on the way out.
        certificate.configuration().wipePin();
        return fail(why);
    }
    // This text is what gets signed; the signed form travels base64-coded as "nutzdaten" in the
    // envelope built below.
    const QByteArray anfrage = QJsonDocument(QJsonObject{{QStringLiteral("datenart"), ElsterAPI::DatenartBelegabruf},
                                                         {QStringLiteral("jahr"), jahr},
                                                         {QStringLiteral("besitzer"), int(besitzer)}})
                                   .toJson(QJsonDocument::Compact);
    QByteArray cms;
    QString signer;
    if (!certificate.sign(anfrage, cms, signer, why))
        return fail(why);
    // Each request has its own key pair: the public key goes out as "abrufschluessel", and the
    // private one stays in this function to open the answer. From here on, every way out has to
    // overwrite the private key.
    QByteArray publicKey, privateKey;
    if (!ElsterKrypto::makeKeyPair(publicKey, privateKey))
        return fail(QStringLiteral("Der Schlüssel für den Abruf konnte nicht erzeugt werden."));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QJsonObject uebermittlung{{QStringLiteral("format"), 1},
                                    {QStringLiteral("id"), id},
                                    {QStringLiteral("datenart"), ElsterAPI::DatenartBelegabruf},
                                    {QStringLiteral("jahr"), jahr},
                                    {QStringLiteral("besitzer"), int(besitzer)},
                                    {QStringLiteral("signiert"), true},
                                    {QStringLiteral("nutzdaten"), QString::fromLatin1(cms.toBase64())},
                                    {QStringLiteral("abrufschluessel"), QString::fromLatin1(publicKey)}};
    QJsonObject answer;
    // The wait starts only when put() has succeeded, so a failed put() returns at once with its
    // own reason.
    const bool answered = spool.put(id, QJsonDocument(uebermittlung).toJson(QJsonDocument::Compact), &why)
                          && spool.waitAnswer(id, kltElsterTaxCore::antwortZeit(), answer, &why);
    if (!answered) {
        privateKey.fill('\0');
        return fail(why);
    }
    if (!ElsterSpool::accepted(answer, m_errors, QStringLiteral("Das Finanzamt hat den Abruf abgelehnt."))) {
        privateKey.fill('\0');
        return false;
    }
    QByteArray plain;
    const bool opened = ElsterKrypto::decryptWith(
        privateKey, QByteArray::fromBase64(answer.value(QStringLiteral("belege")).toString().toLatin1()), plain);
    // Overwritten before the result is looked at, so that success and failure both come past this
    // line.
    privateKey.fill('\0');
    QJsonParseError e;
    const QJsonDocument doc = KLT::JsonReader::document(plain, &e);
    // The decrypted content must be an array even when there is nothing to fetch: "[]" succeeds
    // with an empty list, anything else but an array is an error.
    if (!opened || e.error != QJsonParseError::NoError || !doc.isArray())
        return fail(QStringLiteral("Die Antwort des Finanzamts ist beschädigt."));
    for (const QJsonValue& v : doc.array()) {
        bool ok = false;
        kltVaStDaten d = kltVaStDaten::fromJsonObject(v.toObject(), &ok);
        // Only what was asked for: the person and year of the request.
        if (!ok || d.jahr != jahr) {
            m_errors << ElsterErrorZeile(-2, QStringLiteral("Eine Bescheinigung des Finanzamts ist beschädigt und wurde übergangen."));
            continue;
        }
        // The person is set from the request, whatever the set itself names; a request for anyone
        // but the spouse files it under the taxpayer.
        d.besitzer = besitzer == BESITZER_EHEGATTE ? BESITZER_EHEGATTE : BESITZER_STPFL;
        belege << d;
    }
    // Only the number is logged; names and amounts stay out of the log.
    kx_logInfo(QStringLiteral("ELSTER: %1 Bescheinigung(en) abgerufen").arg(belege.size()));
    return true;
}

bool kltAstLoginData::isAstActive()
{
    // A path of blanks counts as not set. Whether anything exists at the path is not looked at
    // here.
    return !kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigPath"), QStringLiteral("Printer")).toQString().trimmed().isEmpty();
}
