/*
 * Drives JsonReader over good and bad documents, then two of its users, BoxItem::fromJSON() and
 * the recent-files list. The reader has to turn away duplicate keys, excessive depth and excessive
 * size with a message and a null document, and otherwise give the same document as Qt's parser.
 * The last test measures the memory of the process, because refusing a document only after Qt had
 * parsed it would give the same answers and still let memory grow.
 */
#include <platform/casefile/kltdateixml.h>
#include <platform/core/boxitem.h>
#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>
#include <tests/support/residentmemory.h>
#include <tests/support/testmain.h>

#include <QJsonArray>
#include <QJsonObject>

using KLT::JsonReader;

namespace {

// One booking item whose purpose is named `duplicates` + 1 times: about 13
// bytes a key, so 100,000 duplicates make 1.3 MB.
QByteArray duplicateKeyItems(int duplicates)
{
    QByteArray json = "[{\"id\":\"b1\",\"type\":1,";
    // Each repeat adds 11 bytes, and the text around them takes 31, so the 64 spare bytes are
    // enough and the array needn't grow inside the loop.
    json.reserve(duplicates * 11 + 64);
    for (int i = 0; i < duplicates; ++i)
        json += "\"pur\":[\"\"],";
    // This closing key is the one beyond the repeats, so an argument of 1 already gives a document
    // with one duplicate.
    json += "\"pur\":[]}]";
    return json;
}

} // namespace

class TstJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void documents_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("errorPart");

        QTest::newRow("list of objects") << QByteArray("[{\"a\":1,\"b\":[true,null]},{\"a\":2}]") << true << QString();
        QTest::newRow("same key in two objects") << QByteArray("[{\"a\":1},{\"a\":2}]") << true << QString();
        // Keys have to be unique within one object only. Nested objects and list items each start
        // anew, so the same name may return at every level.
        QTest::newRow("same key nested") << QByteArray("{\"a\":{\"a\":{\"a\":1}}}") << true << QString();
        QTest::newRow("values equal to keys") << QByteArray("{\"a\":\"a\",\"b\":\"a\",\"c\":[\"c\",\"c\"]}") << true << QString();
        // The inner braces and quotes belong to a text, so its two "a" are no keys. The value of y
        // is a single escaped backslash, and the quote after it does end the text.
        QTest::newRow("braces and quotes inside a text")
            << QByteArray("{\"x\":\"{\\\"a\\\":1,\\\"a\\\":2}\",\"y\":\"\\\\\"}") << true << QString();
        // When the inner object closes, the outer object's keys must be in force again: "b" was
        // used inside, yet it is new outside.
        QTest::newRow("key after a nested object")
            << QByteArray("{\"a\":{\"b\":1},\"b\":2}") << true << QString();

        QTest::newRow("duplicate key") << QByteArray("{\"pur\":[\"\"],\"pur\":[]}") << false
                                       << QStringLiteral("\"pur\" zweimal");
        QTest::newRow("duplicate key spelt with an escape")
            << QByteArray("{\"ab\":1,\"\\u0061b\":2}") << false << QStringLiteral("\"ab\" zweimal");
        QTest::newRow("duplicate key in a list item")
            << QByteArray("[{\"a\":1},{\"b\":1,\"c\":{},\"b\":2}]") << false << QStringLiteral("\"b\" zweimal");
        // The document is also incomplete, but the repeated key comes first and has to be the
        // error reported, so the check works while reading and not after a full parse.
        QTest::newRow("duplicate key in an unfinished document")
            << QByteArray("{\"k\":1,\"k\":") << false << QStringLiteral("\"k\" zweimal");
        // 600 levels pass the limit of 512 and are refused by name, while the 500 of the next row
        // are read.
        QTest::newRow("too deep") << QByteArray(600, '[') + QByteArray(600, ']') << false
                                  << QStringLiteral("tiefer als 512 Ebenen");
        QTest::newRow("deep within the limit") << QByteArray(500, '[') + QByteArray(500, ']') << true << QString();
        QTest::newRow("not JSON") << QByteArray("{kaputt") << false << QStringLiteral("fehlerhaft (Byte");
        QTest::newRow("unclosed text") << QByteArray("{\"a\":\"b") << false << QStringLiteral("fehlerhaft");
    }
    void documents()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, errorPart);
        const JsonReader::Result r = JsonReader::read(json);
        QCOMPARE(r.ok, ok);
        if (ok) {
            QVERIFY(r.error.isEmpty());
            // Qt's own parse is the yardstick, so the checks in front of it may not alter an
            // accepted document.
            QCOMPARE(r.document, QJsonDocument::fromJson(json));
        } else {
            QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
            QVERIFY(r.document.isNull());
        }
    }

    void sizeLimit()
    {
        // The brackets and quotes take 4 bytes, which makes the document exactly as long as the
        // limit. That length is still allowed.
        QByteArray big = "[\"" + QByteArray(int(JsonReader::maxBytes) - 4, 'x') + "\"]";
        QCOMPARE(big.size(), int(JsonReader::maxBytes));
        QVERIFY(JsonReader::read(big).ok);
        // A blank after the bracket keeps the JSON valid, so the one byte too many is the only
        // reason left to refuse it.
        big.insert(1, ' ');
        const JsonReader::Result r = JsonReader::read(big);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("größer als die Grenze von 8388608 Bytes")), qPrintable(r.error));
        // A caller's own limit, for text and bytes alike.
        QVERIFY(!JsonReader::read(QStringLiteral("[1,2,3]"), 6).ok);
        QVERIFY(JsonReader::read(QStringLiteral("[1,2,3]"), 7).ok);
        // Leading blanks count towards the limit: the 22 characters hold a mere "[]" and are still
        // refused at 10.
        QVERIFY(!JsonReader::read(QString(20, QLatin1Char(' ')) + QStringLiteral("[]"), 10).ok);
    }

    void bookingItemsRefuseDuplicateKeys()
    {
        QList<KLT::BoxItem> items;
        KLT::ImportBoxItemError error = KLT::ImportBoxItemNoError;
        QVERIFY(!KLT::BoxItem::fromJSON(QString::fromUtf8(duplicateKeyItems(1)), items, error));
        QCOMPARE(error, KLT::ImportBoxItemInvalidJson);
        // The same list is used again, so a size of 1 also shows that the refused call left no
        // half-read item behind.
        QVERIFY(KLT::BoxItem::fromJSON(QStringLiteral("[{\"id\":\"b1\",\"type\":1,\"purpose\":[\"Miete\"]}]"), items, error));
        QCOMPARE(items.size(), 1);
    }

    void duplicateKeyDocumentParsedUnderAMemoryBound()
    {
        // Qt 5's parser keeps memory for every duplicate key (about 14 MB
        // for this document on each parse); refused before it, 40 parses
        // cost nothing lasting.
        const QByteArray json = duplicateKeyItems(100000);
        QVERIFY(json.size() > 1000000);
        const QString text = QString::fromUtf8(json);
        const QString lastFiles = QStringLiteral("LastFilesList");
        // The option is shared by the whole process, so its value is kept and put back after the
        // loop; the setter used doesn't store the change permanently.
        const DatenTyp savedFiles = kxOptionsGlobal::getOptionData(lastFiles);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(text), lastFiles);

        // Measured after the large texts have been built, so that only what the 40 rounds leave
        // behind is counted.
        const qint64 before = QuonTest::residentBytes();
        for (int i = 0; i < 40; ++i) {
            QList<KLT::BoxItem> items;
            KLT::ImportBoxItemError error = KLT::ImportBoxItemNoError;
            QVERIFY(!KLT::BoxItem::fromJSON(text, items, error));
            QCOMPARE(error, KLT::ImportBoxItemInvalidJson);
            // The recent-files list reads its option through the same reader.
            QVERIFY(kltDateiXml::instance()->getEntries(0).isEmpty());
        }
        QCOMPARE(kltDateiXml::instance()->lastError(), 1); // unreadable, so never written over
        const qint64 grown = QuonTest::residentBytes() - before;
        // Restored before the memory check, because a failing QVERIFY2 returns from the function
        // at once.
        kxOptionsGlobal::updateOptionDataNotPersistent(savedFiles, lastFiles);
        // At about 14 MB kept for each parse, 40 rounds would grow by some 560 MB. The bound of 64
        // MiB lies far below that and still leaves room for ordinary changes in the process's
        // memory.
        QVERIFY2(grown < 64 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
    }
};

QUON_TEST(TstJsonReader)
#include "tst_jsonreader.moc"
