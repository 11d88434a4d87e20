// The viewers of the central area as the user reaches them, from the
// program's start-up with a case open: "Navigation nach Dialogen" shows the
// case's dialogs, found by the search line, each opened as a dialog and
// kept in the history; "Zuletzt gezeigte Formulare" brings the form viewer
// back from behind the checklist's page and from behind the start center.
#include <mainapp/views/dialognavigation.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace QuonProgramRun;

namespace {

// Null both while the central widget is not a QStackedWidget and while the stack is empty. The
// wait conditions poll this, so null simply counts as not there yet.
QWidget* centralViewer()
{
    auto* host = qobject_cast<QStackedWidget*>(mainWindow()->centralWidget());
    return host ? host->currentWidget() : nullptr;
}

// The entry of the window's menu, its menu opened first as the user opens it.
QAction* entry(const QString& name)
{
    QAction* a = mainWindow()->findChild<QAction*>(name);
    if (a)
        for (QWidget* holder : a->associatedWidgets())
            if (auto* menu = qobject_cast<QMenu*>(holder))
                emit menu->aboutToShow();
    // The signal is emitted without popping the menu up, so slots connected to it can bring the
    // entry up to date before the caller reads its visibility.
    return a;
}

// Hidden items are skipped, so the same call gives the full list before a search and the matches
// after it.
QStringList shownTitles(QTreeWidget* tree)
{
    QStringList titles;
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::NotHidden); *it; ++it)
        titles << (*it)->text(0);
    return titles;
}

void picture(const QString& name)
{
    // Pictures are taken only when the environment names a folder; otherwise the call does
    // nothing.
    const QString dir = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        mainWindow()->window()->grab().save(QDir(dir).filePath(name));
}

QString writeCase(const QString& folder)
{
    // Returns the path of the written case; the callers take an empty string as failure.
    return WrittenCase::write(folder + QStringLiteral("/Max Muster 2018.quon"),
                              {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                               {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 0}},
                              Steuer::KeinThemenfilter);
}

} // namespace

class TestViewerKindsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void dialogNavigationListsAndOpensTheDialogs()
    {
        QuonFixture quon;
        const QString file = writeCase(quon.dir.path());
        QVERIFY(!file.isEmpty());
        KltServices::Interaction::ScriptGuard script([](const QString&) {});
        ProgramRun run;
        // The steps below are lambdas that run inside run.run(). They fill these variables by
        // reference, so the variables live in the test function and are checked after the run.
        DialogNavigation* navigation = nullptr;
        QStringList all, found, history;
        QString opened;
        bool emptyShown = false;
        run.thenOpenCaseFile(file)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && !startCenterShown(); },
                      QStringLiteral("Fall offen"), [] {})
            .then([] {
                QAction* a = entry(QStringLiteral("menu_1409"));
                // A failed check returns from this lambda only; the step ends before it can
                // trigger a null entry.
                QVERIFY2(a && a->isEnabled(), "Navigation nach Dialogen im Menü");
                a->trigger();
            })
            .thenWhen([] { return qobject_cast<DialogNavigation*>(centralViewer()) != nullptr; },
                      QStringLiteral("Navigation nach Dialogen in der Mitte"),
                      [&] {
                          navigation = qobject_cast<DialogNavigation*>(centralViewer());
                          all = shownTitles(navigation->dialogList());
                          // Typed in lower case while the title starts with capitals, so the
                          // search has to ignore case.
                          navigation->searchLine()->setText(QStringLiteral("steuerpflichtige"));
                          found = shownTitles(navigation->dialogList());
                          picture(QStringLiteral("viewer17-suche.png"));
                          // The user opens the entry the search found.
                          for (QTreeWidgetItemIterator it(navigation->dialogList(), QTreeWidgetItemIterator::NotHidden); *it; ++it)
                              if ((*it)->text(0) == QStringLiteral("Steuerpflichtige Person"))
                                  emit navigation->dialogList()->itemActivated(*it, 0);
                      })
            .thenWhen([] { return GetFensterStack(1)->GetTop() != nullptr; }, QStringLiteral("Dialog offen"),
                      [&] {
                          opened = GetFensterStack(1)->GetTop()->property("dlgPath").toString();
                          // The history is read after the dialog has opened, since activating the
                          // entry is what puts it there.
                          for (int i = 0; i < navigation->historyList()->count(); ++i)
                              history << navigation->historyList()->item(i)->text();
                          navigation->searchLine()->setText(QStringLiteral("kein solcher Dialog"));
                          // isVisibleTo() asks whether the label would show if the navigation did,
                          // so the answer holds even if the navigation itself is not visible at
                          // this moment.
                          emptyShown = navigation->findChild<QLabel*>(QStringLiteral("dialogSearchEmpty"))->isVisibleTo(navigation);
                      });
        QCOMPARE(run.run(), StillRunning);
        // Problems of the steps come first, because a step that never ran leaves the lists empty
        // and would make the checks below fail with a misleading text.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(all.contains(QStringLiteral("Steuerpflichtige Person")) && all.size() > 5, qPrintable(all.join(", ")));
        // Finding the title is not enough: a search that filtered nothing would find it too, so
        // the list must also have become shorter.
        QVERIFY2(found.contains(QStringLiteral("Steuerpflichtige Person")) && found.size() < all.size(),
                 qPrintable(found.join(", ")));
        QCOMPARE(opened, QStringLiteral("AA[M]\\AA0001"));
        QCOMPARE(history, QStringList{QStringLiteral("Steuerpflichtige Person")});
        QVERIFY(emptyShown);
    }

    // Covered by the checklist's page in the middle, or by the start center
    // in front of the window, the form viewer comes back with its pages.
    void lastFormsComeBack_data()
    {
        QTest::addColumn<bool>("startCenter");
        QTest::newRow("hinter der Checkliste") << false;
        QTest::newRow("hinter dem Startcenter") << true;
    }
    void lastFormsComeBack()
    {
        QFETCH(bool, startCenter);
        QuonFixture quon;
        const QString file = writeCase(quon.dir.path());
        QVERIFY(!file.isEmpty());
        KltServices::Interaction::ScriptGuard script([](const QString&) {});
        ProgramRun run;
        // QPointer turns null if the viewer is deleted while it is covered. The last wait then
        // never holds, instead of comparing with a dead pointer.
        QPointer<FormularApp> form;
        bool offered = false, coveredByPage = false;
        // The start values differ, so steps that never ran cannot pass the comparison of both
        // counts.
        int pagesBefore = -1, pagesAfter = -2;
        run.thenOpenCaseFile(file)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && !startCenterShown(); },
                      QStringLiteral("Fall offen"), [] {})
            .then([] { runCommand(3012); })  // Formulare
            .thenWhen([&] { return qobject_cast<FormularApp*>(centralViewer()) != nullptr; },
                      QStringLiteral("Formulare in der Mitte"),
                      [&] {
                          form = qobject_cast<FormularApp*>(centralViewer());
                          pagesBefore = form->getLastPages().size();
                          QAction* gone = entry(QStringLiteral("menu_gotoLastForm"));
                          QVERIFY2(gone && !gone->isVisible(), "nicht angeboten, solange die Formulare zu sehen sind");
                          // Two ways to cover the forms: the start center comes in front of the
                          // window, the checklist puts another viewer in the middle. The next wait
                          // needs a condition of its own for each.
                          if (startCenter)
                              QMetaObject::invokeMethod(mainWindow(), "jumpToBackstageOpenNew");
                          else
                              entry(QStringLiteral("menu_kxabgabecheckliste"))->trigger();
                      })
            .thenWhen([&] { return startCenter ? startCenterShown() : centralViewer() != form.data(); },
                      QStringLiteral("Formulare verdeckt"),
                      [&] {
                          auto* page = qobject_cast<FormularApp*>(centralViewer());
                          // The checklist page is a FormularApp as well, so the class alone does
                          // not tell it from the forms; the viewer type and form number 29999 do.
                          // value(0) gives a default page for an empty list, where first() would
                          // not be allowed.
                          coveredByPage = page && page->viewerType() == kxViewer::Seiten
                                          && page->getLastPages().value(0).getFormNr() == 29999;
                          picture(startCenter ? QStringLiteral("letzteformulare-startcenter.png")
                                              : QStringLiteral("letzteformulare-checkliste.png"));
                          QAction* a = entry(QStringLiteral("menu_gotoLastForm"));
                          // The state is recorded here and verified after the run, outside the
                          // steps.
                          offered = a && a->isVisible() && a->isEnabled();
                          if (offered)
                              a->trigger();
                      })
            .thenWhen([&] { return mainWindow()->isVisible() && form && centralViewer() == form.data() && form->isVisible(); },
                      QStringLiteral("Formulare wieder vorn"),
                      [&] {
                          pagesAfter = form->getLastPages().size();
                          picture(startCenter ? QStringLiteral("letzteformulare-zurueck-startcenter.png")
                                              : QStringLiteral("letzteformulare-zurueck.png"));
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(offered);
        // Only the checklist row opens a page over the forms; in the other row the flag says
        // nothing.
        if (!startCenter)
            QVERIFY(coveredByPage);
        QVERIFY(pagesBefore > 0);
        QCOMPARE(pagesAfter, pagesBefore);
        QVERIFY(!startCenterShown());
    }
};

QUON_TEST(TestViewerKindsRoad)
#include "tst_viewerkindsroad.moc"
