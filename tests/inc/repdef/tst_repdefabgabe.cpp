// The filing deadline, filing choice, case id, ELSTER field and filing
// property macros, expanded as form texts meet them.
#include <inc/repdef/repdefsp.h>
#include <platform/casefile/fallinfo.h>
#include <platform/cloud/abgabechoicecore.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/expressions/parserreplace.h>
#include <platform/system/log.h>
#include <tests/steuer/assicall.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>
#include <QUuid>

namespace {

QString expand(const QString& text)
{
    return kx_macroPlain(kx_replaceMacroText(text, nullptr, nullptr));
}

void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// A single employee with tax class VI: a mandatory assessment of 2018.
Steuer* pflichtfall()
{
    kx_deleteAllSteuerPtr();
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), DatenTyp(QStringLiteral("Max")));
    setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), DatenTyp(EuroType(30000.0)));
    setze(fall, QStringLiteral("Lst_[M]\\Lst0001_\\lst1_Steuerklasse"), DatenTyp(6));
    return fall;
}

using AssiTest::asserts;

} // namespace

class TestRepdefAbgabe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        kxOptionsGlobal::setStorePath(m_dir.filePath(QStringLiteral("quon.ini")));
        KLT::Project::setCurrentModi(0);
        GlobalInst::instance().setSteuerjahr(2018);
        DateHelper::setToday(QDate(2019, 5, 2));
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
        DateHelper::setToday(QDate());
        kxOptionsGlobal::setStorePath(QString());
    }

    void deadlineTitleAndText_data()
    {
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("title while filing") << "$GETABGABEFRISTTITLE(ABGEBEN)" << "Abgabefrist: 31.07.2019" << "";
        QTest::newRow("keyword trimmed and upper-cased") << "$GETABGABEFRISTTITLE( vorbereiten )"
                                                         << "Abgabefrist: 31.07.2019" << "";
        QTest::newRow("text while filing") << "$GETABGABEFRISTTEXT(ABGEBEN)"
                                           << "<p>Sie sind verpflichtet, die Einkommensteuererklärung 2018 bis zum "
                                              "31.07.2019 abzugeben (§ 149 AO).</p>"
                                           << "";
        QTest::newRow("Abgabe is no keyword") << "$GETABGABEFRISTTITLE(Abgabe)" << ""
                                              << "GETABGABEFRISTTITLE - Unbekannter Parameter Abgabe";
        QTest::newRow("empty keyword") << "$GETABGABEFRISTTEXT()" << "" << "GETABGABEFRISTTEXT - Unbekannter Parameter ";
        QTest::newRow("reasons") << "$GETABGABEFRISTGRUENDE()"
                                 << "<p>Sie sind zur Abgabe der Einkommensteuererklärung verpflichtet:</p><ul><li>Sie "
                                    "haben Arbeitslohn von mehreren Arbeitgebern gleichzeitig oder nach der "
                                    "Steuerklasse VI bezogen (§ 46 Abs. 2 Nr. 2 EStG).</li></ul>"
                                 << "";
    }
    void deadlineTitleAndText()
    {
        QFETCH(QString, macro);
        QFETCH(QString, meldung);
        pflichtfall();
        QTEST(expand(macro), "antwort");
        QCOMPARE(asserts(), meldung.isEmpty() ? QStringList() : QStringList{meldung});
    }

    void choiceElements_data()
    {
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("title of the choice made") << "$GETABGABECHOICE(1,TITLE)" << "Formulare drucken und abgeben";
        QTest::newRow("blanks and a third part") << "$GETABGABECHOICE(1, TITLE ,x)" << "Formulare drucken und abgeben";
        QTest::newRow("keyword in lower case is no element") << "$GETABGABECHOICE(1,icon)" << "";
        QTest::newRow("no comma") << "$GETABGABECHOICE(1)" << "";
        QTest::newRow("spouse still to choose") << "$GETABGABECHOICE(2,ICON)" << "ICON_INFO";
        QTest::newRow("command of the choice") << "$GETABGABECHOICE(1,COMMAND)" << "slot:///main/showPrintDialog(QString=1)";
    }
    void choiceElements()
    {
        QFETCH(QString, macro);
        pflichtfall();
        QVERIFY(KLT::AbgabeChoiceCore::instance().setManualChoice(BESITZER_STPFL, KLT::AbgabeChoiceCore::AbgabeFormular));
        QTEST(expand(macro), "antwort");
        QVERIFY(asserts().isEmpty());
    }

    void caseIdStaysAndGoesInLiterally()
    {
        pflichtfall();
        const QString id = expand(QStringLiteral("$GETFALLUUID()"));
        QVERIFY(QUuid(id).isNull() == false);
        QCOMPARE(expand(QStringLiteral("$GETFALLUUID(egal)")), id);
        QCOMPARE(KLT::global::kx_getFallUuid(ProjektIndex::activeIndex()), id);
    }

    void ericFieldLength_data()
    {
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<int>("meldungen");
        QTest::newRow("name of the taxpayer") << "$GET_ERICFELD_MAXLENGTH(0100201)" << "25" << 0;
        QTest::newRow("unknown field") << "$GET_ERICFELD_MAXLENGTH(9999999)" << "999" << 1;
    }
    void ericFieldLength()
    {
        QFETCH(QString, macro);
        QFETCH(int, meldungen);
        QTEST(expand(macro), "antwort");
        QCOMPARE(asserts().size(), meldungen);
    }

    void receiptTexts_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("anfang");
        QTest::addColumn<bool>("meldung");
        QTest::newRow("receipts only") << "true,false" << "<p>Mit dieser Einstellung" << false;
        QTest::newRow("annexes") << "false,true" << "<p>Ihre Angaben erfordern zwingend" << false;
        QTest::newRow("both") << "true,true,link" << "<p>Ihre Angaben erfordern zwingend" << false;
        QTest::newRow("neither, 0 and FALSE") << "0,FALSE" << "" << false;
        QTest::newRow("one part") << "true" << "" << true;
        QTest::newRow("four parts") << "true,true,a,b" << "" << true;
        QTest::newRow("empty first part") << ",true" << "" << true;
    }
    void receiptTexts()
    {
        QFETCH(QString, param);
        QFETCH(QString, anfang);
        QFETCH(bool, meldung);
        ReplaceDefBase table;
        RepNode node(2000, nullptr, &table, QStringLiteral("$GET_TEXT_ELSTER_SIG_BELEGE_NOTWENDIG"));
        RepStrFuncElster(&node, param);
        const QString text = node.getDestPlain();
        if (anfang.isEmpty())
            QCOMPARE(text, QString());
        else
            QVERIFY2(text.startsWith(anfang), qPrintable(text));
        QCOMPARE(asserts().size(), meldung ? 1 : 0);
    }

    void lastFilingProperties()
    {
        pflichtfall();
        QCOMPARE(expand(QStringLiteral("$LAST_ELSTERABGABE_PROPERTY(zeitpunkt)")), QString());
        kltAbgabeDaten elster(kltAbgabeDaten::VorgangElster, BESITZER_STPFL);
        elster.setZeitpunkt(QDateTime(QDate(2019, 3, 4), QTime(9, 30)));
        elster.setAuthentifiziert(true);
        QVERIFY(AbgabeContainer().update(elster));
        kltAbgabeDaten druck(kltAbgabeDaten::VorgangFormular, BESITZER_EHEGATTE);
        druck.setZeitpunkt(QDateTime(QDate(2019, 3, 5), QTime(9, 30)));
        druck.setTitel(QStringLiteral("$GETSTEUER(x) <b>"));
        QVERIFY(AbgabeContainer().update(druck));
        QCOMPARE(expand(QStringLiteral("$LAST_ELSTERABGABE_PROPERTY( zeitpunkt )")),
                 zDateTime(QDateTime(QDate(2019, 3, 4), QTime(9, 30))).getString());
        QCOMPARE(expand(QStringLiteral("$LAST_ELSTERABGABE_PROPERTY(authentifiziert)")), QStringLiteral("1"));
        QCOMPARE(expand(QStringLiteral("$LAST_ABGABE_PROPERTY(vorgang)")), QStringLiteral("2"));
        QCOMPARE(expand(QStringLiteral("$LAST_ABGABE_PROPERTY(vorgang,1)")), QStringLiteral("1"));
        QCOMPARE(expand(QStringLiteral("$LAST_FORMULARABGABE_PROPERTY(gedruckt)")), QStringLiteral("0"));
        // A record's text is never read as a macro.
        QCOMPARE(expand(QStringLiteral("$LAST_FORMULARABGABE_PROPERTY(titel)")), QStringLiteral("$GETSTEUER(x) <b>"));
        QVERIFY(asserts().isEmpty());
        QCOMPARE(expand(QStringLiteral("$LAST_ABGABE_PROPERTY(farbe)")), QString());
        QCOMPARE(asserts(), QStringList({QStringLiteral("Q_PROPERTY farbe nicht in kltAbgabeDaten gefunden. "
                                                        "Gegebenenfalls bitte ergänzen. Funktion wird abgebrochen.")}));
    }
};

QUON_TEST(TestRepdefAbgabe)
#include "tst_repdefabgabe.moc"
