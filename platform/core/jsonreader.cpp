/*
 * Checks raw JSON for size, nesting depth and repeated keys before Qt parses it. The byte scan is
 * no full parser: it follows strings, brackets and commas and leaves other errors for Qt to
 * report. The text version of read converts and hands on to the byte version, and the document
 * functions translate the Result into Qt's own error form.
 */
#include "jsonreader.h"

#include <QJsonParseError>
#include <QSet>

#include <vector>

namespace KLT {

namespace {

// One open bracket on the stack of checkLimits. Each object has its own key set, so {"a":{"a":1}}
// repeats nothing.
struct Container {
    bool object = false;
    bool expectKey = false; // in an object: the next string is a key
    QSet<QString> keys;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the string that starts at the quote at `pos`; `pos` ends after its
// closing quote. With `decoded` the text with its escapes read. False when
// the text ends inside the string.
bool readString(const QByteArray& s, int& pos, QString* decoded)
{
    const int n = s.size();
    int i = pos + 1;
    int run = i; // start of the bytes not yet taken into `decoded`
    while (i < n) {
        const char c = s.at(i);
        if (c == '"') {
            // Runs are cut at quotes and backslashes, which are ASCII, so no multi-byte UTF-8
            // character is split between two conversions.
            if (decoded)
                *decoded += QString::fromUtf8(s.constData() + run, i - run);
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        // The text ends on the backslash. As at the other false return, pos still stands on the
        // opening quote.
        if (i + 1 >= n)
            return false;
        if (decoded)
            *decoded += QString::fromUtf8(s.constData() + run, i - run);
        const char e = s.at(i + 1);
        // Past both bytes, so an escaped quote does not end the string.
        i += 2;
        if (e == 'u' && i + 4 <= n) {
            int u = 0;
            for (int k = 0; k < 4 && u >= 0; ++k) {
                const int h = hexValue(s.at(i + k));
                u = h < 0 ? -1 : (u << 4) | h;
            }
            // After a bad escape i stays in front of the would-be digits, so a quote among them
            // still ends the string.
            if (u >= 0) {
                if (decoded)
                    *decoded += QChar(ushort(u));
                i += 4;
            } else if (decoded) {
                *decoded += QStringLiteral("\\u"); // Qt refuses it
            }
        } else if (decoded) {
            switch (e) {
            case 'b': *decoded += QLatin1Char('\b'); break;
            case 'f': *decoded += QLatin1Char('\f'); break;
            case 'n': *decoded += QLatin1Char('\n'); break;
            case 'r': *decoded += QLatin1Char('\r'); break;
            case 't': *decoded += QLatin1Char('\t'); break;
            default: *decoded += QLatin1Char(e); break; // '"' '\\' '/'; others Qt refuses
            }
        }
        run = i;
    }
    return false;
}

// The limits on the raw text; empty when it passes them.
QString checkLimits(const QByteArray& s)
{
    std::vector<Container> stack;
    const int n = s.size();
    int pos = 0;
    while (pos < n) {
        const char c = s.at(pos);
        switch (c) {
        case '{':
        case '[':
            // Tested before the push: maxDepth nested levels pass, one more is refused.
            if (int(stack.size()) >= JsonReader::maxDepth)
                return QStringLiteral("Die JSON-Daten sind tiefer als %1 Ebenen verschachtelt.").arg(JsonReader::maxDepth);
            stack.emplace_back();
            stack.back().object = c == '{';
            stack.back().expectKey = c == '{';
            ++pos;
            break;
        case '}':
        case ']':
            // Either bracket closes whichever container is open; a mismatched or surplus one is
            // left to Qt's parser.
            if (!stack.empty())
                stack.pop_back();
            ++pos;
            break;
        case ',':
            // Commas in an array change nothing, so equal strings there are values and not
            // repeated keys.
            if (!stack.empty() && stack.back().object)
                stack.back().expectKey = true;
            ++pos;
            break;
        case '"': {
            // In {"a":"b"} expectKey is true at "a" and false at "b". A value is read just to step
            // over it, so brackets inside a string do not count as nesting.
            const bool key = !stack.empty() && stack.back().object && stack.back().expectKey;
            QString name;
            const int at = pos;
            if (!readString(s, pos, key ? &name : nullptr))
                return QString(); // not closed: Qt's parser tells
            if (key) {
                Container& top = stack.back();
                top.expectKey = false;
                if (top.keys.contains(name))
                    return QStringLiteral("Die JSON-Daten nennen den Schlüssel \"%1\" zweimal in einem Objekt (Byte %2).")
                        .arg(name.left(64))
                        .arg(at);
                top.keys.insert(name);
            }
            break;
        }
        default:
            ++pos;
            break;
        }
    }
    return QString();
}

} // namespace

// The order matters: the size test bounds the work of the scan, and the scan refuses deep nesting
// before Qt's parser meets it.
JsonReader::Result JsonReader::read(const QByteArray& utf8, qint64 limit)
{
    Result r;
    if (utf8.size() > limit) {
        r.error = QStringLiteral("Die JSON-Daten sind mit %1 Bytes größer als die Grenze von %2 Bytes.")
                      .arg(utf8.size())
                      .arg(limit);
        return r;
    }
    r.error = checkLimits(utf8);
    if (!r.error.isEmpty())
        return r;
    QJsonParseError parse;
    r.document = QJsonDocument::fromJson(utf8, &parse);
    r.parseError = parse.error;
    r.parseOffset = parse.offset;
    if (parse.error != QJsonParseError::NoError) {
        r.document = QJsonDocument();
        r.error = QStringLiteral("Die JSON-Daten sind fehlerhaft (Byte %1: %2).").arg(parse.offset).arg(parse.errorString());
        return r;
    }
    r.ok = true;
    return r;
}

// UTF-8 needs at least one byte per UTF-16 unit, so more units than the limit already prove the
// text too large. With a limit of 10, six "ä" pass here as 6 units and are refused by the byte
// version as 12 bytes.
JsonReader::Result JsonReader::read(const QString& text, qint64 limit)
{
    // A text far above the limit is refused before it is converted.
    if (qint64(text.size()) > limit) {
        Result r;
        r.error = QStringLiteral("Die JSON-Daten sind mit mindestens %1 Bytes größer als die Grenze von %2 Bytes.")
                      .arg(text.size())
                      .arg(limit);
        return r;
    }
    return read(text.toUtf8(), limit);
}

namespace {

QJsonDocument asQt(const JsonReader::Result& r, QJsonParseError* error)
{
    if (error) {
        // A refusal by the size or scan limits has no Qt error of its own; IllegalValue takes its
        // place, so a caller that tests the error still sees the failure. The wording in r.error
        // is not passed on.
        error->error = r.ok ? QJsonParseError::NoError
                            : r.parseError != QJsonParseError::NoError ? r.parseError : QJsonParseError::IllegalValue;
        error->offset = r.ok ? 0 : r.parseOffset;
    }
    return r.document;
}

} // namespace

// Works with read's default limit. The document is null on a refusal, which is the one sign of it
// when error is null.
QJsonDocument JsonReader::document(const QByteArray& utf8, QJsonParseError* error)
{
    return asQt(read(utf8), error);
}

QJsonDocument JsonReader::document(const QString& text, QJsonParseError* error)
{
    return asQt(read(text), error);
}

} // namespace KLT
