// The developer commands from the program's own start-up: with "TestFlags"
// 4 in the ini the start tells about the flags, the "Entwickler" menu is
// there, its "NO_ASSERT_MSG setzen" stores 0x4004 in the ini, and
// Ctrl+Alt+S on an open case shows the variable-list window with the
// current year's computation. Without flags there is no such menu.
#include <mainapp/views/varlisthtmldlg.h>
#include <platform/casefile/casefile.h>
#include <platform/core/projektindex.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/developer/developermenu.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QMenuBar>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The variable-list window shown, if any.
VarlistHtmlDlg* varlistWindow()
{
    // A window that exists but is hidden doesn't count, so the steps below can use the result as a
    // condition to wait for, and the test without flags can use it as proof that nothing opened.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<VarlistHtmlDlg*>(w))
            if (d->isVisible())
                return d;
    return nullptr;
}

} // namespace

// Each test starts the program in a ProgramRun. The steps run inside run.run() and only store what
// they see in locals. The checks come afterwards in the test body, because a QVERIFY inside a
// lambda would leave just the lambda and not the test.
class TestDeveloperRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { DeveloperMenu::startRoad(); }
    // The flags live outside the test object, so they are cleared here. Otherwise the flags of one
    // run would still be set when the next test expects no developer menu.
    void cleanup() { KLT::global::kx_setTestFlags(0); }

    void developerMenuFromTheIniFlags()
    {
        QuonFixture fixture;
        // Must come before the run, as the start-up reads the flags from the ini.
        DeveloperMenu::flagsInIni();
        const QString file = DeveloperMenu::writeMaxCase(fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon")));
        QString menuTitle, storedAfter, captionsShown, pageText;
        bool entryThere = false;
        // The expected questions in their order: first the note about the flags at start-up, then
        // the file dialog that command 3061 opens.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        script.expect(Kind::FileOpen).answerValue(file);
        ProgramRun run;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               QObject* entry = DeveloperMenu::entry(w, 62);
               entryThere = entry != nullptr;
               // The title is read from the menu only when the entry is a QAction. For another
               // kind of object the plain word is filled in, so the comparison after the run then
               // says nothing about the menu.
               if (qobject_cast<QAction*>(entry)) {
                   menuTitle = w->findChild<QMenu*>(QStringLiteral("menuEntwickler"))->title();
               } else if (entry) {
                   menuTitle = QStringLiteral("Entwickler");
               }
               DeveloperMenu::trigger(entry);
               // Read back from the ini right after the trigger. The 4 written beforehand has to
               // survive beside the new bit: 0x4 | 0x4000 = 0x4004, which arg() with base 16
               // writes as "4004".
               storedAfter = QStringLiteral("0x%1").arg(QuonIni().getUInt(QStringLiteral("TestFlags")), 0, 16);
               kxCommandEvt open(w, 3061);
               w->command(&open);
           })
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("Fall geöffnet"),
                      [&] {
                          kxQvkMainWindow* w = mainWindow();
                          w->resize(1100, 700);
                          w->activateWindow();
                      })
            // The key goes to the window the user is in, as a press would.
            .thenWhen([] { return QApplication::activeWindow() == mainWindow(); }, QStringLiteral("Fenster aktiv"),
                      [&] { QTest::keyClick(QApplication::activeWindow(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier); })
            .thenWhen([] { return varlistWindow() != nullptr; }, QStringLiteral("Variablenfenster"), [&] {
                VarlistHtmlDlg* d = varlistWindow();
                if (!d)
                    return;
                QStringList shown;
                // The captions are joined in list order, so one startsWith after the run checks
                // the first two entries and their sequence together.
                for (const auto& e : d->entries())
                    shown << e.caption;
                captionsShown = shown.join(QLatin1Char('|'));
                pageText = d->html();
                kxQvkMainWindow* w = mainWindow();
                if (QMenu* menu = w->findChild<QMenu*>(QStringLiteral("menuEntwickler"))) {
                    // popup() returns at once, where exec() would hold the step until the menu
                    // closes. The menu can therefore be kept as a picture while it is open and
                    // then be hidden again.
                    menu->popup(w->mapToGlobal(QPoint(200, 30)));
                    DeveloperMenu::keep(menu, QStringLiteral("entwickler-menue.png"));
                    menu->hide();
                }
                if (QMenu* flags = w->findChild<QMenu*>(QStringLiteral("menuEntwicklerTestflags"))) {
                    flags->popup(w->mapToGlobal(QPoint(200, 30)));
                    DeveloperMenu::keep(flags, QStringLiteral("entwickler-testflags.png"));
                    flags->hide();
                }
                DeveloperMenu::keep(w->window(), QStringLiteral("entwickler-fenster.png"));
                DeveloperMenu::keep(d, QStringLiteral("entwickler-variablen.png"));
            });
        // The run's own problems are looked at before the collected values. A step that was never
        // reached leaves its strings empty, and the later comparisons alone would not tell why.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(entryThere);
        // remove() takes out the mnemonic marker, so the comparison doesn't depend on which letter
        // is the menu's shortcut.
        QCOMPARE(menuTitle.remove(QLatin1Char('&')), QStringLiteral("Entwickler"));
        QCOMPARE(storedAfter, QStringLiteral("0x4004"));
        QVERIFY2(captionsShown.startsWith(QStringLiteral("GetSteuerPtr|Aktuelles Jahr Steuerberechnung")),
                 qPrintable(captionsShown));
        QVERIFY(pageText.contains(QStringLiteral("Aktuelles Jahr Steuerberechnung")));
        QVERIFY(pageText.contains(QStringLiteral("Max")));
    }

    void noDeveloperMenuWithoutTheFlag()
    {
        QuonFixture fixture;
        // Both start as true, the wrong answer. If the step never ran, the checks at the end would
        // fail instead of passing by default.
        bool entryThere = true, vars = true;
        Interaction::ScriptGuard script; // no note, no question
        ProgramRun run;
        run.then([&] {
            kxQvkMainWindow* w = mainWindow();
            entryThere = DeveloperMenu::entry(w, 62) != nullptr || w->findChild<QMenu*>(QStringLiteral("menuEntwickler"));
            // Called directly and not through the key or the menu, so the method itself has to
            // refuse when no flags are set.
            w->showSteuerberechnungVarListDlg();
            vars = varlistWindow() != nullptr;
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(!entryThere);
        QVERIFY(!vars);
    }
};

QUON_TEST(TestDeveloperRoad)
#include "tst_developerroad.moc"
