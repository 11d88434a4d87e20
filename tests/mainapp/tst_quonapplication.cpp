/*
 * Runs the application from its start arguments to its shutdown and compares the result with exact
 * expectations. Some tests drive the blocking kx_runApplication, with a timer set beforehand to
 * look at the windows from inside the event loop; others call single steps of kxQuonHooks directly
 * to look at the state in between. What happened is read back from the captured log, from the
 * GlobalInst singleton and from kxCommonApplication's main widget pointer. As these outlive a
 * single call, the tests build a QuonFixture before touching them, and direct calls of
 * initAllLocal or createMainWidget are paired with shutdownLocal or deleteMainWidget.
 */
#include "quonfixture.h"

#include <mainapp/views/anlagendb2parserfunction.h>
#include <mainapp/window/coreobserver.h>
#include <mainapp/window/kxquonapplication.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/elster/abgabeagent.h>
#include <platform/expressions/parserfunction.h>
#include <platform/gui/bookingfactory.h>
#include <platform/services/interactiontest.h>
#include <platform/system/osinfo.h>
#include <services/finance/core/zorvaneplugin.h>
#include <steuer/assfunc.h>
#include <tests/support/testmain.h>

#include <QMenuBar>
#include <QSqlDatabase>
#include <QTimer>
#include <QUndoStack>

namespace {
// Reports Windows whatever the host is. Tests install it through OsInfoOverride to reach the
// Windows title bar on other platforms.
class WindowsOs : public KltPlatformApi::OsInfo
{
public:
    int platform() const override { return PlatformWindows; }
};

// Keeps the captured log texts that start with one of three prefixes, in logged order. Other log
// output can therefore change without breaking the exact list comparison, while an added, lost or
// reordered line with one of these prefixes does break it.
QStringList lifecycleLines()
{
    QStringList out;
    for (const QString& t : KltPlatformApi::LogCapture::texts())
        if (t.startsWith(QLatin1String("kxCommonApplication: ")) || t.startsWith(QLatin1String("kxQvkMainWindow Destructor")) ||
            t.startsWith(QLatin1String("CoInitialize")))
            out << t;
    return out;
}
} // namespace

