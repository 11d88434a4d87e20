// The help links of the dialogs, from the program's start-up: the
// assessment check's "mehr ..." and "Wie lege ich Einspruch ein?", the
// objection letter's help button and the booking overview's help go
// through the dialogs' help hook to the help page they name, which is
// there; the flyouts' help links too, and the tacho's "Hilfe" in the
// what-if mode.
#include <mainapp/window/help.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <services/tacho/tachoflyout.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QPushButton>

using namespace QuonProgramRun;

// Both tests queue their steps on a ProgramRun and check only after run() has returned, because a
// QtTest macro failing inside a step would leave just that lambda. The steps carry their findings
// out in locals captured by reference, which outlive the run.
class TestHelpLinks : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before each data row too, so a skip comes before any fixture is built.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void linksOpenTheirPage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asLink");
        QTest::addColumn<QString>("title");
        QTest::newRow("assessment check: mehr ...") << QStringLiteral("help:///tech/elster_herunterladensteuerbescheid.html")
                                                    << true << QStringLiteral("Steuerbescheid abrufen und prüfen");
        QTest::newRow("result: Wie lege ich Einspruch ein?") << QStringLiteral("help:///ao/einspruch.html") << true
                                                             << QStringLiteral("Wie lege ich Einspruch ein?");
        // The one row with a bare path: asLink false sends it through openHelp() and not
        // openLink(). It must reach the same page as the row above.
        QTest::newRow("objection letter's help button") << QStringLiteral("ao/einspruch.html") << false
                                                        << QStringLiteral("Wie lege ich Einspruch ein?");
        QTest::newRow("booking overview") << QStringLiteral("help:///tech/miravel_zorvane.html") << true
                                          << QStringLiteral("Buchungsübersicht");
        QTest::newRow("imports, program help") << QStringLiteral("help:///tech/import.html") << true
                                               << QStringLiteral("Daten importieren");
        // The ao/einspruch.html rows end in the same page name but expect another title, so the
        // part before the semicolon has to count in the lookup.
        QTest::newRow("expert help by file") << QStringLiteral("help:///fachhilfe.xml;einspruch.html") << true
                                             << QStringLiteral("Einspruch gegen den Steuerbescheid");
    }

    void linksOpenTheirPage()
    {
        QFETCH(QString, link);
        QFETCH(bool, asLink);
        QFETCH(QString, title);
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;
        bool opened = false;
        QList<KLT::QuonHelp::Call> calls;
        ProgramRun run;
        run.then([&] {
            // The recorder has to exist before the link is opened and ends with this step, so its
            // calls are copied out below.
            KLT::QuonHelp::Recorder recorder;
            opened = asLink ? KltServices::SelectionMessageDetails::openLink(link)
                            : KltServices::SelectionMessageDetails::openHelp(link);
            calls = recorder.calls;
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(opened);
        // Checked before first() is used, which needs a non-empty list; a second call fails here
        // as well.
        QCOMPARE(calls.size(), 1);
        const QString file = KLT::QuonHelp::pageFile(calls.first().helpFile, calls.first().page);
        QVERIFY2(!file.isEmpty(), qPrintable(calls.first().helpFile + QLatin1Char(' ') + calls.first().page));
        // Comparing the title catches a link that leads to an existing but different page.
        QCOMPARE(KLT::QuonHelp::pageTitle(file), title);
    }

    // In the what-if mode the tacho offers "Hilfe": it opens the help page
    // of the what-if mode, which is there.
    void tachoHelpInTheWhatIfMode()
    {
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;
        QList<KLT::QuonHelp::Call> calls;
        bool shown = false;
        ProgramRun run;
        run.thenNewCaseOfMode(QStringLiteral("Einkommensteuer"))
            .then([&] {
                // The option is set before the flyout is shown, and the last step sets it back to
                // 0.
                kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("PlanspielModus"), QString());
                KLT::showTachoFlyout(mainWindow());
            })
            .then([&] {
                QPushButton* help = nullptr;
                // The test holds no pointer to the flyout, so the button is looked up by object
                // name below the top-level widgets, and the first match is kept.
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (!help)
                        help = top->findChild<QPushButton*>(QStringLiteral("hilfeButton"));
                // Read before the click, which could change what is visible. Without a button,
                // shown stays false and calls empty, so the checks after the run report it and
                // nothing null is used.
                shown = help && help->isVisible();
                KLT::QuonHelp::Recorder recorder;
                if (help)
                    help->click();
                calls = recorder.calls;
                // Stands outside the if, so the option is set back even when no button was found.
                kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("PlanspielModus"), QString());
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(shown);
        QCOMPARE(calls.size(), 1);
        const QString file = KLT::QuonHelp::pageFile(calls.first().helpFile, calls.first().page);
        QVERIFY2(!file.isEmpty(), qPrintable(calls.first().helpFile + QLatin1Char(' ') + calls.first().page));
        QCOMPARE(KLT::QuonHelp::pageTitle(file), QStringLiteral("Der Planspielmodus"));
    }
};

QUON_TEST(TestHelpLinks)
#include "tst_helplinks.moc"
