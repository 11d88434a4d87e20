#include "bankcsvreader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QHash>
#include <QSet>
#include <QTextCodec>

#include <csv.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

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

// The blanks of QChar::isSpace beyond ASCII.
inline bool isBlankBeyondAscii(ushort u)
{
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029
        || u == 0x202F || u == 0x205F || u == 0x3000;
}

// The UTF-8 bytes of c; at most four.
char* putUtf8(char* out, uint c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// Each byte of Windows-1252 as UTF-8 (its character as QTextCodec decodes
// it) and whether that character is a blank to QString::simplified.
struct Win1252Utf8 {
    char bytes[256][4];
    unsigned char size[256];
    bool blank[256];
};

const Win1252Utf8& win1252Utf8()
{
    static const Win1252Utf8 table = [] {
        Win1252Utf8 t{};
        const QChar* chars = win1252Table();
        for (int i = 0; i < 256; ++i) {
            t.size[i] = static_cast<unsigned char>(putUtf8(t.bytes[i], chars[i].unicode()) - t.bytes[i]);
            t.blank[i] = i >= 0x80 && isBlankBeyondAscii(chars[i].unicode());
        }
        return t;
    }();
    return table;
}

// Whether the UTF-8 character at p (whole, more than one byte) is a blank
// beyond ASCII to QString::simplified.
inline bool isUtf8BlankBeyondAscii(const unsigned char* p)
{
    switch (p[0]) {
    case 0xC2: // U+0085, U+00A0
        return p[1] == 0x85 || p[1] == 0xA0;
    case 0xE1: // U+1680
        return p[1] == 0x9A && p[2] == 0x80;
    case 0xE2: // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
        return (p[1] == 0x80 && (p[2] <= 0x8A || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF))
            || (p[1] == 0x81 && p[2] == 0x9F);
    case 0xE3: // U+3000
        return p[1] == 0x80 && p[2] == 0x80;
    default:
        return false;
    }
}

// Copies a few bytes (a field, a word) without calling memcpy: two
// overlapping moves of a fixed width, reading and writing only [0, n).
inline void copyShort(char* to, const char* from, size_t n)
{
    if (n >= 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        quint64 a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        quint32 a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// How many ASCII word characters (0x21 to 0x7F) follow from p on; eight
// bytes at a time: a byte's bit 7 stays set in the sum only when it is one.
inline size_t asciiWordRun(const unsigned char* p, const unsigned char* end)
{
    const unsigned char* q = p;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr quint64 High = 0x8080808080808080ull;
    while (end - q >= 8) {
        quint64 w;
        std::memcpy(&w, q, 8);
        const quint64 stop = ~(((w & ~High) + 0x5F5F5F5F5F5F5F5Full) & ~w) & High;
        if (stop)
            return size_t(q - p) + size_t(__builtin_ctzll(stop) >> 3);
        q += 8;
    }
#endif
    while (q < end && *q > ' ' && *q < 0x80)
        ++q;
    return size_t(q - p);
}

// Writes words as QString::simplified leaves them: one blank between two
// words, none at the ends (a blank seen is pending until a word follows).
struct Words {
    char* out;
    bool any;      // a word written already
    bool pending;  // a blank seen since the last word
    void blank() { pending = any; }
    void wordStarts()
    {
        if (pending)
            *out++ = ' ';
        pending = false;
        any = true;
    }
    void ascii(char c)
    {
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            blank();
        } else {
            wordStarts();
            *out++ = c;
        }
    }
};

// The key's UTF-8 bytes, built in a buffer kept from row to row: account,
// date (ISO), amount in cents, counterpart and text, the last two with their
// blanks simplified as QString::simplified does, 0x1F between the parts.
class KeyBytes
{
public:
    static std::string utf8(const QString& text)
    {
        KeyBytes k;
        k.appendUtf8(text);
        return std::string(k.m_bytes.data(), k.m_size);
    }

    void begin(const std::string& accountUtf8, const QDate& date, qint64 cents)
    {
        int y = 0, m = 0, d = 0;
        if (date.isValid())
            date.getDate(&y, &m, &d);
        begin(accountUtf8, y, m, d, date.isValid() ? date.toJulianDay() : 0, cents);
    }
    // The date by its parts (all 0 without a date) and its Julian day.
    void begin(const std::string& accountUtf8, int y, int m, int d, qint64 julianDay, qint64 cents)
    {
        m_size = 0;
        put(accountUtf8.data(), accountUtf8.size());
        put(Sep);
        if (julianDay != 0) {
            char date[10];
            date[0] = char('0' + y / 1000 % 10);
            date[1] = char('0' + y / 100 % 10);
            date[2] = char('0' + y / 10 % 10);
            date[3] = char('0' + y % 10);
            date[4] = '-';
            date[5] = char('0' + m / 10);
            date[6] = char('0' + m % 10);
            date[7] = '-';
            date[8] = char('0' + d / 10);
            date[9] = char('0' + d % 10);
            if (y >= 10000 || y < 0) {
                appendNumber(y, 4);  // beyond four digits, as numbers are written
                put(date + 4, 6);
            } else {
                put(date, 10);
            }
        }
        put(Sep);
        appendNumber(cents);
        m_day = julianDay;
        m_cents = cents;
    }
    // A new simplified part; its text may come in pieces joined by blanks.
    void beginPart()
    {
        put(Sep);
        m_any = m_blank = false;
    }
    void joinBlank() { m_blank = m_any; }
    void appendSimplified(QStringView text)
    {
        const size_t n = size_t(text.size());
        // At most three bytes per UTF-16 unit (four for a surrogate pair of
        // two), one blank between words; short texts go through the stack.
        char stack[512];
        std::string large;
        char* const begin = n * 3 + 1 <= sizeof stack ? stack : (large.resize(n * 3 + 1), &large[0]);
        Words words{begin, m_any, m_blank};
        const QChar* in = text.data();
        for (size_t i = 0; i < n; ++i) {
            const ushort u = in[i].unicode();
            if (u < 0x80) {
                words.ascii(char(u));
            } else if (isBlankBeyondAscii(u)) {
                words.blank();
            } else {
                uint c = u;
                if (QChar::isHighSurrogate(c) && i + 1 < n && in[i + 1].isLowSurrogate())
                    c = QChar::surrogateToUcs4(ushort(c), in[++i].unicode());
                words.wordStarts();
                words.out = putUtf8(words.out, c);
            }
        }
        m_any = words.any;
        m_blank = words.pending;
        put(begin, size_t(words.out - begin));
    }

    // The same as appendSimplified of the decoded bytes, straight from
    // them: valid UTF-8, or Windows-1252 with its table.
    void appendSimplifiedBytes(const char* bytes, int size, const Win1252Utf8* win1252)
    {
        // Windows-1252 takes at most three bytes a byte, UTF-8 stays as
        // long; one blank between words; a character beyond ASCII is
        // written four bytes wide (the rest overwritten by what follows).
        char* const begin = room(size_t(size) * (win1252 ? 3 : 1) + 4);
        Words words{begin, m_any, m_blank};
        const auto* in = reinterpret_cast<const unsigned char*>(bytes);
        const unsigned char* const end = in + size;
        while (in < end) {
            const unsigned char c = *in;
            if (c > ' ' && c < 0x80) {
                // A run of ASCII word characters goes over as it is.
                words.wordStarts();
                const size_t n = asciiWordRun(in, end);
                copyShort(words.out, reinterpret_cast<const char*>(in), n);
                words.out += n;
                in += n;
                continue;
            }
            if (c < 0x80) {
                words.ascii(char(c));
                ++in;
                continue;
            }
            if (win1252) {
                ++in;
                if (win1252->blank[c]) {
                    words.blank();
                    continue;
                }
                words.wordStarts();
                std::memcpy(words.out, win1252->bytes[c], 4);
                words.out += win1252->size[c];
                continue;
            }
            const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (isUtf8BlankBeyondAscii(in)) {
                words.blank();
                in += n;
                continue;
            }
            words.wordStarts();
            switch (n) {
            case 2:
                std::memcpy(words.out, in, 2);
                break;
            case 3:
                std::memcpy(words.out, in, 3);
                break;
            default:
                std::memcpy(words.out, in, 4);
                break;
            }
            words.out += n;
            in += n;
        }
        m_any = words.any;
        m_blank = words.pending;
        m_size += size_t(words.out - begin);
    }

    KLT::BookingKeyDigest digest() const
    {
        KLT::BookingKeyDigest d;
        d.hash = std::hash<std::string_view>()(std::string_view(m_bytes.data(), m_size));
        d.cents = m_cents;
        d.day = m_day;
        d.length = quint32(m_size);
        return d;
    }
    // The key's bytes, more appended (the id's "#n").
    std::string_view bytes() const { return std::string_view(m_bytes.data(), m_size); }
    void append(const std::string& more) { put(more.data(), more.size()); }
    QString text() const { return QString::fromUtf8(m_bytes.data(), int(m_size)); }

private:
    static constexpr char Sep = 0x1f;

    void appendUtf8(QStringView text)
    {
        for (int i = 0; i < int(text.size()); ++i) {
            if (text[i].unicode() < 0x80)
                put(char(text[i].unicode()));
            else
                appendCode(text, i);
        }
    }
    // The character at i in UTF-8; a surrogate pair moves i on.
    void appendCode(QStringView text, int& i)
    {
        uint c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < int(text.size()) && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(ushort(c), text[++i].unicode());
        char buffer[4];
        put(buffer, size_t(putUtf8(buffer, c) - buffer));
    }
    void appendNumber(qint64 value, int width = 0)
    {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        quint64 v = negative ? quint64(0) - quint64(value) : quint64(value);
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        while (n < width)
            digits[n++] = '0';
        if (negative)
            put('-');
        char* out = room(size_t(n));
        m_size += size_t(n);
        while (n > 0)
            *out++ = digits[--n];
    }

    // Room for n more bytes after the m_size used; the buffer only grows
    // (by doubling), so building keys row after row allocates nothing.
    char* room(size_t n)
    {
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + n + 256));
        return m_bytes.data() + m_size;
    }
    void put(char c)
    {
        *room(1) = c;
        ++m_size;
    }
    void put(const char* p, size_t n)
    {
        // An empty part of the first key meets an empty buffer: memcpy must
        // not see its null pointer.
        if (n == 0)
            return;
        std::memcpy(room(n), p, n);
        m_size += n;
    }

    std::vector<char> m_bytes;
    size_t m_size = 0;
    qint64 m_day = 0;
    qint64 m_cents = 0;
    bool m_any = false;
    bool m_blank = false;
};

