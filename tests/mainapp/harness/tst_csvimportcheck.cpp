// The CSV import checker: its test files read with the bank CSV reader and
// compared with their references, from the runner's "CsvImportTest" row of a
// "-TEST" run through the program's own start-up and from the developer slot
// "CalcCompareCsv" on the main window.
#include <platform/forms/csvimporttest.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTextCodec>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
using namespace QuonProgramRun;

namespace {

const char* const Header = "Buchungstag;Valuta;Empfänger;Verwendungszweck;IBAN;Betrag\n";

QByteArray win1252(const QString& text)
{
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The checker's test folder (in the test run's own home) empty before and
// after each test.
struct EmptyTestFolder {
    EmptyTestFolder() { QDir(csvReader::testFolder()).removeRecursively(); }
    ~EmptyTestFolder() { QDir(csvReader::testFolder()).removeRecursively(); }
};

// Two bank exports: a Windows-1252 one with a quoted semicolon and two
// equal card payments, a UTF-8 one.
void writeExports()
{
    const QString folder = csvReader::testFolder();
    writeFile(folder + "/bank1.csv",
              win1252(QString::fromUtf8(Header) + "02.01.2018;02.01.2018;\"Müller; Söhne\";\"Miete Januar\";DE1;-700,00\n"
                      + "03.01.2018;03.01.2018;Tankstelle;Karte;;-20,00\n"
                      + "03.01.2018;03.01.2018;Tankstelle;Karte;;-20,00\n"));
    writeFile(folder + "/bank2.csv", (QString::fromUtf8(Header) + "05.01.2018;;Firma;\"Gehalt\nJanuar\";;2.500,00\n").toUtf8());
}

int runTest(const QStringList& args)
{
    return runTestMode(args, 60000);
}

} // namespace

