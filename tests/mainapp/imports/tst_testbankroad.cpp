// Online banking from a fresh installation against the test bank of the
// program's own service: no service address set and nothing started by hand.
// The user opens a sample case, chooses Extras "Konten verwalten" (the
// installation's own account signs in unasked, which starts the service),
// types the test bank's sort code, signs in with the access data the service
// wrote to testbank.json, ticks the giro account and marks it for the tax
// return. The test bank serves bookings of the tax year the program asks
// for: "Buchungen aktualisieren" then brings its six bookings into the case;
// a second retrieval adds none. The saved case holds each booking once with
// its amount. A test bank whose testbank.json names another year serves
// bookings of that year: the case of the program's year takes none of them
// and says why.
#include <mainapp/window/localservices.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdialog.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungpage5.h>
#include <tests/mainapp/ownserviceroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

using namespace OwnServiceRoad;

// One scenario run for two data rows. The script's dialog callback sets up the account while the
// step that opened the dialog is still running; later steps retrieve twice and save. The results
// are collected in locals and judged after the program has closed.
class TestTestBankRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, so the second row does not start with the account,
    // the service data or the testbank.json of the first.
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        freshInstallation();
    }

    // 0 stands for no prepared testbank.json, which leaves the year to the program's request. Any
    // greater value is written into that file as the bank's year.
    void setUpTheTestBankAndRetrieveTwice_data()
    {
        QTest::addColumn<int>("bankYear");
        QTest::newRow("bookings of the year asked for") << 0;
        QTest::newRow("bookings of another year") << 2025;
    }

    void setUpTheTestBankAndRetrieveTwice()
    {
        QFETCH(int, bankYear);
        QuonFixture fixture;
        freshClient();
        const QString data = QuonLocalServices::dienstDataDir();
        // The file has to exist before the service starts, which happens while the dialog is being
        // worked through. It holds just the year at this point; the user and PIN are read from the
        // same file later.
        if (bankYear > 0) {
            QVERIFY(QDir().mkpath(data));
            QFile access(QDir(data).filePath(QStringLiteral("testbank.json")));
            QVERIFY(access.open(QIODevice::WriteOnly));
            access.write(QJsonDocument(QJsonObject{{QStringLiteral("year"), bankYear}}).toJson());
        }
        const QString target = fixture.dir.filePath(QStringLiteral("Testbank.quon"));
        const QDir shots = screenshotDir(fixture.dir.path());
        // The sample cases are of the program's tax year.
        const int caseYear = 2018;
        const int year = bankYear > 0 ? bankYear : caseYear;

        Interaction::ScriptGuard script;
        QStringList reached;
        QString why;
        QString pinSeen;
        // Runs while the dialog is open. QVERIFY cannot be used in a callback that returns a
        // value, so a failed step notes its reason in why and returns Rejected; the test checks
        // why after the run. After each click the current page is fetched anew, and a cast that
        // gives null shows that the dialog did not move on.
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* dialog = host->findChild<KontoEinrichtungDialog*>();
            auto* page1 = dialog ? qobject_cast<KontoEinrichtungPage1*>(dialog->currentPage()) : nullptr;
            if (!page1)
                { why = QStringLiteral("Schritt 1"); return int(QDialog::Rejected); }
            host->resize(900, 700);
            // Nothing to type: the installation's own account.
            dialog->nextButton()->click();
            settle();
            auto* page2 = qobject_cast<KontoEinrichtungPage2*>(dialog->currentPage());
            if (!page2)
                { why = QStringLiteral("Schritt 2: ") + pageText(page1); return int(QDialog::Rejected); }
            reached << QStringLiteral("Bank");
            if (!chooseBank(page2, QStringLiteral("99912345"), 0, 1))
                { why = QStringLiteral("Schritt 3"); return int(QDialog::Rejected); }
            host->grab().save(shots.filePath(QStringLiteral("testbank-bank.png")));
            // The button must have become enabled through the choice of the bank; a click on a
            // disabled button would do nothing and the failure would show up one step later.
            if (!dialog->nextButton()->isEnabled())
                { why = QStringLiteral("Schritt 4"); return int(QDialog::Rejected); }
            dialog->nextButton()->click();
            settle();
            auto* page3 = qobject_cast<KontoEinrichtungPage3*>(dialog->currentPage());
            if (!page3)
                { why = QStringLiteral("Schritt 5: ") + pageText(dialog->currentPage()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Zugangsdaten");
            // The access data the service wrote for its test bank.
            QFile access(QDir(data).filePath(QStringLiteral("testbank.json")));
            if (!access.open(QIODevice::ReadOnly))
                { why = QStringLiteral("testbank.json fehlt"); return int(QDialog::Rejected); }
            const QJsonObject o = QJsonDocument::fromJson(access.readAll()).object();
            // Kept beyond the dialog for the search through the case file and the log at the end.
            pinSeen = o.value(QStringLiteral("pin")).toString();
            typeInto(page3->getControl(QStringLiteral("Param00")), o.value(QStringLiteral("user")).toString());
            typeInto(page3->getControl(QStringLiteral("Param01")), pinSeen);
            // A click toggles the button, so it is clicked only when consent is not yet given.
            if (auto* consent = qobject_cast<QAbstractButton*>(page3->getControl(QStringLiteral("savePin"))); consent && !consent->isChecked())
                consent->click();
            host->grab().save(shots.filePath(QStringLiteral("testbank-zugangsdaten.png")));
            auto* login = qobject_cast<QAbstractButton*>(page3->getControl(QStringLiteral("button_0")));
            if (!login)
                { why = QStringLiteral("Schritt 6"); return int(QDialog::Rejected); }
            login->click();
            settle();
            auto* page4 = qobject_cast<KontoEinrichtungPage4*>(dialog->currentPage());
            // The test bank offers a single account here. The checks stand in this order so that
            // neither a wrong page nor a missing table is dereferenced.
            if (!page4 || !page4->table() || page4->table()->rowCount() != 1)
                { why = QStringLiteral("Schritt 7: ") + pageText(dialog->currentPage()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Kontoauswahl");
            page4->table()->item(0, 2)->setCheckState(Qt::Checked);
            dialog->nextButton()->click();
            settle();
            auto* page5 = qobject_cast<KontoEinrichtungPage5*>(dialog->currentPage());
            // Two rows are expected, and the tick goes into the second one. The count is checked
            // first because item(1, 3) needs that row.
            if (!page5 || !page5->model() || page5->model()->rowCount() != 2)
                { why = QStringLiteral("Schritt 8: ") + pageText(dialog->currentPage()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Konten");
            page5->model()->item(1, 3)->setCheckState(Qt::Checked);
            settle();
            host->grab().save(shots.filePath(QStringLiteral("testbank-konten.png")));
            // Finishing sets the dialog's result, which is handed back to the script as the
            // answer.
            dialog->finishButton()->click();
            return host->result();
        });
        // One message for each of the two retrievals, in order: the first brings bookings in, the
        // second finds nothing new.
        if (bankYear == 0) {
            script.expect(Kind::Message).title(QStringLiteral("Buchungen aktualisieren"))
                .text(QStringLiteral("erfolgreich aktualisiert")).answer(QStringLiteral("OK"));
            script.expect(Kind::Message).title(QStringLiteral("Buchungen aktualisieren"))
                .text(QStringLiteral("bereits auf dem neuesten Stand")).answer(QStringLiteral("OK"));
        } else {
            // Each retrieval says what it kept out, and why.
            const QString kept = QStringLiteral("6 Buchungen sind nicht aus dem Steuerjahr %1 und wurden nicht "
                                                "übernommen").arg(caseYear);
            // Both retrievals give the same message: as none of the six bookings was taken over,
            // the second one meets them again.
            for (int i = 0; i < 2; ++i)
                script.expect(Kind::Message).title(QStringLiteral("Buchungen aktualisieren"))
                    .text(kept).answer(QStringLiteral("OK"));
        }
        // Stands last because the case is saved after both retrievals, so the file must already
        // hold their result.
        expectSaveAs(script, target);

        ProgramRun run;
        QList<QPair<QString, qint64>> first, second;
        QString allAccounts;
        run.thenOpenSample(1)
            .then([&] {
                // Without this check the later one, that the service is running, would not prove
                // that the program started it.
                run.check(!QuonLocalServices::dienstRunning(), QStringLiteral("Dienst nicht von Hand gestartet"));
                QAction* menu = mainWindow()->findChild<QAction*>(QStringLiteral("menu_startBankingEinrichtung2"));
                // The entry may be in the menu or on the ribbon. Just one of them is used, since
                // the script expects the dialog once.
                auto* ribbon = mainWindow()->findChild<QToolButton*>(QStringLiteral("ribbon_startBankingEinrichtung2"));
                run.check(menu || ribbon, QStringLiteral("Eintrag Konten verwalten"));
                if (menu)
                    menu->trigger();
                else if (ribbon)
                    ribbon->click();
            })
            .then([&] {
                run.check(QuonLocalServices::dienstRunning(), QStringLiteral("Dienst vom Programm gestartet"));
            })
            .thenCommand(3196)
            .then([&] {
                // Taken between the two retrievals, so that a booking doubled by the second can be
                // told from one already wrong after the first.
                first = testBankDays(Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())));
                // Serves the failure text alone: it shows under which accounts bookings were
                // stored if the expected ones are missing.
                for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).boxItems(KLT::BoxItem::TypeBooking))
                    allAccounts += b.getAccountID() + QLatin1Char(' ');
                mainWindow()->grab().save(shots.filePath(QStringLiteral("testbank-abruf.png")));
            })
            .thenCommand(3196)
            .then([&] { second = testBankDays(Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex()))); })
            .thenCommand(3064)
            .then([&] { mainWindow()->close(); });
        run.run();
        // The problems of the run come first, then the reason from the dialog, then the script, so
        // a broken set-up is reported by its cause and not by the missing bookings that follow
        // from it.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(script.verify());
        // Shows that each page was reached, once and in this order.
        QCOMPARE(reached, (QStringList{"Bank", "Zugangsdaten", "Kontoauswahl", "Konten"}));

        // The test bank's bookings of the case's year, by hand:
        // 2,500.00 - 40.00 - 58.32 - 26.50 - 410.00 - 12.50 = 1,952.68;
        // of another year none.
        const auto day = [year](int m, int d) { return QDate(year, m, d).toString(Qt::ISODate); };
        // Signed cents in order of date, so 58.32 paid out is -5832. The lists are compared
        // position by position, which makes the order part of the check.
        const QList<QPair<QString, qint64>> expected = bankYear > 0 ? QList<QPair<QString, qint64>>() : QList<QPair<QString, qint64>>{
            {day(1, 10), -5832}, {day(3, 15), -4000}, {day(3, 28), 250000},
            {day(4, 1), -2650},  {day(5, 20), -41000}, {day(6, 5), -1250}};
        QStringList seen;
        for (const auto& b : first)
            seen << b.first + QLatin1Char('=') + QString::number(b.second);
        // The size is checked separately so that a failure prints the bookings found and their
        // accounts.
        QVERIFY2(first.size() == expected.size(), qPrintable(seen.join(',') + QStringLiteral(" | ") + allAccounts));
        QCOMPARE(first, expected);
        // The same list as after the first retrieval: a second one neither doubles a booking nor
        // changes an amount.
        QCOMPARE(second, expected);
        qint64 total = 0;
        for (const auto& b : second)
            total += b.second;
        // Adds the amounts up again as a cross-check on the list written by hand: 195268 cents are
        // 1,952.68.
        QCOMPARE(total, bankYear > 0 ? qint64(0) : qint64(195268));

        // The same comparison on the file read afresh, which shows that saving kept the bookings
        // and their amounts.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        QCOMPARE(testBankDays(Sks0001_(loaded.steuer.get())), expected);
        // The PIN is kept in no log and not in the case file.
        QVERIFY(!pinSeen.isEmpty());
        // The PIN was checked for being non-empty first, because an empty one counts as contained
        // in any text and would make the searches below meaningless. The file is searched as
        // bytes, the log as text.
        QFile caseFile(target);
        QVERIFY(caseFile.open(QIODevice::ReadOnly));
        QVERIFY(!caseFile.readAll().contains(pinSeen.toUtf8()));
        QVERIFY(!KltPlatformApi::LogCapture::lines().join('\n').contains(pinSeen));
    }
};

QUON_TEST(TestTestBankRoad)
#include "tst_testbankroad.moc"
