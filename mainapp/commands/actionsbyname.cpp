// Named special actions of the main window: names that pages, menus and
// in-text links ("slot:///main/specialAction(QString=...)") hand to the window.
#include <mainapp/cashbook/cashbookactions.h>
#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/cashbook/rechnungsbuchstamm.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/namedactions.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/filing/submissionchecklist.h>
#include <mainapp/startcenter/filterdlg.h>
#include <mainapp/window/help.h>
#include <mainapp/window/kxcalendar.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/identifikator.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/elstergui/elstersignaturedialog.h>
#include <platform/gui/abrufeinrichtung.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/musterbriefe/briefbogen.h>
#include <services/tacho/tachoflyout.h>
#include <steuer/assfunc.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QDir>
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Turns an action name into work on the main window. specialAction finds the name's position in
// the NamedActions list and switches on it; a branch then acts at once through the widget factory,
// a dialog or a helper, or hands the work on as a command or a queued openDialog call. The set-up
// of the data retrieval takes two steps: openVastEinrichtung settles the way, and
// runVastEinrichtung carries out the manual one, reached directly or through a second, queued
// specialAction. What the branches share lies outside the class, in the global options and in the
// active case, which is fetched by ProjektIndex::activeIndex() when a branch needs it.
const QString sPrivate = QStringLiteral("Private");
const QString sPrinter = QStringLiteral("Printer");

// Sends a command of the main window with 0 as its extra value. The window is looked up at the
// time of the call; while there is none, the command is dropped without a message and the caller
// does not learn of it.
void post(quint16 id)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        KLT::global::PostQtWmCommand(*main, id, 0u);
}

// The page opens only when control is back in the event loop, so the running action has ended by
// then. Qt finds openDialog by its name at run time: it must stay a slot or invokable method
// taking a QString, because a rename would still compile here and fail only when called. Without a
// main window nothing is queued.
void openQueued(const QString& path)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, path));
}

// The navigation order step and the direct open of the switch actions:
// the open only without a form viewer and with the factory.
void orderAndOpen(int orderMode, const QString& path)
{
    // The order mode is set before the check below, so it changes even when a form viewer exists
    // and the page is therefore not opened.
    kxNaviBaseNode::setOrderMode(orderMode);
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (factory && !factory->getFormularApp())
        factory->openDialogByDlgPath(path);
}

// A checklist option is 1 only while its page opens, on every way out.
class ChecklistOption
{
public:
    // The key is kept in m_key because the destructor needs it again to write the 0.
    explicit ChecklistOption(const QString& key) : m_key(key)
    {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), m_key, sPrivate);
    }
    // Writes a fixed 0, not the value found at construction. With two objects for one key alive at
    // once, the first to go would switch the option off for the other.
    ~ChecklistOption() { kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), m_key, sPrivate); }
    // A copy would run the destructor a second time and set the option to 0 while the original is
    // still in use.
    ChecklistOption(const ChecklistOption&) = delete;
    ChecklistOption& operator=(const ChecklistOption&) = delete;

private:
    QString m_key;
};

// An open receipt-retrieval assistant is closed before a set-up; true when one was.
bool closeBelegabrufAssistent()
{
    // The lookup goes by name among the top-level widgets, so this text has to match the name the
    // assistant carries. On a mismatch the result is false, the same as with no assistant open.
    QWidget* assistant = findTopLevelWidgetByName(QStringLiteral("kltBelegabrufAssistent"));
    if (!assistant)
        return false;
    assistant->close();
    return true;
}

// The manual data retrieval: the user's ELSTER certificate (added when none
// is chosen yet), then the retrieval of the certificates through it. After
// a retrieval assistant was closed for the set-up, the retrieval starts
// again at once.
void runVastEinrichtung(QWidget* parent, bool assistantClosed)
{
    // Lives until the function returns, so it spans both the certificate dialog and the question,
    // and it ends on the early returns too.
    KltServices::DarkenWidgetRAII darken(parent);
    // The chosen certificate's file stands in "ElsterSigPath".
    if (!kltAstLoginData::isAstActive() && KLT::ElsterSignatureDialog::addCertificate(parent) == 0)
        return;
    // The && skips the question when an assistant was closed, and control goes straight to the
    // command below. openVastEinrichtung passes false and so gets the question; case 35 of
    // specialAction passes what closeBelegabrufAssistent returned. An answer other than Yes ends
    // here, with the certificate already set up.
    if (!assistantClosed
        && KltServices::Message::yesNoQuestion(
               parent, QStringLiteral("Datenabruf einrichten"),
               QStringLiteral("Ihr ELSTER-Zertifikat ist eingerichtet. Damit können Sie die beim Finanzamt gespeicherten "
                              "Bescheinigungen abrufen.<br/><br/>Sollen die Bescheinigungen jetzt abgerufen werden?"))
               != KLT::DialogButton::Yes)
        return;
    post(cmd::Bescheinigungen);
}

