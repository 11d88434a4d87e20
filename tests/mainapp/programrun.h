#pragma once
// Runs the program as a user starts it, through its own start-up path
// (kx_runApplication with the program's hooks), and plays test steps from its
// event loop, each after the previous one has returned to the loop.
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <mainapp/window/kxquonapplication.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace QuonProgramRun {
inline constexpr int StillRunning = 77;

inline kxQvkMainWindow* mainWindow()
{
    return qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
}
inline KLT_StartCenter* startCenter()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? qobject_cast<KLT_StartCenter*>(w->startCenter()) : nullptr;
}
inline OpenDialog* openDialog()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? qobject_cast<OpenDialog*>(w->startCenterOpenDialog()) : nullptr;
}
inline bool startCenterShown()
{
    return startCenter() && startCenter()->isVisible();
}

// The program's sample case, and a copy of it where a road works on one.
inline QString sampleCase()
{
    return QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon");
}
inline bool copySampleCase(const QString& to)
{
    return QFile::copy(sampleCase(), to);
}
// The main window's command of that id, as its menu entry or key runs it.
inline void runCommand(quint16 id)
{
    kxCommandEvt event(mainWindow(), id);
    mainWindow()->command(&event);
}
// Clicks the button of that object name below the widget; false when there is none.
inline bool clickChild(QWidget* in, const QString& name)
{
    auto* b = in ? in->findChild<QAbstractButton*>(name) : nullptr;
    if (!b)
        return false;
    b->click();
    return true;
}
// Triggers the window's menu entry of a command id; false when it is missing or disabled.
inline bool triggerMenu(QWidget* w, quint16 id)
{
    QAction* a = w ? w->findChild<QAction*>(QStringLiteral("menu_%1").arg(id)) : nullptr;
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}
// A file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The questions of a case's first save as the user answers them: the file
// name, then no password protection.
inline void expectSaveAs(KltServices::Interaction::ScriptGuard& script, const QString& file)
{
    namespace Kind = KltServices::Interaction::Kind;
    script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(file);
    script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
}
// Datei > Öffnen with recent files offers the open dialog: the user clicks
// the file's tile on its page "Zuletzt verwendete Dateien".
inline void expectOpenDialogPick(KltServices::Interaction::ScriptGuard& script, const QString& file)
{
    namespace Kind = KltServices::Interaction::Kind;
    script.expect(Kind::Dialog).title(QStringLiteral("öffnen")).onDialog([file](QDialog* d) {
        for (kxFileButton* tile : d->findChildren<kxFileButton*>())
            if (QFileInfo(QDir::fromNativeSeparators(tile->getXmlEntry().getFilePath())) == QFileInfo(file)) {
                tile->click();
                return d->result();
            }
        return int(QDialog::Rejected);
    });
}
// Datei > Öffnen with recent files offers the open dialog: the user clicks
// "Computer durchsuchen" and picks the file in the file dialog after it.
inline void expectOpenDialogBrowse(KltServices::Interaction::ScriptGuard& script, const QString& file)
{
    namespace Kind = KltServices::Interaction::Kind;
    script.expect(Kind::Dialog).title(QStringLiteral("öffnen")).onDialog([](QDialog* d) {
        return clickChild(d, QStringLiteral("Computer durchsuchen")) ? d->result() : int(QDialog::Rejected);
    });
    script.expect(Kind::FileOpen).answerValue(file);
}
// Where a road keeps its pictures of what the user sees: QUON_SCREENSHOT_DIR, else the folder given.
inline QDir screenshotDir(const QString& fallback)
{
    return QDir(qEnvironmentVariable("QUON_SCREENSHOT_DIR", fallback));
}

