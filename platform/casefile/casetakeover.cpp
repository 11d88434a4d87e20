/*
 * Carries tax cases between project slots: copying one, turning last year's data into this year's,
 * splitting a couple's case and joining two cases. Copying and splitting work on a clone that is
 * then placed in the target slot, while joining adds a clone's lists to the case already there.
 * Person-related lists are moved by changing the person in their key between 'M' for the taxpayer
 * and 'F' for the spouse, and personal data by renaming variables between "aa1_" and "aa6_". File
 * properties of the active slot are held by FallInfo, so they are fetched and set separately.
 */
#include "casetakeover.h"

#include "fallinfo.h"

#include <platform/core/globalinst.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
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
    // Returns a separate list, so callers can take out or remove lists while going through it. The
    // personal list is left out because it holds the records of both persons, which are handled
    // one variable at a time.
    QList<Varlist*> out;
    for (Varlist* child : steuer->getChildlist())
        if (child->key().person == person && child->getName() != PersonalList)
            out << child;
    return out;
}

Varlist* counterpart(Steuer* steuer, const Varlist* list, QChar person)
{
    // The same key with only the person exchanged, so it finds the list of the same kind for the
    // other person.
    DataPathSegment k = list->key();
    k.person = person;
    return steuer->findChild(k);
}

// The records of kind `from` below `parentPath` become records of kind `to`
// (those of kind `to` there before go): a year's certificates and
// assessments become the previous year's.
void moveKind(Steuer* steuer, const QString& parentPath, const QString& from, const QString& to)
{
    DatenBase* parent = steuer->GetDB(parentPath);
    if (!parent)
        return;
    // Collected first and moved after the loop, so that no record is added to the child list while
    // it is being walked.
    QList<DatenBase*> moving;
    for (DatenBase* child : parent->GetChildlist()) {
        if (child->key().name == to)
            DatenBase::release(child);
        else if (child->key().name == from)
            moving << child;
    }
    for (DatenBase* child : moving) {
        // Only the name in the key changes. The rest of the segment stays, so several records of
        // one kind remain distinct under the new name.
        DataPathSegment k = child->key();
        k.name = to;
        if (DatenBase* kept = parent->GetDB(k.toString(), true, true, true))
            kept->KopiereDatenBase(*child);
        DatenBase::release(child);
    }
}

void hashesToPreviousYear(DatenBase* record)
{
    // A record without current hashes keeps the previous-year list it already has instead of
    // having it emptied.
    if (!record->getVaStBelegHashList().isEmpty()) {
        record->setVaStBelegHashVorjahrList(record->getVaStBelegHashList());
        record->setVaStBelegHashList(QStringList());
    }
    for (DatenBase* child : record->GetChildlist())
        hashesToPreviousYear(child);
}

std::function<void(Steuer*)>& vorjahresHook()
{
    static std::function<void(Steuer*)> hook;
    return hook;
}

} // namespace

void kx_setVorjahresHook(std::function<void(Steuer*)> hook)
{
    vorjahresHook() = std::move(hook);
}

