#include "casefile.h"

#include "autosavestore.h"
#include "casefilewriter.h"
#include "casepassword.h"
#include <platform/core/datenbaseregistry.h>
#include "dateifabrik.h"
#include "fallinfo.h"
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

#include <algorithm>
#include <cstring>
#include <vector>

#include <openssl/evp.h>

namespace {

const QString ElHeader = QStringLiteral("header");
const QString ElProps = QStringLiteral("fileproperties");
const QString ElData = QStringLiteral("daten");
const QByteArray ChecksumTag = QByteArrayLiteral("<pruefsumme>");
const QByteArray ChecksumEnd = QByteArrayLiteral("</pruefsumme>");

// The text of attribute name (or its Base64 form); null when neither is
// there. *ok turns false for a malformed Base64 form.
QString readText(const QXmlStreamAttributes& a, const QString& name, bool* ok = nullptr)
{
    if (a.hasAttribute(name))
        return a.value(name).toString();
    const QString coded = name + QStringLiteral("64");
    if (!a.hasAttribute(coded))
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(a.value(coded).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() % 2 != 0) {
        if (ok)
            *ok = false;
        return QString();
    }
    QString text;
    text.reserve(decoded.decoded.size() / 2);
    for (int i = 0; i < decoded.decoded.size(); i += 2)
        text.append(QChar(ushort(uchar(decoded.decoded[i]) | (uchar(decoded.decoded[i + 1]) << 8))));
    return text.isNull() ? QStringLiteral("") : text;
}

bool hasText(const QXmlStreamAttributes& a, const QString& name)
{
    return a.hasAttribute(name) || a.hasAttribute(name + QStringLiteral("64"));
}

// ---- writing ---------------------------------------------------------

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
        m_store.resize(size_t(writer ? CaseFileWriter::chunkSize() : 64 * 1024) + 4096);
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

    void raw(const char* s) { put(s, std::strlen(s)); }
    void raw(const QByteArray& s) { put(s.constData(), size_t(s.size())); }
    void raw(char c)
    {
        char* d = room(1);
        *d = c;
        m_len += 1;
    }
    void number(qint64 n) { numberText("", n); }
    void unsignedNumber(quint64 n) { raw(QByteArray::number(n)); }

