#pragma once
// The ELSTER operations: the data objects a case fills, the core that
// validates, previews, prints, sends and retrieves (each answers true or
// false and keeps the error lines of its last run), and the GUI side that
// asks the PIN and shows errors.
#include "abgabe.h"
#include "elsterapi.h"
#include "elsterkrypto.h"
#include "elsterspool.h"
#include "jahressteuerdata.h"

#include <platform/core/projektindex.h>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// One return of a data object and what became of it.
class kltElsterJahressteuerItem
{
public:
    explicit kltElsterJahressteuerItem(int datenart = ElsterAPI::DatenartESt) : m_steuerData(datenart) {}
    const ElsterAPI::SteuerData& getSteuerData() const { return m_steuerData; }
    const ElsterAPI::SendingResponseData& getSendResult() const { return m_send; }
    ElsterAPI::SendingResponseData& sendResult() { return m_send; }
    // The main ELSTER form as sent.
    ElsterAPI::PDFFile getPDF() const { return m_pdf; }
    void setPDF(const ElsterAPI::PDFFile& pdf) { m_pdf = pdf; }
    // The assessment-retrieval request the return was sent with.
    const ElsterAPI::SteuerbescheidRequest& getSteuerbescheidRequest() const { return m_request; }
    void setSteuerbescheidRequest(const ElsterAPI::SteuerbescheidRequest& r) { m_request = r; }

private:
    ElsterAPI::SteuerData m_steuerData;
    ElsterAPI::SteuerbescheidRequest m_request;
    ElsterAPI::SendingResponseData m_send;
    ElsterAPI::PDFFile m_pdf;
};

using kltElsterPDFItemList = QList<QPair<QString, QString>>; // file path, title

class kltElsterTaxData
{
public:
    kltElsterTaxData(int datenart, BesitzerType besitzer, ProjektIndex caseIndex = ProjektIndex::activeIndex());
    virtual ~kltElsterTaxData() = default;

    int getDatenart() const { return m_datenart; }
    int getJahr() const { return m_jahr; }
    void setJahr(int jahr) { m_jahr = jahr; }
    BesitzerType getBesitzer() const { return m_besitzer; }
    ProjektIndex getCaseIndex() const { return m_case; }
    bool isAuthentifiziert() const { return m_auth; }
    void setAuthentifiziert(bool on) { m_auth = on; }
    QString getEmail() const { return m_email; }
    void setEmail(const QString& email) { m_email = email; }
    // The filing kind of a transmission of this object.
    virtual int vorgangNachVersand() const;
    virtual QString titel() const;
    // Builds the data set (validate); false with error lines.
    virtual bool buildDatensatz(ElsterErrorList& errors);
    const QJsonObject& getDatensatz() const { return m_datensatz; }
    void setDatensatz(const QJsonObject& d) { m_datensatz = d; }

    QList<kltElsterJahressteuerItem>& items() { return m_items; }
    const QList<kltElsterJahressteuerItem>& items() const { return m_items; }
    kltElsterPDFItemList getPreviewPDFItemList() const { return m_preview; }
    kltElsterPDFItemList getSendingPDFItemList() const { return m_sending; }
    void setPreviewPDFItemList(const kltElsterPDFItemList& l) { m_preview = l; }
    void setSendingPDFItemList(const kltElsterPDFItemList& l) { m_sending = l; }
    // The PDFs the last preview made, and what the last transmission's
    // answer carries (empty before one succeeded).
    const ElsterAPI::PreviewResponse& getPreviewResponse() const { return m_previewResponse; }
    void setPreviewResponse(const ElsterAPI::PreviewResponse& r) { m_previewResponse = r; }
    ElsterAPI::SendingResponseData getSendingResponse() const
    {
        return m_items.isEmpty() ? ElsterAPI::SendingResponseData() : m_items.first().getSendResult();
    }
    // The filing record the last transmission made.
    const kltAbgabeDaten& getAbgabe() const { return m_abgabe; }
    void setAbgabe(const kltAbgabeDaten& a) { m_abgabe = a; }

    // Whether the return must be sent authenticated; the local tax office
    // accepts every return unauthenticated, so only the option says so.
    static bool isAuthenticationNecessary(BesitzerType besitzer, ProjektIndex caseIndex, bool* out = nullptr);
    static bool isAngehoerigerSteuerberatenderBerufe(BesitzerType besitzer, ProjektIndex caseIndex);

protected:
    int m_datenart;
    int m_jahr;
    BesitzerType m_besitzer;
    ProjektIndex m_case;
    bool m_auth = false;
    QString m_email;
    QJsonObject m_datensatz;
    QList<kltElsterJahressteuerItem> m_items;
    kltElsterPDFItemList m_preview;
    kltElsterPDFItemList m_sending;
    ElsterAPI::PreviewResponse m_previewResponse;
    kltAbgabeDaten m_abgabe;
};

