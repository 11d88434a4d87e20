/*
 * Collects, as German messages, what still keeps a return from being sent, and renders such lists
 * as HTML. The check reads identification numbers, tax number and bank account straight from the
 * case's records, then walks the record tree for amounts above their limits. Whether a refund is
 * due and which entries the calculation ignores come from two hooks that other code installs;
 * until then the check skips the bank account and the list of ignored entries is empty.
 */
#include "vollstaendigkeit.h"

#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>

namespace ElsterVollstaendigkeit {
namespace {

// A static inside the function is created on first use, so a hook can be installed even during
// static initialisation elsewhere. The returned reference serves both for setting and for calling
// it.
ErstattungHook& erstattungHook()
{
    static ErstattungHook hook;
    return hook;
}

NichtBeruecksichtigtHook& nichtBeruecksichtigtHook()
{
    static NichtBeruecksichtigtHook hook;
    return hook;
}

// A missing record, a missing variable, an empty value and one of blanks alone all give an empty
// string, so callers need a single test. The case itself must not be null.
QString text(const Steuer* steuer, const QString& record, const QString& field)
{
    const DatenBase* r = steuer->findDB(record);
    const Variable* v = r ? r->getVar(field) : nullptr;
    return v && v->isNotEmptyValue() ? v->value().toQString().trimmed() : QString();
}

// Amounts beyond the field they cannot exceed (a share of the wage above
// the wage), in the record and below it.
void boundsExceeded(const DatenBase* record, QStringList& out)
{
    if (!record)
        return;
    // A record without a schema adds no message itself, but its children are still visited.
    if (const kxRecordSchema* schema = kxFormSchemas::schemaFor(record->GetPath()))
        for (const QString& why : kxFieldCheck::boundsExceeded(*schema, record))
            out << QStringLiteral("%1 – %2").arg(schema->title, why);
    for (const DatenBase* child : record->GetChildlist())
        boundsExceeded(child, out);
}

} // namespace

void setErstattungHook(ErstattungHook hook)
{
    erstattungHook() = std::move(hook);
}

void setNichtBeruecksichtigtHook(NichtBeruecksichtigtHook hook)
{
    nichtBeruecksichtigtHook() = std::move(hook);
}

// An empty list can mean that nothing is ignored or that no hook is installed.
QStringList nichtBeruecksichtigt(ProjektIndex slot)
{
    return nichtBeruecksichtigtHook() ? nichtBeruecksichtigtHook()(slot) : QStringList();
}

// No entries give an empty string instead of a heading without a list. Each entry is escaped, so
// an ampersand or angle bracket in it appears as text and cannot break the markup.
QString nichtBeruecksichtigtHtml(const QStringList& eintraege)
{
    if (eintraege.isEmpty())
        return QString();
    QString html = QStringLiteral("<p><b>Nicht berücksichtigt</b> – diese Angaben gehen nicht in die Steuerberechnung "
                                  "ein:</p><ul>");
    for (const QString& e : eintraege)
        html += QStringLiteral("<li>%1</li>").arg(e.toHtmlEscaped());
    return html + QStringLiteral("</ul>");
}

// An empty result means that no gap was found. The messages follow a fixed order: identification
// numbers, tax number, bank account, then exceeded limits. For a return of the taxpayer alone,
// top-level records whose first path part contains "[F]" are left out of the limit check together
// with everything below them.
QStringList fehlendeAngaben(ProjektIndex slot, BesitzerType besitzer)
{
    const Steuer* steuer = GetSteuerPtr(slot);
    // Without an open case there is nothing to read, so this one message stands in for all the
    // checks.
    if (!steuer)
        return {QStringLiteral("Es ist kein Fall geöffnet.")};
    QStringList fehlend;
    const QString person = QStringLiteral("Aa_[M]\\Aa0001_");
    const QString spouse = QStringLiteral("Aa_[M]\\Aa0006_");
    if (besitzer != BESITZER_EHEGATTE && text(steuer, person, QStringLiteral("aa1_IdentifikationsnummerString")).isEmpty())
        fehlend << QStringLiteral("Die Identifikationsnummer der steuerpflichtigen Person fehlt "
                                  "(Allgemeine Angaben, Steuerpflichtige Person).");
    // The spouse's number where the spouse files with the taxpayer or alone.
    const DatenBase* spouseRecord = steuer->findDB(spouse);
    // A spouse record may exist without any entry; it then counts as no spouse, and no number is
    // asked for.
    const bool withSpouse = spouseRecord && !spouseRecord->isAllEmpty();
    if (withSpouse && besitzer != BESITZER_STPFL
        && text(steuer, spouse, QStringLiteral("aa6_IdentifikationsnummerString")).isEmpty())
        fehlend << QStringLiteral("Die Identifikationsnummer des Ehegatten fehlt (Allgemeine Angaben, Ehegatte / "
                                  "Lebenspartner).");
    // The tax number is needed whoever files, so this check does not look at the owner.
    if (text(steuer, QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Steuernummer.Beide")).isEmpty())
        fehlend << QStringLiteral("Die Steuernummer fehlt (Allgemeine Angaben, Finanzamt und Steuernummer). Wer "
                                  "zum ersten Mal eine Erklärung abgibt, erfragt sie beim Finanzamt.");
    // The account matters only when money is paid back. The hook is tested before it is called,
    // because calling an empty one would fail.
    if (erstattungHook() && erstattungHook()(slot)
        && text(steuer, QStringLiteral("Bk_[M]\\Bk0001_"), QStringLiteral("IBAN")).isEmpty())
        fehlend << QStringLiteral("Die Berechnung ergibt eine Erstattung, aber es fehlt die IBAN des Kontos, auf das "
                                  "das Finanzamt sie überweist (Allgemeine Angaben, Bankverbindung).");
    // The spouse's records go with a return of the spouse or of both.
    for (const DatenBase* child : steuer->GetChildlist())
        if (besitzer != BESITZER_STPFL || !child->GetPath().section(QLatin1Char('\\'), 0, 0).contains(QLatin1String("[F]")))
            boundsExceeded(child, fehlend);
    return fehlend;
}

// The empty string for an empty list lets a caller insert the result unconditionally.
QString alsHtml(const QStringList& fehlend)
{
    if (fehlend.isEmpty())
        return QString();
    QString html = QStringLiteral("<p><b>Die Erklärung kann so noch nicht übermittelt werden:</b></p><ul>");
    for (const QString& line : fehlend)
        html += QStringLiteral("<li>%1</li>").arg(line.toHtmlEscaped());
    return html + QStringLiteral("</ul>");
}

} // namespace ElsterVollstaendigkeit
