#include <mainapp/clients/ekvconnector.h>

#include <mandverw/mvlink.h>
#include <platform/core/datenbase.h>
#include <platform/core/datentyp.h>
#include <platform/core/jsonreader.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>
#include <platform/system/messagebus.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace {
// The taxpayer's person record the platform keeps.
const QString personRecord = QStringLiteral("Aa_[M]\\Aa0001_");

[[noreturn]] void fail(int code, const QString& text)
{
    throw kxAssociationExchange::Failure{code, text};
}
} // namespace

kxEkvConnector::kxEkvConnector(qint64 platformPid, QString folder) : m_pid(platformPid), m_folder(std::move(folder)) {}

QString kxEkvConnector::endpoint() const
{
    QString folder = m_folder;
    if (folder.isEmpty())
        folder = mv_getBusFolder();
    if (folder.isEmpty())
        folder = KltPlatformApi::MessageBus::defaultFolder();
    return QDir(folder).filePath(QStringLiteral("%1.%2").arg(QLatin1String(EkvPeerBusName)).arg(m_pid));
}

QJsonObject kxEkvConnector::request(quint32 code, qint64 value, const QByteArray& payload)
{
    if (m_pid <= 0)
        fail(EkvGoneCode, QStringLiteral("Keine EKV-Plattform bekannt."));
    const KltPlatformApi::BusAnswer a = KltPlatformApi::MessageBus::send(
        endpoint(), QString::fromLatin1(EkvRequestMessage), code, value, payload, EkvPeerTimeoutMs);
    if (a.status == KltPlatformApi::BusAnswer::NotReachable || a.status == KltPlatformApi::BusAnswer::NoAnswer)
        fail(EkvGoneCode, QStringLiteral("Die EKV-Plattform antwortet nicht (%1).").arg(a.error));
    if (a.status != KltPlatformApi::BusAnswer::Answered)
        fail(1, a.error);
    QJsonParseError parseError;
    const QJsonDocument doc = a.payload.isEmpty() ? QJsonDocument(QJsonObject())
                                                  : KLT::JsonReader::document(a.payload, &parseError);
    if (!doc.isObject())
        fail(1, QStringLiteral("Die Antwort der EKV-Plattform ist nicht lesbar."));
    const QJsonObject reply = doc.object();
    if (a.result != 1) {
        const QString text = reply.value(QStringLiteral("error")).toString();
        fail(reply.value(QStringLiteral("code")).toInt(1),
             text.isEmpty() ? QStringLiteral("Die EKV-Plattform hat die Anfrage abgelehnt.") : text);
    }
    return reply;
}

void kxEkvConnector::bind()
{
    m_member = request(EkvRequest::Bind);
    m_bound = true;
    m_locked = false;
    m_ekvAction = m_member.value(QStringLiteral("ekvAction")).toInt();
    kx_logInfo(QStringLiteral("EKV: mit der Plattform %1 verbunden").arg(m_pid));
}

bool kxEkvConnector::isConnected()
{
    return m_bound;
}

bool kxEkvConnector::isPersonField(const QString& name)
{
    // Fields of the person record are named "aa1_<Name>".
    if (!name.startsWith(QLatin1String("aa1_")) || name.size() < 5 || name.size() > 64)
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

void kxEkvConnector::UpdatePersData(int client, int kind)
{
    if (!m_bound)
        return;
    Q_UNUSED(client);
    const QJsonObject fields = request(EkvRequest::PersData, kind).value(QStringLiteral("fields")).toObject();
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!s || fields.isEmpty())
        return;
    DatenBase* person = s->GetDB(personRecord, true);
    if (!person)
        return;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!isPersonField(it.key()) || !it.value().isString()) {
            kx_logWarning(QStringLiteral("EKV: Personenfeld %1 abgewiesen").arg(it.key().left(64)));
            continue;
        }
        if (Variable* var = person->getVar(it.key(), QString(), true))
            var->setValue(DatenTyp(it.value().toString()));
    }
}

QString kxEkvConnector::getMandantInfo(int)
{
    return m_member.value(QStringLiteral("mandant")).toString();
}

int kxEkvConnector::getAction(quint32)
{
    return m_member.value(QStringLiteral("action")).toInt();
}

int kxEkvConnector::getEkvAction()
{
    return m_ekvAction;
}

int kxEkvConnector::getActionChoose(quint32)
{
    return m_member.value(QStringLiteral("choose")).toInt();
}

quint32 kxEkvConnector::getEkvModus()
{
    return quint32(m_member.value(QStringLiteral("mode")).toDouble());
}

QString kxEkvConnector::caseFile()
{
    const QString file = m_member.value(QStringLiteral("case")).toString();
    if (file.isEmpty())
        return QString();
    const QFileInfo info(file);
    if (!info.isAbsolute() || !info.isFile()) {
        kx_logWarning(QStringLiteral("EKV: die übergebene Falldatei %1 fehlt").arg(file));
        return QString();
    }
    return info.absoluteFilePath();
}

bool kxEkvConnector::isLocked()
{
    return m_locked;
}

void kxEkvConnector::Lock()
{
    request(EkvRequest::Lock);
    m_locked = true;
}

void kxEkvConnector::unLock()
{
    m_locked = false;
    request(EkvRequest::Unlock);
}

void kxEkvConnector::taxDataClosed(const QString& file)
{
    request(EkvRequest::TaxDataClosed, 0, file.toUtf8());
}

void kxEkvConnector::setEkvAction(int action)
{
    m_ekvAction = action;
    request(EkvRequest::SetAction, action);
}

void kxEkvConnector::taxProgramExit()
{
    if (!m_bound)
        return;
    try {
        request(EkvRequest::Exit);
    } catch (const Failure& failure) {
        kx_logWarning(QStringLiteral("EKV: Programmende nicht gemeldet: %1").arg(failure.text));
    }
    m_bound = false;
}

QString kxEkvConnector::getPrgPath(bool target, bool)
{
    const QString folder = m_member.value(target ? QStringLiteral("batchTarget") : QStringLiteral("batchSource")).toString();
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(folder);
    if (!info.isAbsolute() || !info.isDir())
        fail(1, QStringLiteral("Der Ordner %1 der EKV-Plattform fehlt.").arg(folder));
    return info.absoluteFilePath();
}
