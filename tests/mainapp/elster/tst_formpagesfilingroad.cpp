// A new user on a fresh home folder, from the program's own start-up with
// nothing started by hand: a new case entered through the form pages with
// the keyboard only (Tab and Enter from field to field, a refused date
// corrected beside its field, the field's help in the info column, amounts
// shown with thousands separators), filed with a test certificate the local
// tax office issued, the office started by the program itself; the receipt
// shown, the certificate kept for the next send. Before the return is
// complete, the check of the submission names what is missing. The
// transmission report saved as PDF from its window and read back; the
// assessment retrieved through the assessment check, one point marked, the
// objection letter saved as PDF and read back (a single taxpayer's letter).
#include <mainapp/window/localservices.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/druck.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterspool.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/infocenter.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Asks the pages in order for the field and returns the text the user sees, so an amount comes
// back formatted ("42.350,00") and not as the value behind it. A page without the field, or with a
// control that is neither a line nor a combo box, is passed over.
QString shownText(FormularApp* app, const QString& field)
{
    for (kxFormPage* page : app->formPages())
        if (auto* line = qobject_cast<QLineEdit*>(page->getControl(field)))
            return line->text();
        else if (auto* box = qobject_cast<QComboBox*>(page->getControl(field)))
            return box->currentText();
    // A field that was not found gives a text naming it, so a failed comparison in the test says
    // which field was missing instead of showing an empty string.
    return QStringLiteral("(kein Feld %1)").arg(field);
}

// A window as it stands on a small and a common screen, kept in the
// folder when one is named; its size afterwards is the one it had.
void shootAtScreenSizes(QWidget* w, const QString& keep, const QString& name)
{
    // Without a folder nothing is resized either, so an ordinary run leaves the window as it found
    // it.
    if (keep.isEmpty())
        return;
    // Taken before the loop, because the loop leaves the window at the last picture's size.
    const QSize before = w->size();
    for (const QSize& size : {QSize(1024, 768), QSize(1280, 800)}) {
        w->resize(size);
        // The resize and the layout that follows it have to be worked off before the window is
        // grabbed.
        QCoreApplication::processEvents();
        // The name carries the size, for example "zertifikatschritt-1024x768.png". The result of
        // save() is not looked at: the pictures are for people and do not decide the test.
        w->grab().save(QDir(keep).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
    }
    w->resize(before);
    QCoreApplication::processEvents();
}

} // namespace

class TestFormPagesFilingRoad : public QObject
{
    Q_OBJECT
private slots:
    // Works in three parts: the script lists the answers to the questions the program will ask,
    // run.then() queues the steps a user takes, and the checks after run.run() judge what both
    // have collected in the local variables. The callbacks hold these variables by reference, so
    // they must be declared before the callbacks and live until the run is over.
    void newCaseEnteredByKeyboardFiledWithTestCertificate()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        // Declared before the script and the run, so it is destroyed after them: its folder holds
        // the PDFs and options.ini that are read at the end.
        QuonFixture fixture;
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        const QString target = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        // One PIN for both login questions, the issuing of the certificate and the signing. It is
        // searched for in options.ini at the end.
        const QString pin = QStringLiteral("482916");

