#pragma once
// The persons of a case, read from its personal records: the taxpayer
// ("Aa_[M]\Aa0001_"), the spouse or partner ("Aa_[M]\Aa0006_") and the
// children ("Ki_[M]\Ki0000_\Ki0001_{n}"). Person 0 is the taxpayer, person 1
// the spouse, person n from 2 on child n-1.
//
// The list holds no copy of the data: every question reads the case of its
// slot afresh, so an answer always matches the records the user edits. Without
// a case in the slot every question answers its default (no person, marital
// status 0, single assessment).
//
// Both classes are Qt objects; form and report texts read their properties
// by name (the assistant function getPN), so each property below is also part
// of the interface.
//
// The rules follow the law for the tax year of the case:
//  - §26 EStG: spouses and registered partners (§2(8) EStG) may choose joint
//    assessment or separate assessment of spouses when, for at least one day
//    of the year, they were married, both unlimited taxable and not
//    permanently separated. So a marriage that began by 31 December, a
//    separation, divorce or death within the year all leave the choice open;
//    a separation, divorce or death before the year does not.
//  - §26(1) sentence 2 EStG: when the widowed or divorced spouse married again
//    within the year and the new marriage meets §26 too, only the new marriage
//    counts ("_aa1_EhefrauWiederVerheiratet").
//  - §1a EStG: with the spouse living abroad, joint assessment only where the
//    record says it is possible ("aa1_IstZusammenveranlagungMoeglich").
//  - Without a choice the couple is assessed jointly (§26(3) EStG).
//  - Same-sex marriage (since October 2017) and registered partnership are
//    treated as marriage; the record's flag "aa1_GleichgeschlechtlicheEhe"
//    states it, without it the sexes of both persons decide.
//  - Identification numbers (§139b AO) are personal: the same number on two
//    persons is a fault the list reports (hasDoubleIDs).
#include <platform/core/identifikator.h>
#include <platform/core/projektindex.h>
#include <platform/core/zdate.h>

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class DatenBase;
class PersonenList;

class Person : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ getIndex CONSTANT)
    Q_PROPERTY(int besitzer READ getBesitzerNr)
    Q_PROPERTY(QString name READ getNachname)
    Q_PROPERTY(QString nachname READ getNachname)
    Q_PROPERTY(QString vorname READ getVorname)
    Q_PROPERTY(QString firstVorname READ getFirstVorname)
    Q_PROPERTY(QString titel READ getTitel)
    Q_PROPERTY(QString gebdat READ getGebdatStr)
    Q_PROPERTY(int geschlecht READ getGeschlecht)
    Q_PROPERTY(int gradBehinderung READ getGradBehinderung)
    Q_PROPERTY(QString idNr READ getIdNr)
    Q_PROPERTY(bool verstorben READ isVerstorben)
    Q_PROPERTY(QString todestag READ getTodestagStr)
    Q_PROPERTY(QString plz READ getPLZ)
    Q_PROPERTY(QString ort READ getOrt)
    Q_PROPERTY(int bundesland READ getBundesland)

public:
    // Disability marks (Merkzeichen) as bits for isBehinderung.
    enum Behinderung {
        MerkzeichenH = 1,    // hilflos
        MerkzeichenBl = 2,   // blind
        MerkzeichenTBl = 4,  // taubblind
        MerkzeichenAG = 8,   // außergewöhnlich gehbehindert
        MerkzeichenG = 16,   // erheblich gehbehindert
    };

    // A person of a list; `list` null gives the empty person (every value
    // empty, index -1).
    Person(PersonenList* list, int index, QObject* parent = nullptr);
    Person() : Person(nullptr, -1) {}

    int getIndex() const { return m_index; }
    // The owner of the person's records: 1 taxpayer, 2 spouse, 0 for a child.
    BesitzerType getBesitzer() const;
    int getBesitzerNr() const { return int(getBesitzer()); }
    // The record the person is read from (null for the empty person or
    // while the record does not exist).
    DatenBase* record() const;

    QString getVorname() const;       // all given names
    QString getFirstVorname() const;  // the first of them
    QString getNachname() const;
    QString getTitel() const;
    zDate getGebdat() const;
    QString getGebdatStr() const;     // DateHelper::getString, empty for none
    // 1 male, 2 female, 0 not given.
    int getGeschlecht() const;
    int getGradBehinderung() const;
    bool isBehinderung(int mark) const;
    QString getIdNr() const;
    zDate getTodestag() const;        // from the case header, badDate when alive
    QString getTodestagStr() const;
    bool isVerstorben() const { return getTodestag().isValid(); }
    QString getPLZ() const;
    QString getOrt() const;
    // State of residence (bundeslandTYPE): the record's choice, else the
    // state of the postcode, else 17 (none).
    int getBundesland() const;

