/*
 * Saves a tax case as an XML file and loads it again, guarding the content with a SHA-256
 * checksum. Saving streams header, properties and the data tree through a device that hashes the
 * bytes while passing them on in chunks, then appends the checksum and the root's end tag. Loading
 * first reads only the front to check year and mode, then reads the whole file, compares the
 * checksum and builds the tree recursively. A loaded case reaches its slot only after every check
 * has passed, so a failed load leaves the slot as it was. Passwords are turned into verifiers on
 * both paths. The writing and reading functions mirror each other in element names, attribute
 * names and defaults and have to be changed together.
 */
#include "casefile.h"

#include "autosavestore.h"
#include "casefilewriter.h"
#include "casepassword.h"
#include "datenbaseregistry.h"
#include "dateifabrik.h"
#include "fallinfo.h"
#include "globalinst.h"
#include "project.h"

#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString ElHeader = QStringLiteral("header");
const QString ElProps = QStringLiteral("fileproperties");
const QString ElData = QStringLiteral("daten");
// readCase looks for these tags as raw bytes and also as a parsed element named "pruefsumme".
// Spelling and spacing must match in all places, or saved files count as damaged.
const QByteArray ChecksumTag = QByteArrayLiteral("<pruefsumme>");
const QByteArray ChecksumEnd = QByteArrayLiteral("</pruefsumme>");

// Collects the XML into chunks for the writer and hashes every byte.
class ChunkDevice : public QIODevice
{
public:
    explicit ChunkDevice(CaseFileWriter& writer) : m_writer(writer), m_hash(QCryptographicHash::Sha256)
    {
        // QXmlStreamWriter needs an open device; without this its writes would fail.
        open(QIODevice::WriteOnly);
    }
    // Once a write has failed, m_ok stays false and nothing more reaches the writer. The pending
    // bytes are dropped either way, so the buffer does not grow after a failure.
    bool flushChunk()
    {
        if (m_pending.isEmpty())
            return m_ok;
        m_ok = m_ok && m_writer.write(m_pending);
        m_pending.clear();
        return m_ok;
    }
    bool ok() const { return m_ok; }
    // Covers the bytes that came in through writeData, including those still waiting in m_pending,
    // but not those given to writeRaw.
    QByteArray digestSoFar() const { return m_hash.result().toHex(); }
    // Bypasses the hash. The checksum element needs this, because it cannot be part of the bytes
    // it is computed from.
    bool writeRaw(const QByteArray& bytes)
    {
        m_pending += bytes;
        return flushChunk();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (!m_ok)
            return -1;
        m_hash.addData(data, int(len));
        m_pending.append(data, int(len));
        // The incoming piece is appended whole before the size is compared, so a chunk may be
        // longer than chunkSize(). The remainder below that size waits for the final flushChunk in
        // writeCase.
        if (m_pending.size() >= CaseFileWriter::chunkSize())
            flushChunk();
        return m_ok ? len : -1;
    }

private:
    CaseFileWriter& m_writer;
    QCryptographicHash m_hash;
    QByteArray m_pending;
    bool m_ok = true;
};

