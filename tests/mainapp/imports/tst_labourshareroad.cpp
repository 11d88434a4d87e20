// The labour share of a craftsman's invoice, from the program's start-up:
// the sample case of the income tax, Datei > Importieren > Quicken-Import
// with two craftsmen's payments of 2018: the glazier's 410,00 € whose
// purpose names "Arbeitskosten 240,00", and the painter's 1.190,00 € whose
// purpose names none. On the page "Haushaltsnahe Aufwendungen" "Passende
// Buchungen übernehmen" asks for the painter's labour share (first a text
// that is no amount, refused; then more than was paid, refused; then
// 500,00). The line for craftsmen's services grows by 240,00 + 500,00 =
// 740,00 €, not by the 1.600,00 € paid; the reduction of § 35a (3) EStG is
// 20 % of that, 148,00 €. A second road cancels the question: only the
// glazier's 240,00 € are taken and the painter's payment is offered again.
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QTextCodec>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Full key of the row as lineTotal() takes it. Its first two parts are the section that
// fittingBookings() is asked for, and its last part is the row label that lineCents() looks up, so
// the three spellings have to change together.
const QString Line = QStringLiteral("Hh_[M]\\Hh0001_\\Handwerkerleistungen");

// Writes two payments as a small QIF file in German notation, with a point for thousands and a
// comma for cents. The result is false if the file can't be opened, in which case nothing is
// written, or if write() reports an error with -1. The local QFile closes on return, so the data
// is on disk before the import reads it.
bool writeQif(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
           && f.write(QTextCodec::codecForName("Windows-1252")->fromUnicode(QStringLiteral(
                  "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\n"
                  "D14.05.2018\nT-410,00\nPGlaserei Brandt\nMRECHNUNG 2018-331 FENSTERREPARATUR ARBEITSKOSTEN 240,00\n^\n"
                  "D20.06.2018\nT-1.190,00\nPMalermeister Huber\nMRechnung 2018-117 Malerbetrieb\n^\n")))
                  > 0;
}

// The reduction of § 35a the computation gives the case now.
qint64 reduction()
{
    // The case is marked as needing a computation first, so the figure does not depend on whether
    // taking over the bookings has already marked it.
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(ProjektIndex::activeIndex());
    zs->setBerechnungNoetig(true);
    TSteuer* t = zs->SteuerBerechnung(true);
    // Without a result the function gives -1 cents. If both calls failed, the difference would be
    // 0, which neither data row expects.
    return t ? t->euro(QStringLiteral("Par35a.Ermaessigung")).cents() : -1;
}

// Reads the amount out of the form's row texts, for example "740,00" as 74000 cents. A text that
// EuroType refuses counts as 0, so growth can also be measured from a row without an amount.
qint64 lineCents(const QStringList& rows)
{
    const QString v = valueOfRow(rows, QStringLiteral("Handwerkerleistungen"));
    bool ok = false;
    const EuroType e = EuroType::fromText(v, &ok);
    return ok ? e.cents() : 0;
}

} // namespace

