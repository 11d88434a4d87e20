#include "elsterspool.h"

#include "elsterapi.h"

#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <limits>

ElsterSpool::ElsterSpool(const QString& root) : m_root(root.isEmpty() ? QString() : QDir::cleanPath(root)) {}

ElsterSpool ElsterSpool::current()
{
    const QString opt =
        kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSpool"), QStringLiteral("Printer")).toQString();
    if (!opt.isEmpty())
        return ElsterSpool(opt);
    return ElsterSpool(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                       + QStringLiteral("/elster-spool"));
}

QString ElsterSpool::ausgang() const
{
    return m_root + QStringLiteral("/ausgang");
}
QString ElsterSpool::antworten() const
{
    return m_root + QStringLiteral("/antworten");
}
QString ElsterSpool::bescheide() const
{
    return m_root + QStringLiteral("/bescheide");
}

bool ElsterSpool::isUsable(QString* why) const
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (m_root.isEmpty() || QFileInfo(m_root).isRelative())
        return fail(QStringLiteral("Für die ELSTER-Übermittlung ist kein Übertragungsordner eingestellt."));
    if (KltServices::Interaction::isUnitTestRun()) {
        const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
        QDir().mkpath(m_root);
        const QString canon = QFileInfo(m_root).canonicalFilePath();
        if (canon.isEmpty() || temp.isEmpty() || !canon.startsWith(temp + QLatin1Char('/')))
            return fail(QStringLiteral("Der Übertragungsordner %1 liegt außerhalb des temporären Ordners des Tests.")
                            .arg(m_root));
    }
    for (const QString& dir : {ausgang(), antworten(), bescheide()})
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("Der Übertragungsordner %1 kann nicht angelegt werden.").arg(dir));
    return true;
}

namespace {
ElsterSpool::OfficeHook& officeHook()
{
    static ElsterSpool::OfficeHook hook;
    return hook;
}
ElsterSpool::TestCertificateHook& certificateHook()
{
    static ElsterSpool::TestCertificateHook hook;
    return hook;
}
} // namespace

void ElsterSpool::setOfficeHook(OfficeHook hook)
{
    officeHook() = std::move(hook);
}

void ElsterSpool::setTestCertificateHook(TestCertificateHook hook)
{
    certificateHook() = std::move(hook);
}

bool ElsterSpool::canIssueTestCertificate()
{
    return bool(certificateHook());
}

bool ElsterSpool::issueTestCertificate(const QString& holder, const QString& pin, const QString& outPath, QString* why)
{
    if (!certificateHook()) {
        if (why)
            *why = QStringLiteral("Ein Testzertifikat stellt nur das Finanzamt auf diesem Rechner aus; es ist nicht eingerichtet.");
        return false;
    }
    return certificateHook()(holder, pin, outPath, why);
}

bool ElsterSpool::isBlocked() const
{
    return !m_root.isEmpty() && QFileInfo::exists(m_root + QStringLiteral("/gesperrt"));
}

bool ElsterSpool::isReady(QString* why) const
{
    if (!isUsable(why))
        return false;
    if (isBlocked()) {
        if (why)
            *why = QStringLiteral("Die ELSTER-Annahme ist zurzeit gesperrt. Bitte versuchen Sie es später noch einmal.");
        return false;
    }
    return true;
}

bool ElsterSpool::accepted(const QJsonObject& answer, QList<ElsterErrorZeile>& errors, const QString& refused)
{
    if (answer.value(QStringLiteral("status")).toString() == QLatin1String("angenommen"))
        return true;
    const QJsonArray fehler = answer.value(QStringLiteral("fehler")).toArray();
    for (const QJsonValue& v : fehler) {
        const QJsonObject f = v.toObject();
        errors << ElsterErrorZeile(f.value(QStringLiteral("code")).toInt(-1), f.value(QStringLiteral("text")).toString(),
                                   f.value(QStringLiteral("feld")).toString(), QStringLiteral("Finanzamt"));
    }
    if (fehler.isEmpty())
        errors << ElsterErrorZeile(-1, refused);
    return false;
}

bool ElsterSpool::isSafeName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"));
    return re.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

