/*
 * Builds the data set of a tax return or an objection from a case, then previews, prints, stacks,
 * exports or sends it, and later fetches the assessments that come back. A kltElsterTaxData object
 * carries the data set through the core and takes the results: preview files, submission record
 * and sending response. In the core, preview, send, print, stack and elsterAusdruck start with
 * validate, which empties the error list and builds the data set. send and sendStacked meet in
 * transmit, which exchanges files with the office through the spool and saves a record in the
 * case. download needs the private key kept with that record. The GUI class adds the PIN prompt,
 * the waiting display and the messages around the same core calls.
 */
#include "elstertaxcore.h"

#include "dokumentvorschau.h"
#include "druckpakete.h"
#include "elsterbds.h"
#include "elsterfelder.h"
#include "elsterpdf.h"
#include "elstersettings.h"
#include "elsterspool.h"
#include "sendefortschritt.h"
#include "ustvadata.h"

#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>
#include <QUuid>

// ---- data objects

kltElsterTaxData::kltElsterTaxData(int datenart, BesitzerType besitzer, ProjektIndex caseIndex)
    : m_datenart(datenart), m_besitzer(besitzer), m_case(caseIndex)
{
    const Steuer* steuer = GetSteuerPtr(caseIndex);
    // With no open case, or with a case whose year is still 0, the program's global tax year
    // stands in. sendStacked overrides the result with setJahr, because a stacked entry keeps the
    // year it was stored with.
    m_jahr = steuer && steuer->getSteuerjahr() ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    // One item is present from the start, so transmitOnce has a place for the sending response and
    // the GUI can read it back with items().first().
    m_items << kltElsterJahressteuerItem(datenart);
}

int kltElsterTaxData::vorgangNachVersand() const
{
    // The same value goes into the transmitted envelope and into the record kept in the case.
    // print later looks for exactly these two kinds when it wants the record of a submission.
    return m_auth ? kltAbgabeDaten::VorgangElsterAuthentifiziert : kltAbgabeDaten::VorgangElster;
}

QString kltElsterTaxData::titel() const
{
    return QStringLiteral("Einkommensteuererklärung %1").arg(m_jahr);
}

bool kltElsterTaxData::buildDatensatz(ElsterErrorList& errors)
{
    // Success means that this call added no error, not that the list is empty: with 2 errors
    // before and 2 after, the result is true. The data set is stored even on failure, so it may be
    // used only after a true result.
    const int before = errors.size();
    m_datensatz = kltElsterCore::buildDatensatz(m_case, m_besitzer, m_datenart, m_jahr, errors);
    return errors.size() == before;
}

bool kltElsterTaxData::isAuthenticationNecessary(BesitzerType, ProjektIndex, bool* out)
{
    const bool necessary = kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).toUInt() == 4u;
    // The out pointer is optional; the return value carries the same answer. Neither person nor
    // case plays a part, as the choice is a program-wide option.
    if (out)
        *out = necessary;
    return necessary;
}

bool kltElsterTaxData::isAngehoerigerSteuerberatenderBerufe(BesitzerType, ProjektIndex)
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("MITWIRK_ANGEHOERIGER_STEUERBERATENDER_BERUFE"), QString());
}

kltElsterJahressteuerData::kltElsterJahressteuerData(BesitzerType besitzer, bool authentifiziert, bool beide,
                                                     const ElsterAPI::SteuerbescheidRequest& request,
                                                     ProjektIndex caseIndex)
    : kltElsterTaxData(ElsterAPI::DatenartESt, besitzer, caseIndex), m_beide(beide), m_request(request)
{
    // A joint assessment is one return of both spouses: it goes with the
    // data of both, whichever person the filing was started for.
    if (const PersonenList* personen = PN(caseIndex))
        if (GetSteuerPtr(caseIndex) && personen->getAbgabeVeranlagungsart() == PersonenList::ZUSAMMENVERANLAGUNG)
            m_besitzer = BESITZER_BEIDE;
    // This has to be set before sending, as vorgangNachVersand derives the record kind from it.
    // The address below is taken over only when the request has one.
    m_auth = authentifiziert;
    if (!request.getEmail().isEmpty())
        m_email = request.getEmail();
}

void kltElsterJahressteuerData::setBescheidrueck(const ElsterAPI::SteuerbescheidRequest& request)
{
    // Unlike the constructor, this also takes over an empty address, so a request without one
    // clears the address set earlier.
    m_request = request;
    m_email = request.getEmail();
}

kltElsterEinspruchData::kltElsterEinspruchData(BesitzerType besitzer, const QString& steuernummer,
                                               const QDate& bescheiddatum,
                                               const QList<ElsterAPI::BegruendungItem>& gruende, bool aussetzung,
                                               ProjektIndex caseIndex)
    : kltElsterTaxData(ElsterAPI::DatenartEinspruch, besitzer, caseIndex), m_steuernummer(steuernummer),
      m_datum(bescheiddatum), m_gruende(gruende), m_aussetzung(aussetzung)
{
    // The tax office takes plain text: a reason in rich text goes as its text.
    for (ElsterAPI::BegruendungItem& g : m_gruende)
        if (g.html) {
            // Qt's document class parses the markup and returns the bare text, so paragraphs
            // become line breaks and entities become characters.
            QTextDocument doc;
            doc.setHtml(g.text);
            g.text = doc.toPlainText();
            // The flag must fall together with the conversion. If the plain text were parsed as
            // HTML once more, a reason containing a "<" could lose part of its wording.
            g.html = false;
        }
}

int kltElsterEinspruchData::vorgangNachVersand() const
{
    // Objections have record kinds of their own, so print, which searches only the two return
    // kinds, does not attach its documents to an objection's record.
    return m_auth ? kltAbgabeDaten::VorgangEinspruchAuthentifiziert : kltAbgabeDaten::VorgangEinspruch;
}

