// The accounting export on a real cash book: six files in order with the
// index, valid against the shipped DTD and read back by Python's csv module;
// the reversal's prefix only in the journal; the line without tax key in the
// ledger; the VAT statement; the lock date after the export.
#include "gdpdufixture.h"

#include <platform/core/datehelper.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>
#include <ztools/inc/export/gdp/gdpduexport.h>
#include <ztools/inc/export/gdp/gdpduexportsettings.h>
#include <ztools/inc/export/gdp/gdpdutabellen.h>
#include <ztools/inc/export/gdp/gdpdutablefile.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Settings as the wizard leaves them: all tables, slot 1, the folder.
void allTables(GDPDUExportSettings& s, const QString& folder, int kind = 1, int year = 2019)
{
    s.kind = kind;
    s.init(0, year);
    for (GDPDUExportTable* t : s.tables)
        t->selected = 1;
    s.years.at(1)->selected = 1;
    s.folder = folder;
}

} // namespace

class TestGdpduEur : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        DateHelper::setToday(QDate(2020, 3, 2));
        gdpdu_eurFileWriter().resetForTests();
    }
    void cleanup()
    {
        DateHelper::resetClock();
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
    }

    void sixTablesReadBack()
    {
        KontoGlobal* k = GdpduTest::eurCase();
        QVERIFY(k);
        const int repair = GdpduTest::book(k, QDate(2019, 3, 1), -11900, "4540", QStringLiteral("Reparatur „Büro“ & Öl"));
        QVERIFY(repair > 0);
        QVERIFY(GdpduTest::book(k, QDate(2019, 3, 2), 11900, "4540", QStringLiteral("Reparatur „Büro“ & Öl"), repair) > 0);
        QVERIFY(GdpduTest::book(k, QDate(2019, 2, 1), 119000, "8400", QStringLiteral("Honorar \"Ausstellung\"\nzweite Zeile")) > 0);
        QVERIFY(GdpduTest::book(k, QDate(2019, 4, 1), 21506, "8300", QStringLiteral("Bücher 7 %")) > 0);
        QVERIFY(GdpduTest::book(k, QDate(2019, 4, 2), -1235, "1576", QStringLiteral("Vorsteuer Werkzeug")) > 0);
        // An account of the chart without tax key: matched with key 0 in the ledger.
        QVERIFY(GdpduTest::book(k, QDate(2019, 5, 1), -5000, "4190", QStringLiteral("Aushilfe")) > 0);
        QTemporaryDir dir;
        GDPDUExportSettings s;
        allTables(s, dir.path());
        QCOMPARE(gdpdu_writeExport(&s), 6);
        QVERIFY2(gdpdu_runFailures().isEmpty(), qPrintable(gdpdu_runFailures().join('\n')));
        const QString out = dir.filePath("GDP_Export");
        QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{"Buchungsliste19.txt", "Firmenstammblatt19.txt", "Kontenplan19.txt",
                                     "Sachkonten19.txt", "SuSaliste19.txt", "Umsatzsteuerjahresaufstellung19.txt",
                                     "gdpdu-01-08-2002.dtd", "index.xml"}));
        QDomDocument index;
        QFile f(QDir(out).filePath("index.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly) && index.setContent(&f));
        QStringList order;
        const QDomNodeList tables = index.elementsByTagName("Table");
        for (int i = 0; i < tables.count(); ++i)
            order << tables.at(i).firstChildElement("URL").text();
        QCOMPARE(order, (QStringList{"Firmenstammblatt19.txt", "Kontenplan19.txt", "Buchungsliste19.txt",
                                     "SuSaliste19.txt", "Sachkonten19.txt", "Umsatzsteuerjahresaufstellung19.txt"}));
        QCOMPARE(tables.at(3).firstChildElement("Description").text(), QStringLiteral("Summen- und Saldenliste"));
        const QString dtd = GdpduTest::dtdProblems(out);
        QVERIFY2(dtd.isEmpty(), qPrintable(dtd));
        const QString back = GdpduTest::readBackProblems(out, k->workingFile(), QString(), 0);
        QVERIFY2(back.isEmpty(), qPrintable(back));

        const QString journal = GdpduTest::fileText(QDir(out).filePath("Buchungsliste19.txt"));
        const QString ledger = GdpduTest::fileText(QDir(out).filePath("Sachkonten19.txt"));
        QCOMPARE(journal.count("Storno: "), 1);
        QVERIFY(!ledger.contains("Storno"));
        QVERIFY(ledger.contains("\"Aushilfe\""));
        // 1190 gross at 19 % and 215.06 at 7 %: bases 1000 and 200; the input
        // tax booked on 1576.
        QCOMPARE(GdpduTest::fileText(QDir(out).filePath("Umsatzsteuerjahresaufstellung19.txt")),
                 QStringLiteral("BemGrdlg_81;Steuer_81;BemGrdlg_86;Steuer_86;Vorsteuer_66\n1000,00;190,00;200,00;14,00;"
                                "12,35\n"));
        QVERIFY(GdpduTest::fileText(QDir(out).filePath("Firmenstammblatt19.txt"))
                    .contains(QString::fromLatin1("\"Erika Beispiel\";\"Atelier \"\"Nord\"\"\"")));
        // The state by its name (80331 lies in Bavaria), not by a number.
        QVERIFY(GdpduTest::fileText(QDir(out).filePath("Firmenstammblatt19.txt"))
                    .contains(QString::fromLatin1("\"80331\";\"M\xfcnchen\";\"Bayern\";\"089 123\"")));
        // The export alone locks nothing; asked after it, the ended year 2019
        // is locked up to its last day.
        QVERIFY(!k->getFestgeschriebenBis().isValid());
        QCOMPARE(gdpdu_lockTarget().toQDate(), QDate(2019, 12, 31));
        QVERIFY(gdpdu_lockBookings());
        QCOMPARE(k->getFestgeschriebenBis().toQDate(), QDate(2019, 12, 31));
    }

    // No booking: every selected table is written, the VAT statement with
    // its lines at 0,00, the journal with one empty record and no empty
    // line after it; an empty journal is not locked.
    void withoutBookings()
    {
        QVERIFY(GdpduTest::eurCase(2019, false));
        QTemporaryDir dir;
        GDPDUExportSettings s;
        allTables(s, dir.path());
        QCOMPARE(gdpdu_writeExport(&s), 6);
        const QString out = dir.filePath("GDP_Export");
        QCOMPARE(GdpduTest::fileText(QDir(out).filePath("Umsatzsteuerjahresaufstellung19.txt")),
                 QStringLiteral("BemGrdlg_81;Steuer_81;BemGrdlg_86;Steuer_86;Vorsteuer_66\n0,00;0,00;0,00;0,00;0,00\n"));
        QVERIFY(!gdpdu_lockTarget().isValid());
        QVERIFY(!gdpdu_lockBookings());
        QCOMPARE(GdpduTest::fileText(QDir(out).filePath("Buchungsliste19.txt")),
                 QStringLiteral("Belegdatum;Buchungsdatum;Erfassungsdatum;Buchungsnummer;Belegnummer;Buchungstext;Konto;"
                                "Gegenkonto;Betrag;SollHaben\n;;;;;;;;;\n"));
        QVERIFY(GdpduTest::fileText(QDir(out).filePath("Firmenstammblatt19.txt"))
                    .endsWith(QStringLiteral(";;;;;;;\"EUR\";\"EinnahmenÜberschussrechnung\";\"EKR03\"\n")));
        const QString dtd = GdpduTest::dtdProblems(out);
        QVERIFY2(dtd.isEmpty(), qPrintable(dtd));
    }

    // A master record without address: the company sheet takes the
    // taxpayer's address of the case, and the state of its postcode.
    void companySheetFromTheCase()
    {
        KontoGlobal* k = GdpduTest::eurCase(2019);
        QVERIFY(k);
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        DatenBase* master = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true);
        for (const char* n : {"Strasse", "PLZ", "Ort"})
            master->getVar(QString::fromLatin1(n), QString(), true)->setValue(DatenTyp(QString()));
        DatenBase* person = steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
        auto set = [person](const char* n, const QString& v) {
            person->getVar(QString::fromLatin1(n), QString(), true)->setValue(DatenTyp(v));
        };
        set("aa1_Strasse", QStringLiteral("Am Hafen"));
        set("aa1_Hausnummer", QStringLiteral("7"));
        set("aa1_PLZ", QStringLiteral("20457"));
        set("aa1_Ort", QStringLiteral("Hamburg"));
        QString header, types, records;
        gdpdu_buildFirmenstammblatt(header, types, records);
        QVERIFY2(records.startsWith(QStringLiteral("\"Erika Beispiel\";\"Atelier \"\"Nord\"\"\";\"Am Hafen 7\";\"20457\";"
                                                   "\"Hamburg\";\"Hamburg\";\"089 123\";")),
                 qPrintable(records));
    }

    // The lock date after an accounting export.
    void lockDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("before");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<bool>("bookings");
        QTest::newRow("none, ended year: 31 December") << QDate(2020, 3, 2) << QDate() << true << QDate(2019, 12, 31) << true;
        QTest::newRow("ended year before 31 December") << QDate(2020, 3, 2) << QDate(2019, 6, 30) << true
                                                        << QDate(2019, 12, 31) << true;
        QTest::newRow("in the year: today") << QDate(2019, 8, 15) << QDate() << true << QDate(2019, 8, 15) << true;
        QTest::newRow("later date kept") << QDate(2019, 8, 15) << QDate(2019, 10, 1) << true << QDate(2019, 10, 1)
                                         << true;
        QTest::newRow("after the year, before today: never back") << QDate(2020, 5, 1) << QDate(2020, 2, 1) << true
                                                                   << QDate(2020, 2, 1) << true;
        QTest::newRow("nothing written: none") << QDate(2020, 3, 2) << QDate() << false << QDate() << true;
        QTest::newRow("empty journal: none") << QDate(2020, 3, 2) << QDate() << true << QDate() << false;
    }
    void lockDate()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, before);
        QFETCH(bool, written);
        QFETCH(QDate, after);
        QFETCH(bool, bookings);
        DateHelper::setToday(today);
        KontoGlobal* k = GdpduTest::eurCase();
        if (bookings)
            QVERIFY(GdpduTest::book(k, QDate(2019, 7, 1), 11900, "8400", QStringLiteral("Honorar")) > 0);
        if (before.isValid())
            QVERIFY(k->setFestgeschriebenBis(zDate(before)));
        QTemporaryDir dir;
        GDPDUExportSettings s;
        allTables(s, dir.path());
        if (!written)
            for (GDPDUExportTable* t : s.tables)
                t->selected = 0;
        QCOMPARE(gdpdu_writeExport(&s) > 0, written);
        QCOMPARE(QFile::exists(dir.filePath("GDP_Export/index.xml")), written);
        // The command asks after a written export; on yes this runs.
        if (written)
            gdpdu_lockBookings();
        QCOMPARE(k->getFestgeschriebenBis().toQDate(), after);
    }

    // A table that cannot be written: an error, no index, no DTD, no lock.
    void failedTableWritesNoIndex()
    {
        KontoGlobal* k = GdpduTest::eurCase();
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath("GDP_Export/Kontenplan19.txt")));
        GDPDUExportSettings s;
        allTables(s, dir.path());
        s.tables.at(0)->selected = 0;
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Message).title("Vorhandene Dateien überschreiben").answer("Ja");
        QCOMPARE(gdpdu_writeExport(&s), 0);
        QVERIFY(script.verify());
        QCOMPARE(gdpdu_runFailures().size(), 1);
        QVERIFY(!QFile::exists(dir.filePath("GDP_Export/index.xml")));
        QVERIFY(!QFile::exists(dir.filePath("GDP_Export/gdpdu-01-08-2002.dtd")));
        QVERIFY(!k->getFestgeschriebenBis().isValid());
    }
};

QUON_TEST(TestGdpduEur)
#include "tst_gdpdueur.moc"
