// The developer commands by number on a window of the program: numbers
// without action, the option switches with their notes, the database
// driver, the test flags kept in the ini, the posted batch takeover and the
// numbers whose function this version does not have.
#include <mainapp/developer/debugcommands.h>
#include <mainapp/developer/developercommands.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxevent.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QTableWidget>
#include <QTextEdit>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;

namespace {

const QString Private = QStringLiteral("Private");

// Commands reaching the window, by id and parameter.
class CommandSpy : public QObject
{
public:
    // Pairs of command id and parameter in order of arrival.
    QList<QPair<int, qintptr>> seen;
    // The event type is compared first and the cast then confirms the class before id and
    // parameter are read. Returning false lets the event go on to the window, so the spy watches
    // without changing what happens.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == kxCommandEvt::EventType)
            if (auto* c = dynamic_cast<kxCommandEvt*>(e))
                seen.append({c->getCommandId(), c->getLParam()});
        return false;
    }
};

} // namespace

// Each test presses numbers through debugHistory on a fresh window and checks the traces: test
// flags, ini, options, log and the questions asked. A ScriptGuard answers dialogs in place of a
// user; its expectations must be set before the command runs, and verify() afterwards tells
// whether they were met. A guard without expectations is used to show that a command asks nothing.
class TestDebugCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    // Declared after the fixture, so that it is also destroyed first should cleanup not have run.
    std::unique_ptr<kxQvkMainWindow> m_window;