// Runs the program as a user starts it (the start center, no case) and plays
// the steps from its event loop, each after the previous one has returned to
// the loop. After the last step the run ends with StillRunning; an earlier
// end of the event loop answers what ended it (0 for a quit).
struct ProgramRun {
    QList<std::function<void()>> steps;
    int played = 0;
    // Set when a step waited in vain: the steps left do not play.
    bool stopped = false;
    QStringList problems;
    // A start that opens a case by itself (the platform's member case) may
    // have closed the start center before the first step comes due.
    bool opensCaseAtStart = false;

    ProgramRun& then(std::function<void()> step)
    {
        steps << std::move(step);
        return *this;
    }
    // A step that plays once ready answers true, looked at each turn of the
    // loop: what the program does after a step (queued commands, window
    // activation) may take many turns on a loaded machine. Not ready within
    // the budget is a problem of its own: that step and the ones after it
    // do not play (they would use what never came), and the run ends as
    // after its last step.
    ProgramRun& thenWhen(std::function<bool()> ready, const QString& what, std::function<void()> step,
                         int budgetMs = 60000)
    {
        auto deadline = std::make_shared<QDeadlineTimer>(QDeadlineTimer::Forever);
        steps << [this, ready = std::move(ready), what, step = std::move(step), budgetMs, deadline] {
            if (deadline->isForever())
                deadline->setRemainingTime(budgetMs);
            if (!ready()) {
                if (!deadline->hasExpired()) {
                    --played; // the same step, a turn later
                    return;
                }
                check(false, QStringLiteral("gewartet auf: ") + what);
                qWarning("%s", qPrintable(problems.last()));
                stopped = true;
                return;
            }
            step();
        };
        return *this;
    }
    // The sample case of the number opened as a user opens it: the start
    // center's sample-case page, then the sample's tile clicked.
    ProgramRun& thenOpenSample(int number)
    {
        then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog")); });
        return thenClickSample(number);
    }
    // The tile of the sample clicked on the sample-case page shown.
    ProgramRun& thenClickSample(int number)
    {
        return then([this, number] {
            auto* page = openDialog() ? openDialog()->findChild<MusterFallPage*>() : nullptr;
            check(page != nullptr, QStringLiteral("Musterfall-Seite"));
            if (!page)
                return;
            for (QAbstractButton* b : page->grid()->buttons())
                if (auto* tile = qobject_cast<kxFileButton*>(b); tile && tile->musterfallNumber() == number)
                    tile->click();
        });
    }
    // In the start center the user picks the mode whose button reads text
    // ("Einnahmen", "Fahrtenbuch").
    ProgramRun& thenPickMode(const QString& text)
    {
        return then([this, text] {
            KLT_StartCenterWidget* center = startCenter() ? startCenter()->startCenterWidget() : nullptr;
            check(center != nullptr, QStringLiteral("Startcenter"));
            if (center)
                for (KLT_ModiButton* b : center->modeButtons())
                    if (b->text().contains(text))
                        b->click();
        });
    }
    // The start center's button of that name pressed ("Neu", "Datenübernahme").
    ProgramRun& thenPressCenterButton(const QString& name)
    {
        return then([this, name] {
            KLT_StartCenterWidget* center = startCenter() ? startCenter()->startCenterWidget() : nullptr;
            auto* button = center ? center->findChild<QPushButton*>(name) : nullptr;
            check(button != nullptr, QStringLiteral("Schalter ") + name);
            if (button)
                button->click();
        });
    }
    // The mode picked in the start center, then "Neu": a new case of it.
    ProgramRun& thenNewCaseOfMode(const QString& text)
    {
        thenPickMode(text);
        return thenPressCenterButton(QStringLiteral("Neu"));
    }
    // A step that runs the main window's command of that id.
    ProgramRun& thenCommand(quint16 id)
    {
        return then([id] { runCommand(id); });
    }
    // The last used file clicked in the start center.
    ProgramRun& thenClickRecentFile()
    {
        return then([this] {
            const QList<kxFileButton*> buttons =
                startCenter() ? startCenter()->startCenterWidget()->recentButtons() : QList<kxFileButton*>{};
            check(!buttons.isEmpty(), QStringLiteral("zuletzt verwendete Datei im Startcenter"));
            if (!buttons.isEmpty())
                QTest::mouseClick(buttons.first(), Qt::LeftButton);
        });
    }
    // The case file opened as Datei > Öffnen opens a chosen file.
    ProgramRun& thenOpenCaseFile(const QString& file)
    {
        return then([this, file] {
            check(mainWindow()->openCaseFile(file, 0, false) != 0, QStringLiteral("Fall geöffnet"));
        });
    }
    void check(bool ok, const QString& what)
    {
        if (!ok)
            problems << QStringLiteral("Schritt %1: %2").arg(played).arg(what);
    }
    int run(const QStringList& arguments = QStringList{QStringLiteral("quon")})
    {
        kxQuonHooks hooks;
        // Steps still queued when the loop ends early die with it.
        QObject context;
        std::function<void()> play = [this, &play, &context] {
            if (played == 0 && !opensCaseAtStart && !startCenterShown())
                problems << QStringLiteral("kein Startcenter nach dem Start");
            if (played < steps.size() && !stopped) {
                steps.at(played++)();
                QTimer::singleShot(30, &context, play);
            } else {
                // Queued, so that it only runs on a turn of the loop after
                // this one: an end the program asked for in this same turn
                // (the timer above came due while it ended, as on a loaded
                // machine) has then left the loop with its own code.
                QMetaObject::invokeMethod(
                    &context, [] { QCoreApplication::exit(StillRunning); }, Qt::QueuedConnection);
            }
        };
        QTimer::singleShot(50, &context, play);
        // A run that never comes back would hang the test; the bound is
        // generous, a run's steps on a fully loaded machine take many times
        // as long as on a quiet one.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(98); });
        guard.start(180000);
        return kx_runApplication(hooks, StartupSupportOptions(arguments));
    }
};

