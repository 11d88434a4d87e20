// The entries of a list (bank accounts, children, employers) from the
// program's own start-up, with the shipped sample case (one account, one
// child, one employer): the headings "Kinder" and "Arbeitnehmer" open their
// list; "… hinzufügen" on an entry's page shows the new entry's own page;
// "… entfernen" is enabled on an entry reached from the navigation, asks,
// and removes the entry chosen (its page, or its node), never the one whose
// field has the focus, and nothing when the user says no.
#include <platform/core/datapath.h>
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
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

// Null when there is no main window yet or its navigation view is of another type; the callers
// that can run that early test for it.
kxNaviView* navigation()
{
    return mainWindow() ? qobject_cast<kxNaviView*>(mainWindow()->mainNaviView()) : nullptr;
}

// Finds the tree item of a node by its exact path. The item itself carries only the node's id,
// under Qt::UserRole, and the path comes from the navigation view's own node. An entry therefore
// needs its index: AA[M]\BK0001 is the list, AA[M]\BK0001{2} its second entry. Null when no item
// matches.
QTreeWidgetItem* itemOf(const QString& path)
{
    kxNaviView* navi = navigation();
    if (!navi)
        return nullptr;
    for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
        if (const kxNaviNode* n = navi->nodeById((*it)->data(0, Qt::UserRole).toInt()))
            if (n->path == path)
                return *it;
    return nullptr;
}

// The node clicked, as the user clicks it.
bool clickNode(const QString& path)
{
    // A missing node is reported as false; true means that the click was sent, not that a page was
    // opened.
    QTreeWidgetItem* item = itemOf(path);
    if (!item)
        return false;
    kxNaviView* navi = navigation();
    // The item's rectangle is in viewport coordinates, so the item has to be scrolled into view
    // before its centre is a place that can be clicked.
    navi->treeWidget()->scrollToItem(item);
    const QRect r = navi->treeWidget()->visualItemRect(item);
    // Item views take their mouse events on the viewport, so the click goes there and not to the
    // tree widget.
    QTest::mouseClick(navi->treeWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCoreApplication::processEvents();
    return true;
}

// Goes from the current tree item to its node through the stored id. The path is empty when there
// is no navigation, no current item or no node for it.
QString currentNodePath()
{
    kxNaviView* navi = navigation();
    QTreeWidgetItem* item = navi ? navi->treeWidget()->currentItem() : nullptr;
    const kxNaviNode* n = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
    return n ? n->path : QString();
}

// Lists the records of one kind in the active case. The schema supplies the path and the repeating
// part that instancesOf needs; a path without a schema gives an empty list.
QList<DatenBase*> entries(const QString& kindPath)
{
    const kxRecordSchema* kind = kxFormSchemas::schemaFor(kindPath);
    return kind ? kxFormPaths::instancesOf(GetSteuerPtr(ProjektIndex::activeIndex()), kind->path, kind->repeat)
                : QList<DatenBase*>{};
}

// A missing record and a missing field both read as an empty string, just like a field without a
// value.
QString valueOf(DatenBase* record, const QString& field)
{
    const Variable* v = record ? record->getVar(field) : nullptr;
    return v ? v->value().toQString() : QString();
}

// What the tests need to know of one kind of entry. The navigation and the case data spell their
// paths differently, AA[M]\BK0001 against Bk_[M]\Bk0001_, so both are kept. The field and its
// value identify the sample's entry after a removal.
struct EntryKind {
    QString label;     // "Konto"
    QString node;      // the kind's node
    QString record;    // the kind's record path
    QString field;     // a field the sample's entry has
    QString value;     // its value there
};

// Labels other than "Konto" and "Kind" fall through to the employer, so a new kind needs its own
// branch before the last return.
EntryKind kindOf(const QString& label)
{
    if (label == QLatin1String("Konto"))
        return {label, QStringLiteral("AA[M]\\BK0001"), QStringLiteral("Bk_[M]\\Bk0001_"), QStringLiteral("IBAN"),
                QStringLiteral("DE89370400440532013000")};
    if (label == QLatin1String("Kind"))
        return {label, QStringLiteral("AA[M]\\KI0000\\KI0001"), QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_"),
                QStringLiteral("ki1_Vorname"), QStringLiteral("Lina")};
    return {label, QStringLiteral("AN[M]\\STS0003"), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"),
            QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("42350,00")};
}

} // namespace

class TestEntryPagesRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each of its data rows.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Each row names a heading's node, the form it must open and a record path; only the first
    // component of that path is compared later.
    void headingsOpenTheirList_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Kinder") << QStringLiteral("AA[M]\\KI0000") << 2004 << QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");
        QTest::newRow("Arbeitnehmer") << QStringLiteral("AN[M]") << 2003 << QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
    }
    void headingsOpenTheirList()
    {
        QFETCH(QString, heading);
        QFETCH(int, form);
        QFETCH(QString, entry);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        // The owner's read and write rights are set explicitly, so it does not matter which rights
        // the copy came with.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Interaction::ScriptGuard script;
        int shownForm_ = 0;
        QStringList records;
        ProgramRun run;
        // The steps are only queued here and are carried out by run.run(). They capture the locals
        // by reference, so those must be declared outside the steps. A failing QVERIFY inside a
        // lambda would merely leave that lambda, so the steps collect problems with run.check and
        // the test judges them afterwards.
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] { clickNode(QStringLiteral("AA[M]\\AD0031")); }) // another page first
            .then([&] { run.check(clickNode(heading), QStringLiteral("Knoten ") + heading); })
            .then([&] {
                FormularApp* app = shownForm(mainWindow());
                run.check(app != nullptr, QStringLiteral("Formular gezeigt"));
                // With no page shown, records stays empty and the check after the run fails.
                if (!app || app->getLastPages().isEmpty())
                    return;
                shownForm_ = app->getLastPages().first().getFormNr();
                // The records of all pages are collected, because a list can show several entries
                // at once.
                for (kxFormPage* page : app->formPages())
                    records << page->recordPath();
                // The data tag becomes part of the file name, so the pictures of the rows do not
                // overwrite each other.
                const QString name = QString(QTest::currentDataTag());
                for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                    mainWindow()->resize(size);
                    QCoreApplication::processEvents();
                    mainWindow()->grab().save(screenshotDir(fixture.dir.path())
                                                  .filePath(QStringLiteral("knoten-%1-%2.png").arg(name).arg(size.width())));
                }
            });
        // The outcome of the run and the collected problems come first: the values below mean
        // something only if the steps were carried out.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(shownForm_, form);
        QVERIFY2(!records.isEmpty(), qPrintable(heading));
        // Only the first component counts: Ki_[M]\Ki0000_\Ki0001_ is cut to Ki_[M], so any record
        // below it is accepted.
        for (const QString& r : records)
            QVERIFY2(kxPath(r).toString().startsWith(entry.section(QLatin1Char('\\'), 0, 0)), qPrintable(r));
    }

    // "… hinzufügen" on the sample's entry's own page, then "… entfernen":
    // from the new entry's own page, or with the new entry's node chosen
    // while the list shows both and the focus stands in the first entry.
    void addAndRemoveTheChosenEntry_data()
    {
        // Three rows for each of the three labels: removal from the entry's own page, removal out
        // of the list, and a refused removal.
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("answer");
        for (const char* label : {"Konto", "Kind", "Arbeitgeber"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, eigene Seite").arg(label))) << label << false << "Ja";
            QTest::newRow(qPrintable(QStringLiteral("%1, Liste mit Fokus im ersten").arg(label))) << label << true << "Ja";
            QTest::newRow(qPrintable(QStringLiteral("%1, nein").arg(label))) << label << false << "Nein";
        }
    }
    // The steps open the case, go to the first entry, add a second, choose that one, remove it and
    // read what is left. Each step stores what it saw in the locals, and the checks follow once
    // the run has ended.
    void addAndRemoveTheChosenEntry()
    {
        QFETCH(QString, label);
        QFETCH(bool, fromList);
        QFETCH(QString, answer);
        const EntryKind kind = kindOf(label);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Interaction::ScriptGuard script;
        // The question must be expected before the run starts, since it appears while the click on
        // the remove button is being handled. Its text has to name the second entry, for example
        // "Konto 2", which is how a question about the wrong entry is noticed.
        script.expect(Kind::Message).title(label + QStringLiteral(" entfernen")).text(label + QStringLiteral(" 2")).answer(answer);

        QString addedPage, addedNode, addedPath, addText, removeText;
        // The counts start at -1, a value no count can have, so a step that never ran cannot pass
        // for a correct result.
        int pagesAfterAdd = -1, before = -1, after = -1;
        bool removeEnabled = false;
        QString kept;
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] {
                // The sample's entry's own page, from its node.
                run.check(clickNode(kind.node + QStringLiteral("{1}")), QStringLiteral("Knoten des ersten Eintrags"));
            })
            .then([&] {
                FormularApp* app = shownForm(mainWindow());
                run.check(app && app->addButton()->isVisible(), QStringLiteral("Knopf hinzufügen"));
                if (!app)
                    return;
                addText = app->addButton()->text();
                // Counted before the click, as the next step recognises the new entry by the
                // larger count.
                before = entries(kind.record).size();
                app->addButton()->click();
            })
            .then([&] {
                FormularApp* app = shownForm(mainWindow());
                if (!app)
                    return;
                // The new entry is taken to be the last one of its kind, and only if the count has
                // grown. Otherwise addedPath stays empty and the test fails on it.
                const QList<DatenBase*> now = entries(kind.record);
                addedPath = now.size() > before ? now.last()->GetPath() : QString();
                // A path is recorded only when exactly one page is shown; a list of both entries
                // leaves it empty and fails the comparison with addedPath.
                addedPage = app->getLastPages().size() == 1 ? kxFormPaths::pathFor(app->getLastPages().first()) : QString();
                pagesAfterAdd = app->formPages().size();
                addedNode = currentNodePath();
                for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                    mainWindow()->resize(size);
                    QCoreApplication::processEvents();
                    mainWindow()->grab().save(screenshotDir(fixture.dir.path())
                                                  .filePath(QStringLiteral("%1-hinzugefuegt-%2.png").arg(label).arg(size.width())));
                }
            })
            .then([&] {
                if (fromList) {
                    // The list of both, the focus in the first entry's field,
                    // the new entry's node chosen in the navigation.
                    run.check(clickNode(kind.node), QStringLiteral("Knoten der Liste"));
                    FormularApp* app = shownForm(mainWindow());
                    // The focus goes to the first entry on purpose: the removal must follow the
                    // chosen node and not the focused field.
                    if (app && !app->formPages().isEmpty())
                        app->focusField(app->formPages().first()->recordPath());
                    // The node is made current without a mouse click, unlike in the other branch.
                    if (QTreeWidgetItem* item = itemOf(kind.node + QStringLiteral("{2}")))
                        navigation()->treeWidget()->setCurrentItem(item);
                } else {
                    run.check(clickNode(kind.node + QStringLiteral("{2}")), QStringLiteral("Knoten des neuen Eintrags"));
                }
            })
            .then([&] {
                FormularApp* app = shownForm(mainWindow());
                if (!app)
                    return;
                // Enabled only once something chose the entry: the focus moved.
                if (fromList && !app->formPages().isEmpty())
                    app->focusField(app->formPages().first()->recordPath());
                // Pending events are handled before the button's state is read, so that a change
                // caused by the focus can arrive.
                QCoreApplication::processEvents();
                // State and text are taken before the click, because the removal changes the page.
                removeEnabled = app->removeButton()->isVisible() && app->removeButton()->isEnabled();
                removeText = app->removeButton()->text();
                for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                    mainWindow()->resize(size);
                    QCoreApplication::processEvents();
                    mainWindow()->grab().save(screenshotDir(fixture.dir.path())
                                                  .filePath(QStringLiteral("%1-entfernen-%2.png").arg(label).arg(size.width())));
                }
                // A disabled button ignores click(), in which case the expected question is never
                // asked and script.verify() fails.
                app->removeButton()->click();
            })
            .then([&] {
                const QList<DatenBase*> now = entries(kind.record);
                after = now.size();
                // The first entry tells which one was removed. For "Kind" it must still read
                // "Lina"; had the sample's entry gone instead, the new and empty one would be
                // first and the text would differ.
                kept = now.isEmpty() ? QString() : valueOf(now.first(), kind.field);
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        // Fails when the question did not come, so a removal without asking is caught even if the
        // counts are right.
        QVERIFY(script.verify());
        QCOMPARE(addText, label + QStringLiteral(" hinzufügen"));
        QCOMPARE(before, 1);
        QVERIFY(!addedPath.isEmpty());
        // The new entry's own page, its node chosen.
        QVERIFY2(kxPath(addedPage) == kxPath(addedPath), qPrintable(addedPage + QStringLiteral(" / ") + addedPath));
        QCOMPARE(pagesAfterAdd, 1);
        QCOMPARE(addedNode, kind.node + QStringLiteral("{2}"));
        QVERIFY(removeEnabled);
        QCOMPARE(removeText, label + QStringLiteral(" entfernen"));
        // Yes: the new (empty) entry is gone, the sample's kept; no: both stay.
        QCOMPARE(after, answer == QLatin1String("Ja") ? 1 : 2);
        // Holds for both answers, since the sample's entry is the first one whether or not the
        // second was removed.
        QCOMPARE(kept, kind.value);
    }
};

QUON_TEST(TestEntryPagesRoad)
#include "tst_entrypagesroad.moc"
