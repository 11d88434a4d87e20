/*
 * Builds the main window directly, without the program's start-up, and checks its registration,
 * its shortcuts, its commands and what it releases at its end. Every test makes the fixture before
 * the window, so the window is destroyed while the fixture still stands. Several effects are
 * posted as events: those tests look once before and once after the queue has run. Tests that put
 * a new case into the active project take it out again as their last step.
 */
#include "quonfixture.h"

#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QShortcut>
#include <QSignalSpy>

namespace {
// Counts its own destruction in an int that belongs to the test, so the count can still be read
// when the tree is gone. That int must outlive the tree, and is therefore declared before the
// window that holds it.
class TrackedTree : public kxImportTree
{
public:
    explicit TrackedTree(int* deleted) : m_deleted(deleted) {}
    ~TrackedTree() override { ++*m_deleted; }

private:
    int* m_deleted;
};
} // namespace

class TestKxQvkMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void constructionRegistersTheWindow()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QCOMPARE(window.objectName(), QStringLiteral("kxQvkMainWindow"));
        // The cast is needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(kxCommonApplication::commonMainWidget(), static_cast<QWidget*>(&window));
        QVERIFY(dynamic_cast<ViewController*>(window.viewController()));
        QVERIFY(!window.isPlanspielModus());
        QVERIFY(!window.cloudActionFlag());
        QVERIFY(window.importTree() == nullptr);
        const auto shortcuts = window.findChildren<QShortcut*>();
        QCOMPARE(shortcuts.size(), 2);
        for (QShortcut* s : shortcuts)
            QCOMPARE(s->context(), Qt::ApplicationShortcut);
        QStringList keys;
        for (QShortcut* s : shortcuts)
            keys << s->key().toString();
        // Sorted so that the order in which the window creates its shortcuts does not matter.
        keys.sort();
        QCOMPARE(keys, (QStringList{"Ctrl+Alt+P", "Ctrl+Alt+S"}));
    }

    void destructionReleasesTheImportTreeAndTheRegistration()
    {
        QuonFixture fixture;
        int deleted = 0;
        {
            kxQvkMainWindow window(nullptr, Qt::WindowFlags());
            window.setImportTree(new TrackedTree(&deleted));
            // The window owns the tree it is given: the second call deletes the first tree at once
            // (count 1), and the window's destructor deletes the second (count 2).
            window.setImportTree(new TrackedTree(&deleted));  // the former one goes
            QCOMPARE(deleted, 1);
        }
        QCOMPARE(deleted, 2);
        QCOMPARE(kxCommonApplication::commonMainWidget(), static_cast<QWidget*>(nullptr));
        const QStringList log = KltPlatformApi::LogCapture::texts();
        // indexOf on a string list compares whole entries, so this does not match the numbered
        // messages.
        const int first = log.indexOf(QStringLiteral("kxQvkMainWindow Destructor"));
        QVERIFY(first >= 0);
        int at = first;
        // Each search starts behind the previous hit, so the messages must come in the order 1 to
        // 5, though others may stand between them. A message that is absent gives -1, which is
        // never greater than at.
        for (int i = 1; i <= 5; ++i) {
            const int next = log.indexOf(QStringLiteral("kxQvkMainWindow Destructor%1").arg(i), at + 1);
            QVERIFY(next > at);
            at = next;
        }
    }

    void reshowGuard_data()
    {
        QTest::addColumn<int>("reshow");
        QTest::addColumn<int>("shown");
        QTest::newRow("not asked") << 0 << 0;
        QTest::newRow("asked") << 1 << 1;
    }
    void reshowGuard()
    {
        QFETCH(int, reshow);
        QFETCH(int, shown);
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The spy listens before the guard exists, and the count is taken after the guard's scope
        // has ended and the events have run twice. A show that is posted, or posted by another
        // posted event, is thus still counted.
        QSignalSpy spy(&window, &kxCommonMainWindow::backstageShown);
        {
            kxStartcenterReshowGuard guard;
            guard.setReshow(reshow);
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), shown);
    }

    // The return value of endPlanspielModus tells whether the mode is still on: false when it was
    // not active, true after "Nein", false after "Ja" and false after the silent end.
    void planspielModusIsLeftOnlyAfterYes()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QVERIFY(!window.endPlanspielModus(false));  // not active: nothing asked
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kxCommandEvt on(&window, cmd::PlanspielEin);
        QCOMPARE(window.switchPlanspielModus(&on, 0), 1);
        QVERIFY(window.isPlanspielModus());
        {
            KltServices::Interaction::ScriptGuard script;
            // The expectations follow the order of the two calls below: the first gets "Nein" and
            // leaves the mode on, so the second has something to ask about and gets "Ja".
            script.expect(KltServices::Interaction::Kind::Message).text("zunächst ausgeschaltet").answer("Nein");
            script.expect(KltServices::Interaction::Kind::Message).title("aktiv").answer("Ja");
            QVERIFY(window.endPlanspielModus(false));
            QVERIFY(!window.endPlanspielModus(false));
            QVERIFY(script.verify());
        }
        QVERIFY(!window.isPlanspielModus());
        // Switched on again, because the silent end has to be tried with the mode active.
        QCOMPARE(window.switchPlanspielModus(&on, 0), 1);
        QVERIFY(!window.endPlanspielModus(true));  // silent: no question
        // Other ids only refresh the hint; the answer is 1 for every id.
        kxCommandEvt other(&window, cmd::Save);
        QCOMPARE(window.switchPlanspielModus(&other, 0), 1);
        QVERIFY(!window.isPlanspielModus());
        kx_setSteuerPtr(ProjektIndex::activeIndex(), nullptr);
    }

    void testRunInitialisesInTheConstructor()
    {
        QuonFixture fixture;
        KLT::testrun::set(true);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QVERIFY(!window.isInitialised());
        QCOMPARE(window.filterReset(), 0);
        // Removing the topic filter when none is set leaves the mark; the
        // navigation is rebuilt all the same.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // Set up after the new case, so it counts the two commands alone: 1 after the first, 2
        // after the second.
        QSignalSpy rebuilt(&window, &kxQvkMainWindow::filterChanged);
        window.bearbeiten_activated(1354);
        QCOMPARE(window.filterReset(), 0);
        QCOMPARE(rebuilt.size(), 1);
        // With a filter in force it is marked as reset, and the filter is gone.
        kxTaxFilters::setMainFilter(ProjektIndex::activeIndex(), 2);
        window.bearbeiten_activated(1354);
        QCOMPARE(window.filterReset(), 1);
        QCOMPARE(kxTaxFilters::mainFilter(ProjektIndex::activeIndex()), kxTaxFilters::None);
        QCOMPARE(rebuilt.size(), 2);
        kx_setSteuerPtr(ProjektIndex::activeIndex(), nullptr);
    }

    void personDataUpdateIsPostedToTheMainWidget()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // Notes the flags of the update events sent to the window. The type is tested before the
        // cast, and returning false lets every event go on to the window.
        struct Catcher : QObject {
            QList<quint32> flags;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == kxUpdateGuiEvent::EventType)
                    flags << static_cast<kxUpdateGuiEvent*>(e)->flags();
                return false;
            }
        } catcher;
        window.installEventFilter(&catcher);
        window.resendCallPersDatenUpdateGuiEvent();
        // Still empty at this point, which shows that the event was posted and not sent directly.
        // The next line delivers the events waiting for this window.
        QVERIFY(catcher.flags.isEmpty());
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(catcher.flags, QList<quint32>{0x80});
    }

    void saveAnswersNotSaved()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kxCommandEvt save(&window, cmd::Save);
        QCOMPARE(window.saveCase(&save, ProjektIndex::activeIndex(), 0, QString()), 0);
    }

    void exitCommandClosesTheWindow()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The menu is built before the action is looked up by its object name.
        window.buildMenu();
        window.show();
        QAction* quit = window.findChild<QAction*>(QStringLiteral("actionBeenden"));
        QVERIFY(quit);
        quit->trigger();
        QVERIFY(window.isVisible());  // posted: handled from the event loop
        QCoreApplication::sendPostedEvents(&window);
        QVERIFY(!window.isVisible());
    }
};

QUON_TEST(TestKxQvkMainWindow)
#include "tst_kxqvkmainwindow.moc"
