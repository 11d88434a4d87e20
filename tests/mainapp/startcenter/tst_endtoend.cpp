// A user's first road through the program, from its own start-up: the
// start center, a sample case, its values in the form view, saved under a
// new name, quit; started again, the recent file clicked, the same values
// under the new name.
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/gui/formularapp.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

QString formRows(kxQvkMainWindow* w)
{
    kxCommandEvt forms(w, viewcmd::MainViewer); // Ansicht > Formulare
    w->command(&forms);
    QCoreApplication::processEvents();
    auto* host = qobject_cast<QStackedWidget*>(w->centralWidget());
    auto* form = host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
    return form ? form->getFormView()->rowTexts().join(QLatin1Char('\n')) : QStringLiteral("<kein Formular>");
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void sampleCaseSavedAndOpenedAgain()
    {
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QStringLiteral("Julia Hoffmann 2018.quon"));
        const QStringList expected{QStringLiteral("aa1_Vorname = Julia"), QStringLiteral("Bruttoarbeitslohn = 38400,00")};

        // First start: the sample case from the start center, saved under a new name.
        {
            Interaction::ScriptGuard script;
            expectSaveAs(script, target);
            ProgramRun run;
            QString shown;
            run.thenOpenSample(1)
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    run.check(w->isVisible() && !startCenterShown(), QStringLiteral("Hauptfenster statt Startcenter"));
                    run.check(FallInfo::isMusterfall(), QStringLiteral("als Musterfall geöffnet"));
                    shown = formRows(w);
                    kxCommandEvt saveAs(w, 3064);
                    w->command(&saveAs);
                })
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    run.check(QDir::fromNativeSeparators(w->getFName()) == target, QStringLiteral("neuer Name"));
                    run.check(!FallInfo::isMusterfall(), QStringLiteral("kein Musterfall mehr"));
                    w->close(); // the user ends the program
                });
            QCOMPARE(run.run(), 0);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
            for (const QString& row : expected)
                QVERIFY2(shown.contains(row), qPrintable(shown));
        }

        // The file on disk is an ordinary case of this program.
        QVERIFY(QFileInfo(target).isFile());
        const DateiFabrik::VarkelProjectInfo header(target);
        QCOMPARE(header.getErrorValue(CaseFile::AlsFall), DB_ERROR(0));
        QVERIFY(!FallInfo::isMusterfall(&header.fileProperties()));

        // Second start: the recent file clicked in the start center.
        {
            Interaction::ScriptGuard script; // no question on this road
            ProgramRun run;
            QString shown;
            run.thenClickRecentFile()
                .then([] {})
                .then([&] {
                    kxQvkMainWindow* w = mainWindow();
                    run.check(QDir::fromNativeSeparators(w->getFName()) == target, QStringLiteral("Datei geöffnet"));
                    run.check(w->isVisible() && !startCenterShown(), QStringLiteral("Hauptfenster sichtbar"));
                    run.check(w->windowTitle().contains(QStringLiteral("Julia Hoffmann 2018")),
                              QStringLiteral("Titel mit dem neuen Namen: ") + w->windowTitle());
                    shown = formRows(w);
                });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            for (const QString& row : expected)
                QVERIFY2(shown.contains(row), qPrintable(shown));
        }
    }
};

QUON_TEST(TestEndToEnd)
#include "tst_endtoend.moc"
