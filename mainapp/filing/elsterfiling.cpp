// The ELSTER filing of the main window: the checks in front of a submission,
// the filing wizards the framework asks for, the ELSTER stack's messages,
// the ELSTER preview, the sent documents and transmission reports, and the
// small filing slots reached by name from the forms.
#include <mainapp/caseopen/sendeberichtvorjahr.h>
#include <mainapp/commands/commandavailability.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/cloud/abgabechoicecore.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/abgabeglobals.h>
#include <platform/core/bescheidfrist.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/translation.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/druck.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/abawizard.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/abgabechoicedialog.h>
#include <platform/gui/abrufeinrichtung.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/webpages.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/musterbriefe/patternletter.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Option group of the print and filing choices. The PDF export reads the same group, so the
// spelling must match there.
const QString kPrinter = QStringLiteral("Printer");

// Runs a wizard modally in a frame of its own; true when it finished.
bool runWizard(QWidget* parent, KLT::Wizard* wizard)
{
    QDialog frame(parent);
    frame.setWindowTitle(wizard->windowTitle());
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The wizard becomes a child of the frame on the stack and is deleted with it. Callers must
    // not use or delete their pointer after runWizard has returned.
    wizard->setParent(&frame);
    layout->addWidget(wizard);
    // Finishing and cancelling the wizard become the dialog's accept and reject, which is how the
    // result below comes about. Both are connected before start() so that no signal is missed.
    QObject::connect(wizard, &KLT::Wizard::finished, &frame, &QDialog::accept);
    QObject::connect(wizard, &KLT::Wizard::cancelled, &frame, &QDialog::reject);
    frame.resize(760, 520);
    wizard->start();
    return KltServices::Interaction::execDialog(&frame) == QDialog::Accepted;
}

// A case of the VAT advance returns or of the cash-basis accounts files
// its registrations, never the income-tax return.
bool filesRegistrations()
{
    return KLT::Project::isModiActive(PROGRAM_MODE::USTVA) || KLT::Project::isModiActive(PROGRAM_MODE::EUE);
}

// Declared here because sendByElster needs it before its definition further down. Unnamed
// namespaces of one source file are the same namespace, so the two belong together.
bool sendRegistrationByElster(kxQvkMainWindow* window);

// Expands the macros such as $TR and $GET in a text. Texts built from several pieces may be
// expanded piece by piece or as a whole, but text from outside must not pass through here
// unescaped.
QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

// An assessment the check can compare: one retrieved by ELSTER or one the
// user typed in from the paper assessment (in a joint assessment the one
// typed in under the taxpayer covers the spouse too).
bool existBescheid(BesitzerType person)
{
    const Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
    // Everyone but the spouse, the couple included, is looked up as person 1. tabellenBesitzer
    // then decides under whom the tables hold the assessment.
    const int besitzer = person == BESITZER_EHEGATTE ? 2 : 1;
    return Bds003_::existBescheid(fall, KLT::BescheidpruefungWizardData::tabellenBesitzer(fall, besitzer));
}

void showDocuments(QWidget* window, const QString& windowTitle, const QList<PdfDokument>& documents)
{
    // An open modal dialog blocks the windows that are not its children. The preview therefore
    // hangs on that dialog when there is one, or it could not be used.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = window;
    auto* preview = new kxDokumentVorschau(parent, documents, 18);
    preview->setWindowTitle(windowTitle);
    KltServices::DarkenWidgetRAII darken(window);
    if (preview->isMinimized())
        preview->showNormal();
    else
        preview->show();
}

} // namespace

// ---------------------------------------------------------------- wizards

QWidget* kxQvkMainWindow::createWizzard(int kind, QString& name, BesitzerType person)
{
    // Knows the kinds 0, 1, 3 and 4. A null result means that a check refused, in which case the
    // user has already been told or asked, or that the kind is unknown. The wizards are created
    // without a parent; whoever receives one has to place it, as runWizard does.
    switch (kind) {
    case 0: {
        // Developers and the sample case of type 4 reach the check directly.
        const bool direct = (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER) != 0 ||
                            (kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties")) &&
                             property("MusterfallType").toInt() == 4);
        // Refuses when the case shows neither a recorded filing nor an assessment. Either is
        // enough: a return filed on paper has no record, but an assessment typed in by the user
        // lets the check go on.
        if (!direct && !AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, person).isFilled() && !existBescheid(person)) {
            kltMessageHinweis(
                this,
                QStringLiteral("<p>Sie können leider keinen Steuerbescheid vom Finanzamt herunterladen.</p><p><b>Mögliche "
                               "Gründe:</b></p><ul>") +
                    QStringLiteral("<li><b>Sie haben die Steuererklärung noch nicht abgegeben.</b><br>Damit Sie den "
                                   "elektronischen Steuerbescheid herunterladen können, müssen Sie die Steuererklärung mit "
                                   "ELSTER versenden.</li>") +
                    QStringLiteral("<li><b>Die benötigten Daten wurden nach der Übermittlung der Steuererklärung nicht in "
                                   "Ihrer Datei gespeichert.</b><br>Entweder ist beim Speichern ein Fehler aufgetreten oder "
                                   "der Speichervorgang wurde abgebrochen.</li>") +
                    QStringLiteral("</ul>"),
                false, QStringLiteral("Steuerbescheid herunterladen"));
            // After the explanation the user lands on the assessment page, where an assessment can
            // still be dealt with.
            openDialogPath(QStringLiteral("NB[B]"));
            return nullptr;
        }
        // Without an assessment in the case, or with a return filed after the
        // last retrieval (a changed return), a new one is fetched first: the
        // check compares the latest assessment.
        const AbgabeContainer abgaben;
        // The latest filing and the latest retrieval are compared by time below. Without a
        // recorded filing there is nothing newer than the assessment at hand, so no new retrieval
        // is forced.
        const kltAbgabeDaten abgabe = abgaben.getLastAbgabe(QList<int>{1, 8}, person);
        const kltAbgabeDaten abruf = abgaben.getLastAbgabe(kltAbgabeDaten::VorgangBescheidabruf, person);
        // The office's time has whole seconds: a retrieval in the filing's second is no proof.
        const bool neueAbgabe = abgabe.isFilled()
                                && (!abruf.isFilled()
                                    || abruf.getZeitpunkt().toSecsSinceEpoch() <= abgabe.getZeitpunkt().toSecsSinceEpoch());
        // The comparison uses whole seconds. A filing at second 100 and a retrieval at second 100
        // lead to a new retrieval; a retrieval at second 101 counts as later than the filing and
        // the assessment is used as it is.
        if (!direct && (!existBescheid(person) || neueAbgabe)) {
            downloadSteuerbescheid(person == BESITZER_EHEGATTE ? 2 : 1);
            // The call above returns no result, so the case itself is asked. If there is still no
            // assessment the check cannot start and the assessment page opens instead.
            if (!existBescheid(person)) {
                openDialogPath(QStringLiteral("NB[B]"));
                return nullptr;
            }
        }
        return new KLT::BescheidpruefungWizard(name, person == BESITZER_EHEGATTE ? 2 : 1, nullptr);
    }
    case 1:
        // Filing again after an assessment needs the user's consent first; a refusal there means
        // no wizard.
        if (!checkAbgabeNachBescheid(person))
            return nullptr;
        return new KLT::ElsterabgabeWizard(name, person, nullptr);
    case 3: {
        auto* wizard = new KLT::ElsterstapelWizard(name, person, nullptr);
        // Queued, so the message appears from the event loop after the wizard has finished its own
        // closing steps, and does not hold them up.
        connect(wizard, &KLT::ElsterstapelWizard::wizardClosingSuccessfully, this,
                &kxQvkMainWindow::showElsterStapelSuccessMessage, Qt::QueuedConnection);
        return wizard;
    }
    case 4:
        // The order matters: whether the sending service can take the return is settled first, and
        // the question about filing again is not asked when it cannot.
        if (!checkABAPossible(person) || !checkAbgabeNachBescheid(person))
            return nullptr;
        return new KLT::ABAWizard(name, person, nullptr);
    default:
        KLT_LOG_ASSERT(QStringLiteral("kxQvkMainWindow::createWizzard unbekannter wizzard"));
        return nullptr;
    }
}