    // A value in its typed text form (DatenTyp::toStorageText), written
    // without building the text first for the common types.
    void value(const char* name, const DatenTyp& v)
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
            int y = 0, m = 0, d = 0;
            v.toZDate().toQDate().getDate(&y, &m, &d);
            if (y < 1 || y > 9999)
                break;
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
    void text(const char* name, const QString& value, const char* prefix = nullptr)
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
        const size_t valueBytes = m_len - start - std::strlen(name) - 4; // ' name="' (or 64=") and '"'
        if (qint64(valueBytes) > CaseFile::MaxAttributeSize) {
            m_len = start;
            m_ok = false;
            if (m_tooLong.isEmpty())
                m_tooLong = !m_lastName || m_lastName->isEmpty() ? QString::fromLatin1(name) : *m_lastName;
        }
    }
    // The name of the first value that was too long; empty when none.
    QString tooLong() const { return m_tooLong; }
    // The name of the variable or property being written, for tooLong;
    // null after its element (a name lives as long as its element is
    // written: it is not copied for each).
    void nameNext(const QString* name) { m_lastName = name; }

    void textUnbounded(const char* name, const QString& value, const char* prefix)
    {
        const ushort* src = value.utf16();
        const int n = value.size();
        const size_t start = m_len;
        open(name);
        if (prefix)
            raw(prefix);
        // One pass writes the UTF-8 with the XML escapes as it goes (at most
        // six bytes a character, "&quot;"); a character XML cannot carry
        // turns it back and the value goes as Base64.
        char* d = room(size_t(n) * 6 + 1);
        size_t k = 0;
        for (int i = 0; i < n; ++i) {
            const ushort c = src[i];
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
    void base64(size_t start, const char* name, const QString& value, const char* prefix)
    {
        m_len = start;
        const QString full = prefix ? QLatin1String(prefix) + value : value;
        QByteArray utf16;
        utf16.reserve(full.size() * 2);
        for (const QChar ch : full) {
            utf16.append(char(ch.unicode() & 0xFF));
            utf16.append(char(ch.unicode() >> 8));
        }
        raw(' ');
        raw(name);
        raw("64=\"");
        raw(utf16.toBase64());
        raw('"');
    }
    void attr(const char* name, qint64 n) { numberAttr(name, "", n); }

    // Hands the bytes collected so far to the writer once a chunk is full.
    void maybeFlush()
    {
        if (m_writer && m_len >= size_t(CaseFileWriter::chunkSize()))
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
    // Room for n more bytes at the end; the buffer grows for a long value.
    char* room(size_t n)
    {
        if (m_len + n > m_store.size())
            m_store.resize(std::max(m_store.size() * 2, m_len + n));
        return m_store.data() + m_len;
    }
    void put(const char* s, size_t n)
    {
        std::memcpy(room(n), s, n);
        m_len += n;
    }
    // ' name="'
    void open(const char* name)
    {
        const size_t n = std::strlen(name);
        char* d = room(n + 3);
        d[0] = ' ';
        std::memcpy(d + 1, name, n);
        d[n + 1] = '=';
        d[n + 2] = '"';
        m_len += n + 3;
    }
    void numberText(const char* prefix, qint64 n)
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
    void numberAttr(const char* name, const char* prefix, qint64 n)
    {
        open(name);
        numberText(prefix, n);
        raw('"');
    }

    CaseFileWriter* m_writer = nullptr;
    EVP_MD_CTX* m_hash = nullptr;
    std::vector<char> m_store;
    size_t m_len = 0;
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
    const QByteArray indent(depth, ' ');
    for (const Variable* v : list.variables()) {
        w.raw(indent);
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
    const QByteArray indent(depth, ' ');
    w.raw(indent);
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
    w.raw(indent);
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
            w.raw(doc.data.toBase64());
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

// What the encrypted part of a protected case is bound to. Up to format
// 1.4 its verifier, so neither can be swapped for another's; from 1.5 every
// byte of the file before the encrypted part (the header left in the
// clear, the verifier among it), so no byte of it can be altered.
QByteArray sealedContext(const QString& verifier)
{
    return QByteArrayLiteral("quon-fall-1:") + verifier.toUtf8();
}
QByteArray sealedContextOfFront(const QByteArray& front)
{
    return QByteArrayLiteral("quon-fall-2:") + front;
}

const QByteArray SealedTag = QByteArrayLiteral("<geschuetzt");

// The file properties a protected case keeps in the clear: what the open
// dialog needs before the password (that the case is protected, the
// verifier to check the password against, the hint shown with the question).
bool staysInClear(const QString& key)
{
    return key == QLatin1String(FallInfo::KeyPasswort) || key == QLatin1String(FallInfo::KeyPasswortschutz)
           || key == QLatin1String(FallInfo::KeyPasswortHint);
}

void writePersons(XmlOut& w, const QList<CasePerson>& personen, bool withNames, const char* indent)
{
    for (int i = 0; i < personen.size(); ++i) {
        const CasePerson& p = personen.at(i);
        w.raw(indent);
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
        w.raw(indent);
        w.raw("<p");
        w.nameNext(&it.key());
        w.text("k", it.key());
        w.text("v", it.value().toStorageText());
        w.raw("/>\n");
        w.nameNext(nullptr);
    }
}

// ---- reading ---------------------------------------------------------

// Follows the bytes of an XML text piece by piece and notes an attribute
// value longer than MaxAttributeSize, before the XML reader takes it in.
// Inside "<!" and "<?" constructs no quotes are counted.
class AttributeBound
{
public:
    // False once a value ran past the bound.
    bool feed(const char* data, qint64 size)
    {
        const char* p = data;
        const char* const end = data + size;
        while (p < end && !m_exceeded) {
            switch (m_state) {
            case Text: {
                const void* lt = std::memchr(p, '<', size_t(end - p));
                if (!lt)
                    return true;
                p = static_cast<const char*>(lt) + 1;
                m_state = TagOpen;
                break;
            }
            case TagOpen:
                m_state = (*p == '!' || *p == '?') ? Markup : Tag;
                if (m_state == Tag)
                    continue;
                ++p;
                break;
            case Tag:
                if (*p == '"' || *p == '\'') {
                    m_quote = *p;
                    m_run = 0;
                    m_state = Quoted;
                } else if (*p == '>') {
                    m_state = Text;
                }
                ++p;
                break;
            case Quoted: {
                const void* q = std::memchr(p, m_quote, size_t(end - p));
                const char* stop = q ? static_cast<const char*>(q) : end;
                m_run += stop - p;
                m_exceeded = m_run > CaseFile::MaxAttributeSize;
                p = stop;
                if (q) {
                    m_state = Tag;
                    ++p;
                }
                break;
            }
            case Markup: {
                const void* gt = std::memchr(p, '>', size_t(end - p));
                if (!gt)
                    return true;
                p = static_cast<const char*>(gt) + 1;
                m_state = Text;
                break;
            }
            }
        }
        return !m_exceeded;
    }
    bool exceeded() const { return m_exceeded; }

private:
    enum State { Text, TagOpen, Tag, Quoted, Markup };
    State m_state = Text;
    char m_quote = '"';
    qint64 m_run = 0;
    bool m_exceeded = false;
};

// The file as the XML reader sees it: read in pieces (the file is never
// held whole), every byte before the checksum tag hashed on the way, and
// nothing past the limit handed out.
class HashingDevice : public QIODevice
{
public:
    HashingDevice(QFile& file, qint64 hashUpTo, qint64 limit)
        : m_file(file), m_hashUpTo(hashUpTo), m_limit(limit), m_hash(EVP_MD_CTX_new())
    {
        if (m_hash)
            EVP_DigestInit_ex(m_hash, EVP_sha256(), nullptr);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~HashingDevice() override
    {
        if (m_hash)
            EVP_MD_CTX_free(m_hash);
    }
    qint64 size() const override { return qMin(m_file.size(), m_limit); }
    // The reader sees no byte past the limit (the front of the file first,
    // then the whole file).
    void setLimit(qint64 limit) { m_limit = limit; }
    bool failed() const { return m_failed; }
    // Hashes what the XML reader left unread up to the tag; then the
    // digest in lower-case hex.
    QByteArray digest()
    {
        char buf[64 * 1024];
        while (!m_failed && m_pos < m_hashUpTo) {
            const qint64 n = readData(buf, qMin<qint64>(sizeof buf, m_hashUpTo - m_pos));
            if (n <= 0)
                break;
        }
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (m_failed || m_pos < m_hashUpTo || !m_hash || EVP_DigestFinal_ex(m_hash, md, &len) != 1)
            return QByteArray();
        return QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex();
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (m_failed)
            return -1;
        max = qMin(max, m_limit - m_pos);
        if (max <= 0)
            return 0;
        const qint64 n = m_file.read(data, max);
        if (n < 0) {
            m_failed = true;
            return -1;
        }
        if (!m_attributes.feed(data, n))
            return -1; // the reader stops here: damaged
        if (m_hash && m_pos < m_hashUpTo)
            EVP_DigestUpdate(m_hash, data, size_t(qMin(n, m_hashUpTo - m_pos)));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_file;
    AttributeBound m_attributes;
    qint64 m_hashUpTo;
    qint64 m_limit;
    qint64 m_pos = 0;
    EVP_MD_CTX* m_hash;
    bool m_failed = false;
};


struct Reader {
    QXmlStreamReader xml;
    QStringList remarks;
    bool damaged = false;
    int minor = 0;
    int depth = 0;
    bool startsAsCaseFile = false; // the raw bytes open with our root element
    static constexpr int MaxDepth = 256; // deeper trees come from no case: a crafted file

    void remark(const QString& text)
    {
        if (remarks.size() < 50)
            remarks << text;
    }

    // Reads the root element's start; answers 0 or the error.
    DB_ERROR readRoot()
    {
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::StartDocument || t == QXmlStreamReader::Comment
                || t == QXmlStreamReader::DTD || t == QXmlStreamReader::ProcessingInstruction
                || (t == QXmlStreamReader::Characters && xml.isWhitespace()))
                continue;
            if (t != QXmlStreamReader::StartElement)
                break;
            if (xml.name() != QLatin1String(CaseFile::RootElement)
                || xml.attributes().value(QStringLiteral("program")) != QLatin1String(CaseFile::ProgramId))
                return CaseFile::ErrForeign;
            const QStringList version = xml.attributes().value(QStringLiteral("format")).toString().split('.');
            bool okMajor = false, okMinor = false;
            const int major = version.value(0).toInt(&okMajor);
            minor = version.value(1).toInt(&okMinor);
            if (version.size() != 2 || !okMajor || !okMinor || major < 1)
                return CaseFile::ErrDamaged;
            if (major > CaseFile::FormatMajor)
                return CaseFile::ErrNewerFormat;
            return CaseFile::Ok;
        }
        // No root element. When the file starts as one of ours, the XML
        // reader stopped on broken content (such as invalid UTF-8 it met
        // while decoding ahead): the file is damaged. Else it is not one of
        // our files.
        return startsAsCaseFile ? CaseFile::ErrDamaged : CaseFile::ErrForeign;
    }

    void skipUnknown(const QString& where)
    {
        remark(QStringLiteral("Unbekannter Eintrag \"%1\" in %2 übersprungen").arg(xml.name().toString(), where));
        xml.skipCurrentElement();
    }

    int intAttr(const QString& name, int def = 0)
    {
        const QStringRef v = xml.attributes().value(name);
        if (v.isEmpty())
            return def;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok)
            damaged = true;
        return int(n);
    }

    bool readHeader(CaseFileHeader& h)
    {
        bool haveMode = false, haveYear = false;
        while (xml.readNextStartElement()) {
            const QStringRef n = xml.name();
            if (n == QLatin1String("modus")) {
                bool ok = false;
                h.modi = xml.readElementText().toUInt(&ok);
                haveMode = ok;
            } else if (n == QLatin1String("steuerjahr")) {
                bool ok = false;
                h.steuerjahr = xml.readElementText().toInt(&ok);
                haveYear = ok && h.steuerjahr > 1900 && h.steuerjahr < 3000;
            } else if (n == QLatin1String("vorjahr")) {
                h.vorjahr = xml.readElementText() == QLatin1String("1");
            } else if (n == QLatin1String("gespeichert")) {
                h.gespeichert = QDateTime::fromString(xml.readElementText(), Qt::ISODate);
            } else if (n == QLatin1String("personen")) {
                readPersons(h.personen);
            } else {
                skipUnknown(ElHeader);
            }
        }
        if (!haveMode || !haveYear)
            damaged = true;
        return !xml.hasError() && !damaged;
    }

    void readPersons(QList<CasePerson>& personen)
    {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("person")) {
                skipUnknown(QStringLiteral("personen"));
                continue;
            }
            CasePerson p;
            bool ok = true;
            p.name = readText(xml.attributes(), QStringLiteral("name"), &ok);
            if (!ok)
                damaged = true;
            const QString died = xml.attributes().value(QStringLiteral("verstorben")).toString();
            if (!died.isEmpty()) {
                p.verstorben = zDate(QDate::fromString(died, Qt::ISODate));
                if (!p.verstorben.isValid())
                    damaged = true;
            }
            personen << p;
            xml.skipCurrentElement();
        }
    }

    bool readProps(FilePropertiesDict& props)
    {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("p")) {
                skipUnknown(ElProps);
                continue;
            }
            bool okText = true;
            const QString key = readText(xml.attributes(), QStringLiteral("k"), &okText);
            bool ok = false;
            const DatenTyp value = DatenTyp::fromStorageText(readText(xml.attributes(), QStringLiteral("v"), &okText), &ok);
            ok = ok && okText;
            if (key.isEmpty() || !ok)
                remark(QStringLiteral("Ungültige Falleigenschaft \"%1\" übersprungen").arg(key));
            else
                props.insert(key, value);
            xml.skipCurrentElement();
        }
        return !xml.hasError();
    }

    bool readKey(DataPathSegment& k)
    {
        const QXmlStreamAttributes a = xml.attributes();
        bool ok = true;
        k.name = readText(a, QStringLiteral("n"), &ok);
        if (!ok)
            return false;
        const QString p = a.value(QStringLiteral("p")).toString();
        if (p.size() > 1)
            return false;
        k.person = p.isEmpty() ? QChar() : p.at(0);
        k.index = intAttr(QStringLiteral("x"));
        k.nummer = intAttr(QStringLiteral("u"), -1);
        k.variante = intAttr(QStringLiteral("a"));
        return !damaged;
    }

    void readList(Varlist& list)
    {
        while (!damaged && xml.readNextStartElement()) {
            const QStringRef n = xml.name();
            if (n == QLatin1String("v")) {
                const QXmlStreamAttributes a = xml.attributes();
                bool okText = true, okW = true, okD = true;
                const QString name = readText(a, QStringLiteral("n"), &okText);
                const int index = intAttr(QStringLiteral("i"));
                DatenTyp value, def;
                if (hasText(a, QStringLiteral("w")))
                    value = DatenTyp::fromStorageText(readText(a, QStringLiteral("w"), &okText), &okW);
                if (hasText(a, QStringLiteral("d")))
                    def = DatenTyp::fromStorageText(readText(a, QStringLiteral("d"), &okText), &okD);
                okW = okW && okText;
                if (name.isEmpty() || !okW || !okD) {
                    remark(QStringLiteral("Ungültiger Wert \"%1\" in %2 übersprungen").arg(name, list.getName()));
                } else {
                    Variable* var = list.addVar(name, def, index);
                    var->setValue(value);
                }
                xml.skipCurrentElement();
            } else if (n == QLatin1String("r") || n == QLatin1String("g")) {
                DataPathSegment key;
                if (!readKey(key)) {
                    damaged = true;
                    return;
                }
                std::unique_ptr<Varlist> child;
                if (n == QLatin1String("r")) {
                    const QString cls = hasText(xml.attributes(), QStringLiteral("c"))
                                            ? readText(xml.attributes(), QStringLiteral("c"))
                                            : key.name;
                    std::unique_ptr<DatenBase> rec;
                    if (DatenBaseRegistry::isRegistered(cls))
                        rec.reset(DatenBaseRegistry::create(cls));
                    if (!rec)
                        rec = std::make_unique<DatenBase>(key.name, cls);
                    rec->setKey(key);
                    rec->setFlags(quint32(xml.attributes().value(QStringLiteral("f")).toULongLong()));
                    rec->setIsAssistent(xml.attributes().value(QStringLiteral("as")) == QLatin1String("1"));
                    rec->setVaStBelegHashList(readText(xml.attributes(), QStringLiteral("bh"))
                                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts));
                    rec->setVaStBelegHashVorjahrList(readText(xml.attributes(), QStringLiteral("bhv"))
                                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts));
                    child = std::move(rec);
                } else {
                    child = std::make_unique<Varlist>(key.name);
                    child->setKey(key);
                }
                if (++depth > MaxDepth) {
                    damaged = true;
                    return;
                }
                readList(*child);
                --depth;
                list.addOrPackChild(std::move(child));
            } else if (n == QLatin1String("themenfilter") && depth == 0 && dynamic_cast<Steuer*>(&list)) {
                readThemeFilter(static_cast<Steuer&>(list));
            } else if (n == QLatin1String("dokumente") && depth == 0 && dynamic_cast<Steuer*>(&list)) {
                readDocuments(static_cast<Steuer&>(list));
            } else if (n == QLatin1String("protokoll") && depth == 0 && dynamic_cast<Steuer*>(&list)) {
                readProtocol(static_cast<Steuer&>(list));
            } else {
                skipUnknown(list.getName());
            }
        }
    }

    // The theme filter words; a word that is no unsigned number damages the file.
    void readThemeFilter(Steuer& steuer)
    {
        const QXmlStreamAttributes a = xml.attributes();
        bool okW = true, okN = true;
        const quint32 word = a.hasAttribute(QStringLiteral("w")) ? a.value(QStringLiteral("w")).toUInt(&okW) : Steuer::KeinThemenfilter;
        const quint32 flags = a.hasAttribute(QStringLiteral("n")) ? a.value(QStringLiteral("n")).toUInt(&okN) : Steuer::KeinThemenfilter;
        if (!okW || !okN) {
            damaged = true;
            return;
        }
        steuer.setThemenfilter(word);
        steuer.setThemenfilterFlags(flags);
        xml.skipCurrentElement();
    }

    // The documents of the case; a damaged entry damages the file.
    void readDocuments(Steuer& steuer)
    {
        while (!damaged && xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("dok")) {
                skipUnknown(QStringLiteral("dokumente"));
                continue;
            }
            bool ok = true;
            CaseDocument doc;
            doc.uuid = readText(xml.attributes(), QStringLiteral("id"), &ok);
            doc.name = readText(xml.attributes(), QStringLiteral("n"), &ok);
            const auto bytes = QByteArray::fromBase64Encoding(xml.readElementText().toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
            if (!ok || !bytes || doc.uuid.isEmpty()) {
                damaged = true;
                return;
            }
            doc.data = bytes.decoded;
            steuer.documents().append(doc);
        }
    }

    // The case's protocol; an entry without a valid action code damages the file.
    void readProtocol(Steuer& steuer)
    {
        while (!damaged && xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("e")) {
                skipUnknown(QStringLiteral("protokoll"));
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            bool okA = false;
            bool ok = true;
            Protokoll_::Entry e;
            e.aktion = a.value(QStringLiteral("a")).toInt(&okA);
            e.nummer = intAttr(QStringLiteral("n"));
            if (hasText(a, QStringLiteral("t")))
                e.text = readText(a, QStringLiteral("t"), &ok);
            if (hasText(a, QStringLiteral("z")))
                e.zeit = QDateTime::fromString(readText(a, QStringLiteral("z"), &ok), Qt::ISODate);
            e.sitzung = intAttr(QStringLiteral("s"));
            e.idWo = intAttr(QStringLiteral("w"));
            e.daten = a.value(QStringLiteral("d")).toUInt();
            if (!okA || !ok) {
                damaged = true;
                return;
            }
            steuer.protokoll().append(e);
            xml.skipCurrentElement();
        }
    }

};

} // namespace

