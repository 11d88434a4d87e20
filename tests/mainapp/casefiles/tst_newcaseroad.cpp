// Datei > Neu after a case was looked at, from the program's own start-up:
// the sample case's computation is shown, then a new case is made. The
// window shows nothing of the case before: none of its names, none of the
// amounts of its result.
#include <platform/casefile/autosavestore.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Every text the main window shows now: labels, text views, fields, the navigation.
QStringList shownTexts()
{
    QStringList out;
    kxQvkMainWindow* w = mainWindow();
    if (!w)
        return out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible())
            out << l->text();
    for (QTextBrowser* t : w->findChildren<QTextBrowser*>())
        if (t->isVisible())
            out << t->toPlainText();
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->isVisible())
            out << e->text();
    // The iterator walks the whole tree, so entries under a collapsed parent are taken too;
    // isHidden() reads the entry's own hidden flag. Only the text of column 0 is collected.
    for (QTreeWidget* tree : w->findChildren<QTreeWidget*>())
        if (tree->isVisible())
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if (!(*it)->isHidden())
                    out << (*it)->text(0);
    return out;
}

// Finds the entry by its node's path, not by its caption: the tree entry carries its node id in
// column 0 under Qt::UserRole, nodeById turns the id into the node, and the first node with this
// path is activated. The result is activateNode's; false also stands for a missing navigation view
// or an unknown path.
bool openNode(const QString& path)
{
    auto* navi = qobject_cast<kxNaviView*>(mainWindow()->mainNaviView());
    if (!navi)
        return false;
    for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
        if (const kxNaviNode* n = navi->nodeById((*it)->data(0, Qt::UserRole).toInt()))
            if (n->path == path)
                return navi->activateNode(n->id);
    return false;
}

} // namespace

class TestNewCaseRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        // No copy another test's run left behind is offered for recovery at the start.
        for (const QString& copy : AutoSaveStore::recoverableCopies())
            AutoSaveStore::discardCopy(copy);
    }

    void newCaseShowsNothingOfTheLast()
    {
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Interaction::ScriptGuard script;
        QString resultBefore;
        QStringList after;
        // The steps below are queued here and run inside run.run(). They capture by reference, so
        // resultBefore and after are declared ahead of the run and are read once it has returned.
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] { run.check(openNode(QStringLiteral("STEUER[M]")), QStringLiteral("Steuerberechnung")); })
            .then([&] {
                FormularApp* app = shownForm(mainWindow());
                auto* text = app ? app->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
                resultBefore = text ? text->toPlainText() : QString();
                // Clears the unsaved mark before the new-case command of the next step, so that
                // there are no changes to ask about; the script holds no answer for a save
                // question.
                GetSteuerPtr(ProjektIndex::activeIndex())->ClearSichernNoetig();
            })
            .then([&] { triggerAction(run, "menu_3060"); })
            .then([] {})
            .then([&] {
                after = shownTexts();
                for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                    mainWindow()->resize(size);
                    // Lets the resize be handled before the window is grabbed; the two pictures
                    // are neuer-fall-1280.png and neuer-fall-1024.png.
                    QCoreApplication::processEvents();
                    mainWindow()->grab().save(screenshotDir(fixture.dir.path())
                                                  .filePath(QStringLiteral("neuer-fall-%1.png").arg(size.width())));
                }
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // The result of the sample was on screen, with amounts.
        QRegularExpression amount(QStringLiteral("\\b\\d{1,3}(\\.\\d{3})+,\\d{2}\\b"));
        // The pattern needs at least one group of thousands: 12.345,67 is taken, 950,00 is not.
        // Short amounts such as 0,00 could stand in an empty case as well and would prove nothing.
        QStringList amounts;
        for (auto it = amount.globalMatch(resultBefore); it.hasNext();)
            amounts << it.next().captured(0);
        // Without this check a missing result text would leave the list empty, and the loop over
        // the amounts below would pass without comparing anything.
        QVERIFY2(!amounts.isEmpty(), qPrintable(resultBefore));
        const QString shown = after.join(QLatin1Char('\n'));
        QVERIFY2(!shown.contains(QStringLiteral("Musterfrau")), qPrintable(shown));
        for (const QString& a : amounts)
            QVERIFY2(!shown.contains(a), qPrintable(a + QStringLiteral(" noch sichtbar:\n") + shown));
    }
};

QUON_TEST(TestNewCaseRoad)
#include "tst_newcaseroad.moc"
