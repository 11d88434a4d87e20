// Every road of the menus, the ribbon and the flyouts, walked from the
// program's start-up: each entry a case of the income tax or of the
// cash-basis accounting offers reaches its function (a command some row
// takes, a slot the window has with the argument it passes, a named special
// action of the table, an import the dispatcher runs, a flyout whose every
// entry leads somewhere: a help page that is there, an allowed slot link);
// every named special action and every window function built for a road
// has one in the table, not only its name; the pages the navigation
// entries and the default page open are opened, and no unknown dialog path
// is logged on the way.
#include <mainapp/commands/commandavailability.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/commandrouting.h>
#include <mainapp/commands/namedactions.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/window/help.h>
#include <mainapp/window/menuroads.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Named actions with a road of their own elsewhere: the tacho's command.
const QMap<QString, quint16> byCommand = {{QStringLiteral("kxTachoOpen"), 3022}};

// The window's functions that were built without a road.
const QStringList builtSlots = {
    QStringLiteral("showElsterInfo"), QStringLiteral("showElsterInfoGatte"), QStringLiteral("showElsterNichtMoeglich"),
    QStringLiteral("showPflichtveranlagungGruende"), QStringLiteral("showElsterSendeberichtVorjahr"),
    QStringLiteral("showAbgabeChoiceDialog"), QStringLiteral("showABAWerbung"), QStringLiteral("checkABAPending"),
    QStringLiteral("checkABAEinspruchPending"), QStringLiteral("showElstamAntragDialog"),
    QStringLiteral("showKapitalAntragDialog"), QStringLiteral("showUebernahmeInDialog"), QStringLiteral("showNimbraDialog"),
    QStringLiteral("showMiravelDialog"), QStringLiteral("showVorschauFlyout")};

// The import ids the dispatcher runs besides the bank-booking imports.
const QList<int> otherImports = {29, 34, 35, 36, 37, 39, 40, 41, 42, 44, 45, 50, 51, 62, 63, 64, 1312, 1344, 1367, 1369};

// An id counts as reached in one of three ways: the window takes it itself, firstRoute() gives a
// row other than None, or commandRoute() gives a row other than Platform. Falling through to the
// Platform row is read as having no function, so such an id ends up as "ohne Ziel" in the callers.
bool reaches(quint16 id)
{
    // Taken by the window itself before any routing.
    if (id == cmd::BoxEinrichtung || id == cmd::OpenCasePath || id == cmd::BuchungenAktualisieren
        || id == cmd::ZorvaneEinrichten || id == cmd::ImporteVerwalten)
        return true;
    return CommandRouting::firstRoute(id) != CommandRouting::FirstRow::None
           || CommandRouting::commandRoute(id).row != CommandRouting::Row::Platform;
}

// The window's slot of that name taking what the entry passes.
bool hasSlot(const QString& slot, const QString& argument, bool byReference)
{
    // The meta-object knows signals, slots and invokable methods, inherited ones included, but no
    // plain member functions. A function that loses its slot declaration is therefore reported as
    // missing although it still compiles.
    const QMetaObject* meta = mainWindow()->metaObject();
    QStringList signatures;
    // The argument's text is not looked at beyond being empty or not. Without one, slot() has to
    // exist; by reference, the QString& form; otherwise either the QString or the int form is
    // enough.
    if (argument.isEmpty())
        signatures << slot + QStringLiteral("()");
    else if (byReference)
        signatures << slot + QStringLiteral("(QString&)");
    else
        signatures << slot + QStringLiteral("(QString)") << slot + QStringLiteral("(int)");
    // indexOfMethod() compares normalized text. Normalizing turns const QString& into QString, so
    // "(QString)" also finds a slot declared with a const reference, while a non-const QString&
    // keeps its mark and needs the signature of its own.
    for (const QString& s : signatures)
        if (meta->indexOfMethod(QMetaObject::normalizedSignature(s.toLatin1().constData()).constData()) >= 0)
            return true;
    return false;
}

