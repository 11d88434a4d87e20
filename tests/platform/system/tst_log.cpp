#include <tests/support/testmain.h>

#include <platform/system/log.h>

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void logsWithoutCrash()
    {
        kx_logInfo(QStringLiteral("hello"));
        QVERIFY(true);
    }
};
QUON_TEST(TestLog)
#include "tst_log.moc"
