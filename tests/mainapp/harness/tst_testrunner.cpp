// The regression runner over a list of cases, driven through a window that
// loads and saves with the program's case reader and writer: the whole-run
// sub-modes, the case loop, the chain of sub-tests, the save-and-reload
// compare, the conversion save, the protocol export and the exit code.
#include <mainapp/harness/testharness.h>
#include <mainapp/harness/testrunner.h>
#include <platform/casefile/casefile.h>
#include <platform/core/caseprotocol.h>
#include <platform/core/globalinst.h>
#include <platform/core/varkelparameter.h>
#include <platform/forms/csvimporttest.h>
#include <platform/gui/startupsupportoptions.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

struct FakeWindow : QuonTestRunner::Window {
    QStringList calls;
    int opened = 0;
    std::function<void(int)> afterOpen; // with the number of the open
    void switchModeTo(quint32 mode) override { calls << QStringLiteral("mode %1").arg(mode); }
    bool openCaseFile(const QString& path, bool) override
    {
        calls << QStringLiteral("open ") + QFileInfo(path).fileName();
        const bool ok = CaseFile::isSuccess(
            KLT::global::kx_ladenDB(path, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0));
        ++opened;
        if (ok && afterOpen)
            afterOpen(opened);
        return ok;
    }
    bool saveProjectByPath(const QString& path) override
    {
        calls << QStringLiteral("save ") + QFileInfo(path).fileName();
        return KLT::global::kx_sichernDB(path, ProjektIndex::activeIndex()) == 0;
    }
    QString caseFileExtension() const override { return QStringLiteral(".quon"); }
    void guiTest(bool w1280) override { calls << QStringLiteral("gui %1").arg(w1280); }
    void printTest() override { calls << QStringLiteral("print"); }
    void restoreLastDialog() override { calls << QStringLiteral("restore"); }
    bool importTest(const QString& key, QStringList& projects) override
    {
        if (!QStringList{"VelmoJson", "Velmo", "ElsterFormularImport"}.contains(key))
            return false;
        calls << QStringLiteral("import %1 %2").arg(key).arg(projects.size());
        return true;
    }
};

void setze(const QString& record, const QString& var, const DatenTyp& value)
{
    GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(record, true)->getVar(var, QString(), true)->setValue(value);
}

QStringList errors()
{
    QStringList out;
    for (const auto& e : LogCapture::entries())
        if (e.level == LogLevel::Error || e.level == LogLevel::Fatal)
            out << e.text;
        else if (e.level == LogLevel::Assert) // without the source line, which moves
            out << QStringLiteral("ASSERT ") + e.text.section(QStringLiteral("): "), 1);
    return out;
}

} // namespace