QString kltElsterEinspruchData::titel() const
{
    return QStringLiteral("Einspruch gegen den Steuerbescheid vom %1").arg(m_datum.toString(QStringLiteral("dd.MM.yyyy")));
}

bool kltElsterEinspruchData::buildDatensatz(ElsterErrorList& errors)
{
    // Both checks run before the result is formed, so the user sees a missing reason and a missing
    // date in one go. As in the base class, success is an unchanged error count, and the data set
    // is filled either way.
    const int before = errors.size();
    if (m_gruende.isEmpty())
        errors << ElsterErrorZeile(12, QStringLiteral("Der Einspruch braucht mindestens eine Begründung."),
                                   QStringLiteral("Begründung"));
    if (!m_datum.isValid())
        errors << ElsterErrorZeile(12, QStringLiteral("Das Datum des Bescheids fehlt."), QStringLiteral("Bescheiddatum"));
    m_datensatz = toJsonObject();
    return errors.size() == before;
}

QJsonObject kltElsterEinspruchData::toJsonObject() const
{
    // Only title and text of a reason are written, without the html flag. This relies on the
    // constructor having turned every reason into plain text.
    QJsonArray gruende;
    for (const ElsterAPI::BegruendungItem& g : m_gruende)
        gruende.append(QJsonObject{{QStringLiteral("titel"), g.titel}, {QStringLiteral("text"), g.text}});
    const QJsonObject hersteller{
        {QStringLiteral("id"), kxOptionsGlobal::getOptionData(QStringLiteral("HerstellerID"), QStringLiteral("Printer")).toQString()},
        {QStringLiteral("produkt"), QCoreApplication::applicationName()},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()}};
    // The date is written in ISO form, for example 2024-03-05. An invalid date would become an
    // empty string, but buildDatensatz reports that case as an error and validate then returns
    // false.
    return QJsonObject{{QStringLiteral("datenart"), m_datenart},
                       {QStringLiteral("jahr"), m_jahr},
                       {QStringLiteral("besitzer"), int(m_besitzer)},
                       {QStringLiteral("steuernummer"), m_steuernummer},
                       {QStringLiteral("bescheiddatum"), m_datum.toString(Qt::ISODate)},
                       {QStringLiteral("aussetzung"), m_aussetzung},
                       {QStringLiteral("gruende"), gruende},
                       {QStringLiteral("hersteller"), hersteller}};
}

kltElsterSteuerbescheidData::kltElsterSteuerbescheidData(BesitzerType besitzer, const QList<kltAbgabeDaten>& abgaben,
                                                         const QString& suchanfrage, ProjektIndex caseIndex)
    : m_besitzer(besitzer), m_abgaben(abgaben), m_suche(suchanfrage), m_case(caseIndex)
{
}

// ---- core

namespace {

QString personName(ProjektIndex slot, BesitzerType besitzer)
{
    Steuer* steuer = GetSteuerPtr(slot);
    // Only BESITZER_EHEGATTE selects the spouse; every other value, BESITZER_BEIDE included, gives
    // the taxpayer. A caller that wants both names has to ask twice, as elsterAusdruck does.
    const bool spouse = besitzer == BESITZER_EHEGATTE;
    const DatenBase* a = steuer ? steuer->GetDB(spouse ? QStringLiteral("Aa_[M]\\Aa0006_") : QStringLiteral("Aa_[M]\\Aa0001_"))
                                : nullptr;
    if (!a)
        return QString();
    const Variable* v = a->getVar(spouse ? QStringLiteral("aa6_Vorname") : QStringLiteral("aa1_Vorname"));
    const Variable* n = a->getVar(spouse ? QStringLiteral("aa6_Name") : QStringLiteral("aa1_Name"));
    // Trimming removes the joining blank when one part is missing, so a lone surname comes back
    // without a leading space and two missing parts give an empty string. Callers can therefore
    // test for a missing name with isEmpty().
    return QStringLiteral("%1 %2").arg(v ? v->toQString() : QString(), n ? n->toQString() : QString()).trimmed();
}

// Writes bytes to a private temporary file (owner-only) for the viewers
// and the test checks.
QString tempFile(const QByteArray& bytes, const char* suffix)
{
    const QString dir = DocumentContainer::privateTempFolder();
    // An empty path is the failure signal for a missing folder as well as for a failed write;
    // preview checks for it before it hands the path on.
    if (dir.isEmpty())
        return QString();
    // A fresh UUID in each name keeps a new file from replacing one that a viewer may still have
    // open.
    const QString path = dir + QStringLiteral("/elster-%1%2").arg(QUuid::createUuid().toString(QUuid::Id128),
                                                                  QLatin1String(suffix));
    // Made whole with mode 0600, or not at all.
    return KltSafeFile::write(path, bytes) ? path : QString();
}

QString tempPdf(const QByteArray& bytes)
{
    return tempFile(bytes, ".pdf");
}

} // namespace

int kltElsterTaxCore::antwortZeit()
{
    const DatenTyp v = kxOptionsGlobal::getOptionData(QStringLiteral("ElsterAntwortZeit"), QStringLiteral("Printer"));
    const int ms = v.toInt();
    // Zero or a negative option value would leave no time for an answer, so both fall back to
    // 30000 milliseconds, half a minute.
    return ms > 0 ? ms : 30000;
}

bool kltElsterTaxCore::fail(const QString& text, int code)
{
    // Appends to the list without clearing it, so messages collected earlier in the same operation
    // stay. The constant false lets callers report and leave in one statement.
    m_errors << ElsterErrorZeile(code, text);
    return false;
}

