// The IBAN check through ktoblzcheck's table, and the form field that takes
// an IBAN: the cases where the program's former hand checks disagreed.
#include <tests/support/testmain.h>

#include <platform/core/ibancheck.h>
#include <platform/core/kxformfield.h>

using KLT_Validate::IbanVerdict;

Q_DECLARE_METATYPE(KLT_Validate::IbanVerdict)

class TestIbanCheck : public QObject
{
    Q_OBJECT
private slots:
    void verdict_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<IbanVerdict>("verdict");
        QTest::newRow("German") << "DE89370400440532013000" << IbanVerdict::Valid;
        QTest::newRow("German, grouped") << "DE89 3704 0044 0532 0130 00" << IbanVerdict::Valid;
        QTest::newRow("German, lower case") << "de89370400440532013000" << IbanVerdict::Valid;
        QTest::newRow("German, blanks around") << "  DE89370400440532013000 " << IbanVerdict::Valid;
        QTest::newRow("German, one place short") << "DE8937040044053201300" << IbanVerdict::WrongLength;
        QTest::newRow("German, wrong check digits") << "DE88370400440532013000" << IbanVerdict::WrongCheckDigits;
        QTest::newRow("German, digits swapped") << "DE89370400440532010300" << IbanVerdict::WrongCheckDigits;
        // An Austrian IBAN has 20 places; the hand checks took 15 to 34 and
        // so a 21st digit whose check digits happen to hold.
        QTest::newRow("Austrian") << "AT611904300234573201" << IbanVerdict::Valid;
        QTest::newRow("Austrian with 21 places") << "AT0619043002345732012" << IbanVerdict::WrongLength;
        QTest::newRow("British") << "GB82 WEST 1234 5698 7654 32" << IbanVerdict::Valid;
        QTest::newRow("French, letter inside") << "FR1420041010050500013M02606" << IbanVerdict::Valid;
        QTest::newRow("Swiss") << "CH9300762011623852957" << IbanVerdict::Valid;
        QTest::newRow("Dutch") << "NL91ABNA0417164300" << IbanVerdict::Valid;
        // Check digits that hold under a country nobody issues IBANs for.
        QTest::newRow("unknown country") << "XX46370400440532013000" << IbanVerdict::UnknownCountry;
        QTest::newRow("no country") << "8937040044053201300012" << IbanVerdict::NoCountry;
        QTest::newRow("a character of no IBAN") << "DE8937040044053201300!" << IbanVerdict::NoCountry;
        QTest::newRow("empty") << "" << IbanVerdict::NoCountry;
    }
    void verdict()
    {
        QFETCH(QString, typed);
        QFETCH(IbanVerdict, verdict);
        QCOMPARE(KLT_Validate::checkIban(typed), verdict);
        QCOMPARE(KLT_Validate::isIbanValid(typed), verdict == IbanVerdict::Valid);
        // The form field takes what the check takes and stores it compact.
        kxFieldSchema field;
        field.name = QStringLiteral("IBAN");
        field.type = kxFieldType::Iban;
        const kxFieldCheck::Result read = kxFieldCheck::parse(field, typed);
        if (typed.isEmpty())
            return; // an empty text clears the field
        QCOMPARE(read.ok, verdict == IbanVerdict::Valid);
        if (read.ok)
            QCOMPARE(read.value.toQString(), KLT_Validate::compactIban(typed));
        else
            QVERIFY(!read.error.isEmpty());
    }

    void germanIban_data()
    {
        QTest::addColumn<QString>("bankCode");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("iban");
        QTest::newRow("the standard example") << "37040044" << "0532013000" << "DE89370400440532013000";
        QTest::newRow("short account filled with zeros") << "37040044" << "532013000" << "DE89370400440532013000";
        // The check digits 3 keep their leading zero.
        QTest::newRow("check digits below ten") << "37040044" << "6" << "DE03370400440000000006";
        QTest::newRow("bank code too short") << "3704004" << "0532013000" << "";
        QTest::newRow("account too long") << "37040044" << "05320130001" << "";
        QTest::newRow("no account") << "37040044" << "" << "";
        QTest::newRow("letters") << "3704004A" << "0532013000" << "";
    }
    void germanIban()
    {
        QFETCH(QString, bankCode);
        QFETCH(QString, account);
        QFETCH(QString, iban);
        QCOMPARE(KLT_Validate::germanIban(bankCode, account), iban);
    }
};

QUON_TEST(TestIbanCheck)
#include "tst_ibancheck.moc"
