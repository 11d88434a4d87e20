// The banking product's web page: plain HTML forms over the banking steps of
// the service, in German, without script. Every text from outside (bank and
// account names, the bank's messages, what the user typed) is escaped.
#include "dienstproductpage.h"

#include "dienstreplies.h"
#include "dienstservices.h"

#include <platform/core/eurotype.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace Dienst {

namespace {

// Prefix of every link, form action and redirect built here. ProductPage::handle cuts its length
// off the request path without comparing it, so the caller must route only paths that begin with
// it.
const QString Base = QStringLiteral("/zelvanto");

// Escapes angle brackets, the ampersand and the double quote, but not the single quote. Attribute
// values built with it must therefore stand in double quotes.
QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// Takes a whole number of cents as text: "1250" is read as 1250 and handed to EuroType::fromCents.
// Text that is not a whole number, the empty one included, gives an empty string, not a zero
// amount.
QString cents(const QString& amountCents)
{
    bool ok = false;
    const qint64 c = amountCents.toLongLong(&ok);
    if (!ok)
        return QString();
    return moneyText(EuroType::fromCents(c));
}

// A whole page: title, the visit's account, the body, the note on returning to the program.
Reply htmlPage(int status, const QString& title, const QString& accountName, const QString& body)
{
    // The title and the account name go in through one two-argument arg(), which replaces both
    // markers in a single pass. A "%2" inside a title thus stays plain text; chained arg() calls
    // would replace it.
    QString html;
    html += QStringLiteral(
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"de\"><head><meta charset=\"utf-8\"/>"
        "<title>%1 – Zelvanto</title><style>"
        "body{font-family:sans-serif;margin:0;background:#f3f5f8;color:#1d2733}"
        "header{background:#1f5f99;color:#fff;padding:14px 28px;font-size:20px}"
        "header small{display:block;font-size:13px;opacity:.85}"
        "main{max-width:760px;margin:24px auto;background:#fff;padding:20px 28px;border-radius:6px;"
        "box-shadow:0 1px 3px rgba(0,0,0,.15)}"
        "h1{font-size:20px;margin-top:0}table{border-collapse:collapse;width:100%}"
        "th,td{text-align:left;padding:6px 8px;border-bottom:1px solid #dde3ea}"
        "label{display:block;margin:10px 0 4px}input[type=text],input[type=password]{width:320px;padding:6px}"
        "button{background:#1f5f99;color:#fff;border:0;border-radius:4px;padding:7px 16px;margin:10px 8px 0 0;"
        "cursor:pointer}button.zweit{background:#e4e9ef;color:#1d2733}"
        ".fehler{background:#fdecea;border:1px solid #e0867d;padding:8px 12px;border-radius:4px}"
        ".hinweis{background:#e8f3e8;border:1px solid #8cc08c;padding:8px 12px;border-radius:4px}"
        ".zurueck{margin-top:24px;font-size:14px;color:#44546a}form.zeile{display:inline}"
        "</style></head><body><header>Zelvanto<small>Online-Banking des Dienstes auf diesem Computer%2</small>"
        "</header><main>")
                .arg(esc(title),
                     accountName.isEmpty() ? QString() : QStringLiteral(" · angemeldet als %1").arg(esc(accountName)));
    // The body is appended instead of passing through arg(), so percent signs in it do no harm. It
    // is inserted as it is: callers must have escaped each outside text in it.
    html += QStringLiteral("<h1>%1</h1>").arg(esc(title));
    html += body;
    html += QStringLiteral("<p class=\"zurueck\">Wenn Sie alle Bankkonten eingerichtet haben, die für Ihre "
                           "Steuererklärung wichtig sind, kehren Sie zum Steuerprogramm zurück und schließen Sie dort "
                           "die Meldung. Das Programm übernimmt dann Ihre Konten.</p></main></body></html>\n");
    Reply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = html.toUtf8();
    // The policy blocks scripts and outside resources and permits inline styles, which the style
    // block above and the heading of the bank search need. Anyone adding a script, an image or a
    // form to another host must change it here, or the browser will refuse it. no-store keeps
    // account data and the form key out of caches.
    reply.headers = {{"Cache-Control", "no-store"},
                     {"Content-Security-Policy",
                      "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
                      "base-uri 'none'"},
                     {"X-Frame-Options", "DENY"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"}};
    return reply;
}

// setCookie: the value of a Set-Cookie header, or empty.
Reply redirect(const QString& to, const QByteArray& setCookie = QByteArray())
{
    Reply reply;
    // 303 makes the browser fetch the target with GET, even after a POST. Reloading the resulting
    // page therefore does not send the form, and with it the banking step, a second time.
    reply.status = 303;
    reply.contentType = "text/plain; charset=utf-8";
    reply.headers = {{"Location", to.toUtf8()}, {"Cache-Control", "no-store"}, {"Referrer-Policy", "no-referrer"}};
    if (!setCookie.isEmpty())
        reply.headers.append(qMakePair(QByteArray("Set-Cookie"), setCookie));
    return reply;
}

// Serves both a ticket that cannot be redeemed and a request without a known visit. No account
// name is passed, as there is no visit to take it from.
Reply expired()
{
    return htmlPage(403, QStringLiteral("Sitzung abgelaufen"), QString(),
                    QStringLiteral("<p class=\"fehler\">Diese Seite ist nicht mehr gültig. Bitte öffnen Sie Zelvanto "
                                   "erneut aus dem Steuerprogramm (Einrichtung von Zorvane, „Zelvanto "
                                   "einrichten“).</p>"));
}

QString hidden(const QString& name, const QString& value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\"/>").arg(esc(name), esc(value));
}

// A form posting to the page's address with the visit's key.
QString form(const QString& action, const QString& key, const QString& inner, const QString& cls = QString())
{
    // One multi-argument arg() again, so a "%1" in a bank's text within inner is left alone. inner
    // is inserted unescaped and must be finished HTML. The hidden key is what ProductPage::handle
    // compares before it accepts a POST.
    return QStringLiteral("<form method=\"post\" action=\"%1/%2\"%3>%4%5</form>")
        .arg(Base, action, cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls),
             hidden(QStringLiteral("key"), key), inner);
}

// Both texts are taken by reference and cleared, so each message appears once. A step sets them in
// the visit and redirects, and the next page that calls this shows them. A page that redirects
// before calling it leaves them for the following one.
QString messages(QString& notice, QString& error)
{
    QString out;
    if (!error.isEmpty())
        out += QStringLiteral("<p class=\"fehler\">%1</p>").arg(esc(error));
    if (!notice.isEmpty())
        out += QStringLiteral("<p class=\"hinweis\">%1</p>").arg(esc(notice));
    notice.clear();
    error.clear();
    return out;
}

// The id lies nested under "pk". If either level is absent, the result is an empty string.
QString globalIdOf(const QJsonObject& account)
{
    return account.value(QStringLiteral("pk")).toObject().value(QStringLiteral("globalId")).toString();
}

// The urlencoded form of a POST body, each name with its values.
QMap<QString, QStringList> formOf(const QByteArray& body)
{
    // Only the first 64 KiB are read; the rest is cut off without an error. A plus means a space
    // in this encoding, but QUrlQuery leaves it as it is, so it is replaced first. A typed plus
    // arrives as %2B and is decoded only later: "a+b%2Bc" becomes "a b+c".
    QByteArray plain = body.left(64 * 1024);
    plain.replace('+', ' ');
    const QUrlQuery query(QString::fromUtf8(plain));
    // Repeated names collect in the order sent. The account selection depends on this, since each
    // ticked box sends its own "konto".
    QMap<QString, QStringList> out;
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        out[item.first] << item.second;
    return out;
}

// The text is returned unescaped, because messages() escapes it on output; escaping here as well
// would show entities to the user. Without a string under "text" the general sentence stands in.
QString errorText(const Reply& reply)
{
    QJsonObject o;
    parseObject(reply.body, &o);
    return o.value(QStringLiteral("text")).toString(QStringLiteral("Der Schritt ist fehlgeschlagen."));
}

} // namespace

