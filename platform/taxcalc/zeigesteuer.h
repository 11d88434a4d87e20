#pragma once
// ZeigeSteuer: the income-tax computation of one case slot.
//
// SteuerBerechnung(true) gathers the case's values into the computation
// (input table below) and computes it when it was marked as needed or the
// values changed since the last run; it answers null when the slot is empty.
// The steps land in the sheet record "Stb_\Stb2553_" of the case (the
// computation view, form 2553).
#include <platform/core/projektindex.h>
#include <platform/taxcalc/tsteuer.h>

#include <QMap>

#include <functional>
#include <map>
#include <memory>

// The computations of a case for the years before the program's tax year:
// the case's inputs under the law of each known tariff year below it, one
// computation a year, made when the list is asked for.
class TSteuerListe_
{
public:
    // The year's computation, null when the list has none for it.
    TSteuer* getJahr(int year) const;
    QList<int> jahre() const;

private:
    friend class ZeigeSteuer;
    std::map<int, std::unique_ptr<TSteuer>> m_jahre;
};

class ZeigeSteuer
{
public:
    explicit ZeigeSteuer(ProjektIndex slot) : m_slot(slot) {}

    TSteuer* SteuerBerechnung(bool berechnen);
    void setBerechnungNoetig(bool on) { m_noetig = on; }
    bool isBerechnungNoetig() const { return m_noetig; }
    // Fills the inputs of `t` from the slot's case (nothing for an empty slot).
    void SteuerDatenAufsammeln(TSteuer& t) const;
    int berechnungen() const { return m_runs; }
    // The case's computations of earlier years (TSteuerListe_), made anew on
    // each call; null for an empty slot or a case without inputs.
    TSteuerListe_* TSteuerListe();

    // Where the inputs come from while the option "UseEDC" (section
    // "Private") is 1: the values of the case's ELSTER data set by data path,
    // as the field table fills it. Inputs the data set does not carry are
    // read from the records as always. Set at start-up.
    using ElsterWerteHook = std::function<QMap<QString, DatenTyp>(ProjektIndex)>;
    static void setElsterWerteHook(ElsterWerteHook hook);

    // How the steps table names an entry of the case the computation leaves
    // aside: the form's and the field's titles and the value as the forms
    // show them ("Finanzamt und Steuernummer – Finanzamt: Musterstadt").
    // Empty answer or no hook: the data path and the plain value. Set at
    // start-up from the form set.
    using FeldTitelHook = std::function<QString(const QString& datenpfad, const DatenTyp& wert)>;
    static void setFeldTitelHook(FeldTitelHook hook);

    // Keeps the result of the case's own year in the case (record
    // "Vj_\Vj0001_": year, refund or back payment, income tax, taxable
    // income), before a takeover makes it next year's case; false for an
    // empty case.
    static bool merkeVorjahresergebnis(Steuer* fall);

    // The computation of a slot; made on first use.
    static ZeigeSteuer* fuerSlot(ProjektIndex slot);
    // Registers the computation with the case slots (ProjektIndex::
    // getSteuerberechnungPtr); the program does this at start-up.
    static void install();

private:
    // `slot` null: a case outside the slots (its ELSTER data set not read).
    static void aufsammeln(Steuer* fall, const ProjektIndex* slot, TSteuer& t);

    ProjektIndex m_slot;
    std::unique_ptr<TSteuer> m_steuer;
    std::unique_ptr<TSteuerListe_> m_liste;
    QString m_eingabenStand;
    bool m_noetig = true;
    int m_runs = 0;
};

// One row of the input table: a field of the case and the computation's input.
struct SteuerEingabe {
    const char* datenpfad;   // record path, "\" and the field
    const char* variable;    // the computation's variable
};
// The input table (docs/taxcalc.md).
const QList<SteuerEingabe>& steuerEingaben();
// The data path behind a computation variable, empty when none.
QString kx_mapSteuerVar2DataPath(const QString& variable);
// Why the computation leaves an entry of the case aside (a German sentence
// the steps table and the check before filing show with it).
QString kx_nichtBeruecksichtigtGrund(const QString& datenpfad);
// The entries of the slot's case the computation leaves aside, each as the
// steps table shows it (page, field, value and why); empty without a case.
QStringList kx_nichtBeruecksichtigtTexte(ProjektIndex slot);
// The sheet record path of the computation view.
QString kx_steuerberechnungBlattPfad();

// A result of the year `jahr` the case keeps from before its takeover
// (ZeigeSteuer::merkeVorjahresergebnis); null when it keeps none of that year.
const Variable* kx_vorjahresergebnis(const Steuer* fall, int jahr, const QString& variable);

// The remembered computation of a slot (a deep copy), null when none.
TSteuer* kx_getGemerkteSteuerberechnung(ProjektIndex slot);
// Remembers a deep copy of the slot's current computation; false without one.
bool kx_merkeSteuerberechnung(ProjektIndex slot);
void kx_verwerfeGemerkteSteuerberechnung(ProjektIndex slot);