// One road driven by two data rows. The dialogs' answers are scripted first, the steps are queued
// on the ProgramRun next, and run() then plays them. The steps only store what they see in local
// variables, which are compared after the run has ended.
class TestLabourShareRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row, so the check comes before a fixture is built.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void labourShareAskedWhereThePurposeNamesNone_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<qint64>("growth");
        QTest::addColumn<int>("offeredAfter");
        QTest::addColumn<qint64>("reductionGrowth");  // 20 % of the growth
        // The casts are needed because Qt Test compares the type of each value with that of its
        // column, and a plain int does not fit a qint64 column. Amounts are in cents: 24000 +
        // 50000 = 74000, and a fifth of that is 14800.
        QTest::newRow("answered") << true << qint64(74000) << 0 << qint64(14800);
        QTest::newRow("cancelled") << false << qint64(24000) << 1 << qint64(4800);
    }
    void labourShareAskedWhereThePurposeNamesNone()
    {
        QFETCH(bool, answered);
        QuonFixture fixture;
        const QString qif = fixture.dir.filePath(QStringLiteral("handwerker.qif"));
        QVERIFY(writeQif(qif));
        // The question has to name payee, date and amount, which shows that it is about the
        // painter's payment and not the glazier's.
        const QString label = QStringLiteral("Die Zahlung an „Malermeister Huber“ vom 20.06.2018 über 1.190,00 €");
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(qif);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));
        if (answered) {
            script.expect(Kind::Input).title(QStringLiteral("Lohnanteil der Rechnung")).text(label)
                .answerValue(QStringLiteral("die Hälfte"));
            script.expect(Kind::Message).text(QStringLiteral("von 0,00 bis 1.190,00 ein")).answer(QStringLiteral("OK"));
            // This is a well-formed amount 10,00 above the payment, so it tests the upper limit,
            // while the text before it tests the reading of the amount. Both are met with the same
            // message.
            script.expect(Kind::Input).title(QStringLiteral("Lohnanteil der Rechnung")).answerValue(QStringLiteral("1.200,00"));
            script.expect(Kind::Message).text(QStringLiteral("von 0,00 bis 1.190,00 ein")).answer(QStringLiteral("OK"));
            script.expect(Kind::Input).title(QStringLiteral("Lohnanteil der Rechnung")).answerValue(QStringLiteral("500,00"));
        } else {
            script.expect(Kind::Input).title(QStringLiteral("Lohnanteil der Rechnung")).text(label).cancel();
            script.expect(Kind::Message).title(QStringLiteral("Lohnanteil der Rechnung"))
                .text(QStringLiteral("Eine Rechnung ohne Lohnanteil wurde nicht übernommen.")).answer(QStringLiteral("OK"));
        }

        ProgramRun run;
        QStringList categories, before, after;
        // The starting values of -1 fit no data row, so a step that never ran shows up in the
        // comparisons.
        qint64 total = -1, reductionBefore = -1, reductionAfter = -1;
        int offeredAfter = -1;
        run.thenOpenSample(1)
            .then([&] {
                QAction* a = importMenuAction(mainWindow(), 1368);
                run.check(a != nullptr, QStringLiteral("Datei > Importieren > Quicken-Import"));
                // A failed check does not end the step, so the pointer is tested again before use.
                if (a)
                    a->trigger();
            })
            .then([] {})
            .then([&] {
                // Payee and category are noted before anything is assigned. The check after the
                // run expects both payments under the same category, which makes both of them
                // candidates for the line.
                for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                    categories << b.getPerson() + QLatin1Char('=') + b.getCategory();
                FormularApp* app = openForm(mainWindow(), 2007);
                run.check(app != nullptr, QStringLiteral("Haushaltsnahe Aufwendungen"));
            })
            .thenWhen([&] { return shownForm(mainWindow()) && mainWindow()->findChild<KLT::BookingStarter*>(); },
                      QStringLiteral("Formular mit Buchungsstarter"), [&] {
                          // The condition above has already found both form and starter, so they
                          // are used here without a null test. Row texts and reduction must be
                          // read before the click, or the growth would come out as 0.
                          before = shownForm(mainWindow())->getFormView()->rowTexts();
                          reductionBefore = reduction();
                          auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                          run.check(starter->assignButton()->isVisible(), QStringLiteral("Passende Buchungen übernehmen"));
                          starter->assignButton()->click();
                      })
            .then([&] {
                after = shownForm(mainWindow())->getFormView()->rowTexts();
                // A fresh table is built from the active case, so total and remaining offers are
                // read from the case's state after the takeover.
                Sks0001_ table(GetSteuerPtr(ProjektIndex::activeIndex()));
                total = table.lineTotal(Line);
                offeredAfter = table.fittingBookings(QStringLiteral("Hh_[M]\\Hh0001_")).size();
                reductionAfter = reduction();
            });
        // This has to come first, since run() fills the variables compared below.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(categories.contains(QStringLiteral("Malermeister Huber=2070256"))
                     && categories.contains(QStringLiteral("Glaserei Brandt=2070256")),
                 qPrintable(categories.join(',')));
        QFETCH(qint64, growth);
        // The table's total is compared as it stands, but the row on the form as a difference, so
        // an amount the form showed before the click does not count.
        QCOMPARE(total, growth);
        QCOMPARE(lineCents(after) - lineCents(before), growth);
        QTEST(offeredAfter, "offeredAfter");
        // The reduction grows by 20 % of the labour taken.
        QTEST(reductionAfter - reductionBefore, "reductionGrowth");
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included at
// its end.
QUON_TEST(TestLabourShareRoad)
#include "tst_labourshareroad.moc"
