#include "bankcsvreader.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QTextCodec>

#include <csv.h>

namespace KLT {

namespace {

// Bytes Windows-1252 leaves without a character.
bool undefinedIn1252(unsigned char c)
{
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

QString normalisedName(const QString& field)
{
    QString s = field.toLower();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('"'));
    return s;
}

// The characters of the 256 bytes of Windows-1252.
const QChar* win1252Table()
{
    static const std::vector<QChar> table = [] {
        std::vector<QChar> t(256);
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString text = QTextCodec::codecForName("Windows-1252")->toUnicode(all);
        for (int i = 0; i < 256; ++i)
            t[i] = text.at(i);
        return t;
    }();
    return table.data();
}

// What libcsv hands back while one file is parsed.
struct ParseState {
    bool utf8 = true;
    QList<QStringList>* rows = nullptr;
    QList<int>* lines = nullptr;
    QStringList current;
    int rowStart = 1;
    bool atRowStart = true;
};

void onField(void* data, size_t len, void* state)
{
    auto* s = static_cast<ParseState*>(state);
    const char* bytes = static_cast<const char*>(data);
    if (!bytes || len == 0) {
        s->current << QString();
    } else if (s->utf8) {
        s->current << QString::fromUtf8(bytes, int(len));
    } else {
        const QChar* table = win1252Table();
        QString field(int(len), Qt::Uninitialized);
        QChar* out = field.data();
        for (size_t i = 0; i < len; ++i)
            out[i] = table[static_cast<unsigned char>(bytes[i])];
        s->current << field;
    }
}

void onRowEnd(int, void* state)
{
    auto* s = static_cast<ParseState*>(state);
    s->rows->append(s->current);
    s->lines->append(s->rowStart);
    s->current.clear();
    s->atRowStart = true;
}

QString columnName(const CsvColumnMap& map, int column)
{
    if (column == map.buchungstag)
        return QStringLiteral("Buchungstag");
    if (column == map.valuta)
        return QStringLiteral("Valuta");
    if (column == map.betrag)
        return QStringLiteral("Betrag");
    if (column == map.sollHaben)
        return QStringLiteral("Soll/Haben");
    if (column == map.verwendungszweck)
        return QStringLiteral("Verwendungszweck");
    if (column == map.empfaenger)
        return QStringLiteral("Empfänger");
    if (column == map.iban)
        return QStringLiteral("IBAN");
    return QString::number(column + 1);
}

BankCsvResult failed(int line, const QString& text, const QString& encoding)
{
    BankCsvResult r;
    r.line = line;
    r.error = text;
    r.encoding = encoding;
    return r;
}

QString keyOf(const QString& account, const QDate& date, qint64 cents, const QString& person, const QString& text)
{
    const QChar sep(0x1f);
    return account + sep + date.toString(Qt::ISODate) + sep + QString::number(cents) + sep + person.simplified() + sep
           + text.simplified();
}

QString fieldAt(const QStringList& row, int column)
{
    return column >= 0 ? row.value(column).trimmed() : QString();
}

} // namespace

CsvColumnMap CsvColumnMap::fromHeader(const QStringList& fields)
{
    static const QHash<QString, int> names = {
        {QStringLiteral("buchungstag"), 0},       {QStringLiteral("buchungsdatum"), 0},
        {QStringLiteral("valuta"), 1},            {QStringLiteral("valutadatum"), 1},
        {QStringLiteral("wertstellung"), 1},      {QStringLiteral("betrag"), 2},
        {QStringLiteral("betrag(eur)"), 2},       {QStringLiteral("umsatz"), 2},
        {QStringLiteral("soll/haben"), 3},        {QStringLiteral("verwendungszweck"), 4},
        {QStringLiteral("empfänger"), 5},         {QStringLiteral("empfänger/auftraggeber"), 5},
        {QStringLiteral("auftraggeber/empfänger"), 5}, {QStringLiteral("zahlungsbeteiligter"), 5},
        {QStringLiteral("iban"), 6},              {QStringLiteral("kontonummer/iban"), 6},
    };
    CsvColumnMap map;
    int* fieldsOf[] = {&map.buchungstag, &map.valuta, &map.betrag, &map.sollHaben,
                    &map.verwendungszweck, &map.empfaenger, &map.iban};
    for (int i = 0; i < fields.size(); ++i) {
        const auto it = names.constFind(normalisedName(fields.at(i)));
        if (it != names.constEnd() && *fieldsOf[it.value()] < 0)
            *fieldsOf[it.value()] = i;
    }
    return map;
}

namespace {

// The encoding of the bytes (see decode); false with error for a byte
// Windows-1252 leaves undefined.
bool detectEncoding(const QByteArray& data, QString& encoding, QString& error, QString* text)
{
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    if (data.startsWith("\xEF\xBB\xBF")) {
        encoding = QStringLiteral("UTF-8");
        if (text)
            *text = utf8->toUnicode(data.constData() + 3, data.size() - 3);
        return true;
    }
    QTextCodec::ConverterState state;
    const QString asUtf8 = utf8->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0) {
        encoding = QStringLiteral("UTF-8");
        if (text)
            *text = asUtf8;
        return true;
    }
    encoding = QStringLiteral("Windows-1252");
    int line = 1;
    for (const char c : data) {
        if (c == '\n')
            ++line;
        else if (undefinedIn1252(static_cast<unsigned char>(c))) {
            error = QStringLiteral("Die Datei ist weder UTF-8 noch Windows-1252: Zeile %1 enthält das Byte 0x%2, "
                                   "das in Windows-1252 kein Zeichen ist.")
                        .arg(line)
                        .arg(QString::number(static_cast<unsigned char>(c), 16).toUpper());
            return false;
        }
    }
    if (text)
        *text = QTextCodec::codecForName("Windows-1252")->toUnicode(data);
    return true;
}

} // namespace

