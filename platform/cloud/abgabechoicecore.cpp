/*
 * Works out which filing ways are open to a person in the active case and supplies the icon, texts
 * and link for a way. getAllowedAbgaben derives the list afresh from the case on each call,
 * getActualAbgabe sets the stored choice against it, and getAbgabeChoiceElement falls back on
 * getActualAbgabe when it is given no way. The object keeps no state: the choice lives in the
 * case's options, so the answers follow the active case. setManualChoice stores a way without
 * testing it against the list; that test happens when getActualAbgabe reads it back.
 */
#include "abgabechoicecore.h"

#include <platform/cloud/kltabataxcore.h>
#include <platform/core/abgabeglobals.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>

namespace KLT {

namespace {

const QString kSection = QStringLiteral("FileProperties");

// The person whose return a choice is about.
BesitzerType returnOf(BesitzerType besitzer)
{
    // Every value except the spouse, BESITZER_BEIDE included, falls to the taxpayer, so a joint
    // return shares one option key and one person number in the links.
    return besitzer == BESITZER_EHEGATTE ? BESITZER_EHEGATTE : BESITZER_STPFL;
}

bool isIncomeTaxCase(const Steuer* fall)
{
    // A case without a mode of its own takes the program's current mode, and when that is 0 too it
    // counts as income tax. Otherwise the EST_MODUL bit decides, whatever other bits are set.
    const quint32 modi = fall->getModi() != 0 ? fall->getModi() : quint32(Project::getCurrentModi());
    return modi == 0 || (modi & EST_MODUL) != 0;
}

} // namespace

AbgabeChoiceCore& AbgabeChoiceCore::instance()
{
    static AbgabeChoiceCore core;
    return core;
}

QString AbgabeChoiceCore::choiceKey(BesitzerType besitzer)
{
    return returnOf(besitzer) == BESITZER_EHEGATTE ? QStringLiteral("AbgabeChoiceManuellGatte")
                                                   : QStringLiteral("AbgabeChoiceManuell");
}

QList<AbgabeChoiceCore::AbgabeValueType> AbgabeChoiceCore::getAllowedAbgaben(BesitzerType besitzer) const
{
    QList<AbgabeValueType> allowed;
    const ProjektIndex index = ProjektIndex::activeIndex();
    const Steuer* fall = GetSteuerPtr(index);
    if (!fall || !isIncomeTaxCase(fall))
        return allowed;
    // A joint return covers the spouse's income too.
    BesitzerType person = returnOf(besitzer);
    // Only the taxpayer's return is widened to both. Asked for the spouse, the tests below look at
    // the spouse alone, even under joint assessment.
    if (person == BESITZER_STPFL)
        if (PersonenList* pn = PN(index); pn && pn->isStpflVeranlagung_Abgabe(PersonenList::ZUSAMMENVERANLAGUNG))
            person = BESITZER_BEIDE;
    // The five flags are passed along but not looked at afterwards; only the return value decides.
    bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
    if (klt_isABAPossible(person, f1, f2, f3, f4, f5))
        allowed << AbgabeSendedienst;
    // Added without a condition, so an empty list can only mean that there is no open income-tax
    // case. getActualAbgabe relies on this.
    allowed << AbgabeElsterZertifikat;
    // ELSTER without a certificate is not offered: the office takes returns
    // only authenticated and refuses an unsigned transmission.
    if (!AbgabeGlobals::hatGewinneinkuenfte(index, person))
        allowed << AbgabeFormular;
    return allowed;
}

bool AbgabeChoiceCore::isAllowed(BesitzerType besitzer, AbgabeValueType value) const
{
    return getAllowedAbgaben(besitzer).contains(value);
}

AbgabeChoiceCore::AbgabeValueType AbgabeChoiceCore::getManualChoice(BesitzerType besitzer) const
{
    if (!GetSteuerPtr(ProjektIndex::activeIndex()))
        return AbgabeKeine;
    // A stored number that is none of these four ways, such as 0, 2 or 6, reads as no choice. A
    // stored 3 is handed back here, but getActualAbgabe passes over it because the list does not
    // contain it.
    const int v = kxOptionsGlobal::getOptionData(choiceKey(besitzer), kSection).toInt();
    switch (v) {
    case AbgabeSendedienst:
    case AbgabeElster:
    case AbgabeElsterZertifikat:
    case AbgabeFormular:
        return AbgabeValueType(v);
    default:
        return AbgabeKeine;
    }
}

bool AbgabeChoiceCore::setManualChoice(BesitzerType besitzer, AbgabeValueType value)
{
    Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!fall)
        return false;
    // Picking the same way again returns before the write, so it does not mark the case as needing
    // a save.
    if (getManualChoice(besitzer) == value)
        return true;
    // AbgabeKeine is written as 0, which getManualChoice reads as no choice, so clearing needs no
    // removal of the key.
    kxOptionsGlobal::updateOptionData(DatenTyp(int(value)), choiceKey(besitzer), kSection);
    fall->SetSichernNoetig();
    return true;
}

