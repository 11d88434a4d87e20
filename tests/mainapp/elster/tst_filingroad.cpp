// A single employee files a new return, from the program's own start-up:
// typed into the forms, sent by "Elektronisch übermitteln"; the check step
// says what is missing (the tax number, and the account for the refund) and
// sends nothing; once both are entered the return goes to the local tax
// office with the chosen certificate. What was sent carries the numbers of
// the case, its printout the words of the choices, the ticket and the date;
// the office assesses it under the case's tax number.
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/elsterbds.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/formularapp.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/elster/printchoice.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

struct Entry {
    int form;
    const char* field;
    const char* typed;
};

// Types the entries into their forms; a repeated record gets its first
// instance with the form's button.
void type(ProgramRun& run, const QList<Entry>& entries)
{
    for (const Entry& e : entries) {
        FormularApp* app = openForm(mainWindow(), e.form);
        run.check(app != nullptr, QStringLiteral("Formular %1").arg(e.form));
        if (!app)
            return;
        kxFormView* view = app->getFormView();
        int row = -1;
        for (int attempt = 0; attempt < 2 && row < 0; ++attempt) {
            for (int r = 0; r < view->rowCount() && row < 0; ++r)
                if (view->fieldAt(r) == QLatin1String(e.field))
                    row = r;
            if (row < 0) {
                view->setCurrentCell(0, 2);
                app->addButton()->click();
            }
        }
        run.check(row >= 0 && view->setFieldText(row, QString::fromUtf8(e.typed)),
                  QStringLiteral("%1: %2").arg(QLatin1String(e.field), view->message()));
    }
}

} // namespace