namespace ElsterAPI {
class EinspruchData;
} // namespace ElsterAPI
class kltPrintJobOptions;

// The end of the operations on a data object (end call of its handler):
// the retrieval key files its transmissions wrote into the private
// temporary folder are removed; the keys themselves stay in the case.
class kltElsterDatenHandler
{
public:
    explicit kltElsterDatenHandler(kltElsterTaxData* data) : m_data(data) {}
    virtual ~kltElsterDatenHandler() = default;
    kltElsterTaxData* data() const { return m_data; }
    virtual void beenden();

private:
    kltElsterTaxData* m_data;
};

// The annual income-tax return of a person (1, 2 or 3 both).
class kltElsterJahressteuerData : public kltElsterTaxData
{
public:
    kltElsterJahressteuerData(BesitzerType besitzer, bool authentifiziert, bool beideErklaerungen,
                              const ElsterAPI::SteuerbescheidRequest& request, ProjektIndex caseIndex = ProjektIndex::activeIndex());
    // A return of given data (read from a JSON file) instead of the case's
    // fields; the case gives the transport its filing records. The year is
    // the first data's.
    kltElsterJahressteuerData(const QList<ElsterAPI::JahressteuerData>& vorgaben, ProjektIndex caseIndex,
                              BesitzerType besitzer);
    // With given data the data set is theirs, checked against the field table.
    bool buildDatensatz(ElsterErrorList& errors) override;
    // A trial transmission: the data set carries the test mark, so the tax
    // office does not take it for a real return.
    bool isTestmerker() const { return m_testmerker; }
    void setTestmerker(bool on) { m_testmerker = on; }
    kltElsterDatenHandler* handler();
    bool isBeideErklaerungen() const { return m_beide; }
    const ElsterAPI::SteuerbescheidRequest& getRequest() const { return m_request; }
    // A new retrieval request (and its e-mail address) for the next transmission.
    void setBescheidrueck(const ElsterAPI::SteuerbescheidRequest& request);
    void setItemList(const QList<kltElsterJahressteuerItem>& items) { m_items = items; }

private:
    bool m_beide;
    ElsterAPI::SteuerbescheidRequest m_request;
    QList<ElsterAPI::JahressteuerData> m_vorgaben;
    bool m_testmerker = false;
    std::shared_ptr<kltElsterDatenHandler> m_handler;
};

// An objection against an assessment.
class kltElsterEinspruchData : public kltElsterTaxData
{
public:
    kltElsterEinspruchData(BesitzerType besitzer, const QString& steuernummer, const QDate& bescheiddatum,
                           const QList<ElsterAPI::BegruendungItem>& gruende, bool aussetzung,
                           ProjektIndex caseIndex = ProjektIndex::activeIndex());
    // An objection read from its JSON form; without a year the case's.
    explicit kltElsterEinspruchData(const ElsterAPI::EinspruchData& einspruch,
                                    ProjektIndex caseIndex = ProjektIndex::activeIndex());
    int vorgangNachVersand() const override;
    QString titel() const override;
    bool buildDatensatz(ElsterErrorList& errors) override;
    QString getSteuernummer() const { return m_steuernummer; }
    QDate getBescheiddatum() const { return m_datum; }
    QList<ElsterAPI::BegruendungItem> getGruende() const { return m_gruende; }
    bool isAussetzung() const { return m_aussetzung; }
    // The objection record as it is sent: person, tax number, assessment
    // date, reasons, suspension and the producer ("hersteller": the
    // manufacturer id of option "HerstellerID", the program and its version).
    QJsonObject toJsonObject() const;

private:
    QString m_steuernummer;
    QDate m_datum;
    QList<ElsterAPI::BegruendungItem> m_gruende;
    bool m_aussetzung;
};

// The retrieval of new assessments of a person into its ElsterBDSListe_.
class kltElsterSteuerbescheidData
{
public:
    kltElsterSteuerbescheidData(BesitzerType besitzer, const QList<kltAbgabeDaten>& abgaben,
                                const QString& suchanfrage = QString(), ProjektIndex caseIndex = ProjektIndex::activeIndex());
    BesitzerType getBesitzer() const { return m_besitzer; }
    const QList<kltAbgabeDaten>& getAbgaben() const { return m_abgaben; }
    ProjektIndex getCaseIndex() const { return m_case; }
    int getNeue() const { return m_neue; }
    void setNeue(int n) { m_neue = n; }

private:
    BesitzerType m_besitzer;
    QList<kltAbgabeDaten> m_abgaben;
    QString m_suche;
    ProjektIndex m_case;
    int m_neue = 0;
};

