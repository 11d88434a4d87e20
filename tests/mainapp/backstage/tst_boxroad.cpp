// The document-box road from the program's own start-up against the running
// stand-in service: Extras "Dokalo einrichten" opens the wizard, the user
// logs in on page 1 (first a wrong password: the page stays), keeps the box
// active on page 2 and finishes. Checked: the case's marks, the service's
// answer that the account's box is set up, and its call log.
#include <mainapp/commandids.h>
#include <platform/core/cloudaccessmanager.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interactiontest.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

class TestBoxRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
    }

    void setUpFromExtras()
    {
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        DienstCertificates certs;
        QVERIFY(certs.make(fixture.dir.path()));
        const QString data = fixture.dir.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/box")));
        const QString password = QStringLiteral("Beleg-Box 9");
        DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), password, 2}});
        // The smartphone app has made the account's box.
        {
            QFile box(QDir(data).filePath(QStringLiteral("box/1001.json")));
            QVERIFY(box.open(QIODevice::WriteOnly));
            box.write("{\"items\":[]}");
        }
        DienstProcess service;
        QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
        const CloudClientRun client(service.baseUrl(), certs.path("ca.pem"));
        // The case marks go back to unset after this test.
        struct ClearMarks {
            ~ClearMarks()
            {
                BoxCaseSettings::setDokaloAktiv(false);
                BoxCaseSettings::setDokaloEingerichtet(false);
            }
        } clearMarks;
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        const QDir shots(qEnvironmentVariable("QUON_SCREENSHOT_DIR", fixture.dir.path()));

        Interaction::ScriptGuard script;
        QString wrongMessage;
        bool stayedOnPage1 = false;
        bool onPage2 = false;
        bool toggleOn = false;
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<BoxEinrichtungWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            auto* page1 = qobject_cast<BoxEinrichtungPage1*>(wizard->currentPage());
            if (!page1 || !page1->loginWidget())
                return int(QDialog::Rejected);
            host->resize(780, 690);
            page1->loginWidget()->nameField()->setText(QStringLiteral("jana"));
            page1->loginWidget()->passwordField()->setText(QStringLiteral("Beleg-Box 8"));
            wizard->nextButton()->click();
            stayedOnPage1 = wizard->currentPage() == page1;
            wrongMessage = page1->loginWidget()->messageText();
            host->grab().save(shots.filePath(QStringLiteral("boxwizard-login.png")));
            page1->loginWidget()->passwordField()->setText(password);
            wizard->nextButton()->click();
            onPage2 = qobject_cast<BoxEinrichtungPage2*>(wizard->currentPage()) != nullptr;
            if (auto* toggle = qobject_cast<QAbstractButton*>(wizard->currentPage()->getControl(QStringLiteral("boxAktivieren")))) {
                if (!toggle->isChecked())
                    toggle->click();
                toggleOn = toggle->isChecked();
            }
            host->grab().save(shots.filePath(QStringLiteral("boxwizard-choice.png")));
            wizard->finishButton()->click();
            return host->result();
        });
        script.expect(Kind::Message).text(QStringLiteral("noch nicht verfügbar")).answerIndex(0);

        ProgramRun run;
        run.then([&] {
            run.check(mainWindow() != nullptr, QStringLiteral("Hauptfenster"));
            kxCommandEvt box(mainWindow(), cmd::BoxEinrichtung); // Extras > Dokalo einrichten
            mainWindow()->command(&box);
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(stayedOnPage1);
        QCOMPARE(wrongMessage, QStringLiteral("Benutzername oder Passwort ist falsch."));
        QVERIFY(onPage2);
        QVERIFY(toggleOn);
        QVERIFY(BoxCaseSettings::isDokaloEingerichtet());
        QVERIFY(BoxCaseSettings::isDokaloAktiv());
        // The service reports the account's box as set up.
        QVERIFY(cloud->isLoggedIn());
        bool active = false;
        QVERIFY(cloud->loadDokaloStatus(active).isOk());
        QVERIFY(active);
        QFile log(QDir(data).filePath(QStringLiteral("calls.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(log.readAll());
        QVERIFY2(calls.contains(QStringLiteral("GET /api/v1/box/status")), qPrintable(calls));
        QVERIFY(!calls.contains(password));
        QVERIFY(!KltPlatformApi::LogCapture::lines().join('\n').contains(password));
    }

    // An account without a document box: page 1 refuses with its message,
    // the user cancels, the case is not marked.
    void accountWithoutBoxStays()
    {
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        DienstCertificates certs;
        QVERIFY(certs.make(fixture.dir.path()));
        const QString data = fixture.dir.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data));
        DienstProcess::writeAccounts(data, {{QStringLiteral("1002"), QStringLiteral("ohnebox"), QStringLiteral("pw-1234"), 2}});
        DienstProcess service;
        QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
        const CloudClientRun client(service.baseUrl(), certs.path("ca.pem"));
        Interaction::ScriptGuard script;
        bool stayed = false;
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<BoxEinrichtungWizard*>();
            auto* page1 = wizard ? qobject_cast<BoxEinrichtungPage1*>(wizard->currentPage()) : nullptr;
            if (!page1)
                return int(QDialog::Rejected);
            page1->loginWidget()->nameField()->setText(QStringLiteral("ohnebox"));
            page1->loginWidget()->passwordField()->setText(QStringLiteral("pw-1234"));
            wizard->nextButton()->click();
            stayed = wizard->currentPage() == page1;
            wizard->cancelButton()->click();
            return host->result();
        });
        script.expect(Kind::Message).title(QStringLiteral("Einrichtung fehlgeschlagen")).text(QStringLiteral("Smartphone")).answerIndex(0);
        ProgramRun run;
        run.then([&] {
            kxCommandEvt box(mainWindow(), cmd::BoxEinrichtung);
            mainWindow()->command(&box);
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(stayed);
        QVERIFY(!BoxCaseSettings::isDokaloEingerichtet());
    }
};

QUON_TEST(TestBoxRoad)
#include "tst_boxroad.moc"
