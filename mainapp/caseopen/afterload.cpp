// Case files, takeover, import and export of the main window.
//
// The Edit menu, the booking aids of the cash book and the logbook, the lock
// date after a VAT pre-return and the takeover of the cash book's values
// into the forms; their logic without the window is in cashbookactions.cpp.
// The data takeover is in takeoverstart.cpp, calendar and handbooks in
// calendarandhandbooks.cpp.
#include <mainapp/casefiles/fileproperties.h>
#include <mainapp/caseopen/eurtakeover.h>
#include <mainapp/caseopen/eurvorjahr.h>
#include <mainapp/caseopen/logbooktakeover.h>
#include <mainapp/cashbook/cashbookactions.h>
#include <mainapp/cashbook/cashbookareas.h>
#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/commandrouting.h>
#include <mainapp/commands/namedactions.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/filing/bmgprintout.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/imports/documentbox.h>
#include <mainapp/imports/ossuebernahme.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/startcenter/filterdlg.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/caseprotocol.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/varkelparameter.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxhelpbrowser.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/logbook/fabuassistenten.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/logbook/fabuseiten.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <steuer/yrmwebportal/yrmwebportal.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>

// The mode predicates and the client text are in clientmanagement.cpp, the what-if
// mode in whatifmode.cpp, the interview switch in interviewassistant.cpp.

namespace {

// A sample case just generated becomes one the user can work with: no file
// of its own, its pages marked as filled in (the chosen samples of tax
// data, of an assessment and of bank bookings keep the marks of their
// takeover) and the sample marks in its properties. It is not marked as
// changed: a sample is never saved, so closing an untouched one asks
// nothing, and only the user's own edits make it ask.
int finishGeneratedSample(kxQvkMainWindow* window)
{
    const QString Private = QStringLiteral("Private");
    const QString Printer = QStringLiteral("Printer");
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("MusterfallGeneratorAktiv"), Private);
    window->setFName(QString());
    const int type = window->property("MusterfallType").toInt();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (steuer) {
        if (type != 3 && type != 4 && type != 5)
            steuer->setEditingStatusAllChilds(3);
    }
    if (type == 3) {
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("DatenuebernahmeVastBelege"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("DatenuebernahmeVastBelege"), Printer);
    } else if (type == 4) {
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("DatenuebernahmeBescheid"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("DatenuebernahmeBescheid"), Printer);
        // The sample's assessment came in three days ago, within the month
        // an objection may be lodged in.
        if (DatenBase* bescheid = steuer ? steuer->GetDB(SampleCaseGenerator::PathBescheid, false) : nullptr) {
            bescheid->getVar(QStringLiteral("Bescheiddatum"), QString(), true)
                ->setValue(DatenTyp(DateHelper::incDate(DateHelper::today(), 0, 0, -3)));
            bescheid->getVar(QStringLiteral("Uebermittlungszeitpunkt"), QString(), true)
                ->setValue(DatenTyp(QDateTime::currentDateTime().toString(Qt::ISODate)));
        }
    }
    FilePropertiesDict props = FallInfo::activeProperties();
    const DatenTyp submissions = props.value(QStringLiteral("AbgabeAbgabeliste"));
    FallInfo::Clear(&props);
    FallInfo::StoreIntoDict(QString(), 5, &props, ProjektIndex::activeIndex());
    if (!submissions.toQString().isEmpty())
        props.insert(QStringLiteral("AbgabeAbgabeliste"), submissions);
    props.insert(QLatin1String(FallInfo::KeyMusterfall), DatenTyp(1));
    if (type == 3)
        props.insert(QStringLiteral("VaStFall"), DatenTyp(1));
    else if (type == 5)
        props.insert(QStringLiteral("BankingFall"), DatenTyp(1));
    FallInfo::setActiveProperties(props);
    // What the program set here is no change of the user's.
    if (steuer)
        steuer->ClearSichernNoetig();
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("MusterfallCountChanges"), Private);
    return type == 3 ? 1 : type == 4 ? 2 : 0;
}

} // namespace

