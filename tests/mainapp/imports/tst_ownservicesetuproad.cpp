// The set-ups on the program's own service from a fresh installation, as a
// user finds them and without reading any of the service's files.
// Banking: Extras "Zorvane einrichten"; the product has no account yet, so
// "Zelvanto einrichten" opens the product's page that the service serves on
// this computer, in the browser. There the user adds a bank account: a real
// bank's code (13050000) is refused with the service's reason, the test bank
// is found by name, its access is read off its credential page, its giro
// account is chosen and its bookings retrieved. Back in the program the
// account choice lists that account and takes it into the case: the six
// bookings arrive categorised and once, also after a further retrieval.
// The account set-up in the program (Extras "Konten verwalten") refuses the
// real bank on its bank page with the same reason and shows the test bank's
// access in its field labels.
// Document box: Extras "Dokalo einrichten" finishes with the box switched
// on; a receipt then arrives through the service's --add-receipt (as the
// phone app would send it) and "Buchungen aktualisieren" brings it into the
// case with its document.
#include <mainapp/commands/commandids.h>
#include <mainapp/window/localservices.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/categorydialog.h>
#include <platform/imports/sks0001.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungpages.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungwizard.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdialog.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungpage5.h>
#include <tests/mainapp/ownserviceroad.h>
#include <tests/mainapp/pagebrowser.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;
using namespace OwnServiceRoad;

namespace {

using Typed = QList<QPair<QString, QString>>;

// The user in the browser on the product's page: a bank account added, the
// refused bank and the test bank's access as the pages show them. Each
// page is kept in shots as HTML. Empty when all went as a user expects.
struct ProductPageVisit {
    QString refusal;     // what the page said of the real bank
    QString access;      // the credential page's labels
    QString overview;    // the last page: the product's accounts
    QString pin;         // the PIN read off the page
    int pages = 0;
    bool forgedRefused = false;
    bool reopenRefused = false;

    QString run(const QUrl& address, const QDir& shots)
    {
        PageBrowser browser;
        const auto keep = [&](const QString& name) {
            browser.saveTo(shots.filePath(QStringLiteral("produktseite-%1.html").arg(name)));
            ++pages;
        };
        if (!browser.open(address))
            return QStringLiteral("Seite: ") + browser.error();
        keep(QStringLiteral("1-start"));
        if (!browser.text().contains(QStringLiteral("noch kein Bankkonto eingerichtet")))
            return QStringLiteral("Startseite: ") + browser.text();
        // A form sent from elsewhere (without the visit's key) changes nothing.
        const QUrl here = browser.url();
        PageBrowser other;
        other.post(here.resolved(QUrl(QStringLiteral("neu"))), "key=x");
        forgedRefused = other.status() == 403;
        // The one-time address opens nothing a second time.
        PageBrowser again;
        again.open(address);
        reopenRefused = again.status() == 403;
        if (!browser.submit(QStringLiteral("/neu")))
            return QStringLiteral("Hinzufügen: ") + browser.error();
        keep(QStringLiteral("2-bank"));
        if (!browser.submit(QStringLiteral("/einrichten"), Typed{{QStringLiteral("f-BANK_CODE"), QStringLiteral("13050000")}},
                            QStringLiteral("Bankleitzahl")))
            return QStringLiteral("Bankleitzahl: ") + browser.error();
        keep(QStringLiteral("3-abgelehnt"));
        refusal = browser.text();
        // The test bank found by its name, as the page's search offers it.
        if (!browser.submit(QStringLiteral("/einrichten"), Typed{{QStringLiteral("suche"), QStringLiteral("Testbank")}},
                            QStringLiteral("Suchen")))
            return QStringLiteral("Suche: ") + browser.error();
        keep(QStringLiteral("4-suche"));
        if (!browser.submit(QStringLiteral("/einrichten"), {}, QStringLiteral("Diese Bank wählen")))
            return QStringLiteral("Bankwahl: ") + browser.error();
        keep(QStringLiteral("5-zugangsdaten"));
        for (const PageBrowser::Form& f : browser.forms())
            access += f.labels.join(QLatin1Char('|'));
        const QRegularExpressionMatch user = QRegularExpression(QStringLiteral("Anmeldename \\(Testbank: (\\w+)\\)")).match(access);
        const QRegularExpressionMatch pinShown = QRegularExpression(QStringLiteral("PIN \\(Testbank: (\\d+)\\)")).match(access);
        if (!user.hasMatch() || !pinShown.hasMatch())
            return QStringLiteral("Zugang nicht angezeigt: ") + access;
        pin = pinShown.captured(1);
        if (!browser.submit(QStringLiteral("/einrichten"),
                            Typed{{QStringLiteral("f-USERNAME"), user.captured(1)}, {QStringLiteral("f-PIN"), pin}},
                            QStringLiteral("Anmelden")))
            return QStringLiteral("Anmelden: ") + browser.error();
        keep(QStringLiteral("6-konten"));
        if (!browser.text().contains(QStringLiteral("Girokonto")))
            return QStringLiteral("Kontenauswahl: ") + browser.text();
        if (!browser.submit(QStringLiteral("/einrichten"), {}, QStringLiteral("Konten übernehmen")))
            return QStringLiteral("Übernehmen: ") + browser.error();
        keep(QStringLiteral("7-fertig"));
        overview = browser.text();
        return QString();
    }
};

} // namespace

class TestOwnServiceSetUpRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        freshInstallation();
    }

    void bankingFromAFreshInstallation()
    {
        QuonFixture fixture;
        freshClient();
        const QString target = fixture.dir.filePath(QStringLiteral("Eigener Dienst.quon"));
        const QDir shots = screenshotDir(fixture.dir.path());

        // The desktop's browser: the user works the product's page in it.
        KltServices::Desktop::Recorder desktop;
        ProductPageVisit visit;
        QString browserWhy = QStringLiteral("kein Browser geöffnet");
        desktop.setOnOpen([&](const QUrl& url) {
            browserWhy = url.host() == QLatin1String("127.0.0.1") ? visit.run(url, shots)
                                                                   : QStringLiteral("fremde Adresse ") + url.toString();
            return true;
        });

        Interaction::ScriptGuard script;
        QStringList reached;
        QString why;
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<BankingEinrichtungWizard*>();
            if (!wizard || !qobject_cast<BankingEinrichtungPage1*>(wizard->currentPage()))
                { why = QStringLiteral("Anmeldeseite"); return int(QDialog::Rejected); }
            shoot(host, shots, QStringLiteral("ownservice-banking-anmelden"));
            wizard->nextButton()->click();
            settle();
            if (!qobject_cast<BankingEinrichtungPage2*>(wizard->currentPage()))
                { why = QStringLiteral("Produktseite: ") + pageText(wizard->currentPage()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Produkt");
            shoot(host, shots, QStringLiteral("ownservice-banking-produkt"));
            // "Zelvanto einrichten": the browser opens the product's page, the
            // message waits until the user is done there.
            wizard->nextButton()->click();
            settle();
            auto* page3 = qobject_cast<BankingEinrichtungPage3*>(wizard->currentPage());
            if (!page3 || !page3->productModel() || page3->productModel()->rowCount() != 1)
                { why = QStringLiteral("Kontoauswahl: ") + pageText(wizard->currentPage()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Kontoauswahl");
            shoot(host, shots, QStringLiteral("ownservice-banking-kontoauswahl"));
            wizard->finishButton()->click();
            return host->result();
        });
        script.expect(Kind::Message).title(QStringLiteral("einrichten")).text(QStringLiteral("Internet-Browser")).answerIndex(0);
        script.expect(Kind::Message).title(QStringLiteral("erfolgreich eingerichtet")).answerIndex(0);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen aktualisieren")).answerIndex(0);
        expectSaveAs(script, target);

        ProgramRun run;
        QList<KLT::BoxItem> afterSetUp, afterRetrieval;
        QString shelterName;
        run.thenOpenSample(1)
            .then([&] {
                // A case of the user's own: the sample's prepared-banking mark is taken away.
                kxOptionsGlobal::updateOptionData(DatenTyp(false), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
                runCommand(cmd::ZorvaneEinrichten);
            })
            .then([&] {
                afterSetUp = testBankItems(Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())));
                const QVector<KLT::BookingTaxCategory> tree = KLT::ZorvanePlugin::instance()
                                                                  ? KLT::ZorvanePlugin::instance()->getCategories(true)
                                                                  : QVector<KLT::BookingTaxCategory>();
                for (const KLT::BoxItem& b : afterSetUp)
                    if (b.getPerson() == QLatin1String("Tierheim e.V."))
                        shelterName = KLT::CategoryWidget::getCategoryById(b.getCategory(), tree, true).name;
                mainWindow()->grab().save(shots.filePath(QStringLiteral("ownservice-banking-fertig.png")));
            })
            .thenCommand(cmd::BuchungenAktualisieren)
            .then([&] { afterRetrieval = testBankItems(Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex()))); })
            .thenCommand(3064)
            .then([&] { mainWindow()->close(); });
        run.run();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(browserWhy.isEmpty(), qPrintable(browserWhy));
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(reached, (QStringList{"Produkt", "Kontoauswahl"}));
        QCOMPARE(desktop.openedUrls().size(), 1);
        QCOMPARE(desktop.openedUrls().first().path(), QStringLiteral("/zelvanto/start"));

        // On the product's page: the real bank refused with the service's
        // reason, the test bank's access where it is asked, the account set
        // up with its six bookings: 2,500.00 - 40.00 - 58.32 - 26.50 - 410.00 - 12.50 = 1,952.68.
        QVERIFY2(visit.refusal.contains(QStringLiteral("nicht erreichbar"))
                     && visit.refusal.contains(QStringLiteral("Zum Ausprobieren steht die Testbank (Bankleitzahl 99912345) bereit")),
                 qPrintable(visit.refusal));
        QVERIFY2(!visit.refusal.contains(QStringLiteral("testbank.json")), qPrintable(visit.refusal));
        QVERIFY2(visit.overview.contains(QStringLiteral("Testbank des Dienstes"))
                     && visit.overview.contains(QStringLiteral("6 (Summe 1.952,68 €)")),
                 qPrintable(visit.overview));
        QVERIFY(visit.forgedRefused);
        QVERIFY(visit.reopenRefused);

        // In the case: the test bank's six bookings, each once, every one filed
        // by the categorisation engine; the donation to the animal shelter as a donation.
        const auto summary = [](const QList<KLT::BoxItem>& list) {
            QStringList out;
            qint64 total = 0;
            for (const KLT::BoxItem& b : list) {
                out << b.getID();
                total += b.getAmount().cents();
            }
            out.sort();
            return qMakePair(out, total);
        };
        QCOMPARE(afterSetUp.size(), 6);
        QCOMPARE(summary(afterSetUp).second, qint64(195268));
        QCOMPARE(summary(afterRetrieval), summary(afterSetUp));
        QString shelter;
        for (const KLT::BoxItem& b : afterSetUp) {
            QVERIFY2(b.hasValidCategory() && b.getCategory() != KLT::BoxItem::TaxCategory_Unkategorisiert,
                     qPrintable(b.getPerson() + QStringLiteral(": ") + b.getCategory()));
            QCOMPARE(b.getDate().year(), 2018);
            if (b.getPerson() == QLatin1String("Tierheim e.V."))
                shelter = b.getCategory();
        }
        QVERIFY2(shelterName.contains(QLatin1String("Spende")), qPrintable(shelter + QLatin1Char(' ') + shelterName));

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        QCOMPARE(summary(testBankItems(Sks0001_(loaded.steuer.get()))), summary(afterSetUp));
        // The PIN and the one-time address are in no log.
        QVERIFY(!visit.pin.isEmpty());
        const QString programLog = KltPlatformApi::LogCapture::lines().join('\n');
        QVERIFY(!programLog.contains(QStringLiteral("PIN (Testbank: ") + visit.pin));
        QVERIFY(!programLog.contains(desktop.openedUrls().first().query()));
        QFile calls(QDir(QuonLocalServices::dienstDataDir()).filePath(QStringLiteral("calls.log")));
        QVERIFY(calls.open(QIODevice::ReadOnly));
        const QByteArray callLog = calls.readAll();
        QVERIFY(callLog.contains("/zelvanto/einrichten"));
        QVERIFY(!callLog.contains(desktop.openedUrls().first().query().toUtf8()));
        QVERIFY(!callLog.contains(visit.pin.toUtf8()));
    }

    // The account set-up in the program, from its own menu entry: the real
    // bank refused on the bank page with the service's reason and its code
    // kept, the test bank's access in the field labels, the button below them.
    void accountSetUpInTheProgram()
    {
        QuonFixture fixture;
        freshClient();
        const QString target = fixture.dir.filePath(QStringLiteral("Konten im Programm.quon"));
        const QDir shots = screenshotDir(fixture.dir.path());

        Interaction::ScriptGuard script;
        QStringList reached;
        QString why, refusal, pinSeen, refusedCode;
        bool buttonBelowFields = false;
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* inner = host->findChild<KontoEinrichtungDialog*>();
            if (!inner || !qobject_cast<KontoEinrichtungPage1*>(inner->currentPage()))
                { why = QStringLiteral("Konten: Schritt 1"); return int(QDialog::Rejected); }
            shoot(host, shots, QStringLiteral("ownservice-konto-anmelden"));
            inner->nextButton()->click();
            settle();
            auto* page2 = qobject_cast<KontoEinrichtungPage2*>(inner->currentPage());
            if (!page2)
                { why = QStringLiteral("Konten: Bankseite"); return int(QDialog::Rejected); }
            // A real bank: the service's reason on the page, the page stays.
            typeInto(page2->getControl(QStringLiteral("bankleitzahl")), QStringLiteral("13050000"));
            if (page2->completer())
                page2->completer()->popup()->hide();
            inner->nextButton()->click();
            settle();
            if (inner->currentPage() != page2)
                { why = QStringLiteral("Konten: abgelehnte Bank verlässt die Seite"); return int(QDialog::Rejected); }
            refusal = pageText(page2);
            reached << QStringLiteral("Abgelehnt");
            shoot(host, shots, QStringLiteral("ownservice-konto-bank-abgelehnt"));
            if (auto* code = qobject_cast<QLineEdit*>(page2->getControl(QStringLiteral("bankleitzahl"))))
                refusedCode = code->text();
            if (!chooseBank(page2, QStringLiteral("99912345")))
                { why = QStringLiteral("Konten: Testbank"); return int(QDialog::Rejected); }
            inner->nextButton()->click();
            settle();
            auto* page3 = qobject_cast<KontoEinrichtungPage3*>(inner->currentPage());
            if (!page3)
                { why = QStringLiteral("Konten: Zugangsdaten: ") + pageText(inner->currentPage()); return int(QDialog::Rejected); }
            // The access as the page shows it; no file of the service is read.
            const QString shown = pageText(page3);
            const QRegularExpressionMatch user = QRegularExpression(QStringLiteral("Anmeldename \\(Testbank: (\\w+)\\)")).match(shown);
            const QRegularExpressionMatch pin = QRegularExpression(QStringLiteral("PIN \\(Testbank: (\\d+)\\)")).match(shown);
            if (!user.hasMatch() || !pin.hasMatch())
                { why = QStringLiteral("Konten: Zugang nicht angezeigt: ") + shown; return int(QDialog::Rejected); }
            pinSeen = pin.captured(1);
            // Where the access data are kept, as it is: the program's service
            // on this computer, which this road runs, not a company's servers.
            if (!shown.contains(QStringLiteral("im Onlinedienst des Programms auf diesem Computer gespeichert"))
                || shown.contains(QStringLiteral("Servern")))
                { why = QStringLiteral("Konten: Speicherort der Zugangsdaten: ") + shown; return int(QDialog::Rejected); }
            reached << QStringLiteral("Zugangsdaten");
            QWidget* pinField = page3->getControl(QStringLiteral("Param01"));
            auto* login = qobject_cast<QAbstractButton*>(page3->getControl(QStringLiteral("button_0")));
            if (!login || !pinField)
                { why = QStringLiteral("Konten: Anmelden fehlt"); return int(QDialog::Rejected); }
            typeInto(page3->getControl(QStringLiteral("Param00")), user.captured(1));
            typeInto(pinField, pinSeen);
            shoot(host, shots, QStringLiteral("ownservice-konto-zugangsdaten"));
            buttonBelowFields = login->mapTo(page3, QPoint(0, 0)).y() > pinField->mapTo(page3, QPoint(0, 0)).y();
            login->click();
            settle();
            auto* page4 = qobject_cast<KontoEinrichtungPage4*>(inner->currentPage());
            if (!page4 || !page4->table() || page4->table()->rowCount() != 1)
                { why = QStringLiteral("Konten: Kontoauswahl: ") + pageText(inner->currentPage()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Kontoauswahl");
            page4->table()->item(0, 2)->setCheckState(Qt::Checked);
            shoot(host, shots, QStringLiteral("ownservice-konto-kontoauswahl"));
            inner->nextButton()->click();
            settle();
            auto* page5 = qobject_cast<KontoEinrichtungPage5*>(inner->currentPage());
            if (!page5)
                { why = QStringLiteral("Konten: Konten der Erklärung: ") + pageText(inner->currentPage()); return int(QDialog::Rejected); }
            shoot(host, shots, QStringLiteral("ownservice-konto-konten"));
            inner->finishButton()->click();
            return host->result();
        });
        expectSaveAs(script, target);

        ProgramRun run;
        run.thenOpenSample(1)
            .then([&] {
                kxOptionsGlobal::updateOptionData(DatenTyp(false), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
                QAction* menu = mainWindow()->findChild<QAction*>(QStringLiteral("menu_startBankingEinrichtung2"));
                auto* ribbon = mainWindow()->findChild<QToolButton*>(QStringLiteral("ribbon_startBankingEinrichtung2"));
                run.check(menu || ribbon, QStringLiteral("Eintrag Konten verwalten"));
                if (menu)
                    menu->trigger();
                else if (ribbon)
                    ribbon->click();
            })
            .thenCommand(3064)
            .then([&] { mainWindow()->close(); });
        run.run();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(reached, (QStringList{"Abgelehnt", "Zugangsdaten", "Kontoauswahl"}));
        QVERIFY2(refusal.contains(QStringLiteral("Zum Ausprobieren steht die Testbank (Bankleitzahl 99912345) bereit")),
                 qPrintable(refusal));
        QVERIFY2(!refusal.contains(QStringLiteral("testbank.json")), qPrintable(refusal));
        QCOMPARE(refusedCode, QStringLiteral("13050000"));
        QVERIFY2(refusal.contains(QStringLiteral("nicht erreichbar")), qPrintable(refusal));
        QVERIFY(buttonBelowFields);
        QVERIFY(!pinSeen.isEmpty());
        QVERIFY(!KltPlatformApi::LogCapture::lines().join('\n').contains(QStringLiteral("PIN (Testbank: ") + pinSeen));
    }

    void boxActivatedAndAReceiptArriving()
    {
        QuonFixture fixture;
        freshClient();
        const QString target = fixture.dir.filePath(QStringLiteral("Belegbox.quon"));
        const QDir shots = screenshotDir(fixture.dir.path());
        const QString receipt = fixture.dir.filePath(QStringLiteral("Quittung Apotheke.pdf"));
        {
            QFile f(receipt);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 Zuzahlung 10,00 EUR");
        }

        Interaction::ScriptGuard script;
        QString why;
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<BoxEinrichtungWizard*>();
            if (!wizard || !qobject_cast<BoxEinrichtungPage1*>(wizard->currentPage()))
                { why = QStringLiteral("Anmeldeseite"); return int(QDialog::Rejected); }
            shoot(host, shots, QStringLiteral("ownservice-box-anmelden"));
            wizard->nextButton()->click();
            settle();
            auto* page2 = qobject_cast<BoxEinrichtungPage2*>(wizard->currentPage());
            if (!page2)
                { why = QStringLiteral("Auswahlseite: ") + pageText(wizard->currentPage()); return int(QDialog::Rejected); }
            auto* record = dynamic_cast<BoxEinrichtungWizard_*>(page2->GetEditDaten());
            auto* toggle = qobject_cast<QAbstractButton*>(page2->getControl(QStringLiteral("boxAktivieren")));
            if (toggle && !toggle->isChecked())
                toggle->click();
            settle();
            if (!record || !record->boxAktivieren())
                { why = QStringLiteral("Schalter der Belegbox"); return int(QDialog::Rejected); }
            shoot(host, shots, QStringLiteral("ownservice-box-aktivieren"));
            wizard->finishButton()->click();
            return host->result();
        });
        script.expect(Kind::Message).title(QStringLiteral("erfolgreich eingerichtet")).answerIndex(0);
        script.expect(Kind::Message).title(QStringLiteral("aktualisieren")).answerIndex(0);
        expectSaveAs(script, target);

        ProgramRun run;
        int received = -1;
        QString said;
        QList<KLT::BoxItem> receipts;
        run.thenOpenSample(1)
            .then([&] {
                kxOptionsGlobal::updateOptionData(DatenTyp(false), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
                runCommand(cmd::BoxEinrichtung);
            })
            .then([&] {
                // The phone app's road: the receipt into the box of the installation's own account.
                Steuer* tax = GetSteuerPtr(ProjektIndex::activeIndex());
                const int year = tax ? tax->getSteuerjahr() : QDate::currentDate().year() - 1;
                QProcess p;
                p.setProcessChannelMode(QProcess::MergedChannels);
                p.start(QuonTest::builtFile("tools/dienst/dienst"),
                        {QStringLiteral("--data"), QuonLocalServices::dienstDataDir(), QStringLiteral("--add-receipt"),
                         receipt, QStringLiteral("--receipt-date"), QDate(year, 3, 14).toString(Qt::ISODate)});
                if (p.waitForFinished(60000))
                    received = p.exitCode();
                said = QString::fromUtf8(p.readAll());
            })
            .thenCommand(cmd::BuchungenAktualisieren)
            .then([&] {
                receipts = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).boxItems(KLT::BoxItem::TypeReceipt);
                mainWindow()->grab().save(shots.filePath(QStringLiteral("ownservice-box-beleg.png")));
            })
            .thenCommand(3064)
            .then([&] { mainWindow()->close(); });
        run.run();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(received == 0, qPrintable(said));
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(receipts.first().getDocuments().size(), 1);
        QCOMPARE(receipts.first().getDocuments().first().getFileTitle(), QStringLiteral("Quittung Apotheke.pdf"));

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        QCOMPARE(Sks0001_(loaded.steuer.get()).boxItems(KLT::BoxItem::TypeReceipt).size(), 1);
    }
};

QUON_TEST(TestOwnServiceSetUpRoad)
#include "tst_ownservicesetuproad.moc"
