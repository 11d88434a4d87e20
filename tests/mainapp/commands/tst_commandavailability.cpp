/*
 * Holds the table of unbuilt commands against the main window's dispatch and against the queries
 * isAvailable, answersAtOnce and toolTip. One data-driven test turns the table's id ranges into
 * rows and sends each id through a real window. The others look at fixed ids, at the form of the
 * table itself, and at how installed help pages or the version string change an answer. Tests that
 * need program state build a QuonFixture first, and the help folder, which is global, is put back
 * by hand.
 */
#include <mainapp/commands/commandavailability.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using CommandAvailability::Unbuilt;
namespace Ia = KltServices::Interaction;

class TestCommandAvailability : public QObject
{
    Q_OBJECT
private slots:
    // Every command the table calls unbuilt really ends in "noch nicht
    // verfügbar" in the window's dispatch: taken, nothing done, never the
    // platform's silent "not handled". A function built later fails here
    // until its row leaves the table, so menus and dispatch cannot drift.
    void everyUnbuiltCommandEndsNotAvailable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("notice");  // what the user is told; empty: the log alone
        // A table row covers a closed id range, so a row from 10 to 12 would give three test rows.
        // The id in the name keeps them apart, since the function text is the same for the whole
        // range.
        for (const Unbuilt& row : CommandAvailability::unbuiltTable())
            for (int id = row.first; id <= row.last; ++id)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(id).arg(QString::fromUtf8(row.function))))
                    << id << QString::fromUtf8(row.step)
                    << (row.answer == CommandAvailability::Answer::AtOnce
                            ? QStringLiteral("Diese Funktion ist noch nicht verfügbar: %1.")
                                  .arg(QString::fromUtf8(row.function))
                            : QString());
    }
    void everyUnbuiltCommandEndsNotAvailable()
    {
        QFETCH(int, id);
        QFETCH(QString, step);
        QFETCH(QString, notice);
        // Declared before the window, so it is destroyed after it.
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QSignalSpy platform(&window, &kxSteuerMainWindow::commandNotHandled);
        // Cleared once the window stands, so that log entries from its construction cannot meet or
        // spoil the checks below.
        KltPlatformApi::LogCapture::clear();
        Ia::ScriptGuard script;
        // Rows with an empty notice script no message; for them the log line checked below carries
        // the proof.
        if (!notice.isEmpty())
            script.expect(Ia::Kind::Message).title("Hinweis").text(notice).answer("OK");
        QCOMPARE(KLT::global::SendQtWmCommand(window, quint16(id), 0u), 1);
        QVERIFY(script.verify());
        // The answer 1 alone does not show that the platform was left out; the silent signal does.
        QVERIFY(platform.isEmpty());
        QVERIFY(KltPlatformApi::LogCapture::texts().contains(
            QStringLiteral("%1 (%2): noch nicht verfügbar").arg(step).arg(id)));
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        GetFensterStack(-1);
    }

    void answersAndTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("save is built") << 3063 << true << false << "";
        QTest::newRow("new case is built") << 3060 << true << false << "";
        QTest::newRow("print and submission is built") << 3065 << true << false << "";
        QTest::newRow("year-end closing is built") << 1216 << true << false << "";
        QTest::newRow("update check is built") << 1585 << true << false << "";
        QTest::newRow("certificate retrieval is built") << 1430 << true << false << "";
        QTest::newRow("profile page Mitwirkung is built") << 1591 << true << false << "";
        QTest::newRow("new certificates are asked for") << 1307 << true << false << "";
        QTest::newRow("court decisions: answered at once")
            << 1622 << false << true << "Noch nicht verfügbar: Urteile zum Thema";
        // Not available does not mean answered at once: 1606 and 1683 hang on installed help pages
        // and give false for both, while 1622 gives true for atOnce.
        QTest::newRow("help without help files") << 1606 << false << false << "Noch nicht verfügbar: Hilfe";
        QTest::newRow("version notes without help files")
            << 1683 << false << false << "Noch nicht verfügbar: Versionshinweise";
    }
    void answersAndTexts()
    {
        QFETCH(int, id);
        QFETCH(bool, available);
        QFETCH(bool, atOnce);
        QFETCH(QString, toolTip);
        QuonFixture fixture;
        QCOMPARE(CommandAvailability::isAvailable(quint16(id)), available);
        QCOMPARE(CommandAvailability::answersAtOnce(quint16(id)), atOnce);
        QCOMPARE(CommandAvailability::toolTip(quint16(id)), toolTip);
    }

    // Every row says why its function cannot be built here.
    void everyRowSaysWhy()
    {
        // The length check rejects a null, empty or token reason, and a failure prints the
        // function of the row concerned.
        for (const CommandAvailability::Unbuilt& row : CommandAvailability::unbuiltTable())
            QVERIFY2(row.why && qstrlen(row.why) > 10, row.function);
    }

    // Rows never overlap: one id, one function.
    void rowsDoNotOverlap()
    {
        const auto& rows = CommandAvailability::unbuiltTable();
        for (int i = 0; i < rows.size(); ++i) {
            // A reversed range would make the id loop of the dispatch test run zero times, leaving
            // its ids untested without notice.
            QVERIFY(rows[i].first <= rows[i].last);
            // Each pair is compared once. Two ranges are apart when one ends before the other
            // begins: 10 to 12 against 12 to 15 fails, because neither 12 < 12 nor 15 < 10 holds.
            for (int j = i + 1; j < rows.size(); ++j)
                QVERIFY2(rows[i].last < rows[j].first || rows[j].last < rows[i].first,
                         qPrintable(QStringLiteral("%1 und %2").arg(rows[i].first).arg(rows[j].first)));
        }
    }

    void helpFollowsTheInstalledPages_data()
    {
        QTest::addColumn<QString>("file");  // the help file whose index page is installed
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("available");
        QTest::newRow("program help") << "quonhilfe" << 1604 << true;
        QTest::newRow("expert help") << "fachhilfe" << 1605 << true;
        QTest::newRow("context help is the expert help") << "fachhilfe" << 1606 << true;
        QTest::newRow("program help alone gives no expert help") << "quonhilfe" << 1605 << false;
        QTest::newRow("version notes need their own page") << "fachhilfe" << 1683 << false;
    }
    void helpFollowsTheInstalledPages()
    {
        QFETCH(QString, file);
        QFETCH(int, id);
        QFETCH(bool, available);
        QuonFixture fixture;
        const QDir help(fixture.dir.filePath(QStringLiteral("help")));
        QVERIFY(help.mkpath(file));
        QFile index(help.filePath(file + QStringLiteral("/index.html")));
        // Opening for writing creates the page, which stays empty: its presence is enough for the
        // expected answers.
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.close();
        KLT::QuonHelp::setHelpFolder(help.path());
        GlobalInst::instance().Setquon_hlp(QStringLiteral("quonhilfe.xml"));
        // The expert help is named after its page only in rows that install it. Otherwise it
        // points to a file without a page, so that 1605 must be false although the program help is
        // there.
        if (file == QLatin1String("fachhilfe"))
            GlobalInst::instance().Setfachhilf_hlp(QStringLiteral("fachhilfe.xml"));
        else
            GlobalInst::instance().Setfachhilf_hlp(QStringLiteral("fehlt.xml"));
        // Kept in a local because a failing QCOMPARE returns at once; the help folder has to be
        // reset before that can happen.
        const bool answer = CommandAvailability::isAvailable(quint16(id));
        KLT::QuonHelp::setHelpFolder(QString());
        QCOMPARE(answer, available);
    }

    void versionNotesPage_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("page");
        // The page name is the major number followed by a two-digit minor: 19.3.1 gives 1903, with
        // the third part left out, and 19.12 gives 1912. Without a minor number there is no page.
        QTest::newRow("major and minor") << "19.3.1" << "vers/1903.html";
        QTest::newRow("two-digit minor") << "19.12" << "vers/1912.html";
        QTest::newRow("no minor") << "19" << "";
        QTest::newRow("none") << "" << "";
    }
    void versionNotesPage()
    {
        QFETCH(QString, version);
        QFETCH(QString, page);
        QCOMPARE(CommandAvailability::versionNotesPage(version), page);
    }
};

QUON_TEST(TestCommandAvailability)
#include "tst_commandavailability.moc"
