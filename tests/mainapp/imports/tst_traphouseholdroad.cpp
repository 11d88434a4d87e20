// A household's year of bank bookings reaches its form lines, from the
// program's own start-up: a new case of Thomas and Sabine Neumann (married,
// assessed jointly) with their children Lena (12.03.2014) and Jonas
// (05.07.2011), entered as the user enters them; Datei > Importieren >
// CSV-Import with the family's savings bank export of the booking set
// (179 bookings, judged by hand beside the file); on each form's page
// "Passende Buchungen übernehmen" takes the suggested categories into its
// lines, the joint account's fee asks whose it is. Every line (per child,
// per spouse) holds the figure worked by hand below; the case is saved and
// read back; the same file imported again takes nothing and no page offers
// anything more.
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxnaviview.h>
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
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

const QString Child = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");

// The lines and what the family's bookings of 2018 put there, worked by hand.
struct Line {
    const char* path;
    qint64 cents;
    const char* why;
};
const Line lines[] = {
    {"Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Kinderbetreuungskosten", 252000, "Lena's day-care centre 12 x 210,00 (its caterer's 576,00 are food)"},
    {"Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Kinderbetreuungskosten", 102000, "Jonas's after-school care 12 x 85,00"},
    {"So_[M]\\So0001_\\Spenden", 29000, "Red Cross district association 240,00 + Doctors without Borders 50,00"},
    {"So_[M]\\So0001_\\Parteispenden", 33000, "the liberal party's district association 230,00 + the Greens 100,00"},
    {"So_[M]\\So0001_\\KirchensteuerGezahlt", 14508, "church tax 37,08 of the back payment + 4 x 27,00 of the prepayments"},
    {"So_[M]\\So0001_\\Altersvorsorgebeitraege", 180000, "Basisrente 12 x 150,00 (the private pension insurance of 2011 not)"},
    {"Vs_[M]\\Vs0001_\\Haftpflichtversicherung", 37050, "car liability share 298,20 + private liability 72,30"},
    {"Vs_[M]\\Vs0001_\\Lebensversicherung", 62400, "life insurance begun 1998"},
    {"Ab_[M]\\Ab0001_\\Aufwendungen", 30000, "dentist 480,00 - refund 190,00 + prescription 10,00"},
    {"Hh_[M]\\Hh0001_\\HaushaltsnaheDienste", 35700, "cleaning 5 x 89,25 - the returned double debit 89,25"},
    {"Hh_[M]\\Hh0001_\\Handwerkerleistungen", 41431, "chimney sweep's labour 58,31 + painter's labour 356,00"},
    {"Wk_[M]\\Wk0001_\\Kontofuehrung", 5940, "the joint account's fee 12 x 4,95, chosen for Thomas"},
    {"Wk_[M]\\Wk0001_\\Arbeitsmittel", 6490, "Thomas's specialist book"},
    {"Wk_[F]\\Wk0001_\\Berufsverbaende", 19800, "Sabine's union fee 12 x 16,50"},
};

QString fixture()
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/services/finance/core/bookingset/neumann-sparkasse.csv");
}

// Fields of the shown form typed in as the user does (an entry of a
// repeated record added with its button).
} // namespace

class TestTrapHouseholdRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void householdsBookingsOnTheirLines()
    {
        QVERIFY(QFile::exists(fixture()));
        QuonFixture fx;
        FallInfo::Clear();
        const QString target = fx.dir.filePath(QStringLiteral("Neumann 2018.quon"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(fixture());
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen")).answer(QStringLiteral("OK"));
        // The joint account's fee names no one: the user says whose it is, once for all twelve.
        script.expect(Kind::Input).title(QStringLiteral("Zuordnung der Buchung")).text(QStringLiteral("Sparkasse Musterstadt"))
            .answerValue(QStringLiteral("Thomas"));
        // The same file again: nothing new.
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(fixture());
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).answer(QStringLiteral("OK"));

        // The pages the lines are on: by form number, the children's by their node.
        const QList<QPair<QString, int>> pages = {
            {QStringLiteral("AA[M]\\KI0000\\KI0001{1}"), 0}, {QStringLiteral("AA[M]\\KI0000\\KI0001{2}"), 0},
            {QString(), 2006}, {QString(), 2016}, {QString(), 2017}, {QString(), 2007}, {QString(), 2005},
            {QString(), 2015}};
        QMap<QString, qint64> before, after;
        QStringList shownRecords, offeredAfter;
        int bookings = -1, bookingsAgain = -1;
        ProgramRun run;
        run.then([] {
               // the screen of a notebook
               mainWindow()->resize(1280, 800);
               mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New"));
           })
            .then([&] {
                runCommand(2001);
                QCoreApplication::processEvents();
                enterFields(run, QStringLiteral("Aa_[M]\\Aa0001_"),
                      {{"aa1_Vorname", "Thomas"}, {"aa1_Name", "Neumann"}, {"aa1_Geburtsdatum", "03.02.1980"},
                       {"aa1_Familienstand", "verheiratet"}, {"aa1_VerheiratetSeit", "01.06.2008"},
                       {"aa1_Veranlagungsart", "Zusammenveranlagung"}});
            })
            .then([&] {
                runCommand(2002);
                QCoreApplication::processEvents();
                enterFields(run, QStringLiteral("Aa_[M]\\Aa0006_"),
                      {{"aa6_Vorname", "Sabine"}, {"aa6_Name", "Neumann"}, {"aa6_Geburtsdatum", "21.09.1982"}});
            })
            .then([&] {
                runCommand(2004);
                QCoreApplication::processEvents();
                enterFields(run, Child, {{"ki1_Vorname", "Lena"}, {"ki1_Geburtsdatum", "12.03.2014"}}, 0);
            })
            .then([&] { enterFields(run, Child, {{"ki1_Vorname", "Jonas"}, {"ki1_Geburtsdatum", "05.07.2011"}}, 1); })
            .then([&] { runCommand(3064); })
            .then([&] { startCsvImport(run); })
            .then([] {}) // the import runs from the event loop
            .then([&] {
                bookings = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                for (const Line& l : lines)
                    before.insert(QString::fromLatin1(l.path), savedCents(GetSteuerPtr(ProjektIndex::activeIndex()),
                                                                       QString::fromLatin1(l.path)));
            });
        for (const auto& page : pages) {
            run.then([&run, page] {
                   if (!page.first.isEmpty())
                       run.check(clickNaviPath(page.first), page.first);
                   else
                       run.check(openForm(mainWindow(), page.second) != nullptr, QString::number(page.second));
               })
                .thenWhen(
                    [page] {
                        FormularApp* app = shownForm(mainWindow());
                        if (!bookingStarter() || !app || app->getLastPages().size() != 1)
                            return false;
                        // a child's node shows that child's page
                        return page.first.isEmpty()
                               || kxFormPaths::pathFor(app->getLastPages().first())
                                      == Child + page.first.mid(page.first.indexOf(QLatin1Char('{')));
                    },
                    QStringLiteral("Formular mit Buchungen"),
                          [&run, &shownRecords, page] {
                              bookingStarter()->slotCheckVisibility();

                              QPushButton* assign = bookingStarter()->assignButton();
                              shownRecords << (page.first.isEmpty() ? QString::number(page.second) : page.first)
                                                  + (assign->isVisible() ? QStringLiteral(": ") + assign->text()
                                                                         : QStringLiteral(": nichts"));
                              run.check(assign->isVisible(), QStringLiteral("Passende Buchungen übernehmen auf ")
                                                                  + (page.first.isEmpty() ? QString::number(page.second)
                                                                                          : page.first));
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
                for (const QString& dialog : {Child + QStringLiteral("{1}"), Child + QStringLiteral("{2}"), Child,
                                              QStringLiteral("So_[M]\\So0001_"), QStringLiteral("Vs_[M]\\Vs0001_"),
                                              QStringLiteral("Ab_[M]\\Ab0001_"), QStringLiteral("Hh_[M]\\Hh0001_"),
                                              QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Wk_[F]\\Wk0001_")})
                    if (!table.fittingBookings(dialog).isEmpty())
                        offeredAfter << dialog;
                mainWindow()->close();
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n') + QLatin1Char('\n') + shownRecords.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(bookings, 179);
        QCOMPARE(bookingsAgain, 179);
        QVERIFY2(offeredAfter.isEmpty(), qPrintable(offeredAfter.join(QStringLiteral(", "))));

        // The saved file: each line grew by its figure worked by hand, and no
        // third child was made.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        QStringList wrong;
        for (const Line& l : lines) {
            const QString path = QString::fromLatin1(l.path);
            const qint64 grown = savedCents(loaded.steuer.get(), path) - before.value(path);
            if (grown != l.cents || after.value(path) - before.value(path) != l.cents)
                wrong << QStringLiteral("%1: %2 statt %3 (%4)").arg(path).arg(grown).arg(l.cents).arg(QString::fromLatin1(l.why));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
        QVERIFY(!loaded.steuer->findDB(Child + QStringLiteral("{3}")));
    }
};

QUON_TEST(TestTrapHouseholdRoad)
#include "tst_traphouseholdroad.moc"
