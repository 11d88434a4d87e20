// The print and submission commands of the view controller: the print and
// submission dialog (3065 and its income-surplus variants), the electronic
// submission (3066), the new submission (3069), the print of a list of
// forms (3016), the quick print (3231, 3232) and doPrint.
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Group name under which the print dialog's options are read and written here;
// submissionchecklist.cpp reads Abgabeart from the same group.
const QString kPrinter = QStringLiteral("Printer");
const QString kPrivate = QStringLiteral("Private");

// Counts the runs of callActionsAfterPrint for afterPrintActions; nothing in this file sets it
// back.
int g_afterPrintActions = 0;

// Overwrites the option the user set in the print dialog, so a caller that needs a value for one
// print must restore it: printList does so with a guard, quickPrint with EPA_::restoreOptions.
void setPrinterOption(const char* key, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionData(value, QString::fromLatin1(key), kPrinter);
}

int printerInt(const char* key)
{
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), kPrinter).toInt();
}

// Whether the case files a return for each spouse (separate assessment).
bool beideErklaerungenAbgabe()
{
    // Without a person list the answer is false, and quickPrint then prints one return covering
    // both persons.
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    return persons && persons->getBeideErklaerungenAbgabe();
}

// After a print ran: the case notes the paper submission of the printed
// persons in its filing list.
void callActionsAfterPrint()
{
    // Counted before the test below, so the count also includes prints that leave no record in the
    // filing list.
    ++g_afterPrintActions;
    // Only a print with Abgabeart 1 is recorded; quickPrint stores that value before it calls
    // doPrint.
    if (!GetSteuerPtr(ProjektIndex::activeIndex()) || printerInt("Abgabeart") != 1)
        return;
    const bool stpfl = printerInt("AuswahlStpfl") != 0;
    const bool gatte = printerInt("AuswahlGatte") != 0;
    // Both flags set give BESITZER_BEIDE, the spouse's alone BESITZER_EHEGATTE. With neither set
    // the record goes to the taxpayer, so it has an owner in each case.
    const BesitzerType person = stpfl && gatte ? BESITZER_BEIDE : gatte ? BESITZER_EHEGATTE : BESITZER_STPFL;
    kltAbgabeDaten record(kltAbgabeDaten::VorgangFormular, person);
    record.setZeitpunkt(QDateTime::currentDateTime());
    record.setJahr(2018);
    record.setGedruckt(true);
    record.setTitel(QStringLiteral("Ausdruck der Steuererklärung"));
    AbgabeContainer().update(record);
}

// The submission wizard: send by ELSTER now or print the forms (32).
int abgabeWizard(QWidget* parent, int kind)
{
    using Message = KltServices::SelectionMessage<int>;
    // A case of the advance returns files its advance return.
    const QString was = KLT::Project::isModiActive(PROGRAM_MODE::USTVA) || KLT::Project::isModiActive(PROGRAM_MODE::EUE)
                            ? QStringLiteral("Umsatzsteuer-Voranmeldung")
                            : QStringLiteral("Steuererklärung");
    // The number in front of each choice is what select returns: 1 is handled below, 32 by
    // submissionWizard. The kind changes only the wording of the question, not the choices.
    const int answer = Message::select(
        parent, QStringLiteral("Abgabe der %1").arg(was),
        kind == 2 ? QStringLiteral("Wie möchten Sie die %1 elektronisch abgeben?").arg(was)
                  : QStringLiteral("Wie möchten Sie die %1 abgeben?").arg(was),
        QString(),
        {{1, "ICON_ELSTER", QSize(24, 24), QStringLiteral("Die %1 per ELSTER versenden").arg(was)},
         {32, "ICON_DRUCK", QSize(24, 24), QStringLiteral("Die Formulare drucken")}},
        KLT::DialogButton::ButtonType(2), QString());
    // Printing and a closed dialog go back to submissionWizard, which acts on 32 and ignores other
    // values.
    if (answer != 1)
        return answer;
    auto* window = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    if (!window)
        return 0;
    const bool gatte = printerInt("AuswahlGatte") != 0;
    // Nobody selected counts as the taxpayer: with both options 0, gatte is false and stpfl
    // becomes true, so BESITZER_STPFL is sent. With only the spouse's option set, stpfl stays
    // false.
    const bool stpfl = printerInt("AuswahlStpfl") != 0 || !gatte;
    window->sendByElster(parent, stpfl && gatte ? BESITZER_BEIDE : gatte ? BESITZER_EHEGATTE : BESITZER_STPFL);
    return 1;
}

} // namespace

