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
#include <QSet>
#include <QStringBuilder>
#include <QTextCodec>

#include <nettle/sha1.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The first of the bytes Windows-1252 leaves without a character, or end.
const char* firstUndefinedIn1252(const char* p, const char* end)
{
#ifdef __SSE2__
    // sixteen bytes at a time, each compared with the five
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        const __m128i any = _mm_or_si128(_mm_or_si128(is('\x81'), is('\x8D')),
                                         _mm_or_si128(_mm_or_si128(is('\x8F'), is('\x90')), is('\x9D')));
        const int found = _mm_movemask_epi8(any);
        if (found != 0)
            return p + __builtin_ctz(uint(found));
    }
#endif
    for (; p != end; ++p)
        if (undefinedIn1252(uchar(*p)))
            return p;
    return end;
}

// The line feeds among the bytes.
int lineFeeds(const char* p, const char* end)
{
    int count = 0;
#ifdef __SSE2__
    // sixteen bytes at a time; the bits counted only where there are some
    // (a call without the processor's count instruction)
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const uint found = uint(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        if (found != 0)
            count += __builtin_popcount(found);
    }
#endif
    return count + int(std::count(p, end, '\n'));
}

// Whether the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(const char* data, int size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* const end = p + size;
    while (p < end) {
#ifdef __SSE2__
        // ASCII passed sixteen bytes at a time
        while (end - p >= 16 && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0)
            p += 16;
        if (p == end)
            break;
#endif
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
    const char* const undefined = firstUndefinedIn1252(data.cbegin(), data.cend());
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

// See BankCsvReader::parseAmount and parseDate; the text trimmed already.
bool parseAmountText(QStringView text, qint64& cents);
bool parseDateText(QStringView text, QDate& date);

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

// QChar::isSpace of every character, a bit each, asked once: a text's
// letters beyond ASCII are looked up instead of a call each.
const std::array<quint8, 8192> blankBits = [] {
    std::array<quint8, 8192> bits{};
    for (uint c = 0; c < 0x10000; ++c)
        if (QChar::isSpace(c))
            bits[c >> 3] |= quint8(1u << (c & 7));
    return bits;
}();

inline bool isBlank(QChar ch)
{
    const ushort c = ch.unicode();
    if (c < 0x80)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return (blankBits[c >> 3] >> (c & 7)) & 1;
}

// Writes the UTF-8 of the characters from o on, as QString::toUtf8 gives
// it; with simplify, of their text as QString::simplified leaves it (blanks
// around dropped, every run of blanks inside one space). Takes at most
// three bytes a character (a pair of two takes four); answers the end.
char* writeUtf8(char* o, const QChar* p, int n, bool simplify)
{
    int i = 0;
    if (simplify) {
        while (i < n && isBlank(p[i]))
            ++i;
        while (n > i && isBlank(p[n - 1]))
            --n;
    }
    // With simplify the text's ends are no blanks: a run of blanks inside
    // it becomes one space where it starts.
    bool blank = false; // the last character written is such a space
    for (; i < n; ++i) {
#ifdef __SSE2__
        // eight characters at once, each load taken as far as its first
        // control or character beyond ASCII, or with simplify its first
        // space after a space (the bytes are written whole: there is room)
        while (i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            // two bits a character
            uint stop = uint(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F)))));
            uint spaces = 0;
            if (simplify) {
                spaces = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x20))));
                stop |= spaces & ((spaces << 2) | (blank ? 3u : 0u));
            }
            const int taken = stop == 0 ? 8 : __builtin_ctz(stop) / 2;
            if (taken > 0)
                blank = (spaces >> (2 * taken - 1)) & 1;
            o += taken;
            i += taken;
            if (stop != 0)
                break;
        }
        if (i == n)
            break;
#endif
        const ushort c = p[i].unicode();
        if (simplify && isBlank(p[i])) {
            if (!blank)
                *o++ = ' ';
            blank = true;
            continue;
        }
        blank = false;
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (!QChar::isSurrogate(c)) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            // a pair, or a half alone: as Qt writes it
            const int len = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode()) ? 2 : 1;
            const QByteArray utf8 = QString(p + i, len).toUtf8();
            o = std::copy(utf8.constData(), utf8.constData() + utf8.size(), o);
            i += len - 1;
        }
    }
    return o;
}