// The entry of Datei > Importieren (or of the ribbon's "Importieren" button
// when there is no menu bar) for an import id; null when it is not offered.
inline QAction* importMenuAction(kxQvkMainWindow* w, int id)
{
    const QString name = QStringLiteral("import_%1").arg(id);
    if (QMenu* menu = w ? w->findChild<QMenu*>(QStringLiteral("menuImportieren")) : nullptr)
        for (QAction* a : menu->actions())
            if (a->objectName() == name)
                return a;
    if (auto* button = w ? w->findChild<QToolButton*>(QStringLiteral("ribbonImportieren")) : nullptr)
        if (button->menu())
            for (QAction* a : button->menu()->actions())
                if (a->objectName() == name)
                    return a;
    return nullptr;
}

// Datei > Importieren > CSV-Import, chosen as the user does; a missing
// entry is a problem of the run.
inline void startCsvImport(ProgramRun& run)
{
    QAction* csvImport = importMenuAction(mainWindow(), 1355);
    run.check(csvImport != nullptr, QStringLiteral("Datei > Importieren > CSV-Import"));
    if (csvImport)
        csvImport->trigger();
}

// A "-TEST" run through the program's start-up path, the log captured
// afresh; its exit code, 98 when it does not end within the budget.
inline int runTestMode(const QStringList& arguments, int budgetMs = 60000)
{
    kxQuonHooks hooks;
    KltPlatformApi::LogCapture::clear();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(98); });
    guard.start(budgetMs);
    return kx_runApplication(hooks, StartupSupportOptions(QStringList{QStringLiteral("quon")} + arguments));
}

// In the start center the user presses "Neu": a new case of the mode shown.
inline ProgramRun& newCaseFromStartCenter(ProgramRun& run)
{
    return run.then([&run] {
        auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(QStringLiteral("Neu")) : nullptr;
        run.check(button != nullptr, QStringLiteral("Startcenter-Knopf Neu"));
        if (button)
            button->click();
    });
}

} // namespace QuonProgramRun

using namespace QuonProgramRun;
