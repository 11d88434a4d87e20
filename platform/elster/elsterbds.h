#pragma once
// The ELSTER assessments of a person in the case: ElsterBDSListe_ is the
// record "Losst_[M]\ElsterBDSListe_[n]" (n = 0 taxpayer, 1 spouse); each
// entry is an assessment (ElsterBDS) kept as its JSON form, and one of them
// is the current one.
#include "elsterapi.h"

#include <platform/core/projektindex.h>

#include <QList>
#include <QStringList>
#include <QVariant>

class DatenBase;

class ElsterBDS
{
public:
    ElsterBDS() = default;
    ElsterBDS(const ElsterAPI::Steuerbescheid& bescheid, const ElsterAPI::SteuerbescheidInfo& info = {},
              const ElsterAPI::MetaData& meta = {}, const QString& error = QString());
    const ElsterAPI::Steuerbescheid& getSteuerbescheid() const { return m_bescheid; }
    const ElsterAPI::SteuerbescheidData& getData() const { return m_bescheid.getData(); }
    QString getSteuernummer() const { return getData().steuernummer; }
    QDate getBescheiddatum() const { return getData().bescheiddatum; }
    qint64 getFestgesetzt() const { return getData().festgesetzt; }
    QString getWert(const QString& schluessel) const { return getData().wert(schluessel); }
    QString getError() const { return m_error; }
    // Stored with the parser's error: no clean assessment.
    bool isFehlerhaft() const { return !m_error.isEmpty(); }
    bool isEmpty() const { return getData().isEmpty(); }
    // The amount fixed for payment: positive a back payment, negative a
    // refund (the record "ZahlungErstattungAbschlusszahlung", which the
    // tax office gives positive for a refund); ok false without it.
    qint64 getFestsetzungsbetrag(bool* ok) const;
    // A record of the assessment by key; empty when it has none.
    QString getRecord(const QString& schluessel) const { return getWert(schluessel); }
    // A record as a typed value: the head's "Steuernummer", "Finanzamt",
    // "Ticket" (texts), "Jahr" (a number), "Bescheiddatum" (a date) and
    // "Festgesetzt" (euros), then the records: a whole number of cents as
    // euros (a double), a date "yyyy-MM-dd" as a date, anything else as its
    // text. Invalid when the assessment has no such record.
    QVariant getRecordValue(const QString& schluessel) const;
    // The tax office's explanations, in order: the records whose key
    // begins with "Erlaeuterung" (docs/formats.md).
    QStringList getErlaeuterungen() const;

private:
    ElsterAPI::Steuerbescheid m_bescheid;
    QString m_error;
};

class ElsterBDSListe_
{
public:
    // The list of a person (0 taxpayer, 1 spouse) of a case; with create it
    // is made when missing (owner set).
    ElsterBDSListe_(ProjektIndex caseIndex, int personIndex, bool create = false);
    // The same for the case whose root is given.
    ElsterBDSListe_(DatenBase& caseRoot, int personIndex, bool create = false);
    static QString path(int personIndex);
    // The previous year's list of a person, "Losst_[M]\ElsterBDSListeVorjahr_[n]"
    // (the takeover of last year's case keeps that year's lists there).
    static QString pathVorjahr(int personIndex);

    bool isValid() const { return m_record != nullptr; }
    QList<ElsterBDS> GetListe() const;
    int count() const;
    // The current entry's number, -1 when there is none.
    int GetAktuellerBescheidNr() const;
    void SetAktuellerBescheidNr(int nr);
    ElsterBDS getBescheid(int nr) const;
    ElsterBDS GetAktuellerBescheid() const { return getBescheid(GetAktuellerBescheidNr()); }
    // Appends an entry (its error is stored with it, its assessment date in
    // its data). A clean entry becomes current when there was none or when
    // it is dated no earlier than the current one and differs from it; a
    // faulty one never does.
    bool append(const ElsterBDS& bds);
    // An assessment with the same content is in the list.
    bool contains(const ElsterAPI::Steuerbescheid& bescheid) const;

private:
    DatenBase* m_record = nullptr;
};
