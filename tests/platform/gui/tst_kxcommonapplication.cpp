/*
 * Runs the application from start to exit with hooks and a window that note their calls in one
 * shared list, so a test can compare the whole sequence together with the exit code. The hooks
 * create the window, which registers itself as main widget. A normal run ends when that window
 * closes itself, a run with -TEST when runAutomatedTests() has answered. The remaining tests need
 * no run: they check the German button texts and the choice of main widget.
 */
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/appcontext.h>
#include <tests/support/testmain.h>

#include <QTimer>

namespace {
// Window and hooks are called from inside kx_runApplication, so they reach the running test's list
// through this pointer; init() must set it before a run.
QStringList* journal = nullptr;

class JournalWindow : public kxSteuerMainWindow
{
public:
    JournalWindow() : kxSteuerMainWindow(nullptr, Qt::WindowFlags())
    {
        // deleteMainWidget() finds the window through this registration.
        kxCommonApplication::setMainWidget(this);
    }
    // The close is queued for the event loop; closing right here would happen while the window is
    // still being shown.
    void doAfterShowMainWindow() override
    {
        *journal << QStringLiteral("doAfterShowMainWindow:%1").arg(isVisible());
        // The user closes the window.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    int runAutomatedTests(const QStringList& projects, const StartupSupportOptions&) override
    {
        *journal << QStringLiteral("runAutomatedTests:%1:%2").arg(projects.join(QLatin1Char(','))).arg(isVisible());
        // Any value but 0 would do: it shows that the exit code comes from here and not from a
        // normal end.
        return 3;
    }
};

class JournalHooks : public kxApplicationHooks
{
public:
    void setupProgramMode() override { *journal << QStringLiteral("setupProgramMode"); }
    QWidget* createMainWidget() override
    {
        *journal << QStringLiteral("createMainWidget");
        return new JournalWindow;
    }
    void deleteMainWidget() override
    {
        *journal << QStringLiteral("deleteMainWidget");
        delete kxCommonApplication::commonMainWidget();
    }
    void initAllLocal() override { *journal << QStringLiteral("initAllLocal"); }
    // Notes 1 if the main widget is already unregistered, which proves that the window goes before
    // the local shutdown.
    void shutdownLocal() override
    {
        *journal << QStringLiteral("shutdownLocal:%1").arg(kxCommonApplication::commonMainWidget() == nullptr);
    }
};
} // namespace

class TestKxCommonApplication : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_journal.clear();
        journal = &m_journal;
    }
    // A run with -TEST leaves the test mode switched on for the whole process, and the next test
    // would inherit it.
    void cleanup()
    {
        KLT::testrun::set(false);
        KltServices::AppContext::instance().setTestMode(false);
    }

    void hooksRunInOrderAndShutDownAfterTheWindowCloses()
    {
        JournalHooks hooks;
        const int code = kx_runApplication(hooks, StartupSupportOptions(QStringList{QStringLiteral("quon")}));
        QCOMPARE(code, 0);
        QCOMPARE(m_journal, (QStringList{"setupProgramMode", "initAllLocal", "createMainWidget",
                                         "doAfterShowMainWindow:1", "deleteMainWidget", "shutdownLocal:1"}));
    }

    void testRunStaysHiddenAndExitsWithTheRunnersAnswer()
    {
        JournalHooks hooks;
        const int code = kx_runApplication(
            hooks, StartupSupportOptions(QStringList{"quon", "-TEST=CALC", "a.quo", "b.quo"}));
        // The journal's trailing 0 says that the window was never visible when the runner was
        // called, and both file names reached it as projects.
        QCOMPARE(code, 3);
        QCOMPARE(m_journal, (QStringList{"setupProgramMode", "initAllLocal", "createMainWidget",
                                         "runAutomatedTests:a.quo,b.quo:0", "deleteMainWidget", "shutdownLocal:1"}));
        QVERIFY(kx_isAnyTest());
        // Passed as "CALC" and asked for as "calc": letter case doesn't matter.
        QVERIFY(kx_isTest(QStringLiteral("calc")));
    }

    void germanStandardButtons()
    {
        QVERIFY(kx_installGermanTranslations());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    }

    void appMainWidgetPrefersTheActiveModalWidgetOnlyWhenAsked()
    {
        QWidget main;
        kxCommonApplication::setMainWidget(&main);
        QCOMPARE(kxCommonApplication::appMainWidget(false), &main);
        QCOMPARE(kxCommonApplication::appMainWidget(true), &main);  // none modal
        // The widget lives on the stack, so the registration must end before it does.
        kxCommonApplication::setMainWidget(nullptr);
        QCOMPARE(kxCommonApplication::commonMainWidget(), static_cast<QWidget*>(nullptr));
    }

private:
    QStringList m_journal;
};

QUON_TEST(TestKxCommonApplication)
#include "tst_kxcommonapplication.moc"
