// Help by id and by link, the help files of the modes.
#include <mainapp/window/help.h>

#include <mainapp/commands/commandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/globalinst.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxwmcommand.h>

// Has to run before links are resolved, since QuonHelpLink::resolve() reads both file names from
// GlobalInst, and again when the mode changes.
void setupHelpFiles(PROGRAM_MODE mode)
{
    GlobalInst& g = GlobalInst::instance();
    g.Setfachhilf_hlp(KLT::QuonHelp::getHelpFileName(cmd::GeneralHelp, int(mode)));
    g.Setquon_hlp(KLT::QuonHelp::getHelpFileName(1604, int(mode)));
}

namespace QuonHelpLink {

// The checks go from the most explicit to the most general: a named file, a legal folder, then the
// two help files of the mode.
Target resolve(const QString& link)
{
    if (link.contains(QLatin1Char(';'))) {
        // "a;b;c" gives file "a" and page "b"; the rest is dropped. An empty field is passed on as
        // it is, so ";b" has an empty file name.
        const QStringList fields = link.split(QLatin1Char(';'));
        return {fields.value(0), fields.value(1)};
    }
    static const struct {
        const char* prefix;
        int helpId;
    } legal[] = {{"gesetze/", 1617}, {"urteile/", 1637}, {"verwaltungsanweisungen/", 1639}, {"bfh/", 1657}};
    // The page keeps its folder: "Gesetze/x.htm" opens as that same page in the file of id 1617.
    for (const auto& l : legal) {
        if (link.startsWith(QLatin1String(l.prefix), Qt::CaseInsensitive))
            return {KLT::QuonHelp::getHelpFileName(l.helpId, -1), link};
    }
    // A page the expert help lacks and the program help has (its "tech/"
    // pages on the program's own functions) opens there.
    const GlobalInst& g = GlobalInst::instance();
    // A page that both files have, or neither, goes to the expert help.
    if (!KLT::QuonHelp::hasPage(g.Getfachhilf_hlp(), link) && KLT::QuonHelp::hasPage(g.Getquon_hlp(), link))
        return {g.Getquon_hlp(), link};
    return {g.Getfachhilf_hlp(), link};
}

} // namespace QuonHelpLink

QWidget* kx_helpAppMainWidget()
{
    return kxCommonApplication::appMainWidget(false);
}

QWidget* findTopLevelWidgetByName(const QString& name, Qt::FindChildOptions options)
{
    // The explicit template argument is needed: without it the call would choose this very
    // function and recurse without end.
    return findTopLevelWidgetByName<QWidget>(name, options);
}

void kxQvkMainWindow::showHelp(int helpId)
{
    if (helpId != cmd::ContextHelp) {
        kx_quonHelp(this, helpId, KLT::Project::getCurrentModi());
        return;
    }
    // Context help is passed as a command to the dialog on top; with no dialog this window gets
    // the general help command instead.
    kxFensterStack* stack = GetFensterStack(1);
    if (QWidget* top = stack ? stack->GetTop() : nullptr)
        KLT::global::PostQtWmCommand(*top, cmd::DialogHelp, 0u);
    else
        KLT::global::PostQtWmCommand(*this, cmd::GeneralHelp, 0u);
}

void kxQvkMainWindow::showHelp(const QString& link)
{
    const QuonHelpLink::Target target = QuonHelpLink::resolve(link);
    KLT::QuonHelp::call(target.helpFile, 2, target.page);
}
