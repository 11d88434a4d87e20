// From the program's own start-up, with the sample case open: Datei >
// Importieren > "Dienstplan" opens the roster assistant with its one page,
// which explains what counts for shift workers and keeps nothing.
#include <mainapp/views/myrosterassi.h>
#include <platform/gui/kxwizzarddialog.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QLabel>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

// Opens a copy of the sample case, triggers import menu entry 64 and checks the wizard dialog this
// brings up. The menu steps are queued on a ProgramRun, while a scripted dialog handler reads the
// open wizard into local variables. Those locals are compared only after the run has ended, so
// they are declared ahead of both the script and the run that fill them by reference.
class TestRosterRoad : public QObject
{
    Q_OBJECT
private slots:
    void rosterAssistantFromTheImportMenu()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("muster.quon"));
        QVERIFY(copySampleCase(copy));
        QList<int> pages;
        QString pageText;
        QString record;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<kxWizzardDialog*>();
            // Without a wizard the page list stays empty, so the comparison with 21311 fails after
            // the run instead of a null pointer being followed here.
            if (!wizard)
                return 0;
            for (kltOverlayWizzardPage* p : wizard->pages())
                pages << p->resId().number();
            if (DatenBase* data = wizard->GetEditDaten())
                record = data->getClassName();
            for (QLabel* l : wizard->currentPage()->findChildren<QLabel*>())
                pageText += l->text();
            return 0;
        });
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Musterfall geöffnet")); })
            .then([&] {
                QAction* entry = importMenuAction(mainWindow(), 64);
                run.check(entry && entry->isEnabled() && entry->text() == QStringLiteral("Dienstplan"),
                          QStringLiteral("Importieren > Dienstplan"));
                // A missing entry is already recorded as a problem by the check above; the guard
                // lets the run go on to its closing step.
                if (entry)
                    entry->trigger();
            })
            .then([] {})
            .then([&] { mainWindow()->close(); });
        const int code = run.run();
        // Checked first, so that a failed step is named before the comparisons that depend on it.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(code == 0 || code == StillRunning);
        QVERIFY(script.verify());
        // List equality also fixes the count: a second page, or none, fails as a wrong number
        // does.
        QCOMPARE(pages, QList<int>{21311});
        QCOMPARE(record, QStringLiteral("MyRosterAssi_"));
        QVERIFY2(pageText.contains(QStringLiteral("Dienstplan")), qPrintable(pageText));
        QVERIFY(!pageText.contains(QStringLiteral("nicht enthalten")));
    }
};

QUON_TEST(TestRosterRoad)
#include "tst_rosterroad.moc"
