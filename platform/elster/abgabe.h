#pragma once
// Filing records of a case: each submission, print, retrieval, stack entry
// and objection is a kltAbgabeDaten; AbgabeContainer keeps them in the
// case's FileProperties ("AbgabeAbgabeliste": one compact JSON entry a
// line, docs/formats.md). A record's documents lie in the case's
// DocumentContainer, addressed by type and index.
#include "elsterapi.h"

#include <platform/core/projektindex.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class kltAbgabeDaten
{
    // Form and report texts read a record's values by these names.
    Q_GADGET
    Q_PROPERTY(QString id READ getId)
    Q_PROPERTY(int vorgang READ getVorgang)
    Q_PROPERTY(int besitzer READ getBesitzerNr)
    Q_PROPERTY(QDateTime zeitpunkt READ getZeitpunkt)
    Q_PROPERTY(int datenart READ getDatenart)
    Q_PROPERTY(int jahr READ getJahr)
    Q_PROPERTY(QString ticket READ getTicket)
    Q_PROPERTY(bool authentifiziert READ isAuthentifiziert)
    Q_PROPERTY(QString email READ getEmail)
    Q_PROPERTY(bool gedruckt READ isGedruckt)
    Q_PROPERTY(bool gesendet READ isGesendet)
    Q_PROPERTY(QString titel READ getTitel)

public:
    enum Vorgangstyp : int {
        VorgangKeiner = 0,
        VorgangElster = 1,
        VorgangFormular = 2,
        VorgangBescheidabruf = 3,
        VorgangStapel = 5,
        VorgangEinspruch = 6,
        VorgangEinspruchFormular = 7,
        VorgangElsterAuthentifiziert = 8,
        VorgangEinspruchAuthentifiziert = 10,
        VorgangSendedienst = 11,            // the return handed to the sending service
    };
    enum Dokumenttyp : int {
        DokBegleitschreiben = 1,
        DokElsterHauptvordruck = 2,
        DokFormulareUndAnlagen = 3,
        DokElsterSendebericht = 4,
        DokBescheidSchluesselOeffentlich = 5,
        DokBescheidSchluesselPrivat = 6,
        DokFormulareUndAnlagenEigeneUnterlagen = 7,
        DokSteuerberechnungSteuerpflichtiger = 8,
        DokEinspruch = 9,
    };
    Q_ENUM(Dokumenttyp)

    kltAbgabeDaten();
    kltAbgabeDaten(int vorgang, BesitzerType besitzer);
    // The name of a filing kind, as the test log shows it.
    static QString vorgangName(int vorgang);

    QString getId() const { return m_id; }
    int getVorgang() const { return m_vorgang; }
    void setVorgang(int vorgang) { m_vorgang = vorgang; }
    BesitzerType getBesitzer() const { return m_besitzer; }
    int getBesitzerNr() const { return int(m_besitzer); }
    void setBesitzer(BesitzerType besitzer) { m_besitzer = besitzer; }
    QDateTime getZeitpunkt() const { return m_zeitpunkt; }
    void setZeitpunkt(const QDateTime& t) { m_zeitpunkt = t; }
    int getDatenart() const { return m_datenart; }
    void setDatenart(int datenart) { m_datenart = datenart; }
    int getJahr() const { return m_jahr; }
    void setJahr(int jahr) { m_jahr = jahr; }
    QString getTicket() const { return m_ticket; }
    void setTicket(const QString& ticket) { m_ticket = ticket; }
    bool isAuthentifiziert() const { return m_authentifiziert; }
    void setAuthentifiziert(bool on) { m_authentifiziert = on; }
    ElsterAPI::CertificateMedium getElsterMedium() const { return m_medium; }
    void setElsterMedium(const ElsterAPI::CertificateMedium& medium) { m_medium = medium; }
    QString getBescheidSchluessel() const { return m_schluessel; }
    void setBescheidSchluessel(const QString& keyId) { m_schluessel = keyId; }
    QString getEmail() const { return m_email; }
    void setEmail(const QString& email) { m_email = email; }
    // The assessment retrieval of a transmission: the e-mail address asked
    // for, its PIN (the retrieval key's id), whether the return asked for
    // the assessment, and the kind of the retrieval key (0 not set, 1 the
    // transport's RSA key pair).
    QString getElsterBescheidEmail() const { return m_email; }
    QString getElsterBescheidPIN() const { return m_schluessel; }
    bool getElsterBescheidRueck() const { return m_bescheidRueck; }
    void setElsterBescheidRueck(bool on) { m_bescheidRueck = on; }
    int getBescheidZertifikatType() const { return m_bescheidZertifikatTyp; }
    void setBescheidZertifikatType(int typ) { m_bescheidZertifikatTyp = typ; }
    // Stack entries: whether printed / sent, and the data set to send.
    bool isGedruckt() const { return m_gedruckt; }
    void setGedruckt(bool on) { m_gedruckt = on; }
    bool isGesendet() const { return m_gesendet; }
    void setGesendet(bool on) { m_gesendet = on; }
    QString getTitel() const { return m_titel; }
    void setTitel(const QString& titel) { m_titel = titel; }
    // A sending-service record: what the service last said of the return
    // (kept when a later query learns more).
    enum SendedienstStatus { SendedienstUnbekannt = 0, SendedienstUebermittelt = 1, SendedienstAusstehend = 2 };
    int getSendedienstStatus() const { return m_sendedienstStatus; }
    void setSendedienstStatus(int status) { m_sendedienstStatus = status; }
    QByteArray getDatensatz() const { return m_datensatz; }
    void setDatensatz(const QByteArray& json) { m_datensatz = json; }
    // What a printed or mailed objection records: its state (2 done), a
    // description, the tax number objected under, the person's name, the
    // case file and the program that made it. Written only when set.
    int getStatus() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString& text) { m_description = text; }
    QString getElsterSteuernummer() const { return m_steuernummer; }
    void setElsterSteuernummer(const QString& nummer) { m_steuernummer = nummer; }
    QString getPersonName() const { return m_personName; }
    void setPersonName(const QString& name) { m_personName = name; }
    QString getProjectFilePath() const { return m_projectPath; }
    void setProjectFilePath(const QString& path) { m_projectPath = path; }
    QString getProgrammVersion() const { return m_programmVersion; }
    void setProgrammVersion(const QString& version) { m_programmVersion = version; }
    // The document of a kind and number (number = count appends).
    void setDocumentContainerUUID(int typ, const QString& uuid, int index) { setFile(typ, index, uuid); }

    bool hasFile(int typ, int index = 0) const;
    QString getDocumentContainerUUID(int typ, int index = 0) const;
    int fileCount(int typ) const { return m_dokumente.value(typ).size(); }
    // Sets the document of type and index (index = count appends).
    void setFile(int typ, int index, const QString& uuid);
    void addFile(int typ, const QString& uuid) { setFile(typ, fileCount(typ), uuid); }
    QList<QString> allDocumentUUIDs() const;
    QList<QString> getDocumentContainerUUIDList() const { return allDocumentUUIDs(); }

    // No record found (a default record has kind 0).
    bool isEmpty() const { return m_vorgang == VorgangKeiner; }
    bool isFilled() const { return !isEmpty(); }

    QByteArray toJson() const;
    static kltAbgabeDaten fromJson(const QByteArray& json, bool* ok = nullptr);
    bool operator==(const kltAbgabeDaten& o) const;
    bool operator!=(const kltAbgabeDaten& o) const { return !(*this == o); }

