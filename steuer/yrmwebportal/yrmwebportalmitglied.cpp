/*
 * Fills a map of member keys to text from the open case or from an XML element, and turns that map
 * into a list label and request strings. The static tables steer both constructors: getDatenPfade
 * fixes which keys are read from a case or accepted from an element, and getVariablen names the
 * variable behind each of them. setValue goes by the wider label table instead. The output methods
 * read only m_werte, so they work the same whichever way the record was filled.
 */
#include "yrmwebportalmitglied.h"

#include "yrmwebportal.h"
#include "yrmwebportalcase.h"

#include <platform/core/datenbase.h>
#include <platform/system/testflags.h>

#include <QDomElement>
#include <QDomNode>
#include <QRegularExpression>

namespace YrmKey {
// These texts double as XML tag names: the element constructor looks each tag up in a table keyed
// by them, so changing a text changes which elements are accepted. The extern declaration in the
// header gives the constants external linkage despite const.
const QString MGNr = QStringLiteral("MGNr");
const QString RNr = QStringLiteral("RNr");
const QString Anrede = QStringLiteral("Anrede");
const QString Titel = QStringLiteral("Titel");
const QString NName = QStringLiteral("NName");
const QString VName = QStringLiteral("VName");
const QString Geb = QStringLiteral("Geb");
const QString Str = QStringLiteral("Str");
const QString PLZ = QStringLiteral("PLZ");
const QString Ort = QStringLiteral("Ort");
const QString Land = QStringLiteral("Land");
const QString Tel = QStringLiteral("Tel");
const QString EMail = QStringLiteral("EMail");
const QString BInh = QStringLiteral("BInh");
const QString BKto = QStringLiteral("BKto");
const QString BInst = QStringLiteral("BInst");
const QString BBLZ = QStringLiteral("BBLZ");
const QString BIBAN = QStringLiteral("BIBAN");
const QString BBIC = QStringLiteral("BBIC");
const QString StID = QStringLiteral("StID");
const QString StNr = QStringLiteral("StNr");
const QString FAmt = QStringLiteral("FAmt");
const QString AnredeP = QStringLiteral("AnredeP");
const QString TitelP = QStringLiteral("TitelP");
const QString NNameP = QStringLiteral("NNameP");
const QString VNameP = QStringLiteral("VNameP");
const QString GebP = QStringLiteral("GebP");
const QString StIDP = QStringLiteral("StIDP");
const QString StNrP = QStringLiteral("StNrP");
const QString BMG = QStringLiteral("BMG");
const QString VV = QStringLiteral("VV");
} // namespace YrmKey

using namespace YrmKey;
using YrmCase::PfadBank;
using YrmCase::PfadPartner;
using YrmCase::PfadPerson;
using YrmCase::PfadStNr;

// ---------------------------------------------------------------- tables

QMap<QString, QString> KLT_YrmWebPortalMitglied::getBezeichnungen()
{
    // BKto, BBLZ, BMG and VV have a label here but no entry in getDatenPfade. They can therefore
    // enter a record through setValue, while neither constructor fills them.
    return {
        {MGNr, QStringLiteral("MG-Nr.")},
        {RNr, QStringLiteral("Referenz-Nr.")},
        {Anrede, QStringLiteral("Anrede des Mitgliedes")},
        {Titel, QStringLiteral("Titel des Mitgliedes")},
        {NName, QStringLiteral("Name des Mitgliedes")},
        {VName, QStringLiteral("Vorname des Mitgliedes")},
        {Geb, QStringLiteral("Geburtsdatum des Mitgliedes")},
        {Str, QStringLiteral("Straße")},
        {PLZ, QStringLiteral("Postleitzahl")},
        {Ort, QStringLiteral("Wohnort")},
        {Land, QStringLiteral("Land")},
        {Tel, QStringLiteral("Telefon privat")},
        {EMail, QStringLiteral("E-Mail")},
        {StID, QStringLiteral("SteuerID")},
        {BInh, QStringLiteral("Inhaber der Bankverbindung")},
        {BKto, QStringLiteral("Kontonummer")},
        {BInst, QStringLiteral("Bank")},
        {BBLZ, QStringLiteral("BLZ")},
        {BIBAN, QStringLiteral("IBAN")},
        {BBIC, QStringLiteral("BIC")},
        {StNr, QStringLiteral("Steuernummer")},
        {FAmt, QStringLiteral("Finanzamt")},
        {AnredeP, QStringLiteral("Anrede des Partners")},
        {TitelP, QStringLiteral("Titel des Partners")},
        {NNameP, QStringLiteral("Name des Partners")},
        {VNameP, QStringLiteral("Vorname des Partners")},
        {GebP, QStringLiteral("Geburtsdatum des Partners")},
        {StIDP, QStringLiteral("SteuerID des Partners")},
        {StNrP, QStringLiteral("Steuernummer des Partners")},
        {BMG, QStringLiteral("BMG")},
        {VV, QStringLiteral("Vermietung/Verpachtung")},
    };
}

