// The document box from the program's own start-up against the running
// stand-in service: a new case of jana's giro account refreshed while her
// document box is off (bookings only); the box switched on elsewhere and a
// receipt sent to it; "Buchungen aktualisieren" again asks the box's state
// anew and brings the receipt. The case saved, closed and opened again with
// no one signed in: its receipt is shown in the overview at once.
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/core/zorvaneplugin.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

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
};

QUON_TEST(TestDocumentBoxRoad)
#include "tst_documentboxroad.moc"
