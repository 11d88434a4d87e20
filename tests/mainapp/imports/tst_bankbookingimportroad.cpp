// A user's road from the program's start-up: a sample case of the income
// tax, saved under a name of its own, then Datei > Importieren >
// "Bankbuchungen" with an MT940 statement and then with a QIF file. The
// import tells the format from the file's content; its message counts what
// was read and taken, and the case file read back holds every booking once
// with the sum of the file.
#include <platform/casefile/casefile.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QMenu>
#include <QRegularExpression>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

QString fixturePath(const QString& name)
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/platform/imports/fixtures/") + name;
}

// A statement fixture as of the program's tax year: its bookings of March
// 2025 moved into March 2018 (a case takes only bookings of its year).
QString of2018(const QString& name, const QString& dir)
{
    QFile in(fixturePath(name));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = in.readAll();
    bytes.replace(".2025", ".2018").replace(":61:2503", ":61:1803").replace(":60F:C2503", ":60F:C1803")
        .replace(":62F:C2503", ":62F:C1803");
    const QString path = QDir(dir).filePath(name);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? path : QString();
}

QList<KLT::BoxItem> ofAccount(const QList<KLT::BoxItem>& all, const QString& account)
{
    QList<KLT::BoxItem> list;
    for (const KLT::BoxItem& b : all)
        if (b.getAccountID() == account)
            list << b;
    return list;
}

qint64 sumOf(const QList<KLT::BoxItem>& items)
{
    qint64 cents = 0;
    for (const KLT::BoxItem& b : items)
        cents += b.getAmount().cents();
    return cents;
}

} // namespace

class TestBankBookingImportRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void statementAndQifThroughOneEntry()
    {
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QStringLiteral("Bankbuchungen 2018.quon"));
        const QDir shots = screenshotDir(QuonTest::executableDir());

        const QString mt940 = of2018(QStringLiteral("einkonto.mt940.sta"), fixture.dir.path());
        const QString qifFile = of2018(QStringLiteral("buchungen.qif"), fixture.dir.path());
        QVERIFY(!mt940.isEmpty() && !qifFile.isEmpty());
        Interaction::ScriptGuard script;
        expectSaveAs(script, target);
        // einkonto.mt940.sta: six bookings of 37040044/0532013000, two equal
        // card payments of a day among them.
        script.expect(Kind::FileOpen).title(QStringLiteral("Bankbuchungen-Import"))
            .answerValue(mt940);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen"))
            .text(QStringLiteral("Gelesen:</td><td align=\"right\">6</td></tr><tr><td>Neu übernommen:</td><td align=\"right\">6<"))
            .answer(QStringLiteral("OK"));
        // buchungen.qif: four records, one of them split in two.
        script.expect(Kind::FileOpen).title(QStringLiteral("Bankbuchungen-Import"))
            .answerValue(qifFile);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen"))
            .text(QStringLiteral("Gelesen:</td><td align=\"right\">5</td></tr><tr><td>Neu übernommen:</td><td align=\"right\">5<"))
            .answer(QStringLiteral("OK"));
        // The statement again: nothing new.
        script.expect(Kind::FileOpen).title(QStringLiteral("Bankbuchungen-Import"))
            .answerValue(mt940);
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).text(QStringLiteral("Alle 6 Buchungen"))
            .answer(QStringLiteral("OK"));

        ProgramRun run;
        const auto trigger = [&] {
            QAction* a = importMenuAction(mainWindow(), 1363);
            run.check(a != nullptr && a->isEnabled(), QStringLiteral("Datei > Importieren > Bankbuchungen"));
            if (a)
                a->trigger();
        };
        run.thenOpenSample(1)
            .then([&] {
                run.check(KLT::Project::isModiActive(1), QStringLiteral("Einkommensteuer"));
                kxCommandEvt saveAs(mainWindow(), 3064);
                mainWindow()->command(&saveAs);
            })
            .then([&] {
                // The entry as the user finds it, at both window sizes.
                QMenu* imports = mainWindow()->findChild<QMenu*>(QStringLiteral("menuImportieren"));
                run.check(imports != nullptr, QStringLiteral("Datei > Importieren"));
                for (const QSize& size : {QSize(1280, 800), QSize(1024, 768)}) {
                    mainWindow()->resize(size);
                    if (imports) {
                        imports->adjustSize();
                        imports->grab().save(shots.filePath(
                            QStringLiteral("bankbuchungen-menu-%1x%2.png").arg(size.width()).arg(size.height())));
                    }
                }
                trigger();
            })
            .then([] {})
            .then([&] { trigger(); })
            .then([] {})
            .then([&] { trigger(); })
            .then([] {})
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const QList<KLT::BoxItem> stored = Sks0001_(loaded.steuer.get()).bookings();
        // MT940: -12,50 -4,20 -4,20 -85,00 -40,00 +2.500,00 = 2.354,10 EUR,
        // on the account's IBAN.
        const QList<KLT::BoxItem> statement = ofAccount(stored, QStringLiteral("DE89370400440532013000"));
        QCOMPARE(statement.size(), 6);
        QCOMPARE(sumOf(statement), qint64(235410));
        // QIF: -12,50 +2.500,00 -70,00 -30,00 -250,00 = 2.137,50 EUR.
        const QList<KLT::BoxItem> qif = ofAccount(stored, QStringLiteral("Girokonto"));
        QCOMPARE(qif.size(), 5);
        QCOMPARE(sumOf(qif), qint64(213750));
        QCOMPARE(stored.size(), 11);
        // Every booking went through the categorisation: a tax category of
        // seven digits, "not relevant" or "open", never nothing.
        static const QRegularExpression category(QStringLiteral("^(0|[0-9]{7})$"));
        for (const KLT::BoxItem& b : stored)
            QVERIFY2(category.match(b.getCategory()).hasMatch(), qPrintable(b.getID() + QLatin1Char(' ') + b.getCategory()));
    }
};

QUON_TEST(TestBankBookingImportRoad)
#include "tst_bankbookingimportroad.moc"
