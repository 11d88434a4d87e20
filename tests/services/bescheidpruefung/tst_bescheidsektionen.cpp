// Preparing the assessment tables before the check (the main window's slot
// initManualBescheidDialogData), as a table of cases.
#include "bescheidfall.h"

#include <platform/forms/bescheidtabellen.h>
#include <services/bescheidpruefung/wizards/bescheidsektionen.h>
#include <tests/support/testmain.h>

namespace S = KLT::BescheidSektionen;

namespace {
// A section dictionary of a test section of its own.
kxOptionsDict* dict(const QString& section, int rueck, int anzahl, int besitzer, int build)
{
    // The four values go in first through the non-persistent setter, so the dictionary fetched
    // afterwards already holds them. The keys are the production constants, which keeps the test
    // in step if a key string changes.
    kxOptionsGlobal::updateOptionDataNotPersistent(rueck, QString::fromLatin1(S::KeyRueckuebermittlung), section);
    kxOptionsGlobal::updateOptionDataNotPersistent(anzahl, QString::fromLatin1(S::KeyAnzahl), section);
    kxOptionsGlobal::updateOptionDataNotPersistent(besitzer, QString::fromLatin1(S::KeyBesitzer), section);
    kxOptionsGlobal::updateOptionDataNotPersistent(build, QString::fromLatin1(S::KeyBuild), section);
    return kxOptionsGlobal::getOptionsDict(section);
}
} // namespace

