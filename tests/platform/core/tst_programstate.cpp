/*
 * Checks the state the whole process shares: the current and the available program modes, the
 * database slots of GlobalInst and its tax year. Since this state outlives a single test, init()
 * resets it and the captured log before every test function and data row. Modes are bit masks, and
 * the two queries on them combine bits in different ways.
 */
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

using KltPlatformApi::LogCapture;

// KLT::Project's modes and the GlobalInst slots.
class TestProgramState : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        KLT::Project::reset();
        GlobalInst::reset();
        LogCapture::clear();
    }

    void isModiActive_data()
    {
        QTest::addColumn<quint32>("current");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<bool>("expected");
        QTest::newRow("single mode") << quint32(EUE) << quint32(EUE) << true;
        QTest::newRow("other mode") << quint32(EUE) << quint32(GEF_ONLY) << false;
        // One common bit is enough here: a mask may hold many modes and the current one must be
        // among them. Zero on either side gives no.
        QTest::newRow("EST_MODUL holds the preview") << quint32(PROGNOSE) << quint32(EST_MODUL) << true;
        QTest::newRow("EST_MODUL lacks the wage-tax reduction") << quint32(FREIBETRAG) << quint32(EST_MODUL) << false;
        QTest::newRow("mask 0x10037 holds it") << quint32(FREIBETRAG) << quint32(0x10037) << true;
        QTest::newRow("cash set with extra bit") << quint32(EUE) << quint32(0x40000200) << true;
        QTest::newRow("no current mode") << quint32(0) << quint32(0xFFFFFFFF) << false;
        QTest::newRow("empty mask") << quint32(EST) << quint32(0) << false;
        QTest::newRow("high bit mode") << quint32(FAHRTENBUCH) << quint32(0x4000000) << true;
    }

    void isModiActive()
    {
        QFETCH(quint32, current);
        QFETCH(quint32, mask);
        QFETCH(bool, expected);
        KLT::Project::setCurrentModi(current);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), current);
        QCOMPARE(KLT::Project::isModiActive(mask), expected);
    }

    void availableModes()
    {
        KLT::Project::setAvailibleModi(EST | PROGNOSE);
        KLT::Project::addAvailibleModi(GEF_ONLY);
        QVERIFY(KLT::Project::isModiAvailible(GEF_ONLY));
        // Availability needs every bit asked for. EST with GEF_ONLY passes, while EST with
        // FREIBETRAG fails below although EST itself is available; an empty question is answered
        // with no.
        QVERIFY(KLT::Project::isModiAvailible(EST | GEF_ONLY));
        QVERIFY(!KLT::Project::isModiAvailible(FREIBETRAG));
        QVERIFY(!KLT::Project::isModiAvailible(EST | FREIBETRAG));
        QVERIFY(!KLT::Project::isModiAvailible(0));
        KLT::Project::setAvailibleModi(0);
        QVERIFY(!KLT::Project::isModiAvailible(EST));
    }

    void databaseSlots()
    {
        GlobalInst& g = *KLT::global::GetGlobal();
        g.SetDB_Name(0, QStringLiteral("main19.mdb"));
        g.SetDB_Odbc_Name(0, QStringLiteral("Varkel"));
        g.SetDB_Dir(29, QStringLiteral("/daten"));
        QCOMPARE(g.GetDB_Name(0), QStringLiteral("main19.mdb"));
        QCOMPARE(g.GetDB_Odbc_Name(0), QStringLiteral("Varkel"));
        QCOMPARE(g.GetDB_Dir(29), QStringLiteral("/daten"));
        // Slot 29 is the last valid one; its name was not set, which gives an empty text and no
        // error.
        QVERIFY(g.GetDB_Name(29).isEmpty());
        QVERIFY(!LogCapture::errorWritten());

        // Outside 0..29: an internal error, nothing stored, empty answers.
        g.SetDB_Odbc_Name(30, QStringLiteral("x"));
        g.SetDB_Name(-1, QStringLiteral("x"));
        QVERIFY(g.GetDB_Odbc_Name(30).isEmpty());
        // Two rejected writes and one rejected read make three entries. The first comes from slot
        // 30, whose number its text must show.
        QCOMPARE(LogCapture::asserts().size(), 3);
        QVERIFY(LogCapture::asserts().first().text.contains(QLatin1String("30")));

        GlobalInst::reset();
        QVERIFY(GlobalInst::instance().GetDB_Name(0).isEmpty());
    }

    void taxYearOffset()
    {
        GlobalInst& g = GlobalInst::instance();
        g.setSteuerjahr(2018);
        // The argument is an offset added to the stored year: 2018 + 1 = 2019.
        QCOMPARE(g.getSteuerjahr_4(0), 2018);
        QCOMPARE(g.getSteuerjahr_4(1), 2019);
    }
};

QUON_TEST(TestProgramState)
#include "tst_programstate.moc"
