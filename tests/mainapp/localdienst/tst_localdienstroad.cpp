// The online service on this computer, from the program's own start-up on a
// fresh home folder with no address set and nothing started by hand: not
// started with the program, started by the first cloud use (the start
// center's cloud button logs in with the installation's own account, no
// login dialog), a case goes up and is listed, and the service is gone when
// the program ends. The password of that account is kept only in the secret
// store, never in the options or the log. A service another program of the
// user runs on the folder is used and left running; a service that cannot
// be set up says so in German.
#include <mainapp/casefiles/cloudserverdlg.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/startcenterwindow/cloudflyout.h>
#include <mainapp/window/localservices.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/cloud/secretstore.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltsurvey.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/infocenter.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/pagebrowser.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// No service holds the data folder: its lock is free (a stale one is taken over).
bool folderFree(const QString& data)
{
    QLockFile lock(QDir(data).filePath(QStringLiteral("dienst.lock")));
    const bool free = lock.tryLock(0);
    if (free)
        lock.unlock();
    return free;
}

bool answers(const QUrl& url)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    return socket.waitForConnected(10000);
}

// The client as a fresh installation finds it: no address, not logged in.
void freshClient()
{
    kxOptionsGlobal::updateOptionDataNotPersistent(QString(), QStringLiteral("BaseUrl"), QStringLiteral("Cloud"));
    kxCloudAccessManager::getInstance()->reloadOptions();
}

} // namespace

class TestLocalDienstRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QDir(QuonLocalServices::dienstDataDir()).removeRecursively();
    }
    void cleanup()
    {
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::Desktop);
    }

    void firstCloudUseStartsTheServiceEndedWithTheProgram_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("without a secret store") << false;
        QTest::newRow("with a secret store") << true;
    }
    void firstCloudUseStartsTheServiceEndedWithTheProgram()
    {
        QFETCH(bool, keyring);
        QuonFixture fixture;
        kxSecretStore::setTestBackend(keyring ? kxSecretStore::TestBackend::Memory : kxSecretStore::TestBackend::None);
        freshClient();
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        const QString data = QuonLocalServices::dienstDataDir();
        const QString work = kxNimbraUtils::cloudFileDirectory(false);
        const QString copy = QDir(work).filePath(QStringLiteral("Julia lokal 2018.quon"));
        QFile::remove(copy);
        const QDir shots = screenshotDir(fixture.dir.path());

        Interaction::ScriptGuard script;  // no login dialog: nothing is asked
        expectSaveAs(script, copy);
        ProgramRun run;
        bool startedWithProgram = true;
        QUrl url;
        QString account;
        int fileId = -1;
        run.then([&] {
               startedWithProgram = QuonLocalServices::dienstRunning() || QFile::exists(data);
               run.check(cloud->isConfigured() && cloud->usesLocalService(), QStringLiteral("Dienst auf diesem Rechner"));
               QPushButton* button = cloudButton();
               run.check(button != nullptr, QStringLiteral("Cloud-Schaltfläche im Startcenter"));
               if (button)
                   button->click();
               run.check(cloud->isLoggedIn(), QStringLiteral("angemeldet ohne Anmeldedialog"));
               run.check(QuonLocalServices::dienstRunning(), QStringLiteral("Dienst gestartet"));
               url = cloud->baseUrl();
               account = cloud->accountName();
               run.check(!account.isEmpty(), QStringLiteral("Konto dieser Installation"));
               run.check(url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") && url.port() > 0,
                         QStringLiteral("auf 127.0.0.1: ") + url.toString());
               auto* flyout = startCenter() ? startCenter()->findChild<KLT::CloudRibbonFlyout*>() : nullptr;
               run.check(flyout && flyout->isVisible() && flyout->entry(QStringLiteral("uploadnew")),
                         QStringLiteral("Cloud-Flyout mit seinen Befehlen"));
               if (startCenter())
                   startCenter()->window()->grab().save(shots.filePath(QStringLiteral("lokaldienst-startcenter.png")));
               if (flyout)
                   flyout->close();
           })
            .then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog")); })
            .thenClickSample(1)
            .then([&] {
                kxCommandEvt saveAs(mainWindow(), 3064);  // the open case into the working folder
                mainWindow()->command(&saveAs);
            })
            .then([&] {
                const QString path = QDir::fromNativeSeparators(mainWindow()->getFName());
                run.check(path == copy, QStringLiteral("Arbeitskopie gespeichert: ") + path);
                kxCloudAccessManager::Error e = cloud->getFileId(fileId, path, QStringLiteral("EST"), true);
                run.check(e.isOk(), QStringLiteral("Datei-Id: ") + e.text());
                e = cloud->upload(fileId, path);
                run.check(e.isOk(), QStringLiteral("hochgeladen: ") + e.text());
                QList<kxCloudFileInfo> list;
                e = cloud->loadFileList(list, 2, 2);
                run.check(e.isOk() && list.size() == 1 && list.first().fileId == fileId, QStringLiteral("in der Liste"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(!startedWithProgram);
        // Gone with the program: no holder of the folder, nobody on its port.
        QVERIFY(!QuonLocalServices::dienstRunning());
        QVERIFY(folderFree(data));
        QVERIFY(!QFile::exists(QDir(data).filePath(QStringLiteral("address"))));
        QVERIFY(!answers(url));
        // The case lies in the service's store in the user's data folder.
        QVERIFY(QFile::exists(QDir(data).filePath(QStringLiteral("store/%1.bin").arg(fileId))));
        // The account's password: only as a salted hash in the service's
        // folder, in the secret store where there is one, never in the options or the log.
        const QString options = QString::fromUtf8(fileBytes(fixture.dir.filePath(QStringLiteral("options.ini"))));
        const QString accounts = QString::fromUtf8(fileBytes(QDir(data).filePath(QStringLiteral("accounts.json"))));
        QVERIFY(accounts.contains(QStringLiteral("passwordHash")));
        if (keyring) {
            QString password;
            QVERIFY(kxSecretStore::read(QStringLiteral("quon-dienst"), account, password));
            QVERIFY(password.size() >= 32);
            QVERIFY(!options.contains(password));
            QVERIFY(!accounts.contains(password));
            QVERIFY(!KltPlatformApi::LogCapture::lines().join(QLatin1Char('\n')).contains(password));
        }
        QFile::remove(copy);
    }

    // "Mein Tavirel im Browser öffnen" of the cloud's menu opens the web
    // application of the service on this computer with the account's
    // login: the browser shows the account's cases (none yet).
    void webApplicationOpensWithTheLogin()
    {
        QuonFixture fixture;
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::Memory);
        freshClient();
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        Interaction::ScriptGuard script;  // nothing is asked
        KltServices::Desktop::Recorder desktop;
        QString shown;
        int status = 0;
        // The browser is done with the page (the run ends only then: an end of
        // the run would end the browser's wait for the page).
        bool browsed = false;
        desktop.setOnOpen([&](const QUrl& url) {
            PageBrowser browser;
            const bool opened = browser.open(url);
            shown = browser.text();
            status = browser.status();
            if (!opened)
                qWarning("Web-App nicht geöffnet: %d %s %s", status, qPrintable(browser.url().toString()), qPrintable(browser.error()));
            browsed = true;
            return opened;
        });
        ProgramRun run;
        run.then([&] {
               if (QPushButton* button = cloudButton())
                   button->click();
               run.check(cloud->isLoggedIn(), QStringLiteral("angemeldet"));
               auto* flyout = startCenter() ? startCenter()->findChild<KLT::CloudRibbonFlyout*>() : nullptr;
               QPushButton* entry = flyout ? flyout->entry(QStringLiteral("openmytavirel")) : nullptr;
               run.check(entry && entry->text().contains(QStringLiteral("im Browser öffnen")), QStringLiteral("Eintrag im Cloud-Menü"));
               if (entry)
                   entry->click();
           })
            .thenWhen([&] { return browsed; }, QStringLiteral("Browser geöffnet"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        const QUrl url = desktop.openedUrls().value(0);
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(url.path(), QStringLiteral("/app/start"));
        QCOMPARE(status, 200);
        QVERIFY2(shown.contains(QStringLiteral("Ihre Steuerfälle")) && shown.contains(QStringLiteral("noch kein Steuerfall")),
                 qPrintable(shown));
    }

    // The survey in the info column of an income-tax case: once the
    // assessment check knows the program's and the assessment's amount it
    // asks, "Zur Umfrage" opens the service's survey page in the browser, the
    // answer sent there is kept by the service (without amounts) and the
    // program asks no more for the year.
    void surveyAsksAndTheServiceTakesTheAnswer()
    {
        QuonFixture fixture;
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::Memory);
        freshClient();
        KltTriggerSurvey* survey = KltTriggerSurvey::instance();
        survey->clear(true);
        Interaction::ScriptGuard script;  // nothing is asked
        KltServices::Desktop::Recorder desktop;
        QString page, thanks;
        bool browsed = false;  // the run ends only once the browser is done
        desktop.setOnOpen([&](const QUrl& url) {
            PageBrowser browser;
            if (!browser.open(url))
                return false;
            page = browser.text();
            browser.submit(QStringLiteral("/seiten/umfrage"),
                           {{QStringLiteral("passung"), QStringLiteral("etwas")},
                            {QStringLiteral("anmerkung"), QStringLiteral("Die Pendlerpauschale wich ab.")}});
            thanks = browser.text();
            browsed = true;
            return true;
        });
        const QDir shots = screenshotDir(QStringLiteral("survey"));
        bool hiddenBefore = false, hiddenAfter = false;
        QString text;
        ProgramRun run;
        KLT::SurveyInfoCenter* widget = nullptr;
        run.thenOpenSample(1)
            .then([] {})
            .then([&] {
                KLT::Infocenter* column = mainWindow()->infocenter();
                widget = column ? qobject_cast<KLT::SurveyInfoCenter*>(column->getWidget(KLT::InfoSurvey)) : nullptr;
                run.check(widget != nullptr, QStringLiteral("Umfrage in der Infospalte"));
                if (!widget)
                    return;
                hiddenBefore = !widget->isVisible();
                // What the assessment check hands over: the program's refund and the assessment's.
                survey->setErstattungFromProgramm(EuroType(1234.5));
                survey->setErstattungFromBescheid(EuroType(1180.0));
            })
            .then([&] {
                run.check(widget->isVisible(), QStringLiteral("Umfrage gezeigt"));
                text = widget->textLabel()->text();
                mainWindow()->grab().save(shots.filePath(QStringLiteral("umfrage-infospalte.png")));
                widget->takePartButton()->click();
            })
            .thenWhen([&] { return browsed; }, QStringLiteral("Browser geöffnet"),
                      [&] { hiddenAfter = !widget->isVisible(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(hiddenBefore);
        QVERIFY2(text.contains(QStringLiteral("1.234,50")) && text.contains(QStringLiteral("1.180,00")), qPrintable(text));
        const QUrl url = desktop.openedUrls().value(0);
        QCOMPARE(url.path(), QStringLiteral("/seiten/umfrage"));
        QVERIFY2(page.contains(QStringLiteral("Wie gut hat unsere Berechnung")), qPrintable(page));
        QVERIFY2(thanks.contains(QStringLiteral("Vielen Dank")), qPrintable(thanks));
        QVERIFY(hiddenAfter);
        QVERIFY(!survey->surveyWanted());
        QFile answers(QDir(QuonLocalServices::dienstDataDir()).filePath(QStringLiteral("umfrage.jsonl")));
        QVERIFY(answers.open(QIODevice::ReadOnly));
        const QByteArray stored = answers.readAll();
        QVERIFY2(stored.contains("\"passung\":\"etwas\"") && stored.contains("Pendlerpauschale") && !stored.contains("1234")
                     && !stored.contains("1180"),
                 stored.constData());
        survey->clear(true);
    }

    // A second program of the user finds the service the first one runs on
    // the folder (here one started before), uses it and leaves it running.
    void aServiceRunningOnTheFolderIsUsedAndLeftRunning()
    {
        QuonFixture fixture;
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::None);
        freshClient();
        const QString data = QuonLocalServices::dienstDataDir();
        QVERIFY(QDir().mkpath(data));
        QProcess first;
        first.start(QuonTest::builtFile("tools/dienst/dienst"), {QStringLiteral("--data"), data});
        QVERIFY(first.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine() || first.state() != QProcess::Running, 60000);
        const QByteArray line = first.readLine().trimmed();
        QVERIFY2(line.startsWith("dienst listening on http://127.0.0.1:"), line.constData());
        const QUrl firstUrl(QString::fromLatin1(line.mid(int(qstrlen("dienst listening on ")))));

        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        ProgramRun run;
        run.then([&] {
            run.check(kxCloudLoginDialog::ensureLoggedIn(mainWindow()), QStringLiteral("angemeldet"));
            run.check(cloud->baseUrl() == firstUrl, QStringLiteral("der laufende Dienst: ") + cloud->baseUrl().toString());
            run.check(!QuonLocalServices::dienstRunning(), QStringLiteral("kein zweiter Dienst"));
            QList<kxCloudFileInfo> list;
            run.check(cloud->loadFileList(list, 0, 3).isOk(), QStringLiteral("Dateiliste"));
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(answers(firstUrl));
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
    }

    // What failed, in German, where the service cannot be set up.
    void aServiceThatCannotBeSetUpSaysWhy()
    {
        QuonFixture fixture;
        kxSecretStore::setTestBackend(kxSecretStore::TestBackend::None);
        freshClient();
        const QString data = QuonLocalServices::dienstDataDir();
        QVERIFY(QDir().mkpath(data));
        QFile damaged(QDir(data).filePath(QStringLiteral("accounts.json")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{kaputt");
        damaged.close();
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("Das Konto im Onlinedienst auf diesem Rechner kann nicht eingerichtet werden: "
                                                         "Die Kontendatei ist beschädigt."))
            .answer(QStringLiteral("OK"));
        ProgramRun run;
        run.then([&] {
            QPushButton* button = cloudButton();
            run.check(button != nullptr, QStringLiteral("Cloud-Schaltfläche im Startcenter"));
            if (button)
                button->click();
            run.check(!kxCloudAccessManager::getInstance()->isLoggedIn(), QStringLiteral("nicht angemeldet"));
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(folderFree(data));
    }

    // An address in the settings is the user's to serve, usable or not: the
    // service on this computer is started only where none is set, and only
    // by a call, not by asking whether the cloud is set up.
    void anAddressSetIsTheUsersToServe_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<int>("starts");
        QTest::newRow("none: this computer's") << QString() << true << 1;
        QTest::newRow("a service of the user's") << QStringLiteral("https://127.0.0.1:1") << true << 0;
        QTest::newRow("an address the client refuses") << QStringLiteral("http://cloud.example.org") << false << 0;
    }
    void anAddressSetIsTheUsersToServe()
    {
        QFETCH(QString, address);
        QFETCH(bool, configured);
        QFETCH(int, starts);
        QuonFixture fixture;
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        int started = 0;
        cloud->setLocalService({[&started](QString* why) {
                                    ++started;
                                    *why = QStringLiteral("Der Onlinedienst auf diesem Rechner konnte nicht gestartet werden.");
                                    return QUrl();
                                },
                                [](bool, QString*, QString*, QString*) { return true; }});
        kxOptionsGlobal::updateOptionDataNotPersistent(address, QStringLiteral("BaseUrl"), QStringLiteral("Cloud"));
        cloud->reloadOptions();
        QCOMPARE(cloud->isConfigured(), configured);
        QCOMPARE(cloud->usesLocalService(), address.isEmpty());
        QCOMPARE(started, 0);
        const kxCloudAccessManager::Error e = cloud->isServerAvailable();
        QVERIFY(!e.isOk());
        QCOMPARE(started, starts);
        if (starts)
            QCOMPARE(e.text(), QStringLiteral("Der Onlinedienst auf diesem Rechner konnte nicht gestartet werden."));
        cloud->setLocalService({});
        freshClient();
        QVERIFY(!cloud->isConfigured());
    }

    // The cloud settings without an address go back to the service on this computer.
    void anEmptyAddressInTheSettingsMeansThisComputer()
    {
        QuonFixture fixture;
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        cloud->setLocalService({[](QString*) { return QUrl(); }, [](bool, QString*, QString*, QString*) { return true; }});
        kxOptionsGlobal::updateOptionData(QStringLiteral("https://cloud.example.org"), QStringLiteral("BaseUrl"), QStringLiteral("Cloud"));
        cloud->reloadOptions();
        QVERIFY(!cloud->usesLocalService());
        kxCloudServerDlg dialog(nullptr);
        dialog.addressEdit()->clear();
        QString error;
        QVERIFY2(dialog.apply(&error), qPrintable(error));
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("BaseUrl"), QStringLiteral("Cloud")).toQString().isEmpty());
        QVERIFY(cloud->isConfigured() && cloud->usesLocalService());
        cloud->setLocalService({});
        freshClient();
    }

    // Started with --with-parent, the service ends when its starter's pipe
    // closes, so that not even a program that ended without stopping it
    // leaves it behind.
    void theServiceEndsWhenItsStartersPipeCloses()
    {
        QTemporaryDir dir;
        QProcess service;
        service.start(QuonTest::builtFile("tools/dienst/dienst"), {QStringLiteral("--data"), dir.path(), QStringLiteral("--with-parent")});
        QVERIFY(service.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(service.canReadLine() || service.state() != QProcess::Running, 60000);
        QVERIFY(service.readLine().startsWith("dienst listening on "));
        // One service per folder: a second one ends with code 3.
        QProcess second;
        second.start(QuonTest::builtFile("tools/dienst/dienst"), {QStringLiteral("--data"), dir.path()});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 3);
        QCOMPARE(service.state(), QProcess::Running);
        service.closeWriteChannel();
        QVERIFY(service.waitForFinished(30000));
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 0);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("address"))));
    }
};

QUON_TEST(TestLocalDienstRoad)
#include "tst_localdienstroad.moc"
