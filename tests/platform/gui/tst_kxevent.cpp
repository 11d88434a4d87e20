/*
 * Checks the application's own events on two paths: sent, where the handler has finished before
 * the call returns, and posted, where nothing arrives until the event loop delivers it.
 * RecordingWindow stands at the receiving end and notes what reaches command() and customEvent().
 * Other tests look at the events alone: their default values, who owns a payload, and which
 * handling a combination of update flags selects. Tests that register a main widget must take it
 * back before their window is destroyed.
 */
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxwmcommand.h>
#include <tests/support/testmain.h>

#include <memory>

namespace {
// Records the commands and update events that reach it.
class RecordingWindow : public kxSteuerMainWindow
{
public:
    RecordingWindow() : kxSteuerMainWindow(nullptr, Qt::WindowFlags()) {}
    int command(kxCommandEvt* event) override
    {
        ids << event->getCommandId();
        texts << event->getStringParam();
        kinds << event->getParamKind();
        params << event->getLParam();
        // Only 42 gets an answer of its own, a value that can be recognised when it comes back to
        // the sender; the base class decides on all others.
        return event->getCommandId() == 42 ? 7 : kxSteuerMainWindow::command(event);
    }
    QList<int> ids;
    QStringList texts;
    QList<int> kinds;
    QList<qintptr> params;
    QList<quint32> updates;

protected:
    void customEvent(QEvent* event) override
    {
        // Update events stop here, so only their flags are noted and the base class does no real
        // update.
        if (event->type() == kxUpdateGuiEvent::EventType) {
            updates << static_cast<kxUpdateGuiEvent*>(event)->flags();
            return;
        }
        kxSteuerMainWindow::customEvent(event);
    }
};

// Reports its own destruction through a flag owned by the test, which must outlive it.
struct Tracked {
    explicit Tracked(bool* gone) : gone(gone) {}
    ~Tracked() { *gone = true; }
    bool* gone;
};
} // namespace

class TestKxEvent : public QObject
{
    Q_OBJECT
private slots:
    void commandEventDefaults()
    {
        RecordingWindow w;
        kxCommandEvt event(&w, 3079);
        QCOMPARE(int(event.type()), 1001);
        QCOMPARE(event.getMsgID(), 273u);
        QCOMPARE(event.getWParam(), 3079u);
        QCOMPARE(event.getLParam(), qintptr(0));
        QCOMPARE(event.getReserved(), 0u);
        QVERIFY(event.getStringParam().isEmpty());
        QCOMPARE(event.getFlag(), false);
        QCOMPARE(event.getParamKind(), 0);
        QCOMPARE(event.getTarget(), static_cast<QWidget*>(&w));
    }

    void commandIdIsSixteenBit()
    {
        RecordingWindow w;
        // Only the low 16 bits arrive: 0x10BFF loses its top bit and becomes 0x0BFF.
        KLT::global::SendQtWmCommand(w, 0x10BFFu, 0u);
        QCOMPARE(w.ids, QList<int>{0x0BFF});
        kxCommandEvt direct(&w, static_cast<quint16>(0xFFFF));
        // The largest id stays 65535 and is not widened as a negative number.
        QCOMPARE(direct.getWParam(), 0xFFFFu);
    }

    void postedCommandArrivesFromTheEventLoop()
    {
        RecordingWindow w;
        KLT::global::PostQtWmCommand(w, 3063, 5u);
        KLT::global::PostQtWmCommand(w, 1292, QStringLiteral("C:/fall.quo"));
        // Posting only queues the events; both are delivered by the next call, in the order they
        // were posted.
        QVERIFY(w.ids.isEmpty());
        QCoreApplication::sendPostedEvents(&w);
        QCOMPARE(w.ids, (QList<int>{3063, 1292}));
        QCOMPARE(w.params.first(), qintptr(5));
        QCOMPARE(w.texts.last(), QStringLiteral("C:/fall.quo"));
        // The parameter kind tells the handler what it got: 0 for the number, 6 for the string.
        QCOMPARE(w.kinds, (QList<int>{0, 6}));
    }

    void sentCommandIsHandledBeforeReturn()
    {
        RecordingWindow w;
        // The handler's return value passes through to the sender, which is possible only because
        // the event is handled at once.
        QCOMPARE(KLT::global::SendQtWmCommand(w, 42, 0u), 7);
        QCOMPARE(w.ids, QList<int>{42});
        QCOMPARE(KLT::global::SendQtWmCommand(w, 43, QStringLiteral("x")), 0);  // not known anywhere
    }

    void payloadNotTakenIsFreedWithTheEvent()
    {
        bool gone = false;
        {
            // The inner block ends the event's life before the flag is checked.
            kxCommandEvt event(nullptr, 2100);
            event.setPayload(std::make_unique<Tracked>(&gone));
            QVERIFY(event.hasPayload<Tracked>());
            QVERIFY(!event.takePayload<QString>());  // wrong type leaves it in place
            QVERIFY(!gone);
        }
        QVERIFY(gone);
    }