// The user's letterhead for the sample letters: made from the program's
// template (30), put back to it after a question (31), opened in the word
// processor, made first when missing (32).
void runBriefbogenAction(QWidget* parent, int action)
{
    const QString title = QStringLiteral("Briefbogen");
    // This form with native separators serves the messages only. To open the file,
    // briefbogenPath() is called again further down.
    const QString path = QDir::toNativeSeparators(Musterbriefe::briefbogenPath());
    QString error;
    // Creating does not overwrite: with action 30 and an existing letterhead the user only learns
    // where it lies, and the file stays as it is.
    if (action == 30 && Musterbriefe::hasBriefbogen()) {
        // The path goes through literalText because the message texts here can carry markup, such
        // as the <br/> in the one for a new letterhead.
        kltMessageHinweis(parent, QStringLiteral("Ihr Briefbogen besteht bereits: %1").arg(KltServices::literalText(path)), false, title);
        return;
    }
    // The question comes only where changes could be lost. Action 31 without a letterhead skips it
    // and goes straight to the writing; an answer other than Yes leaves the existing file alone.
    if (action == 31 && Musterbriefe::hasBriefbogen()
        && KltServices::Message::yesNoQuestion(parent, title,
                                               QStringLiteral("Soll Ihr Briefbogen durch die Vorlage des Programms ersetzt "
                                                              "werden? Ihre Änderungen am Briefbogen gehen dabei verloren."),
                                               KLT::DialogButton::No)
               != KLT::DialogButton::Yes)
        return;
    // All three actions pass here, and the flag is true for 31 alone. Action 32 needs this step
    // before the open below, so that there is a file to open. On failure the reason arrives in
    // error and the function ends, so 32 does not try to open anything.
    if (!Musterbriefe::writeBriefbogen(action == 31, &error)) {
        kltMessageError(parent, QStringLiteral("Der Briefbogen konnte nicht angelegt werden. %1").arg(KltServices::literalText(error)), false,
                        QStringLiteral("Fehler"));
        return;
    }
    if (action == 32) {
        if (!KltServices::Desktop::openFile(Musterbriefe::briefbogenPath()))
            kltMessageError(parent, QStringLiteral("Der Briefbogen %1 konnte nicht geöffnet werden.").arg(KltServices::literalText(path)), false,
                            QStringLiteral("Fehler"));
        return;
    }
    // Action 32 has returned by now, so the second text of the choice belongs to 31.
    kltMessageHinweis(parent,
                      action == 30 ? QStringLiteral("Ihr Briefbogen wurde angelegt: %1<br/>Passen Sie ihn in Ihrer "
                                                    "Textverarbeitung an; die Musterschreiben werden dann darauf geschrieben.")
                                         .arg(KltServices::literalText(path))
                                   : QStringLiteral("Ihr Briefbogen ist wieder die Vorlage des Programms: %1")
                                         .arg(KltServices::literalText(path)),
                      false, title);
}

// No calendar program runs beside this one: the case's appointments go
// into an iCalendar file that the user's calendar program imports.
void exportTermineAlsICalendar(QWidget* parent)
{
    // The appointments are read before the file dialog, so a case without any ends with a notice
    // and the user is not asked for a file name in vain.
    const kxTerminList termine = kxTermine::read(GetSteuerPtr(ProjektIndex::activeIndex()));
    if (termine.isEmpty()) {
        kltMessageHinweis(parent, QStringLiteral("Im Terminkalender dieses Falls stehen keine Termine."), false,
                          QStringLiteral("Hinweis"));
        return;
    }
    const QString path = KltServices::Interaction::getSaveFileName(
        parent, QStringLiteral("Termine für das Kalenderprogramm speichern"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Termine.ics")),
        QStringLiteral("iCalendar-Dateien (*.ics)"));
    // An empty path means that the user cancelled the dialog, which ends the export without a
    // message.
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // The three steps run in this order and the first failure stops the chain. QSaveFile writes to
    // a temporary file and replaces the target only in commit(), so after a failed write an older
    // file of that name is still whole. write() reports an error as -1, hence the test for less
    // than 0. Without the Text flag the line ends go out just as toICalendar made them.
    if (!file.open(QIODevice::WriteOnly) || file.write(kxTermine::toICalendar(termine, QDateTime::currentDateTimeUtc())) < 0
        || !file.commit()) {
        kltMessageError(parent, QStringLiteral("Die Termine konnten nicht nach %1 geschrieben werden: %2")
                                    .arg(KltServices::literalText(QDir::toNativeSeparators(path)), KltServices::literalText(file.errorString())),
                        false, QStringLiteral("Fehler"));
        return;
    }
    kltMessageHinweis(parent,
                      QStringLiteral("%1 Termine wurden in die Datei %2 geschrieben. Öffnen oder importieren Sie die Datei "
                                     "in Ihrem Kalenderprogramm.")
                          .arg(termine.size())
                          .arg(QDir::toNativeSeparators(path)),
                      false, QStringLiteral("Hinweis"));
}

} // namespace

