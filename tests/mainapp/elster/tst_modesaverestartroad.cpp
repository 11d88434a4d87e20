// New, save, restart and open for the cash-basis mode and the mode of the
// VAT advance returns, from the program's start-up: in the start center the
// mode and "Neu"; the cash-basis books of 2019 set up and a sale of
// 1.190,00 € typed into the cash book on 5 March (revenue 1.190,00 €, the
// first quarter's Kz. 81 1.000 €), or a VAT return of March 2019 with Kz.
// 81 5.000 € and Kz. 66 120,50 € (Kz. 83 829,50 €: 950,00 - 120,50);
// Datei > "Speichern unter". The program is started again (in the
// income-tax mode), the start center's "Öffnen" > "Computer durchsuchen"
// names the file: it opens in its own mode with the same figures.
#include <mainapp/cashbook/cashbookview.h>
#include <mainapp/modes/eurstartassi.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/core/datenbase.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/viewers.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/kltpopupflyout.h>
#include <tests/mainapp/eurroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// What the case holds that the test compares across the restart.
QString figures(bool cashBasis)
{
    // A missing case, cash book or VAT return comes back as a German text, not a crash or an empty
    // string, so the failed comparison names what was absent.
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return QStringLiteral("kein Fall");
    if (cashBasis) {
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        if (!book)
            return QStringLiteral("kein Kassenbuch");
        // Amounts are written as whole cents: 1.190,00 € appears as 119000 for revenue, profit and
        // the booking itself.
        const EurGewinn::Summen s = EurGewinn::summenOf(book);
        QStringList days;
        for (const KontoBuchung& b : book->buchungen())
            days << b.datum.toString(Qt::ISODate) + QLatin1Char(' ') + b.konto + QLatin1Char(' ')
                        + QString::number(b.betrag.cents());
        // Kz81 is worked out from the bookings for period 41, labelled Q1 here: 1.190,00 € gross
        // at 19 % is 1.000,00 € net, printed as 100000.
        return QStringLiteral("Jahr %1; Einnahmen %2; Gewinn %3; Q1 Kz81 %4; %5")
            .arg(book->getSteuerjahr())
            .arg(s.einnahmen())
            .arg(s.gewinn())
            .arg(UStVAAbgabe::ausBuchungen(book, 41).value(QStringLiteral("81")))
            .arg(days.join(QLatin1Char(',')));
    }
    const DatenBase* va = steuer->findDB(QStringLiteral("Va_[M]\\Va0010_{1}"));
    if (!va)
        return QStringLiteral("keine Voranmeldung");
    // Zeitraum, Kz81 and Kz66 are read from the record, while Kz83 comes from vorauszahlung(): 19
    // % of 500000 is 95000, less 12050 gives 82950 cents.
    const UStVAAbgabe::Werte w = UStVAAbgabe::lesen(va);
    return QStringLiteral("Zeitraum %1; Kz81 %2; Kz66 %3; Kz83 %4")
        .arg(w.zeitraum)
        .arg(w.kennzahlen.value(QStringLiteral("81")))
        .arg(w.kennzahlen.value(QStringLiteral("66")))
        .arg(UStVAAbgabe::vorauszahlung(va));
}

} // namespace