bool kltElsterTaxCore::validate(kltElsterTaxData& data, bool)
{
    // Every validation starts with an empty list, so errors of an earlier operation do not mix
    // with the new ones. Anything that must outlive the next call has to be copied first, as
    // noteTransmission does.
    m_errors.clear();
    const Steuer* steuer = GetSteuerPtr(data.getCaseIndex());
    if (!steuer)
        return fail(QStringLiteral("Es ist kein Fall geöffnet."));
    // passtZumFall supplies the wording when the kind of data does not suit the kind of case. The
    // checks run from cheap to costly: open case, matching kind, supported year, and only then the
    // building of the data set.
    QString falscheArt;
    if (!UStVA::passtZumFall(data.getDatenart(), steuer->getModi(), &falscheArt))
        return fail(falscheArt);
    if (!ElsterAPI::Service::isDataTypeSupported(data.getDatenart(), data.getJahr()))
        return fail(QStringLiteral("Die Datenart %1 des Jahres %2 kann nicht per ELSTER übermittelt werden.")
                        .arg(ElsterAPI::datenartName(data.getDatenart()))
                        .arg(data.getJahr()));
    // The data set is rebuilt from the case on each validation, which replaces whatever data held
    // before. sendStacked must therefore not pass through here, or the stored data would be lost.
    return data.buildDatensatz(m_errors);
}

bool kltElsterTaxCore::preview(kltElsterTaxData& data)
{
    if (!validate(data))
        return false;
    const QByteArray pdf = ElsterPdf::fromHtml(data.titel(), ElsterPdf::datensatzHtml(
                                                                 QStringLiteral("Vorschau: ") + data.titel(), data.getDatensatz()));
    const QString path = tempPdf(pdf);
    // Rendering and writing are judged together: an empty PDF or an empty path both mean there is
    // nothing to show, and data keeps its earlier preview lists.
    if (pdf.isEmpty() || path.isEmpty())
        return fail(QStringLiteral("Die Vorschau konnte nicht erstellt werden."));
    // The same file is announced twice: in this list, from which the GUI opens the desktop viewer,
    // and in the response below, from which it fills the program's own window.
    data.setPreviewPDFItemList({{path, QStringLiteral("Vorschau ") + data.titel()}});
    ElsterAPI::PreviewResponse response;
    response.pdfFiles << ElsterAPI::PDFFile(pdf, path, QStringLiteral("Vorschau ") + data.titel());
    data.setPreviewResponse(response);
    return true;
}

namespace {
kltElsterTaxCore::LastTransmission& lastTransmissionStore()
{
    // One object serves the whole process, so the last transmission is known to every
    // kltElsterTaxCore, including those created after it. Outside code sees it only as const
    // through lastTransmission.
    static kltElsterTaxCore::LastTransmission last;
    return last;
}
} // namespace

const kltElsterTaxCore::LastTransmission& kltElsterTaxCore::lastTransmission()
{
    return lastTransmissionStore();
}

void kltElsterTaxCore::noteTransmission(const kltElsterTaxData& data, bool accepted)
{
    LastTransmission& last = lastTransmissionStore();
    last.zeitpunkt = QDateTime::currentDateTime();
    last.titel = data.titel();
    last.caseIndex = data.getCaseIndex();
    last.accepted = accepted;
    // The errors are copied because the next validate empties m_errors. A success stores an empty
    // list, so nothing from an earlier rejection remains.
    last.errors = accepted ? ElsterErrorList() : m_errors;
}

void kltElsterTaxCore::clearLastTransmission()
{
    lastTransmissionStore() = LastTransmission();
}

bool kltElsterTaxCore::send(kltElsterTaxData& data, kltElsterCertificate& certificate)
{
    if (!validate(data)) {
        // A return that fails validation never reaches transmit, so the attempt is noted here. The
        // PIN is wiped because it is no longer needed for this attempt.
        noteTransmission(data, false);
        certificate.configuration().wipePin();
        return false;
    }
    // The compact JSON is made once, and these very bytes are what gets signed and sent.
    // Serialising again after signing could produce bytes the signature does not cover.
    const QByteArray payload = QJsonDocument(data.getDatensatz()).toJson(QJsonDocument::Compact);
    return transmit(data, certificate, payload);
}

bool kltElsterTaxCore::transmit(kltElsterTaxData& data, kltElsterCertificate& certificate, const QByteArray& payload)
{
    // What the office said (or what stopped the transmission) stays for the
    // entry check of the last transmission.
    const bool ok = transmitOnce(data, certificate, payload);
    // transmitOnce has many early exits; noting the result here, after its single call, covers all
    // of them. Stacked entries are noted in the same way, since sendStacked also comes through
    // transmit.
    noteTransmission(data, ok);
    return ok;
}

