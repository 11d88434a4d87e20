// The comparison of the assessment check from the program's own start-up: a
// copy of the sample case goes by ELSTER to the local tax office, which
// assesses it counting 300 € more of the taxpayer's wage, so that the income, the taxable
// income, the tax and what follows from it deviate. "Steuerbescheid prüfen"
// in the Extras menu opens the page "NB[B]"; its button fetches the
// assessment and runs the wizard.
//  - comparison: under "Relevante Abweichungen" the user opens the income
//    tax's part, marks it for an objection, inserts the prepared text that
//    holds "[Datum]", writes the date in its place and takes the letter;
//    the objection step appears, and the saved case file holds the mark,
//    the text and the read flag.
//  - report: with one relevant deviation left unread, forward asks to go on
//    checking and stays; "Drucken" under "Alles" opens the preview, which is
//    printed into a PDF file.
#include <platform/casefile/casefile.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformularpreview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/accordionheader.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/button.h>
#include <platform/widgets/overviewbutton.h>
#include <platform/widgets/segmentedcontrol.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchtextdialog.h>
#include <services/bescheidpruefung/steps/bescheidpruefunginfocenter.h>
#include <services/bescheidpruefung/steps/bescheidpruefungmessages.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefaccordion.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefwidget.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheidpruefung.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/mainapp/elster/printchoice.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// These names are the keys by which the parts and the stored values are looked up, so the tests do
// not depend on how the page captions a deviation. The template's title in Vorlage serves as a
// widget's object name further down.
const QString SteuerVar = QStringLiteral("FestzusetzendeEinkommensteuer");
const QString Einkuenfte = QStringLiteral("SummeDerEinkuenfte");
const QString Vorlage = QStringLiteral("Handwerkerleistungen und haushaltsnahe Dienstleistungen");
const QString Datum = QStringLiteral("14.03.2019");

// Has the external pdftotext write the text of a PDF to its standard output (the last argument
// "-") and returns it as UTF-8. When the tool cannot be started or needs more than 20 seconds the
// result is empty, so a failure shows up in the callers' checks of the text.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

using FilingSteps::stepOf;

// Finds the part of a deviation by its variable. A null widget counts as one without parts, and a
// variable that has no part gives null. open() accepts that null, other callers have to check it.
KLT::BescheidpruefungPruefAccordion* partOf(KLT::BescheidpruefungPruefwidget* widget, const QString& variable)
{
    for (KLT::BescheidpruefungPruefAccordion* part : widget ? widget->accordions() : QList<KLT::BescheidpruefungPruefAccordion*>())
        if (part->getVariable() == variable)
            return part;
    return nullptr;
}

// Opens a part as the user does: a click on its indicator.
void open(KLT::BescheidpruefungPruefAccordion* part)
{
    // A null part is ignored, and a part that is already open gets no second click.
    if (part && part->state() != KLT::AccordionOpen)
        QTest::mouseClick(part->header()->indicator(), Qt::LeftButton);
}

// The office, the case copy and the sending of the return, as the user sends it.
struct Versand {
    // Members are destroyed in reverse order: the fixture comes first here so that its directory,
    // which holds the spool, the certificates and the office's data, outlives the office object
    // declared after it.
    QuonFixture fixture;
    ElsterTestPki::FinanzamtProcess amt;
    QString spool, copy, shots;