// XML 1.0 cannot carry every text (control characters, lone surrogates,
// U+FFFE/U+FFFF). Such a text goes into "<name>64" as Base64 of its UTF-16LE
// form, so it reads back exactly; every other text stays readable.
bool isXmlSafe(const QString& text)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < 0x20) {
            if (c != 0x9 && c != 0xA && c != 0xD)
                return false;
        } else if (QChar::isHighSurrogate(c)) {
            // A high surrogate is fine only with a low one right behind it. For U+1F600 the units
            // D83D DE00 pass as a pair and the index skips the second, which would fail on its own
            // in the next round.
            if (i + 1 >= n || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

// Writes either the plain attribute or the "64" one, never both. The text "A" followed by U+0001
// becomes the bytes 41 00 01 00 and is stored as "QQABAA==".
void writeText(QXmlStreamWriter& w, const QString& name, const QString& text)
{
    if (isXmlSafe(text)) {
        w.writeAttribute(name, text);
        return;
    }
    QByteArray utf16;
    utf16.reserve(text.size() * 2);
    for (const QChar ch : text) {
        utf16.append(char(ch.unicode() & 0xFF));
        utf16.append(char(ch.unicode() >> 8));
    }
    w.writeAttribute(name + QStringLiteral("64"), QString::fromLatin1(utf16.toBase64()));
}

// The text of attribute name (or its Base64 form); null when neither is
// there. *ok turns false for a malformed Base64 form.
QString readText(const QXmlStreamAttributes& a, const QString& name, bool* ok = nullptr)
{
    // The plain attribute wins when both forms are present.
    if (a.hasAttribute(name))
        return a.value(name).toString();
    const QString coded = name + QStringLiteral("64");
    if (!a.hasAttribute(coded))
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(a.value(coded).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Each UTF-16 unit takes two bytes, so an odd count cannot come from writeText. Without this
    // check the loop below would read one byte past the end.
    if (!decoded || decoded.decoded.size() % 2 != 0) {
        if (ok)
            *ok = false;
        return QString();
    }
    QString text;
    text.reserve(decoded.decoded.size() / 2);
    // Puts the low byte first, in the order writeText stores it: 41 00 gives 0x0041, "A".
    for (int i = 0; i < decoded.decoded.size(); i += 2)
        text.append(QChar(ushort(uchar(decoded.decoded[i]) | (uchar(decoded.decoded[i + 1]) << 8))));
    // A coded text of no characters comes back as empty and not null, because null tells the
    // caller that the attribute is absent.
    return text.isNull() ? QStringLiteral("") : text;
}

// Asks whether the attribute is there and not whether it has content, so a stored empty text is
// told apart from a value that was never written.
bool hasText(const QXmlStreamAttributes& a, const QString& name)
{
    return a.hasAttribute(name) || a.hasAttribute(name + QStringLiteral("64"));
}

// Parts with their default value are left out, and readKey puts the same defaults back. The
// defaults differ: index and variante use 0, while nummer uses -1, so a nummer of 0 has to be
// written.
void writeKey(QXmlStreamWriter& w, const DataPathSegment& k)
{
    writeText(w, QStringLiteral("n"), k.name);
    if (!k.person.isNull())
        w.writeAttribute(QStringLiteral("p"), QString(k.person));
    if (k.index != 0)
        w.writeAttribute(QStringLiteral("x"), QString::number(k.index));
    if (k.nummer >= 0)
        w.writeAttribute(QStringLiteral("u"), QString::number(k.nummer));
    if (k.variante != 0)
        w.writeAttribute(QStringLiteral("a"), QString::number(k.variante));
}

// Writes a list's variables first, then its children, and calls itself for each child. Depth in
// the file equals depth in the tree, which readList limits to MaxDepth when loading.
void writeList(QXmlStreamWriter& w, const Varlist& list)
{
    for (const Variable* v : list.variables()) {
        w.writeEmptyElement(QStringLiteral("v"));
        writeText(w, QStringLiteral("n"), v->getName());
        if (v->getIndex() != 0)
            w.writeAttribute(QStringLiteral("i"), QString::number(v->getIndex()));
        // A null value gets no attribute and reads back as null. An empty but non-null value is
        // still written, so the two stay distinct.
        if (!v->value().isNull())
            writeText(w, QStringLiteral("w"), v->value().toStorageText());
        if (!v->defaultValue().isNull())
            writeText(w, QStringLiteral("d"), v->defaultValue().toStorageText());
    }
    for (int i = 0; i < list.childCount(); ++i) {
        const Varlist* child = list.childAt(i);
        // Records become "r" and carry class, flags and assistant mark besides the key; plain
        // lists become "g" with the key alone. The cast decides which, so the reader can build the
        // same kind of object again.
        if (const auto* rec = dynamic_cast<const DatenBase*>(child)) {
            w.writeStartElement(QStringLiteral("r"));
            writeKey(w, rec->key());
            // The class is stored only when it differs from the name; readList takes the name as
            // the class when "c" is missing.
            if (rec->getClassName() != rec->getName())
                writeText(w, QStringLiteral("c"), rec->getClassName());
            if (rec->getFlags() != 0)
                w.writeAttribute(QStringLiteral("f"), QString::number(rec->getFlags()));
            if (rec->isAssistent())
                w.writeAttribute(QStringLiteral("as"), QStringLiteral("1"));
        } else {
            w.writeStartElement(QStringLiteral("g"));
            writeKey(w, child->key());
        }
        writeList(w, *child);
        w.writeEndElement();
    }
}

// ---- reading ---------------------------------------------------------

struct Reader {
    QXmlStreamReader xml;
    QStringList remarks;
    // Set on structural errors and never reset. readList stops as soon as it sees it, and readCase
    // then refuses the whole file.
    bool damaged = false;
    int minor = 0;
    // Counts the levels across the recursive readList calls, so it has to live here and not in the
    // function.
    int depth = 0;
    static constexpr int MaxDepth = 256; // deeper trees come from no case: a crafted file

    void remark(const QString& text)
    {
        // Keeps the list short for a file with very many unknown entries. Later remarks are
        // dropped, but the load is still reported as one with remarks.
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
            // Name and program are compared before the version, so XML of another program is
            // reported as foreign and not as damaged.
            if (xml.name() != QLatin1String(CaseFile::RootElement)
                || xml.attributes().value(QStringLiteral("program")) != QLatin1String(CaseFile::ProgramId))
                return CaseFile::ErrForeign;
            // The format must be two numbers with a dot: "1.4" gives major 1 and minor 4, while
            // "1" or "1.x" counts as damaged. A higher minor number is accepted, since entries it
            // may add are skipped with a remark; a higher major number is refused.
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
        // Not XML at all, or no element: not one of our files.
        return CaseFile::ErrForeign;
    }

    // The name has to be noted first, because skipping moves the reader to the element's end. The
    // whole subtree is passed over, so the caller's loop goes on with the next sibling.
    void skipUnknown(const QString& where)
    {
        remark(QStringLiteral("Unbekannter Eintrag \"%1\" in %2 übersprungen").arg(xml.name().toString(), where));
        xml.skipCurrentElement();
    }

    // A missing or empty attribute gives def. Text that is no number marks the file as damaged and
    // returns 0, so callers must look at damaged before using the result.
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

    // The entries may come in any order and unknown ones are skipped, but mode and tax year are
    // required, because the load is accepted or refused by them.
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
                // Accepts 1901 to 2999, so a number that cannot be a tax year is treated as damage
                // here and does not reach checkYear.
                haveYear = ok && h.steuerjahr > 1900 && h.steuerjahr < 3000;
            } else if (n == QLatin1String("vorjahr")) {
                h.vorjahr = xml.readElementText() == QLatin1String("1");
            } else if (n == QLatin1String("gespeichert")) {
                h.gespeichert = QDateTime::fromString(xml.readElementText(), Qt::ISODate);
            } else if (n == QLatin1String("personen")) {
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
                    // A missing date is normal and leaves the field invalid. A date that is
                    // present but unreadable damages the file, so the loss is not passed over
                    // silently.
                    if (!died.isEmpty()) {
                        p.verstorben = zDate(QDate::fromString(died, Qt::ISODate));
                        if (!p.verstorben.isValid())
                            damaged = true;
                    }
                    h.personen << p;
                    // Moves past the end of this person. Without it the next readNextStartElement
                    // would meet that end tag, return false and end the loop after the first
                    // person.
                    xml.skipCurrentElement();
                }
            } else {
                skipUnknown(ElHeader);
            }
        }
        if (!haveMode || !haveYear)
            damaged = true;
        return !xml.hasError() && !damaged;
    }

    // A bad property is skipped with a remark and the rest of the case still loads; only an XML
    // error makes this fail.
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
            // okText is shared by key and value, so a malformed Base64 form in either one drops
            // the property.
            ok = ok && okText;
            if (key.isEmpty() || !ok)
                remark(QStringLiteral("Ungültige Falleigenschaft \"%1\" übersprungen").arg(key));
            else
                props.insert(key, value);
            xml.skipCurrentElement();
        }
        return !xml.hasError();
    }

    // The counterpart of writeKey. A wrong key makes the caller give up the file, since without it
    // the place of the whole subtree in the case is unknown.
    bool readKey(DataPathSegment& k)
    {
        const QXmlStreamAttributes a = xml.attributes();
        bool ok = true;
        k.name = readText(a, QStringLiteral("n"), &ok);
        if (!ok)
            return false;
        const QString p = a.value(QStringLiteral("p")).toString();
        // The person is a single character; a longer text is refused and not cut to its first
        // character.
        if (p.size() > 1)
            return false;
        k.person = p.isEmpty() ? QChar() : p.at(0);
        k.index = intAttr(QStringLiteral("x"));
        k.nummer = intAttr(QStringLiteral("u"), -1);
        k.variante = intAttr(QStringLiteral("a"));
        return !damaged;
    }

    // Fills list from the children of the current element and calls itself for nested records and
    // groups. A bad variable costs only that value and leaves a remark, while a bad key or too
    // much depth sets damaged and unwinds all levels.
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
                // okText covers the name and both texts, so one malformed Base64 form drops the
                // variable even if the other parts could be read.
                okW = okW && okText;
                if (name.isEmpty() || !okW || !okD) {
                    remark(QStringLiteral("Ungültiger Wert \"%1\" in %2 übersprungen").arg(name, list.getName()));
                } else {
                    // The variable is created with its default and then given the value. When "w"
                    // is missing the value set is null, just as it was on saving.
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
                    // Mirrors writeList, which leaves out "c" when class and name are the same.
                    const QString cls = hasText(xml.attributes(), QStringLiteral("c"))
                                            ? readText(xml.attributes(), QStringLiteral("c"))
                                            : key.name;
                    std::unique_ptr<DatenBase> rec;
                    if (DatenBaseRegistry::isRegistered(cls))
                        rec.reset(DatenBaseRegistry::create(cls));
                    // A class that is not registered still gets a general record that keeps its
                    // class name. Its data stays in the case and is written again with the same
                    // class on the next save.
                    if (!rec)
                        rec = std::make_unique<DatenBase>(key.name, cls);
                    rec->setKey(key);
                    rec->setFlags(quint32(xml.attributes().value(QStringLiteral("f")).toULongLong()));
                    rec->setIsAssistent(xml.attributes().value(QStringLiteral("as")) == QLatin1String("1"));
                    child = std::move(rec);
                } else {
                    child = std::make_unique<Varlist>(key.name);
                    child->setKey(key);
                }
                // The early return leaves the counter raised, which does no harm because damaged
                // ends the reading on every level above.
                if (++depth > MaxDepth) {
                    damaged = true;
                    return;
                }
                readList(*child);
                --depth;
                // Ownership passes to list only after the child has been read, so child must not
                // be used after this line.
                list.addChild(std::move(child));
            } else {
                skipUnknown(list.getName());
            }
        }
    }

};

} // namespace

