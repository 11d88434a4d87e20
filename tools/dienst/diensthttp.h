#pragma once
// The HTTP side of the stand-in service: how a request of cpp-httplib
// becomes a Dienst::Request and its answer a response, and the limits of
// the server. Shared by the service's main and its fuzz target, so both
// read a request the same way.
#include "dienststate.h"
#include "diensttesterror.h"

#include <httplib.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Dienst {

// The workers of the server's connections. cpp-httplib's own pool has a
// fixed few threads, and each connection holds one until its request is
// whole: a few clients that send a byte now and then (each within the read
// time-out) would hold all of them, and every call of the program would
// wait. Here a connection gets a worker of its own as long as fewer than
// the bound are busy: threads are made when needed and kept for the next.
class ConnectionWorkers : public httplib::TaskQueue
{
public:
    // The bound of a server whose process may open fdLimit files: one file
    // per connection, a reserve for the store's files, at most Bound. A
    // connection beyond it waits in the queue for the first worker free; the
    // ones being served go on.
    static constexpr size_t Bound = 8192;
    static size_t boundFor(size_t fdLimit) { return std::max<size_t>(16, std::min(Bound, fdLimit > 128 ? fdLimit - 128 : 16)); }

    explicit ConnectionWorkers(size_t bound = Bound) : m_bound(std::max<size_t>(1, bound)) {}
    ~ConnectionWorkers() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(fn));
        if (m_idle < m_jobs.size() && m_threads.size() < m_bound)
            m_threads.emplace_back([this] { work(); });
        else
            m_wake.notify_one();
    }
    void shutdown() override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_shutdown)
                return;
            m_shutdown = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }
    size_t threads() const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_threads.size();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return m_shutdown || !m_jobs.empty(); });
                --m_idle;
                if (m_jobs.empty())
                    return; // shut down, nothing left
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    const size_t m_bound;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_shutdown = false;
};

// The socket the server listens on, once it is made.
inline std::atomic<int>& listeningSocket()
{
    static std::atomic<int> sock{-1};
    return sock;
}

// After the bind: the listening socket takes the system's full backlog.
inline bool listenWithFullBacklog()
{
    const int sock = listeningSocket();
    return sock >= 0 && ::listen(sock, SOMAXCONN) == 0;
}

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
    out.cookie = QByteArray::fromStdString(req.get_header_value("Cookie"));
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
    // Slow or idle clients hold a worker each, never the service. The
    // process may open as many files as the system lets it, and the bound
    // follows from that.
    struct rlimit files;
    size_t fdLimit = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
            ::getrlimit(RLIMIT_NOFILE, &files);
        }
        fdLimit = files.rlim_cur == RLIM_INFINITY ? ConnectionWorkers::Bound + 128 : size_t(files.rlim_cur);
    }
    const size_t bound = ConnectionWorkers::boundFor(fdLimit);
    server.new_task_queue = [bound] { return new ConnectionWorkers(bound); };
    // cpp-httplib listens with a backlog of 5; a burst of clients beyond it
    // would wait for the system's retries. The listening socket is taken as
    // it is made and given the system's backlog once it is bound
    // (listenWithFullBacklog).
    server.set_socket_options([](socket_t sock) {
        httplib::default_socket_options(sock);
        listeningSocket() = sock;
    });

    auto handler = [&state, &stopping, stallAfter](const httplib::Request& req, httplib::Response& res) {
        const Request request = toRequest(req);
        Reply reply;
        if (!testError(request, &reply))
            reply = state.handle(request);
        res.status = reply.status;
        for (const auto& header : reply.headers)
            res.set_header(header.first.toStdString(), header.second.toStdString());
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
