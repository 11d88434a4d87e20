// Writing a case file: the front, the data and, for a protected case, its
// encrypted part, every byte through the checksum, out to the case writer.
#include "autosavestore.h"
#include "casefile.h"
#include "casefileparts.h"
#include "casefilewriter.h"
#include "casepassword.h"
#include "dateifabrik.h"
#include "fallinfo.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/project.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace CaseFile::Parts;

namespace {

// ---- writing ---------------------------------------------------------

// A name or piece of markup written as it stands, its length known where
// it is written (a literal), so that no write measures it again.
struct Lit {
    template <size_t N>
    constexpr Lit(const char (&text)[N]) : s(text), n(N - 1)
    {
    }
    const char* s;
    size_t n;
};

// The ASCII characters an attribute value takes as they are: neither a
// markup character nor a control character (those are escaped or make the
// value go as Base64).
struct PlainAscii {
    bool plain[128] = {};
    constexpr PlainAscii()
    {
        for (int c = 0x20; c < 0x80; ++c)
            plain[c] = c != '&' && c != '<' && c != '>' && c != '"';
    }
};
constexpr PlainAscii plainAscii;

// The row of blanks the indents are cut from.
constexpr char Blanks[] = "                                                                ";

// The document is written by hand, not through QXmlStreamWriter: a case
// has tens of thousands of small elements and the generic writer's codec
// and escaping cost most of a save. Every byte goes through the SHA-256 of
// the checksum and out to the case writer in chunks.
class XmlOut
{
public:
    // Without a writer the bytes are only collected (the part to encrypt).
    explicit XmlOut(CaseFileWriter* writer) : m_writer(writer)
    {
        m_chunk = writer ? size_t(CaseFileWriter::chunkSize()) : 0;
        m_store.resize((writer ? m_chunk : 64 * 1024) + 4096);
        if (writer) {
            m_hash = EVP_MD_CTX_new();
            m_ok = m_hash && EVP_DigestInit_ex(m_hash, EVP_sha256(), nullptr) == 1;
        }
    }
    ~XmlOut()
    {
        wipe();
        if (m_hash)
            EVP_MD_CTX_free(m_hash);
    }
    XmlOut(const XmlOut&) = delete;
    XmlOut& operator=(const XmlOut&) = delete;

    bool ok() const { return m_ok; }
    QByteArray collected() const { return QByteArray(m_store.data(), int(m_len)); }
    // Overwrites what was collected (the clear text of a protected case).
    void wipe()
    {
        std::fill(m_store.begin(), m_store.begin() + std::ptrdiff_t(m_len), '\0');
        m_len = 0;
    }

    Q_ALWAYS_INLINE void raw(Lit s) { put(s.s, s.n); }
    void rawz(const char* s) { put(s, std::strlen(s)); }
    void bytes(const QByteArray& s) { put(s.constData(), size_t(s.size())); }
    Q_ALWAYS_INLINE void raw(char c)
    {
        char* d = room(1);
        *d = c;
        m_len += 1;
    }
    void number(qint64 n) { numberText(Lit(""), n); }
    // The indent of an element at depth: that many blanks.
    void indent(int depth)
    {
        while (depth > 0) {
            const int n = std::min(depth, int(sizeof Blanks) - 1);
            put(Blanks, size_t(n));
            depth -= n;
        }
    }
    void unsignedNumber(quint64 n) { bytes(QByteArray::number(n)); }