// The base class sees each name first, even one that is unknown here. The position of the name in
// the NamedActions list is the case number below: a name at position 5, for example, runs the
// theme step and then queues the start dialog. A name put into the middle of the list would shift
// the later ones onto the wrong cases, so list and switch must change together.
void kxQvkMainWindow::specialAction(const QString& action)
{
    kxSteuerMainWindow::specialAction(action);
    const int index = NamedActions::indexOf(action);
    if (index < 0)
        return;
    // Used only by the warning in the default branch, where a name that is in the list but has no
    // case shows up in the log.
    const QString name = NamedActions::names().at(index);
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();

    // The theme choice before starting: false when the user cancelled it.
    const auto themeStep = [this] {
        // Stays true when the option is off or EST_MODUL is not active, so the callers then go on
        // without a dialog.
        bool proceed = true;
        // The case's protocol of the theme filter is not kept yet: the step
        // counts as not taken for the year.
        if (kxOptionsGlobal::getBoolOption(QStringLiteral("Themefilter")) && KLT::Project::isModiActive(EST_MODUL)) {
            // The call gives two answers: its return value decides whether filterChanged is sent,
            // and proceed decides whether the caller goes on. An unchanged filter therefore does
            // not stop the action.
            if (filterDlgPur(this, KLT::Project::getCurrentModi(), proceed, false, false))
                emit filterChanged();
        }
        return proceed;
    };

    switch (index) {
    case 0:  // gotoLastForm
        // Only brings back a form viewer that exists and is hidden. It creates none, and a visible
        // one is left as it is.
        if (factory)
            if (FormularApp* form = factory->getFormularApp(); form && !form->isVisible())
                factory->showWidget(form);
        return;
    case 1:  // switch2SPandLastDLG
        // Mode 2 goes with the SP names and mode 1 with the SB names. Cases 12 and 13 use the same
        // pair with another page.
        orderAndOpen(2, QStringLiteral("LASTDLG"));
        return;
    case 2:  // switch2SBandLastDLG
        orderAndOpen(1, QStringLiteral("LASTDLG"));
        return;
    case 3:   // switch2Form
    case 14:  // switch2FORMandStart
        post(viewcmd::FormEntryViewer);
        return;
    case 4:  // switch2InterviewandLastDLG
        // The command is sent before the page is queued, and cases 8 to 10 keep this order. The
        // other way round, the page could be asked for while the old view is still in place.
        post(cmd::InterviewSwitch);
        openQueued(QStringLiteral("LASTDLG"));
        return;
    case 5:  // bearbeitungStarten
        // A cancelled theme choice ends the action before anything is queued, so the page on
        // screen stays.
        if (!themeStep())
            return;
        openQueued(NamedActions::startDialogPath());
        return;
    case 6:  // bearbeitungFortsetzen
        openQueued(QStringLiteral("LASTDLG"));
        return;
    case 7:  // interviewStarten
        post(cmd::InterviewSwitch);
        return;
    case 8:  // endInterviewandLastDLG
        // The theme step comes before the switch command, so cancelling it leaves the interview as
        // it was.
        if (!themeStep())
            return;
        post(cmd::InterviewSwitch);
        openQueued(QStringLiteral("AA[M]\\AA0001"));
        return;
    case 9:  // endInterviewandOptimize
        post(cmd::InterviewSwitch);
        openQueued(QStringLiteral("TRICKS[B]"));
        return;
    case 10:  // endInterviewandPrint
        post(cmd::InterviewSwitch);
        openQueued(QStringLiteral("STEUER[M]"));
        return;
    case 11:  // switch2SPORSBandLastDLG
        if (!factory)
            return;
        if (FormularApp* form = factory->getFormularApp()) {
            // The form viewer takes no command of its own here.
            if (form->metaObject()->indexOfMethod("command(int)") >= 0)
                QMetaObject::invokeMethod(form, "command", Qt::DirectConnection, Q_ARG(int, 3440));
            else
                kx_logInfo(QStringLiteral("switch2SPORSBandLastDLG: Formularansicht ohne Befehl 3440"));
        }
        factory->openDialogByDlgPath(QStringLiteral("LASTDLG"));
        return;
    case 12:  // switch2SPandStart
        orderAndOpen(2, QStringLiteral("AA[M]\\AA0001"));
        return;
    case 13:  // switch2SBandStart
        orderAndOpen(1, QStringLiteral("AA[M]\\AA0001"));
        return;
    case 15:  // syncReb001ContactsWithOutlook
        // The invoice book's customers as a contacts file for the address program.
        Rechnungsbuch::exportKundenAlsKontakte(this, GetSteuerPtr(ProjektIndex::activeIndex()));
        return;
    case 16:  // syncReb001AppointmentsWithOutlook
        exportTermineAlsICalendar(this);
        return;
    case 17:  // importdravikumsaetze
        // The in-house banking's transactions: the online banking import,
        // which fetches, reports and takes them into the case.
        importFromOtherPrograms(1370);
        return;
    case 18:  // importfernwoumsaetze
        importFromOtherPrograms(1359);
        return;
    case 19:  // importrebcsv
    case 20:  // importrebcsvart
        // The invoice book's customers or articles from an invoicing program's CSV file.
        Rechnungsbuch::csvImport(this, GetSteuerPtr(ProjektIndex::activeIndex()),
                                 index == 19 ? Rechnungsbuch::Stammdaten::Kunden : Rechnungsbuch::Stammdaten::Artikel);
        return;
    case 21:  // exportRebCsvKundenFuerSerienbriefe
        Rechnungsbuch::exportKundenFuerSerienbriefe(this, GetSteuerPtr(ProjektIndex::activeIndex()));
        return;
    case 22:  // saldovortraegeaendern
        // The carry-forward balances of the case's cash book; without one nothing happens.
        if (KontoGlobal* book = GetSteuerPtr(ProjektIndex::activeIndex()) ? GetKontoGlobal(ProjektIndex::activeIndex(), false)
                                                                            : nullptr)
            CashBookActions::saldoVortraegeNachtragen(this, book, 1);
        return;
    case 23:  // kxabgabecheckliste
        showAbgabeCheckliste();
        return;
    case 24:  // kxTachoOpen
        KLT::showTachoFlyout(this);
        return;
    case 25:  // kxTachoMerken
        if (!kx_merkeSteuerberechnung(ProjektIndex::activeIndex()))
            kx_logInfo(QStringLiteral("kxTachoMerken: keine Steuerberechnung zum Merken"));
        // The option follows what is stored now, not the result of the attempt above. If
        // remembering fails while an earlier calculation is still held, the option becomes 1; if
        // none is held, it becomes 0.
        kxOptionsGlobal::updateOptionData(DatenTyp(kx_getGemerkteSteuerberechnung(ProjektIndex::activeIndex()) ? 1 : 0),
                                          QStringLiteral("SteuertachoRemember"), QString());
        updateGui(0);
        return;
    case 26:  // kxTachoVerwerfen
        // Calculation and option are cleared together, before updateGui, so the window is updated
        // from a state in which the two agree.
        kx_verwerfeGemerkteSteuerberechnung(ProjektIndex::activeIndex());
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("SteuertachoRemember"), QString());
        updateGui(0);
        return;
    case 27:  // kxPlanspielAus
        endPlanspielModus(true);
        return;
    case 28:  // kxPlanspielAn
        post(cmd::PlanspielEin);
        return;
    case 29:  // openFormularjustierung
        // Without an active case no dialog is built. The darkening is declared after the dialog
        // and, since locals are destroyed in reverse order, ends before the dialog is destroyed.
        if (GetSteuerPtr(ProjektIndex::activeIndex())) {
            kxFormularJustierung dialog(this);
            KltServices::DarkenWidgetRAII darken(this);
            KltServices::Interaction::execDialog(&dialog);
        }
        return;
    case 30:  // createBaseDocx
    case 31:  // restoreBaseDocx
    case 32:  // editBaseDocx
        // The case number itself tells the helper what to do. If these three cases are ever
        // renumbered, the tests for 30, 31 and 32 in runBriefbogenAction have to follow.
        runBriefbogenAction(this, index);
        return;
    case 33:  // hideHowtoVideo
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("HowtoVideoInNew"), QString());
        return;
    case 34:  // openvasteinrichtung
        openVastEinrichtung();
        return;
    case 35: {  // openvastelstereinrichtung
        const bool closed = closeBelegabrufAssistent();
        runVastEinrichtung(KltServices::DialogHelper::getDialogParent(), closed);
        return;
    }
    case 36: {  // openastelstereinrichtung
        // The result is not needed on this way, because no question follows that it could skip.
        closeBelegabrufAssistent();
        QWidget* parent = KltServices::DialogHelper::getDialogParent();
        // The checks run from left to right, so checkCloudApi is reached only when isAstActive()
        // holds. If either fails, the action ends without starting the set-up.
        if (kltAstLoginData::isAstActive() && kxCloudLoginDialog::checkCloudApi(parent)) {
            KltServices::DarkenWidgetRAII darken(parent);
            ::startAbrufEinrichtung(parent);
        }
        return;
    }
    case 37:  // openpatternletter
        showPatternLetters();
        return;
    default:
        kx_logWarning(QStringLiteral("specialAction: %1 ohne Aktion").arg(name));
        return;
    }
}

