/*
 * Checks which commands the menu bar, toolbar and ribbon offer and how a click or key press
 * becomes a command. Mode, edition and component options are global and are read when a window
 * builds its surfaces, so the tests set them first and build the window afterwards. An entry posts
 * its command, so the tests deliver the posted events before they read the ids that CommandWindow
 * recorded. Key presses also pass the accelerator gate and need an active window. Widgets of a
 * former menu may still wait for deferred deletion, which several tests carry out before they
 * count or search.
 */
#include <mainapp/commands/commandavailability.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Switches a component on or off by storing 1 or 0 under its option name. Windows take the setting
// up when they build their surfaces, so it has to be called before buildMenu or updateToolbar.
void setComponent(const char* name, bool on)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(on ? 1 : 0), QLatin1String(name),
                                                   QStringLiteral("Components"));
}

// The cash book hook is a function without arguments, so the state it hands out has to be kept
// here. caseDependentActions fills it for each data row.
kxQvkMainWindow::CashBookState g_book;
kxQvkMainWindow::CashBookState book()
{
    return g_book;
}

// Records the command ids that reach the window and those the accelerator gate is asked for.
class CommandWindow : public kxQvkMainWindow
{
public:
    CommandWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    QList<int> ids;
    QList<int> gateAsked;
    // Does not call the base class: the command is recorded, not carried out, so that a test can
    // send "save" or "open" without a file or dialog.
    int command(kxCommandEvt* event) override
    {
        ids << event->getCommandId();
        return 1;
    }
    // Only listens in. The decision is still that of the real window, so a refused key press is
    // refused here too.
    bool executeAcceleratorCommand(int command) override
    {
        gateAsked << command;
        return kxQvkMainWindow::executeAcceleratorCommand(command);
    }
};

// Qt runs a window's shortcuts only while the window is active, so this comes before each
// simulated key press. False means the window did not become active in time.
bool activate(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// The command ids and texts each surface shows for the current mode.
struct Surfaces {
    // An id offered on several surfaces occurs several times in all(); the tests only ask whether
    // it is contained.
    QList<int> menu, toolbar, ribbon;
    QStringList texts, menuTitles;
    QList<int> all() const { return menu + toolbar + ribbon; }
};

// Builds one window with the classic menu and toolbar and a second one with the ribbon, and
// collects what each offers. Mode and edition have to be set before the call, and the ribbon
// component has to be off, or the first window would not be the classic one.
Surfaces surfacesOf()
{
    Surfaces s;
    {
        kxQvkMainWindow classic(nullptr, Qt::WindowFlags());
        classic.buildMenu();
        for (QAction* top : classic.mainMenuBar()->actions()) {
            // Works on the copy that text() returns, so the action keeps its mnemonic: "&Datei" is
            // collected as "Datei".
            s.menuTitles << top->text().remove(QLatin1Char('&'));
            // The Extras menu keeps its entries in a submenu per topic.
            QList<QAction*> actions = top->menu()->actions();
            // Goes by index because the list grows inside the loop; iterators would become invalid
            // when the entries of a submenu are appended.
            for (int i = 0; i < actions.size(); ++i) {
                QAction* a = actions.at(i);
                if (a->menu() && a->menu()->objectName().startsWith(QLatin1String("menuExtras")))
                    actions << a->menu()->actions();
                // Separators and submenu titles carry no command id, and toInt() would turn them
                // into a 0.
                if (a->data().isValid())
                    s.menu << a->data().toInt();
                s.texts << a->text();
            }
        }
        for (QAction* a : classic.getToolbar(1, 0)->actions()) {
            // An action without an id is collected as 0 here, which none of the data rows looks
            // for.
            s.toolbar << a->data().toInt();
            s.texts << a->text();
        }
    }
    // Switched on only after the classic window has been built and destroyed; the window below is
    // the one that takes it up.
    setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
    {
        kxQvkMainWindow ribbon(nullptr, Qt::WindowFlags());
        ribbon.buildMenu();
        for (quint16 id : ribbon.ribbon()->commandIds()) {
            s.ribbon << id;
            s.texts << ribbon.ribbon()->button(id)->text();
        }
        for (int i = 0; i < ribbon.ribbon()->tabCount(); ++i)
            s.texts << ribbon.ribbon()->tabTitle(i) << ribbon.ribbon()->groupTitles(i);
    }
    // Leaves the option off again, as a further call or a classic window expects it.
    setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", false);
    return s;
}

} // namespace

