// Every road that replaces the open case, from the program's own start-up:
// Datei > Öffnen, Datei > Neu, the start center's open command and its
// recent file, Datei > Zuletzt geöffnete Fälle and the data takeover (the
// cloud's road is among the start center's cloud tests; a second instance
// started with another case file opens a window of its own, whose road runs
// the real program twice in tests/e2e/secondinstance.sh). The first case's
// taxpayer page is in view with a first name typed, the road opens (or
// makes) the other case, and the user goes on typing on the page then in
// view. That page shows the other case's first name, the edit reaches the
// other case only, and each saved file holds what was typed into it and
// nothing typed into the other. The end of the what-if mode leaves one page
// in view, showing the case as it is then.
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/literaltext.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QMenuBar>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

enum Road { FileOpen, FileNew, StartCenterOpen, StartCenterTile, RecentMenu, Takeover };

const QString Taxpayer = QStringLiteral("Aa_[M]\\Aa0001_");
const QString FirstName = QStringLiteral("aa1_Vorname");

// A case of the year with the taxpayer's first name, saved to path.
QString writeCase(const QString& path, const QString& vorname)
{
    WrittenCase::newNamedCase(path, 2018, vorname);
    return WrittenCase::saveNamedCase(path);
}

// The taxpayer's first name as the saved file holds it; "<nicht lesbar>"
// when the file cannot be read.
QString savedFirstName(const QString& path)
{
    CaseFile::LoadResult read = CaseFile::readCase(path);
    if (!read.steuer)
        return QStringLiteral("<nicht lesbar>");
    return WrittenCase::valueOf(read.steuer.get(), Taxpayer, FirstName);
}

// The first-name field of the page in view; null when that page has none.
QLineEdit* shownFirstNameField()
{
    FormularApp* app = shownForm(mainWindow());
    if (!app || !app->isVisible())
        return nullptr;
    for (kxFormPage* page : app->formPages())
        if (page->isVisible() && kxPath(page->recordPath()) == kxPath(Taxpayer))
            if (auto* line = qobject_cast<QLineEdit*>(page->getControl(FirstName)))
                return line->isVisible() ? line : nullptr;
    return nullptr;
}

QString activeFirstName();

// The user clicks into the first name on the page in view and types text
// at its end (Return stores it); false when the page has no such field.
bool typeAtEndOfFirstName(const QString& text)
{
    QLineEdit* line = shownFirstNameField();
    if (!line)
        return false;
    mainWindow()->activateWindow();
    if (!QTest::qWaitForWindowActive(mainWindow()))
        return false;
    QTest::mouseClick(line, Qt::LeftButton);
    line->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    return true;
}

// The entry of Datei > Zuletzt geöffnete Fälle for the file, triggered; false when it is missing.
bool chooseRecentEntry(const QString& file)
{
    QMenuBar* bar = mainWindow() ? mainWindow()->mainMenuBar() : nullptr;
    for (QAction* top : bar ? bar->actions() : QList<QAction*>())
        if (top->menu() && top->menu()->objectName() == QLatin1String("menuDatei"))
            for (QAction* a : top->menu()->actions())
                if (a->menu() && a->menu()->objectName() == QLatin1String("menuLastProject"))
                    for (QAction* entry : a->menu()->actions())
                        if (QDir::fromNativeSeparators(entry->toolTip()) == QDir::fromNativeSeparators(file)
                            || QDir::fromNativeSeparators(entry->data().toString()) == QDir::fromNativeSeparators(file)) {
                            entry->trigger();
                            return true;
                        }
    return false;
}

QString activeFirstName()
{
    return WrittenCase::valueOf(GetSteuerPtr(ProjektIndex::activeIndex()), Taxpayer, FirstName);
}

} // namespace

class TestCaseSwitchRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        for (const QString& copy : AutoSaveStore::recoverableCopies())
            AutoSaveStore::discardCopy(copy);
    }
    // The program's start-up registered its macro texts; the classes after
    // this one in the executable start without them, as on their own.
    void cleanupTestCase()
    {
        KltServices::setMacroReplacer(nullptr);
        KltServices::setMacroLiteral(nullptr);
    }

    void anEditReachesOnlyTheCaseInView_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<bool>("keepFirst");
        QTest::newRow("Datei > Öffnen, nicht speichern") << int(FileOpen) << false;
        QTest::newRow("Datei > Öffnen, speichern") << int(FileOpen) << true;
        QTest::newRow("Datei > Neu, nicht speichern") << int(FileNew) << false;
        QTest::newRow("Datei > Neu, speichern") << int(FileNew) << true;
        QTest::newRow("Startcenter > Öffnen") << int(StartCenterOpen) << false;
        QTest::newRow("Startcenter > Öffnen, speichern") << int(StartCenterOpen) << true;
        QTest::newRow("Startcenter > zuletzt verwendet") << int(StartCenterTile) << false;
        QTest::newRow("Datei > Zuletzt geöffnete Fälle") << int(RecentMenu) << true;
        // The takeover runs on a saved case only.
        QTest::newRow("Datei > Datenübernahme") << int(Takeover) << true;
    }

    void anEditReachesOnlyTheCaseInView()
    {
        QFETCH(int, road);
        QFETCH(bool, keepFirst);
        QuonFixture fixture;
        const QString first = writeCase(fixture.dir.filePath(QStringLiteral("Anton Muster 2018.quon")), QStringLiteral("Anton"));
        const QString other = writeCase(fixture.dir.filePath(QStringLiteral("Berta Muster 2018.quon")), QStringLiteral("Berta"));
        // Last year's case of the other person, the source of a takeover.
        WrittenCase::newNamedCase(fixture.dir.filePath(QStringLiteral("2017/Berta Muster 2017.quon")), 2017, QStringLiteral("Berta"));
        const QString lastYear = WrittenCase::saveNamedCase(fixture.dir.filePath(QStringLiteral("2017/Berta Muster 2017.quon")));
        QVERIFY(!first.isEmpty() && !other.isEmpty() && !lastYear.isEmpty());
        // The file a new case is saved to.
        const QString made = fixture.dir.filePath(QStringLiteral("neu.quon"));
        Interaction::ScriptGuard script;
        ProgramRun run;
        // Through the recent files: the other case was opened before the first one.
        if (Road(road) == RecentMenu) {
            script.expect(Kind::FileOpen).answerValue(other);
            run.thenCommand(3061).thenWhen([] { return activeFirstName() == QLatin1String("Berta") && !startCenterShown(); },
                                           QStringLiteral("zweiter Fall vorher geöffnet"), [] {});
        }
        // The first case, its taxpayer's page, "Bravo" typed after the name.
        if (Road(road) == RecentMenu)
            expectOpenDialogBrowse(script, first);
        else
            script.expect(Kind::FileOpen).answerValue(first);
        run.thenCommand(3061)
            .thenWhen([] { return activeFirstName() == QLatin1String("Anton") && !startCenterShown(); },
                      QStringLiteral("erster Fall geöffnet"), [] {})
            .then([&run] { run.check(openForm(mainWindow(), 2001) != nullptr, QStringLiteral("Persönliche Daten")); })
            .then([&run] { run.check(typeAtEndOfFirstName(QStringLiteral("Bravo")), QStringLiteral("Vorname im ersten Fall")); })
            .then([&run] {
                run.check(activeFirstName() == QLatin1String("AntonBravo"), QStringLiteral("AntonBravo im ersten Fall: ") + activeFirstName());
            });
        // The save question of the first case, as each road asks it.
        const auto settleFirst = [&script, keepFirst](const QString& title, const QString& yes, const QString& no) {
            script.expect(Kind::Message).title(title).answer(keepFirst ? yes : no);
        };
        const QString save = QStringLiteral("Speichern"), dontSave = QStringLiteral("Nicht speichern");
        const QString yes = QStringLiteral("Ja"), no = QStringLiteral("Nein");
        QString expectedOther = QStringLiteral("Berta");
        QString savedTo = other;
        switch (Road(road)) {
        case FileOpen:
            // The first case is among the recent files now: the open dialog comes first.
            expectOpenDialogBrowse(script, other);
            settleFirst(QStringLiteral("Achtung"), save, dontSave);
            run.then([&run] { run.check(triggerMenu(mainWindow(), 3061), QStringLiteral("Datei > Öffnen")); });
            break;
        case FileNew:
            settleFirst(QStringLiteral("vor dem Neuanlegen speichern"), save, dontSave);
            expectedOther.clear();
            savedTo = made;
            run.then([&run] { triggerAction(run, "menu_3060"); });
            break;
        case StartCenterOpen:
            settleFirst(QStringLiteral("Einkommensteuererklärung"), yes, no);
            script.expect(Kind::FileOpen).answerValue(other);
            run.then([] { mainWindow()->jumpToBackstageOpenNew(); })
                .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter"), [] {
                    mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffnenWeitere"));
                });
            break;
        case StartCenterTile:
            settleFirst(QStringLiteral("Einkommensteuererklärung"), yes, no);
            run.then([other] {
                   kltDateiXmlEntry entry(QDir::toNativeSeparators(other), 1);
                   entry.setLastModified(QDateTime::currentDateTime().addSecs(60));
                   kltDateiXml::instance()->addEntry(entry);
                   mainWindow()->jumpToBackstageOpenNew();
               })
                .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter"), [] {})
                .thenClickRecentFile();
            break;
        case RecentMenu:
            settleFirst(QStringLiteral("Achtung"), save, dontSave);
            run.then([&run, other] { run.check(chooseRecentEntry(other), QStringLiteral("Eintrag unter Zuletzt geöffnete Fälle")); });
            break;
        case Takeover:
            // Saved first, then last year's case taken over into a new one.
            savedTo = made;
            script.expect(Kind::FileOpen).title(QStringLiteral("Datenübernahme")).answerValue(lastYear);
            script.expect(Kind::Selection).title(QStringLiteral("Jetzt")).answerIndex(1);
            run.then([&run] { run.check(triggerMenu(mainWindow(), 3063), QStringLiteral("Datei > Speichern")); })
                .thenWhen([] { return !GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(); },
                          QStringLiteral("erster Fall gespeichert"),
                          [&run] { run.check(triggerMenu(mainWindow(), 1338), QStringLiteral("Datei > Datenübernahme")); });
            break;
        }
        QString shownAfter = QStringLiteral("<keine Seite>");
        run.thenWhen(
               [expectedOther] {
                   return !startCenterShown() && GetSteuerPtr(ProjektIndex::activeIndex())
                          && activeFirstName() == expectedOther;
               },
               QStringLiteral("anderer Fall offen"), [] {})
            .then([] {})
            .then([&] {
                // The page in view, when it is the taxpayer's, shows the other case.
                QLineEdit* line = shownFirstNameField();
                shownAfter = line ? line->text() : QString();
                mainWindow()->grab().save(screenshotDir(fixture.dir.path()).filePath(QStringLiteral("fallwechsel-%1.png").arg(road)));
                // The user goes on typing there, else on the taxpayer's page opened anew.
                if (!line)
                    run.check(openForm(mainWindow(), 2001) != nullptr, QStringLiteral("Persönliche Daten im anderen Fall"));
            })
            .then([&run] { run.check(typeAtEndOfFirstName(QStringLiteral("X")), QStringLiteral("Vorname im anderen Fall")); });
        if (Road(road) == FileNew || Road(road) == Takeover)
            expectSaveAs(script, made);
        run.then([&run] { run.check(triggerMenu(mainWindow(), 3063), QStringLiteral("Datei > Speichern")); })
            .thenWhen([] { return !GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(); },
                      QStringLiteral("gespeichert"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(shownAfter.isEmpty() || shownAfter == expectedOther,
                 qPrintable(QStringLiteral("Seite zeigt nach dem Wechsel „%1“").arg(shownAfter)));
        // Each file holds what was typed into its own case.
        QCOMPARE(savedFirstName(first), keepFirst ? QStringLiteral("AntonBravo") : QStringLiteral("Anton"));
        QCOMPARE(savedFirstName(savedTo), expectedOther + QStringLiteral("X"));
        if (savedTo != other)
            QCOMPARE(savedFirstName(other), QStringLiteral("Berta"));
        QCOMPARE(savedFirstName(lastYear), QStringLiteral("Berta"));
    }

    // The what-if mode ends with its data dropped (the copy before it read
    // back into the slot) or kept: one page is in view, and it shows the
    // case as it is now.
    void theWhatIfModeEndsOnOnePage_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("verwerfen") << 0 << QStringLiteral("Anton");
        QTest::newRow("übernehmen") << 1 << QStringLiteral("AntonX");
    }

    void theWhatIfModeEndsOnOnePage()
    {
        QFETCH(int, choice);
        QFETCH(QString, expected);
        QuonFixture fixture;
        const QString first = writeCase(fixture.dir.filePath(QStringLiteral("Anton Muster 2018.quon")), QStringLiteral("Anton"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(first);
        script.expect(Kind::Selection).title(QStringLiteral("beenden")).answerIndex(choice);
        ProgramRun run;
        QStringList pagesInView;
        QString shown = QStringLiteral("<keine Seite>");
        QString inCase;
        run.thenCommand(3061)
            .thenWhen([] { return activeFirstName() == QLatin1String("Anton") && !startCenterShown(); },
                      QStringLiteral("Fall geöffnet"), [] {})
            .then([&run] { run.check(openForm(mainWindow(), 2001) != nullptr, QStringLiteral("Persönliche Daten")); })
            .then([&run] { run.check(triggerMenu(mainWindow(), 3020), QStringLiteral("Planspielmodus ein")); })
            .then([&run] { run.check(typeAtEndOfFirstName(QStringLiteral("X")), QStringLiteral("Vorname im Planspiel")); })
            .then([&run] { run.check(triggerMenu(mainWindow(), 3021), QStringLiteral("Planspielmodus aus")); })
            .then([] {})
            .then([&] {
                // Every form page a user sees: the main window's and those of windows in front of it.
                for (QWidget* top : QApplication::topLevelWidgets())
                    for (FormularApp* app : top->findChildren<FormularApp*>())
                        if (app->isVisible() && !app->formPages().isEmpty())
                            pagesInView << top->objectName() + QLatin1Char('/') + app->objectName();
                if (QLineEdit* line = shownFirstNameField())
                    shown = line->text();
                inCase = activeFirstName();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(pagesInView.size() == 1, qPrintable(pagesInView.join(QLatin1Char(' '))));
        QCOMPARE(shown, expected);
        QCOMPARE(inCase, expected);
    }
};

QUON_TEST(TestCaseSwitchRoad)
#include "tst_caseswitchroad.moc"
