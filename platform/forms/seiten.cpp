/*
 * Turns the pages and general annexes of a form content into documents and writes their values out
 * as text and XML. kx_getSeiten builds the list; getExistiert and testOut then look up the page's
 * records through recordsOfPage, so their result depends on which case is active at the time of
 * the call. testOut collects the text in memory first and touches the folder only once a value was
 * found. Each document gets a text file of its own, while the XML file is shared by the documents
 * of a tax year.
 */
#include "seiten.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterfelder.h>
#include <platform/gui/formulartype.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The page's records and the records below them, in tree order: one line
// per variable that holds a value, "record path", "variable", "value" with
// tabs between them.
void appendRows(const DatenBase* record, QString& text, bool* anyValue)
{
    // A record's own variables come before those of its children, so the lines follow the tree
    // depth first. anyValue is only ever set to true here; the caller starts it at false and can
    // pass it through several records.
    for (const Variable* v : record->variables()) {
        if (!v || v->isEmptyValue())
            continue;
        *anyValue = true;
        text += record->GetPath(0) + QLatin1Char('\t') + v->getFullName() + QLatin1Char('\t') + v->toQString()
                + QLatin1Char('\n');
    }
    for (const DatenBase* child : record->GetChildlist())
        if (child)
            appendRows(child, text, anyValue);
}

QList<DatenBase*> recordsOfPage(const Identifikator& page)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const QString path = kxFormPaths::pathFor(page);
    if (!steuer || path.isEmpty())
        return {};
    return kxFormPaths::recordsOf(steuer, path);
}

} // namespace

Seiten::Seiten(const Identifikator& page, bool anlage) : Identifikator(page), m_anlage(anlage) {}

bool Seiten::getExistiert() const
{
    return !recordsOfPage(*this).isEmpty();
}

QString Seiten::outputName() const
{
    // An unnamed page with form number 12, instance 1 and person 3 gives "12_1_3.frm"; a page
    // named "A[1]" gives "A_1_.frm".
    QString base = getName().isEmpty()
                       ? QStringLiteral("%1_%2_%3").arg(getFormNr()).arg(getInstanz()).arg(int(getBesitzer()))
                       : getName();
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")), QStringLiteral("_"));
    return base + (m_anlage ? QStringLiteral(".anl") : QStringLiteral(".frm"));
}

bool Seiten::testOut(const QString& folder) const
{
    bool anyValue = false;
    QString text;
    const QList<DatenBase*> records = recordsOfPage(*this);
    for (const DatenBase* db : records)
        appendRows(db, text, &anyValue);
    // Leaving before the first write keeps a document without values from creating a file or
    // adding to the XML.
    if (!anyValue)
        return false;
    QString why;
    // A failed write is logged and the work goes on: the return value tells whether the document
    // had values, not whether the files were written.
    if (!KltSafeFile::write(folder + outputName(), text.toUtf8(), &why))
        kx_logWarning(why);

    // The ELSTER fields whose record is one of this document's or below one.
    QString fields;
    Steuer* root = GetSteuerPtr(ProjektIndex::activeIndex());
    for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle()) {
        QString record, field;
        Varlist::SeparatePath(f.datenpfad, record, field, QLatin1Char('\\'), true);
        const kxPath recordPath(record);
        bool inDocument = false;
        for (const DatenBase* db : records)
            inDocument = inDocument || recordPath.startsWith(kxPath(db->GetPath(0)));
        // The record is searched for only when its path lies within the document, and a field
        // whose record is not in the case is passed over.
        const DatenBase* db = inDocument && root ? root->findDB(record) : nullptr;
        if (db) {
            const Variable* v = db->getVar(field);
            if (v && !v->isEmptyValue())
                fields += QStringLiteral("  <Feld kz=\"%1\" pfad=\"%2\">%3</Feld>\n")
                              .arg(f.kennzahl.toHtmlEscaped(), f.datenpfad.toHtmlEscaped(),
                                   v->toQString().toHtmlEscaped());
        }
    }
    const int jahr = root ? root->getSteuerjahr() : 0;
    const QString elster = folder + QString::number(jahr) + QStringLiteral("elsterdata.xml");
    QByteArray added;
    // The opening element is added even when the document has no ELSTER field. An existing file is
    // continued, so lines from an earlier run in the same folder stay in front of the new ones.
    if (!QFileInfo::exists(elster))
        added = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ElsterData jahr=\"%1\">\n").arg(jahr).toUtf8();
    added += fields.toUtf8();
    if (!KltSafeFile::append(elster, added, &why))
        kx_logWarning(why);
    return true;
}

void kx_getSeiten(FormularTypeBase* content, declSlist<Seiten>& list, const Identifikator& filter)
{
    if (!content)
        return;
    // "Both" on either side matches: a filter for person 1 takes pages of persons 1 and 3 but not
    // of 2, and a filter for 3 takes those of each person.
    auto matches = [&](const Identifikator& page) {
        const bool form = filter.getFormNr() == 65535 || page.getFormNr() == filter.getFormNr();
        const bool person = filter.getBesitzer() == BESITZER_BEIDE || page.getBesitzer() == BESITZER_BEIDE
                            || page.getBesitzer() == filter.getBesitzer();
        return form && person;
    };
    for (const Identifikator& page : content->pages())
        if (matches(page))
            list.append(new Seiten(page, false));
    // General annexes exist only on a FormularType; another content yields its pages alone.
    // Annexes follow after the pages, grouped by person 1, 2 and 3, and pass the same filter.
    if (auto* type = dynamic_cast<FormularType*>(content)) {
        for (int besitzer = 1; besitzer <= 3; ++besitzer)
            if (FormularSeite* anlagen = type->AllgAnlagen(besitzer))
                for (const Identifikator& annex : anlagen->anlagen())
                    if (matches(annex))
                        list.append(new Seiten(annex, true));
    }
}
