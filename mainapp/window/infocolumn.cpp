// The info column of the main window: the platform builds it empty and hands
// it here; the program places its widgets by program mode and product.
#include <mainapp/imports/starterproxybanking.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/views/infocenterplan.h>
#include <mainapp/window/infocolumnwidgets.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kltsurvey.h>
#include <platform/gui/kxdialogobserver.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/widgets/infocenter.h>
#include <services/tacho/tachoflyout.h>
#include <services/taxslider/accountpicker/accountview.h>
#include <services/taxslider/core/taxsliderwidget.h>

bool kx_infoColumnShown()
{
    // Shown unless the user hid it.
    const DatenTyp value = kxOptionsGlobal::getOptionData(QStringLiteral("ShowInfoCenter"), QString());
    return value.toQString().isEmpty() || value.toInt() != 0;
}

namespace {

// The record of the form the main viewer shows; empty while it shows none
// or the pages of several records.
QString shownFormRecord(kxQvkMainWindow* window)
{
    // A form opened as a dialog (by its dialog path) is in front.
    if (auto* dialog = qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop())) {
        QString record;
        for (int row = 0; dialog->formView() && row < dialog->formView()->rowCount(); ++row) {
            const QString path = dialog->formView()->recordPathAt(row);
            if (path.isEmpty() || path == record)
                continue;
            if (!record.isEmpty())
                return QString();
            record = path;
        }
        return record;
    }
    ViewControllerBase* controller = window ? window->viewController() : nullptr;
    FormularApp* viewer = controller ? controller->formularViewer() : nullptr;
    if (!viewer || !viewer->isActive())
        return QString();
    QString record;
    for (const Identifikator& page : viewer->getLastPages()) {
        const QString path = kxFormPaths::pathFor(page);
        if (path.isEmpty() || (!record.isEmpty() && path != record))
            return QString();
        record = path;
    }
    return record;
}


// The widgets of the plan. The survey shows once the assessment check knows
// both the program's and the assessment's amount (KltTriggerSurvey).
QWidget* makeWidget(int type, kxQvkMainWindow* window)
{
    switch (type) {
    case KLT::InfoTooltipp:
        return new KLT::InfocenterTooltipp(nullptr);
    case KLT::InfoTacho:
        return new KLT::SteuerTachoTool(nullptr);
    case KLT::InfoMandant: {
        auto* info = new KLT::MandantInfoWidget(nullptr);
        info->setMandantText(window->mandantText());
        QObject::connect(window, &kxQvkMainWindow::signal_setMandantText, info, &KLT::MandantInfoWidget::setMandantText);
        return info;
    }
    case KLT::InfoTaxSlider: {
        // Shown beside the tips pages only: the dialog observer tells it which page is on top.
        auto* slider = new KLT::TaxSliderWidget(nullptr, Qt::WindowFlags());
        slider->hide();
        QObject::connect(slider, &KLT::TaxSliderWidget::linkActivated, slider,
                         [](const QString& link) { kxLinkAction::getSingleInstanz()->doLinkAction(link); });
        return slider;
    }
    case KLT::InfoAccountView:
        return new KLT::AccountView(nullptr);
    case KLT::InfoNews:
        return new KLT::NewsTool(window, window->newsManager(), nullptr);
    case KLT::InfoVideo:
        return new kltVideoTool(window, nullptr);
    case KLT::InfoTachoFrame: {
        // Shown while the mode has a tacho.
        auto* frame = new KLT::SteuerTachoFrame(nullptr);
        frame->setTachoVisible((quint32(KLT::Project::getCurrentModi()) & InfocenterPlan::TachoMask) != 0);
        return frame;
    }
    case KLT::InfoSurvey:
        return new KLT::SurveyInfoCenter(nullptr);
    case KLT::InfoBookingStarter: {
        auto* starter = new KLT::BookingStarter(QSharedPointer<KLT::IProxyBanking>(new StarterProxyBanking), nullptr);
        QObject::connect(starter, &KLT::BookingStarter::overviewRequested, window, &kxQvkMainWindow::showBankingOverview);
        starter->setDialogPathProvider([window] { return shownFormRecord(window); });
        QObject::connect(starter, &KLT::BookingStarter::formValuesChanged, window, &kxQvkMainWindow::rereadFormViews);
        // A form opened as a dialog: the list follows it.
        QObject::connect(kxDialogObserver::getDialogObserver(), &kxDialogObserver::aboutToShow, starter,
                         [window] { window->updateNumberOfUnassigendBookings(); }, Qt::QueuedConnection);
        return starter;
    }
    default:
        return nullptr;
    }
}

// The modes the column was last built for.
quint32& builtModes()
{
    static quint32 modes = 0;
    return modes;
}

} // namespace

void kx_refreshInfocenterForModes(kxQvkMainWindow* window)
{
    // The column's widgets follow the program mode of the opened case.
    if (window && window->infocenter() && builtModes() != quint32(KLT::Project::getCurrentModi()))
        window->initInfocenter();
    // A column kept from the case before still lists that case's bookings:
    // it reads the open case's.
    if (window)
        for (auto* starter : window->findChildren<KLT::BookingStarter*>())
            starter->slotCheckVisibility();
    // The chart of accounts is the case's (its cash book's connection).
    kxDialogObserver::getDialogObserver()->announceChartChanged();
}

void kxQvkMainWindow::slotInitInfocenter(QWidget* parent)
{
    auto* column = qobject_cast<KLT::Infocenter*>(parent);
    if (!column)
        return;
    InfocenterPlan::Situation s;
    s.modes = quint32(KLT::Project::getCurrentModi());
    builtModes() = s.modes;
    s.sibling = GlobalInst::instance().isFENKO();
    s.clientManagement = kx_getConstVarkelParameterPtr()->isMVMode();
    s.member = kx_getConstVarkelParameterPtr()->isEKVMode();
    const InfocenterPlan::Plan plan = InfocenterPlan::plan(s);
    for (const InfocenterPlan::Entry& e : plan.entries) {
        QWidget* widget = makeWidget(e.type, this);
        if (!widget)
            continue;
        switch (e.area) {
        case InfocenterPlan::Area::Upper:
            column->addUpperWidget(e.type, widget);
            break;
        case InfocenterPlan::Area::Tab:
            column->addTabContent(e.type, widget, e.title);
            break;
        case InfocenterPlan::Area::Lower:
            column->addLowerWidget(e.type, widget);
            if (auto* starter = qobject_cast<KLT::BookingStarter*>(widget))
                starter->setTargetWidget(column);
            break;
        }
    }
    column->showTab(plan.shownTab);
    column->setTabBarAutoHide(plan.tabBarAutoHide);
    column->update();
    // The user's choice of Ansicht > "Infospalte ein- oder ausblenden".
    if (!kx_infoColumnShown())
        column->hide();
}