    // A value in its typed text form (DatenTyp::toStorageText), written
    // without building the text first for the common types.
    void value(Lit name, const DatenTyp& v)
    {
        switch (v.getTyp()) {
        case DatenTyp::INT_TYPE:
            numberAttr(name, "I:", v.toInt64());
            return;
        case DatenTyp::EURO_TYPE:
            numberAttr(name, "E:", v.toEuro().cents());
            return;
        case DatenTyp::BOOL_TYPE:
            open(name);
            raw(v.toBool() ? "B:1\"" : "B:0\"");
            return;
        case DatenTyp::DATE_TYPE: {
            // The Gregorian date of the Julian day by the integer algorithm
            // QDate uses, for the years 1 to 9999 (0001-01-01 is day
            // 1721426, 9999-12-31 day 5373484); other dates go as text.
            const qint64 jd = v.toZDate().toQDate().toJulianDay();
            if (jd < 1721426 || jd > 5373484)
                break;
            const qint64 a = jd + 32044;
            const qint64 b = (4 * a + 3) / 146097;
            const qint64 c = a - 146097 * b / 4;
            const qint64 dd = (4 * c + 3) / 1461;
            const qint64 e = c - 1461 * dd / 4;
            const qint64 mm = (5 * e + 2) / 153;
            const int y = int(100 * b + dd - 4800 + mm / 10);
            const int m = int(mm + 3 - 12 * (mm / 10));
            const int d = int(e - (153 * mm + 2) / 5 + 1);
            open(name);
            char* p = room(14);
            p[0] = 'D';
            p[1] = ':';
            p[2] = char('0' + y / 1000);
            p[3] = char('0' + y / 100 % 10);
            p[4] = char('0' + y / 10 % 10);
            p[5] = char('0' + y % 10);
            p[6] = '-';
            p[7] = char('0' + m / 10);
            p[8] = char('0' + m % 10);
            p[9] = '-';
            p[10] = char('0' + d / 10);
            p[11] = char('0' + d % 10);
            p[12] = '"';
            m_len += 13;
            return;
        }
        case DatenTyp::QSTRING_TYPE:
            text(name, v.toQString(), "U:");
            return;
        case DatenTyp::ZSTRING_TYPE:
            text(name, v.toQString(), "S:");
            return;
        default:
            break;
        }
        text(name, v.toStorageText());
    }

    // name="value" with the value escaped. XML 1.0 cannot carry every text
    // (control characters, lone surrogates, U+FFFE/U+FFFF): such a text goes
    // into name64 as Base64 of its UTF-16LE form, so it reads back exactly;
    // every other text stays readable.
    void text(Lit name, const QString& value, Lit prefix = Lit(""))
    {
        if (value.size() <= 1024) {
            textUnbounded(name, value, prefix);
            return;
        }
        // A value no reader takes (MaxAttributeSize) is not written: the
        // whole save is refused (tooLong) rather than leave a file that
        // counts as damaged.
        const size_t start = m_len;
        textUnbounded(name, value, prefix);
        const size_t valueBytes = m_len - start - name.n - 4; // ' name="' (or 64=") and '"'
        if (qint64(valueBytes) > CaseFile::MaxAttributeSize) {
            m_len = start;
            m_ok = false;
            if (m_tooLong.isEmpty())
                m_tooLong = !m_lastName || m_lastName->isEmpty() ? QString::fromLatin1(name.s, int(name.n)) : *m_lastName;
        }
    }
    // The name of the first value that was too long; empty when none.
    QString tooLong() const { return m_tooLong; }
    // The name of the variable or property being written, for tooLong;
    // null after its element (a name lives as long as its element is
    // written: it is not copied for each).
    void nameNext(const QString* name) { m_lastName = name; }

