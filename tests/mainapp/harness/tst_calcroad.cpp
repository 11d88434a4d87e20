// The calculation and form rows, the unit tests and the named tests from the
// program's own start-up path: "-TEST" runs through kx_runApplication with
// the program's hooks, the exit code the run's outcome; and a user's road to
// the form references and reference calculations: a case opened from the
// start center, the developer slots invoked by name on the main window.
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxunittest.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QMetaObject>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
using namespace QuonProgramRun;

namespace {

QString writeCase(const QString& path, qint64 lohnCents)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    auto set = [&](const char* record, const char* field, const DatenTyp& v) {
        fall.getVar(QString::fromLatin1(field), QString::fromLatin1(record), true)->setValue(v);
    };
    set("Aa_[M]\\Aa0001_", "aa1_Vorname", DatenTyp(QStringLiteral("Erika")));
    set("Aa_[M]\\Aa0001_", "aa1_PLZ", DatenTyp(QStringLiteral("10115")));
    set("Ad_[M]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", DatenTyp(EuroType::fromCents(lohnCents)));
    set("Ad_[M]\\Sts0000_\\Sts0003_", "Lohnsteuer", DatenTyp(EuroType::fromCents(612344)));
    if (CaseFile::writeCase(path, fall, FilePropertiesDict()) != CaseFile::Ok)
        qWarning("nicht geschrieben: %s", qPrintable(path));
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

} // namespace

class TestCalcRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Written and compared in one run: equal. The case with one changed
    // amount fails the next run, which names the tree.
    void calculationRun()
    {
        QuonFixture fixture;
        const QString a = writeCase(fixture.dir.filePath("a.quon"), 4235000);
        QCOMPARE(runTest({"-TEST=IO:Calculation.Prepare.Compare", "-IOTEST", a}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems()));
        QVERIFY(QFile::exists(fixture.dir.filePath("Referenz/a.quon.compact.xml")));
        writeCase(a, 4235100);
        QCOMPARE(runTest({"-TEST=IO:Calculation.Compare", "-IOTEST", a}), 1);
        QVERIFY(!LogCapture::texts(LogLevel::Error).filter("a.quon.compact.xml").isEmpty());
    }

    // The form set: prepared, then compared unchanged; a changed amount
    // changes the wage form.
    void formRun()
    {
        QuonFixture fixture;
        const QString a = writeCase(fixture.dir.filePath("a.quon"), 4235000);
        QCOMPARE(runTest({"-TEST=IO:FormularPrepare", "-IOTEST", a}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems()));
        const QStringList set = QDir(fixture.dir.filePath("Referenz/a.quon")).entryList(QDir::Files);
        QVERIFY2(!set.filter(".frm").isEmpty(), qPrintable(set.join(' ')));
        QVERIFY(!set.filter("elsterdata.xml").isEmpty());
        QCOMPARE(runTest({"-TEST=IO:FormularCompare", "-IOTEST", a}), 0);
        QVERIFY(!LogCapture::texts().filter("ist unverändert !").isEmpty());
        QVERIFY(!QDir(fixture.dir.filePath("Generiert/a.quon")).exists());
        QVERIFY(!QFile::exists(a + ".formtest.lck"));
        writeCase(a, 4235100);
        QCOMPARE(runTest({"-TEST=IO:FormularCompare", "-IOTEST", a}), 1);
        QVERIFY(!LogCapture::texts(LogLevel::Error).filter("ist inhaltlich unterschiedlich !").isEmpty());
    }

    void unitTests()
    {
        QuonFixture fixture;
        QStringList names;
        for (const kxUnitTestBase* t : kxUnitTestBase::registered())
            names << QString::fromUtf8(t->group()) + '/' + QString::fromUtf8(t->name()) + '/' + t->code();
        for (const char* n : {"UNITTEST/parseTestEx/T3000", "UNITTEST/ReplaceDefVarkelTest/T3000",
                              "UNITTEST/ZorvaneAutokategorizationTest/T3000", "ERiCDataContainerTest//T6000",
                              "EXPORTMBVD//T7600"})
            QVERIFY2(names.contains(n), qPrintable(names.join(' ')));
        QCOMPARE(runTest({"-TEST=UNITTEST"}), 0);
        const QStringList texts = LogCapture::texts();
        // An extension test names itself before the first line of its body.
        const int head = texts.indexOf("UNITTEST parseTestEx");
        QVERIFY(head >= 0);
        QVERIFY(texts.value(head + 1).startsWith("test kx_execute( QString( KltSL( \"set(Aa_[M]\\\\Aa0001_"));
        QVERIFY(texts.contains("try kltERiCDataContainerUnitTest"));
        QVERIFY(texts.contains("try EXPORTMBVD"));
    }

    // The parser tests write a birth date: never into the user's case.
    void unitTestsLeaveTheUsersCase()
    {
        QuonFixture fixture;
        auto mine = std::make_unique<Steuer>();
        mine->GetDB("Aa_[M]\\Aa0001_", true)->getVar("aa1_Vorname", QString(), true)->setValue(DatenTyp(QStringLiteral("Erika")));
        kx_setSteuerPtr(ProjektIndex(0), std::move(mine));
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        for (kxUnitTestBase* t : kxUnitTestBase::registered())
            if (QByteArray(t->group()) == "UNITTEST" && QByteArray(t->name()) != "ZorvaneAutokategorizationTest")
                t->run(0);
        QCOMPARE(ProjektIndex::activeIndex().slot(), 0);
        const Steuer* after = GetSteuerPtr(ProjektIndex(0));
        QVERIFY(after);
        QVERIFY(!after->findDB("Aa_[M]\\Aa0001_")->getVar("aa1_Geburtsdatum"));
        for (int slot = 1; slot < ProjektIndex::SlotCount; ++slot)
            QVERIFY(!GetSteuerPtr(ProjektIndex(slot)));
        kx_deleteAllSteuerPtr();
    }

    void namedTests()
    {
        QuonFixture fixture;
        QCOMPARE(runTest({"-TEST=DATENBASETEST", "-SUBTEST=export_Navi"}), 0);
        QStringList texts = LogCapture::texts();
        QVERIFY(texts.contains("DATENBASETEST"));
        QVERIFY(!texts.filter(QRegularExpression("^info       Desktop-Auflösung: \\d+x\\d+\\+0\\+0$")).isEmpty());
        const int test = texts.indexOf("try DatenBaseTest");
        QVERIFY(test > 0);
        QVERIFY(texts.indexOf("DatenBaseTest: bestanden") > test);
        // The export follows the test, the closing line follows the export.
        QVERIFY(texts.indexOf("Test Runtest ende") > texts.indexOf("DatenBaseTest: bestanden"));
        QVERIFY(LogCapture::texts(LogLevel::Section).contains("==== NAVI ===="));

        // HELPTEST without "dllchk" does nothing after its "try" line.
        QCOMPARE(runTest({"-TEST=HELPTEST"}), 0);
        QVERIFY(LogCapture::texts().contains("try HelpTest"));

        // A test mode no named test has: the assertion, only logged (no
        // question to anybody), and the run fails.
        Interaction::ScriptGuard script;
        KLT::global::kx_setTestFlags(TESTFLAG_DEVELOPER); // flags that would let an assertion ask
        QCOMPARE(runTest({"-TEST=GIBTESNICHT"}), 1);
        KLT::global::kx_setTestFlags(0);
        QVERIFY(script.asked().isEmpty());
        QCOMPARE(LogCapture::asserts().value(0).text,
                 QStringLiteral("Test: GIBTESNICHT ist nicht implementiert! tests.conf prüfen!"));
        QVERIFY(LogCapture::texts().contains("Test Runtest ende"));
    }

    // A user's road: the case opened from the start center; the developer
    // slots write the form set and the reference calculation and compare.
    void developerSlotsOnAnOpenCase()
    {
        QuonFixture fixture;
        const QString file = writeCase(fixture.dir.filePath("Erika 2018.quon"), 4235000);
        QString shot = qEnvironmentVariable("QUON_CALCROAD_SCREENSHOT");
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Message).text("Fertig").answer("OK");
        script.expect(Kind::Message).text("EUR_Test NICHT fehlerfrei durchlaufen").answer("OK");
        script.expect(Kind::Message).text("Referenzdaten und generierte Daten unterscheiden sich nicht.").answer("OK");
        ProgramRun run;
        run.thenCommand(3061)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(QMetaObject::invokeMethod(w, "formularTestPrepare"), "formularTestPrepare");
                run.check(!QDir(fixture.dir.filePath("Referenz/Erika 2018.quon")).entryList({"*.frm"}).isEmpty(),
                          "Formularsatz geschrieben");
                // The compare slot clears the test flags for its checker only.
                KLT::global::kx_setTestFlags(TESTFLAG_DEVELOPER);
                run.check(QMetaObject::invokeMethod(w, "CalcCompareEUR_EUR"), "CalcCompareEUR_EUR");
                run.check(KLT::global::kx_getTestFlags() == TESTFLAG_DEVELOPER, "Testflags zurück");
                KLT::global::kx_setTestFlags(0);
                run.check(QMetaObject::invokeMethod(w, "exportReferenzrechnung"), "exportReferenzrechnung");
                run.check(QMetaObject::invokeMethod(w, "compareReferenzrechnung"), "compareReferenzrechnung");
                w->window()->resize(1000, 640);
                if (!shot.isEmpty())
                    w->window()->grab().save(shot);
                w->close();
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(QFile::exists(fixture.dir.filePath("Referenz/Erika 2018.quon.compact.xml")));
    }
};

QUON_TEST(TestCalcRoad)
#include "tst_calcroad.moc"