namespace CaseFile {

namespace {

// Checks that path names a readable, non-empty regular file of a size a
// case file can have.
DB_ERROR checkFile(const QString& path)
{
    if (path.isEmpty())
        return ErrNotAFile;
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return ErrNotAFile;
    if (fi.size() == 0)
        return ErrEmpty;
    if (fi.size() > MaxFileSize)
        return ErrTooLarge;
    return Ok;
}

// Whether the first bytes are the start of one of our files: the XML
// declaration, then the root element of this program.
bool startsAsCaseFile(QFile& file)
{
    const QByteArray head = file.peek(1024);
    const int root = head.indexOf(QByteArray("<") + RootElement);
    return root >= 0 && head.indexOf(QByteArray("program=\"") + ProgramId + '"', root) > root;
}

DB_ERROR readFront(Reader& r, CaseFileHeader& header, FilePropertiesDict& props)
{
    const DB_ERROR root = r.readRoot();
    if (root != Ok)
        return root;
    header.formatMajor = FormatMajor;
    header.formatMinor = r.minor;
    header.program = QLatin1String(ProgramId);
    if (!r.xml.readNextStartElement() || r.xml.name() != ElHeader)
        return ErrDamaged;
    if (!r.readHeader(header))
        return ErrDamaged;
    if (!r.xml.readNextStartElement() || r.xml.name() != ElProps)
        return ErrDamaged;
    if (!r.readProps(props))
        return ErrDamaged;
    // A verifier of a form this program cannot take (an iteration count
    // beyond the bound would keep each try busy for minutes) comes from no
    // real case.
    const QString verifier = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
    if (CasePassword::looksLikeVerifier(verifier) && !CasePassword::isVerifier(verifier))
        return ErrDamaged;
    return Ok;
}

struct Tail {
    qint64 tagAt = -1;     // offset of the checksum tag
    QByteArray stored;     // the checksum it holds
};

// The checksum sits at the end of the file: found in its last bytes, so
// the hash can be taken on the way through the file.
Tail readTail(QFile& file)
{
    Tail t;
    const qint64 size = file.size();
    const qint64 from = qMax<qint64>(0, size - 64 * 1024);
    if (!file.seek(from))
        return t;
    const QByteArray tail = file.read(size - from);
    file.seek(0);
    const int tag = tail.lastIndexOf(ChecksumTag);
    const int tagEnd = tag < 0 ? -1 : tail.indexOf(ChecksumEnd, tag);
    if (tag < 0 || tagEnd < 0)
        return t;
    t.tagAt = from + tag;
    t.stored = tail.mid(tag + ChecksumTag.size(), tagEnd - tag - ChecksumTag.size()).trimmed();
    return t;
}

// Whether the bytes before the checksum tag hash to the checksum the file
// holds: read once more, before a password is asked, so that a damaged
// protected file (a flipped byte in its verifier, say) is told as damage,
// not as a wrong password.
bool matchesItsChecksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const Tail tail = readTail(file);
    if (tail.tagAt < 0)
        return false;
    HashingDevice device(file, tail.tagAt, MaxFileSize);
    return !device.failed() && device.digest() == tail.stored;
}

// The bytes of the file before its encrypted part (format 1.5 binds them
// to it); empty when the file holds no such part within its front.
QByteArray frontBeforeSealed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray front = file.read(MaxFrontSize + SealedTag.size());
    const int at = front.indexOf(SealedTag);
    return at < 0 ? QByteArray() : front.left(at);
}

