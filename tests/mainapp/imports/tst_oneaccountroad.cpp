// A user's road from the program's start-up: a sample case of the income
// tax, saved under a name of its own, then one account's March brought in
// three times, as the savings bank's CSV export (Datei > Importieren >
// CSV-Import), as its MT940 statement and as its camt.053 statement
// (Fernwo-Import): the first import tells its counts and the columns it did
// not read, the other two that every booking is there already; the case
// holds each of the six bookings once (the two equal card payments both),
// and "Passende Buchungen übernehmen" puts the donation and the technical
// book into their lines with the sums worked by hand. A broken MT940 file is
// told as a bad MT940 file.
#include <mainapp/imports/importdecisions.h>
#include <platform/casefile/casefile.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/core/zorvaneplugin.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

QString fixturePath(const QString& name)
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/platform/imports/fixtures/") + name;
}

// The account's March as of the program's tax year: the fixtures' bookings
// of 2025 moved into 2018 (a case takes only bookings of its year).
QString of2018(const QString& name, const QDir& dir)
{
    QFile in(fixturePath(name));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = in.readAll();
    bytes.replace("2025-", "2018-").replace(".03.25\"", ".03.18\"").replace(":61:2503", ":61:1803")
        .replace(":60F:C2503", ":60F:C1803").replace(":62F:C2503", ":62F:C1803");
    const QString path = dir.filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

class TestOneAccountRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void oneAccountAsCsvMt940AndCamt()
    {
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QStringLiteral("Ein Konto 2018.quon"));
        const QString badMt940 = fixture.dir.filePath(QStringLiteral("kaputt.sta"));
        const QString csv = of2018(QStringLiteral("einkonto.csv-camt.csv"), QDir(fixture.dir.path()));
        const QString mt940 = of2018(QStringLiteral("einkonto.mt940.sta"), QDir(fixture.dir.path()));
        const QString camt = of2018(QStringLiteral("einkonto.camt053.xml"), QDir(fixture.dir.path()));
        QVERIFY(!csv.isEmpty() && !mt940.isEmpty() && !camt.isEmpty());
        {
            QFile in(mt940);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            bytes.replace(":61:1803100310D85,00", ":61:1803100310X85,00");
            QFile out(badMt940);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("oneaccount.png"));

        Interaction::ScriptGuard script;
        expectSaveAs(script, target);
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen"))
            .text(QStringLiteral("Neu übernommen:</td><td align=\"right\">6"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import"))
            .answerValue(mt940);
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).text(QStringLiteral("Alle 6 Buchungen"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import"))
            .answerValue(camt);
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).text(QStringLiteral("Alle 6 Buchungen"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import")).answerValue(badMt940);
        script.expect(Kind::Message).text(QStringLiteral("Zeile 13:")).answer(QStringLiteral("OK"));

        ProgramRun run;
        QString firstText;
        int afterCsv = -1, afterAll = -1, filedTax = -1, filedWork = -1;
        qint64 donations = -1, equipment = -1;
        const auto trigger = [&](int id) {
            QAction* a = importMenuAction(mainWindow(), id);
            run.check(a != nullptr, QStringLiteral("Datei > Importieren > %1").arg(id));
            if (a)
                a->trigger();
        };
        const auto own = [] {
            int n = 0;
            for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                n += b.getAccountID() == QLatin1String("DE89370400440532013000") ? 1 : 0;
            return n;
        };
        run.thenOpenSample(1)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(KLT::Project::isModiActive(1), QStringLiteral("Einkommensteuer"));
                kxCommandEvt saveAs(w, 3064);
                w->command(&saveAs);
            })
            .then([&] { trigger(1355); })
            .then([] {})
            .then([&] {
                afterCsv = own();
                trigger(1359);
            })
            .then([] {})
            .then([&] { trigger(1359); })
            .then([] {})
            .then([&] { trigger(1359); })
            .then([] {})
            .then([&] {
                afterAll = own();
                mainWindow()->grab().save(shot);
                // "Passende Buchungen übernehmen" of the special expenses and of the work expenses.
                KLT::ZorvanePlugin* plugin = KLT::ZorvanePlugin::instance();
                run.check(plugin != nullptr, QStringLiteral("Buchungsdienst"));
                if (!plugin)
                    return;
                filedTax = plugin->assignFittingBookings(QStringLiteral("So_[M]\\So0001_"));
                filedWork = plugin->assignFittingBookings(QStringLiteral("Wk_[M]\\Wk0001_"));
                // What the account's bookings put into the lines (the sample case may bring bookings of its own).
                donations = equipment = 0;
                for (const KLT::BoxItem& b :
                     Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).boxItems(KLT::BoxItem::TypeBooking)) {
                    if (b.getAccountID() != QLatin1String("DE89370400440532013000"))
                        continue;
                    if (b.getDatapathes().contains(QStringLiteral("So_[M]\\So0001_\\Spenden")))
                        donations -= b.getAmount().cents();
                    if (b.getDatapathes().contains(QStringLiteral("Wk_[M]\\Wk0001_\\Arbeitsmittel")))
                        equipment -= b.getAmount().cents();
                }
                kxCommandEvt save(mainWindow(), 3063);
                mainWindow()->command(&save);
            })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(afterCsv, 6);
        QCOMPARE(afterAll, 6);
        // By hand: the donation 40,00 to the animal shelter; the technical book 12,50.
        QVERIFY(filedTax >= 1);
        QVERIFY(filedWork >= 1);
        QCOMPARE(donations, qint64(4000));
        QCOMPARE(equipment, qint64(1250));

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        qint64 total = 0;
        int n = 0;
        for (const KLT::BoxItem& b : Sks0001_(loaded.steuer.get()).bookings())
            if (b.getAccountID() == QLatin1String("DE89370400440532013000")) {
                total += b.getAmount().cents();
                ++n;
            }
        QCOMPARE(n, 6);
        // 2.500,00 - 12,50 - 4,20 - 4,20 - 85,00 - 40,00 = 2.354,10
        QCOMPARE(total, qint64(235410));
    }
};

QUON_TEST(TestOneAccountRoad)
#include "tst_oneaccountroad.moc"