int ViewController::afterPrintActions()
{
    return g_afterPrintActions;
}

// Does something only while KeinFallAngelegt exists and holds 0. The toolbar is tested first, so
// an edition with both toolbar and ribbon leaves here without touching the backstage.
void ViewController::closeStartCenterStep()
{
    kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("KeinFallAngelegt"), kPrivate);
    if (!option || option->data().toInt() != 0)
        return;
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR"))) {
        // Editions with a toolbar have no start center to close here.
        return;
    }
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")) ||
        kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_BACKSTAGE"))) {
        QWidget* main = kxCommonApplication::commonMainWidget();
        // Called by name through Qt's meta-object system, so renaming closeBackStage breaks this
        // at run time and not when compiling. The direct connection finishes the call before
        // submissionGroupFor goes on to save the top dialog.
        if (main && main->inherits("kxQvkMainWindow"))
            QMetaObject::invokeMethod(main, "closeBackStage", Qt::DirectConnection);
        else
            KLT_LOG_ASSERT(QStringLiteral("kxQvkMainWindow::closeBackStage sollte ausgefuehrt werden"));
        return;
    }
    KLT_LOG_ASSERT(QStringLiteral("Keine Option Toolbar/Ribbon/Backstage"));
}

// Steps 5 to 8 of the submission group.
void ViewController::printSteps(kxCommandEvt* event, quint32 zeroCommand, int command)
{
    // The simplified return form (askForEST1V) is not part of our form set,
    // so there is nothing to ask here.
    if (auto* w = qobject_cast<kxQvkMainWindow*>(mainWindow()))
        if (ZeigeLohnsteuer* calc = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex()))
            if (calc->getModus() & 0x10)
                w->updateSteuerData();
    // The order of the tests matters: with the parameter set, viewer 13 wins over viewers 1 and
    // 14. Without it only viewer 14 leads to zeroCommand, and otherwise the last command is taken.
    // returnCommand is set before the dialog runs.
    const bool param = event && event->getLParam() != 0;
    if (existViewer(13) && param)
        returnCommand = 1380;
    else if ((existViewer(1) && param) || existViewer(14))
        returnCommand = zeroCommand;
    else
        returnCommand = lastCommandId;
    runPrintDialog(command);
}

// The new submission 3069 is handled as 3065, so it passes the Lotse test and opens the same
// dialog.
int ViewController::submissionGroup(kxCommandEvt* event)
{
    const quint16 id = event->getCommandId();
    return submissionGroupFor(event, id == 3069 ? 3065 : id);
}

// Returns 42 without opening anything when saveTopDialog refuses, and otherwise 1, even if the
// Lotse message stopped the command. Saving comes before the wizard and the dialog because both go
// on to submit or print the case's data.
int ViewController::submissionGroupFor(kxCommandEvt* event, quint16 id)
{
    // 3065 itself stays available while the Lotse option is on; the other commands of the group
    // are refused.
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse")) && id != 3065) {
        kltMessageError(nullptr,
                        kx_replaceMacroText(QStringLiteral("$TR(Der fenko-Lotse) ist aktiviert. Zum Ausführen der gewählten Funktion"),
                                            nullptr, nullptr) +
                            kx_replaceMacroText(QStringLiteral(" müssen Sie $TR(den fenko-Lotsen) beenden."), nullptr, nullptr),
                        false, kx_replaceMacroText(QStringLiteral("$TR(fenko-Lotse) aktiv"), nullptr, nullptr));
        return 1;
    }
    closeStartCenterStep();
    if (!saveTopDialog())
        return 42;
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("AbgabeWizzard")))
        return submissionWizard(1);
    printSteps(event, 0, id);
    return 1;
}