// Returns the first road with exactly this object name, or nullptr when the table has none;
// callers have to test for that before they read the road.
const MenuRoads::Road* roadNamed(const QString& objectName)
{
    // Static because the function hands out a pointer into this list; with a local copy the
    // pointer would dangle as soon as the function returned.
    static const QList<MenuRoads::Road> roads = MenuRoads::entries();
    for (const MenuRoads::Road& r : roads)
        if (r.objectName == objectName)
            return &r;
    return nullptr;
}

// What is wrong with an in-text link of the program's own texts; empty when it leads somewhere.
QString linkProblem(const QString& link)
{
    // Help links are sorted out first, as they name a page and not a slot. The prefix is eight
    // characters long, so mid(8) leaves what follows the third slash for resolve().
    if (link.startsWith(QLatin1String("help:///"))) {
        const QuonHelpLink::Target target = QuonHelpLink::resolve(link.mid(8));
        return KLT::QuonHelp::pageFile(target.helpFile, target.page).isEmpty() ? QStringLiteral("keine Hilfeseite: ") + link
                                                                               : QString();
    }
    QString slot, argument;
    bool hasArgument = false;
    // The order matters for the message: a text that does not parse is "kein Verweis", one that
    // parses but names a slot outside the allowed list is "nicht erlaubter Slot".
    if (!kxLinkAction::parseSlotLink(link, &slot, &argument, &hasArgument))
        return QStringLiteral("kein Verweis: ") + link;
    if (!kxLinkAction::allowedSlots().contains(slot))
        return QStringLiteral("nicht erlaubter Slot: ") + link;
    // specialAction being allowed says nothing about the action behind it, which is named in the
    // argument; that name has to be in the table of named actions too.
    if (slot == QLatin1String("specialAction") && NamedActions::indexOf(argument) < 0)
        return QStringLiteral("unbekannte Sonderaktion: ") + link;
    return QString();
}

// Collects the findings of all entries instead of stopping at the first, so one run shows
// everything wrong with a flyout. The caller joins them into one message.
QStringList flyoutProblems(const kltCommandLinkFlyout* flyout)
{
    QStringList problems;
    // An empty flyout has to be reported here, since the loop below would run zero times and find
    // nothing wrong with it.
    if (flyout->entries().isEmpty())
        problems << QStringLiteral("leer");
    for (const kltFlyoutEntry& e : flyout->entries()) {
        QString problem;
        // The kind decides which field holds the destination: commandId for Command and Import,
        // where it is a command id or an import id, and target for Link and Slot, where it is a
        // link text or a bare slot name.
        switch (e.kind) {
        case kltFlyoutEntry::Command:
            if (!reaches(e.commandId))
                problem = QStringLiteral("Befehl %1 ohne Ziel").arg(e.commandId);
            break;
        case kltFlyoutEntry::Link:
            problem = linkProblem(e.target);
            break;
        case kltFlyoutEntry::Slot:
            if (!hasSlot(e.target, QString(), false))
                problem = QStringLiteral("kein Slot ") + e.target;
            break;
        case kltFlyoutEntry::Import:
            // An import id is known if it is a bank-booking import or stands in otherImports. An
            // import newly added to the dispatcher outside the bank bookings has to be entered in
            // that list as well.
            if (!ImportDecisions::isBankImport(e.commandId) && !otherImports.contains(e.commandId))
                problem = QStringLiteral("unbekannter Import %1").arg(e.commandId);
            break;
        }
        if (!problem.isEmpty())
            problems << e.text + QStringLiteral(": ") + problem;
    }
    return problems;
}