void kxQvkMainWindow::afterCaseLoaded(bool)
{
    // The after-load hook asks for the GUI update; the page of the case
    // follows in slotDoAfterLaden.
    updateGui(0x28);
    if (SampleCaseGenerator::takeJustGenerated())
        updateGuiAfterCaseOpened(finishGeneratedSample(this));
    else
        // Whether the retrieval of tax data is due; its property is left set
        // for the retrieval command (1430).
        startGlimoraAutomatic();
    // The notes on the file, once the opened case is in front. A takeover
    // asks its save question first and shows them itself after it.
    bool isNumber = false;
    const int quiet = property("Kein_HinweisDialog").toInt(&isNumber);
    if (!isNumber || quiet == 0)
        QTimer::singleShot(0, this, [this] { showFileNotes(); });
}

void kxQvkMainWindow::showFileNotes()
{
    // What the user wrote for this file in its properties, unless turned off there.
    if (!CaseFileProperties::notesShownOnOpen())
        return;
    const QString notes = CaseFileProperties::notes(FallInfo::activeProperties());
    if (notes.isEmpty())
        return;
    QWidget* parent = kxCommonApplication::commonMainWidget();
    Hinweis(parent ? parent : this, KltServices::literalText(notes).replace(QLatin1Char('\n'), QStringLiteral("<br>")),
            QStringLiteral("Hinweise zur Datei"));
}

void kxQvkMainWindow::slotDoAfterLaden()
{
    // The rest of the GUI rebuild after opening comes with the command handling.
    setMainCaption();
    // The document box's state as the account has it now: the case's receipts follow it.
    kxBoxHooks::askState();
    showCasePage();
}

void kxQvkMainWindow::showCasePage(bool newCase)
{
    // A case is never shown as an empty middle between its side columns: the
    // page it was left on, else its mode's start page (as "bearbeitungStarten"
    // opens it), else the first page of the navigation. A page already open stays.
    if (kx_isAnyTest() || !kx_getConstVarkelParameterPtr()->getTestMode().isEmpty())
        return;
    auto* navi = qobject_cast<kxNaviView*>(mainNaviView());
    kxFensterStack* stack = GetFensterStack(1);
    if (!navi || !navi->tree() || (stack && stack->GetTop()) || !GetSteuerPtr(ProjektIndex::activeIndex()))
        return;
    // Another view in front (the computation, ...) or a form viewer with pages stays.
    auto* host = qobject_cast<QStackedWidget*>(centralWidget());
    QWidget* current = host ? host->currentWidget() : nullptr;
    auto* form = qobject_cast<FormularApp*>(current);
    if (current && (!form || !form->getLastPages().isEmpty()))
        return;
    // A new case has no page of its own yet: what the properties still name
    // is the page of the case before.
    const QStringList wanted{
        newCase ? QString()
                : kxOptionsGlobal::getOptionData(QStringLiteral("LetzterDialog"), QStringLiteral("FileProperties")).toQString(),
        NamedActions::startDialogPath(),
        // The advance return's case: its return, where its master data has no page.
        KLT::Project::isModiActive(USTVA) ? QString::fromLatin1(UStVAAbgabe::NodePath) : QString()};
    const QList<int> shown = navi->shownNodeIds();
    for (const QString& path : wanted) {
        const kxNaviNode* node = path.isEmpty() ? nullptr : navi->tree()->findByPath(path);
        if (node && shown.contains(node->id) && navi->activateNode(node->id))
            return;
    }
    for (int id : shown) {
        const kxNaviNode* node = navi->nodeById(id);
        if (node && node->formNr && navi->activateNode(id))
            return;
    }
}

bool kxQvkMainWindow::closeSpecialViews()
{
    // Only the what-if part; leaveSpecialViews leaves the special viewers.
    return m_planspielModus && leavePlanspielModus(false);
}

int kxQvkMainWindow::startTeilDue(kxCommandEvt* event)
{
    // The partial takeover outside marriage mode; the starter registered at
    // start-up runs the wizard.
    return startTeilDueWizard(event, false, false);
}

// importFromOtherPrograms, the import dispatcher, is in importdispatcher.cpp.

