/*
 * Reads assessment bytes whose encoding is not known beforehand and writes assessments back as
 * JSON. Both readers try two encodings in turn through decode, which must be strict, since a
 * lenient first reading would hide that the second one fits. They return at the first reading that
 * both decodes and parses.
 */
#include <mainapp/filing/assessmentfiles.h>

#include <QSaveFile>
#include <QTextCodec>

#include <algorithm>

namespace AssessmentFiles {

bool decode(const QByteArray& bytes, const char* codecName, QString& text)
{
    text.clear();
    QTextCodec* codec = QTextCodec::codecForName(codecName);
    if (!codec)
        return false;
    // The state object makes the codec count invalid bytes and a sequence cut off at the end; the
    // text alone would not reliably show them.
    QTextCodec::ConverterState state;
    text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
    if (qstrcmp(codecName, "UTF-8") == 0)
        return true;
    // Valid UTF-8 with characters beyond ASCII is UTF-8 that this codec
    // spoils ("MÃ¼nchen"); Windows-1252 text with umlauts is no valid UTF-8.
    QTextCodec::ConverterState utf8;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &utf8);
    // Pure ASCII reads the same in both encodings and is accepted. "München" with the single byte
    // FC is broken UTF-8, so it passes as Windows-1252; with the bytes C3 BC it is valid UTF-8 and
    // is refused here.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    return ascii || utf8.invalidChars != 0 || utf8.remainingChars != 0;
}

DatensatzResult readDatensatz(const QByteArray& bytes)
{
    DatensatzResult r;
    for (const char* codec : {"Windows-1252", "UTF-8"}) {
        ++r.readings;
        QString text;
        const bool decoded = decode(bytes, codec, text);
        // Text and data are filled even when decoding failed, so the caller still has the last
        // reading to show.
        r.text = text;
        r.data = ElsterAPI::SteuerbescheidData::fromString(text, r.error);
        if (decoded && r.error.isEmpty())
            return r;
        // The parser's own message takes precedence; this one covers text that parsed although its
        // bytes did not decode.
        if (r.error.isEmpty())
            r.error = QStringLiteral("Der Bescheiddatensatz enthält ungültige Zeichen.");
    }
    return r;
}

JsonResult readJson(const QByteArray& bytes)
{
    JsonResult r;
    for (const char* codec : {"UTF-8", "Windows-1252"}) {
        ++r.readings;
        QString text;
        if (!decode(bytes, codec, text)) {
            // The parser does not run on undecodable bytes, so the error has to be set by hand.
            r.error.error = QJsonParseError::IllegalUTF8String;
            r.error.offset = 0;
            continue;
        }
        r.bescheid = ElsterAPI::Steuerbescheid::fromJson(text.toUtf8(), &r.error);
        if (r.error.error == QJsonParseError::NoError)
            return r;
    }
    // Neither reading worked, so whatever a failed parse left behind is dropped.
    r.bescheid = ElsterAPI::Steuerbescheid();
    return r;
}

bool writeJson(const QString& path, const ElsterAPI::Steuerbescheid& bescheid, bool* opened)
{
    QSaveFile f(path);
    const bool open = f.open(QIODevice::WriteOnly);
    if (opened)
        *opened = open;
    if (!open)
        return false;
    // JSON is UTF-8 by its definition; toJson writes exactly that.
    const QByteArray json = bescheid.toJson(QJsonDocument::Indented);
    if (f.write(json) != json.size()) {
        f.cancelWriting();
        return false;
    }
    // Only commit puts the new file in place, and it can still fail, so its result is the answer.
    return f.commit();
}

ElsterBDSListe_ taxpayerList(ProjektIndex slot, bool create)
{
    return ElsterBDSListe_(slot, 0, create);
}

} // namespace AssessmentFiles
