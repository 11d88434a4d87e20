// Writing accepted portal values into the open case, with the follow-ups
// of the fields (client number, country name, town from the postcode,
// street parts, tax office, IBAN check and bank code, the partner's address
// and the marital status when partner data come into a case without one).
#include "yrmwebportalcase.h"
#include "yrmwebportalmitglied.h"

#include <platform/core/address.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/staatinfo.h>
#include <platform/core/zdate.h>
#include <platform/imports/bankverbindungen.h>

using namespace YrmKey;
using YrmCase::PfadBank;
using YrmCase::PfadPartner;
using YrmCase::PfadPerson;
using YrmCase::PfadStNr;

namespace {

// Given to the owning record after a field is written. It has nothing to do with the marital code
// 5 below.
constexpr int StatusBearbeitet = 5;

// Works on its own copy and removes plain blanks only, not tabs or other white space.
QString ohneLeerzeichen(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// Eleven digits become four groups of 2, 3, 3 and 3; anything else stays.
QString steuerIdForm(const QString& wert)
{
    // Blanks are removed before counting, so a number that is already grouped comes out the same:
    // "12345678901" and "12 345 678 901" both give "12 345 678 901".
    const QString rest = ohneLeerzeichen(wert);
    if (rest.size() != 11)
        return wert;
    return rest.left(2) + QLatin1Char(' ') + rest.mid(2, 3) + QLatin1Char(' ') + rest.mid(5, 3) + QLatin1Char(' ')
           + rest.mid(8, 3);
}

// The marital status of a case that gets a partner: a partner of the same
// salutation (without the same-sex-marriage flag) is a registered partner
// until same-sex marriage came into force on 1 October 2017.
void familienstandRegel(DatenBase* person, const QString& anredePartner)
{
    const bool gleich = anredePartner == YrmCase::text(person, YrmCase::Anrede)
                        && !YrmCase::flag(person, YrmCase::GleichgeschlechtlicheEhe);
    // Code 5 goes with "eingetragene Lebenspartnerschaft" and code 1 with "verheiratet"; number
    // and text are stored separately and must be changed together.
    int code = gleich ? 5 : 1;
    YrmCase::setValue(person, YrmCase::Familienstand, DatenTyp(code));
    YrmCase::setValue(person, YrmCase::FamilienstandText,
                      DatenTyp(gleich ? QStringLiteral("eingetragene Lebenspartnerschaft") : QStringLiteral("verheiratet")));
    const Variable* seitVar = person->getVar(YrmCase::VerheiratetSeit);
    zDate seit = seitVar ? seitVar->value().toZDate() : zDate();
    if (!seit.isValid()) {
        // Without a valid date the union is taken to have begun on the last day before the tax
        // year: 31 December 2015 for 2016, 31 December 2017 for 2018.
        seit = DateHelper::fromDMYtoDate(31, 12, GlobalInst::instance().getSteuerjahr_4(0) - 1, nullptr);
        YrmCase::setValue(person, YrmCase::VerheiratetSeit, DatenTyp(seit));
    }
    // Needs the date settled above. With the assumed date, tax year 2017 gives 31 December 2016
    // and stays at code 5, while 2018 gives 31 December 2017 and becomes a marriage with the
    // same-sex flag set.
    if (code == 5 && seit >= zDate(1, 10, 2017)) {
        code = 1;
        YrmCase::setValue(person, YrmCase::Familienstand, DatenTyp(code));
        YrmCase::setValue(person, YrmCase::FamilienstandText, DatenTyp(QStringLiteral("verheiratet")));
        YrmCase::setValue(person, YrmCase::GleichgeschlechtlicheEhe, DatenTyp(true));
    }
}

} // namespace

// Copies the accepted entries into the case field by field, in an order the follow-ups depend on.
// False means unusable arguments only; results of single fields are not passed on, and partner
// data held back are reported through the message while the result stays true.
bool KLT_YrmWebPortalMitglied::importInFall(DatenBase* fall, QMap<QString, DIFFDATA>* unterschiede, QString* meldung)
{
    if (!fall || !unterschiede || unterschiede->isEmpty() || !meldung)
        return false;
    // Only entries with status 2 go into this copy. importFeld ignores a key that is not in it, so
    // the fixed key lists below can name every field.
    QMap<QString, DIFFDATA> angenommen;
    for (auto it = unterschiede->cbegin(); it != unterschiede->cend(); ++it)
        if (it->status == 2)
            angenommen.insert(it.key(), *it);

    // The order matters: the postcode looks up a town that the portal's own town may then replace.
    // Names, salutation and address must be in place before the partner and bank fields, which
    // compare with them or copy them.
    for (const QString& key : {MGNr, Anrede, Titel, NName, VName, Geb, Tel, EMail, Str, PLZ, Ort, Land, StID})
        importFeld(fall, key, &angenommen);
    // Fetched only now, because the writes above may have created the taxpayer's record.
    DatenBase* person = fall->GetDB(PfadPerson);
    importFeld(fall, StNr, &angenommen);
    if (person) {
        for (const QString& key : {AnredeP, TitelP, NNameP, VNameP, GebP, StIDP, StNrP})
            importFeld(fall, key, &angenommen);
    } else {
        *meldung = QStringLiteral("Die Daten vom $EHEPARTNER_UNBESTIMMT können erst importiert werden, wenn die Daten "
                                  "$des_STEUERPFLICHTIGEN eingegeben oder importiert worden sind.");
    }
    // Follows the names, since the account holder is compared with the taxpayer's name as it
    // stands after the import.
    for (const QString& key : {BBIC, BIBAN, BInh})
        importFeld(fall, key, &angenommen);

    fall->SetSichernNoetig();
    // Runs once after all writes, and only if the taxpayer's record exists by then.
    if (DatenBase* aa = fall->GetDB(QStringLiteral("Aa_[M]")))
        if (aa->GetDB(QStringLiteral("Aa0001_")))
            aa->UpdateAll();
    return true;
}

// Writes one accepted value in three stages: preparing value and case, the write itself, then the
// fields that depend on it. The result tells whether the field was written, or was an account
// holder that needed no write; the follow-ups do not affect it.
bool KLT_YrmWebPortalMitglied::importFeld(DatenBase* fall, const QString& key, QMap<QString, DIFFDATA>* angenommen)
{
    if (!fall || !angenommen || !angenommen->contains(key))
        return false;
    QString wert = angenommen->value(key).fremdWert;
    bool ergebnis = false;
    bool ausland = false;
    DatenBase* person = fall->GetDB(PfadPerson);

    // ---- before the write
    static const QStringList partnerFelder{AnredeP, NNameP, VNameP, GebP, StIDP, StNrP};
    // Concerns only the first partner data of a case; once a partner record is found, the marital
    // status is left alone.
    if (partnerFelder.contains(key) && !fall->GetDB(PfadPartner)) {
        if (!person)
            return false;
        // A status other than 0 or 6 is kept. Zero also covers a variable that does not exist, and
        // without an accepted partner salutation there is nothing to compare.
        const int code = YrmCase::zahl(person, YrmCase::Familienstand);
        if ((code == 0 || code == 6) && angenommen->contains(AnredeP))
            familienstandRegel(person, angenommen->value(AnredeP).fremdWert);
    }
    // A holder equal to the taxpayer's name counts as done without storing anything. A different
    // name means the account is not the taxpayer's.
    if (key == BInh && person) {
        if (wert == YrmCase::personName(person))
            return true;
        if (DatenBase* bank = fall->GetDB(PfadBank))
            YrmCase::setValue(bank, YrmCase::KontoinhaberStpfl, DatenTyp(false));
    }
    if (key == StID || key == StIDP)
        wert = steuerIdForm(wert);
    if (key == Str || key == PLZ || key == Ort || key == Land) {
        // Whether the address is foreign follows from the accepted country alone, not from the one
        // in the case. Each of the four address keys works it out again, so the street is treated
        // correctly although the country is imported after it.
        const QString land = angenommen->contains(Land) ? angenommen->value(Land).fremdWert : QString();
        if (!land.isEmpty() && land != QLatin1String("DE")) {
            ausland = true;
            if (person)
                YrmCase::setValue(person, YrmCase::WohnsitzAusland, DatenTyp(true));
        }
        // The case uses its own code for this country. The foreign flag was set from the portal's
        // code before, so the exchange does not affect it.
        if (key == Land && wert == QLatin1String("XK"))
            wert = QStringLiteral("RS_KM");
    }

    // ---- the write
    const QMap<QString, QString> pfade = getDatenPfade();
    // The variable names depend on the foreign flag, so it has to be final before this call.
    const QMap<QString, QString> variablen = getVariablen(fall, ausland);
    if (pfade.contains(key) && variablen.contains(key)) {
        // Asks for the variable to be created when missing. The value then goes through setText,
        // so a date or number variable keeps its kind.
        if (Variable* v = fall->getVar(variablen.value(key), pfade.value(key), true)) {
            YrmCase::setText(dynamic_cast<DatenBase*>(v->getOwner()), v->getFullName(), wert);
            if (auto* db = dynamic_cast<DatenBase*>(v->getOwner()))
                db->setEditingStatus(StatusBearbeitet);
            ergebnis = true;
        }
    }
    // Read again because the write may have created the taxpayer's record, and the follow-ups
    // would otherwise work with the old null pointer.
    person = fall->GetDB(PfadPerson);

    // ---- after the write
    if (key == MGNr && person && YrmCase::text(person, YrmCase::Mandantennummer).isEmpty())
        YrmCase::setText(person, YrmCase::Mandantennummer, YrmCase::text(person, YrmCase::YrmMandantennummer));
    // Sets the country's name from the stored code. An unknown code leaves the present name
    // standing.
    if (key == Land && ausland && person) {
        const QString code = YrmCase::text(person, YrmCase::LandIso);
        if (!code.isEmpty()) {
            const kxStaatInfo staat = kxStaatInfoList::GetStaatInfoFromKuerzel(code);
            if (!staat.isEmpty())
                YrmCase::setText(person, YrmCase::Staat, staat.getStaatName());
        }
    }
    if (key == PLZ && !ausland && person) {
        const QString plz = YrmCase::text(person, YrmCase::Postleitzahl);
        if (!plz.isEmpty()) {
            // The town is looked up afresh: the portal's own town follows in "Ort".
            QString ort;
            bundeslandTYPE land = KEINBUNDESLAND;
            // Town and federal state change only together, and only when the postcode is found;
            // otherwise both keep their values.
            if (KLT::Address::getOrtUndLandFromPlz(plz, ort, land)) {
                YrmCase::setText(person, YrmCase::Wohnort, ort);
                YrmCase::setValue(person, YrmCase::Bundesland, DatenTyp(int(land)));
            }
        }
    }
    if (key == Str && !ausland && person) {
        const QString voll = YrmCase::text(person, YrmCase::StrasseZusammengesetzt);
        if (!voll.isEmpty()) {
            QString strasse, nummer, zusatz, ergaenzung;
            // Splits the stored full street and writes it back merged from its parts, so that the
            // combined form and the single fields agree. The partner's address later copies these
            // single fields.
            KLT::Address::splitFullStreet(voll, strasse, nummer, zusatz, ergaenzung);
            YrmCase::setText(person, YrmCase::Strasse, strasse);
            YrmCase::setText(person, YrmCase::Hausnummer, nummer);
            YrmCase::setText(person, YrmCase::HausnummerZusatz, zusatz);
            YrmCase::setText(person, YrmCase::Adressergaenzung, ergaenzung);
            YrmCase::setText(person, YrmCase::StrasseZusammengesetzt,
                             KLT::Address::mergeFullStreet(strasse, nummer, zusatz, ergaenzung));
            YrmCase::setText(person, YrmCase::HausnummerGesamt, KLT::Address::mergeFullStreetNo(nummer, zusatz));
        }
    }
    // Works on the stored number, not on the portal's text. A number in a state's own form yields
    // no office, and the present office number stays.
    if (key == StNr) {
        if (DatenBase* stnr = fall->GetDB(PfadStNr)) {
            QString amt, bezirk, unterscheidung;
            // The office's own data (name, address) need the directory of
            // tax offices, which the program does not ship: only the number is kept.
            if (YrmCase::finanzamtAusStNr(YrmCase::text(stnr, variablen.value(StNr)), amt, bezirk, unterscheidung))
                YrmCase::setText(stnr, YrmCase::Finanzamtsnummer, amt);
        }
    }
    if (key == StNrP) {
        DatenBase* stnr = fall->GetDB(PfadStNr);
        // The partner's office is derived only when the case says that the partner has a separate
        // tax number.
        if (stnr && YrmCase::flag(stnr, YrmCase::EhegatteEigeneStNr)) {
            QString amt, bezirk, unterscheidung;
            if (YrmCase::finanzamtAusStNr(YrmCase::text(stnr, YrmCase::StNrFrau), amt, bezirk, unterscheidung))
                YrmCase::setText(stnr, YrmCase::FinanzamtsnummerFrau, amt);
        }
    }
    // The partner takes over the taxpayer's current address with each of these keys, replacing
    // what the partner's record holds. The taxpayer's address must therefore be imported first.
    if ((key == AnredeP || key == NNameP || key == VNameP || key == GebP) && person) {
        if (DatenBase* partner = fall->GetDB(PfadPartner)) {
            YrmCase::setText(partner, YrmCase::PStrasse, YrmCase::text(person, YrmCase::Strasse));
            YrmCase::setText(partner, YrmCase::PHausnummer, YrmCase::text(person, YrmCase::Hausnummer));
            YrmCase::setText(partner, YrmCase::PHausnummerGesamt, YrmCase::text(person, YrmCase::HausnummerGesamt));
            YrmCase::setText(partner, YrmCase::PPostleitzahl, YrmCase::text(person, YrmCase::Postleitzahl));
            YrmCase::setText(partner, YrmCase::PPLZ, YrmCase::text(person, YrmCase::Postleitzahl));
            YrmCase::setText(partner, YrmCase::PWohnort, YrmCase::text(person, YrmCase::Wohnort));
            YrmCase::setText(partner, YrmCase::PBundesland, YrmCase::text(person, YrmCase::Bundesland));
        }
    }
    // Repeats the step from before the write, because the bank record may exist only since the
    // write.
    if (key == BInh && person && wert != YrmCase::personName(person))
        if (DatenBase* bank = fall->GetDB(PfadBank))
            YrmCase::setValue(bank, YrmCase::KontoinhaberStpfl, DatenTyp(false));
    if (key == BIBAN) {
        if (DatenBase* bank = fall->GetDB(PfadBank)) {
            // The entered form keeps its blanks in IbanEingabe; the check and the split work on
            // the form without them.
            const QString iban = ohneLeerzeichen(YrmCase::text(bank, YrmCase::IbanEingabe));
            YrmCase::setText(bank, YrmCase::Iban, iban);
            const bool gueltig = KLT_Validate::isIbanValid(iban);
            // The verdict is stored for an invalid IBAN too, so an earlier positive one does not
            // remain.
            YrmCase::setValue(bank, YrmCase::IbanGueltig, DatenTyp(gueltig));
            QString blz, konto;
            // Bank code and account number are replaced only as a pair from a valid IBAN; in any
            // other case the old ones stay.
            if (gueltig && KLT_Validate::getBLZundKontoFromIBAN(iban, blz, konto) && !blz.isEmpty() && !konto.isEmpty()) {
                YrmCase::setText(bank, YrmCase::Blz, blz);
                YrmCase::setText(bank, YrmCase::Kontonummer, konto);
            }
        }
    }
    return ergebnis;
}