class TestMenus : public QObject
{
    Q_OBJECT
private slots:
    // A simulated key press leaves its modifiers as the application's state;
    // the next test must not see Strg still held.
    void cleanup()
    {
        // Qt Test calls cleanup() after each test function and each data row. The release event
        // needs some widget to go to, and as no modifiers are passed with it, the application's
        // state falls back to none.
        QWidget anyWidget;
        QTest::keyRelease(&anyWidget, Qt::Key_Control);
        QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
    }

    void surfacesFollowTheComponents_data()
    {
        QTest::addColumn<bool>("ribbon");
        QTest::addColumn<bool>("menue");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("hasMenuBar");
        QTest::addColumn<bool>("hasToolbar1");
        QTest::newRow("classic") << false << false << false << true << true;
        // Without the menu component the ribbon replaces the menu bar as well as the classic
        // toolbar.
        QTest::newRow("ribbon alone: no menu bar, toolbar left alone") << true << false << false << false << false;
        QTest::newRow("ribbon with menu") << true << true << false << true << false;
        // The toolbar component does not bring the classic toolbar back; it only changes how the
        // ribbon is shown.
        QTest::newRow("ribbon as toolbar view") << true << false << true << false << false;
    }
    void surfacesFollowTheComponents()
    {
        QFETCH(bool, ribbon);
        QFETCH(bool, menue);
        QFETCH(bool, toolbar);
        QFETCH(bool, hasMenuBar);
        QFETCH(bool, hasToolbar1);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", ribbon);
        setComponent("COMPONENTSDB_OPTION_FEAT_MENUE", menue);
        setComponent("COMPONENTSDB_OPTION_FEAT_TOOLBAR", toolbar);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.buildMenu();
        // Widgets given up with deleteLater() still exist until this event is delivered, and
        // findChild would find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window.menuWidget() != nullptr, hasMenuBar);
        QCOMPARE(window.findChild<kxToolBar*>(QStringLiteral("toolbar1")) != nullptr, hasToolbar1);
        QCOMPARE(window.ribbon() != nullptr, ribbon);
        if (ribbon) {
            QVERIFY(window.ribbon()->tabCount() >= 2);
            QCOMPARE(window.ribbon()->tabTitle(0), QStringLiteral("Start"));
            // "Tavirel": the cloud login's flyout while no one is logged in.
            QCOMPARE(window.ribbon()->groupTitles(0),
                     (QStringList{"Datei", "Drucken", "Bearbeiten", "Importe", "Anträge", "Tavirel", "Importieren"}));
            // Asked only when there is a ribbon; in the classic row the toolbar component has no
            // ribbon to act on.
            QCOMPARE(window.ribbon()->isToolbarView(), toolbar);
        }
    }

