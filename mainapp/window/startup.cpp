// The program's start-up registrations (see startup.h).
#include <mainapp/window/startup.h>

#include <datenuebernahme/duwizzarddialog.h>
#include <datenuebernahme/teilduwizzarddialog.h>
#include <inc/repdef/repdefsp.h>
#include <mainapp/casefiles/cloudhooks.h>
#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/clients/clientdatabase.h>
#include <mainapp/clients/ekvconnector.h>
#include <mainapp/commands/commandavailability.h>
#include <mainapp/commands/namedactions.h>
#include <mainapp/developer/devbatchcollect.h>
#include <mainapp/developer/devdialogs.h>
#include <mainapp/developer/developercommands.h>
#include <mainapp/developer/develstertrials.h>
#include <mainapp/developer/devreceipts.h>
#include <mainapp/developer/devresets.h>
#include <mainapp/developer/devsmalldialogs.h>
#include <mainapp/developer/devtools.h>
#include <mainapp/filing/plausisources.h>
#include <mainapp/filing/submissionchecklist.h>
#include <mainapp/filing/submissionrecords.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/filter/themefilterentry.h>
#include <mainapp/imports/documentbox.h>
#include <mainapp/imports/glimoraautomatic.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/views/dialognavigation.h>
#include <mainapp/views/sampleletterfolders.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/help.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/localservices.h>
#include <mainapp/window/modetable.h>
#include <mainapp/window/taxcomputation.h>
#include <mainapp/window/videopopup.h>
#include <mandverw/mvlink.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/globalnewsmanager.h>
#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/globalinst.h>
#include <platform/core/modeyears.h>
#include <platform/core/musterbriefdirectory.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/varkelparameter.h>
#include <platform/core/visitednodes.h>
#include <platform/elster/abgabeagent.h>
#include <platform/elster/druckpakete.h>
#include <platform/elster/elsterbdshook.h>
#include <platform/elster/vollstaendigkeit.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/expressions/parserfunction.h>
#include <platform/expressions/parserhooks.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidanzeige.h>
#include <platform/forms/formschema.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/formpagewindow.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxupdate.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/mandantglobal.h>
#include <platform/gui/webpages.h>
#include <platform/imports/bankverbindungen.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/logbook/fabuparser.h>
#include <platform/logbook/fabuseiten.h>
#include <platform/resources/resourcemodule.h>
#include <platform/search/indexer.h>
#include <platform/services/appcontext.h>
#include <platform/services/dialogowner.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kltresources.h>
#include <services/bescheidpruefung/steps/bescheidpruefungviewerhook.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/bescheidpruefung/wizards/finanzamtangaben.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/musterbriefe/musterbriefdb.h>
#include <services/musterbriefe/patternletter.h>
#include <steuer/assfunc.h>
#include <steuer/assfunc_modul.h>
#include <steuer/assfunc_navi.h>
#include <ztools/inc/export/gdp/gdpduwizzardDlg.h>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares its function in the scope it is used in.
static void initHelpResource()
{
    Q_INIT_RESOURCE(helppages);
}
static void initFlyoutResource()
{
    Q_INIT_RESOURCE(flyouts);
}

