#pragma once
// The HTTP side of the stand-in service: how a request of cpp-httplib
// becomes a Dienst::Request and its answer a response, and the limits of
// the server. Shared by the service's main and its fuzz target, so both
// read a request the same way.
#include "dienststate.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace Dienst {

inline Request toRequest(const httplib::Request& req)
{
    Request out;
    out.method = QString::fromStdString(req.method);
    out.path = QString::fromStdString(req.path);
    for (const auto& param : req.params)
        out.query.insert(QString::fromStdString(param.first), QString::fromStdString(param.second));
    out.authorization = QByteArray::fromStdString(req.get_header_value("Authorization"));
    out.clientId = QString::fromStdString(req.get_header_value("X-Client-Id"));
    out.bankingCredentials = QByteArray::fromStdString(req.get_header_value("X-Banking-Credentials"));
    out.body = QByteArray::fromStdString(req.body);
    return out;
}

// The limits and the routes of the service on server. With stallAfter >= 0
// file contents stop after that many bytes and the connection hangs until
// stopping is set (bounded at 60 s), so a client's time-out can be exercised.
inline void serve(httplib::Server& server, State& state, long long stallAfter, const std::atomic<bool>& stopping)
{
    server.set_payload_max_length(64 * 1024 * 1024);
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    // An idle kept-alive connection holds a worker; a short wait lets a stop end soon.
    server.set_keep_alive_timeout(1);

    auto handler = [&state, &stopping, stallAfter](const httplib::Request& req, httplib::Response& res) {
        const Reply reply = state.handle(toRequest(req));
        res.status = reply.status;
        if (!reply.sha256.isEmpty())
            res.set_header("X-Content-SHA256", reply.sha256.toStdString());
        const std::string contentType = reply.contentType.toStdString();
        if (stallAfter < 0 || !reply.sha256.size()) {
            res.set_content(reply.body.toStdString(), contentType);
            return;
        }
        // The announced length stays the full one.
        const auto body = std::make_shared<std::string>(reply.body.toStdString());
        res.set_content_provider(body->size(), contentType,
                                 [body, stallAfter, &stopping](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const size_t limit = std::min<size_t>(body->size(), size_t(stallAfter));
                                     if (offset < limit) {
                                         sink.write(body->data() + offset, std::min(length, limit - offset));
                                         return true;
                                     }
                                     for (int i = 0; i < 600 && !stopping; ++i)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                     return false;
                                 });
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
}

} // namespace Dienst
