#pragma once
// The data of one assessment check: whose assessment, the values read from
// the ELSTER assessment and from the program's own computation, the
// objection deadline, the check texts and dialog entries per value, the
// deviations and objections the steps collect, and the choices made for the
// objection. It composes the objection letter (sender, letterhead,
// introduction, points, closing, sample-letter text modules, placeholders)
// and builds the objection data for ELSTER and the sending service.
//
// What must survive lives in the case: the assessment tables (Bds003_ with
// its check records: marks, objection texts, letter places, letterhead,
// introduction, closing, sender) and the recorded program value in the
// file properties.
#include "einspruchtextblock.h"

#include <platform/cloud/kltabataxcore.h>
#include <platform/core/eurotype.h>
#include <platform/core/identifikator.h>
#include <platform/core/zdate.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/gui/wizard.h>
#include <platform/taxcalc/vergleiche.h>
#include <services/musterbriefe/musterbrieftext.h>

#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class Bds003_;
class DatenBase;
class kltABAEinspruchData;
class kltElsterEinspruchData;
class kxCloudAccessManager;
class kxOptionsDict;
class parseStruct;
class Steuer;
class TBescheidWerte;
class TSteuer;

// One input dialog that belongs to a value.
class DialogEinsprung
{
public:
    // A path ending in "\$FOCUS" loses every "\$FOCUS"; then its macros are expanded.
    DialogEinsprung(const QString& steuervariable, const QString& pfad, const QString& titel);
    QString getSteuervariable() const { return m_variable; }
    QString getPfad() const { return m_pfad; }
    QString getTitel() const { return m_titel; }

private:
    QString m_variable;
    QString m_pfad;
    QString m_titel;
};

// A row of the check-text table.
struct Bescheidpruefungstext {
    QString leer;
    QString var;
    QString condition;
    QString text;
    QString schlagwort;
    QString mbid;
};

namespace KLT {

class BescheidpruefungWizardData : public WizardStepsDataInterface
{
    Q_OBJECT
public:
    explicit BescheidpruefungWizardData(const QString& name);
    ~BescheidpruefungWizardData() override;

    void reset() override;

    // -- fields
    kxOptionsDict* getPrinterOptions() const { return m_printerOptions; }
    int getBesitzer() const { return m_besitzer; }
    void setBesitzer(const int& besitzer) { m_besitzer = besitzer; }
    bool isFristanzeigeVersteckt() const { return m_fristVersteckt; }
    void setFristanzeigeVersteckt(bool on) { m_fristVersteckt = on; }
    bool isProgrammErstattung() const { return m_programmErstattung; }
    EuroType getProgrammwert() const { return m_programmwert; }
    EuroType getGemerkterProgrammwert() const { return m_gemerkterProgrammwert; }
    // The recorded value is a refund (as the program's value was then).
    bool isGemerkterProgrammwertErstattung() const { return m_gemerkteErstattung; }
    // The program's result now less its result at filing, each counted
    // positive for a refund: above zero the case changed in the taxpayer's favour.
    EuroType getAenderungSeitAbgabe() const;
    // A value of the case changed since the assessment was first read (the
    // program's value at filing differs from the one now): true, with the
    // amounts as texts; false for a text or number, or when nothing changed.
    static bool isGeaendertSeitAbgabe(const TBescheidWerte* werte, QString* abgabe = nullptr, QString* jetzt = nullptr,
                                      QString* amt = nullptr);
    // The reason a letter proposes for a value changed since filing ("" for none).
    static QString aenderungsBegruendung(const TBescheidWerte* werte);
    bool isBescheidErstattung() const { return m_bescheidErstattung; }
    EuroType getFestsetzungsbetrag() const { return m_festsetzungsbetrag; }
    QString getSteuernummer() const { return m_steuernummer; }
    QString getElsterSteuernummer() const { return m_elsterSteuernummer; }
    zDate getUebermittlungsdatum() const { return m_uebermittlungsdatum; }
    zTime getUebermittlungszeit() const { return m_uebermittlungszeit; }
    zDate getBescheiddatum() const { return m_bescheiddatum; }
    // The assessed year: the assessment's own, else the case's (a later
    // year than the program's income-tax year is not assessed yet: then that
    // year), else the program's income-tax year.
    int getBescheidjahr() const;
    zDate getFristablauf() const { return m_fristablauf; }
    // Days from today to the deadline (negative once passed); 0 without a
    // deadline. hatFrist (when given) tells an unknown deadline from today.
    int getTageBisFristablauf(bool* hatFrist = nullptr) const;
    QVector<DialogEinsprung> getDialogEinspruenge(const QString& variable) const;
    int getAbsender() const { return m_absender; }
    void setAbsender(int sender) { m_absender = sender; }
    QVector<QPair<QString, QString>>& getAbweichungen() { return m_abweichungen; }
    void setAbweichungen(const QVector<QPair<QString, QString>>& v) { m_abweichungen = v; }
    QVector<QPair<QString, QString>>& getEinsprueche() { return m_einsprueche; }
    void setEinsprueche(const QVector<QPair<QString, QString>>& v) { m_einsprueche = v; }
    bool isAdV() const { return m_adv; }
    void setAdV(bool on) { m_adv = on; }
    int getVersandart() const { return m_versandart; }
    void setVersandart(int way) { m_versandart = way; }
    bool isGeaenderterBescheid() const { return m_geaendert; }
    bool isPermissionGranted() const { return m_permission; }
    void setPermissionGranted(bool on) { m_permission = on; }
    bool isIdentificationCompleted() const { return m_identification; }
    void setIdentificationCompleted(bool on) { m_identification = on; }
    kxCloudAccessManager* cloudAccessManager() const { return m_cloud; }
    bool isMusterfall() const;
    static bool isElsterTestversand();

