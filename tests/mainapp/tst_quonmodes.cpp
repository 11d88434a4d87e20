/*
 * Checks how QuonModes turns a requested mode, a product or the lack of program parameters into
 * the program's global state. The tests put their inputs into GlobalInst, ProgramInfo or the
 * test-run flag, call a setup function and read the outcome back from GlobalInst, KLT::Project,
 * QuonIni and related globals. Inputs have to be in place before the setup call, because it
 * derives names, years and available modes from them. A fresh QuonFixture comes first in the test
 * bodies, as this state is shared across the whole process.
 */
#include "quonfixture.h"

#include <mainapp/window/modetable.h>
#include <platform/core/datehelper.h>
#include <platform/gui/kxdialogfactory.h>
#include <tests/support/testmain.h>

class TestQuonModes : public QObject
{
    Q_OBJECT
private slots:
    // In most rows the current mode equals the restart mode. The three "is default" rows (0x10,
    // 0x20 and 0x400) have no setup of their own and fall back to mode 0x1 with its name and year.
    // The sibling rows repeat a mode to show that the flag changes the displayed name but not the
    // mode.
    void restartModeSetsUpItsMode_data()
    {
        QTest::addColumn<quint32>("restart");
        QTest::addColumn<bool>("sibling");
        QTest::addColumn<quint32>("current");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("allowance");
        QTest::addColumn<bool>("statusbar");
        QTest::newRow("1") << 0x1u << false << 0x1u << "Einkommensteuererklärung 2018" << 2018 << -1 << true;
        QTest::newRow("2") << 0x2u << false << 0x2u << "Lohnsteuer-Ermäßigung 2019" << 2019 << 0 << true;
        // Name and tax year are separate settings: this mode shows 2019 in its name while the year
        // stays 2018.
        QTest::newRow("4 keeps 2018") << 0x4u << false << 0x4u << "Steuer 2019" << 2018 << -1 << true;
        QTest::newRow("8") << 0x8u << false << 0x8u << "Feststellungserklärung" << 2018 << 2 << true;
        QTest::newRow("128") << 0x80u << false << 0x80u << "Umsatzsteuererklärung" << 2018 << -1 << true;
        QTest::newRow("256") << 0x100u << false << 0x100u << "Gewerbesteuererklärung" << 2018 << -1 << true;
        QTest::newRow("512") << 0x200u << false << 0x200u << "Einnahmen-Überschuss-Rechnung" << 2018 << -1 << false;
        QTest::newRow("512 sibling") << 0x200u << true << 0x200u << "Gewinnermittlung" << 2018 << -1 << false;
        QTest::newRow("8192") << 0x2000u << false << 0x2000u << "Mandantenverwaltung" << 2018 << -1 << true;
        QTest::newRow("16384") << 0x4000u << false << 0x4000u << "Gehaltsrechner" << 2018 << -1 << true;
        QTest::newRow("16384 sibling") << 0x4000u << true << 0x4000u << "Brutto-Netto Rechner" << 2018 << -1 << true;
        QTest::newRow("0x10000") << 0x10000u << false << 0x10000u << "Einkommensteuer-Prognose 2019" << 2019 << -1 << true;
        QTest::newRow("0x10000 sibling") << 0x10000u << true << 0x10000u << "Steuervorschau 2019" << 2019 << -1 << true;
        QTest::newRow("0x20000") << 0x20000u << false << 0x20000u << "Umsatzsteuer-Voranmeldung und weitere Anmeldungen" << 2019 << -1 << true;
        QTest::newRow("0x80000") << 0x80000u << false << 0x80000u << "Zuzahlungsbefreiung Krankenkasse" << 2019 << -1 << true;
        QTest::newRow("0x100000") << 0x100000u << false << 0x100000u << "Minijobs im Privathaushalt" << 2019 << -1 << true;
        QTest::newRow("0x4000000") << 0x4000000u << false << 0x4000000u << "Fahrtenbuch" << 2019 << -1 << false;
        QTest::newRow("16 is default") << 0x10u << false << 0x1u << "Einkommensteuererklärung 2018" << 2018 << -1 << true;
        QTest::newRow("32 is default") << 0x20u << false << 0x1u << "Einkommensteuererklärung 2018" << 2018 << -1 << true;
        QTest::newRow("1024 is default") << 0x400u << false << 0x1u << "Einkommensteuererklärung 2018" << 2018 << -1 << true;
    }
    // Takes one row through a complete setup. The sibling flag and the restart mode are the
    // inputs, and everything compared afterwards is a result of the single setupProgramMode call.
    void restartModeSetsUpItsMode()
    {
        QFETCH(quint32, restart);
        QFETCH(bool, sibling);
        QFETCH(quint32, current);
        QFETCH(QString, name);
        QFETCH(int, year);
        QFETCH(int, allowance);
        QFETCH(bool, statusbar);
        QuonFixture fixture;
        GlobalInst& g = GlobalInst::instance();
        g.setFENKOVersion(sibling);
        g.setRestartModi(restart);
        QuonModes::setupProgramMode();
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), current);
        QCOMPARE(g.getProgModeName(), name);
        QCOMPARE(g.getSteuerjahr(), year);
        // The year is kept in two places, GlobalInst and DateHelper, which have to agree after a
        // mode change.
        QCOMPARE(DateHelper::getDefaultYear(), year);
        QCOMPARE(g.WelcherFreibetrag(), allowance);
        QCOMPARE(kxDialogFactory::dlgFrameWithStatusbar(), statusbar);
        // The request is used up by the setup, so a later setup does not repeat it.
        QCOMPARE(g.getRestartModi(), 0u);
        // The two preliminary masks are the same in all rows, whichever mode was started.
        QCOMPARE(ProgramInfo::getPreliminarilyModi(), 0x10000u);
        QCOMPARE(ProgramInfo::getPreliminarilyModiNextYear(), 0x300u);
    }

    // Calls setupMode directly, without a restart request; its return value tells whether the mode
    // was set up.
    void modeOneSwitchesTheEntrepreneurVariants()
    {
        QuonFixture fixture;
        QVERIFY(QuonModes::setupMode(0x1));
        QVERIFY(GlobalInst::instance().isUnternehmerVersion());
        QVERIFY(GlobalInst::instance().isBusinessVersion());
    }

    // No restart mode is requested here, so the product number alone leads to 0x4000000 instead of
    // the usual mode 0x1.
    void logbookProductStartsInLogbookMode()
    {
        QuonFixture fixture;
        ProgramInfo::setProgramIs(1);
        QuonModes::setupProgramMode();
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 0x4000000u);
        QVERIFY(GlobalInst::instance().isFahrtenbuchVersion());
        QVERIFY(GlobalInst::instance().isUnternehmerVersion());
    }

    void availableModes_data()
    {
        QTest::addColumn<bool>("testRun");
        QTest::newRow("normal run") << false;
        QTest::newRow("test run") << true;
    }
    void availableModes()
    {
        QFETCH(bool, testRun);
        QuonFixture fixture;
        // Has to precede the setup, which builds the list of available modes from this flag.
        KLT::testrun::set(testRun);
        QuonModes::setupProgramMode();
        for (quint32 mode : {0x1u, 0x10000u, 0x8u, 0x80u, 0x4000000u, 0x100u, 0x20000u, 0x200u, 0x4000u, 0x80000u,
                             0x100000u, 0x2u})
            QVERIFY2(KLT::Project::isModiAvailible(mode), qPrintable(QString::number(mode, 16)));
        // Mode 0x400 is the one entry that differs between the two rows: offered in a test run,
        // absent otherwise.
        QCOMPARE(KLT::Project::isModiAvailible(0x400), testRun);
        // Being offered and being startable are different things: 0x4 and 0x2000 are missing from
        // this list, yet a restart request for either sets it up, as the rows of
        // restartModeSetsUpItsMode show.
        QVERIFY(!KLT::Project::isModiAvailible(0x4));
        QVERIFY(!KLT::Project::isModiAvailible(0x2000));
    }

    void everyDatabaseRowIsSetEmptyRowsEmpty()
    {
        QuonFixture fixture;
        GlobalInst& g = GlobalInst::instance();
        // Fills the slots with a marker, so that a slot emptied by the setup (now an empty string)
        // can be told from one it never touched (still "alt").
        for (int slot = 0; slot < GlobalInst::DbSlotCount; ++slot) {
            g.SetDB_Name(slot, QStringLiteral("alt"));
            g.SetDB_Odbc_Name(slot, QStringLiteral("alt"));
        }
        QuonModes::setupProgramMode();
        QCOMPARE(g.GetDB_Name(0), QStringLiteral("main19.mdb"));
        QCOMPARE(g.GetDB_Odbc_Name(0), QStringLiteral("Varkel"));
        QCOMPARE(g.GetDB_Name(2), QString());  // an empty row empties its slot
        QCOMPARE(g.GetDB_Odbc_Name(2), QString());
        // The rows after the first empty one are set as well.
        QCOMPARE(g.GetDB_Name(3), QStringLiteral("tooltips.mdb"));
        // Slots 0 and 8 receive the same database and connection name, so a name does not identify
        // a slot.
        QCOMPARE(g.GetDB_Name(8), QStringLiteral("main19.mdb"));
        QCOMPARE(g.GetDB_Odbc_Name(8), QStringLiteral("Varkel"));
        QCOMPARE(g.GetDB_Odbc_Name(13), QStringLiteral("Vark19bfh"));
        QCOMPARE(g.GetDB_Odbc_Name(21), QStringLiteral("Datenuebernahme"));
        QCOMPARE(g.GetDB_Name(25), QStringLiteral("fabu19.mdb"));
        QCOMPARE(g.GetDB_Odbc_Name(25), QStringLiteral("fahrtenbuch"));
        // The table ends before slot 26.
        for (int slot = 26; slot < GlobalInst::DbSlotCount; ++slot)
            QCOMPARE(g.GetDB_Name(slot), QStringLiteral("alt"));
    }

    // The program name carries 2019, while the ini section exists for two years, chosen by the
    // argument: false gives "quon 2019" and true gives "quon 2018".
    void programNameAndIniSections()
    {
        QuonFixture fixture;
        QuonModes::setupProgramMode();
        QCOMPARE(GlobalInst::instance().getProgrammname(), QStringLiteral("quon 2019"));
        QCOMPARE(QuonIni::getDefaultMainSection(false), QStringLiteral("quon 2019"));
        QCOMPARE(QuonIni::getDefaultMainSection(true), QStringLiteral("quon 2018"));
        // A name set before stays.
        GlobalInst::instance().setProgrammname(QStringLiteral("eigen"));
        // The second setup finds a name in place and has to leave it alone; the first one found
        // none and supplied the default.
        QuonModes::setupProgramMode();
        QCOMPARE(GlobalInst::instance().getProgrammname(), QStringLiteral("eigen"));
    }

    // Missing parameters are reported by one captured assertion, and the setup still returns, with
    // an empty mask of available modes.
    void missingProgramParametersLeaveNoModes()
    {
        QuonFixture fixture;
        ProgramInfo::setHasProgramParameters(false);
        QuonModes::setupProgramMode();
        QCOMPARE(KLT::Project::getAvailibleModi(), 0u);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().first().text, QStringLiteral("paramptr"));
    }

    // The assertion reports the mode but does not stop the setup: 0x2000 still becomes the current
    // mode and the year is 2019. A restart request for the same mode ends with 2018 instead.
    void clientManagementRejectsOtherModes()
    {
        QuonFixture fixture;
        QuonModes::setupClientManagement(0x2000);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().first().text, QStringLiteral("nicht unterstützes Zusatzmodul"));
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 0x2000u);  // the rest still runs
        QCOMPARE(GlobalInst::instance().getSteuerjahr(), 2019);
    }

    // With product 17 and no restart request, the start mode comes from the tax mode stored in
    // ProgramInfo, here 0x2. The sibling flag also switches the application name that QuonIni
    // uses.
    void siblingProductStartsInItsTaxMode()
    {
        QuonFixture fixture;
        GlobalInst::instance().setFENKOVersion(true);
        ProgramInfo::setProgramIs(17);
        ProgramInfo::setProgramModeFromTaxMode(0x2);
        QuonModes::setupProgramMode();
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 0x2u);
        QCOMPARE(GlobalInst::instance().getProgModeName(), QStringLiteral("Lohnsteuer-Ermäßigung 2019"));
        QCOMPARE(QuonIni::applicationName(), ProgramInfo::siblingShortName());
        QCOMPARE(GlobalInst::instance().getRestartModi(), 0u);
    }
};

QUON_TEST(TestQuonModes)
#include "tst_quonmodes.moc"
