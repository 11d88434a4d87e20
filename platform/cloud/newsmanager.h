#pragma once
// The news feed: fetched from the feed address into the feed file, which
// the news of the start and information pages read (GlobalNewsManager).
// An address without scheme is a call on the online service ("/news"); a
// fetch takes only https, or http on this computer. A failed or damaged
// fetch keeps the file as it was. Which entries the user has read is kept
// in the option store ("Private" / "NewsGelesen"). GUI thread only.
#include <platform/cloud/globalnewsmanager.h>

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace KLT {

class NewsManager : public QObject
{
    Q_OBJECT
public:
    NewsManager(const QString& feedAddress, const QString& feedFile, QObject* parent);
    ~NewsManager() override;

    // The address a fetch goes to; empty when it cannot be used.
    QUrl feedUrl() const;
    QString feedFile() const { return m_file; }
    // A fetch is due: the address is usable and the file is missing or older than a day.
    bool needsUpdate() const;
    // The last fetch failed.
    bool hasError() const { return m_error; }
    QString errorText() const { return m_errorText; }
    bool isUpdating() const { return m_reply != nullptr; }

    // The entries of the feed file.
    QList<NewsData> news() const;
    // One entry's key for its read mark: its date and title.
    static QString idOf(const NewsData& entry);
    static bool isRead(const NewsData& entry);
    static void setRead(const NewsData& entry, bool read);
    int unreadCount() const;

public slots:
    void updateNews();

signals:
    void updateFinished();
    void updateFailed();

private:
    void finished();
    void fail(const QString& why);

    QString m_address;
    QString m_file;
    // Made at the first fetch: the first network manager of a process loads
    // Qt's network plugins, which the start of the program need not wait for.
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_error = false;
    QString m_errorText;
};

} // namespace KLT