    bool hatAbweichung() const;
    bool hatAktuelleAbweichung() const;
    EuroType getDifferenz() const;

    void resetEinsprueche();
    void collectEinsprueche();

    // -- loading (the person's assessment table and ELSTER assessment)
    Bds003_* getBds003() const;
    bool existBescheid() const;
    // Whose assessment table the check of the person (BESITZER_*) reads: its
    // own, but in a joint assessment one assessment covers both spouses, so
    // the spouse's check reads the paper assessment typed in under the
    // taxpayer when the spouse has none of their own.
    static int tabellenBesitzer(const Steuer* fall, int besitzer);
    int tabellenBesitzer() const;
    // The assessment to check was typed in (the form "Steuerbescheid", or
    // the sample case's): the case holds no ELSTER assessment of the person,
    // its values stand in the check's table.
    bool isPapierBescheid() const;
    // What a typed-in assessment settles: the assessed income tax, surcharge
    // and church tax against what was withheld (the case's wage and capital
    // statements); *erstattung when the office refunds. Null without a typed
    // assessment or its income tax.
    EuroType papierFestsetzung(bool* erstattung) const;
    ElsterAPI::Steuerbescheid getAktuellerSteuerbescheid() const;
    // How many assessments of the person the case keeps (the current one among them).
    int getAnzahlBescheide() const;
    void loadElsterBescheid();
    void loescheElsterBescheide();
    void calcProgrammwerte();
    void readBescheiddaten();
    bool isAbweichend(const QString& variable, bool* gelesen) const;
    void initManualBescheidDialogData();
    int getSteuerberechnungIndex() const;
    QString getFinanzamtName() const;
    QString getFinanzamtEmail() const;
    void getPersonAnschrift(QString& strasse, QString& plz, QString& ort) const;
    void getPersonenText(QString& text1, QString& text2) const;
    // The option keys of the recorded program value.
    static QString programmwertKey(int besitzer);
    // The option beside it: 1 when the recorded value is a refund.
    static QString programmwertArtKey(int besitzer);

    // -- check texts
    QString getBescheidpruefungstext(const QString& key, QString& schlagwort, QStringList& mbids,
                                     const bool& mitBedingung);

    // -- the objection letter
    QVector<EinspruchTextblock> getEinspruchTextblocks(const QString& variable, const QString& text,
                                                       TBescheidWerte** werte);
    QHash<int, EinspruchAbsender> getAbsenderListe(bool plain);
    QString getBriefkopf(bool plain, bool store, QString* name = nullptr, QString* anschrift = nullptr);
    QString getEinleitung(QVector<QPair<QString, QString>>* alternativen);
    QString getStandardEinleitung();
    QString getGrussformel(QVector<QPair<QString, QString>>* alternativen);
    QString getStandardGrussformel();
    QString getAdVText() const;
    QVector<QPair<QString, QString>> getMusterbriefBausteine(const QString& variable);
    QStringList getMusterbriefIds(const QString& variable);
    QString getMusterbrief(const QString& id, QString& beschreibung);
    QStringList getPlatzhalterInBegruendung(int width);
    QString getEinspruchPdfDateiname(bool nameOnly, int number) const;

    // -- placeholders
    // Who sends the objection, as the letter's sender choice stores it.
    enum Absender : int {
        AbsenderSelbst = 0,                   // the taxpayers themselves
        AbsenderEmpfangsbevollmaechtigter = 1, // their authorised recipient
        AbsenderMitwirkender = 2,             // an adviser who took part
    };
    // Whose details fill the sender's placeholders. The numbers are the
    // person kinds of the letter templates; only the taxpayer, the spouse
    // and both together have details in the case.
    enum AbsenderArt : int {
        ArtSteuerpflichtiger = 0,                 // the taxpayer
        ArtEhegatte = 1,                          // the spouse
        ArtMitwirkender = 5,                      // the adviser who took part
        ArtEmpfangsbevollmaechtigter = 6,         // the recipient authorised by the taxpayer or by both
        ArtEmpfangsbevollmaechtigterEhegatte = 7, // the recipient authorised by the spouse
        ArtEhegattenGemeinsam = 8,                // both spouses together
    };
    QString replaceBriefPlatzhalter(const QString& text, bool keepRtf);
    QMap<QString, QString> getBriefPlatzhalter(int absenderArt, int stpflArt, const QMap<QString, QString>& map);
    // Joint assessment of the case's filing.
    bool isZusammenveranlagung() const;

