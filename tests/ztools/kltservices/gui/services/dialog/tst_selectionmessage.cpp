/*
 * Checks which answer the modal choice dialog leaves in its int, enum and void forms after a
 * click, a close, the standard button, a script or a run without a window. The tests that open it
 * queue a click with a zero timer before guardedRun(), since that call blocks until the dialog
 * ends, and read answer() afterwards. The script and test-run cases go through the static select()
 * instead. Progress handlers, the main widget provider and the terminal flag are process-wide, so
 * the tests that set them take them back themselves; cleanup() resets only the macro replacer.
 */
#include <platform/services/appcontext.h>
#include <platform/services/guards.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QTimer>

using namespace KltServices;

namespace {
// The values differ from the positions 0 to 2, so an answer that mixed up the two would be
// noticed: position 1 is Verwerfen with value 7.
enum class Choices { Speichern = 3, Verwerfen = 7, Abbrechen = 11 };

const QSize icon(24, 24);

// Clicks the button at position index of the next choice dialog that opens,
// or closes it without a choice when index is -1.
template <typename Box>
void answerNextDialog(int index)
{
    // A zero timer fires only once an event loop runs, here the dialog's own. The helper must
    // therefore be called before guardedRun(), not after it.
    QTimer::singleShot(0, [index] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<Box*>(w);
            // Parent windows and boxes that are not on screen are also among the top-level
            // widgets; the cast and the visibility test pass over them.
            if (!box || !box->isVisible())
                continue;
            if (index < 0)
                box->close();
            else
                box->buttonWidgets.at(index)->click();
            return;
        }
        // QFAIL returns from the lambda only, but it still marks the running test as failed.
        QFAIL("no choice dialog open");
    });
}

QVector<SelectionMessage<int>::Button> intButtons()
{
    // The ids 10 and 20 differ from the positions 0 and 1. One button has only a description and
    // the other only a note, so both optional texts also occur empty.
    return {{10, "ICON_A", icon, "Erste", "Beschreibung eins", ""}, {20, "ICON_B", icon, "Zweite", "", "Hinweis"}};
}

QVector<SelectionMessage<Choices>::Button> enumButtons()
{
    // Description and note are left to their defaults.
    return {{Choices::Speichern, "ICON_SPEICHERN", icon, "Speichern"},
            {Choices::Verwerfen, "ICON_X", icon, "Verwerfen"},
            {Choices::Abbrechen, "ICON_Y", icon, "Abbrechen"}};
}

QVector<SelectionMessage<void>::Button> voidButtons()
{
    using Base = KLT::SelectionMessageBoxBase::ButtonBase;
    // The void form has no values of its own, so its buttons are plain bases and the answer is the
    // position, counted from 0.
    return {Base("I1", icon, "Eins"), Base("I2", icon, "Zwei"), Base("I3", icon, "Drei")};
}
} // namespace

