/*
 * Exercises how the main window changes its program mode, decides whether a case file fits a mode,
 * and toggles direct form entry. The modes live behind static calls of KLT::Project, and the year
 * and the restart mode in GlobalInst, so a test sets the state it depends on after creating its
 * fixture and before building the window or asking for a decision. Case files come from writeCase,
 * which stores a mode and a year that the preload checks then compare with the requested mode and
 * the program's year. Refusals are judged by the state left behind as much as by the return value.
 */
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QSignalSpy>

namespace {

// Returns the path even when writing fails; the failure is only logged, and the calling test then
// notices it through its own checks. One value is set so that the case is not empty.
QString writeCase(const QString& path, quint32 mode, int year)
{
    Steuer steuer;
    steuer.setModi(mode);
    steuer.setSteuerjahr(year);
    steuer.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
        ->setValue(DatenTyp(QStringLiteral("Erika")));
    QString error;
    if (CaseFile::writeCase(path, steuer, FilePropertiesDict(), &error) != 0)
        qWarning() << error;
    return path;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first, to supply the
// rows for the slot of the same name.
class TestModeSwitch : public QObject
{
    Q_OBJECT
private slots:
    void refusals_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::newRow("mode 0") << 0u;
        QTest::newRow("the current mode") << 0x1u;
        // The test makes 0x1 | 0x2 = 0x3 available, and 0x200 & 0x3 is 0.
        QTest::newRow("a mode not available") << 0x200u;
    }
    void refusals()
    {
        QFETCH(quint32, mode);
        QuonFixture fixture;
        KLT::Project::setAvailibleModi(0x1 | 0x2);
        KLT::Project::setCurrentModi(0x1);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        int about = 0;
        // Connected after construction, so only signals from the switch itself are counted. A
        // refusal must come before the announcement, hence the expected count of 0.
        connect(&window, &kxQvkMainWindow::modeAboutToChanged, this, [&] { ++about; });
        QVERIFY(!window.switchModeTo(PROGRAM_MODE(mode), 0));
        QCOMPARE(about, 0);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 0x1u);
        QCOMPARE(GlobalInst::instance().getRestartModi(), 0u);
    }

