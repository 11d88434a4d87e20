/*
 * Checks how booking and receipt records survive being written to JSON and read back, and how
 * reading refuses faulty input. Reading either yields the complete list or fails with a specific
 * error and an empty one. The rules for categories and for a common source are tried on items
 * built in memory, so the tests share no state and may run in any order.
 */
#include <platform/core/boxitem.h>
#include <tests/support/testmain.h>

// The booking record: its JSON form, validity, categories and sources.
class TestBoxItem : public QObject {
    Q_OBJECT
private slots:
    void jsonRoundTrip();
    // QtTest finds the rows for jsonErrors() by the suffix _data, so the two names must change
    // together.
    void jsonErrors_data();
    void jsonErrors();
    void categories();
    void sameSource();
};

void TestBoxItem::jsonRoundTrip()
{
    KLT::BoxItem b(KLT::BoxItem::TypeBooking, "b-1");
    b.setSource(KLT::BookingSource::Zelvanto);
    b.setDate(QDate(2024, 6, 12));
    b.setTime(QTime(14, 2, 9));
    // German notation: the point groups thousands and the comma starts the cents, so the amount
    // read back is -123456 cents.
    b.setAmount(EuroType::fromText("-1.234,56"));
    b.setPurpose({"Miete Juni", "Whg 3"});
    b.setPerson("Hausverwaltung Müller");
    b.setIBAN("DE02120300000000202051");
    b.setCategory("2010256");
    b.setCategoryName("Miete");
    b.setAssigned(true);
    b.setDocuments({KLT::BoxDocument("d1", "Vertrag.pdf", "/t/d1.png")});
    b.setDatapathes({"Ad_[M]\\Sks0001_"});
    // The receipt gets no amount. It must come back as null and not as zero, which the last check
    // of this test tells apart.
    KLT::BoxItem r(KLT::BoxItem::TypeReceipt, "r-1");
    r.setDocumentChecked(true);

    QList<KLT::BoxItem> back;
    // Starts as an error, so the comparison below proves that success resets it.
    KLT::ImportBoxItemError error = KLT::ImportBoxItemInvalidItem;
    QVERIFY(KLT::BoxItem::fromJSON(KLT::BoxItem::toJSON({b, r}), back, error));
    QCOMPARE(error, KLT::ImportBoxItemNoError);
    QCOMPARE(back.size(), 2);
    QVERIFY(back[0] == b);
    QVERIFY(back[1] == r);
    QCOMPARE(back[0].getAmount().cents(), qint64(-123456));
    QVERIFY(back[1].getAmount().isNull());
}

void TestBoxItem::jsonErrors_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("error");
    QTest::newRow("not JSON") << "[{" << int(KLT::ImportBoxItemInvalidJson);
    // Well-formed JSON with the wrong outer shape gives the same error as broken text, whereas an
    // empty list has an error of its own.
    QTest::newRow("an object, not a list") << R"({"id": "x", "type": 1})" << int(KLT::ImportBoxItemInvalidJson);
    QTest::newRow("empty list") << "[]" << int(KLT::ImportBoxItemNoItems);
    QTest::newRow("no id") << R"([{"type": 1}])" << int(KLT::ImportBoxItemInvalidItem);
    QTest::newRow("kind 3") << R"([{"id": "x", "type": 3}])" << int(KLT::ImportBoxItemInvalidItem);
    QTest::newRow("bad date") << R"([{"id": "x", "type": 1, "date": "12.06.2024"}])" << int(KLT::ImportBoxItemInvalidItem);
    QTest::newRow("bad amount") << R"([{"id": "x", "type": 1, "amountCents": "12,50"}])"
                                << int(KLT::ImportBoxItemInvalidItem);
}

void TestBoxItem::jsonErrors()
{
    QFETCH(QString, json);
    // The list starts with an old item to show that a failed read empties it and leaves nothing of
    // the caller's former content.
    QList<KLT::BoxItem> items{KLT::BoxItem(KLT::BoxItem::TypeBooking, "old")};
    KLT::ImportBoxItemError error = KLT::ImportBoxItemNoError;
    QVERIFY(!KLT::BoxItem::fromJSON(json, items, error));
    QTEST(int(error), "error");
    QVERIFY(items.isEmpty());
}

void TestBoxItem::categories()
{
    KLT::BoxItem b(KLT::BoxItem::TypeBooking, "b");
    QVERIFY(b.isValid());
    QVERIFY(!KLT::BoxItem().isValid());
    QCOMPARE(b.getCategory(), KLT::BoxItem::TaxCategory_Unkategorisiert);
    QVERIFY(b.hasValidCategory());
    QVERIFY(b.changeCategory(KLT::BoxItem::TaxCategory_SteuerlicheNichtRelevant, "Steuerlich nicht relevant"));
    // A refused change leaves the former category in place. setCategory() below, in contrast,
    // takes "-1" unchecked, and only hasValidCategory() reports it.
    QVERIFY(!b.changeCategory("123", "kurz"));
    QCOMPARE(b.getCategory(), KLT::BoxItem::TaxCategory_SteuerlicheNichtRelevant);
    b.setCategory("-1");
    QVERIFY(!b.hasValidCategory());
}

void TestBoxItem::sameSource()
{
    KLT::BoxItem a(KLT::BoxItem::TypeBooking, "a"), b(KLT::BoxItem::TypeBooking, "b");
    a.setSource(KLT::BookingSource::Local);
    b.setSource(KLT::BookingSource::Local);
    KLT::BookingSource s = KLT::BookingSource::Unknown;
    QVERIFY(KLT::BoxItem::isSameSource({a, b}, s));
    QCOMPARE(s, KLT::BookingSource::Local);
    b.setSource(KLT::BookingSource::Cooperation);
    QVERIFY(!KLT::BoxItem::isSameSource({a, b}, s));
    // An empty list has no common source, so the answer is false and not trivially true.
    QVERIFY(!KLT::BoxItem::isSameSource({}, s));
}

QUON_TEST(TestBoxItem)
#include "tst_boxitem.moc"
