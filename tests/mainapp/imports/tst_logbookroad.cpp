// A user's roads through the logbook's assistants, from the program's own
// start-up: in the start center "Fahrtenbuch", "Neu"; then
// - Datei > Importieren > "Import aus einem mobilen Fahrtenbuch": the file
//   of the mobile logbook, every vehicle and driver, "Importieren": the
//   vehicles, trips and receipt are in the logbook database;
// - Datei > Datenübernahme: last year's logbook chosen, "Jetzt übernehmen":
//   the new logbook starts at last year's odometer readings, the former one
//   is kept;
// - opening last year's logbook case with unsaved changes, the question
//   answered "Nein": case and mode stay as they were.
// Pictures of the vehicle page and the takeover's choice go beside the
// test executable.
#include <platform/casefile/casefile.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/kxwizzarddialog.h>
#include <platform/logbook/fabuassistenten.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Input for three of the tests, whose expected counts depend on it: two vehicles, three trips and
// one receipt. Vehicle a starts at 20000 and drives 42 and then 38 km, ending at 20080; vehicle b
// goes from 100 to 290. The third trip names no driver. Whoever changes an entry here has to
// adjust the checks as well.
const char* const MobileFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<fahrtenbuch version="1">
  <fahrzeug id="a" kennzeichen="B-QX 123" art="0" marke="Kombi" kilometerstand="20000"/>
  <fahrzeug id="b" kennzeichen="M-ZZ 9" art="1" kilometerstand="100"/>
  <fahrer id="p1" name="Muster" vorname="Max"/>
  <fahrt fahrzeug="a" fahrer="p1" art="0" start="Berlin" ziel="Potsdam" zweck="Kundenbesuch"
         abfahrt="2019-03-01T08:00" kmabfahrt="20000" ankunft="2019-03-01T09:15" kmankunft="20042"/>
  <fahrt fahrzeug="a" fahrer="p1" art="3" start="Potsdam" ziel="Berlin"
         abfahrt="2019-03-02T10:00" kmabfahrt="20042" ankunft="2019-03-02T11:00" kmankunft="20080"/>
  <fahrt fahrzeug="b" art="0" start="Berlin" ziel="Leipzig"
         abfahrt="2019-03-03T07:00" kmabfahrt="100" ankunft="2019-03-03T09:00" kmankunft="290"/>
  <beleg fahrzeug="a" datum="2019-03-02" betrag="45.10" bezeichnung="Tanken"/>
</fahrtenbuch>
)";

// The path starts from the executable's folder and not from the working folder, which one of the
// tests changes.
QString shotPath(const QString& name)
{
    return QDir(QuonTest::executableDir()).filePath(name);
}

// In the start center the user picks the logbook and a new one.
void newLogbook(ProgramRun& run)
{
    // This only queues steps; nothing happens until run(). Callers add their own steps afterwards,
    // which therefore start with the new logbook open. The lambda keeps a reference to run, so the
    // ProgramRun must live until the run is over.
    run.thenNewCaseOfMode(QStringLiteral("Fahrtenbuch"))
        .then([] {})
        .then([&run] { run.check(KLT::Project::isModiActive(0x4000000), QStringLiteral("Fahrtenbuch aktiv")); });
}

// Finds a menu entry by its object name. The result is null without a main window or a matching
// entry, so callers test it before triggering.
QAction* fileMenuAction(const QString& name)
{
    return mainWindow() ? mainWindow()->findChild<QAction*>(name) : nullptr;
}

} // namespace

