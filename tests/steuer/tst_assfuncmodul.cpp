// The business forms of a case, its cooperation bookings, the document box's
// texts, the user case id and the network installation, as form texts ask.
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/translation.h>
#include <steuer/assfunc.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/support/testmain.h>

#include <QUuid>

namespace {

using TaxTestCase::setze;

// Runs one form function without a parser context, so the function has to find the case by itself.
// The type is handed out only when parse() returns 1; for an unhandled name the caller's variable
// keeps its value and the text "nicht behandelt" fails the comparison.
QString call(const QString& name, const QString& args = QString(), int* type = nullptr)
{
    AssiUserParserfunction f;
    QString result = QStringLiteral("unverändert");
    int t = -1;
    if (f.parse(name, args, result, t, nullptr) != 1)
        return QStringLiteral("nicht behandelt");
    if (type)
        *type = t;
    return result;
}

using TaxTestCase::neuerFall;

// Each letter writes one amount into a record of the taxpayer: G trade tax, U VAT, E the
// income-surplus statement. The letters are independent, so "GUE" fills all three and an empty
// text none.
void fill(Steuer* s, const QString& records)
{
    if (records.contains(QLatin1Char('G')))
        setze(s, "Gst_[M]\\Gst0001_\\gst_Gewinn", EuroType(1200));
    if (records.contains(QLatin1Char('U')))
        setze(s, "Ust_[M]\\Ust0001_\\ust_Umsaetze19", EuroType(5000));
    if (records.contains(QLatin1Char('E')))
        setze(s, "Kont_[M]\\Eur0001_\\eur_Betriebseinnahmen", EuroType(8000));
}

} // namespace