namespace QuonStartup {

// ---------------------------------------------------------------- forms

const FormSchema* formSchema()
{
    return FormSchema::instance();
}

QVector<FormRecord> formTable()
{
    // The records of the form set that a form number opens, in the schema's order.
    QVector<FormRecord> table;
    if (const FormSchema* schema = formSchema())
        for (const auto& record : schema->records())
            if (record->formNr && record->editable())
                table.append({record->formNr, record->path, record->title});
    return table;
}

QList<Identifikator> casePages()
{
    QList<Identifikator> pages;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const FormSchema* schema = formSchema();
    if (!steuer || !schema)
        return pages;
    for (const FormRecord& form : formTable()) {
        const kxRecordSchema* schemaEntry = schema->recordOfForm(form.formNr);
        const QList<DatenBase*> records = kxFormPaths::instancesOf(steuer, form.path, schemaEntry->repeat);
        if (records.isEmpty())
            continue;
        // A repeated record's form lists every instance.
        Identifikator page(form.formNr, 0, BESITZER_BEIDE, 3, 0);
        page.setName(form.path);
        page.setTitel(QuonNavigation::pageTitle(form.title));
        pages << page;
    }
    return pages;
}

namespace {

// The advance payment (Kz. 83) of the return a page shows, computed from its lines.
void showVorauszahlung(QLabel* label, const QString& dlgPath)
{
    const DatenBase* va = UStVAAbgabe::recordOfPage(GetSteuerPtr(ProjektIndex::activeIndex()), dlgPath);
    const qint64 zahlung = va ? UStVAAbgabe::vorauszahlung(va) : 0;
    const QString betrag = EuroType::fromCents(zahlung < 0 ? -zahlung : zahlung)
                               .getText(2, EuroType::Grouping | EuroType::WithEuroSign);
    label->setText(zahlung < 0 ? QStringLiteral("Verbleibender Überschuss (Kz. 83): %1").arg(betrag)
                               : QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): %1").arg(betrag));
}

// The payment's line of a return's page, shown anew whenever a value of the
// page changes (and after the takeover from the books).
void addVorauszahlungLine(QWidget* row, QLayout* layout, QWidget* page, const QString& dlgPath)
{
    auto* label = new QLabel(row);
    label->setObjectName(QStringLiteral("ustvaKz83"));
    layout->addWidget(label);
    auto update = [label, dlgPath] { showVorauszahlung(label, dlgPath); };
    update();
    if (auto* dialog = qobject_cast<kxDlgPathDialog*>(page))
        if (kxFormView* view = dialog->formView())
            QObject::connect(view, &kxFormView::caseDataChanged, label, update);
}


kxNaviTree_& programNaviTree()
{
    static kxNaviTree_ tree;
    return tree;
}

kxQvkMainWindow* programWindow()
{
    return qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
}

// The form set's schema from the resource module; without one the form
// views stay read-only lists and the navigation stays empty (logged).
void installFormSchema()
{
    QByteArray json;
    if (!KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"),
                                        QStringLiteral("XMLRES"), json)) {
        kx_logError(QStringLiteral("Formularbeschreibung fehlt im Ressourcenmodul"));
        FormSchema::install(nullptr);
        return;
    }
    FormSchema::Result read = FormSchema::fromJson(json);
    if (!read.schema)
        kx_logError(read.error);
    FormSchema::install(std::move(read.schema));
}

void registerForms()
{
    installFormSchema();
    for (const FormRecord& form : formTable())
        kxFormPaths::registerForm(form.formNr, form.path);
    // The submission's checklist is worked out from the case as it is shown.
    kxFormView::setComputedPageHook(SubmissionChecklist::lines);
    kxFormSchemas::setRecordSchemaHook([](const QString& path) -> const kxRecordSchema* {
        const FormSchema* schema = FormSchema::instance();
        return schema ? schema->recordFor(path) : nullptr;
    });
    // The print packages show the form pages as the form viewer does.
    kltPrintCollection::setFormPagesHtml(&kx_formPagesHtml);
    // A value entered in a form: the computation runs again, and the
    // navigation follows a repeated record (a child added or named).
    kxFormSchemas::setChangeHook([](const QString& path) {
        kxQvkMainWindow* window = programWindow();
        if (!window)
            return;
        // The state from the postcode: the form views show what was filled in.
        Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
        const bool filled = QuonNavigation::completeFromPostcode(active, path);
        // A postcode of a region of several states: the state is asked at
        // once, after the entry is stored.
        QTimer::singleShot(0, window, [window, path] {
            Steuer* now = GetSteuerPtr(ProjektIndex::activeIndex());
            if (!QuonNavigation::askStateForPostcode(window, now, path))
                return;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* view = qobject_cast<kxFormView*>(widget))
                    view->refreshValues();
            window->updateSteuerData();
        });
        if (QuonNavigation::completeFromIban(active, path) || filled)
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* view = qobject_cast<kxFormView*>(widget))
                    QMetaObject::invokeMethod(view, [view] { view->refreshValues(); }, Qt::QueuedConnection);
        // The page the value was stored from decides whether the computation
        // runs again (some pages keep it back); without a page it runs.
        if (QWidget* page = GetFensterStack(1) ? GetFensterStack(1)->GetTop() : nullptr)
            window->checkAfterDataSaved(page);
        else
            window->updateSteuerData();
        const FormSchema* schema = FormSchema::instance();
        const kxRecordSchema* schemaEntry = schema ? schema->recordFor(path) : nullptr;
        if ((schemaEntry && schemaEntry->repeat != kxRepeat::None) || QuonNavigation::changesPersons(path)) {
            // The field being typed in keeps the focus while the tree is rebuilt.
            const QPointer<QWidget> focus = QApplication::focusWidget();
            window->rebuildNaviView();
            if (focus && focus->isVisible())
                focus->setFocus(Qt::OtherFocusReason);
        }
    });
    // The navigation tree is the schema's, with the active case's instances.
    kx_setNaviTreeBuilder([](kxNaviTree_* tree) {
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        if (const FormSchema* schema = FormSchema::instance())
            schema->buildNaviTree(tree, steuer);
        QuonNavigation::applyPersonRules(tree);
        // A page that went with its record (a child, a vehicle deleted) is
        // no longer one the user opened in the case.
        kxQvkMainWindow* window = programWindow();
        if (!window || !steuer)
            return;
        for (const QString& path : kxVisitedNodes::paths(steuer))
            if (!tree->findByPath(path))
                window->removeVisitedNode(path);
    });
    // A click on a node opens its form, as the form's id does.
    kx_setNaviOpenHook([](const kxNaviNode& node) {
        kxQvkMainWindow* window = programWindow();
        if (!window)
            return false;
        // The case remembers the pages the user opened.
        window->addVisitedNode(node.path);
        // A part of the computation's page ("Einkommensteuer") opens the
        // page above it at that part; every other page opens the
        // computation at its top.
        const QString teil = QuonTaxCalc::abschnittDesKnotens(node.path);
        QuonTaxCalc::waehleAbschnitt(teil);
        const auto oeffne = [window, &node](int formNr, const QString& dataPath) {
            Identifikator page(formNr, 0, BESITZER_BEIDE, 3, 0);
            page.setName(dataPath);
            window->showViewerSeite(&page, kxViewer::Formular, 3015);
            // The case is opened again on the page it was left on.
            kxOptionsGlobal::updateOptionData(DatenTyp(node.path), QStringLiteral("LetzterDialog"),
                                              QStringLiteral("FileProperties"));
            return true;
        };
        if (!teil.isEmpty() && !node.formNr) {
            const QList<kxNaviNode>& nodes = programNaviTree().nodes();
            if (node.parent >= 0 && node.parent < nodes.size() && nodes.at(node.parent).formNr)
                return oeffne(nodes.at(node.parent).formNr, nodes.at(node.parent).dataPath);
        }
        // A tips page has no form: its page opens as a dialog, which the
        // info column's tax slider follows.
        if (!node.formNr && (node.path.startsWith(QLatin1String("TIPPS")) || node.path.startsWith(QLatin1String("TRICKS")))) {
            kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
            return factory && factory->openDialogByDlgPath(node.path);
        }
        // The returns and statements of the VAT pages are looked at and filed
        // on their own page, with their node's buttons (take the values over
        // from the books, send) and the payment they give: such a node, and
        // an entry below it, opens that page.
        if (node.path.startsWith(QLatin1String("VA[M]\\"))) {
            const FormSchema* schema = FormSchema::instance();
            const FormNode* own = schema ? schema->node(node.path.section(QLatin1Char('{'), 0, 0)) : nullptr;
            kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
            if (own && !own->actions.isEmpty() && factory) {
                kxOptionsGlobal::updateOptionData(DatenTyp(node.path), QStringLiteral("LetzterDialog"),
                                                  QStringLiteral("FileProperties"));
                return factory->openDialogByDlgPath(node.path) != nullptr;
            }
        }
        // A heading without a form of its own ("Kinder", "Arbeitnehmer")
        // opens the first page below it: there a repeated record's list of
        // its entries, with the button that adds one.
        if (!node.formNr) {
            const QList<kxNaviNode>& nodes = programNaviTree().nodes();
            int self = -1;
            for (int i = 0; i < nodes.size() && self < 0; ++i)
                if (nodes.at(i).id == node.id)
                    self = i;
            const auto below = [&nodes, self](int i) {
                for (int up = nodes.at(i).parent, guard = nodes.size(); up >= 0 && guard-- > 0; up = nodes.at(up).parent)
                    if (up == self)
                        return true;
                return false;
            };
            for (int i = self + 1; self >= 0 && i < nodes.size(); ++i)
                if (below(i) && nodes.at(i).formNr && nodes.at(i).visible)
                    return kx_openNaviNode(nodes.at(i));
            return false;
        }
        return oeffne(node.formNr, node.dataPath);
    });
    kxNaviTree_& tree = programNaviTree();
    tree.clear();
    kx_setNaviTree(&tree);
    // Every viewer kind of the central area. The form application (the
    // main form viewer, the direct form viewer of the navigation by forms,
    // direct form entry and form entry) opens on the forms the case has; a
    // viewer opened for chosen pages (a form id) shows those instead. The
    // page viewer shows only the pages asked for (the checklist, the
    // assessment check's pages) in front of the form application, which
    // "Zuletzt gezeigte Formulare" brings back. The navigation by dialogs
    // lists the case's dialogs.
    const auto formViewer = [](bool withCasePages) {
        return [withCasePages](ViewControllerBase* controller, int viewerType, QWidget* parent) -> QWidget* {
            auto* viewer = new FormularApp(controller, viewerType, parent);
            // The info column's booking starter lists the bookings of the form
            // shown; the computation's page shows its result text, every other
            // page its fields, however the pages were asked for.
            QObject::connect(viewer, &FormularApp::pagesShown, viewer, [viewer] {
                QuonTaxCalc::updateErgebnistext(viewer);
                if (kxQvkMainWindow* window = programWindow())
                    window->updateNumberOfUnassigendBookings();
            });
            const QList<Identifikator> pages = withCasePages ? casePages() : QList<Identifikator>();
            if (!pages.isEmpty()) {
                declSlist<Identifikator> list;
                for (const Identifikator& page : pages)
                    list.append(new Identifikator(page));
                viewer->showPages(list);
                list.deleteAll();
            }
            return viewer;
        };
    };
    for (int kind : {kxViewer::Formular, kxViewer::FormularDirekt, kxViewer::FormularDirektErfassung,
                     kxViewer::FormularErfassung})
        kxViewerRegistry::registerViewer(kind, formViewer(true));
    kxViewerRegistry::registerViewer(kxViewer::Seiten, formViewer(false));
    kxViewerRegistry::registerViewer(kxViewer::DialogNavigation,
                                     [](ViewControllerBase*, int, QWidget* parent) -> QWidget* {
                                         return new DialogNavigation(parent);
                                     });
}

