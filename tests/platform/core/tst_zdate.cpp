#include <platform/core/datehelper.h>
#include <tests/support/testmain.h>

namespace QTest {
template <>
char* toString(const zDate& d)
{
    return qstrdup(d.isValid() ? d.getString().toLatin1().constData() : "badDate");
}
} // namespace QTest

class TestZDate : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        DateHelper::resetClock();
        DateHelper::setDefaultYear(0);
    }

    void textForms_data()
    {
        QTest::addColumn<zDate>("date");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << zDate(5, 3, 2024) << "" << "05.03.2024";
        QTest::newRow("lower case month") << zDate(5, 3, 2024) << "dd.mm.yyyy" << "05.03.2024";
        QTest::newRow("short year") << zDate(5, 3, 2024) << "d.m.yy" << "5.3.24";
        QTest::newRow("iso order") << zDate(5, 3, 2024) << "yyyy-MM-dd" << "2024-03-05";
        QTest::newRow("bad date") << zDate() << "" << "";
        QTest::newRow("impossible date") << zDate(30, 2, 2024) << "" << "";
    }
    void textForms()
    {
        QFETCH(zDate, date);
        QFETCH(QString, format);
        QTEST(date.getString(format), "text");
        QTEST(DateHelper::getString(date, format), "text");
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<zDate>("date");
        QTest::newRow("full") << "31.12.2024" << zDate(31, 12, 2024);
        QTest::newRow("short parts") << "1.3.2024" << zDate(1, 3, 2024);
        QTest::newRow("two digit year") << "01.03.24" << zDate(1, 3, 2024);
        QTest::newRow("two digit old year") << "01.03.85" << zDate(1, 3, 1985);
        QTest::newRow("default year") << "1.3." << zDate(1, 3, 2019);
        QTest::newRow("iso") << "2024-02-29" << zDate(29, 2, 2024);
        QTest::newRow("impossible") << "29.02.2023" << zDate();
        QTest::newRow("garbage") << "morgen" << zDate();
        QTest::newRow("empty") << "" << zDate();
    }
    void parse()
    {
        DateHelper::setDefaultYear(2019);
        QFETCH(QString, text);
        QTEST(zDate::fromString(text), "date");
    }

    void todayInjection()
    {
        DateHelper::setToday(QDate(2025, 1, 15));
        QVERIFY(DateHelper::isClockInjected());
        QCOMPARE(DateHelper::today(), zDate(15, 1, 2025));
        QCOMPARE(zDate::currentDate(), zDate(15, 1, 2025));
        QCOMPARE(DateHelper::now().getDate(), zDate(15, 1, 2025));
        // without a set year, dates without one take today's year
        QCOMPARE(zDate::fromString(QStringLiteral("3.4.")), zDate(3, 4, 2025));

        DateHelper::setNow(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30)));
        QCOMPARE(zDateTime::currentDateTime().getString(), QStringLiteral("31.12.2024 23:59:30"));
        QCOMPARE(zTime::currentTime(), zTime(23, 59, 30));
        QCOMPARE(DateHelper::today(), zDate(31, 12, 2024));

        DateHelper::resetClock();
        QVERIFY(!DateHelper::isClockInjected());
        QCOMPARE(DateHelper::today().toQDate(), QDate::currentDate());
    }

    void dateArithmetic_data()
    {
        QTest::addColumn<zDate>("start");
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("days");
        QTest::addColumn<zDate>("result");
        QTest::newRow("three days back") << zDate(2, 1, 2025) << 0 << 0 << -3 << zDate(30, 12, 2024);
        QTest::newRow("18th birthday on leap day") << zDate(29, 2, 2008) << 18 << 0 << 0 << zDate(28, 2, 2026);
        QTest::newRow("month end") << zDate(31, 1, 2024) << 0 << 1 << 0 << zDate(29, 2, 2024);
        QTest::newRow("bad date stays bad") << zDate() << 1 << 0 << 0 << zDate();
    }
    void dateArithmetic()
    {
        QFETCH(zDate, start);
        QFETCH(int, years);
        QFETCH(int, months);
        QFETCH(int, days);
        QTEST(DateHelper::incDate(start, years, months, days), "result");
    }

    void dayNumbersAndDMY()
    {
        bool ok = true;
        QVERIFY(!DateHelper::fromDMYtoDate(31, 4, 2024, &ok).isValid());
        QVERIFY(!ok);
        QCOMPARE(DateHelper::fromDMYtoDate(31, 12, 2024, &ok), zDate(31, 12, 2024));
        QVERIFY(ok);
        QCOMPARE(DateHelper::fromDaysTillMinDate(0), zDate(1, 1, 1900));
        const zDate d(17, 6, 2023);
        QCOMPARE(DateHelper::fromDaysTillMinDate(DateHelper::daysTillMinDate(d)), d);
        QCOMPARE(DateHelper::daysTillMinDate(zDate()), qint64(-1));
    }

    void timeAndDateTime()
    {
        QCOMPARE(zTime(7, 5, 3).getString(), QStringLiteral("07:05:03"));
        QCOMPARE(zTime(7, 5, 3).getString(QStringLiteral("h:mm")), QStringLiteral("7:05"));
        QCOMPARE(zTime::badTime().getString(), QString());
        QVERIFY(zTime::badTime() != zTime(0, 0, 0));
        const zDateTime dt(zDate(1, 2, 2024), zTime(8, 30));
        QCOMPARE(dt.getString(QStringLiteral("dd.MM.yyyy hh:mm")), QStringLiteral("01.02.2024 08:30"));
        QCOMPARE(zDateTime(zDate(1, 2, 2024), zTime()).getString(), QStringLiteral("01.02.2024"));
        QCOMPARE(zDateTime().getString(), QString());
        QVERIFY(zDateTime(zDate(1, 2, 2024), zTime(8, 0)) < dt);
    }
};

QUON_TEST(TestZDate)
#include "tst_zdate.moc"