private:
    QString field(const char* name) const;
    DatenTyp value(const char* name) const;

    PersonenList* m_list;
    int m_index;
};

class PersonenList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int familienstand READ getFamilienstand)
    Q_PROPERTY(QDate verheiratetSeit READ verheiratetSeitDate)
    Q_PROPERTY(bool befristetVerheiratet READ isBefristetVerheiratet)
    Q_PROPERTY(bool stpflVerheiratet READ getStpflVerheiratet)
    Q_PROPERTY(bool beideEintragen READ getBeideErklaerungen)
    Q_PROPERTY(bool beideErklaerungenAbgabe READ getBeideErklaerungenAbgabe)
    Q_PROPERTY(bool darfDatenDesEhegattenEintragen READ DarfDatenDesEhegattenEintragen)
    Q_PROPERTY(int abgabeVeranlagungsart READ getAbgabeVeranlagungsart)
    Q_PROPERTY(int defaultAbgabeBesitzer READ defaultAbgabeBesitzerNr)
    Q_PROPERTY(bool gleichGeschlechtlicheEhe READ istGleichGeschlechtlicheEhe)
    Q_PROPERTY(int geschlechterKombination READ getGeschlechterKombination)
    Q_PROPERTY(int anzahlPersonen READ countPersonen)
    Q_PROPERTY(int anzahlKinder READ countKinder)
    Q_PROPERTY(bool doubleIDs READ hasDoubleIDs)
    Q_PROPERTY(int steuerjahr READ steuerjahr)

