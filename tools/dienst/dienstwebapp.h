#pragma once
// The cloud store's web application, as the user's browser sees it at the
// service's own address: the front page ("/") says what it is and how to
// reach one's cases; the program opens the list of the account's case
// files with a one-time address (POST /api/v1/webapp/ticket, for the
// logged-in account), which is traded at once for a cookie of the visit.
// Plain HTML without script; every name from the store is escaped.
#include "dienstbrowservisits.h"
#include "dienststate.h"

namespace Dienst {

class CaseStore;
struct Caller;

class WebApp
{
public:
    static constexpr int TicketSeconds = 600; // how long the one-time address stays good
    static constexpr int VisitSeconds = 3600; // a visit without a call for this long ends

    explicit WebApp(CaseStore& cases) : m_cases(cases) {}

    // {"path": "/app/start?ticket=<one-time>"} for the logged-in account.
    Reply ticket(const Caller& caller);
    // "/" and every address below /app.
    Reply handle(const Request& request);
    static bool isWebAppPath(const QString& path);

private:
    struct Visit {
        QString account;
        QString accountName;
        qint64 expiresMs = 0;
    };
    Reply frontPage() const;
    Reply start(const Request& request);
    Reply caseList(const Visit& visit);

    CaseStore& m_cases;
    BrowserVisits<Visit> m_visits{"tavirel", "/app", TicketSeconds, VisitSeconds};
};

} // namespace Dienst