namespace CaseFile {

namespace {

// Checks that path names a readable, non-empty regular file.
DB_ERROR checkFile(const QString& path)
{
    if (path.isEmpty())
        return ErrNotAFile;
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return ErrNotAFile;
    // An empty file gets its own error; the XML reader would otherwise report it as foreign.
    if (fi.size() == 0)
        return ErrEmpty;
    return Ok;
}

// Used by both the quick header reading and the full load. It insists on the header first and the
// properties second, and leaves the reader behind the properties, where readCase expects the data
// element.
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
    return Ok;
}

} // namespace

// Reads from the file only as far as the properties and does not compare the checksum. A good
// result therefore says nothing about the data behind them; that is left to readCase.
HeaderResult readHeader(const QString& path)
{
    HeaderResult result;
    result.error = checkFile(path);
    if (result.error != Ok)
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = ErrRead;
        return result;
    }
    Reader r;
    r.xml.setDevice(&file);
    result.error = readFront(r, result.header, result.fileProperties);
    return result;
}

LoadResult readCase(const QString& path)
{
    LoadResult result;
    result.error = checkFile(path);
    if (result.error != Ok)
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = ErrRead;
        return result;
    }
    // The checksum is taken over the raw bytes, so the file is read whole and parser and hash work
    // on the same copy.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = ErrRead;
        return result;
    }
    file.close();

    Reader r;
    r.xml.addData(bytes);
    auto steuer = std::make_unique<Steuer>();
    result.error = readFront(r, result.header, steuer->fileProperties());
    if (result.error != Ok)
        return result;

    // Everything before the checksum must hash to it: this catches a cut-off
    // or altered file before any of it is taken.
    const int tag = bytes.lastIndexOf(ChecksumTag);
    // The end tag is searched from the start tag onwards. If either is missing, as in a file cut
    // off near its end, the case is refused.
    const int tagEnd = tag < 0 ? -1 : bytes.indexOf(ChecksumEnd, tag);
    if (tag < 0 || tagEnd < 0) {
        result.error = ErrDamaged;
        return result;
    }
    const QByteArray stored = bytes.mid(tag + ChecksumTag.size(), tagEnd - tag - ChecksumTag.size()).trimmed();
    // Hashes the bytes up to but not including the opening tag, which is exactly what ChunkDevice
    // had hashed when the checksum was written. Even a changed blank or line break before the tag
    // makes the file invalid.
    const QByteArray actual = QCryptographicHash::hash(bytes.left(tag), QCryptographicHash::Sha256).toHex();
    if (stored != actual) {
        result.error = ErrDamaged;
        return result;
    }

    if (!r.xml.readNextStartElement() || r.xml.name() != ElData) {
        result.error = ErrDamaged;
        return result;
    }
    steuer->setFlags(quint32(r.xml.attributes().value(QStringLiteral("f")).toULongLong()));
    r.readList(*steuer);
    if (r.damaged || r.xml.hasError()) {
        result.error = ErrDamaged;
        return result;
    }
    // The checksum, then the end of the root.
    bool checksumSeen = false;
    // The first checksum element is consumed here, its value having been compared above. Further
    // elements, including a second checksum, are skipped with a remark.
    while (r.xml.readNextStartElement()) {
        if (r.xml.name() == QLatin1String("pruefsumme") && !checksumSeen) {
            checksumSeen = true;
            r.xml.readElementText();
        } else {
            r.skipUnknown(QLatin1String(RootElement));
        }
    }
    // Reads on to the very end, so XML errors after the root's end tag are noticed as well.
    while (!r.xml.atEnd())
        r.xml.readNext();
    if (r.xml.hasError() || !checksumSeen) {
        result.error = ErrDamaged;
        return result;
    }

    steuer->setModi(result.header.modi);
    steuer->setSteuerjahr(result.header.steuerjahr);
    steuer->setPersonen(result.header.personen);
    // Comes after the filling and the setters, so that a freshly loaded case does not ask to be
    // saved.
    steuer->ClearSichernNoetig();
    result.remarks = r.remarks;
    // Handed over only here: after an error above, result.steuer stays null although the header
    // may already be filled.
    result.steuer = std::move(steuer);
    result.error = result.remarks.isEmpty() ? Ok : LoadedWithRemark;
    return result;
}

