// The cloud road from the program's own start-up against the running
// stand-in service: the start center's cloud button asks for the login
// (the login dialog, worked as a user would) and then shows the account's
// flyout, the open case saved into the
// working folder goes up, locked, is listed, comes back down byte for byte,
// is given back through the hook the case selection calls, logout. Checked in
// the service's data folder: the file, its lock, and a call log without
// password or token.
#include <mainapp/modes/modedecisions.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/cloudflyout.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCloudRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void loginUploadDownloadLogout()
    {
        ServiceRoadCase road(QStringLiteral("Weiß-Grün 7"));
        QVERIFY(road.prepare() && road.start());
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();

        const QString copy = freshCloudWorkingCopy(QStringLiteral("Julia Cloud 2018.quon"));
        // What the user sees, as pictures (kept where QUON_SCREENSHOT_DIR says).
        const QDir shots = road.shots();

        Interaction::ScriptGuard script;
        // The login dialog as the user fills it: first a typo, then right.
        QString firstMessage;
        script.expect(Kind::Dialog).onDialog([&](QDialog* dialog) {
            auto* login = qobject_cast<kxCloudLoginDialog*>(dialog);
            if (!login)
                return int(QDialog::Rejected);
            login->nameField()->setText(QStringLiteral("jana"));
            login->passwordField()->setText(QStringLiteral("Weiss-Gruen 7"));
            login->anmelden();
            firstMessage = login->messageText();
            login->passwordField()->setText(road.password());
            login->storeBox()->setChecked(false);
            login->resize(420, 260);
            login->grab().save(shots.filePath(QStringLiteral("cloudlogin.png")));
            login->anmelden();
            return login->result();
        });
        expectSaveAs(script, copy);

        ProgramRun run;
        int fileId = -1;
        QString caption;
        QByteArray uploaded;
        run.then([&] {
               if (startCenter())
                   startCenter()->grab().save(shots.filePath(QStringLiteral("cloudstartcenter.png")));
               QPushButton* button = cloudButton();
               run.check(button != nullptr, QStringLiteral("Cloud-Schaltfläche im Startcenter"));
               if (button)
                   button->click();
               run.check(cloud->isLoggedIn(), QStringLiteral("angemeldet"));
               // Logged in, the button shows the account's flyout.
               auto* flyout = startCenter() ? startCenter()->findChild<KLT::CloudRibbonFlyout*>() : nullptr;
               run.check(flyout && flyout->isVisible() && flyout->entry(QStringLiteral("uploadnew")),
                         QStringLiteral("Cloud-Flyout mit seinen Befehlen"));
               if (flyout)
                   flyout->close();
               run.check(cloud->accountName() == QLatin1String("jana"), QStringLiteral("Kontoname"));
           })
            .then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog")); })
            .thenClickSample(1)
            .then([&] {
                runCommand(3064); // the open case into the working folder
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                const QString path = QDir::fromNativeSeparators(w->getFName());
                run.check(path == copy, QStringLiteral("Arbeitskopie gespeichert: ") + path);
                run.check(kxCloudCases::isCloudCase(path), QStringLiteral("als Cloud-Fall erkannt"));
                // Up: a file id, the lock, the content; the recent entry keeps the id.
                kxCloudAccessManager::Error e = cloud->getFileId(fileId, path, QStringLiteral("EST"), true);
                run.check(e.isOk(), QStringLiteral("Datei-Id: ") + e.text());
                kxCloudFileInfo info;
                info.fileId = fileId;
                e = cloud->lockFile(info);
                run.check(e.isOk(), QStringLiteral("gesperrt: ") + e.text());
                e = cloud->upload(fileId, path);
                run.check(e.isOk(), QStringLiteral("hochgeladen: ") + e.text());
                uploaded = readFile(path);
                recordCloudEntry(path, fileId, cloud->accountName(), QStringLiteral("Julia in der Cloud"));
                w->setMainCaption();
                caption = w->windowTitle();

                QList<kxCloudFileInfo> list;
                e = cloud->loadFileList(list, 1, 2);
                run.check(e.isOk() && list.size() == 1 && list.first().fileId == fileId && list.first().lockedFromMe,
                          QStringLiteral("in der Liste gesperrter Dateien"));
                run.check(cloud->getLastFileList(1, 2).size() == 1 && cloud->getLastFileList(2, 1).isEmpty(),
                          QStringLiteral("letzte Liste je Filter"));
                // Down again into the working folder, beside the open copy.
                const QString back = QFileInfo(copy).dir().filePath(QStringLiteral("zurück.quon"));
                e = list.isEmpty() ? kxCloudAccessManager::Error() : cloud->download(list.first(), back);
                run.check(e.isOk() && readFile(back) == uploaded, QStringLiteral("heruntergeladen, Byte für Byte"));
                QFile::remove(back);
                // Closing the case gives it back: uploaded again and unlocked.
                kxCloudCases::closeCurrent(w);
                e = cloud->loadFileList(list, 0, 2);
                run.check(e.isOk() && list.size() == 1 && list.first().lockState == 1, QStringLiteral("freigegeben"));
                run.check(cloud->logout().isOk() && !cloud->isLoggedIn(), QStringLiteral("abgemeldet"));
                run.check(cloud->getLastFileList(1, 2).isEmpty(), QStringLiteral("Liste mit der Abmeldung vergessen"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(firstMessage, QStringLiteral("Benutzername oder Passwort ist falsch."));
        QVERIFY2(caption.contains(QStringLiteral("Julia in der Cloud")), qPrintable(caption));

        // In the data folder: the file byte for byte, unlocked.
        QVERIFY(!uploaded.isEmpty());
        QCOMPARE(road.storedContent(fileId), uploaded);
        const QJsonObject stored = road.firstStoredRecord();
        QCOMPARE(stored.value(QStringLiteral("fileId")).toInt(), fileId);
        QVERIFY(!stored.contains(QStringLiteral("lock")));
        // A log of the calls, without password or token.
        const QString calls = QString::fromUtf8(readFile(road.dataPath(QStringLiteral("calls.log"))));
        for (const QString& call : {QStringLiteral("POST /api/v1/login"), QStringLiteral("POST /api/v1/files/%1/lock").arg(fileId),
                                    QStringLiteral("PUT /api/v1/files/%1/content").arg(fileId),
                                    QStringLiteral("GET /api/v1/files/%1/content").arg(fileId),
                                    QStringLiteral("DELETE /api/v1/files/%1/lock").arg(fileId),
                                    QStringLiteral("POST /api/v1/logout")})
            QVERIFY2(calls.contains(call), qPrintable(call));
        QVERIFY(!calls.contains(road.password()));
        QVERIFY(!calls.contains(QRegularExpression(QStringLiteral("[0-9a-f]{32}"))));
        const QString programLog = KltPlatformApi::LogCapture::lines().join(QLatin1Char('\n'));
        QVERIFY(!programLog.contains(road.password()));
        QFile::remove(copy);
    }
};

QUON_TEST(TestCloudRoad)
#include "tst_cloudroad.moc"