namespace {

constexpr quint32 ModeLstErm = FREIBETRAG;
constexpr quint32 ModeGef = GEF_ONLY;
constexpr quint32 ModeEur = EUE;
constexpr quint32 ModeFahrtenbuch = FAHRTENBUCH;

QWidget* hintParent()
{
    return kxCommonApplication::appMainWidget(false);
}

void hint(const QString& text)
{
    kltMessageHinweis(hintParent(), text, false, QStringLiteral("Hinweis"));
}

QWidget* topOfStack()
{
    kxFensterStack* stack = GetFensterStack(1);
    return stack ? stack->GetTop() : nullptr;
}

void killAllOfStack()
{
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
}

void reloadHelp()
{
    if (kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory())
        factory->reloadHelpPage();
}

// The open-booking rule: a booking list of the cash book on top whose record
// is being edited (its own record dialog, or unsaved changes) holds an open
// booking. The dialog is asked to save its data first.
bool openBookingRecord()
{
    QWidget* top = topOfStack();
    const QString path = CommandRouting::dialogPathOf(top);
    if (!top || !path.contains(QLatin1String("BUCH010")))
        return false;
    QMetaObject::invokeMethod(top, "storeData");
    if (path.contains(QLatin1String("BUCH011")))
        return true;
    bool changed = false;
    if (QMetaObject::invokeMethod(top, "hasChanged", Q_RETURN_ARG(bool, changed)) && changed)
        return true;
    return false;
}

// The list refresh rule: the list on top shows what the run made.
void refreshList(bool made, const QString& marker)
{
    QWidget* top = topOfStack();
    if (!made || !top || !CommandRouting::dialogPathOf(top).contains(marker))
        return;
    QMetaObject::invokeMethod(top, "Requery");
    QMetaObject::invokeMethod(top, "updateDataTable");
}

KontoGlobal* activeBook()
{
    return GetKontoGlobal(ProjektIndex::activeIndex(), false);
}

// The dialog the navigation or the window shows: where to return after a
// filter change.
QString currentDialogPath(QWidget* naviView)
{
    QString path = CommandRouting::dialogPathOf(topOfStack());
    if (!path.isEmpty())
        return path;
    if (auto* view = qobject_cast<kxNaviView*>(naviView))
        if (QTreeWidgetItem* item = view->treeWidget() ? view->treeWidget()->currentItem() : nullptr)
            if (const kxNaviNode* node = view->nodeById(item->data(0, Qt::UserRole).toInt()))
                path = node->path;
    return path;
}

} // namespace

void kxQvkMainWindow::festschreibungsdatumSetzenNachUstVA(int monat, int quartal, bool mode_va)
{
    CashBookActions::festschreibenNachUstVA(this, mode_va ? nullptr : activeBook(), monat, quartal, mode_va);
}

