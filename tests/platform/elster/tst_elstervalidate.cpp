// validate builds the return's data set from the case by the field table
// and reports missing, too long and too often given fields by name.
#include "elsterfixture.h"

#include <platform/core/personenlist.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elster/elstertaxcore.h>
#include <tests/support/testmain.h>

#include <QJsonArray>
#include <QMap>

// These tests need no office: validate() works on the case in memory and leaves its result in the
// data object and the error list. Tests that need data fill the sample case first, change it, and
// only then build the data object, so that validation sees the changed case.
class TestElsterValidate : public QObject
{
    Q_OBJECT
private slots:
    // Looks up single entries by their number and then goes through the whole table. The lookup
    // takes the number as its only key, which is why a number must not occur twice.
    void fieldTable()
    {
        const ElsterFeldInfo name = kltElsterCore::getRecordInfo(QStringLiteral("0100201"));
        QVERIFY(name.isValid());
        QCOMPARE(name.datenpfad, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name"));
        QVERIFY(name.pflicht);
        QCOMPARE(kltElsterCore::getRecordInfo(QStringLiteral("0100202")).datenpfad, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Name"));
        // An unknown number yields an entry that reports itself as invalid, so callers have to ask
        // isValid() before using the path.
        QVERIFY(!kltElsterCore::getRecordInfo(QStringLiteral("9999999")).isValid());
        QStringList numbers;
        for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle()) {
            QVERIFY2(!numbers.contains(f.kennzahl), qPrintable(f.kennzahl));
            numbers << f.kennzahl;
        }
    }

    // The first column names a change that validate() applies to the sample case, the second is
    // the person the return is started for, the third lists the expected errors in order. An error
    // field is written as label, person and number, and an empty list means the return must pass.
    void validate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<QStringList>("errorFields");
        QTest::newRow("sample case") << "" << 3 << QStringList();
        QTest::newRow("taxpayer's first name missing") << "vorname" << 3 << QStringList{"Vorname (Steuerpflichtige Person) (Kennzahl 0100301)"};
        QTest::newRow("spouse's birth date missing") << "geburt" << 3 << QStringList{"Geburtsdatum (Ehegatte) (Kennzahl 0100402)"};
        // Spouses assessed separately file one return each.
        QTest::newRow("separate assessment: spouse's gap ignored for the taxpayer") << "geburt getrennt" << 1 << QStringList();
        // A joint return carries both spouses, whoever it was started for.
        QTest::newRow("joint return started for the taxpayer: spouse's gap counts") << "geburt" << 1
                                                                                    << QStringList{"Geburtsdatum (Ehegatte) (Kennzahl 0100402)"};
        // The name set for this row has 30 characters, 5 more than allowed.
        QTest::newRow("name over 25 characters") << "lang" << 3 << QStringList{"Name (Steuerpflichtige Person) (Kennzahl 0100201)"};
        // The field is reported once, not once for each employer too many. The row after it stays
        // exactly at the limit and must pass.
        QTest::newRow("seven employers, six allowed") << "arbeitgeber" << 3
                                                     << QStringList{"Bruttoarbeitslohn (Steuerpflichtige Person) (Kennzahl 0200101)"};
        QTest::newRow("six employers") << "sechs" << 3 << QStringList();
    }
    void validate()
    {
        QFETCH(QString, change);
        QFETCH(int, besitzer);
        QFETCH(QStringList, errorFields);
        Steuer* s = ElsterTest::fillSampleCase();
        // An empty DatenTyp clears the field, so it counts as missing even though the record still
        // exists.
        if (change == QLatin1String("vorname"))
            s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Vorname"))->setValue(DatenTyp());
        // Goes by the end of the word and the birth date check below by its start, so that "geburt
        // getrennt" triggers both changes while "geburt" triggers only the second.
        if (change.endsWith(QLatin1String("getrennt")))
            s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))
                ->getVar(QStringLiteral("aa1_Veranlagungsart"), QString(), true)
                ->setValue(DatenTyp(int(PersonenList::WahlEinzelveranlagungEhegatten)));
        if (change.startsWith(QLatin1String("geburt")))
            s->GetDB(QStringLiteral("Aa_[M]\\Aa0006_"))->getVar(QStringLiteral("aa6_Geburtsdatum"))->setValue(DatenTyp());
        if (change == QLatin1String("lang"))
            s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))
                ->getVar(QStringLiteral("aa1_Name"))
                ->setValue(QStringLiteral("Musterfrau-Beispielhausen-Lang"));
        // The sample case already has one employer. With 6 more the loop runs i from 2 to 7,
        // making seven; with 5 it runs from 2 to 6, making six.
        if (change == QLatin1String("arbeitgeber") || change == QLatin1String("sechs")) {
            const int more = change == QLatin1String("arbeitgeber") ? 6 : 5;
            for (int i = 2; i < 2 + more; ++i)
                s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_{%1}").arg(i), true)
                    ->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true)
                    ->setValue(EuroType::fromCents(100000));
        }
        kltElsterJahressteuerData data(BesitzerType(besitzer), false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterTaxCore core;
        // validate() has to return true exactly when the row expects no errors.
        QCOMPARE(core.validate(data), errorFields.isEmpty());
        QStringList fields;
        for (const ElsterErrorZeile& e : core.getErrorList())
            fields << e.getFeld();
        // Compares the complete list, so an unexpected extra error or a different order fails as
        // well as a missing one.
        QCOMPARE(fields, errorFields);
        if (errorFields.isEmpty()) {
            const QJsonArray felder = data.getDatensatz().value(QStringLiteral("felder")).toArray();
            QVERIFY(!felder.isEmpty());
            // The identification number comes first, as the case holds it.
            QCOMPARE(felder.first().toObject().value(QStringLiteral("kz")).toString(), QStringLiteral("0100101"));
            QCOMPARE(felder.first().toObject().value(QStringLiteral("text")).toString(), QStringLiteral("86095742719"));
        }
    }

    // Spouses assessed separately: the taxpayer's return holds only the
    // taxpayer's fields.
    void dataSetHoldsOnlyThePersonsFields()
    {
        Steuer* s = ElsterTest::fillSampleCase();
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))
            ->getVar(QStringLiteral("aa1_Veranlagungsart"), QString(), true)
            ->setValue(DatenTyp(int(PersonenList::WahlEinzelveranlagungEhegatten)));
        // Started for the taxpayer while separate assessment is chosen, so the owner must still be
        // the taxpayer after validation. In the joint case below the owner is changed to both.
        kltElsterJahressteuerData data(BESITZER_STPFL, false, true, ElsterAPI::SteuerbescheidRequest());
        kltElsterTaxCore core;
        QVERIFY(core.validate(data));
        QCOMPARE(data.getBesitzer(), BESITZER_STPFL);
        // Paths carry the person in brackets, [M] or [F]; none of the fields may belong to the
        // spouse.
        for (const QJsonValue& v : data.getDatensatz().value(QStringLiteral("felder")).toArray())
            QVERIFY(!v.toObject().value(QStringLiteral("pfad")).toString().contains(QLatin1String("[F]")));
    }

    // A joint return goes with both spouses' data and as theirs, for
    // whichever person it was started: the spouse's wage and name are in it.
    void jointReturnCarriesBothSpouses_data()
    {
        QTest::addColumn<int>("besitzer");
        QTest::newRow("started for the taxpayer") << int(BESITZER_STPFL);
        QTest::newRow("started for the spouse") << int(BESITZER_EHEGATTE);
        QTest::newRow("started for both") << int(BESITZER_BEIDE);
    }
    // The sample case is left as it is, hence a joint assessment. All three rows must end with the
    // same owner and with fields of both persons.
    void jointReturnCarriesBothSpouses()
    {
        QFETCH(int, besitzer);
        ElsterTest::fillSampleCase();
        kltElsterJahressteuerData data(BesitzerType(besitzer), false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterTaxCore core;
        QVERIFY(core.validate(data));
        // Read after validate(), which is the step that widens the owner; the number in the data
        // set has to agree with it.
        QCOMPARE(data.getBesitzer(), BESITZER_BEIDE);
        QCOMPARE(data.getDatensatz().value(QStringLiteral("besitzer")).toInt(), int(BESITZER_BEIDE));
        // Keyed by path, because the path tells the spouses apart: the wage of each has its own,
        // with [M] or [F]. On failure the check below prints every path that was sent.
        QMap<QString, QString> sent;
        for (const QJsonValue& v : data.getDatensatz().value(QStringLiteral("felder")).toArray())
            sent.insert(v.toObject().value(QStringLiteral("pfad")).toString(), v.toObject().value(QStringLiteral("text")).toString());
        QCOMPARE(sent.value(QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname")), QStringLiteral("Max"));
        QVERIFY2(sent.contains(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn")), qPrintable(QStringList(sent.keys()).join(' ')));
        QVERIFY(sent.contains(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn")));
    }

    // What the office needs goes with the return, as the case holds it.
    void dataSetCarriesTheNumbersOfTheCase()
    {
        Steuer* s = ElsterTest::fillSampleCase();
        // A house number with a letter shows that the field travels as text; taken as a number,
        // "12a" would lose its ending.
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Hausnummer"), QString(), true)->setValue(DatenTyp(QStringLiteral("12a")));
        s->GetDB(QStringLiteral("Bk_[M]\\Bk0001_"), true)->getVar(QStringLiteral("IBAN"), QString(), true)->setValue(DatenTyp(QStringLiteral("DE89370400440532013000")));
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterTaxCore core;
        QVERIFY(core.validate(data));
        // Keyed by field number this time. If a number is sent more than once, insert() keeps only
        // the last text, so this map suits fields that occur once.
        QMap<QString, QString> sent;
        for (const QJsonValue& v : data.getDatensatz().value(QStringLiteral("felder")).toArray())
            sent.insert(v.toObject().value(QStringLiteral("kz")).toString(), v.toObject().value(QStringLiteral("text")).toString());
        QCOMPARE(sent.value(QStringLiteral("0100101")), QStringLiteral("86095742719"));
        QCOMPARE(sent.value(QStringLiteral("0100102")), QStringLiteral("47110815129"));
        QCOMPARE(sent.value(QStringLiteral("0101001")), QStringLiteral("12a"));
        QCOMPARE(sent.value(QStringLiteral("0000101")), QStringLiteral("21/815/08150"));
        QCOMPARE(sent.value(QStringLiteral("0800101")), QStringLiteral("DE89370400440532013000"));
    }

    // Without a case validate() must fail with one single error, not with one for each mandatory
    // field that can't be found.
    void noCaseIsAnError()
    {
        QuonTest::resetCaseState();
        kltElsterJahressteuerData data(BESITZER_STPFL, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterTaxCore core;
        QVERIFY(!core.validate(data));
        QCOMPARE(core.getErrorList().size(), 1);
    }
};

QUON_TEST(TestElsterValidate)
#include "tst_elstervalidate.moc"