// Each data row goes through two program runs within one test function. The first creates and
// saves the case, the second opens the file, and figures() turns the state of each run into one
// line of text that can be compared.
class TestModeSaveRestartRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before every data row, so a skip raised here keeps the row's test body
    // from running.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void newSaveRestartOpen_data()
    {
        // The values streamed into a row must follow this column order and these types. "expected"
        // is not fetched in the test body; QTEST looks it up by its name.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Einnahmen-Überschuss-Rechnung")
            << "Einnahmen" << 0x200 << "Radladen 2019.quoneur"
            << "Jahr 2019; Einnahmen 119000; Gewinn 119000; Q1 Kz81 100000; 2019-03-05 8400 119000";
        QTest::newRow("Umsatzsteuer-Voranmeldung")
            << "Umsatzsteuer-Voranmeldung" << 0x20000 << "UStVA 2019.quonuva" << "Zeitraum 3; Kz81 500000; Kz66 12050; Kz83 82950";
    }
    void newSaveRestartOpen()
    {
        QFETCH(QString, mode);
        QFETCH(int, flag);
        QFETCH(QString, file);
        // The flag alone picks the branch in every later step: 0x200 takes the cash-basis path,
        // and the other row's 0x20000 takes the VAT return path.
        const bool cashBasis = flag == 0x200;
        // The fixture must outlive both runs, because its directory holds the file that the first
        // run writes and the second one opens.
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(file);

        // The answers are registered before run(), since the dialogs come up while the steps are
        // being carried out.
        Interaction::ScriptGuard script;
        if (cashBasis) {
            script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).onDialog(
                [](QDialog* d) { return EurRoad::fillWizard(d, false); });
            // Saving is put off here so that the file is written by the later "Speichern unter",
            // which is the command under test.
            script.expect(Kind::Selection).title(QStringLiteral("Jetzt speichern?")).answer(QStringLiteral("Weiter (später speichern)"));
            script.expect(Kind::Dialog).title(QStringLiteral("Kassenbuch")).onDialog([](QDialog* d) {
                auto* view = qobject_cast<CashBookView*>(d);
                if (!view)
                    return int(QDialog::Rejected);
                // The date is typed without a year. The expected 2019-03-05 therefore also shows
                // that the year is filled in to match the books of 2019.
                view->datumEdit()->setText(QStringLiteral("5.3."));
                view->artBox()->setCurrentIndex(1);
                view->betragEdit()->setText(QStringLiteral("1.190,00"));
                // The account is picked by its data value, not its position. If 8400 were not in
                // the list, findData() would give -1 and the box would be left without a
                // selection.
                view->kontoBox()->setCurrentIndex(view->kontoBox()->findData(QStringLiteral("8400")));
                view->textEdit()->setText(QStringLiteral("Verkauf Trekkingrad"));
                // The result of buchen() decides how the dialog ends, so a refused booking closes
                // it as rejected.
                return view->buchen() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
        }
        expectSaveAs(script, target);

        ProgramRun first;
        QString before;
        // The lambdas capture by reference, so target, before and script have to stay alive until
        // run() returns. In the cash-basis row the wait also needs two questions asked, the wizard
        // and the save question; the VAT row has neither and waits only for the case and its mode.
        first.thenNewCaseOfMode(mode)
            .thenWhen([&] { return GetSteuerPtr(ProjektIndex::activeIndex()) && KLT::Project::isModiActive(flag)
                                   && (!cashBasis || script.asked().size() >= 2); },
                      QStringLiteral("neuer Fall"), [&] {
                          if (cashBasis) {
                              // This step only opens the cash book. The sale is typed in by the
                              // dialog handler registered above.
                              first.check(EurRoad::triggerFlyoutEntry("showBuchungshilfenDialog", QStringLiteral("Kassenbuch öffnen")),
                                          QStringLiteral("Buchungshilfen > Kassenbuch öffnen"));
                              return;
                          }
                          kxDlgPathDialog* page = EurRoad::ustvaPage();
                          kxFormView* view = page ? page->formView() : nullptr;
                          first.check(view != nullptr, QStringLiteral("Seite der Voranmeldungen"));
                          if (!view)
                              return;
                          // The instance is added before any field is looked up, so that the rows
                          // searched for below belong to a return that exists.
                          view->addInstance(0);
                          const QList<QPair<const char*, const char*>> entries = {
                              {"va10_Zeitraum", "März"}, {"va10_Steuernummer", "21/815/08150"}, {"va10_Kz81", "5000"},
                              {"va10_Kz66", "120,50"}};
                          for (const auto& e : entries) {
                              // The row is looked up afresh for each entry, so no row number is
                              // carried over from before the previous field was set. A negative
                              // row stops at the && and is reported under the field's name.
                              const int row = EurRoad::rowOf(view, e.first);
                              first.check(row >= 0 && view->setFieldText(row, QString::fromUtf8(e.second)), QLatin1String(e.first));
                          }
                      })
            .then([&] {
                // The figures are taken before the save command, so they describe the state that
                // goes into the file.
                before = figures(cashBasis);
                runCommand(3064); // Datei > Speichern unter
            })
            .thenWhen([&] { return QFileInfo::exists(target); }, QStringLiteral("gespeichert"), [] {});
        QCOMPARE(first.run(), StillRunning);
        QVERIFY2(first.problems.isEmpty(), qPrintable(first.problems.join('\n')));
        QVERIFY(script.verify());
        // Comparing with the fixed text first gives the later comparison its worth: two equal
        // error texts such as "kein Fall" could not pass.
        QTEST(before, "expected");

        // Started again: the start center's open finds the file by the computer's folders.
        kx_releaseKontoGlobals();
        // Both global stores are emptied between the runs. Otherwise figures() could read the
        // first run's objects from memory and match without anything having been loaded.
        kx_deleteAllSteuerPtr();
        Interaction::ScriptGuard again;
        again.expect(Kind::FileOpen).answerValue(target);
        ProgramRun second;
        QString after;
        bool ownMode = false;
        second.then([&] {
                  // Starting from mode 0x1 matters because the wait below looks for the file's own
                  // mode; if that were still active from the first run, it would prove nothing
                  // about opening.
                  if (!KLT::Project::isModiActive(0x1))
                      second.check(mainWindow()->switchModeTo(PROGRAM_MODE(0x1), 0), QStringLiteral("Einkommensteuer"));
              })
            .then([&] { second.check(clickChild(startCenter(), QStringLiteral("Öffnen")), QStringLiteral("Knopf Öffnen")); })
            .then([&] {
                second.check(clickChild(openDialog(), QStringLiteral("Computer durchsuchen")), QStringLiteral("Computer durchsuchen"));
            })
            .thenWhen([&] { return KLT::Project::isModiActive(flag) && GetSteuerPtr(ProjektIndex::activeIndex())
                                   && (cashBasis ? GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("KONT[M]\\STAMM001"))
                                                 : GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("Va_[M]\\Va0010_{1}"))); },
                      QStringLiteral("Datei in ihrem Modus geöffnet"), [&] {
                          // This is reached once the mode is active and the record read by the
                          // test is found, not merely when a case exists. If the wait is never
                          // met, ownMode stays false and after stays empty.
                          ownMode = KLT::Project::isModiActive(flag);
                          after = figures(cashBasis);
                      });
        QCOMPARE(second.run(), StillRunning);
        QVERIFY2(second.problems.isEmpty(), qPrintable(second.problems.join('\n')));
        QVERIFY(again.verify());
        QVERIFY(ownMode);
        QCOMPARE(after, before);
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated .moc has to be included after the class
// definition.
QUON_TEST(TestModeSaveRestartRoad)
#include "tst_modesaverestartroad.moc"
