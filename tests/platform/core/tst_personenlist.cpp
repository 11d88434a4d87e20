/*
 * Runs two Qt test classes: one fills the records of a fresh case and checks what the PersonenList
 * of its slot derives from them, the other checks postcode and state lookups that need no case.
 * The helpers write single fields by path into the taxpayer's, the spouse's or a child's record,
 * and the test then asks PN(kSlot), which finds the list by slot number. Several tests change a
 * field and ask the same list again, so its answers have to follow the records. Cases outlive the
 * test body and are deleted in cleanup().
 */
#include <platform/core/address.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <tests/support/testmain.h>

#include <QMetaProperty>

namespace {

// The case and its list are tied together by this number alone: neuerFall() creates the case here
// and PN(kSlot) looks it up here.
constexpr int kSlot = 7;

// Writes one field given by its full path. SeparatePath takes the part behind the last backslash
// as the field, so a path ending in Ki0001_{2}\ki1_Vorname sets ki1_Vorname in the second child's
// record.
void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    // Both results are dereferenced unchecked, so the true arguments matter: GetDB without one
    // answers null for an absent record, as initMannFrauMakesTheRecordsQuietly() shows.
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// Sets a field of the taxpayer's record. Family status, marriage, separation and death dates of
// the couple are all kept here, not with the spouse.
void stpfl(Steuer* fall, const char* field, const DatenTyp& value)
{
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\") + QLatin1String(field), value);
}

// Sets a field of the spouse's record. Filling it does not make a couple: whether getPerson(1)
// exists is decided by the taxpayer's family status and dates.
void ehegatte(Steuer* fall, const char* field, const DatenTyp& value)
{
    setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\") + QLatin1String(field), value);
}

// The default year 2018 is the one the date rows below are built around; another default would
// shift every boundary case. The caller does not delete the pointer, cleanup() does.
Steuer* neuerFall(int jahr = 2018)
{
    Steuer* fall = kx_neuesProjekt(kSlot);
    fall->setSteuerjahr(jahr);
    return fall;
}

// A date of the record as the form view stores it: text.
DatenTyp datum(const char* text)
{
    return DatenTyp(QString::fromLatin1(text));
}

} // namespace

