// The checks among the form texts' functions: a return handed to the
// sending service still pending, the old pre-deduction of provident
// expenses used up, the simplified employee form possible, and the
// participating advisor's settings; each answered from the case or the
// options, "0" without a case.
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elstersettings.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <steuer/assfunc.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

namespace {

using TaxTestCase::setze;

struct Call {
    QString result = QStringLiteral("unverändert");
    int type = 0;
};

Call call(const QString& name, const QString& args = QString())
{
    AssiUserParserfunction f;
    Call c;
    if (f.parse(name, args, c.result, c.type, nullptr) != 1)
        c.result = QStringLiteral("nicht behandelt");
    return c;
}

Steuer* neuerFall(int jahr = 2018)
{
    kx_deleteAllSteuerPtr();
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(jahr);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), QStringLiteral("Max"));
    return fall;
}

void ehegatte(Steuer* fall)
{
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), 1);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_VerheiratetSeit"), QStringLiteral("01.06.2010"));
    setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Eva"));
}

void lohn(Steuer* fall, const char* person, qint64 brutto, qint64 rvAG)
{
    const QString card = QStringLiteral("Ad_[%1]\\Sts0000_\\Sts0003_\\").arg(QLatin1String(person));
    setze(fall, card + QStringLiteral("Bruttoarbeitslohn"), EuroType::fromCents(brutto));
    if (rvAG > 0) {
        setze(fall, card + QStringLiteral("RentenversicherungAG"), EuroType::fromCents(rvAG));
        setze(fall, card + QStringLiteral("RentenversicherungAN"), EuroType::fromCents(rvAG));
    }
}

kltAbgabeDaten sendedienst(BesitzerType besitzer, int status, const QDate& tag)
{
    kltAbgabeDaten r(kltAbgabeDaten::VorgangSendedienst, besitzer);
    r.setZeitpunkt(QDateTime(tag, QTime(9, 0)));
    r.setTicket(QStringLiteral("versand-%1").arg(tag.day()));
    r.setSendedienstStatus(status);
    return r;
}

} // namespace