void kxQvkMainWindow::bearbeiten_activated(int id)
{
    QWidget* topAtStart = topOfStack();
    switch (id) {
    case cmd::EditMenu: {
        const bool ribbon = kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"));
        const bool toolbar = kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"));
        if (ribbon && toolbar)
            return;
        // The search line of the ribbon, else the one of the help window.
        QLineEdit* line = findChild<QLineEdit*>(QStringLiteral("kxSearchLine"));
        if (!line)
            if (KLT::HelpBrowser* help = KLT::HelpBrowser::instance(true)) {
                help->show();
                help->raise();
                help->activateWindow();
                line = help->searchWidget()->line();
            }
        if (line) {
            line->selectAll();
            line->setFocus(Qt::ShortcutFocusReason);
        }
        return;
    }
    case 1208: {
        killAllOfStack();
        Protokoll_* log = ProjektIndex::activeIndex().GetProtokoll();
        if (!log)
            return;
        for (const Protokoll_::Entry& entry : log->entries()) {
            if (entry.aktion == 100 && !entry.text.isEmpty()) {
                openDialog(entry.text);
                return;
            }
        }
        return;
    }
    case cmd::DatenuebernahmeAusProgramm:
        GlobalInst::instance().setDatenuebernahmeModus(2);
        runDatenuebernahmeAusProgrammAuswahl(QString());
        return;
    case 1210:
    case 1211:
        KLT_LOG_ASSERT(QStringLiteral("0"));
        return;
    case viewcmd::Jahresabschluss: {
        if (!KLT::Project::isModiActive(ModeEur))
            KLT_LOG_ASSERT(QStringLiteral("KLT::Project::isModiActive( PROGRAM_MODE::EUE )"));
        KontoGlobal* book = activeBook();
        // Every year the program keeps books for is closed by the closing
        // assistant; the former toggle of years up to 2009 needs no books.
        if (!book || book->getSteuerjahr() > 2009) {
            CashBookActions::eurJahresabschluss(hintParent(), book);
        } else {
            kltMessageQuestion ask(hintParent(),
                                   QStringLiteral("Möchten Sie den Jahresabschluss %1 umschalten?").arg(book->getSteuerjahr()),
                                   false, QStringLiteral("Jahresabschluss"));
            if (!ask.isYes())
                return;
            killAllOfStack();
            if (book->toggleJahresabschluss() != 0)
                updateGui(24);
        }
        updateModeToolbar();
        reloadHelp();
        return;
    }
    case 1217:
        if (!KLT::Project::isModiActive(ModeEur))
            KLT_LOG_ASSERT(QStringLiteral("KLT::Project::isModiActive( PROGRAM_MODE::EUE )"));
        CashBookActions::eurFestschreibung(hintParent(), activeBook());
        return;
    case 1353: {
        if (kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString()))
            return;
        const QString path = currentDialogPath(mainNaviView());
        closePopups(ULONG_MAX);
        bool changed = false;
        const bool filtered = filterDlgPur(this, KLT::Project::getCurrentModi(), changed, false, true);
        if (filtered) {
            emit filterChanged();
            updateGui(0x100);
            updateNaviTree();
        }
        if (!topAtStart)
            reloadHelp();
        const kxNaviTree_* tree = kxNaviTree_::getTree();
        if (filtered && !path.isEmpty() && tree && tree->findByPath(path)) {
            QString target = path;
            if (target == QLatin1String("UEBER[M]\\Y70"))
                target = target.section(QLatin1Char('\\'), 0, 0);
            QMetaObject::invokeMethod(kxCommonApplication::commonMainWidget(), "openDialog", Qt::QueuedConnection,
                                      Q_ARG(QString, target));
        }
        return;
    }
    case 1354: {
        const QString path = currentDialogPath(mainNaviView());
        closePopups(ULONG_MAX);
        const ProjektIndex slot = ProjektIndex::activeIndex();
        // A filter is in force unless it is "no filter" (all bits set).
        auto inForce = [](quint32 f) { return f != kxTaxFilters::None; };
        if (inForce(kxTaxFilters::mainFilter(slot)) || inForce(kxTaxFilters::subFilter(slot)))
            m_filterReset = 1;
        kxTaxFilters::clearMainFilter(slot);
        kxTaxFilters::clearSubFilter(slot);
        if (KLT::Project::isModiActive(ModeLstErm))
            GlobalInst::instance().SetWelcherFreibetrag(0);
        emit filterChanged();
        updateGui(0x100);
        updateNaviTree();
        if (!path.isEmpty())
            QMetaObject::invokeMethod(kxCommonApplication::commonMainWidget(), "openDialog", Qt::QueuedConnection,
                                      Q_ARG(QString, path));
        return;
    }
    default:
        break;
    }
    if (const CashBookAreas::Jump* a = CashBookAreas::jumpOf(id)) {
        GlobalInst::instance().SetAktuellerBereich(a->area);
        killAllOfStack();
        const QString path = CashBookAreas::dialogPath(a->dialog);
        // The logbook's pages show its database as it is now, the reports the cash book's bookings.
        if (a->area == 0x3600 && FabuSeiten::fuellen(GetSteuerPtr(ProjektIndex::activeIndex()), GetFabuGlobal(1)) >= 0)
            updateNaviTree();
        CashBookAreas::fillReport(path, GetSteuerPtr(ProjektIndex::activeIndex()), activeBook());
        const kxNaviTree_* tree = kxNaviTree_::getTree();
        if (!path.isEmpty() && tree && tree->findByPath(path))
            openDialog(path);
        else
            hint(QStringLiteral("Bitte öffnen Sie zuerst einen Fall."));
        return;
    }
    // 1250 and the others: nothing here; the platform's command follows.
}

void kxQvkMainWindow::slotRegelmaessigBuchen()
{
    if (KLT::Project::isModiActive(ModeEur)) {
        if (openBookingRecord()) {
            hint(QStringLiteral("Bitte schließen Sie den aktuellen Buchungssatz, bevor Sie regelmäßige Buchungen "
                                "verarbeiten."));
            return;
        }
        KontoGlobal* book = activeBook();
        const int n = book ? book->regelmaessigBuchen(2, 1) : 0;
        refreshList(n > 0, QStringLiteral("BUCH010"));
        updateModeToolbar();
        reloadHelp();
    }
    if (KLT::Project::isModiActive(ModeFahrtenbuch)) {
        FabuGlobal* fabu = GetFabuGlobal(1);
        const int n = fabu ? fabu->regelmaessigBuchen(2, 1) : 0;
        const QString text = CashBookActions::countText(n, QStringLiteral("Es wurde eine Buchung erzeugt."),
                                                        QStringLiteral(" Kostenbuchungen erzeugt."));
        if (!text.isEmpty())
            hint(text);
    }
}

