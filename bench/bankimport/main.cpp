// The user's first import of a year's bank statement, by the program's own
// road: the file read from disk (decoded, cut into rows, each row checked),
// every booking categorised and stored into an empty case of the year; then
// the same file again into the case holding them, which must add nothing.
// Timed by CPU time of the thread, the median of the rounds, against the
// budget a user feels for the first import: a year of 2,000 rows in at most
// 100 ms, 100,000 rows in at most 2 s; the reading alone and the import
// again are printed beside it. The statement is a savings bank's export (Windows-1252,
// quoted texts, the account on every row, a balance after the table) with
// fifty counterparts, as a household's account has.
// Arguments: the numbers of rows (default "2000 100000").
#include <platform/core/projektindex.h>
#include <platform/imports/bankcsvreader.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int rounds()
{
    const int wanted = qEnvironmentVariableIntValue("QUON_BENCH_RUNS");
    return wanted >= 5 ? wanted : 5;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Row i of the year: its day, counterpart, purpose and amount.
QByteArray statement(int rows)
{
    static const char* const kinds[] = {"Lastschrift", "Gutschrift", "Kartenzahlung", "Dauerauftrag"};
    QString text = QStringLiteral("\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";"
                                  "\"Verwendungszweck\";\"Glaeubiger ID\";\"Mandatsreferenz\";"
                                  "\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";"
                                  "\"Betrag\";\"Waehrung\";\"Info\"\r\n");
    for (int i = 0; i < rows; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(qint64(i) * 366 / std::max(1, rows));
        const int who = i % 50;
        const bool income = i % 25 == 0;
        const QString cents = QStringLiteral("%1,%2").arg(3 + (i * 37) % 900).arg(i % 100, 2, 10, QLatin1Char('0'));
        text += QStringLiteral("\"DE44500105175407324931\";\"%1\";\"%1\";\"%2\";\"Rechnung %3 Kunde %4\";"
                               "\"DE98ZZZ0999999%5\";\"M-%4\";\"%6\";\"DE02120300000000%7\";\"BYLADEM1001\";"
                               "\"%8\";\"EUR\";\"Umsatz gebucht\"\r\n")
                    .arg(day.toString(QStringLiteral("dd.MM.yy")), QString::fromLatin1(kinds[i % 4]))
                    .arg(i)
                    .arg(who)
                    .arg(who, 4, 10, QLatin1Char('0'))
                    .arg(income ? QStringLiteral("Arbeitgeber Müller GmbH")
                                : QStringLiteral("Händler Nummer %1").arg(who))
                    .arg(200000 + who, 6, 10, QLatin1Char('0'))
                    .arg(income ? cents : QLatin1Char('-') + cents);
    }
    text += QStringLiteral("\"Neuer Kontostand:\";\"6.523,47 EUR\"\r\n");
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

void openCase()
{
    kx_deleteAllSteuerPtr();
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    kx_neuesProjekt(ProjektIndex(0))->setSteuerjahr(2024);
}

// Reads the file and stores its bookings, each categorised, as the import
// dialog hands them to the booking plug-in; answers the bookings added.
int import(const QString& path, ZorvaneAutokategorization::Filing& filing, int& read)
{
    KLT::BankCsvResult result = KLT::BankCsvReader::readFile(path);
    if (!result.ok()) {
        std::printf("read failed: %s\n", qPrintable(result.error));
        std::exit(1);
    }
    read = result.bookings.size();
    int first = 0, added = 0, third = 0;
    KLT::ZorvanePlugin::instance()->storeBankFile(std::move(result), first, added, third,
                                                  [&filing](KLT::BoxItem& item) { filing.file(item); }, {});
    return added;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QVector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << std::atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {2000, 100000};
    bool met = true;
    for (const int rows : sizes) {
        const QString path = home.filePath(QStringLiteral("umsaetze-%1.csv").arg(rows));
        {
            QFile out(path);
            const QByteArray bytes = statement(rows);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return 1;
        }
        const double budget = rows <= 2000 ? 100.0 : 2000.0 * rows / 100000.0;
        QVector<double> readTimes, firstTimes, againTimes;
        for (int round = 0; round < rounds(); ++round) {
            openCase();
            ZorvaneAutokategorization::Filing filing;
            int read = 0;
            double start = cpuMs();
            if (KLT::BankCsvReader::readFile(path).bookings.size() != rows)
                return 1;
            readTimes << cpuMs() - start;
            start = cpuMs();
            const int added = import(path, filing, read);
            firstTimes << cpuMs() - start;
            start = cpuMs();
            const int again = import(path, filing, read);
            againTimes << cpuMs() - start;
            if (added != rows || read != rows || again != 0) {
                std::printf("%d rows: read %d, added %d, the second import added %d\n", rows, read, added, again);
                return 1;
            }
        }
        const double reading = median(readTimes), first = median(firstTimes), again = median(againTimes);
        const bool ok = first <= budget;
        met = met && ok;
        std::printf("%6d rows: first import %.1f ms CPU (the reading alone %.1f ms), budget %.0f ms: %s; the same "
                    "file again %.1f ms (adds nothing)\n",
                    rows, first, reading, budget, ok ? "met" : "MISSED", again);
    }
    return met ? 0 : 2;
}