void kxQvkMainWindow::showAbgabeCheckliste()
{
    // No submission runs in this program while a checklist is asked for:
    // the checklist of the filing kind is shown.
    const int kind = kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), sPrinter).toInt();
    // Kinds 2 and 4 have lists of their own. Every other value falls to the print list, so a kind
    // of 3, for example, gives Abgabe_DruckCheckListe.
    const QString option = kind == 2   ? QStringLiteral("Abgabe_ElsterCheckListe")
                           : kind == 4 ? QStringLiteral("Abgabe_ElsterSignaturCheckListe")
                                       : QStringLiteral("Abgabe_DruckCheckListe");
    // A named object, so the option stays 1 until the function ends, after showViewerSeiten. An
    // unnamed temporary would set it back to 0 within this same statement.
    ChecklistOption open(option);
    // Person 3 stands unless the hook is set and reports two declarations for the case. Then
    // AuswahlStpfl decides: 1 when it is on, 2 when it is off. The hook is tested before the call
    // because it may be unset.
    int person = 3;
    const AssiHooks& hooks = assiHooks();
    if (hooks.beideErklaerungenAbgabe && hooks.beideErklaerungenAbgabe(ProjektIndex::activeIndex()))
        person = kxOptionsGlobal::getBoolOption(QStringLiteral("AuswahlStpfl"), sPrinter) ? 1 : 2;
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("FormularApp::doNotUpdatePrinttitles"),
                                                   sPrivate);
    declSlist<Identifikator> pages;
    auto* checklist = new Identifikator(SubmissionChecklist::FormNr, 0, person, 1, 0);
    checklist->setTitel(SubmissionChecklist::title());
    pages.append(checklist);
    showViewerSeiten(pages, 18, 0);
    // Frees the Identifikator made with new above. This must come after showViewerSeiten, which is
    // handed the list holding it.
    pages.deleteAll();
}

