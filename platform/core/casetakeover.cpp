/*
 * Carries cases between project slots: copies a case, converts one of an earlier year to the
 * program's year, or makes a separate case for the spouse. Copying and splitting work on a clone,
 * which is handed to the target slot only at the end, so a split that is refused changes neither
 * slot. For the active slot the file properties are held by FallInfo, so they are fetched from
 * there for an active source and written back for an active target.
 */
#include "casetakeover.h"

#include "fallinfo.h"
#include "globalinst.h"
#include "project.h"

#include <platform/system/log.h>

namespace {

const QString PersonalList = QStringLiteral("Aa_");
const QString PersonalPath = QStringLiteral("Aa_[M]\\Aa0001_");
const QString SpousePath = QStringLiteral("Aa_[M]\\Aa0006_");

DatenBase* personalRecord(Steuer* steuer, const QString& path)
{
    return steuer ? steuer->GetDB(path, false, true, false, false) : nullptr;
}

// Top-level lists of the case keyed with the person.
QList<Varlist*> listsOf(Steuer* steuer, QChar person)
{
    // Returns a separate list of pointers, so the caller can remove and re-add children while
    // going through it. The personal list is left out because its values are moved one variable at
    // a time.
    QList<Varlist*> out;
    for (Varlist* child : steuer->getChildlist())
        if (child->key().person == person && child->getName() != PersonalList)
            out << child;
    return out;
}

Varlist* counterpart(Steuer* steuer, const Varlist* list, QChar person)
{
    // Looks for the list whose key differs from the given one only in the person.
    DataPathSegment k = list->key();
    k.person = person;
    return steuer->findChild(k);
}

} // namespace

bool kx_convertVorjahresdaten(Steuer* steuer)
{
    if (!steuer)
        return false;
    const int programYear = GlobalInst::instance().getSteuerjahr();
    // Converts when the case is flagged or its year lies before the program's. A program year of 0
    // counts as unknown and leaves only the flag to decide.
    if (!steuer->isVorjahresdaten() && !(programYear > 0 && steuer->getSteuerjahr() < programYear))
        return false;
    // Must run before the year is overwritten. A case of 2022 in a 2023 program records 2022 here
    // and then becomes 2023; a year recorded earlier is kept.
    if (steuer->getDatenuebernahmeVeranlagungsjahr() == 0)
        steuer->setDatenuebernahmeVeranlagungsjahr(steuer->getSteuerjahr());
    if (programYear > 0)
        steuer->setSteuerjahr(programYear);
    steuer->setVorjahresdaten(false);
    if (const quint32 mode = KLT::Project::getCurrentModi())
        steuer->setModi(mode);
    return true;
}

bool kx_copySteuerPtr(ProjektIndex from, ProjektIndex to, int)
{
    const Steuer* source = GetSteuerPtr(from);
    if (!source || !to.isValid()) {
        kx_logWarning(QStringLiteral("kx_copySteuerPtr: kein Fall in %1 oder Ziel %2 ungültig").arg(from.slot()).arg(to.slot()));
        return false;
    }
    // Copying a slot onto itself succeeds without touching the case, so no conversion takes place
    // either.
    if (from.slot() == to.slot())
        return true;
    const int active = ProjektIndex::activeIndex().slot();
    std::unique_ptr<Steuer> copy = source->cloneCase();
    if (from.slot() == active)
        copy->fileProperties() = FallInfo::activeProperties();
    // Only a copy into the default slot is converted; other slots receive the case with its year
    // unchanged.
    if (to.slot() == ProjektIndex().slot())
        kx_convertVorjahresdaten(copy.get());
    // Copied out first because the move below leaves the pointer empty.
    const FilePropertiesDict props = copy->fileProperties();
    kx_setSteuerPtr(to, std::move(copy));
    if (to.slot() == active)
        FallInfo::setActiveProperties(props);
    return true;
}