// Needs an open case, since the assessments are looked up in it. The result is true only when the
// wizard was run to its end; a refusal by createWizzard and a cancelled wizard both give false.
bool kxQvkMainWindow::startBescheidpruefung(BesitzerType person)
{
    if (!GetSteuerPtr(ProjektIndex::activeIndex())) {
        kltMessageHinweis(this, QStringLiteral("Bitte öffnen Sie zuerst einen Fall."), false,
                          QStringLiteral("Steuerbescheid prüfen"));
        return false;
    }
    QString name = QStringLiteral("Bescheidpruefung");
    QWidget* wizard = createWizzard(0, name, person);
    // The cast also yields null for a null pointer, so one test covers a refused wizard and a
    // widget of another type. Deleting null does nothing.
    auto* w = qobject_cast<KLT::Wizard*>(wizard);
    if (!w) {
        delete wizard;
        return false;
    }
    return runWizard(this, w);
}

// Opens the assessment page and leaves the start of the check to it; startBescheidpruefung is the
// direct way.
void kxQvkMainWindow::pruefeSteuerbescheid()
{
    openDialogPath(QStringLiteral("NB[B]"));
}

// Runs the wizard of the given kind. The callers here pass 1 for ELSTER and 4 for the sending
// service. Only 4 gets the name of its own, any other kind runs as ElsterAbgabe.
bool kxQvkMainWindow::runFilingWizard(int kind, BesitzerType person)
{
    QString name = kind == 4 ? QStringLiteral("ABAAbgabe") : QStringLiteral("ElsterAbgabe");
    QWidget* wizard = createWizzard(kind, name, person);
    auto* w = qobject_cast<KLT::Wizard*>(wizard);
    if (!w) {
        delete wizard;
        return false;
    }
    return runWizard(this, w);
}

// The common entry for filing by ELSTER, from the command and from the submission paths. In a case
// that files registrations the person plays no part and the advance return is sent; otherwise the
// wizard runs for that person. The widget argument is not used, messages belong to the main
// window.
bool kxQvkMainWindow::sendByElster(QWidget*, BesitzerType person)
{
    if (!GetSteuerPtr(ProjektIndex::activeIndex())) {
        kltMessageHinweis(this, QStringLiteral("Bitte öffnen Sie zuerst einen Fall."), false, QStringLiteral("ELSTER"));
        return false;
    }
    if (filesRegistrations())
        return sendRegistrationByElster(this);
    return runFilingWizard(1, person);
}

namespace {

// The menu's electronic filing in a case of the VAT advance returns or the
// cash-basis accounts: the advance return of the page shown (or the newest
// not yet filed) through the filing wizard, which shows its values first.
bool sendRegistrationByElster(kxQvkMainWindow* window)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // The return of the page shown, else the newest one not yet filed.
    QString shown;
    // The path stays empty when no page is open or the top window is not a dialog with a path.
    // recordZumSenden then has no shown page to go by.
    if (kxFensterStack* stack = GetFensterStack(1))
        if (auto* page = qobject_cast<kxDlgPathDialog*>(stack->GetTop()))
            shown = page->dlgPath();
    DatenBase* record = UStVAAbgabe::recordZumSenden(steuer, shown);
    // There is no advance return to send. The user is told what to enter and taken to the page
    // where it is created.
    if (!record) {
        kltMessageHinweis(window,
                          QStringLiteral("Dieser Fall enthält noch keine Umsatzsteuer-Voranmeldung. Bitte legen Sie eine "
                                         "Voranmeldung an, wählen Sie ihren Zeitraum und tragen Sie die Werte ein oder "
                                         "übernehmen Sie sie aus den Buchungen des Zeitraums."),
                          false, QStringLiteral("Umsatzsteuer-Voranmeldung"));
        window->openDialogPath(QLatin1String(UStVAAbgabe::NodePath));
        return false;
    }
    const bool sent = UStVAAbgabe::sendenMitAssistent(window, record);
    // The top page is fetched again and not remembered from above, because the pages may have
    // changed while the wizard was open. It is reread whether or not the return was sent, as the
    // wizard may have changed the record either way.
    if (kxFensterStack* stack = GetFensterStack(1))
        if (auto* page = qobject_cast<kxDlgPathDialog*>(stack->GetTop()))
            page->reread();
    kxCommonMainWindow::updateGui(0x100);
    return sent;
}

} // namespace

