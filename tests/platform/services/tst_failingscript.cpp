#include <platform/services/interactiontest.h>
#include <platform/services/message.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>
#include <QProcess>

// Runs this test executable again on a class whose test asks a question its
// script does not expect, and checks that the run fails with that question.
class TestFailingScript : public QObject {
    Q_OBJECT
private slots:
    void unexpectedQuestionFailsTheRunningTest()
    {
        if (qEnvironmentVariableIsSet("QUON_INNER_RUN"))
            QSKIP("inner run");
        QProcess inner;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUON_INNER_RUN"), QStringLiteral("1"));
        inner.setProcessEnvironment(env);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        inner.start(QCoreApplication::applicationFilePath(), {QStringLiteral("TestUnexpectedQuestion")});
        QVERIFY(inner.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(inner.readAll());
        QCOMPARE(inner.exitCode(), 1);
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : TestUnexpectedQuestion::asksUnscripted()")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Unerwartete Frage: message \"Buchungen aktualisieren\"")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("Ihre Buchungen sind bereits auf dem neuesten Stand.")));
        QVERIFY(out.contains(QStringLiteral("FAIL!  : TestUnexpectedQuestion::leavesExpectationOver()")));
        QVERIFY(out.contains(QStringLiteral("Erwartete Frage wurde nicht gestellt: file-save")));
        QVERIFY(out.contains(QStringLiteral("PASS   : TestUnexpectedQuestion::answersScripted()")));
    }
};
QUON_TEST(TestFailingScript)

// Only meaningful inside the run above; skipped in the normal run.
class TestUnexpectedQuestion : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!qEnvironmentVariableIsSet("QUON_INNER_RUN"))
            QSKIP("only run from TestFailingScript");
    }
    void asksUnscripted()
    {
        KltServices::Interaction::ScriptGuard script;
        Hinweis(nullptr, QStringLiteral("Ihre Buchungen sind bereits auf dem neuesten Stand."),
                QStringLiteral("Buchungen aktualisieren"));
    }
    void leavesExpectationOver()
    {
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::FileSave);
    }
    void answersScripted()
    {
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Message).answer(QStringLiteral("OK"));
        Hinweis(nullptr, QStringLiteral("a"), QStringLiteral("b"));
    }
};
QUON_TEST(TestUnexpectedQuestion)
#include "tst_failingscript.moc"
