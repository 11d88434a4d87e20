// The logbook's pages from the program's own start-up: in the logbook mode
// Bearbeiten's entries (1242 vehicles, 1243 trips, 1244 costs, 1246 places and
// routes, 1247 drivers) set the logbook's area and open its page, which
// shows the logbook database's rows (the car with its last odometer
// reading, the two trips, the fuel receipt, the places, the driver).
#include <platform/core/globalinst.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/logbook/samplelogbook.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

// Runs the program once from start-up and takes five menu entries in turn, then adds a trip and
// reopens the trips page. What the steps see is collected in string lists and compared after the
// run.
class TestFahrtenbuchRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
    }

    // The calls on the run only queue steps; nothing happens before run.run(). The steps write
    // into locals captured by reference, which therefore have to be declared in this function and
    // outlive the run.
    void jumpsOpenTheLogbooksPages()
    {
        QuonFixture fixture;
        // One menu entry: its number, the dialog path it must open and one full row, path and
        // value, that the page must show.
        struct Jump {
            int id;
            const char* page;
            const char* row;  // a row the page shows
        };
        const QList<Jump> jumps = {
            {1242, "FABU[M]\\FZG0001", "Fabu_[M]\\Fzg0001_{1}\\Kilometerstand = 12136 km"},
            {1243, "FABU[M]\\FAHRT0001", "Fabu_[M]\\Fahrt0001_{2}\\Start = Kunde Lübeck"},
            {1244, "FABU[M]\\KOST0001", "Fabu_[M]\\Kost0001_{1}\\Bezeichnung = Tanken"},
            {1246, "FABU[M]\\ORT0001", "Fabu_[M]\\Ort0001_{3}\\Bezeichnung = Kunde Lübeck"},
            {1247, "FABU[M]\\FAHRER0001", "Fabu_[M]\\Fahrer0001_{1}\\Name = Lina Berger"},
        };
        Interaction::ScriptGuard script;
        ProgramRun run;
        QStringList seen, rows, inputs;
        // The logbook can only be filled once the new case exists and its mode is active, so this
        // step waits for both conditions.
        run.thenNewCaseOfMode(QStringLiteral("Fahrtenbuch"))
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr && KLT::Project::isModiActive(0x4000000); },
                      QStringLiteral("Fahrtenbuch-Fall"),
                      [&run, &fixture] {
                          // The user's logbook, in the road's own folder.
                          FabuGlobal* fabu = GetFabuGlobal(1);
                          // Set before the sample is written, so that the rows go to the fixture's
                          // own folder.
                          if (fabu)
                              fabu->setDatabasePath(fixture.dir.filePath(QStringLiteral("fabu19.mdb")));
                          run.check(fabu && writeSampleLogbook(*fabu), QStringLiteral("Fahrtenbuch geschrieben"));
                      });
        // The jump is captured by value: the loop variable is gone by the time the queued step
        // runs. Each jump queues three steps: trigger the entry, an empty step, then read the
        // page.
        for (const Jump& j : jumps)
            // Bearbeiten's entry, as the user picks it.
            run.then([&, j] {
                   auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_%1").arg(j.id));
                   // A missing or disabled entry is noted as a problem of the run and the
                   // remaining steps still go on; the problems are checked after the run.
                   run.check(action && action->isEnabled(), QStringLiteral("Menüeintrag %1").arg(j.id));
                   if (action)
                       action->trigger();
               })
                .then([] {})
                .then([&, j] {
                    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
                    // Number, area in hexadecimal and last dialog path in one string, such as
                    // "1242 3600 FABU[M]\FZG0001", so that one list compare covers all three for
                    // each jump.
                    seen << QStringLiteral("%1 %2 %3")
                                .arg(j.id)
                                .arg(GlobalInst::instance().GetAktuellerBereich(), 0, 16)
                                .arg(factory ? factory->lastDlgPath() : QString());
                    auto* page = mainWindow()->findChild<kxDlgPathDialog*>();
                    const QStringList texts = page ? page->formView()->rowTexts() : QStringList();
                    rows << (texts.contains(QString::fromUtf8(j.row)) ? QString::fromUtf8(j.row) : texts.join(QLatin1Char('|')));
                    // The user sees the form page: the row's value in a read-only input, no table.
                    const QString value = QString::fromUtf8(j.row).section(QStringLiteral(" = "), 1);
                    // The expected value is what follows " = " in the row, for example "12136 km"
                    // for 1242. One read-only input with exactly this text on one of the form
                    // pages is enough.
                    bool shown = false;
                    for (kxFormPage* form : page ? page->formPages() : QList<kxFormPage*>())
                        for (QLineEdit* input : form->findChildren<QLineEdit*>())
                            shown = shown || (input->isReadOnly() && input->text() == value);
                    // Nothing to add to a read-only record.
                    if (auto* add = page ? page->findChild<QPushButton*>(QStringLiteral("formAdd")) : nullptr; add && !add->isHidden())
                        inputs << QStringLiteral("%1: Knopf %2").arg(j.id).arg(add->text());
                    // Three things count as a failure here: no page, no matching input, or the
                    // table being visible in place of the form. The list collects complaints only
                    // and must be empty at the end.
                    if (!shown || !page || page->formView()->isVisibleTo(page))
                        inputs << QStringLiteral("%1: kein Eingabefeld \"%2\" auf der Formularseite").arg(j.id).arg(value);
                    if (page && j.id == 1243) {
                        page->window()->resize(1000, 700);
                        page->window()->grab().save(screenshotDir(fixture.dir.path()).filePath(QStringLiteral("fahrtenbuch-fahrten.png")));
                    }
                });
        // A trip added since: the page opened from the navigation shows it.
        QStringList reopened;
        // The first trip serves as a template: the copy gets a new purpose and is added as a
        // further record, so the existing trips keep theirs. The page is then opened by its path,
        // not through the menu.
        run.then([&] {
               FabuGlobal* fabu = GetFabuGlobal(1);
               FabuGlobal::Fahrt t = fabu->fahrten().value(0);
               t.zweck = QStringLiteral("Messe Hannover");
               run.check(fabu->add(t) > 0, QStringLiteral("dritte Fahrt"));
               mainWindow()->openDialog(QStringLiteral("FABU[M]\\FAHRT0001"));
           })
            .then([&] {
                auto* page = mainWindow()->findChild<kxDlgPathDialog*>();
                // Keeps just the purpose rows, one for each trip, so their number is the number of
                // trips shown.
                reopened = page ? page->formView()->rowTexts().filter(QStringLiteral("Zweck")) : QStringList();
                // The shortcut acts where the focus is: in the page, its window active.
                if (page && page->formPages().value(0)) {
                    page->window()->activateWindow();
                    page->formPages().value(0)->setFocus();
                }
            })
            .thenWhen(
                [&] {
                    // A missing page also ends the wait, so the run goes on to its end; the row
                    // count after the run then reports the failure.
                    auto* page = mainWindow()->findChild<kxDlgPathDialog*>();
                    return !page || (page->window()->isActiveWindow() && page->isAncestorOf(QApplication::focusWidget()));
                },
                QStringLiteral("Formularseite hat den Fokus"),
                [&] {
                    // The table stays the developers' view.
                    if (auto* page = mainWindow()->findChild<kxDlgPathDialog*>()) {
                        // Sent to the form page, which the wait before has made sure holds the
                        // focus or contains the widget that does.
                        QTest::keyClick(page->formPages().value(0), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
                        if (!page->formView()->isVisibleTo(page))
                            inputs << QStringLiteral("Strg+Umschalt+T zeigt die Tabelle nicht");
                    }
                });
        QCOMPARE(run.run(), StillRunning);
        // The logbook object is global and would keep pointing into the fixture's folder. The
        // reset stands ahead of the checks below, since a failing one leaves the function at once.
        GetFabuGlobal(1)->setDatabasePath(QString());
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QStringList expectedSeen, expectedRows;
        for (const Jump& j : jumps) {
            // The area is the same for all five entries: 3600, written in hexadecimal as the steps
            // recorded it.
            expectedSeen << QStringLiteral("%1 3600 %2").arg(j.id).arg(QLatin1String(j.page));
            expectedRows << QString::fromUtf8(j.row);
        }
        QCOMPARE(seen, expectedSeen);
        QCOMPARE(rows, expectedRows);
        QVERIFY2(inputs.isEmpty(), qPrintable(inputs.join('\n')));
        // The two trips of the sample and the one added during the run; the new one comes last.
        QCOMPARE(reopened.size(), 3);
        QVERIFY2(reopened.last().endsWith(QStringLiteral("Zweck = Messe Hannover")), qPrintable(reopened.join('\n')));
    }
};

QUON_TEST(TestFahrtenbuchRoad)
#include "tst_fahrtenbuchroad.moc"
