// From the program's own start-up: the user opens Hilfe > Programmhilfe, the
// help window shows the program help; a search for "Zertifikat" lists the
// ELSTER page, a click opens it, it stands in the history; then "Schrift
// vergrößern" makes the page one step larger at once and marks the search.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kxhelpbrowser.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltresources.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTextBrowser>

// Three queued steps drive the program through its own menu actions: open the help and search,
// enlarge the font, and in between gather what the help window shows. The steps put their findings
// into locals captured by reference and report missing widgets through run.check. The comparisons
// follow after run.run() has returned, because QVERIFY and QCOMPARE return from the function
// around them and inside a lambda would leave just that lambda.
class TestHelpRoad : public QObject
{
    Q_OBJECT
private slots:
    void programHelpSearchAndLargerText()
    {
        QuonFixture fixture;
        // The font object is shared by the whole process, so the delta is set to 0 here and again
        // at the end. Each change of the delta is followed by initAppFonts().
        KLT::Font::instance().setFontDelta(0);
        KLT::Font::instance().initAppFonts();
        const QDir shots = screenshotDir(fixture.dir.path());
        KltServices::Interaction::ScriptGuard script;
        ProgramRun run;
        QString firstPage;
        QString chosenPage;
        QStringList hits;
        QStringList history;
        qreal pageBefore = 0;
        qreal pageAfter = 0;
        bool searchMarked = false;
        bool childOfMain = false;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               QAction* help = nullptr;
               // The entry is found by its visible text, ampersand included. Another mnemonic or
               // wording leaves help null, and the check below reports it.
               for (QAction* a : w->menuBar()->findChildren<QAction*>())
                   if (a->text() == QLatin1String("&Programmhilfe"))
                       help = a;
               run.check(help && help->isEnabled(), QStringLiteral("Hilfe > Programmhilfe"));
               if (help)
                   help->trigger();
           })
            .then([&] {
                KLT::HelpBrowser* browser = KLT::HelpBrowser::instance(false);
                run.check(browser && browser->isVisible(), QStringLiteral("Hilfefenster offen"));
                // Without a window the step ends here; the strings stay empty and the comparisons
                // below fail instead of a null pointer being used.
                if (!browser)
                    return;
                childOfMain = browser->parent() == mainWindow();
                firstPage = browser->currentFile();
                kxSearchWidget* search = browser->searchWidget();
                search->line()->setText(QStringLiteral("Zertifikat"));
                QTest::keyClick(search->line(), Qt::Key_Return);
                for (const KLT::HelpHit& hit : search->lastHits())
                    hits << hit.helpFile + QLatin1Char(':') + hit.page;
                // Row i of the list and entry i of lastHits() have to describe the same hit. The
                // signal is emitted by hand, so the slots run as for a click but no mouse event is
                // involved.
                for (int i = 0; i < search->hits()->count(); ++i)
                    if (search->lastHits().at(i).page == QLatin1String("tech/elster.html"))
                        emit search->hits()->itemClicked(search->hits()->item(i));
                chosenPage = browser->currentFile();
                for (int i = 0; i < browser->history()->count(); ++i)
                    history << browser->history()->item(i)->text();
                // Read before the next step enlarges the font, as the base for the comparison with
                // pageAfter.
                pageBefore = browser->view()->font().pointSizeF();
                browser->grab().save(shots.filePath(QStringLiteral("help-window.png")));
            })
            .then([&] {
                QAction* bigger = mainWindow()->findChild<QAction*>(QStringLiteral("fontBigger"));
                run.check(bigger && bigger->isEnabled(), QStringLiteral("Eintrag \"Schrift vergrößern\""));
                if (bigger)
                    bigger->trigger();
                KLT::HelpBrowser* browser = KLT::HelpBrowser::instance(false);
                if (!browser)
                    return;
                pageAfter = browser->view()->font().pointSizeF();
                searchMarked = browser->searchWidget()->isRebuildPending();
                browser->grab().save(shots.filePath(QStringLiteral("help-window-larger.png")));
            });
        // No step ends the program, so the expected result is StillRunning and not the exit code
        // 0.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QVERIFY(childOfMain);
        QVERIFY2(firstPage.endsWith(QStringLiteral("/quonhilfe/index.html")), qPrintable(firstPage));
        QVERIFY2(hits.contains(QStringLiteral("quonhilfe.xml:tech/elster.html")), qPrintable(hits.join(' ')));
        QVERIFY2(chosenPage.endsWith(QStringLiteral("/quonhilfe/tech/elster.html")), qPrintable(chosenPage));
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.first(), QStringLiteral("Elektronisch übermitteln"));
        // One step is one point, for example 9 to 10. A font sized in pixels would report -1 both
        // times and fail here.
        QCOMPARE(pageAfter, pageBefore + 1);
        QVERIFY(searchMarked);
        KLT::Font::instance().setFontDelta(0);
        KLT::Font::instance().initAppFonts();
    }
};

QUON_TEST(TestHelpRoad)
#include "tst_helproad.moc"
