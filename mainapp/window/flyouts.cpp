// Flyouts of the ribbon and the toolbar, the video popup, and the what-if
// property the form functions read.
#include <mainapp/cashbook/cashbookview.h>
#include <mainapp/window/flyoutplace.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/videopopup.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/appcontext.h>
#include <platform/services/interaction.h>
#include <platform/system/log.h>
#include <platform/widgets/kltflyout.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

// Returns null when the anchor name finds no widget, so callers that use the result must check it.
// The name serves twice: it finds the anchor here, and with "menu_" in front it finds the menu
// entry in FlyoutPlace::show. Renaming a control therefore means renaming its menu entry too.
QWidget* kxQvkMainWindow::openCommandLinkFlyout(const QString& anchorName, const QString& listKey,
                                                const QString& title)
{
    QWidget* anchor = flyoutAnchorWidget(anchorName);
    if (!anchor)
        return nullptr;
    // Titles name the services by their text keys ("An $TR(TAVIREL) anmelden").
    auto* flyout = new kltCommandLinkFlyout(anchor, 0, listKey, KltServices::replaceMacro(title));
    FlyoutPlace::show(flyout, anchor, anchorName);
    return flyout;
}

namespace FlyoutPlace {

// Walks the actions of that name and the menus that hold them; the first usable rectangle wins. An
// action that sits only on a tool bar gives no place, since holders other than a QMenu are
// skipped.
Place ofMenuEntry(QWidget* window, const QString& actionName)
{
    if (!window)
        return {};
    for (QAction* a : window->findChildren<QAction*>(actionName)) {
        for (QWidget* holder : a->associatedWidgets()) {
            auto* menu = qobject_cast<QMenu*>(holder);
            if (!menu)
                continue;
            // actionGeometry is relative to the menu, hence the menu's top left is added below.
            // The menu is a window of its own, so its geometry is already in screen coordinates.
            const QRect entry = menu->actionGeometry(a);
            // A menu that was shown keeps its place after it closed.
            if (menu->testAttribute(Qt::WA_WState_ExplicitShowHide) && entry.isValid())
                return {QRect(menu->geometry().topLeft() + entry.topLeft(), entry.size()), kltCommandLinkFlyout::Side::Beside};
            // Never opened: below the title of its menu in the bar.
            for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parentWidget())) {
                // The title of a submenu stands in its parent menu and not in the bar, so the loop
                // climbs the parents until a menu's own action sits on a bar. An entry two levels
                // deep thus ends at the top menu's title.
                for (QWidget* up : m->menuAction()->associatedWidgets())
                    if (auto* bar = qobject_cast<QMenuBar*>(up)) {
                        // This rectangle is relative to the bar and has to be mapped to the
                        // screen. A hidden bar gives no place, as the flyout would hang below
                        // nothing the user sees.
                        const QRect title = bar->actionGeometry(m->menuAction());
                        if (title.isValid() && bar->isVisible())
                            return {QRect(bar->mapToGlobal(title.topLeft()), title.size()), kltCommandLinkFlyout::Side::Below};
                    }
            }
        }
    }
    // Also reached when the entry exists but its menu was never shown and no visible bar carries
    // it; show() then treats it like a missing entry.
    return {};
}

// The menu entry is looked up only when the anchor is a window, that is when no control of the
// flyout was found to open below. With a real control the flyout goes straight to showFlyout().
void show(kltCommandLinkFlyout* flyout, QWidget* anchor, const QString& anchorName)
{
    if (!flyout)
        return;
    if (anchor && anchor->isWindow()) {
        // For the anchor name "import_all" this looks for the action "menu_import_all".
        const Place entry = ofMenuEntry(anchor, QStringLiteral("menu_") + anchorName);
        if (!entry.anchor.isNull()) {
            flyout->showAt(entry.anchor, entry.side);
            return;
        }
    }
    flyout->showFlyout();
}

} // namespace FlyoutPlace

// Later checks override earlier ones, so their order is the precedence: FAHRTENBUCH over EST over
// EUE over the modes of the loop. The key stays empty when none of them is active.
QPair<QString, QString> kxQvkMainWindow::importFlyoutKey()
{
    QString key;
    QString title = QStringLiteral("Importe");
    // All these modes lead to the same key, so the first active one ends the loop.
    for (quint32 mode : {0x8u, 0x2u, 0x100u, 0x100000u, 0x20000u, 0x80u, 0x10000u, 0x4000000u, 0x80000u}) {
        if (KLT::Project::isModiActive(mode)) {
            key = QStringLiteral("Importe_Andere");
            break;
        }
    }
    // Only this branch changes the title, and the checks below leave it alone. Were EUE and EST
    // both active, the result would be "Importe_ESTK" with the title "Im-/Exporte".
    if (KLT::Project::isModiActive(EUE)) {
        key = QStringLiteral("Importe_EUE");
        title = QStringLiteral("Im-/Exporte");
    }
    if (KLT::Project::isModiActive(EST))
        key = QStringLiteral("Importe_ESTK");
    if (KLT::Project::isModiActive(FAHRTENBUCH))
        key = QStringLiteral("Importe_Fabu");
    return {key, title};
}

