// The news feed of the service: the file news.xml of the data folder as it
// lies there, for every caller (the news are public).
#include "dienststate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Dienst {

namespace {
constexpr qint64 MaxFeedSize = 4 * 1024 * 1024;
}

Reply newsFeed(const QString& dataDir)
{
    const QString path = QDir(dataDir).filePath(QStringLiteral("news.xml"));
    const QFileInfo info(path);
    if (!info.isFile())
        return errorReply(404, QStringLiteral("no-news"), QStringLiteral("Es gibt keine Neuigkeiten."));
    QFile file(path);
    if (info.size() > MaxFeedSize || !file.open(QIODevice::ReadOnly))
        return errorReply(500, QStringLiteral("store"), QStringLiteral("Die Neuigkeiten können nicht gelesen werden."));
    Reply reply;
    reply.contentType = "application/xml; charset=utf-8";
    reply.body = file.readAll();
    return reply;
}

} // namespace Dienst