bool ElsterSpool::writeAtomically(const QString& dir, const QString& name, const QByteArray& data, QString* why)
{
    if (!isSafeName(name)) {
        if (why)
            *why = QStringLiteral("Ungültiger Dateiname im Übertragungsordner.");
        return false;
    }
    // QSaveFile writes a temporary file beside the target and renames it
    // when complete; the reader never sees a half-written file.
    QSaveFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (why)
            *why = QStringLiteral("Die Datei %1 konnte nicht in den Übertragungsordner geschrieben werden.").arg(name);
        return false;
    }
    return true;
}

bool ElsterSpool::readBounded(const QString& path, qint64 max, QByteArray& out)
{
    out.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > max)
        return false;
    out = f.read(max + 1);
    return out.size() <= max;
}

bool ElsterSpool::put(const QString& id, const QByteArray& json, QString* why) const
{
    if (!isUsable(why))
        return false;
    if (json.size() > MaxFile) {
        if (why)
            *why = QStringLiteral("Die Übermittlung ist zu groß.");
        return false;
    }
    if (officeHook() && !officeHook()(*this, why))
        return false;
    return writeAtomically(ausgang(), id + QStringLiteral(".uebermittlung"), json, why);
}

bool ElsterSpool::waitAnswer(const QString& id, int timeoutMs, QJsonObject& answer, QString* why,
                             const WaitProgress& progress) const
{
    const QString path = antworten() + QLatin1Char('/') + id + QStringLiteral(".antwort");
    const QString outgoing = ausgang() + QLatin1Char('/') + id + QStringLiteral(".uebermittlung");
    const int sekunden = qMax(1, (timeoutMs + 999) / 1000);
    auto dauer = [](int n) { return n == 1 ? QStringLiteral("einer Sekunde") : QStringLiteral("%1 Sekunden").arg(n); };
    QElapsedTimer timer;
    timer.start();
    bool taken = false;
    struct Over {
        const WaitProgress& progress;
        const int& timeout;
        const bool& taken;
        ~Over()
        {
            if (progress)
                progress(-1, timeout, taken);
        }
    } over{progress, timeoutMs, taken};
    while (!QFileInfo::exists(path)) {
        const int elapsed = int(qMin<qint64>(timer.elapsed(), std::numeric_limits<int>::max()));
        taken = taken || !QFileInfo::exists(outgoing);
        const bool cancel = progress && !progress(elapsed, timeoutMs, taken);
        if ((cancel || elapsed > timeoutMs) && !taken) {
            // Taken back unless the office took it in the meantime.
            if (QFile::remove(outgoing)) {
                if (why)
                    *why = cancel ? QStringLiteral("Die Übermittlung wurde abgebrochen. Es wurde nichts übermittelt.")
                                  : QStringLiteral("Das Finanzamt hat nicht innerhalb von %1 geantwortet. Die "
                                                   "Übermittlung wurde zurückgenommen, es wurde nichts übermittelt. Bitte "
                                                   "versuchen Sie es später noch einmal.")
                                        .arg(dauer(sekunden));
                return false;
            }
            taken = true;
        }
        if (taken && elapsed > 2 * qint64(timeoutMs)) {
            if (why)
                *why = QStringLiteral("Das Finanzamt hat Ihre Übermittlung entgegengenommen, aber nicht innerhalb von %1 "
                                      "geantwortet. Ob sie verarbeitet wurde, ist offen: bitte erkundigen Sie sich beim "
                                      "Finanzamt, bevor Sie noch einmal senden.")
                           .arg(dauer(2 * sekunden));
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
    QByteArray bytes;
    const bool read = readBounded(path, MaxFile, bytes);
    QFile::remove(path);
    QJsonParseError e;
    const QJsonDocument doc = KLT::JsonReader::document(bytes, &e);
    if (!read || e.error != QJsonParseError::NoError || !doc.isObject()
        || doc.object().value(QStringLiteral("id")).toString() != id) {
        if (why)
            *why = QStringLiteral("Die Antwort des Finanzamts ist beschädigt.");
        return false;
    }
    answer = doc.object();
    return true;
}

QList<QByteArray> ElsterSpool::assessmentsFor(const QString& keyId) const
{
    QList<QByteArray> out;
    if (!isSafeName(keyId))
        return out;
    const QFileInfoList files = QDir(bescheide()).entryInfoList({keyId + QStringLiteral("*.bescheid")}, QDir::Files,
                                                                QDir::Name);
    for (const QFileInfo& fi : files) {
        QByteArray bytes;
        if (readBounded(fi.absoluteFilePath(), MaxFile, bytes))
            out << bytes;
    }
    return out;
}
