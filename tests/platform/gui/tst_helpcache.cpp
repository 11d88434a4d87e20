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
};

QUON_TEST(TestHelpCache)
#include "tst_helpcache.moc"
