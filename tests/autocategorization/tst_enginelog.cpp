#include <autocategorization/constants.h>
#include <autocategorization/log.h>
#include <autocategorization/manager.h>
#include <tests/support/testmain.h>

#include <QRegularExpression>

#include <iostream>
#include <sstream>

namespace ac = autocategorization_manager;

// Redirects standard output for the lifetime of the object.
class CoutCapture {
public:
    CoutCapture() : old(std::cout.rdbuf(captured.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old); }
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* old;
};

class EngineLogTest : public QObject {
    Q_OBJECT
private slots:
    void levels_data()
    {
        QTest::addColumn<uint>("level");
        QTest::addColumn<uint>("message");
        QTest::addColumn<bool>("written");
        QTest::newRow("NONE writes no ERROR") << uint(ac::log::NONE) << uint(ac::log::ERROR) << false;
        QTest::newRow("DEBUG writes DEBUG") << uint(ac::log::DEBUG) << uint(ac::log::DEBUG) << true;
        QTest::newRow("DEBUG writes ERROR") << uint(ac::log::DEBUG) << uint(ac::log::ERROR) << true;
        QTest::newRow("INFO drops DEBUG") << uint(ac::log::INFO) << uint(ac::log::DEBUG) << false;
        QTest::newRow("INFO writes WARNING") << uint(ac::log::INFO) << uint(ac::log::WARNING) << true;
        QTest::newRow("ERROR drops WARNING") << uint(ac::log::ERROR) << uint(ac::log::WARNING) << false;
        QTest::newRow("ERROR writes ERROR") << uint(ac::log::ERROR) << uint(ac::log::ERROR) << true;
    }
    void levels()
    {
        QFETCH(uint, level);
        QFETCH(uint, message);
        QFETCH(bool, written);
        ac::log::logger log;
        log.setLevel(level);
        log.setToBuffer(true);
        log.setWithHeader(false);
        QCOMPARE(log.enabled(message), written);
        switch (message) {
        case ac::log::DEBUG: log.debug("m"); break;
        case ac::log::INFO: log.info("m"); break;
        case ac::log::WARNING: log.warning("m"); break;
        default: log.error("m"); break;
        }
        QCOMPARE(QString::fromStdString(log.getBuffer()), written ? QString("m\n\n") : QString());
    }

    // The header names the logger's level, not the message's.
    void headerFormat()
    {
        ac::log::logger log;
        log.setLevel(ac::log::INFO);
        log.setToBuffer(true);
        CoutCapture out;
        log.debug("hidden");
        log.error("Fehler beim Lesen");
        const QString text = QString::fromStdString(log.getBuffer());
        const QRegularExpression header(
            R"(^\[\d{4}-\d\d-\d\d - \d\d:\d\d:\d\d - INFO\]\nFehler beim Lesen\n\n$)");
        QVERIFY2(header.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(QString::fromStdString(out.text()), QString());
    }

    void targets()
    {
        std::ostringstream stream;
        ac::log::logger log;
        log.setLevel(ac::log::DEBUG);
        log.setWithHeader(false);
        {
            CoutCapture out;
            log.warning("to stdout");
            QCOMPARE(QString::fromStdString(out.text()), QString("to stdout\n\n"));
        }
        log.setStream(stream);
        CoutCapture out;
        log.warning("to stream");
        QCOMPARE(QString::fromStdString(stream.str()), QString("to stream\n\n"));
        log.setToBuffer(true);
        log.warning("to buffer");
        QCOMPARE(QString::fromStdString(log.getBuffer()), QString("to buffer\n\n"));
        QCOMPARE(QString::fromStdString(stream.str()), QString("to stream\n\n"));
        QCOMPARE(QString::fromStdString(out.text()), QString());
    }

    void managerDefaults()
    {
        ac::manager m;
        QCOMPARE(QString::fromStdString(m.getVersion()), QString("File not loaded!"));
        QCOMPARE(QString::fromStdString(m.getDate()), QString("File not loaded!"));
        QCOMPARE(QString::fromStdString(m.getEngineVersion()), QString("1.0.000.0"));
        QVERIFY(!m.getLogger()->enabled(ac::log::ERROR));
        m.setLogLevelWarning();
        m.setLogToBuffer(true);
        m.getLogger()->setWithHeader(false);
        m.getLogger()->info("no");
        m.getLogger()->error("yes");
        QCOMPARE(QString::fromStdString(m.getLogBuffer()), QString("yes\n\n"));
        m.setLogLevel();
        QVERIFY(!m.getLogger()->enabled(ac::log::ERROR));
    }
};

QUON_TEST(EngineLogTest)
#include "tst_enginelog.moc"
