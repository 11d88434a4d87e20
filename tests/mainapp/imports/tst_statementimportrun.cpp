// A user's road from the program's start-up: a sample case of the income
// tax, saved under a name of its own, then Datei > Importieren >
// Quicken-Import with a QIF file (a split booking among them) and
// Fernwo-Import with a camt.053 statement of two accounts; the case file
// read back holds the bookings of every account once; the QIF file again
// adds nothing and says so; a camt.053 file with a bad entry takes nothing
// and names its line.
#include <mainapp/backstage/kxfilebutton.h>
#include <mainapp/importdispatch.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <platform/casefile/casefile.h>
#include <platform/imports/sks0001.h>
#include <platform/gui/bookingoverviewshared.h>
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

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

QString fixturePath(const QString& name)
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/platform/imports/fixtures/") + name;
}

KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

// The booking ids the overview lists under "Alle Buchungen".
QStringList listedIds(KLT::BookingOverviewFilterModel* model)
{
    QStringList ids;
    if (!model)
        return ids;
    const QModelIndex all = KLT::BookingOverviewShared::findCategoryId(model, QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN);
    for (const QModelIndex& i : model->bookingIndexes(all))
        ids << i.data(KLT::BookingOverviewModel::IdRole).toString();
    return ids;
}

QList<KLT::BoxItem> ofAccount(const QList<KLT::BoxItem>& all, const QString& account)
{
    QList<KLT::BoxItem> list;
    for (const KLT::BoxItem& b : all)
        if (b.getAccountID() == account)
            list << b;
    return list;
}

} // namespace

class TestStatementImportRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void qifAndCamtThroughTheMenu()
    {
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QStringLiteral("Kontoauszuege 2025.quon"));
        const QString badCamt = fixture.dir.filePath(QStringLiteral("kaputt.xml"));
        {
            QFile in(fixturePath(QStringLiteral("kontoauszug.camt053.xml")));
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            bytes.replace("<Amt Ccy=\"EUR\">40.00</Amt>", "<Amt Ccy=\"EUR\">40,00</Amt>");
            QFile out(badCamt);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QString shot = QDir(QStringLiteral(QUON_SHOT_DIR)).filePath(QStringLiteral("statementimport.png"));

        Interaction::ScriptGuard script;
        expectSaveAs(script, target);
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(fixturePath(QStringLiteral("buchungen.qif")));
        script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import"))
            .answerValue(fixturePath(QStringLiteral("kontoauszug.camt053.xml")));
        script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));
        // The same QIF file again: nothing new.
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(fixturePath(QStringLiteral("buchungen.qif")));
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).text(QStringLiteral("Alle 5 Buchungen"))
            .answer(QStringLiteral("OK"));
        // A statement with one bad entry: nothing, and the line is named.
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import")).answerValue(badCamt);
        script.expect(Kind::Message).text(QStringLiteral("Zeile 29:")).answer(QStringLiteral("OK"));

        ProgramRun run;
        int afterFirst = -1;
        int afterAll = -1;
        QStringList listed;
        const auto trigger = [&](int id) {
            QAction* a = importMenuAction(mainWindow(), id);
            run.check(a != nullptr, QStringLiteral("Datei > Importieren > %1").arg(id));
            if (a)
                a->trigger();
        };
        run.thenOpenSample(1)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(KLT::Project::isModiActive(1), QStringLiteral("Einkommensteuer"));
                kxCommandEvt saveAs(w, 3064);
                w->command(&saveAs);
            })
            .then([&] { trigger(1368); })
            .then([] {})
            .then([&] { trigger(1359); })
            .then([] {})
            .then([&] {
                afterFirst = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                mainWindow()->grab().save(shot);
                if (QMenu* imports = mainWindow()->findChild<QMenu*>(QStringLiteral("menuImportieren"))) {
                    imports->adjustSize();
                    imports->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-menu.png")));
                }
                trigger(1368);
            })
            .then([] {})
            .then([&] { trigger(1359); })
            .then([] {})
            .then([&] {
                afterAll = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                // Extras > Buchungsübersicht.
                QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
                run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
                if (action)
                    action->trigger();
            })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          o->resize(1400, 760);
                          listed = listedIds(o->mainPage()->bookingsAndDocumentsPage()->navigation()->model());
                          o->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-uebersicht.png")));
                          o->close();
                      })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(afterAll, afterFirst);

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const QList<KLT::BoxItem> stored = Sks0001_(loaded.steuer.get()).bookings();
        const QList<KLT::BoxItem> qif = ofAccount(stored, QStringLiteral("Girokonto"));
        QCOMPARE(qif.size(), 5);
        QCOMPARE(qif.at(0).getPerson(), QStringLiteral("Buchhandlung Meier"));
        QCOMPARE(qif.at(2).getAmount().cents(), qint64(-7000));   // the first split
        QCOMPARE(qif.at(3).getAmount().cents(), qint64(-3000));
        QCOMPARE(ofAccount(stored, QStringLiteral("DE89370400440532013000")).size(), 2);
        const QList<KLT::BoxItem> second = ofAccount(stored, QStringLiteral("DE12500105170648489890"));
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.first().getPurpose(), QStringList{QStringLiteral("Spende Tierheim")});
        QCOMPARE(afterFirst, stored.size());
        // The booking overview lists every imported booking.
        for (const QString& account : {QStringLiteral("Girokonto"), QStringLiteral("DE89370400440532013000"),
                                       QStringLiteral("DE12500105170648489890")})
            for (const KLT::BoxItem& b : ofAccount(stored, account))
                QVERIFY2(listed.contains(b.getID()), qPrintable(b.getID() + QStringLiteral(" fehlt in der Übersicht")));
    }
};

QUON_TEST(TestStatementImportRun)
#include "tst_statementimportrun.moc"
