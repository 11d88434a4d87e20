// The objection step's letter: the letter for the ways of letter and
// e-mail as the assessment check composed it, printed with a letter's
// margins, and the letter filled from the case kept as a PDF.
#include "bescheidpruefungstepeinspruch.h"

#include <platform/core/globalinst.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/musterbriefe/briefpdf.h>
#include <services/musterbriefe/musterbriefdb.h>
#include <services/musterbriefe/musterbrieftext.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTextCursor>
#include <QTextDocument>

namespace KLT {

namespace {
// Produces the objection letter in two independent ways from the same wizard data. rebuildLetter
// composes a text document from the data's own text parts, keeps it in m_letter and prints it
// through printLetter into the preview file listed in the sending object. letterHtml instead fills
// a numbered template from the letter database; writeLetterPdf turns that HTML into a PDF, and
// saveLetterPdf asks the user where to put it. Neither way reads the other's result, so a change
// to one does not show in the other.
const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungstepeinspruchbrief";
} // namespace

void BescheidpruefungStepEinspruch::rebuildLetter()
{
    // The document is created without a parent, so the step owns it and has to delete the old one
    // before the pointer is overwritten.
    delete m_letter;
    bool forMail = false;
    m_letter = createEinspruchDocument(forMail);
    // The list is emptied first, so repeated calls leave exactly one entry, the current letter.
    m_versand->files().clear();
    m_versand->files().append(kltElsterPDFPrintItem(
        KLT::global::kx_toNativeSeparators(
            KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("Einspruch.pdf"))),
        QStringLiteral("Einspruch vom %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")))));
    // The preview file through the private PDF printer; an earlier preview
    // stays whole until the new one is.
    QString why;
    // The path is read back from the entry just appended and returned to Qt's separators, so
    // preview entry and written file cannot drift apart.
    const bool written = KltSafeFile::replace(
        QDir::fromNativeSeparators(m_versand->files().first().first),
        [this](const QString& temporary) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(temporary);
            printLetter(m_letter, printer);
            // The size is checked as well as the printer state, so an empty file counts as a
            // failure and does not replace the earlier preview.
            return printer.printerState() != QPrinter::Error && QFileInfo(temporary).size() > 0;
        },
        &why);
    // A failure is only logged: m_letter and the list entry remain, and the entry may then point
    // to an older preview or to no file.
    if (!written)
        kx_logWarning(why);
}

void BescheidpruefungStepEinspruch::printLetter(QTextDocument* letter, QPrinter& printer)
{
    const QMarginsF vorher = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(Musterbriefe::briefRaender(), QPageLayout::Millimeter);
    // This must follow the margin change, because pageRect is the area inside the margins. With an
    // explicit page size Qt prints the document by its own pagination; without one it would add
    // its default margin and page numbers. The size stays set on the letter after printing.
    letter->setPageSize(printer.pageRect(QPrinter::Point).size());
    letter->print(&printer);
    printer.setPageMargins(vorher, QPageLayout::Millimeter);
}

// Returns a new document that the caller owns, never null; without wizard data it is empty. The
// order of the inserts is the order of the letter: letterhead, introduction, the optional text
// from getAdVText, the objections, closing.
QTextDocument* BescheidpruefungStepEinspruch::createEinspruchDocument(bool& forMail)
{
    auto* doc = new QTextDocument;
    BescheidpruefungWizardData* d = data();
    if (!d)
        return doc;
    doc->setHtml(d->getBriefkopf(forMail, false));
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // The cursor goes back to the end after each insert, so every part is appended behind the
    // previous one.
    const auto insert = [&cursor](const QString& html) {
        cursor.insertHtml(html);
        cursor.movePosition(QTextCursor::End);
    };
    insert(d->getEinleitung(nullptr));
    const QString adv = d->getAdVText();
    if (!adv.isEmpty())
        insert(adv);
    Bds003_* table = d->getBds003();
    bool erster = true;
    for (const auto& pair : d->getSortierteEinsprueche()) {
        // A missing table gives the same result as an unknown key: the objection is logged and
        // left out, and the letter goes on with the next.
        const TBescheidWerte* w = table ? table->getWerte(pair.first) : nullptr;
        if (!w) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Variable nicht gefunden: %1").arg(pair.first));
            continue;
        }
        // One objection may hold several texts, and each gets the heading again. For example, two
        // texts with a blank piece between them under heading X give two sections headed X; the
        // blank piece is dropped without a heading.
        for (const QString& teil : w->einspruchText().split(QStringLiteral("<EINSPRUCHSEPERATOR>"))) {
            if (teil.simplified().isEmpty())
                continue;
            insert((erster ? QString() : QStringLiteral("<br><br>")) +
                   QStringLiteral("<b>%1</b><br><br>").arg(pair.second.toHtmlEscaped()));
            insert(teil);
            // Cleared only once a section was really inserted, so skipped objections or blank
            // pieces do not put an empty gap before the first heading.
            erster = false;
        }
    }
    insert(d->getGrussformel(nullptr));
    return doc;
}

// An empty result means that there is no letter, and writeLetterPdf treats it as a failure. The
// text is filled afresh on each call, so it follows later changes to the case.
QString BescheidpruefungStepEinspruch::letterHtml() const
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return QString();
    QSqlDatabase db = Musterbriefe::database();
    // Letter 200 gives the reasons of the points the user marked. Without a
    // marked point, letter 20001 is the objection that only keeps the deadline.
    const Musterbriefe::BriefAngaben facts = d->getBriefAngaben();
    const int nr = facts.punkte.isEmpty() ? 20001 : 200;
    return Musterbriefe::rtfToHtml(Musterbriefe::filledLetterText(&db, nr, facts));
}

bool BescheidpruefungStepEinspruch::writeLetterPdf(const QString& path) const
{
    const QString html = letterHtml();
    if (html.isEmpty()) {
        kx_logError(QStringLiteral("Einspruchsschreiben: kein Brieftext (Musterbriefe nicht lesbar)"));
        return false;
    }
    QString error;
    if (!Musterbriefe::writeLetterPdf(html, path, QStringLiteral("Einspruch"), &error)) {
        kx_logError(QStringLiteral("Einspruchsschreiben: %1").arg(error));
        return false;
    }
    return true;
}

void BescheidpruefungStepEinspruch::saveLetterPdf()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    QString proposal = d->getEinspruchPdfDateiname(false, 0);
    // Keeps this file's proposed name apart from the one the data supplies: "A.pdf" becomes "A -
    // Schreiben.pdf". A name without a lower-case .pdf ending stays as it is.
    proposal.replace(QRegularExpression(QStringLiteral("\\.pdf$")), QStringLiteral(" - Schreiben.pdf"));
    const QString target = KltServices::Interaction::getSaveFileName(
        this, QStringLiteral("Einspruchsschreiben als PDF speichern"), proposal, QStringLiteral("*.pdf"));
    // An empty target means the dialog was cancelled, which ends the action without a message.
    if (target.isEmpty())
        return;
    if (!writeLetterPdf(target)) {
        kltMessageError(this,
                        QStringLiteral("Das Einspruchsschreiben konnte nicht als PDF gespeichert werden (%1).")
                            .arg(KltServices::literalText(target)),
                        false, QStringLiteral("Fehler"));
        return;
    }
    kltMessageHinweis(this, QStringLiteral("Das Einspruchsschreiben wurde als PDF gespeichert:<br>%1").arg(KltServices::literalText(target)),
                      false, QStringLiteral("Einspruchsschreiben gespeichert"));
}

} // namespace KLT