class TestQuonApplication : public QObject
{
    Q_OBJECT
private slots:
    // The rows fix the matching rule: an argument after the program path has to begin with
    // "-TEST", in upper case. Anything may follow the prefix, and the position among the arguments
    // does not matter.
    void testStartScan_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("test");
        QTest::newRow("-TEST") << QStringList{"quon", "-TEST"} << true;
        // The match is at index 2: "a.quo" is passed over and "-TESTCALC:x" counts because it
        // begins with "-TEST".
        QTest::newRow("-TEST with more") << QStringList{"quon", "a.quo", "-TESTCALC:x"} << true;
        // Index 0 holds the program path, so a program that is itself called "-TEST" does not
        // start a test run.
        QTest::newRow("program path never") << QStringList{"-TEST"} << false;
        QTest::newRow("program path never, others none") << QStringList{"-TESTquon", "a"} << false;
        QTest::newRow("lower case") << QStringList{"quon", "-test"} << false;
        QTest::newRow("no minus") << QStringList{"quon", "TEST"} << false;
        QTest::newRow("behind a slash") << QStringList{"quon", "/-TEST"} << false;
        QTest::newRow("slash form") << QStringList{"quon", "/TEST"} << false;
        QTest::newRow("none") << QStringList{"quon"} << false;
    }
    void testStartScan()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, test);
        // Owns the bytes that argv points into, so it has to live until quon_isTestStart has
        // returned. The pointers are taken in a second loop, once the list is complete. No null
        // pointer closes argv; its size alone bounds it.
        QList<QByteArray> storage;
        QVector<char*> argv;
        for (const QString& a : args)
            storage << a.toLocal8Bit();
        for (QByteArray& b : storage)
            argv << b.data();
        QCOMPARE(quon_isTestStart(argv.size(), argv.data()), test);
    }

    // kx_runApplication returns only when the event loop has ended, so the checks on the live
    // window sit in a timer callback that is set up before the call. The callback writes to locals
    // captured by reference, which are compared after the return.
    void runStartsShowsAndShutsDownInOrder()
    {
        QuonFixture fixture;
        kxQuonHooks hooks;
        QString caption;
        QStringList menus;
        bool visible = false;
        QTimer::singleShot(50, [&] {
            auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
            // Without a main window there is nothing to inspect or close. Leaving with 99 ends the
            // loop, so the test fails on the exit code instead of hanging or using a null pointer.
            if (!w)
                return QCoreApplication::exit(99);
            // Without a case the start center stands in for the main window.
            visible = !w->isVisible() && w->startCenter() && w->startCenter()->isVisible();
            caption = w->windowTitle();
            for (QAction* a : w->mainMenuBar()->actions())
                menus << a->text();
            // This close is what lets kx_runApplication return; the values above have to be read
            // before it because the window is deleted during shutdown.
            w->close();  // the user closes the window
        });
        const int code = kx_runApplication(hooks, StartupSupportOptions(QStringList{"quon"}));
        QCOMPARE(code, 0);
        QVERIFY(visible);
        QCOMPARE(caption, QStringLiteral(" quon 2018"));  // no case file: the program name with the income-tax year
        QCOMPARE(menus, (QStringList{"&Datei", "&Bearbeiten", "&Ansicht", "E&xtras", "&Hilfe"}));
        // The full sequence is compared: the window is destroyed after exec and before
        // shutdownLocal, so its destructor still runs while the local services are up.
        QCOMPARE(lifecycleLines(),
                 (QStringList{"kxCommonApplication: setupProgramMode", "kxCommonApplication: initAllLocal",
                              "CoInitialize: Done   - [0]", "kxCommonApplication: createMainWidget",
                              "kxCommonApplication: exec", "kxCommonApplication: deleteMainWidget",
                              "kxQvkMainWindow Destructor", "kxQvkMainWindow Destructor1", "kxQvkMainWindow Destructor2",
                              "kxQvkMainWindow Destructor3", "kxQvkMainWindow Destructor4", "kxQvkMainWindow Destructor5",
                              "kxCommonApplication: shutdownLocal"}));
        QCOMPARE(kxCommonApplication::commonMainWidget(), static_cast<QWidget*>(nullptr));
        QCOMPARE(KltPlatformApi::comInitCount(), 0);  // initialised and uninitialised once
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("enableIndoRedo"), QStringLiteral("Private")));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("validateDataABAactive"), QStringLiteral("Printer")).toInt(), 0);
    }

    // The main window stays hidden behind the start center, so closing the start center has to end
    // the event loop and still go through the complete shutdown.
    void closingTheStartCenterEndsTheProgram()
    {
        QuonFixture fixture;
        kxQuonHooks hooks;
        bool shown = false;
        QTimer::singleShot(50, [&] {
            auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
            if (!w || !w->startCenter())
                return QCoreApplication::exit(99);
            shown = w->startCenter()->isVisible();
            w->startCenter()->close();  // the window's own close button
        });
        // A start center that does not let the program end would hang here.
        QTimer guard;
        // Ends a stuck run after 10 seconds with 98. A missing start center leaves with 99 and
        // keeps shown false, so QVERIFY(shown) fails first in that case; a timeout with a visible
        // start center fails on the exit code.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(98); });
        guard.start(10000);
        const int code = kx_runApplication(hooks, StartupSupportOptions(QStringList{"quon"}));
        QVERIFY(shown);
        QCOMPARE(code, 0);
        QVERIFY(lifecycleLines().contains(QStringLiteral("kxCommonApplication: shutdownLocal")));
        QCOMPARE(kxCommonApplication::commonMainWidget(), static_cast<QWidget*>(nullptr));
    }

    // No timer closes a window here: with "-TEST" the run has to end by itself, return 0 and still
    // reach shutdownLocal.
    void testRunRunsHeadlessAndEnds()
    {
        QuonFixture fixture;
        kxQuonHooks hooks;
        const int code = kx_runApplication(hooks, StartupSupportOptions(QStringList{"quon", "-TEST"}));
        QCOMPARE(code, 0);
        QVERIFY(KltPlatformApi::LogCapture::texts().contains(QStringLiteral("kxCommonApplication: shutdownLocal")));
        // Mode 1024 is offered in test runs.
        QVERIFY(KLT::Project::isModiAvailible(0x400));
    }

    // Database names come from two sources. Names already set get the INSTCOUNT value appended, so
    // "Main" in slot 0 becomes "Main2"; names from the ini are taken as written, so slot 1 changes
    // from "interv" to "Eigen" and not to "Eigen2". A key without a number, such as DB_DIR,
    // belongs to slot 0.
    void instCountAndIniKeys()
    {
        QuonFixture fixture;
        {
            // The values have to be written before initAllLocal, which applies them to the slots;
            // the block also ends this object's life before that call.
            QuonIni ini;
            ini.writeString(QStringLiteral("INSTCOUNT"), QStringLiteral("2"));
            ini.writeString(QStringLiteral("DB_ODBC_NAME1"), QStringLiteral("Eigen"));
            ini.writeString(QStringLiteral("DB_DIR"), QStringLiteral("/daten"));
            ini.writeString(QStringLiteral("DB_NAME9"), QStringLiteral("form.db"));
            ini.writeString(QStringLiteral("DB_DIR29"), QStringLiteral("/letzter"));
            ini.writeString(QStringLiteral("DB_DIR30"), QStringLiteral("/zuviel"));
            ini.writeString(QStringLiteral("DB_DIR01"), QStringLiteral("/fuehrende-null"));
        }
        GlobalInst& g = GlobalInst::instance();
        g.SetDB_Odbc_Name(0, QStringLiteral("Main"));
        g.SetDB_Odbc_Name(1, QStringLiteral("interv"));
        g.SetDB_Odbc_Name(3, QStringLiteral("tooltips"));
        kxQuonHooks().initAllLocal();
        QCOMPARE(g.GetDB_Odbc_Name(0), QStringLiteral("Main2"));
        QCOMPARE(g.GetDB_Odbc_Name(3), QStringLiteral("tooltips2"));
        QCOMPARE(g.GetDB_Odbc_Name(1), QStringLiteral("Eigen"));  // the ini replaces without the suffix
        QCOMPARE(g.GetDB_Odbc_Name(2), QString());               // empty names get no suffix
        QCOMPARE(g.GetDB_Dir(0), QStringLiteral("/daten"));
        QCOMPARE(g.GetDB_Name(9), QStringLiteral("form.db"));
        QCOMPARE(g.GetDB_Dir(29), QStringLiteral("/letzter"));
        QCOMPARE(g.GetDB_Dir(1), QString());  // "01" is no key of slot 1
        kxQuonHooks().shutdownLocal();
    }

    // Counterpart to the suffix test: with no INSTCOUNT written, a name that is already set passes
    // through initAllLocal unchanged.
    void emptyInstCountKeepsNames()
    {
        QuonFixture fixture;
        GlobalInst::instance().SetDB_Odbc_Name(0, QStringLiteral("Varkel"));
        kxQuonHooks().initAllLocal();
        QCOMPARE(GlobalInst::instance().GetDB_Odbc_Name(0), QStringLiteral("Varkel"));
        kxQuonHooks().shutdownLocal();
    }

    void parserFunctionsAreRegisteredOnce()
    {
        QuonFixture fixture;
        kxParserfunctionFactory* factory = kxParserfunctionFactory::getParserfunctionFactory();
        // The factory is shared, so an earlier initAllLocal may have left both functions
        // registered. Removing them first proves that the next call is the one that registers
        // them.
        factory->removeFunction(QStringLiteral("AssiUserFunc"), 3);
        factory->removeFunction(QStringLiteral("AnlagenDB2_UserFunc"), 4);
        kxQuonHooks().initAllLocal();
        kxParserfunction* assi = factory->getFunction(QStringLiteral("AssiUserFunc"), 3);
        QVERIFY(dynamic_cast<AssiUserParserfunction*>(assi));
        QVERIFY(dynamic_cast<AnlagenDB2Parserfunction*>(factory->getFunction(QStringLiteral("AnlagenDB2_UserFunc"), 4)));
        kxQuonHooks().initAllLocal();
        // The same pointer after a second initAllLocal shows that the registered object was kept
        // and not replaced, so pointers obtained earlier stay usable.
        QCOMPARE(factory->getFunction(QStringLiteral("AssiUserFunc"), 3), assi);
        // Two calls, one for each initAllLocal above.
        kxQuonHooks().shutdownLocal();
        kxQuonHooks().shutdownLocal();
    }

    // Gives the shutdown something to release in its steps: a case with a log entry, a booking
    // plugin, a watched undo stack and an open database connection. Afterwards both the order of
    // the steps and the absence of these objects are checked.
    void shutdownReleasesInItsOrder()
    {
        QuonFixture fixture;
        kxQuonHooks().initAllLocal();
        kx_neuesProjekt(ProjektIndex::activeIndex());
        ProjektIndex::activeIndex().GetProtokoll()->Add(1, 2, QStringLiteral("Eintrag"));
        KLT::BookingFactory::getInstance()->addPlugin(new KLT::ZorvanePlugin, 0);
        // Still alive when activeStack() is checked, so the null result there comes from
        // shutdownLocal and not from the stack's own destruction.
        QUndoStack stack;
        KltServices::CoreObserver::instance()->watch(&stack);
        // A connection the database slots name is closed and removed.
        GlobalInst::instance().SetDB_Odbc_Name(7, QStringLiteral("quonShutdownTest"));
        // The returned QSqlDatabase is dropped at once. A copy held here would keep the connection
        // in use while the shutdown removes it.
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("quonShutdownTest"));
        // Drops what the setup logged, so the steps collected below stem from the shutdown alone.
        KltPlatformApi::LogCapture::clear();
        kxQuonHooks().shutdownLocal();
        QStringList steps;
        for (const QString& t : KltPlatformApi::LogCapture::texts())
            if (t.startsWith(QLatin1String("shutdownLocal: ")))
                steps << t.mid(15);
        // The prefix "shutdownLocal: " is 15 characters long, so mid(15) leaves the bare step
        // name, such as "Fall".
        QCOMPARE(steps, QStringList({QStringLiteral("Fensterstapel"), QStringLiteral("Protokoll und Rückgängig"),
                                     QStringLiteral("Datenbankverbindungen"), QStringLiteral("Abgabeagent und Buchungen"),
                                     QStringLiteral("Fall"), QStringLiteral("beendet")}));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("quonShutdownTest")));
        QVERIFY(!KLT::BookingFactory::getInstance()->getPlugin(0));
        QVERIFY(!KltServices::CoreObserver::instance()->activeStack());
        QVERIFY(!GetSteuerPtr(ProjektIndex::activeIndex()));
        QVERIFY(!KLT::AbgabeAgent::instance(false));
        // The slot lives in a singleton; emptying it keeps the removed connection's name out of
        // later work.
        GlobalInst::instance().SetDB_Odbc_Name(7, QString());
    }

    // No OsInfoOverride is installed here. The window then keeps the frame of the system and has
    // no title bar action of type 1.
    void nonWindowsWindowIsNotFrameless()
    {
        QuonFixture fixture;
        QWidget* w = kxQuonHooks().createMainWidget();
        auto* window = qobject_cast<kxQvkMainWindow*>(w);
        QVERIFY(window);
        QVERIFY(!window->isFramelessWindow());
        QVERIFY(!(window->windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(window->getTitleBarAction(1), static_cast<QAction*>(nullptr));
        kxQuonHooks().deleteMainWidget();
        QCOMPARE(kxCommonApplication::commonMainWidget(), static_cast<QWidget*>(nullptr));
    }

    void windowsWindowDrawsItsOwnTitleBar()
    {
        QuonFixture fixture;
        // Declared before the override that holds its address, so it is destroyed after the
        // override.
        WindowsOs windows;
        KltPlatformApi::OsInfoOverride os(&windows);
        KLT::Project::setCurrentModi(0x1);
        auto* window = qobject_cast<kxQvkMainWindow*>(kxQuonHooks().createMainWidget());
        QVERIFY(window);
        QVERIFY(window->isFramelessWindow());
        // Masking first means that all bits of the constant have to be set while further window
        // flags are allowed.
        QCOMPARE(int(window->windowFlags() & 0x0800D801), 0x0800D801);
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("window_close")));
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("window_minimize")));
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("window_maximize")));
        for (int type : {0, 1, 2, 3, 4, 5, 6})
            QVERIFY2(window->getTitleBarAction(type), qPrintable(QString::number(type)));
        // Undo and redo follow the form in use: offered, enabled once it has an entry to undo.
        QAction* undo = window->getTitleBarAction(3);
        QVERIFY(undo->isVisible());
        QVERIFY(!undo->isEnabled());
        {
            // The stack's index is the number of applied commands: push raises it from 0 to 1 and
            // enables undo, and triggering undo takes it back to 0, which disables undo and
            // enables redo (type 4). The block destroys the stack before the window is deleted.
            QUndoStack stack;
            KltServices::CoreObserver::instance()->watch(&stack);
            stack.push(new QUndoCommand(QStringLiteral("Eingabe")));
            QVERIFY(undo->isEnabled());
            undo->trigger();
            QCOMPARE(stack.index(), 0);
            QVERIFY(!undo->isEnabled());
            QVERIFY(window->getTitleBarAction(4)->isEnabled());
        }
        QCOMPARE(window->programStyle(), 0);
        kxQuonHooks().deleteMainWidget();
    }

    void siblingEditionTitleBar()
    {
        QuonFixture fixture;
        WindowsOs windows;
        KltPlatformApi::OsInfoOverride os(&windows);
        // Has to be set before createMainWidget, as the checks below concern a window built for
        // this edition: style 2 instead of 0 and no action of type 0. The value is global, so the
        // end of the test resets it.
        kxOptionsGlobal::setEdition(QStringLiteral("FK_ZUP_STD"));
        auto* window = qobject_cast<kxQvkMainWindow*>(kxQuonHooks().createMainWidget());
        QCOMPARE(window->programStyle(), 2);
        QCOMPARE(window->getTitleBarAction(0), static_cast<QAction*>(nullptr));  // no logo action in *FK*
        QVERIFY(window->property("STYLESHEET_MENUBAR_BACKGROUNDCOLOR").toString().startsWith("QMenuBar {background-color: #"));
        kxQuonHooks().deleteMainWidget();
        kxOptionsGlobal::setEdition(QString());
    }
};

QUON_TEST(TestQuonApplication)
#include "tst_quonapplication.moc"
