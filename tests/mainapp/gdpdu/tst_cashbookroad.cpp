// A user's road through the cash-basis mode from the program's own start-up:
// in the start center "Einnahmen-Überschuss-Rechnung" and "Neu", the start
// assistant answered (SKR03, liable to VAT); Datei > Importieren >
// CSV-Import with a bank's export of 50 turnovers, waiting in the review
// list with the categorisation's accounts and booked there (Buchungshilfen >
// "Importierte Umsätze verbuchen" then finds none left); "Kassenbuch öffnen" shows the 50
// bookings with their running balance; the tacho shows the profit; the
// GDPdU export is valid against the DTD and its journal holds the 50
// bookings; Abschluss > "Jahresabschluss durchführen"; saved, and the cash
// book read back from the case file: booked, closed and locked.
#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/cashbook/cashbookview.h>
#include <mainapp/modes/eurstartassi.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/quonini.h>
#include <platform/core/varlist.h>
#include <platform/gui/kltoverviewpage.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kltpopupflyout.h>
#include <tests/mainapp/eurroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/ztools/inc/export/gdp/gdpdufixture.h>
#include <ztools/inc/export/gdp/gdpduwizzardDlg.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextCodec>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// One line of the bank export. Amounts are signed cents: money received is positive, money paid
// out is negative, so a plain sum gives the year's result.
struct Row {
    QDate day;
    QString who;
    QString purpose;
    qint64 cents;
};

// 50 turnovers of 2018: a customer's payment each month (1,190.00), rent,
// phone, electricity, office supplies, fuel and bank fees.
QList<Row> turnovers()
{
    // Four turnovers in each of 12 months plus two bank fees make the 50 that the messages, tables
    // and journal are checked against. Within a month the payment of the 3rd comes before the rent
    // of the 1st, so the export is not in date order.
    QList<Row> out;
    for (int m = 1; m <= 12; ++m) {
        out << Row{QDate(2018, m, 3), QStringLiteral("Kunde Schmidt GmbH"), QStringLiteral("Rechnung 2018-%1").arg(m), 119000};
        out << Row{QDate(2018, m, 1), QStringLiteral("Hausverwaltung Berg"), QStringLiteral("Miete Atelier"), -50000};
        out << Row{QDate(2018, m, 15), QStringLiteral("Telekom Deutschland"), QStringLiteral("Mobilfunk"), -3570};
        // The amount grows by 1.00 each month, from 24.80 in January to 35.80 in December. Over
        // the year that is 12 * 2380 + 100 * 78 = 36360 cents.
        out << Row{QDate(2018, m, 20), QStringLiteral("Müller Bürobedarf"), QStringLiteral("Papier und Toner"), -2380 - m * 100};
    }
    out << Row{QDate(2018, 6, 30), QStringLiteral("Sparkasse"), QStringLiteral("Kontoführung 1. Halbjahr"), -2990};
    out << Row{QDate(2018, 12, 31), QStringLiteral("Sparkasse"), QStringLiteral("Kontoführung 2. Halbjahr"), -2990};
    return out;
}

