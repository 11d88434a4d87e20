// Opening a cloud case and moving it to this computer, from the program's own
// start-up against the running stand-in service: the user logs in on the
// open dialog's cloud page (Return in the form), clicks the case the store
// holds, and it opens as a working copy locked for the user; the account's
// flyout then offers to move it to this computer ("downloadopenfile").
// Checked: the working copy byte for byte as the store's file and its lock;
// after the move the store no longer holds the case and the chosen local
// file loads.
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/cloudflyout.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/cloudtransferdialogs.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>

#include <memory>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

KLT::CloudRibbonFlyout* visibleFlyout()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<KLT::CloudRibbonFlyout*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

} // namespace

class TestCloudOpenRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void openFromCloudPage()
    {
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        const QString password = QStringLiteral("Weiß-Grün 7");
        ServiceRoad road(fixture.dir.path(), password);
        QVERIFY(road.prepare());
        QVERIFY(road.start());
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        const QDir shots = screenshotDir(fixture.dir.path());

        // The account holds one case in the store.
        const QString sample = sampleCase();
        const QByteArray stored = fileBytes(sample);
        QVERIFY(!stored.isEmpty());
        const QString named = fixture.dir.filePath(QStringLiteral("Julia in der Cloud.quon"));
        QVERIFY(QFile::copy(sample, named));
        QVERIFY(cloud->login(QStringLiteral("jana"), password).isOk());
        int fileId = -1;
        QVERIFY(cloud->getFileId(fileId, named, QStringLiteral("EST"), true).isOk());
        QVERIFY(cloud->upload(fileId, named).isOk());
        QVERIFY(cloud->logout().isOk());
        const QString working = QDir(kxNimbraUtils::cloudFileDirectory(false)).filePath(QStringLiteral("%1.quon").arg(fileId));
        QFile::remove(working);
        QFile::remove(working + QStringLiteral(".acc"));

        Interaction::ScriptGuard script;
        ProgramRun run;
        QByteArray workingBytes;
        const QString localTarget = fixture.dir.filePath(QStringLiteral("Julia lokal.quon"));
        QString openedAfterMove;
        bool lockedForMe = false;
        QString openedAfterOpen;
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneOpenDialog")); })
            .then([&] {
                OpenDialog* dialog = openDialog();
                run.check(dialog != nullptr, QStringLiteral("Öffnen-Dialog"));
                if (!dialog)
                    return;
                const QString label = kx_replaceMacroText(QStringLiteral("$TR(TAVIREL)"), nullptr, nullptr);
                const QList<QListWidgetItem*> items = dialog->pageList()->findItems(label, Qt::MatchExactly);
                run.check(items.size() == 1, QStringLiteral("Cloud-Eintrag in der Seitenliste"));
                if (items.isEmpty())
                    return;
                dialog->pageList()->setCurrentItem(items.first());
                auto* login = qobject_cast<CloudLoginPage*>(dialog->pageStack()->currentWidget());
                run.check(login != nullptr, QStringLiteral("Anmeldeseite gezeigt"));
                if (!login)
                    return;
                login->loginWidget()->nameField()->setText(QStringLiteral("jana"));
                login->loginWidget()->passwordField()->setText(password);
                dialog->grab().save(shots.filePath(QStringLiteral("opendialog-cloudlogin.png")));
                dialog->activateWindow();
                login->loginWidget()->passwordField()->setFocus();
                QTest::keyClick(login->loginWidget()->passwordField(), Qt::Key_Return);
                run.check(cloud->isLoggedIn(), QStringLiteral("mit Return angemeldet"));
            })
            .then([&] {
                OpenDialog* dialog = openDialog();
                auto* page = dialog ? qobject_cast<CloudFilePage*>(dialog->pageStack()->currentWidget()) : nullptr;
                run.check(page && page->isLoaded() && page->grid(), QStringLiteral("Cloud-Dateiseite mit Liste"));
                if (!page || !page->grid())
                    return;
                dialog->grab().save(shots.filePath(QStringLiteral("opendialog-cloudfiles.png")));
                kxFileButton* tile = nullptr;
                for (kxFileButton* b : page->grid()->buttons())
                    if (b->getCloudFile().fileId == fileId)
                        tile = b;
                run.check(tile && tile->title() == QLatin1String("Julia in der Cloud"), QStringLiteral("Kachel des Falls"));
                if (tile)
                    tile->click();
            })
            // The open runs through the mode switch a few turns of the loop later.
            .thenWhen([&] { return QDir::fromNativeSeparators(mainWindow()->getFName()) == working; }, QStringLiteral("Fall geöffnet"), [] {})
            .then([&] {
                openedAfterOpen = QDir::fromNativeSeparators(mainWindow()->getFName());
                workingBytes = fileBytes(working);
                QList<kxCloudFileInfo> locked;
                cloud->loadFileList(locked, 1, 2);
                lockedForMe = locked.size() == 1 && locked.first().fileId == fileId && locked.first().lockedFromMe;
                // The account's flyout: through the ribbon's cloud button when there is a ribbon.
                kxRibbon* ribbon = mainWindow()->ribbon();
                if (ribbon && ribbon->tavirelButton() && ribbon->tavirelButton()->isVisible())
                    ribbon->tavirelButton()->click();
                else
                    mainWindow()->showCloudRibbonFlyout(QRect(0, 0, 40, 20));
                KLT::CloudRibbonFlyout* flyout = visibleFlyout();
                run.check(flyout != nullptr, QStringLiteral("Cloud-Flyout"));
                if (!flyout)
                    return;
                flyout->grab().save(shots.filePath(QStringLiteral("cloud-flyout.png")));
                QPushButton* move = flyout->entry(QStringLiteral("downloadopenfile"));
                run.check(move != nullptr, QStringLiteral("Eintrag \"auf den lokalen Rechner verschieben\""));
                if (!move) {
                    flyout->close();
                    return;
                }
                // The move: the download dialog offers the open case, the user
                // picks the local target, the program says it moved.
                script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                    auto* dialog = qobject_cast<kxCloudDownloadDialog*>(d);
                    if (!dialog || dialog->fileList()->count() != 1)
                        return int(QDialog::Rejected);
                    d->resize(560, 300);
                    d->grab().save(shots.filePath(QStringLiteral("cloud-download-dialog.png")));
                    d->findChild<QPushButton*>(QStringLiteral("downloadButton"))->click();
                    return d->result();
                });
                script.expect(Kind::FileSave).answerValue(localTarget);
                script.expect(Kind::Message).title(QStringLiteral("Datei verschoben")).answer(QStringLiteral("OK"));
                move->click();
            })
            // The move is done when the program has said so.
            .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("Verschieben beendet"), [] {})
            .then([&] {
                openedAfterMove = QDir::fromNativeSeparators(mainWindow()->getFName());
                mainWindow()->grab().save(shots.filePath(QStringLiteral("cloud-moved-local.png")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QCOMPARE(openedAfterOpen, working);
        QCOMPARE(workingBytes, stored);
        QVERIFY(lockedForMe);

        // Moved: the case is the local file, the store holds it no more, the
        // working copy is gone, and the local file loads.
        QCOMPARE(openedAfterMove, localTarget);
        QVERIFY(!QFile::exists(working));
        QVERIFY(cloud->login(QStringLiteral("jana"), password).isOk());
        QList<kxCloudFileInfo> all;
        QVERIFY(cloud->loadFileList(all, 0, 3).isOk());
        QVERIFY(all.isEmpty());
        const ProjektIndex slot(3);
        QCOMPARE(KLT::global::kx_ladenDB(localTarget, slot, VORJAHRESDATEN(0), nullptr, 0), DB_ERROR(0));
        QVERIFY(GetSteuerPtr(slot) != nullptr);
    }
};

QUON_TEST(TestCloudOpenRoad)
#include "tst_cloudopenroad.moc"