// The key of a booking from its parts; the text's lines joined by blanks.
void buildKey(KeyBytes& key, const QString& account, const QDate& date, qint64 cents, const QString& person,
              const QStringList& lines)
{
    key.begin(KeyBytes::utf8(account), date, cents);
    key.beginPart();
    key.appendSimplified(person);
    key.beginPart();
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            key.joinBlank();
        key.appendSimplified(lines.at(i));
    }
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
// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
// The first byte from p on that is not ASCII, or end; eight bytes at a time.
const unsigned char* skipAscii(const unsigned char* p, const unsigned char* end)
{
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

bool isValidUtf8(const char* data, int size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = p + size;
    while (p < end) {
        if (*p < 0x80) {
            p = skipAscii(p, end);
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

// The first byte from p on that Windows-1252 leaves undefined, or end;
// sixteen bytes at a time where the processor can (a file is mostly ASCII
// and letters).
const unsigned char* findUndefinedIn1252(const unsigned char* p, const unsigned char* end)
{
#ifdef __SSE2__
    const __m128i undefined[5] = {_mm_set1_epi8(char(0x81)), _mm_set1_epi8(char(0x8D)), _mm_set1_epi8(char(0x8F)),
                                  _mm_set1_epi8(char(0x90)), _mm_set1_epi8(char(0x9D))};
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(v) != 0) {
            __m128i hit = _mm_cmpeq_epi8(v, undefined[0]);
            for (int i = 1; i < 5; ++i)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, undefined[i]));
            if (const int mask = _mm_movemask_epi8(hit))
                return p + __builtin_ctz(unsigned(mask));
        }
        p += 16;
    }
#endif
    while (p < end && !undefinedIn1252(*p))
        ++p;
    return p;
}

