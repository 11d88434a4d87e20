/*
 * Prints the documents of a transmission and can note the print in the filing record.
 * kltElsterTaxCore::print checks the job, collects the PDFs in memory, and sends them one of three
 * ways: as JSON through a private test printer, drawn on another printer set in the job, or drawn
 * on the program's current printer. The filing record is touched only after the output succeeded.
 * kltElsterTaxGui wraps the core and shows its errors to the user. Private printers live in a
 * process-wide table that owns them.
 */
#include "druckauftrag.h"

#include "druck.h"
#include "elstertaxcore.h"

#include <platform/core/documentcontainer.h>
#include <platform/pdf/pdfdocument.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <memory>

// ---- private printers

kxJsonTestPrinter::kxJsonTestPrinter(const QString& ordner) : QPrinter(QPrinter::HighResolution), m_ordner(ordner)
{
    // In Qt an empty printer name stands for PDF output, so this object is not bound to a real
    // printer.
    setPrinterName(QString());
    setDocName(QStringLiteral("JSON-TestPrinter"));
}

namespace {

const QString JsonTestPrinter = QStringLiteral("JSON-TestPrinter");

// Owns the printers by name. As a static inside the function it is built on first use and does not
// depend on the order in which globals are initialised.
QHash<QString, QPrinter*>& privatePrinters()
{
    static QHash<QString, QPrinter*> printers;
    return printers;
}

} // namespace

QPrinter* kxPrinterList::getPrivatePrinter(const QString& name, const QString& text)
{
    // A printer that exists is returned as it is and text is ignored: asking first with folder A
    // and then with folder B still writes to A. To change the folder, call freePrivatePrinter
    // first.
    if (QPrinter* p = privatePrinters().value(name))
        return p;
    if (name != JsonTestPrinter)
        return nullptr;
    const QString ordner = text.isEmpty()
                               ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(JsonTestPrinter)
                               : text;
    QPrinter* p = new kxJsonTestPrinter(ordner);
    privatePrinters().insert(name, p);
    return p;
}

// Pointers handed out for this name are invalid afterwards, including one still set in a
// kltPrintJobOptions. An unknown name does nothing, since take then gives null.
void kxPrinterList::freePrivatePrinter(const QString& name)
{
    delete privatePrinters().take(name);
}

// ---- print jobs

namespace {

// One PDF of the job, held in memory. The type goes into the JSON output; drawing on a printer
// does not use it.
struct Dokument {
    QString titel;
    int typ = 0; // document type of the filing record
    QByteArray pdf;
};

std::unique_ptr<PdfDocument> loadPdf(const QByteArray& data)
{
    // A PDF that is still locked counts as unreadable, so callers have a single null test for both
    // cases.
    std::unique_ptr<PdfDocument> doc = PdfDocument::fromData(data);
    if (doc && doc->isLocked())
        doc.reset();
    return doc;
}

// The pages on a printer, each scaled into the printable area.
bool printPdfs(const QList<Dokument>& dokumente, QPrinter& printer, int anzahl, QString* why)
{
    QPainter painter;
    // Stays true until a page is really drawn, across documents and copies. The painter therefore
    // starts with the first existing page, and a job without pages never opens the printer.
    bool first = true;
    for (const Dokument& d : dokumente) {
        const auto doc = loadPdf(d.pdf);
        if (!doc) {
            *why = QStringLiteral("Das Dokument \"%1\" ist kein lesbares PDF.").arg(d.titel);
            return false;
        }
        // Copies are made per document and collated: documents A and B of two pages each with
        // anzahl 2 give A1 A2 A1 A2 B1 B2 B1 B2.
        for (int copy = 0; copy < anzahl; ++copy)
            for (int i = 0; i < doc->pageCount(); ++i) {
                if (!doc->hasPage(i))
                    continue;
                if (first) {
                    // begin already provides the first sheet. newPage is called just for the later
                    // ones, otherwise the print would start with a blank page.
                    if (!painter.begin(&printer)) {
                        *why = QStringLiteral("Der Drucker kann nicht drucken.");
                        return false;
                    }
                    first = false;
                } else if (!printer.newPage()) {
                    *why = QStringLiteral("Der Drucker hat eine Seite nicht angenommen.");
                    return false;
                }
                const QImage image = doc->pageImage(i, 150);
                const QRect area = painter.viewport();
                // The larger scale that still fits is used, enlarging small images too: an image
                // of 1000 x 2000 in an area of 4000 x 6000 becomes 3000 x 6000. It sits at the top
                // left, with the rest of the area left empty.
                const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRect(area.topLeft(), size), image);
            }
    }
    if (first) {
        *why = QStringLiteral("Es gibt nichts zu drucken.");
        return false;
    }
    // Ending the painter finishes the job and can fail too; that gives false without a text in
    // why.
    return painter.end();
}