void kxQvkMainWindow::showAntragDialog()
{
    openCommandLinkFlyout(QStringLiteral("FORMULAREDIT"), QStringLiteral("ANTRAEGE"), QStringLiteral("Anträge"));
}

void kxQvkMainWindow::showElstamAntragDialog()
{
    openCommandLinkFlyout(QStringLiteral("ElstamAntraege"), QStringLiteral("ELSTAMANTRAEGE"),
                          QStringLiteral("Elektronische Lohnsteuerabzugsmerkmale (ELStAM)"));
}

void kxQvkMainWindow::showKapitalAntragDialog()
{
    openCommandLinkFlyout(QStringLiteral("KapitalAntraege"), QStringLiteral("KAPITALANTRAEGE"),
                          QStringLiteral("Anträge zu Kapitalerträgen"));
}

// The key is worked out anew at each call, so the list follows the modes active at that moment.
void kxQvkMainWindow::showImportDialog()
{
    const QPair<QString, QString> key = importFlyoutKey();
    openCommandLinkFlyout(QStringLiteral("import_all"), key.first, key.second);
}

void kxQvkMainWindow::showBuchungshilfenDialog()
{
    openCommandLinkFlyout(QStringLiteral("buchungshilfen_sec"), QStringLiteral("BUCHUNGSHILFEN"),
                          QStringLiteral("Buchungshilfen"));
}

void kxQvkMainWindow::showKassenbuch()
{
    CashBookView view(GetKontoGlobal(ProjektIndex::activeIndex(), false), this);
    // The result is not looked at: the toolbar and the database status are refreshed however the
    // dialog ended.
    KltServices::Interaction::execDialog(&view);
    updateModeToolbar();
    UpdateDatenbankStatus();
}

void kxQvkMainWindow::showUebernahmeInDialog()
{
    openCommandLinkFlyout(QStringLiteral("uebernahmein_fenko"), QStringLiteral("UEBERNAHMEIN"),
                          QStringLiteral("Übernahme in"));
}

// The $TR(...) macro in the title is replaced in openCommandLinkFlyout, so it has to be passed on
// unexpanded.
void kxQvkMainWindow::showNimbraDialog()
{
    openCommandLinkFlyout(QStringLiteral("TAVIRELANMELDEN"), QStringLiteral("NIMBRA"),
                          QStringLiteral("An $TR(TAVIREL) anmelden"));
}

void kxQvkMainWindow::showMiravelDialog()
{
    openCommandLinkFlyout(QStringLiteral("miravel_sec"), QStringLiteral("MIRAVEL"), QStringLiteral("$TR(MIRAVEL)"));
}

void kxQvkMainWindow::showVorschauFlyout()
{
    openCommandLinkFlyout(QStringLiteral("vorschau_tb_mac"), QStringLiteral("VORSCHAU"), QStringLiteral("Vorschau"));
}

void kxQvkMainWindow::showEURAbschlussFlyout()
{
    openCommandLinkFlyout(QStringLiteral("eurAbschluss"), QStringLiteral("EURABSCHLUSS"), QStringLiteral("Abschluss"));
}

void kxQvkMainWindow::showWerkzeugeFlyout()
{
    openCommandLinkFlyout(QStringLiteral("extras_tb_mac"), QStringLiteral("WERKZEUGE"), QStringLiteral("Extras"));
}

void kxQvkMainWindow::showVideo(int id)
{
    showVideo(id, -1);
}

// An id of 0 means the video of the page on top; a positive id is taken as it is.
void kxQvkMainWindow::showVideo(int id, int needCD)
{
    // The id stays 0 when a link of the chain is missing: no dialog, no tree, no path, no node, or
    // a node without a video.
    if (id == 0) {
        kxFensterStack* stack = GetFensterStack(1);
        QWidget* dialog = stack ? stack->GetTop() : nullptr;
        const kxNaviTree_* tree = kxNaviTree_::getTree();
        if (dialog && tree) {
            const QString path = CommandRouting::dialogPathOf(dialog);
            const kxNaviNode* node = path.isEmpty() ? nullptr : tree->findByPath(path);
            if (node && node->videoId != 0)
                id = node->videoId;
        }
    }
    // Catches both a page without a video and a negative id; nothing opens then.
    if (id <= 0)
        return;
    // A modal dialog comes first, because windows it blocks get no input and a popup below one of
    // them could not be used.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // When a video is started from an open VideoDialog, the new popup hangs on that dialog's
    // parent and not on the dialog, so it does not go away with it. If there is no such parent,
    // the main window takes its place.
    if (parent && parent->inherits("VideoDialog"))
        parent = parent->parentWidget();
    kx_buildVideoPopupWidget(parent ? parent : this, id, needCD);
}
