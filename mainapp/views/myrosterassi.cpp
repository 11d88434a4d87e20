/*
 * Shows a one-page assistant on top of a freshly cleared window stack. A static object registers
 * the record class under its name, and startMyRosterAssi() later has the record built by that same
 * name. The page then takes its edit data from the wizard it belongs to.
 */
#include <mainapp/views/myrosterassi.h>

#include <platform/core/datenbaseregistry.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxfensterstack.h>

namespace {

kxAddDatenBaseBuildList registerRoster("MyRosterAssi_", &kxDatenBaseBuild<MyRosterAssi_>::create,
                                       &kxDatenBaseBuild<MyRosterAssi_>::construct,
                                       &kxDatenBaseBuild<MyRosterAssi_>::size);

} // namespace

// The page's layout is compiled into the program (outside any namespace,
// as the resource's initialiser wants).
static void initRosterPages()
{
    // The static initialiser runs once however many pages are made.
    static const bool done = [] {
        Q_INIT_RESOURCE(myrosterassi);
        return true;
    }();
    Q_UNUSED(done);
}

MyRosterAssi_::MyRosterAssi_() : DatenBase(QStringLiteral("MyRosterAssi_"), QStringLiteral("MyRosterAssi_")) {}

MyRosterAssi::MyRosterAssi(QWidget* parent) : kxWizzardDialog(parent) {}

MyRosterPage::MyRosterPage(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : kltOverlayWizzardPage(wizard, resId, 0)
{
    initRosterPages();
    // The edit data is taken over here, once, so the wizard must have it before the page is
    // constructed.
    if (wizard)
        SetEditDaten(wizard->GetEditDaten());
}

void startMyRosterAssi(QWidget* parent)
{
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    MyRosterAssi dialog(parent);
    // The name must match the one registered above, and the record is requested before the page
    // that reads the wizard's edit data.
    DatenBase* record = kxDialogFactory::buildDatenBasePtr(&dialog, QStringLiteral("MyRosterAssi_"));
    dialog.appendPage(new MyRosterPage(&dialog, zResId(21311, QString())));
    dialog.showWizzard(4);
    Q_UNUSED(record);
}
