// The ELSTER filing of the main window: the submission of command 3066, the
// filing wizards the framework asks for, and the ELSTER stack's messages.
#include "kxqvkmainwindow.h"

#include "commandavailability.h"

#include <platform/core/datenbase.h>
#include <platform/core/kltabataxcore.h>
#include <platform/core/parserreplace.h>
#include <platform/core/samplecasegenerator.h>
#include <platform/elster/abawizard.h>
#include <platform/elster/elsterwizard.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QDialog>
#include <QVBoxLayout>

namespace {

// Runs a wizard modally in a frame of its own; true when it finished.
bool runWizard(QWidget* parent, KLT::Wizard* wizard)
{
    QDialog frame(parent);
    frame.setWindowTitle(wizard->windowTitle());
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame becomes the wizard's parent and destroys it when this function returns. Callers
    // therefore must not use or delete the wizard afterwards.
    wizard->setParent(&frame);
    layout->addWidget(wizard);
    // Finishing and cancelling both end the modal loop. Closing the frame by its title bar counts
    // as a rejection too, so it also gives false.
    QObject::connect(wizard, &KLT::Wizard::finished, &frame, &QDialog::accept);
    QObject::connect(wizard, &KLT::Wizard::cancelled, &frame, &QDialog::reject);
    frame.resize(760, 520);
    wizard->start();
    return KltServices::Interaction::execDialog(&frame) == QDialog::Accepted;
}

} // namespace

// The wizards are created without a parent, so they belong to the caller until runWizard takes
// them over. Null is a regular result, and callers have to expect it.
QWidget* kxQvkMainWindow::createWizzard(int kind, QString& name, BesitzerType person)
{
    switch (kind) {
    case 1:
        return new KLT::ElsterabgabeWizard(name, person, nullptr);
    case 3: {
        auto* wizard = new KLT::ElsterstapelWizard(name, person, nullptr);
        // Queued, so the success message opens only after the wizard's own closing code has
        // returned.
        connect(wizard, &KLT::ElsterstapelWizard::wizardClosingSuccessfully, this,
                &kxQvkMainWindow::showElsterStapelSuccessMessage, Qt::QueuedConnection);
        return wizard;
    }
    case 4:
        // The check talks to the user itself and may even run the ELSTER wizard before it says no.
        // Null here can thus mean that the user has already been served another way.
        if (!checkABAPossible(person))
            return nullptr;
        return new KLT::ABAWizard(name, person, nullptr);
    case 0:
        // The assessment check comes with its subsystem.
        kx_logInfo(QStringLiteral("createWizzard %1: noch nicht verfügbar").arg(kind));
        return nullptr;
    default:
        KLT_LOG_ASSERT(QStringLiteral("kxQvkMainWindow::createWizzard unbekannter wizzard"));
        return nullptr;
    }
}

// Gives 1 on every path, also without an open case or after a cancel, so the result does not tell
// whether anything was filed.
int kxQvkMainWindow::startElsterAbgabe(kxCommandEvt* event)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer) {
        kltMessageHinweis(this, QStringLiteral("Bitte öffnen Sie zuerst einen Fall."), false, QStringLiteral("ELSTER"));
        return 1;
    }
    // Parameter 1 the taxpayer, 2 the spouse; otherwise the couple when the
    // spouse is entered.
    const unsigned param = event ? unsigned(event->getLParam()) : 0u;
    const DatenBase* spouse = steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0006_"));
    // An explicit 1 or 2 is taken as it is, without a look at the spouse record. With 0, a filled
    // record gives BESITZER_BEIDE, while a missing or empty one gives BESITZER_STPFL.
    const BesitzerType person = param == 1u   ? BESITZER_STPFL
                                : param == 2u ? BESITZER_EHEGATTE
                                : (spouse && !spouse->isAllEmpty()) ? BESITZER_BEIDE
                                                                     : BESITZER_STPFL;
    QString name = QStringLiteral("ElsterAbgabe");
    QWidget* wizard = createWizzard(1, name, person);
    // The cast fails for null as well as for a widget that is no wizard. The second still belongs
    // to this method, hence the delete, which does nothing on null.
    if (auto* w = qobject_cast<KLT::Wizard*>(wizard))
        runWizard(this, w);
    else
        delete wizard;
    return 1;
}

void kxQvkMainWindow::showElsterStapel()
{
    // Posted, not executed here: the stack opens once the event loop gets to the command.
    KLT::global::PostQtWmCommand(*this, 1418, 0);
}

void kxQvkMainWindow::showElsterStapelSuccessMessage()
{
    using Message = KltServices::SelectionMessage<int>;
    const int answer = Message::select(
        this, QStringLiteral("Daten erfolgreich abgelegt"),
        QStringLiteral("Die Daten liegen nun auf dem ELSTER-Stapel und warten darauf von Ihnen abgeschickt zu werden."),
        QString(), {{1, "ICON_ELSTERSTAPEL", QSize(24, 24), QStringLiteral("ELSTER-Stapel öffnen")}},
        KLT::DialogButton::ButtonType(1), QString());
    // The command goes to the application's main widget, which need not be this window. Any other
    // answer just closes the message.
    if (answer == 1)
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            KLT::global::PostQtWmCommand(*main, 1418, 0);
}

