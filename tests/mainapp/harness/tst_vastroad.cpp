// The pre-filled certificate data references and the takeover-intelligence
// test from the program's own start-up path: "-TEST" runs through
// kx_runApplication with the program's hooks (the exit code is the run's
// outcome), and a developer's road to the reference export: a case opened
// from the start center, the export slots invoked by name on the main window.
#include "vastfixture.h"

#include <mainapp/harness/testharness.h>
#include <platform/casefile/casefile.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMetaObject>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
using namespace QuonProgramRun;

namespace {

// A case of Erika; with withBeleg the wage-tax certificate is taken over.
QString writeCase(const QString& path, const QString& ort, bool withBeleg = false)
{
    kx_setSteuerPtr(ProjektIndex(0), std::make_unique<Steuer>());
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    Steuer* fall = GetSteuerPtr(ProjektIndex(0));
    fall->setModi(0x1);
    fall->setSteuerjahr(2018);
    fall->getVar("aa1_Vorname", "Aa_[M]\\Aa0001_", true)->setValue(DatenTyp(QStringLiteral("Erika")));
    fall->getVar("aa1_Ort", "Aa_[M]\\Aa0001_", true)->setValue(DatenTyp(ort));
    if (withBeleg) {
        kltVaStDaten d = vaStLohnsteuerBeleg();
        Prt_().uebernehmen(d);
    }
    if (CaseFile::writeCase(path, *fall, FilePropertiesDict()) != CaseFile::Ok)
        qWarning("nicht geschrieben: %s", qPrintable(path));
    kx_deleteAllSteuerPtr();
    return path;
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

QStringList readLines(const QString& path)
{
    return kx_readTestLines(path);
}

} // namespace

class TestVaStRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Prepared, compared unchanged, then one case changed: the run fails
    // and names the variable; the generated file holds the new listing.
    void dueIntelligenceRun()
    {
        QuonFixture fixture;
        const QString a = writeCase(fixture.dir.filePath("a.quon"), "Berlin");
        const QString b = writeCase(fixture.dir.filePath("b.quon"), "Köln");
        QCOMPARE(runTest({"-TEST=IO:DueIntelligencePrepare", "-IOTEST", a, b}), 0);
        QVERIFY(readLines(fixture.dir.filePath("Referenz/b.quon.txt")).contains("Root\\Aa_[M]\\Aa0001_\\aa1_Ort = U:Köln"));
        QCOMPARE(runTest({"-TEST=IO:DueIntelligence", "-IOTEST", a, b}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems()));
        QCOMPARE(LogCapture::texts().filter("try Laden(1)").size(), 2);
        writeCase(b, "Bonn");
        QCOMPARE(runTest({"-TEST=IO:DueIntelligence", "-IOTEST", a, b}), 1);
        QCOMPARE(LogCapture::texts(LogLevel::Error),
                 QStringList{"Wert unterschiedlich: Root\\Aa_[M]\\Aa0001_\\aa1_Ort Referenz='U:Köln' Generiert='U:Bonn'"});
        QVERIFY(readLines(fixture.dir.filePath("Generiert/b.quon.txt")).contains("Root\\Aa_[M]\\Aa0001_\\aa1_Ort = U:Bonn"));
        QVERIFY(!QFile::exists(fixture.dir.filePath("Generiert/a.quon.txt")));
    }