void kxQvkMainWindow::openVastEinrichtung()
{
    QWidget* parent = KltServices::DialogHelper::getDialogParent();
    using Choice = KltServices::SelectionMessage<int>;
    // Three ways lead on from here. With this component the user chooses and the set-up runs later
    // as an action of its own. Without it, the manual set-up starts unasked while isAstActive() is
    // false; otherwise the longer message below offers both ways.
    if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"))) {
        // The administration of the retrievals: the way chosen there is set
        // up once this action has ended.
        int target = -1;
        {
            // The inner block ends the darkening as soon as the choice is made, before the next
            // action is queued.
            KltServices::DarkenWidgetRAII darken(parent);
            target = Choice::select(parent, QStringLiteral("Datenabrufe verwalten"),
                                    QStringLiteral("Wie sollen die Daten des Finanzamts abgerufen werden?"),
                                    {{1, QStringLiteral("ICON_TAMRIK"), QSize(24, 24), QStringLiteral("$TR(GLIMORASERVICE_FARBIG)")},
                                     {0, QStringLiteral("ICON_ELSTER"), QSize(24, 24),
                                      QStringLiteral("Manueller Datenabruf mit ELSTER-Zertifikat")}},
                                    KLT::DialogButton::ButtonType(2), QString());
        }
        // Any result but 1 and 0, such as the initial -1, queues nothing. Mind the numbering: here
        // 1 is the service and 0 the manual way, while in the message further down 0 is the
        // service and 1 the manual way.
        if (target == 1 || target == 0)
            QMetaObject::invokeMethod(this, "specialAction", Qt::QueuedConnection,
                                      Q_ARG(QString, target == 1 ? QStringLiteral("openastelstereinrichtung")
                                                                 : QStringLiteral("openvastelstereinrichtung")));
        return;
    }
    if (!kltAstLoginData::isAstActive()) {
        runVastEinrichtung(parent, false);
        return;
    }
    Choice message(this, QStringLiteral("Datenabruf einrichten und verwalten"),
                   QStringLiteral("<p>Viele Ihrer beim Finanzamt gespeicherten Daten und Bescheinigungen können Sie mit der "
                                  "\"Vorausgefüllten Steuererklärung\" (VaSt) in Ihre Steuererklärung übernehmen. Noch "
                                  "einfacher und bequemer geht's mit dem $TR(GLIMORASERVICE) von Tamrik.</p><p><b>Entscheiden "
                                  "Sie sich für einen Weg:</b></p>"),
                   {{0, QStringLiteral("ICON_TAMRIK"), QSize(24, 24), QStringLiteral("$TR(GLIMORASERVICE_FARBIG)"),
                     QStringLiteral("Besonders bequem: Die Einrichtung. Mit wenigen Klicks beantragen Sie über die Tamrik "
                                    "Data Service GmbH alle nötigen Unterlagen beim Finanzamt. So gelangen Sie ganz einfach "
                                    "an die Bescheinigungen für sich und Ihre Familienmitglieder.<br/><br/>Abruf mit Service: "
                                    "Einmal eingerichtet, informiert Sie der $TR(GLIMORASERVICE), wenn neue Bescheinigungen "
                                    "beim Finanzamt vorliegen.")},
                    {1, QStringLiteral("ICON_ELSTER"), QSize(24, 24),
                     QStringLiteral("<font color=\"$COLOR(COLOR_TEXT_GRAY)\">$TR(ELSTER_PORTAL_NAME)</font> - manuellen "
                                    "Datenabruf einrichten"),
                     QStringLiteral("Für den manuellen Datenabruf müssen Sie ein ELSTER-Zertifikat mit Passwort und Abrufcode "
                                    "beantragen. Danach können Sie auch Ihre Familienmitglieder auf Ihrem ELSTER-Zertifikat "
                                    "freischalten. Allerdings müssen Sie beim manuellen Datenabruf selbst regelmäßig "
                                    "nachschauen, ob neue Bescheinigungen vorliegen.<br/><br/>Unser Assistent hilft Ihnen beim "
                                    "Einrichten.")}},
                   KLT::DialogButton::ButtonType(2), QString());
    message.setWindowFilePath(QStringLiteral("tech/elster_vast.html"));
    message.exec();
    const int chosen = message.answer();
    // Answers other than 0 and 1 fall through both branches, so nothing is set up.
    if (chosen == 0) {
        if (kxCloudLoginDialog::checkCloudApi(parent)) {
            KltServices::DarkenWidgetRAII darken(parent);
            ::startAbrufEinrichtung(parent);
        }
    } else if (chosen == 1) {
        runVastEinrichtung(parent, false);
    }
}

// Hands the request to the top widget of window stack 1 without knowing its class. The widget
// takes part only if its meta-object lists exactly slot_showFirstPlausi(bool); indexOfMethod
// expects the signature in this normalized form, without spaces. With no stack, no top widget or
// no such slot, nothing happens.
void kxQvkMainWindow::slot_showFirstPlausi()
{
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* top = stack ? stack->GetTop() : nullptr;
    if (top && top->metaObject()->indexOfMethod("slot_showFirstPlausi(bool)") >= 0)
        QMetaObject::invokeMethod(top, "slot_showFirstPlausi", Qt::DirectConnection, Q_ARG(bool, false));
}

// Only NVOpenLastDialog leads to a page, and it opens at once, not queued as in specialAction.
// Other steps leave the window unchanged and just put their number into the log.
void kxQvkMainWindow::nextDlg(NVOpenTyp step)
{
    if (step == NVOpenLastDialog) {
        openDialog(QStringLiteral("LASTDLG"));
        return;
    }
    kx_logInfo(QStringLiteral("nextDlg %1: kein Navigationsschritt").arg(int(step)));
}
