#pragma once
// The value types of the ELSTER transport: certificates, assessment data
// sets, response records, error lines and the readiness checks.
#include <platform/core/identifikator.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QWidget;

namespace ElsterAPI {

// Kinds of data the transport knows.
enum Datenart : int {
    DatenartKeine = 0,
    DatenartESt = 1,          // annual income-tax return
    DatenartUStVA = 2,        // VAT advance return
    DatenartUSt = 3,          // annual VAT return
    DatenartGewSt = 4,        // trade tax
    DatenartLStA = 7,         // wage-tax registration
    DatenartZM = 8,           // recapitulative statement
    DatenartEinspruch = 20,   // objection
    DatenartBescheidabruf = 21,
    DatenartBelegabruf = 22,  // certificates the tax office holds for the person
};
QString datenartName(int datenart);

// Where a certificate lies: type 2 is a software certificate file
// (PKCS#12), 0 none.
class CertificateMedium
{
public:
    CertificateMedium() = default;
    explicit CertificateMedium(const QString& path) : m_path(path) {}
    QString getPath() const { return m_path; }
    int getType() const { return m_path.isEmpty() ? 0 : 2; }
    bool isEmpty() const { return m_path.isEmpty(); }
    bool operator==(const CertificateMedium& o) const { return m_path == o.m_path; }

private:
    QString m_path;
};

// A medium and its PIN. The PIN lives only here: it is never stored,
// logged or written anywhere, and is wiped after use and on destruction.
class CertificateConfiguration
{
public:
    CertificateConfiguration() = default;
    CertificateConfiguration(const CertificateMedium& medium, const QString& pin);
    CertificateConfiguration(const CertificateConfiguration& o);
    CertificateConfiguration& operator=(const CertificateConfiguration& o);
    ~CertificateConfiguration();
    const CertificateMedium& getMedium() const { return m_medium; }
    bool hasPin() const { return !m_pin.isEmpty(); }
    void setPin(const QString& pin);
    const QByteArray& pin() const { return m_pin; }
    void wipePin();

private:
    CertificateMedium m_medium;
    QByteArray m_pin;
};

// Whether the assessment is asked for electronically; a request may name
// the e-mail address the tax office tells of a new assessment, how the
// request was made (2: by a program's test) and a retrieval PIN of its own.
class SteuerbescheidRequest
{
public:
    explicit SteuerbescheidRequest(bool elektronisch = false) : m_elektronisch(elektronisch) {}
    SteuerbescheidRequest(const QString& email, int erstellungsart)
        : m_elektronisch(true), m_email(email), m_erstellungsart(erstellungsart) {}
    bool isElektronisch() const { return m_elektronisch; }
    QString getEmail() const { return m_email; }
    int getErstellungsart() const { return m_erstellungsart; }
    QString getPIN() const { return m_pin; }
    void setPIN(const QString& pin) { m_pin = pin; }

private:
    bool m_elektronisch;
    QString m_email;
    int m_erstellungsart = 0;
    QString m_pin;
};

// The retrieval key of a transmission: its PIN (the key's id, by which the
// tax office files the assessment), the key files' bytes and where the
// transport wrote them (owner-only files of the private temporary folder).
class SteuerbescheidKey
{
public:
    QString pin;
    QByteArray publicKeyData;
    QByteArray privateKeyData;
    QString publicKeyPath;
    QString privateKeyPath;
    QString getPIN() const { return pin; }
    QByteArray getPublicKeyFileData() const { return publicKeyData; }
    QByteArray getPrivateKeyFileData() const { return privateKeyData; }
    QString getPublicKeyPath() const { return publicKeyPath; }
    QString getPrivateKeyPath() const { return privateKeyPath; }
    bool isEmpty() const { return pin.isEmpty(); }
};

// One reason of an objection: its short text (title), its long text and
// whether the long text is rich text (HTML), which the objection sends as
// its plain text.
struct BegruendungItem {
    QString titel;
    QString text;
    bool html = false;
    bool operator==(const BegruendungItem& o) const { return titel == o.titel && text == o.text; }
};

// The content of an assessment: tax number, tax office, year, date, the
// ticket of the return it assesses, the fixed amount (cents) and its
// records by key, in order.
class SteuerbescheidData
{
public:
    QString steuernummer;
    QString finanzamt;
    int jahr = 0;
    QDate bescheiddatum;
    QString ticket;
    qint64 festgesetzt = 0;
    QList<QPair<QString, QString>> werte;