// True lets the caller go on. On false the user has already been told the reason, so callers need
// no message of their own.
bool kxQvkMainWindow::checkABAPossible(BesitzerType person)
{
    bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
    if (klt_isABAPossible(person, f1, f2, f3, f4, f5))
        return true;
    // Just one reason is shown: f4 comes before f5, so with both set the text for f4 appears. The
    // last text serves for every refusal in which neither is set.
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
    text += QStringLiteral("<p>Bitte verwenden Sie Ihr persönliches ELSTER-Zertifikat.</p><p>Noch kein Zertifikat? "
                           "<a href=\"$TR(WORKSHOP_ELSTERZERTIFIKAT)\">So beantragen Sie es.</a>");
    using Message = KltServices::SelectionMessage<int>;
    // The macros stay in the text until here, so one call expands them all, including the one
    // inside the link added last.
    const int answer = Message::select(this, kx_replaceMacroText(QStringLiteral("$TR(PELMORA)"), nullptr, nullptr),
                                       kx_replaceMacroText(text, nullptr, nullptr), QString(),
                                       {{1, "ICON_ELSTER", QSize(24, 24), QStringLiteral("Steuererklärung per ELSTER versenden")}},
                                       KLT::DialogButton::ButtonType(2), QString());
    // The ELSTER submission of the person is the program's ELSTER wizard.
    if (answer == 1 && (person == BESITZER_STPFL || person == BESITZER_EHEGATTE || person == BESITZER_BEIDE)) {
        // Kind 1 does not pass through this check again, so the call back into createWizzard
        // cannot loop.
        QString name = QStringLiteral("ElsterAbgabe");
        QWidget* wizard = createWizzard(1, name, person);
        if (auto* w = qobject_cast<KLT::Wizard*>(wizard))
            runWizard(this, w);
        else
            delete wizard;
    }
    // Stays false even after a completed ELSTER wizard, because the answer concerns only the way
    // that was asked about.
    return false;
}

void kxQvkMainWindow::startABA(QString& p_person)
{
    // Only the end of the text counts, in any case of letters: "person0" is the taxpayer,
    // "person1" the spouse. Everything else, an empty text included, means both.
    const BesitzerType person = p_person.endsWith(QLatin1String("person0"), Qt::CaseInsensitive) ? BESITZER_STPFL
                                : p_person.endsWith(QLatin1String("person1"), Qt::CaseInsensitive)
                                    ? BESITZER_EHEGATTE
                                    : BESITZER_BEIDE;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer) {
        kltMessageHinweis(this, QStringLiteral("Bitte öffnen Sie zuerst einen Fall."), false,
                          kx_replaceMacroText(QStringLiteral("$TR(PELMORA)"), nullptr, nullptr));
        return;
    }
    // The service needs the tax identification numbers of the persons sent for.
    auto idMissing = [steuer](const QString& path, bool onlyWhenEdited) {
        const DatenBase* record = steuer->findDB(path);
        // A record that does not exist counts as a missing number unless the caller asks for
        // edited records only.
        if (!record)
            return !onlyWhenEdited;
        const bool spouse = path == SampleCaseGenerator::PathEhegatte;
        const Variable* id = record->getVar(spouse ? QStringLiteral("aa6_IdentifikationsnummerString")
                                                   : QStringLiteral("aa1_IdentifikationsnummerString"));
        // A number made up of blanks is treated like an empty one.
        return !id || id->value().toQString().trimmed().isEmpty();
    };
    // For a couple without a spouse record, only the taxpayer's number is required. With "person1"
    // the same absent record blocks the sending, since the spouse is then the one sent for.
    const bool stpflMissing = person != BESITZER_EHEGATTE && idMissing(SampleCaseGenerator::PathStpfl, false);
    const bool ehegatteMissing = person != BESITZER_STPFL && idMissing(SampleCaseGenerator::PathEhegatte, person == BESITZER_BEIDE);
    if (stpflMissing || ehegatteMissing) {
        kltMessageHinweis(this,
                          kx_replaceMacroText(QStringLiteral("Der $TR(PELMORA) ist nur möglich, wenn in den persönlichen "
                                                             "Daten die Identifikationsnummer eingetragen ist."),
                                              nullptr, nullptr)
                              + (stpflMissing && ehegatteMissing
                                     ? QStringLiteral(" Für beide Personen ist keine Identifikationsnummer erfasst.")
                                     : stpflMissing ? QStringLiteral(" Für den Steuerpflichtigen ist keine Identifikationsnummer erfasst.")
                                                    : QStringLiteral(" Für den Ehegatten ist keine Identifikationsnummer erfasst.")),
                          false, kx_replaceMacroText(QStringLiteral("$TR(PELMORA) nicht möglich"), nullptr, nullptr));
        return;
    }
    QString name = QStringLiteral("ABAAbgabe");
    QWidget* wizard = createWizzard(4, name, person);
    // Null arrives here when checkABAPossible refused; the user has then seen the reason and
    // nothing more is shown.
    if (auto* w = qobject_cast<KLT::Wizard*>(wizard))
        runWizard(this, w);
    else
        delete wizard;
}
