/*
 * Takes rules from their JSON source through the compiler to the binary form and back, and lets
 * the engine read the result. RulesSource::compile() fills a definition, write() and parse() turn
 * it into bytes and back, and dump() gives JSON that compile() must accept again. Bytes are the
 * measure for the round trips, because two definitions that write the same file are the same to
 * the engine. The last test builds bytes by hand to show that a count claimed in a file is not
 * believed before the data is there. Categories are checked only where a catalogue is passed to
 * compile().
 */
#include <autocategorization/manager.h>
#include <tests/support/residentmemory.h>
#include <tests/support/testmain.h>
#include <tools/rulescompiler/rulessource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <sstream>

namespace rf = autocategorization_manager::rules_file;

namespace {

// A file that cannot be opened gives empty bytes and no message here, so callers have to check the
// result of what they do with them.
QByteArray readSource(const QString& name)
{
    QFile f(QuonTest::sourceDir() + "/resources/rules/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Wraps one rule in a source that is otherwise complete. The rule is therefore always rules[0],
// and an error can only come from the rule itself.
QByteArray withRule(const QByteArray& rule)
{
    return R"({"version": "1.2.3", "date": "2024-11-30", "rules": [)" + rule + "]}";
}

} // namespace

// The readable rules source: what it compiles to, how it reports mistakes,
// and the way back from the binary file.
class TestRulesSource : public QObject {
    Q_OBJECT
private slots:
    void compilesToRecords();
    void errors_data();
    void errors();
    void shippedRulesRoundTrip();
    void claimedTermCountsCostNothing();
};

void TestRulesSource::compilesToRecords()
{
    // The template rule stands between "a" and "b" on purpose, and "a" names "b" before it is
    // defined: numbering has to skip the one and names have to be resolved after all rules are
    // known.
    const QByteArray src = R"({"version": "2.1.0", "date": "2019-05-03",
      "rules": [
        {"id": "a", "category": 2010256, "score": 60, "suppresses": ["b"],
         "terms": [{"input": "purposeWords", "match": "whole", "values": ["MIETE", {"decimal": "12.05"}, -4]},
                   {"input": "template", "values": [7], "weight": 20}]},
        {"template": 7, "score": 50, "terms": [{"values": ["X"], "negate": true, "line": -1}]},
        {"id": "b", "category": 2010512, "score": 40, "final": true, "exclusion": 3,
         "terms": [{"input": "amount", "match": "less", "type": "number", "values": [0]}]}],
      "groups": [{"category": 2010000, "bonus": 5, "members": [{"category": 2010256, "minimum": 50}]}],
      "templateLists": [{"terms": [{"input": "purposeWords", "match": "whole",
                                    "values": [{"text": "MIETE", "rules": ["a"]}, {"text": "STROM", "rules": ["b", "a"]}]}]}]})";
    rf::definition d;
    const RulesSource::Result r = RulesSource::compile(src, &d);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(d.rules.size(), std::size_t(3));
    // Numbers start at 1 and count main rules only, so "a" is 1 and "b" is 2 although it is the
    // third entry; counting the template rule would give 3.
    QCOMPARE(d.rules[0].suppressed, std::vector<std::uint16_t>{2}); // template rules take no number
    // The amount is given as text within an object and must come out with exactly the same digits.
    QCOMPARE(d.rules[0].terms[0].values[1].display(), std::string("12.05"));
    QCOMPARE(d.rules[0].terms[1].typeCode, std::uint8_t(13));
    QCOMPARE(d.rules[1].terms[0].lineIndex, std::int8_t(-1));
    // "STROM" names b before a, and the references keep this order: 2, then 1.
    QCOMPARE(d.templateLists[0].terms[0].values[1].references, (std::vector<std::uint16_t>{2, 1}));

    autocategorization_manager::manager m;
    // The engine reads the bytes itself, which shows that the compiler and the engine agree on the
    // format; 0 means it was read.
    std::istringstream in(rf::write(d));
    QCOMPARE(m.readDefinition(in), 0);
    QCOMPARE(QString::fromStdString(m.getVersion()), QString("2.1.0"));
    // The engine gives month and day without leading zeros, so this differs from the source's
    // 2019-05-03.
    QCOMPARE(QString::fromStdString(m.getDate()), QString("2019-5-3"));
    // The three rules are counted apart: two main rules and one template rule.
    QCOMPARE(m.ruleCount(), std::size_t(2));
    QCOMPARE(m.templateRuleCount(), std::size_t(1));
}

