// The notes of a case from the program's own start-up: a case is opened,
// the user opens the child's page from the navigation, writes a note with
// "Notiz...", saves the case and opens it again; the note is there, the
// notes print lists it under the page's topic, and the overview of
// Extras > "Notizen und Lesezeichen" shows it below the case's tax number
// and identification number.
#include <mainapp/commands/commandids.h>
#include <mainapp/views/lesezeichenflyout.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casenotes.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxnotedialog.h>
#include <platform/gui/kxnotesoverview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The tax number, the identification number and the first name Lina come back in the final
// comparisons, in the overview's first two lines and in the printed page path "Kind 1: Lina".
// Change these rows and those expectations together.
QString writeFamily(const QString& path)
{
    return WrittenCase::write(path,
                              {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                               {"Aa_[M]\\Aa0001_", "aa1_Name", QStringLiteral("Muster")},
                               {"Aa_[M]\\Aa0001_", "aa1_IdentifikationsnummerString", QStringLiteral("12345678901")},
                               {"Ad_[M]\\Ad0031_", "ad31_Steuernummer.Beide", QStringLiteral("21/815/08150")},
                               {"Ad_[M]\\Ad0031_", "ad31_SteuernummerOk.Beide", 1},
                               {"Ki_[M]\\Ki0000_\\Ki0001_{1}", "ki1_Vorname", QStringLiteral("Lina")}});
}

// Opens the child's page as a click in the navigation does.
FormularApp* openChild(ProgramRun& run, kxQvkMainWindow* w)
{
    // The cast gives null when the main window has no such navigation view. Then child stays null
    // and the check below reports the step.
    auto* navi = qobject_cast<kxNaviView*>(w->mainNaviView());
    const kxNaviNode* child = nullptr;
    if (navi)
        for (const kxNaviNode& n : navi->tree()->nodes())
            if (n.dataPath == QLatin1String("Ki_[M]\\Ki0000_\\Ki0001_{1}"))
                child = &n;
    // The && keeps child->id from being read when no node carries the path.
    run.check(child && navi->activateNode(child->id), QStringLiteral("Knoten Kind 1"));
    // Pending events are delivered before the form is looked up, so work queued by the activation
    // has had its turn.
    QCoreApplication::processEvents();
    return shownForm(w);
}

// Expands the macros in the text, then turns the result into plain text. No case is passed in, so
// the test calls it in a program step while the case is open.
QString plain(const QString& text)
{
    return kx_macroPlain(kx_replaceMacroText(text, nullptr, nullptr));
}

} // namespace

class TestNotesRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function, so this check comes before a fixture is
    // built or a program run begins.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Two program runs share one file: the first writes and saves the note, the second only reads
    // it. The steps store what they see in locals that are compared after each run, because a
    // QCOMPARE inside a lambda would leave only the lambda and not the test.
    void noteWrittenSavedAndPrinted()
    {
        QuonFixture fixture;
        const QString file = writeFamily(fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon")));
        QString offered, afterOpen, printed, overview, flyoutNote;
        // -1 means the flyout step was not reached, which a count of 0 would not tell.
        int flyoutNotes = -1;
        bool savedNote = false;
        {
            // Declared before the run and so destroyed after it. The expectations stand in the
            // order in which the steps raise them: file chooser, then note dialog.
            Interaction::ScriptGuard script;
            script.expect(Kind::FileOpen).answerValue(file);
            script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                auto* edit = d->findChild<QPlainTextEdit*>(QStringLiteral("noteText"));
                // The marker tells a missing field from an empty one; a new note must offer an
                // empty field.
                offered = edit ? edit->toPlainText() : QStringLiteral("<kein Feld>");
                // Angle brackets, a line break and an umlaut are in the text on purpose: each
                // could be lost or changed on the way through the file, the print or the overview.
                if (edit)
                    edit->setPlainText(QStringLiteral("Schulgeld-Rechnung <Privatschule> nachreichen\nbis März"));
                return int(QDialog::Accepted);
            });
            ProgramRun run;
            run.thenCommand(3061)
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    FormularApp* app = openChild(run, w);
                    auto* note = app ? app->findChild<QPushButton*>(QStringLiteral("formNote")) : nullptr;
                    run.check(note && note->isVisible(), QStringLiteral("Knopf „Notiz...“"));
                    if (note)
                        note->click();
                    // Has to be asked before the save, while the note is still an unsaved change.
                    run.check(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(), QStringLiteral("Fall geändert"));
                    // The script holds no second file chooser, so saving must write to the opened
                    // file without asking for a name.
                    kxCommandEvt save(w, cmd::Save);
                    w->command(&save);
                })
                .then([&] {
                    // Reads the file from disk instead of asking the open case, so the result
                    // shows what the save really wrote.
                    const CaseFile::LoadResult saved = CaseFile::readCase(file);
                    // The conditions run from left to right: the case is touched only after a load
                    // without error. Without a note, value(0) gives a default one whose text fails
                    // the comparison.
                    savedNote = saved.error == 0 && saved.steuer
                                && kxCaseNotes::of(saved.steuer.get()).all().value(0).text.startsWith(QStringLiteral("Schulgeld"));
                    mainWindow()->close();
                });
            // The steps above are only queued; they run here. The last one closes the main window,
            // so the program ends with 0.
            QCOMPARE(run.run(), 0);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        QCOMPARE(offered, QString());
        QVERIFY(savedNote);

        // Opened again (Datei > Öffnen now offers it among the recent files):
        // the note is the case's, the dialog offers it, the print lists it and
        // the overview shows it with the case's numbers.
        {
            Interaction::ScriptGuard script;
            expectOpenDialogPick(script, file);
            // Leaving with Rejected changes nothing, so the print and the overview that follow
            // work on the note as it was loaded.
            script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                auto* edit = d->findChild<QPlainTextEdit*>(QStringLiteral("noteText"));
                afterOpen = edit ? edit->toPlainText() : QStringLiteral("<kein Feld>");
                return int(QDialog::Rejected);
            });
            // Second dialog of this run, raised by the flyout's overview button; it must stay
            // behind the note dialog's expectation.
            script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                auto* browser = d->findChild<QTextBrowser*>(QStringLiteral("notesText"));
                overview = browser ? browser->toPlainText() : QStringLiteral("<keine Übersicht>");
                d->resize(560, 420);
                // Pictures are written only when the variable is set. Its value is a path prefix:
                // /tmp/n gives /tmp/n-uebersicht.png here and /tmp/n-seite.png for the page.
                const QString shot = qEnvironmentVariable("QUON_NOTES_SCREENSHOT");
                if (!shot.isEmpty())
                    d->grab().save(shot + QStringLiteral("-uebersicht.png"));
                return int(QDialog::Rejected);
            });
            ProgramRun run;
            run.thenCommand(3061)
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    FormularApp* app = openChild(run, w);
                    w->window()->resize(1000, 640);
                    const QString shot = qEnvironmentVariable("QUON_NOTES_SCREENSHOT");
                    if (!shot.isEmpty())
                        w->window()->grab().save(shot + QStringLiteral("-seite.png"));
                    // There is no check of its own here: without the button the note dialog stays
                    // closed, afterOpen stays empty and the comparison after the run fails.
                    if (auto* note = app ? app->findChild<QPushButton*>(QStringLiteral("formNote")) : nullptr)
                        note->click();
                    printed = plain(QStringLiteral("$GETNOTIZENRTF"));
                    // "Notizen und Lesezeichen...": the bookmark flyout with
                    // the page of the note; its overview button opens the overview.
                    kxCommandEvt notes(w, 1205);
                    w->command(&notes);
                    kltLesezeichenFlyout* flyout = kltLesezeichenFlyout::instance();
                    run.check(flyout && flyout->isVisible(), QStringLiteral("Lesezeichen-Flyout offen"));
                    // The lines below dereference the flyout. Leaving early keeps flyoutNotes at
                    // -1.
                    if (!flyout)
                        return;
                    flyoutNotes = flyout->notes()->count();
                    // item(0) is null for an empty list, so the text is read only when there is an
                    // entry.
                    if (flyoutNotes > 0)
                        flyoutNote = flyout->notes()->item(0)->text();
                    run.check(clickChild(flyout, QStringLiteral("notizenUebersicht")),
                              QStringLiteral("Knopf \"Übersicht der Notizen...\""));
                });
            // No step closes the window in this run, hence StillRunning where the first run
            // expects 0.
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        QCOMPARE(flyoutNotes, 1);
        QVERIFY2(flyoutNote.contains(QStringLiteral("Schulgeld-Rechnung <Privatschule> nachreichen")), qPrintable(flyoutNote));
        QCOMPARE(afterOpen, QStringLiteral("Schulgeld-Rechnung <Privatschule> nachreichen\nbis März"));
        QVERIFY2(printed.startsWith(QStringLiteral("{\\rtf1")), qPrintable(printed));
        // The topic of the page is the chapter; the page's path is printed above the note.
        QVERIFY2(printed.contains(QStringLiteral("\\trhdr")) && printed.contains(QStringLiteral("\\b Allgemeine Angaben\\b0")),
                 qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("\\cf1 Allgemeine Angaben > Kinder > Kind > Kind 1: Lina\\cell")),
                 qPrintable(printed));
        QVERIFY2(printed.contains(QStringLiteral("Schulgeld-Rechnung <Privatschule> nachreichen\\line bis M\\u228?rz")),
                 qPrintable(printed));
        // startsWith also pins the place: both numbers must stand at the very top, ahead of the
        // notes.
        QVERIFY2(overview.startsWith(QStringLiteral("Steuernummer: 21/815/08150\nIdentifikationsnummer: 12345678901")),
                 qPrintable(overview));
        QVERIFY2(overview.contains(QStringLiteral("Schulgeld-Rechnung <Privatschule> nachreichen")), qPrintable(overview));
    }
};

QUON_TEST(TestNotesRoad)
#include "tst_notesroad.moc"
