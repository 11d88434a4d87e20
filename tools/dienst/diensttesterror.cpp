/*
 * Compares the request, written as method, space and path, with rules from a JSON file and builds
 * the reply from the first that fits.
 */
#include "diensttesterror.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Dienst {

bool testError(const Request& request, Reply* reply)
{
    // Read once, at the first call; the rules file itself is opened afresh each time.
    static const QString file = QString::fromLocal8Bit(qgetenv("DIENST_TEST_ERRORS"));
    if (file.isEmpty())
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QJsonArray rules = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    const QString call = request.method + QLatin1Char(' ') + request.path;
    for (const QJsonValue& v : rules) {
        const QJsonObject rule = v.toObject();
        const QRegularExpression pattern(rule.value(QStringLiteral("call")).toString());
        // An empty pattern would match everything, so it is skipped. That also covers a file that
        // is not valid JSON, which yields a single empty rule.
        if (!pattern.isValid() || rule.value(QStringLiteral("call")).toString().isEmpty() || !pattern.match(call).hasMatch())
            continue;
        *reply = errorReply(rule.value(QStringLiteral("status")).toInt(500),
                            rule.value(QStringLiteral("error")).toString(QStringLiteral("test")),
                            rule.value(QStringLiteral("text")).toString());
        return true;
    }
    return false;
}

} // namespace Dienst