// ---------------------------------------------------------------- macros

QString modeName(quint32 mode, int kind)
{
    const bool sibling = GlobalInst::instance().isFENKOVersion();
    for (const QuonModes::ModeRow& row : QuonModes::modeTable()) {
        if (row.mode != mode)
            continue;
        const QString& pattern = sibling && !row.siblingName.isEmpty() ? row.siblingName : row.name;
        if (!pattern.contains(QLatin1String("%1")))
            return pattern;
        return kind == 0 ? pattern.arg(row.nameYear) : QString(pattern).remove(QLatin1String("%1")).trimmed();
    }
    // The two add-on modules have no row of their own (their set-up names them).
    if (mode == ZUZAHLUNG)
        return QStringLiteral("Zuzahlungsbefreiung Krankenkasse");
    if (mode == MINIJOB)
        return QStringLiteral("Minijobs im Privathaushalt");
    return QString();
}

void registerMacros()
{
    kxFormEngineHooks& hooks = kx_formEngineHooks();
    hooks.color = [](const QString& key) { return paletteColor(key); };
    hooks.imageSource = [](const QString& key) { return imageSource(key); };
    hooks.modiTitle = [](int kind, qint64 mode) { return modiTitle(kind, mode); };
    // $TR, the case root and the tax year keep the engine's own defaults:
    // the translation table, the active slot's case, the program's year.

    // Message and dialog texts expand with the form engine: its macros and
    // the program's report macros (the list "001_DefVarkel", linked in
    // with inc/repdef). No parse context: HTML decoration, the active case.
    KltServices::setMacroReplacer(
        [](const QString& text) { return kx_replaceMacroText(text, nullptr, nullptr); });
    KltServices::setMacroLiteral([](const QString& text) { return kx_macroLiteral(text); });
    int count = 0;
    repdefMacros(&count);
    kx_logInfo(QStringLiteral("Textmakros: %1 Programm-Makros").arg(count));
}

// ---------------------------------------------------------------- assistant functions