void kxQvkMainWindow::slotErinnerungen()
{
    if (KLT::Project::isModiActive(ModeEur)) {
        KontoGlobal* book = activeBook();
        const int n = book ? book->regelmaessigBuchen(1, 1) : 0;
        refreshList(n > 0, QStringLiteral("REB"));
        updateModeToolbar();
        reloadHelp();
    }
    if (KLT::Project::isModiActive(ModeFahrtenbuch))
        if (FabuGlobal* fabu = GetFabuGlobal(1))
            fabu->regelmaessigBuchen(1, 1);
}

void kxQvkMainWindow::slotRechnungenVerbuchen()
{
    if (!KLT::Project::isModiActive(ModeEur)
        || !kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_REBU")))
        return;
    if (openBookingRecord()) {
        hint(QStringLiteral("Bitte schließen Sie den aktuellen Buchungssatz, bevor Sie die Rechnungen verbuchen."));
        return;
    }
    // The assistant runs again as long as it asks for it (2); a run that
    // booked refreshes the booking list.
    int result = 0;
    do {
        result = Rechnungsbuch::assistent(hintParent(), GetSteuerPtr(ProjektIndex::activeIndex()), activeBook());
        if (result != 0)
            refreshList(true, QStringLiteral("BUCH010"));
    } while (result == 2);
    updateModeToolbar();
    reloadHelp();
}

void kxQvkMainWindow::doRegelmaessigBuchenAfterLoad()
{
    // No wait cursor over the messages; it comes back afterwards.
    KltServices::NoWaitCursor noWait;
    const bool importRunning = GlobalInst::instance().IsImport() != 0;
    if (!importRunning && KLT::Project::isModiActive(ModeFahrtenbuch)
        && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN"))) {
        FabuGlobal* fabu = GetFabuGlobal(1);
        const int n = fabu ? fabu->regelmaessigBuchen(0, 0) : 0;
        const QString text =
            CashBookActions::countText(n, QStringLiteral("Es wurde ein Eintrag in der Kostenaufstellung erzeugt."),
                                       QStringLiteral(" Einträge in der Kostenaufstellung erzeugt."));
        if (!text.isEmpty())
            hint(text);
    }
    // The banking-transaction component of online banking keeps nothing here.
    if (!importRunning && KLT::Project::isModiActive(ModeEur)
        && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_REGBUCH"))) {
        if (KontoGlobal* book = activeBook()) {
            const int n = book->regelmaessigBuchen(0, 0);
            kx_logInfo(QStringLiteral("Regelmäßige Buchungen nach dem Laden: %1 erzeugt").arg(n));
        }
        updateKontoYearState();
    }
}

void kxQvkMainWindow::uebernahmeAusEUR(int cmd, QString dlgpath)
{
    uebernahmeAusEUR(cmd, dlgpath, false);
}

void kxQvkMainWindow::uebernahmeAusEUR(int cmd, QString dlgpath, bool p_embeded)
{
    if (!KLT::Project::isModiActive(ModeEur) && !KLT::Project::isModiActive(ModeGef))
        KLT_LOG_ASSERT(QStringLiteral(
            "KLT::Project::isModiActive( PROGRAM_MODE::EUE ) || KLT::Project::isModiActive( PROGRAM_MODE::GEF_ONLY )"));
    killAllOfStack();
    const int n = EurTakeover::UebernahmeUstGst(ProjektIndex::activeIndex(), cmd, 1, p_embeded);
    const QString text = CashBookActions::uebernahmeText(cmd, n);
    KltServices::Cursor::deactivate();
    if (auto* view = qobject_cast<kxNaviView*>(mainNaviView()))
        view->refresh();
    reloadHelp();
    if (!dlgpath.isEmpty())
        openDialog(dlgpath);
    if (!KLT::Project::isModiActive(ModeGef))
        KltServices::Message::message(this, QStringLiteral("Hinweis"), text);
}

void kxQvkMainWindow::uebernahmeAusEURfuerMOSS()
{
    killAllOfStack();
    if (!kx_uebernahmeFuerMOSSErklaerungGUI())
        return;
    // The new lines are instances of the declaration: the tree shows them.
    updateNaviTree();
    if (auto* view = qobject_cast<kxNaviView*>(mainNaviView()))
        view->refresh();
    reloadHelp();
    if (kxNaviTree_::getTree())
        openDialog(QString::fromLatin1(OssUebernahme::DialogPath));
}

void kxQvkMainWindow::uebernahmeAusVorjahresEurFuerVorjahresvergleich()
{
    KontoGlobal* book = activeBook();
    if (!book || book->getDatenuebernahmeUID().isEmpty()) {
        kltMessageHinweis(hintParent(),
                          QStringLiteral("Für einen Vorjahresvergleich muss Ihr Fall durch Übernahme aus einem "
                                         "Vorjahresfall erzeugt worden sein."),
                          false, QStringLiteral("Kein Vorjahresvergleich möglich"));
        return;
    }
    killAllOfStack();
    if (kx_eurSaldoVortragAssi(2) == 0)
        return;
    if (auto* view = qobject_cast<kxNaviView*>(mainNaviView()))
        view->refresh();
    reloadHelp();
    if (kxNaviTree_::getTree())
        openDialog(QString::fromLatin1(EurVorjahr::DialogPath));
}

namespace {

// After an exchange with the portal the focus goes back to the top dialog's
// first control.
void focusTopDialog()
{
    if (QWidget* top = topOfStack())
        if (auto* control = top->findChild<QWidget*>(QStringLiteral("900")))
            control->setFocus(Qt::OtherFocusReason);
}

} // namespace

void kxQvkMainWindow::exportYRMWebPortal()
{
    {
        KLT_YrmWebPortal portal;
        portal.exportMitglied();
    }
    focusTopDialog();
}

void kxQvkMainWindow::importYRMWebPortal()
{
    {
        KLT_YrmWebPortal portal;
        portal.importMitglied();
    }
    focusTopDialog();
}

void kxQvkMainWindow::bmgYRMWebPortal()
{
    KLT_YrmWebPortal portal;
    bool vermietung = false;
    QList<KLT_YrmWebPortalBmgZeile> zeilen;
    const EuroType summe = portal.berechneBMG(vermietung, zeilen);
    const KLT_YrmWebPortalMitglied mitglied(GetSteuerPtr(ProjektIndex::activeIndex()));
    QString name = mitglied.getValue(YrmKey::VName);
    if (!mitglied.getValue(YrmKey::NName).isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + mitglied.getValue(YrmKey::NName);
    BmgPrintout::show(this, zeilen, summe, name, mitglied.getValue(YrmKey::MGNr));
}

// ---------------------------------------------------------------- logbook and roster assistants

int startFabuXmlImportAssi(QWidget* parent)
{
    killAllOfStack();
    int result = 0;
    {
        FabuXmlImportAssi dialog(parent);
        auto* record = dynamic_cast<FabuXmlImportAssi_*>(
            kxDialogFactory::buildDatenBasePtr(&dialog, QStringLiteral("FabuXmlImportAssi_")));
        dialog.showProgress(true);
        dialog.appendPage(new FabuXmlImportEinleitungPage(&dialog));
        dialog.appendPage(new FabuXmlImportDateiwahlPage(&dialog));
        dialog.appendPage(new FabuXmlImportFahrzeugePage(&dialog));
        dialog.appendPage(new FabuXmlImportFahrerPage(&dialog));
        dialog.appendPage(new FabuXmlImportKonfliktePage(&dialog));
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN")))
            dialog.appendPage(new FabuXmlImportBelegePage(&dialog));
        dialog.appendPage(new FabuXmlImportZusammenfassungPage(&dialog));
        dialog.showWizzard(4);
        result = dialog.result();
        if (result == 16 && record) {
            QString text;
            {
                KltServices::WaitCursor wait;
                record->import(text);
            }
            kltMessageHinweis(parent, text, false, QStringLiteral("Hinweis"));
        }
    }
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("DEFAULTDLG")));
    return result;
}

