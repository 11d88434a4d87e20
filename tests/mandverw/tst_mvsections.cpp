// The form sections the synchronisation works on, by program mode and
// direction, and where their data are found.
#include <mandverw/mvdlg.h>
#include <platform/core/datenbase.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <tests/support/testmain.h>

namespace {

// Walks the list up to its end mark, the entry for which isEnd() holds, since the returned pointer
// carries no length. The pointer is not freed here, as the next call fills the same list again. An
// entry is rendered as in "Aa/Aa0020_(4176)".
QStringList sections(bool mv2qvk, int year)
{
    QStringList out;
    for (MVAbgleichEintrag* e = mv_getAbgleichEintraege(mv2qvk, year); !e->isEnd(); ++e)
        out << QStringLiteral("%1/%2").arg(e->bereich(), e->dlgPfad());
    return out;
}

} // namespace

class TestMvSections : public QObject
{
    Q_OBJECT
private slots:
    // dataFoundInTheAlternative() needs a case to look in; GetSteuerPtr() hands out the one
    // created here, and cleanup() deletes it again together with the records made in it.
    void init() { kx_neuesProjekt(ProjektIndex::activeIndex()); }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        // The program mode is shared by the whole process, so a row's bits would otherwise reach
        // the next test.
        KLT::Project::setCurrentModi(1);
    }

    void sectionList_data()
    {
        QTest::addColumn<bool>("mv2qvk");
        QTest::addColumn<uint>("modi");
        QTest::addColumn<QStringList>("expected");
        const QStringList kont{QStringLiteral("Kont/Stamm001_"), QStringLiteral("Kont/Aa0030_")};
        const QStringList pl{QStringLiteral("Pl/Bnr0001_(1)"), QStringLiteral("Pl/Bnr0001_(2)")};
        const QStringList aa{QStringLiteral("Aa/Aa0001_"), QStringLiteral("Aa/Aa0006_"), QStringLiteral("Aa/Aa0020_(4176)"),
                             QStringLiteral("Aa/Aa0030_(4121)")};
        QTest::newRow("case to client: all eight in order") << false << 1u << kont + pl + aa;
        QTest::newRow("client to case: the four Aa") << true << 1u << aa;
        QTest::newRow("client to case, cash basis: Kont only") << true << 0x200u << kont;
        // 0x4200 is 0x4000 and 0x200 together, and the result is the two single lists joined: the
        // bits work independently, each brings its own pair, and the four Aa sections stay out.
        QTest::newRow("client to case, cash basis and 0x4000") << true << 0x4200u << kont + pl;
        QTest::newRow("client to case, 0x4000: Pl only") << true << 0x4000u << pl;
        QTest::newRow("client to case, 0x1008: none") << true << 0x8u << QStringList{};
    }
    void sectionList()
    {
        QFETCH(bool, mv2qvk);
        QFETCH(uint, modi);
        QFETCH(QStringList, expected);
        KLT::Project::setCurrentModi(modi);
        QCOMPARE(sections(mv2qvk, 2019), expected);
        // A second call refills the list from its start.
        QCOMPARE(sections(mv2qvk, 2019), expected);
    }

    void alternativeSection_data()
    {
        QTest::addColumn<QString>("bereich");
        QTest::addColumn<QString>("dlgName");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("ersatzBereich");
        QTest::addColumn<QString>("ersatzDlgPfad");
        QTest::newRow("Aa0030 before 2016") << "Aa" << "Aa0030" << 2015 << "Ad" << "Ad0030_";
        // The year decides between two names: up to 2015 the replacement is Ad0030_, from 2016 on
        // Ad0031_. Under Kont the area stays Kont and only the dialog name changes.
        QTest::newRow("Aa0030 from 2016") << "Aa" << "Aa0030" << 2016 << "Ad" << "Ad0031_";
        QTest::newRow("Aa0030 below Kont") << "Kont" << "Aa0030" << 2018 << "Kont" << "Ad0031_";
        QTest::newRow("Aa0020") << "Aa" << "Aa0020" << 2018 << "Ad" << "Ad0020_";
        QTest::newRow("Aa0001 has none") << "Aa" << "Aa0001" << 2018 << "" << "";
    }
    void alternativeSection()
    {
        QFETCH(QString, bereich);
        QFETCH(QString, dlgName);
        QFETCH(int, year);
        QFETCH(QString, ersatzBereich);
        QFETCH(QString, ersatzDlgPfad);
        // The replacement follows from area, dialog name and year alone, so the entry needs no
        // case and gets a null pointer.
        const MVAbgleichEintrag e(nullptr, bereich, dlgName, 0, year);
        QCOMPARE(e.ersatzBereich(), ersatzBereich);
        QCOMPARE(e.ersatzDlgPfad(), ersatzDlgPfad);
        QCOMPARE(e.bereichPfad(), bereich + QStringLiteral("_[M]"));
    }

    // The tax-number section found in its alternative, the section itself
    // preferred where both are there.
    void dataFoundInTheAlternative_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("found");
        QTest::newRow("only Ad0031") << QStringList{QStringLiteral("Ad_[M]\\Ad0031_")} << QStringLiteral("Ad0031_");
        QTest::newRow("none") << QStringList{} << QString();
    }
    void dataFoundInTheAlternative()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, found);
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        for (const QString& r : records)
            QVERIFY(steuer->GetDB(r, true));
        // Aa0030_ itself is not created above, so the search has to go on to the replacement; 2018
        // lies after the change of 2016, hence Ad0031_. With neither record there the answer is
        // null.
        MVAbgleichEintrag e(steuer, QStringLiteral("Aa"), QStringLiteral("Aa0030"), 0x1019, 2018);
        DatenBase* daten = e.findeDaten(false);
        QCOMPARE(daten ? daten->getName() : QString(), found);
    }
};

QUON_TEST(TestMvSections)
#include "tst_mvsections.moc"
