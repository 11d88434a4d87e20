// The ELSTER test submission from the program's own start-up: quon in its
// test mode ("Calculation" with the sub-test "ElsterCheckVersand", saved
// back with "cmp_reload" and -CONVERTALL) on a copy of the shipped married
// case, as a process of its own, against the local tax office on a
// temporary spool and the stand-in service on a free port. The test
// certificate, its CA and the service's account are made here at run time;
// certificate path and PIN come from the test configuration the fixture
// writes into the run's temporary folder (named by QUON_ELSTER_TESTKONFIG).
// Afterwards the user opens the saved case and looks at the transmission
// report.
#include <platform/casefile/casefile.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/dokumentvorschau.h>
#include <tests/mainapp/elstertest/elsterrun.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>

class TestElsterVersandRoad : public QObject
{
    Q_OBJECT
private slots:
    void testSubmissionFromTestMode()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        ElsterRun elster;
        QVERIFY(elster.base.isValid());
        const QString &pki = elster.pki, &spool = elster.spool, &amtData = elster.amtData, &config = elster.config,
                      &faelle = elster.faelle, &optionsFile = elster.optionsFile;

        // Test certificate and CA, the tax office on its spool, the
        // stand-in service with an account made for this run.
        QVERIFY(ElsterTestPki::make(pki));
        QVERIFY(elster.startOffice());
        QVERIFY(elster.startService());
        elster.writeTestConfiguration();
        // The user's options: the transport's spool, the service, the
        // user's own certificate and manufacturer id.
        QDir().mkpath(QFileInfo(optionsFile).path());
        {
            QSettings options(optionsFile, QSettings::IniFormat);
            elster.writeUserOptions(options);
            options.setValue("Cloud/BaseUrl", elster.dienst.baseUrl());
        }
        const QString fall = QDir(faelle).filePath("Erika Musterfrau 2018.quon");
        QVERIFY(copySampleCase(fall));
        QFile::setPermissions(fall, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto runQuon = [&](const QStringList& args) { return elster.runQuon(args, fall, 180000); };
        // A calculation run without ELSTER leaves what any start of the
        // program keeps in the user's options; that file is the user's.
        QString failed = runQuon({"-TEST=IO:Calculation", "-IOTEST"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QByteArray optionsBefore = ElsterRun::readAll(optionsFile);
        QVERIFY(optionsBefore.contains("ElsterSpool"));

        failed = runQuon({"-TEST=IO:Calculation", "-IOTEST", "-SUBTEST=ElsterCheckVersand,cmp_reload", "-CONVERTALL"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString& logText = elster.logText;
        QVERIFY2(logText.contains("Elster-Druckpaket-ElsterHauptvordruck-Größe"), qPrintable(logText));
        QVERIFY2(logText.contains("Formulare-Druckpaket-FormulareUndAnlagen-Größe"), qPrintable(logText));
        QVERIFY(!logText.contains("noch nicht verfügbar"));

        // What the tax office verified: each ticket it gave is in a filing
        // record of the saved case; the authenticated ones signed by the
        // test certificate's holder.
        QSet<QString> tickets;
        bool signiert = false, unsigniert = false;
        for (const QByteArray& line : ElsterRun::readAll(amtData + "/protokoll.jsonl").split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject seen = QJsonDocument::fromJson(line).object();
            tickets << seen.value("ticket").toString();
            if (seen.value("signiert").toBool()) {
                signiert = true;
                QCOMPARE(seen.value("unterzeichner").toString(), QStringLiteral("Erika Musterfrau"));
            } else {
                unsigniert = true;
            }
        }
        // The office takes only signed returns: the built-in check signs every one.
        QVERIFY(signiert && !unsigniert);

        CaseFile::LoadResult saved = CaseFile::readCase(fall);
        QCOMPARE(int(saved.error), 0);
        const FilePropertiesDict properties = CaseFile::readHeader(fall).fileProperties;
        kx_setSteuerPtr(ProjektIndex(0), std::move(saved.steuer));
        const AbgabeContainer records(properties);
        const DocumentContainer docs(ProjektIndex(0));
        QSet<QString> recorded;
        QSet<int> kinds;
        bool mitAdresse = false;
        for (const kltAbgabeDaten& r : records.getAbgabeList()) {
            kinds << r.getVorgang();
            if (r.getVorgang() == kltAbgabeDaten::VorgangFormular) {
                for (int typ : {kltAbgabeDaten::DokFormulareUndAnlagen, kltAbgabeDaten::DokBegleitschreiben})
                    QVERIFY(!docs.get(r.getDocumentContainerUUID(typ)).isEmpty());
                continue;
            }
            recorded << r.getTicket();
            // Transmissions with a retrieval request carry the test's address, the others none.
            QVERIFY2(r.getElsterBescheidEmail().isEmpty() || r.getElsterBescheidEmail() == "elster-test@example.invalid",
                     qPrintable(r.getElsterBescheidEmail()));
            mitAdresse = mitAdresse || !r.getElsterBescheidEmail().isEmpty();
            for (int typ : {kltAbgabeDaten::DokElsterHauptvordruck, kltAbgabeDaten::DokElsterSendebericht,
                            kltAbgabeDaten::DokBescheidSchluesselOeffentlich, kltAbgabeDaten::DokBescheidSchluesselPrivat})
                QVERIFY2(!docs.get(r.getDocumentContainerUUID(typ)).isEmpty(), qPrintable(QString::number(typ)));
        }
        QCOMPARE(recorded, tickets);
        QVERIFY(mitAdresse);
        QVERIFY(!kinds.contains(kltAbgabeDaten::VorgangElster));
        QVERIFY(kinds.contains(kltAbgabeDaten::VorgangElsterAuthentifiziert));
        QVERIFY(kinds.contains(kltAbgabeDaten::VorgangFormular));
        kx_deleteAllSteuerPtr();

        // The user's option file is byte for byte as before; the PIN is
        // nowhere but in the test configuration.
        QVERIFY2(ElsterRun::readAll(optionsFile) == optionsBefore,
                 qPrintable(QString::fromUtf8(optionsBefore + "\n----\n" + ElsterRun::readAll(optionsFile))));
        QVERIFY(!logText.contains("123456"));
        QVERIFY(!ElsterRun::readAll(fall).contains("123456"));
        QVERIFY(!ElsterRun::readAll(config + "/quon/quon/quon.ini").contains("123456"));

        // The user opens the saved case and looks at the transmission report.
        QuonFixture fixture;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), "ElsterSpool", "Printer");
        const QString shot = elster.base.filePath("sendebericht.png");
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        ProgramRun run;
        QString title;
        run.then([&] {
               run.check(mainWindow()->openCaseFile(fall, 0, false) != 0, QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                FilingSteps::chooseTransmissionReport(run);
            })
            .then([&] {
                kxDokumentVorschau* report = FilingSteps::transmissionReport(run);
                if (!report)
                    return;
                title = report->windowTitle();
                report->grab().save(shot);
                if (!keep.isEmpty())
                    report->grab().save(QDir(keep).filePath("elstertest-sendebericht.png"));
                report->close();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(title, QStringLiteral("ELSTER Sendebericht"));
        QVERIFY(QFileInfo(shot).size() > 0);
    }
};

QUON_TEST(TestElsterVersandRoad)
#include "tst_elsterversandroad.moc"
