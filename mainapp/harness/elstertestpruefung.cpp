/*
 * Checks what a test transmission left behind and logs findings as errors instead of stopping. The
 * first entry point holds the filing record against the returned items: PDFs, notice PIN and key
 * files, then a round trip through JSON. The second completes the stored ELSTER and paper-forms
 * records, reads them back from the container and runs them through checkPaket(), which applies a
 * table of Dokument rows. A row decides whether a document must exist, which messages it gets and
 * whether it is compared with the sent PDF; its size limit comes from the two limit maps.
 */
#include <mainapp/harness/elstertestpruefung.h>

#include <mainapp/harness/elstertest.h>
#include <mainapp/views/viewcontroller.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/optionsglobal.h>
#include <platform/elster/druckpakete.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/system/log.h>

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace ElsterTest {

// The division drops the remainder before the comparison, so a limit of 45 accepts up to 47103
// compressed bytes (45 KB) and rejects 47104 (46 KB).
DruckpaketGroesse::DruckpaketGroesse(const QByteArray& data, quint64 limitKb)
    : limit(limitKb), groesse(quint64(qCompress(data, -1).size()) / 1024u)
{
    // Set in the body because innerhalb is declared before limit and groesse: in the initialiser
    // list it would be computed first, from two members not yet set.
    innerhalb = groesse <= limit;
}

// A type without an entry here reads as limit 0 in checkDokument(), so a document of 1 KB or more
// would be reported. A new row in the document tables therefore needs a limit too.
QMap<int, quint64> elsterLimits()
{
    return {{kltAbgabeDaten::DokBegleitschreiben, 30},
            {kltAbgabeDaten::DokElsterHauptvordruck, 45},
            {kltAbgabeDaten::DokFormulareUndAnlagen, 450},
            {kltAbgabeDaten::DokFormulareUndAnlagenEigeneUnterlagen, 100},
            {kltAbgabeDaten::DokElsterSendebericht, 22},
            {kltAbgabeDaten::DokSteuerberechnungSteuerpflichtiger, 250}};
}

// Takes the limits both packages share from elsterLimits(), so changing one of those three there
// changes it for the paper forms as well.
QMap<int, quint64> formularLimits()
{
    const QMap<int, quint64> elster = elsterLimits();
    QMap<int, quint64> limits;
    for (int typ : {kltAbgabeDaten::DokBegleitschreiben, kltAbgabeDaten::DokFormulareUndAnlagenEigeneUnterlagen,
                    kltAbgabeDaten::DokSteuerberechnungSteuerpflichtiger})
        limits.insert(typ, elster.value(typ));
    // The paper package has its own, larger limit for the forms: 1750 KB against 450 KB in the
    // ELSTER package, so it must not be copied in the loop above.
    limits.insert(kltAbgabeDaten::DokFormulareUndAnlagen, 1750);
    return limits;
}

} // namespace ElsterTest

namespace {

void error(const QString& text)
{
    kx_logError(text);
}

// A file's bytes; empty when it cannot be read (compared as it is).
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A key document of the record against the key file and the key's bytes,
// compared byte for byte.
bool keyDiffers(const QByteArray& stored, const QString& path, const QByteArray& keyData)
{
    // Two comparisons cover three values: if the file and the key's bytes both equal the stored
    // document, they equal one another. An unreadable file counts as empty and so differs from a
    // stored key that has content.
    return stored != fileBytes(path) || keyData != stored;
}

} // namespace