int ViewController::electronicSubmission(kxCommandEvt* event)
{
    // The ELSTER transport is part of the program, so ELSTER is always installed.
    if (!saveTopDialog())
        return 42;
    if (kxOptionsGlobal::getOption(QStringLiteral("AbgabeWizzard")))
        return submissionWizard(2);
    // 3012 becomes the return command where the group's other commands pass 0. The command 3066
    // makes runPrintDialog pass true as the last argument of printDialog.
    printSteps(event, 3012, 3066);
    return 1;
}

// With NeueAbgabe set, the command only opens the STEUER[M] dialog and no print dialog follows.
// Otherwise it runs as 3065, which the Lotse test lets through.
int ViewController::newSubmission(kxCommandEvt* event)
{
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("NeueAbgabe"), kPrivate)) {
        closeStartCenterStep();
        if (auto* w = qobject_cast<kxQvkMainWindow*>(mainWindow()))
            w->openDialogPath(QStringLiteral("STEUER[M]"));
        return 1;
    }
    return submissionGroupFor(event, 3065);
}

// Returns 1 whatever the user answered; sending has already been started inside abgabeWizard by
// then.
int ViewController::submissionWizard(int kind)
{
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    const int r = abgabeWizard(parent, kind);
    if (existViewer(14))
        getFInhalt(true);
    // Pending events are handled first, so the closed wizard can vanish from the screen. The print
    // command is posted and not called, so it runs after this handler has returned.
    if (r == 32) {
        QCoreApplication::processEvents();
        // Fetched anew instead of using parent, since the events handled above may have changed
        // the main window.
        if (QWidget* main = kxCommonApplication::appMainWidget(false))
            KLT::global::PostQtWmCommand(*main, 3065, 1);
    }
    return 1;
}

// Returns 0 only when the income-surplus form has no data yet, and 1 for every outcome of the
// dialog, including a failed print.
int ViewController::runPrintDialog(int command)
{
    // Kept for case 8 below, which posts this command again; 0 is stored as 3065 so that a valid
    // command is posted.
    printCommand = command != 0 ? quint32(command) : 3065u;
    EPA_* epa = printInfo();
    if (KLT::Project::isModiActive(EUE)) {
        deleteViewer(1);
        // The chart of accounts shows no form while the dialog prints.
        quint32 marks = 0;
        if (FormularTypeBase* content = epa->getFInhalt(false)) {
            // 0x78000000 covers the four marks 0x8000000, 0x10000000, 0x20000000 and 0x40000000
            // set below, so a mark left by an earlier command does not mix with the new one.
            content->clearFlag(0x78000000);
            switch (command) {
            case 12416: content->setFlag(0x8000000, 0); break;
            case 12480: content->setFlag(0x20000, 0); break;
            case 12672: content->setFlag(0x10000000, 0); break;
            case 13648: content->setFlag(0x40000000, 0); break;
            case 16784:
                epa->outputKind = 11;
                content->setFlag(0x20000000, 0);
                break;
            default: break;
            }
            // Must be read after the switch and before getFInhalt(true). For command 12672, for
            // example, marks now contains 0x10000000, and the masked value puts exactly that mark
            // on the rebuilt content.
            marks = content->flags();
        }
        FormularTypeBase* content = epa->getFInhalt(true);
        // The refresh builds the pages anew: the command's marks go with them,
        // or the print dialog would not know what it prints for.
        if (content)
            content->setFlag(marks & (0x78000000u | 0x20000u), 0x78000000u);
        if (command == 13648 && content) {
            // The income-surplus form 2161 needs its data first.
            Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
            const DatenBase* euer = steuer ? steuer->findDB(QStringLiteral("KONT_EUER[M]\\EUR0001")) : nullptr;
            // A missing record and an empty one are treated alike: the user is sent to the entry
            // dialog and the print dialog does not open. The command has to be given again
            // afterwards.
            if (!euer || euer->isAllEmpty()) {
                kltMessageWarnung(mainWindow(),
                                  QStringLiteral("Bitte erfassen Sie in dem nachfolgenden Dialog zuerst Ihre Daten der "
                                                 "Einnahmen-Überschuss-Rechnung entweder manuell oder übernehmen Sie die "
                                                 "Daten aus den Einnahmen/Ausgaben."),
                                  false, QStringLiteral("Achtung"));
                if (auto* w = qobject_cast<kxQvkMainWindow*>(mainWindow()))
                    w->openDialogPath(QStringLiteral("KONT_EUER[M]\\EUR0001"));
                return 0;
            }
        }
    }
    if (KLT::Project::isModiActive(FAHRTENBUCH)) {
        deleteViewer(1);
        if (FormularTypeBase* content = epa->getFInhalt(true))
            content->clearFlag(0x4000000);
    }
    if (KLT::Project::isModiActive(MINIJOB))
        epa->outputKind = 11;

    const int a = epa->printDialog(mainWidget, getFInhalt(false), command == 3066);
    // Reset before the switch, so that a print started by case 1 begins with the abort status
    // cleared.
    kxPrintJob::SetPrintJobAbortStatus(false);
    if (mainWidget)
        mainWidget->repaint();
    // Cleared before the switch, so a print started there runs with the dialog marked as closed.
    // printList tests this flag before it calls handlePrintDialogMsg.
    printDialogOpen = false;
    switch (a) {
    case -1:
        KltServices::Message::message(mainWidget, QStringLiteral("Hinweis"),
                                      QStringLiteral("Sie haben noch nicht genügend Daten eingetragen."));
        break;
    case 1:
        doPrint(nullptr);
        break;
    case 2:
        doPreview();
        break;
    case 4:
        printerDialog();
        break;
    case 8:
        // The update check runs first; the dialog then opens again on what
        // it brought (both posted, so in this order).
        if (mainWidget) {
            KLT::global::PostQtWmCommand(*mainWidget, 1586, 0u);
            KLT::global::PostQtWmCommand(*mainWidget, quint16(printCommand), 0u);
        }
        break;
    default:
        break;
    }
    return 1;
}

