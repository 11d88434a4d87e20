// Reads 100,000 generated bank bookings (Windows-1252, quoted texts) with
// the CSV reader (decode, parse, check, key) against only reading the same
// file's lines with QTextStream, imports them into an empty case, then
// imports the file again into the case holding them (all duplicates);
// prints times and peak memory. Each time is given as wall time and as the
// CPU time of the thread, which a busy machine does not inflate; the
// targets are checked on the medians of the CPU times: the reading at most
// three times the line pass (the two alternate for several rounds), its
// keys equal to those made from each booking's texts and its bookings equal
// to those libcsv's cutting and the codec's decoding give, the first import
// into an empty case at most twice the reading, the import again under
// 2 s adding nothing. Both imports take the program's road (the booking
// plug-in's store of the reading: each booking made into an item, its id
// included, as the table takes it), the categorisation it does on the way
// timed apart; the case that road fills holds the very bookings, categories
// included, of the road before it (every booking made into an item first,
// the list categorised, the items stored), and every id is the one Qt's
// SHA-1 gives over the booking's key text. The reader cuts the rows from
// the file's bytes, decodes each field once, keys each booking from its
// decoded fields and keeps its texts decoded (counterparts and IBANs shared
// among the bookings).
// The same file written in UTF-8 is read too, against a line pass decoding
// UTF-8 (no target of its own), its bookings equal to those of the
// Windows-1252 file.
// Arguments: the number of bookings (100000), "lesen" for the reading only,
// "speicher" for the memory of one import only: the file written, then read
// from disk and imported into an empty case in a fresh process by the
// program's own road (the import dialog hands the reading to the booking
// plug-in, which categorises each booking and hands it to the table as the
// table takes it), its peak memory against the file's size (target at most
// 3x), the heap the reading holds per booking, the peak of the reading
// before the import, and what the case keeps of it (a third argument "voll"
// for the fuller layout of seventeen columns many banks export); "ohne-kopf"
// for the same file without its header row, whose
// reading finds no table and reads the rows the column dialog offers; the
// whole run ends with both measurements.
#include <platform/core/projektindex.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>
#include <QVector>

#include <csv.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int Rounds = 7;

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

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Wall and CPU time of this thread, in ms.
struct Clock {
    QElapsedTimer wall;
    double cpuStart = 0;
    static double cpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    }
    void restart()
    {
        wall.start();
        cpuStart = cpuMs();
    }
    double cpu() const { return cpuMs() - cpuStart; }
};

// Booking i's day and its counterpart, quoted as in the file.
QString dayOf(int i)
{
    return QDate(2024, 1, 1).addDays(i % 366).toString(QStringLiteral("dd.MM.yyyy"));
}

QString counterpartOf(int i)
{
    static const QStringList people{QStringLiteral("Bäckerei Korn"), QStringLiteral("Müller; Söhne"),
                                    QStringLiteral("Stadtwerke Süd"), QStringLiteral("Café \"Zentral\"")};
    QString person = people.at(i % people.size());
    return person.replace(QLatin1Char('"'), QStringLiteral("\"\""));
}

