// The pieces the import tests share: side-file paths, the reference case of
// a Velmo file, the whitespace compare, the program PDF from the preview and
// the records of "velmovergleich.csv".
#include <mainapp/harness/importtest.h>
#include <platform/system/log.h>
#include <tests/platform/velmo/velmofixture.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

using namespace QuonImportTest;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

// Qt Test runs each slot once per row of the slot with the same name plus _data. The column names
// and types declared there must therefore match the QFETCH lines, or the test aborts at run time.
class TestImportTest : public QObject
{
    Q_OBJECT
private slots:
    void paths()
    {
        // Three side files append their suffix to the whole export name. Only the project file is
        // formed by replacing "elfoexport" with "elfo".
        const ElfoDateien e = ElfoDateien::fuer("/t/Fall.elfoexport");
        QCOMPARE(e.passwort, QStringLiteral("/t/Fall.elfoexport.passwort"));
        QCOMPARE(e.klartext, QStringLiteral("/t/Fall.elfoexport.klartext"));
        QCOMPARE(e.projekt, QStringLiteral("/t/Fall.elfo"));
        QCOMPARE(e.programmPdf, QStringLiteral("/t/Fall.elfoexport.programm.pdf"));
        // Only the exact spelling is replaced, every occurrence.
        QCOMPARE(ElfoDateien::fuer("/elfoexport/a.ElfoExport").projekt, QStringLiteral("/elfo/a.ElfoExport"));

        // The source document is the name without ".json", the project file also loses ".pdf", and
        // the generated result keeps the full name but moves into a "Generiert" folder beside it.
        const VelmoJsonDateien j = VelmoJsonDateien::fuer("/t/beleg.pdf.json");
        QCOMPARE(j.quelle, QStringLiteral("/t/beleg.pdf"));
        QCOMPARE(j.elfo, QStringLiteral("/t/beleg.elfo"));
        QCOMPARE(j.generiert, QStringLiteral("/t/Generiert/beleg.pdf.json.generiert"));
    }

