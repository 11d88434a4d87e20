// A case is shown on a page, from the program's own start-up: a new case
// begun in the start center starts on the taxpayer's page, a saved case
// opened from the command line on the page it was left on, a new VAT
// advance return (another mode than the program started in) on its return. On a 1024 x 768
// screen the page has the middle of the window, wider than the navigation
// and the info column, never a strip between them.
#include <mainapp/views/lesezeichenflyout.h>
#include <platform/core/projektindex.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QDockWidget>

using namespace QuonProgramRun;

class TestCasePageRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void caseStartsOnAPage_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("page");
        const QString income = QStringLiteral("Einkommensteuererklärung");
        QTest::newRow("neuer Fall") << income << false << QStringLiteral("AA[M]\\AA0001");
        QTest::newRow("geöffneter Fall, Finanzamt zuletzt") << income << true << QStringLiteral("AA[M]\\AD0031");
        // Another mode than the one the program started in: the switch makes the case.
        QTest::newRow("neue Voranmeldung") << QStringLiteral("Umsatzsteuer-Voranmeldung") << false
                                           << QStringLiteral("VA[M]\\VA0010");
    }
    void caseStartsOnAPage()
    {
        QFETCH(QString, mode);
        QFETCH(bool, saved);
        QFETCH(QString, page);
        QuonFixture fixture;
        ProgramRun run;
        QStringList arguments{QStringLiteral("quon")};
        if (saved) {
            FilePropertiesDict properties;
            properties.insert(QStringLiteral("LetzterDialog"), DatenTyp(page));
            const QString file = WrittenCase::write(
                fixture.dir.filePath(QStringLiteral("Erika Muster 2018.quon")),
                {{"Aa_[M]\\Aa0001_", "aa1_Vorname", DatenTyp(QStringLiteral("Erika"))}},
                Steuer::KeinThemenfilter, properties);
            QVERIFY(!file.isEmpty());
            arguments << file;
            run.opensCaseAtStart = true;
        } else {
            run.thenNewCaseOfMode(mode);
        }
        QString shown;
        int middle = 0, navigation = 0, info = 0;
        run.thenWhen(
               [] {
                   return GetSteuerPtr(ProjektIndex::activeIndex()) && !startCenterShown()
                          && shownForm(mainWindow());
               },
               QStringLiteral("Seite des Falls"),
               [&] {
                   shown = kx_shownPage(mainWindow()).dlgPath;
                   mainWindow()->window()->resize(1024, 768);
               })
            .then([&] {
                QMainWindow* w = mainWindow();
                middle = w->centralWidget() ? w->centralWidget()->width() : 0;
                for (QDockWidget* dock : w->findChildren<QDockWidget*>()) {
                    if (!dock->isVisible() || dock->isFloating())
                        continue;
                    if (w->dockWidgetArea(dock) == Qt::LeftDockWidgetArea)
                        navigation = qMax(navigation, dock->width());
                    else if (w->dockWidgetArea(dock) == Qt::RightDockWidgetArea)
                        info = qMax(info, dock->width());
                }
                const QString dir = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!dir.isEmpty())
                    w->window()->grab().save(
                        QDir(dir).filePath(QStringLiteral("fallseite-%1-%2.png").arg(mode.left(5), saved ? "geoeffnet" : "neu")));
            });
        QCOMPARE(run.run(arguments), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(shown, page);
        const QString widths = QStringLiteral("Mitte %1, Navigation %2, Info %3").arg(middle).arg(navigation).arg(info);
        QVERIFY2(middle >= 450 && middle > navigation && middle > info, qPrintable(widths));
    }
};

QUON_TEST(TestCasePageRoad)
#include "tst_casepageroad.moc"