AbgabeChoiceCore::AbgabeValueType AbgabeChoiceCore::getActualAbgabe(BesitzerType besitzer) const
{
    const QList<AbgabeValueType> allowed = getAllowedAbgaben(besitzer);
    if (allowed.isEmpty())
        return AbgabeKeine;
    const AbgabeValueType manual = getManualChoice(besitzer);
    // A choice that is no longer allowed is ignored but not erased. With 5 stored and a list of 1
    // and 4 the answer is AbgabeAuswahl; once 5 is allowed again it counts again.
    if (manual != AbgabeKeine && allowed.contains(manual))
        return manual;
    return allowed.size() == 1 ? allowed.first() : AbgabeAuswahl;
}

QString AbgabeChoiceCore::getAbgabeChoiceElement(BesitzerType besitzer, AbgabeElement element,
                                                 AbgabeValueType value) const
{
    // A way passed in is not checked against the allowed list, so texts can be had for ways that
    // are neither chosen nor allowed.
    const AbgabeValueType way = value == AbgabeKeine ? getActualAbgabe(besitzer) : value;
    const QString person = QString::number(int(returnOf(besitzer)));
    const auto printLink = [&person] { return QStringLiteral("slot:///main/showPrintDialog(QString=%1)").arg(person); };
    switch (element) {
    case ElementIcon:
        switch (way) {
        case AbgabeSendedienst: return QStringLiteral("ICON_SENDEDIENST");
        case AbgabeElster:
        case AbgabeElsterZertifikat: return QStringLiteral("ICON_ELSTER");
        case AbgabeFormular: return QStringLiteral("ICON_DRUCK");
        case AbgabeAuswahl: return QStringLiteral("ICON_INFO");
        default: return QString();
        }
    case ElementTitle:
        switch (way) {
        case AbgabeSendedienst: return QStringLiteral("Mit pelmora abgeben");
        case AbgabeElster: return QStringLiteral("Per ELSTER ohne Zertifikat abgeben");
        case AbgabeElsterZertifikat: return QStringLiteral("Per ELSTER mit Zertifikat abgeben");
        case AbgabeFormular: return QStringLiteral("Formulare drucken und abgeben");
        case AbgabeAuswahl: return QStringLiteral("Abgabeweg wählen");
        default: return QString();
        }
    case ElementDescription:
        switch (way) {
        case AbgabeSendedienst:
            return QStringLiteral("<p>Der Versanddienst übermittelt Ihre Steuererklärung an das Finanzamt. Sie "
                                  "brauchen kein eigenes ELSTER-Zertifikat.</p>");
        case AbgabeElster:
            return QStringLiteral("<p>Die Daten gehen per ELSTER an das Finanzamt. Anschließend unterschreiben Sie "
                                  "die gedruckte komprimierte Erklärung und senden sie dem Finanzamt.</p>");
        case AbgabeElsterZertifikat:
            return QStringLiteral("<p>Die Steuererklärung wird mit Ihrem ELSTER-Zertifikat authentifiziert "
                                  "übermittelt. Eine Unterschrift auf Papier ist nicht nötig.</p>");
        case AbgabeFormular:
            return QStringLiteral("<p>Sie drucken die amtlichen Formulare, unterschreiben sie und senden sie dem "
                                  "Finanzamt.</p>");
        case AbgabeAuswahl:
            return QStringLiteral("<p>Wählen Sie, wie Sie die Steuererklärung abgeben möchten.</p>");
        default:
            return QString();
        }
    case ElementCommand:
        // Only the sending service has a start link of its own; both ELSTER ways and the forms
        // lead to the print dialog.
        switch (way) {
        case AbgabeSendedienst: return QStringLiteral("slot:///main/startABA(QString=%1)").arg(person);
        case AbgabeElster:
        case AbgabeElsterZertifikat:
        case AbgabeFormular: return printLink();
        default: return QString();
        }
    default:
        return QString();
    }
}

} // namespace KLT
