/*
 * These QtTest cases pin down the string helpers of the expression parser: splitting at a
 * separator, number formatting by flags, HTML escaping and classifying a text by type. Each _data
 * slot fills a table, and QtTest runs the slot of the same name once per row. There the inputs are
 * fetched, the helper is called and QTEST compares the result with the expected column.
 */
#include <platform/expressions/parserfunction.h>
#include <platform/expressions/parserstringhelper.h>
#include <tests/support/testmain.h>

class TstParserStringHelper : public QObject
{
    Q_OBJECT

private slots:
    void separate_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("found");
        QTest::newRow("three parts") << "a,b,c" << false << "a" << "b,c" << true;
        // Only the first separator is used up, so ",,c" gives an empty first part and the rest
        // keeps its leading comma.
        QTest::newRow("two commas in a row") << ",,c" << false << "" << ",c" << true;
        QTest::newRow("no separator") << "abc" << false << "abc" << "" << false;
        // The cut falls at the first comma even inside brackets; the next row splits the same
        // source at the second comma.
        QTest::newRow("plain split ignores brackets") << "f(a,b),c" << false << "f(a" << "b),c" << true;
        QTest::newRow("save split keeps brackets") << "f(a,b),c" << true << "f(a,b)" << "c" << true;
        QTest::newRow("save split keeps quotes") << "\"x,y\",z" << true << "\"x,y\"" << "z" << true;
    }
    void separate()
    {
        QFETCH(QString, source);
        QFETCH(bool, save);
        QString before, after;
        const bool found = save ? StringHelper::separateSave(source, QStringLiteral(","), before, after)
                                : StringHelper::separate(source, QStringLiteral(","), before, after, false, 0);
        QTEST(before, "before");
        QTEST(after, "after");
        QTEST(found, "found");
        if (!save) {
            // The source may be split into itself, as the bodies do with their rest.
            QString self = source, rest;
            // Source and first result are one object here, so the helper must not overwrite it
            // before the rest is taken.
            StringHelper::separate(self, QStringLiteral(","), self, rest, false, 0);
            QTEST(self, "before");
            QTEST(rest, "after");
        }
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain six decimals") << 1234.5 << 0x2006u << "1234.5";
        QTest::newRow("plain whole") << 12.0 << 0x2006u << "12";
        // The double nearest to 2.675 lies slightly below it, so rounding the raw binary value
        // would give -2.67.
        QTest::newRow("plain rounds half away") << -2.675 << 0x2002u << "-2.68";
        QTest::newRow("german grouped") << 1234567.891 << 0x1002u << "1.234.567,89";
        QTest::newRow("fixed decimals") << 5.0 << 0x0012u << "5,00";
        // The value rounds to zero at two decimals, and the sign has to go with it.
        QTest::newRow("no minus zero") << -0.001 << 0x2002u << "0";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(uint, flags);
        QTEST(StringHelper::getNumWithFlags(value, flags), "text");
    }

    void html()
    {
        QCOMPARE(StringHelper::encodeHtmlEntities(QStringLiteral("<a href=\"x\">M&M's ä</a>"), 0),
                 QStringLiteral("&lt;a href=&quot;x&quot;&gt;M&amp;M&#39;s ä&lt;/a&gt;"));
        // With 1 as second argument, non-ASCII characters become decimal references: ä is U+00E4,
        // that is 228.
        QCOMPARE(StringHelper::encodeHtmlEntities(QStringLiteral("ä€"), 1), QStringLiteral("&#228;&#8364;"));
    }

    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("german number") << "1.234,56" << 1;
        QTest::newRow("plain number") << "-3.5" << 1;
        QTest::newRow("date") << "29.02.2024" << 3;
        // 2024 is a leap year, so the 29th above is a date, while the 30th gets the same type as
        // ordinary text.
        QTest::newRow("impossible date") << "30.02.2024" << 2;
        QTest::newRow("text") << "Bayern" << 2;
    }
    void classify()
    {
        QFETCH(QString, text);
        QTEST(CheckErgType::get(text), "type");
    }
};

QUON_TEST(TstParserStringHelper)
#include "tst_parserstringhelper.moc"