// Answers with a path only, without host or port, so the calling program has to put it after the
// address it uses for the service. The secret in it is what start redeems.
Reply ProductPage::ticket(const Caller& caller)
{
    const QByteArray secret = m_visits.issue(caller);
    return jsonReply(200, QJsonObject{{QStringLiteral("path"),
                                       QStringLiteral("%1/start?ticket=%2").arg(Base, QString::fromLatin1(secret))}});
}

// Turns a ticket into a visit. The visit gets a fresh form key of its own, separate from the
// cookie that m_visits.open returns. The redirect also takes the ticket out of the address the
// browser shows.
Reply ProductPage::start(const Request& request)
{
    const auto ticket = m_visits.redeem(request);
    if (!ticket)
        return expired();
    Visit visit;
    visit.account = ticket->account;
    visit.accountName = ticket->accountName;
    visit.formKey = QString::fromLatin1(newSecretHex());
    return redirect(Base + QLatin1Char('/'), m_visits.open(visit));
}

Reply ProductPage::handle(const Request& request)
{
    // "/zelvanto/pin" leaves "/pin", and "/zelvanto" alone leaves an empty string, which counts as
    // the overview just like "/". The start call must come before the visit lookup, because the
    // browser has no cookie of a visit at that point.
    const QString call = request.path.mid(Base.size());
    const bool get = request.method == QLatin1String("GET");
    const bool post = request.method == QLatin1String("POST");
    if (call == QLatin1String("/start") && get)
        return start(request);
    // The steps below write their state through this pointer: setup, queue, retrieval and
    // messages. The request that follows a redirect relies on finding it there.
    Visit* visit = m_visits.find(request);
    if (!visit)
        return expired();
    if (get && (call.isEmpty() || call == QLatin1String("/")))
        return overview(*visit);
    if (get && call == QLatin1String("/einrichten"))
        return setupForm(*visit, request.query.value(QStringLiteral("suche")));
    if (get && call == QLatin1String("/pin"))
        return pinForm(*visit);
    // Everything below changes something and therefore needs a POST. A GET on such an address, for
    // instance "/entfernen" typed by hand, ends here as not found.
    if (!post)
        return htmlPage(404, QStringLiteral("Seite nicht gefunden"), visit->accountName,
                        QStringLiteral("<p><a href=\"%1/\">Zu Ihren Bankkonten</a></p>").arg(Base));
    const QMap<QString, QStringList> f = formOf(request.body);
    // A form of another page (another site, an old visit) changes nothing.
    if (f.value(QStringLiteral("key")).value(0) != visit->formKey)
        return htmlPage(403, QStringLiteral("Anfrage abgelehnt"), visit->accountName,
                        QStringLiteral("<p class=\"fehler\">Das Formular gehört nicht zu dieser Sitzung.</p>"
                                       "<p><a href=\"%1/\">Zu Ihren Bankkonten</a></p>").arg(Base));
    // Only the first value, for the calls that act on one account; setupStep reads the whole list
    // from f itself. If the field is missing this is an empty string, which the banking calls get
    // as it is.
    const QString konto = f.value(QStringLiteral("konto")).value(0);
    if (call == QLatin1String("/neu")) {
        // The id replaces that of a setup still open in this visit, so from here on the setup
        // pages show the new one.
        visit->setup = m_banking.beginSetup(visit->account);
        return redirect(Base + QStringLiteral("/einrichten"));
    }
    if (call == QLatin1String("/einrichten"))
        return setupStep(*visit, f);
    if (call == QLatin1String("/pin"))
        return pinStep(*visit, f);
    if (call == QLatin1String("/abrufen")) {
        // Replaces the queue rather than adding to it: accounts still waiting from a PIN step the
        // user left are dropped. A single account then takes the same way as newly set up ones.
        visit->queue = QStringList{konto};
        return retrieveQueued(*visit);
    }
    if (call == QLatin1String("/entfernen")) {
        const Reply removed = m_banking.removeAccount(visit->account, konto);
        if (removed.status == 200)
            visit->notice = QStringLiteral("Das Konto wurde aus Zelvanto entfernt.");
        else
            visit->error = errorText(removed);
        return redirect(Base + QLatin1Char('/'));
    }
    return htmlPage(404, QStringLiteral("Seite nicht gefunden"), visit->accountName,
                    QStringLiteral("<p><a href=\"%1/\">Zu Ihren Bankkonten</a></p>").arg(Base));
}

