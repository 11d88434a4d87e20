// The logbook export for one year: year bounds, protected vehicles only,
// enumeration texts with out-of-range codes, file names of 2009, the empty
// trips table, the years the wizard offers, and every table read back by
// Python's csv module against the logbook.
#include "gdpdufixture.h"

#include <tests/support/testmain.h>
#include <ztools/inc/export/gdp/gdpduexport.h>
#include <ztools/inc/export/gdp/gdpduexportsettings.h>
#include <ztools/inc/export/gdp/gdpdutabellen.h>
#include <ztools/inc/export/gdp/gdpdutablefile.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Fills a temporary logbook database with SQL inserts, runs the export for one year and checks the
// files it leaves in GDP_Export. The helpers supply the rows and the settings; each test then goes
// from database through selectAll to gdpdu_writeExport and compares the text files, the index and
// the return value with what was inserted. The file writer and the database path of
// GetFabuGlobal(1) outlive a test, so init() and cleanup() reset them. The start text goes into
// the SQL unescaped and must not contain a single quote.
QString trip(int id, int vehicle, const QString& day, int art = 0, const QString& start = "Büro")
{
    return QStringLiteral("INSERT INTO fabuFahrten (FahrtID, FahrzeugID, FahrerID, Art, Start, Ziel, Zweck, DatumAbfahrt, "
                          "ZeitAbfahrt, KilometerstandAbfahrt, DatumAnkunft, KilometerstandAnkunft, Erfassungsdatum) "
                          "VALUES (%1, %2, 1, %3, '%4', 'Kunde \"Nord\"', 'Termin', '%5', '08:15', 1000, '%5', 1042, '%5')")
        .arg(id).arg(vehicle).arg(art).arg(start, day);
}

// Only vehicle 1 has geschuetzt set; vehicle 2 is there so that its trip can be missed in the
// output. Money is stored in cents: Listenpreis 3599000 comes back as 35990,00 and Rate 29950 as
// 299,50. The codes 6 and 7 come back as "Pkw" and "gekauft".
const QStringList vehicles = {
    "INSERT INTO fabuFahrzeuge (FahrzeugID, Kennzeichen, Art, Marke, Listenpreis, Datum, Kosten, Rate, geschuetzt, "
    "Anschaffungsart, Treibstoffart1) VALUES (1, 'M-AB 123', 6, 'Kombi', 3599000, '2018-04-01', 0, 29950, 1, 7, 'Diesel')",
    "INSERT INTO fabuFahrzeuge (FahrzeugID, Kennzeichen, Art, geschuetzt) VALUES (2, 'M-XY 9', 1, 0)",
};

void selectAll(GDPDUExportSettings& s, const QString& folder, int year)
{
    s.kind = 2;
    // init() builds the slots and tables from kind, so kind must be set first; before this call
    // the lists used below have no entries to select. Year 0 leaves slot 0 unavailable, and the
    // wanted year lands in slot 1.
    s.init(0, year);
    for (GDPDUExportTable* t : s.tables)
        t->selected = 1;
    s.years.at(1)->selected = 1;
    s.folder = folder;
}

} // namespace

class TestGdpduFabu : public QObject
{
    Q_OBJECT
private slots:
    void init() { gdpdu_fabuFileWriter().resetForTests(); }
    // The test's temporary directory is already deleted here, so the global must not keep a path
    // into it.
    void cleanup() { GetFabuGlobal(1)->setDatabasePath(QString()); }

    void yearOfTrips()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("fabu.db");
        QVERIFY(GdpduTest::logbook(db));
        QString error;
        // Trips 1 and 5 lie one day outside 2019, trips 2 and 3 on its first and last day, so a
        // bound that is off by one day changes the result. Trip 4 is inside the year but belongs
        // to the unprotected vehicle.
        QVERIFY2(GdpduTest::fill(db, QStringList(vehicles)
                                         << trip(1, 1, "2018-12-31") << trip(2, 1, "2019-01-01", 12)
                                         << trip(3, 1, "2019-12-31", 3, "Start mit\nZeilenumbruch") << trip(4, 2, "2019-06-01")
                                         << trip(5, 1, "2020-01-01")
                                         << "INSERT INTO fabuKostenarten VALUES (1, 'Werkstatt', 19, 11)"
                                         << "INSERT INTO fabuOrte VALUES (1, 'Zuhause', 2), (2, 'Irgendwo', 3)"
                                         << "INSERT INTO fabuKosten (Datum, Bezeichnung, Betrag, FahrzeugID, KostenartID, Steuersatz) VALUES ('2019-03-03', 'Ölwechsel', 8990, 1, 1, 19)"
                                         << "INSERT INTO fabuKosten (Datum, Bezeichnung, Betrag, Erinnerung) VALUES ('2019-04-01', 'Erinnerung', 0, 1)"
                                         << "INSERT INTO fabuTanken (FahrzeugID, Datum, Kilometerstand, Menge, Betrag, Steuersatz, Vollgetankt, Treibstoffart) VALUES (1, '2019-05-05', 2000, 45.2, 6780, 19, 1, 'Diesel')"
                                         << "INSERT INTO fabuFahrer VALUES (1, 'Beispiel', 'Erika', 'Weg 1', '80331', 'München')"
                                         << "INSERT INTO fabuRouten VALUES (1, 1, 2, 'über \"A9\"', 42)"
                                         << "INSERT INTO fabuZwecke VALUES (1, 'Kundenbesuch')"
                                         << "INSERT INTO fabuGeschaeftspartner VALUES (1, 'Kunde Nord', 2)",
                                     &error),
                 qPrintable(error));
        QStringList years;
        // Five trips give three years: each year appears once, newest first.
        QCOMPARE(gdpdu_collectFabuYears(years), 3);
        QCOMPARE(years, (QStringList{"2020", "2019", "2018"}));