public:
    // Marital status codes (aa1_Familienstand).
    enum Familienstand {
        LEDIG = 0,
        VERHEIRATET = 1,
        VERWITWET = 2,
        GESCHIEDEN = 3,
        GETRENNT = 4,
        PARTNERSCHAFT = 5,
        OHNE = 6,
        LPS_GETRENNT = 7,
        LPS_AUFGEHOBEN = 8,
        LPS_VERWITWET = 9,
    };
    // Assessment types; several may be asked at once as a mask.
    enum Veranlagung {
        GRUNDVERANLAGUNG = 1,      // single assessment
        ZUSAMMENVERANLAGUNG = 2,   // joint assessment, §26b
        BESONDEREVERANLAGUNG = 4,  // separate assessment of spouses, §26a
        GETRENNTEVERANLAGUNG = 8,  // the old separate assessment, gone since 2013
    };
    // The codes of the choice "aa1_Veranlagungsart" as the case stores them
    // (the form set's values), not the mask above.
    enum VeranlagungsartWahl {
        WahlZusammenveranlagung = 1,
        WahlEinzelveranlagungEhegatten = 2,
        WahlEinzelveranlagung = 3,
    };

    explicit PersonenList(ProjektIndex slot, QObject* parent = nullptr);
    ~PersonenList() override;

    ProjektIndex slot() const { return m_slot; }
    Steuer* steuer() const;
    // Tax year of the case (the program's when the case has none).
    int steuerjahr() const;

    // The person of an index, null past the last one (and for the spouse
    // while the marital status gives none). The object stays valid as long
    // as the list.
    Person* getPerson(int index) const;
    // Persons there, the taxpayer and the spouse included.
    int countPersonen() const;
    int countKinder() const;

    int getFamilienstand() const;
    zDate getVerheiratetSeit() const;
    QDate verheiratetSeitDate() const { return getVerheiratetSeit().toQDate(); }
    zDate getDauerndGetrenntSeit() const;
    bool getStpflVerheiratet() const;  // married or in a partnership now
    zDate getStpflGeburtsdatum() const;
    // The couple's marriage ended within the tax year (separation, divorce,
    // death), so it counts for only part of the year.
    bool isBefristetVerheiratet() const;
    // Spouse data may be entered: §26 held on at least one day of the year.
    bool DarfDatenDesEhegattenEintragen() const;
    bool istGleichGeschlechtlicheEhe() const;
    // 1 two men, 2 two women, 0 otherwise (also without a spouse).
    int getGeschlechterKombination() const;

    // Whether an assessment type (or any type of a mask) is possible.
    bool DarfRechnungVeranlagung(int art) const;
    // The same rule with the record's values given: answers the types of
    // `art` that are possible (0 none).
    int DarfVeranlagung(int art, int familienstand, const zDate& verheiratetSeit, bool dauerndGetrenntVorher,
                        const zDate& dauerndGetrenntSeit, bool wiederVerheiratet) const;
    // With the spouse living abroad joint assessment needs §1a EStG; the
    // other types are not touched by it.
    static bool DarfVeranlagungFrauImAusland(int art, bool wohnsitzImAusland, bool zusammenveranlagungMoeglich);

    // The assessment type of the filing: the couple's choice when it is
    // possible (joint without one), else single assessment.
    int getAbgabeVeranlagungsart() const;
    bool isStpflVeranlagung_Abgabe(int art) const;
    bool isStpflVeranlagung(int art) const { return isStpflVeranlagung_Abgabe(art); }
    // Both spouses file their own returns (separate assessment of spouses).
    bool getBeideErklaerungenAbgabe() const;
    // Data of both spouses entered (the record's switch "aa1_beideEintragen"
    // while a spouse may be entered).
    bool getBeideErklaerungen() const;
    // Both persons enter data for the filing: a couple assessed jointly or
    // separately.
    bool beideEintragenFuerAbgabe() const;
    // Who files by default: both for a joint assessment, else the taxpayer.
    BesitzerType getDefaultAbgabeBesitzer() const;
    int defaultAbgabeBesitzerNr() const { return int(getDefaultAbgabeBesitzer()); }

    // Widowhood: whether person `person` (0 taxpayer, 1 spouse) was widowed
    // in the year that begins with the date given to initVerwitwetImSteuerjahr
    // (1 January of the tax year until it is called).
    void initVerwitwetImSteuerjahr(const zDate& jahresbeginn);
    bool getVerwitwetImSteuerjahr(int person) const;

    // Identification numbers carried by more than one person: number to the
    // indexes of the persons carrying it.
    bool hasDoubleIDs(QMap<QString, QList<int>>& doubles) const;
    bool hasDoubleIDs() const;

    // State of residence and of the tax office of person 0 or 1.
    int getBundesland(int person) const;
    int getFinanzamtbundesland(int person) const;

    // Makes the taxpayer's record (and the spouse's while one may be
    // entered) exist, without marking the case changed.
    void initMannFrau();
    // After the records changed wholesale (load, takeover): persons past the
    // last are let go.
    void setAllData();

    // Record of a person index: 0 and 1 the personal records, from 2 on the
    // children's instances in order; null while it does not exist.
    DatenBase* personRecord(int index) const;

private:
    DatenTyp aa1(const char* name) const;
    bool paarNach26() const;

    ProjektIndex m_slot;
    zDate m_verwitwetJahresbeginn;
    mutable std::map<int, std::unique_ptr<Person>> m_persons;
};

// The person list of a case slot; the second argument is kept for the
// callers' form and is 0. Null only for an invalid slot.
PersonenList* PN(ProjektIndex slot, int kind = 0);