// The data of a protected case: decrypted with the case's key, asked from
// the user when this process does not know it yet. From format 1.5 the
// encrypted part also holds the persons' names and the file properties
// that are not left in the clear; they go into header and props.
DB_ERROR readSealed(Reader& r, const QString& path, Steuer& steuer, CaseFileHeader& header, FilePropertiesDict& props)
{
    if (r.xml.attributes().value(QStringLiteral("verfahren")) != QLatin1String("aes-256-gcm"))
        return ErrDamaged;
    const QString verifier = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
    if (!CasePassword::isVerifier(verifier))
        return ErrDamaged;
    const bool boundFront = r.minor >= 5;
    QByteArray context = sealedContext(verifier);
    if (boundFront) {
        const QByteArray front = frontBeforeSealed(path);
        if (front.isEmpty())
            return ErrDamaged;
        context = sealedContextOfFront(front);
    }
    const auto sealed = QByteArray::fromBase64Encoding(r.xml.readElementText().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (r.xml.hasError() || !sealed)
        return ErrDamaged;
    QByteArray key = CasePassword::dataKey(verifier);
    if (key.isEmpty()) {
        if (!matchesItsChecksum(path))
            return ErrDamaged;
        const QString hint = props.value(QLatin1String(FallInfo::KeyPasswortHint)).toQString();
        if (!CasePassword::ask(path, verifier, hint))
            return ErrPassword;
        key = CasePassword::dataKey(verifier);
    }
    QByteArray plain;
    if (!CasePassword::open(key, sealed.decoded, context, &plain))
        return ErrDamaged;
    if (!AttributeBound().feed(plain.constData(), plain.size()))
        return ErrDamaged;
    Reader inner;
    inner.minor = r.minor;
    inner.xml.addData(plain);
    if (!inner.xml.readNextStartElement())
        return ErrDamaged;
    if (boundFront) {
        if (inner.xml.name() != QLatin1String("inhalt") || !inner.xml.readNextStartElement()
            || inner.xml.name() != QLatin1String("kopf"))
            return ErrDamaged;
        QList<CasePerson> personen;
        FilePropertiesDict hidden;
        while (inner.xml.readNextStartElement()) {
            if (inner.xml.name() == QLatin1String("personen"))
                inner.readPersons(personen);
            else if (inner.xml.name() == ElProps)
                inner.readProps(hidden);
            else
                inner.skipUnknown(QStringLiteral("kopf"));
        }
        if (inner.damaged || inner.xml.hasError() || personen.size() != header.personen.size())
            return ErrDamaged;
        header.personen = personen;
        for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) {
            if (!staysInClear(it.key()))
                props.insert(it.key(), it.value());
        }
        if (!inner.xml.readNextStartElement())
            return ErrDamaged;
    }
    if (inner.xml.name() != ElData)
        return ErrDamaged;
    steuer.setFlags(quint32(inner.xml.attributes().value(QStringLiteral("f")).toULongLong()));
    inner.readList(steuer);
    while (!inner.damaged && !inner.xml.atEnd())
        inner.xml.readNext();
    for (const QString& remark : inner.remarks)
        r.remark(remark);
    if (inner.damaged || inner.xml.hasError())
        return ErrDamaged;
    return Ok;
}