    void textUnbounded(Lit name, const QString& value, Lit prefix)
    {
        const ushort* src = reinterpret_cast<const ushort*>(value.constData());
        const int n = value.size();
        const size_t start = m_len;
        open(name);
        raw(prefix);
        // One pass writes the UTF-8 with the XML escapes as it goes (at most
        // six bytes a character, "&quot;"); a character XML cannot carry
        // turns it back and the value goes as Base64.
        char* d = room(size_t(n) * 6 + 1);
        size_t k = 0;
        for (int i = 0; i < n; ++i) {
            const ushort c = src[i];
            if (c < 0x80 && plainAscii.plain[c]) {
                d[k++] = char(c);
                continue;
            }
            if (c < 0x80) {
                const char* esc = nullptr;
                switch (c) {
                case '&': esc = "&amp;"; break;
                case '<': esc = "&lt;"; break;
                case '>': esc = "&gt;"; break;
                case '"': esc = "&quot;"; break;
                case '\t': esc = "&#9;"; break;   // kept as they are, not turned into blanks
                case '\n': esc = "&#10;"; break;
                case '\r': esc = "&#13;"; break;
                default:
                    if (c < 0x20) {
                        base64(start, name, value, prefix);
                        return;
                    }
                    d[k++] = char(c);
                    continue;
                }
                for (; *esc; ++esc)
                    d[k++] = *esc;
            } else if (c < 0x800) {
                d[k++] = char(0xC0 | (c >> 6));
                d[k++] = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
                const uint u = QChar::surrogateToUcs4(c, src[++i]);
                d[k++] = char(0xF0 | (u >> 18));
                d[k++] = char(0x80 | ((u >> 12) & 0x3F));
                d[k++] = char(0x80 | ((u >> 6) & 0x3F));
                d[k++] = char(0x80 | (u & 0x3F));
            } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
                base64(start, name, value, prefix);
                return;
            } else {
                d[k++] = char(0xE0 | (c >> 12));
                d[k++] = char(0x80 | ((c >> 6) & 0x3F));
                d[k++] = char(0x80 | (c & 0x3F));
            }
        }
        d[k++] = '"';
        m_len += k;
    }
    // name64="..." from start on: Base64 of the UTF-16LE form of the prefix and value.
    void base64(size_t start, Lit name, const QString& value, Lit prefix)
    {
        m_len = start;
        const QString full = QLatin1String(prefix.s, int(prefix.n)) + value;
        QByteArray utf16;
        utf16.reserve(full.size() * 2);
        for (const QChar ch : full) {
            utf16.append(char(ch.unicode() & 0xFF));
            utf16.append(char(ch.unicode() >> 8));
        }
        raw(' ');
        raw(name);
        raw("64=\"");
        bytes(utf16.toBase64());
        raw('"');
    }
    Q_ALWAYS_INLINE void attr(Lit name, qint64 n) { numberAttr(name, "", n); }

    // Hands the bytes collected so far to the writer once a chunk is full.
    void maybeFlush()
    {
        if (m_writer && m_len >= m_chunk)
            flush();
    }
    bool flush()
    {
        if (!m_writer || m_len == 0)
            return m_ok;
        if (m_ok)
            m_ok = EVP_DigestUpdate(m_hash, m_store.data(), m_len) == 1
                   && m_writer->write(m_store.data(), qint64(m_len));
        m_len = 0;
        return m_ok;
    }
    // Lower-case hex of the SHA-256 over every byte flushed so far.
    QByteArray digest()
    {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_hash, md, &len) != 1) {
            m_ok = false;
            return QByteArray();
        }
        return QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex();
    }

private:
    // The small writers are inlined where they are called, so that the
    // lengths of the literals are known there and their copies are a few
    // moves instead of calls.
    // Room for n more bytes at the end; the buffer grows for a long value.
    Q_ALWAYS_INLINE char* room(size_t n)
    {
        if (m_len + n > m_store.size())
            m_store.resize(std::max(m_store.size() * 2, m_len + n));
        return m_store.data() + m_len;
    }
    Q_ALWAYS_INLINE void put(const char* s, size_t n)
    {
        std::memcpy(room(n), s, n);
        m_len += n;
    }
    // ' name="'
    Q_ALWAYS_INLINE void open(Lit name)
    {
        const size_t n = name.n;
        char* d = room(n + 3);
        d[0] = ' ';
        std::memcpy(d + 1, name.s, n);
        d[n + 1] = '=';
        d[n + 2] = '"';
        m_len += n + 3;
    }
    Q_ALWAYS_INLINE void numberText(Lit prefix, qint64 n)
    {
        // Digits by hand: QByteArray::number would allocate for each value.
        char digits[24];
        char* end = digits + sizeof digits;
        char* p = end;
        quint64 u = n < 0 ? quint64(0) - quint64(n) : quint64(n);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (n < 0)
            *--p = '-';
        raw(prefix);
        put(p, size_t(end - p));
    }
    Q_ALWAYS_INLINE void numberAttr(Lit name, Lit prefix, qint64 n)
    {
        open(name);
        numberText(prefix, n);
        raw('"');
    }

    CaseFileWriter* m_writer = nullptr;
    EVP_MD_CTX* m_hash = nullptr;
    std::vector<char> m_store;
    size_t m_len = 0;
    size_t m_chunk = 0; // the writer's chunk size
    bool m_ok = true;
    QString m_tooLong;
    const QString* m_lastName = nullptr;
};

