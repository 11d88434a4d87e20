/*
 * Pins how an amount, counted in whole cents and possibly null, is read from German text or a
 * double, calculated with, rounded and printed again. Each table function fills rows that the test
 * function of the same base name fetches one at a time. Two rules run through them all: a half
 * rounds away from zero unless a direction is asked for, and null stays distinct from zero.
 * Printing and parsing are also checked against each other, so a change to one has to fit the
 * other.
 */
#include <platform/core/eurotype.h>
#include <tests/support/testmain.h>

namespace QTest {
// Lets a failing QCOMPARE print the amounts. Qt Test frees the returned text with delete[], hence
// qstrdup(). The temporary QByteArray lives until the end of the full expression, so its data is
// still valid while it is copied. The specialization has to stand before the first comparison that
// uses it.
template <>
char* toString(const EuroType& e)
{
    return qstrdup(e.isNull() ? "null" : QByteArray::number(e.cents()).append(" ct").constData());
}
} // namespace QTest

class TestEuroType : public QObject
{
    Q_OBJECT
private slots:
    // Rows with ok false carry 0 cents only as a filler; parse() doesn't compare the cents of a
    // refused text.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("grouped") << "1.234,56" << true << qint64(123456);
        QTest::newRow("plain comma") << "1234,56" << true << qint64(123456);
        QTest::newRow("one decimal negative") << "-12,5" << true << qint64(-1250);
        QTest::newRow("thousand") << "1.000,00" << true << qint64(100000);
        // A single dot is read by what follows it: two digits make it a decimal point, so this is
        // 12,05, while the three digits in "1.000" make it a thousands separator, so that is
        // 1000,00 and not 1,00.
        QTest::newRow("dot form") << "12.05" << true << qint64(1205);
        QTest::newRow("dot then three digits is grouping") << "1.000" << true << qint64(100000);
        QTest::newRow("two groups") << "1.234.567,8" << true << qint64(123456780);
        QTest::newRow("whole") << "42" << true << qint64(4200);
        QTest::newRow("euro sign and spaces") << " 7,10 \u20AC " << true << qint64(710);
        QTest::newRow("plus sign") << "+3,00" << true << qint64(300);
        QTest::newRow("leading comma") << ",5" << true << qint64(50);
        // A third decimal is rounded and not refused: 1,005 becomes 1,01 and -0,285 becomes -0,29,
        // both away from zero, while 2,674 falls to 2,67.
        QTest::newRow("third decimal rounds up") << "1,005" << true << qint64(101);
        QTest::newRow("third decimal rounds negative away") << "-0,285" << true << qint64(-29);
        QTest::newRow("third decimal rounds down") << "2,674" << true << qint64(267);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("only sign") << "-" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("two commas") << "1,2,3" << false << qint64(0);
        // A group between dots needs three digits, so "1.23,00" is refused and not guessed to be
        // 123,00.
        QTest::newRow("bad group") << "1.23,00" << false << qint64(0);
        QTest::newRow("dot after comma") << "1,234.5" << false << qint64(0);
        QTest::newRow("two dots without groups") << "1.2.3" << false << qint64(0);
        // Twenty-one digits don't fit into a 64-bit count of cents. The text has to be refused, as
        // a wrapped number would look like a real amount.
        QTest::newRow("overflow") << "999999999999999999999" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, cents);
        // Starts as the opposite of the expected answer, so a fromText() that left the flag
        // untouched would fail in every row.
        bool parsed = !ok;
        const EuroType e = EuroType::fromText(text, &parsed);
        QCOMPARE(parsed, ok);
        // A refused text yields null and not zero, so a caller that skips the flag can still tell
        // bad input from "0,00".
        QCOMPARE(e.isNull(), !ok);
        if (ok)
            QCOMPARE(e.cents(), cents);
    }

    // Unlike fromText(), which gives null for bad text, Set() leaves the object as it was: the
    // 5,00 survives the "x" and is replaced only by the readable "1,25".
    void setTextKeepsValueOnFailure()
    {
        EuroType e = EuroType::fromCents(500);
        QVERIFY(!e.Set(QStringLiteral("x")));
        QCOMPARE(e, EuroType::fromCents(500));
        QVERIFY(e.Set(QStringLiteral("1,25")));
        QCOMPARE(e.cents(), qint64(125));
    }

    // Doubles whose binary value lies just below the half cent.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("cents");
        // Nearest to 1.005 is a double slightly below it, so multiplying by 100 and rounding
        // exactly would give 100 cents. The conversion has to allow for that error and reach the
        // 101 that the written number means.
        QTest::newRow("1.005") << 1.005 << qint64(101);
        QTest::newRow("2.675") << 2.675 << qint64(268);
        QTest::newRow("0.285") << 0.285 << qint64(29);
        QTest::newRow("-2.675") << -2.675 << qint64(-268);
        QTest::newRow("1.1") << 1.1 << qint64(110);
        // The sum is slightly above 0.3 in binary; the extra must vanish and not push the amount
        // to 31 cents.
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << qint64(30);
        QTest::newRow("large") << 12345678.91 << qint64(1234567891);
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, cents);
        QCOMPARE(EuroType(value).cents(), cents);
    }

    // The flags column is a plain int, so combinations of EuroType's flags are cast before they go
    // into a row.
    void text_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << qint64(123456) << 2 << 0 << "1234,56";
        QTest::newRow("grouped") << qint64(123456) << 2 << int(EuroType::Grouping) << "1.234,56";
        QTest::newRow("million") << qint64(100000000) << 2 << int(EuroType::Grouping) << "1.000.000,00";
        QTest::newRow("negative grouped") << qint64(-123456) << 2 << int(EuroType::Grouping) << "-1.234,56";
        // The sign must survive although the whole part is zero: -5 cents split into 0 euros and 5
        // cents, and a zero carries no minus of its own.
        QTest::newRow("small negative") << qint64(-5) << 2 << 0 << "-0,05";
        QTest::newRow("euro sign") << qint64(1250) << 2 << int(EuroType::Grouping | EuroType::WithEuroSign)
                                   << "12,50 \u20AC";
        // Dropping decimals rounds and doesn't cut: 2,50 prints as "3" and -2,50 as "-3". With one
        // decimal 1,25 prints as "1,3", and a third decimal is padded with a zero.
        QTest::newRow("no decimals rounds") << qint64(250) << 0 << 0 << "3";
        QTest::newRow("no decimals negative") << qint64(-250) << 0 << 0 << "-3";
        QTest::newRow("one decimal") << qint64(125) << 1 << 0 << "1,3";
        QTest::newRow("three decimals padded") << qint64(125) << 3 << 0 << "1,250";
        QTest::newRow("zero") << qint64(0) << 2 << 0 << "0,00";
        QTest::newRow("zero empty") << qint64(0) << 2 << int(EuroType::EmptyForZero) << "";
        QTest::newRow("plus") << qint64(100) << 2 << int(EuroType::WithPlusSign) << "+1,00";
    }
    void text()
    {
        QFETCH(qint64, cents);
        QFETCH(int, decimals);
        QFETCH(int, flags);
        QFETCH(QString, text);
        QCOMPARE(EuroType::fromCents(cents).getText(decimals, flags), text);
        // what is written reads back (whole decimals only)
        if (decimals == 2 && !text.isEmpty())
            QCOMPARE(EuroType::fromText(text).cents(), cents);
    }

    // The three result columns differ only in direction. Runden goes to the nearest step with
    // halves away from zero, RundenAuf towards the larger number and RundenAb towards the smaller.
    // For -2,50 that gives -3,00, -2,00 and -3,00, so "auf" on a negative amount brings it closer
    // to zero.
    void rounding_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("runden");
        QTest::addColumn<qint64>("auf");
        QTest::addColumn<qint64>("ab");
        QTest::newRow("half euro") << qint64(250) << 0 << qint64(300) << qint64(300) << qint64(200);
        QTest::newRow("below half") << qint64(249) << 0 << qint64(200) << qint64(300) << qint64(200);
        QTest::newRow("negative half") << qint64(-250) << 0 << qint64(-300) << qint64(-200) << qint64(-300);
        QTest::newRow("negative below half") << qint64(-249) << 0 << qint64(-200) << qint64(-200) << qint64(-300);
        QTest::newRow("whole stays") << qint64(700) << 0 << qint64(700) << qint64(700) << qint64(700);
        QTest::newRow("tenths") << qint64(125) << 1 << qint64(130) << qint64(130) << qint64(120);
        // Negative decimals round left of the comma: -1 means steps of ten euros, so 15,00 lies
        // halfway and becomes 20,00, or 10,00 when rounded down.
        QTest::newRow("tens") << qint64(1500) << -1 << qint64(2000) << qint64(2000) << qint64(1000);
        QTest::newRow("cents unchanged") << qint64(1234) << 2 << qint64(1234) << qint64(1234) << qint64(1234);
    }
    void rounding()
    {
        QFETCH(qint64, cents);
        QFETCH(int, decimals);
        const EuroType e = EuroType::fromCents(cents);
        // QTEST compares with the named column of the current row, which is why the three expected
        // values need no QFETCH.
        QTEST(e.Runden(decimals).cents(), "runden");
        QTEST(e.RundenAuf(decimals).cents(), "auf");
        QTEST(e.RundenAb(decimals).cents(), "ab");
    }

    // Null means "no amount" and prints as nothing, while zero prints as "0,00". Rounding must not
    // turn the one into the other.
    void nullIsNotZero()
    {
        const EuroType null;
        const EuroType zero = EuroType::fromCents(0);
        QVERIFY(null.isNull());
        QVERIFY(!zero.isNull());
        QVERIFY(zero.isZero());
        QVERIFY(null != zero);
        QCOMPARE(null.getText(), QString());
        QCOMPARE(zero.getText(), QStringLiteral("0,00"));
        QVERIFY(null.Runden(0).isNull());
        // in arithmetic null counts as zero, and null op null stays null
        QCOMPARE(null + EuroType::fromCents(5), EuroType::fromCents(5));
        QVERIFY((null + null).isNull());
        // Neither is less than the other although they compare unequal. Code that sorts or
        // searches by < alone therefore can't tell null from zero.
        QVERIFY(!(null < zero) && !(zero < null));
    }

    // Multiplying and dividing round to whole cents at once, so the order of steps in a longer
    // calculation can change its result.
    void arithmetic()
    {
        const EuroType a = EuroType::fromCents(1999);
        QCOMPARE((a + EuroType::fromCents(1)).cents(), qint64(2000));
        QCOMPARE((a - EuroType::fromCents(2000)).cents(), qint64(-1));
        QCOMPARE((-a).cents(), qint64(-1999));
        QCOMPARE((a * qint64(3)).cents(), qint64(5997));
        // 19,99 * 0,19 = 3,7981 -> 3,80; 1,00 * 0,005 = 0,005 -> 0,01
        QCOMPARE((a * 0.19).cents(), qint64(380));
        QCOMPARE((EuroType::fromCents(100) * 0.005).cents(), qint64(1));
        QCOMPARE((EuroType::fromCents(100) / qint64(3)).cents(), qint64(33));
        // -5 / 2 is -2.5 cents and becomes -3. Plain integer division would cut it to -2, so the
        // rounding has to look at the signs of both operands, as the next check with a negative
        // divisor shows.
        QCOMPARE((EuroType::fromCents(-5) / qint64(2)).cents(), qint64(-3));
        QCOMPARE((EuroType::fromCents(5) / qint64(-2)).cents(), qint64(-3));
        // Division by zero gives null instead of stopping the program; the caller has to check for
        // it.
        QVERIFY((a / qint64(0)).isNull());
        QVERIFY(EuroType::fromCents(1) > EuroType::fromCents(0));
        // adding ten cents a thousand times stays exact
        EuroType sum = EuroType::fromCents(0);
        // Each 0.1 is turned into 10 whole cents before it is added, so no binary error builds up:
        // 1000 times 10 is exactly 10000. Summing the doubles first would drift.
        for (int i = 0; i < 1000; ++i)
            sum += EuroType(0.1);
        QCOMPARE(sum.cents(), qint64(10000));
        QCOMPARE(EuroType::fromCents(250).toEuros(), qint64(3));
    }

    // The amount as every message, table and page shows it. The rows are
    // where the program's former printers differed: the invoice book wrote
    // no thousands separator, the tax slider's table and the receipt
    // retrieval went through binary floating point (rounding down a
    // half cent of a large amount, losing cents beyond 2^53), the banking
    // page and the booking list wrote the digits by hand.
    void moneyText_data()
    {
        QTest::addColumn<EuroType>("amount");
        QTest::addColumn<QString>("withSign");
        QTest::addColumn<QString>("withoutSign");
        // No amount gives an empty text even when the sign is asked for, so no lone euro sign
        // appears.
        QTest::newRow("null") << EuroType() << "" << "";
        QTest::newRow("zero") << EuroType::fromCents(0) << "0,00 \u20AC" << "0,00";
        QTest::newRow("cents only") << EuroType::fromCents(5) << "0,05 \u20AC" << "0,05";
        QTest::newRow("negative below one euro") << EuroType::fromCents(-50) << "-0,50 \u20AC" << "-0,50";
        QTest::newRow("thousands") << EuroType::fromCents(123456) << "1.234,56 \u20AC" << "1.234,56";
        QTest::newRow("negative thousands") << EuroType::fromCents(-123456) << "-1.234,56 \u20AC" << "-1.234,56";
        QTest::newRow("a million") << EuroType::fromCents(100000000) << "1.000.000,00 \u20AC" << "1.000.000,00";
        QTest::newRow("three digits, no separator") << EuroType::fromCents(99999) << "999,99 \u20AC" << "999,99";
        QTest::newRow("half a cent rounds away from zero") << EuroType(1234567.005) << "1.234.567,01 \u20AC"
                                                           << "1.234.567,01";
        QTest::newRow("negative half a cent") << EuroType(-2.675) << "-2,68 \u20AC" << "-2,68";
        // -0.004 rounds to 0 cents, and the sign must go with it; otherwise the text would read
        // "-0,00".
        QTest::newRow("less than half a cent below zero") << EuroType(-0.004) << "0,00 \u20AC" << "0,00";
        // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold. A route
        // through floating point would land on an even neighbour such as ...992 and print ",92",
        // so the text has to be made from the integer.
        QTest::newRow("beyond a double's exact cents") << EuroType::fromCents(9007199254740993LL)
                                                       << "90.071.992.547.409,93 \u20AC" << "90.071.992.547.409,93";
    }
    void moneyText()
    {
        QFETCH(EuroType, amount);
        QFETCH(QString, withSign);
        QFETCH(QString, withoutSign);
        // The leading :: is needed because this test function has the same name and would hide the
        // free function. The call without a second argument has to add the euro sign.
        QCOMPARE(::moneyText(amount), withSign);
        QCOMPARE(::moneyText(amount, EuroSign::Without), withoutSign);
    }

    // The number of decimals is the count of digit places right after the comma: "#.##0,00" gives
    // 2, and "0,0 EUR" gives 1 because the suffix doesn't count. Without a comma, or with an empty
    // format, it is 0.
    void decimalsOfFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("decimals");
        QTest::newRow("grouped two") << "#.##0,00" << 2;
        QTest::newRow("none") << "0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("three") << "0,000" << 3;
        QTest::newRow("suffix") << "0,0 EUR" << 1;
    }
    void decimalsOfFormat()
    {
        QFETCH(QString, format);
        QTEST(EuroType::calcNachkommastellen(format), "decimals");
    }
};

QUON_TEST(TestEuroType)
#include "tst_eurotype.moc"
