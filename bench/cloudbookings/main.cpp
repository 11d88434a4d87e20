// Speed of reading bookings from the online service: 10,000 bookings of one
// account through the cloud client's getDokaloItems into KLT::BoxItems,
// against the same bytes fetched by a plain QNetworkAccessManager request.
// The stand-in service runs on 127.0.0.1 (plain HTTP, loopback only) over a
// temporary data folder. Exits 1 when the client's road takes 1 s or more.
#include <platform/casefile/casepassword.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/boxitem.h>
#include <platform/core/optionsglobal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// The final check holds the number of items read against this count, so data and check change
// together.
constexpr int Bookings = 10000;
// An odd number of rounds gives the median a true middle value.
constexpr int Rounds = 5;

// Creates the missing parent folders first, since opening a file for writing does not make them. A
// folder that could not be made shows up as a failed open, hence false.
bool writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) > 0;
}

// Everything follows from i, so each run serves the same data. The ids differ by i, the dates
// repeat after 365 bookings, and odd numbers are debits: i = 3 gives -(1000 + 21), the string
// "-1021".
QJsonObject booking(int i)
{
    return QJsonObject{{"id", QStringLiteral("37050198-giro:%1").arg(i)},
                       {"type", 1},
                       {"source", "ZELVANTO"},
                       {"date", QDate(2018, 1, 1).addDays(i % 365).toString(Qt::ISODate)},
                       {"amountCents", QString::number((i % 2 ? -1 : 1) * (1000 + i * 7))},
                       {"bookingText", QStringLiteral("Lastschrift Nr. %1").arg(i)},
                       {"purpose", QJsonArray{QStringLiteral("Verwendungszweck %1").arg(i), "Kundennummer 4711"}},
                       {"person", "Stadtwerke Köln GmbH"},
                       {"iban", "DE02370501980001234567"},
                       {"bic", "COLSDE33XXX"},
                       {"accountId", "37050198-giro"},
                       {"category", "0"}};
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty; of five
// values it returns index 2, the third smallest.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir root;
    kxOptionsGlobal::setStorePath(root.filePath("options.ini"));
    const QString data = root.filePath("data");
    QJsonArray bookings;
    for (int i = 0; i < Bookings; ++i)
        bookings.append(booking(i));
    // The globalId matches the accountId that booking() puts in each entry.
    const QJsonObject account{{"pk", QJsonObject{{"bookingSource", "ZELVANTO"}, {"globalId", "37050198-giro"}}},
                              {"bookings", bookings}};
    // The id is also the name of the banking file written below, and the verifier is made from the
    // password both logins send.
    const QJsonObject accounts{{"accounts", QJsonArray{QJsonObject{{"id", "1001"}, {"name", "bench"},
                                                                   {"passwordHash", CasePassword::makeVerifier("bench-pw", 1000)}}}}};
    // Both files are in place before the service starts. Exit code 2 marks a setup or call that
    // failed, 1 a wrong or slow answer.
    if (!writeJson(data + "/banking/1001.json", QJsonObject{{"accounts", QJsonArray{account}}})
        || !writeJson(data + "/accounts.json", accounts)) {
        out << "cannot write the data folder\n";
        return 2;
    }

    // Declared after the temporary folder and so destroyed before it: on an early return the
    // process is ended before its data is removed.
    QProcess service;
    // Only the error output is passed through; standard output stays readable here, because the
    // address is taken from it.
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The build's service, found beside the benchmark's folder: no checkout's
    // path compiled in.
    service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../tools/dienst/dienst"), {"--data", data});
    if (!service.waitForStarted(5000) || !service.waitForReadyRead(5000)) {
        out << "the service did not start\n";
        return 2;
    }
    // The port is known only from this line. The capture keeps scheme, host and port without a
    // trailing slash, so paths can be appended directly.
    const QRegularExpressionMatch m =
        QRegularExpression("listening on (http://127\\.0\\.0\\.1:\\d+)").match(QString::fromUtf8(service.readLine()));
    if (!m.hasMatch()) {
        out << "the service printed no address\n";
        return 2;
    }
    // Set before the client is created and logs in, as the client is handed no address of its own.
    kxOptionsGlobal::updateOptionDataNotPersistent(m.captured(1), "BaseUrl", "Cloud");
    kxCloudAccessManager cloud;
    if (!cloud.login("bench", "bench-pw").isOk()) {
        out << "login failed\n";
        return 2;
    }

    // The plain request: its own login, then the same call.
    QNetworkAccessManager plain;
    // Waits in a local event loop until the reply is finished, which makes the call synchronous.
    // Errors are not reported here; a body that differs from the client's fails the byte
    // comparison at the end.
    auto fetch = [&](const QByteArray& verb, const QString& call, const QByteArray& body,
                     const QByteArray& token) -> QByteArray {
        QNetworkRequest request(QUrl(m.captured(1) + "/api/v1" + call));
        request.setRawHeader("X-Client-Id", "bench-plain");
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = plain.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return answer;
    };
    // The empty token leaves out the Authorization header for the login itself. Both logins happen
    // before the rounds and are not timed.
    const QByteArray token = QJsonDocument::fromJson(fetch("POST", "/login", R"({"name":"bench","password":"bench-pw"})", {}))
                                 .object().value("token").toString().toLatin1();

    QVector<double> clientMs, plainMs;
    QByteArray clientBytes, plainBytes;
    int items = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        QByteArray json;
        if (!cloud.getDokaloItems(KLT::BoxItem::TypeBooking, 0, json).isOk()) {
            out << "getDokaloItems failed\n";
            return 2;
        }
        QList<KLT::BoxItem> list;
        KLT::ImportBoxItemError code = KLT::ImportBoxItemNoError;
        if (!KLT::BoxItem::fromJSON(QString::fromUtf8(json), list, code)) {
            out << "the bookings do not read as box items\n";
            return 2;
        }
        // Covers the transfer and the parsing into items, while the plain time below covers the
        // transfer alone.
        clientMs << t.nsecsElapsed() / 1e6;
        items = list.size();
        clientBytes = json;

        t.restart();
        plainBytes = fetch("GET", "/box/items?kind=1&source=0", {}, token);
        plainMs << t.nsecsElapsed() / 1e6;
    }
    service.terminate();
    service.waitForFinished(5000);

    const double client = median(clientMs);
    out << QString("bookings: %1 (%2 bytes, same bytes as the plain request: %3)\n")
               .arg(items).arg(clientBytes.size()).arg(clientBytes == plainBytes ? "yes" : "no");
    out << QString("getDokaloItems + BoxItem::fromJSON: %1 ms (median of %2)\n").arg(client, 0, 'f', 1).arg(Rounds);
    out << QString("plain QNetworkAccessManager fetch: %1 ms\n").arg(median(plainMs), 0, 'f', 1);
    // Checked before the time, so a quick but wrong answer cannot pass. The values compared are
    // those of the last round.
    if (items != Bookings || clientBytes != plainBytes) {
        out << "FAIL: wrong answer\n";
        return 1;
    }
    // Only the client's median decides; the plain time is printed for comparison.
    if (client >= 1000) {
        out << "FAIL: 1 s or more\n";
        return 1;
    }
    out << "ok: under 1 s\n";
    return 0;
}
