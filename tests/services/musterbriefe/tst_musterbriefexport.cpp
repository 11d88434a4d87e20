/*
 * Exports a small letter database to disk and compares the written files with exact expected text.
 * The main test loads TreeRows through LetterFixture, exports into a temporary folder, reads the
 * trees, pages, copies and Word document back, and then exports again over the same folder. The
 * other tests check the file-name rule and the RTF parsing without a database, and what empty
 * tables produce. The Word check runs the external unzip program, so it must be installed.
 */
#include "letterfixture.h"

#include <platform/system/log.h>
#include <services/musterbriefe/musterbriefdoc.h>
#include <services/musterbriefe/musterbriefexport.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// A file that cannot be opened reads as empty, just like an empty file. A comparison with expected
// text then fails, but a check that something is absent would pass, so such a check needs one for
// present text beside it.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In MBDokumente the numbers are theme, kind and rank: ('Merkblatt.PDF', 1, 1, 2) lands in theme
// 1, kind 1, with rang 2. In MBriefe the rank comes before theme and kind; letter 201, with 20000
// there, is missing from the tree. The letter of theme 0 is missing as well. In Videos the row
// without a file name and the row ending in 0 are left out of the output.
const char* TreeRows =
    "INSERT INTO MBArt VALUES (1, 'Einspruch');"
    "INSERT INTO MBArt VALUES (2, 'Antrag');"
    "INSERT INTO MBLebenssachverhalt VALUES (1, 'Bescheid & Frist');"
    "INSERT INTO MBLebenssachverhalt VALUES (2, 'Zweites');"
    "INSERT INTO Musterbriefe VALUES (200, 1, '', 'Text [Name]\\par');"
    "INSERT INTO MBriefe VALUES (0, 0, 0, 1, 'Ohne Thema');"
    "INSERT INTO MBriefe VALUES (200, 1, 1, 1, 'Einspruch');"
    "INSERT INTO MBriefe VALUES (201, 20000, 1, 1, 'Verborgen');"
    "INSERT INTO MBDokumente VALUES ('Merkblatt.PDF', 1, 1, 2, 'Merkblatt');"
    "INSERT INTO MBDokumente VALUES ('art0.pdf', 2, 0, 1, 'Ohne Art');"
    "INSERT INTO MBDokumente VALUES ('../boese.pdf', 2, 2, 2, 'Boese');"
    "INSERT INTO MBDokumente VALUES ('C:boese.pdf', 2, 2, 3, 'Laufwerk');"
    "INSERT INTO VDLebenssachverhalt VALUES (1, 'Start');"
    "INSERT INTO VDLebenssachverhalt VALUES (100, 'EÜR');"
    "INSERT INTO Videos VALUES (1, 0, 1, 'Eins', '11', 'B1', 'a.mp4', 'y1', 'V1', 1);"
    "INSERT INTO Videos VALUES (1, 0, 2, 'Ohne Datei', '12', 'B', '', 'y', 'V', 1);"
    "INSERT INTO Videos VALUES (1, 0, 3, 'Andere Ausgabe', '13', 'B', 'c.mp4', 'y', 'V', 0);"
    "INSERT INTO Videos VALUES (100, 0, 1, 'Hundert eins', '101', 'B', 'd.mp4', 'y', 'V', 1);"
    "INSERT INTO Videos VALUES (100, 0, 2, 'Hundert zwei', '102', 'B', 'e.mp4', 'y', 'V', 1);";

} // namespace

