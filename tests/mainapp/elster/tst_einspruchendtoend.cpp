// The assessment check's objection data from the program's own start-up: a
// copy of the sample case sent by ELSTER to the local tax office, which
// assesses it with a deviation laid beside; the assessment retrieved and
// processed, two points marked for the objection; the main window's slot
// checkABAEinspruchPending invoked by name with the stand-in service
// running. Checked: what the service was asked (the reasons in letter
// order, tax number, assessment date); after saving, the file holds the
// marks, the letter's texts and the recorded program value.
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/elster/druck.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/services/interactiontest.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/taxofficerun.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

// Drives one chain in which each stage feeds on the one before: the submission yields the
// assessment, the assessment yields the table to mark, the marks yield the query, and saving puts
// them into the file. The script's answers are laid down first, then the steps are queued on
// ProgramRun and played by run.run(). The steps hand results out through local variables captured
// by reference, and the checks after the run compare these with the service's stored JSON and with
// the case file read from disk.
class TestEinspruchEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function, so a skip raised here keeps the body from
    // running.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void objectionQueriedWithTheMarkedPoints()
    {
        // Set before anything else asks for a path: from here on QStandardPaths returns test
        // locations instead of the user's own data and settings folders.
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        TaxOfficeRun office(fixture.dir.path());
        // The amount is in cents: 150000 stands for the 1,500 €. It is laid down before the office
        // starts.
        QVERIFY(office.prepare());
        // The office assesses 1,500 € more wages than declared.
        QVERIFY(office.deviate(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), -150000));
        QVERIFY(office.start());

        ServiceRoad road(fixture.dir.path(), QStringLiteral("jana-pw"));
        QVERIFY(road.prepare());
        const QString dienstData = road.dataPath();
        QVERIFY(road.start());

        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        // The last step saves into this copy, so the owner needs write permission whatever rights
        // the sample file came with.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QDir shots = screenshotDir(fixture.dir.path());

        Interaction::ScriptGuard script;
        // "Elektronisch übermitteln" first asks how and for whom: ELSTER, the taxpayer.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(FilingSteps::elsterForTheTaxpayer);
        // Works the submission wizard inside its frame. Each return of Rejected ends the dialog
        // with a failure code instead of leaving it open when the wizard is absent, the first page
        // does not lead to the certificate, or the sending is still running after the click on
        // finish.
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            wizard->forwardButton()->click();
            // The certificate path can be filled in only at this step, so a wizard held back on
            // its first page stops here.
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            wizard->zertifikatSchritt()->pfad()->setText(QDir(office.pki()).filePath(QStringLiteral("user.pfx")));
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // The service has no objection of the taxpayer against this assessment yet: it says so.
        script.expect(Kind::Message).title(QStringLiteral("Stand des Einspruchs")).text(QStringLiteral("kein Einspruch")).answer(QStringLiteral("OK"));

        ProgramRun run;
        QString steuernummer, datum, einleitung;
        qint64 programmwert = 0;
        // Starts as false, so that a retrieval step that never ran fails the check after the run.
        bool abgerufen = false;
        run.then([&] {
               // The program is pointed at the local office before the case is opened, and so
               // before any step that sends or retrieves.
               office.useInProgram();
               FilingSteps::openCase(run, copy);
           })
            .then(FilingSteps::sendElectronically)
            .then([&] {
                kltElsterTaxGui gui(mainWindow());
                // The retrieval is built from the taxpayer's submissions on record, so it has to
                // follow the sending step.
                kltElsterSteuerbescheidData abruf(BESITZER_STPFL, AbgabeContainer().getSortedAbgabeList({1, 8}, BESITZER_STPFL));
                abgerufen = gui.download(abruf);
            })
            .then([&] {
                // The check: the assessment processed, two points marked.
                KLT::BescheidpruefungWizardData data{QString()};
                // The table fetched below is used only after these three calls: the assessment
                // loaded, the program's own values calculated, the assessment's data read. The
                // deviation check needs both sides, the office's figures and the program's.
                data.loadElsterBescheid();
                data.calcProgrammwerte();
                data.readBescheiddaten();
                Bds003_* table = data.getBds003();
                run.check(table != nullptr, QStringLiteral("Bescheidtabelle"));
                // A missing table is already noted as a problem. Leaving the step here keeps the
                // lines below from using a null pointer, and the run's problem list still fails
                // the test.
                if (!table)
                    return;
                // The office deviates in the wages, but the check asks for the sum of income: the
                // difference has to carry through to the total built on the wages.
                run.check(data.isAbweichend(QStringLiteral("SummeDerEinkuenfte"), nullptr), QStringLiteral("Abweichung"));
                // The shipped resource file: dialog entries and a check text naming another key.
                run.check(data.getDialogEinspruenge(QStringLiteral("SummeDerEinkuenfte")).size() == 3,
                          QStringLiteral("Eingabemasken der Einkünfte"));
                QString wort;
                QStringList ids;
                run.check(data.getBescheidpruefungstext(QStringLiteral("Kirchensteuer"), wort, ids, true)
                              .contains(QStringLiteral("Zuschlagsteuern folgen der Einkommensteuer")),
                          QStringLiteral("Prüftext der Kirchensteuer"));
                run.check(data.getMusterbriefIds(QStringLiteral("SummeDerEinkuenfte")) == QStringList({"3001", "3006"}),
                          QStringLiteral("Musterbriefe der Einkünfte"));
                // Marks one value of the assessment for the objection: the flag, the reason as
                // HTML and its place in the letter. A name the table does not know is noted under
                // that name and skipped.
                auto mark = [&](const char* name, const char* text, int pos) {
                    TBescheidWerte* w = table->getWerte(QString::fromLatin1(name));
                    run.check(w != nullptr, QString::fromLatin1(name));
                    if (!w)
                        return;
                    w->setEinspruch(TBescheidWerte::EinspruchJa);
                    w->setEinspruchText(QString::fromUtf8(text));
                    w->setEinspruchPosition(pos);
                };
                // Marked in reverse on purpose of the check: the tax comes first here but has
                // position 1, the sum of income comes second with position 0. The query must list
                // the sum of income first, so passing the reasons on in the order of marking would
                // fail below.
                mark("FestzusetzendeEinkommensteuer", "<p>Die Steuer folgt aus den Einkünften.</p>", 1);
                mark("SummeDerEinkuenfte", "<p>Der Arbeitslohn beträgt laut Bescheinigung weniger.</p>", 0);
                // Gathers the marks just set, so it has to come after both calls of mark.
                data.collectEinsprueche();
                TBescheidWerte* none = nullptr;
                // value(1) gives an empty entry if the text block does not exist. The introduction
                // would then be empty, which the check after the run catches.
                einleitung = data.getEinspruchTextblocks(QString(), QString(), &none).value(1).text;
                // The wizard data lives only as long as this step, so the values to compare later
                // are copied into the test's own variables.
                steuernummer = data.getElsterSteuernummer();
                datum = data.getBescheiddatum().toQDate().toString(Qt::ISODate);
                programmwert = data.getGemerkterProgrammwert().cents();
                // The login comes before the slot is invoked, because the query goes to the
                // service under this account.
                run.check(kxCloudAccessManager::getInstance()->login(QStringLiteral("jana"), QStringLiteral("jana-pw")).isOk(),
                          QStringLiteral("angemeldet"));
                // The slot takes a QString by reference, so the argument has to be a named
                // variable and not a temporary.
                QString person = QStringLiteral(".person0");
                // invokeMethod returns false if no slot has this name and argument type, so this
                // check covers the signature. What the slot achieved is seen only in the service's
                // data and the saved file.
                run.check(QMetaObject::invokeMethod(mainWindow(), "checkABAEinspruchPending", Q_ARG(QString&, person)),
                          QStringLiteral("checkABAEinspruchPending aufrufbar"));
            })
            .then([&] {
                mainWindow()->grab().save(shots.filePath(QStringLiteral("einspruch-mainwindow.png")));
                // Saving follows the query in a step of its own, so the file read back below also
                // holds what the slot changed in the case.
                run.check(mainWindow()->saveProjectByPath(copy), QStringLiteral("gespeichert"));
            });
        QCOMPARE(run.run(), StillRunning);
        // Problems noted by the steps are shown together here, ahead of the detailed checks, which
        // would otherwise fail with less telling messages.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(abgerufen);

        // What the service was asked.
        QFile f(QDir(dienstData).filePath(QStringLiteral("sending/1001.json")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray asked = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("objectionQueries")).toArray();
        // Exactly one entry: the slot asked once, and no earlier step had asked.
        QCOMPARE(asked.size(), 1);
        const QJsonObject q = asked.first().toObject();
        // A key missing from the JSON reads as an empty string and would equal an empty tax
        // number, so emptiness is ruled out first.
        QVERIFY(!steuernummer.isEmpty());
        QCOMPARE(q.value(QStringLiteral("taxNumber")).toString(), steuernummer);
        QCOMPARE(q.value(QStringLiteral("assessmentDate")).toString(), datum);
        // The slot was called with ".person0", and the query carries 1 for the same person. A
        // missing key would read as 0 and fail.
        QCOMPARE(q.value(QStringLiteral("person")).toInt(), 1);
        const QJsonArray reasons = q.value(QStringLiteral("reasons")).toArray();
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(reasons.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Summe der Einkünfte"));
        // The reason was marked as "<p>…</p>" but reaches the service as plain text, without the
        // tags.
        QCOMPARE(reasons.at(0).toObject().value(QStringLiteral("text")).toString(),
                 QStringLiteral("Der Arbeitslohn beträgt laut Bescheinigung weniger."));
        QCOMPARE(reasons.at(1).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Festgesetzte Einkommensteuer"));
        QCOMPARE(q.value(QStringLiteral("status")).toInt(), 2);

        // The saved file read back.
        CaseFile::LoadResult loaded = CaseFile::readCase(copy);
        QVERIFY(loaded.steuer);
        // The cast gives null both for a table that is absent and for one of another type, and the
        // next line stops the test in either case.
        auto* table = dynamic_cast<Bds003_*>(loaded.steuer->GetDB(Bds003_::pfad(1)));
        QVERIFY(table);
        const TBescheidWerte* summe = table->getWerte(QStringLiteral("SummeDerEinkuenfte"));
        QVERIFY(summe);
        QCOMPARE(summe->einspruch(), int(TBescheidWerte::EinspruchJa));
        QCOMPARE(summe->einspruchPosition(), 0);
        // Unlike the query, the file keeps the reason with its HTML tags.
        QCOMPARE(summe->einspruchText(), QStringLiteral("<p>Der Arbeitslohn beträgt laut Bescheinigung weniger.</p>"));
        // Only the presence of a difference is asked for, not its amount.
        QVERIFY(summe->differenz().cents() != 0);
        QVERIFY(!einleitung.isEmpty());
        QCOMPARE(table->getEinleitung(), einleitung);
        QVERIFY(!table->getGrussformel().isEmpty());
        const DatenTyp wert = loaded.steuer->fileProperties().value(KLT::BescheidpruefungWizardData::programmwertKey(1));
        // programmwert starts at 0, so the entry's presence is checked apart from its amount: a
        // missing entry must not pass for a recorded zero.
        QVERIFY(!wert.isNull());
        QCOMPARE(wert.toEuro().cents(), programmwert);
    }
};

// Q_OBJECT stands in a .cpp file here, so the .moc include below is needed for the class's
// meta-object, through which Qt Test finds the private slots.
QUON_TEST(TestEinspruchEndToEnd)
#include "tst_einspruchendtoend.moc"