    // Prepares everything a run needs and stops with false at the first failure. The order
    // matters: the office is started with the certificate authority's file and the data directory,
    // so both have to be filled before amt.start().
    bool start()
    {
        const QString pki = fixture.dir.filePath(QStringLiteral("pki"));
        spool = fixture.dir.filePath(QStringLiteral("spool"));
        const QString amtData = fixture.dir.filePath(QStringLiteral("finanzamt"));
        QDir().mkpath(pki);
        QDir().mkpath(amtData);
        if (!ElsterTestPki::make(pki))
            return false;
        // The office's file of deviations is keyed by the field's number, not by its data path.
        // The number is looked up in the field table, so the test holds no number of its own; if
        // the path is not found, kz stays empty and start() fails below.
        QString kz;
        for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle())
            if (f.datenpfad == QLatin1String("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"))
                kz = f.kennzahl;
        QFile abw(amtData + QStringLiteral("/abweichungen.json"));
        if (kz.isEmpty() || !abw.open(QIODevice::WriteOnly))
            return false;
        // The amount is in cents: the 300 € of the case appear as 30000.
        abw.write(QJsonDocument(QJsonObject{{kz, -30000}}).toJson());
        // Closing flushes the file; the office is a process of its own and must find the complete
        // JSON when it starts.
        abw.close();
        if (!amt.start(spool, QDir(pki).filePath(QStringLiteral("ca.pem")), amtData))
            return false;
        // The comparison test saves into this file, so it works on a copy and leaves the sample
        // case as it is.
        copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        if (!copySampleCase(copy))
            return false;
        // Saving needs write access, whatever permissions the copy brought along.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // With the variable set, the pictures and the printed report are written to that
        // directory; otherwise they go to the fixture's own.
        shots = qEnvironmentVariable("QUON_SCREENSHOT_DIR", fixture.dir.path());
        return true;
    }

    // Registers the answers for sending the return, in the order the program asks: print and
    // filing dialog, filing wizard, login for the certificate, message of success. It has to be
    // called before the run starts, and before the tests add the dialogs of the check, which come
    // later.
    void expectSending(Interaction::ScriptGuard& script) const
    {
        // The path is a local copied into the lambda below, because the lambda is called long
        // after this method has returned.
        const QString cert = fixture.dir.filePath(QStringLiteral("pki/user.pfx"));
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(answerPrintDialog());
        script.expect(Kind::Dialog).onDialog([cert](QDialog* frame) {
            // This expectation has no title to go by, so the wizard inside the frame tells whether
            // it is the right dialog.
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            // One step forward leads to the certificate's step; its path has to be filled in
            // before the finish button is pressed.
            wizard->forwardButton()->click();
            wizard->zertifikatSchritt()->pfad()->setText(cert);
            wizard->finishButton()->click();
            // A wizard that still runs after the finish button did not complete the filing, so the
            // dialog counts as rejected.
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
    }

    // Opens the case, sends it, and starts the check from the Extras menu.
    void steps(ProgramRun& run, std::function<void()> afterCheck)
    {
        // The steps are only queued here and executed by run.run(). They hold references to run
        // and to this object, so both must live until that call has returned.
        run.then([&run, this] {
               // The option has to name the same directory the office was started with, and it has
               // to be set before anything is sent.
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
               FilingSteps::openCase(run, copy);
           })
            .then(FilingSteps::sendElectronically)
            .then([&run] { FilingSteps::checkAssessmentFromExtras(run); })
            .then([&run] {
                // Without the button nothing is clicked and the wizard's lambda is not reached.
                // The tests notice it by the values that lambda should have filled, such as the
                // list of segments or the reminder's text.
                QPushButton* button = FilingSteps::assessmentCheckButton(run);
                if (button)
                    button->click();
            })
            .then(std::move(afterCheck));
    }
};

} // namespace

// Each test builds its own office, case copy, script and program run, so neither depends on what
// the other left behind.
class TestBescheidvergleichRoad : public QObject
{
    Q_OBJECT
private slots:
    // The work is done in nested dialogs: the wizard's lambda clicks, and the lambdas registered
    // after it answer the dialogs those clicks bring up. They pass their findings through the
    // locals captured by reference, and these are judged once the run is over.
    void comparisonAndObjection()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        // Set before anything else is built, so that the standard paths asked for from here on are
        // Qt's test locations and not the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        Versand versand;
        QVERIFY(versand.start());
        const QDir shots(versand.shots);
        Interaction::ScriptGuard script;
        versand.expectSending(script);

