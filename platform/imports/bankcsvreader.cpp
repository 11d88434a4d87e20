/*
 * Turns the bytes of a bank's CSV export into checked bookings: the size bound first, then
 * decoding, then cutting into rows that go to the table one at a time. read() lends its result to
 * the BankTable, which fills it in place while the rows pass. When a step fails, failed() makes a
 * new result, so bookings gathered before the bad row are left behind. rows() takes the same path
 * without the table and hands out the plain fields. A CsvBooking keeps its day and cents in its
 * key; boxItem() turns it into an item of an account.
 */
#include "bankcsvreader.h"

#include "banktable.h"
#include "csvrows.h"
#include "textdecoding.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace KLT {

namespace {

BankCsvResult failed(int line, const QString& text, const QString& encoding)
{
    BankCsvResult r;
    r.line = line;
    r.error = text;
    r.encoding = encoding;
    return r;
}

// The trimmed lines of a purpose, without empty ones.
QStringList purposeLines(const QString& text)
{
    // one line (the most): the text itself, shared with the booking
    if (!text.contains(QLatin1Char('\n'))) {
        const QString line = text.trimmed();
        return line.isEmpty() ? QStringList() : QStringList{line};
    }
    QStringList lines;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            lines << p;
    }
    return lines;
}

} // namespace

bool BankCsvReader::decode(const QByteArray& bytes, QString& text, QString& encoding, QString& error)
{
    return decodeStatementText(bytes, text, encoding, error);
}

bool BankCsvReader::parseDate(const QString& input, QDate& date)
{
    const QString text = input.trimmed();
    // The length picks the form and bounds the indexing below. "1.2.2024" has 8 characters too,
    // but fails in the loop, its second being a dot.
    if (text.size() != 10 && text.size() != 8)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const bool dot = i == 2 || i == 5;
        if (dot ? text.at(i) != QLatin1Char('.') : (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')))
            return false;
    }
    const int day = text.midRef(0, 2).toInt(), month = text.midRef(3, 2).toInt(), year = text.midRef(6).toInt();
    // "24" of "31.12.24" is 2024: bank statements are of this century
    date = QDate(text.size() == 8 ? 2000 + year : year, month, day);
    // "31.02.2024" has the right form and is refused here; date then holds an invalid day, while a
    // wrong form leaves it untouched.
    return date.isValid();
}

bool BankCsvReader::rows(const QByteArray& bytes, QList<QStringList>& rows, QList<int>& lines, QString& encoding,
                         QString& error, int maxRows)
{
    rows.clear();
    lines.clear();
    if (bytes.size() > MaxFileSize) {
        error = tooLargeText(bytes.size());
        return false;
    }
    QString text;
    if (!decodeStatementText(bytes, text, encoding, error))
        return false;
    CsvRows cut(text);
    QStringList fields;
    int line = 0;
    // The bound is tested before next(), so once it is reached no further row is cut and a wrong
    // quote behind it raises no error.
    while ((maxRows < 0 || rows.size() < maxRows) && cut.next(fields, line)) {
        rows << fields;
        lines << line;
    }
    // next() also stops at a wrong quote; the error text tells that from the end. Rows cut before
    // it are dropped.
    if (!cut.error().isEmpty()) {
        error = cut.error();
        rows.clear();
        lines.clear();
        return false;
    }
    return true;
}

BankCsvResult BankCsvReader::read(const QByteArray& bytes, const CsvColumnMap* map, const Progress& progress)
{
    if (bytes.size() > MaxFileSize)
        return failed(0, tooLargeText(bytes.size()), QString());
    BankCsvResult result;
    QString text, error;
    if (!decodeStatementText(bytes, text, result.encoding, error))
        return failed(0, error, result.encoding);

    // The table writes to result by reference, so result has to outlive it.
    BankTable table(map, result);
    CsvRows cut(text);
    QStringList fields;
    int line = 0;
    int reported = 0;
    constexpr int Step = 1 << 20;
    while (cut.next(fields, line)) {
        if (!table.addRow(fields, line))
            return failed(result.line, result.error, result.encoding);
        // Counted from the last report, so a row longer than several steps brings one report, not
        // several.
        if (progress && cut.position() - reported >= Step) {
            reported = cut.position();
            progress(reported, cut.size());
        }
    }
    // Asked before finish(): a wrong quote above the header would otherwise be told as a missing
    // header.
    if (!cut.error().isEmpty())
        return failed(0, cut.error(), result.encoding);
    if (!table.finish())
        return failed(result.line, result.error, result.encoding);
    if (progress)
        progress(cut.size(), cut.size());
    return result;
}

bool BankCsvReader::readBytes(const QString& path, QByteArray& bytes, QString& error)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(path);
        return false;
    }
    if (file.size() > MaxFileSize) {
        error = tooLargeText(file.size(), path);
        return false;
    }
    // Read in pieces up to the bound, should the file grow meanwhile or be
    // no regular file.
    bytes.reserve(int(file.size()));
    for (;;) {
        const QByteArray piece = file.read(64 * 1024);
        if (piece.isEmpty())
            break;
        // Tested before appending, so bytes stays within the bound; exactly MaxFileSize bytes
        // still pass.
        if (bytes.size() + piece.size() > MaxFileSize) {
            // The size the file reports may be 0 or out of date, so the larger of it and the bytes
            // seen is named.
            error = tooLargeText(qMax(file.size(), qint64(bytes.size()) + piece.size()), path);
            bytes.clear();
            return false;
        }
        bytes.append(piece);
    }
    return true;
}

BankCsvResult BankCsvReader::readFile(const QString& path, const CsvColumnMap* map, const Progress& progress)
{
    QByteArray bytes;
    QString error;
    if (!readBytes(path, bytes, error))
        return failed(0, error, QString());
    return read(bytes, map, progress);
}

QString BankCsvReader::tooLargeText(qint64 size, const QString& path)
{
    // A fixed locale gives the decimal comma on any system: 70000000 bytes read as "66,8".
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString mb = german.toString(double(size) / (1024.0 * 1024.0), 'f', 1);
    const QString what = path.isEmpty() ? QStringLiteral("Die Datei")
                                        : QStringLiteral("Die Datei \"%1\"").arg(QFileInfo(path).fileName());
    return QStringLiteral("%1 ist %2 MB groß; Kontoumsätze werden aus Dateien bis %3 MB gelesen. "
                          "Bitte lassen Sie sich von der Bank einen kürzeren Zeitraum ausgeben.")
        .arg(what, mb)
        .arg(MaxFileSize / (1024 * 1024));
}

QStringList CsvBooking::getPurpose() const
{
    return purposeLines(purpose);
}

BoxItem CsvBooking::boxItem(const BookingAccount& account) const
{
    // Made of the same parts as the digest in key, with the account given here. The IBAN is no
    // part: rows differing just in it are told apart by occurrence.
    const QString key = bookingKey(account.getID(), getDate(), this->key.cents, person, purpose);
    BoxItem item(BoxItem::TypeBooking, csvBookingId(key, occurrence));
    item.setSource(BookingSource::Local);
    item.setDate(getDate());
    item.setAmount(getAmount());
    item.setPurpose(getPurpose());
    item.setPerson(person);
    item.setIBAN(iban);
    item.setAccountID(account.getID());
    return item;
}

QList<BoxItem> BankCsvResult::boxItems() const
{
    QList<BoxItem> items;
    items.reserve(bookings.size());
    for (const CsvBooking& b : bookings)
        items.append(b.boxItem(account));
    return items;
}

} // namespace KLT