bool kx_convertVorjahresdaten(Steuer* steuer)
{
    if (!steuer)
        return false;
    const int programYear = GlobalInst::instance().getSteuerjahr();
    // Converts when the case is flagged as previous-year data or its year lies before the
    // program's: with program year 2023 a case of 2022 is converted, one of 2023 only if flagged.
    // A program year of 0 or less leaves the flag alone to decide.
    if (!steuer->isVorjahresdaten() && !(programYear > 0 && steuer->getSteuerjahr() < programYear))
        return false;
    // Runs before anything is changed, so the hook still sees the case with its old year and flag.
    if (vorjahresHook())
        vorjahresHook()(steuer);
    // Must come before setSteuerjahr, which overwrites the year noted here. A year that is already
    // noted stays.
    if (steuer->getDatenuebernahmeVeranlagungsjahr() == 0)
        steuer->setDatenuebernahmeVeranlagungsjahr(steuer->getSteuerjahr());
    if (programYear > 0)
        steuer->setSteuerjahr(programYear);
    // With the flag cleared and the year raised, a second call finds nothing to convert and
    // returns false.
    steuer->setVorjahresdaten(false);
    // What the tax office delivered for that year is the previous year's now
    // (names as platform/elster keeps them: Prt_ and ElsterBDSListe_).
    moveKind(steuer, QStringLiteral("Prt_[M]"), QStringLiteral("VaStBeleg"), QStringLiteral("VaStBelegVorjahr"));
    moveKind(steuer, QStringLiteral("Losst_[M]"), QStringLiteral("ElsterBDSListe_"), QStringLiteral("ElsterBDSListeVorjahr_"));
    hashesToPreviousYear(steuer);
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
    if (from.slot() == to.slot())
        return true;
    const int active = ProjektIndex::activeIndex().slot();
    std::unique_ptr<Steuer> copy = source->cloneCase();
    // The active case's properties are taken from FallInfo and replace those that came with the
    // clone.
    if (from.slot() == active)
        copy->fileProperties() = FallInfo::activeProperties();
    // The slot of a default-constructed ProjektIndex is the one target where the copy is also
    // converted to the program's year.
    if (to.slot() == ProjektIndex().slot())
        kx_convertVorjahresdaten(copy.get());
    // Copied out now because the case is handed over in the next step and `copy` is empty after
    // that.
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
    // A case of one person is assessed alone: the couple's choices (joint
    // or separate assessment of spouses) become the single assessment.
    if (Variable* art = personal->getVar(QStringLiteral("aa1_Veranlagungsart"))) {
        const int wahl = art->toInt();
        // Only the two choices that presuppose a couple are replaced; any other value stays as the
        // user set it.
        if (wahl == PersonenList::WahlZusammenveranlagung || wahl == PersonenList::WahlEinzelveranlagungEhegatten)
            art->setValue(DatenTyp(int(PersonenList::WahlEinzelveranlagung)));
    }
    if (Variable* both = personal->getVar(QStringLiteral("aa1_beideEintragen")))
        both->setValue(DatenTyp(false));
}

namespace {

// Adds to `into` what `from` holds and `into` lacks, list by list; a list
// both hold is merged below. Variables of a list both hold stay `into`'s.
void joinLists(Varlist* into, const Varlist* from)
{
    // Matching is by key. A list missing in `into` is added as a clone with everything below it,
    // and one present in both is only descended into, so `from` is never changed.
    for (Varlist* child : from->getChildlist()) {
        if (Varlist* own = into->findChild(child->key()))
            joinLists(own, child);
        else
            into->addChild(child->cloneList());
    }
}

// Kind 2: the other case's taxpayer becomes the spouse of the open case.
// Its own lists move to the spouse's key, its personal data to the
// spouse's record ("aa1_x" to "aa6_x"); the marriage date is set.
void makeSpouse(Steuer* other, Steuer* into, const zDate& date)
{
    // A spouse of the other case is no part of this marriage.
    for (Varlist* list : listsOf(other, QLatin1Char('F')))
        other->removeChild(list);
    if (DatenBase* theirSpouse = personalRecord(other, SpousePath))
        DatenBase::release(theirSpouse);
    // The old 'F' lists had to go first, otherwise a re-keyed list could meet another with the
    // same key. Each list is taken out before its key changes and is then added again under the
    // new one.
    for (Varlist* list : listsOf(other, QLatin1Char('M'))) {
        std::unique_ptr<Varlist> taken = other->takeChild(list);
        DataPathSegment k = taken->key();
        k.person = QLatin1Char('F');
        taken->setKey(k);
        other->addChild(std::move(taken));
    }
    DatenBase* theirs = personalRecord(other, PersonalPath);
    if (theirs) {
        for (Variable* v : theirs->variables()) {
            const QString name = v->getName();
            // Empty values are skipped, so they do not wipe what the open case already holds about
            // the spouse.
            if (!name.startsWith(QLatin1String("aa1_")) || v->isEmptyValue())
                continue;
            // mid(4) cuts off "aa1_", so "aa1_x" becomes "aa6_x". The occupation is the exception,
            // as its name differs between the two records beyond the prefix.
            QString spouse = QStringLiteral("aa6_") + name.mid(4);
            if (spouse == QLatin1String("aa6_AusgeuebterBeruf"))
                spouse = QStringLiteral("aa6_Beruf");
            if (Variable* t = into->getVar(spouse, SpousePath, true))
                t->setValue(v->value());
        }
        // Their personal record is not joined as the taxpayer's.
        DatenBase::release(theirs);
    }
    if (Variable* since = into->getVar(QStringLiteral("aa1_VerheiratetSeit"), PersonalPath, true))
        if (date.isValid())
            since->setValue(DatenTyp(date));
    if (Variable* both = into->getVar(QStringLiteral("aa1_beideEintragen"), PersonalPath, true))
        both->setValue(DatenTyp(true));
    QList<CasePerson> persons = into->personen();
    const QList<CasePerson> theirPersons = other->personen();
    // The other case's first person is added only while there is room for a spouse; a case that
    // already has two persons keeps them.
    if (persons.size() < 2 && !theirPersons.isEmpty()) {
        persons << theirPersons.first();
        into->setPersonen(persons);
    }
}

} // namespace