private:
    QString m_id;
    int m_vorgang = VorgangKeiner;
    BesitzerType m_besitzer = BESITZER_KEINER;
    QDateTime m_zeitpunkt;
    int m_datenart = 0;
    int m_jahr = 0;
    QString m_ticket;
    bool m_authentifiziert = false;
    ElsterAPI::CertificateMedium m_medium;
    QString m_schluessel;
    QString m_email;
    bool m_gedruckt = false;
    bool m_gesendet = false;
    QString m_titel;
    int m_sendedienstStatus = SendedienstUnbekannt;
    QByteArray m_datensatz;
    QMap<int, QStringList> m_dokumente;
    int m_status = 0;
    QString m_description;
    QString m_steuernummer;
    QString m_personName;
    QString m_projectPath;
    QString m_programmVersion;
    bool m_bescheidRueck = false;
    int m_bescheidZertifikatTyp = 0;
};

class AbgabeContainer
{
public:
    static constexpr const char* Key = "AbgabeAbgabeliste";
    static constexpr const char* KeyVorjahr = "AbgabeAbgabelisteVorjahr";

    explicit AbgabeContainer(ProjektIndex caseIndex = ProjektIndex::activeIndex());
    // The records of a file's properties read from its header (a profile):
    // read-only, update and remove change nothing.
    explicit AbgabeContainer(const FilePropertiesDict& profile);

    QList<kltAbgabeDaten> getAbgabeList() const { return m_records; }
    // The previous year's records.
    QList<kltAbgabeDaten> getVorjahrList() const;
    // The newest record of the kind(s) for the person; an empty record when
    // there is none. Person 0 matches every person; a record of both
    // persons matches the taxpayer and the spouse.
    kltAbgabeDaten getLastAbgabe(int vorgang, BesitzerType besitzer) const;
    kltAbgabeDaten getLastAbgabe(const QList<int>& vorgaenge, BesitzerType besitzer) const;
    // The records of the kinds (all kinds when empty) for the person, newest first.
    QList<kltAbgabeDaten> getSortedAbgabeList(const QList<int>& vorgaenge, BesitzerType besitzer = BESITZER_KEINER) const;
    kltAbgabeDaten get(const QString& id) const;
    // Stores the record (replacing the one with its id) in the case.
    bool update(const kltAbgabeDaten& record);
    // Removes the record and its documents from the case.
    bool remove(const QString& id);
    // Replaces every record of the case (older entries included) by the
    // list; their documents are the caller's. False without a case.
    bool setAbgabeList(const QList<kltAbgabeDaten>& records);

    // The entries of the stored text: lines that are no JSON record of ours
    // (older forms) are kept as they are.
    static QStringList splitEntries(const QString& text);

private:
    void readRecords(const QString& text);
    void save();
    ProjektIndex m_slot;
    QList<kltAbgabeDaten> m_records;
    QStringList m_foreign;
};
