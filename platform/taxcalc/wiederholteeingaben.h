#pragma once
// Inputs of the computation that repeat per instance of their record and are
// worked instance by instance: a person's pensions (Anlage R), the
// civil-servant pensions of each wage certificate (Anlage N, §19(2) EStG),
// the persons supported (Anlage Unterhalt, §33a(1) EStG), the businesses
// (Anlage G, §15 and §35 EStG) and the freelance activities (Anlage S, §18
// EStG); and the double household (Anlage
// N-Doppelte Haushaltsführung), one a person. The case's collection and the local tax
// office's assessment both map a field through `zielFuerFeld`, so that both
// give the computation the same variables.
#include <QString>
#include <QStringList>

class Steuer;
class TSteuer;

namespace TaxCalcEingaben {

// Where a field of such a record goes: the computation's variable, the
// variable counting the instances ("Renten[0].Anzahl"; empty where the
// amounts add up), and whether amounts of several instances add up.
struct Ziel {
    QString variable;
    QString anzahl;
    bool summe = false;
};

// The field of the record kind's path without instance (`pfad`, as the form
// set and the transmission name it) in the instance `nr` (0 the first).
// Empty where the field is none of these.
Ziel zielFuerFeld(const QString& pfad, int nr);

// The record kinds (form-set paths) whose instances are read this way.
QStringList recordArten();

// Reads every instance of those records of the case into `t`. The fields
// read go into `benutzt`; entries the computation knowingly leaves aside
// (a pension begun after the tax year, a survivor's pension that may follow
// an earlier one, a business's trade tax not entered) into `offen`. True when any such field holds a value.
bool sammle(Steuer* fall, TSteuer& t, QStringList& benutzt, QStringList& offen);

} // namespace TaxCalcEingaben