// The properties come as a separate argument because the active case keeps its own outside the
// Steuer object. Nothing in the case is changed, so clearing the mark for unsaved changes is left
// to the caller.
DB_ERROR writeCase(const QString& path, const Steuer& steuer, const FilePropertiesDict& properties,
                   QString* errorText)
{
    CaseFileWriter writer(path);
    if (!writer.open()) {
        if (errorText)
            *errorText = writer.errorString();
        // Tells a missing folder from a folder in which the file cannot be written.
        return QFileInfo(path).absoluteDir().exists() ? ErrWrite : ErrPath;
    }
    // The order of declaration matters: the XML writer uses the device and the device uses the
    // file writer, so each must be destroyed before the one it relies on.
    ChunkDevice device(writer);
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(RootElement));
    w.writeAttribute(QStringLiteral("program"), QLatin1String(ProgramId));
    w.writeAttribute(QStringLiteral("format"), QStringLiteral("%1.%2").arg(FormatMajor).arg(FormatMinor));

    w.writeStartElement(ElHeader);
    w.writeTextElement(QStringLiteral("modus"), QString::number(steuer.getModi()));
    w.writeTextElement(QStringLiteral("steuerjahr"), QString::number(steuer.getSteuerjahr()));
    const int programYear = GlobalInst::instance().getSteuerjahr();
    // With program year 2024 a case of 2023 is marked "1" even if it was not loaded as
    // previous-year data. When no program year is set, only the case's own mark counts.
    const bool vorjahr = steuer.isVorjahresdaten() || (programYear > 0 && steuer.getSteuerjahr() < programYear);
    w.writeTextElement(QStringLiteral("vorjahr"), vorjahr ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeTextElement(QStringLiteral("gespeichert"), QDateTime::currentDateTime().toString(Qt::ISODate));
    w.writeStartElement(QStringLiteral("personen"));
    for (int i = 0; i < steuer.personen().size(); ++i) {
        const CasePerson& p = steuer.personen().at(i);
        w.writeEmptyElement(QStringLiteral("person"));
        w.writeAttribute(QStringLiteral("index"), QString::number(i));
        writeText(w, QStringLiteral("name"), p.name);
        if (p.verstorben.isValid())
            w.writeAttribute(QStringLiteral("verstorben"), p.verstorben.toQDate().toString(Qt::ISODate));
    }
    w.writeEndElement(); // personen
    w.writeEndElement(); // header

    w.writeStartElement(ElProps);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Works on a copy, so a password turned into its verifier below changes the file and not
        // the caller's properties.
        DatenTyp value = it.value();
        // The password is never written in the clear, whatever the caller holds.
        if (it.key() == QLatin1String(FallInfo::KeyPasswort) && !value.isEmptyValue()
            && !CasePassword::isVerifier(value.toQString()))
            value = DatenTyp(CasePassword::makeVerifier(value.toQString()));
        w.writeEmptyElement(QStringLiteral("p"));
        writeText(w, QStringLiteral("k"), it.key());
        writeText(w, QStringLiteral("v"), value.toStorageText());
    }
    w.writeEndElement(); // fileproperties

    w.writeStartElement(ElData);
    if (steuer.getFlags() != 0)
        w.writeAttribute(QStringLiteral("f"), QString::number(steuer.getFlags()));
    writeList(w, steuer);
    w.writeEndElement(); // daten
    // Goes through the XML writer and is therefore hashed; the checksum then starts on its own
    // line.
    w.writeCharacters(QStringLiteral("\n"));

    // The remaining bytes must leave the buffer before the checksum is added, and an error from
    // any earlier step shows up here.
    bool ok = !w.hasError() && device.flushChunk();
    // The digest is taken while the argument is built, before writeRaw runs, so it covers
    // everything up to the tag. The root is closed by hand, since an end tag sent through the XML
    // writer would come before the checksum.
    ok = ok && device.writeRaw(ChecksumTag + device.digestSoFar() + ChecksumEnd + "\n</" + RootElement + ">\n");
    // Reached only if all earlier writes succeeded, so an incomplete file is never committed.
    ok = ok && writer.commit();
    if (!ok) {
        const QString why = writer.errorString().isEmpty() ? QStringLiteral("Schreibfehler") : writer.errorString();
        kx_logError(QStringLiteral("Falldatei %1 konnte nicht geschrieben werden: %2").arg(path, why));
        if (errorText)
            *errorText = why;
        return ErrWrite;
    }
    return Ok;
}