        QStringList problems;
        // Set by the lambda of the comments' window and read by the wizard's lambda right after
        // its click.
        bool kommentareGezeigt = false;
        bool absatzGeschrieben = false;  // the objection's paragraph editor closed
        // Stands in for QVERIFY inside the dialog lambdas: that macro leaves the enclosing
        // function with a plain return, which does not fit a lambda returning int and would not
        // end the test either. A failure is noted and handed back, so the caller can go on or give
        // up.
        auto want = [&](bool ok, const QString& what) {
            if (!ok)
                problems << what;
            return ok;
        };
        // Both start with the opposite of what is expected at the end, so a wizard that never
        // opened cannot pass for a good result.
        bool einspruchSichtbar = false, vorherSichtbar = true;
        QString buttonText, eingabemaske, zurueck, maskeTitel;
        QStringList segmente;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!want(wizard != nullptr, QStringLiteral("kein Prüfassistent")))
                return int(QDialog::Rejected);
            frame->resize(1200, 760);
            // A single step forward has to arrive at step 2, the comparison; the condition below
            // checks the current step as well as the widget.
            wizard->forwardButton()->click();
            auto* step = stepOf<KLT::BescheidpruefungStepBescheidpruefung>(wizard, 2);
            if (!want(step && wizard->currentStepId() == 2 && step->segmentControl(), QStringLiteral("kein Prüfschritt")))
                return int(QDialog::Rejected);
            for (int i = 0; i < step->segmentControl()->count(); ++i)
                segmente << step->segmentControl()->segmentText(i);
            // The visibility of step 4, the objection, is read before the mark is set. Together
            // with the second reading after the mark it shows that the mark made the step appear.
            vorherSichtbar = wizard->isStepVisible(4);
            // Index 0 is the segment "Relevante Abweichungen"; the order is that of the list
            // compared after the run, with "Alles" at 3.
            auto* relevant = step->pruefwidget(0);
            KLT::BescheidpruefungPruefAccordion* part = partOf(relevant, SteuerVar);
            if (!want(part != nullptr, QStringLiteral("kein Teil der Einkommensteuer")))
                return int(QDialog::Rejected);
            open(part);
            // Lets the events caused by the click be handled before the state is checked and the
            // picture is taken.
            QCoreApplication::processEvents();
            want(part->state() == KLT::AccordionOpen, QStringLiteral("Teil nicht geöffnet"));
            frame->grab().save(shots.filePath(QStringLiteral("bescheidvergleich-teil.png")));
            // The button is found by its object name, since its title changes: "Für Einspruch
            // vormerken" before the mark, "Einspruch bearbeiten" after it. The title checked here
            // proves that the deviation is not marked yet.
            auto* vormerken = part->findChild<KLT::OverviewButton*>(QStringLiteral("bescheidpruefwidgetAccordionEinspruch"));
            if (!want(vormerken && vormerken->title() == QStringLiteral("Für Einspruch vormerken"), QStringLiteral("Knopf Für Einspruch vormerken")))
                return int(QDialog::Rejected);
            vormerken->click();
            // The objection's dialogs may come after the click returned: they
            // are done before the next button is pressed.
            want(QTest::qWaitFor([&] { return absatzGeschrieben; }, 30000), QStringLiteral("Absatzeditor nicht geschlossen"));
            buttonText = vormerken->title();
            einspruchSichtbar = wizard->isStepVisible(4);
            frame->grab().save(shots.filePath(QStringLiteral("bescheidvergleich-vorgemerkt.png")));

            // "Erläuterungen anzeigen": the tax office's comments of the person in viewer 18.
            if (auto* kommentare = part->findChild<QPushButton*>(QStringLiteral("bescheidpruefwidgetAccordionKommentare")))
                kommentare->click();
            // There is no waiting here, so the window has to be shown and answered within the
            // click. A missing button ends up here too, because the flag then stays false.
            want(kommentareGezeigt, QStringLiteral("Kommentare des Finanzamts nicht gezeigt"));
            // "Zur Eingabemaske" of the taxable income: its one form, the way back noted.
            KLT::BescheidpruefungPruefAccordion* zve = partOf(relevant, QStringLiteral("ZuVersteuerndesEinkommen"));
            open(zve);
            // A missing part gives a null button, which the next line reports; the lambda then
            // goes on to its end and the checks after the run fail on the empty title.
            auto* maske = zve ? zve->findChild<KLT::OverviewButton*>(QStringLiteral("bescheidpruefwidgetAccordionEingabemaske")) : nullptr;
            if (want(maske != nullptr, QStringLiteral("kein Knopf Zur Eingabemaske"))) {
                maske->click();
                // Several forms: the menu beside the button names each.
                if (maske->title() == QStringLiteral("Zur Eingabemaske")) {
                    auto* menu = zve->findChild<QMenu*>(QStringLiteral("bescheidpruefwidgetEingabemaskeMenu"));
                    if (want(menu && !menu->actions().isEmpty(), QStringLiteral("kein Menü der Eingabemasken"))) {
                        // The action's text is expected in the form the button's own title has
                        // when there is just one form, so one check on the beginning "Zur
                        // Eingabemaske" and a quotation mark covers both cases.
                        maskeTitel = menu->actions().first()->text();
                        menu->actions().first()->trigger();
                        // Triggering an action from code does not close the popup the way a mouse
                        // click on it does.
                        menu->close();
                    }
                } else {
                    maskeTitel = maske->title();
                }
                // An empty page means that no form was opened. The option read next holds the
                // variable to return to, which must be that of the part whose button was pressed.
                eingabemaske = FilingSteps::lastOpenedPage();
                zurueck = kxOptionsGlobal::getOptionData(QStringLiteral("BescheidpruefungOpenDialogVariable"),
                                                         QStringLiteral("Private")).toQString();
            }
            // The wizard is left as rejected in the good case too; whether something went wrong is
            // told by problems alone. The mark and the text must nevertheless be in the case that
            // is saved afterwards.
            return int(QDialog::Rejected);
        });
        // The objection dialog: the new paragraph of the point is written.
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<kltBescheidEinspruchDialog*>(d);
            if (!want(dialog != nullptr, QStringLiteral("kein Einspruchsdialog")))
                return int(QDialog::Rejected);
            dialog->resize(1000, 650);
            // The key ties the open paragraph to the deviation just marked, so a paragraph of
            // another point would be noticed.
            kltBescheidEinspruchItem* item = dialog->liste()->firstOpenItem();
            if (!want(item && item->key() == SteuerVar, QStringLiteral("kein offener Absatz des Punktes")))
                return int(QDialog::Rejected);
            // The paragraph's buttons show what they do: an icon and a tooltip, no stray letter.
            for (QToolButton* b : item->findChildren<QToolButton*>())
                want(!b->icon().isNull() && b->text().isEmpty() && !b->toolTip().isEmpty(),
                     QStringLiteral("Absatzknopf ohne Bild: ") + b->toolTip() + QLatin1Char('/') + b->text());
            // This click brings up the paragraph editor, answered by the next lambda. The line
            // below reads the item at once, so the editor must be closed by the time the click
            // returns.
            item->click();
            want(item->type() == 3 && dialog->uebernehmenButton()->isEnabled(), QStringLiteral("Absatz nicht geschrieben"));
            dialog->grab().save(shots.filePath(QStringLiteral("bescheidvergleich-einspruch.png")));
            dialog->uebernehmenButton()->click();
            // Passes on what the button made of the dialog instead of a fixed value: if the button
            // did not accept it, the result is not an accepted one.
            return dialog->result();
        });
        // The paragraph editor: the prepared text in, its date filled.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* editor = qobject_cast<kltBescheidEinspruchTextDialog*>(d);
            if (!want(editor != nullptr, QStringLiteral("kein Absatzeditor")))
                return int(QDialog::Rejected);
            // The templates' parts carry their title as object name, so findChild() picks the
            // wanted one out of the list.
            auto* part = editor->templates()->findChild<kltBescheidEinspruchTextDialogAccordionpart*>(Vorlage);
            auto* header = part ? part->findChild<kltBescheidEinspruchTextDialogTemplateHeader*>() : nullptr;
            if (!want(header != nullptr, QStringLiteral("keine Vorlage ") + Vorlage))
                return int(QDialog::Rejected);
            // The tool bar's buttons: each an icon and a tooltip, no stray letter.
            for (QAbstractButton* b : editor->findChildren<QToolBar*>().value(0)->findChildren<QAbstractButton*>())
                if (b->isVisibleTo(editor))
                    want(!b->icon().isNull() && b->text().isEmpty() && !b->toolTip().isEmpty(),
                         QStringLiteral("Werkzeugknopf ohne Bild: ") + b->toolTip() + QLatin1Char('/') + b->text());
            header->insertButton()->click();
            QTextDocument* doc = editor->editor()->document();
            // find() returns a cursor with the match selected, or a null cursor if the inserted
            // text has no placeholder.
            QTextCursor platz = doc->find(QStringLiteral("[Datum]"));
            if (!want(!platz.isNull(), QStringLiteral("kein [Datum] im Text")))
                return int(QDialog::Rejected);
            want(editor->editor()->extraSelections().size() >= 1, QStringLiteral("Platzhalter nicht markiert"));
            // Taking over the cursor with its selection makes the typed date replace the whole
            // placeholder: "Die Rechnung vom [Datum]" becomes "Die Rechnung vom 14.03.2019".
            // Without the selection the brackets would stay in the text.
            editor->editor()->setTextCursor(platz);
            QTest::keyClicks(editor->editor(), Datum);
            editor->grab().save(shots.filePath(QStringLiteral("bescheidvergleich-editor.png")));
            editor->acceptButton()->click();
            // Ends the waiting in the wizard's lambda. The early returns above leave the flag
            // unset, so there the wait runs its full 30 seconds and is reported as a problem of
            // its own.
            absatzGeschrieben = true;
            return editor->result();
        });

        // "Erläuterungen anzeigen": the tax office's comments of the person,
        // in a window in front of the running wizard (behind it no window
        // could be used).
        script.expect(Kind::Window).title(QStringLiteral("Kommentare des Finanzamts")).onDialog([&](QDialog* w) {
            auto* viewer = w->findChild<FormularApp*>();
            // The order of the conditions matters, as first() must not be called on an empty list.
            // The last two ask for a parent window that contains the wizard, which is how the
            // viewer is shown to belong to the running check.
            kommentareGezeigt = viewer && !viewer->getLastPages().isEmpty() && viewer->getLastPages().first().getFormNr() == 2567
                                && viewer->getLastPages().first().getBesitzer() == 1
                                && viewer->getLastPages().first().getTitel() == QStringLiteral("Kommentare des Finanzamts")
                                && w->parentWidget() && w->parentWidget()->findChild<KLT::BescheidpruefungWizard*>();
            w->close();
            return int(QDialog::Accepted);
        });
        ProgramRun run;
        // Runs as the step after the wizard and saves over the opened copy; the file is read again
        // below.
        versand.steps(run, [&] {
            run.check(mainWindow()->saveProjectByPath(versand.copy), QStringLiteral("gespeichert"));
        });
        QCOMPARE(run.run(), StillRunning);
        // The collected problems are reported before the single values are compared, so a failure
        // names the step that went wrong and not merely a value that stayed empty.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(segmente, (QStringList{"Relevante Abweichungen", "Ungeprüfte Abweichungen", "Geprüfte Abweichungen", "Alles"}));
        QVERIFY(!vorherSichtbar);
        QVERIFY(einspruchSichtbar);
        QCOMPARE(buttonText, QStringLiteral("Einspruch bearbeiten"));
        QVERIFY2(maskeTitel.startsWith(QStringLiteral("Zur Eingabemaske \"")), qPrintable(maskeTitel));
        QVERIFY2(!eingabemaske.isEmpty(), qPrintable(maskeTitel));
        QCOMPARE(zurueck, QStringLiteral("ZuVersteuerndesEinkommen"));

        // After save and reopen: mark, text and read flag in the case file.
        CaseFile::LoadResult loaded = CaseFile::readCase(versand.copy);
        QVERIFY(loaded.steuer);
        // Looked up in the case just loaded from the file, not in the program's memory, so the
        // checks below prove what was really saved. The cast gives null if the path leads to a
        // table of another type.
        auto* table = dynamic_cast<Bds003_*>(loaded.steuer->GetDB(Bds003_::pfad(1), false, true, false, false));
        QVERIFY(table);
        const TBescheidWerte* w = table->getWerte(SteuerVar);
        QVERIFY(w);
        QCOMPARE(w->einspruch(), int(TBescheidWerte::EinspruchJa));
        QVERIFY(w->isGelesen());
        // Two checks are needed: the date must stand right behind the template's words, and no
        // placeholder may be left anywhere in the text.
        QVERIFY2(w->einspruchText().contains(QStringLiteral("Die Rechnung vom ") + Datum), qPrintable(w->einspruchText()));
        QVERIFY(!w->einspruchText().contains(QStringLiteral("[Datum]")));
    }

    // Opens the relevant parts except one, so that the next step forward has to bring up the
    // reminder, and then prints the comparison. The amounts and the name are taken from the
    // wizard's data during the run and searched for afterwards in the text of the PDF.
    void reminderAndReport()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        Versand versand;
        QVERIFY(versand.start());
        const QDir shots(versand.shots);
        // The print dialog's lambda makes the printer write to this path, and the same file is
        // read back after the run.
        const QString pdf = shots.filePath(QStringLiteral("bescheidvergleich-bericht.pdf"));
        Interaction::ScriptGuard script;
        versand.expectSending(script);

        QStringList problems;
        auto want = [&](bool ok, const QString& what) {
            if (!ok)
                problems << what;
            return ok;
        };
        // Starts with a value other than the expected 2, so a wizard that never got that far fails
        // the comparison.
        int stepAfterReminder = 0;
        QString reminderText, amt, programm, person;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!want(wizard != nullptr, QStringLiteral("kein Prüfassistent")))
                return int(QDialog::Rejected);
            frame->resize(1200, 760);
            wizard->forwardButton()->click();
            auto* step = stepOf<KLT::BescheidpruefungStepBescheidpruefung>(wizard, 2);
            if (!want(step && step->pruefwidget(0) && step->infocenter(), QStringLiteral("kein Prüfschritt")))
                return int(QDialog::Rejected);
            auto* data = qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer());
            // getPersonenText() fills two texts; only the first is looked for in the report.
            QString zweite;
            data->getPersonenText(person, zweite);
            // Every relevant deviation checked but the income.
            for (KLT::BescheidpruefungPruefAccordion* part : step->pruefwidget(0)->accordions())
                if (part->getVariable() != Einkuenfte)
                    open(part);
            // The income must still be unread here. Otherwise going forward would not be a test of
            // the reminder.
            const TBescheidWerte* w = data->getBds003() ? data->getBds003()->getWerte(Einkuenfte) : nullptr;
            if (!want(w && !w->isGelesen(), QStringLiteral("Einkünfte nicht ungeprüft")))
                return int(QDialog::Rejected);
            // The texts are trimmed because blanks around an amount could keep it from being found
            // in the PDF's text.
            amt = w->amtBetrag().getText(2, 12).trimmed();
            programm = w->programmBetrag().getText(2, 12).trimmed();
            frame->grab().save(shots.filePath(QStringLiteral("bescheidvergleich-infospalte.png")));
            // The reminder appears during this click and its lambda chooses to go on checking; the
            // step read on the next line must therefore still be 2.
            wizard->forwardButton()->click();
            stepAfterReminder = wizard->currentStepId();
            // "Alles", then "Drucken".
            step->segmentControl()->setCurrentIndex(3);
            auto* drucken = frame->findChild<QPushButton*>(QStringLiteral("bescheidpruefungDrucken"));
            // Checked after switching to "Alles", the segment whose report is to be printed.
            if (!want(drucken && !drucken->isHidden(), QStringLiteral("kein Knopf Drucken")))
                return int(QDialog::Rejected);
            // Brings up the preview, whose lambda in turn leads to the print dialog.
            drucken->click();
            return int(QDialog::Rejected);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Steuerbescheid prüfen")).onDialog([&](QDialog* d) {
            auto* reminder = qobject_cast<KLT::BescheidpruefungPruefMessage*>(d);
            if (!want(reminder != nullptr, QStringLiteral("keine Erinnerung")))
                return int(QDialog::Accepted);
            // The texts of all labels are gathered, so the check does not depend on which of them
            // holds the sentence.
            for (QLabel* l : reminder->findChildren<QLabel*>())
                reminderText += l->text() + QLatin1Char('\n');
            reminder->weiterPruefenButton()->click();
            // The result set by the button is handed on, as it is this answer that keeps the
            // wizard on its step.
            return reminder->result();
        });
        script.expect(Kind::Window).title(QStringLiteral("Bescheidprüfung")).onDialog([&](QDialog* d) {
            auto* preview = qobject_cast<kxFormularPreview*>(d);
            if (!want(preview != nullptr, QStringLiteral("keine Vorschau")))
                return int(QDialog::Rejected);
            preview->resize(900, 700);
            // Has the preview drawn anew at the changed size before the picture is taken.
            preview->previewWidget()->updatePreview();
            preview->grab().save(shots.filePath(QStringLiteral("bescheidvergleich-vorschau.png")));
            // Printing is asked for while the preview is still open; it is closed only afterwards.
            preview->printButton()->click();
            preview->close();
            return int(QDialog::Accepted);
        });
        script.expect(Kind::Print).title(QStringLiteral("Drucken")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<QPrintDialog*>(d);
            if (!want(dialog && dialog->printer(), QStringLiteral("kein Druckdialog")))
                return int(QDialog::Rejected);
            // Format and file name go to the dialog's own printer before the dialog is accepted,
            // so the report ends up in a file and no real printer is needed.
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });

        ProgramRun run;
        // Nothing is left to do after the check: this test saves no case and judges the report
        // alone.
        versand.steps(run, [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(reminderText.contains(QStringLiteral("Sie haben noch nicht alle relevanten Abweichungen geprüft.")),
                 qPrintable(reminderText));
        QCOMPARE(stepAfterReminder, 2);

        // Read only after the run. If the file is missing or cannot be converted, the text is
        // empty and the next line fails.
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Vergleich des heruntergeladenen Bescheides (Alles)")), qPrintable(text));
        // An empty name has to be ruled out first, since every text contains the empty string.
        QVERIFY2(!person.isEmpty() && text.contains(person), qPrintable(person + QStringLiteral("\n") + text));
        // The report is measured against the amounts the wizard held, the office's and the
        // program's, and not against figures written into the test.
        QVERIFY2(text.contains(amt) && text.contains(programm), qPrintable(amt + QStringLiteral(" / ") + programm + QStringLiteral("\n") + text));
        QVERIFY(text.contains(QStringLiteral("Seite 1")));
        // The income was left unread, yet it must be in the report, because "Alles" was chosen for
        // printing.
        QVERIFY(text.contains(QStringLiteral("Summe der Einkünfte")));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included here, after the class.
QUON_TEST(TestBescheidvergleichRoad)
#include "tst_bescheidvergleichroad.moc"