// The categorisation engine's category for each turnover of the cash book.
QStringList kategorieVorschlag(const QList<STBStruct>& rows)
{
    QList<KLT::BoxItem> items;
    for (const STBStruct& row : rows) {
        KLT::BoxItem item(KLT::BoxItem::TypeBooking, QString::number(row.key));
        item.setPerson(row.gegenpartei);
        item.setPurpose(row.verwendungszweck.split(QLatin1Char('\n')));
        item.setAmount(row.betrag);
        item.setIBAN(row.iban);
        item.setDate(row.datum);
        items << item;
    }
    QStringList out;
    for (const KLT::BoxItem& item : ZorvaneAutokategorization::doAutokategorization(items))
        out << item.getCategory();
    return out;
}

void registerAssistantHooks()
{
    // The completeness check before sending asks for an account only when
    // the computation ends in a refund.
    ElsterVollstaendigkeit::setErstattungHook([](ProjektIndex slot) {
        ZeigeSteuer* z = ZeigeSteuer::fuerSlot(slot);
        const TSteuer* t = z ? z->SteuerBerechnung(true) : nullptr;
        return t && t->ZahlungErstattungAbschlusszahlung() > 0;
    });
    // The check before sending lists what the computation leaves aside.
    ElsterVollstaendigkeit::setNichtBeruecksichtigtHook([](ProjektIndex slot) { return kx_nichtBeruecksichtigtTexte(slot); });
    AssiHooks& hooks = assiHooks();
    // The booking factory's banking plug-in (type 0 is added when a case
    // is set up); another plug-in of the type is not the banking one.
    hooks.zorvanePlugin = [](int type) -> KLT::ZorvanePlugin* {
        return dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(type));
    };
    // Both spouses file their own returns: the case's person list says so.
    hooks.beideErklaerungenAbgabe = [](const ProjektIndex& index) {
        const PersonenList* list = PN(index, 0);
        return list && list->getBeideErklaerungenAbgabe();
    };
    // The chart of accounts' parser: the cash book of the case answers.
    hooks.kontParser = [](const ProjektIndex& index, const QString& key, bool flag, QString& text, int& resultType) {
        // An invoice's details ("OFFENE_RECHNUNG_ID,<n>") come from the case's invoice book.
        const QString k = key.trimmed();
        if (k.section(QLatin1Char(','), 0, 0).trimmed().compare(QLatin1String("OFFENE_RECHNUNG_ID"), Qt::CaseInsensitive) == 0) {
            text = Rechnungsbuch::details(GetSteuerPtr(index), k.section(QLatin1Char(','), 1).trimmed().toInt());
            if (text.isEmpty())
                text = QStringLiteral("Diese Rechnung steht nicht im Rechnungsbuch des Falls.");
            resultType = ERG_TEXT;
            return;
        }
        if (KontoGlobal* book = GetKontoGlobal(index))
            book->kontParser(key, flag, text, resultType);
    };
    // Turnovers of the cash book are booked by the categorisation engine's suggestion.
    KontoGlobal::setKategorieVorschlag(&kategorieVorschlag);
    CashBookReview::setCategorizer(&kategorieVorschlag);
    // The logbook's own parser; a case without logbook gets the defaults.
    hooks.fabuParser = [](const QString& key, bool flag, QString& text, int& resultType) {
        if (!FabuParser::parse(key, flag, text, resultType))
            fabuDefaultAnswer(key, text, resultType);
    };
    // The news of the start and information pages: the local feed file in
    // the user's data folder.
    KLT::GlobalNewsManager::setFeedFile(
        KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("steuernewsfeed.xml")));
    // The navigation shows the topics the case's theme filter selects.
    kx_setNaviRelevanceHook(&isNaviNodeRelevant);
    // The banking counts of the plug-in and the registry. The plug-in knows
    // only its accounts as a whole; bookings are not counted by it yet.
    AssiBankingHooks& bank = assiBankingHooks();
    bank.countCSVAccounts = [](KLT::ZorvanePlugin* plugin) {
        return plugin->hasOnlyCSVAccounts() ? plugin->countAccounts() : 0;
    };
    bank.countBookingAccounts = [](KLT::ZorvanePlugin* plugin) {
        return plugin->hasOnlyCSVAccounts() ? 0 : plugin->countAccounts();
    };
    bank.countActiveAccounts = []() {
        auto* plugin = dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(0));
        return plugin ? plugin->countAccounts() : 0;
    };
    // Every booking the banking plug-in holds for the case.
    bank.countBookings = []() {
        auto* plugin = dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(0));
        return plugin ? plugin->countBookings(KLT::BoxItemSearchAll, KLT::BoxItemAssignAll) : 0;
    };
    // The folders of the letter macros are the sample letters' own.
    KLT::HelpMBriefe::setResolver([](QString& letters, QString& customised, bool, const QString& client,
                                     const QString& own) {
        SampleLetterFolders::directories(letters, customised, client, own, kxQvkMainWindow::letterExportFolder());
    });
}

// ---------------------------------------------------------------- client database

const QString clientConnection = QString::fromLatin1(MandantGlobal::ConnectionName);
constexpr int clientDbSlot = 12;

// The client-management program's database, where the program ini names
// its folder (DB_DIR12, DB_NAME12) and the file is there. Read only: the
// program reads the client records, it never creates the database.
void connectClientDatabase()
{
    const GlobalInst& g = GlobalInst::instance();
    const QString dir = g.GetDB_Dir(clientDbSlot);
    const QString name = g.GetDB_Name(clientDbSlot);
    if (dir.isEmpty() || name.isEmpty())
        return; // not configured: the client refresh finds no connection
    const QString file = QDir(dir).filePath(name);
    if (!QFileInfo(file).isFile()) {
        kx_logWarning(QStringLiteral("Mandantendatenbank nicht gefunden: %1").arg(file));
        return;
    }
    if (QSqlDatabase::contains(clientConnection))
        QSqlDatabase::removeDatabase(clientConnection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clientConnection);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        kx_logWarning(QStringLiteral("Mandantendatenbank %1 nicht zu öffnen: %2").arg(file, db.lastError().text()));
}

} // namespace