// With program year 2024, a file of 2024 fits either way, one of 2023 fits only as previous-year
// data, and 2022 or 2025 gives ErrTaxYear. Without a program year any file passes.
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
    // A current mode of 0 means that none is set, and any file is then accepted.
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

// Cheap checks come first and the slot is changed last. Each error return before kx_setSteuerPtr
// leaves slot, active properties and autosave state untouched.
DB_ERROR kx_ladenDB(const QString& path, ProjektIndex slot, VORJAHRESDATEN kind,
                    DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags)
{
    using namespace CaseFile;
    if (!slot.isValid())
        return ErrNoCase;
    // The front alone is enough to refuse a file of the wrong year or mode, without reading and
    // hashing all of it.
    const HeaderResult head = readHeader(path);
    if (head.error != Ok) {
        kx_logWarning(QStringLiteral("Falldatei %1: Kopf nicht lesbar (%2)").arg(path).arg(head.error));
        return head.error;
    }
    const DB_ERROR year = checkYear(head.header.steuerjahr, kind);
    if (year != Ok)
        return year;
    if (!fitsMode(head.header.modi, KLT::Project::getCurrentModi(), kind))
        return ErrWrongKind;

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
    // FallInfo and the autosave state belong to the active slot only, so loading into another slot
    // must not touch them.
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    if (active) {
        FallInfo::setActiveProperties(props);
        // The recovery state is set when the file lies in the autosave folder and is opened as the
        // case itself. Any other load into the active slot clears it, including one of
        // previous-year data.
        AutoSaveStore::setInRecoverAutoSave(kind == AlsFall && QFileInfo(path).absolutePath()
                                                                  == QFileInfo(AutoSaveStore::autoSaveName()).absolutePath());
    }
    // Gives the case away. props refers into it and loaded.steuer is empty afterwards, so neither
    // may be used below.
    kx_setSteuerPtr(slot, std::move(loaded.steuer));
    if (collection)
        collection->noteLoaded(path, head.header, kind, flags);
    return loaded.error;
}