bool kx_trennenZusammenfuehren(int kind, ProjektIndex source, ProjektIndex target, const zDate& date)
{
    // Both kinds join the source into the target. Kind 2 first recasts the source's taxpayer as
    // spouse, kind 3 merges the lists under their own keys.
    if (kind == 2 || kind == 3) {
        const Steuer* from = GetSteuerPtr(source);
        Steuer* into = GetSteuerPtr(target);
        if (!from || !into || source.slot() == target.slot()) {
            kx_logWarning(QStringLiteral("kx_trennenZusammenfuehren: Art %1, Quelle %2, Ziel %3 nicht möglich")
                              .arg(kind).arg(source.slot()).arg(target.slot()));
            return false;
        }
        // makeSpouse removes and re-keys lists, so it is given a clone and the source case stays
        // as it is.
        std::unique_ptr<Steuer> other = from->cloneCase();
        if (kind == 2)
            makeSpouse(other.get(), into, date);
        joinLists(into, other.get());
        into->SetSichernNoetig();
        return true;
    }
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
    // Refused only when nothing points to a spouse: no personal record, no 'F' list and fewer than
    // two persons. Any one of these is enough to go on.
    if (!spouse && listsOf(split.get(), QLatin1Char('F')).isEmpty() && split->personen().size() < 2) {
        kx_logWarning(QStringLiteral("kx_trennenZusammenfuehren: der Fall hat keinen Ehegatten"));
        return false;
    }
    // The spouse's lists take the place of the taxpayer's.
    for (Varlist* list : listsOf(split.get(), QLatin1Char('F'))) {
        // The taxpayer's list of the same kind has to go before the spouse's takes over its key,
        // or two lists would share one key.
        if (Varlist* own = counterpart(split.get(), list, QLatin1Char('M')))
            split->removeChild(own);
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
            QString own = QStringLiteral("aa1_") + name.mid(4);
            if (own == QLatin1String("aa1_Beruf"))
                own = QStringLiteral("aa1_AusgeuebterBeruf");
            // Unlike in makeSpouse, empty values are copied too, so that a field the spouse left
            // blank does not keep the taxpayer's entry.
            if (Variable* t = personal->getVar(own, QString(), true))
                t->setValue(v->value());
        }
    }
    if (spouse)
        DatenBase::release(spouse);
    // Comes after the copying above, which might otherwise write a couple's choice back into the
    // "aa1_" variables.
    kx_setEinzelveranlagung(split.get());
    QList<CasePerson> persons = split->personen();
    // The second entry is the spouse, who is now the only person of the split case.
    if (persons.size() >= 2)
        split->setPersonen({persons.at(1)});
    split->SetSichernNoetig();
    // Taken before the case moves into its slot, since `split` no longer holds it afterwards.
    const FilePropertiesDict props = split->fileProperties();
    kx_setSteuerPtr(target, std::move(split));
    if (target.slot() == ProjektIndex::activeIndex().slot())
        FallInfo::setActiveProperties(props);
    return true;
}
