// Reference files of the test harness: the line-list compare with its
// creation and re-creation of references, and the variable files and their compare.
#include <mainapp/harness/testharness.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
// Warnings and errors, each as "W: text" / "E: text", with the paths cut to their file names.
QStringList logged(const QString& dir)
{
    QStringList out;
    for (const auto& e : LogCapture::entries()) {
        if (e.level != LogLevel::Warning && e.level != LogLevel::Error && e.level != LogLevel::Fatal)
            continue;
        QString t = e.text;
        t.replace(QDir::toNativeSeparators(dir) + QLatin1Char('/'), QString());
        out << (e.level == LogLevel::Warning ? "W: " : e.level == LogLevel::Error ? "E: " : "F: ") + t;
    }
    return out;
}
} // namespace

class TestTestReference : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        LogCapture::clear();
        KLT::testrun::beginRun();
    }

    // One row per case of the compare: what stands in the reference
    // (":none" for no file), the generated lines, the two flags, and what is
    // logged and left on disk afterwards.
    void compare_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QStringList>("generated");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("recreate");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QByteArray>("referenceAfter");
        QTest::addColumn<QByteArray>("generatedAfter");
        QTest::addColumn<bool>("missing");

        const QStringList ab{"b = 2", "a = 1"};
        QTest::newRow("equal passes silently") << QByteArray("a = 1\nb = 2\n") << ab << false << false << QStringList()
                                               << QByteArray("a = 1\nb = 2\n") << QByteArray("<fehlt>") << false;
        QTest::newRow("re-sort only")
            << QByteArray("b = 2\r\na = 1") << ab << false << false
            << QStringList{"W: Referenz-Datei neu sortiert. (Datei: ref.txt)"} << QByteArray("a = 1\nb = 2\n")
            << QByteArray("<fehlt>") << false;
        QTest::newRow("blank lines take no part")
            << QByteArray("\n  \na = 1\n\t\nb = 2\n") << QStringList{"a = 1", " ", "", "b = 2"} << false << false
            << QStringList() << QByteArray("\n  \na = 1\n\t\nb = 2\n") << QByteArray("<fehlt>") << false;
        QTest::newRow("difference")
            << QByteArray("a = 1\nb = 3\n") << ab << false << false
            << QStringList{"E: Generierte und referenzierte Daten sind unterschiedlich. (Datei: gen.txt)"}
            << QByteArray("a = 1\nb = 3\n") << QByteArray("a = 1\nb = 2\n") << false;
        QTest::newRow("difference, create does not overwrite")
            << QByteArray("a = 1\nb = 3\n") << ab << true << false
            << QStringList{"E: Generierte und referenzierte Daten sind unterschiedlich. (Datei: gen.txt)"}
            << QByteArray("a = 1\nb = 3\n") << QByteArray("a = 1\nb = 2\n") << false;
        QTest::newRow("recreate on a difference")
            << QByteArray("a = 1\nb = 3\n") << ab << false << true
            << QStringList{"W: Referenz-Datei automatisch erstellt, Kopie der Generiert-Datei wurde in Referenz-Ordner "
                           "erzeugt. Bitte Test erneut laufen lassen. (Datei: ref.txt)"}
            << QByteArray("a = 1\nb = 2\n") << QByteArray("a = 1\nb = 2\n") << false;
        QTest::newRow("recreate on equal does nothing")
            << QByteArray("a = 1\nb = 2\n") << ab << false << true << QStringList() << QByteArray("a = 1\nb = 2\n")
            << QByteArray("<fehlt>") << false;
        QTest::newRow("missing, no flag")
            << QByteArray(":none") << ab << false << false
            << QStringList{"W: Referenz-Datei nicht vorhanden. (Datei: ref.txt)",
                           "W: Referenz-Datei nicht vorhanden, bitte ggf. Generiert-Datei in Referenz-Ordner kopieren. "
                           "(Datei: gen.txt)"}
            << QByteArray("<fehlt>") << QByteArray("a = 1\nb = 2\n") << true;
        QTest::newRow("missing, create")
            << QByteArray(":none") << ab << true << false
            << QStringList{"W: Referenz-Datei nicht vorhanden. Diese wird jetzt automatisch erzeugt und steht beim "
                           "nächsten Testlauf zur Verfügung. (Datei: ref.txt)",
                           "W: Referenz-Datei automatisch erstellt, Kopie der Generiert-Datei wurde in Referenz-Ordner "
                           "erzeugt. Bitte Test erneut laufen lassen. (Datei: ref.txt)"}
            << QByteArray("a = 1\nb = 2\n") << QByteArray("a = 1\nb = 2\n") << true;
        QTest::newRow("empty reference, create keeps it")
            << QByteArray(" \n\n") << ab << true << false
            << QStringList{"W: Referenz-Datei nicht vorhanden, bitte ggf. Generiert-Datei in Referenz-Ordner kopieren. "
                           "(Datei: gen.txt)"}
            << QByteArray(" \n\n") << QByteArray("a = 1\nb = 2\n") << true;
        QTest::newRow("nothing generated, no reference, create")
            << QByteArray(":none") << QStringList() << true << false
            << QStringList{"W: Referenz-Datei nicht vorhanden. Diese wird jetzt automatisch erzeugt und steht beim "
                           "nächsten Testlauf zur Verfügung. (Datei: ref.txt)",
                           "W: Referenz-Datei automatisch erstellt, Kopie der Generiert-Datei wurde in Referenz-Ordner "
                           "erzeugt. Bitte Test erneut laufen lassen. (Datei: ref.txt)"}
            << QByteArray("") << QByteArray("") << true;
        QTest::newRow("nothing generated, empty reference passes")
            << QByteArray("") << QStringList() << false << false << QStringList() << QByteArray("")
            << QByteArray("<fehlt>") << false;
    }
    void compare()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QStringList, generated);
        QTemporaryDir dir;
        const QString ref = dir.filePath("ref.txt");
        const QString gen = dir.filePath("gen.txt");
        if (reference != ":none")
            writeRaw(ref, reference);
        QFETCH(bool, create);
        QFETCH(bool, recreate);
        kx_compareTestReferenceLines(generated, ref, gen, create, recreate);
        QFETCH(QStringList, log);
        QCOMPARE(logged(dir.path()), log);
        QFETCH(QByteArray, referenceAfter);
        QCOMPARE(readAll(ref), referenceAfter);
        QFETCH(QByteArray, generatedAfter);
        QCOMPARE(readAll(gen), generatedAfter);
        // A missing reference fails the run whatever else it logs.
        QFETCH(bool, missing);
        QCOMPARE(KLT::testrun::missingReferenceNoted(), missing);
    }

    // A reference created on request passes the next run.
    void createdReferencePassesTheNextRun()
    {
        QTemporaryDir dir;
        const QString ref = dir.filePath("ref.txt");
        kx_compareTestReferenceLines({"x = ä€"}, ref, dir.filePath("gen.txt"), true, false);
        LogCapture::clear();
        KLT::testrun::beginRun();
        kx_compareTestReferenceLines({"x = ä€"}, ref, dir.filePath("gen.txt"), true, false);
        QCOMPARE(logged(dir.path()), QStringList());
        QCOMPARE(readAll(ref), QByteArray("x = \xc3\xa4\xe2\x82\xac\n"));
        QCOMPARE(KLT::testrun::runExitCode(), 0);
    }

    void prepareFolders()
    {
        QTemporaryDir dir;
        const QString casePath = dir.filePath("fall.quon");
        QDir(dir.path()).mkpath("Referenz");
        QDir(dir.path()).mkpath("Generiert/unter");
        writeRaw(dir.filePath("Referenz/fall.txt"), "alt\n");
        writeRaw(dir.filePath("Referenz/fall_daten_beleg.txt"), "bleibt\n");
        writeRaw(dir.filePath("Generiert/alt.txt"), "weg\n");
        kx_prepareTestReferenceFolders(casePath, "Referenz", KLT_DevDirectories::getTestGenerationSubDir());
        QVERIFY(!QFile::exists(dir.filePath("Referenz/fall.txt")));
        QVERIFY(QFile::exists(dir.filePath("Referenz/fall_daten_beleg.txt")));
        QVERIFY(!QFile::exists(dir.filePath("Generiert/alt.txt")));
        QVERIFY(QFileInfo(dir.filePath("Generiert/unter")).isDir());
        QTemporaryDir fresh;
        kx_prepareTestReferenceFolders(fresh.filePath("f.quon"), "Referenz", "Generiert");
        QVERIFY(QFileInfo(fresh.filePath("Referenz")).isDir());
        QVERIFY(QFileInfo(fresh.filePath("Generiert")).isDir());
        QCOMPARE(logged(dir.path()), QStringList());
    }

    void variableLines()
    {
        const auto map = kx_parseTestVariableLines(
            {"a = 1", "a = 2", " = x", "ohne", "b = c = d", "leer = ", "k=v"});
        QCOMPARE(map.keys(), (QStringList{"a", "b", "leer"}));
        QCOMPARE(map.value("a"), QStringLiteral("2"));
        QCOMPARE(map.value("b"), QStringLiteral("c = d"));
        QCOMPARE(map.value("leer"), QString());
    }

    // Variable files are UTF-8 both ways, whatever the locale.
    void variableFilesAreUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("v.txt");
        QMap<QString, QString> vars{{"Straße", "Köln €"}, {"b", "x = y"}};
        QVERIFY(kx_writeTestVariableFile(path, vars));
        QCOMPARE(readAll(path), QByteArray("Stra\xc3\x9f" "e = K\xc3\xb6ln \xe2\x82\xac\nb = x = y\n"));
        bool ok = false;
        QCOMPARE(kx_readTestVariableFile(path, &ok), vars);
        QVERIFY(ok);
    }

    void compareVariables_data()
    {
        QTest::addColumn<QStringList>("reference");
        QTest::addColumn<QStringList>("generated");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("result");
        QTest::newRow("equal") << QStringList{"a = 1"} << QStringList{"a = 1"} << QStringList() << false;
        QTest::newRow("added") << QStringList{"a = 1"} << QStringList{"a = 1", "b = 2"}
                               << QStringList{"E: Variable hinzugekommen: b = 2"} << true;
        QTest::newRow("removed") << QStringList{"a = 1", "b = 2"} << QStringList{"a = 1"}
                                 << QStringList{"E: Variable weggefallen: b = 2"} << true;
        QTest::newRow("changed") << QStringList{"a = 1"} << QStringList{"a = 3"}
                                 << QStringList{"E: Wert unterschiedlich: a Referenz='1' Generiert='3'"} << true;
        QTest::newRow("all three in key order")
            << QStringList{"a = 1", "c = 3"} << QStringList{"b = 2", "c = 4"}
            << QStringList{"E: Variable weggefallen: a = 1", "E: Wert unterschiedlich: c Referenz='3' Generiert='4'",
                           "E: Variable hinzugekommen: b = 2"}
            << true;
        QTest::newRow("both empty is fatal") << QStringList() << QStringList()
                                             << QStringList{"F: Keine Variablen in Referenz- und Generiert-Datei"} << true;
    }
    void compareVariables()
    {
        QFETCH(QStringList, reference);
        QFETCH(QStringList, generated);
        const bool r = kx_compareTestVariables(kx_parseTestVariableLines(reference), kx_parseTestVariableLines(generated));
        QFETCH(QStringList, log);
        QCOMPARE(logged(QString("-")), log);
        QFETCH(bool, result);
        QCOMPARE(r, result);
    }

    void writeStringList()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("l.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        kx_writeStringList(&f, {"eins", "zwei"});
        f.close();
        QCOMPARE(readAll(f.fileName()), QByteArray("eins\nzwei\n"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        kx_writeStringList(&f, {"drei"});
        f.close();
        QCOMPARE(readAll(f.fileName()), QByteArray("eins\nzwei\n"));
    }

    void freeSaveName()
    {
        QTemporaryDir dir;
        for (const char* n : {"a", "a1", "a12"})
            writeRaw(dir.filePath(n), "x");
        QCOMPARE(kx_freeTestSavePath(dir.filePath("a")), dir.filePath("a123"));
        QCOMPARE(kx_freeTestSavePath(dir.filePath("b")), dir.filePath("b"));
    }
};

QUON_TEST(TestTestReference)
#include "tst_testreference.moc"
