#pragma once
// The assessment tables of a case: "Losst_[M]\Bds003_[0]" for the taxpayer
// (and for both), "Losst_[M]\Bds003_[1](1)" for the spouse, with the
// sub-tables "Bds004_" to "Bds008_" below. Each table holds one check record
// ("Bdw_{n}", TBescheidWerte) per compared value: the program's value, the
// assessed value, their difference and status, and what the user marked
// (read, objection with its text and place in the letter). Bds003_ also
// keeps the objection letter's sender, letterhead, introduction and closing,
// and the fields of a paper assessment entered by hand.
//
// Which values are compared, where each comes from and which direction is in
// the taxpayer's favour is the table kx_bescheidVariablen() (docs/formats.md,
// "Assessment tables"). Everything lives in records and variables of the
// case, so the case file keeps it.
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>

#include <QList>
#include <QString>
#include <QStringList>

class TSteuer;

// One compared value of the table of ours.
struct BescheidVariable {
    const char* tabelle;      // "Bds004_" ... "Bds008_"
    const char* name;         // the check record's name; "_INT", "_TXT" give its kind
    const char* bescheid;     // key of the ELSTER assessment's records (or a head field)
    const char* steuer;       // the computation's variable
    const char* manuell;      // field of a paper assessment in Bds003_, or null
    int guenstig;             // +1: a higher assessed value favours the taxpayer, -1: a lower one
    qint64 relevanzCent;      // differences up to this are slight
    const char* anzeige;      // the line's display text
};
const QList<BescheidVariable>& kx_bescheidVariablen();
const BescheidVariable* kx_bescheidVariable(const QString& name);

// The check record of one value.
class TBescheidWerte : public DatenBase
{
public:
    TBescheidWerte() : DatenBase(QStringLiteral("Bdw_")) {}
    QString getClassName() const override { return QStringLiteral("Bdw_"); }

    enum Einspruch { EinspruchNein = 1, EinspruchJa = 3 };
    enum Status { KeineAbweichung = 0, ZuGunsten = 1, ZuUngunsten = 2, ZuGunstenGering = 3, ZuUngunstenGering = 4 };

    QString name() const { return text("Name"); }
    EuroType programmBetrag() const { return euro("ProgrammBetrag"); }
    int programmZahl() const { return zahl("ProgrammZahl"); }
    QString programmText() const { return text("ProgrammText"); }
    EuroType amtBetrag() const { return euro("AmtBetrag"); }
    int amtZahl() const { return zahl("AmtZahl"); }
    QString amtText() const { return text("AmtText"); }
    EuroType differenz() const { return euro("Differenz"); }
    QString dialogSchluessel() const { return text("Dialogschluessel"); }
    EuroType relevanzBetrag() const { return euro("RelevanzBetrag"); }
    int relevanzZahl() const { return zahl("RelevanzZahl"); }
    int status() const { return zahl("Status"); }
    bool isVorhanden() const { return zahl("Vorhanden") != 0; }
    int einspruch() const { return zahl("Einspruch", EinspruchNein); }
    bool isGelesen() const { return zahl("Gelesen") != 0; }
    QString anzeigetext() const { return text("Anzeigetext"); }
    QString einspruchText() const { return text("Einspruchtext"); }
    int einspruchPosition() const { return zahl("Einspruchposition", -1); }
    // The program's values at the first read of the assessment.
    EuroType orgBetrag() const { return euro("OrgBetrag"); }
    int orgZahl() const { return zahl("OrgZahl"); }
    QString orgText() const { return text("OrgText"); }

    void set(const char* field, const DatenTyp& value);
    void setEinspruch(int state) { set("Einspruch", state); }
    void setGelesen(bool on) { set("Gelesen", on ? 1 : 0); }
    void setEinspruchText(const QString& text) { set("Einspruchtext", text); }
    void setEinspruchPosition(int pos) { set("Einspruchposition", pos); }

    bool isText() const { return name().contains(QLatin1String("_TXT")); }
    bool isZahl() const { return !isText() && name().contains(QLatin1String("_INT")); }

private:
    QString text(const char* field) const;
    int zahl(const char* field, int absent = 0) const;
    EuroType euro(const char* field) const;
};

// What the user marked on a value, kept across a new read of the assessment.
struct TBescheidEinspruch {
    QString variable;
    int einspruch = TBescheidWerte::EinspruchNein;
    bool gelesen = false;
    QString text;
    int position = -1;
    bool operator==(const TBescheidEinspruch& o) const
    {
        return variable == o.variable && einspruch == o.einspruch && gelesen == o.gelesen && text == o.text
            && position == o.position;
    }
};

