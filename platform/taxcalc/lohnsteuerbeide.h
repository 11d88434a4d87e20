#pragma once
// LohnsteuerBeide: the wage-tax computation of a case, taxpayer and spouse,
// from the wage-tax records of the form set (docs/taxcalc.md, "Wage tax").
//
// Variables are addressed by name like those of the income-tax computation:
// "Stpfl\Lohnsteuer" or "Stpfl.Lohnsteuer" for a person ("Ehegatte\..." for
// the spouse), and the couple's sums without a person ("Lohnsteuer",
// "Solidaritaetszuschlag", "Kirchensteuer", "Ermaessigung", "Nettolohn").
// Amounts are those of each person's payment period.
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/taxcalc/lohnberechnung.h>

#include <QStringList>

#include <memory>

// What one person's record of the form set says.
struct LohnEingabe {
    bool vorhanden = false;       // the person has a non-empty wage-tax record
    int steuerklasse = 1;
    int zeitraum = KLT::Lohnberechnung::Monat;
    EuroType brutto;              // gross wage of the period
    EuroType freibetrag;          // requested allowance of the year
    int kinderfreibetraegeHalbe = 0;
    bool kinderPV = true;         // children raised: no care surcharge
    int kvArt = KLT::Lohnberechnung::KVGesetzlich;
    int kvZusatzbeitrag = -1;     // additional health rate in 1/100 %, -1: the year's average
    EuroType pkpv;                // private health and care premium a month
    int rvArt = KLT::Lohnberechnung::RVGesetzlich;
    bool sachsen = false;         // care insurance by Saxony's rates
    int kirchensteuerSatz = 0;    // 0 no church member, else 8 or 9
};

class LohnsteuerBeide : public Varlist
{
public:
    LohnsteuerBeide();

    // A variable by name; "." reads as "\" ("Stpfl.Lohnsteuer").
    Variable* getVar(const QString& name, const QString& path = QString(), bool create = false);

    // Computes both persons of `jahr` (the spouse only when present).
    void berechne(int jahr, const LohnEingabe& stpfl, const LohnEingabe& ehegatte);
    int getJahr() const { return m_jahr; }
    bool hatEhegatte() const { return m_ehegatte; }
    // Why nothing was computed (an unknown year, class or period), in German;
    // empty when both persons were computed.
    QString fehler() const { return m_fehler; }

    // Names of the variables of a person (without the person part).
    static const QStringList& personenVariablen();

private:
    void rechnePerson(const QString& person, int jahr, const LohnEingabe& e);
    int m_jahr = 0;
    bool m_ehegatte = false;
    QString m_fehler;
};

// The wage-tax computation of one case slot.
class ZeigeLohnsteuer
{
public:
    explicit ZeigeLohnsteuer(ProjektIndex slot) : m_slot(slot) {}

    // Reads the case's wage-tax records and, when they changed since the
    // last run, computes and writes the sheet (kx_lohnsteuerBlattPfad); null
    // when the slot is empty.
    LohnsteuerBeide* LohnsteuerBerechnung();
    // The inputs of one person of the slot's case (0 taxpayer, 1 spouse).
    LohnEingabe eingabe(int person) const;

    // Print mode of the computation view (0 the plain view).
    int getModus() const { return m_modus; }
    void setModus(int modus) { m_modus = modus; }
    int berechnungen() const { return m_runs; }

private:
    ProjektIndex m_slot;
    std::unique_ptr<LohnsteuerBeide> m_beide;
    QString m_stand;   // the inputs of the last run
    int m_modus = 0;
    int m_runs = 0;
};

// The sheet record of the wage-tax computation view.
QString kx_lohnsteuerBlattPfad();
// Data paths the wage-tax computation reads for a person (0 or 1).
QString kx_lohnsteuerDatensatz(int person);

namespace KLT {
namespace global {
// The wage-tax computation of a case slot, made on first use; with neu a
// fresh one replaces the old. Null for an invalid slot.
ZeigeLohnsteuer* getLohnsteuerberechnungPtr_global(bool neu, ProjektIndex index);
// Drops the wage-tax computations of every slot (tests, shutdown).
void deleteAllLohnsteuerberechnungen();
} // namespace global
} // namespace KLT
