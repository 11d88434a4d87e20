// The income basis of the open case for the association's portal.
#include "portalfixture.h"

#include <platform/core/datenbase.h>
#include <platform/expressions/parserreplace.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/support/testmain.h>

namespace {

// An empty case as project 0, deleted again at the end. Each test fills in only the fields it
// needs, so every line in the result comes from those.
struct OpenCase {
    Steuer* steuer;
    OpenCase()
    {
        ZeigeSteuer::install();
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        steuer = kx_neuesProjekt(ProjektIndex(0));
    }
    ~OpenCase() { DeleteSteuerPtr(true, ProjektIndex(0)); }
    void set(const QString& path, const QString& name, const DatenTyp& v) { steuer->getVar(name, path, true)->setValue(v); }
    // Without these two fields there is no spouse, and amounts entered for one do not count; see
    // the last row of signRulesAndRental_data().
    void married()
    {
        set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Familienstand"), DatenTyp(1));
        set(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname"), DatenTyp(QStringLiteral("Max")));
    }
    // Adds property number i to the list of one person: "M" and 0 give V_[M]\V0000_ and in it
    // V0001_[0]. Passing true creates the levels that are still missing.
    void property(const QString& person, int i, double receipts, double costs)
    {
        DatenBase* list = steuer->GetDB(QStringLiteral("V_[%1]\\V0000_").arg(person), true);
        DatenBase* p = list->GetDB(QStringLiteral("V0001_[%1]").arg(i), true);
        p->getVar(QStringLiteral("Einnahmen"), QString(), true)->setValue(DatenTyp(EuroType(receipts)));
        p->getVar(QStringLiteral("Werbungskosten"), QString(), true)->setValue(DatenTyp(EuroType(costs)));
    }
};

// One text per line, such as "Anlage N|Bruttoarbeitslohn|32000,50", so that form, designation,
// amount and order are compared in one go.
QStringList lines(const QList<KLT_YrmWebPortalBmgZeile>& zeilen)
{
    QStringList out;
    for (const KLT_YrmWebPortalBmgZeile& z : zeilen)
        out << QStringLiteral("%1|%2|%3").arg(z.getAnlage(), z.getBezeichnung(), z.getBetrag().getText());
    return out;
}

} // namespace

// berechneBMG() returns the total and fills two arguments: the rental flag and the lines behind
// the total. No PortalFixture is needed, since the basis comes from the open case alone.
class TestYrmBmg : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void singleWage()
    {
        OpenCase c;
        c.set(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(EuroType(32000.5)));
        // Starts as true to show that the computation clears the flag when there is no rental
        // income.
        bool rental = true;
        QList<KLT_YrmWebPortalBmgZeile> z;
        KLT_YrmWebPortal portal;
        QCOMPARE(portal.berechneBMG(rental, z).cents(), 3200050);
        QCOMPARE(lines(z), (QStringList{"Anlage N|Bruttoarbeitslohn|32000,50"}));
        QVERIFY(!rental);
    }

    void coupleWithDesignations()
    {
        OpenCase c;
        c.married();
        c.set(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(EuroType(30000)));
        c.set(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(EuroType(20000)));
        bool rental = false;
        QList<KLT_YrmWebPortalBmgZeile> z;
        KLT_YrmWebPortal portal;
        QCOMPARE(portal.berechneBMG(rental, z).cents(), 5000000);
        // The designations come from the same macros at run time, so the test does not fix their
        // wording. A single person's line, as in singleWage(), carries none.
        const QString stpfl = kx_replaceMacroText(QStringLiteral("$STEUERPFLICHTIGER"), nullptr, nullptr);
        const QString ehe = kx_replaceMacroText(QStringLiteral("$EHEPARTNER"), nullptr, nullptr);
        QCOMPARE(lines(z), (QStringList{"Anlage N|Bruttoarbeitslohn, " + stpfl + "|30000,00",
                                        "Anlage N|Bruttoarbeitslohn, " + ehe + "|20000,00"}));
    }