// The program's values at the first read, kept across a new read.
struct TBescheidOrgWerte {
    QString variable;
    EuroType betrag;
    int zahl = 0;
    QString text;
};

// A table (Bds003_ or a sub-table) with its check records.
class BdsTabelle_ : public DatenBase
{
public:
    explicit BdsTabelle_(const QString& className) : DatenBase(className, className) {}
    QString getClassName() const override { return getName(); }

    // The names of the table's own check records in their order; filled by
    // readDaten.
    QStringList& variablenNamen() { return m_namen; }
    const QStringList& variablenNamen() const { return m_namen; }
    // The table's own check record of a name, null when it has none.
    TBescheidWerte* eigeneWerte(const QString& name) const;

    void updateAfterLoadingCorrection() override;

protected:
    QStringList m_namen;
};

class Bds004_ : public BdsTabelle_ { public: Bds004_() : BdsTabelle_(QStringLiteral("Bds004_")) {} };
class Bds005_ : public BdsTabelle_ { public: Bds005_() : BdsTabelle_(QStringLiteral("Bds005_")) {} };
class Bds006_ : public BdsTabelle_ { public: Bds006_() : BdsTabelle_(QStringLiteral("Bds006_")) {} };
class Bds007_ : public BdsTabelle_ { public: Bds007_() : BdsTabelle_(QStringLiteral("Bds007_")) {} };
class Bds008_ : public BdsTabelle_ { public: Bds008_() : BdsTabelle_(QStringLiteral("Bds008_")) {} };

class Bds003_ : public BdsTabelle_
{
public:
    Bds003_() : BdsTabelle_(QStringLiteral("Bds003_")) {}

    static QString pfad(int besitzer);  // "Losst_[M]\Bds003_[1](1)" for 2, else "Losst_[M]\Bds003_[0]"
    static const QStringList& unterTabellen();  // "Bds004_" ... "Bds008_"
    // Whether the case holds an assessment of the person: a current ELSTER
    // assessment, or an assessment table with a date.
    static bool existBescheid(const DatenBase* caseRoot, int besitzer);

    // 0 taxpayer's table, 1 the spouse's.
    int personIndex() const { return key().index == 1 ? 1 : 0; }

    // Every check record's name of the table and its sub-tables, in order
    // (made by CreateViews, and by readDaten for the table's own ones).
    QStringList alleVariablenNamen() const;
    // The check record of a name here or in a sub-table, null when none.
    TBescheidWerte* getWerte(const QString& name) const;

    // Read mode: 2 while an ELSTER assessment is read, 0 for a paper one.
    int getLesemodus() const;
    void setLesemodus(int mode);
    int getAbsender() const;
    void setAbsender(int sender);
    QString getBriefkopf() const;
    void setBriefkopf(const QString& text);
    QString getEinleitung() const;
    void setEinleitung(const QString& text);
    QString getGrussformel() const;
    void setGrussformel(const QString& text);

    // Fills the check records of `tabelle` (this table or a sub-table) with
    // the program's values of the case's computation and appends their names
    // to `namen`. source 0: an ELSTER assessment (its values come with
    // readSteuerbescheid); 1: a paper assessment, whose values are the
    // fields entered into this table. neu: the assessed side starts empty
    // and the marks are cleared. ersterLauf: the program's values become the
    // original values.
    void readDaten(int source, BdsTabelle_* tabelle, QStringList& namen, bool neu, bool ersterLauf);
    // The assessed values from the person's current ELSTER assessment;
    // false when there is none.
    bool readSteuerbescheid();
    // Differences, status and relevance of every check record.
    void calcDeltaSteuer();
    // Collects the names of all check records (this table, then the
    // sub-tables in order).
    void CreateViews(bool alle);

    QList<TBescheidEinspruch> getEinsprueche() const;
    void setEinsprueche(const QList<TBescheidEinspruch>& entries);
    QList<TBescheidOrgWerte> getOrgwerte() const;
    void setOrgWerte(const QList<TBescheidOrgWerte>& values);

    // The computation the program values come from (tests set it; else the
    // case's computation, the separate one of the person when assessed
    // separately).
    void setSteuer(const TSteuer* steuer) { m_steuer = steuer; }

private:
    const TSteuer* steuer() const;
    const TSteuer* m_steuer = nullptr;
    QStringList m_alle;
};

// Decides the status of a money value: difference = assessed - program.
int kx_bescheidStatus(const EuroType& differenz, int guenstig, qint64 relevanzCent);