bool detectEncoding(const QByteArray& data, QString& encoding, QString& error, QString* text)
{
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    if (data.startsWith("\xEF\xBB\xBF")) {
        encoding = QStringLiteral("UTF-8");
        if (text)
            *text = utf8->toUnicode(data.constData() + 3, data.size() - 3);
        return true;
    }
    if (isValidUtf8(data.constData(), data.size())) {
        encoding = QStringLiteral("UTF-8");
        if (text)
            *text = utf8->toUnicode(data);
        return true;
    }
    encoding = QStringLiteral("Windows-1252");
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const unsigned char* end = bytes + data.size();
    for (const unsigned char* p = findUndefinedIn1252(bytes, end); p < end; p = findUndefinedIn1252(p + 1, end)) {
        if (!undefinedIn1252(*p))
            continue;
        const int at = int(p - bytes);
        const int line = 1 + int(std::count(bytes, bytes + at, '\n'));
        error = QStringLiteral("Die Datei ist weder UTF-8 noch Windows-1252: Zeile %1 enthält das Byte 0x%2, "
                               "das in Windows-1252 kein Zeichen ist.")
                    .arg(line)
                    .arg(QString::number(bytes[at], 16).toUpper());
        return false;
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

namespace {

ushort codeOf(QChar c) { return c.unicode(); }
ushort codeOf(char c) { return static_cast<unsigned char>(c); }

// [+-] digits with "." groups of three or plain digits, then "," and one or
// two decimals; the text is trimmed and without its currency. Only ASCII
// digits count, so the raw bytes of a field and its decoded text agree.
template <typename Ch>
bool parseAmountText(const Ch* text, int n, qint64& cents)
{
    int i = 0;
    bool negative = false;
    if (i < n && (codeOf(text[i]) == '-' || codeOf(text[i]) == '+')) {
        negative = codeOf(text[i]) == '-';
        ++i;
        while (i < n && codeOf(text[i]) == ' ')
            ++i;
    }
    qint64 whole = 0;
    int digits = 0;       // digits of the whole part
    int groupDigits = -1; // digits since the last ".", -1 before the first
    for (; i < n && codeOf(text[i]) != ','; ++i) {
        const ushort c = codeOf(text[i]);
        if (c == '.') {
            if (digits == 0 || (groupDigits < 0 ? digits > 3 : groupDigits != 3))
                return false;
            groupDigits = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 15)
            return false;
        whole = whole * 10 + (c - '0');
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
            const ushort c = codeOf(text[j]);
            if (c < '0' || c > '9')
                return false;
            decimals = decimals * 10 + (c - '0');
        }
        if (count == 1)
            decimals *= 10;
    }
    cents = whole * 100 + decimals;
    if (negative)
        cents = -cents;
    return true;
}

} // namespace

bool BankCsvReader::parseAmount(const QString& input, qint64& cents)
{
    // A trailing "€" or "EUR" and blanks around are allowed.
    QStringView text = QStringView(input).trimmed();
    if (text.endsWith(QChar(0x20AC)))
        text = text.chopped(1).trimmed();
    else if (text.endsWith(QLatin1String("EUR")))
        text = text.chopped(3).trimmed();
    return parseAmountText(text.data(), int(text.size()), cents);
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

namespace {

// Blanks around a field, as QString::trimmed drops them (ASCII only: the
// bytes may be Windows-1252).
inline void trimBytes(const char*& b, int& len)
{
    while (len > 0 && (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\n')) {
        ++b;
        --len;
    }
    while (len > 0 && (b[len - 1] == ' ' || b[len - 1] == '\t' || b[len - 1] == '\r' || b[len - 1] == '\n'))
        --len;
}

QString decodeBytes(const char* bytes, int len, bool utf8)
{
    if (len <= 0)
        return QString();
    if (utf8)
        return QString::fromUtf8(bytes, len);
    const QChar* table = win1252Table();
    QString field(len, Qt::Uninitialized);
    QChar* out = field.data();
    for (int i = 0; i < len; ++i)
        out[i] = table[static_cast<unsigned char>(bytes[i])];
    return field;
}

// Whether the day is one of QDate's calendar (Gregorian; from year 1 on,
// there is no year 0), and its Julian day, without asking QDate row by row.
inline int monthLength(int y, int m)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return lengths[m - 1] + (m == 2 && leap ? 1 : 0);
}
inline bool julianDayOf(int y, int m, int d, qint64& julianDay)
{
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > monthLength(y, m))
        return false;
    // Counted from March, so that the leap day ends a year.
    const int a = (14 - m) / 12;
    const qint64 years = qint64(y) + 4800 - a;
    const int months = m + 12 * a - 3;
    julianDay = d + (153 * months + 2) / 5 + 365 * years + years / 4 - years / 100 + years / 400 - 32045;
    return true;
}

// "dd.MM.yyyy" from the field's (trimmed) bytes, in its parts and as a
// Julian day; false for anything else or a day the calendar does not have.
bool parseDateParts(const char* b, int len, int& y, int& m, int& d, qint64& julianDay)
{
    trimBytes(b, len);
    if (len != 10 || b[2] != '.' || b[5] != '.')
        return false;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 3, 6};
    const int count[3] = {2, 2, 4};
    for (int p = 0; p < 3; ++p)
        for (int j = from[p]; j < from[p] + count[p]; ++j) {
            if (b[j] < '0' || b[j] > '9')
                return false;
            parts[p] = parts[p] * 10 + (b[j] - '0');
        }
    d = parts[0];
    m = parts[1];
    y = parts[2];
    return julianDayOf(y, m, d, julianDay);
}


// Dates from field bytes, the last one kept: a date of the same month and
// year as the one before needs only its day's two digits.
class DayReader
{
public:
    bool read(const char* b, int len, int& y, int& m, int& d, qint64& julianDay)
    {
        if (m_julian != 0 && len == 10 && std::memcmp(b + 2, m_bytes + 2, 8) == 0) {
            if (b[0] < '0' || b[0] > '9' || b[1] < '0' || b[1] > '9')
                return false;
            d = (b[0] - '0') * 10 + (b[1] - '0');
            if (d < 1 || d > m_monthLength)
                return false;
            y = m_year;
            m = m_month;
            julianDay = m_julian + (d - m_day);
            return true;
        }
        if (!parseDateParts(b, len, y, m, d, julianDay))
            return false;
        std::memcpy(m_bytes, b, 10);
        m_year = y;
        m_month = m;
        m_day = d;
        m_julian = julianDay;
        m_monthLength = monthLength(y, m);
        return true;
    }

private:
    char m_bytes[10] = {};
    int m_year = 0, m_month = 0, m_day = 0, m_monthLength = 0;
    qint64 m_julian = 0;  // 0: no date yet
};

// The amount from the field's bytes: ASCII only, with "EUR" or the euro
// sign of the encoding; anything else is left to parseAmount on the text.
bool parseAmountBytes(const char* b, int len, bool utf8, qint64& cents)
{
    trimBytes(b, len);
    if (len >= 3 && std::memcmp(b + len - 3, "EUR", 3) == 0)
        len -= 3;
    else if (utf8 && len >= 3 && std::memcmp(b + len - 3, "\xE2\x82\xAC", 3) == 0)
        len -= 3;
    else if (!utf8 && len >= 1 && b[len - 1] == '\x80')
        len -= 1;
    trimBytes(b, len);
    for (int i = 0; i < len; ++i)
        if (static_cast<unsigned char>(b[i]) >= 0x80)
            return false;
    return parseAmountText(b, len, cents);
}

// "S", "Soll", "H", "Haben" (any case) from the field's bytes: -1, 1; 0 for
// an empty field, 2 for anything else.
int sideOfBytes(const char* b, int len)
{
    trimBytes(b, len);
    const auto is = [b, len](const char* word) {
        return int(std::strlen(word)) == len && qstrnicmp(b, word, uint(len)) == 0;
    };
    if (len == 0)
        return 0;
    if (is("S") || is("Soll"))
        return -1;
    if (is("H") || is("Haben"))
        return 1;
    return 2;
}

// Numbers the equal bookings of one file 1, 2, 3 in file order, by their key
// hashes: a bit per hash finds those that may repeat, and only those are
// counted. Two keys of one hash share their numbering, which only
// numbers their ids on (still unique, and the same when the file is read
// again).
void numberEqualBookings(QVector<CsvBooking>& bookings)
{
    // A bit per hash (about 64 bits per booking): a hash whose bit is set
    // already may repeat; only those are counted exactly, in file order.
    quint64 bits = 1024;
    while (bits < quint64(bookings.size()) * 64)
        bits <<= 1;
    std::vector<quint64> seen(bits / 64, 0);
    QSet<quint64> maybe;
    for (const CsvBooking& b : qAsConst(bookings)) {
        const quint64 bit = (b.key.hash ^ (b.key.hash >> 31)) & (bits - 1);
        quint64& word = seen[bit / 64];
        const quint64 mask = quint64(1) << (bit % 64);
        if (word & mask)
            maybe.insert(b.key.hash);
        word |= mask;
    }
    if (maybe.isEmpty())
        return;
    // The bits now mark only those hashes, so the rest pass without a look-up.
    std::fill(seen.begin(), seen.end(), 0);
    for (const quint64 hash : qAsConst(maybe)) {
        const quint64 bit = (hash ^ (hash >> 31)) & (bits - 1);
        seen[bit / 64] |= quint64(1) << (bit % 64);
    }
    QHash<quint64, int> count;
    for (CsvBooking& b : bookings) {
        const quint64 bit = (b.key.hash ^ (b.key.hash >> 31)) & (bits - 1);
        if ((seen[bit / 64] & (quint64(1) << (bit % 64))) && maybe.contains(b.key.hash))
            b.occurrence = ++count[b.key.hash];
    }
}


// The rows of a file as libcsv hands them over (strict: a quote where none
// may stand, or one left open, is an error). The bytes of all fields go one
// after the other into one arena for the whole file, so a booking keeps
// positions into it; the arena starts with the file's size, which the
// fields do not exceed (they are made of its bytes), so it is not moved.
// Every unquoted line feed is reported (CSV_REPALL_NL, as a row without
// fields where it ends none), so the line a row starts on is known without a
// second pass: the line feeds between the fields plus those inside earlier
// fields.
class CsvRows
{
public:
    // The arena, owned by the caller, starts with room for the file's bytes.
    CsvRows(std::unique_ptr<char[]>& arena, int fileSize)
        : m_buffer(arena), m_capacity(std::max(fileSize, 1))
    {
        m_buffer.reset(new char[size_t(m_capacity)]);
        m_arena = m_buffer.get();
        m_starts.reserve(32);
    }

    int fieldCount() const { return int(m_starts.size()); }
    void field(int i, const char*& b, int& len) const
    {
        const int from = m_starts[size_t(i)];
        b = m_arena + from;
        len = (i + 1 < fieldCount() ? m_starts[size_t(i) + 1] : m_used) - from;
    }
    bool outOfMemory() const { return m_outOfMemory; }
    // Where the current row's field i starts in the arena.
    int offset(int i) const { return m_starts[size_t(i)]; }

    // The line (from 1) the current row starts on; the line feeds inside
    // fields are counted once, as the rows go on.
    int rowLine()
    {
        m_fieldLineFeeds += int(std::count(m_arena + m_counted, m_arena + m_rowStart, '\n'));
        m_counted = m_rowStart;
        return 1 + m_lineFeeds + m_fieldLineFeeds;
    }

    // libcsv's callbacks; Sink has rows (this), stopped and rowEnded().
    template <typename Sink>
    static void onField(void* data, size_t len, void* state)
    {
        auto* sink = static_cast<Sink*>(state);
        CsvRows& r = sink->rows;
        if (len > size_t(r.m_capacity - r.m_used) && !r.grow(len)) {
            sink->stopped = true;  // libcsv ends its block, the bytes are not read on
            return;
        }
        r.m_starts.push_back(r.m_used);
        copyShort(r.m_arena + r.m_used, static_cast<const char*>(data), len);
        r.m_used += int(len);
    }
    template <typename Sink>
    static void onRowEnd(int c, void* state)
    {
        auto* sink = static_cast<Sink*>(state);
        CsvRows& r = sink->rows;
        if (!r.m_starts.empty())  // else a line feed between rows
            sink->rowEnded();
        r.m_starts.clear();
        r.m_rowStart = r.m_used;
        if (c == '\n')
            ++r.m_lineFeeds;
    }

private:
    // More room (false, and outOfMemory(), when there is none): called from
    // libcsv's C code, which nothing may be thrown through.
    bool grow(size_t more)
    {
        const size_t capacity = std::max(size_t(m_capacity) * 2, size_t(m_used) + more);
        char* larger = capacity <= size_t(std::numeric_limits<int>::max()) ? new (std::nothrow) char[capacity] : nullptr;
        if (!larger) {
            m_outOfMemory = true;
            return false;
        }
        if (m_used > 0)
            std::memcpy(larger, m_arena, size_t(m_used));
        m_buffer.reset(larger);
        m_arena = larger;
        m_capacity = int(capacity);
        return true;
    }

    std::unique_ptr<char[]>& m_buffer;
    char* m_arena;
    int m_capacity;
    int m_used = 0;
    std::vector<int> m_starts;  // the current row's fields in the arena
    int m_rowStart = 0;         // where the current row's bytes begin
    int m_lineFeeds = 0;        // unquoted line feeds so far
    int m_fieldLineFeeds = 0;   // line feeds inside the fields up to m_counted
    int m_counted = 0;
    bool m_outOfMemory = false;
};

// Runs libcsv over the bytes in large blocks, the rows to the sink, until
// the end or sink.stopped; an empty text, or the message of a syntax error
// with its line. progress (may be empty) hears how far it is.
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
    if (sink.rows.outOfMemory())
        return QStringLiteral("Für das Lesen der Datei ist nicht genug Speicher frei.");
    if (!sink.stopped && csv_fini(&parser, &CsvRows::onField<Sink>, &CsvRows::onRowEnd<Sink>, &sink) != 0)
        return QStringLiteral("Zeile %1: Ein Feld in Anführungszeichen wird nicht geschlossen.")
            .arg(sink.rows.rowLine());
    return QString();
}

} // namespace

