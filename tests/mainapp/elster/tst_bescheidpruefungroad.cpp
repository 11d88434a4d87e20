// The assessment check from the program's own start-up: a copy of the sample
// case sent by ELSTER to the local tax office, which assesses it cutting the
// work expenses; "Steuerbescheid prüfen" in the Extras menu opens the page
// "NB[B]", whose button fetches the assessment and runs the wizard; the
// point is marked, and the objection goes out as a letter on the program's
// PDF printer (the save dialog answered by the script) or by ELSTER with the
// test certificate. Checked: the PDF's text, the objection record with its
// document in the saved file, the page "NB[B]" opened afterwards, and what
// the tax office received.
#include <mainapp/commands/commandids.h>
#include <mainapp/views/viewcontroller.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/druck.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elstergui/elstersignaturedialog.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <services/bescheidpruefung/steps/bescheidpruefunginfocenter.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefwidget.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepeinspruch.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepergebnispruefung.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace FilingSteps;

namespace {

// The variable name is used twice: as the key of the value in the assessment prepared for the
// sending service, and as the point that the objection test marks.
const QString Punkt = QStringLiteral("SummeDerEinkuenfte");
// One constant for what is entered and what is searched for: the objection test finds this
// sentence again in the PDF or in the record the office received.
const QString Begruendung = QStringLiteral("Der Arbeitslohn ist laut Lohnsteuerbescheinigung 300 Euro niedriger.");

// Whether the widget is shown whole: inside every widget above it up to
// its window (none scrolled or squeezed over it), and each of its wrapping
// labels as high as its text needs at its width.
bool shownWhole(QWidget* widget)
{
    // A missing or hidden widget counts as not shown, so a caller may pass the result of a search
    // without testing it.
    if (!widget || !widget->isVisible())
        return false;
    // The widget's rectangle is carried over into the coordinates of each ancestor in turn. A
    // button at y 500 with a height of 40 may fit its scrolled content and still fail at a
    // viewport only 520 high, which a look at the direct parent would miss.
    for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
        if (!above->rect().contains(QRect(widget->mapTo(above, QPoint(0, 0)), widget->size())))
            return false;
        // The window itself is still tested before the loop ends; a parent window above it has no
        // part in clipping the widget.
        if (above->isWindow())
            break;
    }
    // findChildren returns only descendants, so the widget is added itself when it is a label.
    QList<QLabel*> labels = widget->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(widget))
        labels << self;
    // A wrapping label can lie within all its ancestors and still cut its text. If it is 32 pixels
    // high but heightForWidth asks for 48 at its present width, its last line is lost. Labels that
    // do not wrap are not judged here.
    for (QLabel* label : labels)
        if (label->isVisible() && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
            return false;
    return true;
}

} // namespace

// Two tests exercise the retrieval through the sending service; the other three file a return with
// the local tax office and work the check's windows. Handlers are queued before the run, record
// what they see in local variables of the test, and the comparisons come after the run. Those
// variables must therefore outlive it, and values reach the test only through them.
class TestBescheidpruefungRoad : public QObject
{
    Q_OBJECT
private slots:
    // The retrieval before the check: a sample case gets only the notice; a
    // return sent from another account of the sending service offers the
    // log-out. Neither brought a new assessment: the recorded program value stays.
    void retrieval_data()
    {
        // The column selects both the preparation of the case and the one message that is
        // expected, so the two must be changed together.
        QTest::addColumn<bool>("musterfall");
        QTest::newRow("sample case") << true;
        QTest::newRow("sending service, another account") << false;
    }
    // Issues the retrieval command directly, without opening the wizard. A program value is
    // recorded beforehand, and the test passes only if the command reports no retrieval, that
    // value is unchanged and the log-out happened just in the row that asks for it.
    void retrieval()
    {
        QFETCH(bool, musterfall);
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        ServiceRoad road(fixture.dir.path(), QStringLiteral("jana-pw"));
        QVERIFY(road.prepare());
        QVERIFY(road.start());
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        Interaction::ScriptGuard script;
        // One message is expected in each row. The second is recognised by the name of the account
        // logged in, and its answer is what starts the log-out counted at the end.
        if (musterfall)
            script.expect(Kind::Message).title(QStringLiteral("ELSTER-Steuerbescheid herunterladen"))
                .text(QStringLiteral("Es liegt kein neuer ELSTER - Steuerbescheid vor.")).answer(QStringLiteral("OK"));
        else
            script.expect(Kind::Message).title(QStringLiteral("Falsches")).text(QStringLiteral("<b>jana</b>"))
                .answer(QStringLiteral("Abmelden"));
        ProgramRun run;
        // Starts as true, the opposite of the expected result, so a step that was not reached is
        // noticed.
        bool abgerufen = true;
        DatenTyp wert;
        // Held by pointer because the spy needs the main window, which is used only inside the
        // run, while its count is read after the run.
        std::unique_ptr<QSignalSpy> logout;
        run.then([&] {
               // Opening counts as successful if the call reports it or if a case is active
               // afterwards.
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
               // 123400 cents, or 1,234.00 €, stand in the case's own properties under the
               // taxpayer's key. The figure is arbitrary; it only has to be recognisable after the
               // command.
               const QString key = KLT::BescheidpruefungWizardData::programmwertKey(1);
               kxOptionsGlobal::updateOptionData(DatenTyp(EuroType::fromCents(123400)), key, QStringLiteral("FileProperties"));
               // Connected before the command is issued, as the signal can be emitted while the
               // command is still running.
               logout = std::make_unique<QSignalSpy>(mainWindow(), SIGNAL(logoutCloudStep1Finished()));
               // The sample case is marked in two places, as a property of the window and in the
               // case's properties, and both are set before the command.
               if (musterfall) {
                   mainWindow()->setProperty("MusterfallType", 4);
                   kxOptionsGlobal::updateOptionData(DatenTyp(true), QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
               } else {
                   // The login must succeed before the case is put down to account 2002. That
                   // number differs from 1001, the account under which the next test keeps the
                   // data for the same login, and so the retrieval meets a foreign account.
                   run.check(kxCloudAccessManager::getInstance()->login(QStringLiteral("jana"), QStringLiteral("jana-pw")).isOk(),
                             QStringLiteral("angemeldet"));
                   // Records a filing through the sending service for the taxpayer, dated now.
                   // Without it the case would hold no such filing for which an assessment could
                   // be fetched.
                   kltAbgabeDaten sent(kltAbgabeDaten::VorgangSendedienst, BESITZER_STPFL);
                   sent.setZeitpunkt(QDateTime::currentDateTime());
                   AbgabeContainer().update(sent);
                   kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("2002")), kltABATaxCore::caseAccountKey(),
                                                     QStringLiteral("FileProperties"));
               }
               // The view controller's retrieval command of the taxpayer.
               kxCommandEvt abruf(mainWindow(), 9328);
               // The command answers 1 when it has fetched something; any other answer counts as
               // not retrieved.
               abgerufen = mainWindow()->command(&abruf) == 1;
               // Read in the same step, directly after the command, while the case is certain to
               // be the active one.
               wert = kxOptionsGlobal::getOptionData(key, QStringLiteral("FileProperties"));
           })
            .then([&] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(!abgerufen);
        // Still 1,234.00 €: a retrieval that brings nothing must not clear the recorded program
        // value.
        QCOMPARE(wert.toEuro().cents(), qint64(123400));
        // One log-out in the row that answers "Abmelden", none for the sample case.
        QCOMPARE(logout->count(), musterfall ? 0 : 1);
    }

