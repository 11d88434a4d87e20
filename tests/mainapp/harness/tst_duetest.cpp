// The takeover-intelligence test of the regression runner ("DueIntelligence"
// over the whole list): prepared variable files, then compared; what a
// difference, a "$$$" file and a case that cannot be opened do to the run.
#include <mainapp/harness/takeovertest.h>
#include <mainapp/harness/testharness.h>
#include <mainapp/harness/testrunner.h>
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/startupsupportoptions.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// The window the runner works with. It notes mode switches and opened files in calls, in order,
// and really loads each case into the active project; the remaining functions do nothing.
struct LoadingWindow : QuonTestRunner::Window {
    QStringList calls;
    void switchModeTo(quint32 mode) override { calls << QStringLiteral("mode %1").arg(mode); }
    bool openCaseFile(const QString& path, bool) override
    {
        // Only the file name is noted, so the expected calls do not depend on the temporary
        // folder.
        calls << QStringLiteral("open ") + QFileInfo(path).fileName();
        return CaseFile::isSuccess(KLT::global::kx_ladenDB(path, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0));
    }
    bool saveProjectByPath(const QString&) override { return false; }
    QString caseFileExtension() const override { return QStringLiteral(".quon"); }
    void guiTest(bool) override {}
    void printTest() override {}
    void restoreLastDialog() override {}
};

// Gives the captured errors and fatal messages in log order, marked "E " or "F ". Other levels are
// left out, so warnings do not disturb the comparisons.
QStringList problems()
{
    QStringList out;
    for (const auto& e : LogCapture::entries())
        if (e.level == LogLevel::Error)
            out << QStringLiteral("E ") + e.text;
        else if (e.level == LogLevel::Fatal)
            out << QStringLiteral("F ") + e.text;
    return out;
}

} // namespace

// Each data row gets a fresh fixture and an empty case folder from init(), so references and
// generated files of one row cannot reach the next.
class TestDueTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuonFixture> m_fixture;
    QString m_dir;

    // With an empty place the variable aa1_Ort is not created at all. Writing the same case again
    // with "Berlin" therefore counts as an added variable and not as a changed value.
    QString writeCase(const QString& name, const QString& ort)
    {
        Steuer s;
        s.setSteuerjahr(2018);
        s.setModi(1);
        s.getVar("aa1_Vorname", "Aa_[M]\\Aa0001_", true)->setValue(DatenTyp(QStringLiteral("Jürgen")));
        if (!ort.isEmpty())
            s.getVar("aa1_Ort", "Aa_[M]\\Aa0001_", true)->setValue(DatenTyp(ort));
        const QString path = QDir(m_dir).filePath(name);
        if (CaseFile::writeCase(path, s, {}) != CaseFile::Ok)
            qWarning("nicht geschrieben: %s", qPrintable(path));
        return path;
    }

    // Does one run as the command line would start it: "DueIntelligence" becomes
    // "-TEST=IO:DueIntelligence". The log is cleared right before the run, so problems()
    // afterwards speaks of this run alone.
    int run(const QString& subMode, const QStringList& names)
    {
        QStringList paths;
        for (const QString& n : names)
            paths << QDir(m_dir).filePath(n);
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon", "-TEST=IO:" + subMode}));
        QuonIni ini;
        LoadingWindow w;
        QuonTestRunner runner(w, *kx_getConstVarkelParameterPtr(), ini);
        LogCapture::clear();
        const int code = runner.run(paths);
        // The window ends with this function, so its calls are copied out for the tests to look
        // at.
        m_calls = w.calls;
        return code;
    }
    QStringList m_calls;