// The logbook import of the dispatcher (36 and 63): the trips of a logbook
// exchange file (the logbook XML, as the mobile logbook writes it) into the
// case's logbook, every vehicle and driver of the file, without the
// assistant's pages; trips that overlap stored ones stay out.
int kx_importFabu(bool sibling)
{
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    const QString title = sibling ? QStringLiteral("Fahrtenbuch-Import") : QStringLiteral("Import eines Fahrtenbuchs");
    QuonIni ini;
    const QString file = KltServices::Interaction::getOpenFileName(
        parent, QStringLiteral("Fahrtenbuch-Datei auswählen"), ini.getString(QStringLiteral("LastFabuXmlFile")),
        QStringLiteral("Fahrtenbuch (*.xml);;Alle Dateien (*)"));
    if (file.isEmpty())
        return 0;
    ini.writeString(QStringLiteral("LastFabuXmlFile"), file);
    FabuXmlImportAssi_ record;
    record.setText("fx_Datei", file);
    QString error;
    bool read = false;
    {
        KltServices::WaitCursor wait;
        read = record.lesen(&error);
    }
    if (!read) {
        kltMessageError(parent, QStringLiteral("Die Datei \"%1\" konnte nicht eingelesen werden.\n%2\nEs wurde nichts übernommen.")
                                    .arg(KltServices::literalText(QFileInfo(file).fileName()), KltServices::literalText(error)),
                        false, title);
        return 0;
    }
    QString text;
    bool done = false;
    {
        KltServices::WaitCursor wait;
        done = record.import(text);
    }
    if (done)
        kltMessageHinweis(parent, text, false, title);
    else
        kltMessageError(parent, text, false, title);
    return done ? 1 : 0;
}