        GDPDUExportSettings s;
        selectAll(s, dir.path(), 2019);
        // Ten is the number of logbook tables; the index, the DTD and the PDF written beside them
        // are not counted.
        QCOMPARE(gdpdu_writeExport(&s), 10);
        QVERIFY2(gdpdu_runFailures().isEmpty(), qPrintable(gdpdu_runFailures().join('\n')));
        const QString out = dir.filePath("GDP_Export");
        QVERIFY(QFile::exists(QDir(out).filePath("Fahrtenbuch-Felddokumentation-20-03-2019.pdf")));
        const QString trips = GdpduTest::fileText(QDir(out).filePath("Fahrten19.txt"));
        // 1 January and 31 December in; the unprotected vehicle's trip out.
        QCOMPARE(trips.count('\n'), 3);
        QVERIFY(trips.contains("\n2;1;1;\"Dienstreise\";\"Büro\""));
        // The line break in the start text becomes a blank. This keeps one record on one line,
        // which the count of three line ends above (header, trips 2 and 3) relies on.
        QVERIFY(trips.contains("\n3;1;1;\"Privatfahrt\";\"Start mit Zeilenumbruch\""));
        QVERIFY(!trips.contains("\n4;"));
        const QString vehicle = GdpduTest::fileText(QDir(out).filePath("Fahrzeuge19.txt"));
        QVERIFY(vehicle.contains("1;\"M-AB 123\";\"Pkw\";\"Kombi\";35990,00;0;0;\"01.04.2018\";0,00;0;299,50"));
        QVERIFY(vehicle.contains("\"gekauft\";\"Diesel\""));
        // Code 11 has no text of its own here and reads "nicht gesetzt", while place code 3 below
        // falls to "Sonstige".
        QVERIFY(GdpduTest::fileText(QDir(out).filePath("Kostentenarten19.txt")).contains("1;\"Werkstatt\";19,00;\"nicht gesetzt\""));
        QVERIFY(GdpduTest::fileText(QDir(out).filePath("Orte19.txt")).contains("2;\"Irgendwo\";\"Sonstige\""));
        // The second cost row has Erinnerung set to 1 and must stay out, although its date lies in
        // the year.
        QVERIFY(!GdpduTest::fileText(QDir(out).filePath("Kosten19.txt")).contains("Erinnerung"));
        // Quantity 45.2 is padded to two decimals, 6780 cents become 67,80, and the full-tank flag
        // stays a plain 1.
        QVERIFY(GdpduTest::fileText(QDir(out).filePath("Tanken19.txt")).contains("45,20;67,80;19,00;1;\"Diesel\""));
        const QString dtd = GdpduTest::dtdProblems(out);
        QVERIFY2(dtd.isEmpty(), qPrintable(dtd));
        // The logbook and its year are passed here and the cash book stays empty; the accounting
        // test does the reverse.
        const QString back = GdpduTest::readBackProblems(out, QString(), db, 2019);
        QVERIFY2(back.isEmpty(), qPrintable(back));
    }

    // 2009: "Fahrten9.txt"; no trip in the year: header, 17 ";" and an empty line.
    void emptyYear2009()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("fabu.db");
        QVERIFY(GdpduTest::logbook(db));
        GDPDUExportSettings s;
        selectAll(s, dir.path(), 2009);
        // Starts at 1 so that only the first table, Fahrten, stays selected.
        for (int i = 1; i < s.tables.size(); ++i)
            s.tables.at(i)->selected = 0;
        QCOMPARE(gdpdu_writeExport(&s), 1);
        // The suffix is the year without its century and without a leading zero: 2019 gives 19,
        // 2009 gives 9. The header names 18 columns, hence 17 separators in the empty record.
        QCOMPARE(GdpduTest::fileText(dir.filePath("GDP_Export/Fahrten9.txt")),
                 QStringLiteral("FahrtID;FahrzeugID;FahrerID;Art;Start;Ziel;Ueber;Geschaeftspartner;Zweck;DatumAbfahrt;"
                                "ZeitAbfahrt;KilometerstandAbfahrt;DatumAnkunft;ZeitAnkunft;KilometerstandAnkunft;"
                                "Erfassungsdatum;geloescht;LetzteAenderung\n;;;;;;;;;;;;;;;;;\n"));
        const QString dtd = GdpduTest::dtdProblems(dir.filePath("GDP_Export"));
        QVERIFY2(dtd.isEmpty(), qPrintable(dtd));
    }

    // Slot 1 not selected: nothing at all, whatever tables are chosen.
    void yearNotSelected()
    {
        QTemporaryDir dir;
        QVERIFY(GdpduTest::logbook(dir.filePath("fabu.db")));
        GDPDUExportSettings s;
        selectAll(s, dir.path(), 2019);
        // Cleared after selectAll, so all ten tables are still selected and the year alone
        // decides.
        s.years.at(1)->selected = 0;
        QCOMPARE(gdpdu_writeExport(&s), 0);
        QVERIFY(!QFile::exists(dir.filePath("GDP_Export/index.xml")));
    }
};

QUON_TEST(TestGdpduFabu)
#include "tst_gdpdufabu.moc"
