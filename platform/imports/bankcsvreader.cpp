#include "bankcsvreader.h"

#include "bankverbindungen.h"
#include "bookingmatch.h"

#include <platform/core/textpool.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringBuilder>
#include <QTextCodec>

#include <csv.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

namespace KLT {

namespace {

const QChar KeySeparator(0x1f);

QTextCodec* windows1252()
{
    static QTextCodec* codec = QTextCodec::codecForName("Windows-1252");
    return codec;
}

// The characters of the 256 bytes as the codec decodes them: a field is
// decoded by looking its bytes up, without a codec call per field.
const QString& windows1252Table()
{
    static const QString table = [] {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        return windows1252()->toUnicode(all);
    }();
    return table;
}

QString decodeBytes(const char* bytes, int len, bool utf8)
{
    if (len <= 0)
        return QString();
    if (utf8)
        return QString::fromUtf8(bytes, len);
    const QChar* table = windows1252Table().constData();
    QString text(len, Qt::Uninitialized);
    QChar* out = text.data(); // once: indexing a QString checks for sharing on every write
    for (int i = 0; i < len; ++i)
        out[i] = table[uchar(bytes[i])];
    return text;
}

// Bytes Windows-1252 leaves without a character.
bool undefinedIn1252(unsigned char c)
{
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Whether the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(const char* data, int size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned int cp = 0;
        if ((*p & 0xE0) == 0xC0) {
            more = 1;
            cp = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            more = 2;
            cp = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            more = 3;
            cp = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static const unsigned int least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// The encoding of the bytes (see BankCsvReader::decode), and their text
// when asked for; false with error for a byte Windows-1252 leaves undefined.
bool detectEncoding(const QByteArray& data, QString& encoding, QString& error, QString* text)
{
    if (data.startsWith("\xEF\xBB\xBF")) {
        encoding = QStringLiteral("UTF-8");
        if (text)
            *text = QString::fromUtf8(data.constData() + 3, data.size() - 3);
        return true;
    }
    if (isValidUtf8(data.constData(), data.size())) {
        encoding = QStringLiteral("UTF-8");
        if (text)
            *text = QString::fromUtf8(data);
        return true;
    }
    encoding = QStringLiteral("Windows-1252");
    const auto undefined = std::find_if(data.cbegin(), data.cend(), [](char c) { return undefinedIn1252(uchar(c)); });
    if (undefined != data.cend()) {
        const int line = 1 + int(std::count(data.cbegin(), undefined, '\n'));
        error = QStringLiteral("Die Datei ist weder UTF-8 noch Windows-1252: Zeile %1 enthält das Byte 0x%2, "
                               "das in Windows-1252 kein Zeichen ist.")
                    .arg(line)
                    .arg(QString::number(uchar(*undefined), 16).toUpper());
        return false;
    }
    if (text)
        *text = windows1252()->toUnicode(data);
    return true;
}

QString normalisedName(const QString& field)
{
    QString s = field.toLower();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('"'));
    return s;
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
    if (column == map.zahler)
        return QStringLiteral("Zahlungspflichtige*r");
    if (column == map.auftragskonto)
        return QStringLiteral("Auftragskonto");
    if (column == map.kontonummer)
        return QStringLiteral("Kontonummer");
    if (column == map.blz)
        return QStringLiteral("BLZ");
    if (column == map.buchungstext)
        return QStringLiteral("Buchungstext");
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

// Blanks around a field's bytes, as QString::trimmed drops them (ASCII only:
// the bytes may be Windows-1252).
bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The key of a booking (see bookingKey): account, date, amount, counterpart
// and text, the last two with their blanks simplified, 0x1F between them.
QString keyText(const QString& accountId, const QString& isoDate, qint64 cents, const QString& person,
                const QString& text)
{
    return accountId % KeySeparator % isoDate % KeySeparator % QString::number(cents) % KeySeparator
           % person.simplified() % KeySeparator % text.simplified();
}
QString keyText(const QString& accountId, const QDate& date, qint64 cents, const QString& person, const QString& text)
{
    return keyText(accountId, date.isValid() ? date.toString(Qt::ISODate) : QString(), cents, person, text);
}

BookingKeyDigest digestOf(const QString& key, const QDate& date, qint64 cents)
{
    const QByteArray utf8 = key.toUtf8();
    BookingKeyDigest d;
    d.hash = std::hash<std::string_view>()(std::string_view(utf8.constData(), size_t(utf8.size())));
    d.cents = cents;
    d.day = date.isValid() ? qint32(date.toJulianDay()) : 0;
    d.length = quint32(utf8.size());
    return d;
}

// Appends the UTF-8 of the characters to out, as QString::toUtf8 gives it;
// with simplify, of their text as QString::simplified leaves it (blanks
// around dropped, every run of blanks inside one space).
void appendUtf8(std::string& out, const QChar* p, int n, bool simplify)
{
    int i = 0;
    if (simplify) {
        while (i < n && p[i].isSpace())
            ++i;
        while (n > i && p[n - 1].isSpace())
            --n;
    }
    bool blank = false;
    for (; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (simplify && p[i].isSpace()) {
            blank = true;
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            // a pair, or a half alone: as Qt writes it
            const int len = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode()) ? 2 : 1;
            const QByteArray utf8 = QString(p + i, len).toUtf8();
            out.append(utf8.constData(), size_t(utf8.size()));
            i += len - 1;
        }
    }
}

void appendUtf8(std::string& out, const QString& text, bool simplify)
{
    appendUtf8(out, text.constData(), text.size(), simplify);
}

// The rows of a file as libcsv hands them over (strict: a quote where none
// may stand, or one left open, is an error). The bytes of one row's fields go
// one after the other into an arena, emptied for the next row: what a booking
// keeps is decoded from it while its row is checked. Every unquoted line feed
// is reported (CSV_REPALL_NL), so the line each row starts on is counted on
// the way: those line feeds plus the ones inside earlier fields.
class CsvRows
{
public:
    // Where a field's bytes lie in the arena: from offset on, size bytes.
    struct Span {
        int offset = 0;
        int size = 0;
    };

    // Room for the rows of a bank's export; a longer row makes more.
    CsvRows() { m_arena.reserve(4096); }

    int fieldCount() const { return int(m_starts.size()); }
    int offset(int i) const { return m_starts[size_t(i)]; }
    int length(int i) const
    {
        return (i + 1 < fieldCount() ? m_starts[size_t(i) + 1] : m_arena.size()) - m_starts[size_t(i)];
    }
    // The field's bytes with the blanks around them dropped.
    Span trimmed(int i) const
    {
        Span s{offset(i), length(i)};
        const char* b = m_arena.constData();
        while (s.size > 0 && isAsciiBlank(b[s.offset])) {
            ++s.offset;
            --s.size;
        }
        while (s.size > 0 && isAsciiBlank(b[s.offset + s.size - 1]))
            --s.size;
        return s;
    }
    const char* data() const { return m_arena.constData(); }
    // The line (from 1) the current row starts on.
    int rowLine() const { return m_rowLine; }

    // libcsv's callbacks; Sink has rows (this), stopped and rowEnded().
    template <typename Sink>
    static void onField(void* data, size_t len, void* state)
    {
        CsvRows& r = static_cast<Sink*>(state)->rows;
        r.m_starts.push_back(r.m_arena.size());
        r.m_arena.append(static_cast<const char*>(data), int(len));
    }
    template <typename Sink>
    static void onRowEnd(int c, void* state)
    {
        auto* sink = static_cast<Sink*>(state);
        CsvRows& r = sink->rows;
        if (!r.m_starts.empty()) { // else a line feed between rows
            sink->rowEnded();
            const char* from = r.m_arena.constData() + r.m_starts.front();
            r.m_rowLine += int(std::count(from, r.m_arena.constData() + r.m_arena.size(), '\n'));
        }
        r.m_starts.clear();
        r.m_arena.resize(0); // the room reserved stays
        if (c == '\n')
            ++r.m_rowLine;
    }

private:
    QByteArray m_arena;        // the current row's fields
    std::vector<int> m_starts; // where they start in the arena
    int m_rowLine = 1;
};

// Runs libcsv over the bytes in blocks of a MiB, the rows to the sink, until
// the end or sink.stopped; an empty text, or the message of a syntax error
// with its line (none after the sink stopped). progress (may be empty) hears how far it is.
template <typename Sink>
QString parseCsv(const char* data, int size, Sink& sink, const std::function<void(int, int)>& progress)
{
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
        return QStringLiteral("Der CSV-Leser konnte nicht gestartet werden.");
    csv_set_delim(&parser, ';');
    struct Free {
        csv_parser* p;
        ~Free() { csv_free(p); }
    } freeParser{&parser};
    constexpr int Block = 1 << 20;
    for (int from = 0; from < size && !sink.stopped;) {
        const int to = std::min(size, from + Block);
        const size_t len = size_t(to - from);
        const size_t done = csv_parse(&parser, data + from, len, &CsvRows::onField<Sink>, &CsvRows::onRowEnd<Sink>, &sink);
        // The sink has what it wants, or a fault of its own: what follows is not judged.
        if (sink.stopped)
            break;
        if (done != len) {
            if (csv_error(&parser) == CSV_ENOMEM || csv_error(&parser) == CSV_ETOOBIG)
                return QStringLiteral("Für das Lesen der Datei ist nicht genug Speicher frei.");
            const int line = 1 + int(std::count(data, data + from + done, '\n'));
            return QStringLiteral("Zeile %1: Die Anführungszeichen eines Feldes sind fehlerhaft.").arg(line);
        }
        if (progress)
            progress(to, size);
        from = to;
    }
    if (!sink.stopped && csv_fini(&parser, &CsvRows::onField<Sink>, &CsvRows::onRowEnd<Sink>, &sink) != 0)
        return QStringLiteral("Zeile %1: Ein Feld in Anführungszeichen wird nicht geschlossen.").arg(sink.rows.rowLine());
    return QString();
}

// The rows are checked as libcsv hands them over.
struct TableReader {
    CsvRows rows; // the row being checked
    bool utf8 = true;
    // A file names few counterparts and IBANs, each on many rows: the
    // bookings share one copy of each.
    TextPool pool;
    const CsvColumnMap* givenMap = nullptr;
    CsvColumnMap map;
    bool inTable = false;
    int needed = 0; // the highest column the table needs
    int rowIndex = 0;
    BankCsvResult* result = nullptr;
    bool stopped = false;

    int fieldCount() const { return rows.fieldCount(); }
    QString decoded(const CsvRows::Span& span) const
    {
        return decodeBytes(rows.data() + span.offset, span.size, utf8);
    }
    // The column's text, trimmed; empty for a column the row lacks.
    QString text(int column) const
    {
        if (column < 0 || column >= fieldCount())
            return QString();
        return decoded(rows.trimmed(column)).trimmed();
    }
    // Whether the column holds nothing but blanks. Only a field of blanks
    // outside ASCII (a no-break space) is decoded to tell.
    bool blankField(int column) const
    {
        const CsvRows::Span s = rows.trimmed(column);
        const char* b = rows.data() + s.offset;
        for (int k = 0; k < s.size; ++k) {
            const uchar c = uchar(b[k]);
            if (c < 0x80 && c != '\v' && c != '\f')
                return false;
        }
        return s.size == 0 || text(column).isEmpty();
    }
    QStringList decodedRow() const
    {
        QStringList out;
        for (int i = 0; i < fieldCount(); ++i)
            out << decoded({rows.offset(i), rows.length(i)});
        return out;
    }
    CsvRows::Span span(int column) const
    {
        return column < 0 || column >= fieldCount() ? CsvRows::Span() : rows.trimmed(column);
    }

    // The raw own-account text of the row before and its normalised form.
    QString ownRaw, ownNormalised;
    // The file's account as the key names it, in UTF-8, and normalised.
    QString keyAccount, normalisedAccountOf;
    std::string keyAccountUtf8;
    QString normalisedAccountText;
    std::string key; // the key being hashed, its room kept from row to row

    const QString& normalisedAccount()
    {
        if (normalisedAccountOf != result->account.getID() || normalisedAccountOf.isNull()) {
            normalisedAccountOf = result->account.getID().isNull() ? QStringLiteral("") : result->account.getID();
            normalisedAccountText = normalizedAccountId(normalisedAccountOf);
        }
        return normalisedAccountText;
    }

    // The booking's key digest, as bookingKeyDigest makes it, with its bytes
    // written straight into one buffer: the account, the date, the amount,
    // the counterpart (simplified already) and the text, 0x1F between them.
    BookingKeyDigest keyOf(const QString& day, const QDate& date, qint64 cents, const QString& person,
                           const QString& purpose)
    {
        const QString& account = result->account.getID();
        if (keyAccount != account || keyAccount.isNull()) {
            keyAccount = account.isNull() ? QStringLiteral("") : account;
            keyAccountUtf8.clear();
            appendUtf8(keyAccountUtf8, account, false);
        }
        key = keyAccountUtf8;
        key += '\x1f';
        if (day.size() == 10) {
            // "TT.MM.JJJJ" read as a date: its ISO form from the same digits.
            const QChar* d = day.constData();
            appendUtf8(key, d + 6, 4, false);
            key += '-';
            appendUtf8(key, d + 3, 2, false);
            key += '-';
            appendUtf8(key, d, 2, false);
        } else if (date.isValid()) {
            appendUtf8(key, date.toString(Qt::ISODate), false);
        }
        key += '\x1f';
        char digits[24];
        char* end = digits + sizeof digits;
        char* p = end;
        quint64 u = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (cents < 0)
            *--p = '-';
        key.append(p, size_t(end - p));
        key += '\x1f';
        appendUtf8(key, person, true);
        key += '\x1f';
        appendUtf8(key, purpose, true);
        BookingKeyDigest d;
        d.hash = std::hash<std::string_view>()(std::string_view(key.data(), key.size()));
        d.cents = cents;
        d.day = date.isValid() ? qint32(date.toJulianDay()) : 0;
        d.length = quint32(key.size());
        return d;
    }

    void fail(const QString& text)
    {
        result->error = text;
        result->line = rows.rowLine();
        stopped = true;
    }

    // A row above the table that names the account ("IBAN:", "Konto",
    // "Kontonummer" in its first field) gives the account's id, the first
    // such row with a value beside its label.
    void noteAccount(const QStringList& row)
    {
        static const QStringList accountLabels{QStringLiteral("iban"), QStringLiteral("konto"),
                                               QStringLiteral("kontonummer"), QStringLiteral("girokonto"),
                                               QStringLiteral("tagesgeld"), QStringLiteral("kreditkarte")};
        if (!result->account.getID().isEmpty())
            return;
        QString label = normalisedName(row.value(0));
        label.remove(QLatin1Char(':'));
        if (!accountLabels.contains(label))
            return;
        for (int c = 1; c < row.size(); ++c) {
            QString value = row.at(c).trimmed();
            value.remove(QLatin1Char(' '));
            if (!value.isEmpty()) {
                result->account.setID(value);
                return;
            }
        }
    }

    void enterTable()
    {
        inTable = true;
        needed = std::max({map.buchungstag, map.valuta, map.betrag, map.sollHaben, map.verwendungszweck,
                           map.empfaenger, map.iban, map.zahler, map.auftragskonto, map.kontonummer, map.blz,
                           map.buchungstext});
        result->unusedColumns = map.unused;
    }

    // Rows above the table are looked at as they come and not kept: a file
    // without a header the reader knows is all such rows.
    void rowEnded()
    {
        if (stopped)
            return; // libcsv ends its block
        const int index = rowIndex++;
        if (inTable) {
            tableRow();
        } else if (givenMap) {
            if (index < givenMap->headerRow) {
                noteAccount(decodedRow());
                return;
            }
            map = *givenMap;
            enterTable();
            if (index > map.headerRow)
                tableRow(); // no header: the table starts in the first row
        } else {
            const QStringList row = decodedRow();
            map = CsvColumnMap::fromHeader(row);
            if (map.isUsable()) {
                map.headerRow = index;
                enterTable();
            } else {
                noteAccount(row);
            }
        }
    }

    void tableRow()
    {
        bool empty = true;
        for (int i = 0; i < fieldCount() && empty; ++i)
            empty = blankField(i);
        if (empty)
            return;
        const int line = rows.rowLine();
        if (fieldCount() <= needed) {
            fail(QStringLiteral("Zeile %1: Die Spalte \"%2\" fehlt.").arg(line).arg(columnName(map, fieldCount())));
            return;
        }
        QDate date;
        const QString day = text(map.buchungstag);
        if (!BankCsvReader::parseDate(day, date)) {
            fail(QStringLiteral("Zeile %1, Spalte \"Buchungstag\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                     .arg(line)
                     .arg(day));
            return;
        }
        QDate valuta;
        if (map.valuta >= 0 && span(map.valuta).size > 0 && !BankCsvReader::parseDate(text(map.valuta), valuta)) {
            fail(QStringLiteral("Zeile %1, Spalte \"Valuta\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                     .arg(line)
                     .arg(text(map.valuta)));
            return;
        }
        qint64 cents = 0;
        if (!BankCsvReader::parseAmount(text(map.betrag), cents)) {
            fail(QStringLiteral("Zeile %1, Spalte \"Betrag\": \"%2\" ist kein Betrag der Form -1.234,56.")
                     .arg(line)
                     .arg(text(map.betrag)));
            return;
        }
        if (map.sollHaben >= 0) {
            const QString side = text(map.sollHaben);
            const QString upper = side.toUpper();
            if (upper == QLatin1String("S") || upper == QLatin1String("SOLL")) {
                cents = -qAbs(cents);
            } else if (upper == QLatin1String("H") || upper == QLatin1String("HABEN")) {
                cents = qAbs(cents);
            } else if (!upper.isEmpty()) {
                fail(QStringLiteral("Zeile %1, Spalte \"Soll/Haben\": \"%2\" ist weder S noch H.").arg(line).arg(side));
                return;
            }
        }

        // The statement's account on every row: one account per file.
        if (map.auftragskonto >= 0) {
            // The same text on every row: normalised (and its IBAN checked) once.
            const QString ownText = text(map.auftragskonto);
            if (ownText != ownRaw || ownRaw.isNull()) {
                ownRaw = ownText.isNull() ? QStringLiteral("") : ownText;
                ownNormalised = normalizedAccountId(ownText);
            }
            const QString& own = ownNormalised;
            if (!own.isEmpty()) {
                if (result->account.getID().isEmpty()) {
                    result->account.setID(own);
                } else if (normalisedAccount() != own) {
                    fail(QStringLiteral("Zeile %1, Spalte \"Auftragskonto\": Die Datei enthält Umsätze der Konten %2 "
                                        "und %3. Bitte exportieren Sie jedes Konto in eine eigene Datei.")
                             .arg(line)
                             .arg(result->account.getID(), own));
                    return;
                }
            }
        }
        CsvBooking booking;
        // One column per side: the payer's name for money coming in.
        QString person = map.zahler >= 0 && cents > 0 ? text(map.zahler) : QString();
        if (person.isEmpty())
            person = text(map.empfaenger);
        booking.person = pool.shared(person.simplified());
        QString iban = text(map.iban).remove(QLatin1Char(' '));
        if (iban.isEmpty() && map.kontonummer >= 0) {
            const QString number = text(map.kontonummer).remove(QLatin1Char(' '));
            iban = map.blz >= 0 ? germanIban(text(map.blz), number) : QString();
            if (iban.isEmpty() && KLT_Validate::isIbanValid(number))
                iban = number.toUpper();
        }
        booking.iban = pool.shared(iban);
        booking.purpose = map.verwendungszweck >= 0 ? text(map.verwendungszweck) : text(map.buchungstext);
        // A booking text that holds both: "Auftraggeber: name Buchungstext: purpose".
        if (map.verwendungszweck < 0 && map.empfaenger < 0) {
            static const QRegularExpression both(
                QStringLiteral("^\\s*(?:Auftraggeber|Empfänger|Zahlungsempfänger):\\s*(.*?)\\s*Buchungstext:\\s*(.*)$"),
                QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = both.match(booking.purpose);
            if (m.hasMatch()) {
                booking.person = pool.shared(m.captured(1).simplified());
                booking.purpose = m.captured(2).trimmed();
            }
        }
        booking.key = keyOf(day, date, cents, booking.person, booking.purpose);
        result->bookings.append(std::move(booking));
    }
};

// Numbers the equal bookings of one file 1, 2, 3 in file order, by their key
// hashes (two keys of one hash share their numbering: the ids stay unique
// and the same when the file is read again).
void numberEqualBookings(QVector<CsvBooking>& bookings)
{
    QHash<quint64, int> count;
    count.reserve(bookings.size());
    for (CsvBooking& b : bookings)
        b.occurrence = ++count[b.key.hash];
}

// The trimmed lines of a purpose, without empty ones.
QStringList purposeLines(const QString& text)
{
    // one line (the most): a list of the text itself, shared (trimmed()
    // hands back the very text when there is nothing to trim)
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
        // savings banks (CSV-CAMT and CSV-MT940)
        {QStringLiteral("auftragskonto"), 8},     {QStringLiteral("beguenstigter/zahlungspflichtiger"), 5},
        {QStringLiteral("begünstigter/zahlungspflichtiger"), 5},
        {QStringLiteral("kontonummer"), 9},       {QStringLiteral("blz"), 10},
        {QStringLiteral("buchungstext"), 11},
        // cooperative banks
        {QStringLiteral("ibanauftragskonto"), 8}, {QStringLiteral("namezahlungsbeteiligter"), 5},
        {QStringLiteral("ibanzahlungsbeteiligter"), 6},
        // direct banks
        {QStringLiteral("buchung"), 0},           {QStringLiteral("wertstellung(valuta)"), 1},
        {QStringLiteral("betrag(€)"), 2},         {QStringLiteral("umsatzineur"), 2},
        {QStringLiteral("zahlungsempfänger*in"), 5}, {QStringLiteral("zahlungsempfänger"), 5},
        {QStringLiteral("zahlungspflichtige*r"), 7}, {QStringLiteral("auftraggeber"), 7},
    };
    CsvColumnMap map;
    int* fieldsOf[] = {&map.buchungstag, &map.valuta, &map.betrag, &map.sollHaben, &map.verwendungszweck,
                       &map.empfaenger, &map.iban, &map.zahler, &map.auftragskonto, &map.kontonummer,
                       &map.blz, &map.buchungstext};
    for (int i = 0; i < fields.size(); ++i) {
        const auto it = names.constFind(normalisedName(fields.at(i)));
        if (it != names.constEnd() && *fieldsOf[it.value()] < 0)
            *fieldsOf[it.value()] = i;
        else if (!fields.at(i).trimmed().isEmpty())
            map.unused << fields.at(i).trimmed();
    }
    return map;
}

bool BankCsvReader::decode(const QByteArray& bytes, QString& text, QString& encoding, QString& error)
{
    return detectEncoding(bytes, encoding, error, &text);
}

bool BankCsvReader::parseAmount(const QString& input, qint64& cents)
{
    // "[+-] digits with "." groups of three or plain digits, then "," and one
    // or two decimals; a trailing "€" or "EUR" and blanks around are allowed.
    QStringView text = QStringView(input).trimmed();
    if (text.endsWith(QChar(0x20AC)))
        text = text.chopped(1).trimmed();
    else if (text.endsWith(QLatin1String("EUR")))
        text = text.chopped(3).trimmed();
    int i = 0;
    const int n = int(text.size());
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
    }
    // Only ASCII digits count.
    const auto digit = [](QChar c) { return c.unicode() >= '0' && c.unicode() <= '9' ? c.unicode() - '0' : -1; };
    qint64 whole = 0;
    int digits = 0;       // digits of the whole part
    int groupDigits = -1; // digits since the last ".", -1 before the first
    for (; i < n && text[i] != QLatin1Char(','); ++i) {
        if (text[i] == QLatin1Char('.')) {
            if (digits == 0 || (groupDigits < 0 ? digits > 3 : groupDigits != 3))
                return false;
            groupDigits = 0;
            continue;
        }
        const int d = digit(text[i]);
        if (d < 0 || ++digits > 15)
            return false;
        whole = whole * 10 + d;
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
            const int d = digit(text[j]);
            if (d < 0)
                return false;
            decimals = decimals * 10 + d;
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
    if ((text.size() != 10 && text.size() != 8) || text[2] != QLatin1Char('.') || text[5] != QLatin1Char('.'))
        return false;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 3, 6};
    const int len[3] = {2, 2, int(text.size()) - 6};
    for (int p = 0; p < 3; ++p)
        for (int j = from[p]; j < from[p] + len[p]; ++j) {
            const ushort c = text[j].unicode();
            if (c < '0' || c > '9')
                return false;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    // "24" of "31.12.24" is 2024: bank statements are of this century
    date = QDate(len[2] == 2 ? 2000 + parts[2] : parts[2], parts[1], parts[0]);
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
    if (!detectEncoding(bytes, encoding, error, nullptr))
        return false;
    const int bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;

    // The fields are cut from the bytes by libcsv (";", quotes and line ends
    // are the same bytes in both encodings) and decoded one by one.
    struct Preview {
        Preview(bool utf8, QList<QStringList>& rows, QList<int>& lines, int maxRows)
            : utf8(utf8), out(rows), lines(lines), maxRows(maxRows), stopped(maxRows == 0)
        {
        }
        CsvRows rows;
        bool utf8;
        QList<QStringList>& out;
        QList<int>& lines;
        int maxRows;
        bool stopped;
        void rowEnded()
        {
            // libcsv ends the block it is in; the rows after the last one wanted are dropped
            if (stopped)
                return;
            stopped = maxRows >= 0 && out.size() + 1 >= maxRows;
            QStringList row;
            for (int i = 0; i < rows.fieldCount(); ++i)
                row << decodeBytes(rows.data() + rows.offset(i), rows.length(i), utf8);
            out << row;
            lines << rows.rowLine();
        }
    };
    const int size = bytes.size() - bom;
    Preview preview(encoding == QLatin1String("UTF-8"), rows, lines, maxRows);
    error = parseCsv(bytes.constData() + bom, size, preview, {});
    if (!error.isEmpty()) {
        rows.clear();
        lines.clear();
        return false;
    }
    return true;
}

BankCsvResult BankCsvReader::read(const QByteArray& input, const CsvColumnMap* givenMap, const Progress& progress)
{
    const QString noHeader = QStringLiteral("In der Datei wurde keine Kopfzeile mit den Spalten \"Buchungstag\" und "
                                            "\"Betrag\" gefunden. Bitte ordnen Sie die Spalten zu.");
    BankCsvResult result;
    QString error;
    if (input.size() > MaxFileSize)
        return failed(0, tooLargeText(input.size()), QString());
    if (!detectEncoding(input, result.encoding, error, nullptr))
        return failed(0, error, result.encoding);
    if (givenMap && !givenMap->isUsable())
        return failed(0, noHeader, result.encoding);
    const int bom = input.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const int size = input.size() - bom;

    // libcsv cuts the fields; the bookings keep their texts decoded.
    TableReader reader;
    reader.utf8 = result.encoding == QLatin1String("UTF-8");
    reader.givenMap = givenMap;
    reader.result = &result;
    result.bookings.reserve(size / 80);

    const QString syntax = parseCsv(input.constData() + bom, size, reader, progress);
    if (reader.stopped) // a bad row, before any later syntax error
        return failed(result.line, result.error, result.encoding);
    if (!syntax.isEmpty())
        return failed(0, syntax, result.encoding);
    if (!reader.inTable && !givenMap)
        return failed(0, noHeader, result.encoding);
    numberEqualBookings(result.bookings);
    // the room reserved for short rows is given back: the bookings stay
    // while the case takes them
    result.bookings.squeeze();
    if (progress)
        progress(size, size);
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
    char piece[64 * 1024];
    for (qint64 n; (n = file.read(piece, sizeof piece)) > 0;) {
        if (bytes.size() + n > MaxFileSize) {
            error = tooLargeText(qMax(file.size(), bytes.size() + n), path);
            bytes.clear();
            return false;
        }
        bytes.append(piece, int(n));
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
    // "csv-" and the first 20 hex digits of the SHA-1 of the key and "#n".
    const QByteArray key = (bookingKey(account.getID(), getDate(), this->key.cents, person, purpose)
                            + QLatin1Char('#') + QString::number(occurrence))
                               .toUtf8();
    sha1_ctx sha1;
    uint8_t hash[SHA1_DIGEST_SIZE];
    sha1_init(&sha1);
    sha1_update(&sha1, size_t(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
    sha1_digest(&sha1, sizeof hash, hash);
    // made in one piece: the id stays in the case, without spare room
    const QString id =
        QString::fromLatin1(QByteArrayLiteral("csv-") + QByteArray(reinterpret_cast<const char*>(hash), 10).toHex());

    BoxItem item(BoxItem::TypeBooking, id);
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
    // The items (and the records made of them) share the bookings' texts,
    // and so the one copy of a counterpart or IBAN the bookings share.
    for (const CsvBooking& b : bookings)
        items.append(b.boxItem(account));
    return items;
}

QString bookingKey(const QString& accountId, const BoxItem& booking)
{
    return keyText(accountId, booking.getDate(), booking.getAmount().cents(), booking.getPerson(),
                   booking.getPurpose().join(QLatin1Char(' ')));
}

QString bookingKey(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                   const QString& text)
{
    return keyText(accountId, date, cents, person, text);
}

BookingKeyDigest bookingKeyDigest(const QString& accountId, const BoxItem& booking)
{
    return digestOf(bookingKey(accountId, booking), booking.getDate(), booking.getAmount().cents());
}

BookingKeyDigest bookingKeyDigest(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                                  const QString& text)
{
    return digestOf(keyText(accountId, date, cents, person, text), date, cents);
}

} // namespace KLT