    void switchRunsTheSetUpForTheNewMode()
    {
        QuonFixture fixture;
        KLT::Project::setAvailibleModi(0x1 | 0x2);
        KLT::Project::setCurrentModi(0x1);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QList<quint32> about;
        connect(&window, &kxQvkMainWindow::modeAboutToChanged, this, [&](PROGRAM_MODE m) { about << m; });
        QVERIFY(window.switchModeTo(PROGRAM_MODE(0x2), 7));
        // Comparing the whole list proves that the signal came exactly once and carried the new
        // mode, not the old one.
        QCOMPARE(about, QList<quint32>{0x2u});
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 0x2u);
        QCOMPARE(GlobalInst::instance().getRestartModi(), 0u);  // the set-up consumed it
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("MainWindowInitInProgress"), QStringLiteral("Private"))
                     .toInt(),
                 0);
        // The log entry holds both arguments in decimal, so the 7 passed above can be recognised
        // here.
        QVERIFY(KltPlatformApi::LogCapture::texts().contains(QStringLiteral("kxQvkMainWindow::switchModeTo(2, 7)")));
    }

    void preloadDecision_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<quint32>("fileMode");
        QTest::addColumn<int>("yearOffset");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("previousYear");
        QTest::addColumn<quint32>("handedMode");  // 0: not accepted

        QTest::newRow("fitting file") << 0x1u << 0x1u << 0 << false << false << 0 << false << 0x1u;
        // 0x5 contains bit 0x1, so the mode handed on is reduced to exactly 0x1, neither 0x5 nor
        // the requested 0x80000000.
        QTest::newRow("a mode with income tax becomes exactly 1")
            << 0x80000000u << 0x5u << 0 << false << false << 0 << false << 0x1u;
        // This refusal is reported through previousYear while error stays 0; the next row, with a
        // specific mode, reports an old year as error -6 and leaves previousYear false.
        QTest::newRow("all file types skip the first check, still refuse prior years")
            << 0x80000000u << 0x2u << -1 << false << false << 0 << true << 0u;
        QTest::newRow("prior-year file in its mode") << 0x2u << 0x2u << -1 << false << false << -6 << false << 0u;
        QTest::newRow("file of another mode is refused")
            << 0x2u << 0x200u << 0 << false << false << -7 << false << 0u;
        // 0x4 & 0x200 is 0, a mismatch that would give -7; the developer's yes overrides it, and
        // the requested mode is kept because the file's mode lacks bit 0x1.
        QTest::newRow("mode 4, developer says yes: loaded with mode 4")
            << 0x4u << 0x200u << 0 << true << true << 0 << false << 0x4u;
        QTest::newRow("mode 4, developer says no") << 0x4u << 0x200u << 0 << true << false << -7 << false << 0u;
        QTest::newRow("mode 4 accepted, header with mode 1 wins")
            << 0x4u << 0x3u << 0 << true << true << 0 << false << 0x1u;
    }
    void preloadDecision()
    {
        QFETCH(quint32, mode);
        QFETCH(quint32, fileMode);
        QFETCH(int, yearOffset);
        QFETCH(bool, developer);
        QFETCH(bool, answerYes);
        QFETCH(int, error);
        QFETCH(bool, previousYear);
        QFETCH(quint32, handedMode);

        QuonFixture fixture;
        KltPlatformApi::TestFlagsGuard flags(developer ? TESTFLAG_DEVELOPER : 0u);
        // With every bit available, no row can be refused for want of an available mode.
        KLT::Project::setAvailibleModi(0xFFFFFFFF);
        KLT::Project::setCurrentModi(mode);
        // The year is relative to the program's year, so an offset of -1 stays a prior year
        // whichever year the program is set to.
        const QString file = writeCase(fixture.dir.filePath(QStringLiteral("fall.quon")), fileMode,
                                       GlobalInst::instance().getSteuerjahr() + yearOffset);
        int asked = 0;
        const auto d = kxQvkMainWindow::decidePreload(mode, file, [&] {
            ++asked;
            return answerYes;
        });
        QCOMPARE(d.error, error);
        QCOMPARE(d.previousYear, previousYear);
        QCOMPARE(d.accepted, handedMode != 0);
        QCOMPARE(d.modeToLoadWith, handedMode);
        // The question is put exactly once in the developer rows and never in the others, even
        // when the file is refused.
        QCOMPARE(asked, developer ? 1 : 0);
    }

    void refusedFileRestoresTheModes_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<int>("yearOffset");
        QTest::addColumn<QString>("message");
        QTest::newRow("prior-year file, all types") << 0x80000000u << -1 << "Vorjahresdatei";
        QTest::newRow("file of another mode") << 0x200u << 0 << "";
    }
    void refusedFileRestoresTheModes()
    {
        QFETCH(quint32, mode);
        QFETCH(int, yearOffset);
        QFETCH(QString, message);
        QuonFixture fixture;
        KLT::Project::setAvailibleModi(0x1);
        KLT::Project::setCurrentModi(0x1);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The file always has mode 0x1, so the row with 0x200 fails on the mode and the row with
        // 0x80000000 on the year.
        const QString file = writeCase(fixture.dir.filePath(QStringLiteral("alt.quon")), 0x1,
                                       GlobalInst::instance().getSteuerjahr() + yearOffset);
        // The script must exist before the check runs, since it answers the message box; verify()
        // afterwards confirms that the box appeared.
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Message).title("Fehler").text(message).answer("OK");
        QVERIFY(!window.checkFileBeforeLoad(PROGRAM_MODE(mode), file));
        QVERIFY(script.verify());
        // Neither requested mode is part of the available 0x1, so a mode left over from the
        // attempt would show here.
        QCOMPARE(KLT::Project::getAvailibleModi(), 0x1u);
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 0x1u);
    }

    // The file is never written and no dialog is scripted, unlike in the preceding test.
    void missingFileIsRefusedSilently()
    {
        QuonFixture fixture;
        KLT::Project::setAvailibleModi(0x1);
        KLT::Project::setCurrentModi(0x1);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QVERIFY(!window.checkFileBeforeLoad(PROGRAM_MODE(0x80000000u), fixture.dir.filePath("fehlt.quon")));
        QCOMPARE(KLT::Project::getAvailibleModi(), 0x1u);
    }

    void formularDirektInTheSiblingBuild()
    {
        QuonFixture fixture;
        GlobalInst::instance().setFENKOVersion(true);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The first call opens viewer 14 and sets the option; the second must undo both.
        window.toggleFormularDirekt();
        QVERIFY(window.viewController()->existViewer(14));
        QCOMPARE(window.viewController()->getCurrentViewCommand(), 1380u);
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung")));
        window.toggleFormularDirekt();
        QVERIFY(!window.viewController()->existViewer(14));
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung")));
    }

    void formularDirektRestoresTheNavigationOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("restored");
        QTest::newRow("sp") << "sp" << 2;
        QTest::newRow("other") << "dlg" << 1;
    }
    void formularDirektRestoresTheNavigationOrder()
    {
        QFETCH(QString, order);
        QFETCH(int, restored);
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // A plain widget suffices because the order is exchanged through dynamic properties: the
        // name is read from orderModeName and the number is written to orderMode.
        QWidget navi;
        navi.setProperty("orderModeName", order);
        window.setMainNaviView(&navi);
        window.toggleFormularDirekt();
        // Order 5 applies while direct entry is on; switching it off derives the number from the
        // name again, 2 for "sp" and 1 for "dlg".
        QCOMPARE(navi.property("orderMode").toInt(), 5);
        window.toggleFormularDirekt();
        QCOMPARE(navi.property("orderMode").toInt(), restored);
        // navi is declared after window and so destroyed before it; detaching it keeps the window
        // from being left with a pointer to a dead widget.
        window.setMainNaviView(nullptr);
    }

    void updateModeToolbarOutsideIncomeSurplusChangesNothing()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        const QString title = window.windowTitle();
        // Both calls return 1 in mode 0x1, and the title read beforehand must survive them.
        QCOMPARE(window.updateModeToolbar(), 1);
        QCOMPARE(window.updateKontoYearState(), 1);
        QCOMPARE(window.windowTitle(), title);
    }
};

// The moc include has to follow because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QUON_TEST(TestModeSwitch)
#include "tst_modeswitch.moc"
