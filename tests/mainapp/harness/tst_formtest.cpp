// The form regression test's pieces: the selection, the compare of the
// reference set with the generated one, and the lock beside the case.
#include <mainapp/harness/formtest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {
// Creates missing parent folders first, so callers may name files in folders that do not exist
// yet. The file is closed when the function returns, so its bytes are on disk before the caller
// reads them. A failed QVERIFY leaves only this helper, not the calling test.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

// The log capture is the one state these tests share; files live in a temporary folder made anew
// by each test that needs one.
class TestFormTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row too, so the lines compare() collects belong to that row alone.
    void init() { LogCapture::clear(); }

    void selection_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("flags");
        // A range includes both ends, and the numbers come out sorted: 100-102 and then 5 give 5,
        // 100, 101, 102.
        QTest::newRow("range and single") << "FormularCompare.100-102.5" << QList<int>{5, 100, 101, 102} << "c";
        // Without a usable number the list holds the single value 65535 and is not empty. The
        // backwards range, the missing first number, the text and the zero below end the same way.
        QTest::newRow("alone") << "FormularCompare" << QList<int>{65535} << "c";
        QTest::newRow("backwards") << "FormularPrepare.7-3" << QList<int>{65535} << "p";
        QTest::newRow("no first") << "FormularCompare.-3" << QList<int>{65535} << "c";
        QTest::newRow("text") << "FormularCompare.abc" << QList<int>{65535} << "c";
        QTest::newRow("zero") << "FormularCompare.0" << QList<int>{65535} << "c";
        // An unreadable end does not discard the start: "4-x" still selects 4, whereas the
        // backwards "7-3" selects neither number.
        QTest::newRow("text last") << "FormularCompare.4-x" << QList<int>{4} << "c";
        QTest::newRow("duplicates") << "FormularCompare.3.3-4" << QList<int>{3, 4} << "c";
        // This keyword sets keepOutput alone; although it begins with "FormularCompare", the
        // compare flag stays off.
        QTest::newRow("keep output") << "FormularCompareElsterDrucknull" << QList<int>{65535} << "k";
        // An unknown keyword leaves the list empty, without the 65535 fallback, even though a
        // number follows it.
        QTest::newRow("no keyword") << "Formular.5" << QList<int>{} << "";
    }
    void selection()
    {
        QFETCH(QString, selection);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, flags);
        const auto s = QuonFormTest::PageSelection::parse(selection);
        QCOMPARE(s.formNumbers, numbers);
        // One letter per set flag in a fixed order, so a flag set by mistake fails the row just as
        // a missing one does.
        QString f;
        if (s.compare) f += 'c';
        if (s.prepare) f += 'p';
        if (s.keepOutput) f += 'k';
        QCOMPARE(f, flags);
    }

    // One row per file: reference and generated content (":none" when the
    // file is missing), the line logged and whether the generated copy stays.
    void compare_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("generated");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("kept");
        // The two contents differ only in their line ends, LF against CRLF, and count as
        // unchanged. The generated copy is then removed.
        QTest::newRow("unchanged annex") << "x.anl" << QByteArray("a\tb\n") << QByteArray("a\tb\r\n")
                                         << "I: FormularCompare: Anlage \"x\" ist unverändert !" << false;
        // Both contents are four bytes long, so only the content message fits; the next row has
        // four against five bytes and gets the size message.
        QTest::newRow("content") << "y.frm" << QByteArray("abc\n") << QByteArray("abd\n")
                                 << "E: FormularCompare: Formular \"y\" ist inhaltlich unterschiedlich !" << true;
        QTest::newRow("size") << "y.frm" << QByteArray("abc\n") << QByteArray("abcd\n")
                              << "E: FormularCompare: Formular \"y\" ist in der Größe unterschiedlich !" << true;
        QTest::newRow("no longer") << "z.frm" << QByteArray("abc\n") << QByteArray(":none")
                                   << "E: FormularCompare: Formular \"z\" wird nicht mehr erstellt!" << false;
        QTest::newRow("new") << "n.frm" << QByteArray(":none") << QByteArray("abc\n")
                             << "E: FormularCompare: Formular \"n\" wird neuerdings erstellt!" << true;
        // The one new file here that is kept without any log line.
        QTest::newRow("new elster data") << "2018elsterdata.xml" << QByteArray(":none") << QByteArray("<x/>\n")
                                         << "" << true;
    }
    void compare()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, generated);
        QFETCH(QString, logged);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString ref = dir.filePath("Referenz/f.quon");
        const QString gen = dir.filePath("Generiert/f.quon");
        QDir().mkpath(ref);
        QDir().mkpath(gen);
        // Both folders exist in any case; only the file is left out for ":none".
        if (reference != ":none")
            write(ref + '/' + file, reference);
        if (generated != ":none")
            write(gen + '/' + file, generated);
        QuonFormTest::compareFolders(ref, gen);
        QStringList lines;
        // Any level other than Error becomes "I: ", so a warning would show up under that prefix
        // as well.
        for (const auto& e : LogCapture::entries())
            lines << (e.level == LogLevel::Error ? "E: " : "I: ") + e.text;
        // The whole log is compared, so an additional line fails the row, and an empty expectation
        // means that nothing may be logged.
        QCOMPARE(lines, logged.isEmpty() ? QStringList() : QStringList{logged});
        QCOMPARE(QFile::exists(gen + '/' + file), kept);
        // An emptied generation folder goes.
        QCOMPARE(QDir(gen).exists(), kept);
    }

    void closesElsterData()
    {
        QTemporaryDir dir;
        // Written without its closing tag, which closeElsterData() has to append; the form beside
        // it is there for deleteOutput(), which must remove both files.
        write(dir.filePath("2018elsterdata.xml"), "<ElsterData>\n");
        write(dir.filePath("a.frm"), "x\n");
        QuonFormTest::closeElsterData(dir.path());
        QFile f(dir.filePath("2018elsterdata.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("<ElsterData>\n</ElsterData>\n"));
        QuonFormTest::deleteOutput(dir.path());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // A lock held elsewhere is refused; once released, or left by a process
    // that has ended, it is taken.
    void lock()
    {
        QTemporaryDir dir;
        const QString caseFile = dir.filePath("f.quon");
        {
            // The inner block ends the lifetime of both locks, so the file must be gone after it.
            // The second lock is refused although the same process holds the first.
            const QuonFormTest::Lock first(caseFile);
            QVERIFY(first.isLocked());
            QVERIFY(QFile::exists(caseFile + ".formtest.lck"));
            const QuonFormTest::Lock second(caseFile);
            QVERIFY(!second.isLocked());
        }
        QVERIFY(!QFile::exists(caseFile + ".formtest.lck"));
        // A lock file left behind: process id, application name and machine name, one per line.
        // Name and machine are this process's own, so only the id, which no running process is
        // expected to have, marks it as stale.
        write(caseFile + ".formtest.lck",
              "999999999\n" + QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        const QuonFormTest::Lock stale(caseFile);
        QVERIFY(stale.isLocked());
    }
};

QUON_TEST(TestFormTest)
#include "tst_formtest.moc"
