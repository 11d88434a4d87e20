// Reads 100,000 generated bank bookings (Windows-1252, quoted texts) with
// the CSV reader (decode, parse, check, key) against only reading the same
// file's lines with QTextStream, then imports them all again into a case
// that holds them already (all duplicates); prints times and peak memory.
// Arguments: the number of bookings (100000), "lesen" for the reading only.
#include <platform/core/projektindex.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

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

QByteArray generated(int rows)
{
    QString text = QStringLiteral("\"Kontoumsätze\"\r\n\"IBAN:\";\"DE44 5001 0517 5407 3249 31\"\r\n"
                                  "\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"IBAN\";\"Betrag\"\r\n");
    text.reserve(rows * 110);
    const QStringList people{QStringLiteral("Bäckerei Korn"), QStringLiteral("Müller; Söhne"),
                             QStringLiteral("Stadtwerke Süd"), QStringLiteral("Café \"Zentral\"")};
    for (int i = 0; i < rows; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i % 366);
        const QString date = day.toString(QStringLiteral("dd.MM.yyyy"));
        QString person = people.at(i % people.size());
        person.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        text += QStringLiteral("\"%1\";\"%1\";\"%2\";\"Rechnung %3 über %4 €\";\"DE02120300000000202051\";\"-%5,%6\"\r\n")
                    .arg(date, person)
                    .arg(i)
                    .arg(i % 977)
                    .arg(QString::number(1 + i % 4000))
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
    }
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QByteArray bytes = generated(rows);
    std::printf("bookings: %d, file: %.1f MB\n", rows, bytes.size() / 1048576.0);

    QElapsedTimer t;
    t.start();
    int lines = 0;
    {
        QTextStream in(bytes);
        in.setCodec("Windows-1252");
        QString line;
        while (in.readLineInto(&line))
            ++lines;
    }
    const qint64 plain = t.elapsed();

    t.restart();
    const KLT::BankCsvResult read = KLT::BankCsvReader::read(bytes);
    QStringList keys;
    keys.reserve(read.bookings.size());
    for (const KLT::BoxItem& b : read.bookings)
        keys << KLT::bookingKey(read.account.getID(), b);
    const qint64 reader = t.elapsed();
    if (!read.ok()) {
        std::printf("read failed: %s\n", qPrintable(read.error));
        return 1;
    }
    std::printf("QTextStream lines:       %6lld ms (%d lines)\n", plain, lines);
    std::printf("read, check, key:        %6lld ms (%d bookings, %.1f x the lines)\n", reader,
                int(read.bookings.size()), plain > 0 ? double(reader) / double(plain) : 0.0);

    // "lesen" as second argument: the reading only.
    if (argc > 2 && qstrcmp(argv[2], "lesen") == 0) {
        std::printf("peak memory:             %6ld KiB\n", peakKiB());
        return 0;
    }

    Steuer steuer;
    int first = 0, second = 0, third = 0;
    t.restart();
    Sks0001_(&steuer).setBookingsFromCSV(read.account, read.bookings, first, second, third);
    std::printf("first import (all new):  %6lld ms (%d added)\n", t.elapsed(), second);

    t.restart();
    const KLT::BankCsvResult again = KLT::BankCsvReader::read(bytes);
    const KLT::ImportBoxItemError error =
        Sks0001_(&steuer).setBookingsFromCSV(again.account, again.bookings, first, second, third);
    std::printf("whole import again:      %6lld ms (%d added, answer %d)\n", t.elapsed(), second, int(error));
    std::printf("peak memory:             %6ld KiB\n", peakKiB());
    return 0;
}
