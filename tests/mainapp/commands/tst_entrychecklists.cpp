// From the program's own start-up, with the sample case open: the entry
// check's lists beyond the form set's checks. Extras > "Hinweise zu
// übernommenen Bescheinigungen" shows the notes of a certificate taken
// over; last year's entries, the topics chosen but not worked on, the
// topics left out and the last transmission each fill their list.
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/forms/plausiliste.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>

namespace {

// A missing list yields one placeholder row instead of an empty result. A check of the size alone
// could therefore pass without a list, so the checks on one row also look at its text.
QStringList rowsOf(kltPlausilistenWidget* list)
{
    return list ? list->rowTexts() : QStringList{QStringLiteral("<keine Liste>")};
}

// A dialog that exists but is hidden counts as no list, so rows left in it from an earlier command
// are not taken for a new result.
QStringList dialogRows()
{
    kltPlausilistenDialog* d = kltPlausilistenDialog::instance();
    return rowsOf(d && d->isVisible() ? d->widget() : nullptr);
}

} // namespace

class TestEntryCheckLists : public QObject
{
    Q_OBJECT
private slots:
    // The steps form a chain: each one reads the list filled by the command of the step before,
    // then runs the next command. The rows are collected in locals and compared after the run has
    // ended.
    void listsOfTheOpenCase()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        // Clears the state that the last list reports on. The final check expects the row saying
        // that nothing has been transmitted yet, and an earlier transmission would spoil it.
        kltElsterTaxCore::clearLastTransmission();
        const QString copy = fixture.dir.filePath(QStringLiteral("muster.quon"));
        QVERIFY(copySampleCase(copy));
        const QString note = QStringLiteral("Der Arbeitslohn wurde übernommen; bitte prüfen Sie die Fahrtkosten.");
        // Declared outside the steps because the lambdas fill them by reference and the checks
        // after run.run() read them.
        QStringList certificates, previous, notWorked, notMarked, transmission;
        QString certificateTitle;
        KltServices::Interaction::ScriptGuard script;
        ProgramRun run;
        run.then([&] {
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Musterfall geöffnet"));
           })
            .then([&] {
                Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
                run.check(steuer != nullptr, QStringLiteral("Fall"));
                // Leaves the step early, since the lines below use the pointer. The failed check
                // is already noted in run.problems.
                if (!steuer)
                    return;
                kltVaStDaten beleg;
                beleg.id = QStringLiteral("LStB-1");
                beleg.art = QStringLiteral("Lohnsteuerbescheinigung");
                beleg.datenuebermittler = QStringLiteral("Musterwerk GmbH");
                // The year comes from the open case, not from a fixed number, so the certificate
                // fits whatever year the sample case has.
                beleg.jahr = steuer->getSteuerjahr();
                beleg.uebernommen = true;
                beleg.hinweise << note;
                // Stored before the action is triggered, so that the certificate is already in the
                // case when the list of notes is built.
                run.check(Prt_().store(beleg), QStringLiteral("Bescheinigung im Fall"));
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_1432"));
                run.check(action && action->isEnabled(), QStringLiteral("Extras > Hinweise zu übernommenen Bescheinigungen"));
                if (action)
                    action->trigger();
            })
            .thenWhen([] { return kltPlausilistenDialog::instance() != nullptr; },
                      QStringLiteral("Liste der Hinweise zu Bescheinigungen"), [&] {
                // 1432 posted 1337: its list shows the certificate's note.
                certificates = dialogRows();
                // The title is taken now, while the dialog still shows the certificates; the
                // commands that follow put other lists in its place.
                if (kltPlausilistenDialog* d = kltPlausilistenDialog::instance())
                    certificateTitle = d->windowTitle();
                Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
                // Marks the data as taken over from the year before, for example 2017 in a case
                // for 2018. It must be set before command 1341, whose list is to say where the
                // entries come from.
                steuer->setDatenuebernahmeVeranlagungsjahr(steuer->getSteuerjahr() - 1);
                // Children, employment and rental chosen; the sample case has no rental.
                steuer->setThemenfilter(0xFE000000u | 0x2000u | 0x1u | 0x100u);
                runCommand(1341);
            })
            .then([&] {
                previous = dialogRows();
                runCommand(1212);
            })
            .then([&] {
                notWorked = dialogRows();
                runCommand(1210);
            })
            .then([&] {
                // From here on the lists are read from the flyout, not from the dialog used by the
                // steps before.
                kltPlausilistenFlyout* f = kltPlausilistenFlyout::instance();
                notMarked = rowsOf(f ? f->widget() : nullptr);
                runCommand(1390);
            })
            .then([&] {
                kltPlausilistenFlyout* f = kltPlausilistenFlyout::instance();
                transmission = rowsOf(f ? f->widget() : nullptr);
            });
        const int code = run.run();
        // Comes before the comparisons so that a step that failed is reported with its own
        // message, not as a puzzling difference in some list.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(code == 0 || code == StillRunning);

        QCOMPARE(certificateTitle, QStringLiteral("Hinweise zu abgerufenen Bescheinigungen"));
        QCOMPARE(certificates.size(), 1);
        // The row must begin with the stored note behind its prefix; further text may follow it.
        QVERIFY2(certificates.first().startsWith(QStringLiteral("Hinweis: ") + note), qPrintable(certificates.join('\n')));

        QVERIFY(!previous.isEmpty());
        QVERIFY2(previous.first().contains(QStringLiteral("Die Angaben stammen aus")), qPrintable(previous.join('\n')));
        // filter() keeps the rows containing the text, so an empty result means that no row says
        // the list is not yet available.
        QVERIFY2(previous.filter(QStringLiteral("noch nicht verfügbar")).isEmpty(), qPrintable(previous.join('\n')));

        QVERIFY2(notWorked.size() == 1 && notWorked.first().contains(QStringLiteral("„Vermietung und Verpachtung“")),
                 qPrintable(notWorked.join('\n')));
        // Investment income is not among the chosen topics, so it must be listed as left out, and
        // exactly once.
        QVERIFY2(notMarked.filter(QStringLiteral("„Kapitalvermögen“")).size() == 1, qPrintable(notMarked.join('\n')));
        QVERIFY(notMarked.filter(QStringLiteral("„Kinder“")).isEmpty());
        // Rental was chosen but has no entries: it belongs in the list checked before, not in this
        // one.
        QVERIFY(notMarked.filter(QStringLiteral("„Vermietung und Verpachtung“")).isEmpty());

        QCOMPARE(transmission.size(), 1);
        // The text decides here, because the placeholder for a missing list would also be a single
        // row.
        QVERIFY2(transmission.first().contains(QStringLiteral("noch nichts per ELSTER übermittelt")),
                 qPrintable(transmission.join('\n')));
    }
};

QUON_TEST(TestEntryCheckLists)
#include "tst_entrychecklists.moc"