// The UTF-8 of the text, as QString::toUtf8 gives it.
std::string utf8Of(const QString& text)
{
    std::string utf8(size_t(text.size()) * 3, '\0');
    utf8.resize(size_t(writeUtf8(&utf8[0], text.constData(), text.size(), false) - utf8.data()));
    return utf8;
}

// The first quote from p on, or end. Sixteen bytes looked at a time: the
// fields are short, a call of memchr for each costs more.
const char* findQuote(const char* p, const char* end)
{
#ifdef __SSE2__
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
        if (found != 0)
            return p + __builtin_ctz(uint(found));
    }
#endif
    while (p != end && *p != '"')
        ++p;
    return p;
}

// The rows of a file, cut from its bytes as the banks write CSV: ";"
// between fields; a field in quotes may hold ";", line breaks and doubled
// quotes; blanks and tabs around a field outside its quotes are dropped; a
// quote inside a field without quotes, anything but blanks after a closing
// quote, or a quote left open is an error (";", quotes and line ends are
// the same bytes in UTF-8 and Windows-1252). A line of nothing but blanks
// holds no row; a carriage return ends a row as a line feed does, but only
// line feeds count as lines. A field is its bytes in the file, only one
// with doubled quotes is copied (into an arena emptied for the next row).
class CsvRows
{
public:
    // A field's bytes: from data on, size bytes.
    struct Span {
        const char* data = nullptr;
        int size = 0;
    };

    CsvRows(const char* data, int size) : m_begin(data), m_at(data), m_end(data + size)
    {
        m_fields.resize(32);
    }

    int fieldCount() const { return int(m_count); }
    Span field(int i) const
    {
        const Field& f = m_fields[size_t(i)];
        return {(f.inArena ? m_arena.data() : m_begin) + f.offset, f.size};
    }
    // The field's bytes with the blanks around them dropped.
    Span trimmed(int i) const
    {
        Span s = field(i);
        while (s.size > 0 && isAsciiBlank(s.data[0])) {
            ++s.data;
            --s.size;
        }
        while (s.size > 0 && isAsciiBlank(s.data[s.size - 1]))
            --s.size;
        return s;
    }
    // The line (from 1) the current row starts on: the line feeds before it
    // are counted when it is asked for.
    int rowLine() const
    {
        m_line += lineFeeds(m_counted, m_rowStart);
        m_counted = m_rowStart;
        return m_line;
    }
    // The bytes the current row takes in the file, its line end included:
    // no field of it is longer.
    int rowBytes() const { return m_rowBytes; }
    // The bytes done.
    int position() const { return int(m_at - m_begin); }
    // The syntax error that ended the rows; empty while there is none.
    const QString& error() const { return m_error; }

    // Steps to the next row; false at the end or on a syntax error.
    bool next()
    {
        m_count = 0;
        m_arena.clear();
        const char* p = m_at;
        const char* const end = m_end;
        // between rows: blanks, tabs and line ends
        for (;; ++p) {
            if (p == end) {
                m_at = p;
                return false;
            }
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                break;
        }
        const char* const rowStart = m_rowStart = p;
        for (;;) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            if (p == end || *p == ';' || *p == '\n' || *p == '\r') {
                add(p, 0, false);
            } else if (*p == '"') {
                const char* from = ++p;
                const int arenaStart = int(m_arena.size());
                bool doubled = false;
                for (;;) {
                    const char* const q = findQuote(p, end);
                    if (q == end) {
                        m_error = QStringLiteral("Zeile %1: Ein Feld in Anführungszeichen wird nicht geschlossen.")
                                      .arg(rowLine());
                        return stop(end);
                    }
                    if (q + 1 < end && q[1] == '"') { // one quote of the text
                        m_arena.append(from, size_t(q + 1 - from));
                        doubled = true;
                        p = from = q + 2;
                        continue;
                    }
                    if (doubled) {
                        m_arena.append(from, size_t(q - from));
                        add(m_arena.data() + arenaStart, int(m_arena.size()) - arenaStart, true);
                    } else {
                        add(from, int(q - from), false);
                    }
                    p = q + 1;
                    break;
                }
                while (p < end && (*p == ' ' || *p == '\t'))
                    ++p;
                if (p < end && *p != ';' && *p != '\n' && *p != '\r')
                    return badQuote(rowStart, p);
            } else {
                const char* from = p;
                while (p < end && *p != ';' && *p != '\n' && *p != '\r' && *p != '"')
                    ++p;
                if (p < end && *p == '"')
                    return badQuote(rowStart, p);
                const char* to = p;
                while (to > from && (to[-1] == ' ' || to[-1] == '\t'))
                    --to;
                add(from, int(to - from), false);
            }
            // at ";", the line's end or the file's
            if (p == end)
                break;
            if (*p == ';') {
                ++p;
                continue;
            }
            ++p;
            break;
        }
        m_rowBytes = int(p - rowStart);
        m_at = p;
        return true;
    }