bool kltElsterTaxCore::transmitOnce(kltElsterTaxData& data, kltElsterCertificate& certificate,
                                    const QByteArray& payload)
{
    // The advisor who helped with a return or an objection goes with its
    // transmission; one entered but incomplete is not sent as if it were right.
    QJsonObject mitwirkender;
    // Only annual returns and objections name an advisor. For other kinds incomplete advisor
    // fields do not stop the transmission.
    const bool erklaerung = data.getDatenart() == ElsterAPI::DatenartESt || data.getDatenart() == ElsterAPI::DatenartEinspruch;
    if (erklaerung && kltElsterSettings::isMitwirkenderFilled(true)) {
        if (!kltElsterSettings::isMitwirkenderValid()) {
            certificate.configuration().wipePin();
            return fail(QStringLiteral("Die Angaben zur Mitwirkung sind unvollständig. Bitte ergänzen Sie sie unter "
                                       "Extras > ELSTER-Mitwirkung oder lassen Sie alle Felder leer."));
        }
        // The option names are lowered to form the JSON keys, so "Strasse" is sent as "strasse"
        // and "PLZ" as "plz". Renaming a field here changes the format of the envelope.
        for (const char* field : {"Name", "Strasse", "Hausnummer", "PLZ", "Ort", "Telefon"})
            mitwirkender.insert(QString::fromLatin1(field).toLower(), kltElsterSettings::mitwirkender(QString::fromLatin1(field)));
    }
    const ElsterSpool spool = ElsterSpool::current();
    QString why;
    // The spool is checked before anything is signed and before a key pair is made, so an
    // unavailable spool ends the attempt without that work.
    if (!spool.isReady(&why)) {
        certificate.configuration().wipePin();
        return fail(why);
    }
    QByteArray nutzdaten = payload;
    QString signer;
    const bool signiert = !certificate.isEmpty();
    // The office takes returns, objections and the VAT returns only signed
    // with a certificate: an unsigned one is not sent at all.
    const int art = data.getDatenart();
    // The listed kinds must be signed; any other kind may go without a certificate, and then the
    // plain JSON itself becomes the payload and "signiert" is false.
    if (!signiert
        && (art == ElsterAPI::DatenartESt || art == ElsterAPI::DatenartEinspruch || art == ElsterAPI::DatenartUStVA
            || art == ElsterAPI::DatenartZM || art == ElsterAPI::DatenartLStA))
        return fail(QStringLiteral("Die Übermittlung wäre nicht authentifiziert und wurde nicht gesendet. "
                                   "Das Finanzamt nimmt Erklärungen, Einsprüche und Voranmeldungen nur mit einem "
                                   "ELSTER-Zertifikat unterschrieben an. Bitte wählen Sie Ihr Zertifikat und senden "
                                   "Sie erneut."));
    if (signiert) {
        QByteArray cms;
        if (!certificate.sign(payload, cms, signer, why))
            return fail(why);
        // From here on the envelope carries the signed form in place of the JSON. The printouts
        // below still use data.getDatensatz(), which is readable and must match what was signed.
        nutzdaten = cms;
    }
    // For an annual return each transmission gets its own key pair. The public half travels in the
    // envelope; the private half stays in the case, where download uses it to decrypt the
    // assessment. For other kinds both remain empty.
    QByteArray publicKey, privateKey;
    const bool abruf = data.getDatenart() == ElsterAPI::DatenartESt;
    if (abruf && !ElsterKrypto::makeKeyPair(publicKey, privateKey))
        return fail(QStringLiteral("Der Schlüssel für den Bescheidabruf konnte nicht erzeugt werden."));
    // The id ties the two halves of the exchange together: the envelope is put into the spool
    // under it, and the answer is awaited under the same id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // JSON holds only text, so the payload, which may be binary after signing, is encoded in
    // Base64. The key is already text and goes in as it is.
    QJsonObject uebermittlung{{QStringLiteral("format"), 1},
                                    {QStringLiteral("id"), id},
                                    {QStringLiteral("vorgang"), data.vorgangNachVersand()},
                                    {QStringLiteral("datenart"), data.getDatenart()},
                                    {QStringLiteral("jahr"), data.getJahr()},
                                    {QStringLiteral("besitzer"), int(data.getBesitzer())},
                                    {QStringLiteral("signiert"), signiert},
                                    {QStringLiteral("nutzdaten"), QString::fromLatin1(nutzdaten.toBase64())},
                                    {QStringLiteral("abrufschluessel"), QString::fromLatin1(publicKey)},
                                    {QStringLiteral("email"), data.getEmail()}};
    // The advisor's block is left out altogether when no advisor was filled in, rather than sent
    // empty.
    if (!mitwirkender.isEmpty())
        uebermittlung.insert(QStringLiteral("mitwirkender"), mitwirkender);
    if (!spool.put(id, QJsonDocument(uebermittlung).toJson(QJsonDocument::Compact), &why))
        return fail(why);
    QJsonObject answer;
    if (!spool.waitAnswer(id, antwortZeit(), answer, &why, m_progress))
        return fail(why);
    // Here m_errors itself is handed over together with a general rejection text, so the function
    // returns plain false; calling fail as well would add a second message.
    if (!ElsterSpool::accepted(answer, m_errors, QStringLiteral("Das Finanzamt hat die Übermittlung abgelehnt.")))
        return false;
    ElsterAPI::SendingResponseData response;
    response.ticket = answer.value(QStringLiteral("ticket")).toString();
    response.zeit = QDateTime::fromString(answer.value(QStringLiteral("zeit")).toString(), Qt::ISODate);
    response.authentifiziert = answer.value(QStringLiteral("authentifiziert")).toBool();
    response.hinweis = answer.value(QStringLiteral("hinweis")).toString();
    // Ticket and time are the proof of the submission. A missing or unreadable time gives an
    // invalid QDateTime, and then no record is written although the answer counted as accepted.
    if (response.ticket.isEmpty() || !response.zeit.isValid())
        return fail(QStringLiteral("Die Antwort des Finanzamts ist beschädigt."));
    // The id is derived from the public key. download later uses it to pick the assessment files
    // that belong to this submission.
    response.steuerbescheidKey = abruf ? ElsterKrypto::keyId(publicKey) : QString();

    // The documents of the transmission go into the case.
    const QString titel = data.titel();
    // The printout of what was sent carries its ticket and date, as the office's records do.
    const QByteArray hauptvordruck = ElsterPdf::fromHtml(
        titel, ElsterPdf::datensatzHtml(titel, data.getDatensatz()) + ElsterPdf::uebermittlungHtml(response));
    const QByteArray bericht = ElsterPdf::fromHtml(QStringLiteral("Sendebericht"),
                                                   ElsterPdf::sendeberichtHtml(titel, response, data.getDatensatz()));
    // This first version has no path, as no viewer file exists yet. It is replaced by one with a
    // path once the record has been saved.
    response.sendebericht = ElsterAPI::PDFFile(bericht, QString(), QStringLiteral("ELSTER Sendebericht"));
    response.pdfFiles << ElsterAPI::PDFFile(hauptvordruck, QString(), titel);
    DocumentContainer docs(data.getCaseIndex());
    kltAbgabeDaten record(data.vorgangNachVersand(), data.getBesitzer());
    record.setZeitpunkt(response.zeit.isValid() ? response.zeit : QDateTime::currentDateTime());
    record.setDatenart(data.getDatenart());
    record.setJahr(data.getJahr());
    record.setTicket(response.ticket);
    // Whether the submission counts as authenticated is taken from the office's answer, while the
    // record kind above follows the setting in data.
    record.setAuthentifiziert(response.authentifiziert);
    record.setElsterMedium(certificate.getMedium());
    record.setEmail(data.getEmail());
    record.setTitel(titel);
    // The PDF goes into the case's document container, and the record keeps only the reference
    // that appendFile returns. The container entry must therefore exist before the record can
    // point to it.
    record.addFile(kltAbgabeDaten::DokElsterHauptvordruck, docs.appendFile(hauptvordruck, titel));
    record.addFile(kltAbgabeDaten::DokElsterSendebericht, docs.appendFile(bericht, QStringLiteral("Sendebericht ") + titel));
    if (abruf) {
        record.setBescheidSchluessel(response.steuerbescheidKey);
        record.addFile(kltAbgabeDaten::DokBescheidSchluesselOeffentlich,
                       docs.appendFile(publicKey, QStringLiteral("Bescheidschlüssel (öffentlich)")));
        // Without this document the assessment of this return cannot be decrypted later: download
        // passes over every submission that lacks its private key.
        record.addFile(kltAbgabeDaten::DokBescheidSchluesselPrivat,
                       docs.appendFile(privateKey, QStringLiteral("Bescheidschlüssel (privat)")));
    }
    if (abruf) {
        record.setElsterBescheidRueck(true);
        record.setBescheidZertifikatType(1);
        ElsterAPI::SteuerbescheidKey& key = response.bescheidKey;
        // The field named pin receives the key id, not a secret number typed by the user.
        key.pin = response.steuerbescheidKey;
        key.publicKeyData = publicKey;
        key.privateKeyData = privateKey;
        key.publicKeyPath = tempFile(publicKey, ".pub.pem");
        key.privateKeyPath = tempFile(privateKey, ".key.pem");
    }
    privateKey.fill('\0');
    AbgabeContainer container(data.getCaseIndex());
    // Saving the record is what links the documents and keys just added to this submission. Viewer
    // files and the results in data follow only after it has succeeded.
    if (!container.update(record))
        return fail(QStringLiteral("Der Abgabevermerk konnte nicht im Fall gespeichert werden."));
    // sendStacked reads the ticket from this record once transmit has returned, so it has to be
    // set before the function ends with true.
    data.setAbgabe(record);
    const QString hauptPfad = tempPdf(hauptvordruck);
    const QString berichtPfad = tempPdf(bericht);
    response.sendebericht = ElsterAPI::PDFFile(bericht, berichtPfad, QStringLiteral("ELSTER Sendebericht"));
    if (!data.items().isEmpty()) {
        data.items().first().sendResult() = response;
        data.items().first().setPDF(ElsterAPI::PDFFile(hauptvordruck, hauptPfad, titel));
        // Only an annual return built as its own class has a request for an electronic assessment.
        // Data restored from the stack is a plain kltElsterTaxData, so the cast gives null and the
        // item keeps its default.
        if (const auto* annual = dynamic_cast<const kltElsterJahressteuerData*>(&data))
            data.items().first().setSteuerbescheidRequest(annual->getRequest());
    }
    // An objection's copy for the user's records is the objection as sent;
    // its sending report stays in the case with the record.
    if (data.getDatenart() == ElsterAPI::DatenartEinspruch)
        data.setSendingPDFItemList({{hauptPfad, titel}});
    else
        data.setSendingPDFItemList({{hauptPfad, titel}, {berichtPfad, QStringLiteral("Sendebericht")}});
    kx_logInfo(QStringLiteral("ELSTER: %1 übermittelt, Ticket %2").arg(titel, response.ticket));
    return true;
}