// PDF checks run for each item, the comparison of the record's notice data once with the first
// item, and the certificate kind and JSON checks once at the end. With an empty item list just
// those last checks run.
void checkAbgabeDatenNachVersand(kltAbgabeDaten& abgabeDaten, const QList<kltElsterJahressteuerItem>& items)
{
    const QString prefix = QStringLiteral("kltElsterTaxCore::send() ");
    DocumentContainer docs(ProjektIndex::activeIndex());
    for (int n = 0; n < items.size(); ++n) {
        const kltElsterJahressteuerItem& item = items.at(n);
        const ElsterAPI::PDFFile pdf = item.getPDF();
        bool found = false;
        // The PDF is looked up by content: a document of the record with the same bytes counts,
        // under whatever type it is filed.
        for (const QString& uuid : abgabeDaten.getDocumentContainerUUIDList()) {
            if (docs.get(uuid) == pdf.getData()) {
                found = true;
                break;
            }
        }
        if (!found)
            error(QStringLiteral("DocumentContainer enthält keine Daten für %2 [%1].").arg(pdf.getPath(), pdf.getDisplayName()));
        // Path and name go in through a single arg() call, so a percent sign inside the path is
        // not taken for the name's placeholder. %1 is the path although the name comes first in
        // the sentence.
        if (!QFileInfo::exists(pdf.getPath()))
            error(prefix + QStringLiteral("PDF für %2 nicht gefunden [%1].").arg(pdf.getPath(), pdf.getDisplayName()));
        const QString bericht = item.getSendResult().sendebericht.getPath();
        if (!QFileInfo::exists(bericht))
            error(prefix + QStringLiteral("PDF für Sendebericht - %2 nicht gefunden [%1].").arg(bericht, pdf.getDisplayName()));
        // There is one record for the whole transmission, so what follows would repeat the same
        // findings for each further item. Using continue instead of break keeps the PDF checks
        // above running for the remaining items.
        if (n != 0)
            continue;
        // An empty record is reported once here; without this exit the address, PIN and key checks
        // would add follow-up errors.
        if (abgabeDaten.isEmpty()) {
            error(prefix + QStringLiteral("kltAbgabeDaten ist leer."));
            continue;
        }
        // jahressteuer() puts this same test address into its notice request, so a difference
        // means the record did not keep what was sent.
        if (abgabeDaten.getElsterBescheidEmail() != kx_elsterTestEmail())
            error(prefix + QStringLiteral("kltAbgabeDaten::SteuerBescheid-Email unterschiedlich."));
        const ElsterAPI::SteuerbescheidKey& key = item.getSendResult().getSteuerbescheidKeyData();
        const QString pin = abgabeDaten.getElsterBescheidPIN();
        // The PIN may come from the key data of the send result or from the item's request.
        // Matching one of them is enough; an error needs a mismatch with both.
        if (pin.isEmpty())
            error(prefix + QStringLiteral("kltAbgabeDaten::SteuerBescheid-PIN ist leer."));
        else if (pin != key.getPIN() && pin != item.getSteuerbescheidRequest().getPIN())
            error(prefix + QStringLiteral("kltAbgabeDaten::SteuerBescheid-PIN unterschiedlich."));
        const bool privat = abgabeDaten.hasFile(kltAbgabeDaten::DokBescheidSchluesselPrivat, 0);
        const bool oeffentlich = abgabeDaten.hasFile(kltAbgabeDaten::DokBescheidSchluesselOeffentlich, 0);
        if (privat && oeffentlich) {
            const QByteArray stored = docs.get(abgabeDaten.getDocumentContainerUUID(kltAbgabeDaten::DokBescheidSchluesselPrivat, 0));
            if (keyDiffers(stored, key.getPrivateKeyPath(), key.getPrivateKeyFileData()))
                error(prefix + QStringLiteral("kltAbgabeDaten::privater SteuerBescheid-Schlüssel unterschiedlich."));
        } else {
            error(prefix + QStringLiteral("kltAbgabeDaten::privater SteuerBescheid-Schlüssel fehlt."));
        }
        if (!oeffentlich) {
            error(prefix + QStringLiteral("kltAbgabeDaten::öffentlicher SteuerBescheid-Schlüssel fehlt."));
        } else {
            const QByteArray stored = docs.get(abgabeDaten.getDocumentContainerUUID(kltAbgabeDaten::DokBescheidSchluesselOeffentlich, 0));
            if (keyDiffers(stored, key.getPublicKeyPath(), key.getPublicKeyFileData()))
                error(prefix + QStringLiteral("kltAbgabeDaten::öffentlicher SteuerBescheid-Schlüssel unterschiedlich."));
        }
    }
    // A certificate kind of 0 counts as not set, which matters just for records that ask for the
    // notice to be returned.
    if (abgabeDaten.getElsterBescheidRueck() && abgabeDaten.getBescheidZertifikatType() == 0)
        error(prefix + QStringLiteral("kltAbgabeDaten::getBescheidZertifikatType nicht gesetzt."));

    // The record survives its JSON form unchanged.
    const QByteArray json = abgabeDaten.toJson();
    const kltAbgabeDaten again = kltAbgabeDaten::fromJson(json);
    if (!(abgabeDaten == again))
        klt_logAssert("mainapp/quontest", 1086,
                      QStringLiteral("abgabeDaten == l_abgabaB Unterschiede nach JSON-Konvertierung"));
    // Compares the bytes, so a change in the order or format of the JSON is found even where
    // operator== calls the two records equal.
    if (json != again.toJson())
        klt_logAssert("mainapp/quontest", 1087,
                      QStringLiteral("l_jsonA == l_abgabaB.toJson() String-Unterschiede nach JSON-Konvertierung"));
}