class TestBescheidSektionen : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each data row as well as after each plain test, so every case made
    // with BescheidFall::neu() gets its own DeleteSteuerPtr call, even when a check has failed.
    void cleanup() { DeleteSteuerPtr(true, 0); }

    void sections_data()
    {
        // The values streamed into a row must follow this column order, and QFETCH must later name
        // the same types.
        QTest::addColumn<bool>("mitDict");
        QTest::addColumn<int>("rueck");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("vorher");      // a table exists before
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<bool>("nachher");     // a table exists after
        QTest::addColumn<int>("lesemodus");    // -1: not read
        // With mitDict false the four option numbers are not used at all: the call gets a null
        // dictionary. No table is there before, and none may be created.
        QTest::newRow("no dictionary, no table") << false << 0 << 0 << 3 << 0 << false << "Losst_[M]\\Bds003_[0]" << false << -1;
        QTest::newRow("no dictionary, a table") << false << 0 << 0 << 3 << 0 << true << "Losst_[M]\\Bds003_[0]" << true << 0;
        // Flag 1, count 0 and build 1 create the table with read mode 0. With count 2, the next
        // row, the same flags give read mode 2 and the retrieved amounts.
        QTest::newRow("retrieved none, build") << true << 1 << 0 << 1 << 1 << false << "Losst_[M]\\Bds003_[0]" << true << 0;
        QTest::newRow("retrieved two") << true << 1 << 2 << 1 << 1 << false << "Losst_[M]\\Bds003_[0]" << true << 2;
        // Without the build flag the table is left as it was: 5 is the mark the test itself sets
        // before the call.
        QTest::newRow("retrieved none, no build") << true << 1 << 0 << 1 << 0 << true << "Losst_[M]\\Bds003_[0]" << true << 5;
        // A count of -1 creates no table even though the build flag is 1.
        QTest::newRow("negative count") << true << 1 << -1 << 1 << 1 << false << "Losst_[M]\\Bds003_[0]" << false << -1;
        QTest::newRow("spouse retrieved") << true << 1 << 1 << 2 << 0 << true << "Losst_[M]\\Bds003_[1](1)" << true << 2;
    }
    void sections()
    {
        QFETCH(bool, mitDict);
        QFETCH(int, rueck);
        QFETCH(int, anzahl);
        QFETCH(int, besitzer);
        QFETCH(int, build);
        QFETCH(bool, vorher);
        QFETCH(QString, pfad);
        QFETCH(bool, nachher);
        QFETCH(int, lesemodus);
        Steuer* fall = BescheidFall::neu();
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("Kirchensteuer"), QStringLiteral("100")}}));
        {
            // This second list, with index 1, gets an assessment of 200 against the 100 above, so
            // the amount read later tells whose assessment was used.
            ElsterBDSListe_ frau(*fall, 1, true);
            frau.append(ElsterBDS(ElsterAPI::Steuerbescheid(BescheidFall::bescheid({{QStringLiteral("Kirchensteuer"), QStringLiteral("200")}}))));
        }
        if (vorher) {
            auto* t = dynamic_cast<Bds003_*>(fall->GetDB(pfad, true));
            QVERIFY(t);
            // Neither outcome of the call, 0 or 2, equals 5, so a 5 afterwards means the read mode
            // was not touched.
            t->setLesemodus(5);
            // A mark the user made before: kept across a retrieval.
            t->readDaten(0, t, t->variablenNamen(), true, true);
            // The sub-table is created and read before CreateViews, because the record fetched by
            // name below is used without a null check.
            auto* sub = dynamic_cast<BdsTabelle_*>(t->GetDB(QStringLiteral("Bds006_"), true));
            t->readDaten(0, sub, sub->variablenNamen(), true, true);
            t->CreateViews(true);
            t->getWerte(QStringLiteral("Kirchensteuer"))->setEinspruch(TBescheidWerte::EinspruchJa);
        }
        // The data tag is part of the section name, so the option values of one row cannot reach
        // another.
        kxOptionsDict* d = mitDict ? dict(QStringLiteral("TestBds%1").arg(QTest::currentDataTag()), rueck, anzahl, besitzer, build) : nullptr;
        // The result is 1 in every row, also in those that end without a table, so it does not
        // tell whether one exists.
        QCOMPARE(S::initManualBescheidDialogData(fall, d), 1);
        // Looked up without the create argument; with it, the check for a missing table would
        // create the table itself.
        auto* t = dynamic_cast<Bds003_*>(fall->GetDB(pfad));
        QCOMPARE(t != nullptr, nachher);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("BescheidpruefungManuell"), QStringLiteral("Private")).toInt(), 0);
        // Rows that end without a table stop here, which is why their read mode of -1 is never
        // compared.
        if (!t)
            return;
        QCOMPARE(t->getLesemodus(), lesemodus);
        if (lesemodus == 2) {
            const TBescheidWerte* kirche = t->getWerte(QStringLiteral("Kirchensteuer"));
            QVERIFY(kirche);
            // Owner 2 must show the 200 of the second list, owner 1 the 100.
            QCOMPARE(kirche->amtBetrag().cents(), qint64(besitzer == 2 ? 200 : 100));
            if (vorher)
                QCOMPARE(kirche->einspruch(), int(TBescheidWerte::EinspruchJa));
        }
    }

    void onlyExistingSubTablesAreRead()
    {
        Steuer* fall = BescheidFall::neu();
        // Creates the table and two of its sub-tables by hand and leaves out Bds005_, which the
        // call must neither create nor read.
        auto* t = dynamic_cast<Bds003_*>(fall->GetDB(Bds003_::pfad(1), true));
        t->GetDB(QStringLiteral("Bds004_"), true);
        t->GetDB(QStringLiteral("Bds006_"), true);
        // 4200 cents, that is 42.00 euros, entered directly in the table without any retrieved
        // assessment.
        t->getVar(QStringLiteral("Kirchensteuer"), QString(), true)->setValue(EuroType::fromCents(4200));
        S::initManualBescheidDialogData(fall, nullptr);
        QVERIFY(!t->GetDB(QStringLiteral("Bds005_")));
        QVERIFY(t->getWerte(QStringLiteral("SummeDerEinkuenfte")));
        const TBescheidWerte* kirche = t->getWerte(QStringLiteral("Kirchensteuer"));
        QVERIFY(kirche);
        // The paper assessment's value entered into the table.
        QCOMPARE(kirche->amtBetrag().cents(), qint64(4200));
        QVERIFY(kirche->isVorhanden());
        // With Bds005_ absent this name gets no record, while the two names checked above do.
        QVERIFY(!t->getWerte(QStringLiteral("ZuVersteuerndesEinkommen")));
    }
};

QUON_TEST(TestBescheidSektionen)
#include "tst_bescheidsektionen.moc"
