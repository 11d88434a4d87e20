// The assessment retrieval: its set-up, activation and the letters kept.
#include "dienstreplies.h"
#include "dienstservices.h"

#include <platform/core/jsonreader.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextCodec>
#include <QUuid>

#include <algorithm>

namespace Dienst {

QString Retrieval::statePath(const QString& account) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("retrieval/%1.json").arg(account));
}

// One letter per person: account a1 and person 2 give retrieval/a1-brief-2.txt. A later set-up for
// the same person overwrites it.
QString Retrieval::letterPath(const QString& account, int person) const
{
    return QDir(m_dataDir).filePath(QStringLiteral("retrieval/%1-brief-%2.txt").arg(account).arg(person));
}

Reply Retrieval::handle(const Request& request, const QString& call, const Caller& caller)
{
    // The id becomes part of the names built by statePath and letterPath, so it is checked before
    // either is used.
    if (!isSafeId(caller.accountId))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Das Konto hat keine gültige Kennung."));
    if (call == QLatin1String("/retrieval/status") && request.method == QLatin1String("GET")) {
        QJsonObject state;
        if (!readObjectFile(statePath(caller.accountId), &state))
            return storeFailed();
        // Only the person numbers go out; the digests of id number and code stay in the state
        // file.
        QJsonArray persons;
        for (const QJsonValue& v : state.value(QStringLiteral("persons")).toArray())
            persons.append(QJsonObject{{QStringLiteral("person"), v.toObject().value(QStringLiteral("person")).toInt()}});
        return jsonReply(200, QJsonObject{{QStringLiteral("status"), state.value(QStringLiteral("status")).toInt(0)},
                                          {QStringLiteral("persons"), persons}});
    }
    if (call == QLatin1String("/retrieval/setup") && request.method == QLatin1String("POST"))
        return setup(request, caller);
    if (call == QLatin1String("/retrieval/activate") && request.method == QLatin1String("POST"))
        return activate(request, caller);
    return errorReply(404, QStringLiteral("unknown"), QStringLiteral("Unbekannte Adresse."));
}

// Gives each of one or two persons a code of their own. The state keeps digests of code and id
// number, and the plain code goes into the letter. The status runs from 0 (nothing set up) over 1
// (codes issued) to 2 (activated).
Reply Retrieval::setup(const Request& request, const Caller& caller)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return badRequest();
    const QJsonArray persons = body.value(QStringLiteral("persons")).toArray();
    if (persons.isEmpty() || persons.size() > 2)
        return badRequest(QStringLiteral("Bitte wählen Sie mindestens eine Person aus."));
    static const QRegularExpression idRe(QStringLiteral("^[1-9][0-9]{10}$"));
    // Both lists are filled before anything is written, so a wrong entry for the second person
    // leaves the disk as it was.
    QJsonArray kept;
    QList<QPair<int, QString>> letters;
    for (const QJsonValue& v : persons) {
        const QJsonObject p = v.toObject();
        const int person = p.value(QStringLiteral("person")).toInt();
        const QString idNr = p.value(QStringLiteral("idNr")).toString();
        const QString name = p.value(QStringLiteral("name")).toString().left(100);
        if ((person != 1 && person != 2) || !idRe.match(idNr).hasMatch())
            return badRequest(QStringLiteral("Die Identifikationsnummer muss aus elf Ziffern bestehen."));
        const QString code = newActivationCode();
        kept.append(QJsonObject{{QStringLiteral("person"), person},
                                {QStringLiteral("idNrSha256"), QString::fromLatin1(sha256Hex(idNr.toUtf8()))},
                                {QStringLiteral("codeSha256"), QString::fromLatin1(sha256Hex(code.toUtf8()))}});
        letters.append(qMakePair(person, QStringLiteral("Freischaltcode für den Datenabruf von %1: %2\n").arg(name, code)));
    }
    QDir().mkpath(QDir(m_dataDir).filePath(QStringLiteral("retrieval")));
    // The letters go before the state: status 1 is recorded only once each code can be read in its
    // letter.
    for (const auto& l : letters)
        if (!writeFileAtomically(letterPath(caller.accountId, l.first), l.second.toUtf8()))
            return storeFailed();
    // Replaces the earlier state as a whole, so the codes of a former set-up no longer count and
    // the wrong tries start at 0.
    const QJsonObject state{{QStringLiteral("status"), 1}, {QStringLiteral("persons"), kept}, {QStringLiteral("wrong"), 0}};
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(200, QJsonObject{{QStringLiteral("status"), 1}});
}

Reply Retrieval::activate(const Request& request, const Caller& caller)
{
    QJsonObject body;
    if (!parseObject(request.body, &body))
        return badRequest();
    QJsonObject state;
    if (!readObjectFile(statePath(caller.accountId), &state))
        return storeFailed();
    if (state.value(QStringLiteral("status")).toInt() != 1)
        return errorReply(409, QStringLiteral("no-setup"), QStringLiteral("Für dieses Konto wurden keine Freischaltcodes angefordert."));
    // A code typed as " ab12 " is hashed as AB12. This relies on newActivationCode issuing codes
    // without lower-case letters.
    QHash<int, QString> given;
    for (const QJsonValue& v : body.value(QStringLiteral("codes")).toArray())
        given.insert(v.toObject().value(QStringLiteral("person")).toInt(),
                     v.toObject().value(QStringLiteral("code")).toString().trimmed().toUpper());
    // The codes of all persons must be right in the same call; a person for whom no code came is
    // compared with an empty one.
    bool right = true;
    for (const QJsonValue& v : state.value(QStringLiteral("persons")).toArray())
        right = right && QString::fromLatin1(sha256Hex(given.value(v.toObject().value(QStringLiteral("person")).toInt()).toUtf8()))
                             == v.toObject().value(QStringLiteral("codeSha256")).toString();
    if (!right) {
        // Counted per call, not per person. The first four wrong calls store 1 to 4 and may be
        // repeated; the fifth leaves status 0 alone in the state, which drops the digests, so the
        // next call ends in no-setup.
        const int wrong = state.value(QStringLiteral("wrong")).toInt() + 1;
        const bool cancelled = wrong >= 5;
        state.insert(QStringLiteral("wrong"), wrong);
        if (cancelled)
            state = QJsonObject{{QStringLiteral("status"), 0}};
        if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
            return storeFailed();
        return errorReply(400, QStringLiteral("wrong-code"),
                          cancelled ? QStringLiteral("Der Freischaltcode war zu oft falsch. Bitte richten Sie den Datenabruf neu ein.")
                                    : QStringLiteral("Der Freischaltcode ist nicht richtig. Bitte prüfen Sie Ihre Eingabe."));
    }
    // The persons stay in the state. A further activation is then answered with 409, because it
    // needs status 1.
    state.insert(QStringLiteral("status"), 2);
    state.insert(QStringLiteral("wrong"), 0);
    if (!writeFileAtomically(statePath(caller.accountId), QJsonDocument(state).toJson()))
        return storeFailed();
    return jsonReply(200, QJsonObject{{QStringLiteral("status"), 2}});
}

} // namespace Dienst
