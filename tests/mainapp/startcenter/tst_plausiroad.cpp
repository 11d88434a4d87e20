// The entry check as a user reaches it, from the program's own start-up:
// the single employee's sample case from the start center, "Extras →
// Prüfung der Eingaben" from the menu, the flyout with the case's messages,
// a click on the first one opening its dialog on the dialog stack.
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/core/datehelper.h>
#include <platform/core/optionsglobal.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

using namespace QuonProgramRun;

class TestPlausiRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    void cleanup() { DateHelper::resetClock(); }

    void sampleCaseEntryCheckOpensTheFirstMessage()
    {
        QuonFixture fixture;
        DateHelper::setToday(QDate(2019, 3, 2));
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        QString title, dlgPath, topTitle;
        QStringList rows;
        int done = 0;
        const QString shot = fixture.dir.filePath(QStringLiteral("pruefung.png"));
        run.thenOpenSample(1)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(w->isVisible() && !startCenterShown(), QStringLiteral("Hauptfenster statt Startcenter"));
                run.check(chooseMenuEntry(w, QStringLiteral("E&xtras"), QStringLiteral("&Prüfung der Eingaben")),
                          QStringLiteral("Extras > Prüfung der Eingaben im Menü"));
            })
            .then([&] {
                kltPlausilistenFlyout* flyout = kltPlausilistenFlyout::instance();
                run.check(flyout && flyout->isVisible(), QStringLiteral("Prüfliste offen"));
                if (!flyout)
                    return;
                title = flyout->widget()->title();
                rows = flyout->widget()->rowTexts();
                done = kxOptionsGlobal::getOptionData(QStringLiteral("PlausiDoneInSession"), QStringLiteral("Private")).toInt();
                run.check(mainWindow()->grab().save(shot), QStringLiteral("Bild der Prüfliste"));
                // The user clicks the first message.
                QTreeWidget* list = flyout->widget()->list();
                QTreeWidgetItem* first = list->topLevelItem(0);
                run.check(first != nullptr, QStringLiteral("erste Meldung"));
                if (!first)
                    return;
                const QRect at = list->visualItemRect(first);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
            })
            .then([&] {
                auto* top = qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop());
                run.check(top != nullptr, QStringLiteral("Dialog der Meldung oben auf dem Stapel"));
                if (!top)
                    return;
                dlgPath = top->dlgPath();
                topTitle = top->windowTitle();
                top->grab().save(fixture.dir.filePath(QStringLiteral("dialog.png")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        if (!qEnvironmentVariableIsEmpty("QUON_KEEP_SHOTS"))
            QFile::copy(shot, qEnvironmentVariable("QUON_KEEP_SHOTS") + QStringLiteral("/pruefung.png"));

        QCOMPARE(title, QStringLiteral("<b>Prüfung der Eingaben</b>"));
        // The sample case (its tax number, state and account given): no
        // house number of its own, no tax office's name, no employer's
        // name, no account fees.
        const QStringList expected = {
            "Hinweis: Zur Straße „Rosenstraße 14“ fehlt die Hausnummer. Steht sie schon bei der Straße, können Sie "
            "diesen Hinweis übergehen. – Steuerpflichtige Person",
            "Fehler: Bitte geben Sie das zuständige Finanzamt an. – Finanzamt und Steuernummer",
            "Hinweis: Tragen Sie den Namen des Arbeitgebers ein, damit Sie die Bescheinigungen auseinanderhalten. – "
            "Arbeitgeber 1", // the page as the navigation names the employer's record
            "Tipp: Kontoführungsgebühren erkennt das Finanzamt meist mit 16 € pauschal an, auch ohne Nachweis. – "
            "Werbungskosten",
        };
        QCOMPARE(rows, expected);
        QCOMPARE(done, 1);
        QCOMPARE(dlgPath, QStringLiteral("AA[M]\\AA0001"));
        QCOMPARE(topTitle, QStringLiteral("Steuerpflichtige Person"));
    }
};

QUON_TEST(TestPlausiRoad)
#include "tst_plausiroad.moc"
