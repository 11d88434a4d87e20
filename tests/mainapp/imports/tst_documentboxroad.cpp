// The document box from the program's own start-up against the running
// stand-in service: a new case of jana's giro account refreshed while her
// document box is off (bookings only); the box switched on elsewhere and a
// receipt sent to it; "Buchungen aktualisieren" again asks the box's state
// anew and brings the receipt. The case saved, closed and opened again with
// no one signed in: its receipt is shown in the overview at once. A case
// for which the box is switched off takes no receipts from it.
#include <mainapp/commands/commandids.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>
#include <services/finance/core/zorvaneplugin.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

int receipts()
{
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    return s ? Sks0001_(s).boxItems(KLT::BoxItem::TypeReceipt).size() : -1;
}

void refresh() { QMetaObject::invokeMethod(mainWindow(), "getBookingsFromZelvanto", Qt::DirectConnection); }

} // namespace

class TestDocumentBoxRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void boxStateAskedOnEachRefreshAndReceiptsShownAfterReopening()
    {
        ServiceRoadCase road(QStringLiteral("Beleg 2018!"));
        QVERIFY(road.prepare({QStringLiteral("banking"), QStringLiteral("box/1001")}));
        QVERIFY(road.writeData(QStringLiteral("banking/1001.json"),
                               ServiceData::bankAccounts({ServiceData::bankAccount(
                                   "DE01", "Giro", ServiceData::bankBooking("bu1", "DE01", "2018-03-01", "-75000", "Hausverwaltung"))})));
        QVERIFY(road.start());
        const QString target = road.folder().filePath(QStringLiteral("Belegbox 2018.quon"));
        Interaction::ScriptGuard script;
        road.expectLogin(script);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen aktualisieren")).text(QStringLiteral("erfolgreich"))
            .answerIndex(0);
        script.expect(Kind::Message).title(QStringLiteral("Belege und Buchungen aktualisieren"))
            .text(QStringLiteral("erfolgreich")).answerIndex(0);
        expectSaveAs(script, target);

        int receiptsOff = -1, receiptsOn = -1, receiptsReopened = -1;
        bool shownAfterReopening = false;
        ProgramRun run;
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New")); })
            .then([&] {
                auto* plugin = KLT::ZorvanePlugin::instance();
                KLT::BookingAccounts accounts;
                accounts << KLT::BookingAccount(QStringLiteral("DE01"), QStringLiteral("Giro"));
                run.check(plugin->setVisibleBookingAccounts(QStringLiteral("1001"), QStringLiteral("jana"), accounts),
                          QStringLiteral("sichtbares Konto"));
                refresh();
            })
            .then([&] {
                receiptsOff = receipts();
                // Switched on elsewhere, a receipt sent to it.
                run.check(road.writeData(QStringLiteral("box/1001.json"),
                                         R"({"items":[{"id":"bx-beleg1","type":2,"source":"COOPERATION","date":"2018-04-02","amountCents":"-4999","bookingText":"Quittung Handwerker","category":"0"}]})"),
                          QStringLiteral("Beleg in der Belegbox"));
                refresh();
            })
            .then([&] {
                receiptsOn = receipts();
                runCommand(3064);
            })
            .then([&] {
                // Another case in between, then the saved one opened again with no one signed in.
                kxCloudAccessManager::getInstance()->logout();
                mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New"));
            })
            .then([&] {
                run.check(receipts() == 0, QStringLiteral("neuer Fall ohne Belege"));
                run.check(mainWindow()->openCaseFile(target, 0, false) != 0, QStringLiteral("Fall wieder geöffnet"));
            })
            .then([&] {
                receiptsReopened = receipts();
                shownAfterReopening = KLT::BookingOverviewShared::serviceActive(KLT::BoxItem::TypeReceipt);
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(receiptsOff, 0);
        QCOMPARE(receiptsOn, 1);
        QCOMPARE(receiptsReopened, 1);
        QVERIFY(shownAfterReopening);
    }

    // A case for which the user switched the box off in Extras > "Dokalo
    // einrichten" (its receipts removed with the user's consent) takes no
    // receipts at the next refresh, though the account's box holds them:
    // the refresh brings the bookings alone. The set-up switching it on
    // again brings them back.
    void boxSwitchedOffForTheCaseTakesNoReceipts()
    {
        ServiceRoadCase road(QStringLiteral("Beleg 2018!"));
        QVERIFY(road.prepare({QStringLiteral("banking"), QStringLiteral("box")}));
        QVERIFY(road.writeData(QStringLiteral("banking/1001.json"),
                               ServiceData::bankAccounts({ServiceData::bankAccount(
                                   "DE01", "Giro", ServiceData::bankBooking("bu1", "DE01", "2018-03-01", "-75000", "Hausverwaltung"))})));
        QVERIFY(road.writeData(QStringLiteral("box/1001.json"),
                               R"({"items":[{"id":"bx-beleg1","type":2,"source":"COOPERATION","date":"2018-04-02","amountCents":"-4999","bookingText":"Quittung Handwerker","category":"0"}]})"));
        QVERIFY(road.start());
        // The case marks go back to unset after this test.
        struct ClearMarks {
            ~ClearMarks()
            {
                BoxCaseSettings::setDokaloAktiv(false);
                BoxCaseSettings::setDokaloEingerichtet(false);
            }
        } clearMarks;
        // The set-up as the user runs it: signed in already, the box's switch
        // set as wanted, finished.
        const auto setUp = [&road](bool on) {
            return [&road, on](QDialog* host) {
                auto* wizard = host->findChild<BoxEinrichtungWizard*>();
                if (!wizard)
                    return int(QDialog::Rejected);
                if (auto* page1 = qobject_cast<BoxEinrichtungPage1*>(wizard->currentPage())) {
                    if (page1->loginWidget() && page1->loginWidget()->passwordField()->isVisibleTo(host)) {
                        page1->loginWidget()->nameField()->setText(QStringLiteral("jana"));
                        page1->loginWidget()->passwordField()->setText(road.password());
                    }
                    wizard->nextButton()->click();
                }
                auto* toggle = wizard->currentPage()
                                   ? qobject_cast<QAbstractButton*>(wizard->currentPage()->getControl(QStringLiteral("boxAktivieren")))
                                   : nullptr;
                if (!toggle)
                    return int(QDialog::Rejected);
                if (toggle->isChecked() != on)
                    toggle->click();
                wizard->finishButton()->click();
                return host->result();
            };
        };
        Interaction::ScriptGuard script;
        road.expectLogin(script);
        script.expect(Kind::Message).title(QStringLiteral("Belege und Buchungen aktualisieren"))
            .text(QStringLiteral("erfolgreich")).answerIndex(0);
        script.expect(Kind::Dialog).onDialog(setUp(false));
        script.expect(Kind::Message).title(QStringLiteral("Dokalo ausschalten")).text(QStringLiteral("1 Belege"))
            .answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).title(QStringLiteral("Buchungen aktualisieren")).answerIndex(0);
        script.expect(Kind::Dialog).onDialog(setUp(true));
        script.expect(Kind::Message).title(QStringLiteral("Dokalo erfolgreich eingerichtet")).answerIndex(0);

        int first = -1, switchedOff = -1, refreshedOff = -1, switchedOn = -1;
        ProgramRun run;
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New")); })
            .then([&] {
                KLT::BookingAccounts accounts;
                accounts << KLT::BookingAccount(QStringLiteral("DE01"), QStringLiteral("Giro"));
                run.check(KLT::ZorvanePlugin::instance()->setVisibleBookingAccounts(QStringLiteral("1001"),
                                                                                    QStringLiteral("jana"), accounts),
                          QStringLiteral("sichtbares Konto"));
                refresh();
            })
            .then([&] {
                first = receipts();
                runCommand(cmd::BoxEinrichtung); // Extras > Dokalo einrichten, the box switched off
            })
            .then([&] {
                switchedOff = receipts();
                refresh();
            })
            .then([&] {
                refreshedOff = receipts();
                runCommand(cmd::BoxEinrichtung); // and on again
            })
            .then([&] { switchedOn = receipts(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(first, 1);
        QCOMPARE(switchedOff, 0);
        QCOMPARE(refreshedOff, 0);
        QCOMPARE(switchedOn, 1);
    }
};

QUON_TEST(TestDocumentBoxRoad)
#include "tst_documentboxroad.moc"
