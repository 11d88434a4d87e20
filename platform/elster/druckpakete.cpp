/*
 * Builds the PDF documents that a print leaves in a filing record. Selected pages of the tree go
 * through a renderer set at start-up and become rich text, which put turns into a PDF, stores in
 * the document container and enters in the record by document type. The record then holds the
 * container's id, not the PDF. The renderer is the one state shared between calls, and the case
 * used is the active one.
 */
#include "druckpakete.h"

#include "druck.h"
#include "elsterpdf.h"

#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>

namespace {

// Empty until setFormPagesHtml is called, so formPagesHtml tests it before calling: an empty
// std::function would throw.
kltPrintCollection::FormPagesHtml& formPagesRenderer()
{
    static kltPrintCollection::FormPagesHtml render;
    return render;
}

QString formPagesHtml(const QList<Identifikator>& pages)
{
    return formPagesRenderer() ? formPagesRenderer()(pages) : QString();
}

QList<Identifikator> selectedPages(const kxFviewTreeNode* tree)
{
    QList<Identifikator> ids;
    if (!tree)
        return ids;
    declSlist<DruckSeite> pages;
    // Asks for both persons and for pages with data, so selected pages whose records are empty do
    // not get into the package.
    tree->getSelected(&pages, 0, BESITZER_BEIDE, 1, false, false, 0);
    for (const DruckSeite* p : pages)
        ids << p->id();
    // getSelected created the elements for this caller. The identifiers are collected first
    // because the elements are gone afterwards.
    pages.deleteAll();
    return ids;
}

// Puts a PDF of the rich text under the type, replacing the former one.
bool put(kltAbgabeDaten& record, DocumentContainer& docs, int typ, const QString& title, const QString& html)
{
    // Made before anything is removed: if the conversion gives nothing, the former document and
    // its entry in the record stay as they were.
    const QByteArray pdf = ElsterPdf::fromHtml(title, html);
    if (pdf.isEmpty())
        return false;
    // The old id is still needed to remove the old file, so this must come before setFile
    // overwrites it.
    if (record.hasFile(typ))
        docs.remove(record.getDocumentContainerUUID(typ));
    const QString uuid = docs.appendFile(pdf, title);
    record.setFile(typ, 0, uuid);
    return !uuid.isEmpty();
}

QString name(ProjektIndex slot)
{
    Steuer* steuer = GetSteuerPtr(slot);
    const DatenBase* a = steuer ? steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    auto field = [a](const char* n) {
        const Variable* v = a ? a->getVar(QLatin1String(n)) : nullptr;
        return v ? v->toQString() : QString();
    };
    // trimmed removes the blank when one part is missing: "Erika" and "" give "Erika". Without a
    // case or record the result is empty.
    return QStringLiteral("%1 %2").arg(field("aa1_Vorname"), field("aa1_Name")).trimmed();
}

bool eigeneUnterlagen()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("AusdruckEigeneUnterlagen"), QStringLiteral("Printer"));
}

} // namespace

// Affects the packages made after the call; an empty function switches the page content off again.
void kltPrintCollection::setFormPagesHtml(FormPagesHtml render)
{
    formPagesRenderer() = std::move(render);
}

QString kltPrintCollection::steuerberechnungHtml(ProjektIndex caseIndex)
{
    QString html = QStringLiteral("<h2>Steuerberechnung</h2><table>");
    Steuer* steuer = GetSteuerPtr(caseIndex);
    const DatenBase* blatt = steuer ? steuer->GetDB(QStringLiteral("Stb_\\Stb2553_")) : nullptr;
    if (blatt && !blatt->variables().empty()) {
        // Titled and formatted as the computation view shows them.
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(blatt->GetPath());
        for (const Variable* v : blatt->variables()) {
            const kxFieldSchema* f = schema ? schema->field(v->getName()) : nullptr;
            // Label and value are escaped because they may hold characters such as "<" that would
            // break the table. Both go into one arg call, so a "%2" inside a label is not taken
            // for the second placeholder. A field without a schema entry appears under its own
            // name with its raw text.
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg((f ? f->label : v->getName()).toHtmlEscaped(),
                             (f ? kxFieldCheck::formatDisplay(*f, v->value()) : v->toQString()).toHtmlEscaped());
        }
    } else {
        html += QStringLiteral("<tr><td>Die Steuerberechnung des Falls wurde noch nicht durchgeführt.</td></tr>");
    }
    return html + QStringLiteral("</table>");
}

bool kltPrintCollection::addAkteEigeneUnterlagen(kltAbgabeDaten& record, const kxFviewTreeNode* tree,
                                                 DocumentContainer& docs)
{
    // Nothing was asked for, so this is a success; a document already in the record is left alone.
    if (!eigeneUnterlagen())
        return true;
    return put(record, docs, kltAbgabeDaten::DokFormulareUndAnlagenEigeneUnterlagen,
               QStringLiteral("Eigene Unterlagen"),
               QStringLiteral("<h2>Formulare und Anlagen für Ihre Unterlagen</h2>")
                   + formPagesHtml(selectedPages(tree)));
}

bool kltPrintCollection::addAkteFinanzamt(kltAbgabeDaten& record, const kxFviewTreeNode* tree, DocumentContainer& docs)
{
    // getSelected tests the pages against the active case too, so pages, name and calculation come
    // from the same case.
    const ProjektIndex slot = ProjektIndex::activeIndex();
    const Steuer* steuer = GetSteuerPtr(slot);
    // A case without a year (0) counts like no case: the program's year is used for the letter.
    const int jahr = steuer && steuer->getSteuerjahr() ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    bool ok = put(record, docs, kltAbgabeDaten::DokFormulareUndAnlagen, QStringLiteral("Formulare und Anlagen"),
                  QStringLiteral("<h2>Formulare und Anlagen</h2>") + formPagesHtml(selectedPages(tree)));
    // put stands before ok so that it runs even after an earlier failure. If the forms fail, the
    // cover letter is still made, and the result stays false.
    ok = put(record, docs, kltAbgabeDaten::DokBegleitschreiben, QStringLiteral("Begleitschreiben"),
             ElsterPdf::begleitschreibenHtml(name(slot), jahr))
         && ok;
    if (eigeneUnterlagen())
        ok = put(record, docs, kltAbgabeDaten::DokSteuerberechnungSteuerpflichtiger, QStringLiteral("Steuerberechnung"),
                 steuerberechnungHtml(slot))
             && ok;
    return ok;
}