struct KnownState {
    QString path;
    QByteArray checksum;
};

KnownState& knownState()
{
    static KnownState k;
    return k;
}

// The checksum at the end of the file, empty when it has none.
QByteArray checksumOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return readTail(file).stored;
}

// A case file checked (size, kind) and opened for reading.
DB_ERROR openChecked(QFile& file)
{
    const DB_ERROR error = checkFile(file.fileName());
    if (error != Ok)
        return error;
    return file.open(QIODevice::ReadOnly) ? Ok : ErrRead;
}

// An older file may hold a value only in a field the pages no longer show
// (the taxpayer's own tax office beside the couple's): the field that took
// its place, which the page shows with that value while it has none of its
// own, gets it, so the checks, the computation and the transmission read
// what the page shows. The older field stays as it was.
void takeOverOlderFields(DatenBase& record)
{
    if (const kxRecordSchema* schema = kxFormSchemas::schemaFor(record.GetPath()))
        for (const kxFieldSchema& field : schema->fields) {
            if (field.shownFrom.isEmpty())
                continue;
            const Variable* older = record.getVar(field.shownFrom);
            const Variable* own = record.getVar(field.name);
            if (!older || older->value().toQString().isEmpty() || (own && !own->value().toQString().isEmpty()))
                continue;
            if (Variable* taking = record.getVar(field.name, QString(), true))
                taking->setValue(older->value());
        }
    for (DatenBase* child : record.heldRecords())
        takeOverOlderFields(*child);
}

} // namespace

