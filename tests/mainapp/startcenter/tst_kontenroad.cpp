// The account set-up from the program's own start-up against the running
// stand-in service: a bank that asks the sort code, then user name and PIN.
// The user chooses Extras "Konten verwalten", logs in, types the sort code
// and picks the bank, enters the user name "bäckerei-süd" and a wrong PIN
// (the page stays with the bank's text), then the right one with consent,
// ticks one account, marks it for the tax return on page 5, finishes and
// saves. Checked: the service's banking log (one transaction, the name in
// UTF-8, one PIN answer, automatic retrieval for that account), the saved
// case's visible accounts, the PIN in no log and not in the case file.
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdialog.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungpage5.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/ownserviceroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocumentFragment>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Gives true when the file could be opened and took every byte; a short write counts as a failure.
// An existing file is overwritten from its start, and the destructor of QFile closes it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file gives an empty string, so a caller cannot tell it from an empty file.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

using namespace OwnServiceRoad;

// One long road in two halves. The first plays the set-up dialog inside a scripted answer and
// keeps its findings in reached, wrongText and why; the second reads what the service logged, what
// the saved case holds and where the secrets must not appear. The second half relies on the
// program having ended, since the case file and the logs are read from disk.
class TestKontenRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function, so a skip here keeps the road from starting
    // at all.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void setUpAccountFromExtras()
    {
        ServiceRoadCase road(QStringLiteral("Konten 2018!"));
        // The "ä" takes two bytes in UTF-8, so the PIN also tests the encoding. It is searched as
        // text in the logs and as UTF-8 bytes in the case file.
        const QString pin = QStringLiteral("Pä5-4711");
        QVERIFY(road.prepare({QStringLiteral("banking")}));
        const QString data = road.dataPath();
        // The single arg() fills both places of %1, the credential and the retrieval PIN, because
        // QString replaces every occurrence of the lowest marker. Both sort codes begin with 760:
        // in ascending order 76010085 comes first and 76050101 second, which puts the savings bank
        // at index 1 of the completion.
        const QString bank = QStringLiteral(R"({"banks":[{"BankCode":"76050101","BankName":"Sparkasse Nürnberg","Bic":"SSKNDE77XXX",
            "fields":[{"Id":"USERNAME","Label":"Anmeldename","IsSecurityField":false,"IsOptional":false},
                      {"Id":"PIN","Label":"PIN","IsSecurityField":true,"SecurityKey":"PIN","IsOptional":false}],
            "credentials":{"USERNAME":"bäckerei-süd","PIN":"%1"},"retrievalPin":"%1",
            "accounts":[{"Id":"giro","AccountName":"Geschäftskonto","Iban":"DE44760501010001234567","Number":"1234567","Type":"Giro","holder":"Bäckerei Süd",
                         "bookings":[{"id":"g1","date":"2018-02-01","amountCents":"-12000","bookingText":"Mehl"}]},
                        {"Id":"spar","AccountName":"Rücklage","Iban":"DE17760501010007654321","Number":"7654321","Type":"Spar","holder":"Bäckerei Süd"}]},
            {"BankCode":"76010085","BankName":"Postbank Nürnberg","Bic":"PBNKDEFF"}]})").arg(pin);
        // The bank list has to lie in the data folder before the service starts, so it is written
        // between prepare() and start().
        QVERIFY(writeFile(data + QStringLiteral("/banks.json"), bank.toUtf8()));
        QVERIFY(road.start());
        const QString target = road.folder().filePath(QStringLiteral("Konten 2018.quon"));
        const QDir shots = road.shots();

        Interaction::ScriptGuard script;
        QStringList reached;
        // Stays empty unless the page shows its error label after the wrong PIN, so a missing
        // message fails the comparison below.
        QString wrongText;
        QString why;
        // The answer returns an int, so a QVERIFY with its plain return cannot stand in it.
        // Instead each failed precondition names its step in why and rejects the dialog, which
        // also keeps the following lines from using a null page. The value of why is checked after
        // the run.
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* dialog = host->findChild<KontoEinrichtungDialog*>();
            // A missing dialog gives a null page as well, so one test below covers both cases.
            auto* page1 = dialog ? qobject_cast<KontoEinrichtungPage1*>(dialog->currentPage()) : nullptr;
            if (!page1 || !page1->loginWidget())
                { why = QStringLiteral("Schritt 1"); return int(QDialog::Rejected); }
            host->resize(900, 700);
            page1->loginWidget()->nameField()->setText(QStringLiteral("jana"));
            page1->loginWidget()->passwordField()->setText(road.password());
            dialog->nextButton()->click();
            auto* page2 = qobject_cast<KontoEinrichtungPage2*>(dialog->currentPage());
            if (!page2)
                { why = QStringLiteral("Schritt 2"); return int(QDialog::Rejected); }
            reached << QStringLiteral("Bank");
            // The completion opens by itself once the banks are looked up; it
            // lists the banks in sort-code order, the user picks the savings bank.
            if (!chooseBank(page2, QStringLiteral("760"), 1, 2))
                { why = QStringLiteral("Schritt 3"); return int(QDialog::Rejected); }
            host->grab().save(shots.filePath(QStringLiteral("konten-bank.png")));
            // click() on a disabled button does nothing; without this test a refused bank would
            // show up later as a missing page 3.
            if (!dialog->nextButton()->isEnabled())
                { why = QStringLiteral("Schritt 4"); return int(QDialog::Rejected); }
            dialog->nextButton()->click();
            // If another page came up, its class name and the number of pages go into why, which
            // tells a skipped page from an unexpected one.
            auto* page3 = qobject_cast<KontoEinrichtungPage3*>(dialog->currentPage());
            if (!page3)
                { why = QStringLiteral("Schritt 5 %1 %2 ").arg(QString::fromLatin1(dialog->currentPage()->metaObject()->className())).arg(dialog->pages().size()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Zugangsdaten");
            // The controls are numbered in the order of the bank's fields: Param00 is USERNAME,
            // Param01 is PIN.
            typeInto(page3->getControl(QStringLiteral("Param00")), QStringLiteral("bäckerei-süd"));
            typeInto(page3->getControl(QStringLiteral("Param01")), QStringLiteral("falsch"));
            auto* login = qobject_cast<QAbstractButton*>(page3->getControl(QStringLiteral("button_0")));
            // On this page the login button does the work of "next", which therefore has to be
            // hidden.
            if (!login || dialog->nextButton()->isVisible())
                { why = QStringLiteral("Schritt 6"); return int(QDialog::Rejected); }
            login->click();
            // The service's answer has to be in before the page is judged; settle() stands between
            // the click and each look at the result.
            settle();
            // The same page object must still be current: a refused login may neither move on nor
            // build a new page.
            if (dialog->currentPage() != page3)
                { why = QStringLiteral("Schritt 7"); return int(QDialog::Rejected); }
            // isVisibleTo() asks whether the label would be shown within the page, whatever the
            // state of the windows around it. The label holds HTML, so its text is turned into
            // plain text for the comparison.
            if (auto* error = qobject_cast<QLabel*>(page3->getControl(QStringLiteral("errorstatic"))); error && error->isVisibleTo(page3))
                wrongText = QTextDocumentFragment::fromHtml(error->text()).toPlainText();
            host->grab().save(shots.filePath(QStringLiteral("konten-zugangsdaten.png")));
            typeInto(page3->getControl(QStringLiteral("Param00")), QStringLiteral("bäckerei-süd"));
            typeInto(page3->getControl(QStringLiteral("Param01")), pin);
            // A click toggles the box, so it is made just when consent is not given yet; otherwise
            // it would take the consent away.
            if (auto* consent = qobject_cast<QAbstractButton*>(page3->getControl(QStringLiteral("savePin"))); consent && !consent->isChecked())
                consent->click();
            // Looked up by name again, so the step does not depend on the button of the first
            // attempt still existing.
            if (auto* again = qobject_cast<QAbstractButton*>(page3->getControl(QStringLiteral("button_0"))))
                again->click();
            settle();
            auto* page4 = qobject_cast<KontoEinrichtungPage4*>(dialog->currentPage());
            // Two rows for the two accounts of the bank, giro and spar.
            if (!page4 || !page4->table() || page4->table()->rowCount() != 2)
                { why = QStringLiteral("Schritt 8"); return int(QDialog::Rejected); }
            reached << QStringLiteral("Kontoauswahl");
            // Column 2 holds the tick. Row 0 is the giro account, the one that the log and the
            // saved case are checked for below; spar stays unticked.
            page4->table()->item(0, 2)->setCheckState(Qt::Checked);
            host->grab().save(shots.filePath(QStringLiteral("konten-auswahl.png")));
            dialog->nextButton()->click();
            auto* page5 = qobject_cast<KontoEinrichtungPage5*>(dialog->currentPage());
            if (!page5 || !page5->model())
                { why = QStringLiteral("Schritt 9"); return int(QDialog::Rejected); }
            reached << QStringLiteral("Konten");
            // Row 0 is the bank's heading, row 1 the new account.
            if (page5->model()->rowCount() != 2)
                { why = QStringLiteral("Schritt 10"); return int(QDialog::Rejected); }
            // Column 3 of the account's row is the mark for the tax return. settle() lets the
            // change be worked off before the page is left.
            page5->model()->item(1, 3)->setCheckState(Qt::Checked);
            settle();
            host->grab().save(shots.filePath(QStringLiteral("konten-steuererklaerung.png")));
            // Finishing sets the host's result, and that is what the script hands back to the
            // program.
            dialog->finishButton()->click();
            return host->result();
        });
        // The second expected question: the save dialog comes after the set-up dialog and is
        // answered with the target path.
        expectSaveAs(script, target);

        ProgramRun run;
        run.thenOpenSample(1)
            .then([&] {
                // Extras > Konten verwalten (the ribbon's control where there is no menu bar).
                QAction* menu = mainWindow()->findChild<QAction*>(QStringLiteral("menu_startBankingEinrichtung2"));
                auto* ribbon = mainWindow()->findChild<QToolButton*>(QStringLiteral("ribbon_startBankingEinrichtung2"));
                // One of the two controls is enough. The menu entry goes first and the ribbon is
                // used in its absence, so the set-up opens once, as the script expects.
                run.check(menu || ribbon, QStringLiteral("Eintrag Konten verwalten"));
                if (menu)
                    menu->trigger();
                else if (ribbon)
                    ribbon->click();
            })
            .thenCommand(3064)
            .then([&] { mainWindow()->close(); });
        // Closing the main window is the last step, so here the run has to end with 0.
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Comes after the checks of run and script; when the answer was left early, the text names
        // the step, for example "Schritt 7" for a page that changed after the wrong PIN.
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(reached, (QStringList{"Bank", "Zugangsdaten", "Kontoauswahl", "Konten"}));
        QCOMPARE(wrongText, QStringLiteral("Die Zugangsdaten sind nicht korrekt. Bitte prüfen Sie Ihre Eingabe."));

        // The service's banking log: one transaction, the name as typed, one PIN answer, automatic retrieval.
        const QString log = readAll(data + QStringLiteral("/banking.log"));
        // The blank before and the line break after the word keep the count to lines that end in
        // "start". One start for two attempts shows that the second PIN went into the same
        // transaction.
        QCOMPARE(log.count(QStringLiteral(" start\n")), 1);
        QVERIFY2(log.contains(QStringLiteral("USERNAME=bäckerei-süd")), qPrintable(log));
        // One line for the wrong PIN and one for the right one.
        QCOMPARE(log.count(QStringLiteral("step=credentials")), 2);
        // The account number is put together from sort code and Id: 76050101 and giro give
        // 76050101-giro.
        QVERIFY(log.contains(QStringLiteral("step=accounts Accounts=76050101-giro result=accepted")));
        QCOMPARE(log.count(QStringLiteral("pin transaction=")), 1);
        QVERIFY(log.contains(QStringLiteral("pin transaction=")) && log.contains(QStringLiteral("productAccount=76050101-giro result=ok")));
        QVERIFY(log.contains(QStringLiteral("autobanking accounts=76050101-giro")));

        // The saved case shows that account.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const Sks0001_ table(loaded.steuer.get());
        KLT::BookingAccounts visible;
        QVERIFY(KLT::BookingAccounts::fromJSON(table.getVisibleBookingAccounts(), visible, QString()));
        // Just the ticked account may be visible; a second entry would mean that spar had slipped
        // in.
        QCOMPARE(visible.size(), 1);
        QCOMPARE(visible.first().getAccountID(), QStringLiteral("76050101-giro"));

        // The PIN and the password went nowhere.
        const QByteArray pinBytes = pin.toUtf8();
        // Read as raw bytes, since the case file need not be text.
        QFile caseFile(target);
        QVERIFY(caseFile.open(QIODevice::ReadOnly));
        QVERIFY(!caseFile.readAll().contains(pinBytes));
        // The wrong PIN "falsch" is a typed secret too and must not be logged, just like the right
        // one and the account's password.
        for (const QString& name : {QStringLiteral("/calls.log"), QStringLiteral("/banking.log"), QStringLiteral("/banking/1001.json")}) {
            const QString text = readAll(data + name);
            QVERIFY2(!text.contains(pin) && !text.contains(QStringLiteral("falsch")) && !text.contains(road.password()), qPrintable(name));
        }
        // The program's own captured log is a further place, besides the files of the service.
        const QString programLog = KltPlatformApi::LogCapture::lines().join('\n');
        QVERIFY(!programLog.contains(pin));
        QVERIFY(!programLog.contains(road.password()));
    }
};

QUON_TEST(TestKontenRoad)
#include "tst_kontenroad.moc"
