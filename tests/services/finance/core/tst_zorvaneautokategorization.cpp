/*
 * Runs ZorvaneAutokategorization::doAutokategorization against a real rules.bin and a replaced
 * program resource, and checks the returned categories, the bytes left on disk and the captured
 * assert messages. Before each test or data row, init() removes the file, installs a small
 * two-rule fixture as the resource and empties the log, so each case starts without a rules file.
 * A test then plants its own file or resource if it needs one, calls the function and compares.
 * The day number in the fixture sets the age order: 2 is the resource, 1 an older file and 3 a
 * newer one.
 */
#include <autocategorization/constants.h>
#include <autocategorization/rules_file.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>

namespace rf = autocategorization_manager::rules_file;
using KltPlatformApi::LogCapture;

namespace {

// Amounts are given in German notation, for example "-800,00", because EuroType::fromText parses
// them here. The tests pass an empty id to get an item that must come back untouched.
KLT::BoxItem booking(const QString& id, const QString& person, const QStringList& purpose, const QString& amount,
                     KLT::BoxItem::Type type = KLT::BoxItem::TypeBooking)
{
    KLT::BoxItem item(type, id);
    item.setPerson(person);
    item.setPurpose(purpose);
    item.setAmount(EuroType::fromText(amount));
    item.setIBAN(QStringLiteral("DE02120300000000202051"));
    return item;
}

// Selector, mode and type are narrowed to one byte each, so only 0 to 255 survive; 256 would be
// stored as 0.
rf::term term(int selector, int mode, int type, std::vector<rf::value> values)
{
    rf::term t;
    t.selector = static_cast<std::uint8_t>(selector);
    t.mode = static_cast<std::uint8_t>(mode);
    t.typeCode = static_cast<std::uint8_t>(type);
    t.values = std::move(values);
    return t;
}

// A rules file of two rules: the amount 1000.00 exactly, and "MIETE" in the purpose.
QByteArray fixtureRules(std::uint8_t day = 1)
{
    namespace sel = autocategorization_manager::selector;
    namespace md = autocategorization_manager::mode;
    // The same day gives the same bytes, which lets tests compare the file on disk with a fresh
    // fixtureRules() call.
    rf::definition d;
    d.day = day;
    rf::rule amount;
    // This number comes back as the category text: a booking that meets the rule is expected to
    // have "2120256".
    amount.first = 2120256;
    amount.baseScore = 90;
    // The rule holds the amount with a decimal point, while bookings are built from "1.000,00";
    // the amount tests depend on both meeting in one form.
    amount.terms = {term(sel::amount, md::equal, 12, {rf::value::ofText("1000.00")})};
    rf::rule rent;
    rent.first = 2010256;
    rent.baseScore = 60;
    // The bookings say "Miete" and still match, so these tests also rely on case making no
    // difference between rule and purpose.
    rent.terms = {term(sel::purpose_text, md::inside, 0, {rf::value::ofText("MIETE")})};
    d.rules = {amount, rent};
    return QByteArray::fromStdString(rf::write(d));
}

// A missing or unreadable file gives an empty array, which can't equal a fixture, so comparisons
// with one fail as they should.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Truncate drops the old content, so a shorter text leaves no tail behind, and the size check
    // catches a partial write.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QStringList categories(const QList<KLT::BoxItem>& items)
{
    QStringList out;
    for (const KLT::BoxItem& i : items)
        out << i.getCategory();
    return out;
}

} // namespace

// The door into the engine: the rules file in the home folder, its recovery
// from the resource, and the mapping of bookings to the engine and back.
class TestZorvaneAutokategorization : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyListCreatesRulesFile();
    void mixedListKeepsOrder();
    void deletedRulesFileIsRecreated();
    void amountsReachTheEngine_data();
    void amountsReachTheEngine();
    void badRulesFileIsReplaced_data();
    void badRulesFileIsReplaced();
    void newerFileIsKept();
    void damagedResourceIsWrittenOnce();
    void missingResourceKeepsCategories();
    void unwritableRulesFileIsReported();

private:
    // Full name of rules.bin in the writable home folder, set again by init() before each test.
    QString path;
};

void TestZorvaneAutokategorization::init()
{
    path = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("rules.bin"));
    QFile::remove(path);
    // QFile::remove doesn't delete a folder, and unwritableRulesFileIsReported() puts one at this
    // path, so both kinds of removal are needed.
    QDir(path).removeRecursively();
    const QByteArray rules = fixtureRules(2);
    KLT::global::kx_setDBResourceOverride("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", &rules);
    LogCapture::clear();
}

