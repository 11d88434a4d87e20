// After a change of a person's record the state follows the postcode, an
// empty town is filled, and the tax office's state is the taxpayer's unless
// it was given; a postcode whose region several states share decides nothing.
#include <mainapp/filing/submissionrecords.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <tests/support/testmain.h>

namespace {
const QString kPerson = QStringLiteral("Aa_[M]\\Aa0001_");
const QString kSpouse = QStringLiteral("Aa_[M]\\Aa0006_");
const QString kOffice = QStringLiteral("Ad_[M]\\Ad0031_");

// Gives an empty string alike for a missing record, a missing field and an empty value. An empty
// expectation in the table therefore means "nothing given", not "field exists and is blank".
QString value(Steuer* s, const QString& record, const QString& field)
{
    const DatenBase* r = s->findDB(record);
    const Variable* v = r ? r->getVar(field) : nullptr;
    return v && v->isNotEmptyValue() ? v->value().toQString() : QString();
}
} // namespace

class TestPostcodeState : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row and each test. otherRecordsAreLeftAlone() relies on it, as it makes
    // its case without deleting earlier ones itself.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // The first four columns are the situation before the call, the last four what the call must
    // return and leave behind. State numbers are written as text because value() returns text.
    void stateFromThePostcode_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("plz");
        QTest::addColumn<QString>("town");         // typed before, may be empty
        QTest::addColumn<QString>("officeState");  // given before, may be empty
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("townAfter");
        QTest::addColumn<QString>("officeAfter");
        QTest::newRow("München, town filled, office follows")
            << kPerson << "80331" << "" << "" << true << "2" << "München" << "2";
        QTest::newRow("Berlin, the town typed stays") << kPerson << "10115" << "Berlin-Mitte" << "" << true << "3"
                                                      << "Berlin-Mitte" << "3";
        // State 10 goes to the person while the office keeps its given 2. The call still reports a
        // change, because the person's state was filled.
        QTest::newRow("the office's state given stays") << kPerson << "50667" << "Köln" << "2" << true << "10"
                                                        << "Köln" << "2";
        QTest::newRow("Mannheim: the region decides nothing") << kPerson << "68159" << "Mannheim" << "" << false << ""
                                                              << "Mannheim" << "";
        QTest::newRow("no postcode of the region list") << kPerson << "05123" << "" << "" << false << "" << "" << "";
        // Town and state are filled in the spouse's own record, and the tax office's state stays
        // empty: only the taxpayer's record passes it on.
        QTest::newRow("the spouse's state, not the office's") << kSpouse << "99084" << "" << "" << true << "16"
                                                              << "Erfurt" << "";
        // A postcode of several places (02625: Bautzen and villages) names
        // no town: the region's main town (Görlitz) would be wrong.
        QTest::newRow("Bautzen: the state, no town") << kPerson << "02625" << "" << "" << true << "13" << "" << "13";
    }
    void stateFromThePostcode()
    {
        QFETCH(QString, record);
        QFETCH(QString, plz);
        QFETCH(QString, town);
        QFETCH(QString, officeState);
        QFETCH(bool, changed);
        QFETCH(QString, state);
        QFETCH(QString, townAfter);
        QFETCH(QString, officeAfter);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        Steuer* s = kx_neuesProjekt(0);
        // Every record other than kPerson gets the spouse's prefix, so a row for a third record
        // would need its own case here.
        const QString prefix = record == kPerson ? QStringLiteral("aa1_") : QStringLiteral("aa6_");
        s->getVar(prefix + QStringLiteral("PLZ"), record, true)->setValue(DatenTyp(plz));
        // Written only when the row has a value, so an empty column leaves the field untouched
        // instead of storing an empty text.
        if (!town.isEmpty())
            s->getVar(prefix + QStringLiteral("Ort"), record, true)->setValue(DatenTyp(town));
        // The column's text is stored as a number and comes back through value() as text: "2"
        // becomes 2 and then "2" again.
        if (!officeState.isEmpty())
            s->getVar(QStringLiteral("ad31_Bundesland.Beide"), kOffice, true)->setValue(DatenTyp(officeState.toInt()));
        // Has to come before the readings below, since this call does the filling. Its return
        // value tells whether it changed anything, which is false for Mannheim and for the
        // unlisted postcode.
        QCOMPARE(QuonNavigation::completeFromPostcode(s, record), changed);
        QCOMPARE(value(s, record, prefix + QStringLiteral("Bundesland")), state);
        QCOMPARE(value(s, record, prefix + QStringLiteral("Ort")), townAfter);
        QCOMPARE(value(s, kOffice, QStringLiteral("ad31_Bundesland.Beide")), officeAfter);
        // A second call finds nothing more to fill.
        QVERIFY(!QuonNavigation::completeFromPostcode(s, record));
    }

    void otherRecordsAreLeftAlone()
    {
        ProjektIndex::setActiveIndex(0);
        Steuer* s = kx_neuesProjekt(0);
        // Neither a record that is not one of the two persons nor a null case may count as a
        // change; the null case must also be survived without a crash.
        QVERIFY(!QuonNavigation::completeFromPostcode(s, QStringLiteral("Bk_[M]\\Bk0001_")));
        QVERIFY(!QuonNavigation::completeFromPostcode(nullptr, kPerson));
    }
};

QUON_TEST(TestPostcodeState)
#include "tst_postcodestate.moc"
