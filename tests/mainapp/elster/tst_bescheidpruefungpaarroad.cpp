// The assessment check of a married couple from the program's own start-up,
// on copies of the sample case (docs/taxcalc.md, "the sample case": wages
// of 42,350.00 € and 28,100.00 €, one child; income tax 13,320.00 €,
// surcharge 604.56 €, 6,460.22 € withheld: a back payment of 7,464.34 €).
//
// The joint return sent as the print dialog offers it, only the taxpayer
// ticked, or with both ticked: the office receives both spouses' wages and
// assesses the couple's back payment; each spouse's check finds the filing, fetches the
// assessment and shows agreement; the computation's details show the
// comparison of §31.
//
// A paper assessment typed in, of the other sign: with 15,000.00 € wage tax
// withheld the program computes a refund of 15,336.78 − 13,924.56 =
// 1,412.22 €; the paper assessment sets 16,144.44 € income tax and the
// same surcharge, 16,749.00 € in all: a back payment of 1,412.22 €. The
// check compares it (no filing needed), tells the 2,824.44 € to the
// couple's disadvantage, the income tax is marked for an objection in the
// comparison and its reason stands in the objection letter.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datehelper.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterfelder.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kxformularpreview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/overviewbutton.h>
#include <platform/widgets/segmentedcontrol.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefaccordion.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefwidget.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheidpruefung.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepeinspruch.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepergebnispruefung.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/support/testmain.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace FilingSteps;

namespace {

// The plain text of a label's rich text, as the user reads it.
QString plain(const QLabel* label)
{
    // A failed findChild hands in a null pointer. The empty text it gives makes the later
    // comparison fail with a readable message instead of crashing the handler.
    if (!label)
        return QString();
    // The label's text is HTML with macros in it, so the macros are replaced first and the tags
    // are then dropped by a QTextDocument. simplified() turns line breaks and runs of spaces into
    // single spaces, so a phrase that the layout wraps is still found as one piece.
    QTextDocument doc;
    doc.setHtml(kx_macroPlain(label->text()));
    return doc.toPlainText().simplified();
}

// The page "NB[B]" open and its button of the person's check pressed.
void checkFromPage(QuonProgramRun::ProgramRun& run, const QString& button)
{
    // The page has to be open before its button can be looked for. The events are processed in
    // between because the search below accepts only a visible page.
    checkAssessmentFromExtras(run);
    QCoreApplication::processEvents();
    QPushButton* b = nullptr;
    // The main window can hold several path dialogs, hidden ones among them. Path and visibility
    // together pick the right one, and b stays null if no such page is showing.
    for (kxDlgPathDialog* p : QuonProgramRun::mainWindow()->findChildren<kxDlgPathDialog*>())
        if (p->dlgPath() == QLatin1String("NB[B]") && p->isVisible())
            b = p->findChild<QPushButton*>(button);
    // The missing button is reported through run.check under its object name, and the click is
    // guarded so that the run can go on to the evaluation.
    run.check(b != nullptr, QStringLiteral("Knopf ") + button);
    if (b)
        b->click();
}

// Looks up the number under which a field is transmitted: the first entry of the field table whose
// data path is exactly the given one. An unknown path gives an empty string, under which the
// received record has no wage, so the comparison of the amounts fails.
QString kennzahl(const QString& dataPath)
{
    for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle())
        if (f.datenpfad == dataPath)
            return f.kennzahl;
    return QString();
}

} // namespace

