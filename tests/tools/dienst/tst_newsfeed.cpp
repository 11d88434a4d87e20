// The news feed from the stand-in service: the service answers GET /news
// without a login from its data folder; the program's news manager fetches
// it into the feed file, keeps the former file when the answer is missing or
// no feed, and keeps the user's read marks.
#include "dienstfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/newsmanager.h>
#include <tests/support/testmain.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

namespace {

// Two entries, the second without a link; the counts of 2 in the tests below come from here. The
// tests compare it byte for byte, umlaut included, so a change of encoding on the way would show.
const QByteArray Feed =
    "<news>\n"
    " <eintrag datum=\"01.12.2018\" link=\"https://example.org/neu\"><titel>Neue Formulare</titel>"
    "<text>Die Formulare für 2018 sind da.</text></eintrag>\n"
    " <eintrag datum=\"15.11.2018\"><titel>Frist</titel><text>Abgabe bis 31. Juli.</text></eintrag>\n"
    "</news>\n";

// WriteOnly truncates, so an existing file is replaced, and the QFile destructor flushes and
// closes it before the caller goes on. A failed QVERIFY returns only from this helper: the test is
// marked as failed, but the calling function continues.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened and an empty file both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestNewsFeed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_options.isValid());
        kxOptionsGlobal::setStorePath(m_options.filePath(QStringLiteral("options.ini")));
        QVERIFY(m_data.isValid());
        // The service has to run before the options are set, because its port becomes part of the
        // address. A failed QVERIFY here makes Qt Test skip the test functions.
        QVERIFY(m_service.start(m_data.path(), QString(), QString()));
        setCloudOptions(QStringLiteral("http://127.0.0.1:%1").arg(m_service.port()), QString(), 5000,
                        QStringLiteral("news-test"));
        kxCloudAccessManager::getInstance()->reloadOptions();
    }
    void cleanupTestCase()
    {
        m_service.stop();
        setCloudOptions(QString(), QString(), 0, QString());
        // The shared manager outlives this class, so it has to reread the cleared options; the
        // store path is reset only after that.
        kxCloudAccessManager::getInstance()->reloadOptions();
        kxOptionsGlobal::setStorePath(QString());
    }

    void serviceAnswersWithoutLogin()
    {
        const QString feed = QDir(m_data.path()).filePath(QStringLiteral("news.xml"));
        QFile::remove(feed);
        QNetworkAccessManager network;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v1/news").arg(m_service.port()));
        // Sends one GET and blocks until it ends, giving the status code and body. Without an HTTP
        // answer the attribute is invalid and toInt() yields 0, which matches neither 404 nor 200.
        auto get = [&] {
            QNetworkReply* reply = network.get(QNetworkRequest(url));
            QSignalSpy done(reply, &QNetworkReply::finished);
            // A reply that has already finished emits no second signal, so waiting for it would
            // use up the full 10 seconds.
            if (!reply->isFinished())
                done.wait(10000);
            const QPair<int, QByteArray> r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                           reply->readAll()};
            reply->deleteLater();
            return r;
        };
        // 404 without the file, then 200 once it is written: the running service picks up the new
        // file without a restart.
        QCOMPARE(get().first, 404);
        writeFile(feed, Feed);
        const auto r = get();
        QCOMPARE(r.first, 200);
        QCOMPARE(r.second, Feed);
    }

    void fetchKeepsFormerFileOnFailure_data()
    {
        QTest::addColumn<QByteArray>("served");   // empty: no feed on the service
        QTest::addColumn<bool>("ok");
        QTest::newRow("Neuigkeiten") << Feed << true;
        QTest::newRow("keine Neuigkeiten") << QByteArray() << false;
        QTest::newRow("kein Verzeichnis") << QByteArray("<html>Wartung</html>") << false;
        // Begins like a real feed but breaks off inside the title, so it is not well-formed XML; a
        // check of the root element alone would let it pass.
        QTest::newRow("abgeschnitten") << QByteArray("<news><eintrag datum=\"1\"><titel>x") << false;
    }
    void fetchKeepsFormerFileOnFailure()
    {
        QFETCH(QByteArray, served);
        QFETCH(bool, ok);
        const QString feed = QDir(m_data.path()).filePath(QStringLiteral("news.xml"));
        // The data folder is shared by the tests and rows, so a feed left by an earlier one must
        // go first; otherwise the row without a feed would be served the old one.
        QFile::remove(feed);
        if (!served.isEmpty())
            writeFile(feed, served);
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("steuernewsfeed.xml"));
        const QByteArray former("<news><eintrag datum=\"01.01.2018\"><titel>Alt</titel></eintrag></news>");
        writeFile(file, former);
        KLT::NewsManager manager(QStringLiteral("/news"), file, nullptr);
        // A bare path is resolved against the service address, with /api/v1 put in front.
        QCOMPARE(manager.feedUrl().path(), QStringLiteral("/api/v1/news"));
        QSignalSpy finished(&manager, &KLT::NewsManager::updateFinished);
        QSignalSpy failed(&manager, &KLT::NewsManager::updateFailed);
        manager.updateNews();
        // Exactly one of the two signals must arrive: none, or both together, would never make the
        // sum 1 and would run into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() == 1, 15000);
        QCOMPARE(finished.count(), ok ? 1 : 0);
        QCOMPARE(manager.hasError(), !ok);
        QCOMPARE(readFile(file), ok ? served : former);
        // Feed has two entries and the former file one, so after a failure the manager still
        // offers the old entry.
        QCOMPARE(manager.news().size(), ok ? 2 : 1);
    }

    void addressesOnlyHttpsOrThisComputer_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << QStringLiteral("https://news.example.org/feed.xml") << true;
        QTest::newRow("http fremd") << QStringLiteral("http://news.example.org/feed.xml") << false;
        QTest::newRow("http lokal") << QStringLiteral("http://127.0.0.1:9/feed.xml") << true;
        QTest::newRow("Datei") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("Dienst") << QStringLiteral("/news") << true;
    }
    void addressesOnlyHttpsOrThisComputer()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        // The feed file doesn't exist, so a usable address needs an update, while a rejected one
        // gives an empty URL and asks for none. updateNews() is not called, so the test requests
        // no download from these addresses.
        KLT::NewsManager manager(address, QStringLiteral("/nicht/da.xml"), nullptr);
        QCOMPARE(!manager.feedUrl().isEmpty(), usable);
        QCOMPARE(manager.needsUpdate(), usable);
    }

    void readMarksKept()
    {
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("steuernewsfeed.xml"));
        writeFile(file, Feed);
        KLT::NewsManager manager(QStringLiteral("/news"), file, nullptr);
        const QList<KLT::NewsData> news = manager.news();
        QCOMPARE(news.size(), 2);
        // The marks live in the option store, not in the feed file, so both are cleared first to
        // give a known start: 2 unread, then 1 after the second entry is marked.
        KLT::NewsManager::setRead(news.at(0), false);
        KLT::NewsManager::setRead(news.at(1), false);
        QCOMPARE(manager.unreadCount(), 2);
        KLT::NewsManager::setRead(news.at(1), true);
        QCOMPARE(manager.unreadCount(), 1);
        // The marks are the user's options: a new store read from the file knows them.
        kxOptionsGlobal::setStorePath(QString());
        kxOptionsGlobal::setStorePath(m_options.filePath(QStringLiteral("options.ini")));
        QVERIFY(KLT::NewsManager::isRead(news.at(1)));
        QVERIFY(!KLT::NewsManager::isRead(news.at(0)));
    }

private:
    // Members are destroyed in reverse order: the service goes first, then its data folder, then
    // the options folder.
    QTemporaryDir m_options;
    QTemporaryDir m_data;
    DienstProcess m_service;
};

QUON_TEST(TestNewsFeed)
#include "tst_newsfeed.moc"