// The bytes the bookings of one file keep their texts in: libcsv's fields,
// one after the other.
struct CsvBookingBytes {
    std::unique_ptr<char[]> arena;
    bool utf8 = true;

    QString decoded(const CsvBooking::Span& span) const { return decodeBytes(arena.get() + span.offset, span.size, utf8); }
};

namespace {

// The table rows are checked as libcsv hands them over; rows above the
// table are kept (decoded) until the header is found.
struct TableReader {
    bool utf8 = true;
    // The key straight from the field bytes: Windows-1252, or UTF-8 that is
    // valid (a file with a BOM may hold bytes that decode to U+FFFD).
    bool keyFromBytes = true;
    const Win1252Utf8* win1252 = nullptr;
    const CsvColumnMap* givenMap = nullptr;
    CsvColumnMap map;
    bool inTable = false;
    int needed = 0;
    int rowIndex = 0;
    QList<QStringList> above;      // rows above the table (the header row last)
    BankCsvResult* result = nullptr;
    bool stopped = false;

    CsvRows rows;  // the row being checked
    std::shared_ptr<CsvBookingBytes> bytes;
    std::string accountUtf8;
    KeyBytes key;
    DayReader days;

    TableReader(std::shared_ptr<CsvBookingBytes> into, int fileSize)
        : rows(into->arena, fileSize), bytes(std::move(into))
    {
    }