// Each test builds its own fixture, case copy and script, so none depends on what another has left
// behind. The dialogs are answered by handlers queued beforehand; the handlers write what they see
// into local variables, and the comparisons follow after the run. QVERIFY and QCOMPARE leave the
// function by a plain return, which a handler returning int cannot do.
class TestBescheidpruefungPaarRoad : public QObject
{
    Q_OBJECT
private slots:
    // Sent with the taxpayer ticked (as the dialog offers it) or with both.
    void jointReturnSentForOneSpouseIsCheckedByEach_data()
    {
        // The one column decides who is ticked in the print dialog. The expected figures are the
        // same in both rows, since a joint return covers the couple either way.
        QTest::addColumn<bool>("beide");
        QTest::newRow("taxpayer ticked") << false;
        QTest::newRow("both ticked") << true;
    }
    // Files the return once and then opens the check from both spouses' buttons. The run has to
    // file first, because each check fetches the assessment that the office made from this filing;
    // the computation's details are read last, from the same open case.
    void jointReturnSentForOneSpouseIsCheckedByEach()
    {
        QFETCH(bool, beide);
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        // Qt's standard paths are switched to their test locations before the fixture is built, so
        // that settings and data of the user who runs the test are left alone.
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        // The office keeps its files below the fixture's directory. It is prepared before it is
        // started, and both must succeed before any step of the program relies on it.
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        // Owner read and write are set explicitly, so the case can be changed and saved whatever
        // permissions the copy arrived with.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString cert = office.pki(QStringLiteral("user.pfx"));
        const QDir shots = screenshotDir(fixture.dir.path());

        Interaction::ScriptGuard script;
        // "Drucken und Abgabe" as it offers itself: the taxpayer ticked, the spouse not.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog([beide](QDialog* d) {
            // Only the row with both ticked is worked by hand here. The other row, and a dialog of
            // an unexpected class, goes to the shared helper that files for the taxpayer.
            auto* dialog = qobject_cast<kxPrintDialog*>(d);
            if (!dialog || !beide)
                return elsterForTheTaxpayer(d);
            // The kind of filing is found by the entry's data, not by its position, so the order
            // of the entries in the box does not matter. Both persons are then ticked explicitly
            // instead of relying on what the dialog preselects.
            dialog->abgabeart()->setCurrentIndex(dialog->abgabeart()->findData(2));
            dialog->stpfl()->setChecked(true);
            dialog->gatte()->setChecked(true);
            dialog->okButton()->click();
            return dialog->result();
        });
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) { return sendWithCertificate(frame, cert); });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // The defaults of the amount, the refund and the deviation are the opposite of what the
        // test expects: -1 cents, a refund, a deviation. A value that was not filled in therefore
        // cannot pass for a correct one.
        struct Seen {
            int person = 0;
            int step = 0;
            qint64 festgesetzt = -1;
            bool erstattung = true;
            bool abweichung = true;
            QString headline;
        };
        QList<Seen> seen;
        QStringList vergleich;
        // One expectation for each spouse's wizard, in the order in which the steps press the
        // buttons. The person is captured by value, since the loop variable is gone by the time
        // the handler runs.
        for (int person : {1, 2})
            script.expect(Kind::Dialog).onDialog([&, person](QDialog* frame) {
                auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
                auto* data = wizard ? qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer()) : nullptr;
                // Without the wizard or its data nothing is added to the list, and the later
                // comparison of its size with 2 reports the failure.
                if (!data)
                    return int(QDialog::Rejected);
                // A fixed size and a round of events come before the picture, so that the layout
                // is settled and the pictures of different runs can be compared. The file name
                // carries row and person, for example bescheidpruefung-paar-beide-person2.png.
                frame->resize(1000, 640);
                frame->show();
                QCoreApplication::processEvents();
                frame->grab().save(shots.filePath(QStringLiteral("bescheidpruefung-paar-%1-person%2.png").arg(beide ? "beide" : "einer").arg(person)));
                // "Details anzeigen": the full comparison in the wizard, with the
                // comparisons of the computation below it.
                for (QPushButton* b : frame->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("Details anzeigen") && b->isVisible())
                        b->click();
                // The click on the details shows further widgets. Their visibility, tested next,
                // is only right once the pending events have been handled.
                QCoreApplication::processEvents();
                auto* rechnungen = frame->findChild<QLabel*>(QStringLiteral("bescheidpruefwidgetVergleichsrechnungen"));
                // The label sits in the scrolled content, which sits in the viewport, which sits
                // in the scroll area: hence three parents up. It is scrolled into view for the
                // picture; its text could be read without that.
                if (rechnungen && rechnungen->isVisible()) {
                    if (auto* area = qobject_cast<QScrollArea*>(rechnungen->parentWidget()->parentWidget()->parentWidget()))
                        area->ensureWidgetVisible(rechnungen);
                    QCoreApplication::processEvents();
                    frame->grab().save(shots.filePath(QStringLiteral("bescheidpruefung-paar-%1-details-person%2.png").arg(beide ? "beide" : "einer").arg(person)));
                    // Added only when the label is really showing, so a list of two entries also
                    // proves that both wizards displayed the comparisons.
                    vergleich << plain(rechnungen);
                }
                // The amount is kept without a sign, and its direction separately in the refund
                // flag; both are needed to tell a back payment from a refund of the same size.
                seen << Seen{data->getBesitzer(), wizard->currentStepId(), data->getFestsetzungsbetrag().cents(),
                             data->isBescheidErstattung(), data->hatAbweichung(),
                             plain(frame->findChild<QLabel*>(QStringLiteral("bescheidErgebnisBox")))};
                // Rejecting ends the wizard without finishing it, so the second spouse's check
                // starts from the same case and the same filing.
                return int(QDialog::Rejected);
            });

        ProgramRun run;
        QString details;
        // Starts at -1 so that a step that was not reached cannot look like a recorded person.
        int filedFor = -1;
        run.then([&] {
               office.useInProgram();
               openCase(run, copy);
           })
            .then([] { sendElectronically(); })
            .then([&] {
                // Read directly after sending and before either check is opened, so the value is
                // what the sending itself recorded. It has to be the couple in both rows, even
                // where only the taxpayer was ticked.
                filedFor = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_KEINER).getBesitzerNr();
                checkFromPage(run, QStringLiteral("action_Bescheidpruefung1"));
            })
            .then([&] { checkFromPage(run, QStringLiteral("action_Bescheidpruefung2")); })
            .then([&] {
                run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                          QStringLiteral("Ansicht > Steuerberechnung"));
            })
            .then([&] {
                // The form may be missing if the menu entry did not open it; the details then stay
                // empty and the first piece searched for fails.
                FormularApp* form = shownForm(mainWindow());
                auto* text = form ? form->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
                // The soft hyphen U+00AD is an invisible break mark inside long words. Left in, it
                // would split a word such as "Steuerersparnis" and the plain text search would
                // miss it.
                details = text ? text->toPlainText().remove(QChar(0x00AD)) : QString();
            });
        // The outcome of the run is compared first, then the problems noted by the steps, then the
        // script. The first failure ends the test, so the message printed is the one nearest to
        // the cause.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The office's record: one return, with both spouses' wages in it.
        QJsonObject received;
        // Each line of the protocol is a JSON object of its own. A line that does not parse gives
        // an empty object, and records of another kind are passed over by their datenart.
        for (const QString& line : office.protocol()) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            if (o.value(QStringLiteral("datenart")).toInt() == ElsterAPI::DatenartESt)
                received = o;
        }
        const QJsonObject werte = received.value(QStringLiteral("werte")).toObject();
        // Goes from the data path to the transmitted number, from there to the stored text and on
        // to cents. Comparing whole cents avoids any question of number format or rounding.
        const auto cents = [&werte](const QString& dataPath) {
            return DatenTyp::fromStorageText(werte.value(kennzahl(dataPath)).toString()).toEuro().cents();
        };
        // The paths differ only in [M] and [F], one for each spouse. 42,350.00 € is 4235000 cents
        // and 28,100.00 € is 2810000 cents; the second must be there although one row ticks only
        // the taxpayer.
        QCOMPARE(cents(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn")), qint64(4235000));
        QCOMPARE(cents(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn")), qint64(2810000));
        // The case's record of the filing is the couple's.
        QCOMPARE(filedFor, int(BESITZER_BEIDE));

        // Each spouse's check: the assessment fetched, the couple's back
        // payment of 7,464.34 €, as the return computed it.
        QCOMPARE(seen.size(), 2);
        // The checks ran one after the other, so entry 0 belongs to person 1 and entry 1 to person
        // 2.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(seen.at(i).person, i + 1);
            // 13,320.00 € income tax and 604.56 € surcharge make 13,924.56 €; less the 6,460.22 €
            // withheld, 7,464.34 € remain, which is 746434 cents. Both spouses see this one
            // amount, not a share of it.
            QCOMPARE(seen.at(i).festgesetzt, qint64(746434));
            QVERIFY(!seen.at(i).erstattung);
            QVERIFY(!seen.at(i).abweichung);
            // With results that agree the wizard stands at step 2 here, while the typed assessment
            // with its deviation opens at step 1 in the next test.
            QCOMPARE(seen.at(i).step, 2);
            QVERIFY2(seen.at(i).headline.contains(QStringLiteral("Alles anerkannt!"))
                         && seen.at(i).headline.contains(QStringLiteral("Nachzahlung: 7.464,34")),
                     qPrintable(seen.at(i).headline));
        }

        // The check's details and the computation's details compare the child allowances with the
        // child benefit: a saving of 2,380 € above the benefit of 2,328 €.
        for (const char* piece : {"Günstigerprüfungen", "Freibeträge für Kinder (7.428,00 €) oder Kindergeld",
                                  "Steuerersparnis durch die Freibeträge", "2.380,00 €", "Anspruch auf Kindergeld",
                                  "2.328,00 €", "Die Freibeträge sind günstiger"})
        {
            // The same phrases are looked for in the computation's details and in both wizards, so
            // the places cannot drift apart unnoticed. The saving of 2,380.00 € exceeds the
            // benefit of 2,328.00 € by 52.00 €, which is why the text must call the allowances the
            // better choice.
            QVERIFY2(details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QStringLiteral("\n") + details));
            QCOMPARE(vergleich.size(), 2);
            for (const QString& shown : vergleich)
                QVERIFY2(shown.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QStringLiteral("\n") + shown));
        }
    }
    // Changes the wage tax, types in the paper assessment, and then works the wizard through to
    // the objection letter. The change comes first, because the program's refund, against which
    // the paper is compared, depends on it. One handler walks through the whole wizard and answers
    // the objection dialog from within.
    void typedPaperAssessmentOfTheOtherSignIsCheckedAndObjected()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QDir shots = screenshotDir(fixture.dir.path());
        // The amount is the difference of the two income taxes, 16,144.44 € - 13,320.00 €. The
        // same string is entered as the reason and later searched for in the letter, so it must
        // stay one constant.
        const QString grund = QStringLiteral("Die Einkommensteuer ist um 2.824,44 € zu hoch festgesetzt.");
        // The assessment of today: its objection period runs.
        const QString datum = DateHelper::today().toQDate().toString(QStringLiteral("dd.MM.yyyy"));

        Interaction::ScriptGuard script;
        // Extras > "Papierbescheid eingeben": the figures of the paper, typed in.
        QStringList typed;
        // Fills the paper's form by the names of its fields. If the frame or its form view is
        // missing, view is null, the loop does not run and the count of typed fields shows it
        // afterwards.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* frame = qobject_cast<kxDlgInfoFrame*>(d);
            kxFormView* view = frame && frame->getTop() ? frame->getTop()->formView() : nullptr;
            const QMap<QString, QString> felder{{QStringLiteral("Bescheiddatum"), datum},
                                                 {QStringLiteral("Einkommensteuer"), QStringLiteral("16.144,44")},
                                                 {QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("604,56")}};
            // A row counts only if it is editable, is one of the three fields, lies in the
            // taxpayer's assessment table and accepts the text. The table's path matters because
            // the form may show fields of the same name from other records.
            for (int r = 0; view && r < view->rowCount(); ++r)
                if (view->isEditableRow(r) && felder.contains(view->fieldAt(r))
                    && view->recordPathAt(r).startsWith(QLatin1String("Losst_[M]\\Bds003_"))
                    && view->setFieldText(r, felder.value(view->fieldAt(r))))
                    typed << view->fieldAt(r);
            return int(QDialog::Accepted);
        });
        struct Seen {
            int startStep = 0;
            bool papier = false;
            qint64 amt = 0, programm = 0;
            QString differenzArt, differenzWert;
            QString ergebnis, brief;
            QStringList einsprueche;
        } seen;
        // Step 1 is read before anything is clicked, since the later clicks change the step and
        // the labels that are shown.
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            auto* data = wizard ? qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer()) : nullptr;
            if (!data)
                return int(QDialog::Rejected);
            frame->resize(1000, 640);
            frame->show();
            QCoreApplication::processEvents();
            seen.startStep = wizard->currentStepId();
            seen.papier = data->isPapierBescheid();
            // Amount and direction are joined into one signed number: a refund counts as positive,
            // a back payment as negative. The office gives -141222 and the program +141222, which
            // are 282444 cents apart; without the sign the two would look equal.
            seen.amt = (data->isBescheidErstattung() ? 1 : -1) * data->getFestsetzungsbetrag().cents();
            seen.programm = (data->isProgrammErstattung() ? 1 : -1) * data->getProgrammwert().cents();
            seen.differenzArt = plain(frame->findChild<QLabel*>(QStringLiteral("download-differenz-art")));
            seen.differenzWert = plain(frame->findChild<QLabel*>(QStringLiteral("download-differenz-wert")));
            frame->grab().save(shots.filePath(QStringLiteral("papierbescheid-schritt1.png")));
            // Moves on from the overview to the comparison; the accordions sought next are looked
            // up only after the events have been handled.
            wizard->forwardButton()->click();
            QCoreApplication::processEvents();
            // In "Alles": the income tax's part, marked with its reason in the editor.
            KLT::BescheidpruefungPruefAccordion* part = nullptr;
            // The search is limited to segment 3, because the same variable may have an accordion
            // in another segment too. Only the one that belongs to the festgesetzte
            // Einkommensteuer is wanted.
            for (auto* widget : frame->findChildren<KLT::BescheidpruefungPruefwidget*>())
                if (widget->getSegment() == 3)
                    for (KLT::BescheidpruefungPruefAccordion* a : widget->accordions())
                        if (a->getVariable() == QLatin1String("FestzusetzendeEinkommensteuer"))
                            part = a;
            if (!part)
                return int(QDialog::Rejected);
            // Queued only now, from inside the running handler, because the objection dialog is
            // raised by the click below while the wizard is still open. It must be in place before
            // that click.
            script.expect(Kind::Dialog).title(QStringLiteral("Einspruch")).onDialog([&](QDialog* d) {
                auto* dialog = qobject_cast<kltBescheidEinspruchDialog*>(d);
                if (!dialog)
                    return int(QDialog::Rejected);
                // The blocks are a local copy. The new type and text take effect only through
                // setTextblocks, which has to come before the dialog is accepted.
                QVector<EinspruchTextblock> blocks = dialog->getTextblocks();
                for (EinspruchTextblock& b : blocks)
                    if (b.key == QLatin1String("FestzusetzendeEinkommensteuer")) {
                        b.type = EinspruchTextblock::Grund;
                        b.text = QStringLiteral("<p>") + grund + QStringLiteral("</p>");
                    }
                dialog->setTextblocks(blocks);
                return int(QDialog::Accepted);
            });
            part->content()->einspruchButton()->click();
            // Every deviation read: going on asks nothing more.
            for (const QString& name : data->getBds003()->alleVariablenNamen())
                data->getBds003()->getWerte(name)->setGelesen(true);
            // Goes on to the result. The deviations were marked as read just before, as otherwise
            // the wizard could stop here to ask about them.
            wizard->forwardButton()->click();
            QCoreApplication::processEvents();
            // Only the variable names of the marked points are kept; the test later expects
            // exactly one.
            for (const auto& e : data->getEinsprueche())
                seen.einsprueche << e.first;
            auto* result = stepOf<KLT::BescheidpruefungStepErgebnispruefung>(wizard, 3);
            if (!result)
                return int(QDialog::Rejected);
            // Collects the result box and each visible label of the step, one per line. Hidden
            // labels are left out, so the text is what the user can actually read.
            seen.ergebnis = plain(result->resultBox());
            for (QLabel* l : result->findChildren<QLabel*>())
                if (l->isVisible())
                    seen.ergebnis += QLatin1Char('\n') + plain(l);
            // The frame gets the screen's size less 80 and 120 pixels: 1200 x 680 for the larger
            // screen and 944 x 648 for the smaller.
            for (const QSize& screen : {QSize(1280, 800), QSize(1024, 768)}) {
                frame->resize(screen.width() - 80, screen.height() - 120);
                QCoreApplication::processEvents();
                frame->grab().save(shots.filePath(QStringLiteral("papierbescheid-ergebnis-%1.png").arg(screen.width())));
            }
            // The letter is chosen before going forward, since the next step is expected to show a
            // letter with a preview.
            result->briefButton()->setChecked(true);
            wizard->forwardButton()->click();
            QCoreApplication::processEvents();
            // Step 4's preview is flattened by simplified(), so that the reason is found even
            // where the letter breaks it over two lines.
            auto* letter = stepOf<KLT::BescheidpruefungStepEinspruch>(wizard, 4);
            if (letter && letter->previewPage())
                seen.brief = letter->previewPage()->toPlainText().simplified();
            frame->grab().save(shots.filePath(QStringLiteral("papierbescheid-einspruch.png")));
            // The wizard is left without finishing; the letter is judged by its preview and
            // nothing is printed or sent.
            return int(QDialog::Rejected);
        });

        ProgramRun run;
        run.then([&] {
               openCase(run, copy);
               // The taxpayer's wage certificate: 15,000.00 € wage tax withheld.
               FormularApp* app = openForm(mainWindow(), 2003);
               // A missing form and a missing field both end as row -1, and the check reports
               // them. The && keeps setFieldText from being called with that row.
               const int row = app ? rowOfField(app, QStringLiteral("Lohnsteuer"), -1) : -1;
               run.check(row >= 0 && app->getFormView()->setFieldText(row, QStringLiteral("15.000,00")),
                         QStringLiteral("Lohnsteuer eingetragen"));
           })
            .then([&] { run.check(triggerMenu(mainWindow(), 9736), QStringLiteral("Extras > Papierbescheid eingeben")); })
            .then([&] { checkFromPage(run, QStringLiteral("action_Bescheidpruefung1")); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Exactly three: fewer means a field was not found or refused its text, more means one was
        // filled twice.
        QCOMPARE(typed.size(), 3);

        // The typed assessment is compared, not waved through: the office
        // wants 1,412.22 € where the program refunds 1,412.22 €.
        QVERIFY(seen.papier);
        QCOMPARE(seen.startStep, 1);
        // 16,749.00 € less the 15,336.78 € withheld is 1,412.22 € to pay, and 15,336.78 € less
        // 13,924.56 € is 1,412.22 € to get back. Equal amounts with opposite signs show whether
        // the direction is taken into account.
        QCOMPARE(seen.amt, qint64(-141222));
        QCOMPARE(seen.programm, qint64(141222));
        QCOMPARE(seen.differenzArt, QStringLiteral("Zu Ihrem Nachteil:"));
        QVERIFY2(seen.differenzWert.contains(QStringLiteral("2.824,44")), qPrintable(seen.differenzWert));
        // The marked point, in the result and in the letter with its reason.
        QCOMPARE(seen.einsprueche, QStringList{QStringLiteral("FestzusetzendeEinkommensteuer")});
        // The result names the point by its title, and the letter must carry the reason word for
        // word, so the mark made in step 2 is followed through to both later steps.
        QVERIFY2(seen.ergebnis.contains(QStringLiteral("Festgesetzte Einkommensteuer")), qPrintable(seen.ergebnis));
        QVERIFY2(seen.brief.contains(grund), qPrintable(seen.brief));
    }

    // The same paper assessment typed in under the taxpayer (Extras >
    // "Papierbescheid eingeben"), checked from the spouse's button: a joint
    // assessment covers both, so the spouse's check finds it, compares the
    // couple's figures (the office's back payment of 1,412.22 € against the
    // program's refund of 1,412.22 €) and, under "Alles", prints what the
    // screen shows, the comparison of §31 included: a saving of 2,380.00 €
    // by the child allowances (7,428.00 €) against child benefit of 2,328.00 €.
    void paperAssessmentOfTheTaxpayerIsCheckedByTheSpouseAndPrinted()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QDir shots = screenshotDir(fixture.dir.path());
        const QString datum = DateHelper::today().toQDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QString pdf = fixture.dir.filePath(QStringLiteral("vergleich.pdf"));

        Interaction::ScriptGuard script;
        QStringList typed;
        QString tableTyped;
        // Fills the same three fields as the test before, but also remembers the record path,
        // which later shows under which spouse the assessment was stored.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* frame = qobject_cast<kxDlgInfoFrame*>(d);
            kxFormView* view = frame && frame->getTop() ? frame->getTop()->formView() : nullptr;
            const QMap<QString, QString> felder{{QStringLiteral("Bescheiddatum"), datum},
                                                 {QStringLiteral("Einkommensteuer"), QStringLiteral("16.144,44")},
                                                 {QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("604,56")}};
            for (int r = 0; view && r < view->rowCount(); ++r)
                if (view->isEditableRow(r) && felder.contains(view->fieldAt(r))
                    && view->recordPathAt(r).startsWith(QLatin1String("Losst_[M]\\Bds003_"))
                    && view->setFieldText(r, felder.value(view->fieldAt(r)))) {
                    typed << view->fieldAt(r);
                    tableTyped = view->recordPathAt(r);
                }
            return int(QDialog::Accepted);
        });
        // taxpayerTyped starts false and spouseOwn starts true, each the opposite of what is
        // expected, so a handler that ended early cannot pass.
        struct Seen {
            int person = 0;
            bool papier = false;
            qint64 amt = 0, programm = 0;
            QString differenzWert;
            bool taxpayerTyped = false, spouseOwn = true;
        } seen;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            auto* data = wizard ? qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer()) : nullptr;
            if (!data)
                return int(QDialog::Rejected);
            frame->resize(1000, 640);
            frame->show();
            QCoreApplication::processEvents();
            seen.person = data->getBesitzer();
            // The open case is asked directly, beside the wizard's data. This tells apart an
            // assessment found through the taxpayer from one that was stored for the spouse as
            // well.
            const Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
            seen.taxpayerTyped = fall && fall->findDB(Bds003_::pfad(BESITZER_STPFL)) && Bds003_::existBescheid(fall, BESITZER_STPFL);
            seen.spouseOwn = Bds003_::existBescheid(fall, BESITZER_EHEGATTE);
            seen.papier = data->isPapierBescheid();
            seen.amt = (data->isBescheidErstattung() ? 1 : -1) * data->getFestsetzungsbetrag().cents();
            seen.programm = (data->isProgrammErstattung() ? 1 : -1) * data->getProgrammwert().cents();
            seen.differenzWert = plain(frame->findChild<QLabel*>(QStringLiteral("download-differenz-wert")));
            frame->grab().save(shots.filePath(QStringLiteral("papierbescheid-ehegatte-schritt1.png")));
            wizard->forwardButton()->click();
            QCoreApplication::processEvents();
            // "Alles", then "Drucken" as the user presses them.
            auto* check = stepOf<KLT::BescheidpruefungStepBescheidpruefung>(wizard, 2);
            KLT::SegmentedControl* segments = check ? check->segmentControl() : nullptr;
            // The segment is chosen by its label, so its position may change. Without the step or
            // its control the loop is skipped.
            for (int i = 0; segments && i < segments->count(); ++i)
                if (segments->segmentText(i).contains(QStringLiteral("Alles")))
                    segments->segmentButton(i)->click();
            QCoreApplication::processEvents();
            frame->grab().save(shots.filePath(QStringLiteral("papierbescheid-ehegatte-alles.png")));
            // Queued just before the button is pressed, as the preview opens while the wizard is
            // still running. The handler prints to a PDF file instead of a device and closes the
            // window itself.
            script.expect(Kind::Window).title(QStringLiteral("Bescheidprüfung")).onDialog([&](QDialog* w) {
                auto* preview = qobject_cast<kxFormularPreview*>(w);
                if (preview) {
                    // The printer exists only for this one output and goes out of scope at the end
                    // of the block, before the file is read.
                    QPrinter printer(QPrinter::HighResolution);
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(pdf);
                    preview->printTo(&printer);
                }
                w->close();
                return int(QDialog::Accepted);
            });
            if (auto* drucken = frame->findChild<QPushButton*>(QStringLiteral("bescheidpruefungDrucken")))
                drucken->click();
            QCoreApplication::processEvents();
            return int(QDialog::Rejected);
        });

        ProgramRun run;
        run.then([&] {
               openCase(run, copy);
               FormularApp* app = openForm(mainWindow(), 2003);
               const int row = app ? rowOfField(app, QStringLiteral("Lohnsteuer"), -1) : -1;
               run.check(row >= 0 && app->getFormView()->setFieldText(row, QStringLiteral("15.000,00")),
                         QStringLiteral("Lohnsteuer eingetragen"));
           })
            .then([&] { run.check(triggerMenu(mainWindow(), 9736), QStringLiteral("Extras > Papierbescheid eingeben")); })
            .then([&] { checkFromPage(run, QStringLiteral("action_Bescheidpruefung2")); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(typed.size(), 3);
        // Typed in under the taxpayer; the spouse has no assessment table of their own.
        QVERIFY2(tableTyped.startsWith(QLatin1String("Losst_[M]\\Bds003_")), qPrintable(tableTyped));
        QVERIFY(seen.taxpayerTyped);
        // The spouse must have no table of their own. Otherwise the figures below could come from
        // a second assessment, and the test would not show that the joint one is found.
        QVERIFY(!seen.spouseOwn);

        // The spouse's check has the couple's assessment.
        QCOMPARE(seen.person, int(BESITZER_EHEGATTE));
        QVERIFY(seen.papier);
        // The same signed cents as in the taxpayer's check: the spouse sees the couple's result
        // from the same side.
        QCOMPARE(seen.amt, qint64(-141222));
        QCOMPARE(seen.programm, qint64(141222));
        QVERIFY2(seen.differenzWert.contains(QStringLiteral("2.824,44")), qPrintable(seen.differenzWert));

        // The printed comparison, as the PDF reads.
        const QString printed = FilingSteps::pdfText(pdf);
        // The heading with "(Alles)" shows that the chosen segment was the one printed; the other
        // pieces show that the comparisons below the table went into the printout too.
        for (const char* piece : {"Vergleich des heruntergeladenen Bescheides (Alles)", "Festgesetzte Einkommensteuer",
                                  "Günstigerprüfungen der Steuerberechnung",
                                  "Freibeträge für Kinder (7.428,00 €) oder Kindergeld (§ 31 EStG)",
                                  "Steuerersparnis durch die Freibeträge", "2.380,00 €", "Anspruch auf Kindergeld",
                                  "2.328,00 €", "Die Freibeträge sind günstiger"})
            QVERIFY2(printed.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QStringLiteral("\n") + printed));
    }
};

// The class is declared in this source file, so the moc output has to be included after it;
// without that include the meta-object code of Q_OBJECT would be missing at link time.
QUON_TEST(TestBescheidpruefungPaarRoad)
#include "tst_bescheidpruefungpaarroad.moc"