private:
    struct Field {
        int offset; // in the file, or in the arena
        int size;
        bool inArena;
    };
    void add(const char* data, int size, bool inArena)
    {
        if (m_count == m_fields.size())
            m_fields.resize(m_fields.size() * 2);
        m_fields[m_count++] = {int(data - (inArena ? m_arena.data() : m_begin)), size, inArena};
    }
    bool stop(const char* at)
    {
        m_count = 0;
        m_at = at;
        return false;
    }
    bool badQuote(const char* rowStart, const char* at)
    {
        const int line = rowLine() + int(std::count(rowStart, at, '\n'));
        m_error = QStringLiteral("Zeile %1: Die Anführungszeichen eines Feldes sind fehlerhaft.").arg(line);
        return stop(at);
    }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    std::vector<Field> m_fields; // the current row's first m_count
    size_t m_count = 0;
    std::string m_arena; // the current row's fields with doubled quotes
    const char* m_rowStart = nullptr;
    // the line at m_counted (from 1), the line feeds after it not counted yet
    mutable const char* m_counted = m_begin;
    mutable int m_line = 1;
    int m_rowBytes = 0;
    QString m_error;
};

// Runs over the rows of the bytes, each to the sink, until the end or
// sink.stopped; an empty text, or the message of a syntax error with its
// line (none after the sink stopped). progress (may be empty) hears how far
// it is, about every MiB.
template <typename Sink>
QString parseCsv(const char* data, int size, Sink& sink, const std::function<void(int, int)>& progress)
{
    constexpr int Step = 1 << 20;
    int reported = 0;
    CsvRows& rows = sink.rows;
    while (!sink.stopped && rows.next()) {
        sink.rowEnded();
        if (progress && rows.position() - reported >= Step) {
            reported = rows.position();
            progress(reported, size);
        }
    }
    if (sink.stopped)
        return QString();
    return rows.error();
}

// Decodes the bytes of a field (valid UTF-8 or Windows-1252) into out, as
// decodeBytes would, and answers the characters written (at most len), or
// -1 for UTF-8 this decoder leaves to Qt (not well-formed).
int decodeInto(const char* bytes, int len, bool utf8, QChar* out)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    const uchar* const end = p + len;
    QChar* o = out;
    // The ASCII from p on, as it is in both encodings: sixteen bytes at a
    // time, each load taken as far as its first byte beyond ASCII (the
    // characters are written whole: there is room, a byte gives at most one).
    const auto ascii = [&] {
#ifdef __SSE2__
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
            const int others = _mm_movemask_epi8(v);
            const int n = others == 0 ? 16 : __builtin_ctz(uint(others));
            o += n;
            p += n;
            if (others != 0)
                return;
        }
#endif
        while (p < end && *p < 0x80)
            *o++ = QChar(ushort(*p++));
    };
    if (!utf8) {
        const QChar* table = windows1252Table().constData();
        while (p < end) {
            ascii();
            if (p < end)
                *o++ = table[*p++];
        }
        return int(o - out);
    }
    // QString::fromUtf8 drops a byte order mark at the start
    if (len >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    while (p < end) {
        ascii();
        if (p == end)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            *o++ = QChar(ushort(c));
            ++p;
            continue;
        }
        int more;
        uint cp;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return -1;
        }
        if (end - p <= more)
            return -1;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static const uint least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        if (cp >= 0x10000) {
            *o++ = QChar(QChar::highSurrogate(cp));
            *o++ = QChar(QChar::lowSurrogate(cp));
        } else {
            *o++ = QChar(ushort(cp));
        }
        p += more + 1;
    }
    return int(o - out);
}

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Whether two texts hold the same characters.
bool sameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) == 0;
}

