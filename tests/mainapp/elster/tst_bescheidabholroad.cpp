// The assessment retrieval from the program's own start-up: a copy of the
// shipped sample case is filed with the local tax office, which assesses it
// less a deviation laid beside; quon in its test mode ("-TEST=IO:Calculation"
// with the sub-test "ElsterBescheidabholung", saved back with "cmp_reload"
// and -CONVERTALL) retrieves the assessment from the spool. Checked: exit 0,
// the dump equal to the committed reference, what the office verified, the
// user's option file unchanged byte for byte. Then a user opens the saved
// case and the developer slot checkELSTERBescheid shows the numbers that
// arrived empty or as 0 (the window kept as a picture).
#include <mainapp/filing/bescheidwertcheck.h>
#include <mainapp/harness/elstertest.h>
#include <platform/casefile/casefile.h>
#include <platform/core/personenlist.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPainter>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int runTest(const QStringList& args)
{
    return runTestMode(args, 60000);
}

QString problems()
{
    QStringList out = LogCapture::texts(LogLevel::Error);
    out << LogCapture::texts(LogLevel::Fatal) << LogCapture::texts(LogLevel::Assert);
    return out.join('\n');
}

// Files the case as each filing person, unsigned, and saves it back.
int file(const QString& path, const QString& pki)
{
    // The program's year and mode, as its start-up sets them.
    GlobalInst::instance().setSteuerjahr(CaseFile::readHeader(path).header.steuerjahr);
    KLT::Project::setCurrentModi(0x1);
    const DB_ERROR geladen = KLT::global::kx_ladenDB(path, ProjektIndex(0), CaseFile::AlsFall, nullptr, 0);
    if (!CaseFile::isSuccess(geladen)) {
        qWarning("nicht geladen: %d", int(geladen));
        return -1;
    }
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    const PersonenList* persons = PN(ProjektIndex(0));
    const bool beide = persons && persons->getBeideErklaerungenAbgabe();
    int sent = 0;
    for (const BesitzerType p : beide ? QList<BesitzerType>{BESITZER_STPFL, BESITZER_EHEGATTE} : QList<BesitzerType>{BESITZER_BEIDE}) {
        kltElsterJahressteuerData data(p, false, beide, ElsterAPI::SteuerbescheidRequest(true));
        data.setEmail(kx_elsterTestEmail());
        // The office takes only signed returns: the test user's certificate.
        kltElsterCertificate zertifikat;
        zertifikat.setConfiguration(ElsterAPI::CertificateConfiguration(
            ElsterAPI::CertificateMedium(QDir(pki).filePath(QStringLiteral("user.pfx"))), QStringLiteral("123456")));
        data.setAuthentifiziert(true);
        kltElsterTaxCore core;
        if (!core.send(data, zertifikat)) {
            for (const ElsterErrorZeile& e : core.getErrorList())
                qWarning("%s", qPrintable(e.getFehlertext()));
            return -1;
        }
        ++sent;
    }
    const DB_ERROR saved = KLT::global::kx_sichernDB(path, ProjektIndex(0));
    kx_deleteAllSteuerPtr();
    return saved == 0 ? sent : -1;
}

} // namespace

class TestBescheidabholRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void retrievedFromTheLocalTaxOffice()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        // The office takes 500 euros off the taxpayer's wages.
        QVERIFY(office.writeData(QStringLiteral("abweichungen.json"), R"({"0200101": 50000})"));
        QVERIFY(office.start());

        const QString copy = fixture.dir.filePath(QStringLiteral("musterfall.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString referenz = QuonTest::sourceDir() + QStringLiteral("/tests/mainapp/elster/Referenz");
        QVERIFY(QDir().mkpath(fixture.dir.filePath(QStringLiteral("Referenz"))));
        const QStringList refs = QDir(referenz).entryList({QStringLiteral("musterfall*.txt")}, QDir::Files, QDir::Name);
        QVERIFY(!refs.isEmpty());
        for (const QString& r : refs)
            QVERIFY(QFile::copy(referenz + QLatin1Char('/') + r, fixture.dir.filePath(QStringLiteral("Referenz/") + r)));

        // The user's options: a developer's set-up for test sending, and
        // settings the retrieval switches for its run.
        const QString printer = QStringLiteral("Printer");
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterTestversandAnwender"), printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterShowSupportInfo"), printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("ElsterBescheidabholungsfilter"), printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AuswahlStpfl"), printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("https://dienst.example.invalid")), QStringLiteral("BaseUrl"),
                                          QStringLiteral("Cloud"));
        office.useInProgram();
        const QString optionen = fixture.dir.filePath(QStringLiteral("options.ini"));
        const int gesendet = file(copy, office.pki());
        QVERIFY(gesendet > 0);
        // A user who ran the program before: start-up and loading a case
        // have written their own keys. The retrieval run must leave the
        // file as it is then.
        QCOMPARE(runTest({"-TEST=IO:Calculation", "-IOTEST", copy}), 0);
        const QByteArray vorher = bytes(optionen);
        QVERIFY(!vorher.isEmpty());

        QCOMPARE(runTest({"-TEST=IO:Calculation", "-IOTEST", "-SUBTEST=ElsterBescheidabholung,cmp_reload", "-CONVERTALL", copy}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems()));
        QVERIFY(LogCapture::texts(LogLevel::Warning).filter("Referenz-Datei").isEmpty());
        QVERIFY(LogCapture::texts().contains("runAutomatedTests: Ende mit 0"));
        // Equal to the committed dumps: nothing generated, nothing rewritten.
        QCOMPARE(QDir(fixture.dir.filePath(QStringLiteral("Generiert"))).entryList(QDir::Files), QStringList());
        for (const QString& r : refs)
            QCOMPARE(bytes(fixture.dir.filePath(QStringLiteral("Referenz/") + r)), bytes(referenz + QLatin1Char('/') + r));
        QCOMPARE(bytes(optionen), vorher);

        // What the office verified: one transmission per filing pass.
        QFile proto(office.data() + QStringLiteral("/protokoll.jsonl"));
        QVERIFY(proto.open(QIODevice::ReadOnly));
        const QList<QByteArray> gesehen = proto.readAll().trimmed().split('\n');
        QCOMPARE(gesehen.size(), gesendet);
        for (const QByteArray& line : gesehen)
            QCOMPARE(QJsonDocument::fromJson(line).object().value(QStringLiteral("datenart")).toInt(), 1);
        // The saved case holds the retrieved assessment.
        CaseFile::LoadResult saved = CaseFile::readCase(copy);
        QVERIFY(saved.steuer);
        QCOMPARE(ElsterBDSListe_(*saved.steuer, 0).count(), 1);
        const QStringList erwartet = [&] {
            kx_setSteuerPtr(ProjektIndex(1), std::move(saved.steuer));
            const QStringList lines = kx_falscheBescheidwerte(ProjektIndex(1));
            kx_deleteAllSteuerPtr();
            return lines;
        }();

        // A user's road to the value check: the case opened, the developer
        // slot by name; its message as the user sees it.
        const QString shot = fixture.dir.filePath(QStringLiteral("bescheidwerte.png"));
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        Interaction::ScriptGuard script;
        if (erwartet.isEmpty())
            script.expect(Kind::Message).title(QStringLiteral("Hinweis")).answer(QStringLiteral("OK"));
        else
            script.expect(Kind::Message).title(QStringLiteral("Falsche Bescheidwerte")).answer(QStringLiteral("OK"));
        ProgramRun run;
        run.then([&] {
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                run.check(QMetaObject::invokeMethod(mainWindow(), "checkELSTERBescheid"), QStringLiteral("checkELSTERBescheid"));
                // The message as the message box shows it, over the window.
                const QList<Interaction::Question> asked = script.asked();
                if (asked.isEmpty())
                    return;
                mainWindow()->window()->resize(1000, 640);
                QMessageBox box(QMessageBox::Information, asked.last().title, asked.last().text, QMessageBox::Ok, mainWindow());
                box.show();
                QCoreApplication::processEvents();
                QPixmap bild = mainWindow()->window()->grab();
                QPainter painter(&bild);
                painter.drawPixmap((bild.width() - box.width()) / 2, (bild.height() - box.height()) / 2, box.grab());
                painter.end();
                bild.save(shot);
                if (!keep.isEmpty())
                    bild.save(QDir(keep).filePath(QStringLiteral("bescheidwerte.png")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        const QList<Interaction::Question> asked = script.asked();
        QCOMPARE(asked.size(), 1);
        if (erwartet.isEmpty())
            QCOMPARE(asked.first().text, QStringLiteral("Keine Nummern mit leerem WertText oder WertText==0 vorhanden."));
        else
            QCOMPARE(asked.first().text, erwartet.join(QLatin1Char('\n')));
        // The sample case pays no church tax: the office's 0 is flagged.
        QVERIFY(erwartet.contains(QStringLiteral("Mann - Nummer: Kirchensteuer WertText: 0")));
        QVERIFY(QFileInfo(shot).size() > 0);
    }
};

QUON_TEST(TestBescheidabholRoad)
#include "tst_bescheidabholroad.moc"
