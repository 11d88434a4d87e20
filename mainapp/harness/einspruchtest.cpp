/*
 * Files the objection of a case once per person choice and logs where the written PDFs, the
 * answers' PDFs and the documents kept with the case disagree. testElsterEinspruch sets options
 * and certificate, loads the assessment in each pass, runs preview and sending on one data object
 * and, if an account file exists, passes the same wizard data to sendedienst. Both routes use the
 * same three check functions, fed with the PDFs of the sending's answer. A failed sending is
 * logged and the later comparisons still run, while a missing assessment or an objection without
 * reasons ends the pass. The test-user mark and the person choice are held by scope objects that
 * restore them.
 */
#include <mainapp/harness/einspruchtest.h>

#include <mainapp/harness/bescheidabholtest.h>
#include <mainapp/harness/elstertest.h>
#include <mainapp/harness/testharness.h>
#include <mainapp/harness/testkonto.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/elster/abaeinspruch.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterkrypto.h>
#include <platform/gui/kxtestrun.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <memory>

namespace {

const QString Printer = QStringLiteral("Printer");

// cleanPath resolves "." and ".." and doubled separators but returns forward slashes, so the
// conversion to native separators has to come last.
QString cleanNative(const QString& path)
{
    return KLT::global::kx_toNativeSeparators(QDir::cleanPath(path));
}

// The test's option values hold for the running process only: the user's
// option file stays as it was.
void setOption(const QString& key, int value)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(value), key, Printer);
}

// "ElsterTestversandAnwender" ends as 1 when it held a value before, else 0,
// on every way out of the test.
class TestversandAnwender
{
public:
    // The old value is read in the initializer list, before the body writes 1. Read afterwards,
    // the option would hold a value in every case and the destructor could not tell the two states
    // apart.
    TestversandAnwender()
        : m_hatteWert(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterTestversandAnwender"), Printer).isNotEmptyValue())
    {
        setOption(QStringLiteral("ElsterTestversandAnwender"), 1);
    }
    ~TestversandAnwender() { setOption(QStringLiteral("ElsterTestversandAnwender"), m_hatteWert ? 1 : 0); }

private:
    bool m_hatteWert;
};

// Logs in, fetches the objection data from the wizard data, sends it and compares the outcome. It
// takes the data from daten as the ELSTER pass left it, so the caller must have collected the
// objections before.
void sendedienst(const QString& kontoDatei, KLT::BescheidpruefungWizardData& daten, BesitzerType p,
                 const QString& refAba, const QString& genAba, bool create, bool recreate)
{
    kxCloudAccessManager::Error fehler;
    if (!kx_loginTestKonto(kontoDatei, fehler)) {
        kx_logWarning(QStringLiteral("cloud login failed"));
        return;
    }
    int anzahl = 0;
    kltABAEinspruchData aba = daten.getABAEinspruchData(&anzahl);
    if (anzahl == 0) {
        kx_logError(QStringLiteral("Keine Einspruch-Begruendungen vorhanden."));
        return;
    }
    QString userId, konto, fallKonto, jahr, personText;
    // Fills all five strings by reference. Only userId, fallKonto and personText go on to the
    // sending; konto and jahr are there because the call demands them.
    kltABATaxCore::getCredentials(int(p), userId, konto, fallKonto, jahr, personText);
    kltABATaxCore core(QStringLiteral("quon"), kltABATaxCore::getLogFilePath());
    // Receives the PDFs of the answer and serves as the expected side of both PDF checks below.
    QList<ElsterAPI::PDFFile> gesendet;
    const kltABATaxCoreResult result = klt_abaSendEinspruch(core, userId, fallKonto, personText, aba, &gesendet);
    if (result.getABAError() != 0) {
        // A failed sending leaves at least one error line: the validation messages one by one, or
        // the generic text when there are none.
        if (result.getValidationMessages().isEmpty())
            kx_logError(QStringLiteral("kltABATaxCore::abaSend() mit Einspruch verlief fehlerhaft."));
        for (const QString& m : result.getValidationMessages())
            kx_logError(m);
    } else {
        // Brings the service's own item type into the (path, title) pairs that the shared check
        // expects.
        kltElsterPDFItemList items;
        for (const kltABAPdfItem& item : aba.getSendingPDFItemList())
            items << qMakePair(item.path, item.title);
        kx_checkElsterPdfItems(items, gesendet, QStringLiteral("Aba-Sende-PDF"));
    }
    // Stands outside the branch above, so the objection record and the kept documents are compared
    // after a failed sending too.
    kx_compareEinspruchDataJson(refAba, genAba, create, recreate, klt_abaEinspruchJson(aba));
    kx_checkDocumentContainerPdf(kltAbgabeDaten::VorgangEinspruchAuthentifiziert, p,
                                 kltAbgabeDaten::DokElsterHauptvordruck, gesendet,
                                 QStringLiteral("ABA-DocumentContainer-PDF"));
    kxCloudAccessManager::getInstance()->logout();
}

} // namespace