class TestPersonenList : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls this after each data row as well, so fields written for one row cannot reach the
    // next one through the shared slot.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void withoutCaseEveryAnswerIsItsDefault()
    {
        kx_deleteAllSteuerPtr();
        // A valid slot without a case still yields a list, so callers need no null check there;
        // only the invalid index below gives null.
        PersonenList* list = PN(kSlot, 0);
        QVERIFY(list);
        QVERIFY(!list->getPerson(0));
        QCOMPARE(list->getFamilienstand(), 0);
        QCOMPARE(list->getAbgabeVeranlagungsart(), int(PersonenList::GRUNDVERANLAGUNG));
        QVERIFY(!list->DarfRechnungVeranlagung(PersonenList::ZUSAMMENVERANLAGUNG));
        QVERIFY(!list->getBeideErklaerungenAbgabe());
        QCOMPARE(list->countPersonen(), 0);
        QCOMPARE(list->getBundesland(0), int(KEINBUNDESLAND));
        QVERIFY(!PN(ProjektIndex::invalid(), 0));
        QCOMPARE(PN(kSlot, 0), list);  // one list per slot
    }

    // §26 EStG: on at least one day of the year married, not permanently
    // separated, spouse alive.
    void paragraph26_data()
    {
        QTest::addColumn<int>("familienstand");
        QTest::addColumn<QString>("verheiratetSeit");
        QTest::addColumn<QString>("getrenntSeit");
        QTest::addColumn<bool>("getrenntVorher");
        QTest::addColumn<QString>("endeSeit");   // divorce or spouse's death
        QTest::addColumn<bool>("wieder");
        QTest::addColumn<bool>("paar");
        // True where the couple exists for part of the year only, because separation, divorce or
        // death falls into it.
        QTest::addColumn<bool>("befristet");

        QTest::newRow("ledig") << 0 << "" << "" << false << "" << false << false << false;
        QTest::newRow("verheiratet ohne Datum") << 1 << "" << "" << false << "" << false << true << false;
        // One day is enough: a marriage on 31.12.2018 covers the last day of 2018, while one on
        // 01.01.2019 in the next row covers none.
        QTest::newRow("Heirat am 31. Dezember") << 1 << "31.12.2018" << "" << false << "" << false << true << false;
        QTest::newRow("Heirat am 1. Januar danach") << 1 << "01.01.2019" << "" << false << "" << false << false << false;
        QTest::newRow("Lebenspartnerschaft") << 5 << "01.05.2010" << "" << false << "" << false << true << false;
        QTest::newRow("getrennt im Jahr") << 4 << "01.05.2010" << "01.07.2018" << false << "" << false << true << true;
        // Separation counts from its first day. From 01.01.2018 no common day of 2018 is left;
        // from 02.01.2018, in the next row, 1 January remains and makes them a couple for the
        // year.
        QTest::newRow("getrennt seit 1. Januar") << 4 << "01.05.2010" << "01.01.2018" << false << "" << false << false << false;
        QTest::newRow("getrennt seit 2. Januar") << 4 << "01.05.2010" << "02.01.2018" << false << "" << false << true << true;
        QTest::newRow("getrennt im Vorjahr") << 4 << "01.05.2010" << "01.07.2017" << false << "" << false << false << false;
        // Here no date is given at all, and the flag for an earlier separation alone rules the
        // couple out.
        QTest::newRow("getrennt, schon vorher") << 4 << "" << "" << true << "" << false << false << false;
        QTest::newRow("geschieden im Jahr") << 3 << "01.05.2010" << "" << false << "15.09.2018" << false << true << true;
        // The divorce in 2018 would leave common days, but the separation since 01.02.2017 means
        // that none of them was spent unseparated.
        QTest::newRow("geschieden im Jahr, vorher getrennt") << 3 << "01.05.2010" << "01.02.2017" << false << "15.09.2018" << false << false << false;
        // Same dates as the row that gives a couple; the new marriage alone turns the answer to
        // no.
        QTest::newRow("geschieden, wieder verheiratet") << 3 << "01.05.2010" << "" << false << "15.09.2018" << true << false << false;
        QTest::newRow("geschieden im Vorjahr") << 3 << "01.05.2010" << "" << false << "15.09.2017" << false << false << false;
        // Unlike separation, a death on 1 January still leaves a couple, since the spouse was
        // alive on that day. A death one day earlier, in the next row, does not.
        QTest::newRow("verwitwet im Jahr") << 2 << "01.05.2010" << "" << false << "01.01.2018" << false << true << true;
        QTest::newRow("verwitwet im Vorjahr") << 2 << "01.05.2010" << "" << false << "31.12.2017" << false << false << false;
        QTest::newRow("Partnerin verstorben im Jahr") << 9 << "01.05.2010" << "" << false << "30.06.2018" << false << true << true;
        QTest::newRow("ohne Familienstand") << 6 << "" << "" << false << "" << false << false << false;
    }
    void paragraph26()
    {
        QFETCH(int, familienstand);
        QFETCH(QString, verheiratetSeit);
        QFETCH(QString, getrenntSeit);
        QFETCH(bool, getrenntVorher);
        QFETCH(QString, endeSeit);
        QFETCH(bool, wieder);
        QFETCH(bool, paar);
        QFETCH(bool, befristet);
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", familienstand);
        // Empty columns leave the field unwritten, so these rows test a date that was not stated
        // rather than one stored as empty text.
        if (!verheiratetSeit.isEmpty())
            stpfl(fall, "aa1_VerheiratetSeit", verheiratetSeit);
        if (!getrenntSeit.isEmpty())
            stpfl(fall, "aa1_dauerndGetrenntSeit", getrenntSeit);
        stpfl(fall, "aa1_dauerndGetrenntVorher", getrenntVorher);
        stpfl(fall, "_aa1_EhefrauWiederVerheiratet", wieder);
        // Status 3 reads its end from the divorce field; the other rows with an end date, status 2
        // and 9, use the field for the death.
        if (!endeSeit.isEmpty())
            stpfl(fall, familienstand == 3 ? "aa1_GeschiedenSeit" : "aa1_VerwitwetSeit", endeSeit);

        PersonenList* list = PN(kSlot);
        QCOMPARE(list->DarfDatenDesEhegattenEintragen(), paar);
        QCOMPARE(list->DarfRechnungVeranlagung(PersonenList::ZUSAMMENVERANLAGUNG), paar);
        QCOMPARE(list->DarfRechnungVeranlagung(PersonenList::BESONDEREVERANLAGUNG), paar);
        // The basic assessment is the exact opposite of the couple's two kinds, so a case has one
        // or the other open, not both.
        QCOMPARE(list->DarfRechnungVeranlagung(PersonenList::GRUNDVERANLAGUNG), !paar);
        // The old separate assessment is gone since 2013.
        QVERIFY(!list->DarfRechnungVeranlagung(PersonenList::GETRENNTEVERANLAGUNG));
        // No choice is stored in the record here, so this is the default: 2 for a couple, 1 for a
        // single person.
        QCOMPARE(list->getAbgabeVeranlagungsart(), paar ? 2 : 1);
        QCOMPARE(list->getDefaultAbgabeBesitzer(), paar ? BESITZER_BEIDE : BESITZER_STPFL);
        QCOMPARE(list->isBefristetVerheiratet(), befristet);
        QCOMPARE(list->getPerson(1) != nullptr, paar);
        // The rule with the record's values given answers the same.
        const int arten = list->DarfVeranlagung(6, familienstand, zDate::fromString(verheiratetSeit), getrenntVorher,
                                                zDate::fromString(getrenntSeit), wieder);
        QCOMPARE(arten, paar ? 6 : 0);
    }

    void oldSeparateAssessmentBefore2013()
    {
        // Status and missing wedding date match the row "verheiratet ohne Datum"; only the year
        // differs, so the changed answer comes from the case's tax year.
        Steuer* fall = neuerFall(2012);
        stpfl(fall, "aa1_Familienstand", 1);
        QVERIFY(PN(kSlot)->DarfRechnungVeranlagung(PersonenList::GETRENNTEVERANLAGUNG));
    }

    void choiceOfTheCouple_data()
    {
        // The number stored in the record is not the number of the resulting kind: 1 gives 2, and
        // 2 gives 4. With 0 the field is left unwritten.
        QTest::addColumn<int>("wahl");
        QTest::addColumn<bool>("ausland");
        QTest::addColumn<bool>("paragraph1a");
        QTest::addColumn<int>("art");
        // Two returns are due only for kind 4, where each spouse is assessed alone.
        QTest::addColumn<bool>("beide");
        QTest::newRow("keine Wahl: zusammen") << 0 << false << false << 2 << false;
        QTest::newRow("Zusammenveranlagung") << 1 << false << false << 2 << false;
        QTest::newRow("Einzelveranlagung von Ehegatten") << 2 << false << false << 4 << true;
        // A stored 3 is no valid choice for a couple and falls back to joint assessment, the same
        // as no choice.
        QTest::newRow("Einzelveranlagung ist kein Weg des Paars") << 3 << false << false << 2 << false;
        // With the spouse abroad and no § 1a, the stored wish for joint assessment is overruled
        // and the basic kind 1 remains. The next row sets § 1a, and the stored choice counts
        // again.
        QTest::newRow("Ehegatte im Ausland") << 1 << true << false << 1 << false;
        QTest::newRow("Ehegatte im Ausland, § 1a") << 2 << true << true << 4 << true;
    }
    void choiceOfTheCouple()
    {
        QFETCH(int, wahl);
        QFETCH(bool, ausland);
        QFETCH(bool, paragraph1a);
        QFETCH(int, art);
        QFETCH(bool, beide);
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 1);
        if (wahl)
            stpfl(fall, "aa1_Veranlagungsart", wahl);
        stpfl(fall, "aa1_hatWohnsitzImAusland", ausland);
        stpfl(fall, "aa1_IstZusammenveranlagungMoeglich", paragraph1a);
        PersonenList* list = PN(kSlot);
        QCOMPARE(list->getAbgabeVeranlagungsart(), art);
        QVERIFY(list->isStpflVeranlagung_Abgabe(art));
        QCOMPARE(list->getBeideErklaerungenAbgabe(), beide);
        // Both spouses are entered for kind 2 as well as 4; this is wider than
        // getBeideErklaerungenAbgabe(), which holds for 4 alone.
        QCOMPARE(list->beideEintragenFuerAbgabe(), art != 1);
        // The rule itself is static and takes its values as arguments. It blocks the couple's
        // kinds (mask 6) only for a spouse abroad without § 1a, and lets the basic kind (mask 1)
        // pass even then.
        QCOMPARE(PersonenList::DarfVeranlagungFrauImAusland(6, ausland, paragraph1a), !ausland || paragraph1a);
        QVERIFY(PersonenList::DarfVeranlagungFrauImAusland(1, true, false));
    }

    void widowhood_data()
    {
        QTest::addColumn<QString>("stpflTod");
        QTest::addColumn<QString>("ehegatteTod");
        // Start of the year asked about; left empty, the case's own year 2018 counts. That is why
        // the death on 2017-12-31 gives no in one row and yes in the row that asks for 2017.
        QTest::addColumn<QString>("jahresbeginn");
        // The flags cross over: the death of person 1 makes person 0 widowed, and the other way
        // round.
        QTest::addColumn<bool>("stpflVerwitwet");
        QTest::addColumn<bool>("ehegatteVerwitwet");
        QTest::newRow("niemand verstorben") << "" << "" << "" << false << false;
        QTest::newRow("Ehegatte im Jahr") << "" << "2018-03-01" << "" << true << false;
        QTest::newRow("Steuerpflichtiger im Jahr") << "2018-12-31" << "" << "" << false << true;
        QTest::newRow("Ehegatte im Vorjahr") << "" << "2017-12-31" << "" << false << false;
        QTest::newRow("Ehegatte im Vorjahr, Vorjahr gefragt") << "" << "2017-12-31" << "2017-01-01" << true << false;
    }
    void widowhood()
    {
        QFETCH(QString, stpflTod);
        QFETCH(QString, ehegatteTod);
        QFETCH(QString, jahresbeginn);
        QFETCH(bool, stpflVerwitwet);
        QFETCH(bool, ehegatteVerwitwet);
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 1);
        // The deaths are put into the case's header here, taxpayer first and spouse second, not
        // into the record. An empty text parses to an invalid date, which stands for a living
        // person.
        fall->setPersonen({{QStringLiteral("Erika"), zDate(QDate::fromString(stpflTod, Qt::ISODate))},
                           {QStringLiteral("Max"), zDate(QDate::fromString(ehegatteTod, Qt::ISODate))}});
        PersonenList* list = PN(kSlot);
        list->initVerwitwetImSteuerjahr(zDate(QDate::fromString(jahresbeginn, Qt::ISODate)));
        QCOMPARE(list->getVerwitwetImSteuerjahr(0), stpflVerwitwet);
        QCOMPARE(list->getVerwitwetImSteuerjahr(1), ehegatteVerwitwet);
        // An index beyond the couple answers no.
        QVERIFY(!list->getVerwitwetImSteuerjahr(2));
        list->initVerwitwetImSteuerjahr(zDate::badDate());
    }

    void widowedRecordKeepsTheDayOfDeath()
    {
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 2);
        stpfl(fall, "aa1_VerwitwetSeit", datum("10.10.2018"));
        PersonenList* list = PN(kSlot);
        // Nothing calls initVerwitwetImSteuerjahr() first and the header is not filled, so the
        // list has to find the death in the record by itself.
        QVERIFY(list->getVerwitwetImSteuerjahr(0));
        QVERIFY(list->DarfRechnungVeranlagung(PersonenList::ZUSAMMENVERANLAGUNG));
        // The spouse stays a person of the list because the death lies in the tax year. No spouse
        // record was written, so the day of death comes from the taxpayer's record.
        QVERIFY(list->getPerson(1));
        QCOMPARE(list->getPerson(1)->getTodestagStr(), QStringLiteral("10.10.2018"));
    }

    void sameSexMarriage_data()
    {
        QTest::addColumn<int>("anredeStpfl");
        QTest::addColumn<int>("anredeEhegatte");
        QTest::addColumn<QString>("flag");  // "" not stated
        QTest::addColumn<bool>("gleich");
        // 1 stands for two men and 2 for two women; 0 covers a mixed couple and one whose sexes
        // are open.
        QTest::addColumn<int>("kombination");
        QTest::newRow("Mann und Frau") << 1 << 2 << "" << false << 0;
        QTest::newRow("zwei Frauen") << 2 << 2 << "" << true << 2;
        QTest::newRow("zwei Männer") << 1 << 1 << "" << true << 1;
        // A stated flag wins over the salutations for the yes or no, while the combination still
        // follows the salutations: no, but 2. The next row is the reverse: yes, but 0.
        QTest::newRow("zwei Frauen, Flag nein") << 2 << 2 << "0" << false << 2;
        QTest::newRow("Geschlecht offen, Flag ja") << 3 << 3 << "1" << true << 0;
    }
    void sameSexMarriage()
    {
        QFETCH(int, anredeStpfl);
        QFETCH(int, anredeEhegatte);
        QFETCH(QString, flag);
        QFETCH(bool, gleich);
        QFETCH(int, kombination);
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 5);
        stpfl(fall, "aa1_Anrede", anredeStpfl);
        ehegatte(fall, "aa6_Anrede", anredeEhegatte);
        // A flag of "0" is written as a stated no. It must differ from an absent field, for which
        // the salutations decide.
        if (!flag.isEmpty())
            stpfl(fall, "aa1_GleichgeschlechtlicheEhe", flag.toInt());
        PersonenList* list = PN(kSlot);
        QCOMPARE(list->istGleichGeschlechtlicheEhe(), gleich);
        QCOMPARE(list->getGeschlechterKombination(), kombination);
        // Salutation 3 names neither sex and becomes 0; 1 and 2 are taken over unchanged.
        QCOMPARE(list->getPerson(0)->getGeschlecht(), anredeStpfl == 3 ? 0 : anredeStpfl);
    }

    void personsByIndexAndDuplicateIds()
    {
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 1);
        stpfl(fall, "aa1_Vorname", QStringLiteral("Erika Maria"));
        stpfl(fall, "aa1_Name", QStringLiteral("Muster"));
        stpfl(fall, "aa1_Geburtsdatum", datum("03.04.1980"));
        // Written with blanks on purpose: the second child gets the same digits without them, and
        // both must count as one number.
        stpfl(fall, "aa1_IdentifikationsnummerString", QStringLiteral("12 345 678 901"));
        ehegatte(fall, "aa6_Vorname", QStringLiteral("Max"));
        ehegatte(fall, "aa6_IdentifikationsnummerString", QStringLiteral("98765432109"));
        setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname"), QStringLiteral("Lina"));
        setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname"), QStringLiteral("Paul"));
        setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_IdentifikationsnummerString"),
              QStringLiteral("12345678901"));
        PersonenList* list = PN(kSlot);
        // Taxpayer, spouse and two children. The children follow the couple, so child record {1}
        // is person 2 and {2} is person 3.
        QCOMPARE(list->countPersonen(), 4);
        QCOMPARE(list->countKinder(), 2);
        QCOMPARE(list->getPerson(0)->getFirstVorname(), QStringLiteral("Erika"));
        QCOMPARE(list->getPerson(0)->getGebdatStr(), QStringLiteral("03.04.1980"));
        QCOMPARE(list->getStpflGeburtsdatum(), zDate(3, 4, 1980));
        QCOMPARE(list->getPerson(1)->getBesitzer(), BESITZER_EHEGATTE);
        QCOMPARE(list->getPerson(3)->getVorname(), QStringLiteral("Paul"));
        QCOMPARE(list->getPerson(3)->getBesitzer(), BESITZER_KEINER);
        QVERIFY(!list->getPerson(4));
        QCOMPARE(list->getPerson(0), list->getPerson(0));  // stable objects

        QMap<QString, QList<int>> doubles;
        QVERIFY(list->hasDoubleIDs(doubles));
        QCOMPARE(doubles.keys(), QStringList({QStringLiteral("12345678901")}));
        // The map leads from the number, stripped of blanks, to the indices of its holders:
        // taxpayer 0 and second child 3. The spouse's own number appears once and is left out.
        QCOMPARE(doubles.value(QStringLiteral("12345678901")), QList<int>({0, 3}));
        // Afterwards both children have no number. Two empty ones must not count as a double.
        setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_IdentifikationsnummerString"), QString());
        QVERIFY(!list->hasDoubleIDs());
    }

    void propertiesByName()
    {
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 1);
        stpfl(fall, "aa1_Anrede", 2);
        ehegatte(fall, "aa6_Name", QStringLiteral("Muster"));
        PersonenList* list = PN(kSlot);
        // Reads go through Qt's property system, so the names are those declared to it, without
        // the "get" of the methods. An unknown name gives an invalid QVariant, checked below.
        QCOMPARE(list->property("familienstand").toInt(), 1);
        QCOMPARE(list->property("darfDatenDesEhegattenEintragen").toBool(), true);
        QCOMPARE(list->property("beideErklaerungenAbgabe").toBool(), false);
        QCOMPARE(list->getPerson(1)->property("name").toString(), QStringLiteral("Muster"));
        QCOMPARE(list->getPerson(0)->property("geschlecht").toInt(), 2);
        QCOMPARE(list->getPerson(1)->property("besitzer").toInt(), 2);
        QVERIFY(!list->property("gibtEsNicht").isValid());
        // The empty person answers empty values.
        Person leer;
        QCOMPARE(leer.property("name").toString(), QString());
        QCOMPARE(leer.property("bundesland").toInt(), int(KEINBUNDESLAND));
    }

    void statesOfResidenceAndTaxOffice()
    {
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 1);
        stpfl(fall, "aa1_PLZ", QStringLiteral("80331"));
        ehegatte(fall, "aa6_Vorname", QStringLiteral("Max"));
        PersonenList* list = PN(kSlot);
        QCOMPARE(list->getBundesland(0), int(BAYERN));
        QCOMPARE(list->getBundesland(1), int(BAYERN));  // lives with the taxpayer
        // The spouse's own state, once stated, replaces the one taken over from the taxpayer.
        ehegatte(fall, "aa6_Bundesland", 3);
        QCOMPARE(list->getBundesland(1), int(BERLIN));
        // As long as no tax office state is stored, the taxpayer's state of residence stands in;
        // the value stored next takes precedence, for person 1 too.
        QCOMPARE(list->getFinanzamtbundesland(0), int(BAYERN));
        setze(fall, QStringLiteral("Ad_[M]\\Ad0031_\\ad31_Bundesland.Beide"), 10);
        QCOMPARE(list->getFinanzamtbundesland(1), int(NORDRHEINWESTFALEN));
        // A region across a state border tells nothing.
        stpfl(fall, "aa1_PLZ", QStringLiteral("68519"));
        QCOMPARE(list->getBundesland(0), int(KEINBUNDESLAND));
    }

    void setAllDataWritesTheHeader()
    {
        Steuer* fall = neuerFall();
        stpfl(fall, "aa1_Familienstand", 1);
        stpfl(fall, "aa1_Vorname", QStringLiteral("Erika"));
        stpfl(fall, "aa1_Name", QStringLiteral("Muster"));
        ehegatte(fall, "aa6_Vorname", QStringLiteral("Max"));
        PersonenList* list = PN(kSlot);
        // Copies the persons from the records into the case's header, which stays as it was until
        // this call.
        list->setAllData();
        QCOMPARE(fall->personen().size(), 2);
        QCOMPARE(fall->personen().at(0).name, QStringLiteral("Erika Muster"));
        // A missing surname is neither borrowed from the taxpayer nor does it leave a trailing
        // blank.
        QCOMPARE(fall->personen().at(1).name, QStringLiteral("Max"));
        // The spouse's record still exists, but a single taxpayer has no second person, so the
        // header must shrink from two entries to one.
        stpfl(fall, "aa1_Familienstand", 0);
        list->setAllData();
        QCOMPARE(fall->personen().size(), 1);
    }

    void initMannFrauMakesTheRecordsQuietly()
    {
        Steuer* fall = neuerFall();
        // Cleared first, so that the last check sees only what initMannFrau() itself does to the
        // mark for unsaved changes.
        fall->ClearSichernNoetig();
        PersonenList* list = PN(kSlot);
        list->initMannFrau();
        QVERIFY(fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")));
        // Only the taxpayer's record is made for a case without a family status; these lookups
        // leave out the second argument so that they do not create what they look for.
        QVERIFY(!fall->GetDB(QStringLiteral("Aa_[M]\\Aa0006_")));
        QVERIFY(!fall->SichernNoetig());
    }
};

