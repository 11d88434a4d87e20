// Reading a case file: the front (header and file properties) and the data,
// the protected part decrypted and checked, every byte against the checksum
// at the end; what the file held when it was opened.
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

} // namespace CaseFile