// What is wrong with one entry of a menu; empty when it reaches its function.
QString actionProblem(QAction* a, QStringList* flyoutsOpened)
{
    // The kind of entry is read from the action itself, in this order: the quonEntry property, the
    // name prefix "import_", a number after "menu_", and last the name of a flyout's control. The
    // first match decides and the later ones are not tried.
    const QString name = a->objectName();
    bool isEntry = false;
    // The conversion's success is what counts, not the number: an action without the property
    // gives an invalid variant and leaves isEntry false, while a property holding 0 still marks an
    // entry of the table.
    a->property("quonEntry").toInt(&isEntry);
    if (isEntry) {
        const MenuRoads::Road* road = roadNamed(name);
        if (!road)
            return QStringLiteral("nicht in der Tabelle");
        // A road with a named action is judged by that action alone; its signature is looked up in
        // the window if the action is empty.
        if (!road->action.isEmpty())
            return NamedActions::indexOf(road->action) < 0 ? QStringLiteral("unbekannte Sonderaktion") : QString();
        const QByteArray signature = QMetaObject::normalizedSignature(road->signature.toLatin1().constData());
        return mainWindow()->metaObject()->indexOfMethod(signature.constData()) >= 0
                   ? QString()
                   : QStringLiteral("kein Slot ") + road->signature;
    }
    // An import entry may carry a named action, which then takes precedence over the number in its
    // name. Otherwise the number follows the seven characters of the prefix: "import_1363" gives
    // 1363.
    if (name.startsWith(QLatin1String("import_"))) {
        const QString named = a->property("quonNamedAction").toString();
        if (!named.isEmpty())
            return NamedActions::indexOf(named) < 0 ? QStringLiteral("unbekannte Sonderaktion") : QString();
        const int id = name.mid(7).toInt();
        return ImportDecisions::isBankImport(id) || otherImports.contains(id) ? QString() : QStringLiteral("unbekannter Import");
    }
    // "menu_1212" gives id 1212 and isId true. "menu_kxabgabecheckliste" does not convert, isId
    // stays false, and the entry goes on to the comparison with the flyout controls.
    bool isId = false;
    const int id = name.startsWith(QLatin1String("menu_")) ? name.mid(5).toInt(&isId) : 0;
    if (isId) {
        // For a command that is not built the test is turned round: its entry may stand in the
        // menu, but it has to be disabled. It must be asked before reaches(), which knows nothing
        // of this state.
        if (CommandAvailability::unbuilt(quint16(id)))
            return a->isEnabled() ? QStringLiteral("nicht gebaut, aber angeboten") : QString();
        return reaches(quint16(id)) ? QString() : QStringLiteral("Befehl ohne Ziel");
    }
    // A flyout's control in the menu: the flyout opens with entries that lead somewhere.
    for (const MenuRoads::Road& c : MenuRoads::controls())
        if (name == QStringLiteral("menu_") + c.objectName) {
            // The cash book's window, the start center and the workshops' own flyout.
            if (c.slot == QLatin1String("showKassenbuch") || c.slot == QLatin1String("jumpToBackstageOpenNew")
                || c.slot == QLatin1String("showWorkshopDialog"))
                return hasSlot(c.slot, QString(), false) ? QString() : QStringLiteral("kein Slot");
            // The flyout has to be up by the time trigger() returns, because it is looked for at
            // once, without going through the event loop.
            a->trigger();
            QPointer<kltCommandLinkFlyout> flyout = kltCommandLinkFlyout::lastShown();
            if (!flyout || !flyout->isVisible())
                return QStringLiteral("kein Flyout");
            // The entries are checked while the flyout is still open. It is held in a QPointer, so
            // a flyout deleted in the meantime would read as null instead of dangling.
            const QStringList problems = flyoutProblems(flyout);
            *flyoutsOpened << flyout->listKey();
            // Closed before the next entry is tried. A flyout left open could be taken for the one
            // the next control should have opened.
            flyout->close();
            return problems.join(QStringLiteral("; "));
        }
    // An action that matches none of the kinds above is not judged. Its name still goes into the
    // walked list, where a test can ask for it.
    return QString();
}