QMap<QString, QString> KLT_YrmWebPortalMitglied::getDatenPfade()
{
    QMap<QString, QString> p;
    for (const QString& k : {MGNr, RNr, Anrede, Titel, NName, VName, Geb, Str, PLZ, Ort, Land, Tel, EMail, StID})
        p.insert(k, PfadPerson);
    for (const QString& k : {BInh, BInst, BIBAN, BBIC})
        p.insert(k, PfadBank);
    // StNrP belongs to this path and not to the partner's, because its variable, StNrFrau, is read
    // from the same record as the member's own tax number.
    for (const QString& k : {StNr, FAmt, StNrP})
        p.insert(k, PfadStNr);
    for (const QString& k : {AnredeP, TitelP, NNameP, VNameP, GebP, StIDP})
        p.insert(k, PfadPartner);
    return p;
}

QMap<QString, QString> KLT_YrmWebPortalMitglied::getVariablen(DatenBase* fall, bool ausland)
{
    // "StNr" and "FAmt" follow the taxpayer's own tax number when there is
    // one, else the couple's.
    bool mann = false;
    // Without a case or a tax number record mann stays false, which selects the ".Beide"
    // variables.
    if (DatenBase* stnr = fall ? fall->GetDB(PfadStNr) : nullptr)
        mann = !YrmCase::text(stnr, YrmCase::StNrMann).isEmpty();
    // The keys must stay the same as in getDatenPfade, since the case constructor looks up a
    // variable for each key found there. A foreign residence swaps street, postcode and town for
    // the "Ausland" variables; the country comes from LandIso either way.
    return {
        {MGNr, QStringLiteral("aa1_YRMWebPortalMandantennummer")},
        {RNr, QStringLiteral("aa1_YRMWebPortalReferenzID")},
        {Anrede, QStringLiteral("aa1_Anrede")},
        {Titel, QStringLiteral("aa1_Titel")},
        {NName, QStringLiteral("aa1_Name")},
        {VName, QStringLiteral("aa1_Vorname")},
        {Geb, QStringLiteral("aa1_Geburtsdatum")},
        {Str, ausland ? QStringLiteral("aa1_AuslandStrasse") : YrmCase::StrasseZusammengesetzt},
        {PLZ, ausland ? QStringLiteral("aa1_AuslandPostleitzahl") : YrmCase::Postleitzahl},
        {Ort, ausland ? QStringLiteral("aa1_AuslandWohnort") : YrmCase::Wohnort},
        {Land, YrmCase::LandIso},
        {Tel, QStringLiteral("aa1_Telefon")},
        {EMail, QStringLiteral("aa1_eMail")},
        {StID, QStringLiteral("aa1_IdentifikationsnummerString")},
        {BInh, QStringLiteral("ad20_anderePerson")},
        {BInst, QStringLiteral("ad20_KreditInstitut")},
        {BIBAN, YrmCase::IbanEingabe},
        {BBIC, QStringLiteral("ad20_BIC")},
        {StNr, mann ? YrmCase::StNrMann : QStringLiteral("ad31_Steuernummer.Beide")},
        {FAmt, mann ? QStringLiteral("ad31_Finanzamt.Mann") : QStringLiteral("ad31_Finanzamt.Beide")},
        {AnredeP, QStringLiteral("aa6_Anrede")},
        {TitelP, QStringLiteral("aa6_Titel")},
        {NNameP, QStringLiteral("aa6_abweichenderFName")},
        {VNameP, QStringLiteral("aa6_Vorname")},
        {GebP, QStringLiteral("aa6_Geburtsdatum")},
        {StIDP, QStringLiteral("aa6_IdentifikationsnummerString")},
        {StNrP, YrmCase::StNrFrau},
    };
}

QStringList KLT_YrmWebPortalMitglied::exportierbareKeys()
{
    // QMap::keys() is already sorted, but appending two keys breaks that order, so the list is
    // sorted again: BMG moves up behind BInst, while VV stays last. BKto and BBLZ are in neither
    // source, so an export leaves them out even when the record holds them.
    QStringList keys = getDatenPfade().keys();
    keys << BMG << VV;
    std::sort(keys.begin(), keys.end());
    return keys;
}

// ---------------------------------------------------------------- records

KLT_YrmWebPortalMitglied::KLT_YrmWebPortalMitglied(DatenBase* fall)
{
    if (!fall)
        return;
    DatenBase* person = fall->GetDB(PfadPerson);
    // Without a person record the residence counts as domestic, so the domestic address variables
    // are used.
    const bool ausland = person && YrmCase::flag(person, YrmCase::WohnsitzAusland);
    const QMap<QString, QString> pfade = getDatenPfade();
    const QMap<QString, QString> variablen = getVariablen(fall, ausland);
    for (auto it = pfade.cbegin(); it != pfade.cend(); ++it) {
        const Variable* v = fall->getVar(variablen.value(it.key()), it.value(), false);
        // A key without a variable is left out of the map altogether, and so is an empty value
        // that has no fallback below. A record built from a case thus holds no empty entries for
        // such keys, unlike one built from an element.
        if (!v)
            continue;
        const QString text = v->value().toQString();
        if (!text.isEmpty()) {
            // Only the country is translated, and only this one code: "RS_KM" is stored as "XK",
            // while any other text is kept as it is.
            m_werte.insert(it.key(), it.key() == Land && text == QLatin1String("RS_KM") ? QStringLiteral("XK") : text);
        } else if (it.key() == Land && !ausland) {
            // An empty country means Germany only for a domestic residence. With a foreign one the
            // key stays out, so that no wrong country is recorded.
            m_werte.insert(Land, QStringLiteral("DE"));
        } else if (it.key() == BInh && person) {
            // An empty account holder falls back to the person's own name.
            m_werte.insert(BInh, YrmCase::personName(person));
        }
    }
}

