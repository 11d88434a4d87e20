// Writing accepted portal values into the case, with their follow-ups.
#include "portalfixture.h"

#include <platform/core/datenbase.h>
#include <platform/core/zdate.h>
#include <tests/support/testmain.h>

namespace {

// Paths of the records the tests write to and read from: the taxpayer, the partner and the bank
// account. The variable names carry the matching prefixes aa1_, aa6_ and ad20_.
const QString P = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Partner = QStringLiteral("Aa_[M]\\Aa0006_");
const QString Bank = QStringLiteral("Ad_[M]\\Ad0020_");

// A case of its own for each test, with short ways to set and read a variable and to import portal
// values. Paths and names are passed separately, as getVar() wants them.
struct Fall {
    Steuer steuer;
    // By default the taxpayer has a first name and a name, which the import of partner data
    // depends on. The mark for unsaved changes is cleared last, because filling in the names may
    // set it; afterwards a set mark comes from what the test does.
    Fall(bool withPerson = true)
    {
        if (withPerson) {
            set(P, "aa1_Vorname", DatenTyp(QStringLiteral("Jana")));
            set(P, "aa1_Name", DatenTyp(QStringLiteral("Meier")));
        }
        steuer.ClearSichernNoetig();
    }
    void set(const QString& path, const char* name, const DatenTyp& v)
    {
        // The last argument creates the variable if it is not there yet, so a test can set any
        // value without preparing the record.
        steuer.getVar(QString::fromLatin1(name), path, true)->setValue(v);
    }
    DatenTyp get(const QString& path, const char* name)
    {
        // Reading creates nothing. A variable that does not exist gives an empty value, so text()
        // returns an empty string for it and a test cannot tell the two apart; where that matters,
        // the test calls getVar() itself.
        const Variable* v = steuer.getVar(QString::fromLatin1(name), path, false);
        return v ? v->value() : DatenTyp();
    }
    QString text(const QString& path, const char* name) { return get(path, name).toQString(); }
    // Takes the portal values (key=value, accepted unless the key starts with "!").
    bool take(const QStringList& values, QString* message = nullptr)
    {
        QMap<QString, DIFFDATA> diffs;
        for (const QString& kv : values) {
            const bool declined = kv.startsWith(QLatin1Char('!'));
            // "!Tel=030" gives the key "Tel", the value "030" and status 0. The value is
            // everything after the first "=", so it may contain further ones.
            const QString k = kv.section(QLatin1Char('='), 0, 0).mid(declined ? 1 : 0);
            DIFFDATA d;
            d.fremdWert = kv.section(QLatin1Char('='), 1);
            // Status 2 marks a difference as accepted, 0 as not accepted.
            d.status = declined ? 0 : 2;
            diffs.insert(k, d);
        }
        QString m;
        KLT_YrmWebPortalMitglied record;
        // Callers that do not care about the message get a local one, so importInFall() is handed
        // a valid pointer in either case.
        const bool ok = record.importInFall(&steuer, &diffs, message ? message : &m);
        return ok;
    }
};

} // namespace

