#pragma once
// The annual return as another ELSTER program exports it, in XML
// (docs/formats.md, "ELSTER annual data export"): year, tax number, the
// code-number fields of the main form and those of further forms by name.
#include "elsterapi.h"

#include <QList>
#include <QMap>
#include <QString>

namespace ElsterAPI {

class JahressteuerData : public SteuerData
{
public:
    // One field: its code number, the repetition (0 the first) and the text.
    struct Record {
        QString kennzahl;
        int nr = 0;
        QString wert;
        // The value in the typed text form of the case file ("E:4235000"),
        // as the JSON form carries it; empty when only the text is known.
        QString typWert;
        bool operator==(const Record& o) const { return kennzahl == o.kennzahl && nr == o.nr && wert == o.wert; }
    };

    JahressteuerData() : SteuerData(DatenartESt) {}

    // Reads the export; an empty object (error set when given) for anything
    // else: not XML, another root, no year.
    static JahressteuerData fromXML(const QString& xml, QString* error = nullptr);
    // The export text of the object.
    QString toXML() const;
    // The JSON form, the transport's data set of a return (docs/formats.md,
    // "ELSTER objection and annual data as JSON"). A syntax error leaves
    // JSON's own error; a document that is no return of ours (another data
    // kind, no year, a field without number or typed value) sets
    // IllegalValue. Either way an empty object is answered.
    static JahressteuerData fromJson(const QString& json, QJsonParseError* error);
    QByteArray toJson(QJsonDocument::JsonFormat format = QJsonDocument::Indented) const;

    bool isEmpty() const { return m_jahr == 0 && m_records.isEmpty() && m_anlagen.isEmpty(); }
    int getJahr() const { return m_jahr; }
    void setJahr(int jahr) { m_jahr = jahr; }
    QString getSteuernummer() const { return m_steuernummer; }
    void setSteuernummer(const QString& s) { m_steuernummer = s; }
    bool isDigitalSigniert() const { return m_signiert; }
    void setDigitalSigniert(bool on) { m_signiert = on; }
    // The kind of assessment retrieval asked with the return, empty when none.
    QString getSteuerbescheidRequest() const { return m_bescheidabruf; }
    void setSteuerbescheidRequest(const QString& r) { m_bescheidabruf = r; }

    // The fields of the main form, in file order.
    const QList<Record>& getRecordList() const { return m_records; }
    QList<Record>& recordList() { return m_records; }
    // The fields of the further forms, by the form's name.
    const QMap<QString, QList<Record>>& getUSBRecordMap() const { return m_anlagen; }
    QMap<QString, QList<Record>>& usbRecordMap() { return m_anlagen; }

    bool operator==(const JahressteuerData& o) const;
    bool operator!=(const JahressteuerData& o) const { return !(*this == o); }

    // The two texts every export carries.
    static QString herkunftText() { return QStringLiteral("Datenexport aus ElsterFormular"); }
    static QString produktName() { return QStringLiteral("ElsterFormular"); }

private:
    int m_jahr = 0;
    QString m_steuernummer;
    bool m_signiert = false;
    QString m_bescheidabruf;
    QList<Record> m_records;
    QMap<QString, QList<Record>> m_anlagen;
};

} // namespace ElsterAPI