    int fieldCount() const { return rows.fieldCount(); }
    void field(int i, const char*& b, int& len) const { rows.field(i, b, len); }
    QString text(int i) const
    {
        if (i < 0 || i >= fieldCount())
            return QString();
        const char* b;
        int len;
        field(i, b, len);
        trimBytes(b, len);
        QString decoded = decodeBytes(b, len, utf8);
        // Tabs, line breaks and spaces are gone already; other blanks at the
        // ends are left to trim.
        const auto blank = [](QChar c) {
            const ushort u = c.unicode();
            return u < 0x80 ? u == 0x0B || u == 0x0C : isBlankBeyondAscii(u);
        };
        if (!decoded.isEmpty() && (blank(decoded.front()) || blank(decoded.back())))
            return decoded.trimmed();
        return decoded;
    }
    QStringList decodedRow() const
    {
        QStringList out;
        out.reserve(fieldCount());
        for (int i = 0; i < fieldCount(); ++i) {
            const char* b;
            int len;
            field(i, b, len);
            out << decodeBytes(b, len, utf8);
        }
        return out;
    }
    // Where the column's trimmed bytes lie in the arena, for the booking to
    // decode them when asked.
    CsvBooking::Span span(int column) const
    {
        CsvBooking::Span s;
        if (column < 0 || column >= fieldCount())
            return s;
        const char* b;
        int len;
        field(column, b, len);
        const char* const from = b;
        trimBytes(b, len);
        s.offset = rows.offset(column) + int(b - from);
        s.size = len;
        return s;
    }
    void appendToKey(int column)
    {
        if (column < 0 || column >= fieldCount())
            return;
        const char* b;
        int len;
        field(column, b, len);
        if (keyFromBytes)
            key.appendSimplifiedBytes(b, len, win1252);
        else
            key.appendSimplified(decodeBytes(b, len, utf8));
    }