void writeKey(XmlOut& w, const DataPathSegment& k)
{
    w.text("n", k.name);
    if (!k.person.isNull())
        w.text("p", QString(k.person));
    if (k.index != 0)
        w.attr("x", k.index);
    if (k.nummer >= 0)
        w.attr("u", k.nummer);
    if (k.variante != 0)
        w.attr("a", k.variante);
}

void writeChild(XmlOut& w, const Varlist& child, int depth);

void writeList(XmlOut& w, const Varlist& list, int depth)
{
    for (const Variable* v : list.variables()) {
        w.indent(depth);
        w.raw("<v");
        w.nameNext(&v->getName());
        w.text("n", v->getName());
        if (v->getIndex() != 0)
            w.attr("i", v->getIndex());
        if (!v->value().isNull())
            w.value("w", v->value());
        if (!v->defaultValue().isNull())
            w.value("d", v->defaultValue());
        w.raw("/>\n");
        w.nameNext(nullptr);
        w.maybeFlush();
    }
    // Packed children first, as in the tree, each made into its record for
    // the moment it is written.
    list.visitPacked([&w, depth](const Varlist& child) { writeChild(w, child, depth); });
    for (const Varlist* child : list.heldChildren())
        writeChild(w, *child, depth);
}

void writeChild(XmlOut& w, const Varlist& child, int depth)
{
    const auto* rec = dynamic_cast<const DatenBase*>(&child);
    if (rec && rec->hasFlag(DatenBase::FlagNichtSichern))
        return; // computed, not part of the case
    w.indent(depth);
    if (rec) {
        w.raw("<r");
        writeKey(w, rec->key());
        if (rec->getClassName() != rec->getName())
            w.text("c", rec->getClassName());
        if (rec->getFlags() != 0)
            w.attr("f", qint64(rec->getFlags()));
        if (rec->isAssistent())
            w.raw(" as=\"1\"");
        // The hashes of the receipts taken into the record (format 1.5).
        if (!rec->getVaStBelegHashList().isEmpty())
            w.text("bh", rec->getVaStBelegHashList().join(QLatin1Char(' ')));
        if (!rec->getVaStBelegHashVorjahrList().isEmpty())
            w.text("bhv", rec->getVaStBelegHashVorjahrList().join(QLatin1Char(' ')));
    } else {
        w.raw("<g");
        writeKey(w, child.key());
    }
    w.raw(">\n");
    writeList(w, child, depth + 1);
    w.indent(depth);
    w.raw(rec ? "</r>\n" : "</g>\n");
    w.maybeFlush();
}

void writeData(XmlOut& w, const Steuer& steuer)
{
    w.raw(" <daten");
    if (steuer.getFlags() != 0)
        w.attr("f", qint64(steuer.getFlags()));
    w.raw(">\n");
    writeList(w, steuer, 2);
    // The theme filter and its companion word (format 1.4), left out while
    // neither filters anything.
    if (steuer.getThemenfilter() != Steuer::KeinThemenfilter
        || steuer.getThemenfilterFlags() != Steuer::KeinThemenfilter) {
        w.raw("  <themenfilter w=\"");
        w.unsignedNumber(steuer.getThemenfilter());
        w.raw("\" n=\"");
        w.unsignedNumber(steuer.getThemenfilterFlags());
        w.raw("\"/>\n");
    }
    // The case's documents (format 1.2), inside the data so that a
    // protected case keeps them encrypted as well.
    if (!steuer.documents().isEmpty()) {
        w.raw("  <dokumente>\n");
        for (const CaseDocument& doc : steuer.documents()) {
            w.raw("   <dok");
            w.text("id", doc.uuid);
            w.text("n", doc.name);
            w.raw(">");
            w.bytes(doc.data.toBase64());
            w.raw("</dok>\n");
            w.maybeFlush();
        }
        w.raw("  </dokumente>\n");
    }
    // The case's protocol (format 1.3), last in the data.
    if (!steuer.protokoll().isEmpty()) {
        w.raw("  <protokoll>\n");
        for (const Protokoll_::Entry& e : steuer.protokoll().entries()) {
            w.raw("   <e");
            w.attr("a", e.aktion);
            if (e.nummer != 0)
                w.attr("n", e.nummer);
            if (!e.text.isEmpty())
                w.text("t", e.text);
            if (e.zeit.isValid())
                w.text("z", e.zeit.toString(Qt::ISODate));
            if (e.sitzung != 0)
                w.attr("s", e.sitzung);
            if (e.idWo != 0)
                w.attr("w", e.idWo);
            if (e.daten != 0)
                w.attr("d", qint64(e.daten));
            w.raw("/>\n");
        }
        w.raw("  </protokoll>\n");
    }
    w.raw(" </daten>\n");
}