namespace {

// Immer reports a missing document. NurVoll does the same, but the row is skipped entirely when
// the check is not full. NurVorhanden checks the document if it is there and passes over its
// absence.
enum class Gilt { Immer, NurVoll, NurVorhanden };

// One document of a package and its messages. Per-item messages take the
// item's number as %1; the too-large message takes the size and the limit
// as its two lowest placeholders after that.
struct Dokument {
    // Key into both the record and the limit map.
    int typ;
    // Also decides in text() whether the item's number is filled into a message, so the flag and
    // the placeholders of the row's messages must agree.
    bool proItem;
    Gilt gilt;
    const char* fehlt;            // null: a missing document is skipped
    const char* nichtGespeichert; // null: no stored step
    // When false, the check goes on with empty data, which then measures 0 KB.
    bool endeOhneDaten;           // the not-stored error ends the document's check
    bool vergleich;               // compared with the item's PDF
    const char* zuGross;
    // Gets no item number even for per-item rows: its %1 is the size.
    const char* groesse;
};

// Rows are checked in this order. In the too-large messages arg() fills the lowest number left,
// which is why the SteuerberechnungSteuerpflichtiger text may start at %2: the first call fills %2
// with the size, the second %3 with the limit.
const Dokument elsterDokumente[] = {
    {kltAbgabeDaten::DokElsterHauptvordruck, true, Gilt::Immer,
     "Elster-Druckpaket-ElsterHauptvordruck Nr. %1 nicht vorhanden.",
     "Elster-Druckpaket-ElsterHauptvordruck Nr. %1 nicht im DocumentContainer vorhanden.", true, true,
     "Elster-Druckpaket-ElsterHauptvordruck Nr. %1: : Speichergröße %2 KB übersteigt maximum von %3 KB in Abgabeliste des Projektfalls.",
     "Elster-Druckpaket-ElsterHauptvordruck-Größe: %1 KB ."},
    {kltAbgabeDaten::DokElsterSendebericht, true, Gilt::Immer,
     "Elster-Druckpaket-ElsterSendebericht Nr. %1 nicht vorhanden.",
     "Elster-Druckpaket-ElsterSendebericht Nr. %1 nicht im DocumentContainer vorhanden.", true, false,
     "Elster-Druckpaket-ElsterSendebericht Nr. %1: : Speichergröße %2 KB übersteigt maximum von %3 KB in Abgabeliste des Projektfalls.",
     "Elster-Druckpaket-ElsterSendebericht-Größe: %1 KB ."},
    {kltAbgabeDaten::DokSteuerberechnungSteuerpflichtiger, false, Gilt::NurVoll,
     "Elster-Druckpaket-SteuerberechnungSteuerpflichtiger nicht vorhanden.",
     "Elster-Druckpaket-SteuerberechnungSteuerpflichtiger nicht im DocumentContainer vorhanden.", true, false,
     "Elster-Druckpaket-SteuerberechnungSteuerpflichtiger: Speichergröße %2 KB übersteigt maximum von %3 KB in Abgabeliste des Projektfalls.",
     "Elster-Druckpaket-SteuerberechnungSteuerpflichtiger-Größe: %1 KB ."},
    {kltAbgabeDaten::DokFormulareUndAnlagen, false, Gilt::NurVorhanden, nullptr, nullptr, false, false,
     "Elster-Druckpaket-FormulareUndAnlagen: Speichergröße %1 KB übersteigt maximum von %2 KB in Abgabeliste des Projektfalls.",
     "Elster-Druckpaket-FormulareUndAnlagen-Größe: %1 KB ."},
    {kltAbgabeDaten::DokFormulareUndAnlagenEigeneUnterlagen, false, Gilt::NurVorhanden, nullptr,
     "Elster-Druckpaket-FormulareUndAnlagenEigeneUnterlagen nicht im DocumentContainer vorhanden.", false, false,
     "Elster-Druckpaket-FormulareUndAnlagenEigeneUnterlagen: Speichergröße %1 KB übersteigt maximum von %2 KB in Abgabeliste des Projektfalls.",
     "Elster-Druckpaket-FormulareUndAnlagenEigeneUnterlagen-Größe: %1 KB ."},
    {kltAbgabeDaten::DokBegleitschreiben, false, Gilt::NurVorhanden, nullptr,
     "Elster-Druckpaket-Begleitschreiben nicht im DocumentContainer vorhanden.", false, false,
     "Elster-Druckpaket-Begleitschreiben: Speichergröße %1 KB übersteigt maximum von %2 KB in Abgabeliste des Projektfalls.",
     "Elster-Druckpaket-Begleitschreiben-Größe: %1 KB ."},
};

// No row is per item, so the first loop of checkPaket() finds nothing to do here. Forms and cover
// letter are required in this package, while the ELSTER table takes them as they come.
const Dokument formularDokumente[] = {
    {kltAbgabeDaten::DokFormulareUndAnlagen, false, Gilt::Immer, "Formulare-Druckpaket-FormulareUndAnlagen nicht vorhanden.",
     "Formulare-Druckpaket-FormulareUndAnlagen nicht im DocumentContainer vorhanden.", true, false,
     "Formulare-Druckpaket-FormulareUndAnlagen: Speichergröße %1 KB übersteigt maximum von %2 KB in Abgabeliste des Projektfalls.",
     "Formulare-Druckpaket-FormulareUndAnlagen-Größe: %1 KB ."},
    {kltAbgabeDaten::DokBegleitschreiben, false, Gilt::Immer, "Formulare-Druckpaket-Begleitschreiben nicht vorhanden.",
     "Formulare-Druckpaket-Begleitschreiben nicht im DocumentContainer vorhanden.", true, false,
     "Formulare-Druckpaket-Begleitschreiben: Speichergröße %1 KB übersteigt maximum von %2 KB in Abgabeliste des Projektfalls.",
     "Formulare-Druckpaket-Begleitschreiben-Größe: %1 KB ."},
    {kltAbgabeDaten::DokSteuerberechnungSteuerpflichtiger, false, Gilt::NurVoll,
     "Formulare-Druckpaket-SteuerberechnungSteuerpflichtiger nicht vorhanden.",
     "Formulare-Druckpaket-SteuerberechnungSteuerpflichtiger nicht im DocumentContainer vorhanden.", true, false,
     "Druckpaket-SteuerberechnungSteuerpflichtiger: Speichergröße %1 KB übersteigt maximum von %2 KB in Abgabeliste des Projektfalls..",
     "Formulare-Druckpaket-SteuerberechnungSteuerpflichtiger-Größe: %1 KB ."},
    {kltAbgabeDaten::DokFormulareUndAnlagenEigeneUnterlagen, false, Gilt::NurVorhanden, nullptr,
     "Formulare-Druckpaket-FormulareUndAnlagenEigeneUnterlagen nicht im DocumentContainer vorhanden.", false, false,
     "Formulare-Druckpaket-FormulareUndAnlagenEigeneUnterlagen: Speichergröße %1 KB übersteigt maximum von %2 KB in Abgabeliste des Projektfalls.).",
     "Formulare-Druckpaket-FormulareUndAnlagenEigeneUnterlagen-Größe: %1 KB ."},
};

// Has to run before size and limit are filled in. For item 1 with 50 KB against 45, "Nr. %1 ... %2
// KB ... %3 KB" first becomes "Nr. 1", and the caller's two arg() calls then fill 50 and 45.
// Without this step the size would land in the item's number.
QString text(const Dokument& d, const char* message, int index)
{
    // The table holds plain byte strings with umlauts, hence the explicit decoding as UTF-8.
    const QString t = QString::fromUtf8(message);
    return d.proItem ? t.arg(index) : t;
}

// Goes from existence over storage and content to size. An earlier finding mostly ends the check,
// because a size measured on absent or wrong data would say nothing.
void checkDokument(const kltAbgabeDaten& record, DocumentContainer& docs, const QMap<int, quint64>& limits,
                   const Dokument& d, int index, const QList<kltElsterJahressteuerItem>& items, bool voll)
{
    if (d.gilt == Gilt::NurVoll && !voll)
        return;
    if (!record.hasFile(d.typ, index)) {
        if (d.fehlt && d.gilt != Gilt::NurVorhanden)
            error(text(d, d.fehlt, index));
        return;
    }
    // The record holds just the id; the bytes live in the container, so a document can be listed
    // in the record and still come back empty.
    const QByteArray data = docs.get(record.getDocumentContainerUUID(d.typ, index));
    if (d.nichtGespeichert && data.isEmpty()) {
        error(text(d, d.nichtGespeichert, index));
        if (d.endeOhneDaten)
            return;
    }
    // Rows with vergleich are per item, so index comes from the loop over items and lies within
    // the list.
    if (d.vergleich && data != items.value(index).getPDF().getData()) {
        // The text names the ElsterHauptvordruck because that is the one row with vergleich set; a
        // second such row would need a message of its own.
        error(QStringLiteral("Elster-Druckpaket-ElsterHauptvordruck Nr. %1 unterscheidet sich vom PDF der Übermittlung.").arg(index));
        return;
    }
    const ElsterTest::DruckpaketGroesse g(data, limits.value(d.typ));
    if (!g.innerhalb)
        error(text(d, d.zuGross, index).arg(g.groesse).arg(g.limit));
    // The size is logged for documents over the limit too, after their error.
    kx_logInfo(QString::fromUtf8(d.groesse).arg(g.groesse));
}

// N is deduced from the array, so a table can grow without a count to maintain. Per-item documents
// of the items come first, then those that exist once per package, under index 0; with no items
// just the latter are checked.
template <size_t N>
void checkPaket(const kltAbgabeDaten& record, DocumentContainer& docs, const QMap<int, quint64>& limits,
                const Dokument (&dokumente)[N], const QList<kltElsterJahressteuerItem>& items, bool voll)
{
    for (int i = 0; i < items.size(); ++i)
        for (const Dokument& d : dokumente)
            if (d.proItem)
                checkDokument(record, docs, limits, d, i, items, voll);
    for (const Dokument& d : dokumente)
        if (!d.proItem)
            checkDokument(record, docs, limits, d, 0, items, voll);
}

// Null when the main widget is not a kxCommonMainWindow or its controller is not a ViewController.
FormularTypeBase* formContent()
{
    auto* w = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget());
    auto* vc = w ? dynamic_cast<ViewController*>(w->viewController()) : nullptr;
    return vc ? vc->getFInhalt(false) : nullptr;
}

