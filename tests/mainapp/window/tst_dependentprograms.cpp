// The programs of the program's own folder that must end before it quits:
// through the lister seam, and once for real from /proc.
#include <mainapp/window/dependentprograms.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mandverw/mvlink.h>
#include <platform/core/varkelparameter.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace Ia = KltServices::Interaction;

namespace {
// Used both as the pid of the listed peer and as the sender of its announcement; the two must
// agree for the peer to be recognised.
constexpr qint64 PeerPid = 900001;

// What the lister answers: the first list for the first call, the second
// for every later one (the user closed programs between them).
QList<kxRunningProgram> g_first;
QList<kxRunningProgram> g_later;
// Has to be reset before each data row, otherwise a later row would start with g_later.
int g_calls = 0;
QList<kxRunningProgram> listedPrograms()
{
    // The old value of the counter is compared: call one sees 0 and gets g_first, call two sees 1
    // and gets g_later.
    return g_calls++ == 0 ? g_first : g_later;
}

// Builds a path in the folder of the test executable, which counts as the program's own folder
// here. The file need not exist for the rows fed through the lister.
QString own(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

} // namespace

// Lets the list travel through QVariant, as the test data columns need; the macro has to stand at
// global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<kxRunningProgram>)

class TestDependentPrograms : public QObject
{
    Q_OBJECT
private slots:
    // Runs after a failed row too. Taking the lister out matters for
    // aProgramOfTheOwnFolderFromProc, which needs the real process list.
    void cleanup()
    {
        kx_setDependentProgramsLister(nullptr);
        VarkelParameter::setMVMode(0);
        mv_reset();
    }

    // "result" is the number of dependent programs still open when the user declines, and 0 when
    // none is left to wait for. Two programs and "Abbrechen" give 2; one program that is gone
    // after "OK" gives 0.
    void listed_data()
    {
        QTest::addColumn<QList<kxRunningProgram>>("first");
        QTest::addColumn<QList<kxRunningProgram>>("later");
        QTest::addColumn<bool>("clientManagement");
        QTest::addColumn<QStringList>("answers");  // to the questions, in order
        QTest::addColumn<QStringList>("shown");    // what the first question lists
        QTest::addColumn<int>("result");
        // The invented pids are offsets from the own one, so none of them can be mistaken for this
        // process.
        const qint64 self = QCoreApplication::applicationPid();
        const kxRunningProgram helper{self + 1, own(QStringLiteral("helfer")), QStringLiteral("Belegmanager")};
        const kxRunningProgram second{self + 2, own(QStringLiteral("zweiter")), QString()};
        const kxRunningProgram peer{PeerPid, own(QStringLiteral("mandverw")), QStringLiteral("Mandantenverwaltung")};
        const kxRunningProgram elsewhere{self + 3, QStringLiteral("/usr/bin/fremd"), QStringLiteral("Fremd")};
        const kxRunningProgram ownProcess{self, QCoreApplication::applicationFilePath(), QStringLiteral("quon")};
        // Only the folder is put in upper case, for example /build/tests/helfer becomes
        // /BUILD/TESTS/helfer; the program must still count as one of the own folder.
        kxRunningProgram upper = helper;
        upper.executable = QDir(QCoreApplication::applicationDirPath().toUpper()).filePath(QStringLiteral("helfer"));

        QTest::newRow("own only: no question") << QList<kxRunningProgram>{ownProcess} << QList<kxRunningProgram>{} << false
                                               << QStringList{} << QStringList{} << 0;
        QTest::newRow("the peer in client-management mode is never listed")
            << QList<kxRunningProgram>{ownProcess, peer} << QList<kxRunningProgram>{} << true << QStringList{} << QStringList{}
            << 0;
        // The same peer entry as in the row before; only the mode differs, and with it the
        // exemption.
        QTest::newRow("the peer outside client-management mode is listed")
            << QList<kxRunningProgram>{peer} << QList<kxRunningProgram>{} << false << QStringList{QStringLiteral("Abbrechen")}
            << QStringList{QStringLiteral("Mandantenverwaltung")} << 1;
        QTest::newRow("another folder is not listed")
            << QList<kxRunningProgram>{elsewhere} << QList<kxRunningProgram>{} << false << QStringList{} << QStringList{} << 0;
        // The same process appears three times, as it would with one entry per window; it must
        // give one line and count as 1.
        QTest::newRow("three windows listed once")
            << QList<kxRunningProgram>{helper, helper, helper} << QList<kxRunningProgram>{} << false
            << QStringList{QStringLiteral("Abbrechen")} << QStringList{QStringLiteral("Belegmanager")} << 1;
        QTest::newRow("no title: the executable's path")
            << QList<kxRunningProgram>{second} << QList<kxRunningProgram>{} << false << QStringList{QStringLiteral("Abbrechen")}
            << QStringList{second.executable} << 1;
        // The first call lists the helper and the question is answered with "OK"; the second call
        // lists just the own process, so the result is 0 without another question.
        QTest::newRow("closed, then OK: checked again")
            << QList<kxRunningProgram>{helper} << QList<kxRunningProgram>{ownProcess} << false << QStringList{QStringLiteral("OK")}
            << QStringList{QStringLiteral("Belegmanager")} << 0;
        QTest::newRow("declined with two") << QList<kxRunningProgram>{helper, second} << QList<kxRunningProgram>{} << false
                                           << QStringList{QStringLiteral("Abbrechen")}
                                           << QStringList{QStringLiteral("Belegmanager"), second.executable} << 2;
        QTest::newRow("the own folder in other letter case")
            << QList<kxRunningProgram>{upper} << QList<kxRunningProgram>{} << false << QStringList{QStringLiteral("Abbrechen")}
            << QStringList{QStringLiteral("Belegmanager")} << 1;
    }
    // Runs one row: sets the mode and the peer, installs the lister, answers the questions by
    // script, then compares the text of the first question and the returned count.
    void listed()
    {
        QFETCH(QList<kxRunningProgram>, first);
        QFETCH(QList<kxRunningProgram>, later);
        QFETCH(bool, clientManagement);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, shown);
        QFETCH(int, result);
        VarkelParameter::setMVMode(clientManagement ? 1 : 0);
        // The mode alone does not say which process is the peer; the announcement makes its pid
        // known, and 1 is the expected reply to it.
        if (clientManagement) {
            MvMessageContext ctx;
            ctx.senderPid = PeerPid;
            QCOMPARE(mv_onMessage(MvCode::Announce, long(PeerPid), &ctx), 1);
        }
        g_first = first;
        g_later = later;
        g_calls = 0;
        kx_setDependentProgramsLister(&listedPrograms);
        // Clears what earlier rows logged, so that the check for the foreign program at the end
        // can only match this row's call.
        KltPlatformApi::LogCapture::clear();
        int answer = -1;
        {
            Ia::ScriptGuard script;
            // Expectations are queued in the order of the answers. A row without answers queues
            // none and so expects that no question is asked.
            for (const QString& a : answers)
                script.expect(Ia::Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("abhängige Programme")).answer(a);
            answer = kx_askCloseDependentPrograms();
            QVERIFY(script.verify());
            // Rows that expect no question have nothing in asked(), so first() must not be called
            // for them.
            if (!shown.isEmpty()) {
                const QString text = script.asked().first().text;
                // Each name must occur exactly once, which catches duplicates; the count of list
                // items then catches entries that the row did not name.
                for (const QString& name : shown)
                    QCOMPARE(text.count(QStringLiteral("<b>%1</b>").arg(name)), 1);
                QCOMPARE(text.count(QStringLiteral("<li>")), shown.size());
            }
        }
        QCOMPARE(answer, result);
        // A program of another folder is logged, not listed.
        for (const kxRunningProgram& p : first)
            if (p.executable == QLatin1String("/usr/bin/fremd"))
                QVERIFY(KltPlatformApi::LogCapture::texts().contains(
                    QStringLiteral("Fremde Instanz: %1 /usr/bin/fremd").arg(p.pid)));
    }

