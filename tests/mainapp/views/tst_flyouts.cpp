/*
 * Checks the flyouts of the main window: which import flyout the program modes select, which
 * entries the registered definitions yield, how a triggered entry reaches the window and where a
 * flyout is placed. It also covers window members used by name, the visited pages, setting changes
 * and the video browser. The definitions are static state behind kltCommandLinkFlyout, so tests
 * that need them call QuonStartup::registerFlyouts() first. Where a test has a main window, the
 * QuonFixture is declared before it and therefore outlives it.
 */
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/startup.h>
#include <mainapp/window/videopopup.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/visitednodes.h>
#include <platform/gui/kxevent.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QCommandLinkButton>
#include <QListWidget>

class TestFlyouts : public QObject
{
    Q_OBJECT
private slots:
    // Key and title are chosen separately from the mode bits. 0x201 holds 0x200 and 0x1: the key
    // is that of 0x1, the title that of 0x200. A mask such as 0x4 gives no key but still has a
    // title.
    void importKeyFollowsTheModes_data()
    {
        QTest::addColumn<quint32>("modes");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("no listed mode") << 0x4u << "" << "Importe";
        QTest::newRow("income tax") << 0x1u << "Importe_ESTK" << "Importe";
        QTest::newRow("assessment declaration") << 0x8u << "Importe_Andere" << "Importe";
        QTest::newRow("cash-basis alone") << 0x200u << "Importe_EUE" << "Im-/Exporte";
        QTest::newRow("logbook beats the others") << 0x4000000u << "Importe_Fabu" << "Importe";
        QTest::newRow("cash-basis and income tax") << 0x201u << "Importe_ESTK" << "Im-/Exporte";
    }
    void importKeyFollowsTheModes()
    {
        QFETCH(quint32, modes);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(PROGRAM_MODE(modes));
        // The function is static and takes no argument, so the modes have to be set in the project
        // before it is called.
        const QPair<QString, QString> chosen = kxQvkMainWindow::importFlyoutKey();
        QCOMPARE(chosen.first, key);
        QCOMPARE(chosen.second, title);
    }