// Goes depth first through the menu and adds to the three lists: problems with the full path of
// the entry, the object names of the entries walked, and the keys of the flyouts opened. Submenus
// themselves are not recorded, just what they hold.
void walkMenu(QMenu* menu, const QString& path, QStringList* problems, QStringList* walked, QStringList* flyouts)
{
    // A menu refreshes its entries of the case as it opens.
    emit menu->aboutToShow();
    // The actions are fetched after the signal above, so entries that a slot adds, removes or
    // hides on opening are seen in their current state.
    for (QAction* a : menu->actions()) {
        // Hidden entries are passed over without a finding, because the user is not offered them.
        // Disabled ones are walked like the rest, which the check of unbuilt commands relies on.
        if (a->isSeparator() || !a->isVisible())
            continue;
        // The mnemonic mark is taken out for a readable path: "&Datei" becomes "Datei", and an
        // entry below it reads "Datei > ...".
        const QString here = path + QStringLiteral(" > ") + a->text().remove(QLatin1Char('&'));
        if (a->menu()) {
            walkMenu(a->menu(), here, problems, walked, flyouts);
            continue;
        }
        *walked << a->objectName();
        const QString problem = actionProblem(a, flyouts);
        if (!problem.isEmpty())
            *problems << here + QStringLiteral(": ") + problem;
    }
}

} // namespace

// The first test compares tables and needs no running program. The other three each start the
// program through a ProgramRun with a fixture of their own, queue their steps and look at the
// collected results once the run has ended.
class TestMenuWalk : public QObject
{
    Q_OBJECT
private slots:
    // No menu or flyout of a road stays open for the tests after this one.
    void cleanup()
    {
        // topLevelWidgets() returns a list of its own, so closing widgets inside the loop does not
        // disturb the iteration.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (qobject_cast<QMenu*>(top) || qobject_cast<kltCommandLinkFlyout*>(top)))
                top->close();
        // Nor a dialog a road opened, which would keep the keys from the
        // window behind it.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(top) && (top->isVisible() || top->isModal())) {
                // Deletion is put off, since deleting a dialog on the spot would also delete
                // dialogs parented to it, which may still be ahead in the list being walked.
                top->close();
                top->deleteLater();
            }
        QCoreApplication::processEvents();
        // processEvents() does not carry out a deleteLater() requested outside an event loop. The
        // deferred deletions are sent explicitly, so that the dialogs are gone before the next
        // test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Qt Test calls this ahead of each test function and each of its data rows, so a skip raised
    // here keeps that body from running.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The table holds a road to every named special action and to every
    // function of the window that was built for one.
    void everyFunctionHasARoad()
    {
        // Actions and slots are gathered from the entries and the flyout controls together; a
        // function reached through either kind of road counts.
        QStringList actions;
        QStringList slotNames;
        for (const MenuRoads::Road& r : MenuRoads::entries() + MenuRoads::controls()) {
            if (!r.action.isEmpty())
                actions << r.action;
            if (!r.slot.isEmpty())
                slotNames << r.slot;
        }
        // Held in one list so that cbegin() and cend() below belong to the same container.
        const QList<MenuRoads::Road> all = MenuRoads::entries();
        for (const QString& name : NamedActions::names()) {
            // Both halves are needed. For kxTachoOpen a road with id 3022 must exist, so listing
            // the name in byCommand is not enough. Without contains(), a name missing from the map
            // would yield 0 and be searched for as id 0.
            const bool viaCommand = byCommand.contains(name)
                                    && std::any_of(all.cbegin(), all.cend(),
                                                   [&](const MenuRoads::Road& r) { return r.id == byCommand.value(name); });
            // The imports' entries of Datei > Importieren (walked below).
            const bool viaImportMenu = name == QLatin1String("importfernwoumsaetze") || name == QLatin1String("importdravikumsaetze")
                                       || name == QLatin1String("importrebcsv") || name == QLatin1String("importrebcsvart");
            QVERIFY2(actions.contains(name) || viaCommand || viaImportMenu, qPrintable(name + QStringLiteral(": keine Straße")));
        }
        // Compared with the slot field of the roads; a function that appears in a road's signature
        // alone would not be found here.
        for (const QString& slot : builtSlots)
            QVERIFY2(slotNames.contains(slot), qPrintable(slot + QStringLiteral(": keine Straße")));
    }