Reply ProductPage::overview(Visit& visit)
{
    QString body = messages(visit.notice, visit.error);
    const QJsonArray accounts = m_banking.productAccounts(visit.account);
    if (accounts.isEmpty()) {
        body += QStringLiteral("<p id=\"keinkonto\">In Zelvanto ist noch kein Bankkonto eingerichtet. Richten Sie hier "
                               "die Konten ein, deren Buchungen in Ihre Steuererklärung gehören.</p>");
    } else {
        body += QStringLiteral("<table id=\"konten\"><tr><th>Bank</th><th>Konto</th><th>IBAN</th><th>Umsätze</th>"
                               "<th></th></tr>");
        for (const QJsonValue& v : accounts) {
            const QJsonObject a = v.toObject();
            const QString id = globalIdOf(a);
            const QJsonArray bookings = a.value(QStringLiteral("bookings")).toArray();
            // Adds whole cents, so nothing is rounded: "1000" and "-250" give 750. An amount that
            // cannot be read counts as 0.
            qint64 sum = 0;
            for (const QJsonValue& b : bookings)
                sum += b.toObject().value(QStringLiteral("amountCents")).toString().toLongLong();
            body += QStringLiteral("<tr data-konto=\"%1\"><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>")
                        .arg(esc(id), esc(a.value(QStringLiteral("bankName")).toString()),
                             esc(a.value(QStringLiteral("name")).toString()),
                             esc(a.value(QStringLiteral("iban")).toString()),
                             bookings.isEmpty() ? QStringLiteral("noch nicht abgerufen")
                                                : QStringLiteral("%1 (Summe %2)")
                                                      .arg(bookings.size())
                                                      .arg(esc(cents(QString::number(sum)))));
            // Each button has a small form of its own, as without script a button can only say
            // which account it means through a hidden field.
            body += form(QStringLiteral("abrufen"), visit.formKey,
                         hidden(QStringLiteral("konto"), id) + QStringLiteral("<button>Umsätze abrufen</button>"),
                         QStringLiteral("zeile"));
            body += form(QStringLiteral("entfernen"), visit.formKey,
                         hidden(QStringLiteral("konto"), id)
                             + QStringLiteral("<button class=\"zweit\">Entfernen</button>"),
                         QStringLiteral("zeile"));
            body += QStringLiteral("</td></tr>");
        }
        body += QStringLiteral("</table>");
    }
    body += form(QStringLiteral("neu"), visit.formKey, QStringLiteral("<button id=\"neu\">Bankkonto hinzufügen</button>"));
    return htmlPage(200, QStringLiteral("Ihre Bankkonten in Zelvanto"), visit.accountName, body);
}