// A file of `rows` bookings below `head`, each `row` filled with its day
// (%1), counterpart (%2), number (%3), invoice (%4) and amount (%5,%6).
QByteArray generatedFile(int rows, const QString& head, const QString& row)
{
    QString text = head;
    text.reserve(rows * (row.size() + 20));
    for (int i = 0; i < rows; ++i)
        text += row.arg(dayOf(i), counterpartOf(i))
                    .arg(i)
                    .arg(i % 977)
                    .arg(QString::number(1 + i % 4000))
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

QByteArray generated(int rows)
{
    return generatedFile(
        rows,
        QStringLiteral("\"Kontoumsätze\"\r\n\"IBAN:\";\"DE44 5001 0517 5407 3249 31\"\r\n"
                       "\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"IBAN\";\"Betrag\"\r\n"),
        QStringLiteral("\"%1\";\"%1\";\"%2\";\"Rechnung %3 über %4 €\";\"DE02120300000000202051\";\"-%5,%6\"\r\n"));
}

// The same bookings in the fuller layout many banks export: seventeen
// columns, the own account, booking text, creditor and mandate references
// and the currency on every row (about 240 bytes a booking, against 108).
QByteArray generatedFull(int rows)
{
    return generatedFile(
        rows,
        QStringLiteral("\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";"
                       "\"Glaeubiger ID\";\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";"
                       "\"Lastschrift Ursprungsbetrag\";\"Auslagenersatz Ruecklastschrift\";\"Empfänger/Auftraggeber\";"
                       "\"Kontonummer/IBAN\";\"BIC (SWIFT-Code)\";\"Betrag\";\"Waehrung\";\"Info\"\r\n"),
        QStringLiteral("\"DE44500105175407324931\";\"%1\";\"%1\";\"FOLGELASTSCHRIFT\";\"Rechnung %3 über %4 €\";"
                       "\"DE98ZZZ09999999999\";\"M-%3\";\"E2E-%3\";\"\";\"\";\"\";\"%2\";"
                       "\"DE02120300000000202051\";\"BYLADEM1001\";\"-%5,%6\";\"EUR\";\"Umsatz gebucht\"\r\n"));
}

// The bookings as libcsv (strict, ";") cuts the file and the codec decodes
// its fields, the texts trimmed as the reader keeps them: the slower road
// the reader's own cutting and decoding are compared with. Answers how
// many bookings differ (-1: libcsv failed).
int differFromLibcsv(const QByteArray& bytes, const KLT::BankCsvResult& read)
{
    struct Rows {
        QList<QByteArray> fields;
        QList<QList<QByteArray>> rows;
        static void onField(void* data, size_t len, void* state)
        {
            static_cast<Rows*>(state)->fields << QByteArray(static_cast<const char*>(data), int(len));
        }
        static void onRow(int, void* state)
        {
            auto* self = static_cast<Rows*>(state);
            if (!self->fields.isEmpty())
                self->rows << self->fields;
            self->fields.clear();
        }
    } rows;
    csv_parser p;
    csv_init(&p, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
    csv_set_delim(&p, ';');
    const bool parsed = csv_parse(&p, bytes.constData(), size_t(bytes.size()), &Rows::onField, &Rows::onRow, &rows)
                            == size_t(bytes.size())
                        && csv_fini(&p, &Rows::onField, &Rows::onRow, &rows) == 0;
    csv_free(&p);
    // the title, the account's row and the header above the bookings
    if (!parsed || rows.rows.size() != read.bookings.size() + 3)
        return -1;
    QTextCodec* codec = QTextCodec::codecForName("Windows-1252");
    int differ = 0;
    for (int i = 0; i < read.bookings.size(); ++i) {
        const QList<QByteArray>& f = rows.rows.at(i + 3);
        const KLT::CsvBooking& b = read.bookings.at(i);
        const auto text = [&](int column) { return codec->toUnicode(f.at(column)).trimmed(); };
        qint64 cents = 0;
        const bool equal = f.size() == 6 && b.getDate() == QDate::fromString(text(0), QStringLiteral("dd.MM.yyyy"))
                           && b.person == text(2).simplified() && b.purpose == text(3)
                           && b.iban == text(4).remove(QLatin1Char(' '))
                           && KLT::BankCsvReader::parseAmount(text(5), cents) && b.key.cents == cents;
        differ += equal ? 0 : 1;
    }
    return differ;
}

// A new case of the bookings' year in the active slot, as the program has
// one open while it imports.
Steuer* openCase()
{
    kx_deleteAllSteuerPtr();
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    Steuer* steuer = kx_neuesProjekt(ProjektIndex(0));
    steuer->setSteuerjahr(2024);
    return steuer;
}

// The program's road of a bank file into the open case (the import dialog's
// last step): each booking categorised (with `filing`) and stored as the
// table takes it.
KLT::ImportBoxItemError importAsProgram(KLT::BankCsvResult&& read, ZorvaneAutokategorization::Filing* filing,
                                        int& first, int& second, int& third)
{
    const auto prepare = [filing](KLT::BoxItem& item) { filing->file(item); };
    return KLT::ZorvanePlugin::instance()->storeBankFile(std::move(read), first, second, third,
                                                          filing ? std::function<void(KLT::BoxItem&)>(prepare)
                                                                 : std::function<void(KLT::BoxItem&)>(),
                                                          {});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The categorisation writes its rules file into the program's data
    // folder: a folder of this run's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // Memory once taken stays with the process (glibc gives freed memory
    // back to the system early, and fresh pages are slow to fault in on a
    // virtual machine): from the second round on, both sides run on memory
    // the process has used before.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (argc > 2 && qstrcmp(argv[2], "ohne-kopf") == 0) {
        // A file without the header row: the reading finds no table,
        // and the column dialog reads the rows it offers, as the import does.
        QTemporaryDir dir;
        QByteArray bytes = generated(rows);
        const qint64 size = bytes.size();
        const int header = bytes.indexOf("\"Buchungstag\"");
        bytes.remove(header, bytes.indexOf('\n', header) + 1 - header);
        const QString headless = dir.filePath(QStringLiteral("ohne-kopf.csv"));
        QFile out(headless);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return 1;
        out.close();
        bytes.clear();
        malloc_trim(0);
        const long start = residentKiB();
        resetPeak();
        int offered = 0;
        {
            const KLT::BankCsvResult read = KLT::BankCsvReader::readFile(headless);
            QByteArray file;
            QString error, encoding;
            QList<QStringList> preview;
            QList<int> lines;
            if (read.ok() || !KLT::BankCsvReader::readBytes(headless, file, error)
                || !KLT::BankCsvReader::rows(file, preview, lines, encoding, error, 30))
                return 1;
            offered = preview.size();
        }
        const long took = peakKiB() - start;
        std::printf("without a header row: no table found, %d rows offered for the columns; peak %.1f MB = %.2f x "
                    "the file\n",
                    offered, took / 1024.0, took * 1024.0 / double(size));
        return 0;
    }
    const bool full = argc > 3 && qstrcmp(argv[3], "voll") == 0;
    if (argc > 2 && qstrcmp(argv[2], "speicher") == 0) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("umsaetze.csv"));
        qint64 size = 0;
        {
            const QByteArray bytes = full ? generatedFull(rows) : generated(rows);
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                return 1;
            size = bytes.size();
        }
        // the case open and the rules loaded, as before the user picks a file
        openCase();
        KLT::ZorvanePlugin::instance();
        ZorvaneAutokategorization::Filing filing;
        malloc_trim(0);
        const long before = residentKiB();
        const size_t heapBefore = mallinfo2().uordblks;
        resetPeak();
        int first = 0, second = 0, third = 0;
        // The heap the reading holds, per booking.
        double readBytes = 0;
        long readingPeak = 0;
        {
            // As the program's import dialog hands it on: the reading whole,
            // given back once the table took its bookings.
            KLT::BankCsvResult read = KLT::BankCsvReader::readFile(path);
            if (!read.ok())
                return 1;
            readBytes = (double(mallinfo2().uordblks) - double(heapBefore)) / rows;
            // The high-water mark only rises: read before the import, it is
            // the peak of the reading phase.
            readingPeak = peakKiB() - before;
            if (importAsProgram(std::move(read), &filing, first, second, third) != KLT::ImportBoxItemNoError)
                return 1;
        }
        const long grown = peakKiB() - before;
        std::printf("%s: heap per booking after reading: %.0f bytes\n", full ? "seventeen columns" : "six columns",
                    readBytes);
        std::printf("peak of reading: %.1f MB = %.2f x the file\n", readingPeak / 1024.0,
                    readingPeak * 1024.0 / double(size));
        // What stays: the case with its booking table, the file and the
        // bookings read given back.
        const double kept = double(mallinfo2().uordblks - heapBefore);
        std::printf("%s: bookings: %d (%d added), file: %.1f MB; peak of reading and importing: %.1f MB = %.2f x "
                    "the file (target at most 3: %s)\n",
                    full ? "seventeen columns" : "six columns", rows, second, size / 1048576.0, grown / 1024.0,
                    grown * 1024.0 / double(size), grown * 1024.0 <= 3.0 * double(size) ? "met" : "MISSED");
        std::printf("kept in the case after the import: %.1f MB = %.2f x the file, %.0f bytes per booking "
                    "(the file: %.0f bytes per booking)\n",
                    kept / 1048576.0, kept / double(size), kept / std::max(1, second), double(size) / rows);
        return 0;
    }
    const QByteArray bytes = generated(rows);
    std::printf("bookings: %d, file: %.1f MB\n", rows, bytes.size() / 1048576.0);

    // Both readings in turns, several rounds: the first round of the reader
    // also pays for the fresh memory its bookings take from the system,
    // later rounds reuse what the round before gave back, as a program that
    // runs for a while does. The targets are checked on each side's median.
    Clock t;
    // The rounds over one file: its lines through QTextStream in the file's
    // encoding, then the reader's reading of it (false when it fails).
    const auto readRounds = [&t](const QByteArray& file, const char* codec, KLT::BankCsvResult& read,
                                 QVector<double>& plainTimes, QVector<double>& readerTimes) {
        for (int round = 1; round <= Rounds; ++round) {
            t.restart();
            int lines = 0;
            {
                QTextStream in(file);
                in.setCodec(codec);
                QString line;
                while (in.readLineInto(&line))
                    ++lines;
            }
            const qint64 plainWall = t.wall.elapsed();
            const double plain = t.cpu();

            read = KLT::BankCsvResult();
            t.restart();
            read = KLT::BankCsvReader::read(file);
            const qint64 readerWall = t.wall.elapsed();
            const double reader = t.cpu();
            if (!read.ok()) {
                std::printf("read failed: %s\n", qPrintable(read.error));
                return false;
            }
            std::printf("round %d\n", round);
            std::printf("  QTextStream lines:     %7lld  %7.1f  (%d lines)\n", plainWall, plain, lines);
            std::printf("  read, check, key:      %7lld  %7.1f  (%d bookings, %.2f x the lines by CPU time)\n",
                        readerWall, reader, int(read.bookings.size()), plain > 0 ? reader / plain : 0.0);
            plainTimes << plain;
            readerTimes << reader;
        }
        return true;
    };
    KLT::BankCsvResult read;
    QVector<double> plainTimes, readerTimes;
    std::printf("                          wall ms   CPU ms\n");
    if (!readRounds(bytes, "Windows-1252", read, plainTimes, readerTimes))
        return 1;
    const auto median = [](QVector<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    const double plainMedian = median(plainTimes), readerMedian = median(readerTimes);
    // The keys the reader makes as it goes are the ones made from each
    // booking's texts (the public road, which builds the key's text).
    int keysDiffer = 0;
    for (const KLT::CsvBooking& b : read.bookings)
        if (!(b.key == KLT::bookingKeyDigest(read.account.getID(), b.getDate(), b.key.cents, b.person, b.purpose)))
            ++keysDiffer;
    const int bookingsDiffer = differFromLibcsv(bytes, read);
    const bool readingMet = readerMedian <= 3 * plainMedian && keysDiffer == 0 && bookingsDiffer == 0;
    std::printf("medians: lines %.1f ms, reader %.1f ms CPU = %.2f x the lines (target at most 3): %s; keys as made "
                "from the texts: %s; bookings as libcsv's fields give them: %s\n",
                plainMedian, readerMedian, plainMedian > 0 ? readerMedian / plainMedian : 0.0,
                readingMet ? "met" : "MISSED", keysDiffer == 0 ? "all" : qPrintable(QString::number(keysDiffer) + " differ"),
                bookingsDiffer == 0 ? "all" : qPrintable(QString::number(bookingsDiffer) + " differ"));
    if (keysDiffer != 0 || bookingsDiffer != 0)
        return 1;

    // The same file in UTF-8, as many banks export it, against a line pass
    // decoding UTF-8 (no target of its own): its bookings are those of the
    // Windows-1252 file.
    {
        const QByteArray utf8 = QTextCodec::codecForName("Windows-1252")->toUnicode(bytes).toUtf8();
        KLT::BankCsvResult readUtf8;
        QVector<double> plainUtf8, readerUtf8;
        std::printf("the same file in UTF-8 (%.1f MB)\n", utf8.size() / 1048576.0);
        if (!readRounds(utf8, "UTF-8", readUtf8, plainUtf8, readerUtf8))
            return 1;
        int differ = qAbs(readUtf8.bookings.size() - read.bookings.size());
        for (int i = 0; i < std::min(readUtf8.bookings.size(), read.bookings.size()); ++i) {
            const KLT::CsvBooking &a = read.bookings.at(i), &b = readUtf8.bookings.at(i);
            differ += a.key == b.key && a.occurrence == b.occurrence && a.person == b.person && a.iban == b.iban
                              && a.purpose == b.purpose
                          ? 0
                          : 1;
        }
        const double plain = median(plainUtf8), reader = median(readerUtf8);
        std::printf("UTF-8 medians: lines %.1f ms, reader %.1f ms CPU = %.2f x the lines; bookings as those of the "
                    "Windows-1252 file: %s\n",
                    plain, reader, plain > 0 ? reader / plain : 0.0,
                    differ == 0 ? "all" : qPrintable(QString::number(differ) + " differ"));
        if (differ != 0)
            return 1;
    }

    // "lesen" as second argument: the reading only.
    if (argc > 2 && qstrcmp(argv[2], "lesen") == 0) {
        std::printf("peak memory:             %7ld KiB\n", peakKiB());
        return 0;
    }

    // The first import into an empty case by the program's road, each round
    // a case of its own, against the reading of the same file; the
    // categorisation it does on the way (the engine's own benchmark:
    // autocategorization) is timed apart.
    QVector<double> importTimes, filedTimes;
    int first = 0, second = 0, third = 0;
    for (int round = 0; round < 5; ++round) {
        openCase();
        // the store takes the reading it is given: a copy of its own, made before
        KLT::BankCsvResult copy = read;
        copy.bookings.detach();
        t.restart();
        importAsProgram(std::move(copy), nullptr, first, second, third);
        importTimes << t.cpu();
        if (second != rows) {
            std::printf("first import added %d of %d\n", second, rows);
            return 1;
        }
    }
    ZorvaneAutokategorization::Filing filing;
    for (int round = 0; round < 5; ++round) {
        openCase();
        KLT::BankCsvResult copy = read;
        copy.bookings.detach();
        t.restart();
        importAsProgram(std::move(copy), &filing, first, second, third);
        filedTimes << t.cpu();
        if (second != rows) {
            std::printf("first import with the categorisation added %d of %d\n", second, rows);
            return 1;
        }
    }
    {
        QVector<double> makeTimes, storeTimes;
        for (int round = 0; round < 5; ++round) {
            t.restart();
            const QList<KLT::BoxItem> made = read.boxItems();
            makeTimes << t.cpu();
            Steuer fresh;
            t.restart();
            Sks0001_(&fresh).setBookingsFromCSV(read.account, made, first, second, third);
            storeTimes << t.cpu();
        }
        std::printf("the road before: making every item %.0f ms, storing the items made %.0f ms CPU median\n",
                    median(makeTimes), median(storeTimes));
    }
    const double importMedian = median(importTimes), filedMedian = median(filedTimes);
    std::printf("first import (all new):  %7.0f ms CPU median = %.2f x the reading (target at most 2): %s\n",
                importMedian, readerMedian > 0 ? importMedian / readerMedian : 0.0,
                importMedian <= 2 * readerMedian ? "met" : "MISSED");
    std::printf("  with each booking categorised on the way: %.0f ms CPU median\n", filedMedian);

    // The road before: every booking made into an item, the list
    // categorised, the items stored. The case of the program's road (the
    // last round's, still open) holds the very same bookings.
    Steuer slower;
    const QList<KLT::BoxItem> items = ZorvaneAutokategorization::doAutokategorization(read.boxItems());
    Sks0001_(&slower).setBookingsFromCSV(read.account, items, first, second, third);
    Steuer& steuer = *GetSteuerPtr(ProjektIndex::activeIndex());
    const QList<KLT::BoxItem> lean = Sks0001_(&steuer).bookings(), before = Sks0001_(&slower).bookings();
    int categorised = 0, differ = lean.size() == before.size() ? 0 : rows, idsDiffer = 0;
    for (int i = 0; i < std::min(lean.size(), before.size()); ++i) {
        differ += lean.at(i) == before.at(i) ? 0 : 1;
        categorised += lean.at(i).getCategory() != KLT::BoxItem::TaxCategory_Unkategorisiert ? 1 : 0;
        // the id as the booking's key text and its number give it, through Qt's own SHA-1
        const QByteArray key = KLT::bookingKey(read.account.getID(), lean.at(i)).toUtf8() + '#'
                               + QByteArray::number(read.bookings.at(i).occurrence);
        idsDiffer += lean.at(i).getID()
                             == QLatin1String("csv-")
                                    + QString::fromLatin1(
                                        QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20))
                         ? 0
                         : 1;
    }
    std::printf("bookings stored as by the road before (items, categorised, stored): %s (%d of them categorised); "
                "ids as the key texts give them: %s\n",
                differ == 0 ? "all" : qPrintable(QString::number(differ) + " differ"), categorised,
                idsDiffer == 0 ? "all" : qPrintable(QString::number(idsDiffer) + " differ"));
    if (differ != 0 || idsDiffer != 0)
        return 1;

    t.restart();
    const KLT::ImportBoxItemError error =
        importAsProgram(KLT::BankCsvReader::read(bytes), nullptr, first, second, third);
    const double againCpu = t.cpu();
    std::printf("whole import again:      %7lld  %7.0f  (%d added, answer %d)\n", t.wall.elapsed(), againCpu, second,
                int(error));
    std::printf("target import again (< 2000 ms, nothing added): %s\n", againCpu < 2000 && second == 0 ? "met" : "MISSED");
    // The program's import first looks for the file's bookings among those
    // of the other ways in (the online service's): those alone are read,
    // not every booking of the table as an item.
    t.restart();
    const int others = Sks0001_(&steuer).bookingsNotFrom(KLT::BookingSource::Local).size();
    const double othersCpu = t.cpu();
    t.restart();
    const int all = Sks0001_(&steuer).boxItems(KLT::BoxItem::TypeBooking).size();
    std::printf("bookings of the other ways in:  %7.0f ms CPU (%d); every booking as an item: %.0f ms CPU (%d)\n",
                othersCpu, others, t.cpu(), all);
    std::printf("peak memory:             %7ld KiB\n", peakKiB());

    // The memory of one import, in a fresh process (this one has held
    // several readings and two imports).
    std::fflush(stdout);
    QProcess fresh;
    fresh.setProcessChannelMode(QProcess::ForwardedChannels);
    const QList<QStringList> modes{{QStringLiteral("speicher")},
                                   {QStringLiteral("speicher"), QStringLiteral("voll")},
                                   {QStringLiteral("ohne-kopf")}};
    for (const QStringList& mode : modes) {
        fresh.start(QCoreApplication::applicationFilePath(), QStringList{QString::number(rows)} + mode);
        fresh.waitForFinished(-1);
        if (fresh.exitCode() != 0)
            return fresh.exitCode();
    }
    return 0;
}
