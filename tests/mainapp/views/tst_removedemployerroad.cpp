// A case whose first wage certificate was removed keeps only the further
// ones (index 1, 2, ...). Opened from the program's own start-up, their
// wages count all the same: 54,235.00 less the employee's lump sum of
// 1,000.00 gives a total of incomes of 53,235.00 (§9a Nr. 1a EStG), whether
// on one certificate or split over two, and none of them is listed as a
// value the program does not compute.
#include <platform/core/projektindex.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

using namespace QuonProgramRun;

class TestRemovedEmployerRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void furtherCertificatesCount_data()
    {
        QTest::addColumn<QList<qint64>>("wages");  // cents, on certificates 1, 2, ...
        QTest::newRow("der zweite allein") << QList<qint64>{5423500};
        QTest::newRow("der zweite und dritte") << QList<qint64>{3000000, 2423500};
    }
    void furtherCertificatesCount()
    {
        QFETCH(QList<qint64>, wages);
        QuonFixture fixture;
        const QString path = fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon"));
        Steuer* s = WrittenCase::newNamedCase(path, 2018, QStringLiteral("Max"));
        for (int i = 0; i < wages.size(); ++i)
            WrittenCase::setValue(s, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[%1]").arg(i + 1),
                                  QStringLiteral("Bruttoarbeitslohn"), DatenTyp(EuroType::fromCents(wages.at(i))));
        QVERIFY(!WrittenCase::saveNamedCase(path).isEmpty());

        ProgramRun run;
        run.opensCaseAtStart = true;
        QStringList notComputed;
        qint64 total = -1;
        run.thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && !startCenterShown(); },
                     QStringLiteral("Fall geöffnet"), [&] {
                         notComputed = kx_nichtBeruecksichtigtTexte(ProjektIndex::activeIndex());
                         ZeigeSteuer* computation = ProjektIndex::activeIndex().getSteuerberechnungPtr();
                         TSteuer* t = computation ? computation->SteuerBerechnung(true) : nullptr;
                         if (t)
                             total = t->euro(QStringLiteral("GesamtbetragDerEinkuenfte")).cents();
                     });
        QCOMPARE(run.run({QStringLiteral("quon"), path}), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(notComputed.isEmpty(), qPrintable(notComputed.join('\n')));
        QCOMPARE(total, qint64(5323500));
    }
};

QUON_TEST(TestRemovedEmployerRoad)
#include "tst_removedemployerroad.moc"
