// A user sends the return by ELSTER, from the program's own start-up: a copy
// of the sample case opened, "Elektronisch übermitteln" from the Datei menu,
// the print and submission dialog set to ELSTER for the taxpayer, the
// submission wizard worked with the test certificate and its PIN, the local
// tax office running; then "Sendebericht" shows the report holding the
// ticket, "Drucken..." on paper writes the forms into a PDF, and the
// assessment is retrieved once.
#include <mainapp/commands/commandids.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/elsterbds.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/elster/printchoice.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

// Plays one submission through the program's windows and then checks it from several sides: the
// office's log, the submission record, the report viewer, the printed PDF and the retrieval.
// ScriptGuard answers the dialogs while ProgramRun plays the queued steps in order. The steps only
// collect values into locals captured by reference, and the comparisons follow once run.run() has
// returned. The ticket ties the sides together: the log, the record, the stored report and the
// viewer's text must all show the same one.
class TestElsterEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before the test function, so a skip here leaves the body unplayed.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void sampleCaseSentAndAssessed()
    {
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        // The submission is recorded in the opened case, so the copy is made writable for its
        // owner whatever rights the sample has.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString shot = fixture.dir.filePath(QStringLiteral("elster-wizard.png"));
        // Empty if the variable is not set. The pictures then stay in the fixture's folder only,
        // otherwise a second copy goes to the named folder.
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");

        const QString pdf = fixture.dir.filePath(QStringLiteral("ausdruck.pdf"));
        const QString reportShot = fixture.dir.filePath(QStringLiteral("sendebericht.png"));
        Interaction::ScriptGuard script;
        // The print dialog appears twice under the same title. This first answer chooses ELSTER,
        // the one laid down last chooses paper.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(answerPrintDialog(2, false));
        // Works the wizard from the check to the sending. Rejected is returned when the wizard is
        // missing, when it does not reach the certificate step, or when it is still running after
        // the click on finish.
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            wizard->forwardButton()->click(); // the check found nothing
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            wizard->zertifikatSchritt()->pfad()->setText(QDir(office.pki()).filePath(QStringLiteral("user.pfx")));
            // Lets the pending paint and layout events through, so that the picture shows the path
            // just entered.
            QCoreApplication::processEvents();
            frame->grab().save(shot);
            if (!keep.isEmpty())
                frame->grab().save(QDir(keep).filePath(QStringLiteral("elster-wizard.png")));
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(answerPrintDialog(1, true));

        ProgramRun run;
        kltAbgabeDaten record;
        QByteArray report;
        // Both start as the opposite of what is expected, so a retrieval step that never ran fails
        // the checks below instead of passing by default.
        bool first = false, second = true;
        int assessments = 0;
        QString viewerTitle;
        QStringList reportTexts;
        QStringList pagesCut;
        int pagesShown = 0;
        run.then([&] {
               office.useInProgram();
               // Sends the output of the paper print into the PDF that is read back at the end. It
               // is set in the first step, well before "Drucken..." is chosen.
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(pdf), QStringLiteral("DruckDatei"), QStringLiteral("Printer"));
               FilingSteps::openCase(run, copy);
           })
            .then([&] {
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3066"));
                // The enabled state is checked apart from the action's existence, since a user
                // could not choose a greyed entry.
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                // The tax office answers after a while: this step comes again
                // until the receipt was shown.
                if (script.asked().size() < 4) { // the receipt not shown yet
                    // Four requests must have been answered: print dialog, wizard, login and
                    // receipt. With only three, the count of played steps is taken back by one, so
                    // the run plays this same step again instead of going on to the report.
                    --run.played;
                    return;
                }
                FilingSteps::chooseTransmissionReport(run);
            })
            .then([&] {
                // This local report is the viewer window. It hides the byte array of the same name
                // outside, which the last step fills with the stored PDF.
                kxDokumentVorschau* report = FilingSteps::transmissionReport(run);
                if (!report)
                    return;
                // Title and texts are copied now, because the viewer is closed at the end of this
                // step and the checks come only after the run.
                viewerTitle = report->windowTitle();
                reportTexts = report->pageTexts();
                // At either screen size the page fits the window: no value cut off at its right.
                for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                    report->show();
                    // Leaves room for the screen's edges: 1280 x 800 gives a window of 1160 x 700,
                    // and 1024 x 768 one of 904 x 668.
                    report->resize(size.width() - 120, size.height() - 100);
                    // The new size takes effect in the layout only once the events are processed.
                    // Measuring earlier could use the old widths.
                    QCoreApplication::processEvents();
                    auto* area = report->findChild<QScrollArea*>();
                    // The right edge of each visible page's picture is converted to the viewport's
                    // coordinates. In a viewport 880 wide, a picture 900 wide that starts at 10
                    // ends at 910 and counts as cut. The screen size is noted once per page cut.
                    for (QLabel* page : report->findChildren<QLabel*>(QStringLiteral("vorschauSeite")))
                        if (area && page->isVisible() && page->pixmap()
                            && page->mapTo(area->viewport(), QPoint(page->pixmap()->width(), 0)).x() > area->viewport()->width())
                            pagesCut << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                    // Counts the pages found at both sizes. Without it, a viewer with no pages at
                    // all would leave pagesCut empty and look like a fit.
                    pagesShown += report->findChildren<QLabel*>(QStringLiteral("vorschauSeite")).size();
                    report->grab().save(screenshotDir(fixture.dir.path())
                                            .filePath(QStringLiteral("sendebericht-%1.png").arg(size.width())));
                }
                report->grab().save(reportShot);
                if (!keep.isEmpty())
                    report->grab().save(QDir(keep).filePath(QStringLiteral("sendebericht.png")));
                report->close();
            })
            .then([&] {
                // Reached only after the report has been closed. Triggering the entry brings up
                // the second print dialog, which the last answer in the script sets to paper.
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3065"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Drucken..."));
                if (action)
                    action->trigger();
            })
            .then([&] {
                record = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL);
                // The report is looked up by the identifier kept in the submission's record, so
                // this proves the link between record and stored document as well as the document
                // itself.
                report = DocumentContainer().get(record.getDocumentContainerUUID(kltAbgabeDaten::DokElsterSendebericht));
                kltElsterTaxGui gui(mainWindow());
                // The same request object serves both retrievals, so the second asks for exactly
                // what the first has already fetched.
                kltElsterSteuerbescheidData abruf(BESITZER_STPFL, AbgabeContainer().getSortedAbgabeList({1, 8}, BESITZER_STPFL));
                first = gui.download(abruf);
                // Counted between the two retrievals, so the number is what the first one alone
                // brought in.
                assessments = ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count();
                second = gui.download(abruf);
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // What the tax office verified.
        QFile proto(office.data() + QStringLiteral("/protokoll.jsonl"));
        QVERIFY(proto.open(QIODevice::ReadOnly));
        // The log holds one JSON object per line, and the first line belongs to the submission
        // sent above.
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        // A missing key reads as false, so an entry without this field fails too.
        QVERIFY(seen.value(QStringLiteral("signiert")).toBool());
        QCOMPARE(seen.value(QStringLiteral("unterzeichner")).toString(), QStringLiteral("Erika Musterfrau"));
        // The record of the submission with its documents.
        QCOMPARE(record.getVorgang(), 1);
        // The ticket was given by the office and stored by the program, so equality shows that the
        // office's answer reached the record.
        QCOMPARE(record.getTicket(), seen.value(QStringLiteral("ticket")).toString());
        QVERIFY(record.hasFile(kltAbgabeDaten::DokElsterHauptvordruck));
        QVERIFY(!report.isEmpty());
        QVERIFY(ElsterTestPki::pdfText(report, fixture.dir.path()).contains(record.getTicket()));
        // The assessment came with the first retrieval only.
        QVERIFY(first);
        QCOMPARE(assessments, 1);
        QVERIFY(!second);
        // The size of a file that does not exist is 0, so this also catches a picture that could
        // not be saved.
        QVERIFY(QFileInfo(shot).size() > 0);
        // "Sendebericht" showed the report of the submission with its ticket.
        QCOMPARE(viewerTitle, QStringLiteral("ELSTER Sendebericht"));
        QVERIFY(!reportTexts.isEmpty());
        QVERIFY2(reportTexts.join(QLatin1Char('\n')).contains(record.getTicket()), qPrintable(reportTexts.join('\n')));
        // The wage of the sample's taxpayer (42,350 euros) in German grouping.
        QVERIFY2(reportTexts.join(QLatin1Char('\n')).contains(QStringLiteral("42.350,00")), qPrintable(reportTexts.join('\n')));
        // "42350,00" is not contained in "42.350,00", so this fails only if the ungrouped form
        // stands somewhere in the report, even beside a correct one.
        QVERIFY2(!reportTexts.join(QLatin1Char('\n')).contains(QStringLiteral("42350,00")), qPrintable(reportTexts.join('\n')));
        QVERIFY(pagesShown > 0);
        QVERIFY2(pagesCut.isEmpty(), qPrintable(pagesCut.join(QStringLiteral(", "))));
        QVERIFY(QFileInfo(reportShot).size() > 0);
        // "Drucken..." on paper printed the forms of both persons.
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // Text taken from a PDF can break within a phrase. simplified() turns each run of blanks
        // and line breaks into one space, so the phrases below match across such breaks.
        const QString text = ElsterTestPki::pdfText(printed.readAll(), fixture.dir.path()).simplified();
        QVERIFY2(text.contains(QStringLiteral("Erika Musterfrau")), qPrintable(text));
        // The blank after the dash counts: simplified() strips blanks at the end of the text, so
        // something has to follow the heading.
        QVERIFY2(text.contains(QStringLiteral("Persönliche Daten - ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Lohnsteuerbescheinigung")), qPrintable(text));
    }
};

QUON_TEST(TestElsterEndToEnd)
#include "tst_elsterendtoend.moc"