// Shows whatever step the setup has reached: a list of accounts gives the selection, otherwise
// fields give the input form. With neither, or without a page for the stored id, the id is
// forgotten and the overview follows. Both of those exits come without losing a message when the
// page is empty, since messages() runs after that check.
Reply ProductPage::setupForm(Visit& visit, const QString& search)
{
    const QJsonObject page = m_banking.setupPage(visit.account, visit.setup);
    if (page.isEmpty()) {
        visit.setup.clear();
        return redirect(Base + QLatin1Char('/'));
    }
    const QJsonObject result = page.value(QStringLiteral("ContactSetupResult")).toObject();
    const QString said = page.value(QStringLiteral("ProvidePinRequest")).toObject().value(QStringLiteral("SecurityDescription")).toString();
    const QJsonArray fields = result.value(QStringLiteral("Fields")).toArray();
    const QJsonArray accounts = result.value(QStringLiteral("Accounts")).toArray();
    QString body = messages(visit.notice, visit.error);
    if (!said.isEmpty())
        body += QStringLiteral("<p class=\"fehler\" id=\"bankantwort\">%1</p>").arg(esc(said));
    const QString help = result.value(QStringLiteral("HelpText")).toString();
    if (!help.isEmpty())
        body += QStringLiteral("<p>%1</p>").arg(esc(help));
    const QString cancel = QStringLiteral("<a href=\"%1/\">Abbrechen</a>").arg(Base);
    bool bankStep = false;
    if (!accounts.isEmpty()) {
        QString rows = QStringLiteral("<table id=\"auswahl\"><tr><th></th><th>Konto</th><th>IBAN</th><th>Art</th></tr>");
        for (const QJsonValue& v : accounts) {
            const QJsonObject a = v.toObject();
            // An account already in the product gets text instead of a checkbox, so the form
            // cannot send it again.
            const bool present = a.value(QStringLiteral("IsInZelvanto")).toBool();
            const QString id = a.value(QStringLiteral("Id")).toString();
            rows += QStringLiteral("<tr><td>%1</td><td><label for=\"k-%2\">%3</label></td><td>%4</td><td>%5</td></tr>")
                        .arg(present ? QStringLiteral("bereits eingerichtet")
                                     : QStringLiteral("<input type=\"checkbox\" name=\"konto\" id=\"k-%1\" value=\"%1\" "
                                                      "checked=\"checked\"/>")
                                           .arg(esc(id)),
                             esc(id), esc(a.value(QStringLiteral("AccountName")).toString()),
                             esc(a.value(QStringLiteral("Iban")).toString()), esc(a.value(QStringLiteral("Type")).toString()));
        }
        rows += QStringLiteral("</table>");
        body += form(QStringLiteral("einrichten"), visit.formKey,
                     rows + QStringLiteral("<button id=\"weiter\">Konten übernehmen</button>") + cancel);
    } else if (!fields.isEmpty()) {
        QString inputs;
        for (const QJsonValue& v : fields) {
            const QJsonObject field = v.toObject();
            const QString id = field.value(QStringLiteral("Id")).toString();
            bankStep = bankStep || id == QLatin1String("BANK_CODE");
            const bool secret = field.value(QStringLiteral("IsSecurityField")).toBool();
            // The prefix "f-" separates the bank's fields from the page's own names such as "key";
            // setupStep removes it again. On the bank step a search that begins with a digit is
            // taken for a sort code and filled in, while a name is not.
            inputs += QStringLiteral("<label for=\"f-%1\">%2</label><input type=\"%3\" name=\"f-%1\" id=\"f-%1\" "
                                     "autocomplete=\"off\"%4/>")
                          .arg(esc(id), esc(field.value(QStringLiteral("Label")).toString()),
                               secret ? QStringLiteral("password") : QStringLiteral("text"),
                               bankStep && !search.isEmpty() && search.at(0).isDigit()
                                   ? QStringLiteral(" value=\"%1\"").arg(esc(search))
                                   : QString());
            const QString fieldHelp = field.value(QStringLiteral("HelpTextShort")).toString();
            if (!fieldHelp.isEmpty())
                inputs += QStringLiteral("<div><small>%1</small></div>").arg(esc(fieldHelp));
        }
        // The default button's label replaces this one. If that button has no label, the text
        // found so far stays.
        QString label = QStringLiteral("Weiter");
        for (const QJsonValue& b : result.value(QStringLiteral("Buttons")).toArray())
            if (b.toObject().value(QStringLiteral("IsDefaultButton")).toBool())
                label = b.toObject().value(QStringLiteral("Label")).toString(label);
        body += form(QStringLiteral("einrichten"), visit.formKey,
                     inputs + QStringLiteral("<div><button id=\"weiter\">%1</button>%2</div>").arg(esc(label), cancel));
    } else {
        visit.setup.clear();
        return redirect(Base + QLatin1Char('/'));
    }
    if (bankStep) {
        // The sort code may be unknown to the user: the service's banks by name or code.
        body += QStringLiteral("<h2 style=\"font-size:16px;margin-top:24px\">Bank suchen</h2>"
                               "<form method=\"get\" action=\"%1/einrichten\"><label for=\"suche\">Name oder "
                               "Bankleitzahl</label><input type=\"text\" name=\"suche\" id=\"suche\" value=\"%2\"/>"
                               "<button class=\"zweit\">Suchen</button></form>")
                    .arg(Base, esc(search));
        // A blank search is not sent. If searchBanks returns false, no result is shown at all,
        // which differs from a search that succeeds and finds nothing.
        QJsonArray found;
        if (!search.trimmed().isEmpty() && m_banking.searchBanks(search, &found)) {
            if (found.isEmpty())
                body += QStringLiteral("<p>Keine Bank gefunden.</p>");
            body += QStringLiteral("<table id=\"banken\">");
            for (const QJsonValue& v : found) {
                const QJsonObject b = v.toObject();
                body += QStringLiteral("<tr><td>%1</td><td>%2</td><td>")
                            .arg(esc(b.value(QStringLiteral("BankCode")).toString()),
                                 esc(b.value(QStringLiteral("BankName")).toString()));
                // Sends the same field name as the typed sort code, so setupStep needs no separate
                // case for a chosen bank.
                body += form(QStringLiteral("einrichten"), visit.formKey,
                             hidden(QStringLiteral("f-BANK_CODE"), b.value(QStringLiteral("BankCode")).toString())
                                 + QStringLiteral("<button class=\"zweit\">Diese Bank wählen</button>"),
                             QStringLiteral("zeile"));
                body += QStringLiteral("</td></tr>");
            }
            body += QStringLiteral("</table>");
        }
    }
    return htmlPage(200, result.value(QStringLiteral("PageDescription")).toString(QStringLiteral("Bankkonto hinzufügen")),
                    visit.accountName, body);
}

