// The test mode from the program's own start-up path: "-TEST" with the IO
// test over cases written by the case writer, through kx_runApplication with
// the program's hooks; the exit code is the run's outcome.
#include <mainapp/window/kxquonapplication.h>
#include <platform/casefile/casefile.h>
#include <platform/forms/csvimporttest.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/startupsupportoptions.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

using KltPlatformApi::LogCapture;

class TestTestModeRoad : public QObject
{
    Q_OBJECT

    static QString writeCase(const QString& path, const QString& plz)
    {
        Steuer steuer;
        steuer.setSteuerjahr(2018);
        steuer.setModi(1);
        steuer.GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_PLZ"), QString(), true)
            ->setValue(DatenTyp(plz));
        steuer.GetDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), true)
            ->getVar(QStringLiteral("ki1_Vorname"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("Lina")));
        steuer.protokoll().append({800, 0, QStringLiteral("due"), QDateTime(QDate(2018, 5, 4), QTime(10, 0))});
        if (CaseFile::writeCase(path, steuer, {}) != CaseFile::Ok)
            qWarning("nicht geschrieben: %s", qPrintable(path));
        return path;
    }

    static int run(const QStringList& args)
    {
        kxQuonHooks hooks;
        LogCapture::clear();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(98); });
        guard.start(60000);
        return kx_runApplication(hooks, StartupSupportOptions(QStringList{"quon"} + args));
    }

private slots:
    void ioTestOverEveryCase()
    {
        QuonFixture fixture;
        const QString a = writeCase(fixture.dir.filePath("a.quon"), "10115");
        const QString b = writeCase(fixture.dir.filePath("b.quon"), "80331");
        QCOMPARE(run({"-TEST=IO", "-IOTEST", a, b}), 0);
        const QStringList texts = LogCapture::texts();
        QCOMPARE(texts.filter("try Laden(2)").size(), 2);
        QCOMPARE(texts.filter("try DB-Baum Konsistent(2)").size(), 2);
        QVERIFY2(!LogCapture::errorWritten(), qPrintable(LogCapture::texts(KltPlatformApi::LogLevel::Error).join('\n')));
        QVERIFY(texts.contains("runAutomatedTests: Ende mit 0"));
        QVERIFY(texts.filter(QRegularExpression("^Start watchTest mit 15 Minuten")).size() == 1);
        // The copies are gone again after a clean run.
        const QString work = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/IO";
        QCOMPARE(QDir(work).entryList(QDir::Files), QStringList());
    }

    // The protocol export without its reference: the document is written,
    // the run fails; with CreateReferenceIfNotExists the reference is made
    // and the next run passes.
    void protocolRunNeedsItsReference()
    {
        QuonFixture fixture;
        const QString a = writeCase(fixture.dir.filePath("a.quon"), "10115");
        QCOMPARE(run({"-TEST=IO:convertProtokoll", "-IOTEST", a}), 1);
        QVERIFY(QFile::exists(a + ".proto"));
        QVERIFY(!LogCapture::texts().filter("Referenz-Datei nicht vorhanden. (Datei:").isEmpty());
        QCOMPARE(run({"-TEST=IO:convertProtokoll", "-IOTEST", "-SUBTEST=CreateReferenceIfNotExists", a}), 1);
        QVERIFY(QFile::exists(fixture.dir.filePath("Referenz/a.quon.proto")));
        QCOMPARE(run({"-TEST=IO:convertProtokoll", "-IOTEST", a}), 0);
    }

    // A row that finds nothing to test fails the run.
    void rowWithoutItsDataFailsTheRun()
    {
        QuonFixture fixture;
        const QString a = writeCase(fixture.dir.filePath("a.quon"), "10115");
        QDir(csvReader::testFolder()).removeRecursively();
        QCOMPARE(run({"-TEST=IO:CsvImportTest", "-IOTEST", a}), 1);
        QVERIFY(!LogCapture::texts(KltPlatformApi::LogLevel::Error).filter("csvImportTest: keine Testdateien").isEmpty());
    }
};

QUON_TEST(TestTestModeRoad)
#include "tst_testmoderoad.moc"