    void walkFromStartUp_data()
    {
        QTest::addColumn<QString>("mode");
        // Switches the ribbon on in addition to the menu bar, which is shown and walked in each
        // row.
        QTest::addColumn<bool>("ribbon");
        QTest::newRow("income tax, menu bar") << QStringLiteral("Einkommensteuer") << false;
        QTest::newRow("income tax, ribbon and menu bar") << QStringLiteral("Einkommensteuer") << true;
        QTest::newRow("cash-basis accounting, menu bar") << QStringLiteral("Einnahmen") << false;
    }

    void walkFromStartUp()
    {
        QFETCH(QString, mode);
        QFETCH(bool, ribbon);
        QuonFixture fixture;
        const auto setComponent = [](const char* name, bool on) {
            // The value is written without being persisted, as 1 or 0, into the same "Components"
            // group that Restore reads from.
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(on ? 1 : 0), QLatin1String(name), QStringLiteral("Components"));
        };
        // The surfaces as they were come back for the tests after this one
        // (a ribbon left on takes the menu's keys, Strg+S among them).
        struct Restore {
            // The initializers read the options when the object is built, so it has to stand
            // before the setComponent() calls. The destructor also runs when a failing QVERIFY2
            // leaves the function early, and, being declared before run, after the ProgramRun is
            // gone.
            DatenTyp ribbon = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"), QStringLiteral("Components"));
            DatenTyp menu = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"), QStringLiteral("Components"));
            ~Restore()
            {
                kxOptionsGlobal::updateOptionDataNotPersistent(ribbon, QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"), QStringLiteral("Components"));
                kxOptionsGlobal::updateOptionDataNotPersistent(menu, QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"), QStringLiteral("Components"));
            }
        } restore;
        // Both options are set before run.run() so that the program comes up with the surfaces
        // this row asks for.
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", ribbon);
        setComponent("COMPONENTSDB_OPTION_FEAT_MENUE", true);
        Interaction::ScriptGuard script;
        QStringList problems;
        QStringList walked;
        QStringList flyouts;
        QStringList controls;
        ProgramRun run;
        const bool eur = mode == QLatin1String("Einnahmen");
        if (eur) {
            // The answer has to be scripted before the run: creating the cash-basis case brings up
            // this dialog. Cancelling it still has to leave the mode active, which the step below
            // checks.
            script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
            run.thenNewCaseOfMode(mode);
        } else {
            run.thenOpenSample(1);
        }
        // The steps are only queued here and carried out by run.run(). They capture the lists by
        // reference, which holds because the run takes place within this function.
        run.then([] {})
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                // Without the right mode the walk would judge the menus of the other one, and its
                // findings would mislead.
                run.check(KLT::Project::isModiActive(eur ? 0x200 : 0x1), mode);
                for (QAction* top : w->mainMenuBar()->actions())
                    if (top->menu())
                        walkMenu(top->menu(), top->text().remove(QLatin1Char('&')), &problems, &walked, &flyouts);
                // The ribbon's controls run what their menu entries run.
                if (auto* bar = w->findChild<kxRibbon*>())
                    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
                        bool isEntry = false;
                        b->property("quonEntry").toInt(&isEntry);
                        const QByteArray slot = b->property("quonSlot").toByteArray();
                        if (isEntry) {
                            // The seven characters of "ribbon_" are exchanged for the menu's
                            // prefix: "ribbon_kxPlanspielAn" is looked up as "menu_kxPlanspielAn".
                            // Just the presence in the table is checked here; the road's
                            // destination is judged on the menu entry.
                            const QString menuName = QStringLiteral("menu_") + b->objectName().mid(7);
                            const MenuRoads::Road* road = roadNamed(menuName);
                            if (!road)
                                problems << QStringLiteral("Ribbon ") + b->objectName() + QStringLiteral(": nicht in der Tabelle");
                            controls << b->objectName();
                        } else if (!slot.isEmpty()) {
                            if (!hasSlot(QString::fromLatin1(slot), QString(), false))
                                problems << QStringLiteral("Ribbon ") + b->objectName() + QStringLiteral(": kein Slot");
                            controls << b->objectName();
                        }
                    }
            });
        // Checked first, because a run that ended in another way may have left the lists half
        // filled, and an empty problems list would then prove nothing.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(script.verify());
        // The walk's own findings stand in problems; the log is searched as well for what the
        // program itself complained about while the flyouts were opened. The offending line
        // becomes the failure message.
        for (const QString& line : KltPlatformApi::LogCapture::texts())
            QVERIFY2(!line.contains(QStringLiteral("unbekannter Dialogpfad")) && !line.contains(QStringLiteral("ohne Slot"))
                         && !line.contains(QStringLiteral("ohne Ziel")),
                     qPrintable(line));
        // The roads of this mode were there to walk.
        const QStringList expected = eur ? QStringList{QStringLiteral("menu_syncReb001ContactsWithOutlook"),
                                                       QStringLiteral("menu_exportRebCsvKundenFuerSerienbriefe"),
                                                       QStringLiteral("menu_saldovortraegeaendern"), QStringLiteral("import_1363"),
                                                       QStringLiteral("import_rebcsv"), QStringLiteral("import_rebcsvart")}
                                         : QStringList{QStringLiteral("menu_kxabgabecheckliste"), QStringLiteral("menu_1212"),
                                                       QStringLiteral("menu_1341"), QStringLiteral("menu_1390"),
                                                       QStringLiteral("menu_showAbgabeChoiceDialog_1"),
                                                       QStringLiteral("menu_openvasteinrichtung"),
                                                       QStringLiteral("menu_switch2SPandStart"), QStringLiteral("import_1363")};
        // Hidden or absent entries cause no finding in walkMenu(), so a menu that came up empty
        // would pass. Naming entries that must have been walked closes that gap.
        for (const QString& name : expected)
            QVERIFY2(walked.contains(name), qPrintable(name));
        // The rows with the menu bar alone have to have opened the flyouts of their mode, two for
        // cash-basis accounting and three for income tax. The ribbon row asks for a ribbon button
        // instead.
        if (!ribbon) {
            const QStringList keys = eur ? QStringList{QStringLiteral("UEBERNAHMEIN"), QStringLiteral("VORSCHAU")}
                                         : QStringList{QStringLiteral("ELSTAMANTRAEGE"), QStringLiteral("KAPITALANTRAEGE"),
                                                       QStringLiteral("VORSCHAU")};
            for (const QString& key : keys)
                QVERIFY2(flyouts.contains(key), qPrintable(key + QStringLiteral(" nicht geöffnet: ") + flyouts.join(',')));
        } else {
            QVERIFY2(controls.contains(QStringLiteral("ribbon_kxPlanspielAn")), qPrintable(controls.join(',')));
        }
    }

    // The new roads as the user sees them, at 1280 x 800 and 1024 x 768: the
    // window with its menus and the flyouts opened from them.
    void picturesOfTheRoads_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("income tax") << QStringLiteral("Einkommensteuer");
        QTest::newRow("cash-basis accounting") << QStringLiteral("Einnahmen");
    }

    void picturesOfTheRoads()
    {
        QFETCH(QString, mode);
        QuonFixture fixture;
        const QDir shots = screenshotDir(QuonTest::executableDir());
        // QPixmap::save() creates no directories, so the folder must exist beforehand. mkpath()
        // also makes missing parents and succeeds if the folder is already there.
        QDir().mkpath(shots.path());
        const bool eur = mode == QLatin1String("Einnahmen");
        Interaction::ScriptGuard script;
        ProgramRun run;
        if (eur) {
            script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
            run.thenNewCaseOfMode(mode);
        } else {
            run.thenOpenSample(1);
        }
        QStringList saved;
        run.then([] {}).then([&] {
            kxQvkMainWindow* w = mainWindow();
            const QString tag = eur ? QStringLiteral("eur") : QStringLiteral("est");
            // On a real screen the window fills it; off screen it takes both sizes.
            QList<QSize> sizes = {QSize(1280, 800), QSize(1024, 768)};
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                sizes = {QGuiApplication::primaryScreen()->size()};
            for (const QSize& size : sizes) {
                // A maximized or full-screen window would not keep the size asked for, so it is
                // brought back to normal before being moved and resized.
                w->showNormal();
                w->move(0, 0);
                w->resize(size);
                // Lets the new layout take effect before positions in the menu bar are read for
                // the popups.
                QCoreApplication::processEvents();
                // Mode and size go into the file name so that the pictures of both rows and sizes
                // do not overwrite each other, for example "fenster-est-1280x800.png".
                const QString suffix = QStringLiteral("-%1-%2x%3.png").arg(tag).arg(size.width()).arg(size.height());
                // The window as the screen shows it, with whatever popped up over it.
                const auto save = [&](const QList<QWidget*>& over, const QString& name) {
                    QCoreApplication::processEvents();
                    QPixmap shot;
                    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                        // Window id 0 stands for the whole screen, so popups, which are windows of
                        // their own, are in the picture without further work.
                        shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, size.width(), size.height());
                    } else {
                        // grab() renders the window and its children but not separate top-level
                        // popups. They are painted on afterwards at their place relative to the
                        // window: with the window's origin at (0, 0), a menu at global (40, 60) is
                        // drawn at (40, 60).
                        shot = w->grab();
                        QPainter painter(&shot);
                        for (QWidget* top : over)
                            painter.drawPixmap(w->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
                    }
                    const QString file = shots.filePath(name + suffix);
                    // Only pictures really written are counted, so a folder that cannot be written
                    // to shows up in the count at the end.
                    if (shot.save(file))
                        saved << file;
                };
                save({}, QStringLiteral("fenster"));
                QMenuBar* bar = w->mainMenuBar();
                for (QAction* title : bar->actions()) {
                    QMenu* menu = title->menu();
                    // The object name becomes the file name; menus without one would all write to
                    // the same file.
                    if (!menu || menu->objectName().isEmpty())
                        continue;
                    // popup() returns at once, unlike exec(), so this step can go on to take the
                    // picture while the menu is open.
                    menu->popup(bar->mapToGlobal(bar->actionGeometry(title).bottomLeft()));
                    save({menu}, menu->objectName());
                    for (QAction* inner : menu->actions()) {
                        QMenu* sub = inner->menu();
                        if (!sub || !inner->isVisible() || sub->objectName().isEmpty())
                            continue;
                        sub->popup(menu->mapToGlobal(menu->actionGeometry(inner).topRight()));
                        save({menu, sub}, sub->objectName());
                        // Hidden before the next submenu opens, so that it does not stay in that
                        // picture.
                        sub->hide();
                    }
                    menu->hide();
                }
                // The same three controls are left out as in actionProblem(), because they do not
                // open a command link flyout.
                for (const MenuRoads::Road& c : MenuRoads::controls()) {
                    if (c.slot == QLatin1String("showKassenbuch") || c.slot == QLatin1String("jumpToBackstageOpenNew")
                        || c.slot == QLatin1String("showWorkshopDialog"))
                        continue;
                    QAction* a = w->findChild<QAction*>(QStringLiteral("menu_") + c.objectName);
                    // A control may be missing or hidden in the current mode. That is no failure
                    // here; which flyouts must open is settled in walkFromStartUp().
                    if (!a || !a->isVisible())
                        continue;
                    a->trigger();
                    if (QPointer<kltCommandLinkFlyout> flyout = kltCommandLinkFlyout::lastShown(); flyout && flyout->isVisible()) {
                        save({flyout}, QStringLiteral("flyout-") + flyout->listKey());
                        flyout->close();
                    }
                }
            }
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Off screen the two sizes alone give two pictures of the bare window, so more than four
        // means that at least three menus or flyouts were captured as well.
        QVERIFY(saved.size() > 4);
    }

    // The navigation's entries and the default page open the page they name.
    void pagesOpenFromTheirRoads()
    {
        QuonFixture fixture;
        Interaction::ScriptGuard script;
        QStringList opened;
        ProgramRun run;
        // Gives an empty string when there is no stack, no page on it, or a page without the
        // property. The waits below rely on this to tell an empty middle from an open page.
        const auto topPath = [] {
            kxFensterStack* stack = GetFensterStack(1);
            QWidget* top = stack ? stack->GetTop() : nullptr;
            return top ? top->property("dlgPath").toString() : QString();
        };
        // Takes the first node that qualifies. The comparison ignores case, as in isStart, so a
        // differently written start page is not picked as the second one.
        const auto other = [] {
            // A page of the case other than the start page.
            for (const kxNaviNode& n : kxNaviTree_::getTree()->nodes())
                if (n.kind == 0 && !n.dataPath.isEmpty() && n.path.compare(QLatin1String("AA[M]\\AA0001"), Qt::CaseInsensitive) != 0)
                    return n.path;
            return QString();
        };
        QString second;
        const auto isStart = [&] { return topPath().compare(QLatin1String("AA[M]\\AA0001"), Qt::CaseInsensitive) == 0; };
        run.thenOpenSample(1)
            .then([] {})
            .then([&] {
                second = other();
                run.check(!second.isEmpty(), QStringLiteral("eine zweite Seite"));
                // With another page opened first, isStart can come true just by the menu entry
                // bringing the start page back, not because it was on top already.
                kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(second);
                // Bearbeiten > "Bearbeitung beginnen": the mode's start page.
                triggerAction(run, "menu_bearbeitungStarten");
            })
            .thenWhen(isStart, QStringLiteral("Startseite"), [&] {
                opened << topPath();
                kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(second);
                // All pages closed, Bearbeiten > "Bearbeitung fortsetzen": the page left last.
                GetFensterStack(1)->KillAll(nullptr);
                // The stack was emptied before, so any path on top now comes from this entry.
                // Whether it is the right page is not part of the wait; it is compared with second
                // after the run.
                triggerAction(run, "menu_bearbeitungFortsetzen");
            })
            .thenWhen([&] { return !topPath().isEmpty(); }, QStringLiteral("letzte Seite"), [&] {
                opened << topPath();
                // What a takeover asks for at its end, with the middle empty
                // (a form viewer that shows pages of the case stays).
                GetFensterStack(1)->KillAll(nullptr);
                if (ViewControllerBase* views = mainWindow()->viewController())
                    views->reset(true);
                // Queued, so the call is carried out from the event loop after this step has
                // returned. As the pages were closed before, the start page found by the next wait
                // is the one DEFAULTDLG led to.
                QMetaObject::invokeMethod(mainWindow(), "openDialog", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("DEFAULTDLG")));
            })
            .thenWhen(isStart, QStringLiteral("Standardseite"), [&] { opened << topPath(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Each of the three waits adds one path, so a smaller number means a page did not come. It
        // also has to precede the at() calls, which need these indexes to exist.
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(0).toUpper(), QStringLiteral("AA[M]\\AA0001"));
        // Compared exactly, case included, while the start page is brought to upper case first
        // because isStart accepts it in either case.
        QCOMPARE(opened.at(1), second);
        QCOMPARE(opened.at(2).toUpper(), QStringLiteral("AA[M]\\AA0001"));
        for (const QString& line : KltPlatformApi::LogCapture::texts())
            QVERIFY2(!line.contains(QStringLiteral("unbekannter Dialogpfad")), qPrintable(line));
    }
};

// The class has Q_OBJECT inside a .cpp file, so moc's output must be included after its
// definition; without it the meta-object code would be missing at link time.
QUON_TEST(TestMenuWalk)
#include "tst_menuwalk.moc"
