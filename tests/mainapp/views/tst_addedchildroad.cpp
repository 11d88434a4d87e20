// A child added with "Kind hinzufügen" takes what is typed next, from the
// program's own start-up with the shipped sample case (one child, "Lina"):
// the first child's page opened from its node, the focus in its first name
// (changed, not yet confirmed) or nowhere in the form, the button clicked as
// the user clicks it, the new child's name typed at once or after the
// program has settled. The name lands in the new child; the first keeps hers,
// and each entry of the rebuilt navigation is where a click finds it.
#include <platform/core/datapath.h>
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxnaviview.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace QuonProgramRun;

namespace {

// The path without an instance number, which stands for all children. A single child is addressed
// by adding its number, as in "{2}" further down.
const QString Children = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");

// Reads the name from the data of the active case and not from the form, so it shows what was
// really stored. The index starts at 0; a child that does not exist gives an empty string.
QString firstNameOf(int child)
{
    const QList<DatenBase*> kids =
        kxFormPaths::instancesOf(GetSteuerPtr(ProjektIndex::activeIndex()), Children, kxRepeat::Instance);
    const Variable* v = child < kids.size() ? kids.at(child)->getVar(QStringLiteral("ki1_Vorname")) : nullptr;
    return v ? v->value().toQString() : QString();
}

} // namespace

// The whole road runs as steps of one ProgramRun. Failed checks inside a step are collected in
// run.problems, and the final comparisons are made after the run has ended.
class TestAddedChildRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void typedNameGoesToTheNewChild_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("focusInFirst");
        QTest::addColumn<bool>("typeAtOnce");
        // Three nodes lead to the first child's page: the child itself, the form without an
        // instance number, and the group above it. With focus and typing time each varied, this
        // makes twelve rows.
        for (const char* node : {"AA[M]\\KI0000\\KI0001{1}", "AA[M]\\KI0000\\KI0001", "AA[M]\\KI0000"}) {
            const QString n = QString::fromLatin1(node);
            QTest::newRow(qPrintable(n + QStringLiteral(", Fokus im ersten Kind, gleich getippt"))) << n << true << true;
            QTest::newRow(qPrintable(n + QStringLiteral(", Fokus im ersten Kind, später getippt"))) << n << true << false;
            QTest::newRow(qPrintable(n + QStringLiteral(", ohne Fokus, gleich getippt"))) << n << false << true;
            QTest::newRow(qPrintable(n + QStringLiteral(", ohne Fokus, später getippt"))) << n << false << false;
        }
    }
    void typedNameGoesToTheNewChild()
    {
        QFETCH(QString, node);
        QFETCH(bool, focusInFirst);
        QFETCH(bool, typeAtOnce);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        // Makes the copy writable for its owner, whatever rights the sample file had.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QString firstBefore, first, second, focusedRecord;
        QStringList misplaced;
        const auto typeName = [&] {
            QWidget* w = QApplication::focusWidget();
            // Climbs from the focused widget to the form page around it and notes that page's
            // record before typing. This tells a wrong focus apart from a name that was stored
            // wrongly.
            for (QWidget* p = w; p; p = p->parentWidget())
                if (auto* page = qobject_cast<kxFormPage*>(p)) {
                    focusedRecord = page->recordPath();
                    break;
                }
            QTest::keyClicks(w, QStringLiteral("Albrecht"));
            // Tab leaves the field and so confirms the name. The focus widget is asked for again,
            // since typing may have changed it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] { run.check(clickNaviPath(node), node); })
            .thenWhen([&] { return shownForm(mainWindow()) && !shownForm(mainWindow())->formPages().isEmpty(); },
                      QStringLiteral("Seite des ersten Kindes"), [&] {
                          FormularApp* app = shownForm(mainWindow());
                          // Read before anything is typed, to show that the sample's first child
                          // is "Lina" at the start.
                          firstBefore = firstNameOf(0);
                          if (focusInFirst) {
                              // The first child's name changed and not yet confirmed.
                              run.check(app->focusField(app->formPages().first()->recordPath(), QStringLiteral("ki1_Vorname")),
                                        QStringLiteral("Fokus im Vornamen"));
                              if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                                  // With the old text selected, the typed name replaces it. No Tab
                                  // follows, so the change is still unconfirmed when the button is
                                  // clicked.
                                  edit->selectAll();
                                  QTest::keyClicks(edit, QStringLiteral("Lina Marie"));
                              }
                          }
                          else
                              mainNavi()->treeWidget()->setFocus();
                          QCoreApplication::processEvents();
                          QPushButton* add = app->addButton();
                          run.check(add->isVisible(), QStringLiteral("Kind hinzufügen"));
                          QTest::mouseClick(add, Qt::LeftButton);
                          // Typing here happens in the same step as the click, before the program
                          // gets to settle. The other case waits for the next step.
                          if (typeAtOnce)
                              typeName();
                      })
            .then([&] {
                if (!typeAtOnce)
                    typeName();
            })
            .then([&] {
                first = firstNameOf(0);
                second = firstNameOf(1);
                // Every entry of the navigation is where a click finds it.
                QTreeWidget* tree = mainNavi()->treeWidget();
                // Visits the tree's entries one by one and compares where each is drawn with what
                // a click at that place would hit.
                for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                    if ((*it)->isHidden())
                        continue;
                    bool shown = true;
                    // An entry can be seen only if every entry above it is expanded; one collapsed
                    // ancestor is enough to skip it.
                    for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                        shown = shown && up->isExpanded();
                    if (!shown)
                        continue;
                    // Scrolling comes first, because both the rectangle and itemAt work in
                    // viewport coordinates and an entry outside the view could not be hit.
                    tree->scrollToItem(*it);
                    const QRect r = tree->visualItemRect(*it);
                    if (tree->itemAt(r.center()) != *it)
                        misplaced << (*it)->text(0) + QStringLiteral(" -> ")
                                         + (tree->itemAt(r.center()) ? tree->itemAt(r.center())->text(0) : QStringLiteral("nichts"));
                }
            });
        // The steps above are only queued until this call carries them out, so the captured values
        // are valid from here on.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(firstBefore, QStringLiteral("Lina"));
        // Instance numbers in paths start at 1, so the new child is "{2}" here while firstNameOf
        // reads it with index 1.
        QCOMPARE(focusedRecord, Children + QStringLiteral("{2}"));
        QCOMPARE(second, QStringLiteral("Albrecht"));
        // In the focus rows the unconfirmed "Lina Marie" must have been stored although only the
        // button was clicked. Otherwise the name stays "Lina".
        QCOMPARE(first, focusInFirst ? QStringLiteral("Lina Marie") : QStringLiteral("Lina"));
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral(" | "))));
    }
};

QUON_TEST(TestAddedChildRoad)
#include "tst_addedchildroad.moc"
