// The program's life from the start center: which roads keep it running and
// which end it, where "Neu" and an opened case lead, and the start center's
// back button and size.
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <mainapp/window/kxquonapplication.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/modetable.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

namespace Interaction = KltServices::Interaction;

namespace {

// Finds the button by its object name. A missing start center or button is noted in the run and
// the click is left out, so the later steps still play.
void clickStartCenterButton(ProgramRun& run, const QString& name)
{
    auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(name) : nullptr;
    run.check(button != nullptr, QStringLiteral("Startcenter-Knopf %1").arg(name));
    if (button)
        button->click();
}

// Finds the button by its visible text, as the user does, and fails when no button carries it.
void clickAbbrechen(ProgramRun& run)
{
    OpenDialog* dialog = openDialog();
    run.check(dialog && dialog->isVisible(), QStringLiteral("Öffnen-Dialog sichtbar"));
    if (!dialog)
        return;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Abbrechen")) {
            // Return at once: the click closes the dialog, and its buttons should not be looked at
            // after that.
            b->click();
            return;
        }
    run.check(false, QStringLiteral("Abbrechen im Öffnen-Dialog"));
}

// Selects the rows one after another and checks that the stack follows. A row number is not the
// index in the stack; each list item carries that index in Qt::UserRole.
void visitEveryPage(ProgramRun& run)
{
    OpenDialog* dialog = openDialog();
    run.check(dialog != nullptr, QStringLiteral("Öffnen-Dialog"));
    if (!dialog)
        return;
    for (int row = 0; row < dialog->pageList()->count(); ++row) {
        dialog->pageList()->setCurrentRow(row);
        // Gives the page the chance to work off its events, as it would between two clicks of a
        // user.
        QCoreApplication::processEvents();
        run.check(dialog->pageStack()->currentIndex() == dialog->pageList()->item(row)->data(Qt::UserRole).toInt(),
                  QStringLiteral("Seite %1").arg(row));
    }
}

// Chooses a page by its exact title. A missing dialog counts as an empty result, so one check
// reports both cases.
void showPage(ProgramRun& run, const QString& item)
{
    OpenDialog* dialog = openDialog();
    const QList<QListWidgetItem*> found =
        dialog ? dialog->pageList()->findItems(item, Qt::MatchExactly) : QList<QListWidgetItem*>();
    run.check(!found.isEmpty(), QStringLiteral("Seite %1").arg(item));
    if (!found.isEmpty())
        dialog->pageList()->setCurrentItem(found.first());
}

// A dialog for a caller, run modally and shown before it is left.
void runCallerDialog(ProgramRun& run, bool takeover, bool byClose)
{
    Interaction::ScriptGuard script;
    // The dialog is shown and its events are worked off before it is left, so the road leads
    // through a really visible window. close() takes the way of the window's own close button,
    // reject() that of "Abbrechen".
    script.expect(Interaction::Kind::Dialog).onDialog([byClose](QDialog* d) {
        d->show();
        QCoreApplication::processEvents();
        if (byClose)
            d->close();
        else
            d->reject();
        QCoreApplication::processEvents();
        return d->result();
    });
    // A value that no dialog would produce: if a cancelled dialog wrote to the path, even an empty
    // one, the comparison below would notice.
    QString path = QStringLiteral("unverändert");
    mainWindow()->runOpenDialog(path, PROGRAM_MODE(1), takeover, QString());
    run.check(path == QStringLiteral("unverändert"), QStringLiteral("abgebrochener Dialog ändert nichts: ") + path);
    run.check(script.verify(), QStringLiteral("Dialog für einen Aufrufer"));
}

// Puts the file on the list of recent files for mode 1. The file has to exist already, because its
// time of last change goes into the entry. A failing QVERIFY leaves just this function but still
// marks the test as failed.
void addRecentFile(const QString& path)
{
    kltDateiXmlEntry entry(QDir::toNativeSeparators(path), 1);
    entry.setLastModified(QFileInfo(path).lastModified());
    QVERIFY(kltDateiXml::instance()->addEntry(entry));
}

// Gives the same path for the same fixture and copies the sample once; the caller checks that the
// file is there.
QString copySample(const QuonFixture& fixture)
{
    const QString path = fixture.dir.filePath(QStringLiteral("musterfall.quon"));
    if (!QFile::exists(path))
        copySampleCase(path);
    return path;
}
} // namespace

