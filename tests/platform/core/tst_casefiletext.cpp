// The case file carries every text byte for byte as the format has it: the
// UTF-8 of the text with &, <, >, " and tab, line feed and carriage return
// as character references; a text XML cannot carry (a control character,
// a lone surrogate, U+FFFE/U+FFFF) as Base64 of its UTF-16LE form in
// "<name>64". Older programs and the reader rely on exactly these bytes.
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The attribute as the format writes it, made the plain way: the whole
// text checked, then converted to UTF-8, then escaped byte by byte.
QByteArray expectedAttribute(const char* name, const QString& text)
{
    bool safe = true;
    for (int i = 0; i < text.size() && safe; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x20)
            safe = c == 0x9 || c == 0xA || c == 0xD;
        else if (QChar::isHighSurrogate(c))
            safe = i + 1 < text.size() && QChar::isLowSurrogate(text.at(++i).unicode());
        else
            safe = !QChar::isLowSurrogate(c) && c != 0xFFFE && c != 0xFFFF;
    }
    const QString full = QStringLiteral("U:") + text;
    if (!safe) {
        QByteArray utf16;
        for (const QChar ch : full)
            utf16 += char(ch.unicode() & 0xFF), utf16 += char(ch.unicode() >> 8);
        return QByteArray(" ") + name + "64=\"" + utf16.toBase64() + '"';
    }
    QByteArray out = QByteArray(" ") + name + "=\"";
    for (const char c : full.toUtf8()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out + '"';
}

} // namespace

class CaseFileTextTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void textsAreWrittenByteForByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain ASCII") << QStringLiteral("Eintrag 17");
        QTest::newRow("umlauts and the euro") << QStringLiteral("Bäckerei Köhler, 12 € über Maß");
        QTest::newRow("the five XML characters") << QStringLiteral("a & b < c > d \"e\" 'f'");
        QTest::newRow("tab, line feed, carriage return") << QStringLiteral("Zeile 1\tx\nZeile 2\r\nEnde");
        QTest::newRow("escape after a non-ASCII character") << QStringLiteral("ä<ö>ü&");
        QTest::newRow("three-byte and four-byte characters")
            << (QStringLiteral("\u20ac \u4e2d ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" end"));
        QTest::newRow("U+07FF and U+0800 (two and three bytes)") << QString(QChar(0x7FF)) + QChar(0x800);
        QTest::newRow("DEL stays") << QStringLiteral("a\x7f" "b");
        QTest::newRow("control character: Base64") << QStringLiteral("a\x01" "b");
        QTest::newRow("control character after umlauts: Base64") << QStringLiteral("äöü\x1f");
        QTest::newRow("lone high surrogate at the end: Base64") << QStringLiteral("x") + QChar(0xD83D);
        QTest::newRow("lone high surrogate inside: Base64") << QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y");
        QTest::newRow("lone low surrogate: Base64") << QString(QChar(0xDE00)) + QStringLiteral("y");
        QTest::newRow("U+FFFE: Base64") << QStringLiteral("a") + QChar(0xFFFE);
        QTest::newRow("U+FFFF: Base64") << QStringLiteral("a") + QChar(0xFFFF);
        QTest::newRow("U+FFFD stays text") << QStringLiteral("a") + QChar(0xFFFD);
    }
    void textsAreWrittenByteForByte()
    {
        QFETCH(QString, text);
        Steuer* s = kx_neuesProjekt(ProjektIndex(4));
        s->setModi(EST);
        s->setSteuerjahr(2019);
        s->GetDB(QStringLiteral("Ad_[M]"), true)->addVar(QStringLiteral("probe"))->setValue(text);
        const QString file = m_dir.filePath(QStringLiteral("text.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, ProjektIndex(4)), DB_ERROR(0));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QByteArray expected = QByteArray("<v n=\"probe\"") + expectedAttribute("w", text) + "/>";
        QVERIFY2(bytes.contains(expected), expected.constData());
        // and it reads back as it was
        const CaseFile::LoadResult read = CaseFile::readCase(file);
        QCOMPARE(read.error, DB_ERROR(0));
        QVERIFY(read.steuer);
        const DatenBase* record = read.steuer->GetDB(QStringLiteral("Ad_[M]"));
        QVERIFY(record);
        const Variable* back = record->getVar(QStringLiteral("probe"));
        QVERIFY(back);
        QCOMPARE(back->value().toQString(), text);
        kx_deleteAllSteuerPtr();
    }

    // A date goes as "D:" and its ISO form for the years 1 to 9999 (the
    // writer works the digits out of the day number itself, checked here
    // against Qt's calendar), any other as its storage text.
    void datesAreWrittenAsTheirDays_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("first day of year 1") << QDate(1, 1, 1);
        QTest::newRow("last day of 9999") << QDate(9999, 12, 31);
        QTest::newRow("leap day 2024") << QDate(2024, 2, 29);
        QTest::newRow("leap day 2000") << QDate(2000, 2, 29);
        QTest::newRow("1900 is no leap year") << QDate(1900, 3, 1);
        QTest::newRow("before the Gregorian reform") << QDate(1582, 10, 4);
        QTest::newRow("new year's eve") << QDate(2019, 12, 31);
        QTest::newRow("year 10000") << QDate(10000, 1, 1);
        QTest::newRow("before year 1") << QDate(-1, 12, 31);
    }
    void datesAreWrittenAsTheirDays()
    {
        QFETCH(QDate, date);
        Steuer* s = kx_neuesProjekt(ProjektIndex(4));
        s->setModi(EST);
        s->setSteuerjahr(2019);
        const DatenTyp value{zDate(date)};
        s->GetDB(QStringLiteral("Ad_[M]"), true)->addVar(QStringLiteral("tag"))->setValue(value);
        const QString file = m_dir.filePath(QStringLiteral("datum.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, ProjektIndex(4)), DB_ERROR(0));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const bool ordinary = date.year() >= 1 && date.year() <= 9999;
        const QByteArray expected = ordinary ? "<v n=\"tag\" w=\"D:" + date.toString(Qt::ISODate).toLatin1() + "\"/>"
                                             : "<v n=\"tag\" w=\"" + value.toStorageText().toUtf8() + "\"/>";
        QVERIFY2(bytes.contains(expected), expected.constData());
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(CaseFileTextTest)
#include "tst_casefiletext.moc"
