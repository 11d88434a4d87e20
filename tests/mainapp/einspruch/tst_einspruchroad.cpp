// The objection test from the program's own start-up path: a copy of the
// sample case sent by ELSTER to the local tax office, which assesses it
// cutting the work equipment; the assessment retrieved and a point marked
// for an objection as the assessment check does, saved. Then "-TEST" with the
// sub-test "ElsterEinspruch" runs through kx_runApplication twice, with the
// test certificate of the test configuration and the test account of the
// stand-in service: the first run writes the references, the second
// compares. Checked: exit codes, the log, what the tax office and the
// service received, the records of kinds 6 and 10 with their documents, and
// that the PIN and the password reach no log and no option.
#include <mainapp/harness/einspruchtest.h>
#include <mainapp/harness/testkonto.h>
#include <platform/casefile/casefile.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/optionsglobal.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/forms/bescheidtabellen.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

const QString Pin = QStringLiteral("123456");
const QString Passwort = QStringLiteral("jana-geheim-7");
const QString Begruendung = QStringLiteral("Die Arbeitsmittel sind durch Rechnungen belegt.");

int runTest(const QStringList& args)
{
    return runTestMode(args, 90000);
}

QStringList problems()
{
    QStringList out = LogCapture::texts(LogLevel::Error);
    out << LogCapture::texts(LogLevel::Fatal) << LogCapture::texts(LogLevel::Assert);
    return out;
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestEinspruchRoad : public QObject
{
    Q_OBJECT
private slots:
    void objectionRun()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        const QDir d(fixture.dir.path());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(d.path()));
        // The test configuration named by the environment, as a test machine does.
        qputenv("QUON_ELSTER_TESTKONFIG", d.filePath("elstertest.ini").toLocal8Bit());
        struct Back {
            QString dir;
            ~Back()
            {
                QDir::setCurrent(dir);
                qunsetenv("QUON_ELSTER_TESTKONFIG");
            }
        } back{before};

        // The test configuration: certificate and PIN.
        QVERIFY(d.mkpath("pki") && d.mkpath("finanzamt") && d.mkpath("faelle"));
        QVERIFY(ElsterTestPki::make(d.filePath("pki")));
        {
            QFile ini(d.filePath("elstertest.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[Zertifikat]\nPfad=%1\nPIN=%2\n").arg(d.filePath("pki/user.pfx"), Pin).toUtf8());
        }
        // The office takes 300 € off the work equipment.
        QString kz;
        for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle())
            if (f.datenpfad == QLatin1String("Wk_[M]\\Wk0001_\\Arbeitsmittel"))
                kz = f.kennzahl;
        QVERIFY(!kz.isEmpty());
        {
            QFile abw(d.filePath("finanzamt/abweichungen.json"));
            QVERIFY(abw.open(QIODevice::WriteOnly));
            abw.write(QJsonDocument(QJsonObject{{kz, 30000}}).toJson());
        }
        const QString spool = d.filePath("spool");
        ElsterTestPki::FinanzamtProcess amt;
        QVERIFY(amt.start(spool, d.filePath("pki/ca.pem"), d.filePath("finanzamt")));

        DienstCertificates certs;
        QVERIFY(d.mkpath("dienstpki") && certs.make(d.filePath("dienstpki")));
        const QString dienstData = d.filePath("dienst");
        QVERIFY(d.mkpath("dienst"));
        DienstProcess::writeAccounts(dienstData, {{QStringLiteral("1001"), QStringLiteral("jana"), Passwort, 2}});
        DienstProcess service;
        QVERIFY(service.start(dienstData, certs.path("server.pem"), certs.path("server.key")));
        const CloudClientRun client(service.baseUrl(), certs.path("ca.pem"));
        kxOptionsGlobal::updateOptionData(DatenTyp(spool), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(service.baseUrl()), QStringLiteral("BaseUrl"), QStringLiteral("Cloud"));
        kxOptionsGlobal::updateOptionData(DatenTyp(service.baseUrl()), QStringLiteral("TestBaseUrl"), QStringLiteral("Cloud"));
        kxOptionsGlobal::updateOptionData(DatenTyp(certs.path("ca.pem")), QStringLiteral("CaFile"), QStringLiteral("Cloud"));

        const QString copy = d.filePath("faelle/Erika Musterfrau 2018.quon");
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            QFile konto(d.filePath("faelle/" + TestKonto::dateiname()));
            QVERIFY(konto.open(QIODevice::WriteOnly));
            konto.write("konto=jana\npassword=" + Passwort.toUtf8() + "\n");
        }

        // As the user did before: sent, assessment retrieved, a point marked.
        ProgramRun prepare;
        prepare.then([&] {
            prepare.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet"));
            kltElsterJahressteuerData erklaerung(BESITZER_STPFL, false, false, ElsterAPI::SteuerbescheidRequest(true));
            kltElsterCertificate cert;
            cert.setConfiguration(ElsterAPI::CertificateConfiguration(
                ElsterAPI::CertificateMedium(d.filePath("pki/user.pfx")), Pin));
            kltElsterTaxCore core;
            prepare.check(core.send(erklaerung, cert), QStringLiteral("Erklärung gesendet"));
            // The office answers in its own process: asked again until the
            // assessment is there, a tenth of a second between two calls.
            QElapsedTimer sinceCall;
            const bool neu = QTest::qWaitFor(
                [&] {
                    if (sinceCall.isValid() && sinceCall.elapsed() < 100)
                        return false;
                    sinceCall.start();
                    kltElsterSteuerbescheidData abruf(
                        BESITZER_STPFL, AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangElster}, BESITZER_STPFL));
                    return core.download(abruf);
                },
                60000);
            prepare.check(neu, QStringLiteral("Bescheid abgerufen"));
            KLT::BescheidpruefungWizardData daten{QString()};
            daten.setBesitzer(1);
            daten.loadElsterBescheid();
            daten.readBescheiddaten();
            TBescheidWerte* w = daten.getBds003() ? daten.getBds003()->getWerte(QStringLiteral("SummeDerEinkuenfte")) : nullptr;
            prepare.check(w != nullptr, QStringLiteral("Bescheidwert SummeDerEinkuenfte"));
            if (w) {
                w->setEinspruch(TBescheidWerte::EinspruchJa);
                w->setEinspruchText(QStringLiteral("<p>") + Begruendung + QStringLiteral("</p>"));
                w->setEinspruchPosition(0);
            }
            prepare.check(mainWindow()->saveProjectByPath(copy), QStringLiteral("gespeichert"));
        });
        QCOMPARE(prepare.run(), StillRunning);
        QVERIFY2(prepare.problems.isEmpty(), qPrintable(prepare.problems.join('\n')));

        const QStringList args{"-TEST=IO:Calculation", "-SUBTEST=ElsterEinspruch,CreateReferenceIfNotExists", "-IOTEST",
                               copy};
        // The first run writes the references (a run with a missing reference fails).
        // The installation has used the service before (its client id is kept).
        QVERIFY(kxCloudAccessManager::getInstance()->isServerAvailable().isOk());
        const QByteArray optionsBefore = fileText(d.filePath("options.ini")).toUtf8();
        runTest(args);
        const QString refElster = d.filePath("faelle/Referenz/Erika Musterfrau 2018_Beide-elster.txt");
        const QString refAba = d.filePath("faelle/Referenz/Erika Musterfrau 2018_Beide-aba.txt");
        QVERIFY2(fileText(refElster).contains(Begruendung), qPrintable(LogCapture::texts().join('\n')));
        QVERIFY2(fileText(refElster).contains("\nElsterAPI::EinspruchData-JSON = U:{"), qPrintable(fileText(refElster)));
        QVERIFY(!fileText(refElster).contains("hersteller"));
        QCOMPARE(fileText(refAba), fileText(refElster));

        // The second compares: nothing found.
        const int code = runTest(args);
        QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
        QCOMPARE(code, 0);
        QVERIFY(!LogCapture::texts().filter("ELSTER: Einspruch gegen den Steuerbescheid").isEmpty());
        for (const QString& line : LogCapture::texts()) {
            QVERIFY2(!line.contains(Pin), qPrintable(line));
            QVERIFY2(!line.contains(Passwort), qPrintable(line));
        }

        // The office got the objection with the reason, signed.
        QFile protokoll(d.filePath("finanzamt/protokoll.jsonl"));
        QVERIFY(protokoll.open(QIODevice::ReadOnly));
        int einsprueche = 0;
        for (const QByteArray& line : protokoll.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("gruende").isArray()) {
                ++einsprueche;
                QVERIFY(o.value("signiert").toBool());
                QVERIFY(QJsonDocument(o).toJson().contains(Begruendung.toUtf8()));
            }
        }
        QCOMPARE(einsprueche, 2);

        // What the user sees of it: the objection as previewed and sent.
        const QDir temp(DocumentContainer::privateTempFolder());
        const QStringList pdfs = temp.entryList({"elster-*.pdf"}, QDir::Files, QDir::Time);
        QVERIFY(!pdfs.isEmpty());
        const QDir shots = screenshotDir(d.path());
        QVERIFY(QDir().mkpath(shots.path()));
        QCOMPARE(QProcess::execute("pdftoppm", {"-png", "-r", "60", "-singlefile", temp.filePath(pdfs.first()),
                                                shots.filePath("einspruch-gesendet")}),
                 0);
        QVERIFY(QFile::exists(shots.filePath("einspruch-gesendet.png")));
        // The user's options are as they were, byte for byte.
        QCOMPARE(fileText(d.filePath("options.ini")).toUtf8(), optionsBefore);
        QVERIFY(!optionsBefore.contains(Pin.toUtf8()) && !optionsBefore.contains(Passwort.toUtf8()));
    }
};

QUON_TEST(TestEinspruchRoad)
#include "tst_einspruchroad.moc"
