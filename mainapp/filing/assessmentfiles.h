#pragma once
// Assessment files of the ELSTER menu entries, without the main window: an
// ELSTER assessment data set or an assessment JSON read from its bytes in
// the encodings the formats allow (the data set as Windows-1252 first, then
// UTF-8; the JSON as UTF-8 first, then Windows-1252; never the locale's),
// the JSON written whole or not at all, and the entries of the taxpayer's
// assessment list.
#include <platform/elster/elsterbds.h>

#include <QByteArray>
#include <QJsonParseError>
#include <QString>

namespace AssessmentFiles {

// The bytes decoded strictly: false when they are no text of the encoding
// ("Windows-1252" or "UTF-8"); a UTF-8 byte-order mark is dropped. Bytes
// that are UTF-8 with characters beyond ASCII are no Windows-1252 text:
// that codec would spoil them.
bool decode(const QByteArray& bytes, const char* codec, QString& text);

// A data set: the parsed data and the parser's error (empty when clean);
// text is the text of the last reading, kept for an entry with errors.
// readings tells how many readings it took (1 or 2).
struct DatensatzResult {
    ElsterAPI::SteuerbescheidData data;
    QString error;
    QString text;
    int readings = 0;
};
DatensatzResult readDatensatz(const QByteArray& bytes);

// A JSON assessment; error.error is NoError when one of the two readings
// parsed.
struct JsonResult {
    ElsterAPI::Steuerbescheid bescheid;
    QJsonParseError error;
    int readings = 0;
};
JsonResult readJson(const QByteArray& bytes);

// Writes the assessment as indented UTF-8 JSON; an existing file is
// replaced only by the complete new one. False when the file could not be
// opened (opened false) or not be written to the end.
bool writeJson(const QString& path, const ElsterAPI::Steuerbescheid& bescheid, bool* opened = nullptr);

// The taxpayer's assessment list of the slot's case, made with owner 1 when
// the case has none (create).
ElsterBDSListe_ taxpayerList(ProjektIndex slot, bool create);

} // namespace AssessmentFiles
