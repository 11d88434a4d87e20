// The calculation rows of the regression runner: the switches of the
// calculation test, its trees beside the case, the earlier years, the
// assessment absence check, the ELSTER fill test with its option, and the
// checker rows.
#include <mainapp/harness/calculationtest.h>
#include <mainapp/window/taxcomputation.h>
#include <platform/casefile/casefile.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterbds.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

void setze(Steuer& f, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    f.GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// A single taxpayer with wages, the active case of slot 0, written to path.
void openCase(const QString& path, qint64 lohnCents, bool couple = false)
{
    auto steuer = std::make_unique<Steuer>();
    steuer->setSteuerjahr(2018);
    steuer->setModi(1);
    setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Vorname", DatenTyp(QStringLiteral("Erika")));
    setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Familienstand", DatenTyp(couple ? 1 : 0));
    setze(*steuer, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", DatenTyp(EuroType::fromCents(lohnCents)));
    setze(*steuer, "Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer", DatenTyp(EuroType::fromCents(612344)));
    if (couple) {
        setze(*steuer, "Aa_[M]\\Aa0006_\\aa6_Vorname", DatenTyp(QStringLiteral("Max")));
        setze(*steuer, "Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", DatenTyp(EuroType::fromCents(2810000)));
    }
    if (!path.isEmpty())
        QCOMPARE(CaseFile::writeCase(path, *steuer, {}), CaseFile::Ok);
    kx_setSteuerPtr(ProjektIndex(0), std::move(steuer));
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    ProjektIndex(0).getSteuerberechnungPtr()->setBerechnungNoetig(true);
}

QStringList errors()
{
    QStringList out = LogCapture::texts(LogLevel::Error);
    out << LogCapture::texts(LogLevel::Fatal);
    return out;
}

QStringList steps()
{
    return LogCapture::texts(LogLevel::Info).filter(QRegularExpression("^try "));
}

} // namespace

class TestCalcTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    QString m_case;

private slots:
    void init()
    {
        m_fixture = std::make_unique<QuonFixture>();
        QuonTaxCalc::registerSteuerberechnung();
        KLT::Project::setCurrentModi(1);
        KLT::testrun::set(true, "IO");
        m_case = m_fixture->dir.filePath("fall.quon");
        openCase(m_case, 4235000);
        LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        m_fixture.reset();
    }

    void switches_data()
    {
        QTest::addColumn<QString>("subMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << "Calculation.Prepare.Compare" << "compare prepare";
        QTest::newRow("previous year") << "CalculationVorjahr.Compare.Details" << "compare details vorjahr";
        QTest::newRow("year before previous") << "CalculationVorVorjahr.Prepare" << "prepare vorVorjahr";
        QTest::newRow("fenko, absence") << "Calculation.Fenko.Rueck" << "fenko rueck";
    }
    void switches()
    {
        QFETCH(QString, subMode);
        QFETCH(QString, expected);
        const auto sw = QuonCalcTest::Switches::read(subMode);
        QStringList on;
        if (sw.compare) on << "compare";
        if (sw.prepare) on << "prepare";
        if (sw.details) on << "details";
        if (sw.vorjahr) on << "vorjahr";
        if (sw.vorVorjahr) on << "vorVorjahr";
        if (sw.fenko) on << "fenko";
        if (sw.rueck) on << "rueck";
        QCOMPARE(on.join(' '), expected);
    }

    // "Prepare" and "Compare" write the trees, then compare them: equal. A
    // changed amount makes the compare fail naming the reference, with the
    // generated tree beside it.
    void prepareThenCompare()
    {
        QuonCalcTest::calculation("Calculation.Prepare.Compare", m_case);
        QCOMPARE(steps(), (QStringList{"try writeDOMTree", "try compareDOMTree"}));
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        QVERIFY(QFile::exists(m_fixture->dir.filePath("Referenz/fall.quon.compact.xml")));
        QVERIFY(QFile::exists(m_fixture->dir.filePath("Referenz/fall.quon.detail.xml")));
        QVERIFY(!QFile::exists(m_fixture->dir.filePath("Generiert/fall.quon.compact.xml")));

        openCase(QString(), 4235100);
        LogCapture::clear();
        QuonCalcTest::calculation("Calculation.Compare", m_case);
        QVERIFY(!errors().filter("compareDOMTree: Generierte und referenzierte Daten sind unterschiedlich").isEmpty());
        QVERIFY(!errors().filter("fall.quon.compact.xml").isEmpty());
        QVERIFY(!errors().filter("Zeile").isEmpty());
        QVERIFY(QFile::exists(m_fixture->dir.filePath("Generiert/fall.quon.compact.xml")));
    }

    // Outside the modes of the tree operations nothing is written or compared,
    // and the earlier-year branch does nothing at all.
    void treeModesInactive()
    {
        KLT::Project::setCurrentModi(0x200);
        QuonCalcTest::calculation("Calculation.Prepare.Compare", m_case);
        QuonCalcTest::calculation("CalculationVorjahr.Prepare", m_case);
        QVERIFY(steps().isEmpty());
        QVERIFY(errors().isEmpty());
        QVERIFY(!QDir(m_fixture->dir.filePath("Referenz")).exists());
    }

    // The year before the previous: the tax year minus 2 only; the current
    // year's steps, the ELSTER steps and the absence check do not run.
    void yearBeforePrevious()
    {
        GlobalInst::instance().setSteuerjahr(2020);
        QuonCalcTest::calculation("CalculationVorVorjahr.Prepare.Rueck", m_case);
        QCOMPARE(steps(), (QStringList{"try Vorjahresdaten vorhanden", "try (Vor-)Vorjahresberechnung", "try writeDOMTree"}));
        QVERIFY(QFile::exists(m_fixture->dir.filePath("Referenz/fall.quon.2018.compact.xml")));
        QVERIFY(!QFile::exists(m_fixture->dir.filePath("Referenz/fall.quon.compact.xml")));
        // Only checked: neither "Prepare" nor "Compare".
        LogCapture::clear();
        QuonCalcTest::calculation("CalculationVorjahr", m_case);
        QCOMPARE(steps(), QStringList{"try Vorjahresdaten vorhanden"});
        QVERIFY(errors().isEmpty());
        // A year without a known law (2016) has no data.
        GlobalInst::instance().setSteuerjahr(2018);
        LogCapture::clear();
        QuonCalcTest::calculation("CalculationVorVorjahr.Compare", m_case);
        QCOMPARE(errors(), QStringList{QStringLiteral("(Vor-)Vorjahresberechnung: \"%1\" hat keine (Vor-)Vorjahresdaten!").arg(m_case)});
    }

    // A couple with assessments for both and a certificate: three errors.
    void absenceCheck()
    {
        openCase(QString(), 4235000, true);
        ElsterAPI::SteuerbescheidData data;
        data.steuernummer = "1234567890";
        data.jahr = 2018;
        for (int person = 0; person < 2; ++person)
            QVERIFY(ElsterBDSListe_(ProjektIndex(0), person, true).append(ElsterBDS(ElsterAPI::Steuerbescheid(data))));
        kltVaStDaten beleg;
        beleg.id = "vast-1";
        beleg.art = "Lohnsteuerbescheinigung";
        beleg.jahr = 2018;
        QVERIFY(Prt_(ProjektIndex(0)).store(beleg));
        LogCapture::clear();
        QuonCalcTest::calculation("Calculation.Rueck", m_case);
        const QString file = '"' + m_case + '"';
        // Person by person; the certificates are the taxpayer's.
        QCOMPARE(errors(), (QStringList{"ELSTER-Bescheid (Mann) vorhanden. Datei: " + file,
                                        "1 ELSTER-VaSt-Bescheinigungen vorhanden. Datei: " + file,
                                        "ELSTER-Bescheid (Frau) vorhanden. Datei: " + file}));
    }

    // The fill test: the records and the ELSTER data set give the same tree;
    // "UseEDC" is exactly as before (absent, or its stored value), the
    // working copy is gone.
    void fillTestRestoresOption_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::newRow("absent") << QVariant();
        QTest::newRow("stored 7") << QVariant(7);
    }
    void fillTestRestoresOption()
    {
        QFETCH(QVariant, before);
        if (before.isValid())
            kxOptionsGlobal::updateOptionData(DatenTyp(before.toInt()), "UseEDC", "Private");
        QuonCalcTest::elsterKennziffern("ELSTERKennziffern", m_case);
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        QVERIFY(steps().contains("try Steuerdaten ELSTERKennziffern-Befuellung"));
        QVERIFY(steps().contains("try compareDOMTree"));
        QVERIFY(!QFile::exists(m_fixture->dir.filePath("ELSTERKennziffern/fall.quon")));
        QVERIFY(QFile::exists(m_fixture->dir.filePath("ELSTERKennziffern/Referenz/fall.quon.compact.xml")));
        kxOptionsGlobal::reload();
        const DatenTyp after = kxOptionsGlobal::getOptionData("UseEDC", "Private");
        if (before.isValid())
            QCOMPARE(after.toInt(), 7);
        else
            QVERIFY(after.isNull());
    }

    void checkerRows()
    {
        // The wage checker: ".Details" anywhere chooses the detailed reference.
        QuonCalcTest::gehalt("CalcGeht.x.Details", m_case);
        QVERIFY(!LogCapture::texts(LogLevel::Warning).filter("fall.quon.GehaltTest.detail.txt").isEmpty());
        LogCapture::clear();
        QuonCalcTest::gehalt("CalcGeht", m_case);
        QVERIFY(!LogCapture::texts(LogLevel::Warning).filter("fall.quon.GehaltTest.compact.txt").isEmpty());
        // Outside mode 8 the trade-tax checker does not run.
        LogCapture::clear();
        QuonCalcTest::gef(m_case);
        QVERIFY(LogCapture::texts().isEmpty());
        // "USTVA" also starts with "UST": with ".EUR" both checkers run, each
        // asserting the income-surplus mode; without ".EUR" none.
        QuonCalcTest::uebernahmen("EUR_Uebernahme_USTVA", m_case);
        QVERIFY(LogCapture::texts().isEmpty());
        KLT::global::kx_setTestFlags(0x4);
        QuonCalcTest::uebernahmen("EUR_Uebernahme_USTVA.EUR", m_case);
        QCOMPARE(steps(), (QStringList{"try EUR_Uebernahme_USTVA", "try EUR_Uebernahme_UST"}));
        QCOMPARE(KLT::global::kx_getTestFlags(), 0u);
        QCOMPARE(LogCapture::asserts().size(), 2);
        QVERIFY(!LogCapture::texts(LogLevel::Warning).filter("fall.quon.UstVaTest.USTVA_UEB.txt").isEmpty());
        QVERIFY(!LogCapture::texts(LogLevel::Warning).filter("fall.quon.UstTest.UST_UEB.txt").isEmpty());
    }
};

QUON_TEST(TestCalcTest)
#include "tst_calctest.moc"
