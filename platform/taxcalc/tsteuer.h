#pragma once
// TSteuer: one income-tax computation as a list of named variables.
//
// Variables are addressed by dotted names ("NichtselbstaendigeArbeit[0].
// Bruttoarbeitslohn", "ZahlungErstattungAbschlusszahlung"); a backslash
// reads as a dot. Inputs ("Eingabe..." and the "delta_" variables of what-if
// changes) are variables like the results: Steuerberechnung computes the
// results from them in place, so a changed input or delta takes effect on the
// next run. A computation shares nothing with the case it was filled from.
//
// MultiSteuerPtr holds the alternative computations of a couple: [0] joint
// assessment, [3] and [4] separate assessment (§26a) of taxpayer and spouse;
// [1] and [2] stay empty. A single person has none.
#include <platform/core/varlist.h>

#include <QFileInfo>
#include <QPair>
#include <QStringList>

#include <array>
#include <map>
#include <memory>

class TGrunddaten
{
public:
    // Assessment kind: 1 single (basic tariff), 2 joint, 4 separate.
    int getVeranlagungsart() const { return m_veranlagungsart; }
    void setVeranlagungsart(int kind) { m_veranlagungsart = kind; }
    bool IstVeranlagungsartAbgabe(int kind) const { return m_veranlagungsart == kind; }
    // §26: a married couple may choose between joint and separate assessment.
    bool getBesondereVeranlagungMoeglich() const { return m_wahlrecht; }
    void setBesondereVeranlagungMoeglich(bool on) { m_wahlrecht = on; }
    // Both spouses file (the couple's computation holds both persons).
    bool GetBeideErklaerungen() const { return m_wahlrecht; }
    int getJahr() const { return m_jahr; }
    void setJahr(int year) { m_jahr = year; }
    // No inputs at all.
    bool IstLeer() const { return m_leer; }
    void setLeer(bool on) { m_leer = on; }
    // What-if mode of the tax slider: only marks the computation, results are
    // computed the same way.
    void setDeltamodus(bool on) { m_deltamodus = on; }
    bool isDeltamodus() const { return m_deltamodus; }

private:
    int m_veranlagungsart = 1;
    int m_jahr = 0;
    bool m_wahlrecht = false;
    bool m_leer = true;
    bool m_deltamodus = false;
};

class TSteuer : public Varlist
{
public:
    TSteuer();
    ~TSteuer() override;
    TSteuer(const TSteuer&) = delete;
    // A deep copy of variables and basic data; the alternative computations
    // and the next year's computation go along only while
    // SetCopyMitMannFrauPtr(true) is set on the target.
    TSteuer& operator=(const TSteuer& other);
    void SetCopyMitMannFrauPtr(bool on) { m_copyMitMannFrau = on; }
    std::unique_ptr<TSteuer> deepCopy() const;

    // A variable by dotted name (a path, when given, goes in front).
    // Unknown names answer null unless create.
    Variable* getVar(const QString& name, const QString& path = QString(), bool create = false);
    static QString normalizeName(const QString& name, const QString& path = QString());
    // Sets (declares) a variable.
    void setWert(const QString& name, const DatenTyp& value);
    EuroType euro(const QString& name) const;

    TGrunddaten& Grunddaten() { return m_grunddaten; }
    const TGrunddaten& Grunddaten() const { return m_grunddaten; }

    // Computes the results of this computation's assessment kind from its
    // inputs, and for a couple also the alternatives of MultiSteuerPtr.
    void Steuerberechnung();
    void SteuerberechnungAlleVeranlagungsarten(bool alle = true);

    std::array<TSteuer*, 5> MultiSteuerPtr{};
    // This case under next year's law (made by the case's computation).
    TSteuer* naechstesJahr() const { return m_naechstesJahr.get(); }
    void setNaechstesJahr(std::unique_ptr<TSteuer> next) { m_naechstesJahr = std::move(next); }

