// The cloud store's web application: the front page and the account's
// list of case files, plain HTML in German.
#include "dienstwebapp.h"

#include "dienstreplies.h"
#include "dienstservices.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace Dienst {

namespace {

// The path checks, the ticket's address and the redirect are all built from this one value, so
// they move together.
const QString Base = QStringLiteral("/app");

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Title and account name are escaped here, but body goes in as it is: callers must escape any
// stored text they put into it.
Reply htmlPage(int status, const QString& title, const QString& accountName, const QString& body)
{
    // Both placeholders are filled in one pass, so an account name that contains %1 is not taken
    // for a placeholder.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"/><title>%1 – Tavirel</title><style>"
        "body{font-family:sans-serif;margin:0;background:#f3f5f8;color:#1d2733}"
        "header{background:#2b6d4f;color:#fff;padding:14px 28px;font-size:20px}"
        "header small{display:block;font-size:13px;opacity:.85}"
        "main{max-width:760px;margin:24px auto;background:#fff;padding:20px 28px;border-radius:6px;"
        "box-shadow:0 1px 3px rgba(0,0,0,.15)}h1{font-size:20px;margin-top:0}"
        "table{border-collapse:collapse;width:100%}th,td{text-align:left;padding:6px 8px;border-bottom:1px solid #dde3ea}"
        ".hinweis{background:#e8f3e8;border:1px solid #8cc08c;padding:8px 12px;border-radius:4px}"
        ".fehler{background:#fdecea;border:1px solid #e0867d;padding:8px 12px;border-radius:4px}"
        "</style></head><body><header>Tavirel<small>Ihre Steuerfälle in der Cloud, vom Dienst auf diesem Computer%2"
        "</small></header><main>")
                       .arg(esc(title), accountName.isEmpty() ? QString()
                                                              : QStringLiteral(" · angemeldet als %1").arg(esc(accountName)));
    // body is joined on after arg has run, so percent signs in file names stay as they are.
    html += QStringLiteral("<h1>%1</h1>").arg(esc(title)) + body + QStringLiteral("</main></body></html>\n");
    Reply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = html.toUtf8();
    // no-store keeps the account's list out of the browser's cache. The policy blocks everything
    // except the inline style block above, so a script, image or form added to a page will not
    // work until the policy is changed with it.
    reply.headers = {{"Cache-Control", "no-store"},
                     {"Content-Security-Policy",
                      "default-src 'none'; style-src 'unsafe-inline'; form-action 'none'; frame-ancestors 'none'; "
                      "base-uri 'none'"},
                     {"X-Frame-Options", "DENY"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"}};
    return reply;
}

// Shown on the front page, after an invalid ticket and without a visit, as all three leave the
// user with the same next step.
const QString HowToOpen = QStringLiteral(
    "<p>Um Ihre Fälle hier zu sehen, melden Sie sich im Steuerprogramm bei Tavirel an und wählen Sie dort im "
    "Menü von Tavirel „Mein Tavirel im Browser öffnen“. Das Programm öffnet diese Seite dann mit Ihrer Anmeldung; "
    "ein Passwort geben Sie im Browser nicht ein.</p>");

// Turns the stored time into German local time, so 2024-01-15T12:00:00Z shows as 15.01.2024 13:00.
// Missing or malformed text gives an empty cell.
QString when(const QString& iso)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    return t.isValid() ? t.toTimeZone(QTimeZone("Europe/Berlin")).toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

} // namespace

// The slash after the base keeps out addresses such as /apple. A path like /app/x is accepted here
// and then gets a 404 from handle.
bool WebApp::isWebAppPath(const QString& path)
{
    return path == QLatin1String("/") || path == Base || path.startsWith(Base + QLatin1Char('/'));
}

// Reached through route after its session check, which is how a logged-in program vouches for a
// browser. The reply holds a path without a host; the client puts the service's address in front.
Reply WebApp::ticket(const Caller& caller)
{
    const QByteArray secret = m_visits.issue(caller);
    return jsonReply(200, QJsonObject{{QStringLiteral("path"),
                                       QStringLiteral("%1/start?ticket=%2").arg(Base, QString::fromLatin1(secret))}});
}

Reply WebApp::frontPage() const
{
    return htmlPage(200, QStringLiteral("Tavirel im Browser"), QString(),
                    QStringLiteral("<p>Mit Tavirel liegen Ihre Steuerfälle sicher in der Cloud: Sie öffnen und speichern "
                                   "sie aus dem Steuerprogramm auf jedem Ihrer Computer, und hier sehen Sie, welche Fälle "
                                   "gespeichert sind und wann sie zuletzt geändert wurden.</p>")
                        + HowToOpen);
}

// Trades the ticket from the address for a visit cookie. The 303 then makes the browser fetch the
// plain /app address, so the page it ends on no longer carries the ticket, and no-referrer keeps
// that address from being passed on.
Reply WebApp::start(const Request& request)
{
    const auto ticket = m_visits.redeem(request);
    if (!ticket)
        return htmlPage(403, QStringLiteral("Sitzung abgelaufen"), QString(),
                        QStringLiteral("<p class=\"fehler\">Diese Adresse ist nicht mehr gültig.</p>") + HowToOpen);
    const QByteArray cookie = m_visits.open(Visit{ticket->account, ticket->accountName});
    Reply reply;
    reply.status = 303;
    reply.contentType = "text/plain; charset=utf-8";
    // A body of its own: a browser that stops at the redirect reads where to go.
    reply.body = QByteArray("Weiter zu ") + Base.toUtf8() + '\n';
    reply.headers = {{"Location", Base.toUtf8()},
                     {"Cache-Control", "no-store"},
                     {"Referrer-Policy", "no-referrer"},
                     {"Set-Cookie", cookie}};
    return reply;
}

Reply WebApp::caseList(const Visit& visit)
{
    QJsonArray files;
    // A store that cannot be read gets a page of its own, so the user does not take the damage for
    // an empty cloud.
    if (!m_cases.filesOf(Caller{visit.account, visit.accountName}, &files))
        return htmlPage(500, QStringLiteral("Ihre Steuerfälle"), visit.accountName,
                        QStringLiteral("<p class=\"fehler\">Der Speicher der Cloud ist beschädigt; Ihre Fälle lassen "
                                       "sich gerade nicht anzeigen.</p>"));
    QString body;
    int cases = 0;
    QString rows;
    for (const QJsonValue& v : files) {
        // An entry without a kind counts as a case, because the default is 1.
        const QJsonObject f = v.toObject();
        // Certificates and other files of the store are not cases.
        if (f.value(QStringLiteral("kind")).toInt(1) != 1)
            continue;
        ++cases;
        const int year = f.value(QStringLiteral("taxYear")).toInt();
        // -1 stands for a missing size, which differs from an empty file with size 0. It is tested
        // before the lock state, so a file that is not yet uploaded shows as such even while a
        // program has it open.
        const int size = f.value(QStringLiteral("size")).toInt(-1);
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(esc(f.value(QStringLiteral("fileName")).toString()), year > 0 ? QString::number(year) : QString(),
                         esc(when(f.value(QStringLiteral("modified")).toString())),
                         size < 0 ? QStringLiteral("noch nicht hochgeladen")
                         : f.value(QStringLiteral("lockState")).toInt() > 1 ? QStringLiteral("geöffnet in einem Programm")
                                                                             : QStringLiteral("gespeichert"));
    }
    // The count is tested, not the file list: a store that holds only certificates also gets the
    // hint.
    if (cases == 0)
        body = QStringLiteral("<p class=\"hinweis\">In Ihrer Cloud liegt noch kein Steuerfall. Speichern Sie einen Fall "
                              "im Steuerprogramm über „In die Cloud verschieben“.</p>");
    else
        body = QStringLiteral("<p>%1 in Ihrer Cloud:</p><table><tr><th>Fall</th><th>Steuerjahr</th><th>Zuletzt "
                              "geändert</th><th>Stand</th></tr>%2</table>")
                   .arg(cases == 1 ? QStringLiteral("Ein Steuerfall liegt") : QStringLiteral("%1 Steuerfälle liegen").arg(cases),
                        rows);
    body += QStringLiteral("<p>Öffnen und bearbeiten Sie Ihre Fälle im Steuerprogramm (Startcenter, Tavirel).</p>");
    return htmlPage(200, QStringLiteral("Ihre Steuerfälle"), visit.accountName, body);
}

// Methods other than GET are answered as an unknown page. The front page and the start address
// come before the visit check, since a browser has no visit yet when it opens them.
Reply WebApp::handle(const Request& request)
{
    if (request.method != QLatin1String("GET"))
        return notFound(QStringLiteral("Diese Seite gibt es nicht."));
    const QString& path = request.path;
    if (path == QLatin1String("/"))
        return frontPage();
    if (path == Base + QStringLiteral("/start"))
        return start(request);
    if (path != Base && path != Base + QLatin1Char('/'))
        return notFound(QStringLiteral("Diese Seite gibt es nicht."));
    const Visit* visit = m_visits.find(request);
    // There is no login form to send the browser to, so the page explains how to come in through
    // the program.
    if (!visit)
        return htmlPage(403, QStringLiteral("Nicht angemeldet"), QString(), HowToOpen);
    return caseList(*visit);
}

} // namespace Dienst
