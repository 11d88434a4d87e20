// A user moves assessments and the ELSTER print between the case and files,
// from the program's own start-up: a copy of the sample case holding an
// assessment of the tax office is opened; "Steuerbescheid-JSON exportieren
// ..." writes the file, "Steuerbescheid-JSON importieren ..." adds it as a
// second entry, the ELSTER print of the taxpayer writes a PDF naming her and
// her tax number, and the IBAN calculator of the Extras menu makes an IBAN.
#include <mainapp/filing/assessmentfiles.h>
#include <mainapp/imports/ibandialog.h>
#include <platform/casefile/casefile.h>
#include <platform/elster/elsterbds.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The assessment as the local tax office sends it back.
ElsterAPI::Steuerbescheid amtsBescheid()
{
    // Each call builds the same values again. They go into the case, and the exported file and the
    // imported entry are both compared with them, so a field changed here changes input and
    // expectation together.
    ElsterAPI::SteuerbescheidData d;
    d.steuernummer = QStringLiteral("13/815/08150");
    d.finanzamt = QStringLiteral("Finanzamt Berlin-Mitte");
    d.jahr = 2018;
    d.bescheiddatum = QDate(2019, 6, 14);
    d.ticket = QStringLiteral("FA-2018-0001");
    // The same number stands as text under FestzusetzendeEinkommensteuer below; keep the two
    // alike.
    d.festgesetzt = 523100;
    d.werte = {{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("523100")},
               {QStringLiteral("ZahlungErstattungAbschlusszahlung"), QStringLiteral("89244")}};
    return ElsterAPI::Steuerbescheid(d);
}

} // namespace

