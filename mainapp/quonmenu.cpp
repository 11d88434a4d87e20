// Menu bar, toolbar 1 and ribbon of the main window. One table of command
// entries feeds all three; which surfaces exist the components decide, which
// entries they offer the program mode and the build.
#include "kxqvkmainwindow.h"

#include "commandids.h"
#include "viewcommandids.h"

#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/viewers.h>
#include <platform/system/log.h>
#include <platform/widgets/ribbon.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// These names are looked up again at each build or refresh and never cached here, so a surface can
// appear or go at the next call.
const QString FeatRibbon = QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON");
const QString FeatMenue = QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE");
const QString FeatToolbar = QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR");

// Zero is a marker, not a mask: offered compares with it before asking for active modes.
constexpr quint32 AllModes = 0;
constexpr quint32 TaxModes = 0x1 | 0x2 | 0x4 | 0x8 | 0x10000;
// The parts overlap and add up to 0x303BF. This includes every bit of TaxModes (0x1000F), so
// wherever the tax computation is offered by mode, filing is offered too.
constexpr quint32 FilingModes = 0x10035 | 0x2 | 0x8 | 0x80 | 0x100 | 0x200 | 0x20000;

// The texts are UTF-8 literals and must be decoded with fromUtf8. An ampersand marks the menu
// mnemonic and is stripped for the ribbon. A null tab keeps an entry out of the ribbon, while menu
// must not be null.
struct Entry {
    const char* menu;    // menu title
    const char* tab;     // ribbon tab
    const char* group;   // ribbon group
    quint16 id;
    const char* text;
    quint32 modes;       // offered while one of these modes is active; 0: always
    bool siblingToo;     // offered in the sibling-product build
};

// Row order is display order: a menu is created at its first offered row, and later rows with the
// same title join it. A title must therefore be spelled identically, ampersand included, or a
// second menu appears.
const Entry entries[] = {
    {"&Datei", "Start", "Datei", cmd::NewFile, "&Neu", AllModes, true},
    {"&Datei", "Start", "Datei", cmd::OpenCase, "Ö&ffnen...", AllModes, true},
    {"&Datei", "Start", "Datei", cmd::Save, "&Speichern", AllModes, true},
    {"&Datei", "Start", "Datei", cmd::Close, "S&chließen", AllModes, true},
    {"&Datei", "Start", "Drucken", 3065, "&Drucken...", AllModes, true},
    {"&Datei", "Start", "Drucken", 3066, "&Elektronisch übermitteln", FilingModes, true},
    {"&Datei", nullptr, nullptr, cmd::Exit, "&Beenden", AllModes, true},
    {"&Ansicht", "Ansicht", "Ansicht", viewcmd::MainViewer, "&Formulare", AllModes, true},
    {"&Ansicht", "Ansicht", "Ansicht", viewcmd::NaviFormulare, "Navigation nach F&ormularen", AllModes, true},
    {"&Ansicht", "Ansicht", "Ansicht", viewcmd::NaviDialoge, "Navigation nach &Dialogen", AllModes, true},
    {"&Ansicht", "Ansicht", "Berechnung", viewcmd::Computation, "&Steuerberechnung", TaxModes, true},
    {"&Ansicht", "Ansicht", "Berechnung", viewcmd::RefreshForms, "&Aktualisieren", AllModes, true},
    {"E&xtras", "Extras", "Planspiel", cmd::PlanspielEin, "Planspiel &einschalten", 0x10035, false},
    {"E&xtras", "Extras", "Planspiel", cmd::PlanspielAus, "Planspiel &ausschalten", 0x10035, false},
    {"E&xtras", "Extras", "Buchhaltung", viewcmd::Jahresabschluss, "&Jahresabschluss", 0x200, true},
};

// The build is checked before the mode, so a row with siblingToo false stays out of the sibling
// build even when its mode is active. The two Planspiel rows are such rows.
bool offered(const Entry& e)
{
    if (!e.siblingToo && GlobalInst::instance().isFENKOVersion())
        return false;
    return e.modes == AllModes || KLT::Project::isModiActive(e.modes);
}

bool withRibbon()
{
    return kxOptionsGlobal::isComponent(FeatRibbon);
}

// One hook serves all windows of the program. While it is null, updateToolbar works with a default
// CashBookState.
kxQvkMainWindow::CashBookHook g_cashBookHook = nullptr;

// A null action is accepted because the bar may hold the form viewer's set, which has neither
// Feststellung nor Jahresabschluss.
void setShown(QAction* action, bool on)
{
    if (!action)
        return;
    action->setVisible(on);
    action->setEnabled(on);
}

} // namespace

void kxQvkMainWindow::setCashBookHook(CashBookHook hook)
{
    g_cashBookHook = hook;
}