// Handles the filing command. The result is 1 whatever becomes of the filing, so it does not tell
// whether anything was sent.
int kxQvkMainWindow::startElsterAbgabe(kxCommandEvt* event)
{
    // Parameter 1 the taxpayer, 2 the spouse; otherwise the couple when the
    // spouse is entered.
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // A call without an event counts as parameter 0 and leaves the choice of the person to the
    // case.
    const unsigned param = event ? unsigned(event->getLParam()) : 0u;
    const DatenBase* spouse = steuer ? steuer->GetDB(SampleCaseGenerator::PathEhegatte) : nullptr;
    // With parameter 0, a spouse record that holds any entry gives the couple and an empty or
    // absent one gives the taxpayer. Parameter 2 gives the spouse without looking at the record.
    const BesitzerType person = param == 1u   ? BESITZER_STPFL
                                : param == 2u ? BESITZER_EHEGATTE
                                : (spouse && !spouse->isAllEmpty()) ? BESITZER_BEIDE
                                                                     : BESITZER_STPFL;
    sendByElster(this, person);
    return 1;
}

// The one way by which this code opens pages. Paths listed in the table start a filing or the
// print command instead of a page, so a caller passing such a path may find a whole wizard run
// before the call returns.
void kxQvkMainWindow::openDialogPath(const QString& path)
{
    // The submission dialogs of the form set are the program's filing roads.
    static const struct {
        // Compared as a whole and with regard to case, so a path written in another way falls
        // through to openDialog.
        const char* path;
        int road; // 1 ELSTER, 4 sending service, 0 print dialog
        BesitzerType person;
    } roads[] = {{"STEUER[M]\\Y500", 1, BESITZER_BEIDE}, {"STEUER[M]\\Y501", 1, BESITZER_STPFL},
                 {"STEUER[M]\\Y502", 1, BESITZER_EHEGATTE}, {"STEUER[M]\\Y800", 4, BESITZER_BEIDE},
                 {"STEUER[M]\\Y801", 4, BESITZER_STPFL}, {"STEUER[M]\\Y802", 4, BESITZER_EHEGATTE},
                 {"STEUER[M]\\Y400", 0, BESITZER_BEIDE}};
    for (const auto& r : roads) {
        if (path != QLatin1String(r.path))
            continue;
        // Printing is posted as a command and starts later, whereas the two wizard roads run to
        // their end inside this call.
        if (r.road == 0)
            KLT::global::PostQtWmCommand(*this, cmd::PrintAndSubmit, 0);
        else if (r.road == 1)
            sendByElster(this, r.person);
        else
            runFilingWizard(4, r.person);
        return;
    }
    // Every other dialog opens by its path.
    openDialog(path);
}

// ---------------------------------------------------------------- checks

bool kxQvkMainWindow::checkABAPossible(BesitzerType person)
{
    // All five flags are filled by the test, but only f4 and f5 choose a text of their own. Any
    // other reason gets the text about VAT. If both are set, f4 wins.
    bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
    if (klt_isABAPossible(person, f1, f2, f3, f4, f5))
        return true;
    QString text;
    if (f4)
        text = QStringLiteral("<p>Bei dieser Steuererklärung hat ein Angehöriger eines steuerberatenden Berufes "
                              "mitgewirkt. Der $TR(PELMORA) steht deshalb nicht zur Verfügung.</p>");
    else if (f5)
        text = QStringLiteral("<p>In dieser Steuererklärung sind Angaben zu einer Photovoltaik-Anlage oder einem "
                              "Blockheizkraftwerk enthalten. Die Erklärung kann deshalb nicht über den $TR(PELMORA) "
                              "verschickt werden.</p>");
    else
        text = QStringLiteral("<p>In dieser Steuererklärung sind Angaben zur Umsatzsteuer enthalten. Die Erklärung "
                              "kann deshalb nicht über den $TR(PELMORA) verschickt werden. </p>");
    // The common ending for all three reasons. The macros in the pieces stay unexpanded until the
    // finished text is passed to the message.
    text += QStringLiteral("<p>Bitte verwenden Sie Ihr persönliches ELSTER-Zertifikat.</p><p>Noch kein Zertifikat? "
                           "<a href=\"$TR(WORKSHOP_ELSTERZERTIFIKAT)\">So beantragen Sie es.</a>");
    using Message = KltServices::SelectionMessage<int>;
    const int answer = Message::select(this, macro(QStringLiteral("$TR(PELMORA)")), macro(text), QString(),
                                       {{1, "ICON_ELSTER", QSize(24, 24), QStringLiteral("Steuererklärung per ELSTER versenden")}},
                                       KLT::DialogButton::ButtonType(2), QString());
    // Offers ELSTER in place of the sending service and keeps the person: the couple goes to Y500,
    // the taxpayer to Y501, the spouse to Y502.
    if (answer == 1) {
        if (person == BESITZER_BEIDE)
            openDialogPath(QStringLiteral("STEUER[M]\\Y500"));
        else if (person == BESITZER_STPFL)
            openDialogPath(QStringLiteral("STEUER[M]\\Y501"));
        else if (person == BESITZER_EHEGATTE)
            openDialogPath(QStringLiteral("STEUER[M]\\Y502"));
    }
    // False even when the user went on to ELSTER, because the caller asked about the sending
    // service and must not start its wizard as well.
    return false;
}