    // -- objection data
    QVector<QPair<QString, QString>> getSortierteEinsprueche() const;
    kltElsterEinspruchData getElsterEinspruchData(int* anzahl);
    kltABAEinspruchData getABAEinspruchData(int* anzahl);

    // A person record as the letter reads it (kinds: 0 taxpayer, 1 spouse,
    // 5 contributing person, 6 and 7 authorised recipient, 8 both).
    struct PersonInfo {
        QString titel, vorname, name, strasse, plz, ort, telefon, fax, mobil, email, internet;
        QString zustellvermerk, steuernummer, idnr, mandantennummer;
        bool isEmpty() const { return vorname.isEmpty() && name.isEmpty() && strasse.isEmpty() && ort.isEmpty(); }
    };
    PersonInfo getPersonInfo(int art) const;
    struct FinanzamtInfo {
        QString name, strasse, plz, ort, telefon, fax, email, internet;
        QString oeffnungszeiten, postfach, postfachPlz;
    };
    // The office's name from the case's tax number page, its address and
    // ways of contact as the user entered them for the case.
    FinanzamtInfo getFinanzamtInfo() const;
    // Keeps the office's address and contact with the case (its name too,
    // where the case's tax number page names no office).
    static void setFinanzamtAnschrift(const FinanzamtInfo& info);
    // The office's name as the case's tax number page gives it; empty when none.
    static QString finanzamtNameDesFalls();
    // What the objection letter is filled with: names, address, tax number,
    // tax office, assessment year and date, the points marked.
    Musterbriefe::BriefAngaben getBriefAngaben() const;
    // The same facts of the open case for any letter (the sample letters):
    // the assessment the case holds, both names for a joint assessment;
    // none without an open case.
    static std::optional<Musterbriefe::BriefAngaben> briefAngabenDesFalls();

    // The comparisons the law makes in the person's computation (§31,
    // §32d(6), §10(4a)) as rows of a two-column HTML table; empty when
    // there are none.
    QString getVergleichsrechnungenHtml() const;
    // The same comparisons as data, for the printed comparison.
    QList<TaxCalc::Vergleich> getVergleichsrechnungen() const;

signals:
    void progressBarStart(QString title, int min, int max, bool darken, bool showIt);
    void progressBarStart(QString title, int min, int max, bool darken);
    void progressBarStart(QString title, int min, int max);
    void progressBarStart(QString title, int min);
    void progressBarStart(QString title);
    void progressBarStep();
    void progressBarStop();

private:
    void init();
    void readBescheidpruefungstexte();
    Steuer* steuer() const;
    const TSteuer* berechnung() const;
    // The computation of the person checked: the couple's, or in separate
    // assessments the person's own.
    const TSteuer* personenBerechnung() const;
    QString lookupText(const QString& key, QString& schlagwort, QStringList& mbids, bool mitBedingung,
                       parseStruct* context, QSet<QString>& besucht);
    static QString variableNichtGefunden(const QString& variable);

    kxOptionsDict* m_printerOptions = nullptr;
    int m_besitzer = 1;
    bool m_fristVersteckt = false;
    bool m_programmErstattung = false;
    EuroType m_programmwert = EuroType::fromCents(0);
    EuroType m_gemerkterProgrammwert = EuroType::fromCents(0);
    bool m_gemerkteErstattung = false;
    bool m_bescheidErstattung = false;
    EuroType m_festsetzungsbetrag = EuroType::fromCents(0);
    QString m_steuernummer;
    QString m_elsterSteuernummer;
    zDate m_uebermittlungsdatum;
    zTime m_uebermittlungszeit;
    zDate m_bescheiddatum;
    int m_bescheidjahr = 0;
    zDate m_fristablauf;
    QVector<Bescheidpruefungstext> m_texte;
    QMap<QString, QVector<DialogEinsprung>> m_dialogEinspruenge;
    int m_absender = 0;
    QVector<QPair<QString, QString>> m_abweichungen;
    QVector<QPair<QString, QString>> m_einsprueche;
    bool m_adv = false;
    int m_versandart = 0;
    bool m_geaendert = false;
    bool m_permission = false;
    bool m_identification = false;
    kxCloudAccessManager* m_cloud = nullptr;
};

} // namespace KLT