// One slot plays a whole session. The dialogs' answers are scripted first, then the steps are
// queued on the ProgramRun, and run.run() carries them out. What the steps learn is kept in locals
// and compared after the run.
class TestElsterExportEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void assessmentFilesAndPrint()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        // An empty value means no pictures are kept beyond the fixture's own directory.
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        // The case: the sample with its tax number and the office's
        // assessment, written once the program runs for its year.
        auto prepareCase = [copy]() {
            // Loading, changing, saving and deleting all use index 6, so the window later gets the
            // case from the written copy and the sample file itself is only read.
            const QString sample = sampleCase();
            if (KLT::global::kx_ladenDB(sample, 6, CaseFile::AlsFall, nullptr, 0) != 0)
                return false;
            // The check of the printed PDF looks for this very number.
            GetSteuerPtr(6)->GetDB(QStringLiteral("Ad_[M]\\Ad0031_"), true)
                ->getVar(QStringLiteral("ad31_Steuernummer.Beide"), QString(), true)
                ->setValue(DatenTyp(QStringLiteral("13/815/08150")));
            // The results of appending and saving are held back until the end, so that the case at
            // index 6 is deleted even when one of them failed.
            const bool stored = ElsterBDSListe_(6, 0, true).append(ElsterBDS(amtsBescheid()));
            const DB_ERROR written = KLT::global::kx_sichernDB(copy, 6);
            DeleteSteuerPtr(true, 6);
            return stored && written == 0;
        };
        const QString json = fixture.dir.filePath(QStringLiteral("bescheid.json"));
        const QString pdf = fixture.dir.filePath(QStringLiteral("elster-ausdruck.pdf"));
        const QString menuShot = fixture.dir.filePath(QStringLiteral("datei-menu.png"));
        const QString ibanShot = fixture.dir.filePath(QStringLiteral("iban-rechner.png"));

        // The expectations stand in the order in which the queued steps bring up the dialogs.
        // Export and import are answered with the same path, so the import reads what the export
        // has just written.
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Steuerbescheid-JSON exportieren ...")).answerValue(json);
        script.expect(Kind::Message).text(QStringLiteral("Steuerbescheid-JSON wurde erfolgreich exportiert.")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Steuerbescheid-JSON importieren ...")).answerValue(json);
        script.expect(Kind::Message).text(QStringLiteral("Steuerbescheid-JSON wurde erfolgreich importiert.")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileSave).title(QStringLiteral("ELSTER-Ausdruck")).answerValue(pdf);
        QString iban;
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            // Another kind of dialog is turned away and leaves iban empty, which the comparison at
            // the end reports.
            auto* dialog = qobject_cast<kxIbanDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->show();
            dialog->bankleitzahl()->setText(QStringLiteral("37040044"));
            dialog->kontonummer()->setText(QStringLiteral("0532013000"));
            // click() runs the connected slot before it returns, so the result can be read on the
            // next line.
            dialog->berechnenButton()->click();
            iban = dialog->iban()->text();
            QCoreApplication::processEvents();
            dialog->grab().save(ibanShot);
            if (!keep.isEmpty())
                dialog->grab().save(QDir(keep).filePath(QStringLiteral("iban-rechner.png")));
            return int(QDialog::Rejected);
        });

        ProgramRun run;
        // Finds a menu entry by its object name, "menu_" plus the slot. A missing, disabled or
        // hidden entry is noted under the slot's name; the null test only keeps the step from
        // crashing.
        auto trigger = [&](const char* slot) {
            auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_") + QString::fromLatin1(slot));
            run.check(action && action->isEnabled() && action->isVisible(), QString::fromLatin1(slot));
            if (action)
                action->trigger();
        };
        // The starting values differ from the expected 2 and 0, so a step that did not run cannot
        // pass unseen.
        int entries = 0, current = -1;
        ElsterAPI::Steuerbescheid second;
        run.then([&] {
               run.check(prepareCase(), QStringLiteral("Fall mit Bescheid geschrieben"));
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                // The Datei menu as the user sees it.
                auto* file = mainWindow()->findChild<QMenu*>(QStringLiteral("menuDatei"));
                run.check(file, QStringLiteral("Menü Datei"));
                if (!file)
                    return;
                // Its entries say what they do, in words, not in the file format's name.
                for (const auto& [slot, text] : {std::pair{"exportSteuerbescheidJSONFromFile", "Steuerbescheid in Datei e&xportieren ..."},
                                                 std::pair{"importSteuerbescheidJSONFromFile", "Steuerbescheid aus Datei &importieren ..."}}) {
                    // The & marks the shortcut letter and is part of what QAction::text() returns,
                    // so it belongs in the comparison.
                    auto* entry = mainWindow()->findChild<QAction*>(QStringLiteral("menu_") + QString::fromLatin1(slot));
                    run.check(entry && entry->text() == QString::fromUtf8(text), QString::fromUtf8(text));
                }
                // popup() returns at once where exec() would wait. The events are processed so
                // that the menu is painted before it is grabbed, and it is hidden again before the
                // next step.
                file->popup(mainWindow()->mapToGlobal(QPoint(0, 0)));
                QCoreApplication::processEvents();
                file->grab().save(menuShot);
                if (!keep.isEmpty())
                    file->grab().save(QDir(keep).filePath(QStringLiteral("datei-menu.png")));
                file->hide();
            })
            .then([&] { trigger("exportSteuerbescheidJSONFromFile"); })
            .then([&] { trigger("importSteuerbescheidJSONFromFile"); })
            .then([&] {
                // Entry 0 is the office's assessment from the case, entry 1 the one the import
                // appended.
                const ElsterBDSListe_ liste(ProjektIndex::activeIndex(), 0);
                entries = liste.count();
                current = liste.GetAktuellerBescheidNr();
                second = liste.getBescheid(1).getSteuerbescheid();
            })
            .then([&] { trigger("exportElsterPDFStpfl"); })
            .then([&] { trigger("openIbanRechner"); });
        // The run comes before all other checks, because the steps fill the values compared below.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QFile exported(json);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // Reading the file back through readJson compares the content, not the layout of the JSON
        // text.
        QCOMPARE(AssessmentFiles::readJson(exported.readAll()).bescheid, amtsBescheid());
        QCOMPARE(entries, 2);
        // The import adds its entry without making it the current one.
        QCOMPARE(current, 0);
        QCOMPARE(second, amtsBescheid());
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        // simplified() turns line breaks and runs of blanks into single blanks, so a name split
        // over two lines of the PDF is still found.
        const QString text = ElsterTestPki::pdfText(printed.readAll(), fixture.dir.path()).simplified();
        QVERIFY2(text.contains(QStringLiteral("Erika Musterfrau")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("13/815/08150")), qPrintable(text));
        // The IBAN is DE, the check digits 89, the bank code 37040044 and the account 0532013000,
        // shown in groups of four.
        QCOMPARE(iban, QStringLiteral("DE89 3704 0044 0532 0130 00"));
        // A missing file has size 0 as well, so this covers both a failed and an empty picture.
        QVERIFY(QFileInfo(menuShot).size() > 0);
        QVERIFY(QFileInfo(ibanShot).size() > 0);
    }
};

QUON_TEST(TestElsterExportEndToEnd)
#include "tst_elsterexportendtoend.moc"