bool BankCsvReader::decode(const QByteArray& bytes, QString& text, QString& encoding, QString& error)
{
    return detectEncoding(bytes, encoding, error, &text);
}

bool BankCsvReader::rows(const QByteArray& bytes, QList<QStringList>& rows, QList<int>& lines, QString& encoding,
                         QString& error)
{
    rows.clear();
    lines.clear();
    QByteArray data = bytes;
    if (!detectEncoding(data, encoding, error, nullptr))
        return false;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    // The fields are cut from the bytes (";" and quotes are the same byte in
    // both encodings) and decoded one by one.
    ParseState state;
    state.utf8 = encoding == QLatin1String("UTF-8");
    state.rows = &rows;
    state.lines = &lines;

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        error = QStringLiteral("Der CSV-Leser konnte nicht gestartet werden.");
        return false;
    }
    csv_set_delim(&parser, ';');

    // Fed line by line, so every row knows the line it starts on.
    int line = 0;
    int from = 0;
    bool ok = true;
    while (from < data.size()) {
        int to = data.indexOf('\n', from);
        to = to < 0 ? data.size() : to + 1;
        ++line;
        if (state.atRowStart) {
            bool blank = true;
            for (int i = from; i < to && blank; ++i)
                blank = data.at(i) == '\n' || data.at(i) == '\r' || data.at(i) == ' ' || data.at(i) == '\t';
            if (!blank) {
                state.rowStart = line;
                state.atRowStart = false;
            }
        }
        const size_t len = size_t(to - from);
        if (csv_parse(&parser, data.constData() + from, len, onField, onRowEnd, &state) != len) {
            error = QStringLiteral("Zeile %1: Die Anführungszeichen eines Feldes sind fehlerhaft.").arg(line);
            ok = false;
            break;
        }
        from = to;
    }
    if (ok && csv_fini(&parser, onField, onRowEnd, &state) != 0) {
        error = QStringLiteral("Zeile %1: Ein Feld in Anführungszeichen wird nicht geschlossen.").arg(state.rowStart);
        ok = false;
    }
    csv_free(&parser);
    if (!ok) {
        rows.clear();
        lines.clear();
    }
    return ok;
}

