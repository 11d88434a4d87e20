// Quitting, from the program's own start-up: a changed case is asked about
// once, however the program is left ("Beenden" or the window's close), and
// the answer holds (saved, or the file left as it was); a case only looked
// at (its pages opened one after the other) is not asked about at all.
#include <mainapp/commands/commandids.h>
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/tsteuer.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {
const QString Taxpayer = QStringLiteral("Aa_[M]\\Aa0001_");

kxNaviView* navigation()
{
    return mainWindow() ? qobject_cast<kxNaviView*>(mainWindow()->mainNaviView()) : nullptr;
}
} // namespace

class TestQuitRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // No copy another test's run left behind is offered for recovery at the start.
        for (const QString& copy : AutoSaveStore::recoverableCopies())
            AutoSaveStore::discardCopy(copy);
    }

    void changedCaseIsAskedAboutOnce_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Beenden, nicht speichern") << true << QStringLiteral("Nicht speichern") << false;
        QTest::newRow("Beenden, speichern") << true << QStringLiteral("Speichern") << true;
        QTest::newRow("Fenster schließen, nein") << false << QStringLiteral("Nein") << false;
        QTest::newRow("Fenster schließen, ja") << false << QStringLiteral("Ja") << true;
    }
    void changedCaseIsAskedAboutOnce()
    {
        QFETCH(bool, byMenu);
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray before = fileBytes(copy);

        Interaction::ScriptGuard script;
        // Beenden asks with the file's question, the window's close with the
        // program's; either way once.
        if (byMenu)
            script.expect(Kind::Message).text(QStringLiteral("Möchten Sie die an der Datei vorgenommenen Änderungen jetzt speichern?")).answer(answer);
        else
            script.expect(Kind::Message).text(QStringLiteral("Möchten Sie die erfassten Daten speichern?")).answer(answer);
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] {
                // The taxpayer's town typed anew on the person's page.
                FormularApp* app = openForm(mainWindow(), 2000);
                run.check(app != nullptr, QStringLiteral("Seite der steuerpflichtigen Person"));
                DatenBase* person = GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(Taxpayer, true);
                person->getVar(QStringLiteral("aa1_Ort"), QString(), true)->setValue(DatenTyp(QStringLiteral("Kiel")));
                GetSteuerPtr(ProjektIndex::activeIndex())->SetSichernNoetig();
            })
            .then([&] {
                if (byMenu) {
                    auto* exit = mainWindow()->findChild<QAction*>(QStringLiteral("actionBeenden"));
                    run.check(exit && exit->isEnabled(), QStringLiteral("Datei > Beenden"));
                    if (exit)
                        exit->trigger();
                } else {
                    mainWindow()->close();
                }
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(script.asked().size(), 1);
        const QByteArray after = fileBytes(copy);
        QCOMPARE(after != before, saved);
        if (saved) {
            CaseFile::LoadResult loaded = CaseFile::readCase(copy);
            QVERIFY(loaded.steuer);
            const DatenBase* person = loaded.steuer->findDB(Taxpayer);
            QVERIFY(person);
            QCOMPARE(person->getVar(QStringLiteral("aa1_Ort"))->value().toQString(), QStringLiteral("Kiel"));
        }
    }

    // The pages of a case opened one after the other, as the user looks
    // through them, then "Beenden": no question, the file as it was.
    void viewedCaseIsNotAskedAbout()
    {
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray before = fileBytes(copy);
        Interaction::ScriptGuard script;
        QStringList changedBy;
        int visited = 0;
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] {
                kxNaviView* navi = navigation();
                run.check(navi != nullptr, QStringLiteral("Navigation"));
                if (!navi)
                    return;
                QList<int> ids;
                for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
                    if (!(*it)->isHidden())
                        ids << (*it)->data(0, Qt::UserRole).toInt();
                for (int id : ids) {
                    const kxNaviNode* node = navi->nodeById(id);
                    const QString title = node ? node->title : QString();
                    navi->activateNode(id);
                    QCoreApplication::processEvents();
                    ++visited;
                    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
                    if (steuer && steuer->SichernNoetig()) {
                        changedBy << title;
                        steuer->ClearSichernNoetig();
                    }
                }
            })
            .then([&] {
                // A page opened as a dialog (the tips) is closed by the first
                // "Beenden", the program by the next.
                for (int i = 0; i < 2 && mainWindow(); ++i) {
                    auto* exit = mainWindow()->findChild<QAction*>(QStringLiteral("actionBeenden"));
                    run.check(exit && exit->isEnabled(), QStringLiteral("Datei > Beenden"));
                    if (exit)
                        exit->trigger();
                    QCoreApplication::processEvents();
                }
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(visited > 10);
        QVERIFY2(changedBy.isEmpty(), qPrintable(QStringLiteral("als geändert markiert von: ") + changedBy.join(QStringLiteral(", "))));
        QVERIFY(script.asked().isEmpty());
        QCOMPARE(fileBytes(copy), before);
    }
};

QUON_TEST(TestQuitRoad)
#include "tst_quitroad.moc"