// Equal texts kept once: a file names few counterparts and IBANs, each on
// many rows. A text is looked up as the reader holds it (open addressing
// on its hash) and copied only when it is new, with its UTF-8 for the keys.
class SharedTexts
{
public:
    struct Text {
        QString text; // null: an empty text (or, in a slot, a free one)
        std::string utf8;
    };
    // The kept text equal to text; the reference holds until the next call.
    const Text& shared(QStringView text)
    {
        static const Text empty;
        if (text.isEmpty())
            return empty;
        // the text of the row before, as often
        if (m_last < m_slots.size() && sameText(m_slots[m_last].kept.text, text))
            return m_slots[m_last].kept;
        m_last = find(text);
        return m_slots[m_last].kept;
    }

private:
    struct Slot {
        uint hash = 0;
        Text kept;
    };
    size_t find(QStringView text)
    {
        if (m_used * 2 >= m_slots.size())
            grow();
        const uint hash = qHash(text);
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& s = m_slots[i];
            if (s.kept.text.isNull()) {
                s.hash = hash;
                s.kept.text = text.toString();
                s.kept.utf8 = utf8Of(s.kept.text);
                ++m_used;
                return i;
            }
            if (s.hash == hash && sameText(s.kept.text, text))
                return i;
        }
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        for (Slot& s : old) {
            if (s.kept.text.isNull())
                continue;
            size_t i = s.hash & (m_slots.size() - 1);
            while (!m_slots[i].kept.text.isNull())
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = std::move(s);
        }
        m_last = m_slots.size(); // none
    }
    std::vector<Slot> m_slots;
    size_t m_used = 0;
    size_t m_last = 0; // the slot handed out last; none while beyond the slots
};

// The rows are checked as they are cut.
struct TableReader {
    TableReader(const char* data, int size) : rows(data, size) {}
    CsvRows rows; // the row being checked
    bool utf8 = true;
    SharedTexts people, ibans;
    const CsvColumnMap* givenMap = nullptr;
    CsvColumnMap map;
    bool inTable = false;
    int needed = 0; // the highest column the table needs
    int rowIndex = 0;
    BankCsvResult* result = nullptr;
    bool stopped = false;

    // The fields of the row decoded, each once and when asked for: the
    // characters of all of them in one buffer (room for the whole row, so
    // that the texts handed out stay where they are while the row is
    // checked), and where each lies (-1: not decoded yet).
    std::vector<QChar> chars;
    int charsUsed = 0;
    struct Decoded {
        int offset = -1;
        int size = 0;
    };
    std::vector<Decoded> decodedFields;

    int fieldCount() const { return rows.fieldCount(); }
    QString decoded(const CsvRows::Span& span) const { return decodeBytes(span.data, span.size, utf8); }
    void startRow()
    {
        charsUsed = 0;
        if (chars.size() < size_t(rows.rowBytes()))
            chars.resize(size_t(rows.rowBytes()) * 2);
        decodedFields.assign(size_t(fieldCount()), Decoded());
    }
    // The column's text, trimmed (as QString::trimmed); empty for a column
    // the row lacks. It lives while the row is checked.
    QStringView text(int column)
    {
        if (column < 0 || column >= fieldCount())
            return QStringView();
        Decoded& d = decodedFields[size_t(column)];
        if (d.offset < 0) {
            const CsvRows::Span s = rows.trimmed(column);
            QChar* out = chars.data() + charsUsed;
            int n = decodeInto(s.data, s.size, utf8, out);
            if (n < 0) { // not well-formed after a byte order mark: as Qt decodes it
                // (at most one character a byte: the room of the row holds it)
                const QString text = QString::fromUtf8(s.data, s.size);
                n = int(text.size());
                std::copy(text.constData(), text.constData() + n, out);
            }
            // the bytes' ends are no blanks of ASCII: only characters
            // beyond it can be blanks still
            const bool mayTrim = n > 0 && (out[0].unicode() >= 0x80 || out[n - 1].unicode() >= 0x80
                                           || isBlank(out[0]) || isBlank(out[n - 1]));
            QStringView t(out, n);
            if (mayTrim) { // as QString::trimmed
                const QChar* b = out;
                const QChar* e = out + n;
                while (b != e && isBlank(*b))
                    ++b;
                while (e != b && isBlank(e[-1]))
                    --e;
                t = QStringView(b, e - b);
            }
            d.offset = int(t.data() - chars.data());
            d.size = int(t.size());
            charsUsed += n;
        }
        return QStringView(chars.data() + d.offset, d.size);
    }
    // Whether two columns hold the same bytes, blanks around them dropped.
    bool sameBytes(int column, int other) const
    {
        const CsvRows::Span a = rows.trimmed(column), b = rows.trimmed(other);
        return a.size == b.size && std::memcmp(a.data, b.data, size_t(a.size)) == 0;
    }
    // Whether the column holds nothing but blanks. Only a field of blanks
    // outside ASCII (a no-break space) is decoded to tell.
    bool blankField(int column)
    {
        const CsvRows::Span s = rows.trimmed(column);
        for (int k = 0; k < s.size; ++k) {
            const uchar c = uchar(s.data[k]);
            if (c < 0x80 && c != '\v' && c != '\f')
                return false;
        }
        return s.size == 0 || text(column).isEmpty();
    }
    QStringList decodedRow() const
    {
        QStringList out;
        for (int i = 0; i < fieldCount(); ++i)
            out << decoded(rows.field(i));
        return out;
    }

