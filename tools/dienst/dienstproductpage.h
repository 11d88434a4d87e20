#pragma once
// The online banking product's own web page, as the user's browser sees it:
// the product's bank accounts, the set-up of a further bank contact (sort
// code, the bank's access data, the accounts), the retrieval of an account's
// bookings (with the bank's PIN where it asks for one) and the removal of an
// account. The program opens it from its banking set-up with a one-time
// address (POST /api/v1/banking/portal); the address is traded at once for a
// cookie of the visit, so it is worth nothing afterwards. Every form carries
// the visit's form key. The steps are those of the API (Banking), so the
// program sees what the page set up.
#include "dienstbrowservisits.h"
#include "dienststate.h"

#include <QString>
#include <QStringList>

namespace Dienst {

class Banking;
struct Caller;

class ProductPage
{
public:
    static constexpr int TicketSeconds = 600; // how long the one-time address stays good
    static constexpr int VisitSeconds = 3600; // a visit without a call for this long ends

    explicit ProductPage(Banking& banking) : m_banking(banking) {}

    // {"path": "/zelvanto/start?ticket=<one-time>"} for the logged-in account.
    Reply ticket(const Caller& caller);
    // Every address below /zelvanto/.
    Reply handle(const Request& request);

private:
    struct Visit {
        QString account;
        QString accountName;
        qint64 expiresMs = 0;
        QString formKey;
        QString setup;            // the running contact set-up
        QStringList chosen;       // the accounts its last step chose
        QString retrieval;        // the retrieval waiting for the bank's PIN
        QString retrievalAccount;
        QStringList queue;        // accounts still to be retrieved after the set-up
        QString notice;           // shown once on the next page
        QString error;
    };

    Reply start(const Request& request);
    Reply overview(Visit& visit);
    Reply setupForm(Visit& visit, const QString& search);
    Reply setupStep(Visit& visit, const QMap<QString, QStringList>& form);
    Reply pinForm(Visit& visit);
    Reply pinStep(Visit& visit, const QMap<QString, QStringList>& form);
    // Retrieves the queued accounts until one waits for a PIN; then the PIN page, else the overview.
    Reply retrieveQueued(Visit& visit);

    Banking& m_banking;
    BrowserVisits<Visit> m_visits{"zelvanto", "/zelvanto", TicketSeconds, VisitSeconds};
};

} // namespace Dienst