// Asks before a return is filed again after its assessment. True means that filing may go on. This
// is also the answer whenever there is nothing to warn about: no earlier filing, no assessment, or
// no entry that can be read as the current one.
bool kxQvkMainWindow::checkAbgabeNachBescheid(BesitzerType person)
{
    const kltAbgabeDaten last = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, person);
    if (!last.isFilled())
        return true;
    // Also finds assessments typed in by hand, while the list further down may be without a
    // current entry. That is why the checks below can still end with true.
    if (!existBescheid(person))
        return true;
    // Index 0 is the taxpayer and 1 the spouse. For the couple the assessment and the state of the
    // taxpayer are used.
    const int i = person == BESITZER_EHEGATTE ? 1 : 0;
    // The public holidays of the person's state move the deadline.
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    // Without a list of persons the state is 0.
    const int land = persons ? persons->getBundesland(i) : 0;
    ElsterBDSListe_ liste(ProjektIndex::activeIndex(), i);
    if (!liste.isValid())
        return true;
    const int nr = liste.GetAktuellerBescheidNr();
    if (nr < 0)
        return true;
    const ElsterBDS bescheid = liste.getBescheid(nr);
    if (bescheid.isEmpty())
        return true;
    // The last day for an objection, worked out from the date of the assessment and the state. A
    // date that cannot be used shows up as a bad date in the test below.
    const zDate deadline = KLT::global::BescheidFristablauf(zDate(bescheid.getBescheiddatum()), land);
    const QString title = QStringLiteral("Steuererklärung erneut abgeben?");
    const QString intro = QStringLiteral("Sie haben bereits einen Steuerbescheid für diese Steuererklärung erhalten. Jetzt "
                                         "möchten Sie die Steuererklärung erneut abgeben. Das könnte zu Nachfragen vom "
                                         "Finanzamt führen.<br/><br/>");
    using Message = KltServices::SelectionMessage<int>;
    // An assessment without a date has no known deadline: the objection is
    // still offered rather than told that the period is over.
    if (deadline.isBadDate() || DateHelper::today() <= deadline) {
        // Reached up to and including the last day. With a deadline of 15 March this question
        // still comes on 15 March, and from 16 March on the one below takes its place.
        const int answer = Message::select(
            this, title,
            intro + QStringLiteral("Wenn Sie Änderungen an der Steuererklärung vornehmen müssen, so empfehlen wir das als "
                                   "Brief, E-Mail oder als Einspruch zu tun.<br/><br/>Wie möchten Sie fortfahren?"),
            QString(),
            {{0, "ICON_EINSPRUCH", QSize(24, 24), QStringLiteral("Steuerbescheid prüfen und einen Einspruch einlegen")},
             {1, "ICON_PFEIL_RECHTS", QSize(24, 24), QStringLiteral("Steuererklärung dennoch versenden")}},
            KLT::DialogButton::ButtonType(2), QString());
        // The objection is prepared on the assessment page. Only the explicit choice to send
        // anyway returns true; closing the dialog stops the filing too.
        if (answer == 0)
            openDialogPath(QStringLiteral("NB[B]"));
        return answer == 1;
    }
    // The period for an objection is over, so sample letters for a request to change the
    // assessment are offered in its place. The answers keep their numbers: 1 sends anyway,
    // everything else stops.
    const int answer = Message::select(
        this, title,
        intro + QStringLiteral("Wenn Sie Änderungen an der Steuererklärung vornehmen müssen, empfehlen wir einen "
                               "Änderungsantrag beim Finanzamt zu stellen. Für die häufigsten Gründe haben wir "
                               "Musterschreiben vorbereitet.<br/><br/>Wie möchten Sie fortfahren?"),
        QString(),
        {{0, "ICON_MUSTERSCHREIBEN", QSize(24, 24), QStringLiteral("Musterschreiben anzeigen")},
         {1, "ICON_PFEIL_RECHTS", QSize(24, 24), QStringLiteral("Steuererklärung dennoch versenden")}},
        KLT::DialogButton::ButtonType(2), QString());
    if (answer == 0)
        KLT::PatternLetter::call(this);
    return answer == 1;
}

// Leads to the sending service in three steps: the person is read from the text, the return is
// checked for reasons against this way, and the identification numbers must be present. Only then
// does the submission path open, which starts the wizard through openDialogPath.
void kxQvkMainWindow::startABA(QString& p_person)
{
    // Only the end of the text counts, in upper or lower case. A text ending in Person0 means the
    // taxpayer, one ending in person1 the spouse, and any other text, an empty one included, the
    // couple.
    const BesitzerType person = p_person.endsWith(QLatin1String("person0"), Qt::CaseInsensitive) ? BESITZER_STPFL
                                : p_person.endsWith(QLatin1String("person1"), Qt::CaseInsensitive)
                                    ? BESITZER_EHEGATTE
                                    : BESITZER_BEIDE;
    bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
    const bool possible = klt_isABAPossible(person, f1, f2, f3, f4, f5);
    const QString path = person == BESITZER_BEIDE  ? QStringLiteral("STEUER[M]\\Y800")
                         : person == BESITZER_STPFL ? QStringLiteral("STEUER[M]\\Y801")
                                                    : QStringLiteral("STEUER[M]\\Y802");
    // checkABAPossible tests again, but also explains the reason and offers ELSTER. The path opens
    // here only if that second test comes out positive.
    if (!possible) {
        if (checkABAPossible(person))
            openDialogPath(path);
        return;
    }
    // The number of the spouse is missing only when the spouse's record has been edited; a single
    // person is not held up by an empty field. The taxpayer's number is required in any case.
    const bool spouseMissing =
        kx_execute(QStringLiteral("isEdit(Aa_[M]\\Aa0006_) && get(Aa_[M]\\Aa0006_\\aa6_IdentifikationsnummerString)==\"\""),
                   nullptr) != 0;
    const bool stpflMissing =
        kx_execute(QStringLiteral("get(Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString)==\"\""), nullptr) != 0;
    // Only the numbers of those who file count. If the taxpayer files alone, a missing number of
    // the spouse does not matter.
    const bool complete = person == BESITZER_BEIDE  ? !spouseMissing && !stpflMissing
                          : person == BESITZER_STPFL ? !stpflMissing
                                                     : !spouseMissing;
    if (complete) {
        openDialogPath(path);
        return;
    }
    // These two flags pick the wording; when neither is set the text speaks of the spouse. For the
    // couple with only the taxpayer's number missing, both is false and stpflAlone true. With only
    // the spouse's number missing both flags are false.
    const bool both = person == BESITZER_BEIDE && stpflMissing && spouseMissing;
    const bool stpflAlone = !both && stpflMissing && person != BESITZER_EHEGATTE;
    QString text = macro(QStringLiteral("Der $TR(PELMORA) ist nur möglich, wenn in den persönlichen Daten die "
                                        "Identifikationsnummer eingetragen ist.<br/>Für "));
    text += macro(both ? QStringLiteral("$GET(Aa_[M]\\Aa0001_\\aa1_Vorname) und $GET(Aa_[M]\\Aa0006_\\aa6_Vorname) sind aber "
                                        "keine Identifikationsnummern erfasst.")
                  : stpflAlone ? QStringLiteral("$GET(Aa_[M]\\Aa0001_\\aa1_Vorname) ist aber keine Identifikationsnummer erfasst.")
                               : QStringLiteral("$EHEPARTNER ist aber keine Identifikationsnummer erfasst."));
    text += QStringLiteral("<br/><br/>Die Identifikationsnummer ist eine Nummer, die für jeden Bürger vom "
                           "Bundeszentralamt für Steuern vergeben wird. Sie finden die Identifikationsnummer zum "
                           "Beispiel auf der Lohnsteuerbescheinigung oder dem letzten Einkommensteuerbescheid.<br/><br/>");
    text += macro(both ? QStringLiteral("Wenn $GET(Aa_[M]\\Aa0001_\\aa1_Vorname) oder $GET(Aa_[M]\\Aa0006_\\aa6_Vorname) keine "
                                        "Identifikationsnummern haben, ")
                  : stpflAlone ? QStringLiteral("Wenn $GET(Aa_[M]\\Aa0001_\\aa1_Vorname) keine Identifikationsnummer hat, ")
                               : QStringLiteral("Wenn $GET(Aa_[M]\\Aa0006_\\aa6_Vorname) keine Identifikationsnummer hat, "));
    text += QStringLiteral("wählen Sie bitte eine andere Abgabe-Möglichkeit.<br/><br/>Was möchten Sie tun?");
    using Message = KltServices::SelectionMessage<int>;
    // The numbers given to the buttons are the cases of the switch below. The first two buttons
    // appear only for a person whose number is missing and who is part of this filing, so a couple
    // without any number sees both.
    QVector<Message::Button> buttons;
    if (person != BESITZER_EHEGATTE && stpflMissing)
        buttons.append({0, "ICON_MANN", QSize(24, 24),
                        macro(QStringLiteral("Identifikationsnummer in den persönlichen Daten von "
                                             "$GET(Aa_[M]\\Aa0001_\\aa1_Vorname) nachgetragen"))});
    if (person != BESITZER_STPFL && spouseMissing)
        buttons.append({1, "ICON_FRAU", QSize(24, 24),
                        macro(QStringLiteral("Identifikationsnummer in den persönlichen Daten von "
                                             "$GET(Aa_[M]\\Aa0006_\\aa6_Vorname) nachgetragen"))});
    buttons.append({2, "ICON_ELSTER", QSize(24, 24), QStringLiteral("Die Steuererklärung per ELSTER versenden")});
    buttons.append({3, "ICON_DRUCK", QSize(24, 24), QStringLiteral("Die Formulare drucken")});
    const int answer = Message::select(this, macro(QStringLiteral("$TR(PELMORA) nicht möglich")), text, QString(), buttons,
                                       KLT::DialogButton::ButtonType(2),
                                       QStringLiteral("est/aa0001_identifikationsnummer.html"));
    // Answers 0 and 1 open the personal data of the person concerned, so that the number can be
    // entered. Closing the dialog gives none of these values and changes nothing.
    switch (answer) {
    case 0: openDialogPath(QStringLiteral("AA[M]\\AA0001")); break;
    case 1: openDialogPath(QStringLiteral("AA[M]\\AA0006")); break;
    case 2: openDialogPath(QStringLiteral("STEUER[M]\\Y500")); break;
    case 3: openDialogPath(QStringLiteral("STEUER[M]\\Y400")); break;
    default: break;
    }
}

