// The stand-in service's whole HTTP request: the bytes a client sends on one
// connection, read by the service's HTTP server with its limits and routes
// over a data folder with one account. "@TOKEN@" in the input stands for the
// token of a session logged in at start, so the calls behind the login are
// reached.
#include "fuzzsupport.h"

#include <platform/casefile/casepassword.h>
#include <tools/dienst/diensthttp.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One connection's bytes in, the answers thrown away.
class MemoryStream : public httplib::Stream
{
public:
    explicit MemoryStream(const std::string& in) : m_in(in) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        const size_t n = std::min(size, m_in.size() - m_at);
        std::memcpy(ptr, m_in.data() + m_at, n);
        m_at += n;
        return ssize_t(n);
    }
    ssize_t write(const char*, size_t size) override { return ssize_t(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    bool done() const { return m_at >= m_in.size(); }

private:
    const std::string& m_in;
    size_t m_at = 0;
};

class Server : public httplib::Server
{
public:
    // Every request of the connection, as the server's loop over a kept-alive connection.
    void feed(MemoryStream& stream)
    {
        for (int i = 0; i < 16 && !stream.done(); ++i) {
            bool closed = false;
            if (!process_request(stream, false, closed, nullptr) || closed)
                break;
        }
    }
};

struct Service {
    QTemporaryDir dir;
    std::unique_ptr<Dienst::State> state;
    Server server;
    std::atomic<bool> stopping{false};
    QByteArray token;

    Service()
    {
        // The account file as setAccount writes it, with the fewest rounds
        // a verifier may have: every login the fuzzer makes checks one.
        const QJsonObject account{{QStringLiteral("id"), QStringLiteral("K1")},
                                  {QStringLiteral("name"), QStringLiteral("anna")},
                                  {QStringLiteral("passwordHash"),
                                   CasePassword::makeVerifier(QStringLiteral("anna-pw"), CasePassword::MinIterations)},
                                  {QStringLiteral("identityStatus"), 2}};
        if (!Dienst::writeFileAtomically(QDir(dir.path()).filePath(QStringLiteral("accounts.json")),
                                         QJsonDocument(QJsonObject{{QStringLiteral("accounts"), QJsonArray{account}}}).toJson())) {
            std::fprintf(stderr, "Kontendatei nicht geschrieben\n");
            std::abort();
        }
        Dienst::Options options;
        options.dataDir = dir.path();
        options.pendingMs = 0;
        state = std::make_unique<Dienst::State>(options);
        Dienst::serve(server, *state, -1, stopping);
        Dienst::Request login;
        login.method = QStringLiteral("POST");
        login.path = QStringLiteral("/api/v1/login");
        login.clientId = QStringLiteral("fuzz");
        login.body = R"({"name":"anna","password":"anna-pw"})";
        const Dienst::Reply r = state->handle(login);
        token = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("token")).toString().toLatin1();
        if (token.isEmpty()) {
            std::fprintf(stderr, "Anmeldung fehlgeschlagen: %s\n", r.body.constData());
            std::abort();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    static Service service;
    QByteArray in = QuonFuzz::bytes(data, size);
    in.replace("@TOKEN@", service.token);
    const std::string bytes = in.toStdString();
    MemoryStream stream(bytes);
    service.server.feed(stream);
    return 0;
}
