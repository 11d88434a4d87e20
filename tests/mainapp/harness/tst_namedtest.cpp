// The named tests' pieces: the test-flag lines of the environment block and
// the test exports into streams and files, with their refusals.
#include <mainapp/harness/namedtest.h>
#include <platform/core/projektindex.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {
QByteArray readAll(const QString& path)
{
    // A file that cannot be opened gives "<fehlt>", which holds neither "#" nor "Aa0001_", so a
    // missing export fails the contains checks.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}
} // namespace

// Each slot starts from the state init builds: an emptied home folder and a Steuer registered as
// the active project, with one value in each of two records. The exports take no tree as an
// argument, so they depend on that registration.
class TestNamedTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    QString m_home;

private slots:
    void init()
    {
        m_fixture = std::make_unique<QuonFixture>();
        // Test mode must be on before the location is read. Otherwise m_home would be the user's
        // real data folder, which is removed recursively here and in cleanup.
        QStandardPaths::setTestModeEnabled(true);
        m_home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(m_home).removeRecursively();
        auto steuer = std::make_unique<Steuer>();
        steuer->GetDB("Aa_[M]\\Aa0001_", true)->getVar("aa1_Vorname", QString(), true)->setValue(DatenTyp(QStringLiteral("Erika")));
        steuer->GetDB("Ad_[M]\\Sts0000_\\Sts0003_", true)->getVar("Lohnsteuer", QString(), true)->setValue(DatenTyp(12));
        kx_setSteuerPtr(ProjektIndex(0), std::move(steuer));
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        // Cleared last, so that nothing logged during the setup counts in the slots that expect
        // exact numbers of errors and asserts.
        LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        QDir(m_home).removeRecursively();
        m_fixture.reset();
    }

    void flagLines()
    {
        const QString indent(24, ' ');
        // 0x10003 is 65536 + 2 + 1 = 65539, so bits 0, 1 and 16 each give a line, lowest first.
        QCOMPARE(kx_testFlagLines(0x10003),
                 (QStringList{"info       Testflags: 65539 (hexadezimal 0x10003)", indent + "TESTFLAG 1 ist aktiv",
                              indent + "TESTFLAG 2 ist aktiv", indent + "TESTFLAG 2^16 ist aktiv"}));
        // Bit 15 is still shown as 32768, so the change to powers of two lies between bits 15 and
        // 16. The top bit needs an unsigned value: 2147483648 + 32768 = 2147516416.
        QCOMPARE(kx_testFlagLines(0x80008000u),
                 (QStringList{"info       Testflags: 2147516416 (hexadezimal 0x80008000)", indent + "TESTFLAG 32768 ist aktiv",
                              indent + "TESTFLAG 2^31 ist aktiv"}));
        QCOMPARE(kx_testFlagLines(0), QStringList{"info       Testflags: 0 (hexadezimal 0x0)"});
    }

    // The used-dialog listing: one line per record below the top level that
    // holds data; "dbdump" is not built and writes nothing.
    void dbExport()
    {
        QString text;
        {
            QTextStream s(&text);
            exportTestTree(s, "DB_useddlg");
        }
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        for (const QString& l : lines)
            QVERIFY2(l.contains('#'), qPrintable(l));
        QVERIFY(!lines.filter("Aa0001_").isEmpty());
        QVERIFY(!lines.filter("Sts0003_").isEmpty());
        // No assert up to here, so the one counted below comes from the two calls that follow.
        QCOMPARE(LogCapture::asserts().size(), 0);

        QString none;
        {
            QTextStream s(&none);
            exportTestTree(s, "dbdump");
            exportTestTree(s, "andere");
        }
        QCOMPARE(none, QString());
        QCOMPARE(LogCapture::asserts().size(), 1);
        QCOMPARE(LogCapture::asserts().at(0).text, QStringLiteral("Modus 0 nicht impl."));
    }

    void exportFiles()
    {
        exportTestFile("EXPORT", "db_useddlg");
        QVERIFY(readAll(m_home + "/EXPORT.db_useddlg").contains("#"));
        const QString target = m_fixture->dir.filePath("out.txt");
        // The part after "#" is the target path and replaces the default one, home folder plus
        // "prefix.selection".
        exportTestFile("fall.quon", "db_useddlg#" + target);
        QVERIFY(readAll(target).contains("Aa0001_"));
        QVERIFY(!QFile::exists(m_home + "/fall.quon.db_useddlg"));
    }

    // Names that would lead out of the home folder are refused.
    void unsafeNamesRefused_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("selection");
        QTest::newRow("parent") << "EXPORT" << "../db_useddlg";
        QTest::newRow("slash") << "EXPORT" << "db_useddlg/x";
        QTest::newRow("backslash") << "EXPORT" << "db\\x";
        QTest::newRow("prefix") << "../x.quon" << "db_useddlg";
    }
    void unsafeNamesRefused()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, selection);
        exportTestFile(prefix, selection);
        QCOMPARE(LogCapture::texts(LogLevel::Error).size(), 1);
        QVERIFY(LogCapture::texts(LogLevel::Error).at(0).contains("nicht zulässig"));
        // An absent folder also lists as empty, so this holds whether or not the export created
        // it.
        QVERIFY(QDir(m_home).entryList(QDir::Files).isEmpty());
        QVERIFY(!QFile::exists(QFileInfo(m_home).absolutePath() + "/EXPORT.db_useddlg"));
        // With the prefix "../x.quon", the default path would resolve to this file beside the home
        // folder.
        QVERIFY(!QFile::exists(QFileInfo(m_home).absolutePath() + "/x.quon.db_useddlg"));
    }
};

QUON_TEST(TestNamedTest)
#include "tst_namedtest.moc"
