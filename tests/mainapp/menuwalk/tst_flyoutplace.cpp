// Every flyout of the window opens where the user opened it, from the
// program's start-up, at 1280 x 800 and 1024 x 768: from the ribbon just
// below (or above) its control, from the Extras menu beside its entry (to
// the right as a submenu opens, to the left where there is no room), and
// always whole on the window's screen. Pictures of each go to the
// screenshot folder.
#include <mainapp/window/menuroads.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <optional>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The controls whose slot opens a command-link flyout (not the cash book's
// window, the start center or the kit's own menus).
bool opensFlyout(const MenuRoads::Road& c)
{
    return c.slot != QLatin1String("showKassenbuch") && c.slot != QLatin1String("jumpToBackstageOpenNew")
           && c.slot != QLatin1String("showFontSizeMenu") && c.slot != QLatin1String("showFarbschemaMenu");
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void setComponent(const char* name, bool on)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(on ? 1 : 0), QLatin1String(name), QStringLiteral("Components"));
}

} // namespace

class TestFlyoutPlace : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void cleanup()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (qobject_cast<QMenu*>(top) || qobject_cast<kltCommandLinkFlyout*>(top)))
                top->close();
        QCoreApplication::processEvents();
    }

    void flyoutOpensAtItsRoad_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ribbon");
        for (const MenuRoads::Road& c : MenuRoads::controls()) {
            if (!opensFlyout(c))
                continue;
            // The cash-basis accounting's own flyouts in its case, the others in the income tax's.
            const bool eur = c.modes != 0 && (c.modes & 0x200) && !(c.modes & 0x10035);
            const QString mode = eur ? QStringLiteral("Einnahmen") : QStringLiteral("Einkommensteuer");
            for (const bool ribbon : {false, true})
                QTest::newRow(qPrintable(c.objectName + (ribbon ? QStringLiteral(", Ribbon") : QStringLiteral(", Menü"))))
                    << c.objectName << mode << ribbon;
        }
    }

    void flyoutOpensAtItsRoad()
    {
        QFETCH(QString, control);
        QFETCH(QString, mode);
        QFETCH(bool, ribbon);
        QuonFixture fixture;
        struct Restore {
            DatenTyp ribbon = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"), QStringLiteral("Components"));
            DatenTyp menu = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"), QStringLiteral("Components"));
            DatenTyp miravel = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"), QStringLiteral("Components"));
            ~Restore()
            {
                kxOptionsGlobal::updateOptionDataNotPersistent(ribbon, QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"), QStringLiteral("Components"));
                kxOptionsGlobal::updateOptionDataNotPersistent(menu, QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE"), QStringLiteral("Components"));
                kxOptionsGlobal::updateOptionDataNotPersistent(miravel, QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"), QStringLiteral("Components"));
            }
        } restore;
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", ribbon);
        setComponent("COMPONENTSDB_OPTION_FEAT_MENUE", true);
        // The retrieval service's flyout is offered with its component.
        setComponent("COMPONENTSDB_OPTION_FEAT_MIRAVEL", true);
        const bool onScreen = QGuiApplication::platformName() == QLatin1String("xcb");
        // Off screen the screen is the seam's, at both sizes; on a real screen it is that screen.
        std::optional<KltServices::Desktop::Recorder> desktop;
        if (!onScreen)
            desktop.emplace();
        const QList<QSize> sizes = onScreen ? QList<QSize>{QGuiApplication::primaryScreen()->size()}
                                            : QList<QSize>{QSize(1280, 800), QSize(1024, 768)};
        const QDir shots = screenshotDir(QuonTest::executableDir());
        Interaction::ScriptGuard script;
        ProgramRun run;
        if (mode == QLatin1String("Einnahmen")) {
            script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
            run.thenNewCaseOfMode(mode);
        } else {
            run.thenOpenSample(1);
        }
        QStringList opened;
        run.then([] {}).then([&] {
            kxQvkMainWindow* w = mainWindow();
            for (const QSize& size : sizes) {
                if (desktop)
                    desktop->setScreenGeometry(QRect(QPoint(0, 0), size));
                w->showNormal();
                w->move(0, 0);
                w->resize(size);
                QCoreApplication::processEvents();
                const QRect screen = KltServices::Desktop::screenGeometry(w);
                QString at = QStringLiteral(" bei %1x%2").arg(size.width()).arg(size.height());
                QRect road;  // the control or the menu entry, global
                if (ribbon) {
                    auto* bar = w->findChild<kxRibbon*>();
                    QToolButton* button = bar ? bar->findChild<QToolButton*>(control) : nullptr;
                    run.check(button != nullptr, control + QStringLiteral(": Ribbon-Element") + at);
                    if (!button)
                        return;
                    // The user opens the control's tab first, and scrolls it into sight where the window is narrow.
                    for (QWidget* page = button->parentWidget(); page; page = page->parentWidget())
                        if (bar->tabs()->indexOf(page) >= 0) {
                            bar->tabs()->setCurrentWidget(page);
                            if (auto* scroll = qobject_cast<QScrollArea*>(page))
                                scroll->ensureWidgetVisible(button);
                        }
                    QCoreApplication::processEvents();
                    road = globalRect(button);
                    button->click();
                } else {
                    QMenu* extras = w->findChild<QMenu*>(QStringLiteral("menuExtras"));
                    QAction* entry = w->findChild<QAction*>(QStringLiteral("menu_") + control);
                    run.check(extras && entry && entry->isVisible(), control + QStringLiteral(": Eintrag im Menü Extras") + at);
                    if (!extras || !entry)
                        return;
                    // Extras opened from the menu bar, the entry chosen: the menu closes, the flyout opens.
                    QMenuBar* menuBar = w->mainMenuBar();
                    extras->popup(menuBar->mapToGlobal(menuBar->actionGeometry(extras->menuAction()).bottomLeft()));
                    QCoreApplication::processEvents();
                    road = QRect(extras->geometry().topLeft() + extras->actionGeometry(entry).topLeft(),
                                 extras->actionGeometry(entry).size());
                    extras->hide();
                    entry->trigger();
                }
                QCoreApplication::processEvents();
                QPointer<kltCommandLinkFlyout> flyout = kltCommandLinkFlyout::lastShown();
                run.check(flyout && flyout->isVisible(), control + QStringLiteral(": kein Flyout") + at);
                if (!flyout)
                    return;
                const QRect placed = flyout->frameGeometry();
                opened << flyout->listKey();
                const auto rect = [](const QRect& r) {
                    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
                };
                at += QStringLiteral(": Flyout %1, Weg %2, Bildschirm %3").arg(rect(placed), rect(road), rect(screen));
                // A window system may shift a popup by its frame's few pixels.
                const auto near = [](int a, int b) { return qAbs(a - b) <= 3; };
                // Whole on the screen.
                run.check(screen.adjusted(-3, -3, 3, 3).contains(placed), control + QStringLiteral(": nicht auf dem Bildschirm ") + at);
                if (ribbon) {
                    // Just below the control, or just above it; starting at its left edge unless the screen's right edge holds it back.
                    const bool below = near(placed.top(), road.bottom() + 1);
                    const bool above = near(placed.bottom(), road.top() - 1);
                    run.check(below || above, control + QStringLiteral(": nicht unter dem Element") + at);
                    run.check(near(placed.left(), road.left()) || near(placed.right(), screen.right()),
                              control + QStringLiteral(": nicht am Element") + at);
                } else {
                    // Beside the entry, at its height unless the screen's bottom holds it back.
                    const bool right = near(placed.left(), road.right() + 1);
                    const bool left = near(placed.right(), road.left() - 1);
                    // A flyout wider than the room on both sides of a wide menu goes below the entry.
                    const bool noRoom = road.right() + placed.width() > screen.right() && road.left() - placed.width() < screen.left();
                    if (noRoom) {
                        run.check(near(placed.top(), road.bottom() + 1) || near(placed.bottom(), road.top() - 1),
                                  control + QStringLiteral(": nicht unter dem Eintrag") + at);
                    } else {
                        run.check(right || left, control + QStringLiteral(": nicht neben dem Eintrag") + at);
                        run.check(near(placed.top(), road.top()) || near(placed.bottom(), screen.bottom()),
                                  control + QStringLiteral(": nicht auf der Höhe des Eintrags") + at);
                    }
                }
                // The road itself is on the screen, where the user saw it.
                run.check(screen.contains(road.center()), control + QStringLiteral(": Weg nicht auf dem Bildschirm") + at);
                // Never at the screen's top left when its road is elsewhere.
                run.check(placed.topLeft() != screen.topLeft(), control + QStringLiteral(": oben links") + at);
                // The picture: the window with the flyout (and, off screen, drawn over it).
                QPixmap shot;
                // The road that opened it framed in red.
                if (onScreen) {
                    shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, size.width(), size.height());
                    QPainter painter(&shot);
                    painter.setPen(QPen(Qt::red, 2));
                    painter.drawRect(road);
                } else {
                    shot = w->grab();
                    QPainter painter(&shot);
                    painter.drawPixmap(w->mapFromGlobal(placed.topLeft()), flyout->grab());
                    painter.setPen(QPen(Qt::red, 2));
                    painter.drawRect(QRect(w->mapFromGlobal(road.topLeft()), road.size()));
                }
                shot.save(shots.filePath(QStringLiteral("flyoutort-%1-%2-%3x%4.png")
                                             .arg(control, ribbon ? QStringLiteral("ribbon") : QStringLiteral("menue"))
                                             .arg(size.width())
                                             .arg(size.height())));
                flyout->close();
                QCoreApplication::processEvents();
            }
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(opened.size(), sizes.size());
    }
};

QUON_TEST(TestFlyoutPlace)
#include "tst_flyoutplace.moc"
