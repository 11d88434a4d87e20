// Named special actions of the main window: names that pages, menus and
// in-text links ("slot:///main/specialAction(QString=...)") hand to the window.
#include "kxqvkmainwindow.h"

#include "cashbookactions.h"
#include "filterdlg.h"
#include "notavailable.h"
#include "quonhelp.h"
#include "namedactions.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/identifikator.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/viewers.h>
#include <platform/system/log.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/tacho/tachoflyout.h>
#include <steuer/assfunc.h>

#include <QMetaObject>

namespace {

const QString sPrivate = QStringLiteral("Private");
const QString sPrinter = QStringLiteral("Printer");

// Does nothing when there is no main widget.
void post(quint16 id)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        KLT::global::PostQtWmCommand(*main, id, 0u);
}

// The queued call runs only after control returns to the event loop, so the current action
// finishes first. openDialog is found by name at run time: it must stay invokable with one
// QString, and renaming it would not fail at compile time.
void openQueued(const QString& path)
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, path));
}

// The navigation order step and the direct open of the switch actions:
// the open only without a form viewer and with the factory.
void orderAndOpen(int orderMode, const QString& path)
{
    // Set before the page opens, and also when nothing is opened below.
    kxNaviBaseNode::setOrderMode(orderMode);
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (factory && !factory->getFormularApp())
        factory->openDialogByDlgPath(path);
}

// A checklist option is 1 only while its page opens, on every way out.
class ChecklistOption
{
public:
    // Keeps its own copy of the key, because the destructor needs it again.
    explicit ChecklistOption(const QString& key) : m_key(key)
    {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), m_key, sPrivate);
    }
    // Writes 0 rather than an earlier value, so nested objects for the same key would switch the
    // option off too early.
    ~ChecklistOption() { kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), m_key, sPrivate); }
    // A copy would reset the option when it is destroyed, while the original still needs it.
    ChecklistOption(const ChecklistOption&) = delete;
    ChecklistOption& operator=(const ChecklistOption&) = delete;

private:
    QString m_key;
};

// An open receipt-retrieval assistant is closed before a set-up; true when one was.
bool closeBelegabrufAssistent()
{
    QWidget* assistant = findTopLevelWidgetByName(QStringLiteral("kltBelegabrufAssistent"));
    if (!assistant)
        return false;
    // The result of close() is not looked at: true means that an assistant was found, not that it
    // agreed to close.
    assistant->close();
    return true;
}

} // namespace

