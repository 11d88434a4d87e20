// The IBAN check through ktoblzcheck's table, and the form field that takes
// an IBAN: the cases where the program's former hand checks disagreed. The
// German IBAN made from bank code and account number is pinned through the
// IBAN calculator's test (tst_musterfall), which makes it the same way.
#include <platform/core/ibancheck.h>
#include <platform/core/kxformfield.h>
#include <tests/support/testmain.h>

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
        // An Austrian IBAN has 20 places; the hand checks took 15 to 34 and
        // so a 21st digit whose check digits happen to hold. "XX" has check
        // digits that hold under a country nobody issues IBANs for.
        static const struct {
            const char* tag;
            const char* typed;
            IbanVerdict verdict;
        } cases[] = {
            {"German", "DE89370400440532013000", IbanVerdict::Valid},
            {"German, grouped", "DE89 3704 0044 0532 0130 00", IbanVerdict::Valid},
            {"German, lower case", "de89370400440532013000", IbanVerdict::Valid},
            {"German, blanks around", "  DE89370400440532013000 ", IbanVerdict::Valid},
            {"German, one place short", "DE8937040044053201300", IbanVerdict::WrongLength},
            {"German, wrong check digits", "DE88370400440532013000", IbanVerdict::WrongCheckDigits},
            {"German, digits swapped", "DE89370400440532010300", IbanVerdict::WrongCheckDigits},
            {"Austrian", "AT611904300234573201", IbanVerdict::Valid},
            {"Austrian with 21 places", "AT0619043002345732012", IbanVerdict::WrongLength},
            {"British", "GB82 WEST 1234 5698 7654 32", IbanVerdict::Valid},
            {"French, letter inside", "FR1420041010050500013M02606", IbanVerdict::Valid},
            {"Swiss", "CH9300762011623852957", IbanVerdict::Valid},
            {"Dutch", "NL91ABNA0417164300", IbanVerdict::Valid},
            {"unknown country", "XX46370400440532013000", IbanVerdict::UnknownCountry},
            {"no country", "8937040044053201300012", IbanVerdict::NoCountry},
            {"a character of no IBAN", "DE8937040044053201300!", IbanVerdict::NoCountry},
            {"empty", "", IbanVerdict::NoCountry},
        };
        for (const auto& c : cases)
            QTest::newRow(c.tag) << QString::fromUtf8(c.typed) << c.verdict;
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
};

QUON_TEST(TestIbanCheck)
#include "tst_ibancheck.moc"