class TestCsvImportCheck : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // What the reader made of each file, as the references hold it.
    void dumps_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("quoted semicolon, equal bookings numbered")
            << win1252(QString::fromUtf8(Header) + "02.01.2018;;\"Müller; Söhne\";Miete;;-700,00\n"
                       + "03.01.2018;;Tankstelle;Karte;;-20,00\n03.01.2018;;Tankstelle;Karte;;-20,00\n")
            << QStringList{"Kodierung: Windows-1252", "Konto: ", "Buchungen: 3", "02.01.2018|-70000|Müller; Söhne||Miete|",
                           "03.01.2018|-2000|Tankstelle||Karte|", "03.01.2018|-2000|Tankstelle||Karte|"};
        QTest::newRow("text lines joined")
            << (QString::fromUtf8(Header) + "05.01.2018;;Firma;\"Gehalt\nJanuar\";DE1;2.500,00\n").toUtf8()
            << QStringList{"Kodierung: UTF-8", "Konto: ", "Buchungen: 1", "05.01.2018|250000|Firma|DE1|Gehalt / Januar|"};
        QTest::newRow("refused file: its error")
            << (QString::fromUtf8(Header) + "05.01.2018;;Firma;x;;1,00\n05.01.2018;;Firma;x;;zehn\n").toUtf8()
            << QStringList{"Fehler: Zeile 3, Spalte \"Betrag\": \"zehn\" ist kein Betrag der Form -1.234,56."};
    }
    void dumps()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString file = dir.filePath("x.csv");
        writeFile(file, bytes);
        QStringList got = csvReader::dump(file);
        // The ids follow from the keys: distinct, "csv-" and 20 hex digits.
        QSet<QString> ids;
        for (QString& line : got) {
            if (line.count('|') != 5)
                continue;
            const QString id = line.section('|', 5);
            QVERIFY2(QRegularExpression("^csv-[0-9a-f]{20}$").match(id).hasMatch(), qPrintable(id));
            ids.insert(id);
            line = line.section('|', 0, 4) + '|';
        }
        QCOMPARE(got, lines);
        QCOMPARE(ids.size(), got.filter(QRegularExpression("^\\d\\d\\.")).size());
    }

    // Written, compared equal, then one reference changed: the checker
    // fails naming it and writes what it read beside; no files at all fail.
    void checker()
    {
        QuonFixture fixture;
        EmptyTestFolder folder;
        QHash<QString, QVariant> params;
        csvReader reader{QString()};
        csvImportTest check(&reader);
        QVERIFY(!check.run(QString(), CompareTestBase::Compare, params));
        QCOMPARE(params.value("AnzahlTestDateien").toInt(), 0);
        QVERIFY(!LogCapture::texts(LogLevel::Error).filter("keine Testdateien").isEmpty());

        writeExports();
        QVERIFY(check.run(QString(), CompareTestBase::Export, params));
        LogCapture::clear();
        QVERIFY(check.run(QString(), CompareTestBase::Compare, params));
        QCOMPARE(params.value("AnzahlTestDateien").toInt(), 2);
        QVERIFY2(LogCapture::texts(LogLevel::Error).isEmpty(), qPrintable(LogCapture::texts().join('\n')));

        const QString ref = csvReader::testFolder() + "/Referenz/bank2.csv.txt";
        QFile f(ref);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        text.replace("250000", "250001");
        writeFile(ref, text);
        QVERIFY(!check.run(QString(), CompareTestBase::Compare, params));
        QVERIFY(!LogCapture::texts(LogLevel::Error).filter("csvImportTest").isEmpty());
        QVERIFY(QFile::exists(csvReader::testFolder() + "/Generiert/bank2.csv.txt"));
    }

    // The runner's row from the program's start-up: references equal, the
    // run passes; a changed reference fails it.
    void runnerRow()
    {
        QuonFixture fixture;
        EmptyTestFolder folder;
        writeExports();
        QHash<QString, QVariant> params;
        csvReader reader{QString()};
        QVERIFY(csvImportTest(&reader).run(QString(), CompareTestBase::Export, params));
        const QString sample = QuonTest::sourceDir() + "/tests/regression/ledig.quon";
        const QString copy = fixture.dir.filePath("ledig.quon");
        QVERIFY(QFile::copy(sample, copy));
        QCOMPARE(runTest({"-TEST=IO:CsvImportTest", "-IOTEST", copy}), 0);
        QVERIFY(!LogCapture::texts().filter("compare_CSV_Data").isEmpty());
        QVERIFY(LogCapture::texts().filter("CsvImportTest: noch nicht verfügbar").isEmpty());

        writeFile(csvReader::testFolder() + "/Referenz/bank1.csv.txt", "Kodierung: UTF-8\n");
        QCOMPARE(runTest({"-TEST=IO:CsvImportTest", "-IOTEST", copy}), 1);
        QVERIFY(!LogCapture::texts(LogLevel::Error).filter("bank1.csv.txt").isEmpty());
    }

    // The developer slot on the running program tells how many files it tested.
    void developerSlot()
    {
        QuonFixture fixture;
        EmptyTestFolder folder;
        writeExports();
        QHash<QString, QVariant> params;
        csvReader reader{QString()};
        QVERIFY(csvImportTest(&reader).run(QString(), CompareTestBase::Export, params));
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).text("csvImportTest durchlaufen.\nAnzahl getesteter Dateien: 2").answer("OK");
        script.expect(Kind::Message).text("csvImportTest NICHT fehlerfrei durchlaufen.\nBitte überprüfen").answer("OK");
        const QString shot = qEnvironmentVariable("QUON_CSVCHECK_SCREENSHOT");
        ProgramRun run;
        run.then([&] {
            kxQvkMainWindow* w = mainWindow();
            run.check(QMetaObject::invokeMethod(w, "CalcCompareCsv"), "CalcCompareCsv");
            QFile::remove(csvReader::testFolder() + "/Referenz/bank2.csv.txt");
            run.check(QMetaObject::invokeMethod(w, "CalcCompareCsv"), "CalcCompareCsv ohne Referenz");
            if (!shot.isEmpty())
                w->window()->grab().save(shot);
            w->close();
        });
        QCOMPARE(run.run(), 0);
        QVERIFY(script.verify());
    }
};

QUON_TEST(TestCsvImportCheck)
#include "tst_csvimportcheck.moc"
