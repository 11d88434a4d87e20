#pragma once
// Velmo: the code-number fields of a return read from another source - a
// stored reader result (JSON, docs/formats.md "Velmo result"), an ELSTER
// annual data export (XML) or the text layer of a PDF of the ELSTER print,
// read through Poppler. The import gives a header and a field table; the
// fields go into a case with ElsterKennziffernImport.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace KltImport {

// One field: its key (the code number, "-2", "-3", ... for its repetitions)
// and the value as text.
class ElsterFeld
{
public:
    ElsterFeld() = default;
    ElsterFeld(const QString& key, const QString& wert) : m_key(key), m_wert(wert) {}
    QString getKey() const { return m_key; }
    QString getWert() const { return m_wert; }
    bool operator==(const ElsterFeld& o) const { return m_key == o.m_key && m_wert == o.m_wert; }

    // "0200101" for the first, "0200101-2" for the second and so on.
    static QString key(const QString& kennzahl, int nr);
    // The code number and the repetition (0 the first) of a key; false when
    // the key is not of that form.
    static bool splitKey(const QString& key, QString& kennzahl, int& nr);

private:
    QString m_key;
    QString m_wert;
};
using ElsterFeldTable = QHash<QString, ElsterFeld>;

// The head of a result. Types: 0 an income-tax return, 1 a supplement (fills
// only empty fields), 2 another document of the tax office.
class VelmoImportHeader
{
public:
    int getErrorNumber() const { return m_errorNumber; }
    QString getErrorMessage() const { return m_errorMessage; }
    int getVZ() const { return m_vz; }
    QString getStrNr() const { return m_strNr; }
    int getTyp() const { return m_typ; }
    void setError(int number, const QString& message)
    {
        m_errorNumber = number;
        m_errorMessage = message;
    }
    void setVZ(int vz) { m_vz = vz; }
    void setStrNr(const QString& s) { m_strNr = s; }
    void setTyp(int typ) { m_typ = typ; }

private:
    int m_errorNumber = 0;
    QString m_errorMessage;
    int m_vz = 0;
    QString m_strNr;
    int m_typ = 0;
};

namespace VelmoImportInterface {
enum Error {
    Ok = 0,
    EmptyInput = 1,
    NotJson = 2,         // input type 0: no JSON object
    NotVelmo = 3,        // a JSON object of another kind
    NotElsterXml = 4,    // input type 1: no ELSTER annual data export
    UnknownInputType = 5,
};
QString mapErrorCode(int code);
} // namespace VelmoImportInterface

namespace VelmoReadPdfInterface {
enum Error {
    Ok = 0,
    FileMissing = 1,
    NotPdf = 2,          // Poppler cannot open it, or it is locked
    NoText = 3,          // no text layer (a scan)
    NotElsterPrint = 4,  // text, but no year or field table of an ELSTER print
    UnknownService = 5,
};
QString mapErrorCode(int code);
} // namespace VelmoReadPdfInterface

namespace Velmo {
// Input types: 0 a Velmo result (JSON), 1 an ELSTER annual data export (XML).
// Answers an error code (VelmoImportInterface); the header carries the
// error number and message the result itself states.
int import(const QString& text, int inputType, VelmoImportHeader& header, ElsterFeldTable& table);
// Reads a PDF of the ELSTER print (read service 0: its text layer) into a
// result text (JSON); answers an error code (VelmoReadPdfInterface).
int readPdf(const QString& path, int service, QString& result);
// The result text of a header and table (keys sorted, so files compare).
QString toJson(const VelmoImportHeader& header, const ElsterFeldTable& table);
} // namespace Velmo

namespace VelmoElsterXML {
// The text of an export's bytes, by the encoding its XML declaration names
// (UTF-8 when it names none).
QString toString(const QByteArray& bytes);
// Whether the text is an ELSTER annual data export.
bool containsElsterXMLData(const QString& text);
// The same for the text of the system clipboard.
bool clipboardContainsElsterXMLData();
} // namespace VelmoElsterXML

} // namespace KltImport
