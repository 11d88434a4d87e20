// The view controller: which viewer the central area shows, forms opened by
// number, the tax computation view and the refresh of the shown form content.
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/startup.h>
#include <mainapp/window/taxcomputation.h>
#include <platform/core/formpaths.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnsteuerbeide.h>

#include <QVariant>

namespace {

// Null when the window is null or of another class, which the callers check.
kxQvkMainWindow* quonWindow(kxCommonMainWindow* window)
{
    return qobject_cast<kxQvkMainWindow*>(window);
}

// Does nothing for a window that is not this program's main window.
void recalculate(kxCommonMainWindow* window)
{
    if (kxQvkMainWindow* w = quonWindow(window))
        w->updateSteuerData();
}

// One function for the whole process, shared by every controller and null until it is set.
ViewController::BescheidDownloader g_bescheidDownloader = nullptr;

} // namespace

void ViewController::setBescheidDownloader(BescheidDownloader downloader)
{
    g_bescheidDownloader = downloader;
}

// Without a registered function the call logs a warning and returns false, which the download
// commands pass on as 0.
bool ViewController::downloadSteuerbescheid(int besitzer)
{
    if (!g_bescheidDownloader) {
        kx_logWarning(QStringLiteral("downloadSteuerbescheid(%1): kein Abruf eingerichtet").arg(besitzer));
        return false;
    }
    return g_bescheidDownloader(besitzer);
}

ViewController::ViewController(kxCommonMainWindow* mainWindow) : ViewControllerBase(mainWindow)
{
    this->mainWidget = mainWindow;
    // The callback asks for the form content each time it is needed instead of keeping a pointer.
    // It captures this, so the object must not be used after the controller is gone.
    m_epa = std::make_unique<EPA_>([this](bool refresh) { return getFInhalt(refresh); });
}

ViewController::~ViewController() = default;

// Gives the kind that goes into the form's Identifikator. The ranges are tested in the order 3, 1,
// 2; an id outside them gives 0, which command() takes as "not a form".
int ViewController::formIdKind(int id)
{
    if (id >= viewcmd::FormFirst && id <= viewcmd::FormKind3Last)
        return 3;
    if (id >= viewcmd::FormKind1First && id <= viewcmd::FormKind1Last)
        return 1;
    if (id >= viewcmd::FormKind2First && id <= viewcmd::FormLast)
        return 2;
    return 0;
}

// True also when there is no dialog to save. On false the callers return 42 and leave the view
// unchanged.
bool ViewController::saveTopDialog()
{
    kxFensterStack* stack = GetFensterStack(1);
    if (!stack || !stack->GetTop())
        return true;
    return stack->saveTop(false, false, true, false);
}

