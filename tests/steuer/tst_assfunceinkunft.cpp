// Which kinds of income a case has, as form texts ask: the wage-tax
// certificate answers from the filled topics, the receipt overview from its
// entries, and the certificate's marker or a missing overview choose between
// them; whether every chosen income topic is filled.
#include <platform/core/incomekindrecords.h>
#include <platform/expressions/parserstruct.h>
#include <steuer/assfunc.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/support/testmain.h>

namespace {

using TaxTestCase::setze;

// Runs one form function on a fresh parser object and returns its answer as text. parse() must
// return 1 for a name it handles and set the type to 1; otherwise the caller's QCOMPARE shows
// "nicht behandelt" or, for example, "Typ -1" in place of an answer.
QString call(const QString& name, const QString& args, parseStruct* ps)
{
    AssiUserParserfunction f;
    // No row expects these start values, so a function that reports success without writing its
    // result or type fails the comparison.
    QString result = QStringLiteral("unverändert");
    int type = -1;
    if (f.parse(name, args, result, type, ps) != 1)
        return QStringLiteral("nicht behandelt");
    return type == 1 ? result : QStringLiteral("Typ %1").arg(type);
}

using TaxTestCase::neuerFall;

// Topics by letter: W wages of the taxpayer, w of the spouse, K capital of
// the spouse, G trade, R pensions of the taxpayer.
void fill(Steuer* s, const QString& topics)
{
    // Letters are matched by case: W and w fill different persons' certificates, and "WK" fills
    // two topics. An empty text fills nothing.
    if (topics.contains(QLatin1Char('W')))
        setze(s, "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType(30000));
    if (topics.contains(QLatin1Char('w')))
        setze(s, "Ad_[F]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn", EuroType(20000));
    if (topics.contains(QLatin1Char('K')))
        setze(s, "Kap_[F]\\Kap0001_\\kap_Zinsen", EuroType(120));
    if (topics.contains(QLatin1Char('G')))
        setze(s, "Ge_[M]\\Ge0001_\\ge_Gewinn", EuroType(5000));
    if (topics.contains(QLatin1Char('R')))
        setze(s, "R_[M]\\R0001_\\r_Rente", EuroType(9000));
}

} // namespace

class AssiFuncEinkunftTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, so one row's case cannot
    // answer for the next.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void recordsAreTheirClasses()
    {
        Steuer* s = neuerFall();
        fill(s, QStringLiteral("W"));
        // The wages written by fill() put a record at this path. The cast gives null for a record
        // of another class, and QVERIFY then leaves the test before the pointer is used.
        auto* certificate = dynamic_cast<Sts0003_*>(s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_")));
        QVERIFY(certificate);
        QVERIFY(!certificate->isAusVorausgefuellterErklaerung());
        // fill() has just written to the case, so the save flag is cleared first. If it is set
        // again below, the marker's setter did it.
        certificate->ClearSichernNoetig();
        certificate->setAusVorausgefuellterErklaerung(true);
        QVERIFY(certificate->isAusVorausgefuellterErklaerung());
        QVERIFY(certificate->SichernNoetig());
        // The marker goes with a copy as the case file keeps the record's flags.
        const std::unique_ptr<DatenBase> copy = certificate->clone();
        // The unchecked static_cast in the next line relies on this test of the clone's class.
        QVERIFY(dynamic_cast<Sts0003_*>(copy.get()));
        QVERIFY(static_cast<Sts0003_*>(copy.get())->isAusVorausgefuellterErklaerung());
        QVERIFY(dynamic_cast<Ob0002_*>(s->GetDB(QStringLiteral("Ad_[M]\\Ob0000_\\Ob0002_"), true)));
    }

    void hasServiceEinkunftsart_data()
    {
        QTest::addColumn<QString>("topics");
        QTest::addColumn<QString>("overview"); // entries "kind:owner", comma separated; "-" no overview
        QTest::addColumn<bool>("marker");
        // Written as "kind,owner". The owner may be 1 or M for the taxpayer, 2 or F for the
        // spouse; without it the question covers both.
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("answer");
        QTest::newRow("wages, both by default") << "W" << "-" << false << "4" << "1";
        QTest::newRow("wages of the taxpayer, asked for him") << "W" << "-" << false << "4,1" << "1";
        QTest::newRow("wages of the taxpayer, asked for the spouse") << "W" << "-" << false << "4,F" << "0";
        QTest::newRow("capital of the spouse") << "WK" << "-" << false << "5,2" << "1";
        QTest::newRow("capital, asked for the taxpayer") << "WK" << "-" << false << "5,M" << "0";
        QTest::newRow("no trade") << "W" << "-" << false << "2" << "0";
        QTest::newRow("trade") << "G" << "-" << false << "2,1" << "1";
        QTest::newRow("pensions are other income") << "R" << "-" << false << "7" << "1";
        QTest::newRow("only the spouse works: certificate made to ask") << "w" << "-" << false << "4,2" << "1";
        QTest::newRow("nothing filled") << "" << "-" << false << "4" << "0";
        QTest::newRow("unknown kind") << "W" << "-" << false << "9" << "0";
        QTest::newRow("unreadable kind") << "W" << "-" << false << "x,1" << "0";
        // Wages are filled, but the overview lists only kind 6 for owner 1, so asking for kind 4
        // gives 0.
        QTest::newRow("overview decides") << "W" << "6:1" << false << "4" << "0";
        QTest::newRow("overview's kind") << "W" << "6:1" << false << "6,1" << "1";
        QTest::newRow("overview's kind, other owner") << "W" << "6:1" << false << "6,2" << "0";
        // Owner 3 means both persons, so this entry also answers for owner 2, which "6:1" in the
        // row above does not.
        QTest::newRow("overview entry of both") << "W" << "6:3" << false << "6,2" << "1";
        // The same data as in "overview decides", but with the marker set the answers turn round:
        // kind 4 gives 1, and kind 6 gives 0.
        QTest::newRow("marked certificate decides") << "W" << "6:1" << true << "4" << "1";
        QTest::newRow("marked certificate ignores the overview") << "W" << "6:1" << true << "6" << "0";
        QTest::newRow("overview without certificate") << "K" << "5:2" << false << "5,2" << "1";
    }
    void hasServiceEinkunftsart()
    {
        QFETCH(QString, topics);
        QFETCH(QString, overview);
        QFETCH(bool, marker);
        QFETCH(QString, args);
        QFETCH(QString, answer);
        Steuer* s = neuerFall();
        fill(s, topics);
        // No overview needs its own sign, because splitting an empty text would still give one
        // empty entry.
        if (overview != QLatin1String("-")) {
            DatenBase* o = s->GetDB(QStringLiteral("Ad_[M]\\Ob0000_\\Ob0002_"), true);
            int n = 0;
            for (const QString& e : overview.split(QLatin1Char(','))) {
                // Entries are numbered from 1: "6:1" becomes Beleg1 with Einkunftsart "6" and
                // Besitzer "1".
                DatenBase* entry = o->GetDB(QStringLiteral("Beleg%1").arg(++n), true);
                entry->getVar(QStringLiteral("Einkunftsart"), QString(), true)->setValue(DatenTyp(e.section(':', 0, 0)));
                entry->getVar(QStringLiteral("Besitzer"), QString(), true)->setValue(DatenTyp(e.section(':', 1, 1)));
            }
        }
        // The rows with a marker contain W, so fill() has already written to the certificate that
        // is marked here.
        if (marker) {
            auto* c = dynamic_cast<Sts0003_*>(s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_")));
            QVERIFY(c);
            c->setAusVorausgefuellterErklaerung(true);
        }
        // Asked from a record of the case, as a form's text is.
        parseStruct ps(s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true));
        QCOMPARE(call(QStringLiteral("hasServiceEinkunftsart"), args, &ps), answer);
    }

    void hasServiceEinkunftsartWithoutContext()
    {
        Steuer* s = neuerFall();
        fill(s, QStringLiteral("W"));
        // With a record to ask from, the same topics and arguments give 1 in the first row of
        // hasServiceEinkunftsart, so this 0 comes from the null context, not from the wages.
        QCOMPARE(call(QStringLiteral("hasServiceEinkunftsart"), QStringLiteral("4"), nullptr), QStringLiteral("0"));
        parseStruct empty;
        QCOMPARE(call(QStringLiteral("hasServiceEinkunftsart"), QStringLiteral("4"), &empty), QStringLiteral("0"));
    }

    void allEinkunftsartenFilled_data()
    {
        // A bit mask of chosen topics: 0x9 is 0x1 for the employee plus 0x8 for capital, and 0x840
        // joins 0x40 for trade and 0x800 for pensions.
        QTest::addColumn<quint32>("filter");
        QTest::addColumn<QString>("topics");
        QTest::addColumn<QString>("answer");
        // With no income topic chosen nothing can be unfilled, so the answer is 1 even for an
        // empty case.
        QTest::newRow("no income topic chosen") << quint32(0x2000) << "" << "1";
        QTest::newRow("employee, wages filled") << quint32(0x1) << "W" << "1";
        QTest::newRow("employee, spouse's wages") << quint32(0x1) << "w" << "1";
        QTest::newRow("employee, nothing filled") << quint32(0x1) << "" << "0";
        QTest::newRow("employee and capital, wages only") << quint32(0x9) << "W" << "0";
        QTest::newRow("employee and capital, both") << quint32(0x9) << "WK" << "1";
        QTest::newRow("trade and pensions") << quint32(0x840) << "GR" << "1";
        QTest::newRow("filled but not chosen counts nothing") << quint32(0x40) << "WKR" << "0";
    }
    void allEinkunftsartenFilled()
    {
        QFETCH(quint32, filter);
        QFETCH(QString, topics);
        QFETCH(QString, answer);
        Steuer* s = neuerFall();
        s->setThemenfilter(filter);
        fill(s, topics);
        QCOMPARE(call(QStringLiteral("allEinkunftsartenFilled"), QString(), nullptr), answer);
        // The static method must agree with the parser function, so the expected "1" or "0" is
        // turned into a bool.
        QCOMPARE(Sts0003_::allEinkunftsartenFilled(), answer == QLatin1String("1"));
    }

    void allEinkunftsartenFilledWithoutCase()
    {
        // Makes the test independent of what ran before. No case gives 0, unlike a case without
        // chosen income topics, which gives 1.
        kx_deleteAllSteuerPtr();
        QCOMPARE(call(QStringLiteral("allEinkunftsartenFilled"), QString(), nullptr), QStringLiteral("0"));
    }
};

QUON_TEST(AssiFuncEinkunftTest)
#include "tst_assfunceinkunft.moc"