// Collects the properties that apply to the slot, writes the file and only then updates the state
// in memory. After a failed write the case still counts as unsaved.
DB_ERROR kx_sichernDB(const QString& path, ProjektIndex slot)
{
    using namespace CaseFile;
    Steuer* steuer = GetSteuerPtr(slot);
    if (!steuer)
        return ErrNoCase;
    if (path.isEmpty())
        return ErrPath;
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    // For the active slot the current properties are those in FallInfo; the copy in the Steuer
    // object may be older. Other slots have only their own.
    FilePropertiesDict props = active ? FallInfo::activeProperties() : steuer->fileProperties();
    // A password set in the clear is kept as its verifier from now on.
    const QString pw = props.value(QLatin1String(FallInfo::KeyPasswort)).toQString();
    if (!pw.isEmpty() && !CasePassword::isVerifier(pw)) {
        props.insert(QLatin1String(FallInfo::KeyPasswort), DatenTyp(CasePassword::makeVerifier(pw)));
        // The verifier goes back to where the properties came from, so later saves find it and do
        // not derive a new one.
        if (active)
            FallInfo::setActiveProperties(props);
        else
            steuer->fileProperties() = props;
    }
    const DB_ERROR r = writeCase(path, *steuer, props);
    if (r != Ok)
        return r;
    steuer->ClearSichernNoetig();
    // An autosave does not end the recovery state; only a save under a name that is not an
    // autosave name does.
    if (active && !AutoSaveStore::isAutoSaveName(path))
        AutoSaveStore::setInRecoverAutoSave(false);
    return Ok;
}

} // namespace global
} // namespace KLT