// Copies the identifiers in list order, so the result stays valid after the caller deletes the
// pages, as doPreview does. A null list gives an empty result.
QList<Identifikator> ViewController::selectedPages(declSlist<DruckSeite>* pages) const
{
    QList<Identifikator> ids;
    if (pages)
        for (const DruckSeite* p : *pages)
            ids.append(p->id());
    return ids;
}

// Returns 1 for a finished print, 0 when print failed or there is no tree, and -1 when no page is
// selected. A caller that passes its own list gets the selected pages in it and has to free them.
int ViewController::doPrint(declSlist<DruckSeite>* pages)
{
    EPA_* epa = printInfo();
    kxFviewTreeNode* tree = epa ? epa->getTvData() : nullptr;
    // Owns only a tree built here; the tree held by EPA_ is used but not freed. quickPrint clears
    // that one on purpose to get a fresh tree.
    std::unique_ptr<kxFviewTreeNode> own;
    if (!tree) {
        own.reset(kx_buildAndInitFviewTree(getFInhalt(false)));
        tree = own.get();
    }
    if (!tree)
        return 0;
    declSlist<DruckSeite> ownPages;
    if (!pages)
        pages = &ownPages;
    // 0 is passed only if the window's property holds exactly this text; no window or no property
    // gives 1.
    const int elementState =
        mainWindow() && mainWindow()->property("kxAbgabeAgent::doPrint:ftv_elstate").toString() == QLatin1String("ftv_Unbekannt") ? 0 : 1;
    const int n = tree->getSelected(pages, 0, BESITZER_BEIDE, elementState, false, false, 0);
    int result = -1;
    if (n != 0)
        result = print(1, pages, nullptr) ? 1 : 0;
    // Has to come after print, which still reads the pages. If the caller passed a list, ownPages
    // is empty and this frees nothing.
    ownPages.deleteAll();
    // Only a print that ran counts as printed.
    if (result == 1) {
        callActionsAfterPrint();
        if (epa && epa->formContent && epa->formContent->testFlag(0x80000000))
            epa->formContent->setFlag(0x40, 0);
    }
    return result;
}

