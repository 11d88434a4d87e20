// A retired couple's year from the program's own start-up, in a direct
// bank's layout (a preamble of account, period and balance before the
// table, the amount in the last but one column): a new case of Heinz and
// Gisela Wagner (married, assessed jointly, retired, no children), entered
// as the user enters them; Datei > Importieren > CSV-Import of their giro
// account (118 bookings of 2018, judged by hand beside the file); on each
// form's page "Passende Buchungen übernehmen" takes the suggested categories
// into its lines, the invoices naming no labour share ask for it, the
// account fee asks whose it is. Every line holds the
// figure worked by hand below; the case is saved and read back; the same
// file imported again takes nothing and no page offers anything more.
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/projektindex.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/bookinglines.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The lines and what the couple's bookings of 2018 put there, worked by hand.
struct Line {
    const char* path;
    qint64 cents;
    const char* why;
};
const Line lines[] = {
    {"So_[M]\\So0001_\\Krankenversicherung", 494760, "private health insurance 12 x 412,30"},
    {"So_[M]\\So0001_\\Parteispenden", 31600,
     "CDU membership fee 96,00 + CSU 150,00 + ODP 50,00 + AfD 20,00 (not the Caritas or AWO district associations)"},
    {"So_[M]\\So0001_\\Spenden", 24000, "Caritas 80,00 + AWO 60,00 + Brot fuer die Welt 100,00"},
    {"So_[M]\\So0001_\\KirchensteuerGezahlt", 16640, "the church tax 41,60 of each of the four prepayments"},
    {"So_[M]\\So0001_\\Altersvorsorgebeitraege", 0, "the private pension insurance begun 2007 is none"},
    {"Vs_[M]\\Vs0001_\\Haftpflichtversicherung", 18740,
     "the car's liability share (KH) 187,40; the contents-and-liability package names no share"},
    {"Vs_[M]\\Vs0001_\\Lebensversicherung", 120000, "the life insurance begun 1992"},
    {"Ab_[M]\\Ab0001_\\Aufwendungen", 132500,
     "hospital 890,00 - aid office 445,00 + doctor 260,00 - insurer's refund 130,00 + hearing aid 750,00"},
    {"Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", 270000, "home care 12 x 215,00 (all labour) + snow clearing 120,00"},
    {"Hh_[M]\\Hh0001_\\Handwerkerleistungen", 43780,
     "heating engineer's labour 138,60 + roofer 238,00 (all labour) + chimney sweep's labour 61,20"},
    {"Wk_[M]\\Wk0001_\\Kontofuehrung", 9480, "the account fee 12 x 7,90, chosen for Heinz (his civil-service pension)"},
    {"Wk_[F]\\Wk0001_\\Kontofuehrung", 0, "none for Gisela"},
};

QString fixture()
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/services/finance/core/bookingset/wagner-direktbank.csv");
}

} // namespace

class TestDirectBankHouseholdRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void coupleYearOnItsLines()
    {
        QVERIFY(QFile::exists(fixture()));
        QuonFixture fx;
        FallInfo::Clear();
        const QString target = fx.dir.filePath(QStringLiteral("Wagner 2018.quon"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(fixture());
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen")).text(QStringLiteral("118"))
            .answer(QStringLiteral("OK"));
        // The home care's and the snow clearing's invoices name no labour
        // share: the user types it from each invoice (their whole sums, as
        // neither bills material), the newest first as the file has them.
        const auto labour = [&script](const char* payee, const char* day, const char* share) {
            script.expect(Kind::Input).title(QStringLiteral("Lohnanteil der Rechnung"))
                .text(QStringLiteral("Die Zahlung an „%1“ vom %2").arg(QString::fromUtf8(payee), QString::fromLatin1(day)))
                .answerValue(QString::fromLatin1(share));
        };
        labour("Pflegedienst Sonnenhof GmbH", "25.12.2018", "215,00");
        labour("Winterdienst Eiskalt", "19.12.2018", "120,00");
        for (int month = 11; month >= 1; --month)
            labour("Pflegedienst Sonnenhof GmbH", qPrintable(QStringLiteral("25.%1.2018").arg(month, 2, 10, QLatin1Char('0'))),
                   "215,00");
        // The joint account's fee names no one: the user says whose it is, once for all twelve.
        script.expect(Kind::Input).title(QStringLiteral("Zuordnung der Buchung")).text(QStringLiteral("Deutsche Bank"))
            .answerValue(QStringLiteral("Heinz"));
        // The same file again: nothing new.
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(fixture());
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).text(QStringLiteral("118"))
            .answer(QStringLiteral("OK"));

        // The pages the lines are on, by form number.
        const int pages[] = {2006, 2016, 2017, 2007, 2005};
        QMap<QString, qint64> after;
        QStringList shown, offeredAfter;
        int bookings = -1, bookingsAgain = -1;
        ProgramRun run;
        run.then([] {
               mainWindow()->resize(1280, 800);
               mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New"));
           })
            .then([&] {
                runCommand(2001);
                QCoreApplication::processEvents();
                enterFields(run, QStringLiteral("Aa_[M]\\Aa0001_"),
                      {{"aa1_Vorname", "Heinz"}, {"aa1_Name", "Wagner"}, {"aa1_Geburtsdatum", "14.08.1950"},
                       {"aa1_Familienstand", "verheiratet"}, {"aa1_VerheiratetSeit", "12.05.1975"},
                       {"aa1_Veranlagungsart", "Zusammenveranlagung"}});
            })
            .then([&] {
                runCommand(2002);
                QCoreApplication::processEvents();
                enterFields(run, QStringLiteral("Aa_[M]\\Aa0006_"),
                      {{"aa6_Vorname", "Gisela"}, {"aa6_Name", "Wagner"}, {"aa6_Geburtsdatum", "02.03.1953"}});
            })
            .then([&] { runCommand(3064); })
            .then([&] { startCsvImport(run); })
            .then([] {}) // the import runs from the event loop
            .then([&] { bookings = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count(); });
        for (const int page : pages) {
            run.then([&run, page] { run.check(openForm(mainWindow(), page) != nullptr, QString::number(page)); })
                .thenWhen([] { return bookingStarter() && shownForm(mainWindow()); }, QStringLiteral("Formular mit Buchungen"),
                          [&run, &shown, page] {
                              bookingStarter()->slotCheckVisibility();
                              QPushButton* assign = bookingStarter()->assignButton();
                              shown << QString::number(page) + QStringLiteral(": ")
                                           + (assign->isVisible() ? assign->text() : QStringLiteral("nichts"));
                              run.check(assign->isVisible(),
                                        QStringLiteral("Passende Buchungen übernehmen auf ") + QString::number(page));
                              if (assign->isVisible())
                                  assign->click();
                          })
                .then([] {});
        }
        run.then([&] {
               for (const Line& l : lines)
                   after.insert(QString::fromLatin1(l.path),
                                savedCents(GetSteuerPtr(ProjektIndex::activeIndex()), QString::fromLatin1(l.path)));
               runCommand(3063);
           })
            .then([&] { startCsvImport(run); })
            .then([] {})
            .then([&] {
                bookingsAgain = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                Sks0001_ table(GetSteuerPtr(ProjektIndex::activeIndex()));
                for (const QString& dialog : {QStringLiteral("So_[M]\\So0001_"), QStringLiteral("Vs_[M]\\Vs0001_"),
                                              QStringLiteral("Ab_[M]\\Ab0001_"), QStringLiteral("Hh_[M]\\Hh0001_"),
                                              QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Wk_[F]\\Wk0001_")})
                    if (!table.fittingBookings(dialog).isEmpty())
                        offeredAfter << dialog;
                mainWindow()->close();
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n') + QLatin1Char('\n') + shown.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(bookings, 118);
        QCOMPARE(bookingsAgain, 118);
        QVERIFY2(offeredAfter.isEmpty(), qPrintable(offeredAfter.join(QStringLiteral(", "))));

        // The saved file: each line holds its figure worked by hand (the case
        // is new: the lines hold the bookings alone).
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        QStringList wrong;
        for (const Line& l : lines) {
            const QString path = QString::fromLatin1(l.path);
            const qint64 saved = savedCents(loaded.steuer.get(), path);
            if (saved != l.cents || after.value(path) != l.cents)
                wrong << QStringLiteral("%1: %2 statt %3 (%4)").arg(path).arg(saved).arg(l.cents).arg(QString::fromLatin1(l.why));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }
};

QUON_TEST(TestDirectBankHouseholdRoad)
#include "tst_directbankhouseholdroad.moc"
