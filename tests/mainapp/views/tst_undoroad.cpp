// Undo and redo of a form entry from the Edit menu, from the program's own
// start-up: a name entered in the taxpayer's form is taken back with
// Bearbeiten > "Rückgängig" (command 3004) and comes again with
// "Wiederholen" (3005), through the same undo stack as the form's own keys.
#include <mainapp/window/coreobserver.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QStackedWidget>

namespace {

// Reads the first name from the active case's data, not from the form's cell, so the comparisons
// show what undo and redo did to the stored value. An empty result can mean no open case, no such
// variable or an empty name.
QString vorname()
{
    Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
    const Variable* v = fall ? fall->getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), false) : nullptr;
    return v ? v->toQString() : QString();
}

} // namespace

class TestUndoRoad : public QObject
{
    Q_OBJECT
private slots:
    void editMenuUndoesAndRedoesAnEntry()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(QFile::copy(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"), copy));
        // QFile::copy carries the source's permissions over, so a read-only sample would give a
        // read-only copy.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString before, entered, undone, redone;
        ProgramRun run;
        // Looks the action up by object name and records whether it is enabled before triggering
        // it; a disabled QAction ignores trigger(), and the later value comparison alone would not
        // tell why nothing changed.
        const auto menu = [&](const char* name) {
            auto* action = mainWindow()->findChild<QAction*>(QLatin1String(name));
            run.check(action && action->isEnabled(), QStringLiteral("Bearbeiten: ") + QLatin1String(name));
            if (action)
                action->trigger();
        };
        // The steps run inside run.run() below and fill the strings captured by reference, so
        // these are compared only after it returns.
        run.then([&] {
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                before = vorname();
                FormularApp* app = openForm(mainWindow(), 2001);
                kxFormView* view = app ? app->getFormView() : nullptr;
                int row = -1;
                // Stops at the first match: a hit at row 3 sets row to 3 and ends the loop.
                // Without a view, row stays -1.
                for (int r = 0; view && r < view->rowCount() && row < 0; ++r)
                    if (view->fieldAt(r) == QLatin1String("aa1_Vorname"))
                        row = r;
                run.check(row >= 0, QStringLiteral("Feld Vorname"));
                if (row < 0)
                    return;
                // The user works in this form: its entries are the ones undone.
                view->setFocus();
                KltServices::CoreObserver::instance()->follow(view);
                run.check(view->setFieldText(row, QStringLiteral("Erika Anna")), QStringLiteral("Vorname eingegeben"));
                // Read in the same step as the entry, so the new text must be in the case data as
                // soon as setFieldText returns.
                entered = vorname();
            })
            .then([&] { menu("menu_3004"); })
            .then([&] { undone = vorname(); })
            .then([&] { menu("menu_3005"); })
            .then([&] { redone = vorname(); });
        QCOMPARE(run.run(), StillRunning);
        // Checked ahead of the values, so a failed step is reported by its name rather than as a
        // mismatch.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        // With an empty starting name, an undo that left vorname() finding nothing would also pass
        // the comparison with before.
        QVERIFY(!before.isEmpty());
        QCOMPARE(entered, QStringLiteral("Erika Anna"));
        QCOMPARE(undone, before);
        QCOMPARE(redone, QStringLiteral("Erika Anna"));
    }
};

QUON_TEST(TestUndoRoad)
#include "tst_undoroad.moc"