int startFabuDueAssi(QWidget* parent, int kind, const QString& caseFile, bool* declined)
{
    if (declined)
        *declined = false;
    const QString Private = QStringLiteral("Private");
    if (kind == 0) {
        const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        if (steuer && steuer->SichernNoetig()) {
            const kxError ask(parent,
                              kx_replaceMacroText(QStringLiteral("Das aktuelle Fahrtenbuch ist noch nicht $TR(gespeichert).\n"
                                                                 "Wollen Sie trotzdem die Datenübernahme starten und die "
                                                                 "letzten Änderungen verwerfen?"),
                                                  nullptr, nullptr),
                              false, QStringLiteral("Achtung"), 0x2004);
            if (!ask.isYes()) {
                if (declined)
                    *declined = true;
                return 16;
            }
        }
    }
    GlobalInst::instance().SetImport(1);
    killAllOfStack();
    if (FabuGlobal* fabu = GetFabuGlobal(1))
        fabu->Clear();
    QString name = caseFile;
    if (const kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("DUEASSI_FALLNAME"), Private)) {
        const DatenTyp value = option->data();
        if (value.getTyp() != 0 && !value.toQString().isEmpty())
            name = value.toQString();
    }
    int result = 0;
    {
        FabuDueassiDialog dialog(parent);
        auto* record = dynamic_cast<FabuDueassiDialog_*>(
            kxDialogFactory::buildDatenBasePtr(&dialog, QStringLiteral("FabuDueassiDialog_")));
        if (record) {
            record->setArt(kind);
            record->setFallname(name);
        }
        dialog.showProgress(true);
        if (name.isEmpty())
            dialog.appendPage(new FabuDueassiPage00(&dialog));
        dialog.appendPage(new FabuDueassiPage01(&dialog));
        dialog.appendPage(new FabuDueassiPage02(&dialog));
        dialog.appendPage(new FabuDueassiPage03(&dialog));
        dialog.showWizzard(4);
        GlobalInst::instance().SetImport(0);
        result = dialog.result();
        if (result == 16 && record) {
            // A takeover that failed says so and counts as none.
            const bool made = record->uebernahme(true);
            kxOptionsGlobal::updateOptionData(DatenTyp(made ? 0 : 1), QStringLiteral("KeinFallAngelegt"), Private);
            if (!made)
                result = kltOverlayWizzardDialog::StateCancelled;
        } else if (result == 256 || result == 128) {
            if (auto* main = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget())) {
                kxCommandEvt modeSwitch(main, cmd::Close);
                main->command(&modeSwitch);
            }
            kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("KeinFallAngelegt"), Private);
        }
    }
    if (auto* main = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget())) {
        main->setFName(QString());
        if (result == 16) {
            kxCommonMainWindow::updateGui(4);
            main->updateToolbar();
            main->closeBackStage();
        } else {
            main->showBackStage();
        }
    }
    return result;
}