// Builds the file the CSV import reads: a quoted heading row, semicolons between the fields and
// CRLF line ends. The IBAN column is present but empty.
QByteArray bankExport(const QList<Row>& rows)
{
    QString text = QStringLiteral("\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"IBAN\";\"Betrag\"\r\n");
    // The date fills two columns, Buchungstag and Valuta, by using %1 twice. Passing all values in
    // one arg() call replaces them in a single pass, so a percent sign in a name or purpose could
    // not be taken for a place marker.
    for (const Row& r : rows)
        text += QStringLiteral("\"%1\";\"%1\";\"%2\";\"%3\";\"\";\"%4\"\r\n")
                    .arg(r.day.toString(QStringLiteral("dd.MM.yyyy")), r.who, r.purpose,
                         EuroType::fromCents(r.cents).getText(2, EuroType::Grouping));
    // The heading and some names contain umlauts, so the bytes depend on the codec; fromUnicode()
    // writes each of them as one byte, as a Windows-1252 file has them.
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

// Answers the start assistant page by page and returns the dialog's result code. Each value is
// entered before showNextStep() leaves its page.
int fillWizard(QDialog* dialog)
{
    auto* wizard = dialog->findChild<KLT::Wizard*>(QStringLiteral("EurStartWizard"));
    // Without the wizard the dialog is rejected, so the road stops with a reported failure and not
    // with a null pointer.
    if (!wizard)
        return QDialog::Rejected;
    // The object name belongs to a container; the edit field is the first QLineEdit inside it. The
    // later pages are reached in the same way with their own kind of input.
    dialog->findChild<QWidget*>(QStringLiteral("name"))->findChild<QLineEdit*>()->setText(QStringLiteral("Erika Beispiel"));
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("betrieb"))->findChild<QLineEdit*>()->setText(QStringLiteral("Atelier Nord"));
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("jahr"))->findChild<QSpinBox*>()->setValue(2018);
    wizard->showNextStep();
    // Index 0 is SKR03: the end of the test reads this chart's name back from the saved master
    // record.
    dialog->findChild<QWidget*>(QStringLiteral("kontenrahmen"))->findChild<QComboBox*>()->setCurrentIndex(0);
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("umsatzsteuer"))->findChild<QComboBox*>()->setCurrentIndex(1);
    // finish() can refuse the entries, and its answer decides between accepted and rejected.
    return wizard->finish() ? QDialog::Accepted : QDialog::Rejected;
}

// Joins the texts of all labels below a widget at any depth, hidden ones included. A null widget
// gives an empty string, so the caller may pass a flyout that was not found.
QString labelTexts(QWidget* in)
{
    QStringList out;
    if (in)
        for (QLabel* l : in->findChildren<QLabel*>())
            out << l->text();
    return out.join(QLatin1Char('\n'));
}

} // namespace