// The job as a JSON file of the private printer's folder.
bool writeJson(const QList<Dokument>& dokumente, const kltPrintJobOptions& job, const QString& titel,
               const kxJsonTestPrinter& printer, QString* datei, QString* why)
{
    QJsonArray list;
    for (const Dokument& d : dokumente) {
        const auto doc = loadPdf(d.pdf);
        if (!doc) {
            *why = QStringLiteral("Das Dokument \"%1\" ist kein lesbares PDF.").arg(d.titel);
            return false;
        }
        // The text and the hash let a reader of the JSON compare what was printed without the PDF
        // itself.
        QStringList texte;
        for (int i = 0; i < doc->pageCount(); ++i)
            texte << doc->pageText(i);
        list.append(QJsonObject{
            {QStringLiteral("titel"), d.titel},
            {QStringLiteral("dokumenttyp"), d.typ},
            {QStringLiteral("seiten"), doc->pageCount()},
            {QStringLiteral("sha256"), QString::fromLatin1(QCryptographicHash::hash(d.pdf, QCryptographicHash::Sha256).toHex())},
            {QStringLiteral("text"), QJsonArray::fromStringList(texte)}});
    }
    // The number of copies is recorded as a number; the documents are listed once, not repeated
    // per copy. It is raised to at least 1 just as for a drawn print.
    const QJsonObject o{{QStringLiteral("drucker"), JsonTestPrinter},
                        {QStringLiteral("titel"), titel},
                        {QStringLiteral("zeit"), QDateTime::currentDateTime().toString(Qt::ISODate)},
                        {QStringLiteral("besitzer"), int(job.getBesitzer())},
                        {QStringLiteral("kopien"), job.getKopien()},
                        {QStringLiteral("anzahl"), qMax(1, job.getAnzahl())},
                        {QStringLiteral("dokumente"), list}};
    // mkpath also succeeds when the folder already exists, so later jobs pass here as well.
    if (!QDir().mkpath(printer.ordner())) {
        *why = QStringLiteral("Der Ordner %1 des JSON-TestPrinter kann nicht angelegt werden.").arg(printer.ordner());
        return false;
    }
    *datei = QDir(printer.ordner())
                 .filePath(QStringLiteral("druckauftrag-%1-%2.json")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                    QUuid::createUuid().toString(QUuid::Id128).left(8)));
    // QSaveFile puts the file under its name at commit, so a failed write leaves no half-written
    // job. The name joins the second with 8 random hex digits, which keeps jobs of the same second
    // apart.
    QSaveFile f(*datei);
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *why = QStringLiteral("Der Druckauftrag konnte nicht geschrieben werden. [Datei:%1]").arg(*datei);
        return false;
    }
    return true;
}

} // namespace