    bool isEmpty() const { return steuernummer.isEmpty() && ticket.isEmpty() && werte.isEmpty(); }
    QString wert(const QString& schluessel) const;
    // The data-set form (docs/formats.md, "ELSTER assessment data set").
    QString toString() const;
    // Reads the data-set form; error is empty on success.
    static SteuerbescheidData fromString(const QString& text, QString& error);
    void setNativeDataString(const QString& text) { m_native = text; }
    QString nativeDataString() const { return m_native; }
    QJsonObject toJsonObject() const;
    static SteuerbescheidData fromJsonObject(const QJsonObject& o, bool* ok = nullptr);
    bool operator==(const SteuerbescheidData& o) const;

private:
    QString m_native;
};

class Steuerbescheid
{
public:
    Steuerbescheid() = default;
    explicit Steuerbescheid(const SteuerbescheidData& data, const QString& error = QString())
        : m_data(data), m_error(error) {}
    const SteuerbescheidData& getData() const { return m_data; }
    QString getError() const { return m_error; }
    QByteArray toJson(QJsonDocument::JsonFormat format = QJsonDocument::Compact) const;
    // Fails (error set) for anything but an assessment object of ours.
    static Steuerbescheid fromJson(const QByteArray& json, QJsonParseError* error);
    bool operator==(const Steuerbescheid& o) const { return m_data == o.m_data && m_error == o.m_error; }

private:
    SteuerbescheidData m_data;
    QString m_error;
};

struct SteuerbescheidInfo {
    QString quelle;
};
struct MetaData {
    QDateTime abgerufen;
};

class PDFFile
{
public:
    PDFFile() = default;
    PDFFile(const QByteArray& data, const QString& path, const QString& displayName)
        : m_data(data), m_path(path), m_name(displayName) {}
    QByteArray getData() const { return m_data; }
    QString getPath() const { return m_path; }
    QString getDisplayName() const { return m_name; }

private:
    QByteArray m_data;
    QString m_path;
    QString m_name;
};

class PreviewResponseData : public PDFFile
{
public:
    using PDFFile::PDFFile;
    QByteArray getPDFData() const { return getData(); }
    QString getPDFPath() const { return getPath(); }
    QString getPDFDisplayName() const { return getDisplayName(); }
};

// The documents a preview made.
class PreviewResponse
{
public:
    QList<PDFFile> pdfFiles;
    QList<PDFFile> getPDFFileList() const { return pdfFiles; }
};

// What the tax office answered to one transmission.
class SendingResponseData
{
public:
    QString ticket;
    QDateTime zeit;
    bool authentifiziert = false;
    QString hinweis;
    QString steuerbescheidKey; // the retrieval key's id, empty when none
    SteuerbescheidKey bescheidKey;
    PDFFile sendebericht;
    // The main forms of the transmission as sent, which the filing record
    // keeps as its documents of kind 2.
    QList<PDFFile> pdfFiles;
    QString getSteuerbescheidKey() const { return steuerbescheidKey; }
    QList<PDFFile> getPDFFileList() const { return pdfFiles; }
    const SteuerbescheidKey& getSteuerbescheidKeyData() const { return bescheidKey; }
    bool isEmpty() const { return ticket.isEmpty(); }
};

class SteuerData
{
public:
    explicit SteuerData(int datenart = DatenartKeine) : m_datenart(datenart) {}
    int getDataType() const { return m_datenart; }

private:
    int m_datenart;
};

struct ErrorInfo {
    QString text;
    QString getText() const { return text; }
};
struct ErrorHelper {
    static ErrorInfo getInfo(const QString& error);
};

namespace Service {
bool isDataTypeSupported(int datenart, int jahr);
}

} // namespace ElsterAPI

// Where an error line came from: the kind of process and the data.
struct ElsterErrorSourceInfo {
    int prozessart = 0;
    int datenart = 0;
    int jahr = 0;
};

// One error line of an ELSTER operation.
class ElsterErrorZeile
{
public:
    ElsterErrorZeile() = default;
    ElsterErrorZeile(int code, const QString& text, const QString& feld = QString(),
                     const QString& titel = QString());
    static ElsterErrorZeile fromInternalError(int code, const ElsterErrorSourceInfo& source);
    int getCode() const { return m_code; }
    QString getFehlertext() const { return m_text; }
    QString getTitleText() const { return m_titel; }
    QString getFeld() const { return m_feld; }
    // The line for a rich-text message: every text escaped, since texts of
    // the tax office are outside input.
    QString toHtml() const;
    bool operator==(const ElsterErrorZeile& o) const
    {
        return m_code == o.m_code && m_text == o.m_text && m_feld == o.m_feld;
    }

private:
    int m_code = 0;
    QString m_text;
    QString m_feld;
    QString m_titel;
};
using ElsterErrorList = QList<ElsterErrorZeile>;

// The rich-text list of error lines, escaped.
QString kx_elsterErrorListHtml(const ElsterErrorList& errors);
// Writes the lines to the test log as errors, one per line; answers how
// many it wrote (0 for none: the operation left no message).
int kx_logElsterErrorList(const ElsterErrorList& errors);

// Readiness of a filing.
class kxElsterCheckOptions
{
public:
    kxElsterCheckOptions(bool versand = true, int datenart = ElsterAPI::DatenartESt, int jahr = 0,
                         QWidget* parent = nullptr);
    static kxElsterCheckOptions getDefaultValuesFromOtherData(bool versand);
    bool isVersand() const { return m_versand; }
    int getDatenart() const { return m_datenart; }
    int getJahr() const { return m_jahr; }
    QWidget* getParentWidgetToShowMessage() const { return m_parent; }
    void setParentWidgetToShowMessage(QWidget* parent) { m_parent = parent; }
    // A filing for the year can be made now.
    bool isAbgabeMoglich() const;

private:
    bool m_versand;
    int m_datenart;
    int m_jahr;
    QWidget* m_parent;
};

class kltElsterVersion
{
public:
    // 0 on failure with the reason in errorText, else 1.
    static int checkElster(const kxElsterCheckOptions& options, QString* errorText);
    // The servers refuse processing: a refusal mark the tax office laid into
    // its spool ("gesperrt").
    static bool isElsterBlocked(const kxElsterCheckOptions& options);
    // 1 the module is current, 2 an update is needed, 0 it could not be
    // checked; the transport comes with the program, so it is always current.
    static int checkUpdate(const kxElsterCheckOptions& options);
    static void showAbgabeNochNichtMoeglich(const kxElsterCheckOptions& options);
};