    void definitionsFillTheFlyout_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("entries");
        QTest::newRow("income-tax imports") << "Importe_ESTK" << 3;
        QTest::newRow("requests") << "ANTRAEGE" << 2;
        QTest::newRow("tools") << "WERKZEUGE" << 3;
        QTest::newRow("no key") << "" << 0;
    }
    void definitionsFillTheFlyout()
    {
        QFETCH(QString, key);
        QFETCH(int, entries);
        QuonStartup::registerFlyouts();
        QWidget anchor;
        kltCommandLinkFlyout flyout(&anchor, 0, key, QStringLiteral("Titel"));
        // The entry count checks the lookup by key, the button count that each entry got a link
        // button of its own. Without a key both are 0 and the flyout can still be constructed.
        QCOMPARE(flyout.entries().size(), entries);
        QCOMPARE(flyout.findChildren<QCommandLinkButton*>().size(), entries);
    }

    // The import flyouts carry the imports the menus lack: an entry of
    // kind import goes to the window's import dispatcher with its id.
    void importEntriesReachTheDispatcher()
    {
        QuonFixture fixture;
        QuonStartup::registerFlyouts();
        // Collects the command ids of the import entries in the order of the definition and skips
        // entries of other kinds.
        const auto importsOf = [](const QString& key) {
            QList<int> ids;
            for (const kltFlyoutEntry& e : kltCommandLinkFlyout::definitions(key))
                if (e.kind == kltFlyoutEntry::Import)
                    ids << e.commandId;
            return ids;
        };
        // QList compares element by element, so 62 has to come before 42.
        QCOMPARE(importsOf(QStringLiteral("Importe_EUE")), (QList<int>{62, 42}));
        QCOMPARE(importsOf(QStringLiteral("Importe_Fabu")), QList<int>{36});
        KLT::Project::setCurrentModi(PROGRAM_MODE(0x4000000));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QWidget anchor;
        kltCommandLinkFlyout flyout(&anchor, 0, QStringLiteral("Importe_Fabu"), QStringLiteral("Importe"));
        KltServices::Interaction::ScriptGuard script;
        // Has to be scripted before the trigger. Cancelling the file dialog ends the import there,
        // so no logbook file is needed.
        script.expect(KltServices::Interaction::Kind::FileOpen).title(QStringLiteral("Fahrtenbuch-Datei")).cancel();
        flyout.trigger(0);
        // No event loop runs in this test, so events posted to the window are delivered by hand
        // before the checks.
        QCoreApplication::sendPostedEvents(&window);
        QVERIFY(script.verify());
        // 36 is the command id found in the Importe_Fabu definition above; the log shows that it
        // arrived unchanged.
        QVERIFY(KltPlatformApi::LogCapture::texts().contains(QStringLiteral("importFromOtherPrograms: 36")));
    }

    void badDefinitionsReplaceNothing()
    {
        QuonStartup::registerFlyouts();
        QString error;
        // The text opens a bracket and does not close it. The call has to fail with a message and
        // leave the three income-tax entries registered above in place.
        QVERIFY(!kltCommandLinkFlyout::setDefinitions("[kein Objekt", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(kltCommandLinkFlyout::definitions(QStringLiteral("Importe_ESTK")).size(), 3);
    }

    // A flyout goes below its control, above it when there is no room
    // below; beside a menu entry, to its left when there is no room to the
    // right; over the middle of a window; never beyond the available screen.
    void placementStaysOnTheScreen_data()
    {
        using Side = kltCommandLinkFlyout::Side;
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("side");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1600, 900);
        // The flyout measures 445 x 256 in each row. Here its top is the control's top plus its
        // height, 50 + 30 = 80, and the left edges align.
        QTest::newRow("below the control") << QRect(100, 50, 80, 30) << int(Side::Below) << QPoint(100, 80);
        // Below would end at 830 + 256 = 1086, past 900, so the flyout moves above: 800 - 256 =
        // 544.
        QTest::newRow("above a control at the bottom") << QRect(100, 800, 80, 30) << int(Side::Below) << QPoint(100, 544);
        // 1500 + 445 passes 1600, so x is pulled back to 1600 - 445 = 1155.
        QTest::newRow("right edge") << QRect(1500, 50, 80, 30) << int(Side::Below) << QPoint(1155, 80);
        QTest::newRow("beside a menu entry") << QRect(300, 120, 250, 24) << int(Side::Beside) << QPoint(550, 120);
        // To the right it would start at 1550 and end at 1995; to the left it starts at 1300 - 445
        // = 855.
        QTest::newRow("left of an entry at the right edge") << QRect(1300, 120, 250, 24) << int(Side::Beside) << QPoint(855, 120);
        // There is room at the side but not downwards, so only y is shifted: 900 - 256 = 644.
        QTest::newRow("beside an entry near the bottom") << QRect(300, 800, 250, 24) << int(Side::Beside) << QPoint(550, 644);
        // Right would end at 1302 + 445 = 1747 and left would start at 2 - 445, below 0. What
        // remains is the place below, 300 + 24 = 324.
        QTest::newRow("below a wide entry with no room beside it")
            << QRect(2, 300, 1300, 24) << int(Side::Beside) << QPoint(2, 324);
        // QRect::center() rounds down to (799, 449); minus half the size, (222, 128), this gives
        // (577, 321).
        QTest::newRow("over a window filling the screen") << screen << int(Side::Over) << QPoint(577, 321);
        // The centre (599, 1149) would give y = 1021, which is held at 644, while x stays 599 -
        // 222 = 377.
        QTest::newRow("over a window below the screen") << QRect(200, 850, 800, 600) << int(Side::Over) << QPoint(377, 644);
        QTest::newRow("no anchor") << QRect() << int(Side::Below) << QPoint(577, 321);
    }
    void placementStaysOnTheScreen()
    {
        QFETCH(QRect, anchor);
        QFETCH(int, side);
        QFETCH(QPoint, expected);
        const QRect screen(0, 0, 1600, 900);
        const QSize size(445, 256);
        const QPoint at = kltCommandLinkFlyout::placement(anchor, kltCommandLinkFlyout::Side(side), size, screen);
        QCOMPARE(at, expected);
        QVERIFY(screen.contains(QRect(at, size)));
    }

    // The pages the user opened are the case's visited pages, a leading "-"
    // keeps the flag; the association's connection is read by name; a
    // "devices" setting change reads the printers anew and forgets a chosen
    // printer that is gone; the video browser lists the catalogue's videos.
    void visitedPagesSettingChangeAndVideos()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // An unknown property name yields an invalid QVariant, whose toBool() is false as well, so
        // validity is checked first.
        QVERIFY(window.property("ekvconnect").isValid());
        QCOMPARE(window.property("ekvconnect").toBool(), false);
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        QVERIFY(QMetaObject::invokeMethod(&window, "addVisitedNode", Q_ARG(QString, QStringLiteral("AA[M]\\AA0001"))));
        window.addVisitedNode(QStringLiteral("-AA[M]\\KI0000"));
        // Starts as true so that the false expected for the path without "-" has to be written by
        // isVisited().
        bool flag = true;
        QVERIFY(kxVisitedNodes::isVisited(steuer, kxPath(QStringLiteral("AA[M]\\AA0001")), &flag));
        QVERIFY(!flag);
        QVERIFY(kxVisitedNodes::isVisited(steuer, kxPath(QStringLiteral("AA[M]\\KI0000")), &flag));
        QVERIFY(flag);
        window.removeVisitedNode(QStringLiteral("AA[M]\\AA0001"));
        QVERIFY(!kxVisitedNodes::isVisited(steuer, kxPath(QStringLiteral("AA[M]\\AA0001"))));
        QCOMPARE(kxVisitedNodes::paths(steuer), QStringList{QStringLiteral("AA[M]\\KI0000")});

        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("Drucker, den es nicht gibt")), QStringLiteral("Drucker"),
                                          QStringLiteral("Printer"));
        // Both events carry the number 0x1A and differ in their payload. With "intl" the chosen
        // printer has to stay, although no such printer exists.
        kxEvent other(QEvent::User, &window, 0x1A, 0, 0);
        other.setPayload(std::make_unique<QString>(QStringLiteral("intl")));
        QCOMPARE(window.handleSettingChange(&other), 0);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Drucker"), QStringLiteral("Printer")).toQString(),
                 QStringLiteral("Drucker, den es nicht gibt"));
        kxEvent devices(QEvent::User, &window, 0x1A, 0, 0);
        devices.setPayload(std::make_unique<QString>(QStringLiteral("devices")));
        // This one goes through dispatch() instead of the handler, which also checks that the
        // window routes the event.
        QCOMPARE(window.dispatch(&devices), 0L);
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("Drucker"), QStringLiteral("Printer")).toQString().isEmpty());

        QVERIFY(QMetaObject::invokeMethod(&window, "callVideoBrowser"));
        auto* browser = window.findChild<VideoBrowser*>(QStringLiteral("VideoBrowser"));
        QVERIFY(browser && browser->isVisible());
        QStringList titles;
        for (int i = 0; i < browser->list()->count(); ++i)
            titles << browser->list()->item(i)->text();
        QVERIFY2(titles.contains(QStringLiteral("Online-Konto einrichten")) && titles.contains(QStringLiteral("Belegbox einrichten")),
                 qPrintable(titles.join(QLatin1Char(','))));
        // The titles were collected in list order, so the index in titles is also the row in the
        // browser.
        VideoDialog* popup = browser->openRow(titles.indexOf(QStringLiteral("Belegbox einrichten")));
        QVERIFY(popup);
        QCOMPARE(popup->videoId(), 504);
        QCOMPARE(popup->windowTitle(), QStringLiteral("Belegbox einrichten"));
        browser->close();
    }

    void whatIfPropertyIsReadByName()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QCOMPARE(window.property("isPlanspielModusActive").toInt(), 0);
    }
};

// The Q_OBJECT class is declared in a .cpp, so its moc output is included below, after the class
// definition.
QUON_TEST(TestFlyouts)
#include "tst_flyouts.moc"
