#include "termfixture.h"

#include <autocategorization/manager.h>
#include <tests/support/testmain.h>

using namespace AcFixture;

namespace {

struct past {
    const char* purpose;
    const char* amount;
    int category;
    int user;
};

ac::booking historyBooking(const std::string& person, const past& p, const std::string& text = "0",
                           ac::booking_date date = {})
{
    return ac::booking(person, p.purpose, p.amount, "12", "", "", 7, "0", 100, text, 0, "", p.category, p.user, 100,
                       text, ac::booking_date(), date);
}

} // namespace

// Predictions from earlier bookings of the same counterparty.
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void predictCategory_data();
    void predictCategory();
    void predictText_data();
    void predictText();
    void nearestDate();
    void findAccount();
};

void TestHistory::predictCategory_data()
{
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<int>("user");
    QTest::addColumn<QVector<int>>("categories");
    QTest::addColumn<int>("expected");

    // Purposes where every word occurs under both categories, amounts whose
    // ranges miss the booking's: only the cycle can decide.
    QTest::newRow("cycle 1,2,1,2,1,2 predicts 1") << "" << "100.00" << "A B" << 5 << QVector<int>{1, 2, 1, 2, 1, 2} << 1;
    QTest::newRow("five bookings are too short for a cycle") << "" << "100.00" << "A B" << 5
                                                             << QVector<int>{1, 2, 1, 2, 1} << -1;
    QTest::newRow("same category throughout") << "Vermieter" << "100.00" << "A B" << -1 << QVector<int>{3, 3, 3} << 3;
    QTest::newRow("amount not a number") << "Vermieter" << "12,50" << "A B" << -1 << QVector<int>{3, 3, 3} << -1;
    QTest::newRow("last two agree") << "Vermieter" << "100.00" << "A B" << -1 << QVector<int>{1, 2, 1, 2, 2} << 2;
    QTest::newRow("last one") << "Vermieter" << "100.00" << "A B" << -1 << QVector<int>{2, 1} << 1;
    QTest::newRow("nothing without identification") << "" << "100.00" << "A B" << -1 << QVector<int>{2, 1} << -1;
}

void TestHistory::predictCategory()
{
    QFETCH(QString, person);
    QFETCH(QString, amount);
    QFETCH(QString, purpose);
    QFETCH(int, user);
    QFETCH(QVector<int>, categories);
    std::vector<ac::booking> history;
    for (int i = 0; i < categories.size(); ++i) {
        // Amounts 10 to 20 in both categories; the booking's 100 lies outside.
        const std::string a = std::to_string(10 + (i % 2) * 10) + ".00";
        history.push_back(historyBooking(person.toStdString(), {"A B", a.c_str(), categories[i], 9}));
    }
    const ac::booking b(person.toStdString(), purpose.toStdString(), amount.toStdString(), "12", "", "", 7, "0", 100, "0",
                    0, "", -1, user, 100, "0", {}, {});
    ac::manager m;
    QTEST(m.predictCategory(history, b), "expected");
}

void TestHistory::predictText_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("A B A A A: 80 percent") << QStringList{"A", "B", "A", "A", "A"} << "A";
    QTest::newRow("A B B A A: 60 percent") << QStringList{"A", "B", "B", "A", "A"} << "0";
    QTest::newRow("last two differ") << QStringList{"A", "A", "A", "A", "B"} << "0";
    QTest::newRow("two equal, trimmed") << QStringList{" A ", " A "} << "A";
    QTest::newRow("one") << QStringList{"A"} << "0";
}

void TestHistory::predictText()
{
    QFETCH(QStringList, texts);
    std::vector<ac::booking> history;
    for (const QString& t : texts)
        history.push_back(historyBooking("X", {"P", "1.00", 4, -1}, t.toStdString()));
    ac::manager m;
    QTEST(QString::fromStdString(m.predictText(history, historyBooking("X", {"P", "1.00", 5, -1}))), "expected");
}

void TestHistory::nearestDate()
{
    ac::manager m;
    const ac::booking b = historyBooking("X", {"P", "1.00", 4, -1}, "0", ac::booking_date(1, 4, 2024));
    // Both one day away; the night of 31 March is an hour short in Berlin, which
    // must not bring the later entry closer.
    std::vector<ac::booking> h{historyBooking("X", {"P", "1.00", 4, -1}, "after", ac::booking_date(2, 4, 2024)),
                               historyBooking("X", {"P", "1.00", 4, -1}, "before", ac::booking_date(31, 3, 2024))};
    QCOMPARE(QString::fromStdString(m.nearestDateText(h, b)), QString("after"));
    h.push_back(historyBooking("X", {"P", "1.00", 4, -1}, "same", ac::booking_date(1, 4, 2024)));
    QCOMPARE(QString::fromStdString(m.nearestDateText(h, b)), QString("same"));
    // 1000 days earlier (2021-07-06) is out of reach, 999 days is not.
    std::vector<ac::booking> far{historyBooking("X", {"P", "1.00", 4, -1}, "far", ac::booking_date(6, 7, 2021))};
    QCOMPARE(QString::fromStdString(m.nearestDateText(far, b)), QString());
    far.push_back(historyBooking("X", {"P", "1.00", 4, -1}, "near", ac::booking_date(7, 7, 2021)));
    QCOMPARE(QString::fromStdString(m.nearestDateText(far, b)), QString("near"));
}

void TestHistory::findAccount()
{
    ac::manager m;
    ac::account_record byNumber("2010256");
    byNumber.accountText = "123456";
    byNumber.bankCodeText = "37040044";
    ac::account_record byIban("2050256");
    byIban.ibanText = "DE02120300000000202051";
    m.setAccounts({byNumber, byIban});
    const auto find = [&](const std::string& account, const std::string& bank) {
        return QString::fromStdString(
            m.findAccount(ac::booking("X", "", "1.00", "12", bank, account, 7, "0", 100, "0", 0, "", -1, -1, 100, "0",
                                      {}, {}))
                .categoryText);
    };
    QCOMPARE(find("123456", "37040044"), QString("2010256"));
    QCOMPARE(find("123456", "10000000"), QString("0"));
    QCOMPARE(find("DE02120300000000202051", ""), QString("2050256"));
    QCOMPARE(find("", ""), QString("0"));
}

QUON_TEST(TestHistory)
#include "tst_history.moc"