// ---------------------------------------------------------------- engine texts

QString paletteColor(const QString& key)
{
    const QColor colour = KLT::Palette::color(key);
    return colour.isValid() ? colour.name() : QString();
}

QString imageSource(const QString& key)
{
    return kx_imageFile(key);
}

QString modiTitle(int kind, qint64 mode)
{
    const quint32 wanted = mode < 0 ? quint32(KLT::Project::getCurrentModi()) : quint32(mode);
    if (mode < 0 && kind == 0 && !GlobalInst::instance().getProgModeName().isEmpty())
        return GlobalInst::instance().getProgModeName();
    return modeName(wanted, kind);
}

// ---------------------------------------------------------------- entry points

// The help pages are compiled into the program (resources/help).
void registerHelp()
{
    initHelpResource();
    KLT::QuonHelp::setHelpResource(QStringLiteral(":/quonhelp"));
    // The help links and buttons of the dialogs ("mehr ...", "Wie lege ich
    // Einspruch ein?"): the page they name, as a help link opens it.
    KltServices::SelectionMessageDetails::setHelpOpener([](const QString& help) {
        QString link = help.trimmed();
        if (link.startsWith(QLatin1String("help:///"), Qt::CaseInsensitive))
            link = link.mid(8);
        const QuonHelpLink::Target target = QuonHelpLink::resolve(link);
        return KLT::QuonHelp::call(target.helpFile, 2, target.page);
    });
    // The help search's indexes, built in the background once the program
    // runs when they are missing (a test run builds its own).
    QTimer::singleShot(0, [] {
        if (!kx_isAnyTest())
            KLT::HelpIndexer::startBackgroundIndexing();
    });
}

// The flyouts' entries (resources/flyouts/flyouts.json); an entry runs its
// command on the main window, its link as a link of the program's own texts,
// or its slot of the main window by name.
void registerFlyouts()
{
    initFlyoutResource();
    QFile definitions(QStringLiteral(":/quonflyouts/flyouts.json"));
    QString error;
    if (!definitions.open(QIODevice::ReadOnly) || !kltCommandLinkFlyout::setDefinitions(definitions.readAll(), &error))
        kx_logError(QStringLiteral("Flyout-Definitionen nicht lesbar: %1").arg(error));
    kltCommandLinkFlyout::setAvailabilityHook([](quint16 id) { return CommandAvailability::toolTip(id); });
    kltCommandLinkFlyout::setHandler([](const kltFlyoutEntry& entry) {
        QWidget* main = kxCommonApplication::commonMainWidget();
        switch (entry.kind) {
        case kltFlyoutEntry::Command:
            if (main)
                KLT::global::PostQtWmCommand(*main, entry.commandId, 0u);
            break;
        case kltFlyoutEntry::Link:
            kxLinkAction::getSingleInstanz()->doLinkAction(entry.target, kxLinkAction::Origin::ProgramText);
            break;
        case kltFlyoutEntry::Slot:
            if (!main || !QMetaObject::invokeMethod(main, entry.target.toLatin1().constData(), Qt::QueuedConnection))
                kx_logWarning(QStringLiteral("Flyout-Eintrag ohne Ziel: %1").arg(entry.target));
            break;
        case kltFlyoutEntry::Import:
            // The import dispatcher of the window, as the import menu calls it.
            if (!main || !QMetaObject::invokeMethod(main, "importFromOtherPrograms", Qt::QueuedConnection,
                                                    Q_ARG(int, int(entry.commandId))))
                kx_logWarning(QStringLiteral("Flyout-Import ohne Ziel: %1").arg(entry.commandId));
            break;
        }
    });
}

// The assessment check's resource file is copied into the data folder when
// the installed one is newer, and the sample-letter database (connection 8,
// shared with the sample letters) is opened.
void registerAssessmentCheck()
{
    if (!KLT_ApplicationDirectories::installResourceFile(QStringLiteral("qanl19.rsc")))
        kx_logWarning(QStringLiteral("Ressourcendatei qanl19.rsc fehlt: die Bescheidprüfung hat keine Prüftexte"));
    if (!Musterbriefe::database().isOpen())
        kx_logWarning(QStringLiteral("Datenbank der Musterschreiben nicht geöffnet"));
    // The sample letters are filled from the open case.
    KLT::PatternLetter::setFactsSource(&KLT::BescheidpruefungWizardData::briefAngabenDesFalls);
    KLT::PatternLetter::setOfficeEditor(&KLT::editFinanzamtAngaben);
}

// The theme filter: the data paths of a topic bit (the filter widening to an
// edited record) and the completion of the case's main filter by the topics
// with input.
void registerThemeFilter()
{
    kx_setFilterPathsHook([](int bit) { return getDBPathesOfFilter(1u << bit); });
    Steuer::setEnsureFilterHook([](Steuer* steuer) {
        const ProjektIndex active = ProjektIndex::activeIndex();
        if (steuer && GetSteuerPtr(active) == steuer)
            ensureThemeFilter(active);
    });
}

// Started by the association platform: its connector, and the two macros
// that ask it.
void registerAssociationConnector()
{
    if (const qint64 platform = VarkelParameter::ekvPeer())
        kxAssociationExchange::setInstance(std::make_unique<kxEkvConnector>(platform));
    setRepEkvConnector({[] {
                            kxAssociationExchange* a = kxAssociationExchange::instance();
                            return a && a->isConnected();
                        },
                        [](int client) {
                            kxAssociationExchange* a = kxAssociationExchange::instance();
                            return a ? a->getMandantInfo(client) : QString();
                        }});
}