// Prints the identifiers of pages first, then those of list; either may be null. An empty
// selection or a failed printer check returns false without a message from here, while a failed
// print shows the reason.
bool ViewController::print(int, declSlist<DruckSeite>* pages, declSlist<Identifikator>* list)
{
    QList<Identifikator> ids = selectedPages(pages);
    if (list)
        for (const Identifikator* id : *list)
            ids.append(*id);
    if (ids.isEmpty())
        return false;
    const QString name = kxPrinterList::getCurrentPrinter();
    if (!kxPrinterList::checkPrinter(name, true))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Steuererklärung"));
    // The copies for the tax office, the user's own records and the client.
    int copies = 0;
    copies += printerInt("AusdruckFinanzamt") ? 1 : 0;
    copies += printerInt("AusdruckEigeneUnterlagen") ? 1 : 0;
    copies += printerInt("AusdruckMandant") ? 1 : 0;
    // The number of recipients times AusdruckAnzahl, each at least 1. Tax office and own records
    // with AusdruckAnzahl 2 give 2 * 2 = 4 copies; no recipient and 0 give 1 * 1 = 1.
    copies = qMax(1, copies) * qMax(1, printerInt("AusdruckAnzahl"));
    QString why;
    const bool ok = kxPrinterList::printWith(
        printer, name, [&](QPrinter& p) { return kx_printFormPages(ids, &p, copies); }, &why);
    if (!ok)
        kltMessageWarnung(mainWidget,
                          QStringLiteral("Der Ausdruck konnte nicht erstellt werden. %1").arg(KltServices::literalText(why)).trimmed(),
                          false, QStringLiteral("Drucken"));
    return ok;
}

void ViewController::doPreview()
{
    std::unique_ptr<kxFviewTreeNode> tree(kx_buildAndInitFviewTree(getFInhalt(false)));
    declSlist<DruckSeite> pages;
    if (tree)
        tree->getSelected(&pages, 0, BESITZER_BEIDE, 1, false, false, 0);
    const QList<Identifikator> ids = selectedPages(&pages);
    pages.deleteAll();
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, mainWidget);
    preview.setWindowTitle(QStringLiteral("Druckvorschau"));
    // The identifiers are captured by value because the preview can ask for painting again, for
    // instance after a change of the page layout, when the pages are long deleted.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [ids](QPrinter* p) { kx_printFormPages(ids, p); });
    KltServices::Interaction::execDialog(&preview, KltServices::Interaction::Kind::Print);
}

void ViewController::printerDialog()
{
    kxPrinterList::choosePrinter(mainWidget);
}

int ViewController::printList(kxCommandEvt* event)
{
    // Takes the list over from the event, so this method must free both the list and its elements
    // on every way out.
    std::unique_ptr<declSlist<Identifikator>> list =
        event ? event->takePayload<declSlist<Identifikator>>() : nullptr;
    // Deletes the elements, which the unique_ptr does not do itself. Declared after list and
    // therefore destroyed before it, so the list still exists when deleteAll runs, also on the
    // early returns.
    struct Free {
        declSlist<Identifikator>* l;
        ~Free()
        {
            if (l)
                l->deleteAll();
        }
    } free{list.get()};
    if (!list)
        return 1;
    if (!saveTopDialog())
        return 42;
    bool ok = false;
    {
        // The copy options hold their values of this print only.
        kxOptionRestoreGuard guard(kPrinter, {QStringLiteral("AusdruckAnzahl"), QStringLiteral("AusdruckEigeneUnterlagen"),
                                              QStringLiteral("AusdruckFinanzamt"), QStringLiteral("AusdruckMandant")});
        // With all three recipients off, print counts one set times AusdruckAnzahl. An FK* program
        // thus prints 1 copy, while another one with AusdruckAnzahl 3 prints 3.
        if (kxOptionsGlobal::isProg(QStringLiteral("FK*")))
            setPrinterOption("AusdruckAnzahl", DatenTyp(1));
        setPrinterOption("AusdruckEigeneUnterlagen", DatenTyp(0));
        setPrinterOption("AusdruckFinanzamt", DatenTyp(0));
        setPrinterOption("AusdruckMandant", DatenTyp(0));
        ok = print(18, nullptr, list.get());
    }
    if (ok) {
        QWidget* main = kxCommonApplication::appMainWidget(false);
        // The property is cleared whether or not it held a number, so one value triggers the
        // after-print actions at most once. After a failed print it stays set.
        if (main && main->property("PRINT_DLG_ID").isValid()) {
            bool isInt = false;
            main->property("PRINT_DLG_ID").toInt(&isInt);
            if (isInt)
                callActionsAfterPrint();
            main->setProperty("PRINT_DLG_ID", QVariant());
        }
        if (printCommand != 0 && printDialogOpen)
            handlePrintDialogMsg(true);
    }
    // Also returned when the print failed; print has then dealt with the message.
    return 1;
}

