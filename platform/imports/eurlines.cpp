/*
 * Writes bookings as semicolon-separated text and reads them back. write() always puts out the
 * nine columns of Header; read() takes either header and lets its length decide whether the last
 * four columns are looked at. Splitting into rows and parsing dates is left to BankCsvReader, and
 * the checks on each column are made here. Bad input leaves through failed(), which builds a fresh
 * result, so bookings read before the bad row are dropped.
 */
#include "eurlines.h"

#include "bankcsvreader.h"

#include <platform/core/germanamount.h>

#include <QFile>
#include <QRegularExpression>

namespace KLT {

namespace {

// What a booking of the cash book holds beyond its day, accounts, amount and
// text: the VAT key it was booked with, its receipt and a one-stop-shop
// sale's member state and rate. Files of the five first columns only (as
// written before) are read as well.
const QStringList ShortHeader = {QStringLiteral("Datum"), QStringLiteral("Konto"), QStringLiteral("Gegenkonto"),
                                 QStringLiteral("Betrag"), QStringLiteral("Text")};
// Built from ShortHeader, which must stay defined above it: constants of one source file are
// initialised in the order they stand. Both write() and the row.at() numbers in read() depend on
// the order of the columns.
const QStringList Header = ShortHeader
                           + QStringList{QStringLiteral("Steuerschlüssel"), QStringLiteral("Beleg"),
                                         QStringLiteral("EU-Land"), QStringLiteral("EU-Satz")};

// A rate in hundredths of a per cent as German text ("20,00"), empty for none.
QString rateText(int hundredths)
{
    return hundredths == 0 ? QString() : EuroType::fromCents(hundredths).getText(2);
}

QString quoted(const QString& field)
{
    // Doubling the quotes inside keeps the field in one piece, so a"b is written as "a""b";
    // semicolons and line breaks need no treatment within the quotes.
    QString f = field;
    f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + f + QLatin1Char('"');
}

EurLinesResult failed(int line, const QString& what)
{
    EurLinesResult r;
    r.line = line;
    r.error = line > 0 ? QStringLiteral("Zeile %1: %2").arg(line).arg(what) : what;
    return r;
}

} // namespace

QByteArray EurLines::write(const QList<KontoBuchung>& bookings)
{
    QString text = Header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (const KontoBuchung& b : bookings)
        text += QStringList{b.datum.toString(QStringLiteral("dd.MM.yyyy")), quoted(b.konto), quoted(b.gegenkonto),
                            b.betrag.getText(2), quoted(b.text), QString::number(b.steuerschluessel), quoted(b.beleg),
                            quoted(b.euLand), rateText(b.euSatz)}
                    .join(QLatin1Char(';'))
                + QStringLiteral("\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

EurLinesResult EurLines::read(const QByteArray& bytes)
{
    // Checked again although readFile() does so too, because read() can be called with bytes from
    // elsewhere.
    if (bytes.size() > MaxFileSize)
        return failed(0, QStringLiteral("Die Datei ist größer als 32 MB."));
    QList<QStringList> rows;
    QList<int> lines;
    QString encoding, error;
    if (!BankCsvReader::rows(bytes, rows, lines, encoding, error))
        return failed(0, error);
    if (rows.isEmpty())
        return failed(0, QStringLiteral("Die Datei ist leer."));
    QStringList head = rows.first();
    for (QString& h : head)
        h = h.trimmed();
    if (head != Header && head != ShortHeader)
        return failed(lines.value(0), QStringLiteral("Die Kopfzeile muss \"%1\" lauten.").arg(Header.join(QLatin1Char(';'))));
    const int columns = head.size();
    // The header row is not a booking, hence the one taken off.
    if (rows.size() - 1 > MaxRows)
        return failed(0, QStringLiteral("Die Datei enthält mehr als %1 Buchungen.").arg(MaxRows));
    static const QRegularExpression account(QStringLiteral("^\\d{1,8}$"));
    EurLinesResult r;
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows.at(i);
        const int line = lines.value(i);
        // Must come before the row.at() calls below, which need the index to exist.
        if (row.size() != columns)
            return failed(line, QStringLiteral("Die Zeile hat %1 statt %2 Spalten.").arg(row.size()).arg(columns));
        KontoBuchung b;
        qint64 cents = 0;
        if (!BankCsvReader::parseDate(row.at(0).trimmed(), b.datum))
            return failed(line, QStringLiteral("Das Datum \"%1\" ist kein Datum.").arg(row.at(0).left(20)));
        // Accounts stay text, so leading zeros survive; the pattern wants one to eight digits and
        // refuses an empty field.
        b.konto = row.at(1).trimmed();
        b.gegenkonto = row.at(2).trimmed();
        if (!account.match(b.konto).hasMatch() || !account.match(b.gegenkonto).hasMatch())
            return failed(line, QStringLiteral("Konto und Gegenkonto müssen Kontonummern sein."));
        if (!isGermanAmount(row.at(3), cents) || cents == 0)
            return failed(line, QStringLiteral("Der Betrag \"%1\" ist kein Betrag.").arg(row.at(3).left(20)));
        b.betrag = EuroType::fromCents(cents);
        b.text = row.at(4).trimmed();
        // With the short header the key, receipt, country and rate keep the values a new
        // KontoBuchung starts with.
        if (columns == Header.size()) {
            static const QRegularExpression key(QStringLiteral("^\\d{1,2}$"));
            // The group is optional, so an empty country passes here; whether it may be empty is
            // settled together with the rate below.
            static const QRegularExpression land(QStringLiteral("^([A-Z]{2})?$"));
            const QString k = row.at(5).trimmed();
            if (!k.isEmpty() && !key.match(k).hasMatch())
                return failed(line, QStringLiteral("Der Steuerschlüssel \"%1\" ist keine Zahl von 0 bis 99.").arg(k.left(20)));
            // An empty key gives 0, since toInt() returns 0 for a text that is no number.
            b.steuerschluessel = k.toInt();
            b.beleg = row.at(6).trimmed();
            if (b.beleg.size() > 200)
                return failed(line, QStringLiteral("Der Beleg ist länger als 200 Zeichen."));
            b.euLand = row.at(7).trimmed();
            if (!land.match(b.euLand).hasMatch())
                return failed(line, QStringLiteral("Das EU-Land \"%1\" ist kein Länderkürzel.").arg(b.euLand.left(20)));
            const QString rate = row.at(8).trimmed();
            qint64 hundredths = 0;
            // The rate is read like an amount, in hundredths: 20,00 becomes 2000, and the upper
            // limit 10000 is 100,00. A written rate of zero is refused, so hundredths is 0 below
            // only when the field was empty.
            if (!rate.isEmpty()
                && (!isGermanAmount(rate, hundredths) || hundredths <= 0 || hundredths > 10000))
                return failed(line, QStringLiteral("Der EU-Steuersatz \"%1\" ist kein Satz von 0,01 bis 100,00.").arg(rate.left(20)));
            // Compares two yes-or-no answers: no country with a rate, or a country without one,
            // makes them differ and fails the row.
            if (b.euLand.isEmpty() != (hundredths == 0))
                return failed(line, QStringLiteral("EU-Land und EU-Satz stehen nur zusammen."));
            b.euSatz = int(hundredths);
        }
        // Both lists grow together, so lines.at(i) belongs to bookings.at(i).
        r.bookings << b;
        r.lines << line;
    }
    return r;
}

EurLinesResult EurLines::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(0, QStringLiteral("Die Datei kann nicht geöffnet werden (%1).").arg(file.errorString()));
    if (file.size() > MaxFileSize)
        return failed(0, QStringLiteral("Die Datei ist größer als 32 MB."));
    // Reads at most one byte over the limit: a file that has grown since the size check is then
    // refused by read() instead of being cut off unnoticed.
    return read(file.read(MaxFileSize + 1));
}

} // namespace KLT
