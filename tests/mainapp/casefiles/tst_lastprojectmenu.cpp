// The last-project list and menu.
#include "casefixture.h"

#include <mainapp/caseopen/lastprojects.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace KltServices::Interaction;

namespace {
// Exercises the last-project list directly and through the window's menu command.
// LastProjects::record puts paths in, chooseEntry turns a position into a command for
// menuLastProject, and the tests then read the window's file name and the first name stored under
// Record and Vorname to see which case is open. The newest path is entry 1, so the file recorded
// last is the one that chooseEntry(window, 1) picks. Expected messages have to be scripted before
// the command runs, because the answer is needed while it is running.
const QString Record = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Vorname = QStringLiteral("aa1_Vorname");

// The result is that of menuLastProject. It is 1 even when the file is gone or the user cancels,
// so it does not tell whether a case was opened.
int chooseEntry(kxQvkMainWindow& window, int n)
{
    kxCommandEvt event(&window, LastProjects::commandFor(n));
    return window.menuLastProject(&event);
}
// The list hands paths back with native separators, so expected values written with slashes must
// be converted before comparing.
QString native(const QString& p)
{
    return QDir::toNativeSeparators(p);
}
} // namespace

class TestLastProjectMenu : public QObject
{
    Q_OBJECT
private slots:
    void listKeepsEachFileOnceNewestFirst()
    {
        QuonFixture f;
        // Two paths more than fit are recorded, which pushes out the oldest two. With room for
        // four, 1 to 6 would leave 6, 5, 4, 3; recording 5 again then gives 5, 6, 4, 3, moved to
        // the front and not doubled.
        for (int i = 1; i <= LastProjects::MaxEntries + 2; ++i)
            LastProjects::record(QStringLiteral("/f/%1.quon").arg(i));
        LastProjects::record(QStringLiteral("/f/5.quon"));
        const QStringList list = LastProjects::entries();
        QCOMPARE(list.size(), LastProjects::MaxEntries);
        QCOMPARE(list.first(), native(QStringLiteral("/f/5.quon")));
        QCOMPARE(list.count(native(QStringLiteral("/f/5.quon"))), 1);
        QVERIFY(!list.contains(native(QStringLiteral("/f/1.quon"))));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), native(QStringLiteral("/f/5.quon")));
    }

    // The gone file's name is outside text: told exactly as it stands.
    void goneEntryIsReportedAndRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "weg.quon" << "weg.quon";
        // The name has to survive two treatments of message text: macros must stay unexpanded, and
        // the angle brackets must arrive as entities so that they are shown instead of read as
        // markup. No such file is created; the path is merely recorded.
        QTest::newRow("macros and markup") << "m$TR(speichern)m y$Y(A) <b>weg</b>.quon"
                                           << "m$TR(speichern)m y$Y(A) &lt;b&gt;weg&lt;/b&gt;.quon";
    }
    void goneEntryIsReportedAndRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // The real macro functions are installed so that a macro in the file name could actually
        // be expanded. They are set globally, hence the reset to null further down.
        KltServices::setMacroReplacer([](const QString& t) { return kx_replaceMacroText(t, nullptr, nullptr); });
        KltServices::setMacroLiteral([](const QString& t) { return kx_macroLiteral(t); });
        // Cleared first, so that the check for asserts below sees just what this test logged.
        KltPlatformApi::LogCapture::clear();
        CaseFixture f;
        const QString a = f.writeCaseFile(QStringLiteral("a.quon"), QStringLiteral("Anna"));
        LastProjects::record(a);
        LastProjects::record(f.path(name));
        f.window->setFName(QStringLiteral("/offen.quon"));
        // The address of the open case is kept to show that it was neither replaced nor reloaded
        // into a new object.
        Steuer* before = f.steuer();
        {
            ScriptGuard script;
            script.expect(Kind::Message).title("Hinweis").text("nicht mehr vorhanden");
            QCOMPARE(chooseEntry(*f.window, 1), 1);
            // value(0) yields a default entry if nothing was asked, so the test fails on the text
            // instead of reading past the list.
            const QString text = script.asked().value(0).text;
            QVERIFY2(text.contains(shown), qPrintable(text));
        }
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        KltServices::setMacroReplacer(nullptr);
        KltServices::setMacroLiteral(nullptr);
        QCOMPARE(LastProjects::entries(), QStringList{native(a)});
        QCOMPARE(f.window->getFName(), QStringLiteral("/offen.quon"));
        QCOMPARE(f.steuer(), before);
    }

    void entryOpensTheCase()
    {
        CaseFixture f;
        const QString a = f.writeCaseFile(QStringLiteral("a.quon"), QStringLiteral("Anna"));
        LastProjects::record(a);
        ScriptGuard script;
        QCOMPARE(chooseEntry(*f.window, 1), 1);
        QCOMPARE(f.window->getFName(), native(a));
        QCOMPARE(f.value(Record, Vorname), QStringLiteral("Anna"));
    }

    void unsavedChangesAskAndCancelKeepsAll()
    {
        CaseFixture f;
        const QString a = f.writeCaseFile(QStringLiteral("a.quon"), QStringLiteral("Anna"));
        LastProjects::record(a);
        f.setValue(Record, Vorname, QStringLiteral("offen"));
        ScriptGuard script;
        script.expect(Kind::Message).title("Achtung").answer("Abbrechen");
        QCOMPARE(chooseEntry(*f.window, 1), 1);
        // The fixture's case has no file name yet; an empty one afterwards shows that the chosen
        // file was not taken over.
        QVERIFY(f.window->getFName().isEmpty());
        QCOMPARE(f.value(Record, Vorname), QStringLiteral("offen"));
    }

    void pathWithTheCommandThatCannotBeReadKeepsTheOpenCase()
    {
        CaseFixture f;
        const QString bad = f.path(QStringLiteral("leer.quon"));
        // A file of zero bytes exists but holds no case, so this reaches the read error and not
        // the message for a missing file.
        CaseFixture::writeBytes(bad, QByteArray());
        f.window->setFName(QStringLiteral("/offen.quon"));
        kxCommandEvt event(f.window.get(), LastProjects::commandFor(1));
        // The list is empty here, so the path can come from nowhere but the event's string
        // parameter.
        event.setLParam(1);
        event.setStringParam(bad);
        ScriptGuard script;
        script.expect(Kind::Message).title("Fehler");
        QCOMPARE(f.window->menuLastProject(&event), 1);
        QCOMPARE(f.window->getFName(), QStringLiteral("/offen.quon"));
        QVERIFY(LastProjects::entries().isEmpty());
    }

    void whichFilesEnterTheList_data()
    {
        QTest::addColumn<QString>("kind");
        // Serves twice: as the return value of updateLastProject and as the length of the list
        // afterwards, 1 for an entered file and 0 otherwise.
        QTest::addColumn<int>("result");
        QTest::newRow("current case file") << "case" << 1;
        QTest::newRow("damaged file") << "damaged" << 0;
        QTest::newRow("client management") << "mandanten" << 0;
        QTest::newRow("empty path refreshes only") << "empty" << 0;
    }
    void whichFilesEnterTheList()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        CaseFixture f;
        QString file = f.writeCaseFile(QStringLiteral("a.quon"), QStringLiteral("Anna"));
        if (kind == QLatin1String("damaged"))
            CaseFixture::writeBytes(file, "kein Fall");
        // Switched after the file was written, so the file stays a valid case and the mode alone
        // keeps it out.
        if (kind == QLatin1String("mandanten"))
            KLT::Project::setCurrentModi(0x2000);
        if (kind == QLatin1String("empty"))
            file.clear();
        // Blanked so that a caption found afterwards must come from updateLastProject, which sets
        // it even when no file enters the list.
        f.window->setWindowTitle(QString());
        QCOMPARE(f.window->updateLastProject(file), result);
        QCOMPARE(LastProjects::entries().size(), result);
        if (kind != QLatin1String("damaged"))
            QVERIFY(!f.window->windowTitle().isEmpty()); // the caption was refreshed
    }

    void menuEntryOpensFromTheFileMenu()
    {
        CaseFixture f;
        const QString a = f.writeCaseFile(QStringLiteral("a.quon"), QStringLiteral("Anna"));
        LastProjects::record(a);
        f.window->buildMenu();
        f.window->refreshLastProjectMenu();
        f.window->buildMenu(); // a rebuilt bar gets the submenu again
        f.window->refreshLastProjectMenu();
        QMenu* file = nullptr;
        // The menus are found by object name, independent of their captions. The loop variable
        // hides the path of the same name, which is visible again after the loop.
        for (QAction* a : f.window->mainMenuBar()->actions())
            if (a->menu() && a->menu()->objectName() == QLatin1String("menuDatei"))
                file = a->menu();
        QVERIFY(file);
        QMenu* last = nullptr;
        for (QAction* a : file->actions())
            if (a->menu() && a->menu()->objectName() == QLatin1String("menuLastProject"))
                last = a->menu();
        QVERIFY(last);
        // Building and refreshing twice must still leave one action for the one recorded file.
        QCOMPARE(last->actions().size(), 1);
        QCOMPARE(last->actions().first()->toolTip(), native(a));
        ScriptGuard script;
        last->actions().first()->trigger();
        QCOMPARE(f.window->getFName(), native(a));
        QCOMPARE(f.value(Record, Vorname), QStringLiteral("Anna"));
    }
};

QUON_TEST(TestLastProjectMenu)
#include "tst_lastprojectmenu.moc"