// ---------------------------------------------------------------- stack

void kxQvkMainWindow::showElsterStapel()
{
    // The command is posted to this window, so the stack opens once the calling slot has returned.
    KLT::global::PostQtWmCommand(*this, 1418, 0);
}

// Called through the queued connection made in createWizzard when the stack wizard closes
// successfully. It offers to open the stack with the same command as showElsterStapel, but posts
// it to the common main widget and does nothing when there is none.
void kxQvkMainWindow::showElsterStapelSuccessMessage()
{
    using Message = KltServices::SelectionMessage<int>;
    const int answer = Message::select(
        this, QStringLiteral("Daten erfolgreich abgelegt"),
        QStringLiteral("Die Daten liegen nun auf dem ELSTER-Stapel und warten darauf von Ihnen abgeschickt zu werden."),
        QString(), {{1, "ICON_ELSTERSTAPEL", QSize(24, 24), QStringLiteral("ELSTER-Stapel öffnen")}},
        KLT::DialogButton::ButtonType(1), QString());
    if (answer == 1)
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, 1418, 0);
}

// ---------------------------------------------------------------- small slots

void kxQvkMainWindow::showPrintDialog(QString p_owner)
{
    // Spaces and case are removed first, so the comparisons below need only the lower-case forms.
    // A text that matches none of them gives 0, which stands for both persons.
    const QString owner = p_owner.trimmed().toLower();
    // The person text as the forms write it: "1"/"stpfl" the taxpayer, "2"/"ehegatte" the spouse.
    const int person = owner == QLatin1String("1") || owner.endsWith(QLatin1String("person0")) || owner == QLatin1String("stpfl")
                           ? 1
                       : owner == QLatin1String("2") || owner.endsWith(QLatin1String("person1")) || owner == QLatin1String("ehegatte")
                           ? 2
                           : 0;
    // Each flag is cleared only when the other person was named. Person 1 gives 1 and 0, person 2
    // gives 0 and 1, and person 0 gives 1 and 1.
    kxOptionsGlobal::updateOptionData(DatenTyp(person == 2 ? 0 : 1), QStringLiteral("AuswahlStpfl"), kPrinter);
    kxOptionsGlobal::updateOptionData(DatenTyp(person == 1 ? 0 : 1), QStringLiteral("AuswahlGatte"), kPrinter);
    // Posted after both options are written, because the print command finds the selection there.
    KLT::global::PostQtWmCommand(*this, cmd::PrintAndSubmit, 0);
}

// Passes the check command on to the common main widget; without such a widget the call has no
// effect.
void kxQvkMainWindow::showPruefen()
{
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        KLT::global::SendQtWmCommand(*main, 1330, 0);
}

void kxQvkMainWindow::showElsterSendeberichtVorjahr(int i)
{
    // The temporary file properties come first, and those of the case itself are used when the
    // temporary ones are absent or empty.
    kxOptionsDict* dict = kxOptionsGlobal::getOptionsDict(QStringLiteral("FilePropertiesTMP"));
    if (!dict || dict->keys().isEmpty())
        dict = kxOptionsGlobal::getOptionsDict(QStringLiteral("FileProperties"));
    // The cast gives null for a missing dictionary as well as for one of another kind, so this one
    // test covers both.
    if (!dynamic_cast<kxXMLOptionsDict*>(dict))
        return;
    QString text = dict->getData(QStringLiteral("AbgabeAbgabeliste")).toQString();
    // Cases of ours keep one entry a line; the older record form is read from them.
    if (text.contains(QLatin1Char('\n')) || text.startsWith(QLatin1Char('{')))
        text = SendeberichtVorjahr::textFromList(text.split(QLatin1Char('\n')));
    // After the conversion above both storage forms are the same: records separated by the #
    // character.
    const QStringList records = text.split(QLatin1Char('#'));
    // The index may lie past the end of the list, which means that no record fits. The size test
    // below catches this, and the preview then opens without a document.
    const int chosen = SendeberichtVorjahr::chooseRecord(records, i);
    QList<PdfDokument> documents;
    if (chosen < records.size()) {
        // The program version stored with the filing decides how the record is split into pages.
        const bool old = SendeberichtVorjahr::isOldFormat(dict->getData(QStringLiteral("AbgabeProgrammversion")).toQString());
        for (const SendeberichtVorjahr::Page& page : SendeberichtVorjahr::pages(records.at(chosen), old)) {
            // The reports are stored as RTF and turned into plain text before a document is made
            // of them.
            PdfDokument doc = PdfDokument::fromText(kx_rtfToPlainText(page.report), page.number);
            doc.setFuer(1);
            doc.setTitel(0, page.title);
            doc.setTitel(1, page.title);
            documents.append(doc);
        }
    }
    showDocuments(this, kxOptionsGlobal::getBoolOption(QStringLiteral("UseNewViewer"), QStringLiteral("Private"))
                            ? QStringLiteral("Zuletzt versendet")
                            : QStringLiteral("ELSTER-Sendebericht"),
                  documents);
}