// Tests lookups that work on their arguments alone, which is why no case is made and no cleanup is
// needed.
class TestAddress : public QObject
{
    Q_OBJECT

private slots:
    void postcodes_data()
    {
        QTest::addColumn<QString>("plz");
        // Found and state are separate answers: a region in use that crosses a state border is
        // found, yet leaves the state open.
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("land");
        QTest::newRow("München") << "80331" << true << int(BAYERN);
        QTest::newRow("Berlin Mitte") << "10115" << true << int(BERLIN);
        QTest::newRow("Köln") << "50667" << true << int(NORDRHEINWESTFALEN);
        QTest::newRow("Erfurt") << "99084" << true << int(THUERINGEN);
        QTest::newRow("Mannheim: Region reicht nach Hessen") << "68159" << true << int(KEINBUNDESLAND);
        QTest::newRow("Ulm: Region reicht nach Bayern") << "89073" << true << int(KEINBUNDESLAND);
        QTest::newRow("Region nicht vergeben") << "05123" << false << int(KEINBUNDESLAND);
        QTest::newRow("vierstellig") << "8033" << false << int(KEINBUNDESLAND);
        QTest::newRow("sechsstellig") << "803311" << false << int(KEINBUNDESLAND);
        // The second character is the letter O, not a zero, so length alone is not enough to
        // accept a postcode.
        QTest::newRow("Buchstaben") << "8O331" << false << int(KEINBUNDESLAND);
        QTest::newRow("leer") << "" << false << int(KEINBUNDESLAND);
    }
    void postcodes()
    {
        QFETCH(QString, plz);
        QFETCH(bool, found);
        QFETCH(int, land);
        QString ort;
        bundeslandTYPE result = KEINBUNDESLAND;
        QCOMPARE(KLT::Address::getOrtUndLandFromPlz(plz, ort, result), found);
        QCOMPARE(int(result), land);
    }

