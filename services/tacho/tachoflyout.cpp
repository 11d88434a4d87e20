/*
 * Opens a popup with a summary of the current case and offers the switch into and out of the
 * what-if mode. A click on the tool button queues a special action on the main window;
 * showTachoFlyout then creates the popup and puts a tachoContentWidget into it. That widget does
 * its work in the constructor: it picks a page builder by program mode, has it produce the XML,
 * passes this to the overview page and sets the height from the result. The mode buttons only hide
 * the popup and post a command; the change of mode itself is left to the main window.
 */
#include "tachoflyout.h"

#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kltoverviewpage.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/widgets/kltpopupflyout.h>
#include <services/tacho/core/tachoeurdata.h>
#include <services/tacho/core/tachogstdata.h>
#include <services/tacho/core/tachosteuerdata.h>
#include <services/tacho/core/tachoustdata.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace KLT {

namespace {

QString expand(const QString& text) { return kx_replaceMacroText(text, nullptr, nullptr); }

// Without a main window the command is dropped silently.
void postToMain(unsigned id)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        KLT::global::PostQtWmCommand(*main, id, 0u);
}

} // namespace

void showTachoFlyout(QWidget* mainWindow)
{
    // The button is found by its object name, which SteuerTachoTool sets; if one of the two names
    // changes, the flyout no longer finds its button and takes the second branch below.
    QWidget* anchor = mainWindow ? mainWindow->findChild<QWidget*>(QStringLiteral("SteuerTachoButton")) : nullptr;
    Flyout* flyout = nullptr;
    if (anchor && anchor->isVisible()) {
        const QRect r = anchor->rect();
        QPoint corner = GlobalInst::instance().isFENKOVersion() ? r.topRight() : r.bottomRight();
        // rect() is in the button's own coordinates, so the corner has to be mapped to the screen
        // before it can place a separate popup.
        corner = anchor->mapToGlobal(corner);
        corner.rx() -= 73;
        flyout = new Flyout(anchor, corner, 4, mainWindow);
    } else {
        auto* window = qobject_cast<QMainWindow*>(mainWindow);
        QWidget* central = window ? window->centralWidget() : nullptr;
        // With no visible button to point at, the flyout is attached to the central widget, or to
        // the hidden button if the main window has none.
        flyout = new Flyout(central ? central : anchor, 4, mainWindow);
        flyout->setPointerPosition(0);
    }
    flyout->setObjectName(QStringLiteral("TachoFlyout"));
    flyout->setContent(new tachoContentWidget(flyout));
    // Every call creates a new flyout, so it has to delete itself on closing or they would pile
    // up. The content is its child and goes with it.
    flyout->setDeleteOnClose(true);
    flyout->show();
}

tachoContentWidget::PageChoice tachoContentWidget::choosePage()
{
    // The modes are asked in this order and the first active one wins; income tax is what remains.
    // The builders are shared instances that the caller doesn't own.
    if (KLT::Project::isModiActive(EUE))
        return {QStringLiteral("$SEMIBOLD_ON()Gewinnermittlung$SEMIBOLD_OFF()"), 450, TachoEurData::instance()};
    if (KLT::Project::isModiActive(UST))
        return {QStringLiteral("$SEMIBOLD_ON()Umsatzsteuer-Berechnung$SEMIBOLD_OFF()"), 600, TachoUstData::instance()};
    if (KLT::Project::isModiActive(GEWST))
        return {QStringLiteral("$SEMIBOLD_ON()Gewerbesteuer-Berechnung$SEMIBOLD_OFF()"), 600, TachoGstData::instance()};
    return {QStringLiteral("$SEMIBOLD_ON()Steuertacho$SEMIBOLD_OFF()"), 600, TachoSteuerData::instance()};
}

