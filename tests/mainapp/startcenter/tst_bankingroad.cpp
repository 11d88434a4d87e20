// The banking set-up from the program's own start-up against the running
// stand-in service holding an account with two product accounts and their
// bookings: a user chooses Extras "Zorvane einrichten", logs in, keeps one
// account ticked, finishes and saves. Checked: the saved case holds that
// visible account and its bookings only, the success message was shown, the
// service logged the account and booking requests and never the password.
#include <mainapp/commands/commandids.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungpages.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungwizard.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

class TestBankingRoad : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, and a skip raised in it keeps the test body
    // from running.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Three scripted answers are registered before the program starts, in the order in which they
    // are needed: the set-up dialog, the success message and the save dialog. The handlers and
    // steps note what they see in local variables, which are compared once the program has ended.
    void setUpFromExtras()
    {
        ServiceRoadCase road(QStringLiteral("Zorvane 2018!"));
        QVERIFY(road.prepare({QStringLiteral("banking")}));
        using namespace ServiceData;
        // Id, account and amount vary, the rest is the same for all three bookings. The checks at
        // the end therefore go by id.
        const auto rent = [](const char* id, const char* account, const char* cents) {
            return bankBooking(id, account, "2018-03-01", cents, "Vermieter", "2010256", "Miete");
        };
        // The bookings of an account are passed as one text of JSON objects, which is why the
        // comma between b1 and b2 is added by hand. The data is written before the service starts.
        QVERIFY(road.writeData(QStringLiteral("banking/1001.json"),
                               bankAccounts({bankAccount("giro", "Girokonto", rent("b1", "giro", "-75000") + "," + rent("b2", "giro", "-75000")),
                                             bankAccount("tagesgeld", "Tagesgeld", rent("b3", "tagesgeld", "1250"))})));
        QVERIFY(road.start());
        const QString target = road.folder().filePath(QStringLiteral("Zorvane 2018.quon"));
        const QDir shots = road.shots();

        Interaction::ScriptGuard script;
        bool onChoice = false;
        QString why;
        // The handler has to return a dialog result, so QVERIFY, which leaves its function with a
        // plain return, cannot be used inside it. A failure is noted in why and ends the dialog
        // with Rejected; onChoice records that the account page was reached.
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<BankingEinrichtungWizard*>();
            auto* page1 = wizard ? qobject_cast<BankingEinrichtungPage1*>(wizard->currentPage()) : nullptr;
            if (!page1 || !page1->loginWidget()) {
                why = QStringLiteral("keine Anmeldeseite");
                return int(QDialog::Rejected);
            }
            host->resize(780, 700);
            page1->loginWidget()->nameField()->setText(QStringLiteral("jana"));
            page1->loginWidget()->passwordField()->setText(road.password());
            wizard->nextButton()->click();
            auto* page3 = qobject_cast<BankingEinrichtungPage3*>(wizard->currentPage());
            // The cast also fails if the login did not lead on to the account page. The text in
            // why then names the page that is current, and -1 stands for a missing product model.
            if (!page3 || !page3->productModel() || page3->productModel()->rowCount() != 2) {
                why = QStringLiteral("Kontoauswahl: %1 %2")
                          .arg(QString::fromLatin1(wizard->currentPage()->metaObject()->className()))
                          .arg(page3 && page3->productModel() ? page3->productModel()->rowCount() : -1);
                return int(QDialog::Rejected);
            }
            onChoice = true;
            // No stored selection: both are ticked; the user keeps the giro account only.
            for (int row = 0; row < page3->productModel()->rowCount(); ++row)
                if (page3->productModel()->index(row, 0).data().toString() == QLatin1String("tagesgeld"))
                    page3->productModel()->item(row, 4)->setCheckState(Qt::Unchecked);
            host->grab().save(shots.filePath(QStringLiteral("banking-kontoauswahl.png")));
            // The result is read straight after the click, so the script receives what the wizard
            // itself made of finishing, not a fixed Accepted.
            wizard->finishButton()->click();
            return host->result();
        });
        script.expect(Kind::Message).title(QStringLiteral("Zorvane mit zelvanto erfolgreich eingerichtet")).answerIndex(0);
        expectSaveAs(script, target);

        // The steps capture local variables by reference. That works because run.run() below
        // returns before any of them goes out of scope.
        ProgramRun run;
        run.thenOpenSample(1)
            .then([&] {
                // A case of the user's own: the sample's prepared-banking mark is taken away.
                kxOptionsGlobal::updateOptionData(DatenTyp(false), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
                // Extras > Zorvane einrichten: the entry's command, run as the window runs it.
                run.check(mainWindow()->findChild<QAction*>(QStringLiteral("menu_%1").arg(cmd::ZorvaneEinrichten))
                              || mainWindow()->findChild<QToolButton*>(QStringLiteral("ribbon_%1").arg(cmd::ZorvaneEinrichten)),
                          QStringLiteral("Eintrag Zorvane einrichten"));
                runCommand(cmd::ZorvaneEinrichten);
            })
            .then([&] {
                // The case has online accounts now: "Importe verwalten" is not offered.
                if (QAction* imports = mainWindow()->findChild<QAction*>(QStringLiteral("menu_%1").arg(cmd::ImporteVerwalten)))
                    run.check(!imports->isVisible(), QStringLiteral("Importe verwalten ausgeblendet"));
                runCommand(3064);
            })
            .then([&] { mainWindow()->close(); });
        const int ended = run.run();
        // Checked before the exit code, so that a wizard that stopped early is reported with its
        // own reason.
        QVERIFY2(onChoice, qPrintable(why));
        QCOMPARE(ended, 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // Reading the file back from disk checks what was saved, not what the program still held
        // in memory.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const Sks0001_ table(loaded.steuer.get());
        KLT::BookingAccounts visible;
        QVERIFY(KLT::BookingAccounts::fromJSON(table.getVisibleBookingAccounts(), visible, QString()));
        QCOMPARE(visible.size(), 1);
        QCOMPARE(visible.first().getAccountID(), QStringLiteral("giro"));
        // Bookings are picked out by their source and sorted, so the order in the file does not
        // matter. The absence of b3 shows that the bookings of the unticked account were left out.
        QStringList online;
        for (const KLT::BoxItem& item : table.boxItems())
            if (item.getSource() == QLatin1String("ZELVANTO"))
                online << item.getID();
        online.sort();
        QCOMPARE(online, (QStringList{"b1", "b2"}));

        QFile log(road.dataPath(QStringLiteral("calls.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(log.readAll());
        // On failure the whole call log is printed, which shows the requests that were made
        // instead.
        QVERIFY2(calls.contains(QStringLiteral("GET /api/v1/banking/accounts")), qPrintable(calls));
        QVERIFY(calls.contains(QStringLiteral("GET /api/v1/box/items")));
        QVERIFY(!calls.contains(road.password()));
        // The password must be missing on both sides: in the call log of the service above, and
        // here in the log lines captured in the test process.
        QVERIFY(!KltPlatformApi::LogCapture::lines().join('\n').contains(road.password()));
    }
};

QUON_TEST(TestBankingRoad)
#include "tst_bankingroad.moc"