    void referenzPfad_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("fall");
        // Two things change at once: the folder Formular becomes Varkel, and ".json" becomes the
        // extension passed in, which brings its own dot.
        QTest::newRow("Formular") << "/Test/Formular/2018/fall1.json" << "/Test/Varkel/2018/fall1.quon";
        // The folder is found regardless of case, but the replacement has one fixed spelling.
        QTest::newRow("klein") << "/Test/formular/2018/fall1.json" << "/Test/Varkel/2018/fall1.quon";
        QTest::newRow("direkt im Ordner") << "/Test/Formular/fall1.json" << "/Test/Varkel/fall1.quon";
        // A folder that merely begins with the name stays as it is. Only the last extension is
        // exchanged, so "a.b.json" keeps its "a.b".
        QTest::newRow("nur Teil eines Namens") << "/Test/Formulare/a.b.json" << "/Test/Formulare/a.b.quon";
        QTest::newRow("zweimal") << "/Formular/x/Formular/f.json" << "/Varkel/x/Varkel/f.quon";
    }
    void referenzPfad()
    {
        QFETCH(QString, json);
        QFETCH(QString, fall);
        QCOMPARE(velmoReferenzPfad(json, ".quon"), fall);
    }

    void leerraum_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("gleich");
        // A run of spaces and line breaks counts as one space, and the line feed at the very end
        // needs no counterpart.
        QTest::newRow("Zeilenumbrüche") << QByteArray("<a>\r\n  <b>1</b>\n</a>\n") << QByteArray("<a> <b>1</b> </a>") << true;
        QTest::newRow("Tabulatoren") << QByteArray("\t<a>x  y</a>") << QByteArray("<a>x y</a>") << true;
        // Whether there is white space at all still matters. A compare that simply removed it
        // would wrongly take "x y" and "xy" as equal.
        QTest::newRow("Inhalt") << QByteArray("<a>x y</a>") << QByteArray("<a>xy</a>") << false;
    }
    void leerraum()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, gleich);
        QCOMPARE(gleichBisAufLeerraum(a, b), gleich);
    }

    // The program PDF: only from exactly one preview PDF, never rewritten.
    void programmPdf_data()
    {
        QTest::addColumn<int>("pdfs");
        QTest::addColumn<bool>("vorhanden");  // the preview's files exist
        QTest::addColumn<bool>("schonDa");    // a program PDF exists already
        QTest::addColumn<QString>("fatal");
        QTest::addColumn<bool>("kopiert");
        QTest::newRow("eine") << 1 << true << false << "" << true;
        QTest::newRow("zwei") << 2 << true << false << "mehr als 1 oder 0 PDF" << false;
        // An empty preview gives the same message as one with too many PDFs.
        QTest::newRow("keine") << 0 << true << false << "mehr als 1 oder 0 PDF" << false;
        // The list names one PDF, but the file itself is never created.
        QTest::newRow("Datei fehlt") << 1 << false << false << "ElsterFormular-Programm-PDF-Datei nicht vorhanden" << false;
        // Two PDFs would be fatal on their own, as in the row "zwei". No message here means that
        // an existing target ends the call before the PDFs are counted.
        QTest::newRow("schon geschrieben") << 2 << true << true << "" << false;
    }
    void programmPdf()
    {
        QFETCH(int, pdfs);
        QFETCH(bool, vorhanden);
        QFETCH(bool, schonDa);
        QFETCH(QString, fatal);
        QFETCH(bool, kopiert);
        QTemporaryDir dir;
        kltElsterPDFItemList items;
        for (int i = 0; i < pdfs; ++i) {
            const QString p = dir.filePath(QStringLiteral("vorschau%1.pdf").arg(i));
            if (vorhanden)
                QVERIFY(VelmoFixture::druck(VelmoFixture::grundwerte(), p));
            // The entry is added even when no file was written, which is how the row "Datei fehlt"
            // gets a path leading nowhere.
            items << qMakePair(p, QStringLiteral("Vorschau"));
        }
        const QString ziel = dir.filePath("E.elfoexport.programm.pdf");
        if (schonDa) {
            QFile f(ziel);
            // This QFile lives only inside the block, so its destructor has flushed and closed the
            // old content before the function under test looks at the target.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("alt");
        }
        // Anything logged while preparing the files is dropped, so that the fatal lines counted
        // below come from the one call that follows.
        LogCapture::clear();
        programmPdfAusVorschau(items, ziel);
        const QStringList fatals = LogCapture::texts(LogLevel::Fatal);
        // A failure must log exactly one fatal line, and that line must hold both the reason and
        // the target path.
        if (fatal.isEmpty())
            QVERIFY2(fatals.isEmpty(), qPrintable(fatals.join('\n')));
        else
            QVERIFY2(fatals.size() == 1 && fatals.first().contains(fatal) && fatals.first().contains(ziel),
                     qPrintable(fatals.join('\n')));
        // Three outcomes are possible: a fresh copy that starts like a PDF, the old content byte
        // for byte, or no file at all after a failure.
        QFile f(ziel);
        if (kopiert) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().startsWith("%PDF"));
        } else if (schonDa) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("alt"));
        } else {
            QVERIFY(!f.exists());
        }
    }

    void vergleichZeile_data()
    {
        QTest::addColumn<bool>("jsonOk");
        QTest::addColumn<double>("json");
        QTest::addColumn<bool>("varkelOk");
        QTest::addColumn<double>("varkel");
        QTest::addColumn<QString>("zeile");
        // After path, state and amount of both sides come the difference, JSON minus program, and
        // the verdict.
        QTest::newRow("gleich") << true << 1234.5 << true << 1234.5
                                << "/d/Formular/a.json;OK;1234.50;/d/Varkel/a.quon;OK;1234.50;0.00;OK";
        // The amounts are compared before rounding: 100.004 and 100.0 both print as 100.00 with a
        // difference of 0.00, yet the verdict is Failed.
        QTest::newRow("knapp daneben") << true << 100.004 << true << 100.0
                                       << "/d/Formular/a.json;OK;100.00;/d/Varkel/a.quon;OK;100.00;0.00;Failed";
        // The verdict tells whether the two sides agree, not whether they succeeded, so two
        // failures with equal amounts give OK.
        QTest::newRow("beide gescheitert") << false << 0.0 << false << 0.0
                                           << "/d/Formular/a.json;Failed;0.00;/d/Varkel/a.quon;Failed;0.00;0.00;OK";
        // The sign of the difference is kept: -250.00 minus 0.00 gives -250.00.
        QTest::newRow("Nachzahlung") << true << -250.0 << false << 0.0
                                     << "/d/Formular/a.json;OK;-250.00;/d/Varkel/a.quon;Failed;0.00;-250.00;Failed";
    }
    void vergleichZeile()
    {
        QFETCH(bool, jsonOk);
        QFETCH(double, json);
        QFETCH(bool, varkelOk);
        QFETCH(double, varkel);
        QFETCH(QString, zeile);
        // Path, state and amount of the JSON side come first, then the same three for the
        // program's case. Swapping the two sides would still compile, but it would turn the sign
        // of the difference.
        VelmoVergleichZeile z{"/d/Formular/a.json", jsonOk, json, "/d/Varkel/a.quon", varkelOk, varkel};
        QCOMPARE(z.toCsv(), zeile);
    }

    // Head and records, UTF-8, a line feed after each.
    void vergleichDatei()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("velmovergleich.csv");
        QList<VelmoVergleichZeile> zeilen;
        // The umlaut in the first name makes a wrong encoding of the file visible.
        for (const char* name : {"/d/Formular/Müller.json", "/d/Formular/b.json", "/d/Formular/c.json"})
            zeilen << VelmoVergleichZeile{QString::fromUtf8(name), true, 1.0, "/d/Varkel/x.quon", true, 1.0};
        QVERIFY(writeVelmoVergleich(path, zeilen));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // This has to be checked before trimmed() below removes the last line feed.
        QVERIFY(text.endsWith('\n'));
        // Without trimming, the closing line feed would yield an empty fifth part. What remains is
        // the head and three records.
        const QList<QByteArray> lines = text.trimmed().split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), velmoVergleichKopf().toUtf8());
        QVERIFY(lines.at(1).startsWith(QStringLiteral("/d/Formular/Müller.json;OK;1.00;").toUtf8()));
        // The folder "fehlt" does not exist. The writer must report that by returning false and
        // not pass over it.
        QVERIFY(!writeVelmoVergleich(dir.filePath("fehlt/x.csv"), zeilen));
    }
};

QUON_TEST(TestImportTest)
#include "tst_importtest.moc"