void registerProgramHooks()
{
    // Each program mode holds its own tax year: the start center shows it,
    // a file of a mode is judged by it.
    ModeYears::setTable(&QuonModes::taxYearOf);
    registerAssociationConnector();
    // The font size the user chose for this screen width.
    KLT::Font::instance().loadStoredDelta();
    registerHelp();
    registerFlyouts();
    registerMacros();
    registerForms();
    // The entry check's lists of certificates, topics, last year and the last transmission.
    QuonPlausiSources::install();
    // The set-up wizards' login videos open in the program's video popup.
    kxSetVideoPopupHook([](QWidget* parent, int video, int needCD) { kx_buildVideoPopupWidget(parent, video, needCD); });
    registerAssistantHooks();
    connectClientDatabase();
    kxCloudHooks::registerAll();
    kxBoxHooks::registerAll();
    kxBankingHooks::registerAll();
    // The takeover wizard's page layouts; its record registers itself by name.
    DUWizzardDialog::registerAtStartup();
    registerAssessmentCheck();
    registerThemeFilter();
    // The GDPdU export wizard's page layouts; its record registers itself by name.
    GDPDUWizzardDialog::registerAtStartup();
    // The partial takeover (1312, and the marriage slots with the flag set).
    // The chosen file's password served its one load: the mark naming that
    // file goes with the wizard.
    TeilDUWizzardDialog::setPasswordCheck([](QWidget* parent, const QString& path, const QString& verifier,
                                             const QString& hint) {
        return KLT::FilePasswordDialog::checkPassword(parent, path, verifier, hint, false) == 0;
    });
    kxQvkMainWindow::setTeilDueWizardStarter([](QWidget* parent, bool heirat) {
        TeilDUWizzardDialog::start(parent, heirat);
        kxTempCasePassword::clear();
        kxCasePasswordMark::clear();
    });
    // The developer commands by number and the test flags kept in the ini.
    DeveloperCommands::registerAll();
    DeveloperCommands::applyStartupTestFlags();
    // The developer tools, their debug commands and the colour scheme.
    QuonDevTools::registerAtStartup();
    // The ELSTER data of a folder tree for a batch filing (developer command 135).
    DevBatchCollect::registerCommand();
    // The developer's dialog demonstrations and the theme filter (97 to 110).
    DevDialogs::registerAll();
    // The developer's ELSTER trials and the filing agent's print models.
    DevElsterTrials::registerAtStartup();
    // Developer commands on certificates, filing lists, assessments and sending-service data.
    DevReceipts::registerAll();
    DevResets::registerAll();
    // The months of the tax year (75) and the copy of the case's database (76).
    DevSmallDialogs::registerAll();
    // The local tax office on the program's own spool, started on first use.
    QuonLocalServices::install();
}

void releaseProgramHooks()
{
    QuonLocalServices::shutdown();
    if (VarkelParameter::ekvPeer() != 0)
        kxAssociationExchange::setInstance(nullptr);
    setRepEkvConnector({});
    ModeYears::setTable(nullptr);
    // The form set's hooks end with the program; a view made afterwards lists
    // records read-only, as before the start-up.
    kxFormSchemas::setRecordSchemaHook(nullptr);
    kxFormSchemas::setChangeHook(nullptr);
    kx_setNaviTreeBuilder(nullptr);
    kx_setNaviOpenHook(nullptr);
    kx_setNaviRelevanceHook(nullptr);
    ElsterVollstaendigkeit::setErstattungHook(nullptr);
    ElsterVollstaendigkeit::setNichtBeruecksichtigtHook(nullptr);
    kx_setFilterPathsHook(nullptr);
    Steuer::setEnsureFilterHook(nullptr);
    // The entry check and the dialogs by path end with the program's window.
    kltPlausilistenFlyout::kill();
    kltPlausilistenDialog::kill();
    kxPlausi::setReadState({});
    QuonPlausiSources::uninstall();
    kxSetVideoPopupHook(nullptr);
    kxMainWidgetFactory::uninstall();
    kxDlgPathDialog::setPageExtras(nullptr);
    kxDlgPathDialog::setChildIdOf(nullptr);
    kxMainWidgetFactory::setDefaultDialogPath(nullptr);
    ViewController::setBescheidDownloader(nullptr);
    KLT::kx_setBescheidFormViewerHook(nullptr);
    kx_setElsterBescheidStoredHook(nullptr);
    KltServices::SelectionMessageDetails::setLinkOpener(nullptr);
    KltServices::SelectionMessageDetails::setHelpOpener(nullptr);
    if (kxNaviTree_::getTree() == &programNaviTree())
        kx_setNaviTree(nullptr);
    // The filing agent ends with the program (none is made here).
    if (KLT::AbgabeAgent::instance(false))
        KLT::AbgabeAgent::kill();
    if (!QSqlDatabase::contains(clientConnection))
        return;
    QSqlDatabase::database(clientConnection, false).close();
    QSqlDatabase::removeDatabase(clientConnection);
}