// Checks the count first, then each item on its own: it needs a title, a file with content, and an
// answer PDF with identical bytes. Findings are logged and the loop goes on, so one run shows the
// defects of all items.
void kx_checkElsterPdfItems(const kltElsterPDFItemList& items, const QList<ElsterAPI::PDFFile>& files,
                            const QString& label)
{
    // Two empty lists count as an error too, since a preview or sending is expected to yield at
    // least one PDF. With 2 items against 1 answer PDF this one line is logged and no bytes are
    // compared.
    if (items.isEmpty() || items.size() != files.size()) {
        kx_logError(QStringLiteral("keinw PDF vorhanden"));
        return;
    }
    for (const auto& item : items) {
        if (item.second.isEmpty())
            kx_logError(QStringLiteral("%1 hat keine Bezeichnung").arg(label));
        const QFileInfo info(item.first);
        // A missing or empty file does not skip the rest: bytes stays empty, nothing can match,
        // and the item gets a second error line below.
        if (!info.exists() || info.size() == 0)
            kx_logError(QStringLiteral("%1 nicht gefunden [%2]").arg(label, item.first));
        QByteArray bytes;
        QFile f(item.first);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        bool passt = false;
        // Both sides must be non-empty because two empty byte arrays compare equal, and an empty
        // file would then pass as a match.
        for (const ElsterAPI::PDFFile& file : files)
            passt = passt || (!bytes.isEmpty() && !file.getData().isEmpty() && file.getData() == bytes);
        if (!passt)
            kx_logError(QStringLiteral("%1 Original-PDF-Daten falsch in Datei ueberfuehrt").arg(label));
    }
}

// Looks only at the last filing record for this kind and person, so it has to run after the
// sending whose documents are to be checked.
void kx_checkDocumentContainerPdf(int vorgang, BesitzerType besitzer, int dokumentTyp,
                                  const QList<ElsterAPI::PDFFile>& files, const QString& label)
{
    const kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(vorgang, besitzer);
    if (record.isEmpty()) {
        kx_logError(QStringLiteral("Vorgang %1 nicht in Abgabeliste gefunden.").arg(kltAbgabeDaten::vorgangName(vorgang)));
        return;
    }
    const DocumentContainer docs;
    kltElsterPDFItemList items;
    for (int i = 0; i < record.fileCount(dokumentTyp); ++i) {
        const QString id = record.getDocumentContainerUUID(dokumentTyp, i);
        QString path;
        // A document that cannot be extracted is left out of items. With 2 documents and 1
        // failure, 1 item then meets 2 answer PDFs and the count check reports the mismatch as
        // well.
        if (docs.getFileTemporary(id, path))
            items << qMakePair(path, docs.getName(id));
        else
            kx_logError(QStringLiteral("DocumentContainer::getFileTemporary failed [%1][%2]").arg(id, path));
    }
    kx_checkElsterPdfItems(items, files, label);
    // Only now, because the check above reads these files from disk. The list holds just the paths
    // that were extracted.
    for (const auto& item : items)
        QFile::remove(item.first);
}

void kx_compareEinspruchDataJson(const QString& refPath, const QString& genPath, bool createIfMissing,
                                 bool recreate, const QJsonObject& einspruch)
{
    // The caller's object stays complete, as the removal works on this copy.
    QJsonObject kopie = einspruch;
    kopie.remove(QStringLiteral("hersteller"));
    Varlist list;
    // QJsonObject keeps its keys sorted and the compact form has no line breaks, so the text
    // depends on the values and not on the order in which they were inserted.
    if (Variable* v = list.addVar(QStringLiteral("ElsterAPI::EinspruchData-JSON")))
        v->setValue(DatenTyp(QString::fromUtf8(QJsonDocument(kopie).toJson(QJsonDocument::Compact))));
    kx_compareTestReferenceFile(&list, refPath, genPath, createIfMissing, recreate, true);
}

