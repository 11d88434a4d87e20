// The client-management mode of the program parameters, as command 1254 sets it.
#include <platform/core/varkelparameter.h>
#include <tests/support/testmain.h>

class TestVarkelMvMode : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { VarkelParameter::setMVMode(0); }
    void mode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mv");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("client management") << 1 << true;
        QTest::newRow("other value") << 2 << true;
    }
    void mode()
    {
        QFETCH(int, mode);
        QFETCH(bool, mv);
        QVERIFY(!VarkelParameter::isMVMode());
        VarkelParameter::setMVMode(mode);
        QCOMPARE(VarkelParameter::mvMode(), mode);
        QCOMPARE(VarkelParameter::isMVMode(), mv);
    }
};

QUON_TEST(TestVarkelMvMode)
#include "tst_varkelmvmode.moc"