    // A return sent through the sending service whose assessment is there:
    // the retrieval answers status 0 and the assessment is in the case
    // afterwards (not only reported); the recorded program value goes.
    void retrievalThroughTheSendingServiceStoresTheAssessment()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        ServiceRoad road(fixture.dir.path(), QStringLiteral("jana-pw"));
        // The sending part has to be prepared explicitly here, since the assessment is laid into
        // its data directory before the service starts.
        QVERIFY(road.prepare({QStringLiteral("sending")}));
        const QString dienstData = road.dataPath();
        {
            // The assessment as the service hands it out, with one value under the key that the
            // constant Punkt names. Tax year 2018 is the year of the copied case.
            const QJsonObject bescheid{{QStringLiteral("jahr"), 2018},
                                       {QStringLiteral("steuernummer"), QStringLiteral("1121081508150")},
                                       {QStringLiteral("bescheiddatum"), QStringLiteral("2019-09-02")},
                                       {QStringLiteral("festgesetzt"), QStringLiteral("412300")},
                                       {QStringLiteral("werte"), QJsonArray{QJsonObject{{QStringLiteral("schluessel"), Punkt},
                                                                                       {QStringLiteral("wert"), QStringLiteral("41230")}}}}};
            // The assessment is listed for person 1, the taxpayer, and so matches the filing
            // recorded below for the same person.
            const QJsonObject state{{QStringLiteral("assessments"),
                                     QJsonArray{QJsonObject{{QStringLiteral("person"), 1},
                                                            {QStringLiteral("taxYear"), 2018},
                                                            {QStringLiteral("Steuerbescheid"), bescheid}}}}};
            // The file's name is the account it belongs to. The enclosing block closes the file at
            // its end, so its content is written out completely before the service is started.
            QFile f(dienstData + QStringLiteral("/sending/1001.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(state).toJson());
        }
        QVERIFY(road.start());
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        Interaction::ScriptGuard script;
        ProgramRun run;
        // Each of these starts with a value that cannot pass: not retrieved, and -1 for both
        // counts, where -1 is not one more than -1.
        bool abgerufen = false;
        int vorher = -1, nachher = -1;
        DatenTyp wert;
        run.then([&] {
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
               const QString key = KLT::BescheidpruefungWizardData::programmwertKey(1);
               // Recorded only so that its removal can be seen; a successful retrieval has to
               // clear it, in contrast to the test above.
               kxOptionsGlobal::updateOptionData(DatenTyp(EuroType::fromCents(123400)), key, QStringLiteral("FileProperties"));
               run.check(kxCloudAccessManager::getInstance()->login(QStringLiteral("jana"), QStringLiteral("jana-pw")).isOk(),
                         QStringLiteral("angemeldet"));
               // The filing is entered directly instead of being sent, because the test is about
               // the way back: the service already holds the assessment.
               kltAbgabeDaten sent(kltAbgabeDaten::VorgangSendedienst, BESITZER_STPFL);
               sent.setZeitpunkt(QDateTime::currentDateTime());
               AbgabeContainer().update(sent);
               // A fresh list is built from the case before and after the command, so the second
               // count shows what is stored in the case and not what an older list object
               // remembered.
               vorher = ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count();
               kxCommandEvt abruf(mainWindow(), 9328);
               abgerufen = mainWindow()->command(&abruf) == 1;
               nachher = ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count();
               wert = kxOptionsGlobal::getOptionData(key, QStringLiteral("FileProperties"));
           })
            .then([&] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(abgerufen);
        // Compared with the count before, so the test does not depend on how many assessments the
        // sample case brings along.
        QCOMPARE(nachher, vorher + 1);
        // Either form of emptiness is accepted: an option that is gone or one whose amount is
        // null.
        QVERIFY(wert.toEuro().isNull() || wert.isNull());
    }

    // A changed return filed a second time: opening the check fetches its
    // assessment, the check compares it (not the first), and the case keeps
    // both, also after it is saved and read back.
    void changedReturnIsCheckedAgainstTheLatestAssessment()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        // The office counts 300 € more wage: each check has a deviation and opens on its overview.
        QVERIFY(office.deviate(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), -30000));
        QVERIFY(office.start());
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString cert = office.pki(QStringLiteral("user.pfx"));

        Interaction::ScriptGuard script;
        // Queues the dialogs of one filing in the order in which they appear. The second filing
        // differs by one question, which comes between the print dialog and the sending, and so it
        // is inserted at that place.
        auto file = [&](bool erneut) {
            script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(elsterForTheTaxpayer);
            // With an assessment in the case, sending again is a choice the user makes.
            if (erneut)
                script.expect(Kind::Selection).title(QStringLiteral("Steuererklärung erneut abgeben?"))
                    .answer(QStringLiteral("Steuererklärung dennoch versenden"));
            script.expect(Kind::Dialog).onDialog([&](QDialog* frame) { return sendWithCertificate(frame, cert); });
            script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
            script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        };
        // What one opening of the check showed. The amount starts at -1 and the visibility at
        // false, so an entry passes only with real values.
        struct Seen {
            qint64 festgesetzt = -1;
            int anzahl = 0;
            QString info;
            bool amountsShown = false;
        };
        QList<Seen> seen;
        // Queues one wizard. The handler only reads and then rejects, which leaves the case as it
        // is for the changed return that follows.
        auto check = [&] {
            script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
                auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
                auto* data = wizard ? qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer()) : nullptr;
                if (!data)
                    return int(QDialog::Rejected);
                // The box may be missing; its text is then recorded as empty and the search for
                // the notice fails later.
                auto* info = frame->findChild<QLabel*>(QStringLiteral("download-infobox"));
                frame->resize(1000, 640);
                frame->show();
                QCoreApplication::processEvents();
                // The entry is added to the list further down, so size plus one numbers the
                // pictures 1 and 2.
                frame->grab().save(screenshotDir(fixture.dir.path())
                                       .filePath(QStringLiteral("bescheiduebersicht-%1.png").arg(seen.size() + 1)));
                // Every amount in full, none cut off at the pane's edge.
                bool shown = true;
                for (const char* name : {"download-bescheid", "download-programm", "download-differenz-wert"}) {
                    auto* amount = frame->findChild<QLabel*>(QString::fromLatin1(name));
                    // The pane's content sits in a scroll area's viewport that never scrolls sideways.
                    QWidget* viewport = amount && amount->parentWidget() ? amount->parentWidget()->parentWidget() : nullptr;
                    // Two conditions for each amount: the label is at least as wide as its text
                    // asks for, and its right edge, seen from the viewport, does not pass the
                    // viewport's width. The first catches a squeezed label, the second one that
                    // runs out of the pane.
                    shown = shown && viewport && amount->width() >= amount->sizeHint().width()
                            && amount->mapTo(viewport, QPoint(amount->width(), 0)).x() <= viewport->width();
                }
                seen << Seen{data->getFestsetzungsbetrag().cents(), data->getAnzahlBescheide(), info ? info->text() : QString(),
                             shown};
                return int(QDialog::Rejected);
            });
        };
        // The queue mirrors the steps of the run: file, check, file again, check again. A step
        // added below needs its dialogs added here at the same place.
        file(false);
        check();
        file(true);
        check();

        ProgramRun run;
        // Goes the user's way: the menu entry opens the page and the page's button starts the
        // check. The events are processed in between, because the page is recognised by being
        // visible.
        auto openCheck = [&] {
            auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_pruefeSteuerbescheid"));
            run.check(action && action->isEnabled(), QStringLiteral("Menüpunkt Steuerbescheid prüfen"));
            if (action)
                action->trigger();
            QCoreApplication::processEvents();
            kxDlgPathDialog* page = nullptr;
            for (kxDlgPathDialog* p : mainWindow()->findChildren<kxDlgPathDialog*>())
                if (p->dlgPath() == QLatin1String("NB[B]") && p->isVisible())
                    page = p;
            // The taxpayer's button, looked up only on the visible page; a missing page and a
            // missing button are reported by the same check.
            QPushButton* button = page ? page->findChild<QPushButton*>(QStringLiteral("action_Bescheidpruefung1")) : nullptr;
            run.check(button != nullptr, QStringLiteral("Knopf der Prüfung"));
            if (button)
                button->click();
        };
        // Issues the program's own command for filing, which raises the print dialog that the
        // script answers.
        auto send = [&] {
            kxCommandEvt event(mainWindow(), 3066);
            event.setLParam(1);
            mainWindow()->command(&event);
        };
        // Starts with values that differ from the expected 2 and 1, so a case that could not be
        // read back fails the test.
        int nachher = 0, aktuell = -1;
        run.then([&] {
               // The office's spool is made known before the case is opened and anything is sent.
               // The value is set through the call that does not persist it, as the directory
               // belongs to this test alone.
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(office.spool()), QStringLiteral("ElsterSpool"),
                                                              QStringLiteral("Printer"));
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
           })
            .then(send)
            .then(openCheck)
            .then([&] {
                // The return changed: 2,000 € more wage of the taxpayer.
                DatenBase* lohn = GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true);
                Variable* brutto = lohn->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true);
                // 42,350.00 € become 44,350.00 €: 4235000 + 200000 = 4435000 cents. The change
                // must be large enough to alter the tax, or the two assessments could not be told
                // apart by their amounts.
                brutto->setValue(DatenTyp(EuroType::fromCents(brutto->toEuro().cents() + 200000)));
            })
            .then(send)
            .then(openCheck)
            .then([&] {
                // The case is saved to its own path and then read into a separate object. The
                // count below comes from the file, not from the case that is still open.
                run.check(mainWindow()->saveProjectByPath(copy), QStringLiteral("gespeichert"));
                CaseFile::LoadResult loaded = CaseFile::readCase(copy);
                run.check(loaded.steuer != nullptr, QStringLiteral("gelesen"));
                if (loaded.steuer) {
                    // The list is built over the loaded case instead of the active one, and its
                    // count and its current assessment are taken together from that source.
                    const ElsterBDSListe_ liste(*loaded.steuer, 0);
                    nachher = liste.count();
                    aktuell = liste.GetAktuellerBescheidNr();
                }
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(seen.size(), 2);
        // One assessment at the first check and two at the second: the new one is added and does
        // not replace the old.
        QCOMPARE(seen.at(0).anzahl, 1);
        QCOMPARE(seen.at(1).anzahl, 2);
        // More wage, more tax: the second check shows the second assessment.
        QVERIFY2(seen.at(1).festgesetzt != seen.at(0).festgesetzt,
                 qPrintable(QStringLiteral("%1 / %2").arg(seen.at(0).festgesetzt).arg(seen.at(1).festgesetzt)));
        // The notice about several stored assessments appears with the second one only; the first
        // check must not show it.
        QVERIFY2(seen.at(1).info.contains(QStringLiteral("Im Fall sind 2 Steuerbescheide gespeichert")), qPrintable(seen.at(1).info));
        QVERIFY(!seen.at(0).info.contains(QStringLiteral("Steuerbescheide gespeichert")));
        QCOMPARE(nachher, 2);
        // The index counts from 0, so 1 is the second and latest of the two assessments.
        QCOMPARE(aktuell, 1);
        QVERIFY(seen.at(0).amountsShown && seen.at(1).amountsShown);
    }

    // The results agree: "Fertig" opens the follow-up page over the wizard,
    // and the tax office's comments open from it. Both come in front of the
    // running wizard, where the user can read and close them; behind it
    // every other window is blocked until the wizard ends.
    void wizardsWindowsComeInFrontAndClose()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        QVERIFY(office.start());
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString cert = office.pki(QStringLiteral("user.pfx"));
        const QDir shots = screenshotDir(fixture.dir.path());
        // Handles events in slices of 50 ms until the condition holds or 30 seconds are over. The
        // condition is evaluated once more at the end, so a change in the last slice still counts,
        // and a condition that also stores a result must bear being called repeatedly.
        const auto waitFor = [](const std::function<bool()>& ready) {
            QDeadlineTimer deadline(30000);
            while (!ready() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return ready();
        };

        Interaction::ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(elsterForTheTaxpayer);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) { return sendWithCertificate(frame, cert); });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // Failures inside the handler are gathered as text, since the handler has to return a
        // dialog result and cannot use the test macros.
        QStringList problems;
        bool followUpInFront = false, followUpClosed = false, commentsInFront = false, wizardStays = false;
        QString followUpText;
        int commentsForm = 0;
        QStringList bescheidRows;
        QDate bescheidDatum;
        qint64 bescheidSteuer = 0;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!wizard) {
                problems << QStringLiteral("kein Prüfassistent");
                return int(QDialog::Rejected);
            }
            frame->show();
            // The whole sequence of comments, "Fertig" and follow-up page runs once for each
            // screen size, with the same wizard staying open. Each pass must therefore close what
            // it opened.
            for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                // The wizard's window as the screen of that size holds it.
                frame->resize(size.width() - 80, size.height() - 120);
                QCoreApplication::processEvents();
                // "Erläuterungen vom Finanzamt": the comments in a window in front of the wizard.
                script.expect(Kind::Window).title(QStringLiteral("Kommentare des Finanzamts")).onDialog([&](QDialog* w) {
                    // Having the wizard's frame as parent is what keeps the window in front. A
                    // window under the main window would be behind the modal wizard and could not
                    // be used.
                    commentsInFront = w->parentWidget() == frame;
                    // Takes the form number from the first of the last pages shown; 0 stands for
                    // no page and fails the comparison at the end.
                    if (auto* app = w->findChild<FormularApp*>())
                        commentsForm = app->getLastPages().isEmpty() ? 0 : app->getLastPages().first().getFormNr();
                    w->show();
                    w->move(frame->pos() + QPoint(60, 60));
                    QCoreApplication::processEvents();
                    w->grab().save(shots.filePath(QStringLiteral("bescheid-kommentare-%1.png").arg(size.width())));
                    // The handler closes the window itself, so that the wizard can be used again
                    // and the next pass opens a new one.
                    w->close();
                    return int(QDialog::Accepted);
                });
                // The check's step, where its buttons are.
                if (wizard->currentStepId() != 2 && wizard->forwardButton()->isEnabled())
                    wizard->forwardButton()->click();
                // The buttons are found by their caption, as the user finds them. Visibility is
                // asked relative to the frame, and "Fertig" must also be enabled, as it is ignored
                // otherwise and the page is requested directly.
                QPushButton* comments = nullptr;
                QPushButton* finish = nullptr;
                for (QPushButton* b : frame->findChildren<QPushButton*>()) {
                    if (b->text() == QStringLiteral("Erläuterungen vom Finanzamt") && b->isVisibleTo(frame))
                        comments = b;
                    if (b->text() == QStringLiteral("Fertig") && b->isVisibleTo(frame) && b->isEnabled())
                        finish = b;
                }
                if (!comments) {
                    problems << QStringLiteral("Knopf „Erläuterungen vom Finanzamt“ fehlt");
                    return int(QDialog::Rejected);
                }
                comments->click();
                // "Fertig" (results agree) opens the follow-up page in front of
                // the wizard, which stays; with deviations the page is asked
                // for the same way, as the step's finish asks for it.
                if (finish)
                    finish->click();
                else
                    QMetaObject::invokeMethod(mainWindow(), "openDialog", Qt::QueuedConnection,
                                              Q_ARG(QString, QStringLiteral("NB[M]")));
                // Only the children of the wizard's frame are searched, so a follow-up page that
                // opened under the main window is not found and counts as missing.
                kxDlgPathDialog* followUp = nullptr;
                // The page does not have to be there when the click or call returns: the queued
                // call runs only when events are handled. Waiting also covers the time the page
                // takes to show.
                waitFor([&] {
                    for (kxDlgPathDialog* d : frame->findChildren<kxDlgPathDialog*>())
                        if (d->dlgPath().startsWith(QLatin1String("NB[M]")) && d->isVisible())
                            followUp = d;
                    return followUp != nullptr;
                });
                if (!followUp) {
                    problems << QStringLiteral("keine Nachbereitung vor dem Assistenten");
                    return int(QDialog::Rejected);
                }
                // Both are read while the page is open: the page hangs on the wizard, and the
                // wizard is still visible behind it.
                followUpInFront = followUp->parentWidget() == frame;
                wizardStays = frame->isVisible();
                if (auto* message = followUp->findChild<QLabel*>(QStringLiteral("dialogMessage")))
                    followUpText = message->text();
                QCoreApplication::processEvents();
                // Grabbing the frame does not include other windows, so the page is grabbed
                // separately and painted over the picture at the offset of 40 pixels at which it
                // stands on the screen.
                QPixmap shot = frame->grab();
                {
                    // The painter has to be finished before the picture is saved; the inner block
                    // ends it in time.
                    QPainter painter(&shot);
                    // The page over the wizard, where it stands on the screen.
                    followUp->move(frame->pos() + QPoint(40, 40));
                    painter.drawPixmap(QPoint(40, 40), followUp->grab());
                }
                shot.save(shots.filePath(QStringLiteral("bescheid-nachbereitung-%1.png").arg(size.width())));
                // "Schließen" closes it.
                QPointer<kxDlgPathDialog> guard(followUp);
                // The page may be deleted when it closes, so from here on it is watched only
                // through the QPointer, which then becomes null.
                if (auto* box = followUp->findChild<QDialogButtonBox*>(QStringLiteral("dialogButtons")))
                    box->button(QDialogButtonBox::Close)->click();
                // Gone or merely hidden both count as closed. If neither happens in time, the
                // handler stops, as the next pass would find the old page.
                followUpClosed = waitFor([&] { return guard.isNull() || !guard->isVisible(); });
                if (!followUpClosed)
                    return int(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        });

        ProgramRun run;
        run.then([&] {
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(office.spool()), QStringLiteral("ElsterSpool"),
                                                              QStringLiteral("Printer"));
               // Here the call itself must report success; an already active case is not accepted
               // instead.
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                kxCommandEvt event(mainWindow(), 3066);
                event.setLParam(1);
                mainWindow()->command(&event);
            })
            .then([&] {
                // The check opens through the menu entry and the page's button, after the return
                // was filed in the step before; the assessment it fetches is what the last step
                // lists.
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_pruefeSteuerbescheid"));
                run.check(action && action->isEnabled(), QStringLiteral("Menüpunkt Steuerbescheid prüfen"));
                if (action)
                    action->trigger();
                QCoreApplication::processEvents();
                QPushButton* button = nullptr;
                for (kxDlgPathDialog* p : mainWindow()->findChildren<kxDlgPathDialog*>())
                    if (p->dlgPath() == QLatin1String("NB[B]") && p->isVisible())
                        button = p->findChild<QPushButton*>(QStringLiteral("action_Bescheidpruefung1"));
                run.check(button != nullptr, QStringLiteral("Knopf der Prüfung"));
                if (button)
                    button->click();
            })
            .then([&] {
                // "Prüfen und Abgeben → Steuerbescheid" lists the fetched assessment.
                kxNaviView* navi = qobject_cast<kxNaviView*>(mainWindow()->mainNaviView());
                // The node is found by its path, since ids can differ; activation then uses the id
                // of the node found.
                const kxNaviNode* node = nullptr;
                for (const kxNaviNode& n : kxNaviTree_::getTree()->nodes())
                    if (n.path == QLatin1String("CHECK[B]\\BDS003"))
                        node = &n;
                run.check(navi && node, QStringLiteral("Knoten Steuerbescheid"));
                // Without the view or the node the rest would use null pointers. The failure has
                // already been reported through the check.
                if (!navi || !node)
                    return;
                navi->activateNode(node->id);
                QCoreApplication::processEvents();
                // The rows are taken as the texts the form displays, so the comparison is about
                // what the user reads and not about the stored values.
                if (FormularApp* app = shownForm(mainWindow()))
                    bescheidRows = app->getFormView()->rowTexts();
                // The expected date and amount come from the stored assessment itself. The test
                // therefore needs no fixed figures and holds whatever date the office writes.
                const ElsterBDS bds = ElsterBDSListe_(ProjektIndex::activeIndex(), 0).GetAktuellerBescheid();
                bescheidDatum = bds.getBescheiddatum();
                bool ok = false;
                bescheidSteuer = bds.getData().wert(QStringLiteral("FestzusetzendeEinkommensteuer")).toLongLong(&ok);
                for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                    mainWindow()->resize(size);
                    QCoreApplication::processEvents();
                    mainWindow()->grab().save(screenshotDir(fixture.dir.path())
                                                  .filePath(QStringLiteral("steuerbescheid-seite-%1.png").arg(size.width())));
                }
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(script.verify());
        const QString rows = bescheidRows.join(QLatin1Char('\n'));
        // An empty list shows this sentence, so its absence is tested first; the two rows after it
        // then prove that the right assessment is listed.
        QVERIFY2(!rows.contains(QStringLiteral("Noch keine Einträge")), qPrintable(rows));
        QVERIFY(bescheidDatum.isValid());
        QVERIFY2(rows.contains(bescheidDatum.toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(rows));
        // The stored value is in cents and is brought into the same text form as the row, with two
        // decimals, before the search.
        QVERIFY2(rows.contains(QStringLiteral("Einkommensteuer = ") + EuroType::fromCents(bescheidSteuer).getText(2)), qPrintable(rows));
        QVERIFY(followUpInFront);
        QVERIFY(wizardStays);
        QVERIFY(followUpClosed);
        // The page has no fields of its own in this case, and this message must stand there
        // instead of an empty window.
        QCOMPARE(followUpText, QStringLiteral("Zu dieser Seite gibt es keine Eingaben."));
        QVERIFY(commentsInFront);
        // The number of the form with the comments; it shows that the window opened with the right
        // content and not just with the right title.
        QCOMPARE(commentsForm, 2567);
    }

    void objection_data()
    {
        // The value 2 takes the letter through the printer and 1 the way through ELSTER. The
        // second column adds saving the letter's text as a PDF, which is combined with the printed
        // letter only.
        QTest::addColumn<int>("weg");
        QTest::addColumn<bool>("schreiben");
        QTest::newRow("letter on the program's PDF printer") << 2 << false;
        QTest::newRow("ELSTER with the test certificate") << 1 << false;
        QTest::newRow("letter, its text first saved as PDF") << 2 << true;
    }
    // Files a return on which the office deviates, marks one point in the check and sends the
    // objection by the way the row names. On the way the handler measures the wizard's steps at
    // small sizes. Afterwards the result is looked for where it has to end up: in the PDF and the
    // saved case for the letter, in the office's protocol for ELSTER.
    void objection()
    {
        QFETCH(int, weg);
        QFETCH(bool, schreiben);
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare());
        // The office counts 300 € more of the taxpayer's wage.
        QVERIFY(office.deviate(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), -30000));
        QVERIFY(office.start());

        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString pdf = fixture.dir.filePath(QStringLiteral("Einspruch Musterfrau.pdf"));
        const QDir shots = screenshotDir(fixture.dir.path());
        const QString cert = QDir(office.pki()).filePath(QStringLiteral("user.pfx"));

        Interaction::ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(elsterForTheTaxpayer);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) { return sendWithCertificate(frame, cert); });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));

        // The check, worked as the user does.
        QStringList steps;
        QString vorschauText;
        QSize vorschauSeite;
        QSize einspruchFrame;
        // The smallest size each of the steps 2 to 4 can take, in that order.
        QList<QSize> stepSizes;
        // The second counter protects the first: a scroll range of 0 means something only if at
        // least one comparison was really measured.
        int sideways = 0, comparisons = 0;
        QStringList notWhole;
        QSize preview;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            // Each step as the user sees it on a 1024 x 768 and a 1280 x 800 screen.
            frame->show();
            // Resizes to the larger screen first and to the smaller one last, so the frame is left
            // at 1024 x 768. The measurements after each call rely on this order.
            const auto picture = [&](int step) {
                for (const QSize& screen : {QSize(1280, 800), QSize(1024, 768)}) {
                    frame->resize(screen);
                    QCoreApplication::processEvents();
                    frame->grab().save(shots.filePath(
                        QStringLiteral("bescheidpruefung-schritt%1-%2-%3.png").arg(step).arg(screen.width()).arg(weg)));
                }
            };
            picture(1);
            frame->resize(1000, 640);
            // Walks from the overview to the objection step, marks the point with its reason and
            // notes each step it passes in steps. A null page means it did not arrive, and the
            // handler gives up.
            auto* page = toObjection(wizard, Punkt, Begruendung, weg == 2, steps);
            if (!page)
                return int(QDialog::Rejected);
            // The two ways have different previews. The letter is real text in the page, while the
            // data set is drawn as images and its text has to be asked for separately.
            if (weg == 2) {
                vorschauText = page->previewPage()->toPlainText();
            } else {
                // The data set's pages are drawn as the printout shows them, not as raw text.
                vorschauText = page->previewText();
                // Fetches the first page's image from the document's resources. If it is absent
                // the size is empty, and the later demand for at least 300 pixels of width fails.
                const QVariant first = page->previewPage()->document()->resource(
                    QTextDocument::ImageResource, QUrl(QStringLiteral("vorschau:seite1")));
                vorschauSeite = first.value<QImage>().size();
            }
            // The output is chosen before the wizard finishes. The program's PDF printer is picked
            // by name, whereas the entry for adding a certificate is taken as the last one in its
            // box.
            if (weg == 2) {
                page->printerBox()->setCurrentText(KLT::BescheidpruefungStepEinspruch::pdfDruckerName());
            } else {
                // "Zertifikat hinzufügen oder bearbeiten": the test certificate.
                page->certificateBox()->setCurrentIndex(page->certificateBox()->count() - 1);
            }
            frame->grab().save(shots.filePath(QStringLiteral("bescheidpruefung-einspruch-%1.png").arg(weg)));
            QCoreApplication::processEvents();
            // "Einspruchsschreiben als PDF speichern": the letter filled from the case.
            if (schreiben) {
                if (!page->letterPdfButton())
                    return int(QDialog::Rejected);
                // The click raises the save dialog and the confirmation, whose answers are queued
                // further down in the test but before the run starts.
                page->letterPdfButton()->click();
            }
            // Taken before the measuring below shrinks the frame, so it is the size at which the
            // objection step was worked.
            einspruchFrame = frame->size();
            // Each step at its smallest must fit a 1024 x 768 screen.
            frame->show();
            // Asking for 1 x 1 makes Qt stop at the minimum the layout allows. The size read
            // afterwards is therefore the smallest to which the step can be brought.
            auto smallest = [frame] {
                frame->resize(1, 1);
                QCoreApplication::processEvents();
                return frame->size();
            };
            // Two steps back, from 4 to 2, so that the loop can go forward through the steps
            // again.
            for (int back = 0; back < 2; ++back)
                wizard->backButton()->click();
            for (int step = 2; step <= 4; ++step) {
                picture(step);
                // At 1024 x 768 (the last picture's size):
                if (step == 2) {
                    // The comparison of the check step fits: no table scrolls sideways.
                    for (auto* comparison : frame->findChildren<KLT::BescheidpruefungPruefwidget*>()) {
                        // Hidden comparisons are skipped, because their layout says nothing about
                        // what the user sees.
                        auto* area = comparison->isVisible() ? comparison->findChild<QScrollArea*>() : nullptr;
                        // The maximum of a scroll bar is 0 when the content fits. The largest
                        // value over all the tables is kept, so a single table that is too wide is
                        // enough to fail.
                        if (area)
                            sideways = qMax(sideways, area->horizontalScrollBar()->maximum());
                        comparisons += area ? 1 : 0;
                    }
                    // The info column's marked points, their title and each point's button, whole.
                    KLT::BescheidpruefungInfocenterEinspruecheWidget* list = nullptr;
                    // Several such lists can exist; the visible one is taken, and without one the
                    // missing list is itself recorded as a finding.
                    for (auto* shown : frame->findChildren<KLT::BescheidpruefungInfocenterEinspruecheWidget*>())
                        list = shown->isVisible() ? shown : list;
                    if (!list)
                        notWhole << QStringLiteral("Ihre vorgemerkten Punkte");
                    // The title is recognised by its object name, the points' buttons by their
                    // class. Other child widgets are left out of the judgement.
                    QList<QWidget*> parts;
                    if (list)
                        for (QWidget* child : list->findChildren<QWidget*>())
                            if (child->objectName() == QLatin1String("BescheidpruefungInfocenterEinspruecheWidgetTitle")
                                || qobject_cast<KLT::BescheidpruefungInfocenterEinspruecheButton*>(child))
                                parts << child;
                    // One marked point needs at least two parts, its title and its button. With
                    // fewer the loop below would find nothing to complain about.
                    if (parts.size() < 2)
                        notWhole << QStringLiteral("Titel und Knopf des Punkts");
                    // Each part that is cut off is recorded with its name and size, so the failure
                    // message says what to look for.
                    for (QWidget* part : parts)
                        if (!shownWhole(part))
                            notWhole << part->objectName() + QStringLiteral(" %1x%2").arg(part->width()).arg(part->height());
                }
                // The preview page lies in the viewport of its scroll area, so the viewer is two
                // parents up; each parent is tested before the next is asked.
                if (step == 4) {
                    // The letter's preview: what of it the viewer shows.
                    auto* viewer = page->previewPage() ? qobject_cast<QScrollArea*>(page->previewPage()->parentWidget()
                                                                                     ? page->previewPage()->parentWidget()->parentWidget()
                                                                                     : nullptr)
                                                       : nullptr;
                    // The page's rectangle is moved into the viewport's coordinates and cut with
                    // the viewport. Of a page of 800 x 1100 in a viewport of 700 x 650, 700 x 650
                    // would count as visible.
                    if (viewer)
                        preview = viewer->viewport()->rect().intersected(
                                      QRect(page->previewPage()->mapTo(viewer->viewport(), QPoint(0, 0)), page->previewPage()->size()))
                                      .size();
                }
                // Measured last in each pass, because it leaves the frame at its smallest; the
                // next call of picture brings it back to screen size.
                stepSizes << smallest();
                // No step forward after the fourth: the wizard must stand on the objection when it
                // is finished.
                if (step < 4)
                    wizard->forwardButton()->click();
            }
            // The frame is brought back to its working size before "Fertig", as the last
            // measurement left it at its minimum.
            frame->resize(1000, 640);
            wizard->finishButton()->click();
            // Finishing may fail or be refused, and the wizard then goes on running. Only a wizard
            // that has ended counts as accepted.
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        const QString schreibenPdf = fixture.dir.filePath(QStringLiteral("Einspruchsschreiben.pdf"));
        // Queued ahead of the answers for finishing, because the letter's PDF is saved while the
        // wizard is still on the objection step.
        if (schreiben) {
            script.expect(Kind::FileSave).title(QStringLiteral("Einspruchsschreiben als PDF speichern")).answerValue(schreibenPdf);
            script.expect(Kind::Message).text(QStringLiteral("als PDF gespeichert")).answer(QStringLiteral("OK"));
        }
        // The letter needs a file name for the PDF printer and the closing dialog. The ELSTER way
        // needs the certificate, its login, the office's confirmation and a closing dialog of its
        // own, in this order.
        if (weg == 2) {
            script.expect(Kind::FileSave).answerValue(pdf);
            script.expect(Kind::Dialog).title(QStringLiteral("Einspruch erstellt")).answerIndex(QDialog::Accepted);
        } else {
            script.expect(Kind::Dialog).title(QStringLiteral("Neues ELSTER-Zertifikat hinzufügen")).onDialog([&](QDialog* d) {
                auto* edit = qobject_cast<KLT::ElsterSignatureEditDialog*>(d);
                if (!edit)
                    return int(QDialog::Rejected);
                // Path and PIN are entered before accept, and the dialog's own result is returned,
                // so a certificate the dialog does not accept is not passed off as added.
                edit->pathField()->setText(cert);
                edit->pinField()->setText(QStringLiteral("123456"));
                edit->accept();
                return edit->result();
            });
            script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
            script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
            script.expect(Kind::Dialog).title(QStringLiteral("Einspruch versendet")).answerIndex(QDialog::Accepted);
        }

        // The case is saved only in the last step, after the wizard has ended, because the
        // objection record is later read from the file.
        ProgramRun run;
        QString geoeffnet;
        run.then([&] {
               office.useInProgram();
               FilingSteps::openCase(run, copy);
           })
            .then(FilingSteps::sendElectronically)
            .then([&] {
                // Extras, "Steuerbescheid prüfen": the page with its buttons.
                FilingSteps::checkAssessmentFromExtras(run);
            })
            .then([&] {
                // A step of its own after the one that opens the page, so the page had time to
                // appear before the button is looked for and the picture is taken.
                QPushButton* button = FilingSteps::assessmentCheckButton(run);
                if (auto* page = mainWindow()->findChild<kxDlgPathDialog*>())
                    page->grab().save(shots.filePath(QStringLiteral("bescheidpruefung-nbb.png")));
                if (button)
                    button->click();
            })
            .then([&] {
                // The page opened last, read once the wizard has returned; the check must lead
                // back to the page from which it was started.
                geoeffnet = FilingSteps::lastOpenedPage();
                run.check(mainWindow()->saveProjectByPath(copy), QStringLiteral("gespeichert"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // All four steps in order, without one skipped or entered twice.
        QCOMPARE(steps, (QStringList{"1", "2", "3", "4"}));
        QVERIFY(comparisons > 0);
        QCOMPARE(sideways, 0);
        QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole.join(QStringLiteral(", "))));
        // A preview of the letter the user can read at 1024 x 768: most of the step's height, not a strip.
        QVERIFY2(preview.width() >= 300 && preview.height() >= 600,
                 qPrintable(QStringLiteral("%1x%2").arg(preview.width()).arg(preview.height())));
        // The objection page's frame keeps within a 1280x800 screen.
        QCOMPARE(stepSizes.size(), 3);
        for (const QSize& size : stepSizes)
            QVERIFY2(size.width() <= 1024 && size.height() <= 768,
                     qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY2(einspruchFrame.width() <= 1280 && einspruchFrame.height() <= 800,
                 qPrintable(QStringLiteral("%1x%2").arg(einspruchFrame.width()).arg(einspruchFrame.height())));
        // After the objection the program shows the assessment page again, by both ways.
        QCOMPARE(geoeffnet, QStringLiteral("NB[B]"));
        // The letter's preview shows the reason; the ELSTER preview the data set.
        QVERIFY2(vorschauText.contains(weg == 2 ? Begruendung : QStringLiteral("Einspruch")), qPrintable(vorschauText));
        // The drawn page has to be a readable image in portrait format, that is, higher than it is
        // wide.
        if (weg != 2)
            QVERIFY2(vorschauSeite.width() >= 300 && vorschauSeite.height() > vorschauSeite.width(),
                     qPrintable(QStringLiteral("%1x%2").arg(vorschauSeite.width()).arg(vorschauSeite.height())));

        if (weg == 2) {
            // Read back from the file that the PDF printer wrote, so the test covers the printing
            // and not just the preview.
            const QString text = pdfText(pdf);
            QVERIFY2(text.contains(QStringLiteral("für 2018 vom")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Einspruch ein.")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Summe der Einkünfte")), qPrintable(text));
            QVERIFY2(text.contains(Begruendung), qPrintable(text));
            if (schreiben) {
                // The letter read back: filled from the case (a joint
                // assessment) and the assessment, no placeholder, both names.
                const QString brief = pdfText(schreibenPdf);
                // Placeholders of the letter stand in square brackets, so no bracket of either
                // kind may be left once it is filled in.
                QVERIFY2(!brief.contains(QLatin1Char('[')) && !brief.contains(QLatin1Char(']')), qPrintable(brief));
                // The wording of the template and its example name must have given way to the
                // persons of the case.
                QVERIFY2(!brief.contains(QStringLiteral("Ehefrau")), qPrintable(brief));
                QVERIFY2(!brief.contains(QStringLiteral("Erika Beispiel")), qPrintable(brief));
                // Both names open the letter and both sign it. startsWith and endsWith pin them to
                // these two places, where a mere search would be satisfied with one of them.
                const QString namen = QStringLiteral("Erika Musterfrau und Max Musterfrau");
                QVERIFY2(brief.startsWith(namen), qPrintable(brief));
                QVERIFY2(brief.endsWith(QStringLiteral("Mit freundlichen Grüßen ") + namen), qPrintable(brief));
                QVERIFY2(brief.contains(QStringLiteral("auch im Namen von Max Musterfrau eingelegt")), qPrintable(brief));
                QVERIFY2(brief.contains(QStringLiteral("Steuernummer: 21/815/08150")), qPrintable(brief));
                QVERIFY2(brief.contains(QStringLiteral("- Summe der Einkünfte")), qPrintable(brief));
                // The date is tested by its form alone, since it comes from the assessment. "legen
                // wir" is the plural of a couple that objects together.
                QVERIFY2(QRegularExpression(QStringLiteral("für 2018 vom \\d\\d\\.\\d\\d\\.\\d{4} legen wir Einspruch ein"))
                             .match(brief).hasMatch(),
                         qPrintable(brief));
                // One page, signature and all.
                QProcess info;
                // The page count comes from the external tool pdfinfo. The pattern includes the
                // line break after the 1, so that 10 or 12 pages do not match.
                info.start(QStringLiteral("pdfinfo"), {schreibenPdf});
                QVERIFY(info.waitForFinished(20000));
                QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
                // The page as the user sees it.
                QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                               QStringLiteral("-singlefile"), schreibenPdf,
                                                               shots.filePath(QStringLiteral("einspruchsschreiben"))});
            }
            // After save and reopen: the objection record with its document.
            CaseFile::LoadResult loaded = CaseFile::readCase(copy);
            // The file is read into an object of its own, so what follows proves that the
            // objection was saved and not merely kept in the open case.
            QVERIFY(loaded.steuer);
            ProjektIndex::setActiveIndex(0);
            // The filings are kept as one JSON text in the case's properties. The test searches
            // this text for the record's pieces instead of going through the container's own
            // reading code.
            const QString records = loaded.steuer->fileProperties().value(QString::fromLatin1(AbgabeContainer::Key)).toQString();
            QVERIFY2(records.contains(QStringLiteral("\"vorgang\":7")), qPrintable(records.left(400)));
            QVERIFY(records.contains(QStringLiteral("\"status\":2")));
            // The opening quote behind the bracket means that the list holds at least one string;
            // an empty list would not match.
            QVERIFY(records.contains(QStringLiteral("\"9\":[\"")));
        } else {
            // What the office received: the point as the reason.
            QFile protokoll(office.data() + QStringLiteral("/protokoll.jsonl"));
            QVERIFY(protokoll.open(QIODevice::ReadOnly));
            QJsonObject einspruch;
            // One JSON object per line. The empty piece behind the last line break parses to an
            // empty object and is skipped like any record without reasons.
            for (const QByteArray& line : protokoll.readAll().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                // The array of reasons sets the objection apart from the return that was filed
                // earlier in the same run and stands in the same protocol.
                if (o.value(QStringLiteral("gruende")).isArray())
                    einspruch = o;
            }
            QVERIFY(!einspruch.isEmpty());
            // The office must have recorded the objection as signed, which ties it to the
            // certificate added in the wizard.
            QVERIFY(einspruch.value(QStringLiteral("signiert")).toBool());
            bool gefunden = false;
            // Title and text have to match within the same reason. Found separately in two reasons
            // they would not show that the sentence belongs to the marked point.
            for (const QJsonValue& g : einspruch.value(QStringLiteral("gruende")).toArray())
                gefunden = gefunden || (g.toObject().value(QStringLiteral("titel")).toString() == QStringLiteral("Summe der Einkünfte")
                                        && g.toObject().value(QStringLiteral("text")).toString().contains(Begruendung));
            QVERIFY2(gefunden, QJsonDocument(einspruch).toJson().constData());
        }
    }
};

// As the class with its Q_OBJECT is defined in this source file, its moc output must be included
// at the end, after the definition it refers to.
QUON_TEST(TestBescheidpruefungRoad)
#include "tst_bescheidpruefungroad.moc"
