#pragma once
// The sending service's data of one person in the case (KLT::ABADaten): the
// account the person's documents went through and one entry per sending
// the service took. Prt_ keeps one per person ("Prt_[M]\ABAVersand[n]",
// n = Prt_::getBesitzerIndex). Its JSON form is docs/formats.md, "Sending-
// service data of a person"; the account's access data are shown masked.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace KLT {

struct ABADatenEntry {
    enum Status { Unbekannt = 0, Uebermittelt = 1, Ausstehend = 2 };
    QString id;        // the service's id of the sending
    QString art;       // "Abgabe" or "Einspruch"
    QString steuerId;  // the person's tax identification number, empty when unknown
    int jahr = 0;
    int status = Unbekannt;
    QDateTime zeitpunkt;

    bool operator==(const ABADatenEntry& o) const
    {
        return id == o.id && art == o.art && steuerId == o.steuerId && jahr == o.jahr && status == o.status
               && zeitpunkt == o.zeitpunkt;
    }
};

class ABADaten
{
public:
    // What a masked access value reads in the JSON text.
    static QString maske() { return QStringLiteral("********"); }

    // The account (its id and login name): the access data of the service.
    QString kontoId;
    QString kontoName;
    QList<ABADatenEntry> entries;

    bool isEmpty() const { return kontoId.isEmpty() && kontoName.isEmpty() && entries.isEmpty(); }
    // A return handed to the service is among the entries.
    bool isAbgegeben() const;

    // The JSON text for people to read and edit: the access data masked.
    QString toJSON() const;
    // Fills the data from an edited text. A masked value left as it is
    // keeps the value held here. False, nothing changed, for a text that is
    // no such object.
    bool fromJSON(const QString& text);

    // The stored form (nothing masked) and back; ok false for a foreign object.
    QJsonObject toJsonObject(bool masked) const;
    static ABADaten fromJsonObject(const QJsonObject& o, const ABADaten& before, bool* ok);

    bool operator==(const ABADaten& o) const
    {
        return kontoId == o.kontoId && kontoName == o.kontoName && entries == o.entries;
    }
};

} // namespace KLT
