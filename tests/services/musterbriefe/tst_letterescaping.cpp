// Every field a sample letter is filled with reaches the user exactly as it
// was typed: RTF's control characters ("{", "}", "\"), markup ("<b>") and
// the program's macros ("$TR(…)") stay text in the letter as shown (HTML),
// as written into the Word document (its runs) and as a PDF's HTML; a reason
// typed as "{\b x}" neither turns bold nor breaks the letter.
#include <services/musterbriefe/musterbriefdb.h>
#include <services/musterbriefe/musterbriefdoc.h>
#include <services/musterbriefe/musterbrieftext.h>
#include <tests/support/testmain.h>

#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

using Setter = std::function<void(Musterbriefe::BriefAngaben&, const QString&)>;

Musterbriefe::BriefAngaben plainFacts()
{
    Musterbriefe::BriefAngaben a;
    a.namen << QStringLiteral("Max Muster") << QStringLiteral("Maria Muster");
    a.zusammen = true;
    a.strasse = QStringLiteral("Lindenweg 3");
    a.plzOrt = QStringLiteral("50667 Köln");
    a.ort = QStringLiteral("Köln");
    a.datum = QStringLiteral("16.12.2026");
    a.finanzamt = QStringLiteral("Köln-Mitte");
    a.finanzamtStrasse = QStringLiteral("Am Weidenbach 2");
    a.finanzamtPlzOrt = QStringLiteral("50676 Köln");
    a.steuernummer = QStringLiteral("214/5678/9012");
    a.idnr << QStringLiteral("12345678901");
    a.jahr = QStringLiteral("2018");
    a.bescheiddatum = QStringLiteral("03.06.2019");
    a.punkte << QStringLiteral("Werbungskosten");
    a.gruende << QStringLiteral("Die Fahrten fehlen.");
    return a;
}

const QList<QPair<const char*, Setter>>& fields()
{
    static const QList<QPair<const char*, Setter>> list = {
        {"Name", [](auto& a, const QString& v) { a.namen[0] = v; }},
        {"Name des Ehegatten", [](auto& a, const QString& v) { a.namen[1] = v; }},
        {"Straße", [](auto& a, const QString& v) { a.strasse = v; }},
        {"PLZ Ort", [](auto& a, const QString& v) { a.plzOrt = v; }},
        {"Ort", [](auto& a, const QString& v) { a.ort = v; }},
        {"Datum", [](auto& a, const QString& v) { a.datum = v; }},
        {"Finanzamt", [](auto& a, const QString& v) { a.finanzamt = v; }},
        {"Straße des Finanzamts", [](auto& a, const QString& v) { a.finanzamtStrasse = v; }},
        {"PLZ Ort des Finanzamts", [](auto& a, const QString& v) { a.finanzamtPlzOrt = v; }},
        {"Steuernummer", [](auto& a, const QString& v) { a.steuernummer = v; }},
        {"IdNr", [](auto& a, const QString& v) { a.idnr[0] = v; }},
        {"Jahr", [](auto& a, const QString& v) { a.jahr = v; }},
        {"Bescheiddatum", [](auto& a, const QString& v) { a.bescheiddatum = v; }},
        {"Einspruchspunkt", [](auto& a, const QString& v) { a.punkte[0] = v; }},
        {"Begründung", [](auto& a, const QString& v) { a.gruende[0] = v; }},
    };
    return list;
}

// The weights of the characters of the first place the text shows value.
QList<int> weightsAt(QTextDocument& doc, const QString& value)
{
    QList<int> weights;
    const QTextCursor found = doc.find(value);
    if (found.isNull())
        return weights;
    for (int pos = found.selectionStart() + 1; pos <= found.selectionEnd(); ++pos) {
        QTextCursor c(&doc);
        c.setPosition(pos);
        weights << c.charFormat().fontWeight();
    }
    return weights;
}

// The RTF's group marks: "{" and "}" that are no escaped characters.
QString groupMarks(const QString& rtf)
{
    QString marks;
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf.at(i) == QLatin1Char('\\'))
            ++i;
        else if (rtf.at(i) == QLatin1Char('{') || rtf.at(i) == QLatin1Char('}'))
            marks += rtf.at(i);
    }
    return marks;
}

} // namespace

class TestLetterEscaping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyFieldStaysText_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        const QStringList values = {QStringLiteral("{\\b fett} A"), QStringLiteral("A } B"), QStringLiteral("A \\ B \\par C"),
                                    QStringLiteral("A <b>fett</b> &amp; B"), QStringLiteral("A $TR(speichern) B"),
                                    QStringLiteral("A { B")};
        for (int f = 0; f < fields().size(); ++f)
            for (const QString& v : values)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(fields().at(f).first), v))) << f << v;
    }
    void everyFieldStaysText()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QSqlDatabase db = Musterbriefe::database();
        QVERIFY(db.isOpen());
        Musterbriefe::BriefAngaben plain = plainFacts();
        Musterbriefe::BriefAngaben facts = plainFacts();
        fields().at(field).second(facts, value);

        // As shown: the value literally, in the weight the same letter has
        // with a plain value there, and the letter otherwise as it was.
        const QString rtf = Musterbriefe::filledLetterText(&db, 200, facts);
        QTextDocument shown;
        shown.setHtml(Musterbriefe::rtfToHtml(rtf));
        const QString text = shown.toPlainText();
        QVERIFY2(text.contains(value), qPrintable(text));
        const QList<int> weights = weightsAt(shown, value);
        QVERIFY(!weights.isEmpty());
        for (int w : weights)
            QVERIFY2(w == weights.first(), qPrintable(QStringLiteral("Gewicht wechselt in %1").arg(value)));
        // As RTF: the value opens and closes no group.
        QCOMPARE(groupMarks(rtf), groupMarks(Musterbriefe::filledLetterText(&db, 200, plain)));
        QTextDocument before;
        before.setHtml(Musterbriefe::rtfToHtml(Musterbriefe::filledLetterText(&db, 200, plain)));
        QCOMPARE(shown.blockCount(), before.blockCount());

        // As written into the Word document and the PDF: the runs hold the
        // value as text, not as control words.
        const QList<Musterbriefe::Paragraph> paragraphs = Musterbriefe::parseRtf(rtf);
        QString runs;
        for (const Musterbriefe::Paragraph& p : paragraphs) {
            for (const Musterbriefe::Run& r : p)
                runs += r.text;
            runs += QLatin1Char('\n');
        }
        QVERIFY2(runs.contains(value), qPrintable(runs));
        QCOMPARE(paragraphs.size(), Musterbriefe::parseRtf(Musterbriefe::filledLetterText(&db, 200, plain)).size());
        QTextDocument pdf;
        pdf.setHtml(Musterbriefe::toHtml(paragraphs));
        QVERIFY2(pdf.toPlainText().contains(value), qPrintable(pdf.toPlainText()));
    }
};

QUON_TEST(TestLetterEscaping)
#include "tst_letterescaping.moc"
