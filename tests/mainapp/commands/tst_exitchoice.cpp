// The exit command in the FENKO edition: the way out is chosen before
// anything is closed; "Programm beenden" is remembered for a second exit.
#include <mainapp/commands/commandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/globalinst.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>

namespace Ia = KltServices::Interaction;

// Sends the exit command to a real main window with a scripted selection standing in for the user,
// then reads the outcome from the window's state: flag 0x8000 for quitting, an emptied file name
// for going back to the program selection.
class TestExitChoice : public QObject
{
    Q_OBJECT
private slots:
    // The edition flag lives in the global instance and outlasts the window, so it is reset after
    // each row, even when a failed compare left the test early.
    void cleanup() { GlobalInst::instance().setFENKOVersion(false); }

    void exitChoice_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("quitFlag");
        QTest::addColumn<bool>("closePosted");
        // An empty choice stands for cancelling the selection; neither the flag nor the file name
        // may then change.
        QTest::newRow("no choice: nothing closed") << QString() << false << false;
        QTest::newRow("Zurück zur Programmauswahl") << QStringLiteral("Zurück zur Programmauswahl") << false << true;
        QTest::newRow("Programm beenden") << QStringLiteral("Programm beenden") << true << false;
    }
    void exitChoice()
    {
        QFETCH(QString, choice);
        QFETCH(bool, quitFlag);
        QFETCH(bool, closePosted);
        QuonFixture fixture;
        GlobalInst::instance().setFENKOVersion(true);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.setFName(QStringLiteral("/tmp/fall.quon"));
        Ia::ScriptGuard script;
        if (choice.isEmpty())
            script.expect(Ia::Kind::Selection).title(QStringLiteral("Beenden")).cancel();
        else
            script.expect(Ia::Kind::Selection).title(QStringLiteral("Beenden")).answer(choice);
        // The command returns 1 in all three rows, the cancelled one included, so the result
        // doesn't tell the choices apart; the checks below do.
        QCOMPARE(KLT::global::SendQtWmCommand(window, cmd::Exit, 0u), 1);
        QVERIFY(script.verify());
        QCOMPARE(window.testFlag(0x8000), quitFlag);
        QCOMPARE(window.getFName().isEmpty(), closePosted);
        if (closePosted) {
            // The close that follows asks no save question.
            Ia::ScriptGuard silent;
            // Delivers what the command posted while the guard without expectations is in place,
            // so that a question asked by the close happens under it.
            QCoreApplication::sendPostedEvents();
            QVERIFY(silent.verify());
        }
        if (quitFlag) {
            // A second exit asks nothing.
            Ia::ScriptGuard none;
            QCOMPARE(KLT::global::SendQtWmCommand(window, cmd::Exit, 0u), 1);
            QVERIFY(none.verify());
        }
        GetFensterStack(-1);
    }
};

QUON_TEST(TestExitChoice)
#include "tst_exitchoice.moc"
