/*
 * Pins down how DatenTyp, a value that may be null, a number, text, date, money or bool, converts,
 * compares and is stored. Slots ending in _data fill a table, and Qt Test runs the slot of the
 * same name once per row, handing over the columns by name. Storage text links the tests: it must
 * survive a round trip, and the assignment test then uses it as its yardstick because it shows
 * type and content together, where == lets an int equal a double.
 */
#include <platform/core/datentyp.h>
#include <tests/support/testmain.h>

namespace QTest {
// QCOMPARE calls this to print both values when they differ. The specialization has to stand
// before the first comparison of two DatenTyp values. Qt Test frees the result with delete[], so
// the text is copied with qstrdup, which also outlives the temporary byte array.
template <>
char* toString(const DatenTyp& d)
{
    return qstrdup(d.toStorageText().toUtf8().constData());
}
} // namespace QTest

class TestDatenTyp : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data()
    {
        QTest::addColumn<DatenTyp>("value");
        QTest::addColumn<int>("typ");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<qint64>("asCents");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("null") << DatenTyp() << 0 << 0 << 0.0 << qint64(0) << "" << false;
        QTest::newRow("int") << DatenTyp(1234) << int('I') << 1234 << 1234.0 << qint64(123400) << "1234" << true;
        QTest::newRow("negative int") << DatenTyp(-7) << int('I') << -7 << -7.0 << qint64(-700) << "-7" << true;
        QTest::newRow("double") << DatenTyp(3.5) << 100 << 4 << 3.5 << qint64(350) << "3,5" << true;
        // Halves round away from zero: -2.5 gives -3, where rounding to even or upwards would give
        // -2.
        QTest::newRow("double half away negative") << DatenTyp(-2.5) << 100 << -3 << -2.5 << qint64(-250) << "-2,5" << true;
        // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value
        // would give 267 cents. The expected 268 follows the decimal number as written.
        QTest::newRow("double 2.675") << DatenTyp(2.675) << 100 << 3 << 2.675 << qint64(268) << "2,675" << true;
        QTest::newRow("money") << DatenTyp(EuroType::fromCents(123456)) << int('E') << 1235 << 1234.56
                               << qint64(123456) << "1234,56" << true;
        QTest::newRow("bool") << DatenTyp(true) << int('B') << 1 << 1.0 << qint64(100) << "1" << true;
        // Dots group and the comma is the decimal sign, so this reads as 1234.56, while toQString
        // returns the text as it was given.
        QTest::newRow("german text") << DatenTyp(QStringLiteral("1.234,56")) << 85 << 1235 << 1234.56
                                     << qint64(123456) << "1.234,56" << true;
        // Without a comma the dot counts as decimal sign; taken as grouping it would give 35.
        QTest::newRow("dot text") << DatenTyp(QStringLiteral("3.5")) << 85 << 4 << 3.5 << qint64(350) << "3.5" << true;
        QTest::newRow("char text") << DatenTyp("12") << 83 << 12 << 12.0 << qint64(1200) << "12" << true;
        QTest::newRow("word") << DatenTyp(QStringLiteral("abc")) << 85 << 0 << 0.0 << qint64(0) << "abc" << false;
        QTest::newRow("date") << DatenTyp(zDate(31, 12, 2024)) << 68 << 0 << 0.0 << qint64(0) << "31.12.2024" << false;
    }
    void conversions()
    {
        QFETCH(DatenTyp, value);
        QFETCH(bool, numeric);
        QTEST(value.getTyp(), "typ");
        // Starts as the opposite of the expected result, so toInt fails the check if it leaves ok
        // untouched.
        bool ok = !numeric;
        QTEST(value.toInt(&ok), "asInt");
        QCOMPARE(ok, numeric);
        QTEST(value.toDouble(&ok), "asDouble");
        QCOMPARE(ok, numeric);
        const EuroType money = value.toEuro(&ok);
        QCOMPARE(ok, numeric);
        QTEST(money.cents(), "asCents");
        QTEST(value.toQString(0, QString()), "asText");
    }

    void unsignedAndLarge()
    {
        bool ok = true;
        // A negative number is refused with 0 and does not wrap round to 4294967295.
        QCOMPARE(DatenTyp(-1).toUInt(&ok), 0u);
        QVERIFY(!ok);
        QCOMPARE(DatenTyp(4000000000u).toUInt(&ok), 4000000000u);
        QVERIFY(ok);
        // The value does not fit an int and is held as a double, which represents every 32-bit
        // integer exactly; that is why toUInt above returns it unchanged.
        QCOMPARE(DatenTyp(4000000000u).getTyp(), int(DatenTyp::DOUBLE_TYPE));
        // Out of range for int gives 0 with ok false, not the nearest limit.
        QCOMPARE(DatenTyp(4000000000u).toInt(&ok), 0);
        QVERIFY(!ok);
        // The size of the number decides the type, not the C++ type passed in: 12 fits an int and
        // is stored as one.
        QCOMPARE(DatenTyp(std::size_t(12)).getTyp(), int(DatenTyp::INT_TYPE));
        QCOMPARE(DatenTyp(12L).toInt(), 12);
        QCOMPARE(DatenTyp(qint64(1) << 40).toDouble(), 1099511627776.0);
    }

    void dates()
    {
        bool ok = false;
        QCOMPARE(DatenTyp(QStringLiteral("1.3.2024")).toZDate(&ok), zDate(1, 3, 2024));
        QVERIFY(ok);
        // A day that does not exist is refused, not rolled over into March.
        QVERIFY(!DatenTyp(QStringLiteral("31.2.2024")).toZDate(&ok).isValid());
        QVERIFY(!ok);
        // A number is not taken as a count of days.
        QVERIFY(!DatenTyp(5).toZDate(&ok).isValid());
        QVERIFY(!ok);
        // In this pattern mm means the month, unlike in Qt's own date formats, where it means
        // minutes.
        QCOMPARE(DatenTyp(zDate(5, 4, 2023)).toQString(0, QStringLiteral("dd.mm.yyyy")), QStringLiteral("05.04.2023"));
    }

    void formattedText()
    {
        // The pattern is in German notation, and its two zeros after the comma pad 1234,5 to
        // 1.234,50.
        QCOMPARE(DatenTyp(1234.5).toQString(DatenTyp::TextGrouping, QStringLiteral("#.##0,00")),
                 QStringLiteral("1.234,50"));
        QCOMPARE(DatenTyp(EuroType::fromCents(123456)).toQString(DatenTyp::TextGrouping | DatenTyp::TextEuroSign),
                 QStringLiteral("1.234,56 \u20AC"));
        QCOMPARE(DatenTyp(1234567).toQString(DatenTyp::TextGrouping), QStringLiteral("1.234.567"));
    }

    void emptiness_data()
    {
        QTest::addColumn<DatenTyp>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("null") << DatenTyp() << true;
        QTest::newRow("blank text") << DatenTyp(QStringLiteral("  ")) << true;
        QTest::newRow("bad date") << DatenTyp(zDate()) << true;
        // Money without an amount is empty, whereas zero cents below is a value, just like 0 and
        // false.
        QTest::newRow("null money") << DatenTyp(EuroType()) << true;
        QTest::newRow("zero") << DatenTyp(0) << false;
        QTest::newRow("zero money") << DatenTyp(EuroType::fromCents(0)) << false;
        QTest::newRow("false") << DatenTyp(false) << false;
        QTest::newRow("text") << DatenTyp(QStringLiteral("x")) << false;
    }
    void emptiness()
    {
        QFETCH(DatenTyp, value);
        QFETCH(bool, empty);
        QCOMPARE(value.isEmptyValue(), empty);
        QCOMPARE(value.isNotEmptyValue(), !empty);
    }

    void equality_data()
    {
        QTest::addColumn<DatenTyp>("a");
        QTest::addColumn<DatenTyp>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("int int") << DatenTyp(3) << DatenTyp(3) << true;
        QTest::newRow("int double") << DatenTyp(3) << DatenTyp(3.0) << true;
        QTest::newRow("int money") << DatenTyp(3) << DatenTyp(EuroType::fromCents(300)) << true;
        // In binary, 0.29 * 100 comes out just below 29, so cutting off the fraction would compare
        // 28 with 29 cents.
        QTest::newRow("double money exact") << DatenTyp(0.29) << DatenTyp(EuroType::fromCents(29)) << true;
        // The double is not rounded to cents before comparing; otherwise 0.285 would become 29 and
        // match.
        QTest::newRow("double money more decimals") << DatenTyp(0.285) << DatenTyp(EuroType::fromCents(29)) << false;
        QTest::newRow("texts of both kinds") << DatenTyp("a") << DatenTyp(QStringLiteral("a")) << true;
        // Text is not parsed for a comparison, although "3" would convert to the number 3.
        QTest::newRow("number and text") << DatenTyp(3) << DatenTyp(QStringLiteral("3")) << false;
        QTest::newRow("null null") << DatenTyp() << DatenTyp() << true;
        QTest::newRow("null zero") << DatenTyp() << DatenTyp(0) << false;
        // toInt gives 1 for true, yet a bool does not equal a number.
        QTest::newRow("bool int") << DatenTyp(true) << DatenTyp(1) << false;
        QTest::newRow("dates") << DatenTyp(zDate(1, 1, 2020)) << DatenTyp(QDate(2020, 1, 1)) << true;
    }
    void equality()
    {
        QFETCH(DatenTyp, a);
        QFETCH(DatenTyp, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Operands of different types may take different branches, so both orders are checked.
        QCOMPARE(b == a, equal);
    }

    void storageTextRoundTrip_data()
    {
        QTest::addColumn<DatenTyp>("value");
        QTest::newRow("null") << DatenTyp();
        QTest::newRow("int") << DatenTyp(-42);
        QTest::newRow("double") << DatenTyp(0.1);
        QTest::newRow("bool") << DatenTyp(false);
        // A colon also separates the type letter from the content, so reading must split at the
        // first one only.
        QTest::newRow("char text") << DatenTyp("a:b");
        QTest::newRow("text") << DatenTyp(QStringLiteral("Grüße"));
        QTest::newRow("empty text") << DatenTyp(QString());
        QTest::newRow("date") << DatenTyp(zDate(29, 2, 2024));
        QTest::newRow("money") << DatenTyp(EuroType::fromCents(-123456789));
    }
    void storageTextRoundTrip()
    {
        QFETCH(DatenTyp, value);
        bool ok = false;
        const DatenTyp back = DatenTyp::fromStorageText(value.toStorageText(), &ok);
        QVERIFY(ok);
        // Equality alone would accept an int for a double or one kind of text for the other, so
        // the type is checked separately.
        QCOMPARE(back.getTyp(), value.getTyp());
        QCOMPARE(back, value);
        const DatenTyp viaVariant = DatenTyp::fromVariant(value.toVariant());
        QCOMPARE(viaVariant, value);
    }

    void storageTextMalformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no type") << "12";
        QTest::newRow("unknown type") << "X:1";
        QTest::newRow("bad int") << "I:zwölf";
        // Correct in form, but February has no 30th day.
        QTest::newRow("bad date") << "D:2024-02-30";
        QTest::newRow("bad bool") << "B:ja";
    }
    void storageTextMalformed()
    {
        QFETCH(QString, text);
        // Null by itself does not signal an error, since a stored null reads back as null with ok
        // true. Callers can tell the two apart only by ok.
        bool ok = true;
        QVERIFY(DatenTyp::fromStorageText(text, &ok).isNull());
        QVERIFY(!ok);
    }

    void boolFromText()
    {
        bool ok = false;
        // Free text may say "ja", although storage text rejects "B:ja" above.
        QVERIFY(DatenTyp(QStringLiteral("ja")).toBool(&ok));
        QVERIFY(ok);
        QVERIFY(!DatenTyp(QStringLiteral("0")).toBool(&ok));
        QVERIFY(ok);
        // An unknown word gives false just as "0" does; only ok separates them.
        QVERIFY(!DatenTyp(QStringLiteral("vielleicht")).toBool(&ok));
        QVERIFY(!ok);
    }

    // A text and a number share one field: a value copied, moved or
    // assigned over one of another type holds just what was given, and
    // the one copied from stays as it was.
    void assignedOverAnotherType_data()
    {
        QTest::addColumn<DatenTyp>("before");
        QTest::addColumn<DatenTyp>("given");
        const DatenTyp text(QStringLiteral("Bäckerei Korn"));
        const DatenTyp number(2.5);
        const DatenTyp money(EuroType::fromCents(-1234));
        QTest::newRow("text over text") << DatenTyp(QStringLiteral("alt")) << text;
        QTest::newRow("number over text") << text << number;
        QTest::newRow("text over number") << number << text;
        QTest::newRow("money over a date") << DatenTyp(QDate(2024, 2, 1)) << money;
        QTest::newRow("null over text") << text << DatenTyp();
        QTest::newRow("text over null") << DatenTyp() << DatenTyp("zeichen");
    }
    void assignedOverAnotherType()
    {
        QFETCH(DatenTyp, before);
        QFETCH(DatenTyp, given);
        // Taken before any assignment, so the expected text stays independent of what happens to
        // given.
        const QString storage = given.toStorageText();
        DatenTyp copied = before;
        copied = given;
        QCOMPARE(copied.toStorageText(), storage);
        QCOMPARE(given.toStorageText(), storage);
        // the moved value owns its text when the one it came from is gone
        DatenTyp moved = before;
        {
            // The source dies at the end of this block, before the moved value is read.
            DatenTyp source = DatenTyp::fromStorageText(storage);
            moved = std::move(source);
        }
        // Allocates a text of the same length once the source is gone. If moved still pointed at
        // the freed memory, the x characters could show up in the comparison below.
        const QString reused(storage.size(), QLatin1Char('x'));
        QCOMPARE(moved.toStorageText(), storage);
        DatenTyp made(std::move(moved));
        QCOMPARE(made.toStorageText(), storage);
        // Assigning a value to itself must keep its text; releasing the old content before copying
        // would lose it.
        made = made;
        QCOMPARE(made.toStorageText(), storage);
        // a change of the copy leaves the value it came from alone
        copied = DatenTyp(7);
        QCOMPARE(given.toStorageText(), storage);
        QCOMPARE(copied.toInt(), 7);
    }
};

// A Q_OBJECT class defined in a source file needs its moc file included after the class, as done
// below.
QUON_TEST(TestDatenTyp)
#include "tst_datentyp.moc"