tachoContentWidget::tachoContentWidget(QWidget* flyout) : QFrame(flyout), m_flyout(flyout)
{
    setObjectName(QStringLiteral("tachoContentWidget"));
    const PageChoice choice = choosePage();
    setFrameStyle(0);
    setFixedWidth(choice.width);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("tachoTitle"));
    title->setText(expand(choice.title));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_overviewPage = new KltServices::KltOverviewPage(nullptr);
    m_overviewPage->setContentsMargins(0, 0, 20, 0);
    m_overviewPage->setAutoFillBackground(true);
    scroll->setWidget(m_overviewPage);

    auto* buttons = new QHBoxLayout;
    // The margin comes from a translated text; if that isn't a number, toInt gives 0 and only the
    // fixed 20 remain. A text of "10" gives 30.
    const int n = kx_translate(QStringLiteral("OverviewPage_Layout_Margin_Right")).toInt(nullptr, 10);
    buttons->setContentsMargins(0, 0, n + 20, 0);
    m_hilfeButton = new QPushButton(QStringLiteral("Hilfe"), this);
    m_hilfeButton->setObjectName(QStringLiteral("hilfeButton"));
    m_hilfeButton->setFlat(true);
    connect(m_hilfeButton, &QPushButton::clicked, this, &tachoContentWidget::hilfeClicked);
    m_planspielAnButton = new QPushButton(expand(QStringLiteral("$TR(Planspielmodus) einschalten")), this);
    m_planspielAnButton->setObjectName(QStringLiteral("planspielAnButton"));
    m_planspielAnButton->setToolTip(
        expand(QStringLiteral("Mit $TR(dem_Planspielmodus) starten Sie ein<br/>\"Was-Wäre-Wenn\"-Szenario. Ändern<br/>"
                              "Sie Angaben und sehen Sie welche Auswirkung das hat.<br/>Ihre reale Steuererklärung "
                              "bleibt unverändert erhalten.")));
    connect(m_planspielAnButton, &QPushButton::clicked, this, &tachoContentWidget::planspielAnClicked);
    m_planspielAusButton = new QPushButton(expand(QStringLiteral("$TR(Planspielmodus) beenden")), this);
    m_planspielAusButton->setObjectName(QStringLiteral("planspielAusButton"));
    connect(m_planspielAusButton, &QPushButton::clicked, this, &tachoContentWidget::planspielAusClicked);
    buttons->addWidget(m_hilfeButton);
    buttons->addStretch();
    buttons->addWidget(m_planspielAnButton);
    buttons->addWidget(m_planspielAusButton);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(20, 10, 0, 10);
    main->addWidget(title);
    main->addWidget(scroll);
    main->addLayout(buttons);

    // The XML has to be set before the height is read, since the size hint depends on the content.
    // A hint of 400 asks for 402, one of 900 is cut to 600 and the rest is reached by scrolling.
    m_overviewPage->setPageXml(choice.builder->toXML());
    // The scroll area asks for the page's whole height up to a screen's worth.
    scroll->setMinimumHeight(qMin(m_overviewPage->sizeHint().height() + 2, 600));
    updatePlanspielButtons();
}

void tachoContentWidget::updatePlanspielButtons()
{
    // The declaration modes, the same three that choosePage tests, have no what-if switch and so
    // get none of the buttons.
    if (KLT::Project::isModiActive(UST | GEWST | EUE)) {
        m_planspielAnButton->setVisible(false);
        m_planspielAusButton->setVisible(false);
        m_hilfeButton->setVisible(false);
        return;
    }
    // The option is read once per flyout. At most one of the two switches is visible, and help
    // appears only while the mode is on.
    const bool on = kxOptionsGlobal::getBoolOption(QStringLiteral("PlanspielModus"), QString());
    m_planspielAnButton->setVisible(!on);
    m_planspielAusButton->setVisible(on);
    m_hilfeButton->setVisible(on);
}

void tachoContentWidget::planspielAnClicked()
{
    // The buttons reflect the mode at the time the flyout was built, so it is hidden before the
    // mode changes.
    if (m_flyout)
        m_flyout->hide();
    postToMain(3020);
}

void tachoContentWidget::planspielAusClicked()
{
    if (m_flyout)
        m_flyout->hide();
    postToMain(3021);
}

void tachoContentWidget::hilfeClicked()
{
    KLT::QuonHelp::call(GlobalInst::instance().Getquon_hlp(), 2, QStringLiteral("tech/planspielmodus.html"));
}

SteuerTachoTool::SteuerTachoTool(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("SteuerTachoTool"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* button = new QPushButton(QStringLiteral("Steuertacho"), this);
    button->setObjectName(QStringLiteral("SteuerTachoButton"));
    button->setToolTip(QStringLiteral("Zeigt, was Ihre Angaben für die Steuer bedeuten."));
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [] {
        // The action is called by name, so the main window needs an invokable
        // specialAction(QString), and a wrong name shows only at run time. Being queued, it runs
        // after the click has been fully handled.
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "specialAction", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("kxTachoOpen")));
    });
}

} // namespace KLT
