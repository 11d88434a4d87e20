// Every road that opens a saved case shows the navigation the case had
// when it was saved, from the program's own start-up: the recent-file tile
// of the start center, the start center's open command with the file
// chooser, Datei > Öffnen, Datei > Zuletzt geöffnete Fälle, the case file
// named on the command line (as the desktop file starts the program) and
// the auto-save copy a killed session left, offered and taken at the next
// start with its unsaved figure. The case has a wage certificate, two
// children and a spouse; each road must show the employer, both children
// by name and the spouse's pages, and the form with the window's room.
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/caselock.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QMenuBar>
#include <QStackedWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The test data carries these as plain int, and the value also numbers the screenshots, from 0 for
// Tile to 5 for AutoSaveCopy.
enum Road { Tile, StartCenterOpen, FileOpen, RecentMenu, CommandLine, AutoSaveCopy };

// Used both to write the unsaved wage and to read the shown one. The literal path in fillCase must
// name the same record.
const QString WageRecord = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]");

// The couple's case as the program saves it: married, the husband's wage
// certificate, two children.
void fillCase(Steuer* s)
{
    using WrittenCase::setValue;
    const QString person = QStringLiteral("Aa_[M]\\Aa0001_");
    setValue(s, person, QStringLiteral("aa1_Vorname"), DatenTyp(QStringLiteral("Max")));
    setValue(s, person, QStringLiteral("aa1_Name"), DatenTyp(QStringLiteral("Muster")));
    setValue(s, person, QStringLiteral("aa1_Familienstand"), DatenTyp(1));
    setValue(s, person, QStringLiteral("aa1_VerheiratetSeit"), DatenTyp(QStringLiteral("12.06.2008")));
    setValue(s, QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname"), DatenTyp(QStringLiteral("Eva")));
    // Amounts are in cents: 4235000 is 42.350,00 euros, the figure the test expects on all roads
    // but the auto-save one.
    setValue(s, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]"), QStringLiteral("Bruttoarbeitslohn"),
             DatenTyp(EuroType::fromCents(4235000)));
    setValue(s, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Lina")));
    // The test takes this name as the sign that the case is loaded, so it must stay in step with
    // the waiting condition there.
    setValue(s, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Paul")));
}

// Creates the case under the path, fills it and saves it by that same path. The caller treats an
// empty result as failure.
QString writeFamily(const QString& path)
{
    Steuer* s = WrittenCase::newNamedCase(path, 2018, QStringLiteral("Max"));
    fillCase(s);
    return WrittenCase::saveNamedCase(path);
}

// A session that had the case open, changed the wage to 45.000,00 without
// saving, wrote its auto-save copy and was killed (kill -9). False when the
// copy was not written.
bool killedSessionWithUnsavedWage(const QString& file)
{
    // The pipe is made before the fork so that both processes hold it. Through it the child
    // reports with one byte whether the copy was written, and the parent waits for that instead of
    // sleeping for a guessed time.
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        // getpid() is called in the child, so the name carries the child's process id. The
        // parent's own setting is untouched, since the two have separate memory after the fork.
        AutoSaveStore::setAutoSaveName(AutoSaveStore::autoSaveFolder() + QStringLiteral("/autosave-%1.quon").arg(::getpid()));
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        s->setModi(EST);
        s->setSteuerjahr(2018);
        fillCase(s);
        // Must come after fillCase, which sets 42.350,00. The case file keeps that figure and only
        // the copy gets 45.000,00, which is how the test tells the two apart.
        WrittenCase::setValue(s, WageRecord, QStringLiteral("Bruttoarbeitslohn"), DatenTyp(EuroType::fromCents(4500000)));
        // The lock is taken first, as in a session that has the case open; without it no copy is
        // written. A return of 0 counts as success.
        const bool copied = CaseLock::lock(file) && CaseFileRoad(CaseFileRoad::Hooks()).writeAutoSaveCopy() == 0;
        const char c = copied ? '1' : '0';
        // _exit skips the exit handlers and static destructors the child inherited from the test
        // process.
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(1);
        // The child must not return into the test's code. It sleeps until SIGKILL, which cannot be
        // caught, so no cleanup runs and the copy stays behind as after a crash.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = '0';
    // Blocks until the byte arrives or the pipe ends. The end is seen only because the parent has
    // closed its own write end above; a child that exits without writing therefore gives false
    // instead of a hang.
    const bool copied = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return copied;
}

// The entry of Datei > Zuletzt geöffnete Fälle for the file, triggered; false when it is missing.
bool chooseRecentEntry(const QString& file)
{
    // Without a main window or menu bar the loop below runs over an empty list and the result is
    // false.
    QMenuBar* bar = mainWindow() ? mainWindow()->mainMenuBar() : nullptr;
    // Menus are found by object name, not by caption. The file is looked for in the entry's
    // tooltip and in its data, with separators normalized on both sides.
    for (QAction* top : bar ? bar->actions() : QList<QAction*>())
        if (top->menu() && top->menu()->objectName() == QLatin1String("menuDatei"))
            for (QAction* a : top->menu()->actions())
                if (a->menu() && a->menu()->objectName() == QLatin1String("menuLastProject"))
                    for (QAction* entry : a->menu()->actions())
                        if (QDir::fromNativeSeparators(entry->toolTip()) == QDir::fromNativeSeparators(file)
                            || QDir::fromNativeSeparators(entry->data().toString()) == QDir::fromNativeSeparators(file)) {
                            entry->trigger();
                            // Leaves at once, because opening the case may change the very menu
                            // the loops are walking through.
                            return true;
                        }
    return false;
}

// An entry matches as a whole or as the tail of a path after a slash: "Kind 1: Lina" is found in
// "Kinder/Kind 1: Lina" but not in "Enkelkind 1: Lina". An entry that contains a slash also
// demands its parent.
bool holds(const QStringList& shown, const QString& entry)
{
    for (const QString& s : shown)
        if (s == entry || s.endsWith(QLatin1Char('/') + entry))
            return true;
    return false;
}

} // namespace

class TestOpenRoadsNavigation : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Qt Test pairs this with the test through the _data suffix and runs the test once for each
    // row. The column name must equal the one in QFETCH.
    void everyRoadShowsTheSavedNavigation_data()
    {
        QTest::addColumn<int>("road");
        QTest::newRow("Kachel im Startcenter") << int(Tile);
        QTest::newRow("Öffnen im Startcenter") << int(StartCenterOpen);
        QTest::newRow("Datei > Öffnen") << int(FileOpen);
        QTest::newRow("Datei > Zuletzt geöffnete Fälle") << int(RecentMenu);
        QTest::newRow("Befehlszeile") << int(CommandLine);
        QTest::newRow("automatische Sicherung") << int(AutoSaveCopy);
    }

    // The switch only prepares the road: files, scripted answers and first steps. The waiting,
    // reading and comparing after it are the same for all roads, so a new road needs an enum
    // value, a data row and a case here.
    void everyRoadShowsTheSavedNavigation()
    {
        QFETCH(int, road);
        QuonFixture fixture;
        const QString file = writeFamily(fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon")));
        QVERIFY(!file.isEmpty());
        // Declared before the run, so the scripted answers outlive it.
        Interaction::ScriptGuard script;
        ProgramRun run;
        QStringList arguments{QStringLiteral("quon")};
        qint64 wage = 4235000;
        switch (Road(road)) {
        case Tile: {
            // The entry is added before the program run starts, so the start center can offer it
            // as a tile.
            kltDateiXmlEntry entry(QDir::toNativeSeparators(file), 1);
            entry.setLastModified(QFileInfo(file).lastModified());
            QVERIFY(kltDateiXml::instance()->addEntry(entry));
            run.thenClickRecentFile();
            break;
        }
        case StartCenterOpen:
            script.expect(Kind::FileOpen).answerValue(file);
            run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffnenWeitere")); });
            break;
        case FileOpen:
            script.expect(Kind::FileOpen).answerValue(file);
            run.thenCommand(3061);
            break;
        case RecentMenu: {
            // Opened once, then another case, then back through the list.
            const QString other = fixture.dir.filePath(QStringLiteral("muster.quon"));
            QVERIFY(copySampleCase(other));
            script.expect(Kind::FileOpen).answerValue(file);
            run.thenCommand(3061)
                .thenWhen([] { return !startCenterShown(); }, QStringLiteral("erster Fall"), [] {})
                .thenOpenCaseFile(other)
                .then([&run, file] {
                    // The other case is the open one by now, so choosing the entry really has to
                    // switch back.
                    run.check(chooseRecentEntry(file), QStringLiteral("Eintrag unter Zuletzt geöffnete Fälle"));
                });
            break;
        }
        case CommandLine:
            // The list is laid out like argv: program name first, then the file.
            arguments << file;
            run.opensCaseAtStart = true;
            break;
        case AutoSaveCopy:
            // Must happen before the run, since the copy is offered at program start. The case
            // file itself is not rewritten.
            QVERIFY(killedSessionWithUnsavedWage(file));
            script.expect(Kind::Message).title(QStringLiteral("Automatische Sicherung")).answer(QStringLiteral("Ja"));
            run.opensCaseAtStart = true;
            // 45.000,00 exists only in the copy; had the saved file been opened instead, the wage
            // would be 42.350,00.
            wage = 4500000;
            break;
        }
        QStringList shown;
        int formHeight = 0;
        QString openFile;
        qint64 shownWage = -1;
        run.thenWhen(
               [] {
                   // Waits for content, not just for a project: an active project may exist before
                   // the file is read, so the second child's name has to be there and the start
                   // center gone.
                   Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
                   return s && WrittenCase::valueOf(s, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"),
                                                    QStringLiteral("ki1_Vorname")) == QLatin1String("Paul")
                          && !startCenterShown();
               },
               QStringLiteral("Fall geöffnet"),
               [&] {
                   kxQvkMainWindow* w = mainWindow();
                   run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr && !startCenterShown(),
                             QStringLiteral("Fall %1, Startcenter %2, Datei %3")
                                 .arg(GetSteuerPtr(ProjektIndex::activeIndex()) ? 1 : 0)
                                 .arg(startCenterShown() ? 1 : 0)
                                 .arg(w ? w->getFName() : QString()));
                   // A fixed window size gives the form height measured later a known frame.
                   if (w)
                       w->window()->resize(1024, 768);
               })
            .then([] {})
            .then([&] {
                // The empty step before this one lies between the resize and the readings, giving
                // the program a turn to lay out the window.
                kxQvkMainWindow* w = mainWindow();
                openFile = QDir::fromNativeSeparators(w->getFName());
                // Read before another form is opened below, so the list shows the navigation as
                // the road left it.
                shown = shownNaviEntries(w, true);
                Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
                // Each link of the chain may be null; a missing case, record or variable ends as
                // -1, which matches no expected wage.
                const DatenBase* certificate = active ? active->GetDB(WageRecord) : nullptr;
                const Variable* v = certificate ? certificate->getVar(QStringLiteral("Bruttoarbeitslohn")) : nullptr;
                shownWage = v ? v->value().toEuro().cents() : -1;
                // If the form does not open, formHeight stays 0 and fails the last check.
                if (FormularApp* app = openForm(w, 2004))
                    formHeight = app->height();
                const QString dir = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!dir.isEmpty())
                    w->window()->grab().save(QDir(dir).filePath(QStringLiteral("oeffnen-%1.png").arg(road)));
            });
        // No step closes the window, so the program is expected to be still running when the steps
        // are done.
        QCOMPARE(run.run(arguments), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Both sides use forward slashes, so only a different file can fail here, such as the
        // auto-save copy's own path or the other case of the recent list.
        QCOMPARE(openFile, QDir::fromNativeSeparators(file));
        QCOMPARE(shownWage, wage);
        // Joined only for the failure text, which then names the missing entry beside all that
        // were shown.
        const QString all = shown.join(QLatin1Char('|'));
        for (const QString& entry :
             {QStringLiteral("Lohnsteuerbescheinigung/Arbeitgeber 1"), QStringLiteral("Kind 1: Lina"),
              QStringLiteral("Kind 2: Paul"), QStringLiteral("Ehegatte / Lebenspartner"),
              QStringLiteral("Arbeitnehmer (Ehegatte)")})
            QVERIFY2(holds(shown, entry), qPrintable(QStringLiteral("fehlt %1 in %2").arg(entry, all)));
        // The form has the room of the window, not a strip of it.
        QVERIFY2(formHeight > 300, qPrintable(QString::number(formHeight)));
    }
};

QUON_TEST(TestOpenRoadsNavigation)
#include "tst_openroadsnavigation.moc"
