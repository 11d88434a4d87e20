// From the program's own start-up: the user makes the text larger in the
// Ansicht menu and ends the program; started again, the text is one step
// larger, and in the income-tax mode the ribbon's import control opens the
// flyout "Importe" with the entries of the income-tax imports.
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

// Checks the text size across two program starts and the flyouts opened from the ribbon and from
// the menu bar. Each start is a ProgramRun of its own, whose steps act on the main window and copy
// what they see into locals; the comparisons follow once run.run() has returned. A control is
// clicked in one step and its flyout is looked up through lastShown() in the next. The font object
// is shared by the whole process, so the first test sets its delta to 0 before measuring and puts
// it back at the end.
class TestFontFlyoutRoad : public QObject
{
    Q_OBJECT
private slots:
    void largerTextSurvivesARestartAndTheImportFlyoutOpens()
    {
        QuonFixture fixture;
        // The delta has to be 0 and applied before the point size is read, because standard is the
        // base for the later comparison with one step more.
        KLT::Font::instance().setFontDelta(0);
        KLT::Font::instance().initAppFonts();
        const double standard = QApplication::font().pointSizeF();
        // The option's key depends on the screen width, so it is asked for here and not written
        // out.
        const QString key = KLT::Font::deltaOptionKey(KLT::Font::currentScreenWidth());

        {
            KltServices::Interaction::ScriptGuard script;
            ProgramRun run;
            run.then([&] {
                   kxQvkMainWindow* w = mainWindow();
                   QAction* bigger = w ? w->findChild<QAction*>(QStringLiteral("fontBigger")) : nullptr;
                   run.check(bigger && bigger->isEnabled(), QStringLiteral("Eintrag \"Schrift vergrößern\""));
                   if (bigger)
                       bigger->trigger();
               })
                .then([&] { mainWindow()->close(); });
            // The last step closes the main window, so this run ends with exit code 0; the later
            // runs leave the window open and expect StillRunning.
            QCOMPARE(run.run(), 0);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        }
        // The options ini holds the delta of this screen width.
        QSettings ini(fixture.dir.filePath(QStringLiteral("options.ini")), QSettings::IniFormat);
        bool found = false;
        // allKeys() returns names with their group in front, hence the comparison by ending. One
        // click from delta 0 must have stored 1.
        for (const QString& k : ini.allKeys())
            if (k.endsWith(key)) {
                found = true;
                QCOMPARE(DatenTyp::fromStorageText(ini.value(k).toString()).toInt(), 1);
            }
        QVERIFY2(found, qPrintable(ini.allKeys().join(QLatin1Char(' '))));

        // The edition with the ribbon.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"),
                                          QStringLiteral("Components"));
        {
            KltServices::Interaction::ScriptGuard script;
            ProgramRun run;
            double shownSize = 0;
            int delta = 0;
            QString title;
            QStringList entries;
            run.then([&] {
                   delta = KLT::Font::instance().fontDelta();
                   shownSize = QApplication::font().pointSizeF();
                   // The mode is set before buildMenu(), and the control is searched only after
                   // it, so that the button found belongs to the rebuilt ribbon.
                   KLT::Project::setCurrentModi(PROGRAM_MODE(1));
                   kxQvkMainWindow* w = mainWindow();
                   w->buildMenu();
                   QToolButton* control =
                       w->ribbon() ? w->ribbon()->findChild<QToolButton*>(QStringLiteral("import_all")) : nullptr;
                   run.check(control != nullptr, QStringLiteral("Importe im Ribbon"));
                   if (control)
                       control->click();
               })
                .then([&] {
                    kltCommandLinkFlyout* flyout = kltCommandLinkFlyout::lastShown();
                    run.check(flyout && flyout->isVisible(), QStringLiteral("Flyout offen"));
                    if (!flyout)
                        return;
                    // Title and entries are read before the flyout is closed at the end of this
                    // step. The texts keep the order of the child buttons, which the comparison
                    // below relies on.
                    title = flyout->title();
                    for (QCommandLinkButton* b : flyout->findChildren<QCommandLinkButton*>())
                        entries << b->text();
                    QWidget* window = mainWindow();
                    window->resize(1000, 600);
                    QPixmap shot = window->grab();
                    shot.save(QDir::temp().filePath(QStringLiteral("quon_flyout_window.png")));
                    flyout->grab().save(QDir::temp().filePath(QStringLiteral("quon_flyout.png")));
                    flyout->close();
                });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QCOMPARE(delta, 1);
            // One step is one point: a standard size of 9 must have become 10.
            QCOMPARE(shownSize, standard + 1);
            QCOMPARE(title, QStringLiteral("Importe"));
            QStringList expected;
            for (const kltFlyoutEntry& e : kltCommandLinkFlyout::definitions(QStringLiteral("Importe_ESTK")))
                expected << e.text;
            // Without this check, an unknown flyout name with no definitions would match a flyout
            // without buttons.
            QVERIFY(!expected.isEmpty());
            QCOMPARE(entries, expected);
        }
        KLT::Font::instance().setFontDelta(0);
        KLT::Font::instance().initAppFonts();
    }

    // Without a ribbon the Extras menu opens the flyouts; on a window that
    // fills a 900-pixel screen the flyout stands on the screen, not below
    // the window's bottom edge.
    void menuBarFlyoutStaysOnTheScreen()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        const QRect screen(0, 0, 1600, 900);
        // The test works with a fixed screen of 1600 x 900, whatever display it runs on.
        desktop.setScreenGeometry(screen);
        KltServices::Interaction::ScriptGuard script;
        ProgramRun run;
        QRect shown;
        QString title;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               // The window covers the whole screen, so a flyout placed under its bottom edge
               // would begin at y = 900, while the last visible line is 899.
               w->setGeometry(screen);
               w->buildMenu();
               QAction* tools = w->findChild<QAction*>(QStringLiteral("menu_extras_tb_mac"));
               run.check(tools != nullptr, QStringLiteral("Extras > Werkzeuge... im Menü"));
               if (tools)
                   tools->trigger();
           })
            .then([&] {
                kltCommandLinkFlyout* flyout = kltCommandLinkFlyout::lastShown();
                run.check(flyout && flyout->isVisible(), QStringLiteral("Flyout offen"));
                if (!flyout)
                    return;
                title = flyout->title();
                // frameGeometry() includes the window frame, so a border outside the screen counts
                // as well.
                shown = flyout->frameGeometry();
                flyout->close();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(title, QStringLiteral("Extras"));
        // The whole rectangle must lie inside the screen; touching its edge is allowed. On failure
        // the message gives position and size in the form x,y widthxheight.
        QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                                        .arg(shown.width()).arg(shown.height())));
    }
};

QUON_TEST(TestFontFlyoutRoad)
#include "tst_fontflyoutroad.moc"
