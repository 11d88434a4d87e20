// A sample case chosen on the start center's sample page, from the
// program's own start-up: once it is open it has no file of its own, it
// carries the sample marks in its properties, it counts as unchanged
// (closing it untouched asks nothing), the samples of tax data, assessment and bank
// bookings keep their takeover marks while the others' pages count as
// filled in, and the assessment's sample came in three days ago.
#include <platform/casefile/fallinfo.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

using namespace QuonProgramRun;

class TestSampleCaseRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void sampleCaseFinishedAfterLoad_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("filledIn");
        QTest::addColumn<QString>("mark");
        QTest::newRow("ledig") << 1 << true << QString();
        QTest::newRow("verheiratet") << 2 << true << QString();
        QTest::newRow("vorausgefüllte Steuererklärung") << 3 << false << QStringLiteral("VaStFall");
        QTest::newRow("Bescheid") << 4 << false << QString();
        QTest::newRow("Banking") << 5 << false << QStringLiteral("BankingFall");
    }
    void sampleCaseFinishedAfterLoad()
    {
        QFETCH(int, number);
        QFETCH(bool, filledIn);
        QFETCH(QString, mark);
        QuonFixture quon;
        KltServices::Interaction::ScriptGuard script([](const QString&) {});
        ProgramRun run;
        QString fileName = QStringLiteral("nicht gelesen");
        FilePropertiesDict props;
        bool changed = false;
        int status = -1;
        QDate bescheid;
        bool assessmentShown = false, vastShown = false;
        run.thenOpenSample(number)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && FallInfo::isMusterfall() && !startCenterShown(); },
                      QStringLiteral("Musterfall offen"),
                      [&] {
                          Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
                          fileName = mainWindow()->getFName(0);
                          props = FallInfo::activeProperties();
                          changed = steuer->SichernNoetig();
                          if (const DatenBase* person = steuer->findDB(SampleCaseGenerator::PathStpfl))
                              status = person->getEditingStatus();
                          if (const DatenBase* b = steuer->findDB(SampleCaseGenerator::PathBescheid))
                              if (const Variable* v = b->getVar(QStringLiteral("Bescheiddatum")))
                                  bescheid = v->value().toZDate().toQDate();
                          assessmentShown = mainWindow()->property("musterbescheid").toBool();
                          vastShown = mainWindow()->property("mustervast").toBool();
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(fileName.isEmpty());
        QVERIFY(props.value(QStringLiteral("Musterfall")).toBool());
        QVERIFY(props.value(QStringLiteral("FallName")).toQString().isEmpty());
        if (!mark.isEmpty())
            QVERIFY2(props.value(mark).toBool(), qPrintable(mark));
        QVERIFY(!changed);
        QCOMPARE(status == 3, filledIn);
        QCOMPARE(assessmentShown, number == 4);
        QCOMPARE(vastShown, number == 3);
        if (number == 4)
            QCOMPARE(bescheid, DateHelper::today().toQDate().addDays(-3));
    }
};

QUON_TEST(TestSampleCaseRoad)
#include "tst_samplecaseroad.moc"
