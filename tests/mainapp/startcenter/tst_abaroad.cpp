// The submission through the sending service from the program's own
// start-up against the running stand-in service: the sample case opened
// from the sample-case page, the service's submission reached by name
// (startABA, as the forms' links call it), the wizard worked as a user
// would (check, consent, send). Checked in the service's data folder: the
// return with its PDF; in the case: the filing record and the account.
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/elstergui/abawizard.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

class TestABARoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void sampleCaseSentThroughService()
    {
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        ServiceRoad road(fixture.dir.path(), QStringLiteral("jana-pw"));
        QVERIFY(road.prepare());
        const QString data = road.dataPath();
        // The return stays pending long enough for the pending check below.
        QVERIFY(road.start({QStringLiteral("--pending-ms"), QStringLiteral("600000")}));
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        const QDir shots = screenshotDir(fixture.dir.path());

        Interaction::ScriptGuard script;
        QString accountText, identText;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ABAWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->resize(760, 520);
            if (!wizard->showNextStep())
                return int(QDialog::Rejected);
            KLT::ABAVersandSchritt* step = wizard->versandSchritt();
            accountText = step->kontoText()->text();
            identText = step->identText()->text();
            step->einverstanden()->setChecked(true);
            frame->grab().save(shots.filePath(QStringLiteral("abawizard.png")));
            wizard->finish();
            return frame->result();
        });
        script.expect(Kind::Message).title(QStringLiteral("Sendedienst")).text(QStringLiteral("übergeben")).answerIndex(0);
        // checkABAPending for the taxpayer and the spouse: the joint return
        // is still pending for both.
        for (int i = 0; i < 2; ++i)
            script.expect(Kind::Message).title(QStringLiteral("Übermittlung läuft"))
                .text(QStringLiteral("Ihre Steuererklärung wird noch übermittelt.")).answerIndex(0);

        ProgramRun run;
        QString sendingId;
        run.thenOpenSample(1)
            .then([&] {
                run.check(cloud->login(QStringLiteral("jana"), QStringLiteral("jana-pw")).isOk(), QStringLiteral("angemeldet"));
                QString person;
                run.check(QMetaObject::invokeMethod(mainWindow(), "startABA", Q_ARG(QString&, person)),
                          QStringLiteral("startABA aufrufbar"));
            })
            .then([&] {
                const kltAbgabeDaten record =
                    AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangSendedienst, BESITZER_BEIDE);
                run.check(record.isFilled() && !record.getTicket().isEmpty(), QStringLiteral("Versand im Fall vermerkt"));
                sendingId = record.getTicket();
                run.check(kxOptionsGlobal::getOptionData(kltABATaxCore::caseAccountKey(), QStringLiteral("FileProperties"))
                                  .toQString()
                              == QLatin1String("1001"),
                          QStringLiteral("Konto im Fall vermerkt"));
                // The person's sending-service data: the account and the sending.
                const KLT::ABADaten aba = Prt_().getABAVersandData(BESITZER_BEIDE);
                run.check(aba.kontoId == QLatin1String("1001")
                              && aba.entries.value(0).id == sendingId && aba.isAbgegeben(),
                          QStringLiteral("Sendedienstdaten der Person vermerkt"));
            })
            .then([&] {
                // The sent return is asked for by name as the forms' links do.
                QString taxpayer = QStringLiteral("kx.person1"); // only ends in .person1
                run.check(QMetaObject::invokeMethod(mainWindow(), "checkABAPending", Q_ARG(QString&, taxpayer)),
                          QStringLiteral("checkABAPending aufrufbar"));
                QString spouse = QStringLiteral(".PERSON1");
                QMetaObject::invokeMethod(mainWindow(), "checkABAPending", Q_ARG(QString&, spouse));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(accountText, QStringLiteral("Angemeldet als jana."));
        QCOMPARE(identText, QStringLiteral("Ihre Identität ist bestätigt."));

        // The service keeps the return with its PDF.
        QFile f(QDir(data).filePath(QStringLiteral("sending/1001.json")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray returns = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("returns")).toArray();
        QCOMPARE(returns.size(), 1);
        const QJsonObject sent = returns.first().toObject();
        QCOMPARE(sent.value(QStringLiteral("person")).toInt(), 3);
        QCOMPARE(sent.value(QStringLiteral("id")).toString(), sendingId);
        QFile pdf(QDir(data).filePath(QStringLiteral("sending/1001/%1-0.pdf").arg(sent.value(QStringLiteral("id")).toString())));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
    }
};

QUON_TEST(TestABARoad)
#include "tst_abaroad.moc"