// Returns 0 without an event, 1 for a command that is done, also when it had nothing to do, and 42
// when the open dialog could not be saved. The print and submission commands and the base class
// return results of their own.
int ViewController::command(kxCommandEvt* event)
{
    if (!event)
        return 0;
    const quint16 id = event->getCommandId();
    kxQvkMainWindow* window = quonWindow(mainWindow());

    // Form numbers are tested before the switch, so a command id inside one of the form ranges
    // would not reach its case.
    if (const int kind = formIdKind(id)) {
        if (!saveTopDialog())
            return 42;
        if (window) {
            Identifikator form(id, 0, BESITZER_BEIDE, kind, 0);
            window->showViewerSeite(&form, kxViewer::Formular, viewcmd::ShowForms);
        }
        return 1;
    }

    // Saves the open dialog first, as for the forms above, because the annex takes over the view.
    auto showAnnex = [&](int number) {
        if (!saveTopDialog())
            return 42;
        if (window)
            window->showAnlage(number);
        return 1;
    };

    switch (id) {
    case viewcmd::AnlageUebersicht:
    case viewcmd::AnlageUebersicht2:
        return showAnnex(30000);
    case viewcmd::Anlage2685:
        return showAnnex(2685);
    case viewcmd::Anlage2686:
        return showAnnex(2686);
    case viewcmd::Anlage29950:
        return showAnnex(29950);

    case viewcmd::NaviFormulare:
        kxOptionsGlobal::updateOptionData(DatenTyp(32), QStringLiteral("NaviMode"));
        currentViewCommand = viewcmd::NaviFormulare;
        // With the print dialog open the viewer changes only if the form viewer is active, and the
        // dialog's handler gives the result. lastCommandId is left alone on this path.
        if (printDialogOpen) {
            if (FormularApp* viewer = formularViewer(); viewer && viewer->isActive())
                selectViewer(kxViewer::FormularDirekt, nullptr, nullptr, false, true);
            return handlePrintDialogMsg(false);
        }
        // Set before the viewer is chosen, because selectFormularDirektViewer() copies it into
        // returnCommand.
        lastCommandId = viewcmd::NaviFormulare;
        if (!existViewer(kxViewer::FormularDirekt))
            selectViewer(kxViewer::FormularDirekt, nullptr, nullptr, false, true);
        return 1;

    case viewcmd::NaviDialoge:
        if (printDialogOpen) {
            if (FormularApp* viewer = formularViewer(); viewer && viewer->isActive())
                selectViewer(kxViewer::DialogNavigation, nullptr, nullptr, false, true);
            return handlePrintDialogMsg(false);
        }
        lastCommandId = viewcmd::NaviDialoge;
        // Only a newly chosen navigation is refreshed; one that exists already stays as it is.
        if (!existViewer(kxViewer::DialogNavigation)) {
            selectViewer(kxViewer::DialogNavigation, nullptr, nullptr, false, true);
            if (auto* navi = window ? qobject_cast<kxNaviView*>(window->mainNaviView()) : nullptr)
                navi->refresh();
        }
        return 1;

    case viewcmd::DefaultViewer:
        selectDefaultViewer(false, false);
        return 1;

    case viewcmd::MainViewer:
        return showMainViewer(id);
    case viewcmd::FormEntryViewer:
        // With the option off the command counts as handled and does nothing.
        if (!kxOptionsGlobal::getOption(QStringLiteral("Formularerfassung2")))
            return 1;
        return showMainViewer(id);

    case viewcmd::ShowForms: {
        // The payload is taken out of the event, so this case must free the list's elements
        // itself, and only after the window has used them.
        std::unique_ptr<declSlist<Identifikator>> list = event->takePayload<declSlist<Identifikator>>();
        if (!list)
            return 1;
        if (window)
            window->showViewerSeiten(*list, kxViewer::Formular, viewcmd::ShowForms);
        list->deleteAll();
        return 1;
    }

    case viewcmd::ClearContent:
        clearFInhalt();
        return 1;
    case viewcmd::Nothing:
        return 1;

    case viewcmd::PrintDialogState: {
        const quint32 param = static_cast<quint32>(event->getLParam());
        // Zero means closed and resets the command to 3065. Another value means open and is itself
        // the command: 12416 gives an open dialog with print command 12416.
        printDialogOpen = param != 0;
        printCommand = param != 0 ? param : 3065;
        return 1;
    }

    case viewcmd::SelectInForm: {
        std::unique_ptr<Identifikator> form = event->takePayload<Identifikator>();
        if (!form)
            return 1;
        if (FormularApp* viewer = formularViewer(); viewer && viewer->getFormView())
            viewer->getFormView()->selection(*form);
        return 1;
    }

    case viewcmd::RenewComputation:
        // The computation objects are rebuilt from the case on the next recalculation.
        recalculate(mainWindow());
        KLT::global::getLohnsteuerberechnungPtr_global(true, ProjektIndex::activeIndex());
        return 1;

    case viewcmd::RefreshForms:
        if (FormularApp* viewer = formularViewer())
            viewer->updateFormularInhalt(nullptr, nullptr, nullptr, QString());
        // A form viewer embedded in the secondary view is searched for separately, since it need
        // not be the one formularViewer() returns.
        if (secondaryView)
            if (auto* embedded = secondaryView->findChild<FormularApp*>())
                embedded->updateFormularInhalt(nullptr, nullptr, nullptr, QString());
        return 1;

    case viewcmd::Computation:
    case viewcmd::ComputationDetail:
    case viewcmd::Computation12384:
    case viewcmd::Computation12688:
        return showComputation(id);

    case viewcmd::RebuildAnlage2523:
        return rebuildAnnex(2523);
    case viewcmd::RebuildAnlage2522:
        return rebuildAnnex(2522);

    case viewcmd::BescheidDownload:
        // The default submission person is the taxpayer until the person list names another.
        return downloadSteuerbescheid(BESITZER_STPFL) ? 1 : 0;
    case viewcmd::BescheidDownloadEhegatte:
        return downloadSteuerbescheid(BESITZER_EHEGATTE) ? 1 : 0;

    // Print and submission (printandsubmit.cpp).
    case cmd::PrintAndSubmit: case 12416: case 12480: case 12672: case 13648: case 16784:
        return submissionGroup(event);
    case 3066:
        return electronicSubmission(event);
    case 3069:
        return newSubmission(event);
    case 3016:
        return printList(event);
    case 3231: case 3232:
        return quickPrint(id);

    default:
        return ViewControllerBase::command(event);
    }
}

