#include <inc/repdef/repdefsp.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/elsterbds.h>
#include <platform/expressions/parserfunction.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/steuer/assicall.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

namespace {

using TaxTestCase::setze;

Steuer* musterfall()
{
    return TaxTestCase::ehepaar(ProjektIndex::activeIndex());
}

TSteuer* aktuell()
{
    return ProjektIndex::activeIndex().getSteuerberechnungPtr()->SteuerBerechnung(true);
}

struct Run {
    QString text;
    ReplaceDefBase::REPL_STATE state;
};

Run run(kxReplaceHandler handler, int action, const QString& param, parseStruct* ps = nullptr,
        ReplaceDefBase::REPL_STATE start = ReplaceDefBase::STATE_UNSET)
{
    ReplaceDefBase table;
    table.setState(start);
    RepNode node(action, ps, &table, QStringLiteral("$X"));
    node.setDest(QStringLiteral("unverändert"));
    handler(&node, param);
    return {node.getDestPlain(), table.getState()};
}

using AssiTest::asserts;

// Answers getBescheid(name) with the value the test gives the name.
class BescheidStandIn : public kxParserfunction
{
public:
    QMap<QString, QString> werte;
    int parse(const QString& name, const QString& args, QString& result, int& type, parseStruct*) override
    {
        if (name != QLatin1String("getBescheid"))
            return 0;
        result = werte.value(args.trimmed(), QStringLiteral("0"));
        type = 1;
        return 1;
    }
};

} // namespace

