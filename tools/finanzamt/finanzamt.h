#pragma once
// The local tax office over an ELSTER spool folder: each complete
// transmission in "ausgang" is taken out, its signature checked against the
// CA, and answered in "antworten" with a receipt (ticket, time) or error
// lines. An accepted annual return is assessed with the income-tax
// computation from the sent values, less the deviations laid into
// "<data>/abweichungen.json" (field number to cents), under a tax number
// that follows from the sent fields; a prepared assessment
// in "<data>/vorbereitet" is served instead (oldest first). The assessment
// goes encrypted to the return's retrieval key into "bescheide".
// Objections are acknowledged. A signed request for certificates
// (data kind 22) is answered with the data sets in
// "<data>/bescheinigungen/*.json" whose "inhaber" is the signer, sealed to
// the request's key. Every verified transmission is noted in
// "<data>/protokoll.jsonl".
#include <QByteArray>
#include <QJsonObject>
#include <QString>

class Finanzamt
{
public:
    Finanzamt(const QString& spool, const QByteArray& caPem, const QString& dataDir);
    bool prepare(QString* why);
    // Answers every complete transmission waiting; answers how many.
    int processPending();
    // One transmission; the answer object (with "id").
    QJsonObject process(const QByteArray& transmission);

private:
    QJsonObject reject(const QString& id, int code, const QString& text, const QString& feld = QString()) const;
    QJsonObject assess(const QJsonObject& datensatz, const QString& ticket) const;
    bool placeAssessment(const QByteArray& publicKey, const QString& ticket, const QJsonObject& datensatz,
                         QString* why) const;
    void note(const QJsonObject& entry) const;
    QJsonObject answerBelegabruf(const QString& id, const QJsonObject& t, const QJsonObject& anfrage,
                                 const QString& signer) const;

    QString m_spool;
    QByteArray m_ca;
    QString m_data;
};
