// A user sends the return by ELSTER, from the program's own start-up: a copy
// of the sample case opened, "Elektronisch übermitteln" for the taxpayer,
// the submission wizard worked with the test certificate and its PIN, the
// local tax office running; then the filing record, the receipt in the
// transmission report, and the assessment retrieved once.
#include <mainapp/commandids.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterwizard.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

class TestElsterEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void sampleCaseSentAndAssessed()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString pki = fixture.dir.filePath(QStringLiteral("pki"));
        const QString spool = fixture.dir.filePath(QStringLiteral("spool"));
        const QString amtData = fixture.dir.filePath(QStringLiteral("finanzamt"));
        QVERIFY(QDir().mkpath(pki));
        QVERIFY(ElsterTestPki::make(pki));
        ElsterTestPki::FinanzamtProcess amt;
        QVERIFY(amt.start(spool, QDir(pki).filePath(QStringLiteral("ca.pem")), amtData));
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(QFile::copy(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"), copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString shot = fixture.dir.filePath(QStringLiteral("elster-wizard.png"));
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");

        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            wizard->forwardButton()->click(); // the check found nothing
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            wizard->zertifikatSchritt()->pfad()->setText(QDir(pki).filePath(QStringLiteral("user.pfx")));
            QCoreApplication::processEvents();
            frame->grab().save(shot);
            if (!keep.isEmpty())
                frame->grab().save(QDir(keep).filePath(QStringLiteral("elster-wizard.png")));
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));

        ProgramRun run;
        kltAbgabeDaten record;
        QByteArray report;
        bool first = false, second = true;
        int assessments = 0;
        run.then([&] {
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                kxCommandEvt send(w, 3066); // Datei > Elektronisch übermitteln
                send.setLParam(1);           // for the taxpayer
                w->command(&send);
            })
            .then([&] {
                record = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL);
                report = DocumentContainer().get(record.getDocumentContainerUUID(kltAbgabeDaten::DokElsterSendebericht));
                kltElsterTaxGui gui(mainWindow());
                kltElsterSteuerbescheidData abruf(BESITZER_STPFL, AbgabeContainer().getSortedAbgabeList({1, 8}, BESITZER_STPFL));
                first = gui.download(abruf);
                assessments = ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count();
                second = gui.download(abruf);
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // What the tax office verified.
        QFile proto(amtData + QStringLiteral("/protokoll.jsonl"));
        QVERIFY(proto.open(QIODevice::ReadOnly));
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        QVERIFY(seen.value(QStringLiteral("signiert")).toBool());
        QCOMPARE(seen.value(QStringLiteral("unterzeichner")).toString(), QStringLiteral("Erika Musterfrau"));
        // The record of the submission with its documents.
        QCOMPARE(record.getVorgang(), 1);
        QCOMPARE(record.getTicket(), seen.value(QStringLiteral("ticket")).toString());
        QVERIFY(record.hasFile(kltAbgabeDaten::DokElsterHauptvordruck));
        QVERIFY(!report.isEmpty());
        QVERIFY(ElsterTestPki::pdfText(report, fixture.dir.path()).contains(record.getTicket()));
        // The assessment came with the first retrieval only.
        QVERIFY(first);
        QCOMPARE(assessments, 1);
        QVERIFY(!second);
        QVERIFY(QFileInfo(shot).size() > 0);
    }
};

QUON_TEST(TestElsterEndToEnd)
#include "tst_elsterendtoend.moc"