bool kltElsterTaxCore::print(kltElsterTaxData& data, const kltElsterPrintOptions& options)
{
    if (!validate(data))
        return false;
    const QString titel = data.titel();
    const QString name = personName(data.getCaseIndex(), data.getBesitzer());
    // The package has four parts, divided by page breaks: cover letter, forms, the user's own copy
    // and the tax calculation. The parts stay in separate strings because each is also filed as a
    // document of its own further down.
    const QString begleit = ElsterPdf::begleitschreibenHtml(name, data.getJahr());
    const QString formulare = ElsterPdf::datensatzHtml(QStringLiteral("Formulare und Anlagen: ") + titel, data.getDatensatz());
    const QString eigene = QStringLiteral("<h2>Formulare und Anlagen für Ihre Unterlagen</h2>")
                           + ElsterPdf::datensatzHtml(titel, data.getDatensatz());
    const QString rechnung = kltPrintCollection::steuerberechnungHtml(data.getCaseIndex());

    const QString br = QStringLiteral("<div style=\"page-break-before: always\"></div>");
    const QString package = begleit + br + formulare + br + eigene + br + rechnung;
    QPrinter printer(QPrinter::HighResolution);
    // A copy count of 0 or less is raised to 1, so a default-initialised option still prints once.
    printer.setCopyCount(qMax(1, options.kopien));
    if (!options.pdfDatei.isEmpty()) {
        // The PDF takes the place of an earlier file of that name only whole.
        printer.setOutputFormat(QPrinter::PdfFormat);
        QString why;
        const bool written = KltSafeFile::replace(
            options.pdfDatei,
            [&](const QString& temporary) {
                // The printer is pointed at the temporary name, never at the final one. The lambda
                // reports success only when the printer shows no error and the file is not empty;
                // otherwise replace fails and its reason is passed on.
                printer.setOutputFileName(temporary);
                ElsterPdf::printHtml(package, &printer);
                return printer.printerState() != QPrinter::Error && QFileInfo(temporary).size() > 0;
            },
            &why);
        if (!written)
            return fail(why);
    } else {
        QPrintDialog dialog(&printer);
        // Cancelling leaves before the case is touched, so no print record is written. Code 0 sets
        // it apart from the other messages of this function, which use the default code.
        if (KltServices::Interaction::execDialog(&dialog, KltServices::Interaction::Kind::Print) != QDialog::Accepted)
            return fail(QStringLiteral("Der Druck wurde abgebrochen."), 0);
        ElsterPdf::printHtml(package, &printer);
    }

    // The print package goes into the record of the last ELSTER submission,
    // or into a new print record.
    // Only a submission of the same kind: an annual return's print never
    // goes into the record of an advance return sent after it.
    AbgabeContainer container(data.getCaseIndex());
    kltAbgabeDaten record;
    // The first match in the container's sorted list wins. A record without a kind of data counts
    // as an annual return: a stored 0 is read as DatenartESt, so it matches an annual print but
    // not an advance return.
    for (const kltAbgabeDaten& r : container.getSortedAbgabeList(
             QList<int>{kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert}, data.getBesitzer()))
        if ((r.getDatenart() ? r.getDatenart() : int(ElsterAPI::DatenartESt)) == data.getDatenart()) {
            record = r;
            break;
        }
    if (record.isEmpty()) {
        // Nothing of this kind has been submitted, so the print gets a record of its own, with the
        // form kind instead of an ELSTER kind.
        record = kltAbgabeDaten(kltAbgabeDaten::VorgangFormular, data.getBesitzer());
        record.setDatenart(data.getDatenart());
        record.setJahr(data.getJahr());
        record.setTitel(titel);
    }
    DocumentContainer docs(data.getCaseIndex());
    // Files one part of the package under its type. An older document of that type is removed
    // first, so printing twice after the same submission leaves four print documents on its record
    // instead of eight.
    auto put = [&](int typ, const QString& docTitle, const QString& html) {
        if (record.hasFile(typ))
            docs.remove(record.getDocumentContainerUUID(typ));
        record.setFile(typ, 0, docs.appendFile(ElsterPdf::fromHtml(docTitle, html), docTitle));
    };
    put(kltAbgabeDaten::DokBegleitschreiben, QStringLiteral("Begleitschreiben"), begleit);
    put(kltAbgabeDaten::DokFormulareUndAnlagen, QStringLiteral("Formulare und Anlagen"), formulare);
    put(kltAbgabeDaten::DokFormulareUndAnlagenEigeneUnterlagen, QStringLiteral("Eigene Unterlagen"), eigene);
    put(kltAbgabeDaten::DokSteuerberechnungSteuerpflichtiger, QStringLiteral("Steuerberechnung"), rechnung);
    record.setGedruckt(true);
    if (!container.update(record))
        return fail(QStringLiteral("Der Abgabevermerk konnte nicht im Fall gespeichert werden."));
    data.setAbgabe(record);
    return true;
}

