#pragma once
// The ELSTER XML import (ids 50 and 51): the annual return as an ELSTER
// program exports it (docs/formats.md, "ELSTER annual data export") taken
// into the open case. Each code number goes through the transport's field
// table to its case field, the repetition to the record's instance, the text
// read as the field's type. All or nothing: a value that does not fit its
// field, a repetition the field does not have or another tax year takes
// nothing; code numbers the table does not know are left out and counted.
#include <platform/core/datentyp.h>

#include <QList>
#include <QString>

#include <functional>

class Steuer;

namespace ElsterAPI {
class JahressteuerData;
}

namespace ElsterXmlImport {

struct Value {
    QString recordPath;  // with the instance of a repeated record
    QString field;
    DatenTyp value;
};

struct Result {
    QList<Value> values;
    int unknown = 0;     // code numbers left out
    int jahr = 0;
    QString error;       // German; nothing is taken when set
    bool ok() const { return error.isEmpty(); }
};

// The values of an export for a case of the year (0: any year).
Result take(const ElsterAPI::JahressteuerData& data, int caseYear);
// The export in a file: plain XML, or the encrypted export, whose password
// askPassword answers (empty: cancelled).
Result readFile(const QString& path, int caseYear, const std::function<QString()>& askPassword);
// The export as a text (the clipboard's).
Result readText(const QString& text, int caseYear);
// Writes the values into the case; answers their number.
int apply(const Result& result, Steuer* steuer);

} // namespace ElsterXmlImport

// The import of the dispatcher: 50 a file, 51 the clipboard. Answers 16
// when values were taken, 0 otherwise (cancelled, refused, nothing there).
int kx_ElsterXmlImport(int id);
