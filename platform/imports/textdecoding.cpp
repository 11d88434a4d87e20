#include "textdecoding.h"

#include <QTextCodec>

#include <algorithm>

namespace KLT {

namespace {

// The bytes are UTF-8 when Qt's decoder finds nothing invalid and no
// sequence cut off at the end. Decoded in pieces, so that a file of another
// encoding is told by its first piece that is not UTF-8.
bool decodeUtf8(const QByteArray& bytes, QString& text)
{
    constexpr int Piece = 64 * 1024;
    QTextCodec::ConverterState state;
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    text.clear();
    text.reserve(bytes.size());
    for (int at = 0; at < bytes.size(); at += Piece) {
        text += utf8->toUnicode(bytes.constData() + at, std::min(Piece, bytes.size() - at), &state);
        if (state.invalidChars != 0)
            return false;
    }
    return state.remainingChars == 0;
}

// Bytes Windows-1252 leaves without a character.
bool undefinedIn1252(char c)
{
    const uchar b = uchar(c);
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

} // namespace

bool decodeStatementText(const QByteArray& bytes, QString& text, QString& encoding, QString& error)
{
    encoding = QStringLiteral("UTF-8");
    const QByteArray mark("\xEF\xBB\xBF");
    if (bytes.startsWith(mark)) {
        // (QString::fromUtf8 would drop a second mark as well: it is text)
        const bool second = bytes.mid(3).startsWith(mark);
        text = QString::fromUtf8(bytes.constData() + (second ? 6 : 3), bytes.size() - (second ? 6 : 3));
        if (second)
            text.prepend(QChar(0xFEFF));
        return true;
    }
    if (decodeUtf8(bytes, text))
        return true;
    encoding = QStringLiteral("Windows-1252");
    const auto undefined = std::find_if(bytes.cbegin(), bytes.cend(), [](char c) { return undefinedIn1252(c); });
    if (undefined != bytes.cend()) {
        text.clear();
        const int line = 1 + int(std::count(bytes.cbegin(), undefined, '\n'));
        error = QStringLiteral("Die Datei ist weder UTF-8 noch Windows-1252: Zeile %1 enthält das Byte 0x%2, "
                               "das in Windows-1252 kein Zeichen ist.")
                    .arg(line)
                    .arg(QString::number(uchar(*undefined), 16).toUpper());
        return false;
    }
    text = QTextCodec::codecForName("Windows-1252")->toUnicode(bytes);
    return true;
}

} // namespace KLT