// Each test points the shared logbook GetFabuGlobal(1) to a path of its own, or to none, scripts
// the expected dialogs, queues its steps and then calls run(). The program works on the same
// shared object, so the steps can read vehicles, trips and costs straight from it. Script and step
// lambdas hold references to local variables and therefore have to finish within the test
// function.
class TestLogbookRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    // Qt Test calls this after a failed test too. The paths set by the tests lie in the folder of
    // a local fixture, so the shared object must not carry one over into the next test.
    void cleanup() { GetFabuGlobal(1)->setDatabasePath(QString()); }

    // Drives the assistant from inside a dialog handler: the outer script answers the assistant
    // and the closing message, and an inner one answers the file dialog opened from one of its
    // pages. The database is examined in a later step of the run.
    void mobileLogbookIntoTheLogbook()
    {
        QuonFixture fixture;
        const QString mobile = fixture.dir.filePath(QStringLiteral("unterwegs.xml"));
        {
            // The block closes the file through QFile's destructor, so the whole content is
            // written before the assistant reads it.
            QFile f(mobile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(MobileFile);
        }
        GetFabuGlobal(1)->setDatabasePath(fixture.dir.filePath(QStringLiteral("fabu19.mdb")));

        // The dialog handler returns an int, so QVERIFY with its bare return cannot be used in it.
        // Findings are collected here and checked once the assistant has closed.
        QStringList problems;
        QStringList unexpected;
        QList<int> pages;
        // Messages passed to this callback are gathered, and the list has to be empty at the end.
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        script.expect(Kind::Dialog).title(QStringLiteral("Import aus einem mobilen Fahrtenbuch")).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<kxWizzardDialog*>();
            if (!wizard)
                return 0;
            // The page numbers are collected before the first step, so the comparison at the end
            // covers the planned order, not just the pages visited.
            for (kltOverlayWizzardPage* p : wizard->pages())
                pages << p->resId().number();
            wizard->next();
            // The file through its button, as the user chooses it.
            {
                // The inner guard lives only for this block. It answers the file dialog while the
                // outer script is still busy with the assistant, and it is verified before the
                // assistant moves on.
                Interaction::ScriptGuard inner;
                inner.expect(Kind::FileOpen).answerValue(mobile);
                auto* button = wizard->currentPage()->findChild<QPushButton*>(QStringLiteral("fx_DateiButton"));
                if (button)
                    button->click();
                if (!button || !inner.verify())
                    problems << QStringLiteral("Dateiwahl ohne Schalter");
            }
            // Moving on must succeed and also lead to page 21014, the third in the list. Staying
            // on the file page counts as a file that was not read.
            if (!wizard->next() || wizard->currentPage()->resId().number() != 21014)
                problems << QStringLiteral("Datei nicht gelesen");
            host->resize(720, 560);
            host->grab().save(shotPath(QStringLiteral("fahrtenbuch-import.png")));
            // Goes through the remaining pages until there is no button for the next one.
            // isVisibleTo() asks about visibility relative to the assistant, whether or not the
            // window itself is on screen. The break is needed because a page that refuses to move
            // on would keep the button visible and the loop running forever.
            while (wizard->nextButton()->isVisibleTo(wizard))
                if (!wizard->next())
                    break;
            if (wizard->finishButton()->text() != QStringLiteral("Importieren"))
                problems << QStringLiteral("Knopf heißt ") + wizard->finishButton()->text();
            wizard->finishButton()->click();
            return host->result();
        });
        // Expected after the assistant, since the message reports what was imported.
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("Übernommen: 2 Fahrzeuge")).answer(QStringLiteral("OK"));

        ProgramRun run;
        newLogbook(run);
        run.then([&] {
               // The entry is fetched by number, and its text is compared as well, so a number
               // that belongs to another entry would be noticed.
               QAction* entry = importMenuAction(mainWindow(), 39);
               run.check(entry && entry->isEnabled() && entry->text() == QStringLiteral("Import aus einem mobilen Fahrtenbuch"),
                         QStringLiteral("Eintrag unter Importieren"));
               if (entry)
                   entry->trigger();
           })
            .then([] {})
            .then([] {})
            .then([&] {
                run.check(problems.isEmpty(), problems.join(QLatin1String("; ")));
                FabuGlobal* db = GetFabuGlobal(1);
                run.check(db->fahrzeuge().size() == 2, QStringLiteral("zwei Fahrzeuge"));
                run.check(db->fahrten().size() == 3, QStringLiteral("drei Fahrten"));
                // The amount 45.10 in the file has to arrive as 4510 cents. The size is tested
                // first because first() must not be called on an empty list.
                run.check(db->kosten().size() == 1 && db->kosten().first().cents == 4510, QStringLiteral("ein Beleg"));
                // The reading has to be the arrival of the second trip, 20080. A result of 20000
                // would mean that the trips were not considered, and 290 that the other vehicle
                // came first.
                run.check(db->letzterKilometerstand(db->fahrzeuge().first()) == 20080, QStringLiteral("Kilometerstand"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
        // The numbers are not in ascending order: 21013 is the last page of the assistant.
        QCOMPARE(pages, (QList<int>{21011, 21012, 21014, 21015, 21016, 21017, 21013}));
    }

    // Datei > Importieren > "Fahrten aus einer Fahrtenbuch-Datei importieren":
    // the trips of a logbook file without the assistant's pages; the same
    // file again brings no trip twice.
    void tripsOfALogbookFileWithoutTheAssistant()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("fahrten.xml"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(MobileFile);
        }
        GetFabuGlobal(1)->setDatabasePath(fixture.dir.filePath(QStringLiteral("fabu19.mdb")));
        Interaction::ScriptGuard script;
        // Four expectations in two pairs of file dialog and message, one pair for each import. The
        // second message is expected by title only, so its text is left open.
        script.expect(Kind::FileOpen).title(QStringLiteral("Fahrtenbuch-Datei")).answerValue(file);
        script.expect(Kind::Message).title(QStringLiteral("Import eines Fahrtenbuchs")).text(QStringLiteral("Übernommen: 2 Fahrzeuge"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Fahrtenbuch-Datei")).answerValue(file);
        script.expect(Kind::Message).title(QStringLiteral("Import eines Fahrtenbuchs")).answer(QStringLiteral("OK"));
        int afterFirst = -1, afterSecond = -1;
        ProgramRun run;
        newLogbook(run);
        // Used for both imports. It refers to run and script by reference, and both outlive the
        // queued steps.
        const auto trigger = [&] {
            QAction* entry = importMenuAction(mainWindow(), 63);
            run.check(entry && entry->isEnabled(), QStringLiteral("Eintrag unter Importieren"));
            if (entry)
                entry->trigger();
        };
        run.then(trigger)
            .thenWhen([&] { return script.pending() <= 2; }, QStringLiteral("erster Import"), [&] {
                // Of the four expectations two are left once the first import has shown its
                // message. The trips must be counted before the second import is triggered, or the
                // first count would already include its effect.
                afterFirst = GetFabuGlobal(1)->fahrten().size();
                trigger();
            })
            .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("zweiter Import"),
                      [&] { afterSecond = GetFabuGlobal(1)->fahrten().size(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
        // Both counts have to be 3. If the second import added its trips again, the second count
        // would be 6.
        QCOMPARE(afterFirst, 3);
        QCOMPARE(afterSecond, 3);
    }

    // A logbook without a configured folder, the program started in some
    // other working folder: the import writes it into the user's data folder.
    void unconfiguredLogbookGoesToTheDataFolder()
    {
        QuonFixture fixture;
        QTemporaryDir work;
        // The working folder belongs to the whole process, so the old one is remembered for the
        // way back.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        const QString data = QDir(FabuGlobal::defaultFolder()).filePath(QStringLiteral("fabu19.mdb"));
        // A file left from an earlier run would satisfy the check at the end without any import,
        // so it is removed first. That there is often nothing to remove is no error, and the
        // result is not looked at.
        QFile::remove(data);
        const QString file = fixture.dir.filePath(QStringLiteral("fahrten.xml"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(MobileFile);
        }
        // The empty path stands for a logbook without a configured folder, so the program has to
        // choose the place itself.
        GetFabuGlobal(1)->setDatabasePath(QString());
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Fahrtenbuch-Datei")).answerValue(file);
        script.expect(Kind::Message).title(QStringLiteral("Import eines Fahrtenbuchs")).answer(QStringLiteral("OK"));
        QString used;
        ProgramRun run;
        newLogbook(run);
        run.then([&] {
               QAction* entry = importMenuAction(mainWindow(), 63);
               run.check(entry && entry->isEnabled(), QStringLiteral("Eintrag unter Importieren"));
               // The path is read only after both expectations are used up, because the import is
               // what settles where the logbook goes.
               if (entry)
                   entry->trigger();
           })
            .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("Import"),
                      [&] { used = GetFabuGlobal(1)->databasePath(); });
        const int code = run.run();
        // The exit code is kept in a variable so that the working folder can be restored before
        // the first comparison. A failing QCOMPARE leaves the function at once, and later tests
        // would then start in a temporary folder that has been deleted.
        QDir::setCurrent(before);
        QCOMPARE(code, StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
        QCOMPARE(used, data);
        QVERIFY(QFileInfo(data).isFile());
        // The counterpart of the check above: nothing may have been written to the folder the
        // program was started in.
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("fabu19.mdb"))));
    }

    // Builds last year's logbook with one car and one trip, and a current one with a different
    // car, then runs the takeover. The car starts at 12000 and its trip ends at 15321, so the new
    // logbook has to begin at 15321.
    void lastYearsLogbookTakenOver()
    {
        QuonFixture fixture;
        const QString lastYear = fixture.dir.filePath(QStringLiteral("Vorjahr/fabu18.mdb"));
        // The subfolder does not exist yet, and a database file cannot be created in a missing
        // folder.
        QDir().mkpath(QFileInfo(lastYear).absolutePath());
        {
            // The object lives only in this block, so it is gone before the assistant opens the
            // same file.
            FabuGlobal old(lastYear);
            QVERIFY(old.createCostTables());
            FabuGlobal::Fahrzeug car;
            car.kennzeichen = QStringLiteral("B-AA 1");
            car.anfangskilometerstand = 12000;
            // add() returns the new id, which the trip below needs to refer to its car.
            car.id = old.add(car);
            FabuGlobal::Fahrt trip;
            trip.fahrzeug = car.id;
            trip.abfahrt = QDateTime(QDate(2018, 12, 20), QTime(8, 0));
            // 5400 seconds are 90 minutes, so the trip lasts from 8:00 to 9:30.
            trip.ankunft = trip.abfahrt.addSecs(5400);
            trip.kmAbfahrt = 12000;
            trip.kmAnkunft = 15321;
            QVERIFY(old.add(trip) > 0);
            QVERIFY(old.add(FabuGlobal::Zweck{0, QStringLiteral("Kundenbesuch")}) > 0);
        }
        const QString current = fixture.dir.filePath(QStringLiteral("fabu19.mdb"));
        GetFabuGlobal(1)->setDatabasePath(current);
        // Gives the current logbook content of its own. That way there is a former file to be
        // kept, and the single car expected later shows that the old entry was replaced and not
        // mixed with last year's.
        QVERIFY(GetFabuGlobal(1)->addFahrzeug(QStringLiteral("K-ALT 7")) > 0);

        QStringList problems;
        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        script.expect(Kind::Dialog).title(QStringLiteral("Datenübernahmeassistent Fahrtenbuch")).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<kxWizzardDialog*>();
            // The choice of last year's file has to be the opening page. On another page the
            // handler gives up, because the button it needs is looked up on the current page.
            if (!wizard || wizard->currentPage()->resId().number() != 21001) {
                problems << QStringLiteral("keine Auswahl des Vorjahres");
                return 0;
            }
            {
                Interaction::ScriptGuard inner;
                inner.expect(Kind::FileOpen).title(QStringLiteral("Fahrtenbuch des Vorjahres")).answerValue(lastYear);
                if (auto* button = wizard->currentPage()->findChild<QPushButton*>(QStringLiteral("fd_FallnameButton")))
                    button->click();
                if (!inner.verify())
                    problems << QStringLiteral("Dateiwahl");
            }
            // A result of false means that the page did not accept the chosen file.
            if (!wizard->next())
                problems << QStringLiteral("Vorjahr abgelehnt");
            host->resize(720, 560);
            host->grab().save(shotPath(QStringLiteral("fahrtenbuch-uebernahme.png")));
            // The results of these two steps are not looked at. Whether the takeover went through
            // is judged later by the content of the database.
            wizard->next();
            wizard->next();
            wizard->finishButton()->click();
            return host->result();
        });

        ProgramRun run;
        newLogbook(run);
        run.then([&] {
               QAction* takeover = fileMenuAction(QStringLiteral("menu_1310"));
               run.check(takeover && takeover->isEnabled(), QStringLiteral("Datei > Datenübernahme"));
               if (takeover)
                   takeover->trigger();
           })
            .then([] {})
            .then([] {})
            .then([&] {
                run.check(problems.isEmpty(), problems.join(QLatin1String("; ")));
                const QList<FabuGlobal::Fahrzeug> cars = GetFabuGlobal(1)->fahrzeuge();
                // The size is tested first so that first() is not called on an empty list. A
                // reading of 12000 here would mean that the car was copied with its old start
                // instead of the end of its last trip.
                run.check(cars.size() == 1 && cars.first().kennzeichen == QStringLiteral("B-AA 1")
                              && cars.first().anfangskilometerstand == 15321,
                          QStringLiteral("Fahrzeug mit dem letzten Kilometerstand"));
                run.check(GetFabuGlobal(1)->fahrten().isEmpty(), QStringLiteral("keine Fahrten des Vorjahres"));
                run.check(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt() == 0,
                          QStringLiteral("KeinFallAngelegt 0"));
                // entryList() does not descend into subfolders, so last year's file in Vorjahr
                // cannot be counted by mistake.
                const QStringList kept = QDir(fixture.dir.path()).entryList({QStringLiteral("fabu19.mdb.bis-*")});
                run.check(kept.size() == 1, QStringLiteral("bisheriges Fahrtenbuch aufbewahrt"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }

    // On the first page the user asks for another part of the program: the
    // window's mode switch runs (3079), no logbook was made.
    void otherProgramPartInsteadOfATakeover()
    {
        QuonFixture fixture;
        GetFabuGlobal(1)->setDatabasePath(fixture.dir.filePath(QStringLiteral("fabu19.mdb")));
        QStringList unexpected;
        // Starts at a value other than the expected 128, so a handler that never ran is noticed.
        int answer = -1;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        script.expect(Kind::Dialog).title(QStringLiteral("Datenübernahmeassistent Fahrtenbuch")).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<kxWizzardDialog*>();
            auto* link = wizard ? wizard->currentPage()->findChild<QLabel*>(QStringLiteral("staticProgrammwahl")) : nullptr;
            // The signal is emitted directly, which has the same effect on connected slots as a
            // click on the link, without having to find its place in the label.
            if (link)
                emit link->linkActivated(QStringLiteral("programmwahl"));
            answer = wizard ? wizard->result() : -1;
            return host->result();
        });
        ProgramRun run;
        newLogbook(run);
        run.then([&] {
               // Set to 0 beforehand, so that the 1 found later can only have been written during
               // the takeover road.
               kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
               if (QAction* takeover = fileMenuAction(QStringLiteral("menu_1310")))
                   takeover->trigger();
           })
            .then([] {})
            .then([] {})
            .then([&] {
                run.check(answer == 128, QStringLiteral("Antwort ") + QString::number(answer));
                run.check(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt() == 1,
                          QStringLiteral("KeinFallAngelegt 1"));
                run.check(startCenterShown(), QStringLiteral("Startcenter gezeigt"));
                // The path was set before the run, but setting it must not create the file, nor
                // may leaving the assistant.
                run.check(!QFileInfo::exists(fixture.dir.filePath(QStringLiteral("fabu19.mdb"))), QStringLiteral("kein Fahrtenbuch angelegt"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }

    // Opening last year's logbook case with unsaved changes: "Nein" keeps
    // the open logbook case and the mode.
    void declinedQuestionKeepsCaseAndMode()
    {
        // The case to be opened is first written to disk with the logbook mode and the year 2018.
        // The run then creates a new logbook, marks it as changed and tries to open the old case
        // over it.
        QuonFixture fixture;
        const QString oldCase = fixture.dir.filePath(QStringLiteral("Fahrtenbuch 2018.quonfab"));
        {
            Steuer s;
            s.setModi(0x4000000);
            s.setSteuerjahr(2018);
            // The cast gives both sides of QCOMPARE the same type, which the macro requires.
            QCOMPARE(CaseFile::writeCase(oldCase, s, FilePropertiesDict()), DB_ERROR(0));
        }
        GetFabuGlobal(1)->setDatabasePath(fixture.dir.filePath(QStringLiteral("fabu19.mdb")));
        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        // This is the one question scripted for the road. The text is only part of the message,
        // and "Nein" has to end the opening.
        script.expect(Kind::Message).title(QStringLiteral("Achtung"))
            .text(QStringLiteral("Wollen Sie trotzdem die Datenübernahme starten")).answer(QStringLiteral("Nein"));

        ProgramRun run;
        Steuer* before = nullptr;
        QString nameBefore;
        newLogbook(run);
        run.then([&] {
            // Pointer and file name are noted before the attempt, since the later comparison is
            // about the identity of the open case and not just about equal content.
            before = GetSteuerPtr(ProjektIndex::activeIndex());
            // The user has typed something into the new logbook.
            if (before)
                before->SetSichernNoetig();
            nameBefore = mainWindow()->getFName();
            // With the question declined, the call has to report 0, for nothing opened.
            run.check(mainWindow()->openCaseFile(oldCase, 0, false) == 0, QStringLiteral("nichts geöffnet"));
        })
            .then([] {})
            .then([&] {
                run.check(KLT::Project::isModiActive(0x4000000), QStringLiteral("Fahrtenbuch bleibt"));
                Steuer* now = GetSteuerPtr(ProjektIndex::activeIndex());
                // The extra test of now is needed because two null pointers would also be equal.
                // The case must still be marked as unsaved too, so declining has neither saved the
                // changes nor dropped the mark.
                run.check(now == before && now && now->SichernNoetig(), QStringLiteral("Fall unverändert"));
                run.check(mainWindow()->getFName() == nameBefore, QStringLiteral("Dateiname unverändert"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }
};

// As the test class is defined in this source file, the moc output included below is what supplies
// its meta-object code.
QUON_TEST(TestLogbookRoad)
#include "tst_logbookroad.moc"