    void placeIsKeptOrFilled()
    {
        // The place is both input and output: one the user already has is kept, and only an empty
        // one is filled.
        QString ort = QStringLiteral("Grünwald");
        bundeslandTYPE land = KEINBUNDESLAND;
        QVERIFY(KLT::Address::getOrtUndLandFromPlz(QStringLiteral("82031"), ort, land));
        QCOMPARE(ort, QStringLiteral("Grünwald"));
        ort.clear();
        QVERIFY(KLT::Address::getOrtUndLandFromPlz(QStringLiteral("99084"), ort, land));
        QCOMPARE(ort, QStringLiteral("Erfurt"));
    }

    // A town only for a postcode that belongs to one town alone, at the
    // edges of its range too; other postcodes of the region name none.
    void townOfThePostcode_data()
    {
        QTest::addColumn<QString>("plz");
        QTest::addColumn<QString>("town");
        QTest::newRow("Leipzig, first") << "04103" << "Leipzig";
        QTest::newRow("Leipzig, last") << "04357" << "Leipzig";
        // 04416 lies behind the last Leipzig code 04357, so the shared region 04 must not be
        // enough to name the town.
        QTest::newRow("Markkleeberg beside Leipzig") << "04416" << "";
        QTest::newRow("Bonn") << "53113" << "Bonn";
        QTest::newRow("Berlin") << "12524" << "Berlin";
        QTest::newRow("Schönefeld among Berlin's codes") << "12529" << "";
        QTest::newRow("Bautzen in the region of Görlitz") << "02625" << "";
        QTest::newRow("Frankfurt am Main") << "60311" << "Frankfurt am Main";
        QTest::newRow("not five digits") << "0410" << "";
        QTest::newRow("region not in use") << "05123" << "";
    }
    void townOfThePostcode()
    {
        QFETCH(QString, plz);
        QFETCH(QString, town);
        QCOMPARE(KLT::Address::ortDerPlz(plz), town);
        // Starting from an empty place, the combined lookup has to give the same town as
        // ortDerPlz(). Its return value is ignored because some rows are invalid and answer no.
        QString ort;
        bundeslandTYPE land = KEINBUNDESLAND;
        KLT::Address::getOrtUndLandFromPlz(plz, ort, land);
        QCOMPARE(ort, town);
    }

    void stateNames()
    {
        // The flag chooses between the full name and the two-letter short form. Both
        // KEINBUNDESLAND and 0 give an empty text.
        QCOMPARE(KLT::global::MapBundeslandTypeToBundeslandName(NORDRHEINWESTFALEN, true),
                 QStringLiteral("Nordrhein-Westfalen"));
        QCOMPARE(KLT::global::MapBundeslandTypeToBundeslandName(THUERINGEN, false), QStringLiteral("TH"));
        QCOMPARE(KLT::global::MapBundeslandTypeToBundeslandName(KEINBUNDESLAND, true), QString());
        QCOMPARE(KLT::global::MapBundeslandTypeToBundeslandName(0, true), QString());
    }
};

// The .moc file has to be included below because classes with Q_OBJECT in a source file get their
// meta-object code there.
QUON_TEST(TestPersonenList)
QUON_TEST(TestAddress)
#include "tst_personenlist.moc"