void registerWindowHooks(kxQvkMainWindow* window)
{
    if (!window)
        return;
    // The toolbar's case-dependent actions follow the case: the allowance
    // kind (0x80), the cash book (0x80000) and the form components
    // (0x8000000), as updateToolbar reads them.
    window->toolbarFlags().setFlag(0x80 | 0x80000 | 0x8000000, 0);
    // The booking plug-in is there with the window, before the first
    // initialisation of a mode (which registers it again after a clean-up).
    KLT::ZorvanePlugin::instance();
    // Help links of the start center and the pages ("help:///tech/import.html").
    QObject::connect(kxLinkAction::getSingleInstanz(), &kxLinkAction::helpRequested, window,
                     [window](const QString& link) { window->showHelp(link); }, Qt::UniqueConnection);
    // The first start after an update was handed over records the program's
    // state after it (last check, offered version, ELSTER age).
    if (kxUpdate::takeHandedOver())
        window->afterUpdate(1);
    // The toolbar's cash-book actions follow the active case's cash book.
    kxQvkMainWindow::setCashBookHook([]() {
        kxQvkMainWindow::CashBookState state;
        const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        bool hasBook = false;
        for (const CaseDocument& doc : steuer ? steuer->documents() : QList<CaseDocument>())
            hasBook = hasBook || doc.uuid == KontoGlobal::DocumentId;
        KontoGlobal* book = hasBook ? GetKontoGlobal(ProjektIndex::activeIndex()) : nullptr;
        if (!book)
            return state;
        state.exists = true;
        state.kontenplanName = book->getKontenplanName();
        state.jahresabschluss = book->isJahresabschluss() ? 1 : 0;
        return state;
    });
    // The print dialog's ELSTER submission is the window's filing wizard.
    QPointer<kxQvkMainWindow> elsterWindow(window);
    EPA_::setElsterSender([elsterWindow](QWidget* parent, BesitzerType person) {
        return elsterWindow && elsterWindow->sendByElster(parent, person);
    });
    // The assessment check: the retrieval of commands 9328 and 9336, and the
    // buttons of the form pages that start it.
    ViewController::setBescheidDownloader(&downloadSteuerbescheid);
    // An assessment stored in the case (fetched, imported, or the check's
    // own retrieval) is listed on the page "Steuerbescheid" with its figures.
    kx_setElsterBescheidStoredHook([](DatenBase& caseRoot, int personIndex) {
        kx_zeigeElsterBescheid(caseRoot, personIndex);
    });
    // The comparison's form views (the tax office's comments, the full
    // comparison) in the window's viewer, after a recalculation.
    KLT::kx_setBescheidFormViewerHook([elsterWindow](int form, int person, const QString& title) {
        if (!elsterWindow)
            return false;
        elsterWindow->updateSteuerData();
        Identifikator page(form, 0, person, 1, 0);
        // The viewer names the page by the title the check gives it.
        page.setTitel(title);
        // Asked from a running dialog (the check's wizard), the window's viewer
        // would stay behind it: the page gets a window in front of it.
        if (QWidget* owner = KltServices::Interaction::ownerForNewWindow(nullptr)) {
            kxShowFormPageInFrontOf(owner, page, 18, title);
            return true;
        }
        elsterWindow->showViewerSeite(&page, 18, 0);
        return true;
    });
    // "slot:///" links of the program's texts reach the window only through
    // the link action, which runs the allowed slots alone.
    KltServices::SelectionMessageDetails::setLinkOpener([](const QString& link) {
        const QString target = link.trimmed();
        // Pages of the online service and of the web, said when they fail to open.
        const WebPages::Kind kind = WebPages::kindOf(target);
        if (kind == WebPages::Kind::ServicePage || kind == WebPages::Kind::Web) {
            WebPages::open(KltServices::Interaction::ownerForNewWindow(nullptr), target);
            return true;
        }
        if (!target.startsWith(QLatin1String("slot:///"), Qt::CaseInsensitive)
            && !target.startsWith(QLatin1String("mbrbrowser:///"), Qt::CaseInsensitive))
            return false;
        return kxLinkAction::getSingleInstanz()->doLinkAction(link, kxLinkAction::Origin::ProgramText)
               == kxLinkAction::Result::Done;
    });
    kxDlgPathDialog::setChildIdOf(&ImportDecisions::childIdOfPage);
    // The default page ("DEFAULTDLG", after a takeover): the mode's start page;
    // a member case of the association platform is led by the platform.
    kxMainWidgetFactory::setDefaultDialogPath([] {
        kxQvkMainWindow* main = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        if (main && main->isPlatformCase())
            return QStringLiteral("donotopen");
        return NamedActions::startDialogPath();
    });
    kxDlgPathDialog::setPageExtras([elsterWindow](const QString& dlgPath, QWidget* parent) -> QWidget* {
        // A page of the logbook, however it is opened, shows its database as it is now.
        if (dlgPath.startsWith(QLatin1String("FABU[M]")))
            if (auto* page = qobject_cast<kxDlgPathDialog*>(parent))
                if (FabuSeiten::fuellen(GetSteuerPtr(ProjektIndex::activeIndex()), GetFabuGlobal(1)) >= 0)
                    page->reread();
        const FormSchema* schema = FormSchema::instance();
        // An instance's page ("...{2}") has the buttons of its list's node.
        const QString nodePath = dlgPath.section(QLatin1Char('{'), 0, 0);
        const FormNode* node = schema ? schema->node(nodePath) : nullptr;
        if (!node || node->actions.isEmpty())
            return nullptr;
        auto* row = new QWidget(parent);
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        for (const FormNodeAction& a : node->actions) {
            // The spouse's assessment is checked only where the case has a spouse.
            if (a.action == QLatin1String("Bescheidpruefung2")) {
                PersonenList* pn = PN(ProjektIndex::activeIndex(), 0);
                if (!pn || !pn->DarfDatenDesEhegattenEintragen())
                    continue;
            }
            auto* button = new QPushButton(kx_replaceMacroText(a.text, nullptr, nullptr), row);
            button->setObjectName(QStringLiteral("action_") + a.action);
            const QString action = a.action;
            QObject::connect(button, &QPushButton::clicked, row, [elsterWindow, action, dlgPath, row] {
                if (!elsterWindow)
                    return;
                if (action.startsWith(QLatin1String("UStVA_")) || action == QLatin1String("ZM_Senden")
                    || action == QLatin1String("LStA_Senden")) {
                    DatenBase* va = UStVAAbgabe::recordOfPage(GetSteuerPtr(ProjektIndex::activeIndex()), dlgPath);
                    if (action == QLatin1String("UStVA_Uebernahme"))
                        UStVAAbgabe::uebernehmen(row->window(), va);
                    else
                        UStVAAbgabe::senden(row->window(), va);
                    // The page shows what was taken over or noted.
                    for (QWidget* w = row; w; w = w->parentWidget())
                        if (auto* page = qobject_cast<kxDlgPathDialog*>(w)) {
                            page->reread();
                            if (auto* kz83 = page->findChild<QLabel*>(QStringLiteral("ustvaKz83")))
                                showVorauszahlung(kz83, page->dlgPath());
                            break;
                        }
                    kxCommonMainWindow::updateGui(0x100);
                } else if (action == QLatin1String("OSS_Uebernahme")) {
                    // The same road as Bearbeiten's takeover (1224).
                    KLT::global::PostQtWmCommand(*elsterWindow, 1224, 0u);
                } else if (action == QLatin1String("RechnungenVerbuchen")) {
                    QMetaObject::invokeMethod(elsterWindow, "slotRechnungenVerbuchen");
                    for (QWidget* w = row; w; w = w->parentWidget())
                        if (auto* page = qobject_cast<kxDlgPathDialog*>(w)) {
                            page->reread();
                            if (auto* kz83 = page->findChild<QLabel*>(QStringLiteral("ustvaKz83")))
                                showVorauszahlung(kz83, page->dlgPath());
                            break;
                        }
                } else if (action.startsWith(QLatin1String("Import_"))) {
                    // An import from this page (the dispatcher reads the page as the top dialog).
                    QMetaObject::invokeMethod(elsterWindow, "importFromOtherPrograms", Qt::QueuedConnection,
                                              Q_ARG(int, action.mid(7).toInt()));
                } else if (action == QLatin1String("Bescheidpruefung1"))
                    elsterWindow->startBescheidpruefung(BESITZER_STPFL);
                else if (action == QLatin1String("Bescheidpruefung2"))
                    elsterWindow->startBescheidpruefung(BESITZER_EHEGATTE);
                else if (NamedActions::indexOf(action) >= 0)
                    // A named special action of the window (the invoice book's imports).
                    QMetaObject::invokeMethod(elsterWindow, "specialAction", Qt::QueuedConnection, Q_ARG(QString, action));
                else
                    kx_logWarning(QStringLiteral("Seitenaktion ohne Funktion: %1").arg(action));
            });
            layout->addWidget(button);
        }
        if (nodePath == QLatin1String(UStVAAbgabe::NodePath))
            addVorauszahlungLine(row, layout, parent, dlgPath);
        return row;
    });
    // The navigation of the form set, at the left of the forms: a click on a
    // node opens its form.
    window->createMainNaviView();
    if (QWidget* navi = window->mainNaviView()) {
        auto* dock = new QDockWidget(QStringLiteral("Navigation"), window);
        dock->setObjectName(QStringLiteral("kxNaviDock"));
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock->setWidget(navi);
        navi->show();
        window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    }
    // The pages' place between the side columns stands from the start, so the
    // columns keep their share of the window before the first page opens.
    if (ViewControllerBase* views = window->viewController())
        views->viewerHost();
    // Dialogs by dialog path (the slot "openDialog", the special actions,
    // the entry check's messages) open through the window's factory.
    kxMainWidgetFactory::install(window);
    if (kxWindowMessageBridge* bridge = window->messageBridge()) {
        KltPlatformApi::MessageBus& bus = bridge->bus();
        // The association platform that started the run plays the platform
        // and its connector; without one the bus refuses their messages. The
        // client-management peer is the process the link accepted with code
        // 100; the bus follows it.
        bus.setKnownPeer(KltPlatformApi::PeerRole::ClientManagement, mv_getPeerPid());
        const qint64 platform = VarkelParameter::isEKVMode() ? VarkelParameter::ekvPeer() : 0;
        bus.setKnownPeer(KltPlatformApi::PeerRole::AssociationPlatform, platform);
        bus.setKnownPeer(KltPlatformApi::PeerRole::AssociationConnector, platform);
    }
    // The end of the program reaches the platform.
    QObject::connect(window, &kxCommonMainWindow::signal_EKV_TAXPROGRAM_EXIT, window, [] {
        if (kxAssociationExchange* a = kxAssociationExchange::instance())
            a->taxProgramExit();
    });
    QPointer<kxQvkMainWindow> guarded(window);
    mv_setPeerChangedHook([guarded](qint64 pid) {
        if (guarded && guarded->messageBridge())
            guarded->messageBridge()->bus().setKnownPeer(KltPlatformApi::PeerRole::ClientManagement, pid);
    });
    // Code 201 answers the window of the active modal dialog.
    mv_setModalWindowHook([] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal ? quint32(modal->winId()) : 0u;
    });
    // The automatic retrieval after load and takeover asks the cloud
    // account's retrieval status, only while the user is signed in (it never
    // asks for a login by itself); any failure counts as "not set up".
    GlimoraAutomatic::setStatusSource([] {
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        if (!cloud || !cloud->isLoggedIn())
            return 0;
        int status = 0;
        if (!cloud->abrufStatus(status).isOk())
            return 0;
        return status == 1 || status == 2 ? status : 0;
    });
    // The platform's bank-connection lists read the account database
    // through the window.
    QPointer<kxQvkMainWindow> banking(window);
    kxBankverbindungen::setHook([banking](int action, const DatenTyp& value, TabListe* table, QList<ulqsType>& list) {
        return banking ? banking->fillBankverbindungen(action, value, table, list) : 0;
    });
    // The entry check's hints and tips are marked read in the case, through the window.
    QPointer<kxQvkMainWindow> hints(window);
    kxPlausi::setReadState({[hints](const QString& path, const QString& name) {
                                return hints && hints->isTTGelesen(path, name);
                            },
                            [hints](const QString& path, const QString& name) {
                                if (hints)
                                    hints->toggleTTGelesenState(path, name);
                            }});
    // Test flags kept in the ini arm developer functions: told once the window shows.
    DeveloperCommands::tellStartupTestFlags(window);
}

} // namespace QuonStartup