// Returns 0 only when the user declines, and 1 otherwise, even if the printer check or the print
// failed.
int ViewController::quickPrint(quint16 id)
{
    EPA_* epa = printInfo();
    const quint32 saved = epa ? epa->getOption(0xFFFFFFFF, true) : 0;
    const bool two = beideErklaerungenAbgabe();
    QString text = QStringLiteral("<h4>Schnelldruck der Steuerformulare und Anlagen ");
    if (two)
        text += id == 3232 ? QStringLiteral("für den Ehepartner") : QStringLiteral("für den Steuerpflichtigen");
    text += QStringLiteral("</h4>Hiermit starten Sie den Ausdruck der kompletten Steuererklärung (Steuerformulare und "
                           "Aufstellungen) in zweifacher Ausfertigung, d. h. eine vollständige Steuerakte für das "
                           "Finanzamt und eine vollständige Steuerakte für Ihre Unterlagen.<br /><br />Soll der Ausdruck "
                           "auf den Drucker <i>$NAME_DRUCKER</i> jetzt gestartet werden?");
    // The question is shown as HTML, so a printer name containing & or < has to be escaped to
    // appear as written.
    text.replace(QStringLiteral("$NAME_DRUCKER"),
                 kxPrinterList::displayName(kxPrinterList::getCurrentPrinter()).toHtmlEscaped());
    if (!kx_isAnyTest()) {
        kltMessageQuestion question(kxCommonApplication::appMainWidget(false), text, false, QStringLiteral("Frage"));
        if (!question.isYes())
            return 0;
    }
    QCoreApplication::processEvents();
    if (!kxPrinterList::checkPrinter(kxPrinterList::getCurrentPrinter(), true))
        return 1;
    // The options are changed only from here on, so the returns above have nothing to restore.
    setPrinterOption("Abgabeart", DatenTyp(1u));
    // With separate returns, 3232 sets 0 and 1 and prints the spouse alone, and 3231 sets 1 and 0
    // for the taxpayer. With one common return both are 1.
    setPrinterOption("AuswahlStpfl", DatenTyp(id == 3232 && two ? 0 : 1));
    setPrinterOption("AuswahlGatte", DatenTyp(id == 3231 && two ? 0 : 1));
    setPrinterOption("AusdruckEigeneUnterlagen", DatenTyp(1));
    // Together with the own records this makes two recipients, so print produces the two sets the
    // question announces when AusdruckAnzahl is 1.
    setPrinterOption("AusdruckFinanzamt", DatenTyp(1));
    setPrinterOption("AusdruckMandant", DatenTyp(0));
    // The stored page choice of the dialog is not the complete return.
    void* selection = epa ? epa->pageSelection : nullptr;
    if (epa) {
        epa->pageSelection = nullptr;
        // Without a tree in EPA_, doPrint builds a new one, which no longer sees the page choice
        // set aside above.
        epa->setTvData(nullptr);
    }
    doPrint(nullptr);
    if (epa && selection)
        epa->pageSelection = selection;
    // Only after doPrint, because print and callActionsAfterPrint still read the options set
    // above.
    EPA_::restoreOptions(saved);
    return 1;
}
