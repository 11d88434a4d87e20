// A person's data deleted or copied by owner: personal record, the person's
// lists, records that name their owner, the persons of the case.
#include <platform/core/globalinst.h>
#include <platform/core/personcopy.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

namespace {

// Fills records of a case that may still be empty, hence the true arguments on both lookups. The
// case itself must not be null.
void set(Steuer* s, const QString& path, const QString& name, const DatenTyp& v)
{
    s->GetDB(path, true)->getVar(name, QString(), true)->setValue(v);
}

// Reads through findDB, so that a check does not go through the lookup set() uses for filling. A
// missing case, record or variable gives a null string, which makes a comparison with expected
// text fail instead of crashing.
QString value(const Steuer* s, const QString& path, const QString& name)
{
    const DatenBase* r = s ? s->findDB(path) : nullptr;
    const Variable* v = r ? r->getVar(name) : nullptr;
    return v ? v->toQString() : QString();
}

// Tells only whether the record exists, not whether it holds values; a null case counts as not
// having it.
bool has(const Steuer* s, const QString& path)
{
    return s && s->findDB(path);
}

// Erika (taxpayer) and Max (spouse), each with wage and own assessments; a
// child and work expenses of Erika only.
Steuer* coupleCase(ProjektIndex slot)
{
    // The values differ per person, so a result shows where it came from: wage 100 is Erika's and
    // 200 Max's, assessment 0 hers and 7 his. Ownership is expressed in two ways: wage lists carry
    // it in the path as [M] or [F], while the ElsterBDSListe_ records share one list and name
    // their owner in Besitzer.
    Steuer* s = kx_neuesProjekt(slot);
    // The order matters: the tests expect the taxpayer at index 0 and the spouse at index 1.
    s->setPersonen({{QStringLiteral("Erika Muster"), zDate()}, {QStringLiteral("Max Muster"), zDate()}});
    set(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    set(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_AusgeuebterBeruf"), QStringLiteral("Ärztin"));
    set(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Familienstand"), DatenTyp(1));
    set(s, QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname"), QStringLiteral("Max"));
    set(s, QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Beruf"), QStringLiteral("Lehrer"));
    set(s, QStringLiteral("Ad_[M]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(100));
    set(s, QStringLiteral("Ad_[F]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(200));
    set(s, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Entfernungskm"), DatenTyp(12));
    set(s, QStringLiteral("Ki_[M]\\Ki0001_"), QStringLiteral("ki1_Vorname"), QStringLiteral("Lina"));
    set(s, QStringLiteral("Losst_[M]\\ElsterBDSListe_[0]"), QStringLiteral("Besitzer"), DatenTyp(1));
    set(s, QStringLiteral("Losst_[M]\\ElsterBDSListe_[0]"), QStringLiteral("AktuellerBescheid"), DatenTyp(0));
    set(s, QStringLiteral("Losst_[M]\\ElsterBDSListe_[1]"), QStringLiteral("Besitzer"), DatenTyp(2));
    set(s, QStringLiteral("Losst_[M]\\ElsterBDSListe_[1]"), QStringLiteral("AktuellerBescheid"), DatenTyp(7));
    // Must stay after the last set(), so that SichernNoetig() later reports only what the tested
    // call changed.
    s->ClearSichernNoetig();
    return s;
}

} // namespace

class TestPersonCopy : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row, so every row starts without
    // leftover cases and can use the same slots again.
    void init()
    {
        GlobalInst::reset();
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        kx_deleteAllSteuerPtr();
    }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // What stays and what goes when one person's data are deleted.
    void deleteByOwner_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        // Both personal records lie under Aa_[M], yet only Aa0006_ may go. Of the two assessments,
        // entry [1] goes because its Besitzer is 2.
        QTest::newRow("spouse") << int(BESITZER_EHEGATTE)
                                << QStringList{"Aa_[M]\\Aa0006_", "Ad_[F]\\Sts0003_", "Losst_[M]\\ElsterBDSListe_[1]"}
                                << QStringList{"Aa_[M]\\Aa0001_", "Ad_[M]\\Sts0003_", "Wk_[M]\\Wk0001_",
                                               "Ki_[M]\\Ki0001_", "Losst_[M]\\ElsterBDSListe_[0]"};
        // The taxpayer's own lists go, also those the spouse has no
        // counterpart of; the couple's record and the children stay.
        QTest::newRow("taxpayer") << int(BESITZER_STPFL)
                                  << QStringList{"Ad_[M]\\Sts0003_", "Wk_[M]\\Wk0001_", "Losst_[M]\\ElsterBDSListe_[0]"}
                                  << QStringList{"Aa_[M]\\Aa0001_", "Aa_[M]\\Aa0006_", "Ad_[F]\\Sts0003_",
                                                 "Ki_[M]\\Ki0001_", "Losst_[M]\\ElsterBDSListe_[1]"};
    }
    void deleteByOwner()
    {
        QFETCH(int, owner);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        Steuer* s = coupleCase(3);
        // The call returns a count, checked as a lower bound because more than the listed paths
        // may be counted. A refusal, -1, fails here too.
        QVERIFY(DatendesEheGattenloeschen(s, BesitzerType(owner), true) >= gone.size());
        for (const QString& path : gone)
            QVERIFY2(!has(s, path), qPrintable(path));
        for (const QString& path : kept)
            QVERIFY2(has(s, path), qPrintable(path));
        QVERIFY(s->SichernNoetig());
        // Deleting the spouse shortens the list of persons to one; deleting the taxpayer keeps
        // both entries, just as the record Aa0001_ is kept.
        QCOMPARE(s->personen().size(), owner == int(BESITZER_EHEGATTE) ? 1 : 2);
    }

    // Within one case the spouse takes the taxpayer's place; the source
    // owner's data stay where they were.
    void spouseIntoTaxpayerPlace()
    {
        Steuer* s = coupleCase(3);
        // Source and target are the same case here. Requiring more than 0 rules out both a refusal
        // (-1) and the answer for nothing to do (0).
        QVERIFY(DatendesEheGattenkopieren(s, s, BESITZER_EHEGATTE, BESITZER_STPFL, zDate()) > 0);
        QCOMPARE(value(s, "Aa_[M]\\Aa0001_", "aa1_Vorname"), QStringLiteral("Max"));
        // The two records name the occupation differently, so the value has to move from aa6_Beruf
        // to aa1_AusgeuebterBeruf; swapping the prefix would not be enough.
        QCOMPARE(value(s, "Aa_[M]\\Aa0001_", "aa1_AusgeuebterBeruf"), QStringLiteral("Lehrer"));
        // The fixture sets this field for the taxpayer's record only, so it survives just if the
        // copy does not replace the record as a whole.
        QCOMPARE(value(s, "Aa_[M]\\Aa0001_", "aa1_Familienstand"), QStringLiteral("1"));
        QCOMPARE(value(s, "Ad_[M]\\Sts0003_", "Bruttoarbeitslohn"), QStringLiteral("200"));
        // The taxpayer's former lists are replaced, not mixed in.
        QVERIFY(!has(s, "Wk_[M]\\Wk0001_"));
        // Max's assessment was entry [1]. With Erika's removed, his copy takes index [0] and
        // brings its 7 along.
        QCOMPARE(value(s, "Losst_[M]\\ElsterBDSListe_[0]", "AktuellerBescheid"), QStringLiteral("7"));
        // The owner inside the record is rewritten from 2 to 1, otherwise the copy would still
        // count as the spouse's.
        QCOMPARE(value(s, "Losst_[M]\\ElsterBDSListe_[0]", "Besitzer"), QStringLiteral("1"));
        QCOMPARE(value(s, "Ad_[F]\\Sts0003_", "Bruttoarbeitslohn"), QStringLiteral("200"));
        QCOMPARE(value(s, "Ki_[M]\\Ki0001_", "ki1_Vorname"), QStringLiteral("Lina"));
        QCOMPARE(s->personen().first().name, QStringLiteral("Max Muster"));
        QVERIFY(s->SichernNoetig());
    }

    // The taxpayer of another case becomes the spouse; the source is untouched.
    void taxpayerOfAnotherCaseBecomesSpouse()
    {
        // The two cases need different slots to exist side by side; this one is the target.
        Steuer* open = coupleCase(ProjektIndex());
        Steuer* other = kx_neuesProjekt(4);
        other->setPersonen({{QStringLiteral("Jonas Beispiel"), zDate()}});
        set(other, "Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Jonas"));
        set(other, "Aa_[M]\\Aa0001_", "aa1_AusgeuebterBeruf", QStringLiteral("Koch"));
        set(other, "Ad_[M]\\Sts0003_", "Bruttoarbeitslohn", DatenTyp(300));
        set(other, "Ki_[M]\\Ki0001_", "ki1_Vorname", QStringLiteral("Ben"));
        // The opposite direction to the test above: aa1_ fields have to arrive as aa6_ fields, and
        // the [M] wage list as [F].
        QVERIFY(DatendesEheGattenkopieren(other, open, BESITZER_STPFL, BESITZER_EHEGATTE, zDate()) > 0);
        QCOMPARE(value(open, "Aa_[M]\\Aa0006_", "aa6_Vorname"), QStringLiteral("Jonas"));
        QCOMPARE(value(open, "Aa_[M]\\Aa0006_", "aa6_Beruf"), QStringLiteral("Koch"));
        QCOMPARE(value(open, "Ad_[F]\\Sts0003_", "Bruttoarbeitslohn"), QStringLiteral("300"));
        // Erika's own record and wage must not change, although the source data come from the same
        // paths in the other case.
        QCOMPARE(value(open, "Aa_[M]\\Aa0001_", "aa1_Vorname"), QStringLiteral("Erika"));
        QCOMPARE(value(open, "Ad_[M]\\Sts0003_", "Bruttoarbeitslohn"), QStringLiteral("100"));
        // The other case's children are not the spouse's data.
        QCOMPARE(value(open, "Ki_[M]\\Ki0001_", "ki1_Vorname"), QStringLiteral("Lina"));
        // Jonas takes over index 1, where Max stood before.
        QCOMPARE(open->personen().at(1).name, QStringLiteral("Jonas Beispiel"));
        // The source still has its values, so the data are copied and not moved.
        QCOMPARE(value(other, "Aa_[M]\\Aa0001_", "aa1_Vorname"), QStringLiteral("Jonas"));
        QVERIFY(has(other, "Ad_[M]\\Sts0003_"));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<bool>("withTarget");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("answer");
        // -1 stands for a refused call, while 0 in the last row means a valid call that had
        // nothing to copy.
        QTest::newRow("no source") << false << true << 1 << 2 << -1;
        QTest::newRow("no target") << true << false << 1 << 2 << -1;
        QTest::newRow("both persons as owner") << true << true << 3 << 1 << -1;
        QTest::newRow("same place: nothing to do") << true << true << 1 << 1 << 0;
    }
    void refusals()
    {
        QFETCH(bool, withSource);
        QFETCH(bool, withTarget);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, answer);
        // The case is built even for rows that pass null, so that the check below can show it was
        // left alone.
        Steuer* s = coupleCase(3);
        QCOMPARE(DatendesEheGattenkopieren(withSource ? s : nullptr, withTarget ? s : nullptr, BesitzerType(from),
                                           BesitzerType(to), zDate()),
                 answer);
        // coupleCase() cleared this flag, so neither a refusal nor the call without effect may
        // mark the case as changed.
        QVERIFY(!s->SichernNoetig());
        // Deleting follows the same convention: a missing case or both persons as owner is
        // answered with -1.
        QCOMPARE(DatendesEheGattenloeschen(nullptr, BESITZER_EHEGATTE, true), -1);
        QCOMPARE(DatendesEheGattenloeschen(s, BESITZER_BEIDE, true), -1);
    }
};

QUON_TEST(TestPersonCopy)
#include "tst_personcopy.moc"
