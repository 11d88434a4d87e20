// The colour scheme and the developer commands from the program's own
// start-up, with test flag 0x4 in the program's ini: "Ansicht > Farbschema"
// changes "DialogsSkin" and the palette, the same scheme again redraws
// nothing; "Entwickler" > 142 writes "formulare.csv" (and, failing before
// its rename, leaves an earlier list whole); the resource check
// over the program's dialog table finds every page; the open case's
// computation goes out as XML (71) and comes back in (72).
#include <mainapp/views/varlisthtmldlg.h>
#include <platform/casefile/casefile.h>
#include <platform/core/programinfo.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>
#include <platform/widgets/kltstyle.h>
#include <tests/mainapp/harness/palettechanges.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// Builds a small tax case for 2018 in memory and writes it to the path. The path comes back even
// when the write fails, and only a warning is logged; the run then notices it later, when no case
// is open after the file dialog was answered.
QString writeCase(const QString& path)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    fall.getVar("aa1_Vorname", "Aa_[M]\\Aa0001_", true)->setValue(DatenTyp(QStringLiteral("Max")));
    fall.getVar("aa1_Name", "Aa_[M]\\Aa0001_", true)->setValue(DatenTyp(QStringLiteral("Muster")));
    // The amount is given in cents: 4235000 is 42350.00 euros.
    fall.getVar("Bruttoarbeitslohn", "Ad_[M]\\Sts0000_\\Sts0003_", true)->setValue(EuroType::fromCents(4235000));
    QString error;
    // Zero means the file was written; any other result leaves its text in error.
    if (CaseFile::writeCase(path, fall, FilePropertiesDict(), &error) != 0)
        qWarning() << error;
    return path;
}

// A menu of the menu bar as it shows now (menus of an earlier build may
// still wait for their deletion).
QMenu* barMenu(kxQvkMainWindow* w, const QString& name)
{
    // A null window gives a null menu, so callers can pass mainWindow() on unchecked. The search
    // stops at the direct children of the bar, which keeps a submenu of the same name out.
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    return bar ? bar->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

// Walks from the bar to the scheme menu and then to the entry "farbschema_" plus the number; a
// step that finds nothing gives null. The test uses 0 for the standard scheme and 2 for the dark
// one, the same number that "DialogsSkin" and KLT::stylePalette take.
QAction* schemeAction(kxQvkMainWindow* w, int number)
{
    QMenu* view = barMenu(w, QStringLiteral("menuAnsicht"));
    QMenu* menu = view ? view->findChild<QMenu*>(QStringLiteral("menuFarbschema")) : nullptr;
    return menu ? menu->findChild<QAction*>(QStringLiteral("farbschema_%1").arg(number)) : nullptr;
}

// Triggers an entry of the developer menu; false when it is not there.
bool developer(kxQvkMainWindow* w, const QString& name)
{
    // The trigger runs the connected command before it returns, which is why the steps below can
    // read the written files straight after this call.
    QMenu* menu = barMenu(w, QStringLiteral("menuEntwickler"));
    QAction* action = menu ? menu->findChild<QAction*>(name) : nullptr;
    if (action)
        action->trigger();
    return action != nullptr;
}

} // namespace