class AssiFuncModulTest : public QObject
{
    Q_OBJECT

private slots:
    // The project mode and the options outlive a case, so deleting the cases is not enough.
    // Without these resets, a folder or role set by a networkSetup row would still hold in later
    // tests.
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        KLT::Project::setCurrentModi(0);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("Datenordner"), QStringLiteral("Netzwerk"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("Rolle"), QStringLiteral("Netzwerk"));
    }

    // The catch-all form content exists in the income-surplus mode; a flag
    // holds when the case is one and fills the return of the flag.
    void catchAllFlags_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::newRow("trade tax filled") << quint32(0x200) << "G" << "istEUEGST" << "1";
        // The other two records are filled here, so the flag must look at its own return and not
        // at whether the case holds any data.
        QTest::newRow("trade tax empty") << quint32(0x200) << "UE" << "istEUEGST" << "0";
        QTest::newRow("VAT filled") << quint32(0x200) << "U" << "istEUEUST" << "1";
        QTest::newRow("statement filled") << quint32(0x200) << "E" << "istEUEEUR" << "1";
        QTest::newRow("statement empty") << quint32(0x200) << "" << "istEUEEUR" << "0";
        // All three records are filled, so the 0 can come only from the mode.
        QTest::newRow("income tax mode has none") << quint32(1) << "GUE" << "istEUEGST" << "0";
    }
    void catchAllFlags()
    {
        QFETCH(quint32, mode);
        QFETCH(QString, records);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        KLT::Project::setCurrentModi(mode);
        fill(neuerFall(), records);
        QCOMPARE(call(name), answer);
    }

    void formContent_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("name");
        // Empty asks for both persons. The rows also use 0 for nobody, 2 for the spouse and the
        // letters M and B.
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("answer");
        QTest::newRow("EUR, both by default") << "E" << "containsEUR" << "" << "1";
        QTest::newRow("EUR for the spouse") << "E" << "containsEUR" << "2" << "1";
        QTest::newRow("EUR for nobody") << "E" << "containsEUR" << "0" << "0";
        QTest::newRow("EUR empty") << "GU" << "containsEUR" << "" << "0";
        QTest::newRow("UST") << "U" << "containsUST" << "M" << "1";
        QTest::newRow("GST") << "G" << "containsGST" << "B" << "1";
        // The last three rows fill every record fill() knows, so their 0 does not come from an
        // empty case.
        QTest::newRow("34A never in the form set") << "GUE" << "contains34A" << "" << "0";
        QTest::newRow("GST1D never in the form set") << "GUE" << "containsGST1D" << "" << "0";
        QTest::newRow("GST1A never in the form set") << "GUE" << "containsGST1A" << "" << "0";
    }
    void formContent()
    {
        QFETCH(QString, records);
        QFETCH(QString, name);
        QFETCH(QString, owner);
        QFETCH(QString, answer);
        KLT::Project::setCurrentModi(1);
        fill(neuerFall(), records);
        QCOMPARE(call(name, owner), answer);
    }

    void withoutCaseEveryFunctionAnswersItsDefault_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        // Each name serves both as the row's title and as the function to call. generateUserFallId
        // has its own row because its default is an empty text, not 0.
        for (const char* n : {"istEUEGST", "istEUEUST", "istEUEEUR", "containsEUR", "containsUST", "contains34A",
                              "containsGST1D", "containsGST1A", "containsGST", "hasZorvaneCooparationBookings",
                              "isDokaloEingerichtet", "isDokaloTamrikkonto"})
            QTest::newRow(n) << n << "0";
        QTest::newRow("generateUserFallId") << "generateUserFallId" << "";
    }
    void withoutCaseEveryFunctionAnswersItsDefault()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        // The istEUE flags can answer 1 in this mode, so their 0 shows the lack of a case and not
        // the wrong mode.
        KLT::Project::setCurrentModi(0x200);
        kx_deleteAllSteuerPtr();
        QCOMPARE(call(name), answer);
    }

    void cooperationBookings_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("answer");
        QTest::newRow("cooperation") << "COOPERATION" << "1";
        QTest::newRow("product") << "ZELVANTO" << "0";
        QTest::newRow("csv import") << "LOCAL" << "0";
    }
    void cooperationBookings()
    {
        QFETCH(QString, source);
        QFETCH(QString, answer);
        Steuer* s = neuerFall();
        // The first booking is LOCAL in each row, so only the second decides. In the "cooperation"
        // row a search that stopped at the first booking would wrongly give 0.
        setze(s, "Ad_[M]\\Sks0001_\\Buchung{1}\\Quelle", QStringLiteral("LOCAL"));
        setze(s, "Ad_[M]\\Sks0001_\\Buchung{2}\\Quelle", source);
        QCOMPARE(call(QStringLiteral("hasZorvaneCooparationBookings")), answer);
    }

    // Outside modes 1, 4 and 0x10000 the document box is never set up.
    void dokaloOutsideItsModes()
    {
        neuerFall();
        KLT::Project::setCurrentModi(2);
        // The option is switched on so that the answers of 0 below cannot come from a box that was
        // not set up.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("DokaloEingerichtet"),
                                                       QStringLiteral("FileProperties"));
        QCOMPARE(call(QStringLiteral("isDokaloEingerichtet")), QStringLiteral("0"));
        QCOMPARE(call(QStringLiteral("isDokaloTamrikkonto")), QStringLiteral("0"));
        // Without a login the box is not the account's, set up or not.
        KLT::Project::setCurrentModi(1);
        QCOMPARE(call(QStringLiteral("isDokaloEingerichtet")), QStringLiteral("0"));
        // cleanup() does not reset this option, so the test sets it back itself before other tests
        // ask about the box.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("DokaloEingerichtet"),
                                                       QStringLiteral("FileProperties"));
    }

    void dokaloTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("answer");
        // The expected texts are built from the translated name, so they follow the translation
        // instead of repeating it.
        const QString box = kx_translate(QStringLiteral("DOKALO"), nullptr);
        QTest::newRow("title by default") << "getDokaloTitle" << "" << box;
        QTest::newRow("text in capitals")
            << "getDokaloTitle" << "TEXT"
            << QStringLiteral("Richten Sie Ihre %1 ein, um Ihre Belege in diese Steuererklärung zu übernehmen.").arg(box);
        QTest::newRow("icon") << "getDokaloIcon" << "" << "ICON_DOKALO_INAKTIV";
        QTest::newRow("icon with prefix") << "getDokaloIcon" << "Prefix" << "kxfile:///ICON_DOKALO_INAKTIV.png";
    }
    void dokaloTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QString, answer);
        neuerFall();
        // Starts at a value other than the expected one, so the check of ERG_TEXT below proves
        // that the function set the type.
        int type = -1;
        QCOMPARE(call(name, args, &type), answer);
        QCOMPARE(type, int(ERG_TEXT));
    }

    // One id per case and person: the same each time, both persons' the
    // taxpayer's, the spouse's another, another case's another.
    void userCaseId()
    {
        neuerFall();
        const QString taxpayer = call(QStringLiteral("generateUserFallId"), QStringLiteral("1"));
        // QUuid gives a null id for text it cannot read, so this also catches the "nicht
        // behandelt" and "unverändert" texts of call().
        QVERIFY(!QUuid(taxpayer).isNull());
        QCOMPARE(call(QStringLiteral("generateUserFallId"), QStringLiteral("1")), taxpayer);
        // 3 asks for both persons, as does the call without an owner below; both must give the id
        // already made for the taxpayer.
        QCOMPARE(call(QStringLiteral("generateUserFallId"), QStringLiteral("3")), taxpayer);
        QCOMPARE(call(QStringLiteral("generateUserFallId")), taxpayer);
        const QString spouse = call(QStringLiteral("generateUserFallId"), QStringLiteral("2"));
        QVERIFY(!QUuid(spouse).isNull());
        QVERIFY(spouse != taxpayer);
        // Empties the stored FallUUID before the next case is made, so that the first case's id is
        // not there to be found again.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("FallUUID"),
                                                       QStringLiteral("FileProperties"));
        neuerFall();
        QVERIFY(call(QStringLiteral("generateUserFallId"), QStringLiteral("1")) != taxpayer);
    }

    void networkSetup_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("server");
        // A role alone does not make a network: without a data folder both answers are 0, even
        // with the role Server. The server answer needs both values, as the last row shows.
        QTest::newRow("single user") << "" << "Server" << "0" << "0";
        QTest::newRow("network client") << "/srv/quon" << "" << "1" << "0";
        QTest::newRow("network server") << "/srv/quon" << "Server" << "1" << "1";
    }
    void networkSetup()
    {
        QFETCH(QString, folder);
        QFETCH(QString, role);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(folder), QStringLiteral("Datenordner"), QStringLiteral("Netzwerk"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(role), QStringLiteral("Rolle"), QStringLiteral("Netzwerk"));
        // QTEST reads the expected value from the named data column itself, which is why network
        // and server are not fetched above. No case is made here, so the answers rest on the two
        // options.
        QTEST(call(QStringLiteral("isNetworkSetup")), "network");
        QTEST(call(QStringLiteral("isNetworkSetupServer")), "server");
    }
};

// The moc file has to be included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QUON_TEST(AssiFuncModulTest)
#include "tst_assfuncmodul.moc"