void TestZorvaneAutokategorization::cleanup()
{
    KLT::global::kx_clearDBResourceOverrides();
    QFile::remove(path);
    QDir(path).removeRecursively();
}

void TestZorvaneAutokategorization::emptyListCreatesRulesFile()
{
    // Even with nothing to categorise, the call must unpack the resource, and a file that is
    // merely absent must not be reported.
    QVERIFY(ZorvaneAutokategorization::doAutokategorization({}).isEmpty());
    QCOMPARE(readAll(path), fixtureRules(2));
    QVERIFY(LogCapture::asserts().isEmpty());
}

void TestZorvaneAutokategorization::mixedListKeepsOrder()
{
    // Receipt and invalid item both carry the purpose that the rent rule matches, so only their
    // type or empty id can keep them from getting "2010256".
    KLT::BoxItem receipt = booking("r1", "Vermieter", {"Miete"}, "-800,00", KLT::BoxItem::TypeReceipt);
    receipt.setCategory("2090512");
    KLT::BoxItem invalid = booking("", "Vermieter", {"Miete"}, "-800,00");
    const QList<KLT::BoxItem> in{receipt, booking("b1", "Vermieter", {"Miete Mai", "Whg 3"}, "-800,00"), invalid,
                                 booking("b2", "Kiosk", {"Zeitung"}, "-2,50")};
    const QList<KLT::BoxItem> out = ZorvaneAutokategorization::doAutokategorization(in);
    QCOMPARE(out.size(), 4);
    QCOMPARE(out[0], receipt);
    QCOMPARE(out[1].getID(), QString("b1"));
    QCOMPARE(out[2], invalid);
    // Only b1 meets a rule. The receipt keeps its preset category, and b2 with "Zeitung" and -2,50
    // meets neither rule and ends at "0".
    QCOMPARE(categories(out), (QStringList{"2090512", "2010256", "0", "0"}));
    QCOMPARE(out[3].getCategory(), KLT::BoxItem::TaxCategory_Unkategorisiert);
}

void TestZorvaneAutokategorization::deletedRulesFileIsRecreated()
{
    const QList<KLT::BoxItem> in{booking("b1", "Vermieter", {"Miete"}, "-800,00")};
    QCOMPARE(categories(ZorvaneAutokategorization::doAutokategorization(in)), QStringList{"2010256"});
    QVERIFY(QFile::remove(path));
    // The first call has already used the rules, so this one shows that the file is looked for
    // again on a later call.
    QCOMPARE(categories(ZorvaneAutokategorization::doAutokategorization(in)), QStringList{"2010256"});
    QVERIFY(QFile::exists(path));
    QVERIFY(LogCapture::asserts().isEmpty());
}

void TestZorvaneAutokategorization::amountsReachTheEngine_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("category");
    QTest::newRow("1.000,00 is 1000.00") << "1.000,00" << "2120256";
    // The sign counts: an equal term for 1000.00 must not match the same amount as a debit.
    QTest::newRow("-1.000,00 is not 1000.00") << "-1.000,00" << "0";
    QTest::newRow("1.000,01") << "1.000,01" << "0";
    QTest::newRow("1000 without grouping") << "1000" << "2120256";
}

void TestZorvaneAutokategorization::amountsReachTheEngine()
{
    QFETCH(QString, amount);
    const QList<KLT::BoxItem> out =
        ZorvaneAutokategorization::doAutokategorization({booking("b1", "Finanzamt", {"Nachzahlung"}, amount)});
    QTEST(out[0].getCategory(), "category");
}

void TestZorvaneAutokategorization::badRulesFileIsReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    // Number of assert messages expected for the row.
    QTest::addColumn<int>("reported");
    const QByteArray good = fixtureRules(2);
    QTest::newRow("truncated inside a rule") << good.left(30) << 1;
    // Bytes 37 and 38 are overwritten and the rest is kept, so the length stays the same and only
    // the content is wrong. The cut positions here fit the bytes that fixtureRules() yields; check
    // them again when the fixture changes.
    QTest::newRow("damaged term count") << good.left(37) + QByteArray("\xff\xff", 2) + good.mid(39) << 1;
    QTest::newRow("foreign file") << QByteArray("<?xml version=\"1.0\"?><rules/>") << 1;
    QTest::newRow("empty file") << QByteArray() << 1;
    QTest::newRow("header without rules") << good.left(13) << 1;
    // This file is intact but has day 1 against day 2 in the resource, so it is replaced without a
    // message.
    QTest::newRow("older file") << fixtureRules(1) << 0;
}