    void entriesPostTheirCommandIds()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
        setComponent("COMPONENTSDB_OPTION_FEAT_MENUE", true);
        CommandWindow window;
        window.buildMenu();
        window.findChild<QAction*>(QStringLiteral("menu_8800"))->trigger();
        window.ribbon()->button(3063)->click();
        QVERIFY(window.ids.isEmpty());  // posted, not sent
        // Delivers only the window's own events, in the order of posting: first the menu entry
        // 8800, then the ribbon button 3063.
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.ids, (QList<int>{8800, 3063}));
    }

    // Every surface offers an entry only where its mode and edition fit; the
    // other declaration kinds stay out of the income-tax mode.
    void entriesFollowModeAndEdition_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("sibling");
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QList<int>>("absent");
        // The file commands shared by every row below except client management, which has no case
        // to save and lists its own.
        const QList<int> file{3060, 3061, 3063, 3064, 3079, 3068};
        QTest::newRow("income tax") << 0x1u << false
                                    << file + QList<int>{3065, 3066, 3012, 1380, 1409, 8800, 3252, 3020, 3021, 1606}
                                    << QList<int>{2010, 1216, 1238};
        // Same mode as the row above; only the edition differs, and it removes 3020 and 3021.
        QTest::newRow("income tax, sibling build: no what-if mode")
            << 0x1u << true << file + QList<int>{8800} << QList<int>{3020, 3021, 2010, 1216, 1238};
        QTest::newRow("income-tax forecast") << 0x10000u << false << file + QList<int>{8800, 3020}
                                             << QList<int>{3012, 2010, 1216, 1238};
        QTest::newRow("assessment declaration") << 0x8u << false << file + QList<int>{2010, 8800, 3066}
                                                << QList<int>{3020, 1216, 1238};
        QTest::newRow("VAT return") << 0x80u << false << file + QList<int>{3012, 3065, 3066}
                                    << QList<int>{8800, 3020, 2010, 1216, 1238};
        QTest::newRow("cash-basis accounting") << 0x200u << false << file + QList<int>{1216, 1238, 3065, 3066}
                                               << QList<int>{8800, 3012, 3020, 2010};
        QTest::newRow("client management: nothing to save")
            << 0x2000u << false << QList<int>{3060, 3061, 3079} << QList<int>{3063, 3064, 3065, 8800, 1216};
    }
    void entriesFollowModeAndEdition()
    {
        QFETCH(quint32, mode);
        QFETCH(bool, sibling);
        QFETCH(QList<int>, present);
        QFETCH(QList<int>, absent);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(mode);
        // Part of what decides about an entry, so it has to be set before surfacesOf builds its
        // windows.
        GlobalInst::instance().setFENKOVersion(sibling);
        const Surfaces shown = surfacesOf();
        // One surface offering the id is enough here, while an absent id must be missing from all
        // three. Those are checked one by one so that the message names the surface.
        for (int id : present)
            QVERIFY2(shown.all().contains(id), qPrintable(QStringLiteral("%1 fehlt").arg(id)));
        for (int id : absent) {
            QVERIFY2(!shown.menu.contains(id), qPrintable(QStringLiteral("%1 im Menü").arg(id)));
            QVERIFY2(!shown.toolbar.contains(id), qPrintable(QStringLiteral("%1 in der Symbolleiste").arg(id)));
            QVERIFY2(!shown.ribbon.contains(id), qPrintable(QStringLiteral("%1 im Ribbon").arg(id)));
        }
    }

    // What a user of the income-tax mode reads: no entry of another declaration kind.
    void incomeTaxShowsNoOtherDeclarationKind()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        const Surfaces shown = surfacesOf();
        QVERIFY(!shown.texts.isEmpty());
        // Covers menu and toolbar texts as well as ribbon buttons, tab titles and group titles.
        for (const QString& text : shown.texts)
            for (const char* other : {"Feststellung", "Jahresabschluss", "EÜR"})
                QVERIFY2(!text.contains(QString::fromUtf8(other)), qPrintable(text));
        // The comparison is exact, so a further menu or a changed order fails as well.
        QCOMPARE(shown.menuTitles, (QStringList{"Datei", "Bearbeiten", "Ansicht", "Extras", "Hilfe"}));
    }

    // The user sees the entry, cannot take it, and its tooltip says what is missing.
    void unbuiltEntriesAreDisabledWithTooltip_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("toolTip");  // empty: built, enabled
        QTest::newRow("print and submission is built") << 0x1u << 3065 << "";
        QTest::newRow("transmission report is built") << 0x1u << 8984 << "";
        QTest::newRow("electronic filing is built") << 0x1u << 3066 << "";
        QTest::newRow("year-end closing is built") << 0x200u << 1216 << "";
        // The fixture installs no help pages, so the entry is shown greyed with a reason;
        // helpEntriesFollowTheInstalledHelp is the opposite case.
        QTest::newRow("help without help files") << 0x1u << 1606 << "Noch nicht verfügbar: Hilfe";
        QTest::newRow("save is built") << 0x1u << 3063 << "";
        QTest::newRow("tax computation is built") << 0x1u << 8800 << "";
    }
    void unbuiltEntriesAreDisabledWithTooltip()
    {
        QFETCH(quint32, mode);
        QFETCH(int, id);
        QFETCH(QString, toolTip);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(mode);
        // The tooltip column serves for two expectations: empty means enabled, any text means
        // disabled with exactly that tooltip.
        const bool enabled = toolTip.isEmpty();

        kxQvkMainWindow classic(nullptr, Qt::WindowFlags());
        classic.buildMenu();
        auto* action = classic.findChild<QAction*>(QStringLiteral("menu_%1").arg(id));
        QVERIFY(action);
        QCOMPARE(action->isEnabled(), enabled);
        // Compared only for a disabled entry, because a QAction without a tooltip of its own
        // returns its text instead of an empty string.
        if (!enabled)
            QCOMPARE(action->toolTip(), toolTip);
        auto* menu = qobject_cast<QMenu*>(action->parent());
        // A QMenu shows the tooltips of its actions only when this is switched on; without it the
        // user would see a grey entry and no reason.
        QVERIFY(menu && menu->toolTipsVisible());
        // Not every id is on the toolbar; those that are must agree with the menu entry.
        if (QAction* onToolbar = classic.getToolbar(1, 0)->getAction(quint16(id))) {
            QCOMPARE(onToolbar->isEnabled(), enabled);
            if (!enabled)
                QCOMPARE(onToolbar->toolTip(), toolTip);
        }

        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
        kxQvkMainWindow ribbon(nullptr, Qt::WindowFlags());
        ribbon.buildMenu();
        QToolButton* button = ribbon.ribbon()->button(quint16(id));
        QVERIFY(button);
        QCOMPARE(button->isEnabled(), enabled);
        // Compared for enabled buttons too: unlike an action, a button must have an empty tooltip
        // when there is nothing to explain.
        QCOMPARE(button->toolTip(), toolTip);
    }

    // With the help page installed the help entries are enabled.
    void helpEntriesFollowTheInstalledHelp()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        QVERIFY(QDir(fixture.dir.path()).mkpath(QStringLiteral("help/fachhilfe")));
        // An empty file will do, since it is the presence of the page that counts, not its
        // content.
        QFile index(fixture.dir.filePath(QStringLiteral("help/fachhilfe/index.html")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.close();
        KLT::QuonHelp::setHelpFolder(fixture.dir.filePath(QStringLiteral("help")));
        // Folder and file name belong together: for fachhilfe.xml the page is looked for under
        // help/fachhilfe.
        GlobalInst::instance().Setfachhilf_hlp(QStringLiteral("fachhilfe.xml"));
        CommandWindow window;
        window.buildMenu();
        // Reset right after the build and before the first check that could leave the test. The
        // entries stay enabled, which shows that their state is settled in buildMenu.
        KLT::QuonHelp::setHelpFolder(QString());
        QVERIFY(window.findChild<QAction*>(QStringLiteral("menu_1606"))->isEnabled());
        QVERIFY(window.findChild<QAction*>(QStringLiteral("menu_1605"))->isEnabled());
        // An entry that stays disabled although the expert help is installed, so the folder alone
        // does not enable everything in the menu.
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("menu_1683"))->isEnabled());
        QVERIFY(activate(window));
        QTest::keyClick(&window, Qt::Key_F1);
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.ids, QList<int>{1606});
    }

    // A key press reaches the window as the entry's command, through the
    // accelerator gate; a click does not ask the gate.
    void shortcutsPostTheirCommand_data()
    {
        QTest::addColumn<bool>("ribbonOnly");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("id");
        // Keys and modifiers travel through the data table as plain ints and are turned back into
        // Qt types at the key press.
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Strg+N new case") << false << int(Qt::Key_N) << ctrl << 3060;
        QTest::newRow("Strg+O open") << false << int(Qt::Key_O) << ctrl << 3061;
        QTest::newRow("Strg+S save") << false << int(Qt::Key_S) << ctrl << 3063;
        QTest::newRow("Strg+Umschalt+S save as") << false << int(Qt::Key_S) << (ctrl | int(Qt::ShiftModifier))
                                                 << 3064;
        // The shortcut must work without a menu bar to hold it, so it cannot depend on the bar
        // being there.
        QTest::newRow("Strg+S without a menu bar") << true << int(Qt::Key_S) << ctrl << 3063;
    }
    void shortcutsPostTheirCommand()
    {
        QFETCH(bool, ribbonOnly);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, id);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", ribbonOnly);
        setComponent("COMPONENTSDB_OPTION_FEAT_MENUE", !ribbonOnly);
        CommandWindow window;
        window.buildMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Makes sure that the row really tests what it says: no menu bar when the ribbon is alone,
        // one otherwise.
        QCOMPARE(window.menuWidget() == nullptr, ribbonOnly);
        QVERIFY(activate(window));
        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendPostedEvents(&window);
        // Both lists must hold the id exactly once. A shortcut registered on two surfaces would
        // show up as a second entry or as none, since Qt does not trigger an ambiguous shortcut.
        QCOMPARE(window.ids, QList<int>{id});
        QCOMPARE(window.gateAsked, QList<int>{id});
    }

    void refusedByTheGateNothingIsPosted()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        // The gate refuses only in this edition together with a visible start center, so the test
        // sets up both.
        GlobalInst::instance().setFENKOVersion(true);
        CommandWindow window;
        window.buildMenu();
        QVERIFY(activate(window));
        QWidget startCenter;  // the sibling build takes no new case from the keyboard in the start center
        // A plain widget is enough to play the start center, since only its object name marks it
        // as one.
        startCenter.setObjectName(QStringLiteral("KLT_StartCenter"));
        startCenter.show();
        // Showing the second window may have taken the activation away, and the key press below
        // needs it back.
        QVERIFY(activate(window));
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(&window);
        // The gate was asked and nothing was posted, so the key did arrive and was refused, not
        // lost.
        QCOMPARE(window.gateAsked, QList<int>{3060});
        QVERIFY(window.ids.isEmpty());
        // Triggering the same entry directly goes through: it posts 3060 although the start center
        // is still open, because the gate stands only before the keyboard.
        window.findChild<QAction*>(QStringLiteral("menu_3060"))->trigger();
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.ids, QList<int>{3060});
    }

    void helpKeyOnlyWhereHelpExists()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        CommandWindow window;
        window.buildMenu();
        // The entry keeps F1 even without help files. The key press does nothing because the entry
        // is disabled, and Qt does not run the shortcut of a disabled action.
        QCOMPARE(window.findChild<QAction*>(QStringLiteral("menu_1606"))->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(activate(window));
        QTest::keyClick(&window, Qt::Key_F1);
        QCoreApplication::sendPostedEvents(&window);
        QVERIFY(window.ids.isEmpty());
    }

    // A rebuilt menu bar holds the menus of the mode now, not those of before.
    void rebuildLeavesNoFormerMenus()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x200);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.buildMenu();
        // Shows that the entry was there in the cash-basis mode, without which its absence after
        // the rebuild would prove nothing.
        QVERIFY(window.findChild<QAction*>(QStringLiteral("menu_1216")));
        KLT::Project::setCurrentModi(0x1);
        window.buildMenu();
        // Asked before the deferred deletions are carried out: former entries must not be found by
        // name even while their menus wait to be deleted.
        QVERIFY(!window.findChild<QAction*>(QStringLiteral("menu_1216")));
        QCOMPARE(window.findChildren<QAction*>(QStringLiteral("menu_3063")).size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Five are Datei, Bearbeiten, Ansicht, Extras and Hilfe. Only direct children count, which
        // leaves the topic submenus of Extras out, and the former menus have to be deleted first
        // or they would be counted as well.
        QCOMPARE(window.mainMenuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 5);
    }

    // An entry that rebuilds the menus while its own menu is being triggered
    // (a last-project entry loads a case) leaves the program standing, and
    // the shortcut of the rebuilt entry is the only one.
    void rebuildFromAMenuEntry()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        CommandWindow window;
        window.buildMenu();
        QAction* save = window.findChild<QAction*>(QStringLiteral("menu_3063"));
        // Connected after buildMenu, so it runs after the window's own connection: the command is
        // posted first, then the menus are rebuilt while the action is still emitting its signal.
        connect(save, &QAction::triggered, &window, [&window] { window.buildMenu(); });
        save->trigger();
        // Former menus waiting for deletion go now, and the triggered action may go with them, so
        // save must not be used after this line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.ids, QList<int>{3063});  // posted once, by the entry that was triggered
        window.ids.clear();
        QVERIFY(activate(window));
        // This press has to find the rebuilt entry. A leftover with the same shortcut would make
        // it ambiguous and nothing would be posted.
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.ids, QList<int>{3063});
    }

    void caseDependentActions_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("freibetrag");
        QTest::addColumn<bool>("bookExists");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<int>("closed");
        QTest::addColumn<bool>("kasse");
        QTest::addColumn<bool>("eurForm");
        QTest::addColumn<bool>("show2010");
        QTest::addColumn<bool>("show1216");
        QTest::addColumn<bool>("show1238");
        // The same two toolbar flags for all cash-basis rows, so that these rows differ only in
        // the cash book and the components.
        const quint32 eur = 0x80000 | 0x8000000;
        // With 2 the action 2010 is shown, with 3 in the next row it is hidden. The values for
        // 1216 and 1238 have no effect in these two rows, because the test passes over actions the
        // mode does not have.
        QTest::newRow("declaration, uniform") << 0x8u << 0x80u << 2 << false << "" << 0 << false << false << true
                                              << true << true;
        QTest::newRow("declaration, separate") << 0x8u << 0x80u << 3 << false << "" << 0 << false << false
                                               << false << true << true;
        QTest::newRow("cash book open, form component")
            << 0x200u << eur << 0 << true << "SKR03" << 0 << false << true << true << true << true;
        // Differs from the row above only in closed, 1 instead of 0: the closing 1216 disappears,
        // while 1238 stays.
        QTest::newRow("after the year-end closing")
            << 0x200u << eur << 0 << true << "SKR03" << 1 << false << true << true << false << true;
        // The book exists but its chart has no name, which hides both actions just as a missing
        // book does.
        QTest::newRow("unnamed chart hides both")
            << 0x200u << eur << 0 << true << "" << 0 << false << true << true << false << false;
        QTest::newRow("no cash book hides both")
            << 0x200u << eur << 0 << false << "SKR03" << 0 << false << true << true << false << false;
        // Only 1216 depends on this component, so 1238 stays visible.
        QTest::newRow("cash-book component hides the closing")
            << 0x200u << eur << 0 << true << "SKR03" << 0 << true << true << true << false << true;
        // The reverse of the row above: without the form component 1238 is hidden and 1216 stays.
        QTest::newRow("no form component") << 0x200u << eur << 0 << true << "SKR03" << 0 << false << false << true
                                           << true << false;
    }
    void caseDependentActions()
    {
        QFETCH(quint32, mode);
        QFETCH(quint32, flags);
        QFETCH(int, freibetrag);
        QFETCH(bool, bookExists);
        QFETCH(QString, chart);
        QFETCH(int, closed);
        QFETCH(bool, kasse);
        QFETCH(bool, eurForm);
        QFETCH(bool, show2010);
        QFETCH(bool, show1216);
        QFETCH(bool, show1238);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(mode);
        GlobalInst::instance().SetWelcherFreibetrag(freibetrag);
        setComponent("COMPONENTSDB_OPTION_COMP_EUR_KASSE", kasse);
        setComponent("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_EUR", eurForm);
        // This and the next component are off in every row, so that whether 1238 is shown depends
        // on eurForm alone.
        setComponent("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_UST", false);
        setComponent("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_GST", false);
        // Filled before the hook is set, so that the window does not meet the state of the row
        // before.
        g_book = {bookExists, chart, closed, false};
        kxQvkMainWindow::setCashBookHook(&book);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.initToolbar(0, 0);
        // The toolbar has to exist first, and the flags have to be set before updateToolbar, which
        // brings the actions in line with them.
        window.toolbarFlags().setFlag(flags, 0);
        window.updateToolbar();
        kxToolBar* bar = window.getToolbar(1, 0);
        // Each action is there only in its own mode; one whose function is
        // not built stays disabled while shown.
        for (auto [id, shown] : {std::pair<int, bool>{2010, show2010}, {1216, show1216}, {1238, show1238}}) {
            QAction* action = bar->getAction(quint16(id));
            // 2010 belongs to the declaration mode 0x8, the other two to the cash-basis mode
            // 0x200. Elsewhere the action must not exist at all, which is more than being hidden.
            const bool ofTheMode = mode == (id == 2010 ? 0x8u : 0x200u);
            QVERIFY2((action != nullptr) == ofTheMode, qPrintable(QString::number(id)));
            if (!action)
                continue;
            QVERIFY2(action->isVisible() == shown, qPrintable(QString::number(id)));
            // Being shown is not enough: a visible action whose command is not available has to be
            // disabled.
            QCOMPARE(action->isEnabled(), shown && CommandAvailability::isAvailable(quint16(id)));
        }
        // The hook is static, so it would otherwise go on answering for the windows of later
        // tests.
        kxQvkMainWindow::setCashBookHook(nullptr);
    }

    void siblingFormEntryKeepsAnInstalledToolbar()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        GlobalInst::instance().setFENKOVersion(true);
        // Together with the sibling edition this option brings entry 3406 onto the toolbar, so
        // both are set before initToolbar.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Formularerfassung"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.initToolbar(0, 1);
        QAction* marker = window.getToolbar(1, 0)->getAction(3406);
        QVERIFY(marker);
        window.updateToolbar();
        // Compares the pointer, not just the id: an unchanged option must leave the action in
        // place, not replace it with an equal one.
        QCOMPARE(window.getToolbar(1, 0)->getAction(3406), marker);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Formularerfassung"));
        window.updateToolbar();
        QVERIFY(!window.getToolbar(1, 0)->getAction(3406));
        // The entry went away alone; the ordinary save entry shows that the toolbar was not simply
        // emptied.
        QVERIFY(window.getToolbar(1, 0)->getAction(3063));
    }

    // The Edit menu by mode: the case log and the topic filter in the
    // declarations, the booking aids and the takeover into the forms in the
    // cash-basis accounting, the regular bookings in the logbook.
    void editMenuByMode_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Entries of the cash-basis mode alone; every other row lists them as absent.
        const QStringList cashBook{"menu_1217", "menu_1220", "menu_1221", "menu_1219", "menu_1222", "menu_1223",
                                   "menu_1227", "menu_1258"};
        // Kept apart from the list above because the logbook has these two but none of the others.
        const QStringList aids{"menu_slotRegelmaessigBuchen", "menu_slotErinnerungen"};
        // Without a case there is no spouse: the spouse's calendar is not offered
        // (tst_conditionalroads shows it in a couple's case).
        QTest::newRow("income tax") << 0x1u << QStringList{"menu_1208", "menu_1354", "menu_3032", "menu_1611"}
                                    << cashBook + aids + QStringList{"menu_1353", "menu_3045"};
        QTest::newRow("assessment declaration") << 0x8u << QStringList{"menu_1208", "menu_1353", "menu_1354"}
                                                << cashBook + aids;
        QTest::newRow("cash-basis accounting") << 0x200u << cashBook + aids + QStringList{"menu_3032", "menu_1611"}
                                               << QStringList{"menu_1208", "menu_1353", "menu_1354", "menu_3045"};
        QTest::newRow("logbook") << 0x4000000u << aids << cashBook + QStringList{"menu_1208"};
    }
    void editMenuByMode()
    {
        QFETCH(quint32, mode);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(mode);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.buildMenu();
        for (const QString& name : present) {
            auto* a = window.findChild<QAction*>(name);
            // Present means that the user can take it: found, visible and enabled.
            QVERIFY2(a && a->isVisible() && a->isEnabled(), qPrintable(name));
        }
        for (const QString& name : absent) {
            auto* a = window.findChild<QAction*>(name);
            // Absent covers both ways of leaving an entry out, not creating it or hiding it.
            QVERIFY2(!a || !a->isVisible(), qPrintable(name));
        }
        // In this mode the same entries also have to appear in the ribbon, as groups of the first
        // tab. That takes a second window, because the first was built with the component off.
        if (mode == 0x200u) {
            setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
            kxQvkMainWindow ribbon(nullptr, Qt::WindowFlags());
            ribbon.buildMenu();
            QVERIFY(ribbon.ribbon()->groupTitles(0).contains(QStringLiteral("Bearbeiten")));
            QVERIFY(ribbon.ribbon()->groupTitles(0).contains(QStringLiteral("Übernahme")));
            setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", false);
        }
    }
};

QUON_TEST(TestMenus)
#include "tst_menus.moc"