// ---------------------------------------------------------------- preview and sent documents

int kxQvkMainWindow::showElsterPreview(quint16 id)
{
    // A result of 0 means that no preview is shown: without the controller there is no viewer to
    // show it in.
    auto* controller = dynamic_cast<ViewController*>(viewController());
    if (!controller)
        return 0;
    kxFensterStack* stack = GetFensterStack(1);
    // True when the viewer is already open with one of the two previews, 1423 or 1424. saveTop is
    // told so, because the viewer is then about to be used again.
    const bool keep = controller->existViewer(1) &&
                      (controller->getCurrentViewCommand() == 1423 || controller->getCurrentViewCommand() == 1424);
    if (stack && stack->GetTop() && !stack->saveTop(true, false, true, keep)) {
        // If the open page could not be saved, a viewer still showing earlier data is removed, so
        // that it is not taken for the current state.
        controller->deleteViewer(1);
        return 0;
    }
    // The preview's choices hold for this preview only, however it ends.
    kxOptionRestoreGuard guard(kPrinter, {QStringLiteral("Abgabeart"), QStringLiteral("AuswahlStpfl"),
                                          QStringLiteral("AuswahlGatte")});
    // Command 1423 selects the taxpayer, giving 1 and 0; the other command selects the spouse,
    // giving 0 and 1. The guard above has to exist before the first of these writes, as it puts
    // back what it found.
    kxOptionsGlobal::updateOptionData(DatenTyp(id == 1423 ? 1 : 0), QStringLiteral("AuswahlStpfl"), kPrinter);
    kxOptionsGlobal::updateOptionData(DatenTyp(id == 1423 ? 0 : 1), QStringLiteral("AuswahlGatte"), kPrinter);
    controller->setCurrentViewCommand(id);
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    const bool beide = persons && persons->getBeideErklaerungenAbgabe();
    // Command 1424 is the spouse. For the other command the taxpayer stands alone only if two
    // returns are filed; with one joint return the preview is for the couple.
    const BesitzerType person = id == 1424 ? BESITZER_EHEGATTE : beide ? BESITZER_STPFL : BESITZER_BEIDE;
    // Reads the stored Abgabeart and must therefore come before the next statement, which
    // overwrites it with 4 or 2 for the time of the preview.
    const bool auth = kltElsterTaxData::isAuthenticationNecessary(person, ProjektIndex::activeIndex()) ||
                      kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), kPrinter).toUInt() == 4u;
    kxOptionsGlobal::updateOptionData(DatenTyp(auth ? 4u : 2u), QStringLiteral("Abgabeart"), kPrinter);
    kltElsterJahressteuerData data(person, auth, beide,
                                   ElsterAPI::SteuerbescheidRequest(
                                       kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterBescheidrueck"), kPrinter)));
    kltElsterTaxGui gui(kxCommonApplication::appMainWidget(false));
    const bool ok = gui.preview(data, 15);
    // A preview that failed leaves no empty viewer behind.
    if (!ok)
        controller->deleteViewer(1);
    return ok ? 1 : 0;
}

// Shows documents stored with the latest filing. Command 8984 gives the transmission report and
// 9008 that of the spouse; 9000 gives the spouse's return and any other command the latest return
// of any person. The result is 1 on all ways out, also after a warning.
int kxQvkMainWindow::showSentDocuments(quint16 id)
{
    const bool report = id == 8984 || id == 9008;
    // The default person: the newest submission of any person.
    const BesitzerType person = (id == 9000 || id == 9008) ? BESITZER_EHEGATTE : BESITZER_KEINER;
    const kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, person);
    // The order of this list is the order in the preview: cover letter, main form, then forms and
    // attachments.
    const QList<int> types = report ? QList<int>{kltAbgabeDaten::DokElsterSendebericht}
                                    : QList<int>{kltAbgabeDaten::DokBegleitschreiben, kltAbgabeDaten::DokElsterHauptvordruck,
                                                 kltAbgabeDaten::DokFormulareUndAnlagen};
    // Looking at index 0 is enough, since the loop below also starts there and stops at the first
    // index without a file.
    const bool any = std::any_of(types.begin(), types.end(), [&](int t) { return record.hasFile(t, 0); });
    if (!any) {
        kltMessageWarnung(this,
                          report ? QStringLiteral("Es ist kein Sendebericht vorhanden.")
                                 : QStringLiteral("Es ist keine versendete Steuererklärung vorhanden."),
                          false, QStringLiteral("Achtung"));
        return 1;
    }
    // Holds the extracted files in a folder that goes when this object is destroyed at the end of
    // the function, so it has to outlive the loop that reads them.
    ExtractedDocuments files;
    DocumentContainer container;
    QList<PdfDokument> documents;
    bool failed = false;
    for (int type : types) {
        // Cover letter and attachments have one document, the others one per index.
        const bool many = type == kltAbgabeDaten::DokElsterHauptvordruck || type == kltAbgabeDaten::DokElsterSendebericht;
        // The indexes must run without a gap: with files at 0, 1 and 3 the loop ends at 2 and does
        // not reach the last one.
        for (int index = 0; record.hasFile(type, index) && (many || index == 0); ++index) {
            const QString uuid = record.getDocumentContainerUUID(type, index);
            const QString path = files.extract(uuid);
            // The document is read at once; its file goes with the folder.
            PdfDokument doc(path, 0, 1, 0);
            // One unreadable document is noted and the loop goes on; what follows from it is
            // decided after all types have been tried.
            if (path.isEmpty() || !doc.isValid()) {
                failed = true;
                continue;
            }
            // Cover letter and attachments have fixed titles; the others take the name stored in
            // the container, with a general title when that name is empty.
            QString title = type == kltAbgabeDaten::DokBegleitschreiben      ? QStringLiteral("Begleitschreiben")
                            : type == kltAbgabeDaten::DokFormulareUndAnlagen ? QStringLiteral("Anlagen")
                                                                             : container.getName(uuid);
            if (title.isEmpty())
                title = report ? QStringLiteral("ELSTER Sendebericht") : QStringLiteral("ELSTER Dokument");
            for (int kind = 0; kind < 3; ++kind)
                doc.setTitel(kind, title);
            documents.append(doc);
        }
    }
    // One document that could not be read is enough to show none of them, so that an incomplete
    // return is not taken for what was sent.
    if (failed) {
        kltMessageWarnung(this,
                          report ? QStringLiteral("Der Sendebericht konnte nicht ausgelesen werden. Bitte wenden Sie sich an "
                                                  "unseren Support.")
                                 : QStringLiteral("Die Steuererklärung konnte nicht ausgelesen werden. Bitte wenden Sie "
                                                  "sich an unseren Support."),
                          false, QStringLiteral("Achtung"));
        return 1;
    }
    const bool newViewer = kxOptionsGlobal::getBoolOption(QStringLiteral("UseNewViewer"), QStringLiteral("Private"));
    showDocuments(this,
                  report ? QStringLiteral("ELSTER Sendebericht")
                         : (newViewer ? QStringLiteral("Zuletzt versendet") : QStringLiteral("ELSTER Steuererklärung")),
                  documents);
    return 1;
}

