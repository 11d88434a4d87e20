#pragma once
// An objection as a value, in the JSON form the transport sends and writes
// (docs/formats.md, "ELSTER objection and annual data as JSON"): person,
// year, tax number, assessment date, suspension and reasons. The producer
// ("hersteller") a transmitted record carries is not part of the value.
#include "elsterapi.h"

#include <platform/core/identifikator.h>

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

class QJsonParseError;

namespace ElsterAPI {

class EinspruchData
{
public:
    EinspruchData() = default;

    BesitzerType getBesitzer() const { return m_besitzer; }
    void setBesitzer(BesitzerType b) { m_besitzer = b; }
    // 0 when the record names no year: the case's year is taken.
    int getJahr() const { return m_jahr; }
    void setJahr(int jahr) { m_jahr = jahr; }
    QString getSteuernummer() const { return m_steuernummer; }
    void setSteuernummer(const QString& s) { m_steuernummer = s; }
    QDate getBescheiddatum() const { return m_datum; }
    void setBescheiddatum(const QDate& d) { m_datum = d; }
    bool isAussetzung() const { return m_aussetzung; }
    void setAussetzung(bool on) { m_aussetzung = on; }
    const QList<BegruendungItem>& getGruende() const { return m_gruende; }
    void setGruende(const QList<BegruendungItem>& g) { m_gruende = g; }

    QJsonObject toJsonObject() const;
    QByteArray toJson(QJsonDocument::JsonFormat format = QJsonDocument::Indented) const;
    // Reads the JSON form. A syntax error leaves JSON's own error; a document
    // that is no objection (not an object, another data kind, a person other
    // than 1 to 3, an unreadable date, reasons that are no list of texts)
    // sets IllegalValue. Either way an empty object is answered.
    static EinspruchData fromJson(const QString& json, QJsonParseError* error);

    bool operator==(const EinspruchData& o) const;

private:
    BesitzerType m_besitzer = BESITZER_STPFL;
    int m_jahr = 0;
    QString m_steuernummer;
    QDate m_datum;
    bool m_aussetzung = false;
    QList<BegruendungItem> m_gruende;
};

} // namespace ElsterAPI