// Passes the posted values to the setup and decides where the user goes next. Within this method
// the parameter form hides the helper of the same name.
Reply ProductPage::setupStep(Visit& visit, const QMap<QString, QStringList>& form)
{
    if (m_banking.setupPage(visit.account, visit.setup).isEmpty())
        return redirect(Base + QLatin1Char('/'));
    QJsonObject values;
    // "f-BANK_CODE" with the value "100" becomes BANK_CODE: "100". Names without the prefix are
    // skipped, and of repeated ones the first value counts.
    for (auto it = form.begin(); it != form.end(); ++it)
        if (it.key().startsWith(QLatin1String("f-")))
            values.insert(it.key().mid(2), it.value().value(0));
    QJsonObject body{{QStringLiteral("TransactionId"), visit.setup}, {QStringLiteral("FieldValues"), values}};
    const QStringList chosen = form.value(QStringLiteral("konto"));
    // Must be read before continueSetup, which can move the setup on. Afterwards it tells whether
    // the step just done was the account selection, the last one.
    const bool accountStep = !m_banking.setupPage(visit.account, visit.setup)
                                  .value(QStringLiteral("ContactSetupResult")).toObject()
                                  .value(QStringLiteral("Accounts")).toArray().isEmpty();
    if (accountStep) {
        if (chosen.isEmpty()) {
            visit.error = QStringLiteral("Bitte wählen Sie mindestens ein Konto aus.");
            return redirect(Base + QStringLiteral("/einrichten"));
        }
        body.insert(QStringLiteral("Accounts"), QJsonArray::fromStringList(chosen));
    }
    const Reply step = m_banking.continueSetup(visit.account, visit.setup, body);
    // The setup id is kept on failure, so the redirect leads back to the setup with the error
    // above it.
    if (step.status != 200) {
        visit.error = errorText(step);
        return redirect(Base + QStringLiteral("/einrichten"));
    }
    if (!accountStep)
        return redirect(Base + QStringLiteral("/einrichten"));
    // The accounts joined the product: their bookings are fetched at once.
    visit.setup.clear();
    // Set before retrieveQueued, which works off this queue and appends its own sentence to the
    // notice.
    visit.queue = chosen;
    visit.notice = chosen.size() == 1 ? QStringLiteral("Das Konto wurde in Zelvanto eingerichtet.")
                                      : QStringLiteral("Die %1 Konten wurden in Zelvanto eingerichtet.").arg(chosen.size());
    return retrieveQueued(visit);
}

