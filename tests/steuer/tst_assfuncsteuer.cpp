#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/elsterbds.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <steuer/assfunc.h>
#include <steuer/assfunc_steuer.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/steuer/assicall.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

namespace {

using TaxTestCase::setze;

Steuer* ehepaar()
{
    return TaxTestCase::ehepaar(ProjektIndex::activeIndex());
}

Steuer* ledig()
{
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(2018);
    setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(4000000));
    setze(fall, "Ab_[M]\\Ab0001_\\Aufwendungen", EuroType::fromCents(300000));
    return fall;
}

TSteuer* aktuell()
{
    return ProjektIndex::activeIndex().getSteuerberechnungPtr()->SteuerBerechnung(true);
}

QString plain(double v)
{
    return StringHelper::getNumWithFlags(v, 6 | 0x2000);
}

QString zahlung(const TSteuer* t)
{
    return plain(t->ZahlungErstattungAbschlusszahlung());
}

using AssiTest::asserts;
using AssiTest::Call;
using AssiTest::call;

} // namespace

class TstAssFuncSteuer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KLT::Project::setCurrentModi(0);
        GlobalInst::instance().setSteuerjahr(2018);
        ZeigeSteuer::install();
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setSteuerberechnungHook(nullptr);
        kx_verwerfeGemerkteSteuerberechnung(ProjektIndex::activeIndex());
    }

    void existSteuer_data()
    {
        QTest::addColumn<QString>("jahr");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("the tax year") << "2018" << "1";
        QTest::newRow("next year's computation") << "2019" << "1";
        QTest::newRow("an earlier year: none carried") << "2017" << "0";
        QTest::newRow("no year") << "x" << "0";
    }
    void existSteuer()
    {
        QFETCH(QString, jahr);
        QFETCH(QString, antwort);
        ehepaar();
        const Call c = call("existSteuer", jahr);
        QCOMPARE(c.result, antwort);
        QCOMPARE(c.type, 1);
    }

    // The tax year answers 1 even without any case.
    void existSteuerWithoutCase()
    {
        QCOMPARE(call("existSteuer", "2018").result, QStringLiteral("1"));
        QCOMPARE(call("existSteuer", "2017").result, QStringLiteral("0"));
    }

    // Ids 6 to 11: which computation answers.
    void computationChoice()
    {
        ehepaar();
        TSteuer* t = aktuell();
        const QString joint = zahlung(t->MultiSteuerPtr[0]);
        QCOMPARE(joint, QStringLiteral("-7464.34"));
        // Empty index without context: 0, the joint alternative.
        QCOMPARE(call("getSteuerberechnung", "ZahlungErstattungAbschlusszahlung").result, joint);
        QCOMPARE(call("getSteuerberechnungNK6", "ZahlungErstattungAbschlusszahlung").result, joint);
        QCOMPARE(call("getSteuerberechnung", "ZahlungErstattungAbschlusszahlung,3").result, zahlung(t->MultiSteuerPtr[3]));
        QCOMPARE(call("getSteuerberechnung", "ZahlungErstattungAbschlusszahlung,4").result, zahlung(t->MultiSteuerPtr[4]));
        QVERIFY(zahlung(t->MultiSteuerPtr[3]) != joint);
        // The context's index when the field is empty.
        parseStruct ps;
        ps.setSteuerKontext(4);
        QCOMPARE(call("getSteuerberechnung", "ZahlungErstattungAbschlusszahlung", &ps).result, zahlung(t->MultiSteuerPtr[4]));
        // Next year's computation: id 10, and ids 6 with the year after.
        const QString next = plain(t->naechstesJahr()->MultiSteuerPtr[0]->ZahlungErstattungAbschlusszahlung());
        QCOMPARE(call("getNeujahrberechnung", "ZahlungErstattungAbschlusszahlung,,1999").result, next);
        QCOMPARE(call("getSteuerberechnung", "ZahlungErstattungAbschlusszahlung,,2019").result, next);
        QVERIFY(next != joint);
        QVERIFY(asserts().isEmpty());
    }

    // Ids 8 and 9 ignore the year field; earlier years' computations are not
    // carried by the case yet, so they answer 0 (the current tax year's is
    // never taken in their place).
    void earlierYears_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::newRow("2017 in the year field") << "getSteuerberechnung" << "ZahlungErstattungAbschlusszahlung,,2017";
        QTest::newRow("id 8 ignores the year") << "getVorjahresberechnung" << "ZahlungErstattungAbschlusszahlung,,2018";
        QTest::newRow("id 9 ignores the year") << "getVorVorjahresberechnung" << "ZahlungErstattungAbschlusszahlung,,2018";
        QTest::newRow("getVorjahr") << "getVorjahr" << "ZahlungErstattungAbschlusszahlung";
    }
    void earlierYears()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        ehepaar();
        const Call c = call(name, args);
        QCOMPARE(c.handled, 1);
        QCOMPARE(c.result, QStringLiteral("0"));
        QCOMPARE(c.type, 1);
    }

    // Index 3 with a missing alternative reads the computation itself and
    // logs only without context or with the context's status 0x400.
    void missingAlternative_data()
    {
        QTest::addColumn<int>("context");  // -1: none
        QTest::addColumn<unsigned>("status");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no context") << -1 << 0u << true;
        QTest::newRow("context, status 0") << 0 << 0u << false;
        QTest::newRow("context, status 0x400") << 0 << 0x400u << true;
    }
    void missingAlternative()
    {
        QFETCH(int, context);
        QFETCH(unsigned, status);
        QFETCH(bool, logged);
        ledig();
        TSteuer* t = aktuell();
        parseStruct ps;
        ps.setStatus(status);
        const Call c = call("getSteuerberechnung", "Einkommen,3", context < 0 ? nullptr : &ps);
        QCOMPARE(c.result, plain(t->euro("Einkommen").toDouble()));
        QCOMPARE(asserts().contains("st->MultiSteuerPtr[index] || ( index == 0 )"), logged);
    }

    void indexOutOfRangeLogged()
    {
        ledig();
        const Call c = call("getSteuerberechnung", "Einkommen,7");
        QCOMPARE(c.result, plain(aktuell()->euro("Einkommen").toDouble()));
        QVERIFY(asserts().contains("index == -1 || ( index >= 0 && index < 5 )"));
    }

    void unknownVariable()
    {
        ledig();
        const Call c = call("getSteuerberechnung", "GibtEsNicht");
        QCOMPARE(c.result, QStringLiteral("0"));
        QVERIFY(asserts().contains("getSteuerberechnung (GibtEsNicht) nicht gefunden."));
        KltPlatformApi::LogCapture::clear();
        parseStruct check;
        check.setCheckError(true);
        call("getSteuer", "GibtEsNicht", &check);
        QCOMPARE(check.errors().size(), 1);
        QCOMPARE(check.errors().first().message, QStringLiteral(" unbekannt bei getSteuer"));
        QVERIFY(asserts().isEmpty());
    }

    // getSteuer: person letter and assessment kind choose the alternative.
    void getSteuerChoice_data()
    {
        QTest::addColumn<bool>("paar");
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("context");
        QTest::addColumn<int>("alternative");  // -1 the computation itself
        QTest::addColumn<QString>("log");
        QTest::newRow("X,F,BV couple: [4]") << true << "ZahlungErstattungAbschlusszahlung,F,BV" << -1 << 4 << "";
        QTest::newRow("X,M,BV couple: [3]") << true << "ZahlungErstattungAbschlusszahlung,M,BV" << -1 << 3 << "";
        QTest::newRow("X,F,GV couple: [2] empty, logged") << true << "ZahlungErstattungAbschlusszahlung,F,GV" << -1
                                                          << -1 << "getSteuer: Berechnung 2 fehlt.";
        QTest::newRow("X,F,GV single: no choice") << false << "ZahlungErstattungAbschlusszahlung,F,GV" << -1 << -1 << "";
        QTest::newRow("X,F,BV single: no choice") << false << "ZahlungErstattungAbschlusszahlung,F,BV" << -1 << -1 << "";
        QTest::newRow("X,,ZV in context 3: [3]") << true << "ZahlungErstattungAbschlusszahlung,,ZV" << 3 << 3 << "";
        QTest::newRow("X,M,ZV: [0]") << true << "ZahlungErstattungAbschlusszahlung,M,ZV" << -1 << 0 << "";
        QTest::newRow("XV: logged, kind 1") << true << "ZahlungErstattungAbschlusszahlung,M,XV" << -1 << -1
                                            << "Parameter falsch: XV Nur GV / BV / ZV /GRV möglich.";
    }
    void getSteuerChoice()
    {
        QFETCH(bool, paar);
        QFETCH(QString, args);
        QFETCH(int, context);
        QFETCH(int, alternative);
        QFETCH(QString, log);
        paar ? ehepaar() : ledig();
        TSteuer* t = aktuell();
        parseStruct ps;
        ps.setSteuerKontext(context);
        const Call c = call("getSteuer", args, context >= 0 ? &ps : nullptr);
        QCOMPARE(c.result, zahlung(alternative < 0 ? t : t->MultiSteuerPtr[std::size_t(alternative)]));
        if (log.isEmpty())
            QVERIFY(asserts().isEmpty());
        else
            QVERIFY2(asserts().contains(log), qPrintable(asserts().join('|')));
    }

    void neujahrAndGemerkt()
    {
        Steuer* fall = ledig();
        TSteuer* t = aktuell();
        QCOMPARE(call("getNeujahrSteuer", "ZuVersteuerndesEinkommen").result,
                 plain(t->naechstesJahr()->euro("ZuVersteuerndesEinkommen").toDouble()));
        // Nothing remembered: the current computation.
        QCOMPARE(call("getGemerkteSteuer", "Einkommen").result, plain(t->euro("Einkommen").toDouble()));
        const QString vorher = call("getGemerkteSteuerberechnung", "Einkommen").result;
        QVERIFY(kx_merkeSteuerberechnung(ProjektIndex::activeIndex()));
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(5000000));
        QCOMPARE(call("getGemerkteSteuerberechnung", "Einkommen").result, vorher);
        QVERIFY(call("getSteuerberechnung", "Einkommen").result != vorher);
    }

    void stAGB()
    {
        ledig();
        // 5 % of 15,340 and 6 % of the 23,660 beyond: 767.00 + 1,419.60.
        QCOMPARE(call("stAGB", "ZumutbareBelastung").result, QStringLiteral("2186.6"));
        QCOMPARE(call("stAGB", "Abzug").result, QStringLiteral("813.4"));
        const Call c = call("stAGB", "Unbekannt");
        QCOMPARE(c.result, QStringLiteral("0"));
        QVERIFY(KltPlatformApi::LogCapture::texts().contains(
            "Steuervariable unbekannt:AussergewoehnlicheBelastungen\\Aktuell\\Unbekannt"));
    }

    // No open case or computation: every function gives its default answer.
    void noCaseDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("getSteuer") << "getSteuer" << "Einkommen" << "0";
        QTest::newRow("getSteuerberechnung") << "getSteuerberechnung" << "Einkommen" << "0";
        QTest::newRow("getGemerkteSteuer") << "getGemerkteSteuer" << "Einkommen" << "0";
        QTest::newRow("getNeujahrSteuer") << "getNeujahrSteuer" << "Einkommen" << "0";
        QTest::newRow("stAGB") << "stAGB" << "Abzug" << "0";
        QTest::newRow("isDBAllEmpty") << "isDBAllEmpty" << "" << "1";
        QTest::newRow("existBescheid") << "existBescheid" << "" << "0";
    }
    void noCaseDefaults()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QString, antwort);
        ProjektIndex::setSteuerberechnungHook(nullptr);
        const Call c = call(name, args);
        QCOMPARE(c.handled, 1);
        QCOMPARE(c.result, antwort);
    }

    void isDBAllEmpty()
    {
        Steuer* fall = ledig();
        QCOMPARE(call("isDBAllEmpty", "").result, QStringLiteral("0"));
        DatenBase* leer = fall->GetDB(QStringLiteral("Vm_[M]\\Vm0001_"), true);
        parseStruct ps(leer);
        QCOMPARE(call("isDBAllEmpty", "", &ps).result, QStringLiteral("1"));
    }

    // Without an assessment in the case each assessment function gives its
    // default answer.
    void assessmentDefaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("manuell");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<int>("typ");
        QTest::newRow("getBescheid") << "getBescheid" << "Festsetzung" << false << "0" << 7;
        QTest::newRow("BesVal: no record") << "getBescheid" << "Festsetzung,BesVal" << false << "0" << 7;
        QTest::newRow("datum: empty date") << "getBescheid" << "Datum,,datum" << false << "" << 3;
        QTest::newRow("Datum in capitals") << "getBescheid" << "Datum,,DATUM" << false << "" << 3;
        QTest::newRow("BescheidpruefungManuell") << "getBescheid" << "Datum,,datum" << true << "0" << 3;
        QTest::newRow("existBescheid") << "existBescheid" << "1" << false << "0" << 1;
        QTest::newRow("explanations") << "existBescheidErlaeuterungen" << "" << false << "0" << 1;
    }
    void assessmentDefaults()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(bool, manuell);
        QFETCH(QString, antwort);
        QFETCH(int, typ);
        QTemporaryDir dir;
        kxOptionsGlobal::setStorePath(dir.filePath("quon.ini"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(manuell), "BescheidpruefungManuell", "Private");
        ehepaar();
        AssiUserParserfunction f;
        QString result = QStringLiteral("x");
        int type = 7;
        QCOMPARE(f.parse(name, args, result, type, nullptr), 1);
        kxOptionsGlobal::setStorePath(QString());
        QCOMPARE(result, antwort);
        QCOMPARE(type, typ);
        // Without a parse context the list is chosen without a tax context: said.
        for (const QString& a : asserts())
            QCOMPARE(a, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
    }

    // The current assessment of the case, read record by record.
    void assessmentRecords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("kontext");
        QTest::addColumn<bool>("manuell");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<int>("typ");
        QTest::addColumn<QString>("meldung");
        const QString betrag = StringHelper::getNumWithFlags(5231.0, 2);
        QTest::newRow("amount in euros") << "getBescheid" << "FestzusetzendeEinkommensteuer" << -1 << false << betrag << 1 << "";
        QTest::newRow("BesVal: there") << "getBescheid" << "FestzusetzendeEinkommensteuer,BesVal" << -1 << false << "1" << 1 << "";
        QTest::newRow("BesVal: missing") << "getBescheid" << "Unbekannt,BesVal" << -1 << false << "0" << 1 << "";
        QTest::newRow("missing record") << "getBescheid" << "Unbekannt" << -1 << false << "0" << 7 << "";
        QTest::newRow("head's date") << "getBescheid" << "Bescheiddatum" << -1 << false << "01.06.2019" << 3 << "";
        QTest::newRow("record's date") << "getBescheid" << "Zugang" << -1 << false << "02.05.2019" << 3 << "";
        QTest::newRow("text") << "getBescheid" << "Hinweis" << -1 << false << "Vorläufig" << 2 << "";
        QTest::newRow("datum on a text") << "getBescheid" << "Hinweis,,datum" << -1 << false << "" << 3
                                         << "getBescheid - Bescheidnummer Hinweis - Wert \"Vorläufig\" passt nicht zum Format \"datum\"";
        QTest::newRow("spouse's context: no assessment") << "getBescheid" << "FestzusetzendeEinkommensteuer" << 2 << false << "0" << 7 << "";
        QTest::newRow("BescheidpruefungManuell") << "getBescheid" << "FestzusetzendeEinkommensteuer" << -1 << true << "0" << 1 << "";
        QTest::newRow("existBescheid: taxpayer") << "existBescheid" << "1" << -1 << false << "1" << 1 << "";
        QTest::newRow("existBescheid: spouse") << "existBescheid" << "2" << -1 << false << "0" << 1 << "";
        QTest::newRow("explanations") << "existBescheidErlaeuterungen" << "" << -1 << false << "1" << 1 << "";
        QTest::newRow("spouse's explanations") << "existBescheidErlaeuterungen" << "" << 4 << false << "0" << 1 << "";
    }
    void assessmentRecords()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(int, kontext);
        QFETCH(bool, manuell);
        QFETCH(QString, antwort);
        QFETCH(int, typ);
        QFETCH(QString, meldung);
        QTemporaryDir dir;
        kxOptionsGlobal::setStorePath(dir.filePath("quon.ini"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(manuell), "BescheidpruefungManuell", "Private");
        Steuer* fall = ehepaar();
        ElsterAPI::SteuerbescheidData d;
        d.steuernummer = QStringLiteral("11/000/12345");
        d.jahr = 2018;
        d.bescheiddatum = QDate(2019, 6, 1);
        d.festgesetzt = 523100;
        d.werte = {{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("523100")},
                   {QStringLiteral("Zugang"), QStringLiteral("2019-05-02")},
                   {QStringLiteral("Hinweis"), QStringLiteral("Vorläufig")},
                   {QStringLiteral("Erlaeuterung1"), QStringLiteral("Die Kosten sind nicht belegt.")}};
        ElsterBDSListe_ liste(*fall, 0, true);
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(d))));
        parseStruct ps(fall);
        ps.setSteuerKontext(kontext);
        AssiUserParserfunction f;
        QString result = QStringLiteral("x");
        int type = 7;
        QCOMPARE(f.parse(name, args, result, type, &ps), 1);
        kxOptionsGlobal::setStorePath(QString());
        QCOMPARE(result, antwort);
        QCOMPARE(type, typ);
        if (meldung.isEmpty())
            QVERIFY2(asserts().isEmpty(), qPrintable(asserts().join(QLatin1Char('|'))));
        else
            QVERIFY2(asserts().join(QLatin1Char('|')).contains(meldung), qPrintable(asserts().join(QLatin1Char('|'))));
    }

    void formatBescheidStr_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("00-12.3a") << "00-12.3a" << "123a";
        QTest::newRow("zeros only") << "000" << "";
        QTest::newRow("first field only") << "0 4711,99" << "4711";
    }
    void formatBescheidStr()
    {
        QFETCH(QString, args);
        QFETCH(QString, antwort);
        const Call c = call("formatBescheidStr", args);
        QCOMPARE(c.result, antwort);
        QCOMPARE(c.type, 2);
    }

    void ericFieldLimits()
    {
        // A field of the table, asked with more and with fewer leading zeros.
        QCOMPARE(call("getEricFeldkennungMaxLength", "000200101").result, QStringLiteral("12"));
        QCOMPARE(call("getEricFeldkennungMaxMZI", "200101").result, QStringLiteral("6"));
        QCOMPARE(call("getEricFeldkennungMaxLength", "0100201").result, QStringLiteral("25"));
        QVERIFY(asserts().isEmpty());
        Call c = call("getEricFeldkennungMaxLength", "00123");
        QCOMPARE(c.result, QStringLiteral("999"));
        QCOMPARE(c.type, 1);
        QVERIFY(KltPlatformApi::LogCapture::texts().last().contains("getEricFeldkennungMaxLength Feldkennung 123 nicht gefunden"));
        c = call("getEricFeldkennungMaxMZI", "0042");
        QCOMPARE(c.result, QStringLiteral("1"));
        QVERIFY(KltPlatformApi::LogCapture::texts().last().contains("getEricFeldkennungMaxMZI Feldkennung 42 nicht gefunden"));
    }

    void kmPkwPauschal()
    {
        const Call c = call("getKmPkwPauschal", "egal");
        QCOMPARE(c.result, StringHelper::getNumWithFlags(0.30, 2));
        QCOMPARE(c.type, 1);
        QCOMPARE(AssiSteuer::kmPauschale(2020), 0.30);
    }

    void isFreibetrag_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("none") << -1 << "KEIN_SUBMODUS" << "1";
        QTest::newRow("large") << 0 << "GROSSER_FREIBETRAG" << "1";
        QTest::newRow("small is 1") << 1 << "KLEINER_FREIBETRAG" << "1";
        QTest::newRow("small is not 0") << 0 << "KLEINER_FREIBETRAG" << "0";
        QTest::newRow("separate and uniform") << 2 << "GESONDERTE_UND_EINHEITLICHE_FESTSTELLUNG" << "1";
        QTest::newRow("separate") << 3 << "GESONDERTE_FESTSTELLUNG" << "1";
        QTest::newRow("other text") << 1 << "KLEIN" << "0";
    }
    void isFreibetrag()
    {
        QFETCH(int, art);
        QFETCH(QString, key);
        QFETCH(QString, antwort);
        GlobalInst::instance().SetWelcherFreibetrag(art);
        QCOMPARE(call("isFreibetrag", key).result, antwort);
        GlobalInst::instance().SetWelcherFreibetrag(-1);
    }

    void printSwitches_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("ALLES on") << 0x4u << "PRINTMODUS_ALLES" << "1";
        QTest::newRow("ALLES off") << 0x18u << "PRINTMODUS_ALLES" << "0";
        QTest::newRow("STPR") << 0x8u << "PRINTMODUS_STPR" << "1";
        QTest::newRow("NAECHSTES_JAHR") << 0x10u << "PRINTMODUS_NAECHSTES_JAHR" << "1";
        QTest::newRow("NAECHSTES_JAHR off") << 0x4u << "PRINTMODUS_NAECHSTES_JAHR" << "0";
        QTest::newRow("DETAILS always") << 0u << "PRINTMODUS_DETAILS" << "1";
        QTest::newRow("KOMMENTAR without option") << 0xFFu << "PRINTMODUS_KOMMENTAR" << "0";
        QTest::newRow("other text") << 0xFFu << "PRINTMODUS" << "0";
    }
    void printSwitches()
    {
        QFETCH(unsigned, flags);
        QFETCH(QString, key);
        QFETCH(QString, antwort);
        GlobalInst::instance().SetSteuerberechnungFlag(flags);
        QCOMPARE(call("getSteuerberechnungFlag", key).result, antwort);
        GlobalInst::instance().SetSteuerberechnungFlag(0);
    }

    void printSwitchOptions()
    {
        QTemporaryDir dir;
        kxOptionsGlobal::setStorePath(dir.filePath("quon.ini"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), "Steuerbescheid_Belehrung", "Printer");
        QCOMPARE(call("getSteuerberechnungFlag", "PRINTMODUS_BELEHRUNG").result, QStringLiteral("1"));
        QCOMPARE(call("getSteuerberechnungFlag", "PRINTMODUS_KOMMENTAR").result, QStringLiteral("0"));
        kxOptionsGlobal::setStorePath(QString());
    }
};

QUON_TEST(TstAssFuncSteuer)
#include "tst_assfuncsteuer.moc"