    // Sign rules: a loss on a positive line adds nothing, line 22 counts
    // by its absolute value; the rental lines set the flag.
    void signRulesAndRental_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("rental");
        // A loss of 500 gives neither a line nor a negative amount in the total.
        QTest::newRow("capital loss") << "Kap_[M]\\Kap0001_" << "Kapitalertraege" << -500.0 << QStringList{} << false;
        QTest::newRow("line 22 loss") << "SO_[M]\\Sos0001_" << "VeraeusserungGrundstuecke[0]" << -700.0
                                      << QStringList{"Anlage SO|Gewinn / Verlust aus Grundstücken und grundstücksgleichen Rechten|700,00"}
                                      << false;
        QTest::newRow("line 26 loss") << "V_[M]\\V0000_" << "AndereEinkuenfte" << -300.0
                                      << QStringList{"Anlage V|Andere Einkünfte|300,00"} << true;
        // Index 1 is the spouse's amount. The case has no spouse, so even a gain of 700 is left
        // out.
        QTest::newRow("spouse's pair without spouse") << "SO_[M]\\Sos0001_" << "VeraeusserungGrundstuecke[1]" << 700.0
                                                      << QStringList{} << false;
    }
    void signRulesAndRental()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(double, amount);
        QFETCH(QStringList, expected);
        QFETCH(bool, rental);
        OpenCase c;
        c.set(path, field, DatenTyp(EuroType(amount)));
        bool flag = false;
        QList<KLT_YrmWebPortalBmgZeile> z;
        KLT_YrmWebPortal portal;
        const EuroType total = portal.berechneBMG(flag, z);
        QCOMPARE(lines(z), expected);
        QCOMPARE(flag, rental);
        // An expected line counts with its absolute value in cents, so -700 gives 70000; without a
        // line the total must be 0.
        QCOMPARE(total.cents(), expected.isEmpty() ? 0 : qint64(qAbs(amount) * 100));
    }

    // Line 28: per property the greater of receipts and costs, the first 16.
    void properties()
    {
        OpenCase c;
        // Costs of 3000 exceed receipts of 1000, so this property counts with 3000.
        c.property(QStringLiteral("M"), 0, 1000, 3000);
        // Seventeen more properties make 18, each of these counting with its receipts of 100. The
        // first 16 give 3000 + 15 * 100 = 4500; with all 18 it would be 4700.
        for (int i = 1; i < 18; ++i)
            c.property(QStringLiteral("M"), i, 100, 50);
        bool flag = false;
        QList<KLT_YrmWebPortalBmgZeile> z;
        KLT_YrmWebPortal portal;
        QCOMPARE(portal.berechneBMG(flag, z).cents(), 300000 + 15 * 10000);
        // All properties together make a single line, not one each.
        QCOMPARE(lines(z), (QStringList{"Anlage V|Höherer Wert aus Einnahmen oder Werbungskosten|4500,00"}));
        QVERIFY(flag);
    }

    void noComputation()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Makes sure that no case is open under the index that is active afterwards.
        DeleteSteuerPtr(true, ProjektIndex(0));
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        // Flag and list start out filled, to show that both are reset even when there is nothing
        // to compute.
        bool flag = true;
        QList<KLT_YrmWebPortalBmgZeile> z{KLT_YrmWebPortalBmgZeile("a", "b", EuroType(1))};
        KLT_YrmWebPortal portal;
        QCOMPARE(portal.berechneBMG(flag, z).cents(), 0);
        QVERIFY(z.isEmpty());
        QVERIFY(!flag);
    }

    void addLine_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("positiveOnly");
        QTest::addColumn<int>("added");
        QTest::newRow("positive") << 12.5 << true << 1250;
        QTest::newRow("negative, positive only") << -12.5 << true << 0;
        QTest::newRow("negative, absolute") << -12.5 << false << 1250;
        // Zero adds no line, even where the sign does not matter.
        QTest::newRow("zero") << 0.0 << false << 0;
    }
    void addLine()
    {
        QFETCH(double, amount);
        QFETCH(bool, positiveOnly);
        QFETCH(int, added);
        QList<KLT_YrmWebPortalBmgZeile> z;
        // The running total goes in as 100 euros and comes back as the result. With -12.5 and
        // positiveOnly false that is 10000 + 1250 = 11250 cents.
        const EuroType total = KLT_YrmWebPortal::addBmgZeile(EuroType(100), EuroType(amount), QStringLiteral("T"),
                                                             QString(), QStringLiteral("A"), z, positiveOnly);
        QCOMPARE(total.cents(), 10000 + added);
        // A line is added exactly when the total changes.
        QCOMPARE(z.size(), added ? 1 : 0);
    }
};

QUON_TEST(TestYrmBmg)
#include "tst_yrmbmg.moc"
