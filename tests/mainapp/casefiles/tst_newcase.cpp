// What follows the new-case assistant, and the window's file-name proposal.
#include "casefixture.h"

#include <platform/core/globalinst.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

namespace {
// Runs doAfterNewCase on cases as the assistant might leave them, then asks the window for file
// names. Records are created beforehand, some filled and some empty; the call must remove those
// without usable content, fill in the spouse's missing address and set the global Bundesland from
// what remains. The naming tests call proposeFileName twice, because its answer depends on state
// outside the person records: the logbook's vehicles and a takeover file name that is used up by
// the first call.
const QString Taxpayer = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Spouse = QStringLiteral("Aa_[M]\\Aa0006_");
} // namespace

class TestNewCase : public QObject
{
    Q_OBJECT
private slots:
    void personRecords_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("spouseData");
        QTest::addColumn<bool>("spouseKept");
        QTest::addColumn<int>("bundesland");
        QTest::newRow("single, spouse left empty") << "1" << false << false << 9;
        QTest::newRow("status 0 drops a spouse with data") << "0" << true << false << 9;
        QTest::newRow("status 6 drops a spouse with data") << "6" << true << false << 9;
        // With the spouse kept, the spouse's Bundesland 3 takes the place of the taxpayer's 9.
        QTest::newRow("married, spouse with data") << "1" << true << true << 3;
    }
    void personRecords()
    {
        QFETCH(QString, status);
        QFETCH(bool, spouseData);
        QFETCH(bool, spouseKept);
        QFETCH(int, bundesland);
        CaseFixture f;
        f.setValue(Taxpayer, QStringLiteral("aa1_Status"), status);
        f.setValue(Taxpayer, QStringLiteral("aa1_Bundesland"), QStringLiteral("9"));
        f.setValue(Taxpayer, QStringLiteral("aa1_Ort"), QStringLiteral("Kiel"));
        // Created even for the rows without data, so that its absence afterwards means it was
        // removed.
        f.steuer()->GetDB(Spouse, true);
        if (spouseData)
            f.setValue(Spouse, QStringLiteral("aa6_Bundesland"), QStringLiteral("3"));
        KltServices::Interaction::ScriptGuard script;
        QCOMPARE(f.window->doAfterNewCase(nullptr), 1);
        QCOMPARE(f.steuer()->findDB(Spouse) != nullptr, spouseKept);
        QVERIFY(f.steuer()->findDB(Taxpayer));
        QCOMPARE(GlobalInst::instance().GetBundesland(), bundesland);
        // The test sets no town for the spouse; Kiel must have been copied from the taxpayer.
        if (spouseKept)
            QCOMPARE(f.value(Spouse, QStringLiteral("aa6_Ort")), QStringLiteral("Kiel"));
        QCOMPARE(f.steuer()->findDB(Taxpayer)->getEditingStatus(), 5);
    }

    void emptyTaxpayerRecordIsDropped()
    {
        CaseFixture f;
        f.steuer()->GetDB(Taxpayer, true);
        QVERIFY(f.steuer()->findDB(Taxpayer));
        QCOMPARE(f.window->doAfterNewCase(nullptr), 1);
        QVERIFY(!f.steuer()->findDB(Taxpayer));
    }

    void taxNumberRecords()
    {
        CaseFixture f;
        const QString addressM = QStringLiteral("Ad_[M]\\Ad0031_");
        const QString addressF = QStringLiteral("Ad_[F]\\Ad0031_");
        const QString accountM = QStringLiteral("Kont_[M]\\Ad0031_");
        const QString accountF = QStringLiteral("Kont_[F]\\Ad0031_");
        f.setValue(addressM, QStringLiteral("ad31_Steuernummer"), QStringLiteral("19/123/45678"));
        // A tax office without a tax number does not save an address record, whereas the account
        // record below is kept for its Bundesland alone.
        f.setValue(addressF, QStringLiteral("ad31_Finanzamt"), QStringLiteral("Kiel-Nord")); // no tax number
        f.setValue(accountM, QStringLiteral("ad31_Bundesland"), QStringLiteral("4"));
        f.steuer()->GetDB(accountF, true);
        QCOMPARE(f.window->doAfterNewCase(nullptr), 1);
        QVERIFY(f.steuer()->findDB(addressM));
        QVERIFY(!f.steuer()->findDB(addressF));
        QVERIFY(f.steuer()->findDB(accountM));
        QVERIFY(!f.steuer()->findDB(accountF));
        QCOMPARE(GlobalInst::instance().GetBundesland(), 4);
    }

    void logbookCaseIsNamedAfterItsFirstVehicle()
    {
        CaseFixture f;
        KLT::Project::setCurrentModi(0x4000000);
        FabuGlobal* fabu = GetFabuGlobal(1);
        // The database lies in the fixture's folder and starts without vehicles, so the first
        // proposal falls back to the numbered name.
        fabu->setDatabasePath(f.dir.filePath(QStringLiteral("fabu.db")));
        QCOMPARE(f.window->proposeFileName(ProjektIndex::activeIndex()),
                 QStringLiteral("Datei1 - Fahrtenbuch 2019.quonfab"));
        QVERIFY(fabu->addFahrzeug(QStringLiteral("KI-Q 42")) > 0);
        QCOMPARE(f.window->proposeFileName(ProjektIndex::activeIndex()),
                 QStringLiteral("KI-Q 42 - Fahrtenbuch 2019.quonfab"));
        // Cleared while the temporary folder still exists, so that the logbook does not go on
        // pointing into it.
        fabu->setDatabasePath(QString());
    }

    void incomeSurplusTakeoverSourceIsUsedOnce()
    {
        CaseFixture f;
        KLT::Project::setCurrentModi(0x200);
        f.setValue(Taxpayer, QStringLiteral("aa1_Name"), QStringLiteral("Muster"));
        f.window->setProjectDueFilename(QStringLiteral("/alt/Laden EÜR 2018.quoneur"));
        QCOMPARE(f.window->proposeFileName(ProjektIndex::activeIndex()), QStringLiteral("Laden EÜR 2019.quoneur"));
        // The first proposal empties the takeover name, so the second is built from the surname,
        // without a comma as there is no first name.
        QVERIFY(f.window->getProjectDueFilename().isEmpty());
        QCOMPARE(f.window->proposeFileName(ProjektIndex::activeIndex()), QStringLiteral("Muster - EÜR 2019.quoneur"));
    }
};

QUON_TEST(TestNewCase)
#include "tst_newcase.moc"