bool kltElsterTaxCore::stack(kltElsterTaxData& data)
{
    if (!validate(data))
        return false;
    kltAbgabeDaten record(kltAbgabeDaten::VorgangStapel, data.getBesitzer());
    record.setDatenart(data.getDatenart());
    record.setJahr(data.getJahr());
    record.setTitel(data.titel());
    // The data set is frozen as compact JSON, the same form send uses. Later changes in the case
    // do not reach the entry, and sendStacked transmits these bytes as they are.
    record.setDatensatz(QJsonDocument(data.getDatensatz()).toJson(QJsonDocument::Compact));
    if (!AbgabeContainer(data.getCaseIndex()).update(record))
        return fail(QStringLiteral("Der Stapeleintrag konnte nicht im Fall gespeichert werden."));
    data.setAbgabe(record);
    return true;
}

bool kltElsterTaxCore::sendStacked(const QString& recordId, kltElsterCertificate& certificate, ProjektIndex caseIndex)
{
    // No validate runs on this path, so the list has to be cleared here. Otherwise errors of an
    // earlier operation would appear with this one and be copied into the note of the last
    // transmission.
    m_errors.clear();
    AbgabeContainer container(caseIndex);
    kltAbgabeDaten entry = container.get(recordId);
    if (entry.getVorgang() != kltAbgabeDaten::VorgangStapel) {
        certificate.configuration().wipePin();
        return fail(QStringLiteral("Der Eintrag liegt nicht auf dem ELSTER-Stapel."));
    }
    QJsonParseError e;
    // The parsed object serves the printouts and the sending report. For the transmission itself
    // the stored bytes are passed on unparsed, so what is sent is exactly what was stacked.
    const QJsonDocument doc = KLT::JsonReader::document(entry.getDatensatz(), &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject()) {
        certificate.configuration().wipePin();
        return fail(QStringLiteral("Die Daten des Stapeleintrags sind beschädigt."));
    }
    kltElsterTaxData data(entry.getDatenart(), entry.getBesitzer(), caseIndex);
    data.setJahr(entry.getJahr());
    data.setDatensatz(doc.object());
    if (!transmit(data, certificate, entry.getDatensatz()))
        return false;
    // transmit has meanwhile saved a submission record through a container of its own, so the
    // entry is read afresh before it is marked. It stays in the case as sent and shares the ticket
    // of the submission record.
    entry = AbgabeContainer(caseIndex).get(recordId);
    entry.setGesendet(true);
    entry.setTicket(data.getAbgabe().getTicket());
    AbgabeContainer(caseIndex).update(entry);
    return true;
}