void TestZorvaneAutokategorization::badRulesFileIsReplaced()
{
    QFETCH(QByteArray, content);
    writeFile(path, content);
    const QList<KLT::BoxItem> out =
        ZorvaneAutokategorization::doAutokategorization({booking("b1", "Vermieter", {"Miete"}, "-800,00")});
    // The replacement must take effect in the same call, not just on the next one.
    QCOMPARE(categories(out), QStringList{"2010256"});
    QCOMPARE(readAll(path), fixtureRules(2));
    // The older file is replaced silently; a damaged one is reported once.
    QTEST(LogCapture::asserts().size(), "reported");
}

void TestZorvaneAutokategorization::newerFileIsKept()
{
    QByteArray newer = fixtureRules(3);
    writeFile(path, newer);
    ZorvaneAutokategorization::doAutokategorization({booking("b1", "Vermieter", {"Miete"}, "-800,00")});
    // Day 3 is above the resource's day 2, so the file must stay byte for byte as it was.
    QCOMPARE(readAll(path), newer);
}

void TestZorvaneAutokategorization::damagedResourceIsWrittenOnce()
{
    // The first 40 bytes break off inside the rules, so replacing the bad file with the resource
    // yields another unusable file.
    const QByteArray damaged = fixtureRules(2).left(40);
    KLT::global::kx_setDBResourceOverride("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", &damaged);
    writeFile(path, "not a rules file");
    KLT::BoxItem a = booking("b1", "Vermieter", {"Miete"}, "-800,00");
    a.setCategory("2010512");
    const QList<KLT::BoxItem> out = ZorvaneAutokategorization::doAutokategorization({a});
    QCOMPARE(categories(out), QStringList{"2010512"});
    QCOMPARE(readAll(path), damaged);
    QStringList texts;
    for (const auto& r : LogCapture::asserts())
        texts << r.text;
    // Exactly two messages: one for the file and one for the bookings left over. A second round of
    // recovery that reported again would raise the count.
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts[0].contains("rules.bin ist beschädigt oder unlesbar (Ergebnis -1)"));
    QVERIFY(texts[1].contains("1 Buchung(en) konnten nicht kategorisiert werden"));
}

void TestZorvaneAutokategorization::missingResourceKeepsCategories()
{
    // The null pointer makes the resource count as absent; as init() has removed the file too,
    // there is no source of rules at all.
    KLT::global::kx_setDBResourceOverride("qmisc19", "TAMRIK_AUTOKATEGORISIERUNG_RULES", "XMLRES", nullptr);
    KLT::BoxItem a = booking("b1", "Vermieter", {"Miete"}, "-800,00");
    a.setCategory("2010512");
    const QList<KLT::BoxItem> out =
        ZorvaneAutokategorization::doAutokategorization({a, booking("b2", "Vermieter", {"Miete"}, "-800,00")});
    // On failure each booking keeps what it came with: the preset "2010512" for the first, the
    // uncategorised value for the second.
    QCOMPARE(categories(out), (QStringList{"2010512", KLT::BoxItem::TaxCategory_Unkategorisiert}));
    QStringList texts;
    for (const auto& r : LogCapture::asserts())
        texts << r.text;
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts[0].endsWith("rules.bin konnte nicht entpackt werden"));
    QVERIFY(texts[1].contains("2 Buchung(en) konnten nicht kategorisiert werden"));
    // A failed unpacking must not leave an empty or partial file behind.
    QVERIFY(!QFile::exists(path));
}

void TestZorvaneAutokategorization::unwritableRulesFileIsReported()
{
    QVERIFY(QDir().mkpath(path)); // a folder where the file belongs
    const QList<KLT::BoxItem> out =
        ZorvaneAutokategorization::doAutokategorization({booking("b1", "Vermieter", {"Miete"}, "-800,00")});
    QCOMPARE(categories(out), QStringList{KLT::BoxItem::TaxCategory_Unkategorisiert});
    QStringList texts;
    for (const auto& r : LogCapture::asserts())
        texts << r.text;
    // Messages are filtered by text instead of counted in total, so further reports are tolerated
    // here; the joined log is printed if the check fails.
    QVERIFY2(texts.filter("rules.bin konnte nicht geschrieben werden").size() == 1, qPrintable(texts.join('\n')));
    QCOMPARE(texts.filter("konnten nicht kategorisiert werden").size(), 1);
}

QUON_TEST(TestZorvaneAutokategorization)
#include "tst_zorvaneautokategorization.moc"
