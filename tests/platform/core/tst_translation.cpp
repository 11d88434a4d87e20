/*
 * Checks the translation table in three ways: looking up a single key, replacing $TR(key) inside a
 * text, and parsing the table's own format. A missing key comes back in square brackets and is
 * logged as a warning, but only the first time. init() empties the captured log, not the table's
 * memory of reported keys, so a test that counts warnings needs a missing key no other test uses.
 */
#include <platform/core/translation.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        LogCapture::clear();
    }

    // The shipped table reads without a single malformed line.
    void builtInTableIsWellFormed()
    {
        QVERIFY2(KLT::Translation::tableProblems().isEmpty(),
                 qPrintable(KLT::Translation::tableProblems().join(QLatin1Char('\n'))));
        QVERIFY(KLT::Translation::contains(QStringLiteral("PROGNAMEJAHR")));
        QVERIFY(KLT::Translation::contains(QStringLiteral("Prüfung der Eingaben")));
    }

    void translate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hit") << "DEFAULTTEXT_SUCHE" << "Suchen";
        QTest::newRow("key with blank and umlaut") << "Speichern unter" << "Speichern unter";
        QTest::newRow("miss") << "GIBT_ES_NICHT_1" << "[GIBT_ES_NICHT_1]";
        QTest::newRow("case matters") << "defaulttext_suche" << "[defaulttext_suche]";
    }

    void translate()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(kx_translate(key), expected);
        // A bracket at the start of the expected text marks a miss, which must log exactly one
        // warning; a hit must log none.
        QCOMPARE(LogCapture::texts(LogLevel::Warning).size(), expected.startsWith(QLatin1Char('[')) ? 1 : 0);
    }

    void missingKeyLoggedOnce()
    {
        kx_translate(QStringLiteral("GIBT_ES_NICHT_2"));
        kx_translate(QStringLiteral("GIBT_ES_NICHT_2"));
        const QStringList warnings = LogCapture::texts(LogLevel::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains(QLatin1String("GIBT_ES_NICHT_2")));
    }

    void expand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "Kein Makro" << "Kein Makro";
        QTest::newRow("two") << "Datei jetzt $TR(speichern) mit $TR(Speichern unter)?"
                             << "Datei jetzt speichern mit Speichern unter?";
        // Other macros in a translation are left to the macro engine.
        QTest::newRow("year left to the macro engine") << "$TR(PROGNAMEJAHR)" << "quon $Y()";
        QTest::newRow("miss in text") << "a $TR(GIBT_ES_NICHT_3) b" << "a [GIBT_ES_NICHT_3] b";
        // "speichern" is a known key, as the row with two macros shows; the text stays as it is
        // only because the closing bracket is missing.
        QTest::newRow("unclosed stays") << "a $TR(speichern" << "a $TR(speichern";
    }

    void expand()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(KLT::Translation::expand(text), expected);
    }

    void parseFormat()
    {
        const QByteArray data = "# Kommentar\r\n"
                                "EINS\tZeile\\nzwei\\tTab \\\\ Ende\r\n"
                                "\n"
                                "OHNE TAB\n"
                                "\tleerer Schluessel\n"
                                "EINS\tnoch einmal\n"
                                "Mit Blank\tText\n";
        QStringList problems;
        const QHash<QString, QString> t = KLT::Translation::parse(data, &problems);
        QCOMPARE(t.size(), 2);
        // The first entry wins over the repeated one. The two characters backslash and n become a
        // line break, and a doubled backslash becomes one.
        QCOMPARE(t.value(QStringLiteral("EINS")), QStringLiteral("Zeile\nzwei\tTab \\ Ende"));
        QCOMPARE(t.value(QStringLiteral("Mit Blank")), QStringLiteral("Text"));
        QCOMPARE(problems.size(), 3);
        QVERIFY(problems.at(0).startsWith(QLatin1String("Zeile 4:")));
        QVERIFY(problems.at(1).startsWith(QLatin1String("Zeile 5:")));
        QVERIFY(problems.at(2).startsWith(QLatin1String("Zeile 6:")));
    }
};

QUON_TEST(TestTranslation)
#include "tst_translation.moc"
