/*
 * Decides from the modes and product flags alone which info widgets are wanted, in which area and
 * under which tab title. It creates no widget and keeps no state, so the same situation gives the
 * same plan. The order of the add calls is the order of the entries.
 */
#include <mainapp/views/infocenterplan.h>

#include <platform/core/project.h>
#include <platform/widgets/infocenter.h>

namespace InfocenterPlan {

Plan plan(const Situation& s)
{
    Plan p;
    // One common bit is enough: mode 128 meets TachoMask but not SliderMask, so it brings the
    // tacho without the slider.
    const bool tacho = (s.modes & TachoMask) != 0;
    const bool slider = (s.modes & SliderMask) != 0;
    auto add = [&p](int type, Area area, const QString& title = QString()) { p.entries.append({type, area, title}); };
    if (!s.sibling && tacho)
        add(KLT::InfoTacho, Area::Upper);
    if (!s.sibling)
        add(KLT::InfoSurvey, Area::Upper);
    if (slider && !s.sibling)
        add(KLT::InfoTaxSlider, Area::Upper);
    add(KLT::InfoTooltipp, Area::Tab, s.sibling ? QStringLiteral("Eingabehilfe") : QStringLiteral("Hilfe"));
    if ((s.modes & EUE) != 0)
        add(KLT::InfoAccountView, Area::Tab, QStringLiteral("Kontenplan"));
    if (s.member || s.clientManagement)
        add(KLT::InfoMandant, Area::Tab, s.member ? QStringLiteral("Mitglied") : QStringLiteral("Mandant"));
    if (!s.sibling) {
        add(KLT::InfoNews, Area::Lower);
        add(KLT::InfoVideo, Area::Lower);
    } else {
        add(KLT::InfoSurvey, Area::Lower);
    }
    add(KLT::InfoBookingStarter, Area::Lower);
    // The frame is planned whatever the modes are; tachoVisible carries the answer of the modes
    // separately.
    if (s.sibling)
        add(KLT::InfoTachoFrame, Area::Lower);
    p.shownTab = KLT::InfoTooltipp;
    p.tabBarAutoHide = !s.sibling && tacho;
    p.tachoVisible = tacho;
    return p;
}

} // namespace InfocenterPlan