    // The raw own-account text of the row before and its normalised form.
    QString ownRaw, ownNormalised;
    // The file's account as the key names it, in UTF-8, and normalised.
    QString keyAccount, normalisedAccountOf;
    std::string keyAccountUtf8;
    QString normalisedAccountText;
    std::string key; // the room of the key being hashed, kept from row to row
    std::vector<QChar> scratch; // a text being made, its room kept from row to row

    QChar* scratchFor(qsizetype size)
    {
        if (scratch.size() < size_t(size))
            scratch.resize(size_t(size) * 2);
        return scratch.data();
    }

    const QString& normalisedAccount()
    {
        if (normalisedAccountOf != result->account.getID() || normalisedAccountOf.isNull()) {
            normalisedAccountOf = result->account.getID().isNull() ? QStringLiteral("") : result->account.getID();
            normalisedAccountText = normalizedAccountId(normalisedAccountOf);
        }
        return normalisedAccountText;
    }

    // The text simplified (as QString::simplified), in scratch.
    QStringView simplified(QStringView text)
    {
        QChar* const out = scratchFor(text.size());
        QChar* o = out;
        const QChar* p = text.begin();
        const QChar* const end = text.end();
        for (;;) {
            while (p != end && isBlank(*p))
                ++p;
            while (p != end && !isBlank(*p))
                *o++ = *p++;
            if (p == end)
                break;
            *o++ = QLatin1Char(' ');
        }
        if (o != out && o[-1] == QLatin1Char(' '))
            --o;
        return QStringView(out, o - out);
    }
    // The text without its spaces (U+0020), in scratch.
    QStringView withoutSpaces(QStringView text)
    {
        if (std::find(text.begin(), text.end(), QLatin1Char(' ')) == text.end())
            return text;
        QChar* const out = scratchFor(text.size());
        QChar* o = out;
        for (const QChar c : text)
            if (c != QLatin1Char(' '))
                *o++ = c;
        return QStringView(out, o - out);
    }

