// Closing a cloud case from the program's own start-up against the running
// stand-in service: the case lies as a working copy in the cloud folder,
// locked for the user, and is open; the user chooses "Schließen". Checked in
// the service's data folder: the uploaded bytes, no lock; the copy in the
// backup folder; no file in the caption; the start center.
#include <mainapp/casefiles/cloudhooks.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Replaces the file's content and reports true only if all bytes were taken. The file is closed on
// return, so moveIntoBackup never meets an open handle from here.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// The first test tries the move into the backup folder alone, with plain files and no service. The
// second goes through the whole closing of a case, where that move is the last thing to happen to
// the working copy.
class TestCloudClose : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Moving into the backup folder: an earlier backup goes only once the
    // new copy stands in its place.
    void moveIntoBackup_data()
    {
        // earlier puts a file at the backup path beforehand, backupFolderMissing points that path
        // into a folder that does not exist, and moved is the expected return value.
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("backupFolderMissing");
        QTest::addColumn<bool>("moved");
        QTest::newRow("no earlier backup") << false << false << true;
        QTest::newRow("earlier backup replaced") << true << false << true;
        QTest::newRow("backup folder missing: copy stays") << false << true << false;
    }
    void moveIntoBackup()
    {
        QFETCH(bool, earlier);
        QFETCH(bool, backupFolderMissing);
        QFETCH(bool, moved);
        // Each data row gets its own folder, removed at the end of the row, so no backup is
        // carried over into the next one.
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("Fall.quon"));
        QVERIFY(writeFile(local, "neu"));
        // "." is the temporary folder itself, so copy and backup lie side by side there. The
        // folder "fehlt" is never created, which makes the move fail.
        const QString folder = dir.filePath(backupFolderMissing ? QStringLiteral("fehlt") : QStringLiteral("."));
        // The file id goes between base name and ending: Fall.quon with id 7 becomes Fall_7.quon.
        // Cases of the same name but different ids thus keep separate backups.
        const QString backup = QDir(folder).filePath(kxCloudHooks::sicherungsFileName(local, 7));
        QCOMPARE(QFileInfo(backup).fileName(), QStringLiteral("Fall_7.quon"));
        // The different contents "alt" and "neu" show afterwards which of the two files stands at
        // the backup path.
        if (earlier)
            QVERIFY(writeFile(backup, "alt"));
        QString why;
        // The reason in why belongs to failure only: it stays empty after a move and must be
        // filled when the move is refused.
        QCOMPARE(kxCloudHooks::moveIntoBackup(local, backup, why), moved);
        if (moved) {
            QVERIFY(why.isEmpty());
            QCOMPARE(fileBytes(backup), QByteArray("neu"));
            QVERIFY(!QFileInfo::exists(local));
            // No file with the additional ending .alt may be left beside the new backup.
            QVERIFY(!QFileInfo::exists(backup + QStringLiteral(".alt")));
        } else {
            QVERIFY(!why.isEmpty());
            // After a failed move the working copy must still be there unchanged, since no backup
            // has taken its place.
            QCOMPARE(fileBytes(local), QByteArray("neu"));
        }
    }

    void schliessenGivesTheCaseBack()
    {
        ServiceRoadCase road(QStringLiteral("Weiß-Grün 7"));
        QVERIFY(road.prepare() && road.start());
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();

        const QString copy = freshCloudWorkingCopy(QStringLiteral("Julia Schließen 2018.quon"));
        const QDir shots = road.shots();

        Interaction::ScriptGuard script;
        expectSaveAs(script, copy);

        ProgramRun run;
        // The steps fill these variables during the run and the checks after run.run() read them,
        // so they live outside the lambdas.
        int fileId = -1;
        QByteArray local;
        QString backup;
        QString caption;
        bool startCenterAfter = false;
        run.then([&] {
               // The login comes first because later steps ask the service for a file id and a
               // lock.
               run.check(cloud->login(QStringLiteral("jana"), road.password()).isOk(), QStringLiteral("angemeldet"));
               mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog"));
           })
            .thenClickSample(1)
            .then([&] {
                runCommand(3064); // the working copy in the cloud folder
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                // The window may give the name with the platform's separators; converted to
                // forward slashes it can be compared with copy.
                const QString path = QDir::fromNativeSeparators(w->getFName());
                run.check(path == copy, QStringLiteral("Arbeitskopie: ") + path);
                // The store holds an older content, locked for this user.
                kxCloudAccessManager::Error e = cloud->getFileId(fileId, path, QStringLiteral("EST"), true);
                run.check(e.isOk(), QStringLiteral("Datei-Id: ") + e.text());
                kxCloudFileInfo info;
                info.fileId = fileId;
                run.check(cloud->lockFile(info).isOk(), QStringLiteral("gesperrt"));
                // Ties the local path to the file id and the user before the case is closed.
                recordCloudEntry(path, fileId, QStringLiteral("jana"));
                // Taken before closing, because the working copy is gone afterwards. These bytes
                // are the measure for both the upload and the backup.
                local = fileBytes(path);
                backup = QDir(kxNimbraUtils::cloudBackupFileDirectory(false))
                             .filePath(kxCloudHooks::sicherungsFileName(path, fileId));
                // A backup left by an earlier run could pass for the one this closing has to make.
                QFile::remove(backup);
                runCommand(3079); // "Schließen" in the file menu
            })
            .then([&] {
                // Read in a step of its own, after the one that gave the close command.
                caption = mainWindow()->windowTitle();
                run.check(mainWindow()->getFName().isEmpty(), QStringLiteral("kein Dateiname"));
            })
            .then([&] {
                startCenterAfter = startCenterShown();
                if (startCenter())
                    startCenter()->grab().save(shots.filePath(QStringLiteral("cloudclose-startcenter.png")));
            });
        // Closing the case leaves the program open with its start center, so the run does not end
        // with an exit code as it would after closing the window.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // With empty bytes here the comparisons below could succeed without any content having
        // arrived.
        QVERIFY(!local.isEmpty());
        QCOMPARE(road.storedContent(fileId), local);
        // The same file id shows that the upload went into the existing record. A lock that was
        // given back leaves no "lock" entry in it.
        const QJsonObject stored = road.firstStoredRecord();
        QCOMPARE(stored.value(QStringLiteral("fileId")).toInt(), fileId);
        QVERIFY(!stored.contains(QStringLiteral("lock")));
        QCOMPARE(fileBytes(backup), local);
        // The working copy is moved, not copied: its bytes are in the backup and nothing stays in
        // the cloud folder.
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY2(!caption.contains(QStringLiteral("Julia Schließen")), qPrintable(caption));
        QVERIFY(startCenterAfter);
        QFile::remove(backup);
    }
};

QUON_TEST(TestCloudClose)
#include "tst_cloudclose.moc"
