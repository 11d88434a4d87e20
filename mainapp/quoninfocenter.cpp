// The info column of the main window: the platform builds it empty and hands
// it here; the program places its widgets by program mode and product.
#include "kxqvkmainwindow.h"

#include "infocenterplan.h"

#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/widgets/infocenter.h>
#include <services/tacho/tachoflyout.h>

namespace {

// The widgets of the plan that the program has; the tacho, the survey, the
// tax slider, the chart of accounts, news, videos and the booking starter
// come with their own modules and leave their places empty until then.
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
    default:
        return nullptr;
    }
}

} // namespace

void kxQvkMainWindow::slotInitInfocenter(QWidget* parent)
{
    auto* column = qobject_cast<KLT::Infocenter*>(parent);
    if (!column)
        return;
    InfocenterPlan::Situation s;
    s.modes = quint32(KLT::Project::getCurrentModi());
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
            break;
        }
    }
    column->showTab(plan.shownTab);
    column->setTabBarAutoHide(plan.tabBarAutoHide);
    column->update();
}
