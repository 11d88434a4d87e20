#pragma once
// The print packages of a filing record: the documents a print of the
// return leaves in the record and the case's document container, made from
// the selected pages of a page tree.
#include "abgabe.h"

#include <platform/core/identifikator.h>
#include <platform/core/projektindex.h>

#include <QList>
#include <QString>

#include <functional>

class DocumentContainer;
class kxFviewTreeNode;

class kltPrintCollection
{
public:
    // The forms and annexes for one's own files (type 7), when the option
    // "AusdruckEigeneUnterlagen" of section "Printer" is on. True when the
    // record holds the document afterwards or the option is off.
    static bool addAkteEigeneUnterlagen(kltAbgabeDaten& record, const kxFviewTreeNode* tree, DocumentContainer& docs);
    // The tax office's package: forms and annexes (3) and the cover letter
    // (1); with own documents printed also the tax calculation (8).
    static bool addAkteFinanzamt(kltAbgabeDaten& record, const kxFviewTreeNode* tree, DocumentContainer& docs);
    // The computation sheet of the case as rich text (escaped), or a line
    // that it was not computed yet.
    static QString steuerberechnungHtml(ProjektIndex caseIndex);

    // The selected form pages as rich text, as the form viewer shows them
    // (kx_formPagesHtml above this library); the program sets it at start-up.
    // Without it the packages hold their headings alone.
    using FormPagesHtml = std::function<QString(const QList<Identifikator>& pages)>;
    static void setFormPagesHtml(FormPagesHtml render);
};
