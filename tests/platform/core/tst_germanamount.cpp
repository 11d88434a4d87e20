/*
 * Feeds written amounts to KLT::readGermanAmount() and checks both the kind of answer and the
 * cents, then asks isGermanAmount() the same question. The answer has three kinds, so an amount
 * that is too large can be told from text that is no amount. The reading is stricter than
 * EuroType::fromText(): "12.05", ",50" and a third decimal are refused here and accepted there, so
 * the two can't be exchanged.
 */
#include <platform/core/germanamount.h>
#include <tests/support/testmain.h>

// The one reading of German amounts: the forms a user types and the ones
// bank and exchange files write, and the cases where the form fields' and
// the bank reader's own readings once disagreed.
class TestGermanAmount : public QObject
{
    Q_OBJECT
private slots:
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result"); // KLT::GermanAmount
        QTest::addColumn<qint64>("cents");
        // The enum values go into the table as int, a type Qt Test can already store and print.
        const int ok = int(KLT::GermanAmount::Ok), no = int(KLT::GermanAmount::NotAnAmount),
                  large = int(KLT::GermanAmount::TooLarge);
        QTest::newRow("grouped negative") << "-1.234,56" << ok << qint64(-123456);
        QTest::newRow("plain, one decimal") << "1234,5" << ok << qint64(123450);
        QTest::newRow("whole") << "12" << ok << qint64(1200);
        QTest::newRow("blanks around") << " \t-3,20 " << ok << qint64(-320);
        QTest::newRow("euro sign") << "-3,20 €" << ok << qint64(-320);
        QTest::newRow("euro sign without blank") << "3,20€" << ok << qint64(320);
        QTest::newRow("blank after the sign") << "- 7,50" << ok << qint64(-750);
        QTest::newRow("zero") << "0,00" << ok << qint64(0);
        // The largest whole part that is taken: thirteen digits and two decimals give
        // 999999999999999 cents. One digit more is answered with TooLarge and not with
        // NotAnAmount.
        QTest::newRow("thirteen digits") << "9.999.999.999.999,99" << ok << qint64(999999999999999);
        // Once read by the bank reader only.
        QTest::newRow("plus sign") << "+12,50" << ok << qint64(1250);
        QTest::newRow("EUR") << "12 EUR" << ok << qint64(1200);
        QTest::newRow("EUR without blank") << "-1.000,00EUR" << ok << qint64(-100000);
        QTest::newRow("fourteen digits (the bank reader took up to fifteen)") << "12345678901234" << large << qint64(0);
        // Once read by the form fields only.
        QTest::newRow("groups of blanks") << "1 234,56" << ok << qint64(123456);
        QTest::newRow("groups of no-break spaces") << QString::fromUtf8("1\u00a0234\u00a0567") << ok
                                                   << qint64(123456700);
        // Blanks count as separators only before groups of three digits. Reading this as 1234
        // could join two separate numbers into one amount.
        QTest::newRow("blanks not between groups (the fields took 1234)") << "12 34" << no << qint64(0);
        // Read by neither before: as banks write a debit.
        QTest::newRow("trailing minus") << "1.234,56-" << ok << qint64(-123456);
        // The minus may stand behind the number and still be followed by the currency, so the
        // currency has to be taken off before the trailing sign is looked for.
        QTest::newRow("trailing minus after a blank and before EUR") << "12,50 - EUR" << ok << qint64(-1250);
        // Refused by both.
        QTest::newRow("two signs") << "-12,50-" << no << qint64(0);
        QTest::newRow("decimal point") << "12.05" << no << qint64(0);
        QTest::newRow("three decimals") << "1,234" << no << qint64(0);
        QTest::newRow("bad groups") << "12.34,00" << no << qint64(0);
        // One amount keeps to one separator; a dot and then a blank is refused although each group
        // has three digits.
        QTest::newRow("mixed groups") << "1.234 567" << no << qint64(0);
        QTest::newRow("comma without decimals") << "12," << no << qint64(0);
        QTest::newRow("no whole part") << ",50" << no << qint64(0);
        QTest::newRow("letters") << "zwölf" << no << qint64(0);
        // These are digits to Unicode, so a test such as QChar::isDigit() would let them through;
        // only 0 to 9 may count.
        QTest::newRow("digits beyond ASCII") << QString::fromUtf8("١٢") << no << qint64(0);
        QTest::newRow("empty") << "" << no << qint64(0);
        QTest::newRow("sign alone") << "-" << no << qint64(0);
    }

    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(qint64, cents);
        // No row expects -1, so the value shows whether the call wrote to it. On refusal it must
        // still be there, which lets a caller keep its old amount.
        qint64 got = -1;
        QCOMPARE(int(KLT::readGermanAmount(text, got)), result);
        if (result == int(KLT::GermanAmount::Ok))
            QCOMPARE(got, cents);
        else
            QCOMPARE(got, qint64(-1)); // left alone
        // The yes-or-no form says true for Ok alone, so an amount that is too large counts as no
        // amount here.
        QCOMPARE(KLT::isGermanAmount(text, got), result == int(KLT::GermanAmount::Ok));
    }
};

QUON_TEST(TestGermanAmount)
#include "tst_germanamount.moc"