    // The line the row being checked starts on.
    int failLine() { return rows.rowLine(); }
    void fail(const QString& text)
    {
        result->error = text;
        result->line = failLine();
        stopped = true;
    }

    void enterTable()
    {
        inTable = true;
        needed = std::max({map.buchungstag, map.valuta, map.betrag, map.sollHaben, map.verwendungszweck,
                           map.empfaenger, map.iban});
        // Rows above the table may name the account.
        static const QStringList accountLabels{QStringLiteral("iban"), QStringLiteral("konto"),
                                               QStringLiteral("kontonummer")};
        for (int r = 0; r < map.headerRow && r < above.size(); ++r) {
            const QStringList& row = above.at(r);
            QString label = normalisedName(row.value(0));
            label.remove(QLatin1Char(':'));
            if (!accountLabels.contains(label))
                continue;
            for (int c = 1; c < row.size(); ++c) {
                QString value = row.at(c).trimmed();
                value.remove(QLatin1Char(' '));
                if (!value.isEmpty()) {
                    result->account.setID(value);
                    break;
                }
            }
            if (!result->account.getID().isEmpty())
                break;
        }
        above.clear();
        accountUtf8 = KeyBytes::utf8(result->account.getID());
    }

    void rowEnded()
    {
        if (stopped)
            return;  // libcsv ends its block
        const int index = rowIndex++;
        if (inTable) {
            tableRow();
        } else if (givenMap) {
            above << decodedRow();
            if (index >= givenMap->headerRow) {
                map = *givenMap;
                enterTable();
                if (index > map.headerRow)
                    tableRow();  // no header: the table starts in the first row
            }
        } else {
            above << decodedRow();
            map = CsvColumnMap::fromHeader(above.last());
            if (map.isUsable()) {
                map.headerRow = index;
                enterTable();
            }
        }
    }