class TestFilingRoad : public QObject
{
    Q_OBJECT
private slots:
    void newReturnCheckedCompletedAndFiled()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare() && office.start());
        const QString shot = qEnvironmentVariable("QUON_FILING_SCREENSHOT");

        const auto printDialog = answerPrintDialog();
        QString checkText;
        bool forwardRefused = false;
        Interaction::ScriptGuard script;
        // First: the check step lists what is missing and the user cancels.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(printDialog);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            frame->resize(760, 520);
            auto* text = wizard->findChild<QTextBrowser*>();
            checkText = text ? text->toPlainText() : QString();
            wizard->forwardButton()->click();
            forwardRefused = wizard->currentStepId() == KLT::ElsterabgabeWizard::StepPruefen;
            QCoreApplication::processEvents();
            if (!shot.isEmpty())
                frame->grab().save(shot);
            return int(QDialog::Rejected);
        });
        // Then, completed: sent with the chosen certificate.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(printDialog);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            wizard->forwardButton()->click();
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            wizard->zertifikatSchritt()->pfad()->setText(office.pki(QStringLiteral("user.pfx")));
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));

        kltAbgabeDaten record;
        QByteArray printout;
        QString assessedNumber;
        bool assessed = false;
        ProgramRun run;
        run.then([&] { office.useInProgram(); });
        newCaseFromStartCenter(run)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("neuer Fall"),
                      [&] {
                          type(run, {{2001, "aa1_Vorname", "Jonas"},
                                     {2001, "aa1_Name", "Beispielmann"},
                                     {2001, "aa1_Geburtsdatum", "03.04.1985"},
                                     {2001, "aa1_Strasse", "Gartenweg"},
                                     {2001, "aa1_Hausnummer", "7b"},
                                     {2001, "aa1_PLZ", "80331"},
                                     {2001, "aa1_Ort", "München"},
                                     {2001, "aa1_Familienstand", "ledig"},
                                     {2001, "aa1_Religion", "keine Religionsgemeinschaft"},
                                     {2001, "aa1_IdentifikationsnummerString", "86 095 742 719"},
                                     {2003, "Arbeitgeber", "Werk GmbH"},
                                     {2003, "Bruttoarbeitslohn", "38.000,00"},
                                     {2003, "Lohnsteuer", "9.500,00"},
                                     {2003, "Solidaritaetszuschlag", "522,50"}});
                          auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3066"));
                          run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln"));
                          if (action)
                              action->trigger();
                      })
            .thenWhen([&] { return script.asked().size() >= 2; }, QStringLiteral("Prüfschritt"),
                      [&] {
                          // The user adds what the check asked for.
                          type(run, {{2020, "ad31_Steuernummer.Beide", "181/815/08155"},
                                     {2021, "Kontoinhaber", "Jonas Beispielmann"},
                                     {2021, "IBAN", "DE89 3704 0044 0532 0130 00"}});
                          auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3066"));
                          if (action)
                              action->trigger();
                      })
            .thenWhen([&] { return script.asked().size() >= 6; }, QStringLiteral("Quittung"),
                      [&] {
                          record = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL);
                          printout = DocumentContainer().get(record.getDocumentContainerUUID(kltAbgabeDaten::DokElsterHauptvordruck));
                          kltElsterTaxGui gui(mainWindow());
                          kltElsterSteuerbescheidData abruf(BESITZER_STPFL, AbgabeContainer().getSortedAbgabeList({1, 8}, BESITZER_STPFL));
                          assessed = gui.download(abruf);
                          ElsterBDSListe_ liste(ProjektIndex::activeIndex(), 0);
                          if (liste.count() > 0)
                              assessedNumber = liste.GetAktuellerBescheid().getData().steuernummer;
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The check named what was missing, and only that; nothing was sent then.
        QVERIFY(forwardRefused);
        QVERIFY2(checkText.contains(QStringLiteral("Die Steuernummer fehlt")), qPrintable(checkText));
        QVERIFY2(checkText.contains(QStringLiteral("es fehlt die IBAN")), qPrintable(checkText));
        QVERIFY2(!checkText.contains(QStringLiteral("Identifikationsnummer")), qPrintable(checkText));
        // What the office received: the numbers as the case holds them.
        QFile proto(office.data(QStringLiteral("protokoll.jsonl")));
        QVERIFY(proto.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = proto.readAll().split('\n');
        QCOMPARE(lines.count(QByteArray()) + 1, lines.size()); // one line and its end
        QCOMPARE(record.getTicket(), QJsonDocument::fromJson(lines.first()).object().value(QStringLiteral("ticket")).toString());
        // The printout: words, not codes; the ticket and the date.
        const QString text = ElsterTestPki::pdfText(printout, fixture.dir.path()).simplified();
        // The printout lists every field sent, with its number.
        for (const char* row : {"0100101 Identifikationsnummer (Steuerpflichtige Person) 86095742719",
                                "0101001 Hausnummer (Steuerpflichtige", "0000101 Steuernummer 181/815/08155",
                                "0800101 IBAN DE89370400440532013000", "0100801 Familienstand (Steuerpflichtige"})
            QVERIFY2(text.contains(QString::fromUtf8(row)), qPrintable(QString::fromUtf8(row) + QStringLiteral(" in ") + text));
        QVERIFY2(text.contains(QStringLiteral(" 7b ")), qPrintable(text));
        // Choices in words, wherever the table's layout puts the value.
        QVERIFY2(text.contains(QStringLiteral(" ledig ")) && text.contains(QStringLiteral("keine Religionsgemeinschaft")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("DE89370400440532013000")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("ledig")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Religion (Steuerpflichtige Person) vd")), qPrintable(text));
        QVERIFY2(text.contains(record.getTicket()), qPrintable(text));
        QVERIFY2(text.contains(record.getZeitpunkt().toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(text));
        // Assessed under the case's tax number.
        QVERIFY(assessed);
        QCOMPARE(assessedNumber, QStringLiteral("181/815/08155"));
    }

    // An older case whose tax office stands only in the taxpayer's own office
    // field of earlier pages, which the office page shows in its one office
    // field: the entry check asks for no office, the ELSTER printout names
    // that office and the case's tax number (not the taxpayer's former one),
    // and the return reaches the local office under the case's tax number. Saved and read back, both fields hold the office.
    void olderCaseWithTheTaxpayersOwnOfficeIsCheckedAndFiled()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        QVERIFY(office.prepare() && office.start());
        const QString amt = QStringLiteral("Finanzamt Mönchengladbach");
        const QString recordPath = QStringLiteral("Ad_[M]\\Ad0031_");
        const QString file = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        {
            // The sample case as an older program saved it: its office only in the older field.
            CaseFile::LoadResult sample = CaseFile::readCase(sampleCase());
            QVERIFY(sample.steuer);
            DatenBase* record = sample.steuer->GetDB(recordPath, true);
            QVERIFY(record);
            QVERIFY(!record->getVar(QStringLiteral("ad31_Finanzamt.Beide"))
                    || record->getVar(QStringLiteral("ad31_Finanzamt.Beide"))->isEmptyValue());
            record->getVar(QStringLiteral("ad31_Finanzamt.Mann"), QString(), true)->setValue(DatenTyp(amt));
            // And a former tax number of the taxpayer's own beside the case's.
            record->getVar(QStringLiteral("ad31_Steuernummer.Mann"), QString(), true)->setValue(DatenTyp(QStringLiteral("21/815/99991")));
            QCOMPARE(int(CaseFile::writeCase(file, *sample.steuer, sample.steuer->fileProperties())), int(CaseFile::Ok));
        }

        Interaction::ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(FilingSteps::elsterForTheTaxpayer);
        script.expect(Kind::Dialog).onDialog(
            [&](QDialog* frame) { return FilingSteps::sendWithCertificate(frame, office.pki(QStringLiteral("user.pfx"))); });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        const QString ausdruck = fixture.dir.filePath(QStringLiteral("ELSTER-Ausdruck.pdf"));
        script.expect(Kind::FileSave).title(QStringLiteral("ELSTER-Ausdruck")).answerValue(ausdruck);

        QStringList page, messages;
        bool checked = false;
        QString saved, kept;
        ProgramRun run;
        run.then([&] {
               office.useInProgram();
               FilingSteps::openCase(run, file);
           })
            .then([&] {
                FormularApp* app = openForm(mainWindow(), 2020);
                run.check(app != nullptr, QStringLiteral("Seite Finanzamt und Steuernummer"));
                if (app)
                    page = app->getFormView()->rowTexts();
                run.check(chooseMenuEntry(mainWindow(), QStringLiteral("E&xtras"), QStringLiteral("&Prüfung der Eingaben")),
                          QStringLiteral("Extras > Prüfung der Eingaben"));
            })
            .then([&] {
                kltPlausilistenFlyout* flyout = kltPlausilistenFlyout::instance();
                checked = flyout && flyout->isVisible();
                if (flyout)
                    messages = flyout->widget()->rowTexts();
                FilingSteps::sendElectronically();
            })
            .then([&] {
                // Datei, "ELSTER-Ausdruck als PDF (steuerpflichtige Person)".
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_exportElsterPDFStpfl"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > ELSTER-Ausdruck"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                run.check(mainWindow()->saveProjectByPath(file), QStringLiteral("gespeichert"));
                CaseFile::LoadResult back = CaseFile::readCase(file);
                const DatenBase* record = back.steuer ? back.steuer->findDB(recordPath) : nullptr;
                const Variable* beide = record ? record->getVar(QStringLiteral("ad31_Finanzamt.Beide")) : nullptr;
                const Variable* mann = record ? record->getVar(QStringLiteral("ad31_Finanzamt.Mann")) : nullptr;
                saved = beide ? beide->toQString() : QString();
                kept = mann ? mann->toQString() : QString();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The page shows the office; the check sees it as well.
        QVERIFY2(page.contains(recordPath + QStringLiteral("\\ad31_Finanzamt.Beide = ") + amt), qPrintable(page.join('\n')));
        QVERIFY(checked);
        QVERIFY(!messages.isEmpty());
        for (const QString& m : messages)
            QVERIFY2(!m.contains(QStringLiteral("Finanzamt an")), qPrintable(m));
        // The ELSTER printout names the office.
        const QString text = ElsterTestPki::pdfText(fileBytes(ausdruck), fixture.dir.path()).simplified();
        QVERIFY2(text.contains(QStringLiteral("Finanzamt: ") + amt), qPrintable(text));
        // It names the tax number the return is sent under, not a former one.
        QVERIFY2(text.contains(QStringLiteral("Steuernummer: 21/815/08150")), qPrintable(text));
        // What the office received: the case's tax number.
        QCOMPARE(office.protocol().size(), 1);
        const QJsonObject werte = office.firstReceived().value(QStringLiteral("werte")).toObject();
        QVERIFY2(werte.value(QStringLiteral("0000101")).toString().contains(QStringLiteral("21/815/08150")),
                 QJsonDocument(werte).toJson().constData());
        // Nothing lost: the older field is kept beside the office field.
        QCOMPARE(saved, amt);
        QCOMPARE(kept, amt);
    }
};

QUON_TEST(TestFilingRoad)
#include "tst_filingroad.moc"