KLT_YrmWebPortalMitglied::KLT_YrmWebPortalMitglied(const QDomNode& node)
{
    if (!node.isElement())
        return;
    // Static, so the pattern is compiled once. It checks the shape of two, two and four digits,
    // not whether the day exists in the calendar.
    static const QRegularExpression datum(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d\\d\\d$"));
    const QMap<QString, QString> angenommen = getDatenPfade();
    // Only direct children are read. If a tag occurs twice, the later one overwrites the earlier.
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!c.isElement())
            continue;
        const QString key = c.toElement().tagName();
        if (!angenommen.contains(key))
            continue;
        QString value = c.toElement().text().trimmed();
        // Any other salutation is blanked, but the key is still stored below, so contains()
        // reports it as delivered.
        if ((key == Anrede || key == AnredeP) && value != QLatin1String("Herr") && value != QLatin1String("Frau"))
            value.clear();
        if (key == Geb || key == GebP) {
            // The suffix is nine characters long including its leading space: "05.03.1980
            // 00:00:00" becomes "05.03.1980". This has to happen before the match, which would
            // otherwise reject the value. A different time of day is not cut off, so such a value
            // is blanked.
            if (value.endsWith(QLatin1String(" 00:00:00")))
                value.chop(9);
            if (!datum.match(value).hasMatch())
                value.clear();
        }
        m_werte.insert(key, value);
    }
}

bool KLT_YrmWebPortalMitglied::setValue(const QString& key, const QString& value)
{
    // Only the key is checked. The value is stored as given, without the trimming, salutation and
    // date rules that the element constructor applies.
    if (!getBezeichnungen().contains(key))
        return false;
    m_werte.insert(key, value);
    return true;
}

QString KLT_YrmWebPortalMitglied::getAnzeigeText(bool compact) const
{
    // Emptiness is about keys, not values: a record whose entries are all blank still gets a text,
    // starting with "<leer>".
    if (isEmpty())
        return QString();
    QString nummer = getValue(MGNr);
    if (nummer.isEmpty())
        nummer = QStringLiteral("<leer>");
    QString name = getValue(NName);
    // The separator goes in only between two non-empty parts, so a lone surname or first name
    // appears without a comma or space.
    if (!name.isEmpty() && !getValue(VName).isEmpty())
        name += compact ? QStringLiteral(" ") : QStringLiteral(", ");
    name += getValue(VName);
    return nummer + (compact ? QStringLiteral(" ") : QStringLiteral(" - ")) + name;
}

QString KLT_YrmWebPortalMitglied::mgListeRequest() const
{
    // getValue returns an empty string for a key that is not held, so a record without number or
    // reference passes empty arguments.
    return KLT_YrmWebPortal::mgListeRequest(getValue(MGNr), getValue(RNr));
}

QString KLT_YrmWebPortalMitglied::exportRequest(QString* fehlt) const
{
    // An empty result alone does not say what is missing, so no request is built for a caller that
    // gives no place for the message.
    if (!fehlt)
        return QString();
    fehlt->clear();
    const QMap<QString, QString> labels = getBezeichnungen();
    // The message lists missing fields in this order. A key that is held but blank counts as
    // missing.
    for (const QString& key : {Anrede, NName, VName, Geb, Str, PLZ, Ort, Tel}) {
        if (!getValue(key).isEmpty())
            continue;
        // *fehlt collects the labels itself, so its being empty marks the first entry. With Geb
        // and Ort missing it holds "Geburtsdatum des Mitgliedes", a line break and "Wohnort"; the
        // heading can go in front only after the loop, or this test would fail.
        if (!fehlt->isEmpty())
            fehlt->append(QLatin1Char('\n'));
        fehlt->append(labels.value(key));
    }
    if (!fehlt->isEmpty()) {
        *fehlt = QStringLiteral("Folgende Angaben fehlen noch:\n\n") + *fehlt;
        return QString();
    }
    QList<QPair<QString, QString>> felder;
    for (const QString& key : exportierbareKeys()) {
        // A field that is held but blank is still sent. The member number is the exception and is
        // dropped when blank.
        if (!contains(key) || (key == MGNr && getValue(key).isEmpty()))
            continue;
        felder.append({key, getValue(key)});
    }
    return KLT_YrmWebPortal::requestFrame(felder);
}