// Shows the forms, or the form entry when id is FormEntryViewer. Returns 1 in every case, also in
// the modes that have no such view.
int ViewController::showMainViewer(quint16 id)
{
    if (KLT::Project::isModiActive(FAHRTENBUCH | ZUZAHLUNG | PROGNOSE | EUE))
        return 1;
    if (KLT::Project::isModiActive(GEHALT)) {
        recalculate(mainWindow());
    } else if (KLT::Project::isModiActive(USTVA | MINIJOB)) {
        // The option is written before the recalculation, so that the recalculation already runs
        // with it.
        kxOptionsGlobal::updateOptionData(DatenTyp(1u), QStringLiteral("Abgabeart"), QStringLiteral("Printer"));
        recalculate(mainWindow());
    }
    currentViewCommand = id;
    // "Formulare" shows every form the case has, also when a page chosen in
    // the navigation is shown in the viewer now.
    declSlist<Identifikator> all;
    // Applies only to MainViewer with the form viewer already there. Otherwise null is passed
    // instead of a page list.
    const bool again = id == viewcmd::MainViewer && existViewer(kxViewer::Formular);
    if (again)
        for (const Identifikator& page : QuonStartup::casePages())
            all.append(new Identifikator(page));
    // For form entry the case's main filter is cleared once cases carry filters.
    selectViewer(id == viewcmd::FormEntryViewer ? kxViewer::FormularErfassung : kxViewer::Formular,
                 again ? &all : nullptr, nullptr, false, true);
    all.deleteAll();
    if (printDialogOpen)
        handlePrintDialogMsg(true);
    return 1;
}

