/*
 * Exercises the start center from its plain rules up to a click that loads a real file. The rule
 * tests call static functions and compare numbers and orders, while the window tests build a
 * QuonFixture first and then construct the real widgets. Recent-file rows come from entries in the
 * shared kltDateiXml store, so a test adds its entries before it builds the widget that shows
 * them. The last test joins the parts: a stored entry becomes a button, and clicking it changes
 * both the open file and the current program mode of the main window.
 */
#include <mainapp/caseopen/lastprojects.h>
#include <mainapp/startcenterwindow/cloudfile.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/modetable.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QMenu>
#include <QTest>

namespace {
// Counts the command events a stand-in main widget receives.
struct CommandCatcher : QWidget {
    QList<unsigned> ids;
    bool event(QEvent* e) override
    {
        // The cast picks out command events by their C++ class. Returning true marks them as
        // handled; other events go on to QWidget, so the widget still shows and closes normally.
        if (auto* c = dynamic_cast<kxCommandEvt*>(e)) {
            ids << c->getCommandId();
            return true;
        }
        return QWidget::event(e);
    }
};

// A cloudId of 0 means a local file; any other value sets the id and an account name together. A
// failing QVERIFY marks the test as failed but returns from this helper only, so the caller runs
// on.
void addRecent(const QString& path, quint32 mode, bool pinned = false, int cloudId = 0)
{
    kltDateiXmlEntry e(path, mode);
    e.setPinned(pinned);
    if (cloudId) {
        e.setCloudFileId(cloudId);
        e.setCloudAccountName(QStringLiteral("konto"));
    }
    QVERIFY(kltDateiXml::instance()->addEntry(e));
}
} // namespace