    // The couple flag: the computation is that of a married couple.
    bool isEhegatten() const { return m_grunddaten.getBesondereVeranlagungMoeglich(); }
    // Refund positive, back payment negative (income tax, surcharge and church tax).
    double ZahlungErstattungAbschlusszahlung() const;
    // The result without church tax: income-tax part and surcharge part.
    QPair<double, double> getTeilbetraege() const;
    // 1 when church tax is part of the result, else 0.
    int getKirchensteuerKennzeichen() const;
    // Thresholds of a slider category by its delta code and person (0, 1, 2
    // none): fills both thresholds and answers the status bits. Work
    // expenses (code 1): bit 1 at the 1,000 € lump sum; craftsmen (51): bit 2
    // at 6,000 €, household services (50): bit 2 at 20,000 €; bit 16 for a
    // deduction (codes other than 0 and 4) while no income tax is due.
    int get_delta_Schwellwert(int deltaCode, int person, double& schwelle1, double& schwelle2) const;
    // Entered values the computation does not cover (data paths).
    QStringList nichtBeruecksichtigt() const;
    // The pre-deduction of provident expenses by the law before 2005, which
    // §10(4a) EStG compares with until 2019 (docs/taxcalc.md): the
    // pre-deduction of the year (doubled for a joint assessment), its
    // reduction by 16 % of the wages of persons for whom the employer paid
    // pension insurance, what remains of it, and the provident expenses it
    // takes. Answers what remains (0 when nothing does).
    EuroType SonderausgabenVerbleibenderVorwegabzug(EuroType& vorwegabzug, EuroType& kuerzung, EuroType& verbleibend,
                                                    EuroType& abziehbar) const;

    // Deterministic XML: variables sorted by name with typed values, then the
    // alternatives. See docs/formats.md.
    QString writeDOMTree(bool mitAlternativen = true, bool mitNaechstemJahr = false) const;
    // Compares with XML written by writeDOMTree; *differences (when given)
    // receives one line per variable that differs. True when equal.
    bool compareDOMTree(const QString& xml, QStringList* differences = nullptr) const;
    // Import kinds: 0 this program's own XML. Answers false (with *info
    // saying why) for anything it cannot read; *info lists the variables read.
    enum SteuerDataXMLType { XmlQuon = 0, XmlSteuerSchaetzer = 1 };
    bool importXMLData(int kind, const QString& text, QString* info);

    // The trees as reference files beside a case file F: "Referenz/F.compact.xml"
    // (every variable with the alternatives) and "Referenz/F.detail.xml" (the
    // same and the next year's computation); a computation with a
    // tree year (setTreeJahr) writes "F.<year>.compact.xml" and so on.
    // writeDOMTree writes both references; the flags are accepted for the
    // callers' sake and change nothing in what is written.
    void writeDOMTree(const QFileInfo& caseFile, bool b1, bool b2, bool b3, bool b4, bool b5) const;
    // Compares the compact tree, with details also the detail tree, with the
    // references (KLT::testrun::compareReferenceText: differences logged
    // line by line, the generated trees written to "Generiert/"); a missing
    // reference is written when createRef is set. Answers 0 when all are
    // equal, 1 when one differs, 2 when one was missing.
    int compareDOMTree(const QFileInfo& caseFile, bool details, bool fenko, bool b3, bool b4, bool createRef) const;
    void setTreeJahr(int year) { m_treeJahr = year; }
    int treeJahr() const { return m_treeJahr; }

    // Names of all variables, sorted.
    QStringList variablenNamen() const;

private:
    void clearMulti();
    void copyFrom(const TSteuer& other, bool mitMulti);

    std::map<QString, std::unique_ptr<Variable>> m_vars;
    TGrunddaten m_grunddaten;
    std::unique_ptr<TSteuer> m_naechstesJahr;
    bool m_copyMitMannFrau = false;
    int m_treeJahr = 0;
};
