// The safe replacement of a file: a failure at any step (before the rename,
// while filling, a missing folder) leaves the old file whole and no
// temporary behind; a success leaves the new one whole with the old mode.
#include <platform/system/safefile.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The writer under test, by name: each replaces target with bytes (append:
// with its earlier content followed by bytes).
bool replaceBy(const QString& how, const QString& target, const QByteArray& bytes, const QString& scratch, QString* error)
{
    if (how == QLatin1String("append"))
        return KltSafeFile::append(target, bytes, error);
    if (how == QLatin1String("write"))
        return KltSafeFile::write(target, bytes, error);
    if (how == QLatin1String("copy"))
        return put(scratch, bytes) && KltSafeFile::copy(scratch, target, error);
    return KltSafeFile::replace(
        target,
        [&](const QString& temp) {
            // A writer that opens the file by its name, as a PDF writer does.
            QFile f(temp);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
        },
        error);
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { KltSafeFile::setFailBeforeRename(0); }

    void oldOrNewWhole_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("bytes") << "write" << QByteArray();
        QTest::newRow("copy") << "copy" << QByteArray();
        QTest::newRow("by name") << "replace" << QByteArray();
        QTest::newRow("appended") << "append" << QByteArray("alt");
    }
    void oldOrNewWhole()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, kept);
        QTemporaryDir dir, elsewhere;
        const QString target = dir.filePath(QStringLiteral("brief.pdf"));
        const QString scratch = elsewhere.filePath(QStringLiteral("quelle"));
        QVERIFY(put(target, "alt"));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

        // Failed between writing the temporary and the rename: the old file is whole.
        KltSafeFile::setFailBeforeRename(1, ENOSPC);
        QString error;
        QVERIFY(!replaceBy(how, target, QByteArray(200000, 'n'), scratch, &error));
        QCOMPARE(contents(target), QByteArray("alt"));
        QVERIFY2(error.contains(QStringLiteral("brief.pdf")) && error.contains(QStringLiteral("nicht genug Platz")),
                 qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("brief.pdf")});

        // Then the new one, whole, with the old file's mode.
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY2(replaceBy(how, target, QByteArray(200000, 'n'), scratch, &error), qPrintable(error));
        QCOMPARE(contents(target), kept + QByteArray(200000, 'n'));
        QCOMPARE(modeOf(target), 0640);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("brief.pdf")});
    }

    void aFillThatFailsLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("brief.docx"));
        QVERIFY(put(target, "alt"));
        QString error;
        QVERIFY(!KltSafeFile::replace(
            target,
            [](const QString& temp) {
                QFile f(temp);
                f.open(QIODevice::WriteOnly);
                f.write("halb");
                return false;
            },
            &error));
        QCOMPARE(contents(target), QByteArray("alt"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("brief.docx")});
    }

    // Appending to a file that is not there makes it with the bytes alone;
    // one that cannot be read is left as it is.
    void appendMakesAMissingFileAndLeavesAnUnreadableOne()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("2018elsterdata.xml"));
        QVERIFY(KltSafeFile::append(target, "<a/>\n"));
        QVERIFY(KltSafeFile::append(target, "<b/>\n"));
        QCOMPARE(contents(target), QByteArray("<a/>\n<b/>\n"));
        QCOMPARE(modeOf(target), 0600);
        if (::geteuid() == 0)
            return; // root reads every file
        QVERIFY(QFile::setPermissions(target, QFile::WriteOwner));
        QString error;
        QVERIFY(!KltSafeFile::append(target, "<c/>\n", &error));
        QVERIFY2(error.contains(QStringLiteral("nicht gelesen")), qPrintable(error));
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(contents(target), QByteArray("<a/>\n<b/>\n"));
    }

    void aNewFileIsTheUsersAlone()
    {
        QTemporaryDir dir;
        const mode_t before = ::umask(0);
        const QString target = dir.filePath(QStringLiteral("neu.txt"));
        const bool ok = KltSafeFile::write(target, "neu");
        ::umask(before);
        QVERIFY(ok);
        QCOMPARE(modeOf(target), 0600);
    }

    void aMissingFolderIsSaid()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!KltSafeFile::write(dir.filePath(QStringLiteral("fehlt/neu.txt")), "neu", &error));
        QVERIFY2(error.contains(QStringLiteral("Der Ordner existiert nicht")), qPrintable(error));
    }

    void aLinkStaysALink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("echt.txt"));
        const QString link = dir.filePath(QStringLiteral("verweis.txt"));
        QVERIFY(put(real, "alt"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(KltSafeFile::write(link, "neu"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(real), QByteArray("neu"));
    }

    // A writer killed in the middle of its new content leaves the old file
    // whole; its temporary goes with the next write in the folder.
    void aKillWhileWritingLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("brief.pdf"));
        QVERIFY(put(target, "alt"));
        int half[2];
        QVERIFY(::pipe(half) == 0);
        const pid_t writer = ::fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            ::close(half[0]);
            KltSafeFile::replace(target, [&](const QString& temp) {
                QFile f(temp);
                if (f.open(QIODevice::WriteOnly) && f.write(QByteArray(100000, 'n')) > 0 && f.flush()) {
                    const char c = 'h';
                    (void)::write(half[1], &c, 1);
                }
                for (;;)
                    ::pause();
                return true;
            });
            ::_exit(1);
        }
        ::close(half[1]);
        char c = 0;
        QCOMPARE(::read(half[0], &c, 1), ssize_t(1));
        ::close(half[0]);
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        QCOMPARE(contents(target), QByteArray("alt"));
        const QStringList left = QDir(dir.path()).entryList({QStringLiteral(".quonsave-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 1);
        QVERIFY(KltSafeFile::write(dir.filePath(QStringLiteral("andere.txt")), "x"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("andere.txt"), QStringLiteral("brief.pdf")}));
    }

    // A temporary a kill left goes with the next write in the folder; one a
    // running write holds (its lock) stays.
    void leftOversAreSweptHeldOnesStay()
    {
        QTemporaryDir dir;
        const QString left = dir.filePath(QStringLiteral(".quonsave-ab12CD"));
        const QString held = dir.filePath(QStringLiteral(".quonsave-xy34EF"));
        QVERIFY(put(left, "rest"));
        QVERIFY(put(held, "laufend"));
        const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        QVERIFY(KltSafeFile::write(dir.filePath(QStringLiteral("neu.txt")), "neu"));
        ::close(fd);
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(QFileInfo::exists(held));
    }
};

QUON_TEST(TestSafeFile)
#include "tst_safefile.moc"