private slots:
    void init()
    {
        m_fixture.reset(new QuonFixture);
        m_dir = m_fixture->dir.filePath("faelle");
        QDir().mkpath(m_dir);
        // Mode 1 and the year 2018 match what writeCase() gives its cases; they are set before the
        // new project is made.
        KLT::Project::setAvailibleModi(0x1);
        KLT::Project::setCurrentModi(0x1);
        GlobalInst::instance().setSteuerjahr(2018);
        kx_neuesProjekt(ProjektIndex::activeIndex());
    }
    void cleanup()
    {
        // The loaded cases are dropped before the fixture and its folder go.
        kx_deleteAllSteuerPtr();
        m_fixture.reset();
    }

    // Prepared over a.quon, b.quon and c.quon; then the case named in
    // "changed" gets a place of residence; then the compare over "list".
    // "%1" in the lines stands for the cases' folder.
    void compare_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("generated");
        QTest::newRow("unchanged") << "" << QStringList{"a.quon", "b.quon"} << 0 << QStringList{} << QStringList{};
        QTest::newRow("one variable added")
            << "b.quon" << QStringList{"a.quon", "b.quon"} << 1
            << QStringList{"E Variable hinzugekommen: Root\\Aa_[M]\\Aa0001_\\aa1_Ort = U:Berlin"} << QStringList{"b.quon.txt"};
        // c.quon was changed too, yet no line and no generated file is expected for it: the run
        // ends at the "$$$" file and does not reach it.
        QTest::newRow("$$$ ends the list")
            << "c.quon" << QStringList{"a.quon", "x.$$$", "c.quon"} << 1
            << QStringList{"E Calculation: \"%1/x.$$$\" hat ungültige Dateiendung !"} << QStringList{};
        // Unlike the "$$$" file, a case that cannot be opened costs one fatal line and the run
        // goes on, so the change in c.quon is still found.
        QTest::newRow("second cannot be opened, third tested")
            << "c.quon" << QStringList{"a.quon", "fehlt.quon", "c.quon"} << 1
            << QStringList{"F Datei %1/fehlt.quon kann nicht geoeffnet werden.",
                           "E Variable hinzugekommen: Root\\Aa_[M]\\Aa0001_\\aa1_Ort = U:Berlin"}
            << QStringList{"c.quon.txt"};
        // neu.quon is written after the preparation and has no reference. Its listing is generated
        // all the same, and the run ends with 1.
        QTest::newRow("no reference")
            << "" << QStringList{"a.quon", "neu.quon"} << 1
            << QStringList{"F Referenz-Datei %1/Referenz/neu.quon.txt konnte nicht gelesen werden."} << QStringList{"neu.quon.txt"};
    }
    void compare()
    {
        QFETCH(QString, changed);
        QFETCH(QStringList, list);
        QFETCH(int, code);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, generated);
        for (const char* n : {"a.quon", "b.quon", "c.quon"})
            writeCase(n, QString());
        QCOMPARE(run("DueIntelligencePrepare", {"a.quon", "b.quon", "c.quon"}), 0);
        QCOMPARE(m_calls.first(), QStringLiteral("mode 1"));
        QCOMPARE(m_calls.filter("open").size(), 3);
        // The copy holds a valid case, so nothing but its ending can be the reason for refusing
        // it.
        QFile::copy(QDir(m_dir).filePath("a.quon"), QDir(m_dir).filePath("x.$$$"));
        writeCase("neu.quon", QString());
        if (!changed.isEmpty())
            writeCase(changed, "Berlin");
        // A value other than zero is needed here, as flags that were cleared and not put back
        // would look the same as flags that were zero before.
        KLT::global::kx_setTestFlags(TESTFLAG_DEVELOPER);
        QCOMPARE(run("DueIntelligence", list), code);
        // The run clears the flags for its cases and puts them back at its end.
        QCOMPARE(KLT::global::kx_getTestFlags(), quint32(TESTFLAG_DEVELOPER));
        KLT::global::kx_setTestFlags(0);
        QStringList expected;
        // replace() leaves a line without the mark as it is, whereas arg() would log a warning for
        // it.
        for (const QString& l : lines)
            expected << QString(l).replace("%1", QDir::toNativeSeparators(m_dir));
        QCOMPARE(problems(), expected);
        const QString gen = QDir(m_dir).filePath("Generiert");
        // A folder that does not exist lists as empty, so rows without generated files need no
        // case of their own.
        QCOMPARE(QDir(gen).entryList(QDir::Files), generated);
        for (const QString& g : generated) {
            // The generated file holds the whole new listing.
            const QStringList onDisk = kx_readTestLines(QDir(gen).filePath(g));
            // The first name is the same in both runs; finding it shows that more than the
            // difference was written.
            QVERIFY(onDisk.contains("Root\\Aa_[M]\\Aa0001_\\aa1_Vorname = U:Jürgen"));
        }
    }

    // Variable files are UTF-8, whatever the locale.
    void variableFileIsUtf8()
    {
        writeCase("a.quon", QStringLiteral("Görlitz"));
        QCOMPARE(run("DueIntelligencePrepare", {"a.quon"}), 0);
        QFile f(QDir(m_dir).filePath("Referenz/a.quon.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Raw bytes are compared, as decoding could hide a wrong encoding: ö is C3 B6 and ü is C3
        // BC. The escapes end properly because the r after them is no hexadecimal digit.
        QVERIFY(bytes.contains("aa1_Ort = U:G\xc3\xb6rlitz\n"));
        QVERIFY(bytes.contains("aa1_Vorname = U:J\xc3\xbcrgen\n"));
        QCOMPARE(run("DueIntelligence", {"a.quon"}), 0);
    }

    // Paths relative to where the run started hold after a load moved the
    // working folder (as the program's open path does).
    void relativePaths()
    {
        writeCase("a.quon", QString());
        writeCase("b.quon", QString());
        const QString before = QDir::currentPath();
        QDir::setCurrent(m_dir);
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon", "-TEST=IO:DueIntelligencePrepare"}));
        QuonDueIntelligence::Window w;
        w.switchModeTo = [](quint32) {};
        w.openCaseFile = [](const QString& path, bool) {
            const bool ok = CaseFile::isSuccess(
                KLT::global::kx_ladenDB(path, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0));
            // Moves away after each load. a.quon is opened before the first move, so b.quon is the
            // one that fails if its path is still relative by then.
            QDir::setCurrent(QDir::tempPath());
            return ok;
        };
        LogCapture::clear();
        QuonDueIntelligence::run(w, {"a.quon", "b.quon"}, *kx_getConstVarkelParameterPtr());
        // Put back before the comparisons, since a failing one returns at once and would leave the
        // later tests in another folder.
        QDir::setCurrent(before);
        QCOMPARE(problems(), QStringList{});
        QVERIFY(QFile::exists(QDir(m_dir).filePath("Referenz/a.quon.txt")));
        QVERIFY(QFile::exists(QDir(m_dir).filePath("Referenz/b.quon.txt")));
    }

    // With no cases the run still switches the mode once, opens nothing and ends with 0.
    void emptyList()
    {
        KLT::global::kx_setTestFlags(TESTFLAG_DEVELOPER);
        QCOMPARE(run("DueIntelligence", {}), 0);
        QCOMPARE(m_calls, QStringList{"mode 1"});
        KLT::global::kx_setTestFlags(0);
    }
};

QUON_TEST(TestDueTest)
#include "tst_duetest.moc"
