/*
 * Holds the paths and variable names of the case records used in the portal exchange, with small
 * helpers that read and write them. The readers and setters accept a null record, so the result of
 * a record lookup can be passed on untested: reading then gives an empty value and writing does
 * nothing. Writing text goes through a conversion that follows the kind of value the variable
 * already holds. Two further helpers build a person's name and take a nationwide tax number apart.
 */
#include "yrmwebportalcase.h"

#include <platform/core/datenbase.h>

namespace YrmCase {

// These constants have external linkage only because the included header declares them extern; a
// const at namespace scope is otherwise local to its file.
const QString PfadPerson = QStringLiteral("Aa_[M]\\Aa0001_");
const QString PfadPartner = QStringLiteral("Aa_[M]\\Aa0006_");
const QString PfadBank = QStringLiteral("Ad_[M]\\Ad0020_");
const QString PfadStNr = QStringLiteral("Ad_[M]\\Ad0031_");

// Each name works only with the record its prefix belongs to. With another record the readers find
// nothing, while the setters ask for the variable to be created there.
const QString Mandantennummer = QStringLiteral("aa1_Mandantennummer");
const QString YrmMandantennummer = QStringLiteral("aa1_YRMWebPortalMandantennummer");
const QString Anrede = QStringLiteral("aa1_Anrede");
const QString Vorname = QStringLiteral("aa1_Vorname");
const QString Name = QStringLiteral("aa1_Name");
const QString WohnsitzAusland = QStringLiteral("aa1_WohnsitzAusland");
const QString Strasse = QStringLiteral("aa1_Strasse");
const QString Hausnummer = QStringLiteral("aa1_Hausnummer");
const QString HausnummerZusatz = QStringLiteral("aa1_HausnummerZusatz");
const QString HausnummerGesamt = QStringLiteral("aa1_HausnummerGesamt");
const QString Adressergaenzung = QStringLiteral("aa1_Adressergaenzung");
const QString StrasseZusammengesetzt = QStringLiteral("aa1_Strasse_Zusammengesetzt");
const QString Postleitzahl = QStringLiteral("aa1_Postleitzahl");
const QString Wohnort = QStringLiteral("aa1_Wohnort");
const QString Bundesland = QStringLiteral("aa1_Bundesland");
const QString LandIso = QStringLiteral("aa1_Land_ISO3166_ALPHA2");
const QString Staat = QStringLiteral("aa1_Staat");
const QString Familienstand = QStringLiteral("aa1_Familienstand");
const QString FamilienstandText = QStringLiteral("aa1_FamilienstandText");
const QString VerheiratetSeit = QStringLiteral("aa1_VerheiratetSeit");
const QString GleichgeschlechtlicheEhe = QStringLiteral("aa1_GleichgeschlechtlicheEhe");

// The partner's postcode has two variables, PPostleitzahl and PPLZ, and the import keeps them
// equal.
const QString PStrasse = QStringLiteral("aa6_Strasse");
const QString PHausnummer = QStringLiteral("aa6_Hausnummer");
const QString PHausnummerGesamt = QStringLiteral("aa6_HausnummerGesamt");
const QString PPostleitzahl = QStringLiteral("aa6_Postleitzahl");
const QString PPLZ = QStringLiteral("aa6_PLZ");
const QString PWohnort = QStringLiteral("aa6_Wohnort");
const QString PBundesland = QStringLiteral("aa6_Bundesland");

const QString IbanEingabe = QStringLiteral("ad20_IBAN_Eingabe");
const QString Iban = QStringLiteral("ad20_IBAN");
const QString IbanGueltig = QStringLiteral("ad20_IBAN_gueltig");
const QString Blz = QStringLiteral("ad20_BLZ");
const QString Kontonummer = QStringLiteral("ad20_Kontonummer");
const QString BankName = QStringLiteral("ad20_Bank");
const QString BankOrt = QStringLiteral("ad20_BankOrt");
const QString KontoinhaberStpfl = QStringLiteral("ad20_KontoinhaberStpfl");

// Here the person is part of the variable name, since both share one record; the taxpayer's office
// number alone has no suffix.
const QString StNrMann = QStringLiteral("ad31_Steuernummer.Mann");
const QString StNrFrau = QStringLiteral("ad31_Steuernummer.Frau");
const QString BundeslandMann = QStringLiteral("ad31_Bundesland.Mann");
const QString BundeslandFrau = QStringLiteral("ad31_Bundesland.Frau");
const QString Finanzamtsnummer = QStringLiteral("ad31_Finanzamtsnummer");
const QString FinanzamtsnummerFrau = QStringLiteral("ad31_Finanzamtsnummer.Frau");
const QString EhegatteEigeneStNr = QStringLiteral("ad31_EhegatteEigeneSteuernummer");

QString text(const DatenBase* db, const QString& name)
{
    const Variable* v = db ? db->getVar(name) : nullptr;
    return v ? v->value().toQString() : QString();
}

bool flag(const DatenBase* db, const QString& name)
{
    const Variable* v = db ? db->getVar(name) : nullptr;
    return v && v->value().toBool();
}

// Zero also stands for a missing record or variable, so callers cannot tell it from a stored 0.
int zahl(const DatenBase* db, const QString& name)
{
    const Variable* v = db ? db->getVar(name) : nullptr;
    return v ? v->value().toInt() : 0;
}

// Stores the value exactly as typed by the caller; text that should take on the variable's kind
// belongs in setText.
void setValue(DatenBase* db, const QString& name, const DatenTyp& value)
{
    if (Variable* v = db ? db->getVar(name, QString(), true) : nullptr)
        v->setValue(value);
}

// The present value's type decides, not the look of the text: "01067" becomes 1067 in a number
// variable and keeps its zero in a text variable.
static DatenTyp alsWert(const DatenTyp& bisher, const QString& value)
{
    // An empty text clears the value whatever the kind, without trying to read it as a date or
    // number.
    if (value.isEmpty())
        return DatenTyp(QString());
    bool ok = false;
    switch (bisher.getTyp()) {
    case DatenTyp::DATE_TYPE: {
        const zDate d = DatenTyp(value).toZDate(&ok);
        if (ok)
            return DatenTyp(d);
        break;
    }
    case DatenTyp::EURO_TYPE: {
        const EuroType e = EuroType::fromText(value, &ok);
        if (ok)
            return DatenTyp(e);
        break;
    }
    // "12" becomes the number 12, while "12a" fails to parse and falls through to the plain text
    // below, so no input is lost.
    case DatenTyp::INT_TYPE: {
        const int i = value.toInt(&ok);
        if (ok)
            return DatenTyp(i);
        break;
    }
    default:
        break;
    }
    return DatenTyp(value);
}

void setText(DatenBase* db, const QString& name, const QString& value)
{
    // The old value has to be read before it is overwritten, because it supplies the type for the
    // conversion.
    if (Variable* v = db ? db->getVar(name, QString(), true) : nullptr)
        v->setValue(alsWert(v->value(), value));
}

QString personName(const DatenBase* person)
{
    const QString vorname = text(person, Vorname);
    const QString name = text(person, Name);
    // With one part missing the other stands alone without a stray blank; with both missing the
    // result is empty. The import compares account holders with exactly this form.
    if (vorname.isEmpty() || name.isEmpty())
        return vorname + name;
    return vorname + QLatin1Char(' ') + name;
}

int finanzamtAusStNr(const QString& stnr, QString& finanzamt, QString& bezirk, QString& unterscheidung)
{
    QString ziffern;
    // Blanks and slashes are skipped as separators; any other character ends the attempt.
    for (const QChar c : stnr)
        if (c.isDigit())
            ziffern += c;
        else if (!c.isSpace() && c != QLatin1Char('/'))
            return 0;
    // FFFF 0 BBB UUUU P: office, a zero, district, distinction, check digit.
    if (ziffern.size() != 13 || ziffern.at(4) != QLatin1Char('0'))
        return 0;
    // "1234056789012" gives office 1234, district 567 and distinction 8901; the last digit is not
    // verified. The outputs are assigned only here, so a result of 0 leaves them as the caller
    // passed them.
    finanzamt = ziffern.left(4);
    bezirk = ziffern.mid(5, 3);
    unterscheidung = ziffern.mid(8, 4);
    return 1;
}

} // namespace YrmCase
