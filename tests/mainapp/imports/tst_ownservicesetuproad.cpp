// The set-ups on the program's own service from a fresh installation, as a
// user finds them and without reading any of the service's files.
// Banking: Extras "Zorvane einrichten"; the product has no account yet, so
// "Zelvanto einrichten" opens the account set-up through the service; a real
// bank's code (13050000) is refused with the service's reason on the page,
// the test bank's access is read off its credential page, its giro account
// is chosen and taken into the case. The six bookings arrive categorised and
// once, also after a further retrieval.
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
#include <platform/services/interactiontest.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungpages.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungwizard.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdialog.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungpage5.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextDocumentFragment>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void typeInto(QWidget* field, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
    settle();
}

// The client as a fresh installation finds it: no address, not logged in.
void freshClient()
{
    kxOptionsGlobal::updateOptionDataNotPersistent(QString(), QStringLiteral("BaseUrl"), QStringLiteral("Cloud"));
    kxCloudAccessManager::getInstance()->reloadOptions();
}

QString pageText(QWidget* page)
{
    QStringList out;
    if (!page)
        return QString();
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisibleTo(page) && !l->text().isEmpty())
            out << QTextDocumentFragment::fromHtml(l->text()).toPlainText();
    return out.join(QLatin1Char('|'));
}

// Both sizes a user's screen may have.
void shoot(QWidget* host, const QDir& shots, const QString& name)
{
    for (const QSize& size : {QSize(1280, 800), QSize(1024, 768)}) {
        host->window()->resize(size);
        settle();
        host->window()->grab().save(shots.filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
    }
}

// The sort code typed and the service's completion taken.
bool chooseBank(KontoEinrichtungPage2* page, const QString& code)
{
    typeInto(page->getControl(QStringLiteral("bankleitzahl")), code);
    auto* completions = page->completer() ? qobject_cast<QStandardItemModel*>(page->completer()->model()) : nullptr;
    QTest::qWaitFor([&] { return completions && page->completer()->popup()->isVisible(); }, 30000);
    if (!completions || completions->rowCount() < 1)
        return false;
    emit page->completer()->activated(completions->index(0, 0));
    settle();
    return true;
}

QList<KLT::BoxItem> testBankBookings(const Sks0001_& table)
{
    QList<KLT::BoxItem> out;
    for (const KLT::BoxItem& b : table.boxItems(KLT::BoxItem::TypeBooking))
        if (b.getAccountID().contains(QLatin1String("99912345")))
            out << b;
    return out;
}

} // namespace

class TestOwnServiceSetUpRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        QStandardPaths::setTestModeEnabled(true);
        QDir(QuonLocalServices::dienstDataDir()).removeRecursively();
    }

    void bankingFromAFreshInstallation()
    {
        QuonFixture fixture;
        freshClient();
        const QString target = fixture.dir.filePath(QStringLiteral("Eigener Dienst.quon"));
        const QDir shots = screenshotDir(fixture.dir.path());

        Interaction::ScriptGuard script;
        QStringList reached;
        QString why, refusal, pinSeen, refusedCode;
        bool buttonBelowFields = false;
        KontoEinrichtungDialog* inner = nullptr;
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
            // "Zelvanto einrichten": the account set-up runs inside this click.
            wizard->nextButton()->click();
            settle();
            auto* page3 = qobject_cast<BankingEinrichtungPage3*>(wizard->currentPage());
            if (!page3 || !page3->productModel() || page3->productModel()->rowCount() != 1)
                { if (why.isEmpty()) why = QStringLiteral("Kontoauswahl: ") + pageText(wizard->currentPage()); return int(QDialog::Rejected); }
            reached << QStringLiteral("Kontoauswahl");
            shoot(host, shots, QStringLiteral("ownservice-banking-kontoauswahl"));
            wizard->finishButton()->click();
            return host->result();
        });
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            inner = host->findChild<KontoEinrichtungDialog*>();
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
            refusedCode = qobject_cast<QLineEdit*>(page2->getControl(QStringLiteral("bankleitzahl")))
                              ? qobject_cast<QLineEdit*>(page2->getControl(QStringLiteral("bankleitzahl")))->text()
                              : QString();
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
                afterSetUp = testBankBookings(Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())));
                const QVector<KLT::BookingTaxCategory> tree = KLT::ZorvanePlugin::instance()
                                                                  ? KLT::ZorvanePlugin::instance()->getCategories(true)
                                                                  : QVector<KLT::BookingTaxCategory>();
                for (const KLT::BoxItem& b : afterSetUp)
                    if (b.getPerson() == QLatin1String("Tierheim e.V."))
                        shelterName = KLT::CategoryWidget::getCategoryById(b.getCategory(), tree, true).name;
                mainWindow()->grab().save(shots.filePath(QStringLiteral("ownservice-banking-fertig.png")));
            })
            .thenCommand(cmd::BuchungenAktualisieren)
            .then([&] { afterRetrieval = testBankBookings(Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex()))); })
            .thenCommand(3064)
            .then([&] { mainWindow()->close(); });
        run.run();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(reached, (QStringList{"Produkt", "Abgelehnt", "Zugangsdaten", "Kontoauswahl"}));
        QVERIFY2(refusal.contains(QStringLiteral("Zum Ausprobieren steht die Testbank (Bankleitzahl 99912345) bereit")),
                 qPrintable(refusal));
        QVERIFY2(!refusal.contains(QStringLiteral("testbank.json")), qPrintable(refusal));
        QCOMPARE(refusedCode, QStringLiteral("13050000"));
        QVERIFY2(refusal.contains(QStringLiteral("nicht erreichbar")), qPrintable(refusal));
        QVERIFY(buttonBelowFields);

        // The test bank's six bookings, each once, every one filed by the
        // categorisation engine; the donation to the animal shelter as a donation.
        // 2,500.00 - 40.00 - 58.32 - 26.50 - 410.00 - 12.50 = 1,952.68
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
            if (b.getPerson() == QLatin1String("Tierheim e.V."))
                shelter = b.getCategory();
        }
        QVERIFY2(shelterName.contains(QLatin1String("Spende")), qPrintable(shelter + QLatin1Char(' ') + shelterName));

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        QCOMPARE(summary(testBankBookings(Sks0001_(loaded.steuer.get()))), summary(afterSetUp));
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
                p.start(QStringLiteral(DIENST_EXE),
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