// ---------------------------------------------------------------- messages of the tax administration

namespace {

// Shows the message stored under the given key, if there is one. Both slots below use it and
// differ in the key and the parent window.
void showElsterInfoOf(QWidget* parent, const QString& key)
{
    // A wait cursor left on by the caller would otherwise stay over the message.
    KltServices::Cursor::deactivate();
    const QString info = kxOptionsGlobal::getOptionData(key, QStringLiteral("FileProperties")).toQString();
    if (info.isEmpty())
        return;
    // The tax office's text is shown as it came, never as markup or macros.
    QString shown = info.toHtmlEscaped();
    // Must follow the escaping: done before it, the ampersand of &#36; and the brackets of the
    // line break would be escaped themselves. The text "a<b $5" becomes "a&lt;b $5" and then
    // "a&lt;b &#36;5". The $IMAGE macro of the frame still works, because only the inserted text
    // is treated.
    shown.replace(QLatin1Char('$'), QStringLiteral("&#36;")).replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    KltServices::Message::message(
        parent, QStringLiteral("Wichtige Nachricht(en) der Finanzverwaltung"),
        QStringLiteral("<table><tr ><td valign=\"middle\" width=\"50px\">$IMAGE(ICON_ELSTERFORMULAR[n_s32],32,32)</td>"
                       "<td valign=\"top\">%1</td></tr></table>")
            .arg(shown));
}

} // namespace

// The message of the taxpayer or of a joint return; the spouse has a key of their own in the next
// slot.
void kxQvkMainWindow::showElsterInfo()
{
    showElsterInfoOf(KltServices::DialogHelper::getDialogParent(), QStringLiteral("AbgabeAbgabeElsterInfo"));
}

void kxQvkMainWindow::showElsterInfoGatte()
{
    showElsterInfoOf(this, QStringLiteral("AbgabeAbgabeElsterInfoGatte"));
}

void kxQvkMainWindow::showElsterNichtMoeglich()
{
    kxElsterCheckOptions options = kxElsterCheckOptions::getDefaultValuesFromOtherData(true);
    options.setParentWidgetToShowMessage(this);
    // If filing is not possible at all the message says so and the search for an update is left
    // out.
    if (!options.isAbgabeMoglich()) {
        kltElsterVersion::showAbgabeNochNichtMoeglich(options);
        return;
    }
    // Only the result 2 leads to the command, which is posted so that it runs after this slot has
    // ended.
    if (kltElsterVersion::checkUpdate(options) == 2)
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, 1586, 1u);
}

// Without any reason for a duty to file nothing is shown. The macros in the text are expanded just
// before it is displayed.
void kxQvkMainWindow::showPflichtveranlagungGruende()
{
    QString text;
    if (!KLT::AbgabeGlobals::getPflichtveranlagungGruende(text))
        return;
    KltServices::Message::message(this, QStringLiteral("Abgabepflicht - Rechtliche Grundlagen"),
                                  kx_replaceMacroText(text, nullptr, nullptr), KLT::DialogButton::Close,
                                  KLT::DialogButton::Close);
}

// ---------------------------------------------------------------- sending service

