#pragma once
// The case's fields that the portal exchange reads and writes beside the
// member keys' own variables, and small helpers over the case's records.
#include <QString>

class DatenBase;
class DatenTyp;

namespace YrmCase {

// The records: taxpayer, partner, bank details, tax numbers.
extern const QString PfadPerson, PfadPartner, PfadBank, PfadStNr;

// Taxpayer "Aa_[M]\Aa0001_".
extern const QString Mandantennummer, YrmMandantennummer, Anrede, Vorname, Name, WohnsitzAusland, Strasse,
    Hausnummer, HausnummerZusatz, HausnummerGesamt, Adressergaenzung, StrasseZusammengesetzt, Postleitzahl, Wohnort,
    Bundesland, LandIso, Staat, Familienstand, FamilienstandText, VerheiratetSeit, GleichgeschlechtlicheEhe;
// Partner "Aa_[M]\Aa0006_".
extern const QString PStrasse, PHausnummer, PHausnummerGesamt, PPostleitzahl, PPLZ, PWohnort, PBundesland;
// Bank details "Ad_[M]\Ad0020_".
extern const QString IbanEingabe, Iban, IbanGueltig, Blz, Kontonummer, BankName, BankOrt, KontoinhaberStpfl;
// Tax numbers "Ad_[M]\Ad0031_".
extern const QString StNrMann, StNrFrau, BundeslandMann, BundeslandFrau, Finanzamtsnummer, FinanzamtsnummerFrau,
    EhegatteEigeneStNr;

QString text(const DatenBase* db, const QString& name);
bool flag(const DatenBase* db, const QString& name);
int zahl(const DatenBase* db, const QString& name);
// Stores a text in the variable (made when missing) in the variable's kind:
// a date, an amount or a number where the variable holds one and the text
// reads as one, the text otherwise.
void setText(DatenBase* db, const QString& name, const QString& value);
void setValue(DatenBase* db, const QString& name, const DatenTyp& value);
// First name, one blank, surname of a person record.
QString personName(const DatenBase* person);

// The tax office (four digits), district and distinction of a tax number
// in the nationwide form of thirteen digits; 0 for any other form (the
// states' own forms are not read), else 1.
int finanzamtAusStNr(const QString& stnr, QString& finanzamt, QString& bezirk, QString& unterscheidung);

} // namespace YrmCase
