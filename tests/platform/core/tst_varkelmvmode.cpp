// The client-management mode of the program parameters, as command 1254 and
// the command line's CLIENT switch set it, and the association mode.
#include <platform/core/varkelparameter.h>
#include <tests/support/testmain.h>

// Both modes are static and outlast a test, so cleanup() sets them back to 0. mode() depends on
// this when it expects no client management at its start.
class TestVarkelMvMode : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        VarkelParameter::setMVMode(0);
        VarkelParameter::setEKVMode(0);
    }
    void mode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mv");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("client management") << 1 << true;
        // Any of the non-zero values tried here turns the mode on, while mvMode() keeps the exact
        // number.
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
    void clientSwitch_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("mode");
        QTest::newRow("no switch") << false << QString() << 0;
        QTest::newRow("bare switch") << true << QString() << 1;
        QTest::newRow("number") << true << "2" << 2;
        // Once the switch is given the result is never 0: "2" is taken as it is, while "0", "-3",
        // "abc" and no value all fall back to 1.
        QTest::newRow("zero still client management") << true << "0" << 1;
        QTest::newRow("negative") << true << "-3" << 1;
        QTest::newRow("not a number") << true << "abc" << 1;
    }
    void clientSwitch()
    {
        QFETCH(bool, given);
        QFETCH(QString, value);
        QFETCH(int, mode);
        QCOMPARE(VarkelParameter::mvModeFromSwitch(given, value), mode);
    }
    void associationModeIsIndependentOfClientManagement()
    {
        VarkelParameter::setEKVMode(1);
        // Reads through the shared object what the static call has set, so both ways must see the
        // same state.
        QVERIFY(kx_getConstVarkelParameterPtr()->isEKVMode());
        QVERIFY(!kx_getConstVarkelParameterPtr()->isMVMode());
        // Both modes are on for a moment here; switching the association mode off must leave
        // client management on.
        VarkelParameter::setMVMode(1);
        VarkelParameter::setEKVMode(0);
        QVERIFY(!VarkelParameter::isEKVMode());
        QVERIFY(VarkelParameter::isMVMode());
    }
};

QUON_TEST(TestVarkelMvMode)
#include "tst_varkelmvmode.moc"