bool kltElsterTaxCore::download(kltElsterSteuerbescheidData& data)
{
    m_errors.clear();
    // The count is reset first, so a download that stops early does not report the number of an
    // earlier one.
    data.setNeue(0);
    const ElsterSpool spool = ElsterSpool::current();
    QString why;
    if (!spool.isUsable(&why))
        return fail(why);
    // The assessment list is kept per person: index 1 is the spouse, and 0 stands for the taxpayer
    // and for joint returns.
    const int personIndex = data.getBesitzer() == BESITZER_EHEGATTE ? 1 : 0;
    DocumentContainer docs(data.getCaseIndex());
    int neue = 0;
    for (const kltAbgabeDaten& abgabe : data.getAbgaben()) {
        const QString keyId = abgabe.getBescheidSchluessel();
        const QByteArray privateKey = docs.get(abgabe.getDocumentContainerUUID(kltAbgabeDaten::DokBescheidSchluesselPrivat));
        // Submissions without a key cannot have a readable assessment and are passed over without
        // an error. Objections are one example, since a key pair is made only for annual returns.
        if (keyId.isEmpty() || privateKey.isEmpty())
            continue;
        for (const QByteArray& file : spool.assessmentsFor(keyId)) {
            const QJsonObject o = KLT::JsonReader::document(file).object();
            QByteArray plain;
            // The file must name the expected key before decryption is tried. Unreadable JSON
            // gives an empty object, whose key is an empty string and so differs from keyId; it is
            // reported as damaged in the same way.
            if (o.value(QStringLiteral("schluessel")).toString() != keyId
                || !ElsterKrypto::decryptWith(privateKey,
                                              QByteArray::fromBase64(o.value(QStringLiteral("daten")).toString().toLatin1()),
                                              plain)) {
                m_errors << ElsterErrorZeile(-2, QStringLiteral("Ein Bescheiddatensatz des Finanzamts ist beschädigt."));
                // One damaged file does not stop the others. With one damaged, one already known
                // and one new file, the result is one error, a count of 1 and a return value of
                // true.
                continue;
            }
            QJsonParseError e;
            const ElsterAPI::Steuerbescheid bescheid = ElsterAPI::Steuerbescheid::fromJson(plain, &e);
            if (e.error != QJsonParseError::NoError) {
                m_errors << ElsterErrorZeile(-2, QStringLiteral("Ein Bescheiddatensatz des Finanzamts ist beschädigt."));
                continue;
            }
            ElsterBDSListe_ liste(data.getCaseIndex(), personIndex, true);
            if (!liste.isValid())
                return fail(QStringLiteral("Die Bescheidliste des Falls fehlt."));
            // An assessment already in the list is neither added nor counted, so meeting the same
            // file at a later download changes nothing.
            if (liste.contains(bescheid))
                continue;
            liste.append(ElsterBDS(bescheid));
            ++neue;
        }
    }
    data.setNeue(neue);
    if (neue > 0) {
        kltAbgabeDaten abruf(kltAbgabeDaten::VorgangBescheidabruf, data.getBesitzer());
        abruf.setTitel(QStringLiteral("Bescheidabruf"));
        AbgabeContainer(data.getCaseIndex()).update(abruf);
    }
    // False means either that nothing new was there or that something failed; only the error list
    // tells the two apart. Errors can also stand beside a true result.
    return neue > 0;
}

bool kltElsterTaxCore::exportToJSONFile(const kltElsterTaxData& data, const QString& path)
{
    m_errors.clear();
    // The data set is written as it stands, without validation, so the caller must have built it
    // before. QSaveFile writes to a temporary file and remembers a failed write, which is why
    // checking commit is enough; until then an existing file stays untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(path));
    f.write(QJsonDocument(data.getDatensatz()).toJson(QJsonDocument::Indented));
    if (!f.commit())
        return fail(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(path));
    return true;
}

bool kltElsterTaxCore::elsterAusdruck(kltElsterTaxData& data, QByteArray& pdf)
{
    // The buffer is emptied first, so a failed call never leaves an older printout in the caller's
    // hands.
    pdf.clear();
    if (!validate(data))
        return false;
    const BesitzerType owner = data.getBesitzer();
    QString name = personName(data.getCaseIndex(), owner == BESITZER_EHEGATTE ? BESITZER_EHEGATTE : BESITZER_STPFL);
    // personName knows only single persons, so a joint return joins two calls with "und". If the
    // spouse has no name, the taxpayer's stands alone without a dangling "und".
    if (owner == BESITZER_BEIDE) {
        const QString spouse = personName(data.getCaseIndex(), BESITZER_EHEGATTE);
        if (!spouse.isEmpty())
            name += QStringLiteral(" und ") + spouse;
    }
    // The tax number the return is sent under; the person's former one of
    // the "separate tax numbers" only while the case has none.
    Steuer* steuer = GetSteuerPtr(data.getCaseIndex());
    const DatenBase* amt = steuer ? steuer->GetDB(QStringLiteral("Ad_[M]\\Ad0031_")) : nullptr;
    // Gives an empty string both when the case has no such data and when the variable is missing,
    // so the lines below need no null checks.
    auto field = [amt](const QString& n) {
        const Variable* v = amt ? amt->getVar(n) : nullptr;
        return v ? v->toQString().trimmed() : QString();
    };
    QString steuernummer = field(QStringLiteral("ad31_Steuernummer.Beide"));
    if (steuernummer.isEmpty())
        steuernummer = field(owner == BESITZER_EHEGATTE ? QStringLiteral("ad31_Steuernummer.Frau")
                                                        : QStringLiteral("ad31_Steuernummer.Mann"));
    const QString titel = data.titel();
    // All four values go into one arg call, which replaces the placeholders in a single pass; with
    // chained calls a "%2" inside a title would be taken for a placeholder. Each value is escaped
    // because it comes from case data and lands in HTML.
    const QString kopf = QStringLiteral("<h1>ELSTER-Ausdruck</h1><p><b>%1</b></p><p>Name: %2</p><p>Steuernummer: %3</p>"
                                        "<p>Finanzamt: %4</p>")
                             .arg(titel.toHtmlEscaped(), name.toHtmlEscaped(),
                                  (steuernummer.isEmpty() ? QStringLiteral("nicht angegeben") : steuernummer).toHtmlEscaped(),
                                  field(QStringLiteral("ad31_Finanzamt.Beide")).toHtmlEscaped());
    pdf = ElsterPdf::fromHtml(titel, kopf + ElsterPdf::datensatzHtml(titel, data.getDatensatz()));
    if (pdf.isEmpty())
        return fail(QStringLiteral("Der ELSTER-Ausdruck konnte nicht erstellt werden."));
    return true;
}

// ---- GUI side