void kx_setEinzelveranlagung(Steuer* steuer)
{
    DatenBase* personal = personalRecord(steuer, PersonalPath);
    if (!personal)
        return;
    // Only the value 2 is replaced, by 4; other values stay as they are.
    if (Variable* art = personal->getVar(QStringLiteral("aa1_Veranlagungsart")))
        if (art->toInt() == 2)
            art->setValue(DatenTyp(4));
    if (Variable* both = personal->getVar(QStringLiteral("aa1_beideEintragen")))
        both->setValue(DatenTyp(false));
}

bool kx_trennenZusammenfuehren(int kind, ProjektIndex source, ProjektIndex target, const zDate&)
{
    const Steuer* from = GetSteuerPtr(source);
    if (kind != 1 || !from || !target.isValid()) {
        kx_logWarning(QStringLiteral("kx_trennenZusammenfuehren: Art %1, Quelle %2, Ziel %3 nicht möglich")
                          .arg(kind).arg(source.slot()).arg(target.slot()));
        return false;
    }
    std::unique_ptr<Steuer> split = from->cloneCase();
    if (source.slot() == ProjektIndex::activeIndex().slot())
        split->fileProperties() = FallInfo::activeProperties();
    DatenBase* spouse = personalRecord(split.get(), SpousePath);
    // Gives up only when nothing points to a spouse: no personal record, no list keyed F and fewer
    // than two persons.
    if (!spouse && listsOf(split.get(), QLatin1Char('F')).isEmpty() && split->personen().size() < 2) {
        kx_logWarning(QStringLiteral("kx_trennenZusammenfuehren: der Fall hat keinen Ehegatten"));
        return false;
    }
    // The spouse's lists take the place of the taxpayer's.
    for (Varlist* list : listsOf(split.get(), QLatin1Char('F'))) {
        // Removes the taxpayer's list first, so that two lists never share the same key once the
        // spouse's is rekeyed to M.
        if (Varlist* own = counterpart(split.get(), list, QLatin1Char('M')))
            split->removeChild(own);
        // Taken out of the case before its key changes and added again afterwards, so the key is
        // never altered while the list is a child.
        std::unique_ptr<Varlist> taken = split->takeChild(list);
        DataPathSegment k = taken->key();
        k.person = QLatin1Char('M');
        taken->setKey(k);
        split->addChild(std::move(taken));
    }
    // The spouse's personal data become the taxpayer's ("aa6_x" to "aa1_x").
    DatenBase* personal = personalRecord(split.get(), PersonalPath);
    if (spouse && personal) {
        for (Variable* v : spouse->variables()) {
            const QString name = v->getName();
            if (!name.startsWith(QLatin1String("aa6_")))
                continue;
            // Swaps the four-character prefix: aa6_Name becomes aa1_Name. The occupation is the
            // exception, as its field has another name on the taxpayer's side: aa6_Beruf goes to
            // aa1_AusgeuebterBeruf.
            QString own = QStringLiteral("aa1_") + name.mid(4);
            if (own == QLatin1String("aa1_Beruf"))
                own = QStringLiteral("aa1_AusgeuebterBeruf");
            if (Variable* t = personal->getVar(own, QString(), true))
                t->setValue(v->value());
        }
    }
    // Has to follow the loop above, which still reads the spouse's variables.
    if (spouse)
        DatenBase::release(spouse);
    // Comes after the copying, so values taken over from the spouse cannot undo these settings.
    kx_setEinzelveranlagung(split.get());
    QList<CasePerson> persons = split->personen();
    // The second person stays as the only one; a list with fewer than two entries is left
    // unchanged.
    if (persons.size() >= 2)
        split->setPersonen({persons.at(1)});
    split->SetSichernNoetig();
    const FilePropertiesDict props = split->fileProperties();
    kx_setSteuerPtr(target, std::move(split));
    if (target.slot() == ProjektIndex::activeIndex().slot())
        FallInfo::setActiveProperties(props);
    return true;
}
