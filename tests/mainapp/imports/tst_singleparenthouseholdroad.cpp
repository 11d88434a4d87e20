// A single parent's year from the program's own start-up, in a cooperative
// bank's layout (the account on every row, the counterpart and its IBAN in
// columns of their own): a new case of Miriam Keller with her son Emil
// (23.11.2016), entered as the user enters them; Datei > Importieren >
// CSV-Import of her giro account (152 bookings of 2018, judged by hand
// beside the file); on Emil's page and each form's "Passende Buchungen
// übernehmen" takes the suggested categories into their lines, nothing
// asked: each invoice names its labour, each cost has one owner. Every
// line holds the figure worked by hand below (a refund and a returned debit
// taking off what their bookings put there); the case is saved and read
// back; the same file imported again takes nothing and no page offers
// anything more.
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/formpaths.h>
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

// The lines and what her bookings of 2018 put there, worked by hand.
struct Line {
    const char* path;
    qint64 cents;
    const char* why;
};
const Line lines[] = {
    {"Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Kinderbetreuungskosten", 327000,
     "child minder 12 x 260,00 + day-care centre 150,00 (not the minder's meal allowance 12 x 40,00)"},
    {"So_[M]\\So0001_\\Parteispenden", 12500, "SPD membership fee 60,00 + Die Linke 40,00 + Volt 25,00"},
    {"So_[M]\\So0001_\\Spenden", 6500, "Kinderschutzbund district association 30,00 + UNICEF 35,00"},
    {"So_[M]\\So0001_\\Altersvorsorgebeitraege", 60000, "Riester 12 x 50,00 (not the unit-linked pension insurance of 2014)"},
    {"So_[M]\\So0001_\\KirchensteuerGezahlt", 4608, "the church tax 46,08 of the back payment"},
    {"Vs_[M]\\Vs0001_\\Haftpflichtversicherung", 30350, "car liability share 245,10 + private liability 58,40"},
    {"Vs_[M]\\Vs0001_\\Lebensversicherung", 14280, "term life insurance"},
    {"Ab_[M]\\Ab0001_\\Aufwendungen", 46400, "paediatrician 120,00 - its refund 45,00 + glasses 389,00"},
    {"Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", 14500,
     "caretaker 64,00 - the same returned 64,00 + gardening 145,00 (all labour)"},
    {"Hh_[M]\\Hh0001_\\Handwerkerleistungen", 8500, "electrician's labour 85,00 (not the material 22,40)"},
    {"Wk_[M]\\Wk0001_\\Kontofuehrung", 4680, "account fee 12 x 3,90"},
    {"Wk_[M]\\Wk0001_\\Berufsverbaende", 14400, "teachers' union 12 x 12,00"},
    {"Wk_[M]\\Wk0001_\\WeitereWerbungskosten", 12000, "the tax-aid association's fee"},
};

QString fixture()
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/services/finance/core/bookingset/keller-volksbank.csv");
}

const QString Child = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");

// Fields of the shown form typed in as the user does (an entry of a
// repeated record added with its button).
} // namespace

class TestSingleParentHouseholdRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void singleParentsYearOnItsLines()
    {
        QVERIFY(QFile::exists(fixture()));
        QuonFixture fx;
        FallInfo::Clear();
        const QString target = fx.dir.filePath(QStringLiteral("Keller 2018.quon"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(fixture());
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen")).text(QStringLiteral("152"))
            .answer(QStringLiteral("OK"));
        // The same file again: nothing new.
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(fixture());
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).text(QStringLiteral("152"))
            .answer(QStringLiteral("OK"));

        // The pages the lines are on, by form number.
        const int pages[] = {0, 2006, 2016, 2017, 2007, 2005};  // 0: the child's page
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
                      {{"aa1_Vorname", "Miriam"}, {"aa1_Name", "Keller"}, {"aa1_Geburtsdatum", "17.04.1988"},
                       {"aa1_Familienstand", "ledig"}});
            })
            .then([&] {
                runCommand(2004);
                QCoreApplication::processEvents();
                enterFields(run, Child, {{"ki1_Vorname", "Emil"}, {"ki1_Geburtsdatum", "23.11.2016"}}, 0);
            })
            .then([&] { runCommand(3064); })
            .then([&] { startCsvImport(run); })
            .then([] {}) // the import runs from the event loop
            .then([&] { bookings = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count(); });
        for (const int page : pages) {
            run.then([&run, page] {
                   // Emil's page by his node in the navigation, the others by their form number.
                   if (page == 0)
                       run.check(clickNaviPath(QStringLiteral("AA[M]\\KI0000\\KI0001{1}")), QStringLiteral("Emil"));
                   else
                       run.check(openForm(mainWindow(), page) != nullptr, QString::number(page));
               })
                .thenWhen(
                    [page] {
                        FormularApp* app = shownForm(mainWindow());
                        if (!bookingStarter() || !app)
                            return false;
                        return page != 0
                               || (app->getLastPages().size() == 1
                                   && kxFormPaths::pathFor(app->getLastPages().first()) == Child + QStringLiteral("{1}"));
                    },
                    QStringLiteral("Formular mit Buchungen"),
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
                for (const QString& dialog : {Child + QStringLiteral("{1}"), Child, QStringLiteral("So_[M]\\So0001_"), QStringLiteral("Vs_[M]\\Vs0001_"),
                                              QStringLiteral("Ab_[M]\\Ab0001_"), QStringLiteral("Hh_[M]\\Hh0001_"),
                                              QStringLiteral("Wk_[M]\\Wk0001_")})
                    if (!table.fittingBookings(dialog).isEmpty())
                        offeredAfter << dialog;
                mainWindow()->close();
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n') + QLatin1Char('\n') + shown.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(bookings, 152);
        QCOMPARE(bookingsAgain, 152);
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
        // Emil's costs are on his page, no second child was made.
        QVERIFY(!loaded.steuer->findDB(Child + QStringLiteral("{2}")));
    }
};

QUON_TEST(TestSingleParentHouseholdRoad)
#include "tst_singleparenthouseholdroad.moc"
