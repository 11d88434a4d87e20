// The document-box road from the program's own start-up against the running
// stand-in service: in an open case Extras "Dokalo einrichten" opens the
// wizard, the user logs in on page 1 (first a wrong password: the page
// stays), keeps the box active on page 2, finishes and saves. Checked: the
// case's marks, the receipts of the box in the saved case, the service's
// answer that the account's box is set up, and its call log.
#include <mainapp/commands/commandids.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/imports/sks0001.h>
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
    void init() { QuonTest::skipWithoutSourceTree(); }

    void setUpFromExtras()
    {
        ServiceRoadCase road(QStringLiteral("Beleg-Box 9"));
        QVERIFY(road.prepare({QStringLiteral("box")}));
        // The smartphone app has made the account's box and put two receipts in it.
        QVERIFY(road.writeData(QStringLiteral("box/1001.json"),
                               R"({"items":[{"id":"beleg1","type":2,"source":"COOPERATION","date":"2018-04-02","amountCents":"-4999","bookingText":"Handwerker","category":"0"},)"
                               R"({"id":"beleg2","type":2,"source":"COOPERATION","date":"2018-05-06","amountCents":"-12000","bookingText":"Spende","category":"0"}]})"));
        const QString target = road.folder().filePath(QStringLiteral("Belege Box.quon"));
        QVERIFY(road.start());
        // The case marks go back to unset after this test.
        struct ClearMarks {
            ~ClearMarks()
            {
                BoxCaseSettings::setDokaloAktiv(false);
                BoxCaseSettings::setDokaloEingerichtet(false);
            }
        } clearMarks;
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        const QDir shots = road.shots();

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
            page1->loginWidget()->passwordField()->setText(road.password());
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
        script.expect(Kind::Message).title(QStringLiteral("Dokalo erfolgreich eingerichtet")).answerIndex(0);
        expectSaveAs(script, target);

        ProgramRun run;
        run.thenOpenSample(1)
            .then([&] {
                // A case of the user's own: the sample's prepared-banking mark is taken away.
                kxOptionsGlobal::updateOptionData(DatenTyp(false), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
                runCommand(cmd::BoxEinrichtung); // Extras > Dokalo einrichten
            })
            .then([&] {
                run.check(BoxCaseSettings::isDokaloEingerichtet(), QStringLiteral("Dokalo eingerichtet"));
                run.check(BoxCaseSettings::isDokaloAktiv(), QStringLiteral("Dokalo aktiv"));
                runCommand(3064);
            })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(stayedOnPage1);
        QCOMPARE(wrongMessage, QStringLiteral("Benutzername oder Passwort ist falsch."));
        QVERIFY(onPage2);
        QVERIFY(toggleOn);
        // The saved case holds the box's receipts.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const Sks0001_ table(loaded.steuer.get());
        QStringList receipts;
        for (const KLT::BoxItem& item : table.boxItems())
            if (item.getType() == KLT::BoxItem::TypeReceipt)
                receipts << item.getID();
        receipts.sort();
        QCOMPARE(receipts, (QStringList{"beleg1", "beleg2"}));
        // The service reports the account's box as set up.
        QVERIFY(cloud->isLoggedIn());
        bool active = false;
        QVERIFY(cloud->loadDokaloStatus(active).isOk());
        QVERIFY(active);
        QFile log(road.dataPath(QStringLiteral("calls.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(log.readAll());
        QVERIFY2(calls.contains(QStringLiteral("GET /api/v1/box/status")), qPrintable(calls));
        QVERIFY(!calls.contains(road.password()));
        QVERIFY(!KltPlatformApi::LogCapture::lines().join('\n').contains(road.password()));
    }

    // An account without a document box: page 1 refuses with its message,
    // the user cancels, the case is not marked.
    // Also for an account signed in before the set-up: the service's
    // "active: false" keeps the wizard on its login page.
    void accountWithoutBoxStays_data()
    {
        QTest::addColumn<bool>("signedInBefore");
        QTest::newRow("signs in in the wizard") << false;
        QTest::newRow("signed in before") << true;
    }
    void accountWithoutBoxStays()
    {
        QFETCH(bool, signedInBefore);
        ServiceRoadCase road(QStringLiteral("pw-1234"), {QStringLiteral("1002"), QStringLiteral("ohnebox")});
        QVERIFY(road.prepare());
        QVERIFY(road.start());
        if (signedInBefore)
            QVERIFY(kxCloudAccessManager::getInstance()->login(QStringLiteral("ohnebox"), QStringLiteral("pw-1234")).isOk());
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
        run.thenCommand(cmd::BoxEinrichtung);
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(stayed);
        QVERIFY(!BoxCaseSettings::isDokaloEingerichtet());
    }
};

QUON_TEST(TestBoxRoad)
#include "tst_boxroad.moc"
