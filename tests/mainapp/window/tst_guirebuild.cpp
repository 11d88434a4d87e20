/*
 * Posts kxUpdateGuiEvent with chosen flag words to the fixture's window and checks which work the
 * handling did. The evidence comes from the labels in the captured log, the viewer controller's
 * request counter and the rebuild mark in GlobalInst, which is shared state set before the event
 * goes out and read again afterwards. The last test watches the window through an event filter, to
 * see a request that comes back once a modal dialog has closed.
 */
#include "windowfixture.h"

#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QMenuBar>

namespace {
// Counts the update requests that reach the window, by flag word.
struct UpdateSpy : QObject {
    QList<quint32> flags;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == kxUpdateGuiEvent::EventType)
            flags << static_cast<kxUpdateGuiEvent*>(e)->flags();
        // False lets the event go on to the window; true would swallow it and the handling under
        // test would not run.
        return false;
    }
};

// Keeps the log's order and cuts each matching line at the first colon after the prefix, so "... /
// buildMenu: x" gives "buildMenu". A line without a colon gives its whole rest.
QStringList rebuildLabels()
{
    QStringList labels;
    const QString prefix = QStringLiteral("Performance KX_UPDATEGUIEVENT / ");
    for (const QString& t : KltPlatformApi::LogCapture::texts())
        if (t.startsWith(prefix))
            labels << t.mid(prefix.size()).section(QLatin1Char(':'), 0, 0);
    return labels;
}

void deliver(QWidget* window, quint32 flags)
{
    // The event must come from new: postEvent takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(window, new kxUpdateGuiEvent(flags));
    QCoreApplication::sendPostedEvents(window);
    QCoreApplication::sendPostedEvents(window); // follow-ups the handling posted
}
} // namespace

class GuiRebuildTest : public QObject
{
    Q_OBJECT
private slots:
    void fullRebuildOnlyWhenPending_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QStringList>("labels");
        const QStringList tail{"AllgemeineAngabensindvoll", "setMainCaption", "updateLastProject", "ClearRebuildGUI2"};
        QTest::newRow("nothing pending") << false << 0u << QStringList();
        QTest::newRow("nothing pending, desktop") << false << 1u << QStringList();
        QTest::newRow("pending") << true << 0u << QStringList{"ClearRebuildGUI", "buildMenu", "rebuildDesktop"} + tail;
        QTest::newRow("pending, desktop") << true << 1u
                                          << QStringList{"ClearRebuildGUI", "buildMenu", "rebuildDesktop(true)"} + tail;
        // 0x6E sets bits 1, 2, 3, 5 and 6 but not bit 0, so the plain label is expected; bit 0, as
        // in the row above, makes it rebuildDesktop(true).
        QTest::newRow("pending, other low bits") << true << 0x6Eu
                                                 << QStringList{"ClearRebuildGUI", "buildMenu", "rebuildDesktop"} + tail;
    }

    void fullRebuildOnlyWhenPending()
    {
        QFETCH(bool, pending);
        QFETCH(quint32, flags);
        QFETCH(QStringList, labels);
        WindowFixture f;
        // Starts from an empty menu bar, so that actions found afterwards show that the menu was
        // rebuilt.
        f.window->mainMenuBar()->clear();
        if (pending)
            GlobalInst::instance().SetRebuildGUI();
        const int viewerRequests = f.window->viewController()->defaultViewerRequests();
        deliver(f.window.get(), flags);
        QCOMPARE(rebuildLabels(), labels);
        QVERIFY(!GlobalInst::instance().rebuildGUI());
        QCOMPARE(f.window->mainMenuBar()->actions().isEmpty(), !pending);
        QCOMPARE(f.window->viewController()->defaultViewerRequests() > viewerRequests, pending);
    }

    void firstListedFlagWins_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("checksAfterClose");
        QTest::addColumn<bool>("opensDefaultDialog");
        QTest::newRow("0x100") << 0x100u << true << false;
        // 0x500 is 0x400 | 0x100: 0x100 goes first, so the request is counted and no dialog opens.
        // In 0x180 the 0x80 goes first, so the request of 0x100 must stay away.
        QTest::newRow("0x500 is 0x100") << 0x500u << true << false;
        QTest::newRow("0x400") << 0x400u << false << true;
        QTest::newRow("0x1400 is 0x400") << 0x1400u << false << true;
        QTest::newRow("0x180 is 0x80") << 0x180u << false << false;
        QTest::newRow("0x1800 is 0x800") << 0x1800u << false << false;
        QTest::newRow("0x200 has no handler") << 0x200u << false << false;
    }

    void firstListedFlagWins()
    {
        QFETCH(quint32, flags);
        QFETCH(bool, checksAfterClose);
        QFETCH(bool, opensDefaultDialog);
        WindowFixture f;
        GlobalInst::instance().SetRebuildGUI(); // a pending rebuild must not run for these words
        const int viewerRequests = f.window->viewController()->defaultViewerRequests();
        deliver(f.window.get(), flags);
        QCOMPARE(f.window->viewController()->defaultViewerRequests() - viewerRequests, checksAfterClose ? 1 : 0);
        QCOMPARE(f.logged(QStringLiteral("openDefaultDialog: DEFAULTDLG")), opensDefaultDialog);
        QVERIFY(rebuildLabels().isEmpty());
        // The mark is still set: these words leave the pending rebuild for a later event.
        QVERIFY(GlobalInst::instance().rebuildGUI());
    }

    void personDataUpdateWaitsForTheModalDialog()
    {
        WindowFixture f;
        UpdateSpy spy;
        f.window->installEventFilter(&spy);

        deliver(f.window.get(), 0x80); // no modal dialog: nothing follows
        QCOMPARE(spy.flags, QList<quint32>{0x80});

        auto* dialog = new QDialog;
        dialog->setModal(true);
        dialog->show();
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(dialog));
        deliver(f.window.get(), 0x80);
        // Two entries, not three: while the dialog is open the request is not posted again.
        QCOMPARE(spy.flags.size(), 2);
        delete dialog; // closing it posts the request again, once
        QCoreApplication::sendPostedEvents(f.window.get());
        // This second pass would deliver a further repeat, so exactly three entries show that the
        // request came back once.
        QCoreApplication::sendPostedEvents(f.window.get());
        QCOMPARE(spy.flags, (QList<quint32>{0x80, 0x80, 0x80}));
        f.window->removeEventFilter(&spy);
    }
};

QUON_TEST(GuiRebuildTest)
#include "tst_guirebuild.moc"
