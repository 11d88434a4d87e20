#pragma once
// The program's news: read from a local feed file (docs/formats.md, "News
// feed"). The program names the file at start-up; without one the news are
// not available. GUI thread only.
#include <QList>
#include <QString>

namespace KLT {

class NewsData
{
public:
    QString getDate() const { return m_date; }
    QString getHeader() const { return m_header; }
    QString getText() const { return m_text; }
    // The link as HTML ("<a href=...>Weiterlesen</a>"), empty without one.
    QString getReadMoreLink() const;
    // The address of the link: only http and https addresses are kept.
    QString getPlainReadMoreLink() const { return m_link; }

    void setDate(const QString& date) { m_date = date; }
    void setHeader(const QString& header) { m_header = header; }
    void setText(const QString& text) { m_text = text; }
    // An address of another scheme (javascript:, file:, ...) is dropped.
    void setLink(const QString& link);

private:
    QString m_date;
    QString m_header;
    QString m_text;
    QString m_link;
};

class NewsManager;

class GlobalNewsManager
{
public:
    // The manager of the running program; null before a feed file is named.
    static GlobalNewsManager* instance();
    // Names the feed file (read on each getFromXml); an empty path removes
    // the manager.
    static void setFeedFile(const QString& path);
    // The program's news manager names the file it fetches into; destroy
    // removes the manager at the window's end.
    static void setManager(const NewsManager* manager);
    static void destroy() { setFeedFile(QString()); }
    // The entries of a feed file; *error (when given) tells a file that
    // cannot be read or is no feed.
    static QList<NewsData> readFeed(const QString& path, bool* error = nullptr);

    QString feedFile() const { return m_file; }
    // The feed file exists.
    bool isAvailable() const;
    // The last read of the feed failed (not readable, not a feed).
    bool hasError() const { return m_error; }
    // The entries of the feed in their order; empty when it cannot be read.
    QList<NewsData> getFromXml();

private:
    QString m_file;
    bool m_error = false;
};

} // namespace KLT