HeaderResult readHeader(const QString& path)
{
    HeaderResult result;
    QFile file(path);
    result.error = openChecked(file);
    if (result.error != Ok)
        return result;
    // Only the front is read, and no further than its bound.
    HashingDevice device(file, 0, MaxFrontSize);
    Reader r;
    r.startsAsCaseFile = startsAsCaseFile(file);
    r.xml.setDevice(&device);
    result.error = readFront(r, result.header, result.fileProperties);
    if (device.failed())
        result.error = ErrRead;
    return result;
}

LoadResult readCase(const QString& path)
{
    LoadResult result;
    QFile file(path);
    result.error = openChecked(file);
    if (result.error != Ok)
        return result;
    const Tail tail = readTail(file);
    HashingDevice device(file, tail.tagAt < 0 ? 0 : tail.tagAt, MaxFileSize);
    Reader r;
    r.startsAsCaseFile = startsAsCaseFile(file);
    r.xml.setDevice(&device);
    auto steuer = std::make_unique<Steuer>();
    device.setLimit(MaxFrontSize);
    result.error = readFront(r, result.header, steuer->fileProperties());
    device.setLimit(MaxFileSize);
    if (result.error == Ok && tail.tagAt < 0)
        result.error = ErrDamaged; // cut off before its checksum
    if (result.error != Ok)
        return result;

    if (!r.xml.readNextStartElement()) {
        result.error = ErrDamaged;
        return result;
    }
    if (r.xml.name() == ElData) {
        steuer->setFlags(quint32(r.xml.attributes().value(QStringLiteral("f")).toULongLong()));
        r.readList(*steuer);
    } else if (r.xml.name() == QLatin1String("geschuetzt")) {
        const DB_ERROR sealed = readSealed(r, path, *steuer, result.header, steuer->fileProperties());
        if (sealed != Ok) {
            result.error = sealed;
            return result;
        }
    } else {
        result.error = ErrDamaged;
        return result;
    }
    if (r.damaged || r.xml.hasError()) {
        result.error = device.failed() ? ErrRead : ErrDamaged;
        return result;
    }
    // The checksum, then the end of the root.
    bool checksumSeen = false;
    while (r.xml.readNextStartElement()) {
        if (r.xml.name() == QLatin1String("pruefsumme") && !checksumSeen) {
            checksumSeen = true;
            if (r.xml.readElementText().trimmed().toLatin1() != tail.stored)
                r.damaged = true;
        } else {
            r.skipUnknown(QLatin1String(RootElement));
        }
    }
    while (!r.xml.atEnd())
        r.xml.readNext();
    if (r.xml.hasError() || !checksumSeen || r.damaged) {
        result.error = device.failed() ? ErrRead : ErrDamaged;
        return result;
    }
    // Everything before the checksum must hash to it: a cut-off or altered
    // file is refused, and the case built aside is dropped.
    if (device.digest() != tail.stored) {
        result.error = device.failed() ? ErrRead : ErrDamaged;
        return result;
    }

    steuer->setModi(result.header.modi);
    steuer->setSteuerjahr(result.header.steuerjahr);
    steuer->setPersonen(result.header.personen);
    steuer->setLetzteBearbeitung(result.header.gespeichert);
    takeOverOlderFields(*steuer);
    steuer->ClearSichernNoetig();
    result.remarks = r.remarks;
    result.steuer = std::move(steuer);
    result.error = result.remarks.isEmpty() ? Ok : LoadedWithRemark;
    return result;
}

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
    front.raw(RootElement);
    front.raw(" program=\"");
    front.raw(ProgramId);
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
    front.raw(gespeichert.toString(Qt::ISODate).toLatin1());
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
    w.raw(frontBytes);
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
        w.raw(SealedTag);
        w.raw(" verfahren=\"aes-256-gcm\">");
        w.raw(box.toBase64());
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

