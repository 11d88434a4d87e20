// Print strings rendered into PDF files (read back with pdftotext): the page
// header with its page number on every page, a table's header rows heading
// each page it continues on, the marks of font 4, outside texts escaped.
#include <platform/gui/zprintstring.h>
#include <tests/support/testmain.h>

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Returns the text of one page: the first and last page given to pdftotext are the same, and "-"
// sends the result to standard output. The tool must be in the search path.
QString pdfPage(const QString& path, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    // This is also false when the tool could not be started. The empty text then makes the
    // caller's contains checks fail.
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Everything added between "\header {" and the closing brace belongs to the page header. Text
// added with += is read as markup here, so text from outside has to go through escape first. %pgn
// becomes the number of the page being printed, "Seite 1" on the first.
zPrintString withHeader()
{
    zPrintString ps;
    ps.doctitle(QStringLiteral("Bericht"), 1);
    ps += QStringLiteral("\\header {");
    ps.resetPar();
    ps.setTab(170, 1);
    ps += QStringLiteral("Kopfzeile");
    ps.tab(1);
    ps += QStringLiteral("Seite %pgn");
    ps.lf(1);
    ps += QStringLiteral("}");
    return ps;
}

} // namespace

class TestZPrintString : public QObject
{
    Q_OBJECT
private slots:
    void escapedTextStaysText()
    {
        // Holds a font change, braces and a line feed as the markup writes them; escaped, they
        // must come back as plain characters.
        const QString outside = QStringLiteral("Müller \\f4 {Ehe}\\lf");
        zPrintString ps;
        ps += zPrintString::escape(outside);
        QCOMPARE(ps.plainText().trimmed(), outside);
    }

    void tableHeaderOnEveryPage()
    {
        zPrintString ps = withHeader();
        psTable table(QStringLiteral("L100,R50"), 15, 0, 1, 3);
        psRow head(QStringLiteral("L100,R50"), QColor(180, 180, 180), 2, 1, QColor(), 0);
        head << QStringLiteral("Spaltenkopf") << QStringLiteral("Betrag");
        table.appendHeader(head);
        // Eighty rows do not fit on one A4 page, so the table has to continue on a second.
        for (int i = 0; i < 80; ++i) {
            psRow row(QStringLiteral("L100,R50"), QColor(), 0, 0, QColor(), 0);
            row << QStringLiteral("Zeile %1").arg(i) << QStringLiteral("%1,00").arg(i * 10);
            table.append(row);
        }
        table.toPrintString(ps);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("t.pdf"));
        int pages = 0;
        {
            // The writer completes the file when it is destroyed, so its block must end before
            // pdftotext reads the file.
            QPdfWriter writer(file);
            writer.setPageSize(QPageSize(QPageSize::A4));
            pages = ps.render(&writer);
        }
        QVERIFY(pages >= 2);
        QCOMPARE(ps.pageCount(), pages);
        const QString first = pdfPage(file, 1);
        const QString second = pdfPage(file, 2);
        QVERIFY2(first.contains(QStringLiteral("Seite 1")) && first.contains(QStringLiteral("Zeile 0")), qPrintable(first));
        QVERIFY2(second.contains(QStringLiteral("Seite 2")), qPrintable(second));
        QVERIFY2(second.contains(QStringLiteral("Kopfzeile")) && second.contains(QStringLiteral("Spaltenkopf")), qPrintable(second));
        // The last row is on the last page, so the page breaks have not cut off the end of the
        // table.
        QVERIFY(pdfPage(file, pages).contains(QStringLiteral("Zeile 79")));
    }

    void marksOfFont4()
    {
        zPrintString ps;
        psTable table(QStringLiteral("L50,L8"), 15, 0, 1, 3);
        psRow row(QStringLiteral("L50,L8"), QColor(), 0, 0, QColor(), 0);
        // In font 4 the letters J and L stand for a smiling and a frowning face. "\f0" switches
        // back after the mark.
        row << QStringLiteral("Gut") << QStringLiteral("\\f4 J \\f0");
        table.append(row);
        psRow bad(QStringLiteral("L50,L8"), QColor(), 0, 0, QColor(), 0);
        bad << QStringLiteral("Schlecht") << QStringLiteral("\\f4 L \\f0");
        table.append(bad);
        table.toPrintString(ps);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("m.pdf"));
        {
            QPdfWriter writer(file);
            QCOMPARE(ps.render(&writer), 1);
        }
        const QString text = pdfPage(file, 1);
        // The PDF must hold the real characters U+263A and U+2639, and the letter J must not
        // appear as text.
        QVERIFY2(text.contains(QChar(0x263A)) && text.contains(QChar(0x2639)), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral(" J")));
    }
};

QUON_TEST(TestZPrintString)
#include "tst_zprintstring.moc"
