// The one-stop-shop takeover from the program's own start-up, on a cash book
// of 2018 with bookings of 2017 and 2018: Bearbeiten > "Umsätze in die
// One-Stop-Shop-Erklärung übernehmen" asks the quarter, sums the quarter's
// sales to consumers in other member states by state and rate (Austria 20 %:
// 120 € + 60 € received are 150 € and 30 € tax; France 5,5 %: 211 € are 200 €
// and 11 €), replaces the quarter's former lines, keeps those of another
// quarter, tells the user and opens the declaration. The sale of 2017 and the
// one of the second quarter stay out; the case is saved and read back. A
// quarter without such sales takes nothing over and opens nothing.
#include <mainapp/commands/commandids.h>
#include <mainapp/imports/ossuebernahme.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// A booking of a sale to a consumer abroad. The amount is what was received, tax included, in
// cents, and the rate is in hundredths of a percent: 2000 is 20 %, 550 is 5,5 %.
KontoBuchung sale(const QDate& day, qint64 cents, const char* land, int satz)
{
    KontoBuchung b;
    b.datum = day;
    b.betrag = EuroType::fromCents(cents);
    b.konto = QStringLiteral("8320");
    b.gegenkonto = QStringLiteral("1200");
    b.text = QStringLiteral("Versand an Privatkunden");
    b.euLand = QString::fromLatin1(land);
    b.euSatz = satz;
    return b;
}

// Writes declaration line n of the year 2018 directly into its record. Here the rate is a plain
// percentage, 25 for 25 %, unlike the hundredths in `sale`; base and tax are in cents.
void line(Steuer* steuer, int n, int quartal, const char* land, double satz, qint64 basis, qint64 tax)
{
    DatenBase* r = steuer->GetDB(QStringLiteral("Va_[M]\\Va0050_{%1}").arg(n), true);
    auto set = [r](const char* name, const DatenTyp& v) { r->getVar(QLatin1String(name), QString(), true)->setValue(v); };
    set("oss_Jahr", DatenTyp(2018));
    set("oss_Quartal", DatenTyp(quartal));
    set("oss_Land", DatenTyp(QString::fromLatin1(land)));
    set("oss_Satz", DatenTyp(satz));
    set("oss_Bemessungsgrundlage", DatenTyp(EuroType::fromCents(basis)));
    set("oss_Steuer", DatenTyp(EuroType::fromCents(tax)));
}

bool writeCase(const QString& path)
{
    // The case starts with an ordinary shop sale on account 8400, which must not turn up in the
    // declaration. The callback then adds the old lines and the sales, and gives up with false at
    // the first booking that gets no positive number.
    return EurCase::write(path, 2018, {{QDate(2018, 1, 10), "8400", 11900, "Ladenverkauf"}},
                          [](Steuer* steuer, KontoGlobal* book) {
                              // A stale line of the first quarter and a line of the second.
                              line(steuer, 1, 1, "DK", 25, 8000, 2000);
                              line(steuer, 2, 2, "PL", 23, 10000, 2300);
                              // The last two sales would show at once if they were counted: 240 €
                              // from 2017 would raise Austria's base from 150 to 350 €, and 36 €
                              // from April would add another 30 €.
                              for (const KontoBuchung& b : {sale(QDate(2018, 1, 15), 12000, "AT", 2000),
                                                            sale(QDate(2018, 3, 20), 6000, "AT", 2000),
                                                            sale(QDate(2018, 2, 1), 21100, "FR", 550),
                                                            sale(QDate(2017, 2, 1), 24000, "AT", 2000),
                                                            sale(QDate(2018, 4, 5), 3600, "AT", 2000)})
                                  if (book->addBuchung(b) <= 0)
                                      return false;
                              return true;
                          });
}

// "2 AT 20 150,00 30,00" for each line of the declaration.
QStringList lines(const DatenBase* root)
{
    QStringList out;
    // Reads the records from number 1 and stops at the first gap, so lines behind a missing number
    // would not be listed. Without a case the list is empty, and a missing value becomes an empty
    // text.
    for (int n = 1; n < 10; ++n) {
        const DatenBase* r = root ? root->findDB(QStringLiteral("Va_[M]\\Va0050_{%1}").arg(n)) : nullptr;
        if (!r)
            break;
        auto v = [r](const char* name) {
            const Variable* var = r->getVar(QLatin1String(name));
            return var ? var->toQString() : QString();
        };
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(v("oss_Quartal"), v("oss_Land"), v("oss_Satz"), v("oss_Bemessungsgrundlage"), v("oss_Steuer"));
    }
    return out;
}

} // namespace

class TestOssRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so both tests are skipped when the source tree
    // is not there.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void quarterTakenOver()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Versand 2018.quoneur"));
        QVERIFY(writeCase(file));
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::Input).title(QStringLiteral("One-Stop-Shop-Erklärung"))
            .text(QStringLiteral("welches Quartals")).answerValue(QStringLiteral("1. Quartal 2018"));
        // The sum in the message is 30 € tax for Austria and 11 € for France. The two Austrian
        // sales share state and rate, so they count as one line.
        script.expect(Kind::Message).title(QStringLiteral("One-Stop-Shop-Erklärung"))
            .text(QStringLiteral("Es wurden 2 Zeilen für das 1. Quartal 2018 übernommen (Österreich, Frankreich). "
                                 "Umsatzsteuer insgesamt: 41,00 €."))
            .answer(QStringLiteral("OK"));
        // The steps added with `then` take these local variables by reference and fill them while
        // `run.run()` is working. The comparisons therefore come after it.
        ProgramRun run;
        QString opened, proposal;
        QStringList shown, saved;
        EurCase::open(run, file);
        run.then([&] { triggerAction(run, "menu_1224"); })
            .then([] {})
            .then([&] {
                // Entry 0 is the dialog that appears on opening the case, entry 1 the question for
                // the quarter. If it was never asked, `value` yields a default entry and the
                // comparison below fails.
                proposal = script.asked().value(1).proposal;
                opened = kxMainWidgetFactory::getMainWidgetFactory()->lastDlgPath();
                shown = lines(GetSteuerPtr(ProjektIndex::activeIndex()));
                if (auto* page = mainWindow()->findChild<kxDlgPathDialog*>()) {
                    page->window()->resize(1000, 700);
                    page->window()->grab().save(screenshotDir(fixture.dir.path()).filePath(QStringLiteral("oss-erklaerung.png")));
                }
                // Saving is posted to the window and has not happened when this step ends. An
                // empty step lies between it and the reading of the file, as it does between the
                // menu action and the look at its result.
                KLT::global::PostQtWmCommand(*mainWindow(), cmd::Save, 0u);
            })
            .then([] {})
            .then([&] {
                // A QVERIFY in here would leave just the lambda and let the run go on. `run.check`
                // notes the problem instead, and the test reports it after the run.
                const CaseFile::LoadResult back = CaseFile::readCase(file);
                run.check(back.error == 0 && back.steuer, QStringLiteral("Fall gelesen"));
                saved = lines(back.steuer.get());
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // The quarter of the year's last such sale is proposed.
        QCOMPARE(proposal, QStringLiteral("2. Quartal 2018"));
        QCOMPARE(opened, QString::fromLatin1(OssUebernahme::DialogPath));
        // The Danish line of the first quarter is gone. The Polish one of the second now stands
        // first and the new lines follow it, without a gap in the numbers, as `lines` would
        // otherwise stop early.
        const QStringList expected = {"2 PL 23 100,00 23,00", "1 AT 20 150,00 30,00", "1 FR 5,5 200,00 11,00"};
        QCOMPARE(shown, expected);
        QCOMPARE(saved, expected);
    }

    void quarterWithoutSales()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Versand 2018.quoneur"));
        QVERIFY(writeCase(file));
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::Input).title(QStringLiteral("One-Stop-Shop-Erklärung")).answerValue(QStringLiteral("3. Quartal 2018"));
        script.expect(Kind::Message)
            .text(QStringLiteral("Im 3. Quartal 2018 gibt es keine Buchungen von Umsätzen, die in einem anderen "
                                 "EU-Mitgliedstaat steuerpflichtig sind. Es wurde nichts übernommen."))
            .answer(QStringLiteral("OK"));
        ProgramRun run;
        QString before, after;
        QStringList shown;
        EurCase::open(run, file);
        run.then([&] {
               // The dialog shown before the action is noted in the same step, just before the
               // trigger, so that the later comparison can tell whether the declaration was
               // opened.
               before = kxMainWidgetFactory::getMainWidgetFactory()->lastDlgPath();
               triggerAction(run, "menu_1224");
           })
            .then([] {})
            .then([&] {
                after = kxMainWidgetFactory::getMainWidgetFactory()->lastDlgPath();
                shown = lines(GetSteuerPtr(ProjektIndex::activeIndex()));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(after, before);
        // The old line of the first quarter survives here too: an empty quarter replaces nothing,
        // neither its own lines nor those of others.
        QCOMPARE(shown, QStringList({"1 DK 25 80,00 20,00", "2 PL 23 100,00 23,00"}));
    }
};

QUON_TEST(TestOssRoad)
#include "tst_ossroad.moc"