class TestTestRunner : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuonFixture> m_fixture;
    QString m_cases;

    QString writeCase(const QString& name, const QString& plz, bool withProtocol = false)
    {
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        s->setSteuerjahr(2018);
        s->setModi(1);
        setze(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_PLZ"), DatenTyp(plz));
        setze(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Ben")));
        setze(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Lina")));
        if (withProtocol) {
            Protokoll_::Entry e;
            e.aktion = 800;
            e.text = QStringLiteral("due_ESt_2017(1) <&>");
            e.zeit = QDateTime(QDate(2018, 5, 4), QTime(10, 0));
            s->protokoll().append(e);
        }
        const QString path = QDir(m_cases).filePath(name);
        if (KLT::global::kx_sichernDB(path, ProjektIndex::activeIndex()) != 0)
            qWarning("Fall nicht geschrieben: %s", qPrintable(path));
        kx_deleteAllSteuerPtr();
        kx_neuesProjekt(ProjektIndex::activeIndex());
        return path;
    }

    int runWith(FakeWindow& w, const QStringList& args, const QStringList& cases)
    {
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon"} + args));
        QuonIni ini;
        QuonTestRunner runner(w, *kx_getConstVarkelParameterPtr(), ini);
        LogCapture::clear();
        return runner.run(cases);
    }

    QString workFolder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/IO/");
    }

private slots:
    void init()
    {
        m_fixture.reset(new QuonFixture);
        m_cases = m_fixture->dir.filePath(QStringLiteral("faelle"));
        QDir().mkpath(m_cases);
        KLT::Project::setAvailibleModi(0x1 | 0x200);
        KLT::Project::setCurrentModi(0x1);
        GlobalInst::instance().setSteuerjahr(2018);
        kx_neuesProjekt(ProjektIndex::activeIndex());
        QDir(workFolder()).removeRecursively();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon"}));
        QDir(workFolder()).removeRecursively();
        m_fixture.reset();
    }

    void emptyListEndsAtOnceWithFlagsBack()
    {
        KLT::global::kx_setTestFlags(0x4);
        FakeWindow w;
        QCOMPARE(runWith(w, {"-TEST=IO", "-IOTEST"}, {}), 0);
        QCOMPARE(w.calls, QStringList());
        QCOMPARE(KLT::global::kx_getTestFlags(), quint32(0x4));
        KLT::global::kx_setTestFlags(0);
    }

    void wholeRunSubModes_data()
    {
        QTest::addColumn<QString>("subMode");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("call"); // the whole-list test's call, empty when it has none
        QTest::newRow("VelmoJson is not Velmo") << "VelmoJsonX" << "VelmoJson" << "import VelmoJson 1";
        QTest::newRow("Velmo with anything else") << "VelmoAlt" << "Velmo" << "import Velmo 1";
        QTest::newRow("ElsterFormularImport") << "ElsterFormularImport" << "ElsterFormularImport"
                                              << "import ElsterFormularImport 1";
    }
    void wholeRunSubModes()
    {
        const QString a = writeCase("a.quon", "10115");
        FakeWindow w;
        QFETCH(QString, subMode);
        QFETCH(QString, test);
        QFETCH(QString, call);
        // The list goes whole to the test, no case is loaded.
        QCOMPARE(runWith(w, {"-TEST=IO:" + QString(subMode), "-IOTEST"}, {a}), call.isEmpty() ? 1 : 0);
        QCOMPARE(w.calls, call.isEmpty() ? QStringList() : QStringList{call});
        QCOMPARE(errors(), call.isEmpty() ? QStringList{test + ": noch nicht verfügbar"} : QStringList());
    }

    // Which rows of the chain run, told by the window's calls and the log.
    void chain_data()
    {
        QTest::addColumn<QString>("subMode");
        QTest::addColumn<QString>("subTests");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("errors");
        const QStringList reload{"mode 1", "open a.quon", "save a", "open a"};
        const QStringList noReload{"mode 1", "open a.quon"};
        QTest::newRow("default: save and reload") << "IO" << "" << reload << QStringList();
        QTest::newRow("Calculation ends the case") << "Calculation" << "" << noReload << QStringList();
        QTest::newRow("Calculation with cmp_reload goes on") << "Calculation" << "cmp_reload" << reload << QStringList();
        QTest::newRow("EUR_Uebernahme_EUR without .EUR") << "EUR_Uebernahme_EUR" << "" << reload << QStringList();
        // The checker runs outside the income-surplus mode after the assertion.
        QTest::newRow("EUR_Uebernahme_EUR with .EUR")
            << "EUR_Uebernahme_EUR.EUR" << "" << reload
            << QStringList{"ASSERT KLT::Project::isModiActive( PROGRAM_MODE::EUE )"};
        QDir(csvReader::testFolder()).removeRecursively();
        QTest::newRow("CsvImportTest without test files")
            << "CsvImportTest" << "" << reload
            << QStringList{"csvImportTest: keine Testdateien in " + csvReader::testFolder()};
        QTest::newRow("verify goes on") << "IO.verify=1==2;" << "verify" << reload << QStringList();
        QTest::newRow("GUI ends the run") << "IO" << "GUI,1280" << QStringList{"mode 1", "open a.quon", "gui 1"}
                                          << QStringList();
        QTest::newRow("print ends the run") << "IO" << "print" << QStringList{"mode 1", "open a.quon", "print"}
                                            << QStringList();
        QTest::newRow("convertProtokoll ends the case") << "convertProtokoll" << "CreateReferenceIfNotExists"
                                                        << noReload << QStringList();
        // Without certificates beside the case nothing changes; the missing
        // reference fails the run.
        QTest::newRow("vaStDelete before the dump") << "vaStDelete" << "" << noReload << QStringList{};
    }
    void chain()
    {
        const QString a = writeCase("a.quon", "10115");
        FakeWindow w;
        QFETCH(QString, subMode);
        QStringList args{"-TEST=IO:" + QString(subMode), "-IOTEST"};
        QFETCH(QString, subTests);
        if (!subTests.isEmpty())
            args << "-SUBTEST=" + subTests;
        const int code = runWith(w, args, {a});
        QFETCH(QStringList, calls);
        QCOMPARE(w.calls, calls);
        QFETCH(QStringList, errors);
        QCOMPARE(::errors(), errors);
        QCOMPARE(code, errors.isEmpty() && !KLT::testrun::missingReferenceNoted() ? 0 : 1);
    }

    // Not an IO test: the first case fails to load, the second loads, the
    // third is skipped; LastProject names the second.
    void firstCaseThatLoadsIsTheOnlyOne()
    {
        const QString b = writeCase("b.quon", "10115");
        const QString c = writeCase("c.quon", "10117");
        const QString missing = QDir(m_cases).filePath("fehlt.quon");
        FakeWindow w;
        QCOMPARE(runWith(w, {"-TEST=IO"}, {missing, b, c}), 0);
        QCOMPARE(w.calls, (QStringList{"mode 1", "open fehlt.quon", "mode 1", "open b.quon"}));
        QCOMPARE(QuonIni().getString("LastProject"), b);
    }

    void autostartAppendsTheLastProject()
    {
        const QString a = writeCase("a.quon", "10115");
        const QString b = writeCase("b.quon", "10117");
        QuonIni().writeString("LastProject", b);
        FakeWindow w;
        runWith(w, {"-TEST=IO", "-IOTEST", "-AUTOSTART"}, {a});
        QCOMPARE(w.calls.filter("open "), (QStringList{"open a.quon", "open a", "open b.quon", "open b"}));
        // An IO run writes no LastProject.
        QCOMPARE(QuonIni().getString("LastProject"), b);
    }

    void ioTestCaseThatDoesNotLoadFailsTheRun()
    {
        FakeWindow w;
        QCOMPARE(runWith(w, {"-TEST=IO", "-IOTEST"}, {QDir(m_cases).filePath("fehlt.quon")}), 1);
    }

    void freeNameForTheCopy()
    {
        const QString a = writeCase("a.quon", "10115");
        QDir().mkpath(workFolder());
        for (const char* n : {"a", "a1", "a12"}) {
            QFile f(workFolder() + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        FakeWindow w;
        QCOMPARE(runWith(w, {"-TEST=IO", "-IOTEST"}, {a}), 0);
        QCOMPARE(w.calls, (QStringList{"mode 1", "open a.quon", "save a123", "open a123"}));
        // No error: the copy is deleted again.
        QVERIFY(!QFile::exists(workFolder() + "a123"));
    }

    void unchangedTreeLogsNothing()
    {
        const QString a = writeCase("a.quon", "10115", true);
        FakeWindow w;
        QCOMPARE(runWith(w, {"-TEST=IO", "-IOTEST"}, {a}), 0);
        QCOMPARE(errors(), QStringList());
        QVERIFY(!QFileInfo::exists(workFolder() + "_TREE_A"));
    }

    // One value changed after the reload: one error naming both dump files
    // and the changed lines; the dumps stay for inspection.
    void changedValueAfterReload()
    {
        const QString a = writeCase("a.quon", "10115");
        FakeWindow w;
        w.afterOpen = [](int n) {
            if (n == 2)
                setze(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_PLZ"), DatenTyp(QStringLiteral("99999")));
        };
        QCOMPARE(runWith(w, {"-TEST=IO", "-IOTEST"}, {a}), 1);
        const QStringList e = errors();
        QCOMPARE(e.size(), 1);
        const QString fileA = QDir::toNativeSeparators(workFolder() + "_TREE_A/a");
        const QString fileB = QDir::toNativeSeparators(workFolder() + "_TREE_B/a");
        QVERIFY2(e.first().startsWith(QStringLiteral("Nach Speichern-Laden unterschiedlicher Datenbaum siehe (%1,%2))\n")
                                          .arg(fileA, fileB)),
                 qPrintable(e.first()));
        QVERIFY(e.first().contains(QRegularExpression(QStringLiteral("\n- +Aa_\\[M\\]\\\\Aa0001_\\\\aa1_PLZ = U:10115"))));
        QVERIFY(e.first().contains(QRegularExpression(QStringLiteral("\n\\+ +Aa_\\[M\\]\\\\Aa0001_\\\\aa1_PLZ = U:99999"))));
        QVERIFY(kx_readTestLines(fileA).contains(QStringLiteral("    Aa_[M]\\Aa0001_\\aa1_PLZ = U:10115")));
        QVERIFY(kx_readTestLines(fileB).contains(QStringLiteral("    Aa_[M]\\Aa0001_\\aa1_PLZ = U:99999")));
    }

    void conversionSave()
    {
        const QString a = writeCase("a.quo", "10115");
        FakeWindow w;
        QCOMPARE(runWith(w, {"-TEST=IO", "-IOTEST", "-CONVERTALL"}, {a}), 0);
        QCOMPARE(w.calls, (QStringList{"mode 1", "open a.quo", "save a.quon"}));
        QVERIFY(QFile::exists(QDir(m_cases).filePath("a.quon")));
        QCOMPARE(KLT::global::kx_getTestFlags(), quint32(0));
    }

    void conversionSavePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("own extension") << "/f/a.quon" << "/f/a.quon";
        QTest::newRow("three letters replaced") << "/f/a.stx" << "/f/a.quon";
        QTest::newRow("four letters kept") << "/f/a.stxx" << "/f/a.stxx.quon";
        QTest::newRow("no dot") << "/f/a" << "/f/a.quon";
    }
    void conversionSavePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(QuonTestRunner::conversionSavePath(path, ".quon"), result);
    }

    void reloadSaveName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("suffix cut") << "/f/a.b.quon" << "a.b";
        QTest::newRow("blank before the suffix") << "/f/mein fall .quon" << "mein fall _";
        QTest::newRow("no suffix") << "/f/fall" << "fall";
    }
    void reloadSaveName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(QuonTestRunner::reloadSaveName(path), name);
    }

    void protocolExport()
    {
        const QString a = writeCase("a.quon", "10115", true);
        FakeWindow w;
        runWith(w, {"-TEST=IO:convertProtokoll", "-IOTEST"}, {a});
        QFile f(a + ".proto");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray doc = f.readAll();
        QVERIFY2(doc.startsWith("<!DOCTYPE Protokoll><Protokoll>\n<Fall>a.quon</Fall>\n<Protokolleintraege>\n"
                                "    <Timestamp>04.05.2018 10:00:00</Timestamp>\n    <Session>0</Session>\n"),
                 doc.constData());
        QVERIFY(doc.contains("<Action>Datenuebernahme</Action>"));
        QVERIFY(doc.contains("<Data2>due_ESt_2017(1) &lt;&amp;&gt;</Data2>"));
        QVERIFY(doc.endsWith("</Protokolleintraege>\n</Protokoll>\n"));
        // No reference beside the case: the run cannot pass.
        QVERIFY(KLT::testrun::missingReferenceNoted());
    }

    void emptyProtocolDocument()
    {
        Protokoll_ empty;
        QCOMPARE(kx_protokollDocument(&empty, "x.quon"),
                 QByteArray("<!DOCTYPE Protokoll><Protokoll>\n<Fall>x.quon</Fall>\n<Protokolleintraege/>\n</Protokoll>\n"));
        QCOMPARE(kx_protokollDocument(nullptr, "x.quon"), kx_protokollDocument(&empty, "x.quon"));
    }
};

QUON_TEST(TestTestRunner)
#include "tst_testrunner.moc"
