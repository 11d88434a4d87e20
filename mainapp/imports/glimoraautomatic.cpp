/*
 * Decides after a case was opened whether tax data should be fetched or the user reminded of
 * missing activation codes. The decision itself is a plain function of status, option and two
 * dates, so it needs neither window nor case. The window method gathers these inputs, stores the
 * day, and then either sets a property or shows the reminder. The status comes from a replaceable
 * source.
 */
#include <mainapp/imports/glimoraautomatic.h>

#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datehelper.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/translation.h>
#include <platform/system/log.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

namespace GlimoraAutomatic {

namespace {
// A local static is built on first use, so the source can be set at start-up whatever the
// initialisation order of other files. Setter and reader share this one object through the
// reference.
std::function<int()>& source()
{
    static std::function<int()> s;
    return s;
}
} // namespace

// With last and today both 10 March the answer is Nothing; on 11 March status 2 gives Retrieve and
// status 1 gives Remind. A stored day in the future also blocks. Storing the day is left to the
// caller.
Step decide(int status, int start, const QDate& last, const QDate& today)
{
    if (start != 1 || (status != 1 && status != 2))
        return Step::Nothing;
    if (last.isValid() && last >= today)
        return Step::Nothing;
    return status == 2 ? Step::Retrieve : Step::Remind;
}

void setStatusSource(std::function<int()> s)
{
    source() = std::move(s);
}

int loadAbrufStatus()
{
    return source() ? source()() : 0;
}

} // namespace GlimoraAutomatic

namespace {
enum class GlimoraChoice { FreischaltcodesEingeben = 0, Weiter = 1 };
}

void kxQvkMainWindow::startGlimoraAutomatic()
{
    using GlimoraAutomatic::Step;
    // Reset first, so that a true left by an earlier run does not survive the early returns below.
    setProperty("glimora-newbelege", false);
    if (!kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL")) || !KLT::Project::isModiActive(EST_MODUL))
        return;
    if (kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance(); cloud && cloud->isLoggedIn())
        QMetaObject::invokeMethod(this, "updateToolbar", Qt::QueuedConnection);
    const int status = GlimoraAutomatic::loadAbrufStatus();
    const int start = kxOptionsGlobal::getOptionData(QStringLiteral("ElsterAbrufStart"), QStringLiteral("Printer")).toInt();
    const QDate today = DateHelper::today().toQDate();
    const QDate last =
        kxOptionsGlobal::getOptionData(QStringLiteral("LetztesGlimoraDatum"), QStringLiteral("FileProperties")).toZDate().toQDate();
    const Step step = GlimoraAutomatic::decide(status, start, last, today);
    if (step == Step::Nothing)
        return;
    // Stored before the reminder opens, so a reminder that is dismissed still counts for today.
    kxOptionsGlobal::updateOptionData(DatenTyp(today), QStringLiteral("LetztesGlimoraDatum"), QStringLiteral("FileProperties"));
    if (step == Step::Retrieve) {
        setProperty("glimora-newbelege", true);
        return;
    }
    using Choice = KltServices::SelectionMessage<GlimoraChoice>;
    const QVector<Choice::Button> buttons = {
        Choice::Button(GlimoraChoice::FreischaltcodesEingeben, QStringLiteral("ICON_GLIMORA"), QSize(24, 24),
                       QStringLiteral("Freischaltcodes eingeben"), QString()),
        Choice::Button(GlimoraChoice::Weiter, QStringLiteral("ICON_VOR"), QSize(24, 24),
                       QStringLiteral("Weiter (Freischaltcodes liegen noch nicht vor)"), QString())};
    const auto answer = Choice::select(
        this, QStringLiteral("$TR(GLIMORASERVICE)- Freischaltung erforderlich"),
        QStringLiteral("<p>Der $TR(GLIMORASERVICE) ist noch nicht fertig eingerichtet, es fehlt noch die Freischaltung. "
                       "Wenn Ihnen die Briefe mit den Freischaltcodes vorliegen, dann geben Sie diese bitte ein.</b>"),
        QString(), buttons, KLT::DialogButton::ButtonType(0), kx_translate(QStringLiteral("WORKSHOP_ABRUFEINRICHTEN")));
    // The answer is empty when no button was chosen. The set-up is queued and so starts after this
    // method has returned.
    if (answer && *answer == GlimoraChoice::FreischaltcodesEingeben)
        QMetaObject::invokeMethod(this, "startAbrufEinrichtung", Qt::QueuedConnection);
}