// Runs one pass per person when both file separately, otherwise a single joint pass. Each pass
// builds its own wizard data, file names and ELSTER core; the certificate, the folders and the
// reference switches are shared.
void testElsterEinspruch(const QString& caseFile)
{
    const PersonenList* personen = PN(ProjektIndex::activeIndex());
    // Without a person list the case is treated as a joint one and gets the single pass.
    const bool beide = personen && personen->getBeideErklaerungenAbgabe();
    const QString ref = QStringLiteral("Referenz");
    const QString gen = KLT_DevDirectories::getTestGenerationSubDir();
    const bool create = kx_isSubTest(QStringLiteral("CreateReferenceIfNotExists"));
    const bool recreate = kx_isSubTest(QStringLiteral("ReCreateReference"));
    const QFileInfo info(caseFile);
    const QString folder = info.absolutePath();
    const QString refDir = cleanNative(folder + QDir::separator() + ref);
    const QString genDir = cleanNative(folder + QDir::separator() + gen);
    // Strips the last suffix only: "Fall.1.abc" gives "Fall.1", to which the person text and
    // "-elster.txt" or "-aba.txt" are appended.
    const QString base = info.completeBaseName();
    const QString kontoDatei = cleanNative(folder + QDir::separator() + TestKonto::dateiname());
    kx_prepareTestReferenceFolders(caseFile, ref, gen);

    // Must be a named object: a temporary would set the option back at the end of this statement,
    // before the first pass.
    const TestversandAnwender anwender;
    setOption(QStringLiteral("ElsterShowSupportInfo"), 1);
    // The test certificate of the test configuration; its PIN lives only in
    // the certificate's configuration.
    kltElsterCertificate zertifikat;
    {
        ElsterTestKonfiguration konfiguration = ElsterTestKonfiguration::lesen();
        zertifikat.setConfiguration(ElsterAPI::CertificateConfiguration(
            ElsterAPI::CertificateMedium(konfiguration.zertifikat), konfiguration.pin));
        // Overwrites the characters of the local string. QString detaches before writing, so a
        // copy sharing the same data keeps its content.
        konfiguration.pin.fill(QLatin1Char('\0'));
    }

    const QList<BesitzerType> passes = beide ? QList<BesitzerType>{BESITZER_STPFL, BESITZER_EHEGATTE}
                                             : QList<BesitzerType>{BESITZER_BEIDE};
    for (const BesitzerType p : passes) {
        // The person choice comes back exactly as it was, also when the pass ends early.
        std::unique_ptr<kxOptionsScopeGuard> auswahl;
        if (beide) {
            // Created before the two options are changed, because the values to bring back are the
            // ones in force now. It is renewed in each separate pass and released at the end of
            // the loop body, also on continue.
            auswahl = std::make_unique<kxOptionsScopeGuard>(
                QList<QPair<QString, QString>>{{QStringLiteral("AuswahlStpfl"), Printer}, {QStringLiteral("AuswahlGatte"), Printer}});
            // Exactly one of the two is 1: the taxpayer's pass sets 1 and 0, the spouse's pass 0
            // and 1.
            setOption(QStringLiteral("AuswahlStpfl"), p == BESITZER_STPFL ? 1 : 0);
            setOption(QStringLiteral("AuswahlGatte"), p == BESITZER_EHEGATTE ? 1 : 0);
        }
        const QString person = kx_bescheidPersonText(int(p));
        const QString refElster = refDir + QDir::separator() + base + person + QStringLiteral("-elster.txt");
        const QString genElster = genDir + QDir::separator() + base + person + QStringLiteral("-elster.txt");
        const QString refAba = refDir + QDir::separator() + base + person + QStringLiteral("-aba.txt");
        const QString genAba = genDir + QDir::separator() + base + person + QStringLiteral("-aba.txt");

        KLT::BescheidpruefungWizardData daten{QString()};
        // These calls build on the state of the same object, so keep their order: the person
        // first, then the assessment, then the objections. Whether an assessment exists is asked
        // only after loading.
        daten.setBesitzer(int(p));
        daten.calcProgrammwerte();
        daten.loadElsterBescheid();
        daten.readBescheiddaten();
        daten.collectEinsprueche();
        if (!daten.existBescheid()) {
            kx_logError(QStringLiteral("Kein Bescheid vorhanden."));
            // Ends this person's pass only; the other person is still tested.
            continue;
        }
        int anzahl = 0;
        kltElsterEinspruchData elster = daten.getElsterEinspruchData(&anzahl);
        // Skips the sending service as well, since it would take its reasons from the same wizard
        // data.
        if (anzahl == 0) {
            kx_logError(QStringLiteral("Keine Einspruch-Begruendungen vorhanden."));
            continue;
        }
        kltElsterTaxCore core;
        if (core.preview(elster))
            kx_checkElsterPdfItems(elster.getPreviewPDFItemList(), elster.getPreviewResponse().getPDFFileList(),
                                   QStringLiteral("Vorschau-PDF"));
        else
            kx_logElsterFailure(core.getErrorList(), QStringLiteral("kltElsterTaxCore::preview() verlief fehlerhaft."));
        // A copy: the transport wipes the PIN of the certificate it signed with.
        kltElsterCertificate sendeZertifikat = zertifikat;
        // Does not depend on the preview's result: the sending is tried after a failed preview
        // too, on the same data object and core.
        if (core.send(elster, sendeZertifikat))
            kx_checkElsterPdfItems(elster.getSendingPDFItemList(), elster.getSendingResponse().getPDFFileList(),
                                   QStringLiteral("Elster-Sende-PDF"));
        else
            kx_logElsterFailure(core.getErrorList(), QStringLiteral("kltElsterTaxCore::send() verlief fehlerhaft."));
        kx_compareEinspruchDataJson(refElster, genElster, create, recreate, elster.toJsonObject());
        kx_checkDocumentContainerPdf(kltAbgabeDaten::VorgangEinspruch, p, kltAbgabeDaten::DokElsterHauptvordruck,
                                     elster.getSendingResponse().getPDFFileList(),
                                     QStringLiteral("Elster-DocumentContainer-PDF"));
        // The sending service only with a test account beside the case.
        if (QFileInfo::exists(kontoDatei))
            sendedienst(kontoDatei, daten, p, refAba, genAba, create, recreate);
    }
}