struct kltElsterPrintOptions {
    QString pdfDatei;   // print into this PDF file; empty: the print dialog
    int kopien = 1;
};

class kltElsterTaxCore
{
public:
    kltElsterTaxCore() = default;

    bool validate(kltElsterTaxData& data, bool vollstaendig = true);
    bool send(kltElsterTaxData& data, kltElsterCertificate& certificate);
    bool preview(kltElsterTaxData& data);
    bool print(kltElsterTaxData& data, const kltElsterPrintOptions& options);
    // A print job on its printer (docs/formats.md, "Print jobs and the
    // private printers").
    bool print(kltElsterTaxData& data, const kltPrintJobOptions& job);
    bool download(kltElsterSteuerbescheidData& data);
    // Puts the return on the ELSTER stack (a record of kind 5).
    bool stack(kltElsterTaxData& data);
    // Sends a record of the stack; the record is marked sent.
    bool sendStacked(const QString& recordId, kltElsterCertificate& certificate, ProjektIndex caseIndex);
    bool exportToJSONFile(const kltElsterTaxData& data, const QString& path);
    // The ELSTER print of the return as a PDF: a head naming the person (or
    // both), the tax number and the tax office, then the return's fields.
    bool elsterAusdruck(kltElsterTaxData& data, QByteArray& pdf);

    const ElsterErrorList& getErrorList() const { return m_errors; }
    // The last transmission of this run of the program: when, what, and
    // what the office refused (or what stopped it before it went out);
    // no errors once it was accepted.
    struct LastTransmission {
        QDateTime zeitpunkt;
        QString titel;
        ProjektIndex caseIndex;
        bool accepted = false;
        ElsterErrorList errors;
    };
    static const LastTransmission& lastTransmission();
    static void clearLastTransmission();
    // The answer time of the tax office (option "ElsterAntwortZeit" of
    // section "Printer", milliseconds).
    static int antwortZeit();
    // Told while a transmission waits for the office's answer (may take it back).
    void setWaitProgress(const ElsterSpool::WaitProgress& progress) { m_progress = progress; }
    bool hasWaitProgress() const { return bool(m_progress); }

private:
    bool fail(const QString& text, int code = -1);
    bool transmit(kltElsterTaxData& data, kltElsterCertificate& certificate, const QByteArray& payload);
    bool transmitOnce(kltElsterTaxData& data, kltElsterCertificate& certificate, const QByteArray& payload);
    void noteTransmission(const kltElsterTaxData& data, bool accepted);
    ElsterErrorList m_errors;
    ElsterSpool::WaitProgress m_progress;
};

class kltElsterTaxGui
{
public:
    explicit kltElsterTaxGui(QWidget* parent) : m_parent(parent) {}

    // Asks the PIN (when the certificate has none) and sends; shows the
    // errors on failure and, with zeigeErgebnis, the receipt on success.
    // While the office's answer is awaited a progress window shows (its
    // cancel takes the return back while the office has not taken it),
    // unless setWaitProgress gave another.
    bool send(kltElsterTaxData& data, kltElsterCertificate& certificate, bool pinAbfrage = true,
              bool stapel = false, bool zeigeErgebnis = true);
    bool preview(kltElsterTaxData& data, int viewerKind = 15);
    // Checks the data set; the errors are shown, a clean check is told.
    bool validate(kltElsterTaxData& data, bool vollstaendig = true);
    // Prints the job; the errors are shown.
    bool print(kltElsterTaxData& data, const kltPrintJobOptions& job);
    bool download(kltElsterSteuerbescheidData& data);
    bool exportToJSONFile(const kltElsterTaxData& data);
    // Asks for the target file and writes the ELSTER print there; false when
    // cancelled or not written (the error is shown).
    bool exportElsterPDF(kltElsterTaxData& data);
    void showError() const;
    const kltElsterTaxCore& core() const { return m_core; }
    void setWaitProgress(const ElsterSpool::WaitProgress& progress) { m_core.setWaitProgress(progress); }
    // The PIN question; false when cancelled.
    static bool askPin(QWidget* parent, kltElsterCertificate& certificate);

private:
    QPointer<QWidget> m_parent;
    kltElsterTaxCore m_core;
};
