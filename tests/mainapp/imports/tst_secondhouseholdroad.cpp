// A second household's year from the program's own start-up, in another
// bank's layout than the first: a new case, Datei > Importieren >
// CSV-Import of a single parent's giro account as her cooperative bank
// exports it (175 bookings of the tax year, two of the years around it
// added). The import keeps the two out and says so; on each form
// "Passende Buchungen übernehmen" takes what belongs there, and every line
// holds the figure worked by hand from the bookings: the child's page its
// after-school care and school fees (not the school lunches), the
// extraordinary burdens the prescriptions' co-payments, physiotherapy and
// glasses (neither the cat's vet nor a cold bath), the work expenses the
// union, work clothes, a book, a course and the account fee (not the
// tax-aid association's fee, which has no line).
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/projektindex.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The form pages visited, their record and the form's number.
struct Form {
    const char* record;
    int number;
};
const Form forms[] = {{"So_[M]\\So0001_", 2006}, {"Vs_[M]\\Vs0001_", 2016}, {"Wk_[M]\\Wk0001_", 2005},
                      {"Ab_[M]\\Ab0001_", 2017}, {"Hh_[M]\\Hh0001_", 2007}, {"Ki_[M]\\Ki0000_\\Ki0001_", 2004}};

// The bookings of the open case that a form line holds.
int inLines()
{
    int n = 0;
    for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).boxItems(KLT::BoxItem::TypeBooking))
        n += b.getDatapathes().isEmpty() ? 0 : 1;
    return n;
}

KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

} // namespace

class TestSecondHouseholdRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void cooperativeBankYearIntoItsReturn()
    {
        QuonFixture fixture;
        FallInfo::Clear();
        const QString target = fixture.dir.filePath(QStringLiteral("Schulz 2018.quon"));
        const QString csv = fixture.dir.filePath(QStringLiteral("Umsaetze_Girokonto.csv"));
        {
            QFile in(QuonTest::sourceDir() + QStringLiteral("/tests/services/finance/core/bookingset/schulz-volksbank.csv"));
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            // The export's period reaches into the years around the tax year.
            bytes += "Girokonto;DE55430609671234567800;GENODEF1XXX;Volksbank Musterland eG;28.12.2017;28.12.2017;"
                     "Diakonie Katastrophenhilfe;;;Lastschrift;Spende Weihnachten;-40,00;EUR;1.200,00;;;;;\n"
                     "Girokonto;DE55430609671234567800;GENODEF1XXX;Volksbank Musterland eG;02.01.2019;02.01.2019;"
                     "Apotheke am Markt;;;Lastschrift;Zuzahlung Rezept;-5,00;EUR;1.195,00;;;;;\n";
            QFile out(csv);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QDir shots(qEnvironmentVariable("QUON_SCREENSHOT_DIR", QuonTest::executableDir()));

        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen"))
            .text(QStringLiteral("2 Buchungen sind nicht aus dem Steuerjahr 2018 und wurden nicht übernommen"))
            .answer(QStringLiteral("OK"));

        ProgramRun run;
        int stored = -1, otherYears = -1;
        QMap<QString, int> taken;
        QStringList kindRows;
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New")); })
            .then([&] {
                FormularApp* app = openForm(mainWindow(), 2001);
                run.check(app != nullptr, QStringLiteral("Formular Allgemeine Angaben"));
                if (!app)
                    return;
                kxFormView* view = app->getFormView();
                const QList<QPair<QString, QString>> entries = {{"aa1_Vorname", "Sandra"},
                                                                {"aa1_Name", "Schulz"},
                                                                {"aa1_Geburtsdatum", "03.09.1984"}};
                for (const auto& e : entries) {
                    const int row = view->rowOf(QStringLiteral("Aa_[M]\\Aa0001_"), e.first);
                    run.check(row >= 0 && view->setFieldText(row, e.second), e.first);
                }
                runCommand(3064);
            })
            .then([&] { startCsvImport(run); })
            .thenWhen([&] { return Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count() >= 175; },
                      QStringLiteral("die Buchungen des Jahres im Fall"),
                      [&] {
                          const QList<KLT::BoxItem> all = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings();
                          stored = all.size();
                          otherYears = 0;
                          for (const KLT::BoxItem& b : all)
                              otherYears += b.getDate().year() != 2018 ? 1 : 0;
                      });
        for (const Form& f : forms) {
            const QString record = QString::fromLatin1(f.record);
            const int number = f.number;
            run.then([&run, number] { run.check(openForm(mainWindow(), number) != nullptr, QString::number(number)); })
                .thenWhen([] { return mainWindow()->findChild<KLT::BookingStarter*>() && shownForm(mainWindow()); },
                          QStringLiteral("Formular mit Infospalte"),
                          [&taken, record] {
                              auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                              const bool offered = starter->assignButton()->isVisibleTo(starter);
                              const int before = inLines();
                              if (offered)
                                  starter->assignButton()->click();
                              taken[record] = inLines() - before;
                          });
        }
        // The child's page as the user sees it afterwards, with its first child's childcare.
        run.then([&run] { run.check(openForm(mainWindow(), 2006) != nullptr, QStringLiteral("Sonderausgaben")); })
            .then([&run] { run.check(openForm(mainWindow(), 2004) != nullptr, QStringLiteral("Kinder")); })
            .then([&] {
                mainWindow()->window()->resize(1280, 800);
                QCoreApplication::processEvents();
                if (FormularApp* app = shownForm(mainWindow()))
                    kindRows = app->getFormView()->rowTexts();
                mainWindow()->window()->grab().save(shots.filePath(QStringLiteral("secondhousehold-kind.png")));
            });
        run.then([&] {
               QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
               run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
               if (action)
                   action->trigger();
           })
            .thenWhen([] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          overview()->resize(1280, 800);
                          QCoreApplication::processEvents();
                          overview()->grab().save(shots.filePath(QStringLiteral("secondhousehold-overview.png")));
                          overview()->close();
                      })
            .thenWhen([] { return overview() == nullptr; }, QStringLiteral("Übersicht geschlossen"),
                      [] { runCommand(3063); })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        qInfo("Kinder: %s", qPrintable(kindRows.join(QLatin1String(" | "))));
        // The year's 175 bookings, none of 2017 or 2019.
        QCOMPARE(stored, 175);
        QCOMPARE(otherYears, 0);

        // Each line against its hand figure (the case is new: the lines hold the bookings alone).
        const CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const auto value = [&loaded](const QString& line) {
            const DatenBase* record = loaded.steuer->findDB(line.section(QLatin1Char('\\'), 0, -2));
            const Variable* v = record ? record->getVar(line.section(QLatin1Char('\\'), -1)) : nullptr;
            return v ? v->value().toEuro().cents() : qint64(0);
        };
        // donations: school friends 30,00 + disaster relief 50,00
        QCOMPARE(value(QStringLiteral("So_[M]\\So0001_\\Spenden")), qint64(8000));
        // disability insurance 12 x 48,60
        QCOMPARE(value(QStringLiteral("So_[M]\\So0001_\\WeitereVersicherungen")), qint64(58320));
        QCOMPARE(value(QStringLiteral("Vs_[M]\\Vs0001_\\Haftpflichtversicherung")), qint64(6400));
        QCOMPARE(value(QStringLiteral("Vs_[M]\\Vs0001_\\Unfallversicherung")), qint64(9600));
        // union 12 x 24,10
        QCOMPARE(value(QStringLiteral("Wk_[M]\\Wk0001_\\Berufsverbaende")), qint64(28920));
        // work clothes 118,40 + technical book 54,99
        QCOMPARE(value(QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel")), qint64(17339));
        QCOMPARE(value(QStringLiteral("Wk_[M]\\Wk0001_\\Fortbildungskosten")), qint64(29000));
        // account fee 4 x 8,70
        QCOMPARE(value(QStringLiteral("Wk_[M]\\Wk0001_\\Kontofuehrung")), qint64(3480));
        // the tax-aid association's fee 135,00, tax advice for the wages
        QCOMPARE(value(QStringLiteral("Wk_[M]\\Wk0001_\\WeitereWerbungskosten")), qint64(13500));
        // co-payments 5,00 + 10,00, physiotherapy 38,20, glasses 189,00
        QCOMPARE(value(QStringLiteral("Ab_[M]\\Ab0001_\\Aufwendungen")), qint64(24220));
        // after-school care 12 x 118,00; school fees 12 x 210,00
        QCOMPARE(value(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Kinderbetreuungskosten")), qint64(141600));
        QCOMPARE(value(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_\\ki1_Schulgeld")), qint64(252000));
        // no household services, mini-jobs or craftsmen in this account
        QCOMPARE(value(QStringLiteral("Hh_[M]\\Hh0001_\\HaushaltsnaheDienste")), qint64(0));
        QCOMPARE(value(QStringLiteral("Hh_[M]\\Hh0001_\\MiniJobs")), qint64(0));
        // taken per page: 2 + 12 | 2 | 12 + 2 + 1 + 4 + 1 | 5 | 0 | 24
        QCOMPARE(taken.value(QStringLiteral("So_[M]\\So0001_")), 14);
        QCOMPARE(taken.value(QStringLiteral("Vs_[M]\\Vs0001_")), 2);
        QCOMPARE(taken.value(QStringLiteral("Wk_[M]\\Wk0001_")), 20);
        QCOMPARE(taken.value(QStringLiteral("Ab_[M]\\Ab0001_")), 4);
        QCOMPARE(taken.value(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_")), 24);
    }
};

QUON_TEST(TestSecondHouseholdRoad)
#include "tst_secondhouseholdroad.moc"
