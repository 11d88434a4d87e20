/*
 * Sends an objection through the core and, when the service takes it, files it in the case. The
 * data are first converted to the ELSTER objection, which supplies the title, the person and the
 * year for the record and the content of a generated form. The PDFs are then read into memory, the
 * core sends, and on success the same bytes go into the document container, whose ids the new
 * filing record carries. A failed sending leaves no record and no documents.
 */
#include "abaeinspruch.h"

#include "abgabe.h"
#include "elsterpdf.h"
#include "elstertaxcore.h"

#include <platform/core/documentcontainer.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDateTime>
#include <QFile>
#include <QUuid>

namespace {

kltElsterEinspruchData asElster(const kltABAEinspruchData& data, ProjektIndex caseIndex)
{
    QList<ElsterAPI::BegruendungItem> gruende;
    for (const auto& r : data.reasons())
        gruende.append({r.first, r.second});
    // Person 2 is the spouse and 3 both; any other number is taken as the taxpayer.
    const BesitzerType person = data.person() == 2 ? BESITZER_EHEGATTE
                                : data.person() == 3 ? BESITZER_BEIDE
                                                     : BESITZER_STPFL;
    return kltElsterEinspruchData(person, data.taxNumber(), data.assessmentDate(), gruende, data.suspension(), caseIndex);
}

} // namespace

QJsonObject klt_abaEinspruchJson(const kltABAEinspruchData& data, ProjektIndex caseIndex)
{
    return asElster(data, caseIndex).toJsonObject();
}

kltABATaxCoreResult klt_abaSendEinspruch(kltABATaxCore& core, const QString& userId, const QString& caseAccountId,
                                         const QString& personText, kltABAEinspruchData& data,
                                         QList<ElsterAPI::PDFFile>* gesendet, ProjektIndex caseIndex)
{
    // Emptied before anything else, so a failed sending cannot leave the PDFs of an earlier call
    // in the list.
    if (gesendet)
        gesendet->clear();
    const kltElsterEinspruchData elster = asElster(data, caseIndex);
    const QString titel = elster.titel();
    // The objection's form, private to this user, while it is being sent.
    QString formular;
    if (data.getPDFItemList().isEmpty()) {
        const QString dir = DocumentContainer::privateTempFolder();
        const QByteArray pdf = ElsterPdf::fromHtml(titel, ElsterPdf::datensatzHtml(titel, elster.toJsonObject()));
        // The random id in the name keeps the forms of separate sendings from overwriting each
        // other.
        formular = dir.isEmpty() ? QString()
                                 : dir + QStringLiteral("/einspruch-%1.pdf").arg(QUuid::createUuid().toString(QUuid::Id128));
        QString why;
        // The form is put into the caller's data, where abaSend and the reading loop below find
        // it. Failing to write it does not stop the sending.
        if (!formular.isEmpty() && !pdf.isEmpty() && KltSafeFile::write(formular, pdf, &why))
            data.setPDFItemList({{formular, titel}});
        else if (!formular.isEmpty())
            kx_logWarning(QStringLiteral("Das Formular des Einspruchs wurde nicht erstellt: %1").arg(why));
    }
    // What is sent is read before the sending, so the record keeps exactly that.
    QList<ElsterAPI::PDFFile> pdfs;
    for (const kltABAPdfItem& item : data.getPDFItemList()) {
        QFile f(item.path);
        pdfs << ElsterAPI::PDFFile(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), item.path, item.title);
    }
    kltABATaxCoreResult result = core.abaSend(userId, caseAccountId, personText, data);
    // Error 0 means the service took the objection.
    if (result.getABAError() == 0) {
        DocumentContainer docs(caseIndex);
        kltAbgabeDaten record(kltAbgabeDaten::VorgangEinspruchAuthentifiziert, elster.getBesitzer());
        record.setZeitpunkt(QDateTime::currentDateTime());
        record.setDatenart(ElsterAPI::DatenartEinspruch);
        record.setJahr(elster.getJahr());
        // Read from the data only after abaSend has returned.
        record.setTicket(data.sendingId());
        record.setTitel(titel);
        record.setDescription(QStringLiteral("Einspruch über den Sendedienst"));
        record.setElsterSteuernummer(data.taxNumber());
        // The documents are stored before the record, because the record refers to them by the ids
        // appendFile returns.
        for (const ElsterAPI::PDFFile& pdf : pdfs)
            record.addFile(kltAbgabeDaten::DokElsterHauptvordruck, docs.appendFile(pdf.getData(), pdf.getDisplayName()));
        AbgabeContainer(caseIndex).update(record);
        if (gesendet)
            *gesendet = pdfs;
    }
    return result;
}