void noteKnownState(const QString& path)
{
    KnownState& k = knownState();
    k.path = QFileInfo(path).absoluteFilePath();
    k.checksum = checksumOf(path);
}

void forgetKnownState()
{
    knownState() = KnownState();
}

bool changedSinceKnown(const QString& path)
{
    const KnownState& k = knownState();
    const QString file = QFileInfo(path).absoluteFilePath();
    if (k.path.isEmpty() || k.path != file || !QFileInfo(file).isFile())
        return false;
    return checksumOf(file) != k.checksum;
}

DB_ERROR checkYear(int fileYear, VORJAHRESDATEN kind)
{
    const int programYear = GlobalInst::instance().getSteuerjahr();
    if (programYear <= 0 || fileYear == programYear)
        return Ok;
    if (fileYear == programYear - 1)
        return kind == AlsVorjahr ? Ok : ErrPreviousYear;
    return ErrTaxYear;
}

bool fitsMode(quint32 fileMode, quint32 currentMode, VORJAHRESDATEN kind)
{
    if (currentMode == 0 || fileMode == currentMode)
        return true;
    // A wage-tax reduction case and a tax preview share their data; either
    // opens as the case in the other mode, but neither is a takeover source
    // for the other.
    const bool pair = (fileMode == FREIBETRAG && currentMode == PROGNOSE)
                      || (fileMode == PROGNOSE && currentMode == FREIBETRAG);
    return kind == AlsFall && pair;
}

} // namespace CaseFile