    void tableRow()
    {
        bool empty = true;
        for (int i = 0; i < fieldCount() && empty; ++i) {
            const char* b;
            int len;
            field(i, b, len);
            trimBytes(b, len);
            // Blanks beyond ASCII (a no-break space) count as blanks too.
            empty = len == 0 || (len < 8 && text(i).isEmpty());
        }
        if (empty)
            return;
        if (fieldCount() <= needed) {
            fail(QStringLiteral("Zeile %1: Die Spalte \"%2\" fehlt.").arg(failLine()).arg(columnName(map, fieldCount())));
            return;
        }
        const char* b;
        int len;
        field(map.buchungstag, b, len);
        trimBytes(b, len);
        int year = 0, month = 0, day = 0;
        qint64 julian = 0;
        if (!days.read(b, len, year, month, day, julian)) {
            QDate date;
            if (!BankCsvReader::parseDate(text(map.buchungstag), date)) {
                fail(QStringLiteral("Zeile %1, Spalte \"Buchungstag\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                         .arg(failLine())
                         .arg(text(map.buchungstag)));
                return;
            }
            date.getDate(&year, &month, &day);
            julian = date.toJulianDay();
        }
        if (map.valuta >= 0) {
            field(map.valuta, b, len);
            trimBytes(b, len);
            QDate valuta;
            int y, m, d;
            qint64 j;
            if (len > 0 && !days.read(b, len, y, m, d, j) && !BankCsvReader::parseDate(text(map.valuta), valuta)) {
                fail(QStringLiteral("Zeile %1, Spalte \"Valuta\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                         .arg(failLine())
                         .arg(text(map.valuta)));
                return;
            }
        }
        qint64 cents = 0;
        field(map.betrag, b, len);
        if (!parseAmountBytes(b, len, utf8, cents)) {
            const QString amountText = text(map.betrag);
            if (!BankCsvReader::parseAmount(amountText, cents)) {
                fail(QStringLiteral("Zeile %1, Spalte \"Betrag\": \"%2\" ist kein Betrag der Form -1.234,56.")
                         .arg(failLine())
                         .arg(amountText));
                return;
            }
        }
        if (map.sollHaben >= 0) {
            field(map.sollHaben, b, len);
            int side = sideOfBytes(b, len);
            if (side == 2) { // beyond ASCII: the decoded text decides
                const QString given = text(map.sollHaben);
                const QString upper = given.toUpper();
                if (upper == QLatin1String("S") || upper == QLatin1String("SOLL"))
                    side = -1;
                else if (upper == QLatin1String("H") || upper == QLatin1String("HABEN"))
                    side = 1;
                else if (upper.isEmpty())
                    side = 0;
                else {
                    fail(QStringLiteral("Zeile %1, Spalte \"Soll/Haben\": \"%2\" ist weder S noch H.")
                             .arg(failLine())
                             .arg(given));
                    return;
                }
            }
            if (side < 0)
                cents = -qAbs(cents);
            else if (side > 0)
                cents = qAbs(cents);
        }

        CsvBooking booking;
        booking.bytes = bytes;
        booking.person = span(map.empfaenger);
        booking.iban = span(map.iban);
        booking.purpose = span(map.verwendungszweck);
        // Blanks and line breaks of the text count as one blank in the key,
        // as when its trimmed lines are joined by blanks.
        key.begin(accountUtf8, year, month, day, julian, cents);
        key.beginPart();
        appendToKey(map.empfaenger);
        key.beginPart();
        appendToKey(map.verwendungszweck);
        booking.key = key.digest();
        result->bookings.append(std::move(booking));
    }
};

} // namespace

bool BankCsvReader::rows(const QByteArray& bytes, QList<QStringList>& rows, QList<int>& lines, QString& encoding,
                         QString& error)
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
    const char* data = bytes.constData() + bom;
    const bool utf8 = encoding == QLatin1String("UTF-8");

    // The fields are cut from the bytes by libcsv (";", quotes and line ends
    // are the same bytes in both encodings) and decoded one by one.
    struct Preview {
        Preview(std::unique_ptr<char[]>& arena, int size, bool utf8, QList<QStringList>& rows, QList<int>& lines)
            : rows(arena, size), utf8(utf8), out(rows), lines(lines)
        {
        }
        CsvRows rows;
        bool utf8;
        QList<QStringList>& out;
        QList<int>& lines;
        bool stopped = false;
        void rowEnded()
        {
            if (stopped)
                return;
            QStringList row;
            row.reserve(rows.fieldCount());
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const char* b;
                int len;
                rows.field(i, b, len);
                row << decodeBytes(b, len, utf8);
            }
            out << row;
            lines << rows.rowLine();
        }
    };
    const int size = bytes.size() - bom;
    std::unique_ptr<char[]> arena;
    Preview preview(arena, size, utf8, rows, lines);
    error = parseCsv(data, size, preview, {});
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
    const char* data = input.constData() + bom;
    const int size = input.size() - bom;