// Can be called again: the ribbon, toolbar 1 and the menu bar are each emptied before they are
// refilled. The ribbon and toolbar come first because the menu part can return early.
void kxQvkMainWindow::buildMenu()
{
    buildRibbon();
    // Without a view controller the viewer type is 0, the value updateToolbar also passes for the
    // general command set.
    initToolbar(0, viewController() ? viewController()->currentViewerType() : 0);

    // The menu bar gives way only when a ribbon replaces it. Without a ribbon it is built whatever
    // the menu component says, so the commands stay reachable.
    if (withRibbon() && !kxOptionsGlobal::isComponent(FeatMenue)) {
        // A frameless window keeps its menu bar object and only hides it. Otherwise
        // setMenuBar(nullptr) makes Qt delete the old bar, so no pointer to it may be kept.
        if (isFramelessWindow())
            mainMenuBar()->hide();
        else
            setMenuBar(nullptr);
        return;
    }
    QMenuBar* bar = mainMenuBar();
    if (!bar) {
        klt_logAssert("mainapp/quonmenu", __LINE__, QStringLiteral("Kein Menu gefunden - kxQvkMainWindow::buildMenu "));
        return;
    }
    // Without this a second build would list every menu twice.
    bar->clear();
    QHash<QString, QMenu*> menus;
    for (const Entry& e : entries) {
        if (!offered(e))
            continue;
        const QString title = QString::fromUtf8(e.menu);
        // The reference points into the hash: an unknown title is inserted as null and filled in
        // below. The seven "&Datei" rows thus share one menu.
        QMenu*& menu = menus[title];
        if (!menu) {
            menu = bar->addMenu(title);
            // The object name drops the ampersand, so "E&xtras" gives menuExtras.
            menu->setObjectName(QStringLiteral("menu") + QString(title).remove(QLatin1Char('&')));
        }
        QAction* action = menu->addAction(QString::fromUtf8(e.text));
        action->setData(int(e.id));
        action->setObjectName(QStringLiteral("menu_%1").arg(e.id));
        const quint16 id = e.id;
        // Menu, toolbar and ribbon all end in this same call, so a command is handled alike
        // wherever it was chosen.
        connect(action, &QAction::triggered, this, [this, id] { KLT::global::PostQtWmCommand(*this, id, 0u); });
        if (id == cmd::Exit) {
            // Replaces the numbered object name set above, so this action is not found as menu_
            // plus its id.
            action->setObjectName(QStringLiteral("actionBeenden"));
            action->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
        }
    }
    // Added after the table's menus so that it stands last; no entries are put into it here.
    QMenu* help = bar->addMenu(tr("&Hilfe"));
    help->setObjectName(QStringLiteral("menuHilfe"));
    bar->show();
}

// Changes only the visibility, not the entries; a change of mode needs buildMenu. The condition
// must match the one there, or the two would disagree about whether a menu bar exists.
void kxQvkMainWindow::updateMenuBar()
{
    if (withRibbon() && !kxOptionsGlobal::isComponent(FeatMenue)) {
        if (isFramelessWindow())
            mainMenuBar()->hide();
        else
            setMenuBar(nullptr);
        return;
    }
    mainMenuBar()->show();
}

// m_ribbon also tells whether the ribbon exists: it is created once, refilled on later calls and
// removed when the component is off.
void kxQvkMainWindow::buildRibbon()
{
    if (!withRibbon()) {
        if (m_ribbon) {
            // Deleting the holder deletes the ribbon as its child. The pointer must be cleared
            // afterwards because later calls test it.
            delete m_ribbon->parentWidget();  // the tool bar that holds it
            m_ribbon = nullptr;
        }
        return;
    }
    if (!m_ribbon) {
        auto* holder = new QToolBar(QStringLiteral("Ribbon"), this);
        holder->setObjectName(QStringLiteral("ribbonBar"));
        holder->setMovable(false);
        m_ribbon = new kxRibbon(holder);
        holder->addWidget(m_ribbon);
        addToolBar(Qt::TopToolBarArea, holder);
        // The break goes in front of the holder, so the ribbon starts a row of its own.
        insertToolBarBreak(holder);
        // Connected only at creation. Connecting at each refill would post a command several times
        // per click.
        connect(m_ribbon, &kxRibbon::commandTriggered, this,
                [this](quint16 id) { KLT::global::PostQtWmCommand(*this, id, 0u); });
    }
    m_ribbon->clear();
    for (const Entry& e : entries) {
        if (!e.tab || !offered(e))
            continue;
        const int tab = m_ribbon->addTab(QString::fromUtf8(e.tab));
        // The group is looked up by title within its tab, so the four file commands on "Start"
        // share "Datei" and the next two share "Drucken". A result of -1 means it has to be added.
        int group = m_ribbon->groupTitles(tab).indexOf(QString::fromUtf8(e.group));
        if (group < 0)
            group = m_ribbon->addGroup(tab, QString::fromUtf8(e.group));
        m_ribbon->addButton(tab, group, e.id, QString(QString::fromUtf8(e.text)).remove(QLatin1Char('&')));
    }
    m_ribbon->setToolbarView(kxOptionsGlobal::isComponent(FeatToolbar));
}