namespace KLT {
namespace global {

DB_ERROR kx_ladenDB(const QString& path, ProjektIndex slot, VORJAHRESDATEN kind,
                    DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags)
{
    using namespace CaseFile;
    if (!slot.isValid())
        return ErrNoCase;
    const HeaderResult head = readHeader(path);
    if (head.error != Ok) {
        kx_logWarning(QStringLiteral("Falldatei %1: Kopf nicht lesbar (%2)").arg(path).arg(head.error));
        return head.error;
    }
    // The mode first: a file of another mode is opened in its own mode, whose
    // year it is judged by there.
    if (!fitsMode(head.header.modi, KLT::Project::getCurrentModi(), kind))
        return ErrWrongKind;
    const DB_ERROR year = checkYear(head.header.steuerjahr, kind);
    if (year != Ok)
        return year;

    LoadResult loaded = readCase(path);
    if (!isSuccess(loaded.error)) {
        kx_logWarning(QStringLiteral("Falldatei %1 nicht geladen (%2)").arg(path).arg(loaded.error));
        return loaded.error;
    }
    for (const QString& remark : loaded.remarks)
        kx_logWarning(QStringLiteral("Falldatei %1: %2").arg(path, remark));

    // An older case may carry a password in the clear: never keep it so.
    FilePropertiesDict& props = loaded.steuer->fileProperties();
    const QString pw = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
    if (!pw.isEmpty() && !CasePassword::isVerifier(pw))
        props.insert(QLatin1String(FallInfo::KeyPasswort), DatenTyp(CasePassword::makeVerifier(pw)));

    loaded.steuer->setVorjahresdaten(kind == AlsVorjahr);
    if (kind == AlsVorjahr)
        loaded.steuer->setDatenuebernahmeVeranlagungsjahr(head.header.steuerjahr);
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    if (active) {
        FallInfo::setActiveProperties(props);
        const bool fromAutoSave = QFileInfo(path).absolutePath() == QFileInfo(AutoSaveStore::autoSaveName()).absolutePath();
        AutoSaveStore::setInRecoverAutoSave(kind == AlsFall && fromAutoSave);
        // The state the case was read in: a save over the file that finds
        // another instance's work in it asks first. So also for a file of
        // the auto-save folder, but this instance's own copy, which only
        // its auto-save writes.
        if (kind == AlsFall && !AutoSaveStore::isAutoSaveName(path))
            noteKnownState(path);
    }
    kx_setSteuerPtr(slot, std::move(loaded.steuer));
    if (collection)
        collection->noteLoaded(path, head.header, kind, flags);
    return loaded.error;
}

DB_ERROR kx_sichernDB(const QString& path, ProjektIndex slot)
{
    using namespace CaseFile;
    Steuer* steuer = GetSteuerPtr(slot);
    if (!steuer)
        return ErrNoCase;
    if (path.isEmpty())
        return ErrPath;
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    FilePropertiesDict props = active ? FallInfo::activeProperties() : steuer->fileProperties();
    // A password set in the clear is kept as its verifier from now on.
    // A verifier of the older form whose password was given in this
    // process is replaced by one of the current form (with a data key).
    const QString pw = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
    QString current;
    const bool older = !pw.isEmpty() && CasePassword::isVerifier(pw) && !CasePassword::isCurrentForm(pw)
                       && !CasePassword::dataKey(pw, &current).isEmpty();
    if (older || (!pw.isEmpty() && !CasePassword::isVerifier(pw))) {
        props.insert(QLatin1String(FallInfo::KeyPasswort),
                     DatenTyp(older ? current : CasePassword::makeVerifier(pw)));
        if (active)
            FallInfo::setActiveProperties(props);
        else
            steuer->fileProperties() = props;
    }
    const DB_ERROR r = writeCase(path, *steuer, props);
    if (r != Ok)
        return r;
    steuer->ClearSichernNoetig();
    if (active && !AutoSaveStore::isAutoSaveName(path)) {
        AutoSaveStore::setInRecoverAutoSave(false);
        noteKnownState(path);
    }
    return Ok;
}

} // namespace global
} // namespace KLT
