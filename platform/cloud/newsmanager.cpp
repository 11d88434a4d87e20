/*
 * Keeps a local copy of an XML news feed current and tracks which entries were read. updateNews
 * resolves the address and starts one asynchronous request; finished checks the answer before it
 * replaces the feed file, and the outcome is told by updateFinished or updateFailed. Reading goes
 * through the file alone, so news and unreadCount show the last good fetch without a connection.
 * The read marks live outside the object, as a newline-separated list of entry keys in the
 * options.
 */
#include "newsmanager.h"

#include "cloudaccessmanager.h"

#include <platform/core/optionsglobal.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace KLT {

namespace {

constexpr qint64 MaxFeedSize = 4 * 1024 * 1024;
constexpr int FetchTimeoutMs = 30000;
const QString ReadKey = QStringLiteral("NewsGelesen");
const QString ReadSection = QStringLiteral("Private");

bool usable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress address(url.host());
    return url.scheme() == QLatin1String("http")
           && (url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()));
}

bool isFeed(const QByteArray& bytes)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("news"))
        return false;
    // Reads on to the end because a cut-off document shows its error only there; the right root
    // element alone would let half a feed replace a good file.
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

QStringList readIds()
{
    return kxOptionsGlobal::getOptionData(ReadKey, ReadSection).toQString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

NewsManager::NewsManager(const QString& feedAddress, const QString& feedFile, QObject* parent)
    : QObject(parent), m_address(feedAddress.trimmed()), m_file(feedFile)
{
}

NewsManager::~NewsManager()
{
    if (m_reply)
        m_reply->abort();
}

QUrl NewsManager::feedUrl() const
{
    QUrl url(m_address);
    if (url.scheme().isEmpty() && m_address.startsWith(QLatin1Char('/'))) {
        // A call on the online service.
        url = kxCloudAccessManager::getInstance()->baseUrl();
        // Trailing slashes go first, so that a base path "/x/" and the address "/news" give
        // "/x/api/v1/news" without a double slash.
        QString base = url.path();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        url.setPath(base + QStringLiteral("/api/v1") + m_address);
    }
    return usable(url) ? url : QUrl();
}

bool NewsManager::needsUpdate() const
{
    if (feedUrl().isEmpty() || m_file.isEmpty())
        return false;
    const QFileInfo info(m_file);
    // Each successful fetch rewrites the file and so starts the day anew; a failed one leaves the
    // old time, and the fetch stays due.
    return !info.isFile() || info.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600;
}

void NewsManager::updateNews()
{
    // While a fetch runs, a second call does nothing and sends no signal of its own.
    if (m_reply)
        return;
    const QUrl url = feedUrl();
    if (url.isEmpty()) {
        fail(QStringLiteral("Für die Neuigkeiten ist keine Adresse eingerichtet."));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(FetchTimeoutMs);
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        // A redirect is not followed but arrives as a status other than 200 and fails, so it
        // cannot lead to an address that usable has not checked.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Stops an oversized download early; the abort ends the reply with an error, which
        // finished reports as a failed fetch.
        if (received > MaxFeedSize && m_reply)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &NewsManager::finished);
}

void NewsManager::finished()
{
    QNetworkReply* reply = m_reply;
    // Cleared before any signal goes out, so that a receiver sees isUpdating false and can start
    // the next fetch at once.
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        // The status is 0 when no HTTP answer came at all; the network error's text stands in for
        // it then.
        fail(QStringLiteral("Die Neuigkeiten konnten nicht abgerufen werden (%1).")
                 .arg(status ? QString::number(status) : reply->errorString()));
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > MaxFeedSize || !isFeed(bytes)) {
        fail(QStringLiteral("Die abgerufenen Neuigkeiten sind kein Nachrichtenverzeichnis; die bisherigen bleiben."));
        return;
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // QSaveFile writes beside the target and replaces it only on commit, so a full disk or a
    // broken write leaves the previous feed in place.
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        fail(QStringLiteral("Die Neuigkeiten konnten nicht gespeichert werden: %1").arg(m_file));
        return;
    }
    m_error = false;
    m_errorText.clear();
    kx_logInfo(QStringLiteral("Neuigkeiten abgerufen: %1").arg(m_file));
    emit updateFinished();
}

void NewsManager::fail(const QString& why)
{
    m_error = true;
    m_errorText = why;
    kx_logWarning(why);
    emit updateFailed();
}

QList<NewsData> NewsManager::news() const
{
    return GlobalNewsManager::readFeed(m_file);
}

QString NewsManager::idOf(const NewsData& entry)
{
    // simplified turns line breaks into blanks, so a key cannot contain the newline that separates
    // the stored keys.
    return (entry.getDate() + QLatin1Char('|') + entry.getHeader()).simplified();
}

bool NewsManager::isRead(const NewsData& entry)
{
    return readIds().contains(idOf(entry));
}

void NewsManager::setRead(const NewsData& entry, bool read)
{
    QStringList ids = readIds();
    const QString id = idOf(entry);
    // The mark already stands as asked: no write to the options and no duplicate key.
    if (ids.contains(id) == read)
        return;
    if (read)
        ids << id;
    else
        ids.removeAll(id);
    kxOptionsGlobal::updateOptionData(DatenTyp(ids.join(QLatin1Char('\n'))), ReadKey, ReadSection);
}

int NewsManager::unreadCount() const
{
    int n = 0;
    for (const NewsData& e : news())
        n += isRead(e) ? 0 : 1;
    return n;
}

} // namespace KLT
