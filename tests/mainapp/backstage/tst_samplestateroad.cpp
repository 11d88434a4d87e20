// What a sample case leaves behind, from the program's own start-up: a sample
// opened from the start center and left unchanged closes without a save
// question, and the start center comes back with no sample mark left; the
// info center of the user's own case after the banking sample shows that
// case's bookings, not the sample's.
#include <mainapp/commandids.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/projektindex.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLabel>

namespace Interaction = KltServices::Interaction;

namespace {
// The title of the info center's bookings box as the user reads it.
QString bookingsTitle()
{
    auto* title = mainWindow() ? mainWindow()->findChild<QLabel*>(QStringLiteral("BookingStarterTitle")) : nullptr;
    return title ? title->text() : QStringLiteral("<kein Buchungskasten>");
}
} // namespace

class TestSampleStateRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
    }

    void unchangedSampleClosesWithoutQuestion_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("ledig") << 1;
        QTest::newRow("verheiratet") << 2;
        QTest::newRow("banking") << 3;
    }
    void unchangedSampleClosesWithoutQuestion()
    {
        QFETCH(int, number);
        QuonFixture fixture;
        Interaction::ScriptGuard script; // no question on this road
        ProgramRun run;
        bool dirtyAfterOpen = true;
        run.thenOpenSample(number)
            .thenWhen([] { return mainWindow()->isVisible() && !startCenterShown() && FallInfo::isMusterfall(); },
                      QStringLiteral("Musterfall im Hauptfenster"), [] {})
            .then([] {})
            .then([&] {
                const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
                dirtyAfterOpen = !steuer || steuer->SichernNoetig();
                run.check(triggerMenu(mainWindow(), cmd::Close), QStringLiteral("Datei > Schließen"));
            })
            .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter nach dem Schließen"), [&] {
                run.check(!FallInfo::isMusterfall(), QStringLiteral("keine Musterfall-Marke mehr"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(script.asked().isEmpty(), qPrintable(script.asked().isEmpty() ? QString() : script.asked().first().title));
        QVERIFY(script.verify());
        QVERIFY(!dirtyAfterOpen);
    }

    void ownCaseAfterTheBankingSampleShowsItsOwnBookings()
    {
        QuonFixture fixture;
        Interaction::ScriptGuard script;
        ProgramRun run;
        QString sampleTitle, ownTitle;
        run.thenOpenSample(3)
            .thenWhen([] { return mainWindow()->isVisible() && FallInfo::isMusterfall(); },
                      QStringLiteral("Banking-Musterfall"), [&] { sampleTitle = bookingsTitle(); })
            .then([&] { run.check(triggerMenu(mainWindow(), cmd::Close), QStringLiteral("Datei > Schließen")); })
            .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter"), [] {});
        newCaseFromStartCenter(run)
            .thenWhen([] { return mainWindow()->isVisible() && !startCenterShown(); },
                      QStringLiteral("neuer Fall im Hauptfenster"), [] {})
            .then([] {})
            .then([&] { ownTitle = bookingsTitle(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        qInfo("Musterfall: %s / eigener Fall: %s", qPrintable(sampleTitle), qPrintable(ownTitle));
        // The new case has no bookings at all.
        QVERIFY2(ownTitle.startsWith(QStringLiteral("Keine Belege und Buchungen")), qPrintable(ownTitle));
    }
};

QUON_TEST(TestSampleStateRoad)
#include "tst_samplestateroad.moc"
