// The online banking import from the program's own start-up against the
// running stand-in service: an income-surplus case, the user logged in to
// the service holding two online accounts with three bookings, Datei >
// Importieren > Zelvanto-Import. The bookings land in the cash book, each
// account notes its import state, a second import adds nothing; the saved
// case file holds the turnovers and the import state.
#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/savedcashbook.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolButton>

namespace {
// Imported turnovers wait in the review list; the user books them all.
int bookAllReviewed(QDialog* d)
{
    auto* review = qobject_cast<CashBookReview*>(d);
    return review && review->alleVerbuchen() > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
}
} // namespace


namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The cash book kept in a case file: its turnovers (account, cents) and its
// settings, read with a connection of our own.
struct SavedBook {
    QList<QPair<QString, qint64>> turnovers;
    QMap<QString, QString> info;
};
SavedBook savedBook(const QString& caseFile, const QString& scratch)
{
    SavedBook out;
    readSavedCashBook(caseFile, scratch, [&out](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT Konto, Betrag FROM eurUmsatz ORDER BY UmsatzID"));
        while (q.next())
            out.turnovers << qMakePair(q.value(0).toString(), q.value(1).toLongLong());
        q.exec(QStringLiteral("SELECT * FROM eurInfo"));
        while (q.next())
            out.info.insert(q.value(0).toString(), q.value(1).toString());
    });
    return out;
}

} // namespace

class TestOnlineBankingRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void bookingsIntoTheCashBook()
    {
        ServiceRoadCase road(QStringLiteral("Zorvane 2018!"));
        QVERIFY(road.prepare({QStringLiteral("banking")}));
        using namespace ServiceData;
        QVERIFY(road.writeData(QStringLiteral("banking/1001.json"),
                               bankAccounts({bankAccount("giro", "Geschäftskonto",
                                                         bankBooking("b1", "giro", "2018-03-01", "119000", "Kunde") + ","
                                                             + bankBooking("b2", "giro", "2018-03-05", "-4500", "Kunde")),
                                             bankAccount("tagesgeld", "Tagesgeld", bankBooking("b3", "tagesgeld", "2018-03-31", "1250", "Kunde"))})));
        QVERIFY(road.start());
        const QString target = road.folder().filePath(QStringLiteral("Onlinebanking 2018.quoneur"));
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("onlinebanking.png"));

        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::Message).title(QStringLiteral("Umsätze übernommen"))
            .text(QStringLiteral("3 Umsätze wurden in das Kassenbuch übernommen.")).answer(QStringLiteral("OK"));
        script.expect(Kind::Dialog).title(QStringLiteral("Importierte Umsätze prüfen und verbuchen")).onDialog(bookAllReviewed);
        script.expect(Kind::Message).title(QStringLiteral("Umsätze verbuchen")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Umsätze"))
            .text(QStringLiteral("Alle 3 Umsätze")).answer(QStringLiteral("OK"));
        expectSaveAs(script, target);

        ProgramRun run;
        int afterFirst = -1;
        int afterSecond = -1;
        const auto trigger = [&] {
            QAction* a = importMenuAction(mainWindow(), 1370);
            run.check(a != nullptr, QStringLiteral("Datei > Importieren > Zelvanto-Import"));
            if (a)
                a->trigger();
        };
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .then([&] {
                run.check(KLT::Project::isModiActive(0x200), QStringLiteral("Einnahmen-Überschuss-Rechnung"));
                run.check(kxCloudAccessManager::getInstance()->login(QStringLiteral("jana"), road.password()).isOk(),
                          QStringLiteral("angemeldet"));
                trigger();
            })
            // The service answers while the import waits: go on once the user was told
            // and the reviewed turnovers were booked (after the start assistant's
            // question, the import's count, the review list and its booking note).
            .thenWhen([&] { return script.asked().size() >= 4; }, QStringLiteral("erster Import gemeldet"),
                      [&] {
                          KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                          afterFirst = book ? book->umsaetze().size() : -1;
                          mainWindow()->grab().save(shot);
                          trigger();
                      })
            .thenWhen([&] { return script.asked().size() >= 5; }, QStringLiteral("zweiter Import gemeldet"), [&] {
                KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                afterSecond = book ? book->umsaetze().size() : -1;
                runCommand(3064);
            })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(afterFirst, 3);
        QCOMPARE(afterSecond, 3);

        const SavedBook saved = savedBook(target, road.folder().filePath(QStringLiteral("pruefung.sqlite")));
        QCOMPARE(saved.turnovers.size(), 3);
        QCOMPARE(saved.turnovers.at(0), qMakePair(QStringLiteral("giro"), qint64(119000)));
        QCOMPARE(saved.turnovers.at(2), qMakePair(QStringLiteral("tagesgeld"), qint64(1250)));
        // Each online account notes the day of its last booking and the sum brought.
        QCOMPARE(saved.info.value(QStringLiteral("ImportBankverbindung:giro")), QStringLiteral("2018-03-05;114500"));
        QCOMPARE(saved.info.value(QStringLiteral("ImportBankverbindung:tagesgeld")), QStringLiteral("2018-03-31;1250"));
    }
};

QUON_TEST(TestOnlineBankingRoad)
#include "tst_onlinebankingroad.moc"
