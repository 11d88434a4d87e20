// The main window from the program's own start-up: the first start fills the
// screen's free area; size and place the user gave it come back with the
// next start, and a place on no screen of this start comes back onto it.
#include <mainapp/window/windowplace.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

using namespace QuonProgramRun;

namespace {
// One start: the window's geometry once shown; then moved to `next` (when
// valid) and the program ended.
QRect startOnce(const QRect& next, QStringList* problems)
{
    ProgramRun run;
    QRect seen;
    run.then([&] {
           seen = mainWindow() ? QRect(mainWindow()->pos(), mainWindow()->size()) : QRect();
           if (next.isValid()) {
               mainWindow()->move(next.topLeft());
               mainWindow()->resize(next.size());
           }
       })
        .then([&] { mainWindow()->close(); });
    const int end = run.run();
    if (end != 0)
        *problems << QStringLiteral("Programmende %1").arg(end);
    *problems << run.problems;
    return seen;
}
} // namespace

class TestWindowPlaceRoad : public QObject
{
    Q_OBJECT
private slots:
    void sizeAndPlaceKeptBetweenStarts()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        QSettings().remove(QStringLiteral("Fenster"));
        QStringList problems;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect first = startOnce(QRect(area.topLeft() + QPoint(40, 30), QSize(700, 500)), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(first.size(), area.size());
        const QRect second = startOnce(QRect(), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(second, QRect(area.topLeft() + QPoint(40, 30), QSize(700, 500)));
    }

    void placeOnNoScreenComesBackOnTheScreen()
    {
        QuonFixture fixture;
        QWidget far;
        far.move(20000, 20000);
        far.resize(600, 400);
        QuonWindowPlace::save(&far);
        QWidget window;
        QuonWindowPlace::restore(&window);
        // Either moved onto the screen or fitted to it: never out of sight.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.intersected(window.geometry()).width() >= 100, qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));
    }
};

QUON_TEST(TestWindowPlaceRoad)
#include "tst_windowplaceroad.moc"