// Creates the bar on first use. Only number 1 exists; any other gives null, and the second
// argument is ignored.
kxToolBar* kxQvkMainWindow::getToolbar(int which, int)
{
    if (which != 1)
        return nullptr;
    if (!m_toolbar1) {
        m_toolbar1 = new kxToolBar(QStringLiteral("Symbolleiste"), this);
        m_toolbar1->setObjectName(QStringLiteral("toolbar1"));
        addToolBar(Qt::TopToolBarArea, m_toolbar1);
        connect(m_toolbar1, &kxToolBar::commandTriggered, this,
                [this](quint16 id) { KLT::global::PostQtWmCommand(*this, id, 0u); });
    }
    return m_toolbar1;
}

// Only appends, so callers must empty the bar first or commands appear twice.
void kxQvkMainWindow::installToolbarActions(int vt)
{
    kxToolBar* bar = getToolbar(1, 0);
    if (vt == kxViewer::Formular) {
        // Form entry: the form viewer's own actions.
        bar->addCommand(viewcmd::FormularerfassungInstalliert, QStringLiteral("Formularerfassung"));
        bar->addCommand(viewcmd::RefreshForms, QStringLiteral("Aktualisieren"));
        bar->addCommand(3065, QStringLiteral("Drucken"));
        return;
    }
    bar->addCommand(cmd::NewFile, QStringLiteral("Neu"));
    bar->addCommand(cmd::OpenCase, QStringLiteral("Öffnen"));
    bar->addCommand(cmd::Save, QStringLiteral("Speichern"));
    bar->addCommand(3065, QStringLiteral("Drucken"));
    bar->addCommand(viewcmd::Computation, QStringLiteral("Steuerberechnung"));
    bar->addCommand(viewcmd::FeststellungAktion, QStringLiteral("Feststellung"));
    bar->addCommand(viewcmd::Jahresabschluss, QStringLiteral("Jahresabschluss"));
    bar->addCommand(viewcmd::EueFormular, QStringLiteral("EÜR-Formulare"));
}

void kxQvkMainWindow::initToolbar(unsigned long, int vt)
{
    kx_logInfo(QStringLiteral("Init-Toolbar"));
    // With a ribbon, toolbar 1 is neither created nor refilled here.
    if (withRibbon())
        return;
    // The banner bar (history, search line) comes with the navigation history.
    kxToolBar* bar = getToolbar(1, 0);
    bar->removeActionsAndDelete();
    installToolbarActions(vt);
    bar->show();
}

// Refilling comes before the visibility rules, since new actions would otherwise miss them. A
// toolbar that does not exist yet is not created here.
void kxQvkMainWindow::updateToolbar()
{
    if (withRibbon() && m_ribbon) {
        if (kxOptionsGlobal::isComponent(FeatToolbar))
            m_ribbon->setToolbarView(true);
        else
            buildRibbon();
    }
    if (GlobalInst::instance().isFENKOVersion() && m_toolbar1) {
        if (kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString())) {
            // The presence of this action shows that the form set is already installed, which
            // avoids refilling the bar at each update.
            if (!m_toolbar1->getAction(viewcmd::FormularerfassungInstalliert)) {
                m_toolbar1->removeActionsAndDelete();
                m_toolbar1->clear();
                installToolbarActions(kxViewer::Formular);
            }
        } else {
            m_toolbar1->removeActionsAndDelete();
            installToolbarActions(0);
        }
    }
    kxToolBar* bar = m_toolbar1;
    if (!bar)
        return;

    // If the flag is unset or mode 0x8 is inactive, the action keeps its last state rather than
    // being hidden.
    if (m_toolbarFlags.testFlag(0x80) && KLT::Project::isModiActive(0x8))
        setShown(bar->getAction(viewcmd::FeststellungAktion), GlobalInst::instance().WelcherFreibetrag() != 3);

    if (m_toolbarFlags.testFlag(0x80000) && KLT::Project::isModiActive(0x200)) {
        const CashBookState book = g_cashBookHook ? g_cashBookHook() : CashBookState();
        // A cash book counts only with a named chart of accounts; without one both actions below
        // are hidden.
        const bool named = book.exists && !book.kontenplanName.isEmpty();
        setShown(bar->getAction(viewcmd::Jahresabschluss),
                 named && !kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUR_KASSE"))
                     && book.jahresabschluss == 0);
        // The EUR and GST components each suffice alone, while the UST component counts only if
        // the book is also subject to VAT.
        const bool formComponent =
            kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_EUR"))
            || (book.ustPflicht && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_UST")))
            || kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_GST"));
        // Here a missing flag 0x8000000 hides the action, unlike the two outer flags, which leave
        // the actions untouched.
        setShown(bar->getAction(viewcmd::EueFormular), named && m_toolbarFlags.testFlag(0x8000000) && formComponent);
    }
}