// The second column is the start of the expected message, beginning with the path to the faulty
// place, so that an author finds it in a long source.
void TestRulesSource::errors_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{rules") << "source: JSON error";
    QTest::newRow("unknown input") << withRule(R"({"category": 2010256, "terms": [{"input": "purpse", "values": ["A"]}]})")
                                   << "rules[0].terms[0]: unknown input \"purpse\"";
    QTest::newRow("unknown key") << withRule(R"({"category": 2010256, "scor": 5})") << "rules[0]: unknown key \"scor\"";
    // A score has to lie between 0 and 255, so 300 must be reported and not cut down to fit.
    QTest::newRow("score too high") << withRule(R"({"category": 2010256, "score": 300})")
                                    << "rules[0]: \"score\" must be a whole number from 0 to 255";
    QTest::newRow("no category") << withRule(R"({"score": 30})") << "rules[0]: a rule needs a category";
    QTest::newRow("unknown rule name") << withRule(R"({"category": 2010256, "suppresses": ["x"]})")
                                       << "rules[0].suppresses[0]: no main rule named \"x\"";
    QTest::newRow("invalid pattern")
        << withRule(R"({"category": 2010256, "terms": [{"type": "regex", "match": "whole", "values": ["(A"]}]})")
        << "rules[0].terms[0]: invalid pattern \"(A\"";
    // The number is well-formed and fails only against the catalogue that errors() passes along;
    // compilesToRecords() compiles without one.
    QTest::newRow("category not in the catalogue") << withRule(R"({"category": 2010257, "terms": []})")
                                                   << "rules[0]: category 2010257 is not in the catalogue";
    // The same value with "rules" is accepted within templateLists in compilesToRecords(); here it
    // stands in a term of an ordinary rule.
    QTest::newRow("references outside template lists")
        << withRule(R"({"category": 2010256, "terms": [{"values": [{"text": "A", "rules": [1]}]}]})")
        << "rules[0].terms[0].values[0]: \"rules\" belongs to values of template lists";
    QTest::newRow("bad date") << QByteArray(R"({"version": "1.0.0", "date": "30.11.2024", "rules": []})") << "date:";
}

void TestRulesSource::errors()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, error);
    QSet<qint64> catalogue;
    // Checked on its own, so that a catalogue that could not be read is not mistaken for the error
    // a row expects.
    QVERIFY(RulesSource::readCatalogue(readSource("categories.json"), &catalogue).ok);
    rf::definition d;
    const RulesSource::Result r = RulesSource::compile(source, &d, &catalogue);
    QVERIFY(!r.ok);
    // Only the start has to match, which leaves room for details after it, such as those of the
    // JSON parser.
    QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
}

void TestRulesSource::shippedRulesRoundTrip()
{
    QSet<qint64> catalogue;
    const RulesSource::Result c = RulesSource::readCatalogue(readSource("categories.json"), &catalogue);
    QVERIFY2(c.ok, qPrintable(c.error));
    // A few known categories show that the catalogue was really filled and not just read without
    // an error.
    QVERIFY(catalogue.contains(2080256) && catalogue.contains(2060768) && catalogue.contains(2061024));
    rf::definition d;
    const RulesSource::Result r = RulesSource::compile(readSource("rules.json"), &d, &catalogue);
    QVERIFY2(r.ok, qPrintable(r.error));
    const std::string bytes = rf::write(d);

    rf::definition back;
    std::string error;
    // The way is source, definition, bytes, definition, JSON, definition, bytes. Something lost by
    // parse() or dump() would show up as a difference in the last comparison.
    QVERIFY(rf::parse(bytes, back, error));
    rf::definition again;
    const RulesSource::Result r2 = RulesSource::compile(RulesSource::dump(back).toJson(), &again, &catalogue);
    QVERIFY2(r2.ok, qPrintable(r2.error));
    QVERIFY(rf::write(again) == bytes);
}


void TestRulesSource::claimedTermCountsCostNothing()
{
    // 730 records without body, each claiming 65,535 terms: 19 KB that the
    // dumper once turned into 1.6 GB of empty terms.
    std::string bytes = std::string(rf::magic, 6) + std::string("\x01\x00\x00\x01\x01\xe8\x07", 7);
    const int records = 730;
    // The record count is stored in two bytes, lower one first: 730 is 0x02DA, so 0xDA is followed
    // by 0x02.
    bytes += std::string(1, char(records & 0xFF)) + std::string(1, char(records >> 8));
    for (int i = 0; i < records; ++i)
        bytes += std::string(22, '\0') + "\xff\xff";
    // 13 bytes of header, 2 of count and 730 records of 24 bytes make 17,535 bytes. The check
    // guards the construction above, not the parser.
    QVERIFY(bytes.size() > 17000 && bytes.size() < 20000);

    // Taken after the input is built and before parsing, so the growth covers parse() and dump()
    // only.
    const qint64 before = QuonTest::residentBytes();
    QElapsedTimer clock;
    clock.start();
    rf::definition d;
    std::string error;
    QVERIFY2(rf::parse(bytes, d, error), error.c_str());
    const QJsonDocument dumped = RulesSource::dump(d);
    const qint64 grown = QuonTest::residentBytes() - before;
    QVERIFY2(grown < 32 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(d.rules.size(), std::size_t(records));
    // The claimed number is kept as a number, apart from the terms, which stay empty. write()
    // needs it to give back the same bytes below.
    QCOMPARE(d.rules[0].termCountOnly, std::uint16_t(65535));
    QVERIFY(d.rules[0].terms.empty());
    QVERIFY(dumped.object().value("rules").toArray().isEmpty()); // such records carry nothing the engine keeps
    QCOMPARE(rf::write(d), bytes);

    // The same claim in a record with a body is a count the bytes cannot hold.
    const std::string withBody = bytes.substr(0, 13) + std::string("\x01\x00", 2) + std::string("\x01\x00\x00\x00", 4)
                                 + std::string(18, '\0') + "\xff\xff";
    // Header and count take bytes 0 to 14, the next four bytes go to 18 and the 18 zeros to 36, so
    // the claim of 65,535 terms stands at byte 37 with nothing behind it. The message must name
    // this place.
    QVERIFY(!rf::parse(withBody, d, error));
    QVERIFY2(QString::fromStdString(error).startsWith("count of 65535 terms at byte 37"), error.c_str());
    autocategorization_manager::manager engine;
    engine.setLogLevelError();
    std::istringstream in(withBody);
    // The engine has to turn down the same bytes, not only the parser used directly.
    QCOMPARE(engine.readDefinition(in), -2);
}

QUON_TEST(TestRulesSource)
#include "tst_rulessource.moc"
