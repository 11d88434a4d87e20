// Bookings left to judge, from the program's start-up: the sample case of
// the income tax, Datei > Importieren > Quicken-Import with three bookings
// (a specialist book, a transfer to the savings account, and a payment
// whose payee and purpose name nothing the rules know). The import's
// message counts one booking open; Extras > "Buchungsübersicht" shows it
// under "Noch zu prüfen", apart from the bookings judged, and "Nicht für
// meine Steuer" holds only what was judged not relevant.
#include <mainapp/imports/importdecisions.h>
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

// The purposes of the bookings the overview lists under a group, sorted.
QStringList listed(KLT::BookingOverviewFilterModel* model, const QString& groupId)
{
    QStringList out;
    const QModelIndex group = KLT::BookingOverviewShared::findCategoryId(model, QModelIndex(), groupId);
    for (const QModelIndex& i : model->bookingIndexes(group))
        out << i.data(KLT::BookingOverviewModel::IdRole).toString();
    out.sort();
    return out;
}

} // namespace

class TestOpenBookingsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void openBookingsStandApart()
    {
        QuonFixture fixture;
        const QString qif = fixture.dir.filePath(QStringLiteral("drei.qif"));
        {
            QFile f(qif);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QTextCodec::codecForName("Windows-1252")->fromUnicode(QStringLiteral(
                "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\n"
                "D05.03.2018\nT-12,50\nPBuchhandlung Meier\nMFachbuch Steuerrecht\n^\n"
                "D12.03.2018\nT-250,00\nPUmbuchung\nMÜbertrag auf Sparkonto\n^\n"
                "D14.03.2018\nT-83,17\nPQ. Zyx\nMVorgang 4711-AB\n^\n")));
        }
        const QString shot = screenshotDir(fixture.dir.path()).filePath(QStringLiteral("buchungen-noch-zu-pruefen.png"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(qif);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen"))
            .text(QStringLiteral("<tr><td>noch offen (nicht kategorisiert):</td><td align=\"right\">1</td></tr>"))
            .answer(QStringLiteral("OK"));

        ProgramRun run;
        QStringList open, notRelevant, mine;
        QList<KLT::BoxItem> stored;
        run.thenOpenSample(1)
            .then([&] {
                QAction* a = importMenuAction(mainWindow(), 1368);
                run.check(a != nullptr, QStringLiteral("Datei > Importieren > Quicken-Import"));
                if (a)
                    a->trigger();
            })
            .then([] {})
            .then([&] {
                stored = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings();
                QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
                run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
                if (action)
                    action->trigger();
            })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"), [&] {
                KLT::BankingOverview* o = overview();
                o->resize(1280, 760);
                KLT::BookingOverviewFilterModel* model = o->mainPage()->bookingsAndDocumentsPage()->navigation()->model();
                open = listed(model, KLT::GROUP_NOCH_ZU_PRUEFEN);
                notRelevant = listed(model, KLT::GROUP_NICHT_FUER_MEINE_STEUER);
                mine = listed(model, KLT::GROUP_FUER_MEINE_STEUER);
                o->grab().save(shot);
                o->close();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QString unknown, book, transfer;
        for (const KLT::BoxItem& b : stored) {
            if (b.getPerson() == QLatin1String("Q. Zyx"))
                unknown = b.getID();
            else if (b.getPerson() == QLatin1String("Buchhandlung Meier"))
                book = b.getID();
            else if (b.getPerson() == QLatin1String("Umbuchung"))
                transfer = b.getID();
        }
        QVERIFY(!unknown.isEmpty() && !book.isEmpty() && !transfer.isEmpty());
        // The payment nothing is known of waits to be judged, and only there.
        QCOMPARE(open, QStringList{unknown});
        QVERIFY(!notRelevant.contains(unknown) && !mine.contains(unknown));
        // The book is for the tax, the transfer not.
        QVERIFY2(mine.contains(book), qPrintable(mine.join(',')));
        QCOMPARE(notRelevant, QStringList{transfer});
    }
};

QUON_TEST(TestOpenBookingsRoad)
#include "tst_openbookingsroad.moc"