// Prepares the computation that fits the active mode, lists its pages and shows them. The mode
// decides between three ways: GEF_ONLY shows 2499, STEUERPLANUNG shows 2522 and 2523, and the rest
// show either the wage-tax page or sheet 2553.
int ViewController::showComputation(quint16 id)
{
    if (!saveTopDialog())
        return 42;
    // The computation opens at its top, whichever part was shown before.
    QuonTaxCalc::waehleAbschnitt(QString());
    if (FormularApp* viewer = formularViewer(); viewer && viewer->isActive())
        viewer->setProperty("OpenById", QVariant());
    if (FormularTypeBase* content = currentFInhalt()) {
        // Set before the computation runs below; the other two ids leave the content's flags as
        // they are.
        if (id == viewcmd::Computation12688)
            content->setFlag(0x10000000, 0x78000000);
        else if (id == viewcmd::Computation12384)
            content->setFlag(0x8000000, 0x78000000);
    }

    GlobalInst& global = GlobalInst::instance();
    // Kept so that the detail bit can be taken back at the end.
    const unsigned flagBefore = global.GetSteuerberechnungFlag();
    declSlist<Identifikator> list;
    if (KLT::Project::isModiActive(GEF_ONLY)) {
        recalculate(mainWindow());
        // The old annex is removed after the recalculation and before its page is requested again.
        if (auto* content = dynamic_cast<FormularType*>(getFInhalt(false)))
            content->AllgAnlagen(BESITZER_BEIDE)->delAnlage(2499);
        list.append(new Identifikator(2499, 1, BESITZER_BEIDE, 1, 0));
    } else if (KLT::Project::isModiActive(STEUERPLANUNG)) {
        recalculate(mainWindow());
        if (auto* content = dynamic_cast<FormularType*>(getFInhalt(false))) {
            for (int annex : {2522, 2523}) {
                // Removing and adding again replaces both annexes with new ones, so no earlier
                // state of them is shown.
                content->AllgAnlagen(BESITZER_BEIDE)->delAnlage(annex);
                content->AllgAnlagen(BESITZER_BEIDE)->addAnlage(annex, nullptr, 0);
            }
        }
        list.append(new Identifikator(2522, 0, BESITZER_BEIDE, 1, 0));
        list.append(new Identifikator(2523, 0, BESITZER_BEIDE, 1, 0));
    } else {
        // The detail command adds one bit: a flag of 0x3 becomes 0x13. If the bit is set already,
        // flag equals flagBefore and does not by itself cause a recalculation.
        const unsigned flag = id == viewcmd::ComputationDetail ? (flagBefore | 0x10) : flagBefore;
        global.SetSteuerberechnungFlag(flag);
        // STEUER_2048 recalculates each time. FREIBETRAG does not do so for a changed flag, as its
        // wage-tax computation follows below.
        if (KLT::Project::isModiActive(STEUER_2048)
            || (!KLT::Project::isModiActive(FREIBETRAG) && flag != flagBefore))
            recalculate(mainWindow());
        if (KLT::Project::isModiActive(FREIBETRAG | GEHALT)) {
            // Wage-tax reduction and salary calculator: the wage-tax computation.
            if (KLT::Project::isModiActive(FREIBETRAG) && currentFInhalt())
                if (ZeigeLohnsteuer* zl = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex()))
                    zl->setModus(0);
            QuonTaxCalc::computeLohnsteuerActiveCase();
            list.append(QuonTaxCalc::lohnsteuerSeite());
        } else {
            // The view shows the sheet the computation writes into the case.
            QuonTaxCalc::computeActiveCase();
            list.append(new Identifikator(2553, 0, BESITZER_BEIDE, 1, 0));
        }
    }

    if (!list.empty()) {
        if (kxQvkMainWindow* window = quonWindow(mainWindow())) {
            window->showViewerSeiten(list, kxViewer::Formular, id);
            // The computation's own node is chosen, not a part of it shown before.
            const Identifikator& first = *list.front();
            // A page with a name would be a part of the sheet, so only the nameless 2553 moves the
            // selection in the navigation. The reference points into the list, which is why the
            // list is freed only afterwards.
            if (first.getFormNr() == 2553 && first.getName().isEmpty())
                if (auto* navi = qobject_cast<kxNaviView*>(window->mainNaviView()))
                    navi->selectDataPath(kxFormPaths::pathFor(first));
        }
    } else if (FormularApp* viewer = formularViewer(); viewer && viewer->isActive()) {
        deleteViewer(kxViewer::Formular);
    }
    list.deleteAll();

    // Takes back the detail bit so that later computations run without it. In STEUER_2048 mode the
    // changed flag stays; in STEUERPLANUNG it was not changed here.
    if (id == viewcmd::ComputationDetail && !KLT::Project::isModiActive(STEUERPLANUNG | STEUER_2048))
        global.SetSteuerberechnungFlag(flagBefore);
    return 1;
}

