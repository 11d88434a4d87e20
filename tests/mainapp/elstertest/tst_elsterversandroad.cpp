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
#include <platform/core/casefile.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/dokumentvorschau.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestElsterVersandRoad : public QObject
{
    Q_OBJECT
private slots:
    void testSubmissionFromTestMode()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QTemporaryDir base;
        QVERIFY(base.isValid());
        auto dir = [&base](const char* name) {
            const QString p = base.filePath(QLatin1String(name));
            QDir().mkpath(p);
            return p;
        };
        const QString pki = dir("pki"), spool = dir("spool"), amtData = dir("finanzamt"), home = dir("home"),
                      config = dir("config"), data = dir("data"), tmp = dir("tmp"), faelle = dir("faelle"),
                      dienstData = dir("dienst"), dienstPki = dir("dienstpki");

        // Test certificate and CA, the tax office on its spool.
        QVERIFY(ElsterTestPki::make(pki));
        ElsterTestPki::FinanzamtProcess amt;
        QVERIFY(amt.start(spool, QDir(pki).filePath("ca.pem"), amtData));
        // The stand-in service with an account made for this run.
        DienstCertificates certs;
        QVERIFY(certs.make(dienstPki));
        const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
        DienstProcess::writeAccounts(dienstData, {{"k1", "elster-test@example.invalid", password, 2}});
        DienstProcess dienst;
        QVERIFY(dienst.start(dienstData, certs.path("server.pem"), certs.path("server.key")));

        // The test configuration of the run.
        {
            QSettings conf(QDir(tmp).filePath("elstertest.ini"), QSettings::IniFormat);
            conf.setValue("Zertifikat/Pfad", QDir(pki).filePath("user.pfx"));
            conf.setValue("Zertifikat/PIN", "123456");
        }
        // The user's options: the transport's spool, the service, the
        // user's own certificate and manufacturer id.
        const QString optionsFile = config + "/quon/quon/options.ini";
        QDir().mkpath(QFileInfo(optionsFile).path());
        {
            QSettings options(optionsFile, QSettings::IniFormat);
            options.setValue("Printer/ElsterSpool", spool);
            options.setValue("Printer/ElsterAntwortZeit", 20000);
            options.setValue("Printer/ElsterSigPath", home + "/mein-zertifikat.pfx");
            options.setValue("Printer/HerstellerID", "74931");
            options.setValue("Printer/Abgabeart", 1);
            options.setValue("Cloud/BaseUrl", dienst.baseUrl());
            options.setValue("Cloud/CaFile", certs.path("ca.pem"));
        }
        const QString fall = QDir(faelle).filePath("Erika Musterfrau 2018.quon");
        QVERIFY(QFile::copy(QuonTest::sourceDir() + "/resources/samples/musterfall.quon", fall));
        QFile::setPermissions(fall, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString log = base.filePath("quon.log");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_DATA_HOME", data);
        env.insert("TMPDIR", tmp);
        env.insert("QUON_ELSTER_TESTKONFIG", QDir(tmp).filePath("elstertest.ini"));
        auto runQuon = [&](const QStringList& args) {
            QProcess quon;
            quon.setProcessEnvironment(env);
            quon.setProcessChannelMode(QProcess::MergedChannels);
            quon.start(QStringLiteral(QUON_EXE), args + QStringList{"-LOG=" + log, fall});
            const bool done = quon.waitForFinished(180000);
            const QString out = QString::fromUtf8(readAll(log)) + "\n" + QString::fromUtf8(quon.readAll());
            return done && quon.exitStatus() == QProcess::NormalExit && quon.exitCode() == 0 ? QString() : out;
        };
        // A calculation run without ELSTER leaves what any start of the
        // program keeps in the user's options; that file is the user's.
        QString failed = runQuon({"-TEST=IO:Calculation", "-IOTEST"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QByteArray optionsBefore = readAll(optionsFile);
        QVERIFY(optionsBefore.contains("ElsterSpool"));

        failed = runQuon({"-TEST=IO:Calculation", "-IOTEST", "-SUBTEST=ElsterCheckVersand,cmp_reload", "-CONVERTALL"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString logText = QString::fromUtf8(readAll(log));
        QVERIFY2(logText.contains("Elster-Druckpaket-ElsterHauptvordruck-Größe"), qPrintable(logText));
        QVERIFY2(logText.contains("Formulare-Druckpaket-FormulareUndAnlagen-Größe"), qPrintable(logText));
        QVERIFY(!logText.contains("noch nicht verfügbar"));

        // What the tax office verified: each ticket it gave is in a filing
        // record of the saved case; the authenticated ones signed by the
        // test certificate's holder.
        QSet<QString> tickets;
        bool signiert = false, unsigniert = false;
        for (const QByteArray& line : readAll(amtData + "/protokoll.jsonl").split('\n')) {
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
        QVERIFY(signiert && unsigniert);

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
        QVERIFY(kinds.contains(kltAbgabeDaten::VorgangElster));
        QVERIFY(kinds.contains(kltAbgabeDaten::VorgangElsterAuthentifiziert));
        QVERIFY(kinds.contains(kltAbgabeDaten::VorgangFormular));
        kx_deleteAllSteuerPtr();

        // The user's option file is byte for byte as before; the PIN is
        // nowhere but in the test configuration.
        QVERIFY2(readAll(optionsFile) == optionsBefore,
                 qPrintable(QString::fromUtf8(optionsBefore + "\n----\n" + readAll(optionsFile))));
        QVERIFY(!logText.contains("123456"));
        QVERIFY(!readAll(fall).contains("123456"));
        QVERIFY(!readAll(config + "/quon/quon/quon.ini").contains("123456"));

        // The user opens the saved case and looks at the transmission report.
        QuonFixture fixture;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), "ElsterSpool", "Printer");
        const QString shot = base.filePath("sendebericht.png");
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        ProgramRun run;
        QString title;
        run.then([&] {
               run.check(mainWindow()->openCaseFile(fall, 0, false) != 0, QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_8984"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Sendebericht"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                const QList<kxDokumentVorschau*> previews = kxDokumentVorschau::openPreviews();
                run.check(previews.size() == 1, QStringLiteral("ein Sendebericht-Fenster"));
                if (previews.isEmpty())
                    return;
                title = previews.first()->windowTitle();
                previews.first()->grab().save(shot);
                if (!keep.isEmpty())
                    previews.first()->grab().save(QDir(keep).filePath("elstertest-sendebericht.png"));
                previews.first()->close();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(title, QStringLiteral("ELSTER Sendebericht"));
        QVERIFY(QFileInfo(shot).size() > 0);
    }
};

QUON_TEST(TestElsterVersandRoad)
#include "tst_elsterversandroad.moc"
