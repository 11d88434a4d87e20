// The help pages compiled into the program are copied into the user's cache
// for the desktop to open: folders and pages there are the user's alone
// whatever the umask, so no other user can swap a page or a folder between
// the copy and the desktop opening it.
#include <platform/gui/kxquonhelp.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// XDG_CACHE_HOME set to a test's own folder while it lives.
struct OwnCache {
    explicit OwnCache(const QString& folder) : before(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder));
    }
    ~OwnCache()
    {
        if (before.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", before);
    }
    const QByteArray before;
};

} // namespace

class TestHelpCache : public QObject
{
    Q_OBJECT

private slots:
    void cachedPagesAreTheUsersAlone()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pages = dir.filePath(QStringLiteral("seiten"));
        QVERIFY(writeFile(pages + QStringLiteral("/quonhilfe/index.html"), "<p>Inhalt</p>"));
        QVERIFY(writeFile(pages + QStringLiteral("/quonhilfe/tech/elster.html"), "<p>Zertifikat</p>"));
        QVERIFY(writeFile(pages + QStringLiteral("/fachhilfe/einspruch.html"), "<p>Einspruch</p>"));
        const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        // What an earlier version left: a folder open to all, a page 0644.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QVERIFY(writeFile(cache + QStringLiteral("/help/quonhilfe/index.html"), "alt"));
        QVERIFY(QFile::setPermissions(cache + QStringLiteral("/help/quonhilfe"), QFileDevice::Permissions(0x7777)));
        QVERIFY(QFile::setPermissions(cache + QStringLiteral("/help/quonhilfe/index.html"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

        const mode_t maskBefore = ::umask(0);
        KLT::QuonHelp::setHelpFolder(QString());
        KLT::QuonHelp::setHelpResource(pages);
        const QString folder = KLT::QuonHelp::helpFolder();
        ::umask(maskBefore);
        KLT::QuonHelp::setHelpResource(QString());
        if (cacheBefore.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", cacheBefore);

        QCOMPARE(folder, cache + QStringLiteral("/help"));
        QCOMPARE(modeOf(cache), 0700);
        QStringList seen;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(folder.size() + 1);
            seen << relative;
            QVERIFY2(modeOf(path) == (QFileInfo(path).isDir() ? 0700 : 0600),
                     qPrintable(QStringLiteral("%1: %2").arg(relative).arg(modeOf(path), 0, 8)));
        }
        seen.sort();
        QCOMPARE(seen, QStringList({QStringLiteral("fachhilfe"), QStringLiteral("fachhilfe/einspruch.html"),
                                    QStringLiteral("quonhilfe"), QStringLiteral("quonhilfe/index.html"),
                                    QStringLiteral("quonhilfe/tech"), QStringLiteral("quonhilfe/tech/elster.html")}));
        QFile page(folder + QStringLiteral("/quonhilfe/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), QByteArray("<p>Inhalt</p>"));
    }

    // Whether a page exists is answered from the pages compiled in, as the
    // menu's availability asks at every start: nothing is copied out until a
    // page is shown, and the answers are those of the copied pages. The
    // folders' names are this test's own, as the cache may hold pages
    // another test copied out.
    void askingForAPageCopiesNothing()
    {
        QTemporaryDir dir;
        const QString resources = dir.filePath(QStringLiteral("eingebaut"));
        for (const char* page : {"/nurgefragt/index.html", "/nurgezeigt/einspruch.html"})
            QVERIFY(dir.isValid() && writeFile(resources + QLatin1String(page), "<p>Seite</p>"));
        const OwnCache ownCache(dir.filePath(QStringLiteral("cache")));
        const QString copies = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
        KLT::QuonHelp::setHelpFolder(QString());
        KLT::QuonHelp::setHelpResource(resources);
        const QList<QPair<QString, QString>> asked{{QStringLiteral("nurgefragt.chm"), QString()},
                                                   {QStringLiteral("nurgezeigt.chm"), QStringLiteral("einspruch.html")},
                                                   {QStringLiteral("nurgezeigt.chm"), QStringLiteral("fehlt.html")},
                                                   {QStringLiteral("nurgezeigt.chm"), QStringLiteral("../nurgefragt/index.html")}};
        QList<bool> exists, shown;
        for (const auto& page : asked)
            exists << KLT::QuonHelp::hasPage(page.first, page.second);
        const bool copiedWhileAsking = QFileInfo::exists(copies + QStringLiteral("/nurgefragt"))
                                       || QFileInfo::exists(copies + QStringLiteral("/nurgezeigt"));
        for (const auto& page : asked)
            shown << !KLT::QuonHelp::pageFile(page.first, page.second).isEmpty();
        const bool copiedWhenShown = QFileInfo::exists(copies + QStringLiteral("/nurgezeigt/einspruch.html"));
        KLT::QuonHelp::setHelpResource(QString());
        QDir(copies + QStringLiteral("/nurgefragt")).removeRecursively();
        QDir(copies + QStringLiteral("/nurgezeigt")).removeRecursively();

        QVERIFY(!copiedWhileAsking);
        QVERIFY(copiedWhenShown);
        QCOMPARE(exists, shown);
        QCOMPARE(exists, QList<bool>({true, true, false, false}));
    }
};

QUON_TEST(TestHelpCache)
#include "tst_helpcache.moc"
