/*
 * Serves HTML pages and their stylesheet from resources compiled into the program, and collects
 * survey answers. Page requests go through pageBytes, which checks the name before it becomes a
 * resource path; webPage returns the bytes, webPageAddress only the path under which webPage would
 * serve them. surveyAnswer checks a posted form, appends it to a file in the data directory and
 * replies with a page from the same resources.
 */
#include "dienstwebpages.h"

#include "dienstreplies.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

// Q_INIT_RESOURCE can't be used inside a namespace, so this wrapper has to stay at global scope.
static void initPagesResource() { Q_INIT_RESOURCE(seiten); }

namespace Dienst {

namespace {

const QString Prefix = QStringLiteral("/seiten/");
const QString Resource = QStringLiteral(":/dienstseiten/");

// A name is one path segment of letters, digits, dots and dashes: nothing
// of a request reaches the resource path beyond that.
bool validName(const QString& name)
{
    // 1 to 64 characters, the first a letter or digit: "../x" fails at its first dot, "a/b" at the
    // slash.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9.-]{0,63}$"));
    return pattern.match(name).hasMatch();
}

// On false, *bytes is left as it was.
bool pageBytes(const QString& name, QByteArray* bytes)
{
    initPagesResource();
    if (!validName(name))
        return false;
    QFile file(Resource + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

} // namespace

QStringList webPageNames()
{
    initPagesResource();
    QStringList names = QDir(Resource).entryList(QDir::Files);
    names.removeAll(QStringLiteral("style.css"));
    return names;
}

Reply webPage(const Request& request)
{
    if (request.method != QLatin1String("GET") || !request.path.startsWith(Prefix))
        return notFound(QStringLiteral("Diese Seite gibt es nicht."));
    const QString name = request.path.mid(Prefix.size());
    QByteArray bytes;
    if (!pageBytes(name, &bytes))
        return notFound(QStringLiteral("Diese Seite gibt es nicht."));
    Reply reply;
    // Page names carry no suffix, so whatever doesn't end in .css goes out as HTML.
    reply.contentType = name.endsWith(QLatin1String(".css")) ? QByteArray("text/css; charset=utf-8")
                                                             : QByteArray("text/html; charset=utf-8");
    reply.body = bytes;
    reply.headers << qMakePair(QByteArray("Content-Security-Policy"),
                               QByteArray("default-src 'self'; script-src 'none'; frame-ancestors 'none'"));
    return reply;
}

Reply webPageAddress(const Request& request, const QString& name)
{
    QByteArray bytes;
    // webPage does serve the stylesheet, but it is no page to open in a browser.
    if (request.method != QLatin1String("GET") || name == QLatin1String("style.css") || !pageBytes(name, &bytes))
        return notFound(QStringLiteral("Diese Seite gibt es beim Dienst nicht."));
    return jsonReply(200, QJsonObject{{QStringLiteral("path"), Prefix + name}});
}

Reply surveyAnswer(const Request& request, const QString& dataDir)
{
    if (request.method != QLatin1String("POST") || request.body.size() > 8192)
        return badRequest();
    // '+' has to be replaced before percent-decoding: a plus the user typed arrives as %2B and so
    // survives.
    QUrlQuery form;
    // A form sends '+' for a space.
    form.setQuery(QString::fromUtf8(QByteArray(request.body).replace('+', ' ')));
    const QString fit = form.queryItemValue(QStringLiteral("passung"), QUrl::FullyDecoded);
    const QString remark = form.queryItemValue(QStringLiteral("anmerkung"), QUrl::FullyDecoded).trimmed();
    static const QStringList fits{QStringLiteral("genau"), QStringLiteral("etwas"), QStringLiteral("stark")};
    // A missing passung reads as an empty string and is refused here too. The remark is measured
    // after trimming, in UTF-16 units; exactly 500 still passes.
    if (!fits.contains(fit) || remark.size() > 500)
        return badRequest(QStringLiteral("Bitte wählen Sie, wie gut die Berechnung gepasst hat."));
    QDir().mkpath(dataDir);
    QFile file(QDir(dataDir).filePath(QStringLiteral("umfrage.jsonl")));
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly))
        return storeFailed();
    const QJsonObject answer{{QStringLiteral("passung"), fit},
                             {QStringLiteral("anmerkung"), remark},
                             {QStringLiteral("datum"), QDate::currentDate().toString(Qt::ISODate)}};
    // Compact JSON escapes line breaks within the remark, so each answer stays on one line of the
    // file.
    const QByteArray line = QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n';
    if (file.write(line) != line.size())
        return storeFailed();
    QByteArray page;
    pageBytes(QStringLiteral("umfrage-danke"), &page);
    Reply reply;
    reply.contentType = QByteArray("text/html; charset=utf-8");
    reply.body = page;
    reply.headers << qMakePair(QByteArray("Content-Security-Policy"),
                               QByteArray("default-src 'self'; script-src 'none'; frame-ancestors 'none'"));
    return reply;
}

} // namespace Dienst
