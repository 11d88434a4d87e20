// Font size: the three font slots, the font-size menu, and the refresh that
// makes the open dialog (else the help page), the help search, the toolbar,
// the start center and the help history follow.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/globalinst.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxhelpbrowser.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/system/log.h>
#include <platform/widgets/kltresources.h>

#include <QAction>
#include <QCursor>
#include <QMenu>

// The step is not limited here. The menu disables its entry at the largest size, but a call from
// elsewhere goes through to setFontDelta.
void kxQvkMainWindow::incCurrentFont()
{
    changeFontDelta(KLT::Font::instance().fontDelta() + 1);
}

void kxQvkMainWindow::decCurrentFont()
{
    changeFontDelta(KLT::Font::instance().fontDelta() - 1);
}

void kxQvkMainWindow::resetCurrentFont()
{
    changeFontDelta(0);
}

// The one road for all three slots. The new delta has to be set before initAppFonts(), which takes
// no argument, and the widgets are refreshed last so that they measure with the new fonts.
void kxQvkMainWindow::changeFontDelta(int delta)
{
    KLT::Font& font = KLT::Font::instance();
    font.setFontDelta(delta);
    font.initAppFonts();
    // A failed save is only logged; the new size still applies to the running program.
    if (!font.storeDelta())
        kx_logWarning(QStringLiteral("Die Schriftgröße konnte nicht gespeichert werden."));

    kxFensterStack* stack = GetFensterStack(1);
    if (QWidget* top = stack ? stack->GetTop() : nullptr) {
        top->setFont(KLT::Font::normal(KLT::Font::Body));
    } else if (kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory()) {
        factory->reloadHelpPage();
    } else if (KLT::HelpBrowser* help = KLT::HelpBrowser::instance(false)) {
        help->reloadPage();
    }
    // The help search follows when it is shown next, not at once.
    auto* search = findChild<kxSearchWidget*>(QStringLiteral("kxSearchWidget"), Qt::FindChildrenRecursively);
    // The search widget need not be a child of this window, so the help browser is asked for its
    // own when the search here finds none.
    if (!search && KLT::HelpBrowser::instance(false))
        search = KLT::HelpBrowser::instance(false)->searchWidget();
    if (search)
        search->rebuildAtNextShow();
    if (!GlobalInst::instance().isFENKOVersion())
        updateToolbar();
    if (QWidget* center = startCenter())
        center->updateGeometry();
    if (KLT::HistoryInterface* history = KLT::HistoryFactory::getHistory(nullptr))
        history->relayout();
    // Tells the layout system that the size hints may have changed with the font, as for the start
    // center above.
    updateGeometry();
}

// Can be used on any menu: the actions belong to it, while their slots run on this window.
void kxQvkMainWindow::addFontSizeActions(QMenu* menu)
{
    struct Row {
        const char* name;
        const char* text;
        const char* icon;
        void (kxQvkMainWindow::*slot)();
    };
    // The order matters: the lambda below addresses the actions by position, 0 bigger, 1 standard,
    // 2 smaller. A row moved or inserted here needs the indices changed there.
    static const Row rows[] = {
        {"fontBigger", "Schrift vergrößern", "ICON_TEXTGROESSEVERGROESSERN", &kxQvkMainWindow::incCurrentFont},
        {"fontStandard", "Standardgröße", "ICON_TEXTGROESSESTANDARD", &kxQvkMainWindow::resetCurrentFont},
        {"fontSmaller", "Schrift verkleinern", "ICON_TEXTGROESSEVERKLEINERN", &kxQvkMainWindow::decCurrentFont},
    };
    QList<QAction*> actions;
    for (const Row& row : rows) {
        QAction* action = menu->addAction(kx_getIcon(QString::fromLatin1(row.icon)), QString::fromUtf8(row.text), this,
                                          row.slot);
        action->setObjectName(QString::fromLatin1(row.name));
        actions << action;
    }
    // Captures the list by value, because it runs again long after this function has returned. At
    // delta 0 the standard entry is disabled, as there is nothing to reset.
    auto update = [actions] {
        const KLT::Font& font = KLT::Font::instance();
        actions.at(0)->setEnabled(!font.isMaximal());
        actions.at(1)->setEnabled(font.fontDelta() != 0);
        actions.at(2)->setEnabled(!font.isMinimal());
    };
    update();
    // The menu is the context object, so the connection ends with it and the lambda cannot touch
    // deleted actions.
    connect(menu, &QMenu::aboutToShow, menu, update);
}

void kxQvkMainWindow::showFontSizeMenu()
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("fontSizeMenu"));
    addFontSizeActions(&menu);
    // exec() returns only once the menu has closed, which is why the menu can live on the stack.
    menu.exec(QCursor::pos());
}