void writePersons(XmlOut& w, const QList<CasePerson>& personen, bool withNames, const char* indent)
{
    for (int i = 0; i < personen.size(); ++i) {
        const CasePerson& p = personen.at(i);
        w.rawz(indent);
        w.raw("<person");
        w.attr("index", i);
        if (withNames) {
            w.text("name", p.name);
            if (p.verstorben.isValid())
                w.text("verstorben", p.verstorben.toQDate().toString(Qt::ISODate));
        }
        w.raw("/>\n");
    }
}

void writeProps(XmlOut& w, const FilePropertiesDict& props, const char* indent)
{
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        w.rawz(indent);
        w.raw("<p");
        w.nameNext(&it.key());
        w.text("k", it.key());
        w.text("v", it.value().toStorageText());
        w.raw("/>\n");
        w.nameNext(nullptr);
    }
}

} // namespace

namespace CaseFile {

DB_ERROR writeCase(const QString& path, const Steuer& steuer, const FilePropertiesDict& properties,
                   QString* errorText)
{
    // The password is never written in the clear, whatever the caller holds.
    FilePropertiesDict props = properties;
    const QString pwKey = QLatin1String(FallInfo::KeyPasswort);
    const QString pw = props.value(pwKey).toQString();
    if (!pw.isEmpty() && !CasePassword::isVerifier(pw))
        props.insert(pwKey, DatenTyp(CasePassword::makeVerifier(pw)));
    // A protected case is written encrypted, never in the clear: when this
    // process does not know its key yet, the password is asked for, and
    // without it nothing is written.
    QByteArray key;
    if (FallInfo::isPasswortgeschuetzt(props)) {
        QString verifier = props.value(pwKey).toQString();
        QString current;
        key = CasePassword::dataKey(verifier, &current);
        if (key.isEmpty() && CasePassword::isVerifier(verifier)
            && CasePassword::ask(path, verifier, props.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString()))
            key = CasePassword::dataKey(verifier, &current);
        if (key.isEmpty()) {
            kx_logError(QStringLiteral("Falldatei %1: Kennwort des geschützten Falls unbekannt, nichts gespeichert").arg(path));
            if (errorText)
                *errorText = CaseFile::errorText(ErrNoKey);
            return ErrNoKey;
        }
        if (current != verifier)
            props.insert(pwKey, DatenTyp(current));
    }

    CaseFileWriter writer(path);
    auto failed = [&]() {
        const QString why = writer.errorString().isEmpty() ? QStringLiteral("Schreibfehler") : writer.errorString();
        kx_logError(QStringLiteral("Falldatei %1 konnte nicht geschrieben werden: %2").arg(path, why));
        if (errorText)
            *errorText = why;
        const DB_ERROR r = writer.result();
        return r == Ok ? DB_ERROR(ErrWrite) : r;
    };
    if (!writer.open())
        return failed();

    // A protected case keeps in the clear only what the open dialog needs
    // before the password; the names and the other properties are encrypted
    // with the data, and every clear byte is bound to them.
    const bool sealed = !key.isEmpty();
    FilePropertiesDict clearProps = props;
    FilePropertiesDict hiddenProps;
    if (sealed) {
        for (auto it = props.cbegin(); it != props.cend(); ++it) {
            if (!staysInClear(it.key())) {
                hiddenProps.insert(it.key(), it.value());
                clearProps.remove(it.key());
            }
        }
    }

    XmlOut front(nullptr);
    front.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<");
    front.rawz(RootElement);
    front.raw(" program=\"");
    front.rawz(ProgramId);
    front.raw("\" format=\"");
    front.number(FormatMajor);
    front.raw('.');
    front.number(FormatMinor);
    front.raw("\">\n <header>\n  <modus>");
    front.unsignedNumber(steuer.getModi());
    front.raw("</modus>\n  <steuerjahr>");
    front.number(steuer.getSteuerjahr());
    front.raw("</steuerjahr>\n  <vorjahr>");
    const int programYear = GlobalInst::instance().getSteuerjahr();
    const bool vorjahr = steuer.isVorjahresdaten() || (programYear > 0 && steuer.getSteuerjahr() < programYear);
    front.raw(vorjahr ? "1" : "0");
    front.raw("</vorjahr>\n  <gespeichert>");
    const QDateTime gespeichert = QDateTime::currentDateTime();
    front.bytes(gespeichert.toString(Qt::ISODate).toLatin1());
    front.raw("</gespeichert>\n  <personen>\n");
    writePersons(front, steuer.personen(), !sealed, "   ");
    front.raw("  </personen>\n </header>\n <fileproperties>\n");
    writeProps(front, clearProps, "  ");
    front.raw(" </fileproperties>\n");
    if (sealed)
        front.raw(' '); // the indent of the encrypted part: the clear front ends where its tag begins

    // A value longer than any reader takes refuses the whole save.
    const auto tooLong = [&](const XmlOut& out) {
        if (out.tooLong().isEmpty())
            return false;
        kx_logError(QStringLiteral("Falldatei %1: die Angabe %2 ist länger als %3 Bytes, nichts gespeichert")
                        .arg(path, out.tooLong())
                        .arg(CaseFile::MaxAttributeSize));
        if (errorText)
            *errorText = CaseFile::errorText(ErrValueTooLong);
        return true;
    };
    if (tooLong(front))
        return ErrValueTooLong;
    XmlOut w(&writer);
    const QByteArray frontBytes = front.collected();
    front.wipe();
    w.bytes(frontBytes);
    if (!sealed) {
        writeData(w, steuer);
        if (tooLong(w))
            return ErrValueTooLong;
    } else {
        XmlOut plain(nullptr);
        plain.raw("<inhalt>\n<kopf>\n <personen>\n");
        writePersons(plain, steuer.personen(), true, "  ");
        plain.raw(" </personen>\n <fileproperties>\n");
        writeProps(plain, hiddenProps, "  ");
        plain.raw(" </fileproperties>\n</kopf>\n");
        writeData(plain, steuer);
        plain.raw("</inhalt>\n");
        if (tooLong(plain))
            return ErrValueTooLong;
        QByteArray clear = plain.collected();
        const QByteArray box = CasePassword::seal(key, clear, sealedContextOfFront(frontBytes));
        clear.fill('\0');
        plain.wipe();
        if (box.isEmpty()) {
            kx_logError(QStringLiteral("Falldatei %1: Verschlüsselung fehlgeschlagen").arg(path));
            return ErrWrite;
        }
        w.bytes(SealedTag);
        w.raw(" verfahren=\"aes-256-gcm\">");
        w.bytes(box.toBase64());
        w.raw("</geschuetzt>\n");
    }

    bool ok = w.flush();
    const QByteArray digest = w.digest();
    ok = ok && w.ok() && writer.write(ChecksumTag + digest + ChecksumEnd + "\n</" + RootElement + ">\n");
    ok = ok && writer.commit();
    if (!ok)
        return failed();
    steuer.setLetzteBearbeitung(gespeichert);
    return Ok;
}

} // namespace CaseFile