// One long test drives a whole program run. The steps gather their results in local variables and
// the comparisons follow after the run, because a failing QCOMPARE inside a lambda would leave
// just that lambda and the test would go on.
class TestDevToolsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    void cleanup()
    {
        // Qt Test calls this even after a comparison failed and left the test early. Style and
        // test flags are global to the process, so the dark scheme and flag 4 would otherwise
        // reach the next test.
        kx_setStyle(0);
        KLT::global::kx_setTestFlags(0);
    }

    void schemeCommandsAndResourceCheck()
    {
        QuonFixture fixture;
        // The road starts without a case, as the program does.
        kx_deleteAllSteuerPtr();
        // The developer menu is there with test flag 0x4 in the program's ini.
        QuonIni::setDefaultMainSection(ProgramInfo::programNameWithYear());
        // The default section is set first, since this write names the key alone. Both must be
        // done before run.run(), as the program picks the flags up while starting.
        QuonIni().writeInt(QStringLiteral("TestFlags"), 4, true);
        const QString file = writeCase(fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon")));
        const QString xml = fixture.dir.filePath(QStringLiteral("steuer.xml"));
        const QString csv = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("formulare.csv"));
        // The list goes to the writeable home folder and not to the fixture's own, so one left by
        // an earlier run could pass for a new one.
        QFile::remove(csv);
        KltServices::Desktop::Recorder desktop;
        PaletteChanges changes;
        // The start values fail the later comparisons if a step is not reached: -1 is no scheme
        // number, and changesFirst must end above zero.
        int skinAfter = -1, skinAgain = -1, changesFirst = 0, changesAgain = 0;
        bool darkChecked = false, darkPalette = false, resourcesChecked = false;
        QStringList resourceErrors, imported;
        QString exported;
        // The expectations stand in the order the run raises them: the notice at start-up, the
        // case file for command 3061, the save dialog of 71, the three dialogs of 72, then the
        // save dialog and the error of the second 71.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::FileSave).title(QStringLiteral("Steuer-XML-Datei speichern")).answerValue(xml);
        script.expect(Kind::FileOpen).title(QStringLiteral("Varkel-Steuer-XML-Datei auswählen")).answerValue(xml);
        script.expect(Kind::Message).title(QStringLiteral("Gefundene Steuervariablen")).answer(QStringLiteral("OK"));
        // Notes the captions of the imported list while the dialog is there. A dialog of another
        // type leaves the list empty, and the comparison of its first entry then fails.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            if (auto* view = qobject_cast<VarlistHtmlDlg*>(d))
                for (const auto& entry : view->entries())
                    imported << entry.caption;
            return 1;
        });
        // The export again, over the first one, failing before its rename: the
        // user is told and the first export stays whole.
        script.expect(Kind::FileSave).title(QStringLiteral("Steuer-XML-Datei speichern")).answerValue(xml);
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("konnte nicht gespeichert werden"));
        QString afterFailedExport;
        QByteArray listWritten, listAfterFailure;
        QStringList listFolder;
        ProgramRun run;
        // The steps are queued here and carried out inside run.run(). What a command causes is
        // partly read one step later, such as the palette after the scheme was triggered.
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               QAction* dark = schemeAction(w, 2);
               run.check(dark != nullptr, QStringLiteral("Ansicht > Farbschema > Dunkel"));
               run.check(schemeAction(w, 0) && schemeAction(w, 0)->isChecked(), QStringLiteral("Standard gewählt"));
               // Palette changes made during start-up are dropped, so the counter holds what the
               // switch to dark causes.
               changes.count = 0;
               if (dark)
                   dark->trigger();
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                skinAfter = kxOptionsGlobal::getOptionData(QStringLiteral("DialogsSkin")).toInt();
                changesFirst = changes.count;
                // One colour role is enough to tell the schemes apart here: the window colour of
                // the application against that of scheme 2.
                darkPalette = QApplication::palette().color(QPalette::Window) == KLT::stylePalette(2).color(QPalette::Window);
                darkChecked = schemeAction(w, 2) && schemeAction(w, 2)->isChecked();
                w->window()->resize(1000, 640);
                // Pictures are taken only when the variable names a file. With "a.png" the window
                // goes to "a.png" and the menu to "a.png-menu.png".
                const QString shot = qEnvironmentVariable("QUON_DEVTOOLS_SCREENSHOT");
                if (!shot.isEmpty()) {
                    w->window()->grab().save(shot);
                    if (auto* menu = qobject_cast<QMenu*>(schemeAction(w, 2)->parent()))
                        menu->grab().save(shot + QStringLiteral("-menu.png"));
                }
                // Counting restarts after the first switch was read and the pictures were taken.
                // Triggering the scheme that is already active must leave this at zero.
                changes.count = 0;
                schemeAction(w, 2)->trigger();
            })
            .then([&] {
                skinAgain = kxOptionsGlobal::getOptionData(QStringLiteral("DialogsSkin")).toInt();
                changesAgain = changes.count;
                // The form-id list.
                run.check(developer(mainWindow(), QStringLiteral("menu_debug_142")), QStringLiteral("Entwickler > 142"));
                QFile first(csv);
                if (first.open(QIODevice::ReadOnly))
                    listWritten = first.readAll();
                // Again over an earlier list, failing before its rename: that list stays whole.
                QFile earlier(csv);
                // Replaces the real list by one line that the command would not write itself, so a
                // surviving file can be told from a rewritten one.
                if (earlier.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    earlier.write("1;IDM_FRUEHER\n");
                // Closing flushes the line to disk; without it the command could meet an empty
                // file.
                earlier.close();
                KltSafeFile::setFailBeforeRename(1);
                run.check(developer(mainWindow(), QStringLiteral("menu_debug_142")), QStringLiteral("Entwickler > 142 noch einmal"));
                // The switch is static and has to be off again before the next step, whose first
                // XML export must succeed.
                KltSafeFile::setFailBeforeRename(0);
                QFile after(csv);
                if (after.open(QIODevice::ReadOnly))
                    listAfterFailure = after.readAll();
                // Hidden files are listed too, because a temporary whose name starts with a dot
                // would be left out otherwise.
                listFolder = QDir(QFileInfo(csv).absolutePath()).entryList(QDir::Files | QDir::Hidden);
                // The dialog pages of the program, outside a test run.
                LogCapture::clear();
                // The log was cleared just before and is read just after, so the errors kept are
                // those of the resource check alone.
                resourcesChecked = developer(mainWindow(), QStringLiteral("menu_checkResourcen"));
                resourceErrors = LogCapture::texts(LogLevel::Error);
                runCommand(3061);
            })
            .then([&] {
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("Fall geöffnet"));
                run.check(developer(mainWindow(), QStringLiteral("menu_debug_71")), QStringLiteral("Entwickler > 71"));
                QFile out(xml);
                // This first export is kept as the reference: the file read after the failed
                // second export must equal it.
                if (out.open(QIODevice::ReadOnly))
                    exported = QString::fromUtf8(out.readAll());
                run.check(developer(mainWindow(), QStringLiteral("menu_debug_72")), QStringLiteral("Entwickler > 72"));
                KltSafeFile::setFailBeforeRename(1);
                run.check(developer(mainWindow(), QStringLiteral("menu_debug_71")), QStringLiteral("Entwickler > 71 noch einmal"));
                KltSafeFile::setFailBeforeRename(0);
                QFile again(xml);
                if (again.open(QIODevice::ReadOnly))
                    afterFailedExport = QString::fromUtf8(again.readAll());
            });
        // The program must still be running once the steps are through; an earlier end would make
        // the values below meaningless.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QCOMPARE(skinAfter, 2);
        QVERIFY(changesFirst > 0);
        QVERIFY(darkPalette);
        QVERIFY(darkChecked);
        QCOMPARE(skinAgain, 2);
        QCOMPARE(changesAgain, 0);

        const QStringList lines = QString::fromUtf8(listWritten).split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // An entry is a number, a semicolon and an id name: "1;IDM_FRUEHER" would match, a heading
        // line would not.
        QVERIFY2(lines.first().contains(QRegularExpression("^\\d+;IDM_")), qPrintable(lines.first()));
        // The list failed to write is not opened; the earlier one is as it was, no temporary beside it.
        QCOMPARE(desktop.openedUrls().count(QUrl::fromLocalFile(csv)), 1);
        QCOMPARE(listAfterFailure, QByteArray("1;IDM_FRUEHER\n"));
        QVERIFY2(listFolder.filter(QStringLiteral(".quonsave-")).isEmpty(), qPrintable(listFolder.join(' ')));

        QVERIFY(resourcesChecked);
        QCOMPARE(resourceErrors, QStringList());
        QWidget* report = nullptr;
        // The report is a window of its own without a link from the main window, so it is looked
        // up by object name among the top-level widgets and deleted once its text was read.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("CheckSpelling"))
                report = top;
        QVERIFY(report);
        QVERIFY(qobject_cast<QTextBrowser*>(report)->toPlainText().contains("CheckResourcen"));
        delete report;

        QVERIFY2(exported.contains("<tsteuer"), qPrintable(exported.left(200)));
        // value(0) gives an empty string for an empty list, so a missing import fails the
        // comparison instead of stopping the program.
        QCOMPARE(imported.value(0), QStringLiteral("Varkel-Steuer"));
        QCOMPARE(afterFailedExport, exported);
    }
};

QUON_TEST(TestDevToolsRoad)
#include "tst_devtoolsroad.moc"