    // libcsv cuts the fields (";", quotes and line ends are the same bytes in
    // both encodings); they are decoded only where a booking needs them, and
    // the bookings keep their bytes for their texts.
    auto bytes = std::make_shared<CsvBookingBytes>();
    bytes->utf8 = result.encoding == QLatin1String("UTF-8");
    TableReader reader(bytes, size);
    reader.utf8 = bytes->utf8;
    reader.keyFromBytes = !reader.utf8 || bom == 0 || isValidUtf8(data, size);
    reader.win1252 = reader.utf8 ? nullptr : &win1252Utf8();
    reader.givenMap = givenMap;
    reader.result = &result;
    result.bookings.reserve(size / 80);

    const QString syntax = parseCsv(data, size, reader, progress);
    if (reader.stopped && !result.error.isEmpty())  // a bad row, before any later syntax error
        return failed(result.line, result.error, result.encoding);
    if (!syntax.isEmpty())
        return failed(0, syntax, result.encoding);
    if (!reader.inTable && !givenMap)
        return failed(0, noHeader, result.encoding);
    numberEqualBookings(result.bookings);
    if (progress)
        progress(size, size);
    return result;
}

BankCsvResult BankCsvReader::readFile(const QString& path, const CsvColumnMap* map, const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(0, QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(path), QString());
    if (file.size() > MaxFileSize)
        return failed(0, tooLargeText(file.size(), path), QString());
    // Read in pieces up to the bound, should the file grow meanwhile or be
    // no regular file.
    QByteArray bytes;
    bytes.reserve(int(file.size()));
    char piece[64 * 1024];
    for (qint64 n; (n = file.read(piece, sizeof piece)) > 0;) {
        if (bytes.size() + n > MaxFileSize)
            return failed(0, tooLargeText(qMax(file.size(), bytes.size() + n), path), QString());
        bytes.append(piece, int(n));
    }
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

QString CsvBooking::getPerson() const
{
    return bytes ? bytes->decoded(person).simplified() : QString();
}

QString CsvBooking::getIBAN() const
{
    if (!bytes)
        return QString();
    QString text = bytes->decoded(iban).trimmed();
    return text.remove(QLatin1Char(' '));
}

QString CsvBooking::text() const
{
    return bytes ? bytes->decoded(purpose).trimmed() : QString();
}

namespace {

// The trimmed lines of a purpose, without empty ones.
QStringList purposeLines(const QString& text)
{
    QStringList lines;
    if (!text.contains(QLatin1Char('\n'))) {
        if (!text.isEmpty())
            lines << text;
        return lines;
    }
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            lines << p;
    }
    return lines;
}

} // namespace

QStringList CsvBooking::getPurpose() const
{
    return purposeLines(text());
}

BoxItem CsvBooking::boxItem(const BookingAccount& account) const
{
    // "csv-" and the first 20 hex digits of the SHA-1 of the key and "#n".
    const QString person = getPerson();
    const QString text = this->text();
    KeyBytes k;
    buildKey(k, account.getID(), getDate(), key.cents, person, QStringList{text});
    k.append('#' + std::to_string(occurrence));
    const std::string_view keyBytes = k.bytes();
    sha1_ctx sha1;
    uint8_t hash[SHA1_DIGEST_SIZE];
    sha1_init(&sha1);
    sha1_update(&sha1, keyBytes.size(), reinterpret_cast<const uint8_t*>(keyBytes.data()));
    sha1_digest(&sha1, sizeof hash, hash);
    static const char hex[] = "0123456789abcdef";
    QString id(24, Qt::Uninitialized);
    QChar* out = id.data();
    out[0] = QLatin1Char('c');
    out[1] = QLatin1Char('s');
    out[2] = QLatin1Char('v');
    out[3] = QLatin1Char('-');
    for (int i = 0; i < 10; ++i) {
        out[4 + 2 * i] = QLatin1Char(hex[(uchar(hash[i]) >> 4) & 0xF]);
        out[5 + 2 * i] = QLatin1Char(hex[uchar(hash[i]) & 0xF]);
    }

    BoxItem item(BoxItem::TypeBooking, id);
    item.setSource(BookingSource::Local);
    item.setDate(getDate());
    item.setAmount(getAmount());
    item.setPurpose(purposeLines(text));
    item.setPerson(person);
    item.setIBAN(getIBAN());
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

QString bookingKey(const QString& accountId, const BoxItem& booking)
{
    KeyBytes key;
    buildKey(key, accountId, booking.getDate(), booking.getAmount().cents(), booking.getPerson(),
             booking.getPurpose());
    return key.text();
}

QString bookingKey(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                   const QString& text)
{
    KeyBytes key;
    buildKey(key, accountId, date, cents, person, QStringList{text});
    return key.text();
}

BookingKeyDigest bookingKeyDigest(const QString& accountId, const BoxItem& booking)
{
    KeyBytes key;
    buildKey(key, accountId, booking.getDate(), booking.getAmount().cents(), booking.getPerson(),
             booking.getPurpose());
    return key.digest();
}

BookingKeyDigest bookingKeyDigest(const QString& accountId, const QDate& date, qint64 cents, const QString& person,
                                  const QString& text)
{
    KeyBytes key;
    buildKey(key, accountId, date, cents, person, QStringList{text});
    return key.digest();
}

} // namespace KLT