    void payloadTakenBelongsToTheHandler()
    {
        bool gone = false;
        std::unique_ptr<Tracked> taken;
        {
            kxCommandEvt event(nullptr, 2100);
            event.setPayload(std::make_unique<Tracked>(&gone));
            taken = event.takePayload<Tracked>();
            // Taking moves the ownership out, so the event has nothing left to free and the object
            // lives until taken is reset.
            QVERIFY(!event.hasPayload<Tracked>());
        }
        QVERIFY(taken);
        QVERIFY(!gone);
        taken.reset();
        QVERIFY(gone);
    }

    // Several flags may be set, but one handling results. The rows fix the rank 0x80, 0x100,
    // 0x400, 0x800, 0x1000: 0x1C00 is 0x400, 0x800 and 0x1000 together and counts as 0x400.
    void updateFlagPrecedence_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("handling");
        QTest::newRow("none") << 0x0u << int(kxUpdateGuiEvent::FullRebuild);
        // Bits below 0x80 alone mean a full rebuild, just as no flag does, but they give way to
        // 0x80: 0x96 is 0x80 plus 0x16.
        QTest::newRow("0x6e") << 0x6Eu << int(kxUpdateGuiEvent::FullRebuild);
        QTest::newRow("0x80") << 0x80u << int(kxUpdateGuiEvent::DeferredPersonData);
        QTest::newRow("0x180 is 0x80") << 0x180u << int(kxUpdateGuiEvent::DeferredPersonData);
        QTest::newRow("0x96 is 0x80") << 0x96u << int(kxUpdateGuiEvent::DeferredPersonData);
        QTest::newRow("0x100") << 0x100u << int(kxUpdateGuiEvent::CheckAfterClose);
        QTest::newRow("0x1500 is 0x100") << 0x1500u << int(kxUpdateGuiEvent::CheckAfterClose);
        QTest::newRow("0x400") << 0x400u << int(kxUpdateGuiEvent::OpenDefaultDialog);
        QTest::newRow("0x1c00 is 0x400") << 0x1C00u << int(kxUpdateGuiEvent::OpenDefaultDialog);
        QTest::newRow("0x800") << 0x800u << int(kxUpdateGuiEvent::AssociationPersonData);
        QTest::newRow("0x1800 is 0x800") << 0x1800u << int(kxUpdateGuiEvent::AssociationPersonData);
        QTest::newRow("0x1000") << 0x1000u << int(kxUpdateGuiEvent::ClientManagementRefresh);
        // A flag without a handling must not fall back to the full rebuild that zero gets.
        QTest::newRow("0x200 nothing") << 0x200u << int(kxUpdateGuiEvent::NoHandling);
        QTest::newRow("0x2000 nothing") << 0x2000u << int(kxUpdateGuiEvent::NoHandling);
    }
    void updateFlagPrecedence()
    {
        QFETCH(quint32, flags);
        QFETCH(int, handling);
        kxUpdateGuiEvent event(flags);
        QCOMPARE(int(event.type()), 1101);
        QCOMPARE(event.flags(), flags);
        QCOMPARE(int(event.handling()), handling);
    }

    void updateGuiReachesTheMainWidgetInOrder()
    {
        RecordingWindow w;
        kxCommonApplication::setMainWidget(&w);
        kxCommonMainWindow::updateGui(0x16);
        kxCommonMainWindow::updateGui(0x96);
        QVERIFY(w.updates.isEmpty());
        QCoreApplication::sendPostedEvents(&w);
        // Taken back before the comparison, because a failing QCOMPARE leaves the function at once
        // and the pointer to the local window would stay registered.
        kxCommonApplication::setMainWidget(nullptr);
        // Two updates waiting together are not merged, although 0x96 contains all bits of 0x16.
        QCOMPARE(w.updates, (QList<quint32>{0x16, 0x96}));
        kxCommonMainWindow::updateGui(0x4);  // no main widget: dropped, no crash
    }

    void checkGuiAfterCloseEventCarriesItsFields()
    {
        kxCheckGuiAfterCloseEvent event(17, 2, true);
        QCOMPARE(int(event.type()), 1102);
        QCOMPARE(event.childId(), 17);
        QCOMPARE(event.windowMode(), 2);
        QVERIFY(event.statusFlag8());
    }

    void exitCommandClosesTheWindow()
    {
        RecordingWindow w;
        w.show();
        // The command is sent, not posted, so the window is already closed when the answer 1
        // arrives.
        QCOMPARE(KLT::global::SendQtWmCommand(w, kxcmd::Exit, 0u), 1);
        QVERIFY(!w.isVisible());
    }
};

QUON_TEST(TestKxEvent)
#include "tst_kxevent.moc"
