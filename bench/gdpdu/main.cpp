// GDPdU export benchmark: the journal of 200,000 booking lines and the
// logbook's 100,000 trips written as export tables, against the sqlite3
// shell dumping the same SELECT as ";"-separated CSV in the same run.
// Prints rows per second of the table writing (query, records, Windows-1252
// text, file) and of the shell, their ratio, the time of the whole export
// and the peak memory.
//
//   gdpdu_bench [lines] [trips]
#include <platform/accounting/kontenplan.h>
#include <platform/accounting/kontjournal.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/logbook/fabuglobal.h>
#include <ztools/inc/export/gdp/gdpduexport.h>
#include <ztools/inc/export/gdp/gdpduexportsettings.h>
#include <ztools/inc/export/gdp/gdpdutabellen.h>
#include <ztools/inc/export/gdp/gdpdutablefile.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

namespace {

// Reads the peak resident memory of this process from Linux's status file and returns -1 if the
// file or the entry is not there.
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Joins each booking with its lines. A non-zero Storno puts "Storno: " before the text, otherwise
// Storniert puts "Storniert: " there, and a non-zero Haben gives H, else S. Sorting by line ID
// last fixes the order within a booking.
const char* const JournalSelect =
    "SELECT Belegdatum, Buchungsdatum, b.Buchungsnummer AS Buchungsnummer, b.Belegnummer AS Belegnummer, "
    "IIf(b.Storno<>0,'Storno: '||bz.Buchungstext,IIf(b.Storniert,'Storniert: '||bz.Buchungstext,bz.Buchungstext)) "
    "AS BuchungstextErweitert, Konto, Gegenkonto, bz.Betrag AS Betrag, IIF((Haben<>0),('H'),('S')) AS SollHaben "
    "FROM eurVerbucht b, eurVerbuchtBuchungszeilen bz WHERE b.Buchungsnummer=bz.Buchungsnummer "
    "ORDER BY b.Belegdatum, bz.Buchungsnummer, bz.ID";

// Takes trips of protected vehicles from the first day of 2019 up to, but not including, the first
// of 2020. The dates are ISO text, so comparing them as strings follows the calendar.
const char* const TripsSelect =
    "SELECT FahrtID, a.FahrzeugID AS fzgID, FahrerID, a.Art AS myArt, Start, Ziel, Ueber, Geschaeftspartner, Zweck, "
    "DatumAbfahrt, ZeitAbfahrt, KilometerstandAbfahrt, DatumAnkunft, ZeitAnkunft, KilometerstandAnkunft, "
    "Erfassungsdatum, geloescht, LetzteAenderung FROM fabuFahrten a, fabuFahrzeuge b "
    "WHERE a.FahrzeugID = b.FahrzeugID AND b.geschuetzt = 1 AND DatumAbfahrt >= '2019-01-01' "
    "AND DatumAbfahrt < '2020-01-01' ORDER BY FahrtID";

// The sqlite3 shell writes the SELECT as CSV with ";" into a file; its time in ms.
qint64 shell(const QString& db, const QStringList& before, const QString& select, const QString& out)
{
    QString script = QStringLiteral(".mode csv\n.separator ;\n");
    // These statements come before .once, which redirects only the output of the next statement.
    // That has to be the SELECT.
    for (const QString& s : before)
        script += s + QStringLiteral(";\n");
    // The arg() with two values fills both markers in one pass, so a percent sign in the path is
    // not taken for a marker.
    script += QStringLiteral(".once %1\n%2;\n").arg(out, select);
    QProcess p;
    QElapsedTimer t;
    // The time covers starting the shell and the preparing statements as well as the query and the
    // writing.
    t.start();
    p.start(QStringLiteral("sqlite3"), {db});
    p.write(script.toUtf8());
    // The shell reads its script until the input ends. Without this it would wait for more, and
    // the wait below, which has no time limit, would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const qint64 ms = t.elapsed();
    if (p.exitCode() != 0)
        std::fprintf(stderr, "sqlite3: %s\n", p.readAllStandardError().constData());
    return ms;
}

// Prints both rates and their ratio, where a value above 1 means the export was faster. 200,000
// rows in 800 ms are 250,000 per second; against 400 ms for the shell the ratio is 0.50.
void report(const char* what, int rows, qint64 ours, qint64 theirs)
{
    // A time under a millisecond arrives as 0 and is counted as 1, which avoids a division by
    // zero.
    const double r1 = rows * 1000.0 / qMax<qint64>(ours, 1);
    const double r2 = rows * 1000.0 / qMax<qint64>(theirs, 1);
    std::printf("%-22s %8d rows  export %7lld ms %10.0f rows/s   sqlite3 %7lld ms %10.0f rows/s   ratio %.2f\n", what,
                rows, qint64(ours), r1, qint64(theirs), r2, r1 / r2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sends the user's standard folders to test locations, so the run does not mix with the user's
    // own data.
    QStandardPaths::setTestModeEnabled(true);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int trips = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;

    // The cash book: lines bookings on the chart's accounts.
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    steuer->setModi(EUE);
    // 2019 has to agree in the case, the cash book, the dates inserted, both export settings and
    // the trips' SELECT, or rows drop out of one side.
    steuer->setSteuerjahr(2019);
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    book->setSteuerjahr(2019);
    QSqlDatabase* db = book->GetDBConnectKonto_Ptr();
    {
        // One transaction around all inserts, since SQLite would otherwise commit each row on its
        // own, which is far slower.
        db->transaction();
        QSqlQuery q(*db);
        q.prepare(QStringLiteral("INSERT INTO eurBuchung (Datum, Betrag, Konto, Gegenkonto, Buchungstext, StornoVon, Erfasst) "
                                 "VALUES (?, ?, ?, '1800', ?, ?, ?)"));
        const char* const accounts[] = {"400", "410", "1200", "4800"};
        for (int i = 0; i < lines; ++i) {
            // i % 365 runs from 1 January to 31 December, as 2019 has 365 days, and then starts
            // over.
            const QDate day = QDate(2019, 1, 1).addDays(i % 365);
            // The values are bound in the order of the question marks. Gegenkonto has none, being
            // fixed in the statement.
            q.addBindValue(day.toString(Qt::ISODate));
            q.addBindValue(qint64((i % 2 ? 1 : -1) * (1000 + i % 9000)));
            q.addBindValue(QString::fromLatin1(accounts[i % 4]));
            // Umlauts, typographic quotes and the ampersand give the export's text conversion
            // something beyond plain ASCII to do.
            q.addBindValue(QStringLiteral("Beleg %1 „Büro“ & Öl").arg(i));
            q.addBindValue(i % 50 == 0 && i > 0 ? i : 0);
            q.addBindValue(day.toString(Qt::ISODate) + QStringLiteral("T10:00:00"));
            q.exec();
        }
        db->commit();
    }
    // The logbook: trips of one protected vehicle.
    const QString fabuPath = dir.filePath(QStringLiteral("fabu.db"));
    {
        // Creates the logbook's tables and closes its connection before the bench opens the same
        // file on its own.
        FabuGlobal maker(fabuPath);
        maker.createDatabase();
        maker.close();
        QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fabu"));
        f.setDatabaseName(fabuPath);
        f.open();
        QSqlQuery q(f);
        // The trips below refer to vehicle 1, and the SELECT takes only vehicles with geschuetzt =
        // 1. Without this row the join would find no trip.
        q.exec(QStringLiteral("INSERT INTO fabuFahrzeuge (FahrzeugID, Kennzeichen, geschuetzt) VALUES (1, 'M-AB 1', 1)"));
        f.transaction();
        q.prepare(QStringLiteral("INSERT INTO fabuFahrten (FahrzeugID, FahrerID, Art, Start, Ziel, Zweck, DatumAbfahrt, "
                                 "ZeitAbfahrt, KilometerstandAbfahrt, DatumAnkunft, ZeitAnkunft, KilometerstandAnkunft, "
                                 "Erfassungsdatum) VALUES (1, 1, ?, 'Büro', 'Kunde', 'Besuch', ?, '08:00', ?, ?, '09:00', ?, ?)"));
        for (int i = 0; i < trips; ++i) {
            const QString day = QDate(2019, 1, 1).addDays(i % 365).toString(Qt::ISODate);
            q.addBindValue(i % 9);
            q.addBindValue(day);
            // Each trip starts 10 above the one before and ends 9 above its own start, so readings
            // never overlap: trip 3 runs from 30 to 39.
            q.addBindValue(i * 10);
            q.addBindValue(day);
            q.addBindValue(i * 10 + 9);
            q.addBindValue(day);
            q.exec();
        }
        f.commit();
        f.close();
    }
    // Stands outside the block because Qt wants the connection's database and query objects gone
    // before the connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fabu"));
    GetFabuGlobal(1)->setDatabasePath(fabuPath);

    // Ours: the journal alone, then the trips alone, each a full export run.
    GDPDUExportSettings eur;
    eur.kind = 1;
    // The tables and years picked below are entries of lists that have to be there after init().
    eur.init(0, 2019);
    eur.tables.at(2)->selected = 1;
    eur.years.at(1)->selected = 1;
    eur.folder = dir.filePath(QStringLiteral("eur"));
    QDir().mkpath(eur.folder);
    // Each side runs three times; the best time counts (the machine may be busy).
    QElapsedTimer t;
    int eurFiles = 0;
    qint64 eurMs = -1;
    for (int run = 0; run < 3; ++run) {
        // The output of the run before is deleted ahead of the restart, so each run writes into a
        // fresh folder and the deletion is not timed.
        QDir(eur.folder + QStringLiteral("/GDP_Export")).removeRecursively();
        t.restart();
        eurFiles = gdpdu_exportEurTabellen(eur, 1, nullptr, nullptr);
        // -1 stands for no run yet. The first time replaces it, later ones only if they are
        // shorter.
        eurMs = eurMs < 0 ? t.elapsed() : qMin(eurMs, t.elapsed());
    }
    t.restart();
    gdpdu_eurFileWriter().resetForTests();
    QDir(eur.folder + QStringLiteral("/GDP_Export")).removeRecursively();
    gdpdu_writeExport(&eur);
    // A single run, and with the clock started before the old output was deleted, that deletion is
    // part of the figure.
    const qint64 eurWhole = t.elapsed();

    GDPDUExportSettings fabu;
    fabu.kind = 2;
    fabu.init(0, 2019);
    fabu.tables.at(0)->selected = 1;
    fabu.years.at(1)->selected = 1;
    fabu.folder = dir.filePath(QStringLiteral("fabu"));
    QDir().mkpath(fabu.folder);
    int fabuFiles = 0;
    qint64 fabuMs = -1;
    for (int run = 0; run < 3; ++run) {
        QDir(fabu.folder + QStringLiteral("/GDP_Export")).removeRecursively();
        t.restart();
        fabuFiles = gdpdu_exportFabuTabellen(fabu, 1, nullptr, nullptr);
        fabuMs = fabuMs < 0 ? t.elapsed() : qMin(fabuMs, t.elapsed());
    }
    t.restart();
    QDir(fabu.folder + QStringLiteral("/GDP_Export")).removeRecursively();
    gdpdu_writeExport(&fabu);
    const qint64 fabuWhole = t.elapsed();
    // One table and one year are selected on each side, so one file is expected from each. Any
    // other count is reported and the bench goes on.
    if (eurFiles != 1 || fabuFiles != 1)
        std::fprintf(stderr, "export failed: %s\n", qPrintable(gdpdu_runFailures().join('\n')));

    // The sqlite3 shell on the same databases with the same SELECT.
    QStringList views = {QStringLiteral("ATTACH DATABASE '%1' AS kontenplan").arg(Kontenplan::databaseFile())};
    // The view statements follow the ATTACH, so the chart's database is already open under its
    // name when they run.
    views << KontJournal::viewStatements();
    qint64 eurShell = -1;
    qint64 fabuShell = -1;
    // Three runs with the shortest kept, the same rule as for the export, so the ratio compares
    // like with like.
    for (int run = 0; run < 3; ++run) {
        const qint64 e = shell(book->workingFile(), views, QString::fromLatin1(JournalSelect), dir.filePath("journal.csv"));
        const qint64 f = shell(fabuPath, {}, QString::fromLatin1(TripsSelect), dir.filePath("trips.csv"));
        eurShell = eurShell < 0 ? e : qMin(eurShell, e);
        fabuShell = fabuShell < 0 ? f : qMin(fabuShell, f);
    }

    // The rates use the numbers of rows asked for at the start, not a count from the files
    // written.
    report("Buchungsliste", lines, eurMs, eurShell);
    report("Fahrten", trips, fabuMs, fabuShell);
    std::printf("whole export with index, DTD (and lock date, which stores the cash book into the case): "
                "accounting %lld ms, logbook %lld ms\n", qint64(eurWhole), qint64(fabuWhole));
    // The peak covers this process from its start, filling the databases included. The sqlite3
    // shells are processes of their own and do not count.
    std::printf("peak memory %ld KiB\n", peakKiB());
    kx_releaseKontoGlobals();
    kx_deleteAllSteuerPtr();
    return 0;
}