        // Both start with the value the checks at the end refuse. If the wizard never reaches its
        // certificate page, the test fails instead of passing on untouched defaults.
        bool unsignedOffered = true, testButtonShown = false;
        QString chosenCertificate, incomplete, complete;
        // The expectations are listed in the order the questions come up. The steps below count on
        // it: the receipt is the eighth question, so it has index 7 in asked(), and an expectation
        // put in before it shifts both that index and the counts the steps wait for.
        Interaction::ScriptGuard script;
        // A first try before tax number and account are typed: the check names them, the wizard is left.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(FilingSteps::elsterForTheTaxpayer);
        // The first try only reads the page of the check and ends with Rejected on every path, so
        // nothing is sent from here.
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            // The wizard is looked for first; a frame of another kind leaves check null and the
            // dialog is turned down, with incomplete still empty for the checks at the end.
            auto* check = wizard ? frame->findChild<KLT::ElsterPruefSchritt*>() : nullptr;
            if (!check)
                return int(QDialog::Rejected);
            frame->resize(900, 560);
            frame->show();
            QCoreApplication::processEvents();
            // Read after the events are worked off, so that the page is laid out and filled as the
            // user sees it.
            incomplete = check->text()->toPlainText();
            shootAtScreenSizes(frame, keep, QStringLiteral("vollstaendigkeitspruefung"));
            // Forward is off while something is missing, and the page says so.
            if (wizard->forwardButton()->isEnabled())
                incomplete += QStringLiteral(" (Weiter nicht gesperrt)");
            // click() on a disabled button does nothing, so the wizard has to be on the same page
            // afterwards. This tries the lock itself and not just the look of the button.
            wizard->forwardButton()->click();
            // A finding is added to the text as a marker rather than checked here: a QVERIFY in
            // the callback would return from the callback alone and could not give the dialog's
            // result. The checks at the end look for the markers.
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepPruefen)
                incomplete += QStringLiteral(" (weiter trotz Lücken)");
            return int(QDialog::Rejected);
        });
        // The second try begins with the same print question. This time tax number and account
        // have been typed, and the wizard is taken through to the sending.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(FilingSteps::elsterForTheTaxpayer);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            // If the page is not found, complete stays empty and the later search for "keine
            // Fehler" fails.
            if (auto* check = frame->findChild<KLT::ElsterPruefSchritt*>())
                complete = check->text()->toPlainText();
            if (!wizard->forwardButton()->isEnabled())
                complete += QStringLiteral(" (Weiter gesperrt)");
            // One click must lead from the check to the certificate page. If it does not, the
            // dialog is turned down and the questions listed below are left unasked, which
            // script.verify() reports.
            wizard->forwardButton()->click();
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            KLT::ElsterZertifikatSchritt* step = wizard->zertifikatSchritt();
            // Set to false only now that the certificate page is reached; from here one button
            // with the text is enough to turn it true again.
            unsignedOffered = false;
            for (QAbstractButton* b : step->findChildren<QAbstractButton*>())
                unsignedOffered = unsignedOffered || b->text().contains(QStringLiteral("Ohne Zertifikat"));
            // isVisible() is true only when the parents are visible too, which is why the frame
            // was shown first.
            testButtonShown = step->testzertifikatButton()->isVisible();
            // The key press asks for the name and the PIN before it returns; the Input and the
            // first Login expectation below answer them. The path is therefore read after this
            // line and not before.
            QTest::keyClick(step->testzertifikatButton(), Qt::Key_Space);
            chosenCertificate = step->pfad()->text();
            shootAtScreenSizes(frame, keep, QStringLiteral("zertifikatschritt"));
            wizard->finishButton()->click();
            // A wizard that is still running did not accept the finish, and this is reported as
            // Rejected. Accepted means that it closed itself by way of its own button.
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        // This name comes back twice: with an underscore in the certificate's file name, and as
        // the signer in the office's record.
        script.expect(Kind::Input).title(QStringLiteral("Testzertifikat anfordern")).answerValue(QStringLiteral("Erika Musterfrau"));
        script.expect(Kind::Login).title(QStringLiteral("PIN für das Testzertifikat")).answerLogin(QString(), pin);
        // The login for the signature, with the PIN chosen a moment ago; another one would not fit
        // the certificate just issued.
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QString(), pin);
        // The question the later step waits for. Its text is kept by the script and searched for
        // the transfer ticket at the end.
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // The transmission report saved from its window.
        const QString reportPdf = fixture.dir.filePath(QStringLiteral("Sendebericht.pdf"));
        // Asked when the save button of the report window is pressed, several steps after the
        // receipt.
        script.expect(Kind::FileSave).title(QStringLiteral("Als PDF speichern")).answerValue(reportPdf);
        // The assessment check, worked as the user does: one point marked, the letter saved as PDF.
        const QString punkt = QStringLiteral("SummeDerEinkuenfte");
        const QString begruendung = QStringLiteral("Die Arbeitsmittel sind durch Rechnungen belegt.");
        const QString letterPdf = fixture.dir.filePath(QStringLiteral("Einspruchsschreiben.pdf"));
        const QString objectionPdf = fixture.dir.filePath(QStringLiteral("Einspruch.pdf"));
        QStringList checkSteps;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->resize(1000, 640);
            // Leads the wizard to its objection page and notes the steps it passes in checkSteps,
            // which has to hold "1" to "4" at the end.
            auto* page = FilingSteps::toObjection(wizard, punkt, begruendung, true, checkSteps);
            // Without the page or its letter button there is nothing to save; Rejected leaves the
            // following expectations open, so the script's verification names the place.
            if (!page || !page->letterPdfButton())
                return int(QDialog::Rejected);
            // Printing goes to a file here, so no printer is needed on the machine that runs the
            // test.
            page->printerBox()->setCurrentText(KLT::BescheidpruefungStepEinspruch::pdfDruckerName());
            frame->show();
            QCoreApplication::processEvents();
            shootAtScreenSizes(frame, keep, QStringLiteral("einspruch-ledig"));
            // The letter is saved while the wizard is still open, and the objection is finished
            // after it. The two file questions below stand in the same order and have to be
            // changed together with these lines.
            QTest::keyClick(page->letterPdfButton(), Qt::Key_Space);
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::FileSave).title(QStringLiteral("Einspruchsschreiben als PDF speichern")).answerValue(letterPdf);
        script.expect(Kind::Message).text(QStringLiteral("als PDF gespeichert")).answer(QStringLiteral("OK"));
        // Recognised by its kind alone, so it has to stay behind the titled file question for the
        // letter. The two paths differ, and the letter read back later is not overwritten by this
        // file.
        script.expect(Kind::FileSave).answerValue(objectionPdf);
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch erstellt")).answerIndex(QDialog::Accepted);

        // The window as a user sees it on a small and a common screen.
        auto shoot = [&keep](QWidget* w, const QString& name) {
            // Unlike shootAtScreenSizes this does not put the old size back: after a picture the
            // main window stays at 1280x800 for the steps that follow.
            if (keep.isEmpty())
                return;
            for (const QSize& size : {QSize(1024, 768), QSize(1280, 800)}) {
                w->resize(size);
                QCoreApplication::processEvents();
                w->grab().save(QDir(keep).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
            }
        };
        ProgramRun run;
        QStringList wkOrder, refusedShown;
        QString refused, help, amount, wageHelp;
        // Each starts as the opposite of what the end demands, so a step that did not run cannot
        // pass for a result.
        bool officeAtStart = true, officeWhileFiling = false, first = false;
        int assessments = 0;
        QStringList reportTexts;
        bool reportButtons = false;
        QString checkPage;
        // then() only queues a step; the steps are played one after the other inside run.run(). A
        // step starts after the one before it has returned, which gives the program time to open
        // windows in between.
        run.then([&] {
               // Taken before anything is sent, to show later that it was the filing that started
               // the office.
               officeAtStart = QuonLocalServices::officeRunning();
               // The office will take the work equipment off (110 €): a point to object to.
               run.check(TaxOfficeRun(ElsterSpool::current().root()).deviate(QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel"), 11000),
                         QStringLiteral("Abweichung des Finanzamts"));
               // startCenter() may give null, so it is asked before the button is looked for in
               // it.
               auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(QStringLiteral("Neu")) : nullptr;
               // run.check() notes a problem and goes on, where QVERIFY would merely leave the
               // lambda. The notes are read together after the run.
               run.check(button != nullptr, QStringLiteral("Startcenter-Knopf Neu"));
               if (button)
                   QTest::keyClick(button, Qt::Key_Space);
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                // The key press of the step before has to have made a case and activated it; the
                // pages below are opened for that case.
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("neuer Fall"));
                w->activateWindow();
                // The keys go to the widget with the focus, and a window that is not active has
                // none to offer.
                run.check(QTest::qWaitForWindowActive(w), QStringLiteral("Hauptfenster aktiv"));
                // Personal data: the first field has the focus when the form opens.
                FormularApp* app = openForm(w, 2001);
                run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite Persönliche Daten"));
                // Leaves this step alone; the later ones are still played and add their own
                // problems to the list.
                if (!app || app->formPages().isEmpty())
                    return;
                // Asks for the focus only where the form did not set it itself, so a focus given
                // on opening is not moved.
                if (focusedField().isEmpty())
                    app->focusField();
                for (const auto& [field, text] : QList<QPair<QString, QString>>{
                         {QStringLiteral("aa1_Vorname"), QStringLiteral("Erika")},
                         {QStringLiteral("aa1_Name"), QStringLiteral("Musterfrau")}}) {
                    // The field's own name is the text of the problem, which is enough to find the
                    // place in the list.
                    run.check(tabTo(field, nullptr), field);
                    // type() also leaves the field, so the entry is taken over and the focus
                    // stands on a later field when it returns.
                    type(text);
                }
                run.check(tabTo(QStringLiteral("aa1_Geburtsdatum"), nullptr), QStringLiteral("Geburtsdatum"));
                // The help follows the focus, so it is read with the cursor in the birth date and
                // before type() moves on.
                help = app->window()->findChild<KLT::InfocenterTooltipp*>()
                           ? app->window()->findChild<KLT::InfocenterTooltipp*>()->text()
                           : QStringLiteral("(keine Eingabehilfe)");
                // A date that does not exist: refused beside the field, the text kept.
                type(QStringLiteral("31.02.1980"));
                // The message appears once the field has been left, which type() has done by now.
                refused = app->formPages().first()->controlMessage(QStringLiteral("aa1_Geburtsdatum"));
                // The first entry of refusedShown is the text still standing in the field, the
                // second the message after the correction: "31.02.1980", then an empty string.
                refusedShown << shownText(app, QStringLiteral("aa1_Geburtsdatum"));
                // The refusal does not hold the cursor in the field, so one step back is needed to
                // correct the date.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                run.check(focusedField() == QLatin1String("aa1_Geburtsdatum"), QStringLiteral("Umschalt+Tab zurück"));
                type(QStringLiteral("17.05.1980"));
                refusedShown << app->formPages().first()->controlMessage(QStringLiteral("aa1_Geburtsdatum"));
                // The name, street, number, postcode and town typed here make up the opening of
                // the objection letter, and the identification number has to turn up in both PDFs.
                for (const auto& [field, text] : QList<QPair<QString, QString>>{
                         {QStringLiteral("aa1_Religion"), QStringLiteral("ev")},
                         {QStringLiteral("aa1_IdentifikationsnummerString"), QStringLiteral("86095742719")},
                         {QStringLiteral("aa1_Strasse"), QStringLiteral("Lindenstraße")},
                         {QStringLiteral("aa1_Hausnummer"), QStringLiteral("12")},
                         {QStringLiteral("aa1_PLZ"), QStringLiteral("10115")},
                         {QStringLiteral("aa1_Ort"), QStringLiteral("Berlin")}}) {
                    run.check(tabTo(field, nullptr), field);
                    type(text);
                }
                shoot(w, QStringLiteral("persoenliche-daten"));
            })
            .then([&] {
                // The wage certificate: a new employer by keyboard, its first field takes the input.
                kxQvkMainWindow* w = mainWindow();
                FormularApp* app = openForm(w, 2003);
                // The && keeps a form that did not open from being asked for its button; the
                // return below covers the lines after it.
                run.check(app && app->addButton()->isVisible(), QStringLiteral("Knopf Arbeitgeber hinzufügen"));
                if (!app)
                    return;
                QTest::keyClick(app->addButton(), Qt::Key_Space);
                // Checked without a Tab in between: adding an employer has to put the cursor into
                // the new record by itself. The field that has it instead is named in the problem.
                run.check(focusedField() == QLatin1String("Arbeitgeber"), QStringLiteral("Fokus im neuen Arbeitgeber: ") + focusedField());
                type(QStringLiteral("Muster GmbH"));
                // Typed with a decimal comma and without thousands separators, as a user would:
                // "42350" is shown as "42.350,00" afterwards.
                for (const auto& [field, text] : QList<QPair<QString, QString>>{
                         {QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("42350")},
                         {QStringLiteral("Lohnsteuer"), QStringLiteral("6123,44")},
                         {QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("336,78")}}) {
                    run.check(tabTo(field, nullptr), field);
                    // Only this field's help is kept, between reaching the field and typing into
                    // it, as the next field would replace it.
                    if (field == QLatin1String("Bruttoarbeitslohn"))
                        wageHelp = app->window()->findChild<KLT::InfocenterTooltipp*>()
                                       ? app->window()->findChild<KLT::InfocenterTooltipp*>()->text()
                                       : QString();
                    type(text);
                }
                // Read after the field was left, since the formatting is a matter of the finished
                // entry.
                amount = shownText(app, QStringLiteral("Bruttoarbeitslohn"));
                shoot(w, QStringLiteral("lohnsteuerbescheinigung"));
            })
            .then([&] {
                // Work expenses: Tab goes through the form in its order.
                kxQvkMainWindow* w = mainWindow();
                FormularApp* app = openForm(w, 2005);
                run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite Werbungskosten"));
                if (!app)
                    return;
                if (focusedField().isEmpty())
                    app->focusField();
                // The focus is noted before each entry and once after the last, which gives five
                // names. No tabTo() is used here, because it would search for the field and so
                // hide a wrong order.
                wkOrder << focusedField();
                type(QStringLiteral("24"));
                wkOrder << focusedField();
                type(QStringLiteral("220"));
                wkOrder << focusedField();
                // No professional association: Return passes its line by.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                wkOrder << focusedField();
                // These 110 € of work equipment are the amount the office is going to strike out,
                // 11000 in cents.
                type(QStringLiteral("110"));
                wkOrder << focusedField();
                shoot(w, QStringLiteral("werbungskosten"));
                // The same menu entry begins both tries. The tax number and the account are still
                // missing here on purpose, so the first print question and the first wizard of the
                // script answer it.
                auto* action = w->findChild<QAction*>(QStringLiteral("menu_3066"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln (unvollständig)"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                if (script.asked().size() < 2) {  // the first try not over yet
                    // Taking the counter back plays this step again on the next turn. It waits for
                    // the print question and the wizard of the first try without blocking the
                    // program.
                    --run.played;
                    return;
                }
            })
            .then([&] {
                // What the return needs before it is sent: the tax number
                // (the Berlin format) and the account for the refund.
                kxQvkMainWindow* w = mainWindow();
                // The office assesses 110 € more income than the return
                // claims (the work materials not granted): the check finds the
                // deviation the objection is about.
                const QString office = ElsterSpool::current().root() + QStringLiteral("/finanzamt");
                // The office has not been started yet, so its folder may not be there, and opening
                // a file for writing does not create one.
                QDir().mkpath(office);
                QFile deviations(office + QStringLiteral("/abweichungen.json"));
                // The amount is in cents, so 11000 stands for 110 €. The condition fails when the
                // file cannot be opened and also when nothing was written.
                run.check(deviations.open(QIODevice::WriteOnly) && deviations.write(R"({"0200101": -11000})") > 0,
                          QStringLiteral("Abweichung des Finanzamts"));
                // Closing writes the buffer out, so the file is complete before the office
                // assesses the return.
                deviations.close();
                // Back in the main window after the wizard.
                w->activateWindow();
                // The wizard was a window of its own and had the focus; without this the keys
                // below could go astray.
                run.check(QTest::qWaitForWindowActive(w), QStringLiteral("Hauptfenster wieder aktiv"));
                // The account page is opened twice, once for each field. The record is added for
                // the first of them alone, so the IBAN goes into the same account and not into a
                // second one.
                for (const auto& [form, field, text] : QList<std::tuple<int, QString, QString>>{
                         {2020, QStringLiteral("ad31_Steuernummer.Beide"), QStringLiteral("21/815/08150")},
                         {2021, QStringLiteral("Kontoinhaber"), QStringLiteral("Erika Musterfrau")},
                         {2021, QStringLiteral("IBAN"), QStringLiteral("DE89 3704 0044 0532 0130 00")}}) {
                    FormularApp* app = openForm(w, form);
                    run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite %1").arg(form));
                    // A page that does not open is skipped and noted, and the remaining entries
                    // are still typed.
                    if (!app || app->formPages().isEmpty())
                        continue;
                    // The account is a repeated record: its first one by the form's button.
                    if (form == 2021 && field == QLatin1String("Kontoinhaber"))
                        QTest::keyClick(app->addButton(), Qt::Key_Space);
                    if (focusedField().isEmpty())
                        app->focusField();
                    run.check(tabTo(field, nullptr), field);
                    type(text);
                }
                // The second try, now with everything the check asks for. It uses up the script
                // from the second print question to the receipt.
                auto* action = w->findChild<QAction*>(QStringLiteral("menu_3066"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                // Eight questions: print and wizard twice, the name, two logins and the receipt.
                // Until the last of them has been asked the step repeats itself.
                if (script.asked().size() < 8) {  // the receipt not shown yet
                    --run.played;
                    return;
                }
                // Asked while the program is still up, after the receipt. Together with
                // officeAtStart it shows that the office came up in the course of the filing.
                officeWhileFiling = QuonLocalServices::officeRunning();
                FilingSteps::chooseTransmissionReport(run);
            })
            .then([&] {
                if (kxDokumentVorschau* report = FilingSteps::transmissionReport(run)) {
                    // Texts and buttons are read before the window is closed further down. If no
                    // report opened, the list stays empty and reportButtons false, and both fail
                    // at the end.
                    reportTexts = report->pageTexts();
                    reportButtons = report->druckenButton()->isVisible() && report->speichernButton()->isVisible()
                                    && report->schliessenButton()->isVisible();
                    if (!keep.isEmpty())
                        report->grab().save(QDir(keep).filePath(QStringLiteral("sendebericht.png")));
                    QTest::keyClick(report->speichernButton(), Qt::Key_Space);
                    // Comes after the saving, which has asked for its file and finished by the
                    // time the key press returns.
                    QTest::keyClick(report->schliessenButton(), Qt::Key_Space);
                }
                FilingSteps::checkAssessmentFromExtras(run);
            })
            .then([&] {
                // The key press runs the whole assessment check, with the wizard, the letter and
                // the objection, by the script's last five expectations. A missing button leaves
                // these open for script.verify().
                if (QPushButton* button = FilingSteps::assessmentCheckButton(run))
                    QTest::keyClick(button, Qt::Key_Space);
            })
            .then([&] {
                checkPage = FilingSteps::lastOpenedPage();
                // Both values are read while the case is still active: the retrieval has to be
                // recorded for the taxpayer, and there has to be exactly one assessment.
                first = AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangBescheidabruf, BESITZER_STPFL).isFilled();
                assessments = ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count();
            });
        // Plays the queued steps. StillRunning means that the program had not ended by itself
        // before the last step, otherwise the values below would be incomplete.
        QCOMPARE(run.run(), StillRunning);
        // The office's deviation belongs to this road only.
        QFile::remove(ElsterSpool::current().root() + QStringLiteral("/finanzamt/abweichungen.json"));
        // Comes before the detailed checks, because a field that was not reached explains most of
        // what would fail after it.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        // Holds the other direction too: a question that was expected and never asked is a
        // failure, not just an unexpected one.
        QVERIFY(script.verify());

        // The form pages.
        QVERIFY2(help.contains(QStringLiteral("Tag, Monat und Jahr der Geburt")), qPrintable(help));
        QVERIFY2(wageHelp.contains(QStringLiteral("Zeile 3")), qPrintable(wageHelp));
        QVERIFY2(refused.contains(QStringLiteral("gültiges Datum")), qPrintable(refused));
        QCOMPARE(refusedShown, (QStringList{QStringLiteral("31.02.1980"), QString()}));
        QCOMPARE(amount, QStringLiteral("42.350,00"));
        QCOMPARE(wkOrder, (QStringList{QStringLiteral("Entfernungskm"), QStringLiteral("Arbeitstage"),
                                       QStringLiteral("Berufsverbaende"), QStringLiteral("Arbeitsmittel"),
                                       QStringLiteral("Fortbildungskosten")}));
        // The certificate road: no unsigned sending, a test certificate issued and kept.
        QVERIFY(!unsignedOffered);
        QVERIFY(testButtonShown);
        // The file name is formed from the name given to the Input question, with the blank turned
        // into an underscore.
        QVERIFY2(chosenCertificate.endsWith(QStringLiteral("Testzertifikat-Erika_Musterfrau.pfx")), qPrintable(chosenCertificate));
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigSelection"), QStringLiteral("Printer")).toInt() > 0);
        // Path and last used certificate must both name the file just issued, so that the next
        // send can offer it again.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigPath"), QStringLiteral("Printer")).toQString(),
                 chosenCertificate);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigZuletzt"), QStringLiteral("Printer")).toQString(),
                 chosenCertificate);
        QFile options(fixture.dir.filePath(QStringLiteral("options.ini")));
        QVERIFY(options.open(QIODevice::ReadOnly));
        // Looked for in the raw bytes of the file, so it would be found under any key: the PIN is
        // asked for each time and is not to be kept with the path.
        QVERIFY(!options.readAll().contains(pin.toUtf8()));
        // The office the program started on its own spool verified the signature.
        QVERIFY(!officeAtStart);
        QVERIFY(officeWhileFiling);
        // One JSON object per line, so readLine() takes the first transmission and leaves later
        // entries, such as the retrieval of the assessment, aside.
        QFile proto(ElsterSpool::current().root() + QStringLiteral("/finanzamt/protokoll.jsonl"));
        QVERIFY2(proto.open(QIODevice::ReadOnly), qPrintable(proto.fileName()));
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        // Taken from the office's record and not from the program's, so it tells what the
        // receiving side made of the signature.
        QVERIFY(seen.value(QStringLiteral("signiert")).toBool());
        QCOMPARE(seen.value(QStringLiteral("unterzeichner")).toString(), QStringLiteral("Erika Musterfrau"));
        // Receipt and assessment.
        QVERIFY2(script.asked().value(7).text.contains(QStringLiteral("Transferticket")), qPrintable(script.asked().value(7).text));
        const QString ticket = seen.value(QStringLiteral("ticket")).toString();
        // Needed before the searches for the ticket: contains() is true for an empty string, and
        // the checks of the window and the PDF would then prove nothing.
        QVERIFY(!ticket.isEmpty());
        QVERIFY(reportTexts.join(QLatin1Char('\n')).contains(ticket));
        // The completeness check: the tax number named while missing (the
        // identification number was typed; this return brings no refund, so
        // no account is asked for), nothing once it is typed.
        QVERIFY2(incomplete.contains(QStringLiteral("Die Steuernummer fehlt")), qPrintable(incomplete));
        // The account was missing as well in the first try and must still not be named.
        QVERIFY2(!incomplete.contains(QStringLiteral("IBAN")), qPrintable(incomplete));
        // This and the next check look for the markers set in the first wizard callback: going on
        // in spite of gaps, and a forward button left enabled.
        QVERIFY2(!incomplete.contains(QStringLiteral("weiter trotz")), qPrintable(incomplete));
        QVERIFY2(!incomplete.contains(QStringLiteral("Weiter nicht gesperrt")), qPrintable(incomplete));
        QVERIFY2(incomplete.contains(QStringLiteral("„Weiter“ ist gesperrt")), qPrintable(incomplete));
        QVERIFY2(!complete.contains(QStringLiteral("Weiter gesperrt")), qPrintable(complete));
        QVERIFY2(!incomplete.contains(QStringLiteral("Identifikationsnummer")), qPrintable(incomplete));
        QVERIFY2(complete.contains(QStringLiteral("keine Fehler")), qPrintable(complete));
        // The transmission report, saved as PDF from its window and read back.
        QVERIFY(reportButtons);
        const QString report = FilingSteps::pdfText(reportPdf);
        QVERIFY2(report.contains(ticket), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("86095742719")), qPrintable(report));
        // The IBAN may be printed in groups of four, so the blanks are taken out before comparing.
        QVERIFY2(QString(report).remove(QLatin1Char(' ')).contains(QStringLiteral("DE89370400440532013000")), qPrintable(report));
        QVERIFY2(report.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(report));
        // The assessment came through the check, which ran its four steps.
        QVERIFY(first);
        QCOMPARE(assessments, 1);
        // The four steps in their order, each once; a step skipped or visited twice changes the
        // list.
        QCOMPARE(checkSteps, (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(checkPage, QStringLiteral("NB[B]"));
        // The letter of a single taxpayer, filled from the case and the assessment.
        const QString brief = FilingSteps::pdfText(letterPdf);
        QVERIFY2(!brief.isEmpty(), qPrintable(letterPdf));
        // A square bracket left in the text would be a placeholder of the template that was not
        // filled.
        QVERIFY2(!brief.contains(QLatin1Char('[')) && !brief.contains(QLatin1Char(']')), qPrintable(brief));
        // Wording that belongs to a couple's letter must not get into that of a single taxpayer.
        QVERIFY2(!brief.contains(QStringLiteral("Ehefrau")) && !brief.contains(QStringLiteral("im Namen")), qPrintable(brief));
        QVERIFY2(!brief.contains(QStringLiteral("Erika Beispiel")), qPrintable(brief));
        // Sender and address stand on lines of their own in the letter; the text read back joins
        // them with single blanks, and the comparison relies on that.
        QVERIFY2(brief.startsWith(QStringLiteral("Erika Musterfrau Lindenstraße 12 10115 Berlin")), qPrintable(brief));
        QVERIFY2(brief.endsWith(QStringLiteral("Mit freundlichen Grüßen Erika Musterfrau")), qPrintable(brief));
        QVERIFY2(brief.contains(QStringLiteral("Steuernummer: 21/815/08150")), qPrintable(brief));
        QVERIFY2(brief.contains(QStringLiteral("86095742719")), qPrintable(brief));
        QVERIFY2(brief.contains(QStringLiteral("- Summe der Einkünfte")), qPrintable(brief));
        // The date of the assessment depends on the day of the run, so only its form is fixed, two
        // digits, two digits and four.
        QVERIFY2(QRegularExpression(QStringLiteral("für 2018 vom \\d\\d\\.\\d\\d\\.\\d{4} lege ich Einspruch ein"))
                     .match(brief).hasMatch(),
                 qPrintable(brief));
        // Only for looking at. The exit code is ignored, so a machine without pdftoppm does not
        // fail the test.
        if (!keep.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                           QStringLiteral("-singlefile"), letterPdf,
                                                           QDir(keep).filePath(QStringLiteral("einspruchsschreiben-ledig"))});
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this .cpp; without
// it the code moc generates for the class would be missing when linking.
QUON_TEST(TestFormPagesFilingRoad)
#include "tst_formpagesfilingroad.moc"
