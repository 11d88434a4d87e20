// The tax office's answers, assessments and the stored forms of filings read
// their JSON through the bounded reader: what the writers write is read, the
// same text naming a key twice in one object is refused (Qt 5 alone would
// take it and keep memory for the duplicate for good).
#include <platform/elster/abadaten.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/einspruchdata.h>
#include <platform/elster/elsterapi.h>
#include <platform/elster/elsterspool.h>
#include <platform/elster/jahressteuerdata.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

using Reader = std::function<bool(const QByteArray&)>;

// The text with a first key given twice, the first time as an object.
QByteArray withKeyTwice(QByteArray json)
{
    // The new text brings its own brace and ends in a comma: {"id":"T1"} becomes
    // {"a":{"b":1},"a":0,"id":"T1"}. The input therefore has to be an object with at least one
    // member; after an empty one the comma would make the text malformed, and it would be refused
    // for the wrong reason.
    const int at = json.indexOf('{');
    return json.replace(at, 1, "{\"a\":{\"b\":1},\"a\":0,");
}

// A small assessment that both the table of readers and the zero byte test start from; the latter
// replaces the tax number and adds values.
ElsterAPI::SteuerbescheidData bescheid()
{
    ElsterAPI::SteuerbescheidData d;
    d.steuernummer = QStringLiteral("13/815/08150");
    d.jahr = 2018;
    d.ticket = QStringLiteral("FA1");
    d.festgesetzt = 4711;
    return d;
}

} // namespace

// addColumn and QFETCH carry the reader in a QVariant, which needs the type declared to Qt. The
// macro has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(Reader)

class TestOutsideJson : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a text its reader takes with a lambda that turns the outcome into one bool.
    // The readers report in different ways, by a parse error, a return value or an ok flag, and
    // the lambdas level this out so that one test body serves them all.
    void aKeyTwiceIsRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Reader>("reader");
        {
            ElsterAPI::JahressteuerData d;
            d.setJahr(2018);
            // The parse error alone is the verdict here; the data read is dropped.
            QTest::newRow("annual data") << d.toJson() << Reader([](const QByteArray& j) {
                QJsonParseError e;
                ElsterAPI::JahressteuerData::fromJson(QString::fromUtf8(j), &e);
                return e.error == QJsonParseError::NoError;
            });
        }
        {
            ElsterAPI::EinspruchData d;
            d.setJahr(2018);
            QTest::newRow("objection") << d.toJson() << Reader([](const QByteArray& j) {
                QJsonParseError e;
                ElsterAPI::EinspruchData::fromJson(QString::fromUtf8(j), &e);
                return e.error == QJsonParseError::NoError;
            });
        }
        QTest::newRow("assessment") << ElsterAPI::Steuerbescheid(bescheid()).toJson(QJsonDocument::Compact)
                                    << Reader([](const QByteArray& j) {
                                           QJsonParseError e;
                                           ElsterAPI::Steuerbescheid::fromJson(j, &e);
                                           return e.error == QJsonParseError::NoError;
                                       });
        {
            KLT::ABADaten d;
            d.kontoId = QStringLiteral("K1");
            QTest::newRow("sending service") << d.toJSON().toUtf8() << Reader([](const QByteArray& j) {
                KLT::ABADaten back;
                return back.fromJSON(QString::fromUtf8(j));
            });
        }
        // Written out by hand, not by a writer. The record lies one level down under "Abgabe",
        // while withKeyTwice() puts its pair into the outer object, so the refusal has to cover
        // the wrapper as well.
        QTest::newRow("filing") << QByteArray(R"({"Abgabe":{"id":"A1","vorgang":1,"jahr":2018}})")
                                << Reader([](const QByteArray& j) {
                                       bool ok = false;
                                       kltAbgabeDaten::fromJson(j, &ok);
                                       return ok;
                                   });
        QTest::newRow("answer of the tax office") << QByteArray(R"({"id":"T1","status":"ok"})")
                                                  << Reader([](const QByteArray& j) {
                                                         // This reader takes its text from a file in the
                                                         // spool. Each call gets a directory of its own, so
                                                         // the good answer of the first call cannot be found
                                                         // by the second, which uses the same ticket.
                                                         QTemporaryDir dir;
                                                         const ElsterSpool spool(dir.path());
                                                         QString why;
                                                         QDir().mkpath(spool.antworten());
                                                         // The file is named after the ticket that
                                                         // waitAnswer() is asked for below; the two must
                                                         // agree for the answer to be found.
                                                         QFile f(spool.antworten() + QStringLiteral("/T1.antwort"));
                                                         if (!f.open(QIODevice::WriteOnly) || f.write(j) != j.size())
                                                             return false;
                                                         // Closed before the wait begins, so that the
                                                         // buffered text is on disk when the spool reads it.
                                                         f.close();
                                                         QJsonObject answer;
                                                         return spool.waitAnswer(QStringLiteral("T1"), 60000, answer, &why);
                                                     });
    }
    void aKeyTwiceIsRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(Reader, reader);
        // The unchanged text has to pass first. Without this a reader that refuses everything, or
        // a row with a bad text, would satisfy the second check too.
        QVERIFY2(reader(json), json.constData());
        QVERIFY(!reader(withKeyTwice(json)));
    }

    // A zero byte inside an identifier travels whole through the data set.
    void assessmentTextKeepsZeroBytes()
    {
        ElsterAPI::SteuerbescheidData d = bescheid();
        // Five characters: 2, 1, zero, 8, 1. Anything on the way that takes the text as
        // zero-terminated would bring back just "21".
        d.steuernummer = QStringLiteral("21") + QChar(0) + QStringLiteral("81");
        // The zero stands in the middle of the key and at the very end of the value, where cutting
        // off the tail would lose it.
        d.werte = {{QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("1") + QChar(0)}};
        QString error;
        const ElsterAPI::SteuerbescheidData back = ElsterAPI::SteuerbescheidData::fromString(d.toString(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(back.steuernummer, d.steuernummer);
        QCOMPARE(back.werte, d.werte);
    }
};

QUON_TEST(TestOutsideJson)
#include "tst_outsidejson.moc"