// Most tests here play roads through a whole program start with ProgramRun, where run.run() gives
// StillRunning or the exit code; the others build the main window, start center or dialog alone.
// Steps go through the event loop one by one, so what a click sets off can be worked off before
// the next step looks at it. Options and recent files are written before the window that reads
// them is built.
class TestProgramLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The row names are also the keys by which the test picks its steps, by whole text, beginning
    // or end. A renamed row therefore needs its branch below changed with it.
    void noDialogOrPageEndsTheProgram_data()
    {
        QTest::addColumn<QString>("road");
        for (const char* road :
             {"open dialog: Abbrechen", "open dialog: window close", "open dialog: every page, then Abbrechen",
              "takeover dialog: every page, then Abbrechen", "takeover dialog: window close",
              "sample dialog: Abbrechen", "sample dialog: window close", "open for a caller: Abbrechen",
              "open for a caller: window close", "takeover for a caller: Abbrechen", "sample tile",
              "recent tile", "Computer durchsuchen, chooser cancelled", "open dialog twice",
              "start center minimised and shown again"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }
    // Builds each road from up to three parts: a step that opens a dialog, the steps that leave
    // it, and a last step common to all roads which wants a visible window. The program must still
    // be running afterwards.
    void noDialogOrPageEndsTheProgram()
    {
        QFETCH(QString, road);
        QuonFixture fixture;
        const QString sample = copySample(fixture);
        QVERIFY(QFile::exists(sample));
        // Entered before the program starts, so the page of recent files has exactly one tile.
        addRecentFile(sample);
        // The open roads behind the tiles may ask; every question is answered
        // as closed and recorded. Their own answers are the open roads' tests'.
        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });

        ProgramRun run;
        // Matches "open dialog" and not merely "open": the "open for a caller" rows run their own
        // modal dialog and must not have this one open already.
        if (road.startsWith(QLatin1String("open dialog")) || road == QLatin1String("sample tile")
            || road == QLatin1String("recent tile") || road.startsWith(QLatin1String("Computer")))
            run.then([&] { clickStartCenterButton(run, QStringLiteral("Öffnen")); });
        if (road.startsWith(QLatin1String("takeover dialog")))
            run.then([&] { clickStartCenterButton(run, QStringLiteral("Datenübernahme")); });
        // The sample dialog is reached through the backstage command instead of a button of the
        // start center.
        if (road.startsWith(QLatin1String("sample dialog")))
            run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog")); });

        if (road == QLatin1String("open dialog: Abbrechen") || road == QLatin1String("sample dialog: Abbrechen")) {
            run.then([&] { clickAbbrechen(run); });
        } else if (road.endsWith(QLatin1String("dialog: window close"))) {
            // Serves the open, takeover and sample dialogs. "open for a caller: window close" does
            // not end in "dialog: window close" and goes to its own branch.
            run.then([&] {
                run.check(openDialog() != nullptr, QStringLiteral("Dialog offen"));
                if (openDialog())
                    openDialog()->close();
            });
        } else if (road.contains(QLatin1String("every page"))) {
            // Visiting and leaving are separate steps, so the last page has been through the event
            // loop before "Abbrechen" is pressed.
            run.then([&] { visitEveryPage(run); }).then([&] { clickAbbrechen(run); });
        } else if (road == QLatin1String("open for a caller: Abbrechen")) {
            // The flags are takeover and byClose. The modal dialog opens and closes within this
            // one step.
            run.then([&] { runCallerDialog(run, false, false); });
        } else if (road == QLatin1String("open for a caller: window close")) {
            run.then([&] { runCallerDialog(run, false, true); });
        } else if (road == QLatin1String("takeover for a caller: Abbrechen")) {
            run.then([&] { runCallerDialog(run, true, false); });
        } else if (road == QLatin1String("sample tile")) {
            // The page is chosen in one step and its tile clicked in the next, which gives the
            // page time to fill.
            run.then([&] { showPage(run, QStringLiteral("Musterfälle")); }).then([&] {
                auto* page = openDialog() ? openDialog()->findChild<MusterFallPage*>() : nullptr;
                run.check(page && !page->grid()->buttons().isEmpty(), QStringLiteral("Musterfall-Kacheln"));
                if (page && !page->grid()->buttons().isEmpty())
                    page->grid()->buttons().first()->click();
            });
        } else if (road == QLatin1String("recent tile")) {
            run.then([&] { showPage(run, QStringLiteral("Zuletzt verwendete Dateien")); }).then([&] {
                auto* page = openDialog() ? openDialog()->findChild<LastFilePage*>() : nullptr;
                // One tile for the one file entered above; more would mean that entries from
                // elsewhere had come in.
                run.check(page && page->grid()->buttons().size() == 1, QStringLiteral("eine zuletzt verwendete Datei"));
                if (page && !page->grid()->buttons().isEmpty())
                    page->grid()->buttons().first()->click();
            }).then([&] {
                // Whether the case opens is the open road's; here the dialog is gone.
                run.check(!openDialog() || !openDialog()->isVisible(), QStringLiteral("Öffnen-Dialog geschlossen"));
            });
        } else if (road.startsWith(QLatin1String("Computer"))) {
            run.then([&] { showPage(run, QStringLiteral("Computer")); }).then([&] {
                auto* browse = openDialog() ? openDialog()->findChild<QAbstractButton*>(QStringLiteral("Computer durchsuchen"))
                                            : nullptr;
                run.check(browse != nullptr, QStringLiteral("Computer durchsuchen"));
                if (browse)
                    browse->click();
            }).then([&] {
                // The chooser was cancelled: the open dialog is back on its folder page.
                bool chooser = false;
                // No answer is scripted for the chooser, so it counts as closed. The list of
                // questions is searched to prove that it really came up and the click did not fall
                // flat.
                for (const Interaction::Question& q : script.asked())
                    chooser = chooser || q.kind == Interaction::Kind::FileOpen;
                run.check(chooser, QStringLiteral("Dateiauswahl gefragt"));
                OpenDialog* dialog = openDialog();
                run.check(dialog && dialog->isVisible(), QStringLiteral("Öffnen-Dialog wieder da"));
                // The page is recognised by the class name in its meta-object, so this string has
                // to follow a renaming of the class.
                if (dialog)
                    run.check(dialog->pageStack()->currentWidget()->inherits("OrdnerPage"), QStringLiteral("Ordnerseite"));
                run.check(startCenterShown(), QStringLiteral("Startcenter bleibt"));
            }).then([&] { clickAbbrechen(run); });
        } else if (road == QLatin1String("open dialog twice")) {
            // The row begins with "open dialog", so "Öffnen" was pressed once above already. This
            // is the second press on an open dialog, and a single "Abbrechen" has to be enough
            // after it.
            run.then([&] { clickStartCenterButton(run, QStringLiteral("Öffnen")); }).then([&] { clickAbbrechen(run); });
        } else if (road.startsWith(QLatin1String("start center minimised"))) {
            // Minimising and showing again are two steps, so that the window's change of state is
            // worked off in between.
            run.then([] { startCenter()->showMinimized(); }).then([] { startCenter()->showNormal(); });
        }
        // Added last for every road: either the start center or the main window has to be left.
        run.then([&] {
            run.check(startCenterShown() || mainWindow()->isVisible(), QStringLiteral("ein Fenster bleibt sichtbar"));
        });

        const int code = run.run();
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        // All steps must have been played. A program that ended early would skip the later checks,
        // and their silence would look like success.
        QCOMPARE(run.played, run.steps.size());
        QCOMPARE(code, StillRunning);
        Q_UNUSED(unexpected)
    }

    void openedCaseLeadsIntoTheMainWindow_data()
    {
        QTest::addColumn<bool>("fromOpenDialog");
        QTest::newRow("start center's recent row") << false;
        QTest::newRow("open dialog's recent tile") << true;
    }
    // Builds the main window without ProgramRun and opens the same recent file from either of two
    // places; both have to end in the main window with the start center gone.
    void openedCaseLeadsIntoTheMainWindow()
    {
        QFETCH(bool, fromOpenDialog);
        QuonFixture fixture;
        const QString path = copySample(fixture);
        // Written before the window is built, so that the start center is in use from the
        // beginning.
        kxOptionsGlobal::updateOptionData(1, QStringLiteral("UseStartcenter"), QStringLiteral("Private"));
        // The start center was left in another mode; the file's mode is switched to.
        QuonModes::setupMode(1);
        // The modes are bits: 0x1 | 0x2 offers modes 1 and 2. With 2 current and the file entered
        // for mode 1, opening it requires a change of mode.
        KLT::Project::setAvailibleModi(0x1 | 0x2);
        KLT::Project::setCurrentModi(2);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        addRecentFile(path);
        window.show();
        window.showBackStage();
        auto* center = qobject_cast<KLT_StartCenter*>(window.startCenter());
        QVERIFY(center && center->isVisible());
        // The start center stands in place of the main window and not beside it.
        QVERIFY(!window.isVisible());
        if (fromOpenDialog) {
            window.backstageAction(QStringLiteral("Backstage.Modi(1).OeffneOpenDialog"));
            auto* dialog = qobject_cast<OpenDialog*>(window.startCenterOpenDialog());
            QVERIFY(dialog);
            auto* page = dialog->findChild<LastFilePage*>();
            QVERIFY(page);
            QCOMPARE(page->grid()->buttons().size(), 1);
            page->grid()->buttons().first()->click();
        } else {
            const QList<kxFileButton*> buttons = center->startCenterWidget()->recentButtons();
            QCOMPARE(buttons.size(), 1);
            // A mouse click goes through press and release events, so a tile that is covered by
            // its own event handling is tested as well as the slot behind it.
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        }
        // Opening goes on in the event loop, so the value is polled until it fits or the time runs
        // out. The path is brought to forward slashes first, since the window may hold it with the
        // platform's separators.
        QTRY_COMPARE(QDir::fromNativeSeparators(window.getFName(0)), path);
        QTRY_VERIFY(window.isVisible());
        // It may have been deleted or just hidden; both count as gone.
        QVERIFY(!window.startCenter() || !window.startCenter()->isVisible());
    }

    void endingRoadsEndTheProgram_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("start center's own close") << "start center close";
        QTest::newRow("Datei > Beenden after Neu") << "Beenden";
        QTest::newRow("main window closed after Neu") << "main close";
    }
    // The counterpart to the roads that keep the program running: each of these must end it with
    // 0, whether or not a case was created.
    void endingRoadsEndTheProgram()
    {
        QFETCH(QString, road);
        QuonFixture fixture;
        Interaction::ScriptGuard script;
        ProgramRun run;
        if (road == QLatin1String("start center close")) {
            // No case is open here, so closing the start center leaves no window to go back to.
            run.then([] { startCenter()->close(); });
        } else {
            run.then([&] { clickStartCenterButton(run, QStringLiteral("Neu")); });
            // The command is posted and not called, so it is carried out after this step has
            // returned.
            if (road == QLatin1String("Beenden"))
                run.then([] { KLT::global::PostQtWmCommand(*mainWindow(), kxcmd::Exit, 0u); });
            else
                run.then([] { mainWindow()->close(); });
        }
        const int code = run.run();
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QCOMPARE(code, 0);
        QVERIFY(KltPlatformApi::LogCapture::texts().contains(QStringLiteral("Programmende")));
        // The next start begins without a case.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 1);
    }

    // Plays the start twice within one fixture. The second round begins with the options that the
    // first one left behind, so a leftover of the first case would show the back button or the
    // main window too early.
    void neuLeadsIntoTheMainWindowAtEveryStart()
    {
        QuonFixture fixture;
        for (int start = 1; start <= 2; ++start) {
            // Script and run are made anew in each round; the fixture is the part that lasts.
            Interaction::ScriptGuard script;
            ProgramRun run;
            run.then([&] {
                   // Before "Neu" the start center is alone on the screen and offers no way back,
                   // since there is nothing to go back to.
                   run.check(!startCenter()->startCenterWidget()->backButton()->isVisible(),
                             QStringLiteral("kein Fall: kein \"Zurück zur Eingabe\""));
                   run.check(!mainWindow()->isVisible(), QStringLiteral("Hauptfenster verdeckt"));
                   clickStartCenterButton(run, QStringLiteral("Neu"));
               })
                // The new case comes from queued commands and the window
                // system activates the main window later still.
                .thenWhen([] { return QApplication::activeWindow() == mainWindow(); },
                          QStringLiteral("Hauptfenster aktiv"),
                          [&] {
                              run.check(mainWindow()->isVisible(), QStringLiteral("Hauptfenster sichtbar"));
                              run.check(!startCenterShown(), QStringLiteral("Startcenter verborgen"));
                              // Back to the start center with the new case open.
                              mainWindow()->showBackStage();
                          })
                .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter wieder sichtbar"),
                          [&] {
                              // With the new case open the same button must now be there, and the
                              // next wait depends on its click.
                              QWidget* back = startCenter() ? startCenter()->startCenterWidget()->backButton() : nullptr;
                              run.check(back && back->isVisible(), QStringLiteral("Fall offen: \"Zurück zur Eingabe\""));
                              if (back)
                                  static_cast<QAbstractButton*>(back)->click();
                          })
                .thenWhen([] { return !startCenterShown(); }, QStringLiteral("Startcenter geschlossen"), [&] {
                    run.check(mainWindow()->isVisible() && !startCenterShown(),
                              QStringLiteral("\"Zurück zur Eingabe\" führt ins Hauptfenster"));
                    // The user ends the program.
                    KLT::global::PostQtWmCommand(*mainWindow(), kxcmd::Exit, 0u);
                })
                .then([&] { run.check(false, QStringLiteral("Programm läuft nach \"Beenden\" weiter")); });
            const int code = run.run();
            QVERIFY2(run.problems.isEmpty(),
                     qPrintable(QStringLiteral("Start %1:\n").arg(start) + run.problems.join(QLatin1Char('\n'))));
            QCOMPARE(code, 0);
            // Five steps are queued, the opening one, three that wait and a last one that reports
            // a problem. Four played means that "Beenden" ended the program before the last one.
            QCOMPARE(run.played, 4);
        }
    }

    // The button shows when a case file is set or when the option is 0. A set file wins over the
    // option, so a stale 1 does not hide the button, while an absent option without a file counts
    // as no case.
    void backButtonOnlyWithACase_data()
    {
        QTest::addColumn<int>("keinFall");  // -1: option absent
        QTest::addColumn<bool>("caseFile");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first start, no option") << -1 << false << false;
        QTest::newRow("no case") << 1 << false << false;
        QTest::newRow("new case") << 0 << false << true;
        QTest::newRow("opened case file") << -1 << true << true;
        QTest::newRow("opened case file, option stale") << 1 << true << true;
    }
    void backButtonOnlyWithACase()
    {
        QFETCH(int, keinFall);
        QFETCH(bool, caseFile);
        QFETCH(bool, shown);
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // With -1 nothing is written, which keeps "option absent" apart from any stored value.
        if (keinFall >= 0)
            kxOptionsGlobal::updateOptionData(DatenTyp(keinFall), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        // Just the name is set; the file itself is not created.
        if (caseFile)
            window.setFName(fixture.dir.filePath(QStringLiteral("fall.quon")));
        // Built after option and file name are in place, since the state of the button is read
        // right after show().
        KLT_StartCenter startCenter(nullptr);
        startCenter.show();
        QCOMPARE(startCenter.startCenterWidget()->backButton()->isVisible(), shown);
    }

    // The size is the available area less 20 in width and 70 in height, at most 1110x898. So
    // 1024x768 gives 1004x698, and on 1920x1080 both limits apply. The minimum is 920x560, but
    // never more than the size itself: 640x480 gives 620x410 for both.
    void sizeFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QSize(1004, 698) << QSize(920, 560);
        QTest::newRow("1024x768 below a panel") << QRect(0, 30, 1024, 738) << QSize(1004, 668) << QSize(920, 560);
        QTest::newRow("large screen") << QRect(0, 0, 1920, 1080) << QSize(1110, 898) << QSize(920, 560);
        QTest::newRow("tiny screen") << QRect(0, 0, 640, 480) << QSize(620, 410) << QSize(620, 410);
    }
    void sizeFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QCOMPARE(StartCenterRules::windowSize(available), size);
        QCOMPARE(StartCenterRules::minimumSize(available), minimum);
    }

    void windowOnASmallScreenFitsAndResizes()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        // Set before the window is built, so that it works with this screen and not with that of
        // the test machine.
        const QRect screen(0, 0, 1024, 768);
        desktop.setScreenGeometry(screen);
        KLT_StartCenter window(nullptr);
        window.show();
        // The frame counts too, so the title bar must not stick out of the screen.
        QVERIFY2(screen.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.frameGeometry().x()).arg(window.frameGeometry().y()).arg(window.frameGeometry().width()).arg(window.frameGeometry().height())));
        QCOMPARE(window.size(), QSize(1004, 698));
        // Centred: (1024 - 1004) / 2 = 10 and (768 - 698) / 2 = 35.
        QCOMPARE(window.pos(), QPoint(10, 35));
        // The content fits in the smallest size, which fits on the screen.
        QVERIFY(window.minimumSize().width() <= screen.width());
        QVERIFY(window.minimumSize().height() <= screen.height());
        // The layout must not need more room than the minimum size grants, otherwise the content
        // would be cut off or the window could not shrink that far.
        QVERIFY2(window.minimumSizeHint().width() <= window.minimumSize().width(), qPrintable(QString::number(window.minimumSizeHint().width()) + " " + QString::number(window.minimumSizeHint().height())));
        QVERIFY(window.minimumSizeHint().height() <= window.minimumSize().height());
        // 950x600 lies above the minimum of 920x560 and is taken as it is; 300x200 lies below it
        // and stops at the minimum.
        window.resize(950, 600);
        QCOMPARE(window.size(), QSize(950, 600));
        window.resize(300, 200);
        QCOMPARE(window.size(), window.minimumSize());
    }

    void fileChoosersOfferTheCaseFiles()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        const QStringList types = kxCommonApplication::getFileOpenTypes(1);
        QVERIFY(types.first().startsWith(QStringLiteral("Steuerfälle (")));
        // The first entry gathers the extensions of all six kinds of case, so the user sees every
        // case without changing the filter.
        for (const char* ext : {"*.quon", "*.quoneur", "*.quonust", "*.quongew", "*.quonfab", "*.quonuva"})
            QVERIFY2(types.first().contains(QLatin1String(ext)), ext);
        QCOMPARE(types.last(), QStringLiteral("Alle Dateien (*)"));
        QVERIFY(types.contains(QStringLiteral("Einnahmen-Überschuss-Rechnung (*.quoneur)")));
        // The closing bracket right after "quon" keeps entries such as "(*.quoneur)" and the
        // collective one out of the count.
        QCOMPARE(types.filter(QStringLiteral("(*.quon)")).size(), 1);  // one entry per extension

        OpenDialog dialog(PROGRAM_MODE(1), OpenDialog::OpenForCaller, nullptr);
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::FileOpen).cancel();
        dialog.openFileDialog(fixture.dir.path());
        QVERIFY(script.verify());
        // The chooser gets the same list in the same order, joined by ";;" as Qt's file dialogs
        // expect it.
        QCOMPARE(script.asked().first().filter, types.join(QStringLiteral(";;")));
    }

    void folderPageReadsTheSaveRoadsFolder()
    {
        QuonFixture fixture;
        const QString saved = fixture.dir.filePath(QStringLiteral("gespeichert"));
        const QString other = fixture.dir.filePath(QStringLiteral("anders"));
        // Both folders exist, so a missing folder cannot be the reason why one of them is not
        // listed.
        QVERIFY(QDir().mkpath(saved));
        QVERIFY(QDir().mkpath(other));
        // The save road's key is the general option; a Private/SaveDir is not it.
        kxOptionsGlobal::updateOptionData(DatenTyp(saved), QStringLiteral("SaveDir"));
        // Same key, other section: if the page read this one, it would list "anders" in place of
        // "gespeichert".
        kxOptionsGlobal::updateOptionData(DatenTyp(other), QStringLiteral("SaveDir"), QStringLiteral("Private"));
        OrdnerPage page({}, {}, true, false, nullptr);
        QVERIFY(page.folders().contains(QDir(saved)));
        QVERIFY(!page.folders().contains(QDir(other)));
    }
};

QUON_TEST(TestProgramLifecycle)
#include "tst_lifecycle.moc"
