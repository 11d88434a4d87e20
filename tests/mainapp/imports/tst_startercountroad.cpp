// The page shown and the info column follow the bookings at once, from the
// program's start-up: the sample case of the income tax with the page
// "Haushaltsnahe Aufwendungen" open. Datei > Importieren > Quicken-Import
// brings the glazier's 410,00 € whose purpose names "Arbeitskosten 240,00":
// without leaving the page the info column offers it, heading and button
// counting one. "Passende Buchungen übernehmen" puts 240,00 € into the
// craftsmen's line on the page shown. In the booking overview (still open
// over the page) the booking is moved to household services: the page
// behind shows the craftsmen's line back where it was and the amount in the
// household services' line, before the overview is closed.
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QPushButton>
#include <QTextCodec>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

qint64 rowCents(const QStringList& rows, const QString& field)
{
    bool ok = false;
    const EuroType e = EuroType::fromText(valueOfRow(rows, field), &ok);
    return ok ? e.cents() : 0;
}

QStringList pageRows()
{
    FormularApp* app = shownForm(mainWindow());
    return app ? app->getFormView()->rowTexts() : QStringList();
}

struct StarterSeen {
    QString title;
    bool button = false;
    QString buttonText;
};

StarterSeen starterSeen()
{
    StarterSeen s;
    if (auto* starter = mainWindow()->findChild<KLT::BookingStarter*>()) {
        s.title = starter->titleLabel()->text();
        s.button = starter->assignButton()->isVisibleTo(starter);
        s.buttonText = starter->assignButton()->text();
    }
    return s;
}

QString glazierId()
{
    for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
        if (b.getPerson() == QLatin1String("Glaserei Brandt"))
            return b.getID();
    return QString();
}

} // namespace

class TestStarterCountRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void pageAndInfoColumnFollowAtOnce()
    {
        QuonFixture fixture;
        const QString qif = fixture.dir.filePath(QStringLiteral("glaser.qif"));
        {
            QFile f(qif);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QTextCodec::codecForName("Windows-1252")->fromUnicode(QStringLiteral(
                "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\n"
                "D14.05.2018\nT-410,00\nPGlaserei Brandt\nMRECHNUNG 2018-331 FENSTERREPARATUR ARBEITSKOSTEN 240,00\n^\n")));
        }
        const QDir shots = screenshotDir(fixture.dir.path());
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(qif);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));

        ProgramRun run;
        StarterSeen beforeImport, afterImport, afterTaking, afterMove;
        QStringList before, taken, moved;
        qint64 householdTotal = -1;
        int fittingAfterMove = -1;
        QString glazier;
        run.thenOpenSample(1)
            .then([&] { run.check(openForm(mainWindow(), 2007) != nullptr, QStringLiteral("Haushaltsnahe Aufwendungen")); })
            .thenWhen([&] { return shownForm(mainWindow()) && mainWindow()->findChild<KLT::BookingStarter*>(); },
                      QStringLiteral("Formular mit Buchungsstarter"), [&] {
                          before = pageRows();
                          beforeImport = starterSeen();
                          QAction* a = importMenuAction(mainWindow(), 1368);
                          run.check(a != nullptr, QStringLiteral("Datei > Importieren > Quicken-Import"));
                          if (a)
                              a->trigger();
                      })
            // Once the import is stored, on the same page, nothing else done.
            .thenWhen([&] { return !glazierId().isEmpty() && script.asked().size() >= 2; },
                      QStringLiteral("Import gespeichert"), [&] {
                          glazier = glazierId();
                          afterImport = starterSeen();
                          mainWindow()->grab().save(shots.filePath(QStringLiteral("starter-nach-import.png")));
                          auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                          run.check(starter != nullptr, QStringLiteral("Buchungsstarter der Seite"));
                          if (afterImport.button && starter)
                              starter->assignButton()->click();
                          taken = pageRows();
                          afterTaking = starterSeen();
                          QAction* show = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
                          run.check(show && show->isEnabled(), QStringLiteral("Extras > Buchungsübersicht"));
                          if (show)
                              show->trigger();
                      })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"), [&] {
                // The booking moved to household services, as the overview's list hands it on.
                QList<KLT::BoxItem> change;
                for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                    if (b.getID() == glazier) {
                        KLT::BoxItem item = b;
                        item.changeCategory(QStringLiteral("2070512"), QStringLiteral("Haushaltsnahe Dienstleistungen"));
                        change << item;
                    }
                QStringList persons;
                for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                    persons << b.getPerson() + QLatin1Char('/') + b.getID();
                run.check(change.size() == 1, QStringLiteral("Buchung der Glaserei: ") + glazier + QLatin1Char(' ') + persons.join(','));
                emit overview()->mainPage()->onBookingChanged(change);
            })
            .thenWhen([&] { return rowCents(pageRows(), QStringLiteral("Handwerkerleistungen"))
                                   == rowCents(before, QStringLiteral("Handwerkerleistungen")); },
                      QStringLiteral("Seite hinter der Übersicht gelesen"), [&] {
                          run.check(overview() && overview()->isVisible(), QStringLiteral("Übersicht noch offen"));
                          moved = pageRows();
                          afterMove = starterSeen();
                          householdTotal = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex()))
                                               .lineTotal(QStringLiteral("Hh_[M]\\Hh0001_\\HaushaltsnaheDienste"));
                          fittingAfterMove = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex()))
                                                 .fittingBookings(QStringLiteral("Hh_[M]\\Hh0001_")).size();
                          mainWindow()->grab().save(shots.filePath(QStringLiteral("seite-nach-kategorie.png")));
                          overview()->close();
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // Before the import the sample's own bookings may stand there; what counts is the change.
        QVERIFY2(!beforeImport.button, qPrintable(beforeImport.buttonText));
        QVERIFY2(afterImport.button, qPrintable(afterImport.title));
        QCOMPARE(afterImport.buttonText, QStringLiteral("Passende Buchungen übernehmen (1)"));
        QVERIFY2(afterImport.title.endsWith(QStringLiteral("1 passende Buchung noch nicht übernommen")),
                 qPrintable(afterImport.title));
        // Taken: the labour share 240,00 on the page shown, nothing left offered.
        QCOMPARE(rowCents(taken, QStringLiteral("Handwerkerleistungen"))
                     - rowCents(before, QStringLiteral("Handwerkerleistungen")),
                 qint64(24000));
        QVERIFY(!afterTaking.button);
        QVERIFY2(!afterTaking.title.contains(QStringLiteral("noch nicht übernommen")), qPrintable(afterTaking.title));
        QVERIFY2(afterTaking.title.startsWith(QStringLiteral("Belege und Buchungen zu diesem Formular (")),
                 qPrintable(afterTaking.title));
        // Moved: the household services' line on the page shows what the case holds, the info column still lists it.
        QCOMPARE(rowCents(moved, QStringLiteral("HaushaltsnaheDienste"))
                     - rowCents(before, QStringLiteral("HaushaltsnaheDienste")),
                 householdTotal);
        // The info column agrees with the case: the button offers what fits the form and is not taken.
        QCOMPARE(afterMove.button, fittingAfterMove > 0);
        if (fittingAfterMove > 0) {
            QCOMPARE(afterMove.buttonText, QStringLiteral("Passende Buchungen übernehmen (%1)").arg(fittingAfterMove));
            QVERIFY2(afterMove.title.contains(QStringLiteral("noch nicht übernommen")), qPrintable(afterMove.title));
        }
    }
};

QUON_TEST(TestStarterCountRoad)
#include "tst_startercountroad.moc"