bool BankCsvReader::parseAmount(const QString& input, qint64& cents)
{
    // [+-] digits with "." groups of three or plain digits, then "," and one
    // or two decimals; a trailing "€" or "EUR" and blanks around are allowed.
    QStringView text = QStringView(input).trimmed();
    if (text.endsWith(QChar(0x20AC)))
        text = text.chopped(1).trimmed();
    else if (text.endsWith(QLatin1String("EUR")))
        text = text.chopped(3).trimmed();
    int i = 0;
    const int n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
    }
    qint64 whole = 0;
    int digits = 0;       // digits of the whole part
    int groupDigits = -1; // digits since the last ".", -1 before the first
    for (; i < n && text[i] != QLatin1Char(','); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (digits == 0 || (groupDigits < 0 ? digits > 3 : groupDigits != 3))
                return false;
            groupDigits = 0;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9' || ++digits > 15)
            return false;
        whole = whole * 10 + (c.unicode() - '0');
        if (groupDigits >= 0)
            ++groupDigits;
    }
    if (digits == 0 || (groupDigits >= 0 && groupDigits != 3))
        return false;
    qint64 decimals = 0;
    if (i < n) { // at ","
        const int count = n - i - 1;
        if (count < 1 || count > 2)
            return false;
        for (int j = i + 1; j < n; ++j) {
            if (text[j].unicode() < '0' || text[j].unicode() > '9')
                return false;
            decimals = decimals * 10 + (text[j].unicode() - '0');
        }
        if (count == 1)
            decimals *= 10;
    }
    cents = whole * 100 + decimals;
    if (negative)
        cents = -cents;
    return true;
}

bool BankCsvReader::parseDate(const QString& input, QDate& date)
{
    const QStringView text = QStringView(input).trimmed();
    if (text.size() != 10 || text[2] != QLatin1Char('.') || text[5] != QLatin1Char('.'))
        return false;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 3, 6};
    const int len[3] = {2, 2, 4};
    for (int p = 0; p < 3; ++p)
        for (int j = from[p]; j < from[p] + len[p]; ++j) {
            const ushort c = text[j].unicode();
            if (c < '0' || c > '9')
                return false;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    date = QDate(parts[2], parts[1], parts[0]);
    return date.isValid();
}