    // The booking's key digest, as bookingKeyDigest makes it, with its bytes
    // written straight into one buffer: the account, the date, the amount,
    // the counterpart (simplified, its UTF-8 kept with it) and the text, 0x1F
    // between them.
    BookingKeyDigest keyOf(QStringView day, const QDate& date, qint64 cents, const std::string& personUtf8,
                           const QString& purpose)
    {
        const QString& account = result->account.getID();
        if (keyAccount != account || keyAccount.isNull()) {
            keyAccount = account.isNull() ? QStringLiteral("") : account;
            keyAccountUtf8 = utf8Of(account);
        }
        // The date in ISO form: from the digits of "TT.MM.JJJJ" read as a
        // date (ASCII), else as QDate writes it (a year of four digits).
        char iso[10] = {};
        int isoSize = 0;
        if (day.size() == 10) {
            const QChar* d = day.data();
            const char digits[10] = {char(d[6].unicode()), char(d[7].unicode()), char(d[8].unicode()),
                                     char(d[9].unicode()), '-', char(d[3].unicode()), char(d[4].unicode()), '-',
                                     char(d[0].unicode()), char(d[1].unicode())};
            std::copy(digits, digits + 10, iso);
            isoSize = 10;
        } else if (date.isValid()) {
            const QByteArray text = date.toString(Qt::ISODate).toLatin1();
            isoSize = std::min(int(text.size()), 10);
            std::copy(text.constData(), text.constData() + isoSize, iso);
        }
        char amount[24];
        char* const amountEnd = amount + sizeof amount;
        char* amountStart = amountEnd;
        quint64 u = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
        do {
            *--amountStart = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (cents < 0)
            *--amountStart = '-';

        // the room for the longest key of these parts, kept from row to row
        const size_t room = keyAccountUtf8.size() + 10 + sizeof amount + personUtf8.size()
                            + size_t(purpose.size()) * 3 + 4;
        if (key.size() < room)
            key.resize(room * 2);
        char* const start = &key[0];
        char* o = std::copy(keyAccountUtf8.begin(), keyAccountUtf8.end(), start);
        *o++ = '\x1f';
        o = std::copy(iso, iso + isoSize, o);
        *o++ = '\x1f';
        o = std::copy(amountStart, amountEnd, o);
        *o++ = '\x1f';
        o = std::copy(personUtf8.begin(), personUtf8.end(), o); // simplified already
        *o++ = '\x1f';
        o = writeUtf8(o, purpose.constData(), purpose.size(), true);
        const size_t size = size_t(o - start);
        BookingKeyDigest d;
        d.hash = std::hash<std::string_view>()(std::string_view(start, size));
        d.cents = cents;
        d.day = date.isValid() ? qint32(date.toJulianDay()) : 0;
        d.length = quint32(size);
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
            return;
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
        startRow();
        bool empty = true;
        for (int i = 0; i < fieldCount() && empty; ++i)
            empty = blankField(i);
        if (empty)
            return;
        const auto line = [this] { return rows.rowLine(); };
        if (fieldCount() <= needed) {
            fail(QStringLiteral("Zeile %1: Die Spalte \"%2\" fehlt.").arg(line()).arg(columnName(map, fieldCount())));
            return;
        }
        QDate date;
        const QStringView day = text(map.buchungstag);
        if (!parseDateText(day, date)) {
            fail(QStringLiteral("Zeile %1, Spalte \"Buchungstag\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                     .arg(line())
                     .arg(day.toString()));
            return;
        }
        QDate valuta;
        // (most rows name the booking day again, byte for byte: read once)
        if (map.valuta >= 0 && rows.trimmed(map.valuta).size > 0 && !sameBytes(map.valuta, map.buchungstag)
            && !sameText(text(map.valuta), day) && !parseDateText(text(map.valuta), valuta)) {
            fail(QStringLiteral("Zeile %1, Spalte \"Valuta\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                     .arg(line())
                     .arg(text(map.valuta).toString()));
            return;
        }
        qint64 cents = 0;
        if (!parseAmountText(text(map.betrag), cents)) {
            fail(QStringLiteral("Zeile %1, Spalte \"Betrag\": \"%2\" ist kein Betrag der Form -1.234,56.")
                     .arg(line())
                     .arg(text(map.betrag).toString()));
            return;
        }
        if (map.sollHaben >= 0) {
            const QStringView side = text(map.sollHaben);
            // ASCII compared as it stands; other letters as their capitals
            // ("ſ" is an "S")
            const QString upper = isAscii(side) ? QString() : side.toString().toUpper();
            const auto is = [&](QLatin1String word) {
                return upper.isNull() ? side.compare(word, Qt::CaseInsensitive) == 0 : upper == word;
            };
            if (is(QLatin1String("S")) || is(QLatin1String("SOLL"))) {
                cents = -qAbs(cents);
            } else if (is(QLatin1String("H")) || is(QLatin1String("HABEN"))) {
                cents = qAbs(cents);
            } else if (!side.isEmpty()) {
                fail(QStringLiteral("Zeile %1, Spalte \"Soll/Haben\": \"%2\" ist weder S noch H.")
                         .arg(line())
                         .arg(side.toString()));
                return;
            }
        }

        // The statement's account on every row: one account per file.
        if (map.auftragskonto >= 0) {
            // The same text on every row: normalised (and its IBAN checked) once.
            const QStringView ownText = text(map.auftragskonto);
            if (ownRaw.isNull() || QStringView(ownRaw).compare(ownText) != 0) {
                ownRaw = ownText.toString();
                if (ownRaw.isNull())
                    ownRaw = QStringLiteral("");
                ownNormalised = normalizedAccountId(ownRaw);
            }
            const QString& own = ownNormalised;
            if (!own.isEmpty()) {
                if (result->account.getID().isEmpty()) {
                    result->account.setID(own);
                } else if (normalisedAccount() != own) {
                    fail(QStringLiteral("Zeile %1, Spalte \"Auftragskonto\": Die Datei enthält Umsätze der Konten %2 "
                                        "und %3. Bitte exportieren Sie jedes Konto in eine eigene Datei.")
                             .arg(line())
                             .arg(result->account.getID(), own));
                    return;
                }
            }
        }
        CsvBooking booking;
        // One column per side: the payer's name for money coming in.
        QStringView person = map.zahler >= 0 && cents > 0 ? text(map.zahler) : QStringView();
        if (person.isEmpty())
            person = text(map.empfaenger);
        const SharedTexts::Text* personText = &people.shared(simplified(person));
        booking.person = personText->text;
        QStringView iban = withoutSpaces(text(map.iban));
        if (iban.isEmpty() && map.kontonummer >= 0) {
            const QString number = withoutSpaces(text(map.kontonummer)).toString();
            QString fromNumber = map.blz >= 0 ? germanIban(text(map.blz).toString(), number) : QString();
            if (fromNumber.isEmpty() && KLT_Validate::isIbanValid(number))
                fromNumber = number.toUpper();
            booking.iban = ibans.shared(fromNumber).text;
        } else {
            booking.iban = ibans.shared(iban).text;
        }
        const QStringView purpose = map.verwendungszweck >= 0 ? text(map.verwendungszweck) : text(map.buchungstext);
        if (!purpose.isEmpty())
            booking.purpose = purpose.toString();
        // A booking text that holds both: "Auftraggeber: name Buchungstext: purpose".
        if (map.verwendungszweck < 0 && map.empfaenger < 0) {
            static const QRegularExpression both(
                QStringLiteral("^\\s*(?:Auftraggeber|Empfänger|Zahlungsempfänger):\\s*(.*?)\\s*Buchungstext:\\s*(.*)$"),
                QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = both.match(booking.purpose);
            if (m.hasMatch()) {
                personText = &people.shared(m.captured(1).simplified());
                booking.person = personText->text;
                booking.purpose = m.captured(2).trimmed();
            }
        }
        booking.key = keyOf(day, date, cents, personText->utf8, booking.purpose);
        result->bookings.append(std::move(booking));
    }
};

// Numbers the equal bookings of one file 1, 2, 3 in file order, by their key
// hashes (two keys of one hash share their numbering: the ids stay unique
// and the same when the file is read again). The hashes are counted in a
// table of open addressing: nothing is allocated per booking.
void numberEqualBookings(QVector<CsvBooking>& bookings)
{
    struct Slot {
        quint64 hash;
        int count; // 0: free
    };
    size_t capacity = 16;
    while (capacity < size_t(bookings.size()) * 2)
        capacity *= 2;
    std::vector<Slot> table(capacity, Slot{0, 0});
    const size_t mask = capacity - 1;
    for (CsvBooking& b : bookings) {
        size_t i = size_t(b.key.hash ^ (b.key.hash >> 32)) & mask;
        while (table[i].count != 0 && table[i].hash != b.key.hash)
            i = (i + 1) & mask;
        table[i].hash = b.key.hash;
        b.occurrence = ++table[i].count;
    }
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
    return parseAmountText(QStringView(input).trimmed(), cents);
}

bool BankCsvReader::parseDate(const QString& input, QDate& date)
{
    return parseDateText(QStringView(input).trimmed(), date);
}

namespace {

bool parseAmountText(QStringView text, qint64& cents)
{
    // "[+-] digits with "." groups of three or plain digits, then "," and one
    // or two decimals; a trailing "€" or "EUR" and blanks around are allowed.
    // (most amounts end in a digit: looked at the last character first)
    const QChar last = text.isEmpty() ? QChar() : text.back();
    if (last == QChar(0x20AC))
        text = text.chopped(1).trimmed();
    else if (last == QLatin1Char('R') && text.endsWith(QLatin1String("EUR")))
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

bool parseDateText(QStringView text, QDate& date)
{
    if ((text.size() != 10 && text.size() != 8) || text[2] != QLatin1Char('.') || text[5] != QLatin1Char('.'))
        return false;
    // the number of the digits from..to (ASCII only), -1 for anything else
    const auto number = [text](int from, int to) {
        int value = 0;
        for (int j = from; j < to; ++j) {
            const ushort c = text[j].unicode();
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int day = number(0, 2), month = number(3, 5), year = number(6, int(text.size()));
    if (day < 0 || month < 0 || year < 0)
        return false;
    // "24" of "31.12.24" is 2024: bank statements are of this century
    date = QDate(text.size() == 8 ? 2000 + year : year, month, day);
    return date.isValid();
}

} // namespace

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

    // The fields are cut from the bytes (";", quotes and line ends are the
    // same bytes in both encodings) and decoded one by one.
    struct Preview {
        Preview(const char* data, int size, bool utf8, QList<QStringList>& outRows, QList<int>& lines, int maxRows)
            : rows(data, size), utf8(utf8), out(outRows), lines(lines), maxRows(maxRows), stopped(maxRows == 0)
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
            stopped = maxRows >= 0 && out.size() + 1 >= maxRows;
            QStringList row;
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const CsvRows::Span f = rows.field(i);
                row << decodeBytes(f.data, f.size, utf8);
            }
            out << row;
            lines << rows.rowLine();
        }
    };
    const int size = bytes.size() - bom;
    Preview preview(bytes.constData() + bom, size, encoding == QLatin1String("UTF-8"), rows, lines, maxRows);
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

    // The rows are cut and checked as they come; the bookings keep their texts decoded.
    TableReader reader(input.constData() + bom, size);
    reader.utf8 = result.encoding == QLatin1String("UTF-8");
    reader.givenMap = givenMap;
    reader.result = &result;
    // a booking a line at most: the room for them taken once
    result.bookings.reserve(1 + lineFeeds(input.constData() + bom, input.constData() + input.size()));

    const QString syntax = parseCsv(input.constData() + bom, size, reader, progress);
    if (reader.stopped) // a bad row, before any later syntax error
        return failed(result.line, result.error, result.encoding);
    if (!syntax.isEmpty())
        return failed(0, syntax, result.encoding);
    if (!reader.inTable && !givenMap)
        return failed(0, noHeader, result.encoding);
    numberEqualBookings(result.bookings);
    // the room of many lines without a booking is given back: the bookings
    // stay while the case takes them
    if (result.bookings.capacity() - result.bookings.size() > result.bookings.size() / 8)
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
    // "csv-" and the first 20 hex digits of the SHA-1 of the key's UTF-8
    // and "#n", the bytes written straight into one buffer (as
    // bookingKey(...).toUtf8() gives them, without its texts made on the way).
    // The key's bytes go onto the stack where they fit (a key is some
    // hundred bytes), into a buffer of their own only for a long purpose.
    const QString& accountId = account.getID();
    const QDate date = getDate();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // "yyyy-MM-dd", as Qt::ISODate writes the years 0 to 9999, written here;
    // other years as Qt writes them
    const bool plainYear = date.isValid() && year >= 0 && year <= 9999;
    const QString otherDate = date.isValid() && !plainYear ? date.toString(Qt::ISODate) : QString();
    // the texts at most three bytes a character; the separators, the
    // day, the amount and the number less than 64 bytes
    const size_t most = size_t(accountId.size() + otherDate.size() + person.size() + purpose.size()) * 3 + 64;
    char local[1024];
    std::string large;
    if (most > sizeof local)
        large.resize(most);
    char* const begin = most > sizeof local ? &large[0] : local;
    char* o = writeUtf8(begin, accountId.constData(), accountId.size(), false);
    *o++ = '\x1f';
    if (plainYear) {
        const auto digits = [&o](int value, int count) {
            for (int i = count - 1; i >= 0; --i, value /= 10)
                o[i] = char('0' + value % 10);
            o += count;
        };
        digits(year, 4);
        *o++ = '-';
        digits(month, 2);
        *o++ = '-';
        digits(day, 2);
    } else {
        o = writeUtf8(o, otherDate.constData(), otherDate.size(), false);
    }
    *o++ = '\x1f';
    o = std::to_chars(o, o + 24, this->key.cents).ptr;
    *o++ = '\x1f';
    o = writeUtf8(o, person.constData(), person.size(), true);
    *o++ = '\x1f';
    o = writeUtf8(o, purpose.constData(), purpose.size(), true);
    *o++ = '#';
    o = std::to_chars(o, o + 16, occurrence).ptr;
    sha1_ctx sha1;
    uint8_t hash[SHA1_DIGEST_SIZE];
    sha1_init(&sha1);
    sha1_update(&sha1, size_t(o - begin), reinterpret_cast<const uint8_t*>(begin));
    sha1_digest(&sha1, sizeof hash, hash);
    // made in one piece: the id stays in the case, without spare room
    QString id(24, Qt::Uninitialized);
    QChar* out = id.data();
    for (const char c : {'c', 's', 'v', '-'})
        *out++ = QLatin1Char(c);
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 10; ++i) {
        *out++ = QLatin1Char(hex[hash[i] >> 4]);
        *out++ = QLatin1Char(hex[hash[i] & 15]);
    }

    BoxItem item(BoxItem::TypeBooking, id);
    item.setSource(BookingSource::Local);
    item.setDate(date);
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