// The recalculation comes first so that the new annex is made from current data. Without form
// content nothing is shown, but the command still counts as handled.
int ViewController::rebuildAnnex(int number)
{
    recalculate(mainWindow());
    auto* content = dynamic_cast<FormularType*>(getFInhalt(false));
    if (!content)
        return 1;
    FormularSeite* annexes = content->AllgAnlagen(BESITZER_BEIDE);
    annexes->delAnlage(number);
    annexes->addAnlage(number, nullptr, 0);
    if (kxQvkMainWindow* window = quonWindow(mainWindow()))
        window->showAnlage(number);
    return 1;
}

// Gives the form content and, on a refresh, brings the viewers up to date with it. A refresh
// updates active viewers twice: without content before the base class call, then with the content
// it returned.
FormularTypeBase* ViewController::getFInhalt(bool refresh)
{
    if (!refresh) {
        FormularApp* viewer = formularViewer();
        FormularTypeBase* current = currentFInhalt();
        // A caller that passes false still gets a refresh when the viewer is marked as outdated or
        // the content carries flag 0x40.
        refresh = (viewer && viewer->needsUpdate()) || (current && current->testFlag(0x40));
    }
    const QList<FormularApp*> viewers =
        mainWindow() ? mainWindow()->findChildren<FormularApp*>() : QList<FormularApp*>();
    if (refresh)
        for (FormularApp* app : viewers)
            if (app->isActive())
                app->updateFormularInhalt(nullptr, nullptr, nullptr, QString());

    FormularTypeBase* content = ViewControllerBase::getFInhalt(refresh);

    if (refresh) {
        for (FormularApp* app : viewers) {
            if (!app->isActive()) {
                // An inactive viewer loses its mark without being updated.
                app->setNeedsUpdate(false);
                continue;
            }
            FormularApp* viewer = formularViewer();
            if (!viewer)
                continue;
            const uint openById = viewer->property("OpenById").toUInt();
            // The property is read from the main form viewer, not from app, so either value holds
            // back the second update for all active viewers.
            if (openById == 1423 || openById == 1424)
                continue;
            declSlist<Identifikator> collected;
            // The pages shown last are collected again so that the viewer can stay on them. If
            // none are found, null is passed instead of an empty list.
            if (!app->getLastPages().isEmpty())
                kx_fillListToShow(this, app->getLastPages(), &collected, false, false);
            app->updateFormularInhalt(content, collected.empty() ? nullptr : &collected, nullptr, QString());
            collected.deleteAll();
        }
    }
    return content;
}

int ViewController::selectFormularDirektViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node)
{
    const int result = selectFormularViewer(ids, node, kxViewer::FormularDirekt);
    // The viewer is chosen first and its result kept, so the hint below does not affect what is
    // returned.
    returnCommand = lastCommandId;
    kxOptionUI* option = kxOptionsGlobal::getOptionUI(QStringLiteral("TechhelpAddFormulardirekt"));
    // The hint appears on each call until its box is ticked; a missing option means no hint.
    if (option && !option->dontAskAgain()) {
        KltServices::Message box(mainWidget, option->title(), option->text());
        box.setCheckbox(QStringLiteral("Diesen Hinweis nicht mehr anzeigen"));
        box.exec();
        if (box.isChecked()) {
            option->setDontAskAgain(true);
            // Written only after a tick, so closing the message without one leaves the option
            // unchanged.
            option->write();
        }
    }
    return result;
}

QObject* ViewController::createFormModelGuiBridge()
{
    return ViewControllerBase::createFormModelGuiBridge();
}
