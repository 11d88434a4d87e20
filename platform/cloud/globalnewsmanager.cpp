/*
 * Turns a local XML feed file into a list of news entries and holds one process-wide manager that
 * remembers the file's path and whether the last read failed. setFeedFile creates or removes that
 * manager, so a pointer from instance() must not be kept across calls to it. getFromXml parses the
 * file anew through readFeed, which works without a manager too.
 */
#include "globalnewsmanager.h"

#include "newsmanager.h"

#include <platform/expressions/parserstringhelper.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

namespace KLT {

namespace {
std::unique_ptr<GlobalNewsManager>& manager()
{
    static std::unique_ptr<GlobalNewsManager> m;
    return m;
}
// A feed larger than this is not read.
constexpr qint64 MaxFeedSize = 4 * 1024 * 1024;
} // namespace

QString NewsData::getReadMoreLink() const
{
    if (m_link.isEmpty())
        return QString();
    // The address may hold sequences such as %20; a single arg call leaves these alone, since
    // placeholders are looked for in the template.
    return QStringLiteral("<a href=\"%1\">Weiterlesen</a>").arg(StringHelper::encodeHtmlEntities(m_link));
}

void NewsData::setLink(const QString& link)
{
    // m_link ends up either empty or an absolute http or https address with a host, which
    // getReadMoreLink relies on. For example, "javascript:alert(1)" has neither a host nor an
    // accepted scheme and leaves the link empty.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    m_link = url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                 ? url.toString(QUrl::FullyEncoded)
                 : QString();
}

GlobalNewsManager* GlobalNewsManager::instance()
{
    return manager().get();
}

void GlobalNewsManager::setFeedFile(const QString& path)
{
    if (path.isEmpty()) {
        manager().reset();
        return;
    }
    if (!manager())
        manager() = std::make_unique<GlobalNewsManager>();
    manager()->m_file = path;
    // The flag described the previous file's last read.
    manager()->m_error = false;
}

bool GlobalNewsManager::isAvailable() const
{
    return !m_file.isEmpty() && QFileInfo(m_file).isFile();
}

void GlobalNewsManager::setManager(const NewsManager* manager)
{
    // The path is copied now; a later change of it in the news manager needs another call.
    setFeedFile(manager ? manager->feedFile() : QString());
}

QList<NewsData> GlobalNewsManager::getFromXml()
{
    return readFeed(m_file, &m_error);
}

QList<NewsData> GlobalNewsManager::readFeed(const QString& path, bool* error)
{
    QList<NewsData> out;
    bool failed = false;
    QFile file(path);
    // A file of exactly 4194304 bytes is still read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFeedSize) {
        if (error)
            *error = true;
        return out;
    }
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("news")) {
        if (error)
            *error = true;
        return out;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("eintrag")) {
            xml.skipCurrentElement();
            continue;
        }
        NewsData entry;
        // The attributes belong to the current start element, so they must be read before the
        // inner loop moves the reader on.
        entry.setDate(xml.attributes().value(QStringLiteral("datum")).toString());
        entry.setLink(xml.attributes().value(QStringLiteral("link")).toString());
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("titel"))
                entry.setHeader(xml.readElementText());
            else if (xml.name() == QLatin1String("text"))
                entry.setText(xml.readElementText());
            else
                xml.skipCurrentElement();
        }
        out << entry;
    }
    // A parse error also ends both loops, so it is told from a normal end here. Entries read
    // before it are dropped: the caller gets the whole feed or nothing.
    if (xml.hasError()) {
        failed = true;
        out.clear();
    }
    if (error)
        *error = failed;
    return out;
}

} // namespace KLT
