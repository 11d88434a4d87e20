/*
 * Runs the assessment check as a wizard and fetches the assessment it works on.
 * downloadSteuerbescheid stores a new assessment in the open case and clears the recorded program
 * value. The wizard's constructor then loads the office's and the program's figures into one
 * BescheidpruefungWizardData, compares them and decides from the result which steps the user sees.
 * Retrieval and wizard meet through the active case and its FileProperties options, not through a
 * direct call, so both take the option keys from the same helpers.
 */
#include "bescheidpruefungwizard.h"

#include "bescheidpruefungwizarddata.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/eurotype.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/appcontext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/zoomslider.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheiddownload.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheidpruefung.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepeinspruch.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepergebnispruefung.h>

#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QMetaObject>
#include <QVariant>

namespace KLT {

namespace {

const QString Private = QStringLiteral("Private");
const QString FileProperties = QStringLiteral("FileProperties");

// A sheet that cannot be opened yields an empty string, so joining two sheets still gives usable
// text when one is absent.
QString readCss(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The constructor passes this name to the WizardStep; an id outside the four steps gives an empty
// string, not an error.
QString BescheidpruefungWizard::stepName(int id)
{
    switch (id) {
    case StepBescheiddownload:
        return QStringLiteral("Bescheidpruefung_DlgBescheiddownload");
    case StepBescheidpruefung:
        return QStringLiteral("Bescheidpruefung_DlgBescheidpruefung");
    case StepErgebnispruefung:
        return QStringLiteral("Bescheidpruefung_DlgErgebnisPruefung");
    case StepEinspruch:
        return QStringLiteral("Bescheidpruefung_DlgEinspruch");
    default:
        return QString();
    }
}

// Kept parallel to stepName: a new step needs a case in both functions, or it ends up with an
// empty name or title.
QString BescheidpruefungWizard::stepTitle(int id)
{
    switch (id) {
    case StepBescheiddownload:
        return QStringLiteral("Bescheid im Überblick");
    case StepBescheidpruefung:
        return QStringLiteral("Steuerbescheid prüfen");
    case StepErgebnispruefung:
        return QStringLiteral("Ergebnis der Prüfung");
    case StepEinspruch:
        return QStringLiteral("Einspruch einlegen");
    default:
        return QString();
    }
}

BescheidpruefungWizard::BescheidpruefungWizard(const QString& name, int besitzer, QWidget* parent) : Wizard(parent)
{
    setDataPointer(new BescheidpruefungWizardData(name));
    // Stays false if the data pointer is of another type; the wizard then takes the short form
    // below.
    bool abweichung = false;
    if (auto* data = qobject_cast<BescheidpruefungWizardData*>(DataPointer())) {
        // The person must be set before the two loads, because both choose their option key,
        // computation or ELSTER list by m_besitzer.
        data->setBesitzer(besitzer);
        data->calcProgrammwerte();
        data->loadElsterBescheid();
        // A case changed since filing is checked in full too: its change
        // can be claimed with an objection.
        abweichung = data->hatAbweichung() || data->hatAktuelleAbweichung();
    }
    setObjectName(QStringLiteral("bescheidpruefungwizard"));
    setWindowTitle(QStringLiteral("Steuerbescheid prüfen"));

    QList<WizardStep> steps;
    // The loop below uses index + 1 as the step id, so this order and the values of StepId must
    // agree: index 3, the objection, is registered as step 4.
    const QList<WizardDialogInterface*> widgets{new BescheidpruefungStepBescheiddownload(this, nullptr, QString()),
                                                new BescheidpruefungStepBescheidpruefung(this, nullptr, QString()),
                                                new BescheidpruefungStepErgebnispruefung(this, nullptr, QString()),
                                                new BescheidpruefungStepEinspruch(this, nullptr, QString())};
    for (int i = 0; i < widgets.size(); ++i) {
        WizardStep step(stepName(i + 1));
        prepareWizardStep(widgets.at(i), i + 1, stepTitle(i + 1), step);
        step.number = i + 1;
        steps << step;
    }
    setSteps(steps);
    // Hidden at the start whatever the comparison says; neither branch below shows it.
    setStepVisible(StepEinspruch, false);

    // With an assessed refund of 300.00 and both the recorded and the present program value at
    // 300.00, the check is the one step left visible. If the present value is 350.00,
    // hatAktuelleAbweichung is true and the overview and result steps stay as well.
    if (!abweichung) {
        // Results agree: the check alone, without the step list.
        setStepVisible(StepBescheiddownload, false);
        setStepVisible(StepErgebnispruefung, false);
        setStepWidgetVisible(false);
    } else if (kxOption* o = kxOptionsGlobal::getOptionWithoutStatusCheck(
                   QStringLiteral("BescheidpruefungOpenDialogVariable"), Private);
               o && !o->getData().toQString().isEmpty()) {
        // Back from an input dialog opened out of the comparison: the check again.
        setStartStep(StepBescheidpruefung);
    }
}

// Returning true ends the handling here, so the base class does not see the mode change; other
// events go on to it.
bool BescheidpruefungWizard::event(QEvent* event)
{
    if (event->type() == CustomEvent::InterfaceModeChange) {
        // The wizard's own sheet is appended after the base sheet, so its rules win where both
        // have the same specificity.
        setStyleSheet(readCss(QStringLiteral(":/wizardbase.css")) + readCss(QStringLiteral(":/bescheidpruefungwizard.css")));
        return true;
    }
    return Wizard::event(event);
}

void BescheidpruefungWizard::showEvent(QShowEvent* event)
{
    // Sent on every show event, not just the first, and before the base class handles it;
    // receivers must cope with repeats.
    emit shown();
    Wizard::showEvent(event);
}

} // namespace KLT

namespace {

// The assessment the sending service holds (in the office's form: its
// "Steuerbescheid" and "datensatz") into the person's list of the open
// case. True when it is new there; an unreadable one is told, not taken.
bool storeServiceAssessment(QWidget* parent, BesitzerType person, const QJsonObject& assessment)
{
    // The parser reads JSON text, so the object is serialized first; e then tells whether the
    // assessment could be read.
    QJsonParseError e;
    const ElsterAPI::Steuerbescheid bescheid =
        ElsterAPI::Steuerbescheid::fromJson(QJsonDocument(assessment).toJson(QJsonDocument::Compact), &e);
    if (e.error != QJsonParseError::NoError) {
        kltMessageError(parent,
                        QStringLiteral("Der Steuerbescheid des Sendedienstes ist unvollständig oder beschädigt und wurde "
                                       "nicht übernommen."),
                        true, QStringLiteral("Sendedienst"));
        return false;
    }
    // Assessments are kept in one list per person: index 1 for the spouse, 0 otherwise.
    ElsterBDSListe_ liste(ProjektIndex::activeIndex(), person == BESITZER_EHEGATTE ? 1 : 0, true);
    if (!liste.isValid()) {
        kltMessageError(parent, QStringLiteral("Der Steuerbescheid konnte nicht in den Fall übernommen werden."), true,
                        QStringLiteral("Sendedienst"));
        return false;
    }
    // Tested before appending, so fetching the same assessment twice ends with this notice and
    // false, and the recorded program value stays.
    if (liste.contains(bescheid)) {
        Hinweis(parent, QStringLiteral("<p>Es liegt kein neuer Steuerbescheid vor.</p>"), QStringLiteral("Sendedienst"));
        return false;
    }
    if (!liste.append(ElsterBDS(bescheid)))
        return false;
    // The retrieval is recorded after the append has succeeded, so a failed append leaves no entry
    // claiming one.
    kltAbgabeDaten abruf(kltAbgabeDaten::VorgangBescheidabruf, person);
    abruf.setTitel(QStringLiteral("Bescheidabruf über den Sendedienst"));
    AbgabeContainer(ProjektIndex::activeIndex()).update(abruf);
    // Marks the case as needing to be saved, as it now holds a new assessment.
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->SetSichernNoetig();
    return true;
}

} // namespace

bool downloadSteuerbescheid(int besitzer)
{
    QWidget* parent = KltServices::DialogHelper::getDialogParent();
    QWidget* main = kxCommonApplication::commonMainWidget();
    // Such a sample case gets the notice at once, before either way of retrieval is tried.
    if (main && main->property("MusterfallType").toInt() == 4
        && kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties"))) {
        Hinweis(parent, QStringLiteral("<p>Es liegt kein neuer ELSTER - Steuerbescheid vor.</p>"),
                QStringLiteral("ELSTER-Steuerbescheid herunterladen"));
        return false;
    }
    const BesitzerType person = besitzer == 2 ? BESITZER_EHEGATTE : BESITZER_STPFL;
    bool result = false;
    const QList<kltAbgabeDaten> abgaben = AbgabeContainer().getSortedAbgabeList(
        {kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert}, person);
    if (!abgaben.isEmpty()) {
        kltElsterSteuerbescheidData data(person, abgaben);
        result = kltElsterTaxGui(parent).download(data);
    }
    // A return that went through the sending service: its retrieval decides.
    if (AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangSendedienst, person).isFilled()) {
        // Drops what the ELSTER retrieval returned: from here on, a login that does not come about
        // or a failed request ends in false.
        result = false;
        kxCloudLoginDialog::showIfNeed(parent);
        // Asked again after the dialog, since the user may have closed it without logging in.
        if (kxCloudAccessManager::getInstance()->isLoggedIn()) {
            QString userId, account, caseAccount, year, personText;
            // Fills the five strings; account is used just for the message about the wrong
            // account.
            kltABATaxCore::getCredentials(besitzer, userId, account, caseAccount, year, personText);
            QJsonObject assessment;
            const int status = kltABATaxGui(parent, kltABATaxCore::getLogFilePath())
                                   .abaGetAssessment(besitzer, userId, personText, year, &assessment);
            // Any status other than this one and the wrong account leaves result false without a
            // message from this function.
            if (status == kltABATaxCore::Sent) {
                result = storeServiceAssessment(parent, person, assessment);
            } else if (status == kltABATaxCore::WrongTamrikKonto) {
                // The macros are replaced before the account name is put in, so the name is not
                // itself searched for macros; it is escaped because the text is HTML.
                const QString text = kx_replaceMacroText(
                    QStringLiteral("<p>Sie sind momentan mit dem $TR(TAMRIKKONTO) <b>%1</b> an $TR(TAVIREL) angemeldet. Die "
                                   "Steuererklärung wurde aber mit einem anderen $TR(TAMRIKKONTO) versendet. Damit Sie den "
                                   "Steuerbescheid zu der Steuererklärung abrufen können, müssen Sie das $TR(TAMRIKKONTO) "
                                   "wechseln.</p><p>Bitte melden Sie sich vom $TR(TAMRIKKONTO) ab und starten Sie die Prüfung "
                                   "des Steuerbescheids neu.</p>"),
                    nullptr, nullptr)
                                         .arg(account.toHtmlEscaped());
                KltServices::Message message(parent, kx_replaceMacroText(QStringLiteral("Falsches $TR(TAMRIKKONTO)"), nullptr, nullptr),
                                             text, KLT::DialogButton::Cancel | KLT::DialogButton::Yes, KLT::DialogButton::Yes);
                message.setButtonText(KLT::DialogButton::Yes, QStringLiteral("Abmelden"));
                // Queued, so the logout starts from the event loop after this call has been left
                // and not in the middle of the retrieval.
                if (message.exec() == KLT::DialogButton::Yes && main)
                    QMetaObject::invokeMethod(main, "logoutCloudStep1", Qt::QueuedConnection);
            }
        }
    }
    // Only a new assessment makes the recorded program value stale.
    if (result) {
        // Both options are cleared together, because the refund flag belongs to the value. The
        // next calcProgrammwerte finds a null value and records the program's result of that
        // moment as the new reference.
        kxOptionsGlobal::updateOptionData(DatenTyp(EuroType::null()),
                                          KLT::BescheidpruefungWizardData::programmwertKey(besitzer), QStringLiteral("FileProperties"));
        kxOptionsGlobal::updateOptionData(DatenTyp(), KLT::BescheidpruefungWizardData::programmwertArtKey(besitzer),
                                          QStringLiteral("FileProperties"));
    }
    return result;
}