bool kltElsterTaxGui::askPin(QWidget* parent, kltElsterCertificate& certificate)
{
    // Only the file name is shown in the prompt, so the user can tell which certificate is meant
    // without reading a long path.
    const QString file = QFileInfo(certificate.getMedium().getPath()).fileName();
    QString pin;
    if (!KltServices::Interaction::getPin(parent, QStringLiteral("ELSTER-Zertifikat"),
                                          QStringLiteral("Bitte geben Sie die PIN Ihres ELSTER-Zertifikats ein. "
                                                         "Mit ihr unterschreibt das Programm die Übermittlung elektronisch."),
                                          file, pin))
        return false;
    ElsterAPI::CertificateConfiguration config(certificate.getMedium(), pin);
    pin.fill(QLatin1Char('\0'));
    certificate.setConfiguration(config);
    return true;
}

bool kltElsterTaxGui::send(kltElsterTaxData& data, kltElsterCertificate& certificate, bool pinAbfrage, bool,
                           bool zeigeErgebnis)
{
    // The prompt appears only for a certificate that has no PIN yet and only if the caller allows
    // it. Cancelling ends the call without an error message, as the user chose it.
    if (!certificate.isEmpty() && !certificate.configuration().hasPin() && pinAbfrage
        && !askPin(m_parent, certificate))
        return false;
    // A waiting display is created only if the core has none, so one installed by the caller stays
    // in use.
    std::unique_ptr<KLT::ElsterSendeFortschritt> fortschritt;
    if (!m_core.hasWaitProgress()) {
        fortschritt = std::make_unique<KLT::ElsterSendeFortschritt>(m_parent);
        m_core.setWaitProgress(fortschritt->callback());
    }
    const bool sent = m_core.send(data, certificate);
    // The callback belongs to the local display object, which is destroyed when this function
    // returns. It has to be taken out of the core first, or a later transmission would call into a
    // destroyed object.
    if (fortschritt)
        m_core.setWaitProgress(ElsterSpool::WaitProgress());
    if (!sent) {
        showError();
        return false;
    }
    if (zeigeErgebnis) {
        const ElsterAPI::SendingResponseData& r = data.items().first().getSendResult();
        // Ticket and note come from the office's answer. They are escaped for HTML and then marked
        // as literal for the message's macro replacement, so neither can change the text around
        // them.
        kltMessageHinweis(m_parent,
                          QStringLiteral("Ihre Daten wurden erfolgreich an das Finanzamt übermittelt.<br/>Transferticket: %1<br/>%2")
                              .arg(kx_macroLiteral(r.ticket.toHtmlEscaped()), kx_macroLiteral(r.hinweis.toHtmlEscaped())),
                          false, QStringLiteral("ELSTER"));
    }
    return true;
}

bool kltElsterTaxGui::preview(kltElsterTaxData& data, int viewerKind)
{
    if (!m_core.preview(data)) {
        showError();
        return false;
    }
    // 18: the program's own document window; else the desktop's PDF viewer.
    if (viewerKind == 18) {
        QList<PdfDokument> documents;
        for (const ElsterAPI::PDFFile& pdf : data.getPreviewResponse().getPDFFileList()) {
            PdfDokument d(pdf.getPath(), 0, 0, 0);
            d.setTitel(0, pdf.getDisplayName());
            documents << d;
        }
        // The window is shown without waiting for it to close, so the temporary PDF files must
        // outlive this call and are not deleted here.
        auto* window = new kxDokumentVorschau(m_parent, documents, viewerKind);
        window->setWindowTitle(QStringLiteral("ELSTER-Vorschau: ") + data.titel());
        window->show();
        return true;
    }
    for (const auto& item : data.getPreviewPDFItemList())
        KltServices::Desktop::openUrl(QUrl::fromLocalFile(item.first));
    return true;
}

bool kltElsterTaxGui::download(kltElsterSteuerbescheidData& data)
{
    const bool neu = m_core.download(data);
    // The error list is checked instead of the return value: errors may accompany new assessments,
    // and a false without errors only means that nothing new was found.
    if (!m_core.getErrorList().isEmpty())
        showError();
    return neu;
}

bool kltElsterTaxGui::exportToJSONFile(const kltElsterTaxData& data)
{
    const QString path = KltServices::Interaction::getSaveFileName(m_parent, QStringLiteral("ELSTER-Daten exportieren ..."),
                                                                   QString(), QStringLiteral("*.json"));
    // An empty path means that the user cancelled, so the function returns false without a
    // message.
    if (path.isEmpty())
        return false;
    if (!m_core.exportToJSONFile(data, path)) {
        showError();
        return false;
    }
    return true;
}

bool kltElsterTaxGui::exportElsterPDF(kltElsterTaxData& data)
{
    QByteArray pdf;
    // The PDF is made before a file name is asked for, so an invalid return is reported before the
    // user has picked a place for it.
    if (!m_core.elsterAusdruck(data, pdf)) {
        showError();
        return false;
    }
    const QString path = KltServices::Interaction::getSaveFileName(m_parent, QStringLiteral("ELSTER-Ausdruck speichern ..."),
                                                                   QString(), QStringLiteral("*.pdf"));
    if (path.isEmpty())
        return false;
    // An existing file is replaced only by a complete new one.
    QSaveFile f(path);
    // A short write counts as failure too. If commit is not reached, QSaveFile discards its
    // temporary file when f goes out of scope, and the existing file remains.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit()) {
        kltMessageError(m_parent, QStringLiteral("Der ELSTER-Ausdruck konnte nicht gespeichert werden. [Datei:%1]").arg(KltServices::literalText(path)),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    return true;
}

void kltElsterTaxGui::showError() const
{
    // With nothing in the list there would be only a heading without a reason, so no window opens.
    if (m_core.getErrorList().isEmpty())
        return;
    kltMessageError(m_parent,
                    QStringLiteral("Bei der ELSTER-Verarbeitung sind Fehler aufgetreten:") + kx_elsterErrorListHtml(m_core.getErrorList()),
                    false, QStringLiteral("ELSTER-Fehler"));
}