// One long test: the answers to the dialogs are scripted first, the steps are queued on the run
// next, and run() then plays both against each other. Most results are kept in local variables and
// compared after the program has ended.
class TestCashBookRoad : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() ahead of the test function, so this check comes before any fixture or
    // program start.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The expectations stand in the order in which the program asks, and the steps wait for counts
    // of answered questions. A question added to the script or removed from it also shifts the
    // counts that the thenWhen() conditions use.
    void fiftyTurnoversBookedExportedAndClosed()
    {
        QuonFixture fixture;
        const QList<Row> rows = turnovers();
        QCOMPARE(rows.size(), 50);
        // The profit by hand: 12 payments of 1,190.00 less every expense.
        qint64 profit = 0;
        // The sum over the rows is set against a separate calculation: 1428000 - 600000 - 42840 -
        // 36360 - 5980 = 742820 cents, a profit of 7,428.20.
        for (const Row& r : rows)
            profit += r.cents;
        QCOMPARE(profit, qint64(12 * 119000 - 12 * 50000 - 12 * 3570 - (12 * 2380 + 7800) - 2 * 2990));
        const QString csv = fixture.dir.filePath(QStringLiteral("geschaeftskonto.csv"));
        {
            // The inner scope closes the file, which flushes it, before the import opens it by
            // name.
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bankExport(rows));
        }
        const QString target = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        // Lives until the end of the function, because the exported journal is read from it after
        // the program has ended.
        QTemporaryDir exportDir;
        const QString shots = QuonTest::executableDir();
        // Records the addresses handed to the desktop, so that opening the export folder can be
        // counted at the end.
        KltServices::Desktop::Recorder desktop;

        QStringList unexpected;
        // Messages from the script are collected here and not raised at once, since they arrive
        // while the program is running; they are checked after run().
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        // The first two expectations cover the assistant and the question about saving. The first
        // waiting step looks for exactly these two.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).onDialog(&fillWizard);
        script.expect(Kind::Selection).title(QStringLiteral("Jetzt speichern?"))
            .text(QStringLiteral("Ihre neue Einnahmenüberschussrechnung ist angelegt."))
            .answer(QStringLiteral("Weiter (später speichern)"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Umsätze übernommen"))
            .text(QStringLiteral("50 Umsätze wurden in das Kassenbuch übernommen.")).answer(QStringLiteral("OK"));
        // They wait in the review list with the suggested accounts; all booked there.
        int reviewed = -1;
        // The handler stands in for the user and returns the dialog's result. A dialog of another
        // class is rejected, and reviewed then keeps its -1.
        script.expect(Kind::Dialog).title(QStringLiteral("Importierte Umsätze prüfen und verbuchen")).onDialog([&](QDialog* d) {
            auto* review = qobject_cast<CashBookReview*>(d);
            if (!review)
                return int(QDialog::Rejected);
            // Read before the booking below, which takes the turnovers off the waiting list.
            reviewed = review->waiting();
            review->show();
            // The window must be exposed before it is grabbed, or the picture could miss its
            // painted contents.
            QTest::qWaitForWindowExposed(review);
            review->grab().save(QDir(shots).filePath(QStringLiteral("umsaetze-pruefen.png")));
            review->hide();
            // Books everything in one go. Only a count of exactly 50 accepts the dialog, so a
            // partial booking does not pass as success.
            return review->alleVerbuchen() == 50 ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        script.expect(Kind::Message).title(QStringLiteral("Umsätze verbuchen"))
            .text(QStringLiteral("Es wurden 50 Umsätze verbucht.")).answer(QStringLiteral("OK"));
        // Nothing waits any more.
        script.expect(Kind::Message).title(QStringLiteral("Umsätze verbuchen"))
            .text(QStringLiteral("Es warten keine importierten Umsätze auf ihre Verbuchung.")).answer(QStringLiteral("OK"));
        // Starts at -1 to tell a handler that never ran from a cash book that opened without rows.
        int rowsShown = -1;
        QString lastBalance;
        QString summary;
        script.expect(Kind::Dialog).title(QStringLiteral("Kassenbuch")).onDialog([&](QDialog* d) {
            auto* view = qobject_cast<CashBookView*>(d);
            if (!view)
                return int(QDialog::Rejected);
            rowsShown = view->table()->rowCount();
            // Protects the row index: an empty table would ask for item -1, get null and be
            // dereferenced.
            if (rowsShown > 0)
                lastBalance = view->table()->item(rowsShown - 1, CashBookView::Saldo)->text();
            summary = view->summary()->text();
            view->show();
            QTest::qWaitForWindowExposed(view);
            view->grab().save(QDir(shots).filePath(QStringLiteral("kassenbuch.png")));
            view->hide();
            return int(QDialog::Accepted);
        });
        // Walks through the export wizard. The wizard is a child of the scripted dialog, which is
        // why the result is taken from the host once the finish button has done its work.
        script.expect(Kind::Dialog).title(QStringLiteral("Export für den Datenzugriff der Finanzverwaltung")).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<GDPDUWizzardDialog*>();
            if (!wizard)
                return int(QDialog::Rejected);
            wizard->nextButton()->click();
            // Choosing the target raises the folder question while this handler is still running,
            // so its answer follows as the next expectation.
            if (auto* choose = wizard->findChild<QPushButton*>(QStringLiteral("TargetWaehlen")))
                choose->click();
            wizard->finishButton()->click();
            return host->result();
        });
        script.expect(Kind::Folder).answerValue(exportDir.path());
        // Agreeing here locks the bookings up to the end of 2018. The same date is expected in the
        // cash book that is read back from the saved case.
        script.expect(Kind::Message).title(QStringLiteral("Buchungen festschreiben"))
            .text(QStringLiteral("bis einschließlich 31.12.2018 festgeschrieben werden?")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Selection).title(QStringLiteral("Daten exportiert"))
            .text(QStringLiteral("jetzt bis einschließlich 31.12.2018 festgeschrieben")).answer(QStringLiteral("Verzeichnis öffnen"));
        script.expect(Kind::Message).title(QStringLiteral("Jahresabschluss"))
            .text(QStringLiteral("Möchten Sie den Jahresabschluss 2018 durchführen?")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).title(QStringLiteral("Jahresabschluss"))
            .text(QStringLiteral("Der Jahresabschluss 2018 ist durchgeführt.")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));

        // The steps below are only queued and run later inside run(). They capture these locals by
        // reference, so the variables have to stay alive until run() returns.
        ProgramRun run;
        QString tachoText;
        QString cashBookFile;
        int bookedByImport = -1;
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .thenWhen([&] { return script.asked().size() >= 2 && KLT::Project::isModiActive(0x200); },
                      QStringLiteral("Startassistent beendet"),
                      [&] {
                          // Starts the import after both questions of the assistant are answered
                          // and the mode is active; the condition before it is tested until it
                          // holds.
                          startCsvImport(run);
                      })
            .thenWhen([&] { return script.asked().size() >= 6; }, QStringLiteral("Import gemeldet"), [&] {
                // The sixth answer is the message about 50 booked turnovers. The count is read
                // before the menu entry is used again, so the 50 bookings come from the import and
                // its review.
                KontoGlobal* k = GetKontoGlobal(ProjektIndex::activeIndex());
                bookedByImport = k ? k->buchungen().size() : -1;
                // A second round with nothing left to book. It must end in the scripted message
                // that no turnovers are waiting.
                run.check(EurRoad::triggerFlyoutEntry("showBuchungshilfenDialog", QStringLiteral("Importierte Umsätze verbuchen")),
                          QStringLiteral("Buchungshilfen > Importierte Umsätze verbuchen"));
            })
            .then([&] {
                // Opens the cash book, whose handler in the script fills rowsShown, lastBalance
                // and summary.
                run.check(EurRoad::triggerFlyoutEntry("showBuchungshilfenDialog", QStringLiteral("Kassenbuch öffnen")),
                          QStringLiteral("Buchungshilfen > Kassenbuch öffnen"));
            })
            .then([&] { QMetaObject::invokeMethod(mainWindow(), "specialAction", Q_ARG(QString, QStringLiteral("kxTachoOpen"))); })
            .then([&] {
                // The flyout is a child of the main window and is found by name. Its texts are
                // taken before it is closed further down, and the pointer is tested again at each
                // use.
                auto* flyout = mainWindow()->findChild<KLT::Flyout*>(QStringLiteral("TachoFlyout"));
                run.check(flyout && flyout->isVisible(), QStringLiteral("Steuertacho offen"));
                tachoText = labelTexts(flyout);
                if (flyout)
                    flyout->grab().save(QDir(shots).filePath(QStringLiteral("kassenbuch-tacho.png")));
                mainWindow()->grab().save(QDir(shots).filePath(QStringLiteral("kassenbuch-fenster.png")));
                if (flyout)
                    flyout->close();
            })
            .then([&] {
                // Keeps the path of the cash book's working file while the book is loaded; the
                // next step compares the export with that file.
                KontoGlobal* k = GetKontoGlobal(ProjektIndex::activeIndex());
                cashBookFile = k ? k->workingFile() : QString();
                auto* entry = mainWindow()->findChild<QAction*>(QStringLiteral("menu_exportGDPdUKassenbuch"));
                run.check(entry && entry->isEnabled(), QStringLiteral("Datei > Export für den Datenzugriff"));
                if (entry)
                    entry->trigger();
            })
            .then([&] {
                // Examines the export before the annual closing is started, so the comparison uses
                // the cash book in the state in which it was exported.
                const QString out = QDir(exportDir.path()).filePath(QStringLiteral("GDP_Export"));
                run.check(GdpduTest::dtdProblems(out).isEmpty(), QStringLiteral("DTD: ") + GdpduTest::dtdProblems(out));
                // An empty string means that no difference was found; otherwise the text itself
                // becomes the reported problem.
                const QString back = GdpduTest::readBackProblems(out, cashBookFile, QString(), 0);
                run.check(back.isEmpty(), QStringLiteral("Rücklesen: ") + back);
                run.check(EurRoad::triggerFlyoutEntry("showEURAbschlussFlyout", QStringLiteral("Jahresabschluss durchführen")),
                          QStringLiteral("Abschluss > Jahresabschluss durchführen"));
            })
            .thenCommand(3064)
            .then([&] { mainWindow()->close(); });
        // Runs the queued steps. The checks after it go from cause to effect: failed steps first,
        // then unexpected questions, then expectations never met, since QtTest leaves the function
        // at the first failure.
        const int ended = run.run();
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QVERIFY(script.verify());
        // Two results count as a proper end: exit code 0 and StillRunning.
        QVERIFY(ended == 0 || ended == StillRunning);

        // Formatted with the same two decimals and grouping as the amounts in the CSV file, so it
        // can be searched for in the displayed texts.
        const QString profitText = EuroType::fromCents(profit).getText(2, EuroType::Grouping);
        QCOMPARE(reviewed, 50);
        QCOMPARE(bookedByImport, 50);
        QCOMPARE(rowsShown, 50);
        // No carry-forward: the last running balance is the year's net money.
        QVERIFY2(lastBalance.startsWith(profitText), qPrintable(lastBalance));
        // The profit is looked up in the summary and in the tacho as well, so three displays have
        // to agree with the sum worked out from the rows.
        QVERIFY2(summary.contains(QStringLiteral("Gewinn %1").arg(profitText)), qPrintable(summary));
        QVERIFY2(tachoText.contains(QStringLiteral("Gewinn")) && tachoText.contains(profitText), qPrintable(tachoText));

        // The journal of the export holds every booking (header and 50 records).
        QFile journal(QDir(exportDir.path()).filePath(QStringLiteral("GDP_Export/Buchungsliste18.txt")));
        QVERIFY(journal.open(QIODevice::ReadOnly));
        QCOMPARE(journal.readAll().count('\n'), 51);
        // One address was opened, which matches the single answer "Verzeichnis öffnen" after the
        // export.
        QCOMPARE(desktop.openedUrls().size(), 1);

        // The cash book read back from the saved case.
        kx_releaseKontoGlobals();
        // Cash books and cases are held globally. Both are dropped before reading, so that what is
        // checked next comes from the file and not from memory.
        kx_deleteAllSteuerPtr();
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        ProjektIndex::setActiveIndex(0);
        // The book is fetched through the active project, so a new project 0 is created and given
        // the loaded documents before GetKontoGlobal() is called.
        Steuer* active = kx_neuesProjekt(0);
        for (const CaseDocument& d : loaded.steuer->documents())
            active->documents().append(d);
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        QVERIFY(book);
        QCOMPARE(book->buchungen().size(), 50);
        // None of the imported turnovers is still open after saving and loading, which matches the
        // 50 bookings found above.
        QCOMPARE(book->countOffeneUmsaetze(), 0);
        // The chart the assistant chose stands in the case's master record.
        const DatenBase* master = loaded.steuer->findDB(EurStart::masterRecordPath());
        // The master record is taken from the loaded case itself, as the new project received just
        // the documents.
        const Variable* chart = master ? master->getVar(QStringLiteral("Kontenrahmen")) : nullptr;
        QVERIFY(chart);
        QCOMPARE(chart->value().toQString(), QStringLiteral("SKR03"));
        QVERIFY(book->isJahresabschluss());
        QCOMPARE(book->getFestgeschriebenBis().toQDate(), QDate(2018, 12, 31));
        // The income account holds the full payments: 12 * 1,190.00 = 14,280.00, with no tax split
        // off.
        QCOMPARE(book->kontoSaldo(QStringLiteral("8400")).cents(), qint64(12 * 119000));
        qint64 booked = 0;
        // Income and expense accounts carry opposite signs, so their plain sum is the profit of
        // 742820 cents.
        for (const EuroType& sum : book->kontenSummen())
            booked += sum.cents();
        QCOMPARE(booked, profit);
        // The bank account started the year without a carry-forward, so its closing balance equals
        // the profit.
        QCOMPARE(book->schlusssalden().value(QStringLiteral("1200")).cents(), profit);
        // Zero stands for no objection to the bookings, checked here on the book that was read
        // back.
        QCOMPARE(book->verifyBuchungen(QString(), QStringLiteral("eurVerbucht")), 0);
        // Clears the global books and cases again, in the same order as before the reading, so
        // nothing of this case outlives the test.
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(TestCashBookRoad)
#include "tst_cashbookroad.moc"
