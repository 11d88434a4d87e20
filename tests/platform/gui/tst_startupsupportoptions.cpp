/*
 * Checks how the command line is split into known switches and plain arguments, how further
 * arguments are appended to an argv array, and how the test state follows from the switches.
 * StartupSupportOptions is built from a list or from argv and then asked by switch name.
 * KLT::testrun::configure() takes such an object and sets what the kx_is... functions answer. That
 * state outlives the object, so each call of configure() replaces the answers of the one before.
 */
#include <platform/gui/kxstartup.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/startupsupportoptions.h>
#include <tests/support/testmain.h>

class TestStartupSupportOptions : public QObject
{
    Q_OBJECT
private slots:
    void switches_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        // A switch without a value and an absent switch both give an empty value, so only has()
        // tells them apart.
        QTest::newRow("plain switch") << QStringList{"quon", "-AUTOSTART"} << "AUTOSTART" << true << "";
        QTest::newRow("with =") << QStringList{"quon", "-INI=/tmp/x.ini"} << "INI" << true << "/tmp/x.ini";
        QTest::newRow("with :") << QStringList{"quon", "-LOG:/tmp/l.txt"} << "LOG" << true << "/tmp/l.txt";
        QTest::newRow("lower case is not a switch") << QStringList{"quon", "-autostart"} << "AUTOSTART" << false << "";
        QTest::newRow("slash is not a switch") << QStringList{"quon", "/CLOSE"} << "CLOSE" << false << "";
        // The first entry is the program path and is skipped even if it looks like a switch.
        QTest::newRow("program path ignored") << QStringList{"-TEST", "x"} << "TEST" << false << "";
        // The value may follow the name without a separator: after TEST the rest, GUITEST, is the
        // value.
        QTest::newRow("test name glued") << QStringList{"quon", "-TESTGUITEST"} << "TEST" << true << "GUITEST";
        // Only the first separator ends the name, so the colon inside the value is kept.
        QTest::newRow("test with sub") << QStringList{"quon", "-TEST=GUITEST:GUI"} << "TEST" << true << "GUITEST:GUI";
        QTest::newRow("unknown switch") << QStringList{"quon", "-FOO"} << "FOO" << false << "";
    }
    void switches()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, name);
        QFETCH(bool, present);
        QFETCH(QString, value);
        StartupSupportOptions options(args);
        QCOMPARE(options.has(name), present);
        QCOMPARE(options.value(name), value);
    }

    void plainArgumentsKeepTheirOrder()
    {
        StartupSupportOptions options(QStringList{"quon", "a.quo", "-RESTORE", "-FOO", "b.quo"});
        // The program name and the known switch are gone, while the unknown -FOO stays in its
        // place with its dash.
        QCOMPARE(options.plainArguments(), (QStringList{"a.quo", "-FOO", "b.quo"}));
        QVERIFY(options.has(QStringLiteral("RESTORE")));
    }

    void fromArgv()
    {
        // The byte arrays provide writable characters for the char* entries, which string literals
        // would not, and have to live as long as argv is used.
        QByteArray a0("quon"), a1("-SPECIALVERSION=7"), a2("-UNINSTALL");
        char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
        StartupSupportOptions options(argv, 3);
        QCOMPARE(options.value(QStringLiteral("SPECIALVERSION")), QStringLiteral("7"));
        QVERIFY(options.has(QStringLiteral("UNINSTALL")));
        QCOMPARE(options.arguments().size(), 3);
    }

    void argumentExpansionAppendsTheExtraArguments()
    {
        QByteArray a0("quon"), a1("-TEST");
        char* argv[] = {a0.data(), a1.data(), nullptr};
        int count = 0;
        // The count is an output: 2 here, and 2 + 2 = 4 with the extra arguments below, which come
        // after the original ones. A null pointer closes the array, as in argv.
        char** plain = KLT::global::expandCommandLineArguments(argv, 2, {}, count);
        QCOMPARE(count, 2);
        QCOMPARE(QByteArray(plain[1]), QByteArray("-TEST"));
        QCOMPARE(plain[2], static_cast<char*>(nullptr));
        char** more = KLT::global::expandCommandLineArguments(
            argv, 2, {QStringLiteral("-platform"), QStringLiteral("windows:dpiawareness=0")}, count);
        QCOMPARE(count, 4);
        QCOMPARE(QByteArray(more[0]), QByteArray("quon"));
        QCOMPARE(QByteArray(more[2]), QByteArray("-platform"));
        QCOMPARE(QByteArray(more[3]), QByteArray("windows:dpiawareness=0"));
    }

    void testRunState()
    {
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon", "-TEST=GUITEST:GUI", "-SUBTEST=GUI"}));
        QVERIFY(kx_isAnyTest());
        QVERIFY(kx_isTest(QStringLiteral("GUITEST")));
        // Upper and lower case do not matter: "gui" matches the GUI given with -SUBTEST.
        QVERIFY(kx_isSubTest(QStringLiteral("gui")));
        QVERIFY(!kx_isSubTest(QStringLiteral("PRINT")));
        // Without -TEST the state goes back to no test, which also keeps it from reaching later
        // code.
        KLT::testrun::configure(StartupSupportOptions(QStringList{"quon"}));
        QVERIFY(!kx_isAnyTest());
        // An empty name must not count as a match when no test is set.
        QVERIFY(!kx_isTest(QString()));
    }
};

QUON_TEST(TestStartupSupportOptions)
#include "tst_startupsupportoptions.moc"