void kxQvkMainWindow::checkABAPending(QString& p_person)
{
    // Here the whole text must be .person1, in upper or lower case, to mean the spouse; everything
    // else is the taxpayer. The number is cast to BesitzerType below, so 1 and 2 have to agree
    // with that type.
    const int person = p_person.toLower() == QLatin1String(".person1") ? 2 : 1;
    kxCloudLoginDialog::ensureLoggedIn(this);
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // Asked after the login dialog, since the user may have closed it without logging in. The
    // query below needs the account.
    if (!cloud->isLoggedIn())
        return;
    // The service knows the return by the sending id the case recorded; a
    // joint return is the person's too.
    kltAbgabeDaten record;
    // The first matching record is taken, so the order in which getSortedAbgabeList returns the
    // records decides which filing is asked about.
    for (const kltAbgabeDaten& r : AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangSendedienst}, BESITZER_KEINER))
        if (r.getBesitzer() == BesitzerType(person) || r.getBesitzer() == BESITZER_BEIDE) {
            record = r;
            break;
        }
    // The ticket is the key for the query, so a record without one is treated like no record at
    // all.
    if (!record.isFilled() || record.getTicket().isEmpty()) {
        kltMessageHinweis(this, QStringLiteral("Über den Sendedienst ist für diese Person noch keine Erklärung versandt worden."),
                          false, QStringLiteral("Stand beim Sendedienst"));
        return;
    }
    kltABATaxGui gui(this, kltABATaxCore::getLogFilePath());
    // Asks the service for the state of this one filing, named by ticket and account.
    const int status = gui.abaGetSendResult(record.getTicket(), cloud->accountId(), true);
    // The case keeps what the service said last, so that the form texts
    // (abaIsPending) know it without asking again.
    const int kept = status == kltABATaxCore::Pending ? kltAbgabeDaten::SendedienstAusstehend
                     : status == kltABATaxCore::Sent  ? kltAbgabeDaten::SendedienstUebermittelt
                                                      : record.getSendedienstStatus();
    // Written back only when the state has changed. A result that is neither pending nor sent,
    // such as a failed query, keeps the stored state: after a network error a return marked as
    // passed on stays marked so.
    if (kept != record.getSendedienstStatus()) {
        record.setSendedienstStatus(kept);
        // A state that could not be stored is only logged. The answer from the service is still
        // shown, as it is what the user asked for.
        if (!AbgabeContainer().update(record))
            kx_logWarning(QStringLiteral("Sendedienst: Stand des Versands %1 nicht im Fall vermerkt").arg(record.getTicket()));
    }
    // The user asked for the state: a return already passed on is said too
    // (errors the service reported were shown by the call itself).
    if (status == kltABATaxCore::Sent) {
        kltMessageHinweis(this,
                          QStringLiteral("Der Sendedienst hat Ihre Erklärung an das Finanzamt übermittelt "
                                         "(Versandnummer %1).")
                              .arg(KltServices::literalText(record.getTicket())),
                          false, QStringLiteral("Stand beim Sendedienst"));
        return;
    }
    // Other results need no further message here; what remains is a return that is still waiting.
    if (status != kltABATaxCore::Pending)
        return;
    // The text for a waiting return comes from the table of ELSTER messages, where it is filed
    // under an internal number. The source describes the return so that the text can refer to its
    // kind and year.
    ElsterErrorSourceInfo source;
    source.prozessart = 1;
    const kxElsterCheckOptions options = kxElsterCheckOptions::getDefaultValuesFromOtherData(false);
    source.datenart = options.getDatenart();
    source.jahr = options.getJahr();
    const ElsterErrorZeile zeile = ElsterErrorZeile::fromInternalError(-9977, source);
    kltMessageHinweis(this, zeile.getFehlertext(), false, zeile.getTitleText());
}

// The leading colons in the body select the free function; without them the name would mean this
// member, which hides it. The same holds for the next slot.
void kxQvkMainWindow::startABAEinrichtung()
{
    ::startABAEinrichtung(this, 0);
}

void kxQvkMainWindow::startAbrufEinrichtung()
{
    ::startAbrufEinrichtung(this);
}

void kxQvkMainWindow::showABAWerbung()
{
    using Message = KltServices::SelectionMessage<void>;
    const QVector<Message::Button> buttons{KLT::SelectionMessageBoxBase::ButtonBase(
        QStringLiteral("ICON_ABASEND"), QSize(24, 24), macro(QStringLiteral("$TR(PELMORA_FARBIG) jetzt kostenlos aktivieren")))};
    // The message returns the position of the button chosen. There is a single button, so 0 means
    // that it was pressed and any other value that the dialog was closed.
    const int chosen = Message::select(
        this, macro(QStringLiteral("$TR(PELMORA) - Bald verfügbar!")),
        macro(QStringLiteral("<p>$TR(PELMORA_FARBIG) - Die bequemste Art, Ihre Steuererklärung papierlos abzugeben.  Senden Sie "
                       "Ihre Erklärung einfach über Ihr tamrik:Konto an das Finanzamt.</p>") +
            QStringLiteral("<p>Diese neue Funktion steht nach einem Update Ende Januar $PRJYEAR() für Sie bereit.</p>") +
            QStringLiteral("<p>Sie haben den $TR(PELMORA_FARBIG) noch nicht eingerichtet?<br/> Nutzen Sie die Wartezeit: "
                           "Aktivieren Sie den $TR(PELMORA_FARBIG) schon jetzt für Ihr tamrik:Konto.</p>")),
        buttons, KLT::DialogButton::ButtonType(1), QString());
    // The address is looked up through the translation table and is not fixed in the code.
    if (chosen == 0)
        WebPages::open(this, kx_translate(QStringLiteral("GOLINK_ABAWERBUNG")));
}

// ---------------------------------------------------------------- the filing way

void kxQvkMainWindow::showAbgabeChoiceDialog(QString p_person)
{
    // The person text as the forms write it: 1 the taxpayer, 2 the spouse,
    // 3 both; anything else names nobody.
    const QString text = p_person.trimmed();
    // Surrounding spaces are ignored: " 3 " still means both. BESITZER_KEINER is passed on like
    // the others, and the core decides which ways it allows then.
    const BesitzerType person = text == QLatin1String("1")   ? BESITZER_STPFL
                                : text == QLatin1String("2") ? BESITZER_EHEGATTE
                                : text == QLatin1String("3") ? BESITZER_BEIDE
                                                             : BESITZER_KEINER;
    // The number of the person is put into the expression before it is evaluated. The dialog
    // receives the result as a hint about help from the tax advising professions.
    const bool advisor =
        kx_execute(QStringLiteral("isAngehoerigerSteuerberatenderBerufe(%1)").arg(int(person)), nullptr) != 0;
    using Core = KLT::AbgabeChoiceCore;
    Core& core = Core::instance();
    // Starts as no choice, which is also what ends the slot without any change below.
    Core::AbgabeValueType chosen = Core::AbgabeKeine;
    {
        // Kept in a block of its own so that dialog and darkening are gone before the chosen way
        // starts, which may open further windows.
        KLT::AbgabeChoiceDialog dialog(QStringLiteral("Wie möchten Sie die Steuererklärung abgeben?"),
                                       core.getAllowedAbgaben(person), core.getActualAbgabe(person), advisor, this);
        KltServices::DarkenWidgetRAII darken(this);
        KltServices::Interaction::execDialog(&dialog);
        chosen = dialog.getAbgabeChosen();
    }
    if (chosen == Core::AbgabeKeine)
        return;
    // Only an allowed way becomes the case's choice; the way's link runs anyway.
    if (core.isAllowed(person, chosen)) {
        // The choice is stored before the info centre is rebuilt, so that the rebuilt page shows
        // the new way.
        core.setManualChoice(person, chosen);
        if (infocenter())
            initInfocenter();
    }
    // The command that belongs to the chosen way, with its macros expanded for this person. A way
    // without a command gives an empty text, and then nothing more happens.
    const QString link = macro(core.getAbgabeChoiceElement(person, Core::ElementCommand, chosen));
    if (!link.isEmpty())
        kxLinkAction::getSingleInstanz()->doLinkAction(link);
}
