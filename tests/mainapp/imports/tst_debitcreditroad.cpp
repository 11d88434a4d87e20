// A user's road from the program's start-up with a bank export whose column
// names the reader does not know (English ones) and whose amounts stand in
// separate unsigned columns for money going out and coming in, with a
// balance after the table: the sample case "ledig" of 2018, Datei >
// Importieren > CSV-Import, the columns assigned in "Spalten zuordnen" (the
// row of the names, the booking day, the counterpart, its IBAN, the
// purpose, Soll and Haben), the same file again, then Extras >
// Buchungsübersicht. The overview lists the ten bookings of 2018 with their
// sum worked out from the file's rows; the two of other years stay out and
// the second import adds nothing.
#include <mainapp/imports/csvwizzarddlg.h>
#include <platform/core/germanamount.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingoverviewmodel.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

const QString Account = QStringLiteral("DE44500105175407324931");

KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

// The texts a combo box offers.
QStringList offered(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The dialog answered as the user answers it: the names stand in the
// fourth row; the columns chosen by what the boxes show.
struct Assignment {
    QStringList amountsOffered; // what the box "Soll" offers once the header row is chosen
    QString shot;

    int operator()(QDialog* d)
    {
        auto* dialog = qobject_cast<CsvColumnDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->headerRow()->setValue(4);
        const auto pick = [dialog](const char* box, const QString& shown) {
            QComboBox* combo = dialog->combo(QString::fromUtf8(box));
            if (!combo)
                return;
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).contains(shown))
                    combo->setCurrentIndex(i);
        };
        pick("Buchungstag", QStringLiteral("„Booking date“"));
        pick("Valuta", QStringLiteral("„Value date“"));
        pick("Empfänger", QStringLiteral("„Counterparty“"));
        pick("IBAN", QStringLiteral("„Counterparty IBAN“"));
        pick("Verwendungszweck", QStringLiteral("„Description“"));
        pick("Soll", QStringLiteral("„Debit“"));
        pick("Haben", QStringLiteral("„Credit“"));
        amountsOffered = offered(dialog->combo(QStringLiteral("Soll")));
        if (!shot.isEmpty()) {
            dialog->adjustSize();
            dialog->grab().save(shot);
        }
        dialog->accept();
        return dialog->result();
    }
};

} // namespace

class TestDebitCreditRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void separateColumnsAssignedInTheDialog()
    {
        QuonFixture fixture;
        const QString csv = fixture.dir.filePath(QStringLiteral("kontoauszug.csv"));
        QVERIFY(QFile::copy(qEnvironmentVariable("QUON_SOURCE_DIR")
                                + QStringLiteral("/tests/platform/imports/fixtures/banks/englische-spalten.csv"),
                            csv));
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("bankimport-soll-haben.png"));

        Interaction::ScriptGuard script;
        Assignment first{{}, shot}, second;
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Dialog).title(QStringLiteral("Spalten zuordnen")).onDialog([&](QDialog* d) { return first(d); });
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen"))
            .text(QStringLiteral("2 Buchungen sind nicht aus dem Steuerjahr 2018 und wurden nicht übernommen"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Dialog).title(QStringLiteral("Spalten zuordnen")).onDialog([&](QDialog* d) { return second(d); });
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen"))
            .text(QStringLiteral("Alle 10 Buchungen")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).text(QStringLiteral("Möchten Sie die erfassten Daten speichern?"))
            .answer(QStringLiteral("Nein"));

        ProgramRun run;
        int before = -1, afterFirst = -1, afterSecond = -1;
        QStringList listedAmounts;
        run.thenOpenSample(1) // "ledig", 2018
            .then([&] {
                before = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                startCsvImport(run);
            })
            .then([] {}) // the import runs from the event loop
            .then([&] {
                afterFirst = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                startCsvImport(run);
            })
            .then([] {})
            .then([&] {
                afterSecond = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
                run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
                if (action)
                    action->trigger();
            })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          o->resize(1400, 760);
                          KLT::BookingOverviewFilterModel* model =
                              o->mainPage()->bookingsAndDocumentsPage()->navigation()->model();
                          const QModelIndex all = KLT::BookingOverviewShared::findCategoryId(
                              model, QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN);
                          for (const QModelIndex& i : model->bookingIndexes(all))
                              if (i.data(KLT::BookingOverviewModel::AccountIdRole).toString() == Account)
                                  listedAmounts << i.data(KLT::BookingOverviewModel::AmountTextRole).toString();
                          o->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-uebersicht.png")));
                          o->close();
                      })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The boxes show the names of the chosen row and the first booking below it.
        QVERIFY2(first.amountsOffered.contains(QStringLiteral("Spalte 6 „Debit“: 54,30")),
                 qPrintable(first.amountsOffered.join(QStringLiteral(" | "))));
        QVERIFY2(first.amountsOffered.contains(QStringLiteral("Spalte 7 „Credit“: 3.124,55")),
                 qPrintable(first.amountsOffered.join(QStringLiteral(" | "))));
        // Ten bookings of 2018 listed, their sum worked from the file's rows:
        // 3,124.55 + 412.00 in; 850.00 + 78.00 + 28.90 + 198.00 + 450.50 +
        // 100.00 + 1,234.00 + 12.34 out.
        QCOMPARE(listedAmounts.size(), 10);
        qint64 sum = 0;
        for (const QString& text : listedAmounts) {
            qint64 cents = 0;
            QVERIFY2(KLT::isGermanAmount(text, cents), qPrintable(text));
            sum += cents;
        }
        QCOMPARE(sum, qint64(58481));
        QCOMPARE(afterFirst - before, 10);
        QCOMPARE(afterSecond, afterFirst); // the second import added nothing
    }
};

QUON_TEST(TestDebitCreditRoad)
#include "tst_debitcreditroad.moc"
