// A user's road through the what-if mode, from the program's own start-up:
// the sample case opened from the start center, Extras > "Planspiel
// einschalten", a value changed, the hint bar's "Planspielmodus ausschalten" with
// "Verwerfen": the value is back, the caption names the file, the temporary
// copy is gone and the case file is as before. While the mode is on, the
// caption and a hint bar say so; leaving it gives back the same tool bar. The window with its info
// column is saved as a picture (QUON_SCREENSHOT names the file).
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/infocenter.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// In the C++ literal the doubled backslash stands for one, so the path has two parts, Aa_[M] and
// Aa0001_.
const QString Record = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Field = QStringLiteral("aa1_Vorname");

// Case, record and field are looked up afresh on each call, so no pointer is carried from one step
// of the run to the next. A missing case, record or field gives an empty string. An empty result
// is therefore ambiguous, and the test insists on a non-empty name before it compares anything
// with it.
QString firstName()
{
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* r = s ? s->findDB(Record) : nullptr;
    const Variable* v = r ? r->getVar(Field) : nullptr;
    return v ? v->value().toQString() : QString();
}

} // namespace

class TestPlanspielRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        // A copy left by an earlier run would satisfy the later check that switching on writes
        // this file. With no such file, remove just returns false, which is ignored here.
        QFile::remove(kxQvkMainWindow::planspielTempFile());
    }

    void whatIfDataDiscarded()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("musterfall.quon"));
        QVERIFY(copySampleCase(file));
        // The bytes are read before the program starts, so they are the reference for the
        // comparison at the end of the run.
        const QByteArray before = fileBytes(file);
        const QString temp = kxQvkMainWindow::planspielTempFile();

        // The answers are laid down before the run because the questions come up while its steps
        // execute: first the file dialog, answered with the copied case, then the choice on
        // leaving the mode, matched by its title.
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Selection).title(QStringLiteral("Planspielmodus beenden")).answer(QStringLiteral("Verwerfen der Planspiel-Daten"));

        // The steps below are only queued here and execute inside run.run(). Their lambdas hold
        // the locals by reference, so everything they fill or read has to live in this function,
        // outside the steps.
        ProgramRun run;
        QString original;
        QStringList toolbarBefore;
        // Texts are gathered in the bar's order and hidden actions are skipped, so comparing two
        // lists notices an action that has moved, vanished or newly appeared.
        auto toolbarTexts = [] {
            QStringList texts;
            if (kxToolBar* bar = mainWindow()->getToolbar(1, 0))
                for (QAction* a : bar->actions())
                    if (a->isVisible())
                        texts << a->text();
            return texts;
        };
        // A bar that does not exist and one that is hidden both count as not shown, so the same
        // check works before the mode was ever on and after it was left.
        auto hintShown = [] {
            auto* bar = mainWindow()->findChild<QToolBar*>(QStringLiteral("planspielHinweis"));
            return bar && bar->isVisible();
        };
        run.then([&] { run.check(clickChild(startCenter(), QStringLiteral("Öffnen")), QStringLiteral("Knopf Öffnen")); })
            .then([&] {
                run.check(clickChild(openDialog(), QStringLiteral("Computer durchsuchen")),
                          QStringLiteral("Computer durchsuchen"));
            })
            .then([] {})
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                // Both spellings of the path are accepted: on Windows toNativeSeparators turns /
                // into \, elsewhere it returns the path unchanged.
                run.check(w->getFName(0) == QDir::toNativeSeparators(file) || w->getFName(0) == file,
                          QStringLiteral("der Musterfall ist geöffnet: ") + w->getFName(0));
                // Name and tool bar are recorded before the menu entry is triggered; taken later
                // they would describe the what-if state and prove nothing about the return.
                original = firstName();
                run.check(!original.isEmpty(), QStringLiteral("Vorname im Musterfall"));
                run.check(!hintShown(), QStringLiteral("kein Planspiel-Hinweis vorher"));
                toolbarBefore = toolbarTexts();
                run.check(triggerMenu(w, cmd::PlanspielEin), QStringLiteral("Extras > Planspiel einschalten"));
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(w->isPlanspielModus(), QStringLiteral("Planspielmodus an"));
                run.check(QFileInfo::exists(temp), QStringLiteral("TMPPSM.$$$ geschrieben"));
                // The case has no file name now, yet the caption checked next still carries
                // musterfall, so the two must be checked separately.
                run.check(w->getFName(0).isEmpty(), QStringLiteral("Fall ohne Namen im Planspielmodus"));
                run.check(w->windowTitle().contains(QStringLiteral("musterfall (Planspiel-Modus)")),
                          QStringLiteral("Titel zeigt den Planspielmodus: ") + w->windowTitle());
                run.check(hintShown(), QStringLiteral("Planspiel-Hinweis sichtbar"));
                if (auto* text = w->findChild<QLabel*>(QStringLiteral("planspielHinweisText")))
                    run.check(text->text().contains(QStringLiteral("Planspielmodus ist eingeschaltet")), text->text());
                const QString onShot = qEnvironmentVariable("QUON_SCREENSHOT_PLANSPIEL");
                if (!onShot.isEmpty())
                    w->grab().save(onShot);
                Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
                // The value is set directly on the case's data, not typed into a form. Reading it
                // back through firstName shows that the write reached the record the final
                // comparison looks at.
                s->GetDB(Record, true)->getVar(Field, QString(), true)->setValue(DatenTyp(QStringLiteral("Probe")));
                run.check(firstName() == QStringLiteral("Probe"), QStringLiteral("Wert geändert"));
                // Left through the hint bar's button.
                auto* off = w->findChild<QPushButton*>(QStringLiteral("planspielHinweisAus"));
                run.check(off && off->isVisible(), QStringLiteral("Knopf Planspielmodus ausschalten"));
                // The click raises the question that the script answers with discarding. The
                // outcome is checked in the next step.
                if (off)
                    off->click();
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(!w->isPlanspielModus(), QStringLiteral("Planspielmodus aus"));
                // The name was Probe a step ago, so equality with the original shows that the edit
                // was really dropped.
                run.check(firstName() == original, QStringLiteral("Wert zurück: ") + firstName());
                run.check(w->windowTitle().contains(QStringLiteral("musterfall")),
                          QStringLiteral("Titel nennt die Datei: ") + w->windowTitle());
                run.check(!QFileInfo::exists(temp), QStringLiteral("TMPPSM.$$$ gelöscht"));
                // Needed beside the check for musterfall: the what-if caption "musterfall
                // (Planspiel-Modus)" contains that word too, and only the absence of Planspiel
                // tells the two captions apart.
                run.check(!w->windowTitle().contains(QStringLiteral("Planspiel")), w->windowTitle());
                run.check(!hintShown(), QStringLiteral("Planspiel-Hinweis verschwunden"));
                run.check(toolbarTexts() == toolbarBefore,
                          QStringLiteral("Symbolleiste wie vorher: ") + toolbarTexts().join(QLatin1Char('|')) +
                              QStringLiteral(" statt ") + toolbarBefore.join(QLatin1Char('|')));
                // The comparison is byte for byte, so even a rewrite of the file with the same
                // values in another layout would show.
                run.check(fileBytes(file) == before, QStringLiteral("Falldatei unverändert"));
                auto* column = w->infocenter();
                run.check(column && column->isVisible(), QStringLiteral("Infospalte sichtbar"));
                // The list must match exactly: a further tab beside Hilfe fails as much as a
                // missing one.
                run.check(column && column->tabTitles() == QStringList{QStringLiteral("Hilfe")},
                          QStringLiteral("Infospalte mit dem Reiter Hilfe"));
                const QString shot = qEnvironmentVariable("QUON_SCREENSHOT");
                if (!shot.isEmpty())
                    w->grab().save(shot);
            });
        QCOMPARE(run.run(), StillRunning);
        // Failed checks inside the steps are collected in run.problems and reported together here,
        // one per line.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }
};

QUON_TEST(TestPlanspielRoad)
#include "tst_planspielroad.moc"
