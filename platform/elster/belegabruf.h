#pragma once
// Retrieval of the certificates the tax office holds for a person (wage-tax
// certificates, insurance contributions, ...): the data set of one
// certificate (kltVaStDaten), the signed request over the ELSTER spool
// (kltBelegabrufCore), the certificates kept in the case below "Prt_[M]"
// (Prt_) and their takeover into the case's records.
//
// The tax office answers only a request signed with the person's
// certificate, and only with the certificates of the signer; the answer is
// sealed to a key made for the one request. The kind of a certificate
// decides where its values go; the data set names no place in the case.
#include "abadaten.h"
#include "elsterapi.h"
#include "elsterkrypto.h"

#include <platform/core/identifikator.h>
#include <platform/core/projektindex.h>

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class DatenBase;

class kltVaStDaten
{
public:
    QString id;
    QString art;                 // "Lohnsteuerbescheinigung", ...
    QString datenuebermittler;   // who sent it to the tax office
    QDate uebermittelt;
    int jahr = 0;
    BesitzerType besitzer = BESITZER_STPFL;
    QList<QPair<QString, qint64>> werte; // field and cents, in order
    // Kept in the case.
    bool uebernommen = false;
    QStringList hinweise;

    qint64 wert(const QString& feld, bool* found = nullptr) const;
    // The data-set form (docs/formats.md, "Certificate data set").
    QJsonObject toJsonObject() const;
    static kltVaStDaten fromJsonObject(const QJsonObject& o, bool* ok = nullptr);
    // SHA-256 of the data set, the mark of the records it fed.
    QString hash() const;
    // Whether the program knows where the values of this kind go.
    bool isUebernehmbar() const;
    bool operator==(const kltVaStDaten& o) const { return toJsonObject() == o.toJsonObject(); }
};

// The certificates of a case, "Prt_[M]\VaStBeleg{n}" from 1; those of
// the previous year (kept by the takeover of last year's case)
// "Prt_[M]\VaStBelegVorjahr{n}". The sending service's data of each
// person, "Prt_[M]\ABAVersand[n]".
class Prt_
{
public:
    explicit Prt_(ProjektIndex caseIndex = ProjektIndex::activeIndex());
    static const QString Path;   // "Prt_[M]"

    QList<kltVaStDaten> getVaStDaten() const;
    QList<kltVaStDaten> getVaStDatenVorjahr() const;
    // Replace the year's or the previous year's certificates by the list
    // (in its order; an empty list removes them). False without a case.
    bool setVastDataList(const QList<kltVaStDaten>& list);
    bool setVastDataVorjahrList(const QList<kltVaStDaten>& list);

    // The sending service's data of a person: index 1 for the spouse, 0
    // for everyone else.
    static int getBesitzerIndex(BesitzerType besitzer);
    KLT::ABADaten getABAVersandData(BesitzerType besitzer) const;
    // Stores the person's data (empty data remove the record); false without a case.
    bool setABAVersandData(const KLT::ABADaten& data, BesitzerType besitzer);
    // Stores the certificate (replacing the one with its id); false without a case.
    bool store(const kltVaStDaten& beleg);
    // The hints of the certificates taken over (all persons when filter is empty,
    // else those whose certificate id is listed).
    QStringList getVastDUEHintInfoList(const QStringList& filter) const;

    // Takes the certificate's values into the case's records and stores it
    // as taken over with the hints of the takeover. False (with the reason
    // in why) when there is no case.
    bool uebernehmen(kltVaStDaten& beleg, QString* why = nullptr);

private:
    QList<kltVaStDaten> readList(const QString& kind) const;
    bool writeList(const QString& kind, const QList<kltVaStDaten>& list);
    ProjektIndex m_case;
};

// The request to the tax office.
class kltBelegabrufCore
{
public:
    // Fetches the certificates of the year for the person, signed with the
    // certificate (which must carry its PIN; it is wiped afterwards).
    bool abrufen(BesitzerType besitzer, int jahr, kltElsterCertificate& certificate, QList<kltVaStDaten>& belege);
    const ElsterErrorList& getErrorList() const { return m_errors; }

private:
    bool fail(const QString& text);
    ElsterErrorList m_errors;
};

// The login data of the certificate retrieval.
class kltAstLoginData
{
public:
    // Whether a certificate for the retrieval is chosen in the options
    // (section "Printer", key "ElsterSigPath").
    static bool isAstActive();
};