// Looking for both kinds together finds the person's last ELSTER record whether it was filed
// authenticated or not. The search before the update and the one after it must use the same list
// to meet the same record.
const QList<int> elsterVorgaenge{kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert};

} // namespace

// Handles the ELSTER package first and the paper forms second. The order matters for the options:
// the ELSTER part still runs under the caller's "Abgabeart", which is switched for the forms
// afterwards.
void checkDruckpakete(const kxFviewTreeNode* tree, BesitzerType besitzer, const QList<kltElsterJahressteuerItem>& items)
{
    const QString printer = QStringLiteral("Printer");
    const int art = items.isEmpty() ? 0 : items.first().getSteuerData().getDataType();
    // False for the kinds ZM, LStA and UStVA, taken from the first item; an empty item list counts
    // as full. It governs both the option set below and the NurVoll rows of the tables.
    const bool voll = items.isEmpty()
                      || (art != ElsterAPI::DatenartZM && art != ElsterAPI::DatenartLStA && art != ElsterAPI::DatenartUStVA);
    // Both options come back exactly as they were, however the check ends.
    const kxOptionsScopeGuard restore({{QStringLiteral("AusdruckEigeneUnterlagen"), printer},
                                       {QStringLiteral("Abgabeart"), printer}});
    if (voll)
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("AusdruckEigeneUnterlagen"), printer);
    DocumentContainer docs(ProjektIndex::activeIndex());

    if (tree) {
        AbgabeContainer container(ProjektIndex::activeIndex());
        kltAbgabeDaten record = container.getLastAbgabe(elsterVorgaenge, besitzer);
        // An empty record is not written back; the read below then reports it.
        if (!record.isEmpty()) {
            kltPrintCollection::addAkteEigeneUnterlagen(record, tree, docs);
            container.update(record);
        }
        // Read again through a new container, so that the check sees what update() stored and not
        // the copy changed above.
        record = AbgabeContainer(ProjektIndex::activeIndex()).getLastAbgabe(elsterVorgaenge, besitzer);
        if (record.isEmpty())
            error(QStringLiteral("Elster-kltAbgabeDaten ist leer."));
        else
            checkPaket(record, docs, ElsterTest::elsterLimits(), elsterDokumente, items, voll);
    }

    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1u), QStringLiteral("Abgabeart"), printer);
    // Owned here until the function ends; the calls below get just the raw pointer. It is built
    // after "Abgabeart" has been switched.
    const std::unique_ptr<kxFviewTreeNode> formTree(kx_buildAndInitFviewTree(formContent()));
    AbgabeContainer container(ProjektIndex::activeIndex());
    kltAbgabeDaten record = container.getLastAbgabe(kltAbgabeDaten::VorgangFormular, besitzer);
    // Unlike the ELSTER part, a missing forms record is created and filled here, so its absence
    // before the check is no finding.
    if (record.isEmpty())
        record = kltAbgabeDaten(kltAbgabeDaten::VorgangFormular, besitzer);
    record.setBesitzer(besitzer);
    kltPrintCollection::addAkteEigeneUnterlagen(record, formTree.get(), docs);
    kltPrintCollection::addAkteFinanzamt(record, formTree.get(), docs);
    container.update(record);
    // As above, the stored state is checked; an empty result here means that the update left no
    // record to be found.
    record = AbgabeContainer(ProjektIndex::activeIndex()).getLastAbgabe(kltAbgabeDaten::VorgangFormular, besitzer);
    if (record.isEmpty())
        error(QStringLiteral("Formulare-kltAbgabeDaten ist leer."));
    else
        checkPaket(record, docs, ElsterTest::formularLimits(), formularDokumente, items, voll);
}
