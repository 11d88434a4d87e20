#pragma once
// The login of the pages the program opens in the user's browser for a
// logged-in account: the program asks for a one-time ticket, the browser's
// first address redeems it, and a cookie holds the visit from then on. Only
// the SHA-256 of a ticket and of a cookie is kept, both expire, and both
// tables stay bounded whatever callers send.
#include "dienstreplies.h"
#include "dienstservices.h"
#include "dienststate.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <iterator>
#include <optional>

namespace Dienst {

// Visit is the page's own record of a visit; it has an expiresMs member.
template <typename Visit>
class BrowserVisits
{
public:
    struct Ticket {
        QString account;
        QString accountName;
        qint64 expiresMs = 0;
    };

    BrowserVisits(QByteArray cookieName, QByteArray cookiePath, int ticketSeconds, int visitSeconds)
        : m_cookieName(std::move(cookieName)), m_cookiePath(std::move(cookiePath)), m_ticketSeconds(ticketSeconds),
          m_visitSeconds(visitSeconds)
    {
    }

    // A new ticket for the caller's account; the secret goes into the address.
    QByteArray issue(const Caller& caller)
    {
        forgetOld();
        const QByteArray secret = newSecretHex();
        m_tickets.insert(sha256Hex(secret), Ticket{caller.accountId, caller.accountName, later(m_ticketSeconds)});
        return secret;
    }

    // The ticket of the address's "ticket", taken out: the address in the
    // browser's history opens nothing afterwards.
    std::optional<Ticket> redeem(const Request& request)
    {
        forgetOld();
        const auto it = m_tickets.find(sha256Hex(request.query.value(QStringLiteral("ticket")).toLatin1()));
        if (it == m_tickets.end())
            return std::nullopt;
        const Ticket ticket = *it;
        m_tickets.erase(it);
        return ticket;
    }

    // Keeps the visit and answers the value of the Set-Cookie header that holds it.
    QByteArray open(Visit visit)
    {
        visit.expiresMs = later(m_visitSeconds);
        const QByteArray cookie = newSecretHex();
        m_visits.insert(sha256Hex(cookie), visit);
        return m_cookieName + '=' + cookie + "; Path=" + m_cookiePath + "; HttpOnly; SameSite=Strict; Max-Age="
               + QByteArray::number(m_visitSeconds);
    }

    // The visit of the request's cookie, its time renewed; nullptr when it has none or it ended.
    Visit* find(const Request& request)
    {
        for (const QByteArray& part : request.cookie.split(';')) {
            const QByteArray item = part.trimmed();
            if (!item.startsWith(m_cookieName + '='))
                continue;
            auto it = m_visits.find(sha256Hex(item.mid(m_cookieName.size() + 1)));
            if (it == m_visits.end() || it->expiresMs <= steadyMs())
                continue;
            it->expiresMs = later(m_visitSeconds);
            return &*it;
        }
        return nullptr;
    }

private:
    static qint64 later(int seconds) { return steadyMs() + qint64(seconds) * 1000; }

    template <typename Table>
    static void forget(Table& table, qint64 now)
    {
        for (auto it = table.begin(); it != table.end();)
            it = it->expiresMs <= now ? table.erase(it) : std::next(it);
        if (table.size() > 1000)
            table.clear();
    }

    void forgetOld()
    {
        const qint64 now = steadyMs();
        forget(m_tickets, now);
        forget(m_visits, now);
    }

    QByteArray m_cookieName;
    QByteArray m_cookiePath;
    int m_ticketSeconds;
    int m_visitSeconds;
    QHash<QByteArray, Ticket> m_tickets; // key: SHA-256 of the ticket
    QHash<QByteArray, Visit> m_visits;   // key: SHA-256 of the cookie
};

} // namespace Dienst