class TstAssFuncPruefungen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        kxOptionsGlobal::setStorePath(m_dir.filePath(QStringLiteral("quon.ini")));
        KLT::Project::setCurrentModi(0);
        GlobalInst::instance().setSteuerjahr(2018);
        ZeigeSteuer::install();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setSteuerberechnungHook(nullptr);
        kxOptionsGlobal::clearFileProperties();  // the filing records of the case
        kxOptionsGlobal::setStorePath(QString());
    }

    void withoutCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("abaIsPending") << "abaIsPending";
        QTest::newRow("isHBausgen") << "isHBausgen";
        QTest::newRow("istEST1Vmoeglich") << "istEST1Vmoeglich";
    }
    void withoutCase()
    {
        QFETCH(QString, name);
        kx_deleteAllSteuerPtr();
        const Call c = call(name, QStringLiteral("1"));
        QCOMPARE(c.result, QStringLiteral("0"));
        QCOMPARE(c.type, 1);
    }

    // Records: owner, status, day (a later day is newer). "updated": the
    // newest record is stored again with the status a later query learnt.
    void abaIsPending_data()
    {
        QTest::addColumn<QList<int>>("owners");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("updatedTo");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("expected");

        const int pending = kltAbgabeDaten::SendedienstAusstehend, done = kltAbgabeDaten::SendedienstUebermittelt;
        QTest::newRow("no sending") << QList<int>{} << QList<int>{} << -1 << "" << "0";
        QTest::newRow("taxpayer pending") << QList<int>{1} << QList<int>{pending} << -1 << "" << "1";
        QTest::newRow("taxpayer sent") << QList<int>{1} << QList<int>{done} << -1 << "1" << "0";
        QTest::newRow("later status kept: now sent") << QList<int>{1} << QList<int>{pending} << done << "" << "0";
        QTest::newRow("later status kept: still pending") << QList<int>{1} << QList<int>{pending} << pending << "" << "1";
        QTest::newRow("older pending, newer sent") << QList<int>{1, 1} << QList<int>{pending, done} << -1 << "" << "0";
        QTest::newRow("owner 3 reads the taxpayer") << QList<int>{1} << QList<int>{pending} << -1 << "3" << "1";
        QTest::newRow("spouse's own") << QList<int>{2} << QList<int>{pending} << -1 << "2" << "1";
        QTest::newRow("spouse's is not the taxpayer's") << QList<int>{2} << QList<int>{pending} << -1 << "1" << "0";
        QTest::newRow("joint return for the spouse") << QList<int>{3} << QList<int>{pending} << -1 << "2" << "1";
        QTest::newRow("unknown status") << QList<int>{1} << QList<int>{0} << -1 << "" << "0";
    }
    void abaIsPending()
    {
        QFETCH(QList<int>, owners);
        QFETCH(QList<int>, statuses);
        QFETCH(int, updatedTo);
        QFETCH(QString, args);
        QFETCH(QString, expected);
        Steuer* fall = neuerFall();
        ehegatte(fall);
        kltAbgabeDaten last;
        for (int i = 0; i < owners.size(); ++i) {
            last = sendedienst(BesitzerType(owners.at(i)), statuses.at(i), QDate(2019, 4, 1 + i));
            QVERIFY(AbgabeContainer().update(last));
        }
        if (updatedTo >= 0) {
            last.setSendedienstStatus(updatedTo);
            QVERIFY(AbgabeContainer().update(last));
        }
        QCOMPARE(call(QStringLiteral("abaIsPending"), args).result, expected);
    }

    void sendedienstStatusSurvivesTheRecordText()
    {
        const kltAbgabeDaten r =
            sendedienst(BESITZER_STPFL, kltAbgabeDaten::SendedienstAusstehend, QDate(2019, 4, 2));
        bool ok = false;
        const kltAbgabeDaten back = kltAbgabeDaten::fromJson(r.toJson(), &ok);
        QVERIFY(ok);
        QCOMPARE(back.getSendedienstStatus(), int(kltAbgabeDaten::SendedienstAusstehend));
        QVERIFY(back == r);
    }

    // The hand computations of docs/taxcalc.md ("Pre-deduction of the old law").
    void isHBausgen_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<bool>("paar");
        QTest::addColumn<qint64>("lohnMann");
        QTest::addColumn<qint64>("rvMann");
        QTest::addColumn<qint64>("lohnFrau");
        QTest::addColumn<qint64>("rvFrau");
        QTest::addColumn<qint64>("rest");
        QTest::addColumn<QString>("expected");

        QTest::newRow("3,000 wages: 120 left") << 2018 << false << qint64(300000) << qint64(27900) << qint64(0)
                                              << qint64(0) << qint64(12000) << "0";
        QTest::newRow("3,750 wages: used up") << 2018 << false << qint64(375000) << qint64(34875) << qint64(0)
                                             << qint64(0) << qint64(0) << "1";
        QTest::newRow("40,000 wages: used up") << 2018 << false << qint64(4000000) << qint64(372000) << qint64(0)
                                              << qint64(0) << qint64(0) << "1";
        QTest::newRow("no employer's share: not reduced") << 2018 << false << qint64(4000000) << qint64(0)
                                                          << qint64(0) << qint64(0) << qint64(60000) << "0";
        QTest::newRow("couple, 5,000 with share, 2,000 without: 400 left")
            << 2018 << true << qint64(500000) << qint64(46500) << qint64(200000) << qint64(0) << qint64(40000) << "0";
        QTest::newRow("couple, 7,500 with share: used up")
            << 2018 << true << qint64(500000) << qint64(46500) << qint64(250000) << qint64(23250) << qint64(0) << "1";
        QTest::newRow("2019: 300") << 2019 << false << qint64(100000) << qint64(9300) << qint64(0) << qint64(0)
                                   << qint64(14000) << "0";
        QTest::newRow("2020: none any more") << 2020 << false << qint64(100000) << qint64(9300) << qint64(0)
                                             << qint64(0) << qint64(0) << "1";
    }
    void isHBausgen()
    {
        QFETCH(int, jahr);
        QFETCH(bool, paar);
        QFETCH(qint64, lohnMann);
        QFETCH(qint64, rvMann);
        QFETCH(qint64, lohnFrau);
        QFETCH(qint64, rvFrau);
        QFETCH(qint64, rest);
        QFETCH(QString, expected);
        GlobalInst::instance().setSteuerjahr(jahr);
        Steuer* fall = neuerFall(jahr);
        if (paar)
            ehegatte(fall);
        lohn(fall, "M", lohnMann, rvMann);
        if (paar)
            lohn(fall, "F", lohnFrau, rvFrau);
        TSteuer* t = ProjektIndex::activeIndex().getSteuerberechnungPtr()->SteuerBerechnung(true);
        QVERIFY(t);
        EuroType vorweg, kuerzung, verbleibend, abziehbar;
        QCOMPARE(t->SonderausgabenVerbleibenderVorwegabzug(vorweg, kuerzung, verbleibend, abziehbar).cents(), rest);
        QCOMPARE(vorweg.cents() - kuerzung.cents(), rest);
        QVERIFY(abziehbar.cents() <= rest);
        QCOMPARE(call(QStringLiteral("isHBausgen")).result, expected);
    }

    void istEST1Vmoeglich_data()
    {
        QTest::addColumn<qint64>("lohn");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wages only") << qint64(3000000) << "" << "1";
        QTest::newRow("no wages") << qint64(0) << "" << "0";
        QTest::newRow("capital income") << qint64(3000000) << "Kap_[M]\\Kap0001_\\Kapitalertraege" << "0";
        QTest::newRow("spouse's capital income") << qint64(3000000) << "Kap_[F]\\Kap0001_\\Kapitalertraege" << "0";
        QTest::newRow("pension") << qint64(3000000) << "R_[M]\\R0001_\\Rentenbetrag" << "0";
        QTest::newRow("capital lines of the annex") << qint64(3000000) << "Kv_[M]\\Kv10u11_\\Zeile10" << "0";
        QTest::newRow("business") << qint64(3000000) << "Ge_[M]\\Ge0001_\\Gewinn" << "0";
        QTest::newRow("a plant") << qint64(3000000) << "G_[M]\\Pv0001_\\Anlagenart" << "0";
        QTest::newRow("donations do not stand in the way") << qint64(3000000) << "So_[M]\\So0001_\\Spenden" << "1";
    }
    void istEST1Vmoeglich()
    {
        QFETCH(qint64, lohn);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Steuer* fall = neuerFall();
        ehegatte(fall);
        if (lohn > 0)
            ::lohn(fall, "M", lohn, 0);
        if (!path.isEmpty())
            setze(fall, path, EuroType::fromCents(50000));
        QCOMPARE(call(QStringLiteral("istEST1Vmoeglich")).result, expected);
    }

    void isGlobalMitwirkenderActiveValid_data()
    {
        QTest::addColumn<QStringList>("values");  // Name, Strasse, Hausnummer, PLZ, Ort, Telefon
        QTest::addColumn<QString>("expected");
        QTest::newRow("nobody entered") << QStringList{"", "", "", "", "", ""} << "1";
        QTest::newRow("complete") << QStringList{"Kanzlei Roth", "Hauptstr.", "4", "10115", "Berlin", "030 / 12345"}
                                  << "1";
        QTest::newRow("name only") << QStringList{"Kanzlei Roth", "", "", "", "", ""} << "0";
        QTest::newRow("postcode of four digits")
            << QStringList{"Kanzlei Roth", "Hauptstr.", "4", "1011", "Berlin", ""} << "0";
        QTest::newRow("telephone with letters")
            << QStringList{"Kanzlei Roth", "Hauptstr.", "4", "10115", "Berlin", "null-dreißig"} << "0";
        QTest::newRow("telephone alone") << QStringList{"", "", "", "", "", "030 12345"} << "0";
    }
    void isGlobalMitwirkenderActiveValid()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        const QStringList fields{"Name", "Strasse", "Hausnummer", "PLZ", "Ort", "Telefon"};
        for (int i = 0; i < fields.size(); ++i)
            QVERIFY(kltElsterSettings::setMitwirkender(fields.at(i), values.at(i)));
        // Answered without a case too: the settings are the program's.
        kx_deleteAllSteuerPtr();
        const Call c = call(QStringLiteral("isGlobalMitwirkenderActiveValid"));
        QCOMPARE(c.result, expected);
        QCOMPARE(c.type, 1);
    }
};

QUON_TEST(TstAssFuncPruefungen)
#include "tst_assfuncpruefungen.moc"