// The case numbers are positions in NamedActions::names(). Inserting or moving a name there shifts
// every later case, so the list and this switch must change together.
void kxQvkMainWindow::specialAction(const QString& action)
{
    // The base class sees every action first, including names that are unknown here.
    kxSteuerMainWindow::specialAction(action);
    const int index = NamedActions::indexOf(action);
    // An unknown name ends silently; a listed name without a case reaches the warning under
    // default.
    if (index < 0)
        return;
    const QString name = NamedActions::names().at(index);
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();

    // The theme choice before starting: false when the user cancelled it.
    const auto themeStep = [this] {
        // Stays true if the option is off or no mode of 0x10035 is active, so the action then goes
        // on without asking.
        bool proceed = true;
        // The case's protocol of the theme filter is not kept yet: the step
        // counts as not taken for the year.
        if (kxOptionsGlobal::getBoolOption(QStringLiteral("Themefilter")) && KLT::Project::isModiActive(0x10035)) {
            if (filterDlgPur(this, KLT::Project::getCurrentModi(), proceed, false, false))
                emit filterChanged();
        }
        return proceed;
    };

    switch (index) {
    case 0:  // gotoLastForm
        // Only brings back a form viewer that exists but is hidden; it does not create one.
        if (factory)
            if (FormularApp* form = factory->getFormularApp(); form && !form->isVisible())
                factory->showWidget(form);
        return;
    case 1:  // switch2SPandLastDLG
        // Order mode 2 here and in case 12, order mode 1 in cases 2 and 13; the path is the other
        // difference.
        orderAndOpen(2, QStringLiteral("LASTDLG"));
        return;
    case 2:  // switch2SBandLastDLG
        orderAndOpen(1, QStringLiteral("LASTDLG"));
        return;
    case 3:   // switch2Form
    case 14:  // switch2FORMandStart
        post(3019);
        return;
    case 4:  // switch2InterviewandLastDLG
        // The command is issued before the dialog is queued; cases 8 to 10 keep the same order.
        post(1412);
        openQueued(QStringLiteral("LASTDLG"));
        return;
    case 5:  // bearbeitungStarten
        // Cancelling the theme choice ends the action before any dialog is queued.
        if (!themeStep())
            return;
        openQueued(NamedActions::startDialogPath());
        return;
    case 6:  // bearbeitungFortsetzen
        openQueued(QStringLiteral("LASTDLG"));
        return;
    case 7:  // interviewStarten
        post(1412);
        return;
    case 8:  // endInterviewandLastDLG
        // Asked before command 1412 goes out, so a cancelled choice leaves the interview as it is.
        if (!themeStep())
            return;
        post(1412);
        openQueued(QStringLiteral("AA[M]\\AA0001"));
        return;
    case 9:  // endInterviewandOptimize
        post(1412);
        openQueued(QStringLiteral("TRICKS[B]"));
        return;
    case 10:  // endInterviewandPrint
        post(1412);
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
        // Opens the dialog with or without a form viewer, whereas orderAndOpen skips it when there
        // is one.
        factory->openDialogByDlgPath(QStringLiteral("LASTDLG"));
        return;
    case 12:  // switch2SPandStart
        orderAndOpen(2, QStringLiteral("AA[M]\\AA0001"));
        return;
    case 13:  // switch2SBandStart
        orderAndOpen(1, QStringLiteral("AA[M]\\AA0001"));
        return;
    case 15:  // syncReb001ContactsWithOutlook
    case 16:  // syncReb001AppointmentsWithOutlook
        kxNotAvailable::tell(this, QStringLiteral("Der Abgleich mit dem Kalender- und Adressprogramm"));
        return;
    case 17:  // importdravikumsaetze
    case 18:  // importfernwoumsaetze
    case 19:  // importrebcsv
    case 20:  // importrebcsvart
        kxNotAvailable::tell(this, QStringLiteral("Dieser Import"));
        return;
    case 21:  // exportRebCsvKundenFuerSerienbriefe
        kxNotAvailable::tell(this, QStringLiteral("Der Export der Kunden für Serienbriefe"));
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
        // A failed attempt is only logged, and the option and display are still brought up to
        // date.
        if (!kx_merkeSteuerberechnung(ProjektIndex::activeIndex()))
            kx_logInfo(QStringLiteral("kxTachoMerken: keine Steuerberechnung zum Merken"));
        // The option follows what is actually stored, not the result of the attempt above: 1 if a
        // remembered calculation exists, otherwise 0.
        kxOptionsGlobal::updateOptionData(DatenTyp(kx_getGemerkteSteuerberechnung(ProjektIndex::activeIndex()) ? 1 : 0),
                                          QStringLiteral("SteuertachoRemember"), QString());
        updateGui(0);
        return;
    case 26:  // kxTachoVerwerfen
        // Discarding comes before the option is cleared and the display refreshed, so the refresh
        // already finds neither.
        kx_verwerfeGemerkteSteuerberechnung(ProjektIndex::activeIndex());
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("SteuertachoRemember"), QString());
        updateGui(0);
        return;
    case 27:  // kxPlanspielAus
        // Leaving the what-if mode is called directly, while case 28 enters it through command
        // 3020.
        endPlanspielModus(true);
        return;
    case 28:  // kxPlanspielAn
        post(3020);
        return;
    case 29:  // openFormularjustierung
        kxNotAvailable::tell(this, QStringLiteral("Die Formularjustierung"));
        return;
    case 30:  // createBaseDocx
    case 31:  // restoreBaseDocx
    case 32:  // editBaseDocx
        kxNotAvailable::tell(this, QStringLiteral("Die Briefvorlage"));
        return;
    case 33:  // hideHowtoVideo
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("HowtoVideoInNew"), QString());
        return;
    case 34:  // openvasteinrichtung
        // The component changes only the wording of the message.
        if (kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL")))
            kxNotAvailable::tell(this, QStringLiteral("Die Verwaltung der Datenabrufe"));
        else
            kxNotAvailable::tell(this, QStringLiteral("Die Einrichtung des Datenabrufs"));
        return;
    case 35:  // openvastelstereinrichtung
        // Closed before the message appears; whether an assistant was open makes no difference
        // here.
        closeBelegabrufAssistent();
        kxNotAvailable::tell(this, QStringLiteral("Die Einrichtung des Datenabrufs"));
        return;
    case 36:  // openastelstereinrichtung
        // The retrieval service is not offered: only the assistant is closed.
        closeBelegabrufAssistent();
        return;
    case 37:  // openpatternletter
        showPatternLetters();
        return;
    default:
        kx_logWarning(QStringLiteral("specialAction: %1 ohne Aktion").arg(name));
        return;
    }
}