private slots:
    void init()
    {
        // The fixture comes first because the window is built on the environment it sets up;
        // cleanup takes them down in the opposite order.
        m_fixture = std::make_unique<QuonFixture>();
        // The test flags are global to the process and would otherwise carry over from the
        // previous test.
        KLT::global::kx_setTestFlags(0);
        // Done for each test, so that a number one test has re-registered, such as 142, does not
        // depend on the order in which the tests run.
        DeveloperCommands::registerAll();
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
    }
    void cleanup()
    {
        // The window goes while its fixture still exists. Swapping the two resets would leave a
        // live window without the environment it was created in.
        m_window.reset();
        KLT::global::kx_setTestFlags(0);
        m_fixture.reset();
    }

    void numbersWithoutActionDoNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        QTest::newRow("151") << 151;
        QTest::newRow("3") << 3;
        QTest::newRow("65") << 65;
        QTest::newRow("149") << 149;
    }
    void numbersWithoutActionDoNothing()
    {
        QFETCH(int, id);
        // A value other than 0, so that a command clearing the flags would be noticed as well as
        // one setting them.
        KLT::global::kx_setTestFlags(0x4);
        Interaction::ScriptGuard script; // no question expected
        // Drops the lines logged while the window was built; the check for an empty log below then
        // covers the command alone.
        LogCapture::clear();
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        QVERIFY(script.asked().isEmpty());
        QCOMPARE(KLT::global::kx_getTestFlags(), 0x4u);
        // The flags were set in memory only. The key missing from the ini shows that the command
        // did not store them either.
        QVERIFY(!QuonIni().contains(QStringLiteral("TestFlags")));
        QVERIFY(LogCapture::texts().isEmpty());
    }

    // Unlike the numbers without action, which stay silent, these answer with a message that names
    // the number. Flags and log file must be as init left them.
    void notBuiltNumbersSaySoAndChangeNothing_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {70, 142})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void notBuiltNumbersSaySoAndChangeNothing()
    {
        QFETCH(int, id);
        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Der Entwicklerbefehl %1 ist in dieser Version noch nicht verfügbar. Es wurde nichts geändert.")
                      .arg(id));
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        QCOMPARE(KLT::global::kx_getTestFlags(), 0u);
        QVERIFY(!kx_isLogFile());
    }

    void registeredActionReplacesTheNotice()
    {
        int ran = 0;
        // The action holds a reference to the local ran, so it must be taken out again before this
        // test returns; a later press of 142 would otherwise write to a dead variable.
        DebugCommands::add(142, [&ran](kxQvkMainWindow&, int id) { ran = id; });
        Interaction::ScriptGuard script;
        m_window->debugHistory(142);
        QCOMPARE(ran, 142);
        QVERIFY(script.asked().isEmpty());
        // A null action removes the entry. run() then answers false, which is how a caller learns
        // that nothing was registered for the number.
        DebugCommands::add(142, nullptr); // back to none
        QVERIFY(!DebugCommands::run(*m_window, 142));
    }

    void optionSwitchWritesAndTells_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("key");
        // An invalid QVariant means that the option is not written beforehand, which is a
        // different start from a stored 0.
        QTest::addColumn<QVariant>("stored"); // invalid: unset
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("note");
        const QVariant unset;
        QTest::newRow("66 unset") << 66 << "DebugAnlage" << unset << 1 << "Anlage-Debug-Logs an.";
        QTest::newRow("66 from 1") << 66 << "DebugAnlage" << QVariant(1) << 0 << "Anlage-Debug-Logs aus.";
        QTest::newRow("67 from 0") << 67 << "TestFinanzamtsdatenUpdate" << QVariant(0) << 1
                                   << "Test des Finanzamtsdatenupdate aktiviert.";
        // Any number but 0 counts as switched on, so 5 turns to 0 and not to 1.
        QTest::newRow("79 from 5") << 79 << "UseStartcenter" << QVariant(5) << 0 << "Startcenter deaktiviert.";
        // The word in the note does not follow from the number written: 1 goes with "deaktiviert"
        // for 80 and 81, but with "aktiviert" for 84 and 86. Each row therefore spells out both.
        QTest::newRow("80 writes 1") << 80 << "performanceUpdateAll" << unset << 1 << "performanceUpdateAll deaktiviert.";
        QTest::newRow("81 writes 1") << 81 << "performanceDoActionInControlsMap" << unset << 1
                                     << "performanceDoActionInControlsMap deaktiviert.";
        QTest::newRow("82 writes 0") << 82 << "performanceSteuerberechnung" << QVariant(1) << 0
                                     << "performanceSteuerberechnung aktiviert.";
        QTest::newRow("84 writes 1") << 84 << "performanceDeleteUpdateBlocker" << unset << 1
                                     << "performanceDeleteUpdateBlocker aktiviert.";
        QTest::newRow("86 writes 1") << 86 << "UseELSTERZuordnung" << unset << 1
                                     << "Steuerberechnung mittels ELSTER-Zuordnung-DB befüllen -> aktiviert.";
        QTest::newRow("88 unset") << 88 << "UseMacStyleOnWindows" << unset << 1
                                  << "Mac-Style aktiviert. Bitte das Programm neu starten.";
        QTest::newRow("94 true") << 94 << "checkIfDifferentFileDeaktivieren" << QVariant(1) << 0
                                 << "Neuladen des bereits geladenen Falles ohne vorheriges Schließen deaktiviert.";
        // A stored text is read as a truth value too: "ja" counts as on, so the switch writes 0.
        QTest::newRow("95 text ja") << 95 << "disableStatusCalcAtDue" << QVariant(QStringLiteral("ja")) << 0
                                    << "Statusberechnung bei der Datenübernahme aktiviert.";
        QTest::newRow("107 unset") << 107 << "enableNewHistory" << unset << 1 << "neue History aktiviert.";
        QTest::newRow("109 from 1") << 109 << "useNewEmbeddedAssistants" << QVariant(1) << 0
                                    << "Eingebettete Assistenten werden nicht verwendet (Bspw. Bescheidprüfung).";
        QTest::newRow("117 unset") << 117 << "enableDlgSubFlyout" << unset << 1 << "DLGSublist-Flyout aktiviert.";
    }
    void optionSwitchWritesAndTells()
    {
        QFETCH(int, id);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, written);
        QFETCH(QString, note);
        // The stored type is kept, as text and number take different ways through the switch. With
        // an invalid value neither branch runs and the option stays unset.
        if (stored.type() == QVariant::String)
            kxOptionsGlobal::updateOptionData(DatenTyp(stored.toString()), key, Private);
        else if (stored.isValid())
            kxOptionsGlobal::updateOptionData(DatenTyp(stored.toInt()), key, Private);
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(note);
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        QCOMPARE(kxOptionsGlobal::getOptionData(key, Private).toInt(), written);
        // The value written persists in the option store.
        kxOptionsGlobal::reload();
        // The first comparison could be met by the value held in memory; after reload() it has to
        // come from the store.
        QCOMPARE(kxOptionsGlobal::getOptionData(key, Private).toInt(), written);
    }

    // Twice restores 0 or 1; any other number becomes 0, then 1.
    void integerSwitchTwice()
    {
        // 7 is neither 0 nor 1: the first press gives 0, the second 1, and the 7 does not come
        // back.
        kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("DebugAnlage"), Private);
        Interaction::ScriptGuard script;
        // The two messages are expected in this order, one for each press.
        script.expect(Kind::Message).text(QStringLiteral("Anlage-Debug-Logs aus."));
        script.expect(Kind::Message).text(QStringLiteral("Anlage-Debug-Logs an."));
        m_window->debugHistory(66);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DebugAnlage"), Private).toInt(), 0);
        m_window->debugHistory(66);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DebugAnlage"), Private).toInt(), 1);
        QVERIFY(script.verify());
    }

    // 83 tells what the cache map answers, whatever was written.
    void cacheSwitchFollowsTheCacheMap_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("note");
        QTest::newRow("nothing waiting") << false << "performanceDBLeerCache deaktiviert.";
        QTest::newRow("records waiting") << true << "performanceDBLeerCache aktiviert.";
    }
    void cacheSwitchFollowsTheCacheMap()
    {
        QFETCH(bool, waiting);
        QFETCH(QString, note);
        DatenBase root(QStringLiteral("Root"));
        // The cache is shared by every DatenBase, so entries left by earlier tests would make the
        // row with nothing waiting fail.
        DatenBase::clearEmptyCachedDBs();
        // Asking for this record puts an entry into the cache, and that is what changes the answer
        // of switchCacheMap().
        if (waiting)
            root.GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), nullptr, true, true, false, true);
        // Confirms the state the row claims. The command asks the map again afterwards and must
        // get the same answer, so this first question may not use it up.
        QCOMPARE(DatenBase::switchCacheMap(), waiting);
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(note);
        m_window->debugHistory(83); // unset: writes 1
        QVERIFY(script.verify());
        // The option is 1 in both rows although the notes differ, which shows that the note does
        // not come from the value written.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("performanceDBLeerCache"), Private).toInt(), 1);
        // Cleared while root still exists, and so that the next test starts with an empty cache.
        DatenBase::clearEmptyCachedDBs();
    }

    void undoRedoSwitchHidesTheButtons()
    {
        // The buttons live in the title bar of a frameless window.
        m_window.reset();
        // The old window is released before this one is made, so two main windows do not exist
        // side by side. cleanup later destroys the new one like any other.
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::FramelessWindowHint);
        // Both actions get an icon before they are fetched; the check below makes sure that they
        // exist before they are used.
        m_window->setActionIcon(KltPlatformApi::KltFramelessMainWindow::Undo, QIcon());
        m_window->setActionIcon(KltPlatformApi::KltFramelessMainWindow::Redo, QIcon());
        QAction* undo = m_window->getTitleBarAction(KltPlatformApi::KltFramelessMainWindow::Undo);
        QAction* redo = m_window->getTitleBarAction(KltPlatformApi::KltFramelessMainWindow::Redo);
        QVERIFY(undo && redo);
        // Made visible explicitly, so that the hidden state after the first press is the work of
        // the command and not the starting state.
        undo->setVisible(true);
        redo->setVisible(true);
        // Starting from 1, the first press writes 0 and hides both buttons and the second shows
        // them again. The key has to be spelled as it is stored.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("enableIndoRedo"), Private);
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("Undo/Redo deaktiviert."));
        script.expect(Kind::Message).text(QStringLiteral("Undo/Redo aktiviert."));
        m_window->debugHistory(108);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("enableIndoRedo"), Private).toInt(), 0);
        QVERIFY(!undo->isVisible());
        QVERIFY(!redo->isVisible());
        m_window->debugHistory(108);
        QVERIFY(undo->isVisible());
        QVERIFY(redo->isVisible());
        QVERIFY(script.verify());
    }

    void databaseDriverAlternates()
    {
        const QString key = QStringLiteral("DatenbankTreiber");
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Der Datenbank-Treiber wurde auf \"KXODBC\" umgeschaltet."));
        script.expect(Kind::Message).title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Der Datenbank-Treiber wurde auf \"QSQLITE\" umgeschaltet."));
        // Nothing is stored yet, and the first press already goes to KXODBC: an unset driver is
        // treated like the SQLite one.
        m_window->debugHistory(64);
        QCOMPARE(kxOptionsGlobal::getOptionData(key, Private).toQString(), QStringLiteral("KXODBC"));
        m_window->debugHistory(64);
        QCOMPARE(kxOptionsGlobal::getOptionData(key, Private).toQString(), DeveloperCommands::sqliteDriverName());
        QVERIFY(script.verify());
        // Any other text goes to KXODBC.
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("kxodbc")), key, Private);
        // The stored "kxodbc" differs from the driver's name in case alone and still does not
        // count as KXODBC, so the switch goes to KXODBC instead of back to SQLite.
        Interaction::ScriptGuard again;
        // A part of the message is enough to match; the full sentence was checked above.
        again.expect(Kind::Message).text(QStringLiteral("\"KXODBC\""));
        m_window->debugHistory(64);
        QCOMPARE(kxOptionsGlobal::getOptionData(key, Private).toQString(), QStringLiteral("KXODBC"));
        QVERIFY(again.verify());
    }

    void noAssertFlagOnlyTouchesItsBit_data()
    {
        QTest::addColumn<quint32>("before");
        QTest::newRow("other bits") << quint32(0x10204);
        QTest::newRow("none") << quint32(0);
        // Here 62 has nothing to add and must leave the value alone, while 63 still has to take
        // the bit away.
        QTest::newRow("already set") << quint32(0x4004);
    }
    void noAssertFlagOnlyTouchesItsBit()
    {
        QFETCH(quint32, before);
        KLT::global::kx_setTestFlags(before);
        Interaction::ScriptGuard script; // silent
        m_window->debugHistory(62);
        // 62 adds the one bit and 63 removes it. Comparing with the whole earlier value shows that
        // the other bits survive both, in memory and in the ini alike.
        QCOMPARE(KLT::global::kx_getTestFlags(), before | TESTFLAG_NO_ASSERT_MSG);
        QCOMPARE(QuonIni().getUInt(QStringLiteral("TestFlags")), before | TESTFLAG_NO_ASSERT_MSG);
        m_window->debugHistory(63);
        QCOMPARE(KLT::global::kx_getTestFlags(), before & ~TESTFLAG_NO_ASSERT_MSG);
        // The default 99 tells a missing key from a stored 0. In the row that starts with 0 a
        // plain read would give 0 in both cases and hide a value that was not written.
        QCOMPARE(QuonIni().getUInt(QStringLiteral("TestFlags"), 99), before & ~TESTFLAG_NO_ASSERT_MSG);
        QVERIFY(script.asked().isEmpty());
    }

    void batchTakeoverIsPostedAndReturns()
    {
        CommandSpy spy;
        m_window->installEventFilter(&spy);
        Interaction::ScriptGuard script;
        m_window->debugHistory(92);
        // An event sent directly would already have passed the filter here. The empty list shows
        // that the command was posted and waits for the event loop.
        QVERIFY(spy.seen.isEmpty()); // not yet handled when the command returns
        m_window->removeEventFilter(&spy);
        // Looked at from the loop without running the takeover (that asks for folders).
        auto* catcher = new CommandSpy;
        // Hands each event to the spy and then holds back the commands by returning true, so the
        // window does not get to run the takeover. Other events pass on to it.
        struct Eat : QObject {
            // Not owned: the spy is deleted by the test, after the filter has been removed from
            // the window.
            CommandSpy* spy;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                spy->eventFilter(o, e);
                return e->type() == kxCommandEvt::EventType;
            }
        } eat;
        eat.spy = catcher;
        m_window->installEventFilter(&eat);
        // Delivers the waiting command events of this window alone, without starting a full event
        // loop.
        QCoreApplication::sendPostedEvents(m_window.get(), kxCommandEvt::EventType);
        m_window->removeEventFilter(&eat);
        // The extra parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(catcher->seen, (QList<QPair<int, qintptr>>{{1339, 42}}));
        delete catcher;
        QVERIFY(script.asked().isEmpty());
    }

    void logFileCommands()
    {
        const QString file = m_fixture->dir.filePath(QStringLiteral("eigenes-log.txt"));
        {
            // A scope of its own ends this guard before the next one is created. Cancelling the
            // file choice must leave no log file open.
            Interaction::ScriptGuard script;
            script.expect(Kind::FileSave).title(QStringLiteral("LogFile")).cancel();
            m_window->debugHistory(60);
            QVERIFY(script.verify());
            QVERIFY(!kx_isLogFile());
        }
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("LogFile")).answerValue(file);
        m_window->debugHistory(60);
        QVERIFY(script.verify());
        QVERIFY(kx_isLogFile());
        // Written between opening and closing, so it belongs in the chosen file. The file is read
        // after 61 has closed it, when nothing can still sit in a write buffer.
        kx_logInfo(QStringLiteral("eine Zeile im eigenen Log"));
        m_window->debugHistory(61);
        QVERIFY(!kx_isLogFile());
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(in.readAll().contains("eine Zeile im eigenen Log"));
    }

    // 21 prepares what is not prepared yet, says so, and starts the dialog walk.
    void guiTestPreparation_data()
    {
        QTest::addColumn<bool>("logOpen");
        QTest::addColumn<bool>("flagSet");
        QTest::addColumn<QString>("start"); // how the message begins; empty: none
        // With log file and flag both in place there is nothing to tell, so no message is expected
        // and the walk starts directly.
        QTest::newRow("both prepared") << true << true << "";
        QTest::newRow("flag clear") << true << false << "Das TestFlag TESTFLAG_NO_ASSERT_MSG wurde gesetzt.\n";
        // When both are missing, the one message names the log file first and the flag after a
        // blank line; the longer text compared further down covers that joint.
        QTest::newRow("neither") << false << false << "Der Dateiname der Log-Datei ist \"";
    }
    void guiTestPreparation()
    {
        QFETCH(bool, logOpen);
        QFETCH(bool, flagSet);
        QFETCH(QString, start);
        // Qt's standard paths then lead to test folders, which keeps a log file placed there by
        // default away from the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        if (logOpen)
            QVERIFY(kx_openLogFile(m_fixture->dir.filePath(QStringLiteral("vorher.txt")), true));
        KLT::global::kx_setTestFlags(flagSet ? TESTFLAG_NO_ASSERT_MSG : 0);
        QString text;
        Interaction::ScriptGuard script;
        if (!start.isEmpty())
            script.expect(Kind::Message).title(QStringLiteral("LogFile")).text(start);
        m_window->debugHistory(21);
        QVERIFY(script.verify());
        if (!script.asked().isEmpty())
            text = script.asked().first().text;
        // Matching a part of the text would also accept the flag's sentence at the end of a longer
        // message. Comparing the beginning tells the row with the flag clear from the one with
        // neither.
        QVERIFY(start.isEmpty() ? script.asked().isEmpty() : text.startsWith(start));
        QVERIFY(kx_isLogFile());
        QCOMPARE(KLT::global::kx_getTestFlags(), TESTFLAG_NO_ASSERT_MSG);
        if (!logOpen) {
            // The file name is compared as the program spells it; changing the spelling there
            // means changing it here.
            QVERIFY(text.contains(QStringLiteral("dialogGrid_mimimumWidth.txt\"\nDie Log-Datei muss nach dem Test über das Menü geschlossen werden.\n\nDas TestFlag")));
        }
        // The walk has begun and writes into the log file.
        QVERIFY(!LogCapture::texts().filter(QStringLiteral("tryOpenDialogs:")).isEmpty());
        // Whether a log file is open is global state, and other tests in this class expect that
        // none is when they press their number.
        kx_deleteLogFile();
    }

    void invariantCheckWritesItsFileAndShowsIt()
    {
        QStandardPaths::setTestModeEnabled(true);
        auto steuer = std::make_unique<Steuer>();
        steuer->GetDB("Aa_[M]\\Aa0001_", true)->getVar("aa1_Vorname", QString(), true)->setValue(DatenTyp(QStringLiteral("Erika")));
        // The project list takes over the case. The local pointer is empty from here on, and the
        // active index set next is what lets the command find the case.
        kx_setSteuerPtr(ProjektIndex(0), std::move(steuer));
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        m_window->debugHistory(10);
        // The command uses a log file for its output and must have closed it again before it
        // returns.
        QVERIFY(!kx_isLogFile());
        QWidget* shown = nullptr;
        // The command returns no window, so it is looked up by object name among the top-level
        // ones. Hidden windows do not count.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("invariantAll") && w->isVisible())
                shown = w;
        QVERIFY(shown);
        QVERIFY(shown->windowTitle().startsWith(QStringLiteral("InvariantAll: ")));
        QVERIFY(shown->windowTitle().endsWith(QStringLiteral("invariantAll.txt")));
        // "InvariantAll: " is 14 characters long, so the rest of the title is the path of the file
        // written.
        QVERIFY(QFile::exists(shown->windowTitle().mid(14)));
        // The window is deleted by hand, as nothing else here closes it, and before the case it
        // reports on is dropped.
        delete shown;
        // The cases are global; a later test would otherwise find this one as the active case.
        kx_deleteAllSteuerPtr();
    }

    // 50: the stored properties of a chosen case file, the password verifier masked.
    void caseFileProperties_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("case") << "case" << true;
        QTest::newRow("no case") << "text" << false;
        // An empty kind stands for a cancelled file choice; the path built below is then not used.
        QTest::newRow("cancelled") << "" << false;
    }
    void caseFileProperties()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        const QString file = m_fixture->dir.filePath(kind == "case" ? "Fall.quon" : "notiz.txt");
        if (kind == "case") {
            Steuer steuer;
            steuer.setSteuerjahr(2018);
            FilePropertiesDict properties;
            properties.insert(QLatin1String(FallInfo::KeyName), DatenTyp(QStringLiteral("Max Muster")));
            properties.insert(QLatin1String(FallInfo::KeyPasswort), DatenTyp(QStringLiteral("geheimer-pruefwert")));
            // The file has to be written successfully first, or a missing dialog could be blamed
            // on the command. The casts give both sides the same type for the comparison.
            QCOMPARE(int(CaseFile::writeCase(file, steuer, properties)), int(CaseFile::Ok));
        } else if (kind == "text") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed when the block ends, so its content is on disk before the command
            // opens it.
            f.write("kein Fall");
        }
        // Declared before the guard whose handler fills it by reference, and so outlives it.
        QStringList rows;
        Interaction::ScriptGuard script;
        if (kind.isEmpty())
            script.expect(Kind::FileOpen).title(QStringLiteral("Fall")).cancel();
        else
            script.expect(Kind::FileOpen).title(QStringLiteral("Fall")).answerValue(file);
        if (shown)
            script.expect(Kind::Dialog).onDialog([&rows](QDialog* d) {
                // Read inside the handler, while the dialog is still there, as one "key=value"
                // text for each row. If the table is not found the loop does not run, and the
                // checks on rows below fail with an empty list.
                auto* table = d->findChild<QTableWidget*>(QStringLiteral("eigenschaften"));
                for (int r = 0; table && r < table->rowCount(); ++r)
                    rows << table->item(r, 0)->text() + QLatin1Char('=') + table->item(r, 1)->text();
                return 0;
            });
        m_window->debugHistory(50);
        QVERIFY(script.verify());
        if (shown) {
            QVERIFY2(rows.contains(QStringLiteral("FallName=Max Muster")), qPrintable(rows.join('|')));
            QVERIFY2(rows.contains(QStringLiteral("FallPasswort=********")), qPrintable(rows.join('|')));
            // Searches every row and not just the password's, so the value must not turn up under
            // another key either.
            QVERIFY(!rows.join('|').contains(QStringLiteral("geheimer-pruefwert")));
        }
    }

    // 1 takes a snapshot of the case's tree, 2 shows what changed since.
    void historyDifference()
    {
        auto steuer = std::make_unique<Steuer>();
        // This pointer stays valid when the case is handed over below: the ownership moves, the
        // object does not. It is used later to change the value in place.
        Variable* name = steuer->GetDB("Aa_[M]\\Aa0001_", true)->getVar("aa1_Vorname", QString(), true);
        name->setValue(DatenTyp(QStringLiteral("Erika")));
        kx_setSteuerPtr(ProjektIndex(0), std::move(steuer));
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        // The text of the window shown, with its title in front; the window then goes.
        const auto shownText = [] {
            QString text = QStringLiteral("<kein Fenster>");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* edit = qobject_cast<QTextEdit*>(w))
                    if (edit->objectName() == QStringLiteral("Debug-Verify") && edit->isVisible()) {
                        text = edit->windowTitle() + QStringLiteral(": ") + edit->toPlainText();
                        // Removed after reading, so the next call cannot pick up the old text. The
                        // loop runs over a copy of the window list, which the deletion does not
                        // disturb. If no window is found, the placeholder text makes the
                        // comparison fail.
                        delete edit;
                    }
            return text;
        };
        // Without a snapshot the command still opens its window and reports no difference, instead
        // of listing the whole tree as new.
        m_window->debugHistory(2); // no snapshot yet
        QCOMPARE(shownText(), QStringLiteral("dump Diff History: Kein Unterschied"));
        m_window->debugHistory(1);
        m_window->debugHistory(2);
        QCOMPARE(shownText(), QStringLiteral("dump Diff History: Kein Unterschied"));
        // Changes the live case after the snapshot. The line expected next holds the variable's
        // path, then the old and the new value.
        name->setValue(DatenTyp(QStringLiteral("Erna")));
        m_window->debugHistory(2);
        QCOMPARE(shownText(), QStringLiteral("dump Diff History: Aa_[M]\\Aa0001_\\aa1_Vorname: U:Erika -> U:Erna"));
        // A new snapshot replaces the old one: "Erna" is now the base, and the difference seen a
        // moment ago is gone.
        m_window->debugHistory(1);
        m_window->debugHistory(2);
        QCOMPARE(shownText(), QStringLiteral("dump Diff History: Kein Unterschied"));
        kx_deleteAllSteuerPtr();
    }

    void startupFlagsFromTheIni()
    {
        QuonIni().writeInt(QStringLiteral("TestFlags"), 0x4004, true);
        // Cleared here and again before the second call, so that each check of the warnings sees
        // those of its own call.
        LogCapture::clear();
        // The value read from the ini is returned and also becomes the flags in force, as the next
        // check shows.
        QCOMPARE(DeveloperCommands::applyStartupTestFlags(), 0x4004u);
        QCOMPARE(KLT::global::kx_getTestFlags(), 0x4004u);
        QVERIFY(!LogCapture::texts(KltPlatformApi::LogLevel::Warning).filter(QStringLiteral("TestFlags")).isEmpty());
        QVERIFY(DeveloperCommands::startupFlagsNote(0x4004).contains(QStringLiteral("0x4004")));
        QVERIFY(DeveloperCommands::startupFlagsNote(0).isEmpty());
        QuonIni().writeInt(QStringLiteral("TestFlags"), 0, true);
        LogCapture::clear();
        // Flags of 0 are applied without a warning, so a normal start leaves no note about test
        // flags in the log.
        QCOMPARE(DeveloperCommands::applyStartupTestFlags(), 0u);
        QVERIFY(LogCapture::texts(KltPlatformApi::LogLevel::Warning).isEmpty());
    }
};

QUON_TEST(TestDebugCommands)
#include "tst_debugcommands.moc"