class TestSelectionMessage : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test, also after a failed one, so a replacer set in a test cannot change
    // the texts of the next.
    void cleanup() { setMacroReplacer(nullptr); }

    // ---- answered by a click or by closing, in the real modal run

    void intFormClickAndClose()
    {
        SelectionMessage<int> message(nullptr, "Titel", "Frage?", QString(), intButtons(), KLT::DialogButton::Cancel, "");
        answerNextDialog<SelectionMessage<int>>(1);
        QCOMPARE(message.guardedRun(), int(QDialog::Accepted));
        QCOMPARE(message.answer(), 20);
        // The same object runs a second time, so a 20 left over from the first run would show
        // here.
        answerNextDialog<SelectionMessage<int>>(-1);
        QCOMPARE(message.guardedRun(), int(QDialog::Rejected));
        QCOMPARE(message.answer(), -1);  // an earlier run's choice does not survive
    }

    void voidFormAnswersThePosition()
    {
        SelectionMessage<void> message(nullptr, "Titel", "Frage?", voidButtons(), KLT::DialogButton::NoButton, "");
        answerNextDialog<SelectionMessage<void>>(2);
        message.guardedRun();
        QCOMPARE(message.answer(), 2);
        answerNextDialog<SelectionMessage<void>>(-1);
        message.guardedRun();
        QCOMPARE(message.answer(), -1);
    }

    void enumFormAnswersTheEnumerator()
    {
        SelectionMessage<Choices> message(nullptr, "Titel", "Frage?", QString(), enumButtons(), KLT::DialogButton::Close, "");
        answerNextDialog<SelectionMessage<Choices>>(1);
        message.guardedRun();
        QCOMPARE(message.answer(), std::optional<Choices>(Choices::Verwerfen));
        answerNextDialog<SelectionMessage<Choices>>(-1);
        message.guardedRun();
        // An enum has no spare value like -1 for "nothing chosen"; the empty optional and noChoice
        // say it instead.
        QVERIFY(!message.answer().has_value());
        QVERIFY(message.noChoice);
    }

    void standardButtonEndsWithoutChoice()
    {
        SelectionMessage<int> message(nullptr, "Titel", "Frage?", QString(), intButtons(), KLT::DialogButton::Cancel, "");
        QVERIFY(message.standardButton());
        QCOMPARE(message.standardButton()->text(), QStringLiteral("Abbrechen"));
        // The button is the timer's context object, so the click would be dropped if the button
        // were gone before the timer fires.
        QTimer::singleShot(0, message.standardButton(), &QPushButton::click);
        QCOMPARE(message.guardedRun(), int(QDialog::Rejected));
        QCOMPARE(message.answer(), -1);
    }

    void runIsGuardedAndResumesOnlyWhatItPaused()
    {
        int resumed = 0;
        bool running = true;
        // The first handler tells whether a progress display is running, the second counts how
        // often it is resumed.
        KltProgressBar::setHandlers([&running] { return running; }, [&resumed] { ++resumed; });
        QWidget behind;
        behind.show();
        DialogHelper::setMainWidgetProvider([&behind] { return &behind; });
        SelectionMessage<int> message(&behind, "Titel", "Frage?", QString(), intButtons(), KLT::DialogButton::NoButton, "");
        // Starts at -1, a value no count can have, so a lambda that never ran is told apart from a
        // run without a cover.
        int coversDuringRun = -1;
        QTimer::singleShot(0, [&] {
            // The cover exists only while the dialog is open, so it has to be counted before the
            // click ends the run.
            coversDuringRun = DarkenWidgetRAII::activeCount();
            message.buttonWidgets.first()->click();
        });
        message.guardedRun();
        QCOMPARE(coversDuringRun, 1);
        QCOMPARE(DarkenWidgetRAII::activeCount(), 0);
        QCOMPARE(resumed, 1);
        // With nothing running there is nothing to pause, so the second run must leave the count
        // at 1.
        running = false;
        answerNextDialog<SelectionMessage<int>>(0);
        message.guardedRun();
        QCOMPARE(resumed, 1);
        // Handlers and provider refer to local variables of this test and must be gone before
        // those are.
        KltProgressBar::setHandlers(nullptr, nullptr);
        DialogHelper::setMainWidgetProvider(nullptr);
    }

    // ---- the frame

    void buttonsStandInOrderFirstHasFocus()
    {
        QWidget parent;
        parent.show();
        SelectionMessage<Choices> message(&parent, "Titel", "Frage?", QString(), enumButtons(), KLT::DialogButton::NoButton, "");
        QCOMPARE(message.buttonWidgets.size(), 3);
        QCOMPARE(message.buttonWidgets.at(0)->title(), QStringLiteral("Speichern"));
        QCOMPARE(message.buttonWidgets.at(2)->title(), QStringLiteral("Abbrechen"));
        QCOMPARE(message.buttonWidgets.at(1)->iconKey(), QStringLiteral("ICON_X"));
        QCOMPARE(message.buttonWidgets.at(1)->iconSizeHint(), icon);
        QVERIFY(message.buttonWidgets.at(0)->y() <= message.buttonWidgets.at(1)->y());
        QWidget* focused = nullptr;
        // The focus is read inside the run, before the click closes the dialog; the button clicked
        // is the third, so the click cannot be the reason for the first having the focus.
        QTimer::singleShot(0, [&message, &focused] {
            focused = message.focusWidget();
            message.buttonWidgets.at(2)->click();
        });
        message.guardedRun();
        QCOMPARE(focused, static_cast<QWidget*>(message.buttonWidgets.first()));
        QCOMPARE(message.answer(), std::optional<Choices>(Choices::Abbrechen));
        QCOMPARE(message.windowModality(), Qt::WindowModal);
    }

    void textsPassTheMacroReplacement()
    {
        setMacroReplacer([](const QString& t) { return QString(t).replace("$TR(X)", "Ersetzt"); });
        // Each text gets its own ending, so a title that landed in the description would be
        // noticed.
        QVector<SelectionMessage<int>::Button> buttons = {{1, "$TR(X)", icon, "$TR(X) Titel", "$TR(X) B", "$TR(X) N"}};
        SelectionMessage<int> message(nullptr, "$TR(X) T", "$TR(X) F", "$TR(X) D", buttons, KLT::DialogButton::NoButton, "");
        QCOMPARE(message.titleText(), QStringLiteral("Ersetzt T"));
        QCOMPARE(message.text(), QStringLiteral("Ersetzt F"));
        QCOMPARE(message.detailsText(), QStringLiteral("Ersetzt D"));
        QCOMPARE(message.buttonWidgets.first()->title(), QStringLiteral("Ersetzt Titel"));
        QCOMPARE(message.buttonWidgets.first()->description(), QStringLiteral("Ersetzt B"));
        QCOMPARE(message.buttonWidgets.first()->note(), QStringLiteral("Ersetzt N"));
        QCOMPARE(message.buttonWidgets.first()->iconKey(), QStringLiteral("$TR(X)"));  // unchanged
        QCOMPARE(buttons.first().title, QStringLiteral("$TR(X) Titel"));  // the caller's list stays
    }

    void withoutParentTheDialogParentIsUsed()
    {
        QWidget main;
        main.show();
        // The provider stands in for the program's main window, which the dialog takes as parent
        // when the caller passes none.
        DialogHelper::setMainWidgetProvider([&main] { return &main; });
        SelectionMessage<void> message(nullptr, "Titel", "Frage?", voidButtons(), KLT::DialogButton::NoButton, "");
        QCOMPARE(message.parentWidget(), &main);
        DialogHelper::setMainWidgetProvider(nullptr);
    }

    void emptyButtonListOnlyCloses()
    {
        SelectionMessage<int> message(nullptr, "Titel", "Frage?", QString(), {}, KLT::DialogButton::Close, "");
        QVERIFY(message.buttonWidgets.isEmpty());
        // With no buttons to click, closing is the way out, and it counts as no choice.
        answerNextDialog<SelectionMessage<int>>(-1);
        QCOMPARE(message.guardedRun(), int(QDialog::Rejected));
        QCOMPARE(message.answer(), -1);
    }

    // ---- the program's test run and terminal applications: no window

    void testRunShowsNothing()
    {
        // In test mode each form gives its own "no answer" at once: -1 for int and void, an empty
        // optional for the enum.
        TestModeGuard testMode(true);
        QCOMPARE(SelectionMessage<int>::select(nullptr, "T", "F", QString(), intButtons(), KLT::DialogButton::NoButton, ""), -1);
        QCOMPARE(SelectionMessage<void>::select(nullptr, "T", "F", voidButtons(), KLT::DialogButton::NoButton, ""), -1);
        QVERIFY(!SelectionMessage<Choices>::select(nullptr, "T", "F", QString(), enumButtons(), KLT::DialogButton::NoButton, "")
                     .has_value());
        SelectionMessage<int> message(nullptr, "T", "F", QString(), intButtons(), KLT::DialogButton::NoButton, "");
        // The code 1 equals QDialog::Accepted although nobody chose anything, so callers have to
        // look at answer() and not at this result.
        QCOMPARE(message.exec(), 1);
        QVERIFY(!message.isVisible());
        QCOMPARE(message.answer(), -1);
    }

    void terminalApplicationWarns()
    {
        AppContext::instance().setTerminalApplication(true);
        // Must be announced before the call that warns; QTest also fails the test if the warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg, "message box in terminal application");
        SelectionMessage<int> message(nullptr, "T", "F", QString(), intButtons(), KLT::DialogButton::NoButton, "");
        QCOMPARE(message.exec(), 1);
        // Taken back before the last comparison, because a failing QCOMPARE leaves the function at
        // once.
        AppContext::instance().setTerminalApplication(false);
        QCOMPARE(message.answer(), -1);
    }

    // ---- a test's script answers through the interaction seam

    void scriptAnswersEachForm()
    {
        // The expectations are used up in order, one for each select() below: by title, by
        // position, cancelled, and by title again.
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Selection).title("Wahl").answer("Zweite");
        script.expect(Interaction::Kind::Selection).title("Wahl").answerIndex(0);
        script.expect(Interaction::Kind::Selection).title("Wahl").cancel();
        script.expect(Interaction::Kind::Selection).title("Wahl").answer("Drei");
        QCOMPARE(SelectionMessage<int>::select(nullptr, "Wahl", "F", QString(), intButtons(), KLT::DialogButton::NoButton, ""), 20);
        QCOMPARE(SelectionMessage<Choices>::select(nullptr, "Wahl", "F", QString(), enumButtons(), KLT::DialogButton::NoButton, ""),
                 std::optional<Choices>(Choices::Speichern));
        QVERIFY(!SelectionMessage<Choices>::select(nullptr, "Wahl", "F", QString(), enumButtons(), KLT::DialogButton::NoButton, "")
                     .has_value());
        // The script names the title "Drei", and the void form turns it into position 2.
        QCOMPARE(SelectionMessage<void>::select(nullptr, "Wahl", "F", voidButtons(), KLT::DialogButton::NoButton, ""), 2);
        QVERIFY(script.verify());
        QCOMPARE(script.asked().first().buttons, (QStringList{"Erste", "Zweite"}));
    }

    void scriptTakesPrecedenceOverTheTestRun()
    {
        // Without the script this mode would give -1; the 20 shows that the script is asked first.
        TestModeGuard testMode(true);
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Selection).answerIndex(1);
        QCOMPARE(SelectionMessage<int>::select(nullptr, "T", "F", QString(), intButtons(), KLT::DialogButton::NoButton, ""), 20);
        QVERIFY(script.verify());
    }
};

QUON_TEST(TestSelectionMessage)
#include "tst_selectionmessage.moc"
