#pragma once
// The one reader of JSON that comes from outside the program: booking items,
// option values such as the recent-files list, answers of services. It
// refuses, before Qt's parser sees the text,
// - a text longer than maxBytes (8 MiB of UTF-8) or the limit a caller gives,
// - an object that names the same key twice (keys compared after their
//   escapes are read, so "a" and "\u0061" are the same key), since Qt 5's
//   parser keeps memory for every duplicate key for good,
// - nesting deeper than maxDepth (512 arrays and objects);
// the rest it leaves to QJsonDocument::fromJson. The check reads the text
// once, without recursion.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

namespace KLT {

class JsonReader
{
public:
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    static constexpr int maxDepth = 512;

    struct Result {
        QJsonDocument document;
        bool ok = false;
        QString error; // German, when not ok
        // Qt's finding when its parser refused the text (NoError when a
        // limit refused it before), and where.
        QJsonParseError::ParseError parseError = QJsonParseError::NoError;
        int parseOffset = 0;
        explicit operator bool() const { return ok; }
    };

    // The document of the UTF-8 text; not ok for a text that is no JSON or
    // that the limits above refuse.
    static Result read(const QByteArray& utf8, qint64 limit = maxBytes);
    static Result read(const QString& text, qint64 limit = maxBytes);

    // The same for readers that report as Qt's parser does: the document,
    // empty when refused; error (when given) holds Qt's finding, or
    // IllegalValue at offset 0 when a limit above refused the text.
    static QJsonDocument document(const QByteArray& utf8, QJsonParseError* error = nullptr);
    static QJsonDocument document(const QString& text, QJsonParseError* error = nullptr);
};

} // namespace KLT
