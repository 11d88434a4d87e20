// The case-age and origin check, on a case the test writes now (a shipped
// case would age out of any limit).
#include <mainapp/harness/testharness.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {
QStringList warningsAndWorse()
{
    QStringList out;
    for (const auto& e : LogCapture::entries())
        if (e.level != LogLevel::Info && e.level != LogLevel::Debug && e.level != LogLevel::Section)
            out << QStringLiteral("%1: %2").arg(KltPlatformApi::levelName(e.level), e.text);
    return out;
}
} // namespace

class TestTestFallAlter : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuonFixture> m_fixture;

    // Writes a case created daysAgo days ago with the origin and the sample
    // marks and loads it as the active case.
    void loadCase(int daysAgo, const QString& origin, bool sample = false, bool vast = false)
    {
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        s->setSteuerjahr(2018);
        s->setModi(1);
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_PLZ"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("10115")));
        FilePropertiesDict props;
        props.insert("FallErstelltMitVersion", DatenTyp(QStringLiteral("2018.1")));
        props.insert("FallErstelltAmDatum", DatenTyp(DateHelper::incDate(zDate::currentDate(), 0, 0, -daysAgo)));
        if (!origin.isNull())
            props.insert("FallHerkunftIntern", DatenTyp(origin));
        if (sample)
            props.insert("Musterfall", DatenTyp(1));
        if (vast)
            props.insert("VaStFall", DatenTyp(1));
        FallInfo::setActiveProperties(props);
        const QString path = m_dir.filePath("alter.quon");
        QCOMPARE(KLT::global::kx_sichernDB(path, ProjektIndex::activeIndex()), DB_ERROR(0));
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
        kx_neuesProjekt(ProjektIndex::activeIndex());
        QVERIFY(CaseFile::isSuccess(
            KLT::global::kx_ladenDB(path, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0)));
        LogCapture::clear();
    }
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        m_fixture.reset(new QuonFixture);
        KLT::Project::setAvailibleModi(0x1);
        KLT::Project::setCurrentModi(0x1);
        GlobalInst::instance().setSteuerjahr(2018);
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
        m_fixture.reset();
    }

    void structure_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("no dot") << "Reg";
        QTest::newRow("two dots") << "Reg.5.1";
    }
    void structure()
    {
        loadCase(1, "neu");
        QFETCH(QString, mode);
        kx_checkTestFallAlter(mode);
        QCOMPARE(warningsAndWorse(),
                 QStringList{"FATAL: Test-Mode-String hat nicht den Aufbau <Testname>.<maximales Fallalter in Tagen>"});
    }

    void age_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("log");
        const auto old = [](int days, int ago) {
            return QStringLiteral("ERROR: Fall ist älter als %1 Tage. Er wurde erstellt am %2 mit der Version (2018.1).")
                .arg(days)
                .arg(DateHelper::incDate(zDate::currentDate(), 0, 0, -ago).getString());
        };
        QTest::newRow("exactly the limit is not older") << 30 << "Reg.30" << QStringList();
        QTest::newRow("one day more") << 31 << "Reg.30" << QStringList{old(30, 31)};
        QTest::newRow("not a number: 5 days")
            << 6 << "Reg.x"
            << QStringList{"FATAL: Die Anzahl der Tage im Test-Mode-String ist keine Zahl. Test wird fortgeführt mit "
                           "dem Default von 5 Tagen",
                           old(5, 6)};
    }
    void age()
    {
        QFETCH(int, daysAgo);
        loadCase(daysAgo, "neu angelegt");
        QFETCH(QString, mode);
        kx_checkTestFallAlter(mode);
        QFETCH(QStringList, log);
        QCOMPARE(warningsAndWorse(), log);
    }

    void origin_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("new in any case") << "NEU" << QStringList();
        QTest::newRow("takeover") << "due_2017"
                                  << QStringList{"WARNING: Fall wurde nicht neu angelegt, sondern stammt aus einer "
                                                 "Datenübernahme :due_2017"};
        QTest::newRow("missing") << QString()
                                 << QStringList{"WARNING: Fall wurde nicht neu angelegt, sondern stammt aus einer "
                                                "Datenübernahme :"};
    }
    void origin()
    {
        QFETCH(QString, origin);
        loadCase(0, origin);
        kx_checkTestFallAlter("Reg.5");
        QFETCH(QStringList, log);
        QCOMPARE(warningsAndWorse(), log);
    }

    void sampleCasesBothLinesInOrder()
    {
        loadCase(0, "neu", true, true);
        kx_checkTestFallAlter("Reg.5");
        QCOMPARE(warningsAndWorse(), (QStringList{"ERROR: Fall wurde mittels Musterfallkonfigurator erstellt.",
                                                  "ERROR: Fall wurde mittels Musterfallkonfigurator (VaSt) erstellt."}));
    }
};

QUON_TEST(TestTestFallAlter)
#include "tst_testfallalter.moc"
