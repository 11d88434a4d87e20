// The income-surplus checks from the program's own start-up: a cash-basis
// case whose statement was taken over from its cash book passes the test
// mode's "CalcEue" row; a copy with a changed booking amount fails it with
// both profits named, a copy with a booking without an account fails it
// with that booking named. And a user's road: the case opened in the
// program, "Entwickler > Buchhaltung > Buchungen des Kassenbuchs prüfen"
// names the booking without an account in the log.
#include <mainapp/caseopen/eurtakeover.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/programinfo.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/varlist.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/developer/developermenu.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
using namespace QuonProgramRun;

namespace {

enum class Change { None, RentAmount, BookingWithoutAccount };

// A cash-basis case of 2018 on SKR03: revenue, rent, office supplies and a
// private deposit, the statement taken over from the cash book before any
// change.
bool writeCase(const QString& path, Change change)
{
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    steuer->setModi(0x200);
    steuer->setSteuerjahr(2018);
    if (DatenBase* master = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true)) {
        master->getVar(QStringLiteral("Jahr"), QString(), true)->setValue(DatenTyp(2018));
        master->getVar(QStringLiteral("Kontenrahmen"), QString(), true)->setValue(DatenTyp(QStringLiteral("SKR03")));
        master->getVar(QStringLiteral("Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Erika Beispiel")));
    }
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    bool ok = book != nullptr;
    auto add = [&](const QDate& day, const char* konto, qint64 cents, const char* text) {
        KontoBuchung b;
        b.datum = day;
        b.konto = QString::fromLatin1(konto);
        b.gegenkonto = QStringLiteral("1200");
        b.betrag = EuroType::fromCents(cents);
        b.text = QString::fromUtf8(text);
        const int id = ok ? book->addBuchung(b) : -1;
        ok = ok && id > 0;
        return id;
    };
    add(QDate(2018, 1, 15), "8400", 119000, "Rechnung 2018-001");
    const int rent = add(QDate(2018, 2, 1), "4210", -80000, "Miete Atelier");
    add(QDate(2018, 3, 1), "4930", -10000, "Büromaterial");
    add(QDate(2018, 3, 5), "1800", 5000, "Privateinlage");
    ok = ok && EurTakeover::UebernahmeUstGst(ProjektIndex::activeIndex(), 1223, 1, false) == 3;
    if (ok && change == Change::RentAmount) {
        KontoBuchung changed = book->buchungen().value(rent - 1);
        changed.betrag = EuroType::fromCents(-85000);
        ok = book->changeBuchung(rent, changed) == rent;
    }
    if (ok && change == Change::BookingWithoutAccount)
        add(QDate(2018, 4, 3), "", -2500, "Bewirtung, Konto fehlt");
    ok = ok && CaseFile::writeCase(path, *steuer, FilePropertiesDict()) == 0;
    kx_releaseKontoGlobals();
    kx_deleteAllSteuerPtr();
    return ok;
}

QStringList problems()
{
    QStringList out = LogCapture::texts(LogLevel::Error);
    out << LogCapture::texts(LogLevel::Fatal) << LogCapture::texts(LogLevel::Assert);
    return out;
}

int runCalcEue(const QString& file, const QStringList& extra = {})
{
    return runTestMode(QStringList{QStringLiteral("-TEST=IO:CalcEue"), QStringLiteral("-IOTEST")} + extra
                           + QStringList{file},
                       60000);
}

// A copy of the case in a folder of its own under the same name, beside a
// copy of the references.
QString changedCopy(const QTemporaryDir& dir, const QString& folder, const QString& name, Change change)
{
    const QString target = dir.filePath(folder);
    QDir().mkpath(target + QStringLiteral("/Referenz"));
    for (const QString& ref : QDir(dir.filePath(QStringLiteral("Referenz"))).entryList(QDir::Files))
        QFile::copy(dir.filePath(QStringLiteral("Referenz/") + ref), target + QStringLiteral("/Referenz/") + ref);
    const QString path = target + QLatin1Char('/') + name;
    return writeCase(path, change) ? path : QString();
}

} // namespace

class TestEueRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        KLT::global::kx_setTestFlags(0);
    }
    void cleanup() { KLT::global::kx_setTestFlags(0); }

    void calcEueRun()
    {
        QuonFixture fixture;
        const QString name = QStringLiteral("Atelier 2018.quoneur");
        const QString file = fixture.dir.filePath(name);
        QVERIFY(writeCase(file, Change::None));

        // The checker's reference is written by a first run, which fails for it.
        QCOMPARE(runCalcEue(file, {QStringLiteral("-SUBTEST=CreateReferenceIfNotExists")}), 1);
        QVERIFY(QFile::exists(fixture.dir.filePath(QStringLiteral("Referenz/") + name + QStringLiteral(".KontTest.txt"))));

        // The consistent case passes, with both checks run.
        const int consistent = runCalcEue(file);
        QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
        QCOMPARE(consistent, 0);
        const QStringList texts = LogCapture::texts();
        const int profit = texts.indexOf(QStringLiteral("try testCompGewinn"));
        const int bookings = texts.indexOf(QStringLiteral("try verifyBuchungen"));
        QVERIFY(texts.indexOf(QStringLiteral("try compareDOMTreeEue")) >= 0);
        QVERIFY(profit > texts.indexOf(QStringLiteral("try compareDOMTreeEue")));
        QVERIFY(bookings > profit);
        QVERIFY(texts.contains(QStringLiteral("verifyBuchungen: 4 Buchungen und 0 verbuchte Umsätze geprüft, 0 nicht stimmig")));
        QVERIFY(texts.filter(QStringLiteral("noch nicht verfügbar")).isEmpty());

        // A changed booking amount: the profits differ, nothing else.
        const QString rent = changedCopy(fixture.dir, QStringLiteral("miete"), name, Change::RentAmount);
        QVERIFY(!rent.isEmpty());
        QCOMPARE(runCalcEue(rent), 1);
        QCOMPARE(problems(),
                 QStringList{"testCompGewinn: Gewinn laut Buchungen 240,00 €, laut Einnahmen-Überschuss-Rechnung 290,00 €"});

        // A booking without an account: named, the profit still agrees.
        const QString noAccount = changedCopy(fixture.dir, QStringLiteral("ohnekonto"), name, Change::BookingWithoutAccount);
        QVERIFY(!noAccount.isEmpty());
        QCOMPARE(runCalcEue(noAccount), 1);
        QCOMPARE(problems(), QStringList{"verifyBuchungen: Buchung 5 vom 03.04.2018 über -25,00 €: ohne Konto"});
    }

    // On a case that is no income-surplus accounting the row says so and
    // still runs the checker and both checks, which find nothing to book.
    void calcEueOutsideTheMode()
    {
        QuonFixture fixture;
        Steuer fall;
        fall.setModi(0x1);
        fall.setSteuerjahr(2018);
        fall.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->setValue(DatenTyp(QStringLiteral("Erika")));
        const QString file = fixture.dir.filePath(QStringLiteral("Erika 2018.quon"));
        QCOMPARE(CaseFile::writeCase(file, fall, FilePropertiesDict()), 0);
        QCOMPARE(runCalcEue(file), 1);
        QVERIFY(!LogCapture::texts(LogLevel::Assert).filter(QStringLiteral("PROGRAM_MODE::EUE")).isEmpty());
        const QStringList texts = LogCapture::texts();
        QVERIFY(texts.contains(QStringLiteral("try compareDOMTreeEue")));
        QVERIFY(texts.contains(QStringLiteral("try testCompGewinn")));
        QVERIFY(texts.contains(QStringLiteral("verifyBuchungen: 0 Buchungen und 0 verbuchte Umsätze geprüft, 0 nicht stimmig")));
        QVERIFY2(LogCapture::texts(LogLevel::Error).filter(QRegularExpression("testCompGewinn|verifyBuchungen")).isEmpty(),
                 qPrintable(LogCapture::texts(LogLevel::Error).join('\n')));
    }

    // The user's road: the case opened, the developer menu's check run on it.
    void verifyFromTheDeveloperMenu()
    {
        QuonFixture fixture;
        kx_deleteAllSteuerPtr();
        QuonIni::setDefaultMainSection(ProgramInfo::programNameWithYear());
        QuonIni().writeInt(QStringLiteral("TestFlags"), 4, true);
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeCase(file, Change::BookingWithoutAccount));
        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        QStringList found;
        QString summary;
        bool entryThere = false;
        ProgramRun run;
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            // Then Datei > Öffnen with the case file.
            .thenOpenCaseFile(file)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr
                                  && mainWindow()->findChild<QAction*>(QStringLiteral("menu_verifyBuchungen")) != nullptr; },
                      QStringLiteral("Entwickler > Buchhaltung"), [&] {
                          kxQvkMainWindow* w = mainWindow();
                          run.check(KLT::Project::isModiActive(0x200), QStringLiteral("Einnahmen-Überschuss-Rechnung"));
                          QMenu* group = w->findChild<QMenu*>(QStringLiteral("menuEntwicklerBuchhaltung"));
                          QAction* entry = group ? group->findChild<QAction*>(QStringLiteral("menu_verifyBuchungen")) : nullptr;
                          entryThere = entry && group->actions().contains(entry);
                          w->resize(1100, 700);
                          if (group) {
                              group->popup(w->mapToGlobal(QPoint(300, 40)));
                              DeveloperMenu::keep(group, QStringLiteral("entwickler-buchhaltung.png"));
                          }
                          LogCapture::clear();
                          if (entry)
                              entry->trigger();
                          if (group)
                              group->hide();
                          found = LogCapture::texts(LogLevel::Error).filter(QStringLiteral("verifyBuchungen"));
                          summary = LogCapture::texts(LogLevel::Info).filter(QStringLiteral("verifyBuchungen:")).value(0);
                          DeveloperMenu::keep(w->window(), QStringLiteral("entwickler-buchhaltung-fenster.png"));
                          w->close();
                      });
        const int ended = run.run();
        QVERIFY(ended == 0 || ended == StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(entryThere);
        QCOMPARE(found, QStringList{"verifyBuchungen: Buchung 5 vom 03.04.2018 über -25,00 €: ohne Konto"});
        QCOMPARE(summary, QStringLiteral("verifyBuchungen: 5 Buchungen und 0 verbuchte Umsätze geprüft, 1 nicht stimmig"));
    }
};

QUON_TEST(TestEueRoad)
#include "tst_eueroad.moc"