class TestYrmFall : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and each data row. The tax year is global and
    // maritalStatus() changes it, so without this a later test would run with the year of the last
    // row.
    void init() { GlobalInst::instance().setSteuerjahr(2018); }

    void countryAndAbroad()
    {
        Fall f;
        QVERIFY(f.take({"Land=XK", "Ort=Pristina"}));
        // The portal's code for Kosovo is XK, the case keeps it as RS_KM.
        // TestYrmMitglied::readTheCase() checks the way back.
        QCOMPARE(f.text(P, "aa1_Land_ISO3166_ALPHA2"), QStringLiteral("RS_KM"));
        QVERIFY(f.get(P, "aa1_WohnsitzAusland").toBool());
        QCOMPARE(f.text(P, "aa1_Staat"), QStringLiteral("Kosovo"));
        QCOMPARE(f.text(P, "aa1_AuslandWohnort"), QStringLiteral("Pristina"));
        // A second import into the same case: the name of the state must follow the new code and
        // not stay at "Kosovo".
        QVERIFY(f.take({"Land=AT"}));
        QCOMPARE(f.text(P, "aa1_Staat"), QStringLiteral("Österreich"));
        // "DE" never clears the flag.
        QVERIFY(f.take({"Land=DE"}));
        QVERIFY(f.get(P, "aa1_WohnsitzAusland").toBool());
        QCOMPARE(f.text(P, "aa1_Land_ISO3166_ALPHA2"), QStringLiteral("DE"));
    }

    void accountHolder_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("written");
        QTest::newRow("the taxpayer") << "Jana Meier" << false;
        QTest::newRow("someone else") << "Max Meier" << true;
    }
    // Calls importFeld() directly for the one key instead of going through take(). The result is
    // true in both rows, also when the holder is the taxpayer and no other person is entered.
    void accountHolder()
    {
        QFETCH(QString, holder);
        QFETCH(bool, written);
        Fall f;
        // Starts as true, so the row with another holder proves that the import clears it.
        f.set(Bank, "ad20_KontoinhaberStpfl", DatenTyp(true));
        KLT_YrmWebPortalMitglied record;
        QMap<QString, DIFFDATA> accepted;
        DIFFDATA d;
        d.fremdWert = holder;
        d.status = 2;
        accepted.insert(YrmKey::BInh, d);
        QCOMPARE(record.importFeld(&f.steuer, YrmKey::BInh, &accepted), true);
        QCOMPARE(f.text(Bank, "ad20_anderePerson"), written ? holder : QString());
        QCOMPARE(f.get(Bank, "ad20_KontoinhaberStpfl").toBool(), !written);
    }

    void taxIdForm_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        // Eleven digits are grouped as 2-3-3-3. Ten digits are no complete number and stay as they
        // came. For "123 4567 8901" the blanks are dropped first, which leaves eleven digits to be
        // grouped anew.
        QTest::newRow("eleven digits") << "12345678901" << "12 345 678 901";
        QTest::newRow("ten digits") << "1234567890" << "1234567890";
        QTest::newRow("already grouped") << "12 345 678 901" << "12 345 678 901";
        QTest::newRow("odd blanks") << "123 4567 8901" << "12 345 678 901";
    }
    void taxIdForm()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        Fall f;
        // Gives the case a partner before the import, so that both numbers have a person they
        // belong to. The same value goes to both and must come out in the same form.
        f.set(Partner, "aa6_Vorname", DatenTyp(QStringLiteral("Max")));
        QVERIFY(f.take({"StID=" + value, "StIDP=" + value}));
        QCOMPARE(f.text(P, "aa1_IdentifikationsnummerString"), stored);
        QCOMPARE(f.text(Partner, "aa6_IdentifikationsnummerString"), stored);
    }

    void streetAndPostcode()
    {
        Fall f;
        // Flagged abroad, but no country difference: a domestic street.
        f.set(P, "aa1_WohnsitzAusland", DatenTyp(true));
        // One line is taken apart into street, number, addition "a" and the part after the comma.
        // The two combined fields are filled as well and must agree with the parts: "12a" and the
        // full line.
        QVERIFY(f.take({"Str=Hauptstr. 12a, Hinterhaus"}));
        QCOMPARE(f.text(P, "aa1_Strasse"), QStringLiteral("Hauptstr."));
        QCOMPARE(f.text(P, "aa1_Hausnummer"), QStringLiteral("12"));
        QCOMPARE(f.text(P, "aa1_HausnummerZusatz"), QStringLiteral("a"));
        QCOMPARE(f.text(P, "aa1_Adressergaenzung"), QStringLiteral("Hinterhaus"));
        QCOMPARE(f.text(P, "aa1_HausnummerGesamt"), QStringLiteral("12a"));
        QCOMPARE(f.text(P, "aa1_Strasse_Zusammengesetzt"), QStringLiteral("Hauptstr. 12a, Hinterhaus"));

        Fall g;
        // With the postcode alone, the town and the federal state are filled in from it. In the
        // next case the portal also sends a town, and that one stays, even though it is more
        // detailed than a plain town name.
        QVERIFY(g.take({"PLZ=80331"}));
        QVERIFY(!g.text(P, "aa1_Wohnort").isEmpty());
        QCOMPARE(g.get(P, "aa1_Bundesland").toInt(), 2);
        Fall h;
        QVERIFY(h.take({"PLZ=80331", "Ort=München-Altstadt"}));
        QCOMPARE(h.text(P, "aa1_Wohnort"), QStringLiteral("München-Altstadt"));
    }

    // A partner comes into a case without one: the marital status follows.
    void maritalStatus_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("partnerSalutation");
        QTest::addColumn<int>("expectCode");
        QTest::addColumn<QString>("expectText");
        QTest::addColumn<QString>("expectSince");
        QTest::addColumn<bool>("sameSexFlag");
        // The taxpayer is "Frau" in all rows. With the same salutation the year decides: 2018
        // gives a marriage with the same-sex flag, 2017 a registered partnership without it. The
        // date is the last day of the year before the tax year.
        QTest::newRow("2018, same salutation") << 2018 << 0 << "Frau" << 1 << "verheiratet" << "31.12.2017" << true;
        QTest::newRow("2017, same salutation") << 2017 << 0 << "Frau" << 5 << "eingetragene Lebenspartnerschaft" << "31.12.2016" << false;
        QTest::newRow("other salutation") << 2017 << 6 << "Herr" << 1 << "verheiratet" << "31.12.2016" << false;
        // A case that is already married is left alone: the code stays 1, and text and date stay
        // empty because the test never set them.
        QTest::newRow("already married") << 2018 << 1 << "Frau" << 1 << "" << "" << false;
    }
    void maritalStatus()
    {
        QFETCH(int, year);
        QFETCH(int, code);
        QFETCH(QString, partnerSalutation);
        QFETCH(int, expectCode);
        QFETCH(QString, expectText);
        QFETCH(QString, expectSince);
        QFETCH(bool, sameSexFlag);
        // Replaces the year set by init(), before the case is built.
        GlobalInst::instance().setSteuerjahr(year);
        Fall f;
        f.set(P, "aa1_Anrede", DatenTyp(QStringLiteral("Frau")));
        f.set(P, "aa1_Familienstand", DatenTyp(code));
        // The portal sends no address for the partner, so the street and postcode expected in the
        // partner record below can only have been copied from these two values.
        f.set(P, "aa1_Strasse", DatenTyp(QStringLiteral("Hauptstr.")));
        f.set(P, "aa1_Postleitzahl", DatenTyp(QStringLiteral("10115")));
        QVERIFY(f.take({"AnredeP=" + partnerSalutation, "VNameP=Alex"}));
        QCOMPARE(f.get(P, "aa1_Familienstand").toInt(), expectCode);
        QCOMPARE(f.text(P, "aa1_FamilienstandText"), expectText);
        QCOMPARE(f.text(P, "aa1_VerheiratetSeit"), expectSince);
        QCOMPARE(f.get(P, "aa1_GleichgeschlechtlicheEhe").toBool(), sameSexFlag);
        QCOMPARE(f.text(Partner, "aa6_Anrede"), partnerSalutation);
        QCOMPARE(f.text(Partner, "aa6_Strasse"), QStringLiteral("Hauptstr."));
        QCOMPARE(f.text(Partner, "aa6_PLZ"), QStringLiteral("10115"));
    }

    // Without a taxpayer the partner's values are held back with a message, but the import goes
    // on: the bank value is written, the result is true, and no partner record is created.
    void partnerWithoutTaxpayer()
    {
        Fall f(false);
        QString message;
        QVERIFY(f.take({"AnredeP=Herr", "BBIC=GENODEF1XXX"}, &message));
        QVERIFY(message.startsWith(QStringLiteral("Die Daten vom $EHEPARTNER_UNBESTIMMT können erst importiert werden")));
        QCOMPARE(f.text(Bank, "ad20_BIC"), QStringLiteral("GENODEF1XXX"));
        QVERIFY(!f.steuer.GetDB(Partner));
    }

    void iban_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("valid");
        // After "DE89" come the eight digits of the bank code, 37040044, and the ten of the
        // account, 0532013000, which is stored without its leading zero.
        QTest::newRow("valid with blanks") << "DE89 3704 0044 0532 0130 00" << true;
        QTest::newRow("check digits wrong") << "DE88 3704 0044 0532 0130 00" << false;
    }
    void iban()
    {
        QFETCH(QString, entered);
        QFETCH(bool, valid);
        Fall f;
        // A bank code that differs from the one in the IBAN. The valid row must replace it and the
        // invalid row must leave it, while the IBAN itself is stored without blanks in both.
        f.set(Bank, "ad20_BLZ", DatenTyp(QStringLiteral("10000000")));
        QVERIFY(f.take({"BIBAN=" + entered}));
        QCOMPARE(f.text(Bank, "ad20_IBAN"), QString(entered).remove(QLatin1Char(' ')));
        QCOMPARE(f.get(Bank, "ad20_IBAN_gueltig").toBool(), valid);
        QCOMPARE(f.text(Bank, "ad20_BLZ"), valid ? QStringLiteral("37040044") : QStringLiteral("10000000"));
        QCOMPARE(f.text(Bank, "ad20_Kontonummer"), valid ? QStringLiteral("532013000") : QString());
    }

    // Never written: reference, bank name, tax office, basis; nothing
    // accepted still marks the case; the member number fills the client number.
    void neverWrittenAndMarked()
    {
        Fall f;
        QVERIFY(f.take({"RNr=x", "BInst=Bank", "FAmt=Amt", "BMG=1", "!Tel=030"}));
        QCOMPARE(f.text(P, "aa1_YRMWebPortalReferenzID"), QString());
        QCOMPARE(f.text(P, "aa1_Telefon"), QString());
        // Asked without creating, so this shows that the variable for the bank name does not even
        // exist. text() would give the same empty string for an empty one.
        QVERIFY(!f.steuer.getVar(QStringLiteral("ad20_KreditInstitut"), Bank, false));
        QVERIFY(f.steuer.SichernNoetig());
        QVERIFY(f.take({"MGNr=815"}));
        QCOMPARE(f.text(P, "aa1_Mandantennummer"), QStringLiteral("815"));
        QCOMPARE(f.steuer.GetDB(P)->getEditingStatus(), 5);
        Fall g;
        // With no entries at all the import returns false and leaves the case unmarked, unlike the
        // first import, which had entries but wrote none of them.
        QMap<QString, DIFFDATA> empty;
        QString m;
        QVERIFY(!KLT_YrmWebPortalMitglied().importInFall(&g.steuer, &empty, &m));
        QVERIFY(!g.steuer.SichernNoetig());
    }

    void taxOfficeFromTaxNumber()
    {
        Fall f;
        // The variable exists but is empty before the import. The tax office number is then
        // expected to be the first four digits of the new tax number: 9181081508155 gives 9181.
        f.set(QStringLiteral("Ad_[M]\\Ad0031_"), "ad31_Steuernummer.Beide", DatenTyp(QString()));
        QVERIFY(f.take({"StNr=9181081508155"}));
        QCOMPARE(f.text(QStringLiteral("Ad_[M]\\Ad0031_"), "ad31_Steuernummer.Beide"), QStringLiteral("9181081508155"));
        QCOMPARE(f.text(QStringLiteral("Ad_[M]\\Ad0031_"), "ad31_Finanzamtsnummer"), QStringLiteral("9181"));
    }
};

QUON_TEST(TestYrmFall)
#include "tst_yrmfall.moc"