class TstRepdefSteuer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KLT::Project::setCurrentModi(0);
        GlobalInst::instance().setSteuerjahr(2018);
        GlobalInst::instance().setBusinessVersion(false);
        ZeigeSteuer::install();
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setSteuerberechnungHook(nullptr);
        kx_verwerfeGemerkteSteuerberechnung(ProjektIndex::activeIndex());
        DateHelper::resetClock();
    }

    void getSteuerWithoutParameterLeavesTheNode()
    {
        musterfall();
        QCOMPARE(run(&RepStrFuncSpGetSteuer, 0, QString()).text, QStringLiteral("unverändert"));
    }

    void getSteuerValues_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("param");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::newRow("joint alternative in context 0") << 0 << "ZahlungErstattungAbschlusszahlung,,0" << -1 << "-7.464,34" << 2;
        QTest::newRow("main computation, two decimals") << 0 << "Einkommen" << -1 << "68.378,00" << 1;
        QTest::newRow("state already set stays") << 0 << "Einkommen" << 0 << "68.378,00" << 0;
        QTest::newRow("decimals of the format") << 0 << "Einkommen,0" << -1 << "68.378" << 1;
        QTest::newRow("zero") << 0 << "Kirchensteuer" << -1 << "0,00" << 0;
        QTest::newRow("next year's computation") << -1 << "TariflicheEinkommensteuer,,0" << -1 << "10.784,00" << 1;
        QTest::newRow("remembered: none, the current") << 3 << "Einkommen" << -1 << "68.378,00" << 1;
        QTest::newRow("the year before: not carried, empty") << 1 << "Einkommen" << -1 << "" << -1;
    }
    void getSteuerValues()
    {
        QFETCH(int, action);
        QFETCH(QString, param);
        QFETCH(int, start);
        musterfall();
        const Run r = run(&RepStrFuncSpGetSteuer, action, param, nullptr, ReplaceDefBase::REPL_STATE(start));
        QTEST(r.text, "text");
        QTEST(int(r.state), "state");
        QVERIFY2(asserts().isEmpty(), qPrintable(asserts().join('|')));
    }

    void getSteuerContexts()
    {
        musterfall();
        // 7 is out of range: reported, the main computation read.
        Run r = run(&RepStrFuncSpGetSteuer, 0, "Einkommen,,7");
        QCOMPARE(r.text, QStringLiteral("68.378,00"));
        QVERIFY(asserts().contains("index == -1 || ( index >= 0 && index < 5 )"));
        // 2 is never set: the main computation; reported only without
        // context or with the status 0x400.
        KltPlatformApi::LogCapture::clear();
        parseStruct ps;
        r = run(&RepStrFuncSpGetSteuer, 0, "Einkommen,,2", &ps);
        QCOMPARE(r.text, QStringLiteral("68.378,00"));
        QVERIFY(asserts().isEmpty());
        ps.setStatus(0x400);
        run(&RepStrFuncSpGetSteuer, 0, "Einkommen,,2", &ps);
        QVERIFY(asserts().contains("st->MultiSteuerPtr[index] || ( index == 0 )"));
        // The context of the text when the field is empty.
        ps.setStatus(0);
        ps.setSteuerKontext(4);
        r = run(&RepStrFuncSpGetSteuer, 0, "NichtselbstaendigeArbeit[1].Einkuenfte", &ps);
        QCOMPARE(r.text, QStringLiteral("27.100,00"));
    }

    void getSteuerUnknownVariable()
    {
        musterfall();
        parseStruct check;
        check.setCheckError(true);
        QCOMPARE(run(&RepStrFuncSpGetSteuer, 0, "GibtEsNicht", &check).text, QString());
        QCOMPARE(check.errors().size(), 1);
        QCOMPARE(check.errors().first().message, QStringLiteral("Steuervariable nicht gefunden (RepStrFuncSpGetSteuer)"));
        QVERIFY(asserts().isEmpty());
        run(&RepStrFuncSpGetSteuer, 0, "GibtEsNicht");
        QVERIFY(asserts().contains("var Steuervariable GibtEsNicht nicht gefunden (RepStrFuncSpGetSteuer)"));
    }

    // A text value goes in literally, escaped for the style: no "$" of it
    // is expanded.
    void getSteuerTextIsLiteral()
    {
        musterfall();
        aktuell()->setWert("Hinweis", QStringLiteral("<b>$GETSTEUER(Einkommen)</b>"));
        parseStruct html;
        const QString out = kx_replaceMacroText(QStringLiteral("[$GETSTEUER(Hinweis)]"), &html, nullptr);
        QCOMPARE(kx_macroPlain(out), QStringLiteral("[&lt;b&gt;$GETSTEUER(Einkommen)&lt;/b&gt;]"));
        parseStruct rtf(nullptr, QString(), nullptr, parseStruct::DECO_RTF);
        aktuell()->setWert("Hinweis", QStringLiteral("{\\b $X}"));
        QCOMPARE(run(&RepStrFuncSpGetSteuer, 0, "Hinweis", &rtf).text, QStringLiteral("\\{\\\\b $X\\}"));
    }

    // The data path joins the value only outside HTML and with the income-tax module.
    void getSteuerDataPath()
    {
        musterfall();
        parseStruct lf(nullptr, QString(), nullptr, parseStruct::DECO_LF);
        QCOMPARE(run(&RepStrFuncSpGetSteuer, 0, "Lohnsteuerkarte[0].Bruttolohn", &lf).text, QStringLiteral("42.350,00"));
        KLT::Project::setCurrentModi(EST_MODUL);
        QCOMPARE(run(&RepStrFuncSpGetSteuer, 0, "Lohnsteuerkarte[0].Bruttolohn", &lf).text,
                 QStringLiteral("42.350,00 [Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn]"));
        parseStruct html;
        QCOMPARE(run(&RepStrFuncSpGetSteuer, 0, "Lohnsteuerkarte[0].Bruttolohn", &html).text, QStringLiteral("42.350,00"));
    }

    void erstattung()
    {
        // No case: a refund of nothing.
        QCOMPARE(run(&RepStrFuncSpGetErstattung, 100, QString()).text, QStringLiteral("Erstattung 0,00 €"));
        musterfall();
        QCOMPARE(run(&RepStrFuncSpGetErstattung, 100, QString()).text, QStringLiteral("Nachzahlung 7.464,34 €"));
        // Separate assessment chosen: the two separate results added.
        TSteuer* t = aktuell();
        t->Grunddaten().setVeranlagungsart(4);
        const qint64 summe = t->MultiSteuerPtr[3]->euro("ZahlungErstattungAbschlusszahlung").cents()
            + t->MultiSteuerPtr[4]->euro("ZahlungErstattungAbschlusszahlung").cents();
        QVERIFY(summe != -746434);
        QCOMPARE(run(&RepStrFuncSpGetErstattung, 100, QString()).text,
                 (summe < 0 ? QStringLiteral("Nachzahlung ") : QStringLiteral("Erstattung "))
                     + EuroType::fromCents(qAbs(summe)).getText(2, 12));
        // The computation is switched off for speed: nothing computed.
        QTemporaryDir dir;
        kxOptionsGlobal::setStorePath(dir.filePath("quon.ini"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), "performanceSteuerberechnung", "Private");
        QCOMPARE(run(&RepStrFuncSpGetErstattung, 100, QString()).text, QStringLiteral("Erstattung 0,00 €"));
        kxOptionsGlobal::setStorePath(QString());
    }

    void erstattungOfSingleRefund()
    {
        Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setSteuerjahr(2018);
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType::fromCents(1000000));
        setze(fall, "Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer", EuroType::fromCents(12345));
        // 10,000 − 1,000 − 36 = 8,964: no tax, all withheld back.
        QCOMPARE(run(&RepStrFuncSpGetErstattung, 100, QString()).text, QStringLiteral("Erstattung 123,45 €"));
    }

    void vorauszahlungGolden()
    {
        musterfall();
        DateHelper::setToday(QDate(2019, 3, 2));
        const QString zeile = QStringLiteral(
            "<tr><td><span style=\"whitespace-nowrap\">zum %1</span></td>"
            "<td style=\"text-align:right;padding-right:10px;\"><span style=\"whitespace-nowrap\">1.799,14 €</span></td>"
            "<td style=\"text-align:right;padding-right:20px;\"><span style=\"whitespace-nowrap\">66,94 €</span></td>"
            "<td style=\"text-align:right;\"><span style=\"whitespace-nowrap\">1.866,08 €</span></td></tr>");
        const QString golden = QStringLiteral(
            "<p>Es kann sein, dass Steuervorauszahlungen für $Y(1) auf Sie zukommen. "
            "Ob Vorauszahlungen festgesetzt werden und die tatsächliche Höhe bestimmt Ihr Sachbearbeiter im Finanzamt. "
            "Der Betrag wird auf die verbleibenden Quartale des Jahres $Y(1) aufgeteilt.</p>"
            "<p><b>Rechenbeispiel:</b></p>"
            "<p>Wenn Sie den Steuerbescheid vor dem 10.03.2019 erhalten, könnten Sie folgende Vorauszahlungen erwarten.<br/>"
            "(Falls schon Vorauszahlungen für $Y(1) festgesetzt wurden, sind diese in der Rechnung nicht berücksichtigt.)</p>"
            "<table>"
            "<tr><td style=\"padding-right:10px;padding-top:10px;\"><b>Vorauszahlung für $Y(1)</b></td>"
            "<td style=\"padding-right:10px;padding-top:10px;text-align:right;\"><b>Einkommen&shy;steuer</b></td>"
            "<td style=\"padding-right:20px;padding-top:10px;text-align:right;\"><b>Solidaritäts&shy;zuschlag</b></td>"
            "<td style=\"text-align:right;padding-top:10px;\"><b>Summe</b></td></tr>")
            + zeile.arg("10.03.2019") + zeile.arg("10.06.2019") + zeile.arg("10.09.2019") + zeile.arg("10.12.2019")
            + QStringLiteral("</table><p>Kommt der Bescheid später, zahlen Sie weniger Raten mit höheren Beträgen.</p>");
        QCOMPARE(run(&RepStrFuncSpVorauszahlungHint, 4, QString()).text, golden);
    }

    void vorauszahlungByDate_data()
    {
        QTest::addColumn<QDate>("heute");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("schluss");
        QTest::addColumn<QString>("absatz");
        QTest::newRow("2 March") << QDate(2019, 3, 2) << QStringList{"zum 10.03.2019", "zum 10.06.2019", "zum 10.09.2019", "zum 10.12.2019"} << true << "vor dem 10.03.2019";
        QTest::newRow("3 March") << QDate(2019, 3, 3) << QStringList{"zum 10.06.2019", "zum 10.09.2019", "zum 10.12.2019"} << true << "vor dem 10.06.2019";
        QTest::newRow("2 September") << QDate(2019, 9, 2) << QStringList{"zum 10.09.2019", "zum 10.12.2019"} << true << "vor dem 10.09.2019";
        QTest::newRow("3 September") << QDate(2019, 9, 3) << QStringList{"zum 10.12.2019"} << false << "vor dem 10.12.2019";
        QTest::newRow("3 December") << QDate(2019, 12, 3) << QStringList{"Sondervorauszahlung"} << false << "schon fast vorbei";
        QTest::newRow("31 December") << QDate(2019, 12, 31) << QStringList{"Sondervorauszahlung"} << false << "schon fast vorbei";
        QTest::newRow("1 January after") << QDate(2020, 1, 1) << QStringList{"Sondervorauszahlung"} << false << "schon vorbei";
    }
    void vorauszahlungByDate()
    {
        QFETCH(QDate, heute);
        QFETCH(QStringList, labels);
        QFETCH(bool, schluss);
        QFETCH(QString, absatz);
        musterfall();
        DateHelper::setToday(heute);
        const QString h = run(&RepStrFuncSpVorauszahlungHint, 4, QString()).text;
        QStringList found;
        for (const QString& part : h.split(QStringLiteral("<tr><td><span style=\"whitespace-nowrap\">")).mid(1))
            found << part.section(QLatin1Char('<'), 0, 0);
        QCOMPARE(found, labels);
        QCOMPARE(h.contains("Kommt der Bescheid später"), schluss);
        QVERIFY2(h.contains(absatz), qPrintable(h));
        // The special prepayment shows the year's amounts.
        if (labels.first() == QLatin1String("Sondervorauszahlung"))
            QVERIFY(h.contains("7.196,56 €"));
        else
            QVERIFY(h.contains("1.799,14 €"));
    }

    void vorauszahlungChurchColumn_data()
    {
        QTest::addColumn<QString>("indikator");
        QTest::addColumn<double>("wert");
        QTest::addColumn<bool>("spalte");
        QTest::newRow("none") << "" << 0.0 << false;
        QTest::newRow("Monatszahl[0]") << "KiSt\\KIST_Monatszahl[0]" << 12.0 << true;
        QTest::newRow("Monatszahl[1]") << "KiSt\\KIST_Monatszahl[1]" << 3.0 << true;
        QTest::newRow("KirchgeldLautTabelle") << "KirchgeldLautTabelle" << 96.0 << true;
        QTest::newRow("KIStLautTabelle") << "KIStLautTabelle" << 10.0 << true;
        QTest::newRow("KIStLautTabelleNachPar32d") << "KIStLautTabelleNachPar32d" << 1.0 << true;
        QTest::newRow("GemeinsameKirchensteuer") << "GemeinsameKirchensteuer" << 1.0 << true;
        QTest::newRow("GemeinsameEinbehalteneKirchensteuer") << "GemeinsameEinbehalteneKirchensteuer" << 1.0 << true;
        QTest::newRow("GemeinsameVorauszahlungenKISt") << "GemeinsameVorauszahlungenKISt" << 1.0 << true;
        QTest::newRow("all zero") << "KIStLautTabelle" << 0.0 << false;
    }
    void vorauszahlungChurchColumn()
    {
        QFETCH(QString, indikator);
        QFETCH(double, wert);
        QFETCH(bool, spalte);
        musterfall();
        DateHelper::setToday(QDate(2019, 3, 2));
        TSteuer* t = aktuell();
        // The joint alternative is the result of the sample case; the
        // indicators are set on the computation the hint reads.
        if (!indikator.isEmpty()) {
            if (indikator.startsWith("KiSt"))
                t->setWert(indikator, int(wert));
            else
                t->setWert(indikator, wert);
        }
        t->setWert("EStVorausberechnung\\Quartal1VorauszahlungKiSt", EuroType::fromCents(10000));
        const QString h = run(&RepStrFuncSpVorauszahlungHint, 4, QString()).text;
        QCOMPARE(h.contains("Kirchen&shy;steuer"), spalte);
        // The sum takes the church tax in whether it is shown or not.
        QVERIFY(h.contains("1.966,08 €"));
    }

    void vorauszahlungBusinessAndContext()
    {
        musterfall();
        DateHelper::setToday(QDate(2019, 3, 2));
        const QString privat = run(&RepStrFuncSpVorauszahlungHint, 4, QString()).text;
        GlobalInst::instance().setBusinessVersion(true);
        QString h = run(&RepStrFuncSpVorauszahlungHint, 4, QString()).text;
        QVERIFY(h.contains("geleistet werden müssen"));
        QVERIFY(h.contains("bestimmt der Sachbearbeiter"));
        QVERIFY(h.contains("Wenn der Steuerbescheid vor dem 10.03.2019 kommt, sind folgende Vorauszahlungen zu erwarten."));
        QVERIFY(h.contains("Kommt der Bescheid später, sind es weniger"));
        QString back = h;
        back.replace("geleistet werden müssen", "auf Sie zukommen").replace("bestimmt der", "bestimmt Ihr");
        back.replace("<p>Wenn der Steuerbescheid vor dem 10.03.2019 kommt, sind folgende Vorauszahlungen zu erwarten.",
                     "<p>Wenn Sie den Steuerbescheid vor dem 10.03.2019 erhalten, könnten Sie folgende Vorauszahlungen erwarten.");
        back.replace("sind es weniger", "zahlen Sie weniger");
        QCOMPARE(back, privat);
        GlobalInst::instance().setBusinessVersion(false);
        parseStruct ps;
        ps.setSteuerKontext(5);
        QCOMPARE(run(&RepStrFuncSpVorauszahlungHint, 4, QString(), &ps).text, privat);
        QVERIFY(asserts().contains("index == -1 || ( index >= 0 && index < 5 )"));
    }

    // No case: the node stays as it was, nothing to report. A case without
    // its computation is reported.
    void vorauszahlungWithoutComputation()
    {
        QCOMPARE(run(&RepStrFuncSpVorauszahlungHint, 4, QString()).text, QStringLiteral("unverändert"));
        QVERIFY(asserts().isEmpty());
        musterfall();
        ProjektIndex::setSteuerberechnungHook(nullptr);
        QCOMPARE(run(&RepStrFuncSpVorauszahlungHint, 4, QString()).text, QStringLiteral("unverändert"));
        QVERIFY(asserts().contains("st"));
    }

    void formatBescheidStr_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("text");
        QTest::newRow("digits with dots, blanks, dashes") << "00 12.345-6" << "123456";
        QTest::newRow("zeros only") << "000" << "";
        QTest::newRow("a $ goes nowhere") << "0$GETSTEUER" << "GETSTEUER";
    }
    void formatBescheidStr()
    {
        QFETCH(QString, param);
        QTEST(run(&RepStrFuncSpGetBescheid, 1, param).text, "text");
    }

    // Without an assessment $GETBESCHEID and the explanations answer empty;
    // an action of no assessment macro leaves the node.
    void bescheidWithoutAssessment()
    {
        musterfall();
        QCOMPARE(run(&RepStrFuncSpGetBescheid, 0, "Festsetzung,wert").text, QString());
        QCOMPARE(run(&RepStrFuncSpGetBescheid, 2, ",,0").text, QString());
        QCOMPARE(run(&RepStrFuncSpGetBescheid, 7, "x").text, QStringLiteral("unverändert"));
        QCOMPARE(run(&RepStrFuncSpGetBescheid, 0, QString()).text, QStringLiteral("unverändert"));
    }

    // The current assessment of the case: records by name, formats, the
    // explanations per style; the tax office's texts go in literally.
    void bescheidOfTheCase_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("param");
        QTest::addColumn<int>("deco");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << 0 << "FestzusetzendeEinkommensteuer" << 0 << "5.231,00";
        QTest::newRow("amount, wert in capitals") << 0 << "FestzusetzendeEinkommensteuer,WERT" << 0
                                                  << StringHelper::getNumWithFlags(5231.0, 2);
        QTest::newRow("date") << 0 << "Bescheiddatum" << 0 << "01.06.2019";
        QTest::newRow("part after a dot") << 0 << "Bescheiddatum.Tag" << 0 << "0";
        QTest::newRow("unknown record") << 0 << "Unbekannt" << 0 << "0";
        QTest::newRow("text escaped for HTML") << 0 << "Hinweis" << 0 << "Vorläufig &lt;b&gt; $GETSTEUER";
        QTest::newRow("spouse's context") << 0 << "Bescheiddatum,,2" << 0 << "";
        QTest::newRow("explanations in HTML") << 2 << ",,0" << 0 << "Erstens.<br>Zweitens<br>Drittens";
        QTest::newRow("explanations in RTF") << 2 << ",,0" << 1 << "Erstens.}\\tablerow{\\tab Zweitens\\line Drittens";
        QTest::newRow("explanations with line feeds") << 2 << ",,0" << 2 << "Erstens.\nZweitens\nDrittens";
    }
    void bescheidOfTheCase()
    {
        QFETCH(int, action);
        QFETCH(QString, param);
        QFETCH(int, deco);
        Steuer* fall = musterfall();
        ElsterAPI::SteuerbescheidData d;
        d.steuernummer = QStringLiteral("11/000/12345");
        d.jahr = 2018;
        d.bescheiddatum = QDate(2019, 6, 1);
        d.werte = {{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("523100")},
                   {QStringLiteral("Hinweis"), QStringLiteral("Vorläufig <b> $GETSTEUER")},
                   {QStringLiteral("Erlaeuterung1"), QStringLiteral("Erstens.")},
                   {QStringLiteral("Erlaeuterung2"), QStringLiteral("Zweitens")},
                   {QStringLiteral("Erlaeuterung3"), QStringLiteral("Drittens")}};
        ElsterBDSListe_ liste(*fall, 0, true);
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(d))));
        parseStruct ps(fall, QString(), nullptr, deco);
        const Run r = run(&RepStrFuncSpGetBescheid, action, param, &ps);
        QTEST(r.text, "text");
    }

    void bescheidPrueferLine_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<int>("deco");
        QTest::addColumn<QString>("row");
        QTest::newRow("style 0, red") << "Einkommen,1234.5,Feld1,,,2,,,,true" << 0
            << "<tr><td>Einkommen</td><td class=\"rechts\">100,00 €</td><td class=\"rechts\">1.234,50 €</td>"
               "<td class=\"rechts\">-1.134,50 €</td><td>$IMAGE(STEUERSCH_PFEILE_ROT)</td>";
        QTest::newRow("one field compares against it") << "Steuer,100,Feld1,,,2,,,,true" << 0
            << "<tr><td>Steuer</td><td class=\"rechts\">100,00 €</td><td class=\"rechts\">100,00 €</td>"
               "<td class=\"rechts\">0,00 €</td><td>$IMAGE(STEUERSCH_PFEILE_GELB)</td>";
        QTest::newRow("sum of the names") << "S,0,Feld1|Feld2|Feld3,,,0,,,,true" << 0
            << "<tr><td>S</td><td class=\"rechts\">161 €</td><td class=\"rechts\">0 €</td>"
               "<td class=\"rechts\">161 €</td><td>$IMAGE(STEUERSCH_PFEILE_GRUEN)</td>";
        QTest::newRow("SUB: first less the others") << "S,0,Feld1|Feld2|Feld3,SUB,,2,,,," << 0
            << "<tr><td>S</td><td class=\"rechts\">39,00 €</td><td class=\"rechts\">0,00 €</td>"
               "<td class=\"rechts\">39,00 €</td><td>$IMAGE(STEUERSCH_PFEILE_ROT)</td>";
        QTest::newRow("SUB with empty first: the sum") << "S,0,|Feld2|Feld3,SUB,,2,,,,true" << 0
            << "<tr><td>S</td><td class=\"rechts\">61,00 €</td><td class=\"rechts\">0,00 €</td>"
               "<td class=\"rechts\">61,00 €</td><td>$IMAGE(STEUERSCH_PFEILE_GRUEN)</td>";
        QTest::newRow("negated, rounded up") << "S,10.5,Feld4,,auf,0,,,true,true" << 0
            << "<tr><td>S</td><td class=\"rechts\">-1 €</td><td class=\"rechts\">-11 €</td>"
               "<td class=\"rechts\">10 €</td><td>$IMAGE(STEUERSCH_PFEILE_GRUEN)</td>";
        QTest::newRow("RTF") << "S,5,Feld1,,,0,,,,true" << 1 << "S\\tab100 €\\tab5 €\\tab95 €\\tab";
    }
    void bescheidPrueferLine()
    {
        QFETCH(QString, param);
        QFETCH(int, deco);
        QFETCH(QString, row);
        auto* stand = new BescheidStandIn;
        stand->werte = {{"Feld1", "100"}, {"Feld2", "50"}, {"Feld3", "11"}, {"Feld4", "0.5"}};
        auto* factory = kxParserfunctionFactory::getParserfunctionFactory();
        factory->addFunction(QStringLiteral("BescheidStandIn"), stand, 3);
        parseStruct ps(nullptr, QString(), nullptr, deco);
        const QString out = run(&RepStrFuncSpBescheidPrueferLine, 0, param, &ps).text;
        factory->removeFunction(QStringLiteral("BescheidStandIn"), 3);
        QVERIFY2(out.startsWith(row), qPrintable(out));
        if (deco == 0) {
            QCOMPARE(out.count("class=\"rechts\""), 3);
            QCOMPARE(out.count("<td"), 5);
            QVERIFY(!out.contains("</tr>"));
        }
    }

    void bescheidPrueferLineArrowBytes()
    {
        auto* stand = new BescheidStandIn;
        stand->werte = {{"Feld1", "100"}};
        auto* factory = kxParserfunctionFactory::getParserfunctionFactory();
        factory->addFunction(QStringLiteral("BescheidStandIn"), stand, 3);
        parseStruct rtf(nullptr, QString(), nullptr, parseStruct::DECO_RTF);
        const QByteArray gruen = run(&RepStrFuncSpBescheidPrueferLine, 0, "S,5,Feld1,,,0,,,,true", &rtf).text.toLatin1();
        const QByteArray gelb = run(&RepStrFuncSpBescheidPrueferLine, 0, "S,100,Feld1,,,0,,,,true", &rtf).text.toLatin1();
        const QByteArray rot = run(&RepStrFuncSpBescheidPrueferLine, 0, "S,500,Feld1,,,0,,,,true", &rtf).text.toLatin1();
        factory->removeFunction(QStringLiteral("BescheidStandIn"), 3);
        auto pfeil = [](const QByteArray& row) { return row.mid(row.lastIndexOf("\\tab") + 4); };
        QCOMPARE(pfeil(gruen).toHex(' '), QByteArray("0c 30 0c 73 31 38 08 0c 34 20 79 20 0c 30 08 30 0c 30 0c 73 31 38"));
        QCOMPARE(pfeil(gelb).size(), 79);
        QVERIFY(pfeil(gelb).contains("\x09" "extred0" "\x09" "extgreen150" "\x09" "extblue0" "\x0c" "4 \xc3\xbe "));
        QCOMPARE(pfeil(rot).size(), 79);
        QVERIFY(pfeil(rot).contains("\x09" "extred200" "\x09" "extgreen0" "\x09" "extblue0" "\x0c" "4 \xc3\xbd "));
        QVERIFY(pfeil(rot).endsWith("\x09" "extred0" "\x09" "extgreen0" "\x09" "extblue0" "\x08" "0" "\x0c" "0" "\x0c" "s18"));
    }
};

QUON_TEST(TstRepdefSteuer)
#include "tst_repdefsteuer.moc"