bool kltElsterTaxCore::print(kltElsterTaxData& data, const kltPrintJobOptions& job)
{
    m_errors.clear();
    // Masks out the supported bit and keeps the rest: 8 leaves 0 and is accepted, 10 leaves 2 and
    // is refused. The job fails as a whole instead of printing just the part that is known.
    const int unbekannt = job.getKopien() & ~int(kltPrintJobOptions::KopieUebermittlung);
    if (job.getKopien() == 0 || unbekannt != 0)
        return fail(QStringLiteral("Die Druckart %1 wird nicht unterstützt.").arg(job.getKopien()));
    const QString titel = job.getTitel().isEmpty() ? data.titel() : job.getTitel();
    // The copy of the transmission: what the last send of the data sent.
    QList<Dokument> dokumente;
    if (job.getKopien() & kltPrintJobOptions::KopieUebermittlung) {
        const kltElsterJahressteuerItem* item = data.items().isEmpty() ? nullptr : &data.items().first();
        // Only the first item is considered. It needs both a send result and PDF data, since data
        // that was never sent has no transmission copy to print.
        if (!item || item->getSendResult().isEmpty() || item->getPDF().getData().isEmpty())
            return fail(QStringLiteral("Es liegt keine Übermittlung vor, die gedruckt werden kann."));
        dokumente << Dokument{item->getPDF().getDisplayName(), kltAbgabeDaten::DokElsterHauptvordruck, item->getPDF().getData()};
        const ElsterAPI::PDFFile bericht = item->getSendResult().sendebericht;
        // The sending report is optional; without it the form is printed alone.
        if (!bericht.getData().isEmpty())
            dokumente << Dokument{bericht.getDisplayName(), kltAbgabeDaten::DokElsterSendebericht, bericht.getData()};
    }
    QString why;
    // Must be tested before the plain QPrinter case: the JSON printer is a QPrinter too and would
    // otherwise be drawn on. Without a printer in the job the cast gives null, and so does the
    // next test.
    if (auto* json = dynamic_cast<kxJsonTestPrinter*>(job.getPrinter())) {
        QString datei;
        if (!writeJson(dokumente, job, titel, *json, &datei, &why))
            return fail(why);
        kx_logInfo(QStringLiteral("JSON-TestPrinter: Druckauftrag \"%1\" in %2").arg(titel, datei));
    } else if (QPrinter* privat = job.getPrinter()) {
        privat->setDocName(titel);
        if (!printPdfs(dokumente, *privat, qMax(1, job.getAnzahl()), &why))
            return fail(why);
    } else {
        const QString name = kxPrinterList::getCurrentPrinter();
        QPrinter printer(QPrinter::HighResolution);
        // Tested before any drawing so that the user gets a clear reason. printWith tests a named
        // printer again when it configures it.
        if (!kxPrinterList::checkPrinter(name, false))
            return fail(QStringLiteral("Es ist kein Drucker bereit. Bitte richten Sie einen Drucker ein."));
        printer.setDocName(titel);
        bool printed = false;
        // The lambda and printWith write to the same why. printed tells whether drawing itself
        // succeeded, which separates a failed drawing from a PDF that was drawn but could not be
        // put in its place.
        const bool done = kxPrinterList::printWith(
            printer, name,
            [&](QPrinter& p) { return printed = printPdfs(dokumente, p, qMax(1, job.getAnzahl()), &why); }, &why);
        // An empty reason arises when configure refused the printer or the painter could not
        // finish; the general text stands in for it.
        if (!done && !printed && why.isEmpty())
            return fail(QStringLiteral("Es ist kein Drucker bereit. Bitte richten Sie einen Drucker ein."));
        if (!done)
            return fail(why);
    }
    if (job.isAbgabeVermerken() && !data.getAbgabe().isEmpty()) {
        AbgabeContainer container(data.getCaseIndex());
        // The record is read anew from the case by its id, so the mark is added to the stored
        // state and not to the copy in data, which is replaced only after the update succeeded. If
        // the case no longer has the record, the print still counts as successful. A failed update
        // returns false although the output is already done.
        kltAbgabeDaten record = container.get(data.getAbgabe().getId());
        if (!record.isEmpty()) {
            record.setGedruckt(true);
            if (!container.update(record))
                return fail(QStringLiteral("Der Abgabevermerk konnte nicht im Fall gespeichert werden."));
            data.setAbgabe(record);
        }
    }
    return true;
}

// Silent on success, whereas validate below also reports a good result to the user.
bool kltElsterTaxGui::print(kltElsterTaxData& data, const kltPrintJobOptions& job)
{
    if (m_core.print(data, job))
        return true;
    showError();
    return false;
}

bool kltElsterTaxGui::validate(kltElsterTaxData& data, bool vollstaendig)
{
    if (!m_core.validate(data, vollstaendig)) {
        showError();
        return false;
    }
    kltMessageHinweis(m_parent, QStringLiteral("Die Prüfung der ELSTER-Daten ergab keine Fehler."), false,
                      QStringLiteral("ELSTER"));
    return true;
}