    // A real second program started from the program's own folder, found in
    // /proc by its executable.
    void aProgramOfTheOwnFolderFromProc()
    {
        // The pid in the name keeps test processes running side by side from using the same file.
        const QString helper = own(QStringLiteral("helfer-%1").arg(QCoreApplication::applicationPid()));
        // QFile::copy does not overwrite, so a file left over from an earlier run would make it
        // fail.
        QFile::remove(helper);
        // A real copy is needed: for a symbolic link, /proc would give the target in /bin as the
        // executable, outside the own folder.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), helper));
        QProcess p;
        // The sleep outlasts the question but ends by itself after 30 seconds.
        p.start(helper, {QStringLiteral("30")});
        QVERIFY(p.waitForStarted(5000));
        int answer = -1;
        // Kept outside the block because the script is gone by the time the text is compared.
        QString text;
        {
            Ia::ScriptGuard script;
            script.expect(Ia::Kind::Message).title(QStringLiteral("Hinweis")).answer(QStringLiteral("Abbrechen"));
            answer = kx_askCloseDependentPrograms();
            QVERIFY(script.verify());
            if (!script.asked().isEmpty())
                text = script.asked().first().text;
        }
        // The process is ended and its file removed before answer and text are compared, as a
        // failing comparison leaves the function at once. Waiting also reaps the child, so it is
        // no longer in /proc for the last call.
        p.kill();
        p.waitForFinished(5000);
        QFile::remove(helper);
        QCOMPARE(answer, 1);
        // The helper has no window and therefore no title, so the question names it by its full
        // path.
        QVERIFY2(text.contains(QStringLiteral("<b>%1</b>").arg(helper)), qPrintable(text));
        // Gone: nothing is asked.
        Ia::ScriptGuard none;
        QCOMPARE(kx_askCloseDependentPrograms(), 0);
        QVERIFY(none.verify());
    }
};

QUON_TEST(TestDependentPrograms)
#include "tst_dependentprograms.moc"