// Fetches the queued accounts in turn and stops when a bank wants a PIN. With A, B and C queued
// and B asking, A is done, C stays queued and pinStep calls this again for it. Each account leaves
// the queue before its retrieval starts, so none is repeated and the loop ends. A failure does not
// hold up the others; of several errors the last is shown.
Reply ProductPage::retrieveQueued(Visit& visit)
{
    while (!visit.queue.isEmpty()) {
        const QString account = visit.queue.takeFirst();
        const Reply started = m_banking.startRetrieval(visit.account, account);
        QJsonObject o;
        if (started.status != 200 || !parseObject(started.body, &o)) {
            visit.error = errorText(started);
            continue;
        }
        const QString id = o.value(QStringLiteral("transactionId")).toString();
        if (m_banking.retrievalState(visit.account, id) == QLatin1String("WaitingForPinCallback")) {
            visit.retrieval = id;
            visit.retrievalAccount = account;
            return redirect(Base + QStringLiteral("/pin"));
        }
        const QString done = QStringLiteral("Die Umsätze wurden abgerufen.");
        visit.notice = visit.notice.isEmpty() ? done : visit.notice + QLatin1Char(' ') + done;
    }
    return redirect(Base + QLatin1Char('/'));
}

// Without a retrieval that waits for a PIN, as when the address is opened again after the answer,
// the overview appears instead. This happens before messages() is called, so a pending error is
// shown there.
Reply ProductPage::pinForm(Visit& visit)
{
    if (m_banking.retrievalState(visit.account, visit.retrieval) != QLatin1String("WaitingForPinCallback"))
        return redirect(Base + QLatin1Char('/'));
    QString body = messages(visit.notice, visit.error);
    body += QStringLiteral("<p>Ihre Bank fragt für den Abruf der Umsätze des Kontos %1 nach Ihrer PIN.</p>")
                .arg(esc(visit.retrievalAccount));
    // A browser sends a checkbox only when it is ticked, so pinStep tests whether "speichern" is
    // present and ignores its value.
    body += form(QStringLiteral("pin"), visit.formKey,
                 QStringLiteral("<label for=\"pin\">PIN</label><input type=\"password\" name=\"pin\" id=\"pin\" "
                                "autocomplete=\"off\"/><label><input type=\"checkbox\" name=\"speichern\" value=\"1\"/> "
                                "PIN für spätere Abrufe speichern</label><div><button id=\"weiter\">Umsätze "
                                "abrufen</button><a href=\"%1/\">Abbrechen</a></div>")
                     .arg(Base));
    return htmlPage(200, QStringLiteral("PIN für den Abruf"), visit.accountName, body);
}

Reply ProductPage::pinStep(Visit& visit, const QMap<QString, QStringList>& form)
{
    const Reply answered = m_banking.answerPin(visit.account, visit.retrieval, form.value(QStringLiteral("pin")).value(0),
                                               !form.value(QStringLiteral("speichern")).isEmpty());
    // The retrieval id stays, so pinForm can ask again if the retrieval still waits.
    if (answered.status != 200) {
        visit.error = errorText(answered);
        return redirect(Base + QStringLiteral("/pin"));
    }
    // Has to be cleared before retrieveQueued runs, as that may store the next account's retrieval
    // in the same place.
    visit.retrieval.clear();
    visit.notice = QStringLiteral("Die Umsätze wurden abgerufen.");
    return retrieveQueued(visit);
}

} // namespace Dienst
