#pragma once
// Steps a user takes on the filing and assessment roads, for the scripts of
// the road tests: the print dialog answered "ELSTER, the taxpayer", the
// submission wizard sent with a certificate file, the assessment check
// worked up to its objection step with one point marked, a PDF's text, and
// the steps of the program's run: the case opened, sent, its transmission
// report shown, the assessment check started from Extras.
#include <platform/core/projektindex.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepeinspruch.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepergebnispruefung.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/mainapp/programrun.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>

namespace FilingSteps {

// "Drucken und Abgabe": by ELSTER, for the taxpayer alone.
inline int elsterForTheTaxpayer(QDialog* d)
{
    auto* dialog = qobject_cast<kxPrintDialog*>(d);
    if (!dialog)
        return int(QDialog::Rejected);
    dialog->abgabeart()->setCurrentIndex(dialog->abgabeart()->findData(2));
    dialog->stpfl()->setChecked(true);
    dialog->gatte()->setChecked(false);
    dialog->okButton()->click();
    return dialog->result();
}

// The submission wizard: past the check, the certificate file, sent.
inline int sendWithCertificate(QDialog* frame, const QString& certificate)
{
    auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
    if (!wizard)
        return int(QDialog::Rejected);
    wizard->forwardButton()->click();
    wizard->zertifikatSchritt()->pfad()->setText(certificate);
    wizard->finishButton()->click();
    return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
}

template <typename T>
T* stepOf(KLT::Wizard* wizard, int id)
{
    for (const KLT::WizardStep& s : wizard->steps())
        if (s.id == id)
            return qobject_cast<T*>(s.widget);
    return nullptr;
}

// The assessment check from its overview to the objection step: the point
// marked with its reason (the comparison widgets come later: it is marked
// in the case), every deviation read, the way chosen (letter or ELSTER).
// The ids of the steps passed go into steps; null when a step is missing.
inline KLT::BescheidpruefungStepEinspruch* toObjection(KLT::BescheidpruefungWizard* wizard, const QString& punkt,
                                                       const QString& begruendung, bool brief, QStringList& steps)
{
    steps << QString::number(wizard->currentStepId());
    auto* data = qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer());
    wizard->forwardButton()->click();
    steps << QString::number(wizard->currentStepId());
    TBescheidWerte* w = data && data->getBds003() ? data->getBds003()->getWerte(punkt) : nullptr;
    if (!w)
        return nullptr;
    w->setEinspruch(TBescheidWerte::EinspruchJa);
    w->setEinspruchText(QStringLiteral("<p>") + begruendung + QStringLiteral("</p>"));
    w->setEinspruchPosition(0);
    // Every deviation looked at: leaving the check asks nothing.
    for (const QString& name : data->getBds003()->alleVariablenNamen())
        data->getBds003()->getWerte(name)->setGelesen(true);
    wizard->forwardButton()->click();
    steps << QString::number(wizard->currentStepId());
    auto* result = stepOf<KLT::BescheidpruefungStepErgebnispruefung>(wizard, 3);
    if (!result)
        return nullptr;
    (brief ? result->briefButton() : result->elsterButton())->setChecked(true);
    wizard->forwardButton()->click();
    steps << QString::number(wizard->currentStepId());
    return stepOf<KLT::BescheidpruefungStepEinspruch>(wizard, 4);
}

// The text of a PDF as pdftotext reads it, white space folded.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The case opened in the window (a case already loaded counts).
inline void openCase(QuonProgramRun::ProgramRun& run, const QString& path)
{
    run.check(QuonProgramRun::mainWindow()->openCaseFile(path, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
              QStringLiteral("Fall geöffnet"));
}

// "Elektronisch übermitteln" for the taxpayer, as its menu entry sends it.
inline void sendElectronically()
{
    kxCommandEvt send(QuonProgramRun::mainWindow(), 3066);
    send.setLParam(1);
    QuonProgramRun::mainWindow()->command(&send);
}

// Datei > "Sendebericht" chosen.
inline void chooseTransmissionReport(QuonProgramRun::ProgramRun& run)
{
    auto* action = QuonProgramRun::mainWindow()->findChild<QAction*>(QStringLiteral("menu_8984"));
    run.check(action && action->isEnabled() && action->text().contains(QStringLiteral("Sende")),
              QStringLiteral("Datei > Sendebericht"));
    if (action)
        action->trigger();
}

// The one window the transmission report opened; null when there is none or more.
inline kxDokumentVorschau* transmissionReport(QuonProgramRun::ProgramRun& run)
{
    const QList<kxDokumentVorschau*> previews = kxDokumentVorschau::openPreviews();
    run.check(previews.size() == 1, QStringLiteral("ein Sendebericht-Fenster"));
    return previews.size() == 1 ? previews.first() : nullptr;
}

// Extras, "Steuerbescheid prüfen": opens the page whose button retrieves and checks.
inline void checkAssessmentFromExtras(QuonProgramRun::ProgramRun& run)
{
    auto* action = QuonProgramRun::mainWindow()->findChild<QAction*>(QStringLiteral("menu_pruefeSteuerbescheid"));
    run.check(action && action->isEnabled(), QStringLiteral("Menüpunkt Steuerbescheid prüfen"));
    if (action)
        action->trigger();
}

// That page (NB[B]) shown; its button of the check, null when missing.
inline QPushButton* assessmentCheckButton(QuonProgramRun::ProgramRun& run)
{
    auto* page = QuonProgramRun::mainWindow()->findChild<kxDlgPathDialog*>();
    run.check(page && page->dlgPath() == QLatin1String("NB[B]"), QStringLiteral("Seite NB[B]"));
    QPushButton* button = page ? page->findChild<QPushButton*>(QStringLiteral("action_Bescheidpruefung1")) : nullptr;
    run.check(button != nullptr, QStringLiteral("Knopf der Prüfung"));
    return button;
}

// The form page the program opened last.
inline QString lastOpenedPage()
{
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    return factory ? factory->lastDlgPath() : QString();
}

} // namespace FilingSteps
