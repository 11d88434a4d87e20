/*
 * Builds the checklist page as pairs of label and text from the active case and the options. The
 * way of submission decides which command is named, who has to sign and whether the tax office is
 * listed; the receipts follow for every way. Nothing is kept between calls, so each call works
 * from the current entries.
 */
#include <mainapp/filing/submissionchecklist.h>

#include <platform/core/abgabeglobals.h>
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>

#include <QStringList>

namespace SubmissionChecklist {

namespace {

// The print options' way of submission: 2 ELSTER, 4 ELSTER with the
// certificate's signature, anything else paper.
enum class Way { Paper, Elster, ElsterSigned };

// The value 1, which the quick print stores, also ends in the default branch and counts as paper.
Way chosenWay()
{
    switch (kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).toInt()) {
    case 2:
        return Way::Elster;
    case 4:
        return Way::ElsterSigned;
    default:
        return Way::Paper;
    }
}

// A missing record, a missing field and a field of blanks all give an empty string, so callers
// need only test isEmpty.
QString text(const DatenBase* record, const QString& field)
{
    const Variable* v = record ? record->getVar(field) : nullptr;
    return v ? v->value().toQString().trimmed() : QString();
}

QString option(const char* key)
{
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), QStringLiteral("FileProperties")).toQString().trimmed();
}

// The office named on the case's page, else the one the user entered for the letters.
QString officeName(Steuer* fall)
{
    // The name for both persons goes first, the Mann field is read only if that is empty, and the
    // option FinanzamtName comes last.
    const DatenBase* fa = fall ? fall->findDB(QStringLiteral("Ad_[M]\\Ad0031_")) : nullptr;
    QString name = text(fa, QStringLiteral("ad31_Finanzamt.Beide"));
    if (name.isEmpty())
        name = text(fa, QStringLiteral("ad31_Finanzamt.Mann"));
    return name.isEmpty() ? option("FinanzamtName") : name;
}

void addOffice(QList<QPair<QString, QString>>& out, Steuer* fall)
{
    const QString name = officeName(fall);
    out << qMakePair(QStringLiteral("Einsenden an"), name.isEmpty() ? QStringLiteral("Noch kein Finanzamt angegeben") : name);
    QStringList address;
    // Trimming drops the joining space if the postcode or the town is missing. With both missing
    // the part is empty and gets skipped, so no stray comma appears in the address.
    for (const QString& part : {option("FinanzamtStrasse"),
                                (option("FinanzamtPLZ") + QLatin1Char(' ') + option("FinanzamtOrt")).trimmed()})
        if (!part.isEmpty())
            address << part;
    // Without an office name the address is left out, as it would stand under the note that no
    // office is given.
    if (!name.isEmpty() && !address.isEmpty())
        out << qMakePair(QStringLiteral("Anschrift"), address.join(QStringLiteral(", ")));
}

} // namespace

QString title()
{
    return QStringLiteral("Checkliste zur Abgabe");
}

QList<QPair<QString, QString>> lines(const Identifikator& page)
{
    QList<QPair<QString, QString>> out;
    const ProjektIndex index = ProjektIndex::activeIndex();
    Steuer* fall = GetSteuerPtr(index);
    // Another page or no open case gives an empty list, not an error.
    if (page.getFormNr() != FormNr || !fall)
        return out;
    const PersonenList* pn = PN(index);
    // Being married is not enough: with separate assessment the signature line names no second
    // person.
    const bool joint = pn && pn->getStpflVerheiratet()
                       && pn->isStpflVeranlagung_Abgabe(PersonenList::ZUSAMMENVERANLAGUNG);
    const QString both = joint ? QStringLiteral(", beide Ehegatten") : QString();
    const QString transmit = QStringLiteral("Datei › Elektronisch übermitteln");
    switch (chosenWay()) {
    case Way::Paper:
        out << qMakePair(QStringLiteral("Abgabeweg"), QStringLiteral("Auf Papier"));
        out << qMakePair(QStringLiteral("Ausdrucken mit"), QStringLiteral("Datei › Drucken..."));
        out << qMakePair(QStringLiteral("Unterschreiben"), QStringLiteral("Hauptvordruck") + both);
        addOffice(out, fall);
        break;
    case Way::Elster:
        out << qMakePair(QStringLiteral("Abgabeweg"), QStringLiteral("ELSTER ohne Zertifikat"));
        out << qMakePair(QStringLiteral("Übermitteln mit"), transmit);
        out << qMakePair(QStringLiteral("Unterschreiben"), QStringLiteral("Komprimierte Erklärung") + both);
        addOffice(out, fall);
        break;
    // No office is added here, since no signed paper has to be sent.
    case Way::ElsterSigned:
        out << qMakePair(QStringLiteral("Abgabeweg"), QStringLiteral("ELSTER mit Zertifikat"));
        out << qMakePair(QStringLiteral("Übermitteln mit"), transmit);
        out << qMakePair(QStringLiteral("Unterschreiben"), QStringLiteral("Nicht nötig (Zertifikat)"));
        break;
    }
    // The receipts the office may ask for, one a line.
    const QStringList belege = KLT::AbgabeGlobals::belege(index, page.getBesitzer());
    if (belege.isEmpty())
        out << qMakePair(QStringLiteral("Belege"), QStringLiteral("Keine nötig"));
    for (const QString& beleg : belege)
        out << qMakePair(QStringLiteral("Beleg bereithalten"), beleg);
    return out;
}

} // namespace SubmissionChecklist