BankCsvResult BankCsvReader::read(const QByteArray& bytes, const CsvColumnMap* givenMap, const Progress& progress)
{
    QList<QStringList> table;
    QList<int> lines;
    QString encoding, error;
    if (!rows(bytes, table, lines, encoding, error))
        return failed(0, error, encoding);

    CsvColumnMap map;
    if (givenMap) {
        map = *givenMap;
    } else {
        for (int r = 0; r < table.size(); ++r) {
            map = CsvColumnMap::fromHeader(table.at(r));
            if (map.isUsable()) {
                map.headerRow = r;
                break;
            }
        }
    }
    if (!map.isUsable())
        return failed(0,
                      QStringLiteral("In der Datei wurde keine Kopfzeile mit den Spalten \"Buchungstag\" und "
                                     "\"Betrag\" gefunden. Bitte ordnen Sie die Spalten zu."),
                      encoding);

    BankCsvResult result;
    result.encoding = encoding;
    // Rows above the table may name the account.
    static const QStringList accountLabels{QStringLiteral("iban"), QStringLiteral("konto"),
                                           QStringLiteral("kontonummer")};
    for (int r = 0; r < map.headerRow && r < table.size(); ++r) {
        const QStringList& row = table.at(r);
        QString label = normalisedName(row.value(0));
        label.remove(QLatin1Char(':'));
        if (!accountLabels.contains(label))
            continue;
        for (int c = 1; c < row.size(); ++c) {
            QString value = row.at(c).trimmed();
            value.remove(QLatin1Char(' '));
            if (!value.isEmpty()) {
                result.account.setID(value);
                break;
            }
        }
        if (!result.account.getID().isEmpty())
            break;
    }

    const int needed = std::max({map.buchungstag, map.valuta, map.betrag, map.sollHaben, map.verwendungszweck,
                                 map.empfaenger, map.iban});
    const int first = map.headerRow + 1;
    const int total = int(table.size()) - first;
    result.bookings.reserve(total);
    QHash<QString, int> seen;  // equal bookings of one file stay, told apart by their number
    for (int r = first; r < table.size(); ++r) {
        const QStringList& row = table.at(r);
        const int line = lines.at(r);
        if (progress && (r - first) % 2000 == 0)
            progress(r - first, total);
        bool empty = true;
        for (const QString& f : row)
            empty = empty && f.trimmed().isEmpty();
        if (empty)
            continue;
        if (row.size() <= needed)
            return failed(line,
                          QStringLiteral("Zeile %1: Die Spalte \"%2\" fehlt.").arg(line).arg(columnName(map, row.size())),
                          encoding);

        QDate date;
        const QString dayText = fieldAt(row, map.buchungstag);
        if (!parseDate(dayText, date))
            return failed(line,
                          QStringLiteral("Zeile %1, Spalte \"Buchungstag\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                              .arg(line)
                              .arg(dayText),
                          encoding);
        if (map.valuta >= 0) {
            QDate valuta;
            const QString valutaText = fieldAt(row, map.valuta);
            if (!valutaText.isEmpty() && !parseDate(valutaText, valuta))
                return failed(line,
                              QStringLiteral("Zeile %1, Spalte \"Valuta\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                                  .arg(line)
                                  .arg(valutaText),
                              encoding);
        }
        qint64 cents = 0;
        const QString amountText = fieldAt(row, map.betrag);
        if (!parseAmount(amountText, cents))
            return failed(line,
                          QStringLiteral("Zeile %1, Spalte \"Betrag\": \"%2\" ist kein Betrag der Form -1.234,56.")
                              .arg(line)
                              .arg(amountText),
                          encoding);
        if (map.sollHaben >= 0) {
            const QString side = fieldAt(row, map.sollHaben).toUpper();
            if (side == QLatin1String("S") || side == QLatin1String("SOLL"))
                cents = -qAbs(cents);
            else if (side == QLatin1String("H") || side == QLatin1String("HABEN"))
                cents = qAbs(cents);
            else if (!side.isEmpty())
                return failed(line,
                              QStringLiteral("Zeile %1, Spalte \"Soll/Haben\": \"%2\" ist weder S noch H.")
                                  .arg(line)
                                  .arg(fieldAt(row, map.sollHaben)),
                              encoding);
        }

        QStringList purpose;
        for (const QString& part : fieldAt(row, map.verwendungszweck).split(QLatin1Char('\n'))) {
            const QString p = part.trimmed();
            if (!p.isEmpty())
                purpose << p;
        }
        QString iban = fieldAt(row, map.iban);
        iban.remove(QLatin1Char(' '));

        // The id follows from the key and the number among equal bookings,
        // so the same row of a file read again carries the same id.
        const QString person = fieldAt(row, map.empfaenger).simplified();
        const QString key = keyOf(result.account.getID(), date, cents, person, purpose.join(QLatin1Char(' ')));
        const int n = ++seen[key];
        const QByteArray hash =
            QCryptographicHash::hash((key + QLatin1Char('#') + QString::number(n)).toUtf8(), QCryptographicHash::Sha1);

        BoxItem item(BoxItem::TypeBooking, QStringLiteral("csv-") + QString::fromLatin1(hash.toHex().left(20)));
        item.setSource(BookingSource::Local);
        item.setDate(date);
        item.setAmount(EuroType::fromCents(cents));
        item.setPurpose(purpose);
        item.setPerson(person);
        item.setIBAN(iban);
        item.setAccountID(result.account.getID());
        result.bookings << item;
    }
    if (progress)
        progress(total, total);
    return result;
}

BankCsvResult BankCsvReader::readFile(const QString& path, const CsvColumnMap* map, const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(0, QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(path), QString());
    return read(file.readAll(), map, progress);
}

QString bookingKey(const QString& accountId, const BoxItem& booking)
{
    return keyOf(accountId, booking.getDate(), booking.getAmount().cents(), booking.getPerson(),
                 booking.getPurpose().join(QLatin1Char(' ')));
}

} // namespace KLT
