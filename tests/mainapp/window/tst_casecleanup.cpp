/*
 * Drives a main window through case clean-up, initialisation, choice of the navigation view,
 * quitting and the update after a case was opened, and checks what each leaves behind. Methods
 * ending in _data supply the rows that the method of the same name fetches and runs once per row.
 * Auto-save, the lock file, the booking factory, the options and the dependent-programs lister are
 * reached through global functions, not through the window. The tests therefore set the state they
 * need before the call and undo much of it at the end, so that one row does not decide the result
 * of the next.
 */
#include "windowfixture.h"

#include <mainapp/window/dependentprograms.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QFile>

namespace {
// Adds nothing to its base. cleanUpCaseMatrix only needs some tree in the window, to see whether
// the window's pointer becomes null.
class Tree : public kxImportTree
{
};

// A window whose save answers as the test says, counting the calls.
class SavingWindow : public kxQvkMainWindow
{
public:
    SavingWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    // 1 plays a save that worked and 0 one that failed; the quit preparation has to stop on 0.
    int saveResult = 1;
    int saves = 0;
    // Replaces the real save, so no case file is written, and the project index, the number and
    // the file name are ignored.
    int saveCase(kxCommandEvt* event, ProjektIndex, int, const QString&) override
    {
        ++saves;
        // A save without an event is recorded as 0, which cannot be mistaken for the expected
        // command 3063.
        lastCommand = event ? event->getCommandId() : 0;
        return saveResult;
    }
    int lastCommand = 0;
};

// dependents() is a plain function and takes no arguments, so a row can reach it only through this
// list. quitPreparation clears it first, or a program of an earlier row would be reported again.
QList<kxRunningProgram> g_dependents;
QList<kxRunningProgram> dependents() { return g_dependents; }
} // namespace

class CaseCleanUpTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanUpCaseMatrix_data()
    {
        // 0 closes the case, 1 starts a new one and 2 switches the mode, as the row names say.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("keepFiles");
        QTest::addColumn<bool>("filesDropped");   // lock, auto-save, settings, booking plug-ins
        QTest::addColumn<bool>("importTreeGone");
        QTest::addColumn<bool>("newCase");

        // The files are dropped only if keepFiles is 0 and the mode is not 1. The import tree goes
        // in modes 0 and 1 whatever keepFiles says, and only mode 1 brings a new case.
        QTest::newRow("close") << 0 << 0 << true << true << false;
        QTest::newRow("close, files kept") << 0 << 1 << false << true << false;
        QTest::newRow("new case") << 1 << 0 << false << true << true;
        QTest::newRow("new case, files kept") << 1 << 1 << false << true << true;
        QTest::newRow("mode switch") << 2 << 0 << true << false << false;
        QTest::newRow("mode switch, files kept") << 2 << 1 << false << false << false;
    }

    // Puts each resource in place first, so that a missing one afterwards can only be the work of
    // cleanUpCase.
    void cleanUpCaseMatrix()
    {
        QFETCH(int, mode);
        QFETCH(int, keepFiles);
        QFETCH(bool, filesDropped);
        QFETCH(bool, importTreeGone);
        QFETCH(bool, newCase);

        WindowFixture f;
        const QString caseFile = f.dir.filePath(QStringLiteral("fall.quon"));
        QVERIFY(LockFile::lockFile(caseFile));
        // Without this check a lock that was never written would look like one that was cleaned
        // up.
        QVERIFY(QFile::exists(caseFile + QStringLiteral(".lck")));
        AutoSave::initAutoSave(3182);
        KLT::BookingFactory::getInstance()->addPlugin(new KLT::BookingPlugin, 0);
        f.window->setImportTree(new Tree);
        f.steuer()->SetSichernNoetig(); // a new case starts without the mark

        f.window->cleanUpCase(mode, keepFiles);

        // The column says "dropped" and the check asks "exists", hence the negation: close has
        // true, so the .lck file must be gone.
        QCOMPARE(QFile::exists(caseFile + QStringLiteral(".lck")), !filesDropped);
        QCOMPARE(AutoSave::isArmed(), !filesDropped);
        // Not negated like its neighbours: the clean-up that drops the lock also writes the window
        // geometry to the settings, so the entry appears instead of vanishing.
        QCOMPARE(QuonIni().contains(QStringLiteral("MainWindowGeometry")), filesDropped);
        QCOMPARE(KLT::BookingFactory::getInstance()->count(), filesDropped ? 0 : 1);
        QCOMPARE(f.window->importTree() == nullptr, importTreeGone);
        QCOMPARE(f.logged(QStringLiteral("neuesProjekt();")), newCase);
        QCOMPARE(f.logged(QStringLiteral("control->reset(true);")), mode == 1);
        QCOMPARE(f.window->viewController()->resetCount(), mode == 1 ? 1 : 0);
        QVERIFY(f.steuer());
        // The mark set above survives unless the case was replaced, so it shows whether the old
        // case or a new one is in the slot.
        QCOMPARE(f.steuer()->SichernNoetig(), !newCase);
        // Rows that keep the files still hold the lock here; it has to go before the next row
        // takes its own.
        LockFile::cleanUpLockFile();
    }

    void initPreparesTheWindow()
    {
        WindowFixture f;
        // An old name is set first, since an empty name after init() would otherwise prove
        // nothing.
        f.window->setFName(f.dir.filePath(QStringLiteral("alt.quon")));
        f.window->init();
        QVERIFY(f.window->getFName().isEmpty());
        QVERIFY(AutoSave::isArmed());
        QCOMPARE(AutoSave::commandId(), 3182u);
        QVERIFY(KLT::BookingFactory::getInstance()->getPlugin(0));
        QCOMPARE(f.window->filterReset(), 0);
        // init() only prepares the window; it does not yet count as initialised.
        QVERIFY(!f.window->isInitialised());
    }

    void navigationViewByOption_data()
    {
        QTest::addColumn<bool>("testRun");
        QTest::addColumn<int>("dlgViewer");
        QTest::addColumn<QString>("viewClass");
        // The test run wins over the option: with the same 0x10 the tool box comes only outside a
        // test run. A value that is neither 0x10 nor 0x40, such as 0, falls back to the theme
        // view.
        QTest::newRow("test run") << true << 0x10 << "kxNaviThemeView";
        QTest::newRow("tool box") << false << 0x10 << "kxNaviToolBoxView";
        QTest::newRow("theme bar") << false << 0x40 << "kxNaviThemeBarView";
        QTest::newRow("other value") << false << 0 << "kxNaviThemeView";
    }

    void navigationViewByOption()
    {
        QFETCH(bool, testRun);
        QFETCH(int, dlgViewer);
        QFETCH(QString, viewClass);
        WindowFixture f;
        KLT::testrun::set(testRun);
        kxOptionsGlobal::updateOptionData(DatenTyp(dlgViewer), QStringLiteral("DlgViewer"), QString());
        // createMainNaviView keeps an existing view, as the end of this test shows, so an old one
        // has to go before the option can take effect.
        f.window->deleteMainNaviView();
        f.window->createMainNaviView();
        QVERIFY(f.window->mainNaviView());
        QCOMPARE(QString::fromLatin1(f.window->mainNaviView()->metaObject()->className()), viewClass);
        QWidget* first = f.window->mainNaviView();
        f.window->createMainNaviView();
        QCOMPARE(f.window->mainNaviView(), first); // a second call keeps the view
    }

    void nodeFilterShowsRelevantNodes()
    {
        WindowFixture f;
        kxNaviTree_ tree;
        for (int id : {0, 5, 6})
            tree.addNode(kxNaviNode{id, QStringLiteral("N%1[M]").arg(id), QString(), true, -1});
        kx_setNaviTree(&tree);
        // Only node 6 counts as irrelevant, so of 0, 5 and 6 the view shows 0 and 5.
        kx_setNaviRelevanceHook([](int id) { return id != 6; });
        f.window->deleteMainNaviView();
        f.window->createMainNaviView();
        auto* view = qobject_cast<kxNaviView*>(f.window->mainNaviView());
        QVERIFY(view);
        QCOMPARE(view->shownNodeIds(), (QList<int>{0, 5}));
        // In this mode the relevance hook no longer hides nodes, so node 6 appears after the
        // rebuild.
        KLT::Project::setCurrentModi(8);
        view->rebuild();
        QCOMPARE(view->shownNodeIds(), (QList<int>{0, 5, 6}));
        // The tree is a local declared after the fixture and is destroyed before the window. The
        // global pointer and the view are therefore taken away while it still exists.
        kx_setNaviRelevanceHook(nullptr);
        kx_setNaviTree(nullptr);
        f.window->deleteMainNaviView();
    }

    void quitPreparation_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("answer"); // the save question's button, empty: no question
        QTest::addColumn<int>("saveResult");
        QTest::addColumn<bool>("dependent");
        QTest::addColumn<int>("expectedSaves");
        // 0 lets the program quit, 1 keeps it running.
        QTest::addColumn<int>("expected");

        // With auto-save on, a case that has a file is saved even without changes; a case without
        // a file is saved only if it was changed.
        QTest::newRow("auto-save, file: silent save") << true << true << false << "" << 1 << false << 1 << 0;
        QTest::newRow("auto-save, no file, no changes") << true << false << false << "" << 1 << false << 0 << 0;
        QTest::newRow("auto-save, no file, changes") << true << false << true << "" << 1 << false << 1 << 0;
        QTest::newRow("auto-save, save fails") << true << true << false << "" << 0 << false << 1 << 1;
        QTest::newRow("asked, Nein") << false << false << true << "Nein" << 1 << false << 0 << 0;
        QTest::newRow("asked, Ja") << false << false << true << "Ja" << 1 << false << 1 << 0;
        QTest::newRow("asked, Ja, save fails") << false << false << true << "Ja" << 0 << false << 1 << 1;
        QTest::newRow("asked, Abbrechen") << false << false << true << "Abbrechen" << 1 << false << 0 << 1;
        QTest::newRow("dependent program still runs") << false << false << false << "" << 1 << true << 0 << 1;
    }

    void quitPreparation()
    {
        QFETCH(bool, autoSave);
        QFETCH(bool, withFile);
        QFETCH(bool, changed);
        QFETCH(QString, answer);
        QFETCH(int, saveResult);
        QFETCH(bool, dependent);
        QFETCH(int, expectedSaves);
        QFETCH(int, expected);

        QuonFixture fixture;
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // The save question carries this name as its title, and the script below looks for it.
        GlobalInst::instance().setProgModeName(QStringLiteral("Einkommensteuer"));
        SavingWindow window;
        window.saveResult = saveResult;
        // Both branches are needed because arming outlasts a row: the rows that expect a question
        // must not inherit an armed auto-save.
        if (autoSave)
            AutoSave::initAutoSave(3182);
        else
            AutoSave::cleanUpAutoSave();
        const QString caseFile = fixture.dir.filePath(QStringLiteral("fall.quon"));
        if (withFile) {
            window.setFName(caseFile);
            QVERIFY(LockFile::lockFile(caseFile));
        }
        if (changed)
            GetSteuerPtr(ProjektIndex::activeIndex())->SetSichernNoetig();
        g_dependents.clear();
        // The entry needs a process id other than the test's own; its display name must appear in
        // the message.
        if (dependent)
            g_dependents << kxRunningProgram{QCoreApplication::applicationPid() + 1,
                                             QCoreApplication::applicationDirPath() + QStringLiteral("/helfer"),
                                             QStringLiteral("Mandantenverwaltung")};
        kx_setDependentProgramsLister(&dependents);

        int result = -1;
        {
            // Only the questions a row expects are scripted. The script covers just this one call
            // and ends before the results are compared.
            KltServices::Interaction::ScriptGuard script;
            if (!answer.isEmpty())
                script.expect(KltServices::Interaction::Kind::Message)
                    .title(QStringLiteral("Einkommensteuer"))
                    .text(QStringLiteral("erfassten Daten"))
                    .answer(answer);
            if (dependent)
                script.expect(KltServices::Interaction::Kind::Message)
                    .title(QStringLiteral("Hinweis"))
                    .text(QStringLiteral("Mandantenverwaltung"))
                    .answer(QStringLiteral("Abbrechen"));
            result = window.prepareQuitWithoutInteraction();
        }
        kx_setDependentProgramsLister(nullptr);
        QCOMPARE(result, expected);
        QCOMPARE(window.saves, expectedSaves);
        if (expectedSaves > 0)
            QCOMPARE(window.lastCommand, 3063);
        // After a successful silent save the case is closed as well, which the vanished lock shows
        // for the row with a file.
        if (autoSave && expectedSaves > 0 && saveResult != 0)
            QVERIFY(!QFile::exists(caseFile + QStringLiteral(".lck"))); // the case was cleaned up
        // Nein gives up the changes, so the case must no longer ask to be saved.
        if (answer == QLatin1String("Nein"))
            QVERIFY(!GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig());
        LockFile::cleanUpLockFile();
        AutoSave::cleanUpAutoSave();
        kx_deleteAllSteuerPtr();
    }

    // QWidget::close() returns false if the close event is refused. With auto-save armed and a
    // file name set, the window saves without a question, so the save result alone decides.
    void closingTheWindowAsksTheQuitPreparation()
    {
        QuonFixture fixture;
        kx_neuesProjekt(ProjektIndex::activeIndex());
        SavingWindow window;
        window.saveResult = 0;
        AutoSave::initAutoSave(3182);
        window.setFName(fixture.dir.filePath(QStringLiteral("fall.quon")));
        window.show();
        QVERIFY(!window.close()); // the failed save keeps it open
        QVERIFY(window.isVisible());
        window.saveResult = 1;
        QVERIFY(window.close());
        AutoSave::cleanUpAutoSave();
        kx_deleteAllSteuerPtr();
    }

    void afterCaseOpenedMarksTheSampleKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mustervast");
        QTest::addColumn<bool>("musterbescheid");
        QTest::newRow("pre-filled return") << 1 << true << false;
        QTest::newRow("sample assessment") << 2 << false << true;
        QTest::newRow("no sample") << 0 << false << false;
    }

    void afterCaseOpenedMarksTheSampleKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, mustervast);
        QFETCH(bool, musterbescheid);
        WindowFixture f;
        // The option starts at 1 and the viewer at 3, values that differ from the expected 0 and
        // -1, so that the update has to change both.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        f.window->viewController()->setDefaultViewer(3);
        f.window->updateGuiAfterCaseOpened(kind);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 0);
        QCOMPARE(f.window->property("mustervast").toBool(), mustervast);
        QCOMPARE(f.window->property("musterbescheid").toBool(), musterbescheid);
        QCOMPARE(f.window->viewController()->defaultViewer(), -1);
        // Both update requests wait in the queue: 0x16, then 0x96.
        QList<quint32> posted;
        struct Spy : QObject {
            QList<quint32>* out;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == kxUpdateGuiEvent::EventType)
                    *out << static_cast<kxUpdateGuiEvent*>(e)->flags();
                // Returning false lets the event go on to the window; the spy only listens.
                return false;
            }
        } spy;
        spy.out = &posted;
        f.window->installEventFilter(&spy);
        // Delivers the events posted to this window at once and in posting order. The spy can be
        // installed after the update because nothing has been delivered until here.
        QCoreApplication::sendPostedEvents(f.window.get());
        f.window->removeEventFilter(&spy);
        QCOMPARE(posted, (QList<quint32>{0x16, 0x96}));
    }
};

QUON_TEST(CaseCleanUpTest)
#include "tst_casecleanup.moc"