// Picks the checklist by filing kind, switches its option on, works out the person and shows page
// 29999 for that person.
void kxQvkMainWindow::showAbgabeCheckliste()
{
    // No submission runs in this program while a checklist is asked for:
    // the checklist of the filing kind is shown.
    const int kind = kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), sPrinter).toInt();
    // Any kind other than 2 or 4 falls back to the print checklist.
    const QString option = kind == 2   ? QStringLiteral("Abgabe_ElsterCheckListe")
                           : kind == 4 ? QStringLiteral("Abgabe_ElsterSignaturCheckListe")
                                       : QStringLiteral("Abgabe_DruckCheckListe");
    // Must be a named local variable: it holds the option at 1 until the method ends, thus across
    // showViewerSeiten. An unnamed temporary would reset it at once.
    ChecklistOption open(option);
    // 3 stays in place unless the hook reports that both declarations are filed. Then AuswahlStpfl
    // decides: 1 if set, otherwise 2. The start-up registration leaves the hook null, in which
    // case 3 is used.
    int person = 3;
    const AssiHooks& hooks = assiHooks();
    if (hooks.beideErklaerungenAbgabe && hooks.beideErklaerungenAbgabe(ProjektIndex::activeIndex()))
        person = kxOptionsGlobal::getBoolOption(QStringLiteral("AuswahlStpfl"), sPrinter) ? 1 : 2;
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("FormularApp::doNotUpdatePrinttitles"),
                                                   sPrivate);
    declSlist<Identifikator> pages;
    pages.append(new Identifikator(29999, 0, person, 1, 0));
    showViewerSeiten(pages, 18, 0);
    // The page was allocated above and is freed here, after the viewer call has returned.
    pages.deleteAll();
}

// Hands the request to the top widget of window stack 1. Without a stack, a top widget or the
// matching slot, nothing happens.
void kxQvkMainWindow::slot_showFirstPlausi()
{
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* top = stack ? stack->GetTop() : nullptr;
    // The signature text must match the slot exactly, parameter type included, or the widget is
    // passed over.
    if (top && top->metaObject()->indexOfMethod("slot_showFirstPlausi(bool)") >= 0)
        QMetaObject::invokeMethod(top, "slot_showFirstPlausi", Qt::DirectConnection, Q_ARG(bool, false));
}

// Only the step to the last dialog does anything, and it opens directly rather than queued.
void kxQvkMainWindow::nextDlg(NVOpenTyp step)
{
    if (step == NVOpenLastDialog) {
        openDialog(QStringLiteral("LASTDLG"));
        return;
    }
    // Other steps leave the current dialog open and just log their number.
    kx_logInfo(QStringLiteral("nextDlg %1: kein Navigationsschritt").arg(int(step)));
}