// A Q_OBJECT class declared in a .cpp file needs its moc output included at the end of that file,
// or the program does not link.
class TestMusterbriefExport : public QObject
{
    Q_OBJECT
private slots:
    // "..pdf" and "C:boese.pdf" hold neither slash nor backslash and must still be refused, so
    // looking for separators alone is not enough. The empty name is refused too.
    void unsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "merkblatt.pdf" << true;
        QTest::newRow("number") << "200" << true;
        QTest::newRow("slash") << "a/b.pdf" << false;
        QTest::newRow("backslash") << "a\\b.pdf" << false;
        QTest::newRow("parent") << "..pdf" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("drive") << "C:boese.pdf" << false;
        QTest::newRow("empty") << "" << false;
    }
    void unsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(Musterbriefe::isSafeFileName(name), safe);
    }

    void rtfBecomesParagraphs()
    {
        // Two \par give two paragraphs: the last one ends its paragraph without opening an empty
        // third, and the line feed after the first does not reach the text. The placeholder
        // becomes a run of its own only because colourPlaceholders ran before parseRtf.
        const QList<Musterbriefe::Paragraph> p =
            Musterbriefe::parseRtf(Musterbriefe::colourPlaceholders(QStringLiteral("\\b Fett\\b0 normal\\par\n[Name] x\\par")));
        QCOMPARE(p.size(), 2);
        QCOMPARE(p.at(0).size(), 2);
        QVERIFY(p.at(0).at(0).bold);
        QCOMPARE(p.at(0).at(0).text, QStringLiteral("Fett"));
        // The blank that ends a control word belongs to that word, so the run after \b0 is
        // "normal" without a leading blank.
        QCOMPARE(p.at(0).at(1).text, QStringLiteral("normal"));
        QVERIFY(p.at(1).at(0).coloured);
        QCOMPARE(p.at(1).at(0).text, QStringLiteral("[Name]"));
        QCOMPARE(p.at(1).at(1).text, QStringLiteral(" x"));  // the blank after "]" stays text
    }

    void exportWritesTheTreesExactly()
    {
        LetterFixture fixture(QString::fromUtf8(TreeRows), QStringLiteral("export_test"));
        QTemporaryDir out;
        QTemporaryDir sources;
        QFile pdf(sources.filePath(QStringLiteral("Merkblatt.PDF")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 erster Lauf");
        pdf.close();
        // Only the documents folder is replaced; the other sources stay the default ones. The
        // folder holds Merkblatt.PDF alone, so art0.pdf is listed in the tree without a file
        // behind it.
        Musterbriefe::ExportSources s = Musterbriefe::defaultSources();
        s.documentsFolder = sources.path();
        const QString docs = out.filePath(QStringLiteral("docs"));
        // Emptied right before the export, so that the warnings counted further down come from
        // this run.
        KltPlatformApi::LogCapture::clear();
        Musterbriefe::exportLibrary(fixture.db, docs, s);

        // A lower-case .pdf ending is dropped from the page name, as art0.pdf gives
        // html/art0.html, while an upper-case one stays, as in html/Merkblatt.PDF.html. Both
        // refused documents belong to theme 2, kind 2, which is why "Antrag" appears as an empty
        // element.
        QCOMPARE(QString::fromUtf8(readAll(docs + QStringLiteral("/mbtree.xml"))),
                 QStringLiteral("<!DOCTYPE Musterbrief-Tree>\n"
                                "<mbTree>\n"
                                " <thema titel=\"Bescheid &amp; Frist\" pageref=\"MBRTHEME_1\">\n"
                                "  <art titel=\"Einspruch\" pageref=\"MBRART_1_1\">\n"
                                "   <dokument titel=\"Einspruch\" pageref=\"html/200.html\" rang=\"1\"/>\n"
                                "   <dokument titel=\"Merkblatt\" pageref=\"html/Merkblatt.PDF.html\" rang=\"2\"/>\n"
                                // kind 0 opens no kind: the row joins the kind opened last, of the theme before
                                "   <dokument titel=\"Ohne Art\" pageref=\"html/art0.html\" rang=\"1\"/>\n"
                                "  </art>\n"
                                " </thema>\n"
                                " <thema titel=\"Zweites\" pageref=\"MBRTHEME_2\">\n"
                                "  <art titel=\"Antrag\" pageref=\"MBRART_2_2\"/>\n"
                                " </thema>\n"
                                "</mbTree>\n"));
        // Theme 100 shows only its video of rang 1: 101 is listed and 102 is not, although both
        // rows have a file name and end in 1.
        QCOMPARE(QString::fromUtf8(readAll(docs + QStringLiteral("/vdtree.xml"))),
                 QStringLiteral("<!DOCTYPE Video-Tree>\n"
                                "<vdTree>\n"
                                " <thema titel=\"Start\" pageref=\"VIDEOTHEME_1\">\n"
                                "  <dokument titel=\"Eins\" pageref=\"html/VIDEO_11.html\" videoid=\"11\" rang=\"1\"/>\n"
                                " </thema>\n"
                                " <thema titel=\"EÜR\" pageref=\"VIDEOTHEME_100\">\n"
                                "  <dokument titel=\"Hundert eins\" pageref=\"html/VIDEO_101.html\" videoid=\"101\" rang=\"1\"/>\n"
                                " </thema>\n"
                                "</vdTree>\n"));
        const QByteArray videodata = readAll(docs + QStringLiteral("/videodata.xml"));
        // This start also proves that the file was read; on an empty array the two negative checks
        // below would pass for nothing.
        QVERIFY(videodata.startsWith("<!DOCTYPE Video-Data>\n<videodata>\n <video>\n  <ytID><![CDATA[y1]]></ytID>\n"));
        QVERIFY(videodata.contains("<VideoID><![CDATA[102]]></VideoID>"));  // the 100 rule does not apply here
        QVERIFY(!videodata.contains("<VideoID><![CDATA[12]]>"));
        QVERIFY(!videodata.contains("<VideoID><![CDATA[13]]>"));
        QVERIFY(!videodata.startsWith("\xEF\xBB\xBF"));

        // Pages: the hidden letter still gets one, the unsafe names none.
        QVERIFY(QFile::exists(docs + QStringLiteral("/html/201.html")));
        QVERIFY(QFile::exists(docs + QStringLiteral("/html/Merkblatt.PDF.html")));
        QVERIFY(QFile::exists(docs + QStringLiteral("/html/VIDEO_101.html")));
        QVERIFY(!QFile::exists(docs + QStringLiteral("/html/VIDEO_102.html")));
        // "../boese.pdf" would land in docs if resolved from docs/html, and beside docs if
        // resolved from docs itself, so both places are checked.
        QVERIFY(!QFile::exists(out.filePath(QStringLiteral("boese.html"))));
        QVERIFY(!QFile::exists(docs + QStringLiteral("/boese.html")));
        int refused = 0;
        // One warning is expected for each of the two refused names, "../boese.pdf" and
        // "C:boese.pdf". A third would mean that an ordinary name was turned down.
        for (const QString& text : KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning))
            refused += text.contains(QStringLiteral("als Dateiname abgelehnt")) ? 1 : 0;
        QCOMPARE(refused, 2);
        QCOMPARE(readAll(docs + QStringLiteral("/pdf/Merkblatt.PDF")), QByteArray("%PDF-1.4 erster Lauf"));
        for (const char* f : {"/css/htmlhelp.css", "/css/quonhtml_mbr.css", "/css/quonhtml_video.css",
                              "/script/quonhtml_jscript.js", "/script/lexikon.js"})
            QVERIFY2(!readAll(docs + QLatin1String(f)).isEmpty(), f);
        // The script is compared only where the machine has the source file; elsewhere the check
        // is left out and the test still passes.
        if (QFile::exists(s.jqueryFile))
            QCOMPARE(readAll(docs + QStringLiteral("/script/jquery-min.js")), readAll(s.jqueryFile));

        // The Word document holds the letter's paragraph in place of the placeholder.
        QProcess unzip;
        // With -p unzip writes the archive member to standard output, so nothing is unpacked to
        // disk. If unzip cannot be started, waitForFinished returns false and the test fails.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), docs + QStringLiteral("/docx/200.docx"),
                                              QStringLiteral("word/document.xml")});
        QVERIFY(unzip.waitForFinished(10000));
        const QByteArray document = unzip.readAllStandardOutput();
        // "Text [Name]" is split into a plain and a coloured run. The first ends in a blank, which
        // Word keeps only because of xml:space="preserve".
        QVERIFY2(document.contains("<w:t xml:space=\"preserve\">Text </w:t>"), document.constData());
        QVERIFY(document.contains("<w:color w:val=\"0070C0\"/></w:rPr><w:t xml:space=\"preserve\">[Name]</w:t>"));
        QVERIFY(!document.contains("[MusterBriefText]"));

        // A rerun overwrites pages but keeps the PDF copies.
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        // Opening with WriteOnly truncates the source, and the new content differs from the first,
        // so the copy read below tells which run wrote it.
        pdf.write("%PDF-1.4 zweiter Lauf");
        pdf.close();
        Musterbriefe::exportLibrary(fixture.db, docs, s);
        QCOMPARE(readAll(docs + QStringLiteral("/pdf/Merkblatt.PDF")), QByteArray("%PDF-1.4 erster Lauf"));
    }

    void emptyTablesGiveBareRoots()
    {
        LetterFixture fixture(QString(), QStringLiteral("export_empty"));
        QTemporaryDir out;
        // The docs folder does not exist beforehand, so the export has to create it even when
        // there is no row to write. A root without children is written as a single self-closing
        // element.
        Musterbriefe::exportLibrary(fixture.db, out.filePath(QStringLiteral("docs")), Musterbriefe::defaultSources());
        QCOMPARE(readAll(out.filePath(QStringLiteral("docs/mbtree.xml"))), QByteArray("<!DOCTYPE Musterbrief-Tree>\n<mbTree/>\n"));
        QCOMPARE(readAll(out.filePath(QStringLiteral("docs/videodata.xml"))), QByteArray("<!DOCTYPE Video-Data>\n<videodata/>\n"));
    }
};

QUON_TEST(TestMusterbriefExport)
#include "tst_musterbriefexport.moc"
