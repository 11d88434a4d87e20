// The note beside an auto-save copy (which case it belongs to) is written
// whole and is the user's alone; what a kill left while a note was written
// (the writer's temporary, or that of earlier versions beside the note) goes
// with the next note, unless a running instance still writes that note.
#include <platform/casefile/autosavestore.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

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

} // namespace

class TestAutoSaveNote : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AutoSaveStore::setAutoSaveName(QString()); }

    void leftOversOfNotesAreSwept()
    {
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("autosave-1.quon"));
        AutoSaveStore::setAutoSaveName(own);
        // A kill while this instance's note, a gone instance's note and a
        // running instance's note were written.
        const QString ownLeft = own + QStringLiteral(".fall.AbC123");
        const QString goneLeft = dir.filePath(QStringLiteral("autosave-999.quon.fall.XyZ789"));
        const QString writerLeft = dir.filePath(QStringLiteral(".quonsave-Qw12Er"));
        const QString runningLeft = dir.filePath(QStringLiteral("autosave-2.quon.fall.Lauf01"));
        for (const QString& f : {ownLeft, goneLeft, writerLeft, runningLeft})
            QVERIFY(put(f, "halb"));
        QLockFile running(dir.filePath(QStringLiteral("autosave-2.quon.lck")));
        QVERIFY(running.tryLock(0));

        const mode_t before = ::umask(0);
        AutoSaveStore::setOrigin(dir.filePath(QStringLiteral("Fall.quon")));
        AutoSaveStore::claimCopy();
        ::umask(before);

        const QString note = own + QStringLiteral(".fall");
        QFile written(note);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(written.readAll()), dir.filePath(QStringLiteral("Fall.quon")));
        QCOMPARE(modeOf(note), 0600);
        QVERIFY(!QFileInfo::exists(ownLeft));
        QVERIFY(!QFileInfo::exists(goneLeft));
        QVERIFY(!QFileInfo::exists(writerLeft));
        QVERIFY(QFileInfo::exists(runningLeft));
        AutoSaveStore::cleanUp();
    }
};

QUON_TEST(TestAutoSaveNote)
#include "tst_autosavenote.moc"