class TestStartCenter : public QObject
{
    Q_OBJECT
private slots:
    void windowHeight_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("height");
        // The margin is not constant: a screen 900 high leaves 70 pixels, one 1000 high leaves
        // 102. A null rectangle has no height to work from, and the rule then answers 872.
        QTest::newRow("900 high") << QRect(0, 0, 1600, 900) << 830;
        QTest::newRow("1000 high") << QRect(0, 0, 1600, 1000) << 898;
        QTest::newRow("no screen") << QRect() << 872;
    }
    void windowHeight()
    {
        QFETCH(QRect, available);
        QFETCH(int, height);
        QCOMPARE(StartCenterRules::windowHeight(available), height);
    }

    void leftWidthFollowsLargeFonts()
    {
        // Going from 13 to 14 widens the left part by 8, from 455 to 463.
        QCOMPARE(StartCenterRules::leftWidth(13), 455);
        QCOMPARE(StartCenterRules::leftWidth(14), 463);
    }

    void modeTable()
    {
        // Modes are single bits. 0x20000 and 0x2000 differ by one hex digit but behave
        // differently: the first has video 121, the second has none, shown by -1 and an empty
        // picture key.
        QCOMPARE(StartCenterRules::videoId(0x20000), 121);
        QCOMPARE(StartCenterRules::modeTitle(0x20000), QStringLiteral("Umsatzsteuer-Voranmeldung"));
        QCOMPARE(StartCenterRules::videoId(4), 101);
        QCOMPARE(StartCenterRules::videoId(0x2000), -1);
        QVERIFY(StartCenterRules::videoPictureKey(0x2000).isEmpty());
    }

    void buttonOrder_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<quint32>("available");
        QTest::addColumn<QVector<quint32>>("order");
        QTest::newRow("only mode 4 gives the button of mode 1") << "VK_STD" << 4u << QVector<quint32>{1};
        // The available modes are OR-ed into one mask, and the result lists them in button order.
        // Here that order happens to follow the bit values.
        QTest::newRow("logbook after the salary calculator")
            << "VK_STD" << (0x1u | 0x200u | 0x4000u | 0x4000000u) << QVector<quint32>{1, 0x200, 0x4000, 0x4000000};
        // Same mask as the row above, so the edition alone moves 0x4000000 ahead of 0x4000.
        QTest::newRow("logbook edition: logbook after 512")
            << "VK_FABU" << (0x1u | 0x200u | 0x4000u | 0x4000000u) << QVector<quint32>{1, 0x200, 0x4000000, 0x4000};
    }
    void buttonOrder()
    {
        QFETCH(QString, edition);
        QFETCH(quint32, available);
        QFETCH(QVector<quint32>, order);
        QuonFixture fixture;
        const QString saved = kxOptionsGlobal::edition();
        // buttonModes() takes no arguments. It depends on the global edition and the global mode
        // mask, so both must be set before the call.
        kxOptionsGlobal::setEdition(edition);
        KLT::Project::setAvailibleModi(available);
        QCOMPARE(StartCenterRules::buttonModes(), order);
        kxOptionsGlobal::setEdition(saved);
    }

    void windowIsCentredOnTheScreen()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        // The screen size has to be in place before the window is constructed, because size and
        // position are checked straight after the constructor.
        desktop.setScreenGeometry(QRect(0, 0, 1920, 900));
        KLT_StartCenter window(nullptr);
        QCOMPARE(window.height(), 830);
        QCOMPARE(window.width(), 1110);
        // Centring leaves (1920 - 1110) / 2 = 405 on the left and (900 - 830) / 2 = 35 at the top.
        QCOMPARE(window.pos(), QPoint(405, 35));
        QCOMPARE(window.windowTitle(), QStringLiteral("Startcenter"));
    }

    void closingPostsEndCommandAndStays()
    {
        QuonFixture fixture;
        CommandCatcher main;
        kxCommonApplication::setMainWidget(&main);
        KLT_StartCenter window(nullptr);
        window.show();
        // QWidget::close() returns false when the close event is ignored, which is how the window
        // refuses to go away.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        // The command is posted, not sent, so it reaches the catcher only once the event loop has
        // run.
        QCoreApplication::processEvents();
        QCOMPARE(main.ids, QList<unsigned>{3068});
        // The catcher is a local variable; the global pointer is cleared before it is destroyed.
        kxCommonApplication::setMainWidget(nullptr);
    }

    void recentRowPinsAndCloudEntries()
    {
        QuonFixture fixture;
        addRecent(QStringLiteral("/f/cloud.quon"), 1, false, 7);
        {
            // Only a cloud entry while the cloud store is inactive: no row.
            KLT_StartCenterWidget widget(nullptr);
            QVERIFY(widget.recentButtons().isEmpty());
        }
        addRecent(QStringLiteral("/f/a.quon"), 1, true);
        addRecent(QStringLiteral("/f/b.quon"), 2);
        KLT_StartCenterWidget widget(nullptr);
        // The store now holds three entries, but the cloud one still gets no button. One pinned
        // and one unpinned row remain, which is what calls for the separator.
        QCOMPARE(widget.recentButtons().size(), 2);
        QVERIFY(widget.hasPinSeparator());

        kxFileButton* pinned = nullptr;
        for (kxFileButton* b : widget.recentButtons())
            if (b->getXmlEntry().isPinned())
                pinned = b;
        QVERIFY(pinned);
        // The caller owns the menu that is returned, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(widget.buildRecentFileMenu(pinned));
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Fixierung aufheben"));
        QCOMPARE(menu->actions().size(), 4);  // pin, remove, separator, properties
        menu.reset();
        // Unpinning the last pinned entry stores it and drops the separator.
        widget.runRecentFileMenuChoice(pinned, 1);
        QVERIFY(!widget.hasPinSeparator());
        // Looks the entry up in the store by the hash of its path, so this proves the change was
        // saved and not just made on the button.
        QVERIFY(!kltDateiXml::instance()
                     ->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(QStringLiteral("/f/a.quon")))
                     .isPinned());
    }

    void cloudMenuOffersOnlyPinning()
    {
        QuonFixture fixture;
        kltDateiXmlEntry e(QStringLiteral("/f/cloud.quon"), 1);
        e.setCloudFileId(7);
        kxFileButton button(e, nullptr);
        KLT_StartCenterWidget widget(nullptr);
        // The button was never part of the widget's row; the menu is built from the entry the
        // button carries. The cloud file id leaves one action, and as the entry is unpinned it
        // offers pinning.
        std::unique_ptr<QMenu> menu(widget.buildRecentFileMenu(&button));
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Datei in der Liste fixieren"));
    }

    void cloudRecord_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("taxType");
        // Three mode bits with their tax type codes; the prognosis mode counts as income tax, EST.
        QTest::newRow("vat") << 0x80u << "UST";
        QTest::newRow("trade tax") << 0x100u << "GST";
        QTest::newRow("prognosis") << 0x10000u << "EST";
    }
    void cloudRecord()
    {
        QFETCH(quint32, mode);
        QFETCH(QString, taxType);
        kltDateiXmlEntry e(QStringLiteral("/c/x.quon"), mode);
        e.setCloudFileId(12);
        e.setLastModified(QDateTime(QDate(2019, 2, 3), QTime(14, 5)));
        const cloudFile file = cloudFile::fromRecentEntry(e);
        QCOMPARE(file.taxType, taxType);
        QCOMPARE(file.fileId, 12);
        QCOMPARE(file.lastModifiedText, QStringLiteral("03.02.2019 | 14:05 Uhr"));
    }

    void clickOnRecentFileOpensTheCase()
    {
        QuonFixture fixture;
        const QString path = fixture.dir.filePath(QStringLiteral("musterfall.quon"));
        // Works on a copy in the fixture's directory, so the sample in the source tree stays
        // untouched.
        QVERIFY(QFile::copy(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"), path));
        kxOptionsGlobal::updateOptionData(1, QStringLiteral("UseStartcenter"), QStringLiteral("Private"));
        // The start center was left in another mode; the file's mode is switched to.
        QuonModes::setupMode(1);
        // Mode 2 is current and mode 1 is available too. As the test ends by expecting mode 1, the
        // switch can only come from opening the file.
        KLT::Project::setAvailibleModi(0x1 | 0x2);
        KLT::Project::setCurrentModi(2);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        const quint32 mode = DateiFabrik::VarkelProjectInfo(path, false).getModiToLoadWith();
        // A file used before: in the menu's list and in the start center's.
        LastProjects::record(path);
        addRecent(QDir::toNativeSeparators(path), mode);

        window.showBackStage();
        auto* startCenter = qobject_cast<KLT_StartCenter*>(window.startCenter());
        QVERIFY(startCenter);
        QVERIFY(startCenter->isVisible());
        const QList<kxFileButton*> buttons = startCenter->startCenterWidget()->recentButtons();
        // The file was recorded in two lists but must give one button.
        QCOMPARE(buttons.size(), 1);

        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        // Retries while events are processed, since the file need not be open when the click
        // returns.
        QTRY_COMPARE(QDir::fromNativeSeparators(window.getFName(0)), path);
        QCOMPARE(KLT::Project::getCurrentModi(), PROGRAM_MODE(1));
    }
};

QUON_TEST(TestStartCenter)
#include "tst_startcenter.moc"
