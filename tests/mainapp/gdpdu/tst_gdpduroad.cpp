// A user's road through the program's own start-up: a cash-basis case whose
// cash book holds a reversal, the text "Reparatur „Büro“ & Öl" and VAT lines
// is opened; Datei > "Export für den Datenzugriff der Finanzverwaltung..."
// runs the wizard: all tables kept, a temporary folder chosen,
// "Jetzt exportieren", "Verzeichnis öffnen" and yes to locking. The export folder holds
// the six tables, index.xml and the DTD, valid and read back by Python; the
// desktop was asked to open the folder; the bookings are locked.
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datehelper.h>
#include <platform/core/quonini.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/ztools/inc/export/gdp/gdpdufixture.h>
#include <ztools/inc/export/gdp/gdpduwizzardDlg.h>

#include <QPushButton>
#include <QTableWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Builds the case through the accounting fixture, writes it to path and drops it from memory
// again, so the program run can get it only by opening the file. Returns false if the case, a
// booking or the write failed.
bool writeCase(const QString& path)
{
    KontoGlobal* k = GdpduTest::eurCase(2018);
    // A missing case yields -1, which fails the repair > 0 test below and skips the other
    // bookings. The returned number is needed again as the last argument of the second booking,
    // which ties the reversal to this one: -11900 and +11900 cancel out.
    const int repair = k ? GdpduTest::book(k, QDate(2018, 3, 1), -11900, "4540", QStringLiteral("Reparatur „Büro“ & Öl")) : -1;
    const bool booked = repair > 0
                        && GdpduTest::book(k, QDate(2018, 3, 4), 11900, "4540", QStringLiteral("Reparatur „Büro“ & Öl"), repair) > 0
                        && GdpduTest::book(k, QDate(2018, 2, 1), 119000, "8400", QStringLiteral("Honorar")) > 0
                        && GdpduTest::book(k, QDate(2018, 4, 1), 21506, "8300", QStringLiteral("Bücher")) > 0;
    // The short circuit matters: the case pointer is dereferenced only once all four bookings have
    // succeeded.
    const bool written = booked && CaseFile::writeCase(path, *GetSteuerPtr(ProjektIndex::activeIndex()), FilePropertiesDict()) == 0;
    // Runs on failure too, so a half-built case does not stay behind in the global slots for
    // whatever runs next.
    kx_releaseKontoGlobals();
    kx_deleteAllSteuerPtr();
    return written;
}

} // namespace

class TestGdpduRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    // Qt Test calls this even when a QVERIFY has left the test early, so the fixed date cannot
    // leak into a later test.
    void cleanup() { DateHelper::resetClock(); }

    void exportFromTheFileMenu()
    {
        QuonFixture fixture;
        // Puts today after the end of the 2018 case year, so the result does not depend on the day
        // the test runs.
        DateHelper::setToday(QDate(2019, 3, 2));
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeCase(file));
        QTemporaryDir target;
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("gdpdu-assistent.png"));
        KltServices::Desktop::Recorder desktop;

        QStringList unexpected;
        // The handler only collects messages, because a QVERIFY inside the lambda would leave just
        // the lambda. The list is declared before the guard and so outlives the reference held
        // here.
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        QStringList tables;
        QString finishText;
        // Registered now, but run only when the wizard appears. It captures locals by reference,
        // so they must live until run.run() has returned.
        script.expect(Kind::Dialog).title(QStringLiteral("Export für den Datenzugriff der Finanzverwaltung")).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<GDPDUWizzardDialog*>();
            if (!wizard)
                return int(QDialog::Rejected);
            host->resize(760, 650);
            // The ticked tables are read on the first page, before moving on; the count is
            // compared after the run.
            if (auto* list = wizard->findChild<QTableWidget*>(QStringLiteral("m_ExportTable")))
                for (int i = 0; i < list->rowCount(); ++i)
                    if (list->item(i, 0)->checkState() == Qt::Checked)
                        tables << list->item(i, 0)->text();
            host->grab().save(shot);
            wizard->nextButton()->click();
            if (auto* choose = wizard->findChild<QPushButton*>(QStringLiteral("TargetWaehlen")))
                choose->click();
            // replace() changes its string in place, hence the copy: gdpdu-assistent.png becomes
            // gdpdu-assistent-ziel.png and shot keeps its value for the later window picture.
            host->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-ziel.png")));
            finishText = wizard->finishButton()->text();
            wizard->finishButton()->click();
            return host->result();
        });
        script.expect(Kind::Folder).answerValue(target.path());
        script.expect(Kind::Message).title(QStringLiteral("Buchungen festschreiben"))
            .text(QStringLiteral("bis einschließlich 31.12.2018 festgeschrieben werden?")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Selection).title(QStringLiteral("Daten exportiert")).answer(QStringLiteral("Verzeichnis öffnen"));

        ProgramRun run;
        QString cashBook;
        QDate locked;
        // These calls queue steps; nothing happens until run.run().
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .thenOpenCaseFile(file)
            .then([] {})
            .then([&] {
                // Datei > Export für den Datenzugriff der Finanzverwaltung...
                auto* entry = mainWindow()->findChild<QAction*>(QStringLiteral("menu_exportGDPdUKassenbuch"));
                // A failed check is recorded in run.problems and the step carries on, so every
                // later use of entry needs its own null test.
                run.check(entry && entry->isEnabled(), QStringLiteral("Menüeintrag Export"));
                run.check(entry && entry->text().contains(QStringLiteral("Export für den Datenzugriff der Finanzverwaltung")),
                          QStringLiteral("Text des Menüeintrags"));
                // Either state passes: the action does not exist, or it exists but is hidden.
                run.check(mainWindow()->findChild<QAction*>(QStringLiteral("menu_exportGDPdUFahrtenbuch")) == nullptr
                              || !mainWindow()->findChild<QAction*>(QStringLiteral("menu_exportGDPdUFahrtenbuch"))->isVisible(),
                          QStringLiteral("kein Fahrtenbuch-Eintrag im Modus 0x200"));
                if (entry)
                    entry->trigger();
            })
            .then([&] {
                // Read while the case is still open, since the last step closes the window.
                // Without a case the date stays invalid and the comparison with 31.12.2018 fails.
                KontoGlobal* k = GetKontoGlobal(ProjektIndex::activeIndex());
                cashBook = k ? k->workingFile() : QString();
                locked = k ? k->getFestgeschriebenBis().toQDate() : QDate();
                mainWindow()->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-fenster.png")));
            })
            .then([&] {
                const QString out = QDir(target.path()).filePath(QStringLiteral("GDP_Export"));
                // The helper returns its findings as text, empty when there are none, so the same
                // call serves as condition and message.
                run.check(GdpduTest::dtdProblems(out).isEmpty(), QStringLiteral("DTD: ") + GdpduTest::dtdProblems(out));
                const QString back = GdpduTest::readBackProblems(out, cashBook, QString(), 0);
                run.check(back.isEmpty(), QStringLiteral("Rücklesen: ") + back);
                // The lock date changed the case: saved before the window closes.
                runCommand(3063);
            })
            .then([&] { mainWindow()->close(); });
        const int ended = run.run();
        // Recorded problems come before the exit code, so a failure shows its texts first.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(ended == 0 || ended == StillRunning);

        QCOMPARE(tables.size(), 6);
        QCOMPARE(finishText, QStringLiteral("Jetzt exportieren"));
        const QString out = QDir(target.path()).filePath(QStringLiteral("GDP_Export"));
        // The sort is case-sensitive, which puts the lower-case gdpdu-01-08-2002.dtd and index.xml
        // after the tables. The exact list also rejects any extra file.
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Buchungsliste18.txt", "Firmenstammblatt18.txt", "Kontenplan18.txt", "Sachkonten18.txt",
                              "SuSaliste18.txt", "Umsatzsteuerjahresaufstellung18.txt", "gdpdu-01-08-2002.dtd",
                              "index.xml"}));
        QFile journal(QDir(out).filePath(QStringLiteral("Buchungsliste18.txt")));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        // The journal is compared as Windows-1252 bytes: 84 and 93 are the quotation marks, FC is
        // ü, D6 is Ö. The literal is split after \x84 because the following B would otherwise be
        // read as another hex digit.
        QVERIFY(journal.readAll().contains("\"Storno: Reparatur \x84" "B\xfcro\x93 & \xd6l\""));
        QCOMPARE(desktop.openedUrls().size(), 1);
        // Compared as QDir, so a different spelling of the same folder still matches.
        QCOMPARE(QDir(desktop.openedUrls().first().toLocalFile()), QDir(out));
        QCOMPARE(locked, QDate(2018, 12, 31));
        // The remembered folder is the one chosen in the wizard, not the GDP_Export folder created
        // beneath it.
        QCOMPARE(QuonIni().getString(QStringLiteral("LastGDPDir")), target.path());
    }
};

QUON_TEST(TestGdpduRoad)
#include "tst_gdpduroad.moc"