    // "tavirel" and the VaSt test: the certificates of the case folder are
    // taken over; a first run writes the references, the second compares.
    void vaStRows()
    {
        QuonFixture fixture;
        const QString v2 = writeCase(fixture.dir.filePath("fall.v2.quon"), "Berlin");
        QCOMPARE(runTest({"-TEST=IO:tavirel", "-IOTEST", v2}), 0);
        QVERIFY(readLines(fixture.dir.filePath("fall.v2.txt")).contains("Steuer\\Aa_[M]\\Aa0001_\\aa1_Ort = U:Berlin"));

        const QString a = writeCase(fixture.dir.filePath("a.quon"), "Berlin");
        QVERIFY(writeVaStBelegFile(fixture.dir.path(), vaStLohnsteuerBeleg()));
        QCOMPARE(runTest({"-TEST=IO:calcVaSt", "-IOTEST", "-SUBTEST=CreateReferenceIfNotExists", a}), 1);
        QVERIFY(!readLines(fixture.dir.filePath("Referenz/a_daten_beleg.txt")).filter("Bruttoarbeitslohn = ").isEmpty());
        QVERIFY(readLines(fixture.dir.filePath("Referenz/a_daten_benutzer.txt")).contains("Aa_[M]\\Aa0001_\\aa1_Ort = U:Berlin"));
        QVERIFY(!readLines(fixture.dir.filePath("Referenz/a_daten_intern.txt")).filter("Prt_[M]").isEmpty());
        QCOMPARE(runTest({"-TEST=IO:calcVaSt", "-IOTEST", a}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems()));
        QVERIFY(LogCapture::texts().contains("try compareDOMTreeVaStPlausi"));

        QCOMPARE(runTest({"-TEST=IO:vaStDelete", "-IOTEST", a}), 1); // the reference is new
        QVERIFY(!readLines(fixture.dir.filePath("Referenz/a_daten_loeschen.txt")).filter("Root\\Prt_[M]").isEmpty());
        QCOMPARE(runTest({"-TEST=IO:vaStDelete", "-IOTEST", a}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems()));
    }

    // A developer's road: the case with its certificate opened from the
    // start center, the references exported by the slots; the runner's VaSt
    // test then compares against them. An unsaved case needs the
    // certificates folder.
    void exportSlotsOnAnOpenCase()
    {
        QuonFixture fixture;
        const QString file = writeCase(fixture.dir.filePath("Erika 2018.quon"), "Berlin", true);
        const QString zert = fixture.dir.filePath("Zert");
        QDir().mkpath(zert);
        const QString shot = qEnvironmentVariable("QUON_VASTROAD_SCREENSHOT");
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).text("Bitte das aktuelle Projekt zunächst").answer("OK");
        script.expect(Kind::Message).text("keine VaSt-Daten gefunden").answer("OK");
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Message).text("Referenz-Dateien erzeugt:").answer("OK");
        script.expect(Kind::Message).text("Referenz-Datei erzeugt:").answer("OK");
        ProgramRun run;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               run.check(QMetaObject::invokeMethod(w, "exportVaStReferenzData"), "ohne Fall, ohne Ordner");
               kxOptionsGlobal::updateOptionData(DatenTyp(zert), "ElsterVaSt_BelegeDir", "Printer");
               run.check(QMetaObject::invokeMethod(w, "exportVaStReferenzData"), "ohne Fall");
               run.check(QFile::exists(zert + "/Zert.quon"), "leere Projektdatei");
               run.check(QFile::exists(zert + "/Referenz/Zert_daten_beleg.txt"), "Referenz der leeren Projektdatei");
               kxCommandEvt open(w, 3061);
               w->command(&open);
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(QMetaObject::invokeMethod(w, "exportVaStReferenzData"), "exportVaStReferenzData");
                run.check(QMetaObject::invokeMethod(w, "exportVaStReferenzData_Delete"), "exportVaStReferenzData_Delete");
                w->window()->resize(1000, 640);
                if (!shot.isEmpty())
                    w->window()->grab().save(shot);
                w->close();
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        const QString ref = fixture.dir.filePath("Referenz/");
        QVERIFY(!readLines(ref + "Erika 2018_daten_beleg.txt").filter("Lohnsteuer = ").isEmpty());
        QVERIFY(readLines(ref + "Erika 2018_daten_loeschen.txt").contains("Root\\Aa_[M]\\Aa0001_\\aa1_Ort = U:Berlin"));

        // The certificate taken over again from the case folder changes
        // nothing: the exported lists hold (the entry-check list is new).
        QVERIFY(writeVaStBelegFile(fixture.dir.path(), vaStLohnsteuerBeleg()));
        QCOMPARE(runTest({"-TEST=IO:calcVaSt", "-IOTEST", "-SUBTEST=CreateReferenceIfNotExists", file}), 1);
        QVERIFY(LogCapture::texts(LogLevel::Error).isEmpty());
        QCOMPARE(runTest({"-TEST=IO:calcVaSt", "-IOTEST", file}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems()));
    }
};

QUON_TEST(TestVaStRoad)
#include "tst_vastroad.moc"
