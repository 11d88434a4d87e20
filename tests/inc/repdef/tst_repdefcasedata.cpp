// The case data macros that read the case's numbers, persons and
// computation, the letter folders, and the title of the last dialog.
#include <inc/repdef/repdefsp.h>
#include <platform/core/globalinst.h>
#include <platform/core/musterbriefdirectory.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/mandantglobal.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <steuer/assfunc.h>
#include <tests/inc/repdef/reportstate.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/support/testmain.h>

#include <QDir>

namespace {

using TaxTestCase::setze;

QString expand(const QString& text, parseStruct* ps = nullptr)
{
    return kx_macroPlain(kx_replaceMacroText(text, ps, nullptr));
}

using TaxTestCase::neuerFall;

// A parse context of a page of the person (1 taxpayer, 2 spouse).
struct PageOf {
    explicit PageOf(int owner) { dialog.setProperty("besitzer", owner); ps.setDialog(&dialog); }
    QObject dialog;
    parseStruct ps;
};

bool asserted(const QString& fragment)
{
    for (const auto& a : KltPlatformApi::LogCapture::asserts())
        if (a.text.contains(fragment))
            return true;
    return false;
}

} // namespace

class TstRepdefCaseData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (auto* factory = kxParserfunctionFactory::getParserfunctionFactory())
            if (!factory->getFunction(QStringLiteral("AssiUserFunc"), 3))
                factory->addFunction(QStringLiteral("AssiUserFunc"), new AssiUserParserfunction, 3);
    }
    void init() { ReportState::begin(); }
    void cleanup() { ReportState::end(); }

    void steuernummer_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("jointOk");
        QTest::addColumn<bool>("spouseOwn");
        QTest::addColumn<QString>("answer");
        QTest::newRow("taxpayer, joint number") << 1 << true << true << "21/815/08150";
        QTest::newRow("spouse with her own number") << 2 << true << true << "33/123/45678";
        QTest::newRow("spouse without her own: the joint one") << 2 << true << false << "21/815/08150";
        QTest::newRow("taxpayer without a valid number") << 1 << false << true << "nicht vorhanden";
        QTest::newRow("spouse, only her own") << 2 << false << true << "33/123/45678";
        QTest::newRow("spouse, none") << 2 << false << false << "nicht vorhanden";
    }
    void steuernummer()
    {
        QFETCH(int, owner);
        QFETCH(bool, jointOk);
        QFETCH(bool, spouseOwn);
        Steuer* s = neuerFall();
        setze(s, "Ad_[M]\\Ad0031_\\ad31_Steuernummer.Beide", QStringLiteral("21/815/08150"));
        setze(s, "Ad_[M]\\Ad0031_\\ad31_SteuernummerOk.Beide", jointOk ? 1 : 0);
        setze(s, "Ad_[M]\\Ad0031_\\ad31_Steuernummer.Frau", QStringLiteral("33/123/45678"));
        setze(s, "Ad_[M]\\Ad0031_\\ad31_hatAngabenGatte", spouseOwn ? 1 : 0);
        setze(s, "Ad_[M]\\Ad0031_\\ad31_SteuernummerOk.Frau", spouseOwn ? 1 : 0);
        PageOf page(owner);
        QTEST(expand(QStringLiteral("$STEUERNUMMER"), &page.ps), "answer");
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
    }

    // Without a page there is no person: the taxpayer's, and it is reported.
    void numbersWithoutContext()
    {
        Steuer* s = neuerFall();
        setze(s, "Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString", QStringLiteral("12345678901"));
        QCOMPARE(expand(QStringLiteral("$IDENTIFIKATIONSNUMMER")), QStringLiteral("12345678901"));
        QVERIFY(asserted(QStringLiteral("nullptr Kontext ohne MannFrau bezug")));
        QCOMPARE(expand(QStringLiteral("$STEUERNUMMER")), QStringLiteral("nicht vorhanden"));
        QVERIFY(asserted(QStringLiteral("Kontext fehlt MannFrau bezug")));
    }

    void identifikationsnummer_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("taxpayer");
        QTest::addColumn<QString>("spouse");
        QTest::addColumn<QString>("answer");
        QTest::newRow("taxpayer") << 1 << "12345678901" << "98765432109" << "12345678901";
        QTest::newRow("spouse") << 2 << "12345678901" << "98765432109" << "98765432109";
        QTest::newRow("spouse without number") << 2 << "12345678901" << "" << "nicht vorhanden";
        // A number is the case's data: it goes in as written.
        QTest::newRow("no macro in a number") << 1 << "$PERSON(0)" << "" << "$PERSON(0)";
    }
    void identifikationsnummer()
    {
        QFETCH(int, owner);
        QFETCH(QString, taxpayer);
        QFETCH(QString, spouse);
        Steuer* s = neuerFall();
        setze(s, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("Max"));
        setze(s, "Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString", taxpayer);
        setze(s, "Aa_[M]\\Aa0006_\\aa6_IdentifikationsnummerString", spouse);
        PageOf page(owner);
        QTEST(expand(QStringLiteral("$IDENTIFIKATIONSNUMMER"), &page.ps), "answer");
    }

    void personIcon_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<int>("anrede");
        QTest::addColumn<int>("sameSex");
        QTest::addColumn<QString>("answer");
        QTest::newRow("M, a man") << "M" << 1 << 0 << "ICON_HEADERMANN";
        QTest::newRow("M, a woman") << "M" << 2 << 0 << "ICON_HEADERFRAU2";
        QTest::newRow("F, married couple") << "F" << 1 << 0 << "ICON_HEADERFRAU";
        QTest::newRow("F, two men") << "F" << 1 << 1 << "ICON_HEADERMANN2";
        QTest::newRow("F, two women") << "F" << 2 << 1 << "ICON_HEADERFRAU";
        QTest::newRow("other parameter") << "B" << 1 << 0 << "";
    }
    void personIcon()
    {
        QFETCH(QString, parameter);
        QFETCH(int, anrede);
        QFETCH(int, sameSex);
        Steuer* s = neuerFall();
        setze(s, "Aa_[M]\\Aa0001_\\aa1_Anrede", anrede);
        setze(s, "Aa_[M]\\Aa0001_\\aa1_GleichgeschlechtlicheEhe", sameSex);
        QTEST(expand(QStringLiteral("$PERSONICON(%1)").arg(parameter)), "answer");
    }

    void personIconWithoutRecord()
    {
        neuerFall();
        QCOMPARE(expand(QStringLiteral("$PERSONICON(M)")), QStringLiteral("ICON_HEADERMANN"));
        QCOMPARE(expand(QStringLiteral("$PERSONICON(F)")), QStringLiteral("ICON_HEADERFRAU"));
    }

    // The context follows the assessment the couple chose.
    void steuerKontext_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty: the taxpayer, individual") << 4 << "" << "3";
        QTest::newRow("F, individual") << 4 << "F" << "4";
        QTest::newRow("B: both, the main computation") << 4 << "B" << "0";
        QTest::newRow("F, separate") << 8 << "F" << "2";
        QTest::newRow("M, separate") << 8 << "M" << "1";
        QTest::newRow("F, joint") << 2 << "F" << "0";
    }
    void steuerKontext()
    {
        QFETCH(int, kind);
        QFETCH(QString, parameter);
        ZeigeSteuer::install();
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        TaxTestCase::ehepaar(ProjektIndex::activeIndex());
        TSteuer* t = ProjektIndex::activeIndex().getSteuerberechnungPtr()->SteuerBerechnung(true);
        QVERIFY(t && t->Grunddaten().getBesondereVeranlagungMoeglich());
        t->Grunddaten().setVeranlagungsart(kind);
        QTEST(expand(QStringLiteral("$STEUERKONTEXT(%1)").arg(parameter)), "answer");
    }

    void kmPauschale()
    {
        neuerFall();
        QCOMPARE(expand(QStringLiteral("$GETKMPKWPAUSCHAL")), QStringLiteral("0,30"));
    }

    void generateEtin_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("answer");
        QTest::newRow("taxpayer") << quint32(1) << "0" << "MSTRMX18A01";
        QTest::newRow("spouse") << quint32(1) << "1" << "MSTREV18A02";
        QTest::newRow("no third person") << quint32(1) << "2" << "";
        QTest::newRow("not a number: the taxpayer") << quint32(1) << "x" << "MSTRMX18A01";
        QTest::newRow("outside its modes") << quint32(0x200) << "0" << "";
    }
    void generateEtin()
    {
        QFETCH(quint32, mode);
        QFETCH(QString, parameter);
        KLT::Project::setCurrentModi(mode);
        Steuer* s = neuerFall();
        setze(s, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("Max"));
        setze(s, "Aa_[M]\\Aa0001_\\aa1_Familienstand", 1);
        setze(s, "Aa_[M]\\Aa0006_\\aa6_Vorname", QStringLiteral("Eva"));
        s->GetDB(QStringLiteral("Aa_[M]"), true)->getVar(QStringLiteral("aa_Abgabe_ETin[0]"), QString(), true)->setValue(DatenTyp(QStringLiteral("MSTRMX18A01")));
        s->GetDB(QStringLiteral("Aa_[M]"), true)->getVar(QStringLiteral("aa_Abgabe_ETin[1]"), QString(), true)->setValue(DatenTyp(QStringLiteral("MSTREV18A02")));
        QTEST(expand(QStringLiteral("$GENERATEETIN(%1)").arg(parameter)), "answer");
    }

    // The folders are the program's, joined with the platform's separator
    // and ending in it; in client-management mode the client's folder.
    void letterFolders_data()
    {
        QTest::addColumn<bool>("clients");
        QTest::addColumn<QString>("ownOption");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("customised");
        const QString sep = QDir::separator();
        QTest::newRow("single user") << false << "" << "L" << "L" + sep + "eigene";
        QTest::newRow("clients") << true << "" << "/mandanten" + sep + "Huber" << "/mandanten" + sep + "Eigene Musterschreiben";
        QTest::newRow("own templates") << false << "/vorlagen" << "L" << "/vorlagen";
    }
    void letterFolders()
    {
        QFETCH(bool, clients);
        QFETCH(QString, ownOption);
        QFETCH(QString, letters);
        QFETCH(QString, customised);
        neuerFall();
        KLT::HelpMBriefe::setResolver([](QString& l, QString& c, bool, const QString& client, const QString& own) {
            l = client.isEmpty() ? QStringLiteral("L") : client;
            c = own.isEmpty() ? l + QDir::separator() + QStringLiteral("eigene") : own;
        });
        MandantGlobal* client = GetMandantGlobal(1);
        client->SetMandantenDir(QStringLiteral("/mandanten"));
        client->SetMandantDir(QStringLiteral("Huber"));
        VarkelParameter::setMVMode(clients ? 1 : 0);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(ownOption.isEmpty() ? QString() : QStringLiteral("1")),
                                                       QStringLiteral("MusterbriefeEigenesVorlagendir"), QString());
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(ownOption), QStringLiteral("MusterbriefeVorlagendir"), QString());
        const QString gotLetters = expand(QStringLiteral("$GET_BRIEFE_DIRECTORY"));
        const QString gotCustomised = expand(QStringLiteral("$GET_ANGEPASSTEVORLAGEN_DIRECTORY"));
        VarkelParameter::setMVMode(0);
        KLT::HelpMBriefe::setResolver(nullptr);
        QCOMPARE(gotLetters, letters + QDir::separator());
        QCOMPARE(gotCustomised, customised + QDir::separator());
    }

    // Without a folder the macros name none (never the file system's root).
    void letterFoldersWithoutFolder()
    {
        neuerFall();
        VarkelParameter::setMVMode(0);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("MusterbriefeEigenesVorlagendir"), QString());
        QCOMPARE(expand(QStringLiteral("$GET_BRIEFE_DIRECTORY")), QString());
        QCOMPARE(expand(QStringLiteral("$GET_ANGEPASSTEVORLAGEN_DIRECTORY")), QString());
    }

    void lastDialog()
    {
        neuerFall();
        kxNaviTree_ tree;
        kxNaviNode n;
        n.path = QStringLiteral("AA[M]\\AA0001");
        n.title = QStringLiteral("Persönliche Daten");
        n.dataPath = QStringLiteral("Aa_[M]\\Aa0001_");
        tree.addNode(n);
        kxNaviTree_* before = kxNaviTree_::getTree();
        kxNaviTree_::setTree(&tree);
        kxMainWidgetFactory::install(nullptr);
        // Before the first dialog: nothing to name, nothing to report.
        QCOMPARE(expand(QStringLiteral("$LASTDIALOG")), QString());
        QVERIFY(kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(QStringLiteral("aa[m]\\aa0001")));
        QCOMPARE(expand(QStringLiteral("$LASTDIALOG")), QStringLiteral("Persönliche Daten"));
        kxNaviTree_::setTree(nullptr);
        QCOMPARE(expand(QStringLiteral("$LASTDIALOG")), QString());
        QVERIFY(asserted(QStringLiteral("tree")));
        GetFensterStack(1)->KillAll(nullptr);
        kxMainWidgetFactory::uninstall();
        kxNaviTree_::setTree(before);
        QVERIFY(KltPlatformApi::LogCapture::asserts().size() == 1);
    }
};

QUON_TEST(TstRepdefCaseData)
#include "tst_repdefcasedata.moc"
