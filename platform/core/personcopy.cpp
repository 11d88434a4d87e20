/*
 * Deletes one person's part of a tax case, or copies it into the place of the taxpayer or spouse
 * in the same case or another. That part is found in two ways: whole top-level lists by the letter
 * in their key, and single records by the owner they name. Copying first clones these and collects
 * the personal fields, then clears the target owner's lists and records with the helper that
 * deleting uses too, and only then inserts the clones. Both entry points turn away null cases and
 * other owners before they change anything.
 */
#include "personcopy.h"

#include <QSet>

#include <memory>
#include <vector>

namespace {

const QString PersonalList = QStringLiteral("Aa_");
const QString TaxpayerPath = QStringLiteral("Aa_[M]\\Aa0001_");
const QString SpousePath = QStringLiteral("Aa_[M]\\Aa0006_");
const QString OwnerVariable = QStringLiteral("Besitzer");

QChar letterOf(BesitzerType owner)
{
    // Whatever is not the spouse gets M, so the public functions check the owner with validOwner
    // first.
    return owner == BESITZER_EHEGATTE ? QLatin1Char('F') : QLatin1Char('M');
}

bool validOwner(BesitzerType owner)
{
    return owner == BESITZER_STPFL || owner == BESITZER_EHEGATTE;
}

// Looks for the same list of another person: only the letter in the key is exchanged, its other
// parts stay.
Varlist* counterpart(const Steuer* steuer, const Varlist* list, QChar person)
{
    DataPathSegment k = list->key();
    k.person = person;
    return steuer->findChild(k);
}

// The top-level lists of the owner in the case.
QList<Varlist*> personLists(const Steuer* steuer, BesitzerType owner)
{
    QList<Varlist*> out;
    const QChar person = letterOf(owner);
    for (Varlist* child : steuer->getChildlist()) {
        // The list "Aa_" is left out for both owners because it holds both personal records;
        // removing it for one person would lose the other's.
        if (child->key().person != person || child->getName() == PersonalList)
            continue;
        if (owner == BESITZER_STPFL && !kx_isPersonList(child->getName())
            && !counterpart(steuer, child, QLatin1Char('F')))
            continue;
        out << child;
    }
    return out;
}

// Records below the taxpayer's other lists that name the owner.
void ownRecords(Varlist* list, BesitzerType owner, QList<Varlist*>& out)
{
    for (Varlist* child : list->getChildlist()) {
        // A match is taken with everything below it and not searched further, so no record in out
        // lies inside another one. Removal therefore never meets a record that went with its
        // parent, and copying takes nothing twice.
        const Variable* v = child->getVar(OwnerVariable);
        if (v && v->toInt() == int(owner))
            out << child;
        else
            ownRecords(child, owner, out);
    }
}

QList<Varlist*> ownRecords(const Steuer* steuer, BesitzerType owner)
{
    QList<Varlist*> out;
    const QList<Varlist*> lists = personLists(steuer, BESITZER_STPFL);
    for (Varlist* child : steuer->getChildlist()) {
        // Lists that belong to the taxpayer as a whole are skipped, since their records already go
        // with the list.
        if (child->key().person == QLatin1Char('M') && child->getName() != PersonalList && !lists.contains(child))
            ownRecords(child, owner, out);
    }
    return out;
}

// The path of a record from the case's root, segment by segment.
QVector<DataPathSegment> pathOf(const Varlist* record)
{
    QVector<DataPathSegment> path;
    // The root has no parent and adds no segment: a record two levels down gives two segments, the
    // root itself an empty path.
    for (const Varlist* v = record; v && v->getParentList(); v = v->getParentList())
        path.prepend(v->key());
    return path;
}

QString fieldPrefix(BesitzerType owner)
{
    return owner == BESITZER_EHEGATTE ? QStringLiteral("aa6_") : QStringLiteral("aa1_");
}

// The field of the other person's record: the prefix changes, and the
// occupation has a name of its own in the taxpayer's record.
QString personalField(const QString& name, BesitzerType from, BesitzerType to)
{
    // The prefixes are four characters long. "aa1_AusgeuebterBeruf" becomes "aa6_Beruf" and the
    // reverse; with the same owner on both sides the name comes out unchanged.
    QString rest = name.mid(4);
    if (from == BESITZER_STPFL && rest == QLatin1String("AusgeuebterBeruf"))
        rest = QStringLiteral("Beruf");
    if (to == BESITZER_STPFL && rest == QLatin1String("Beruf"))
        rest = QStringLiteral("AusgeuebterBeruf");
    return fieldPrefix(to) + rest;
}

int removeOwnerData(Steuer* steuer, BesitzerType owner)
{
    int removed = 0;
    // Own records must go before the lists. Once the spouse's lists are gone, a taxpayer's list
    // may lose its counterpart, count as shared and be searched for records as well.
    for (Varlist* record : ownRecords(steuer, owner)) {
        if (Varlist* parent = record->getParentList()) {
            parent->removeChild(record);
            ++removed;
        }
    }
    for (Varlist* list : personLists(steuer, owner)) {
        steuer->removeChild(list);
        ++removed;
    }
    return removed;
}

} // namespace

bool kx_isPersonList(const QString& listName)
{
    // The lists a person has for themself: wage and personal tax office data,
    // work-related expenses, pensions, wage-tax records, capital income.
    static const QSet<QString> names{QStringLiteral("Ad_"), QStringLiteral("Wk_"), QStringLiteral("R_"),
                                     QStringLiteral("Lst_"), QStringLiteral("Kap_")};
    return names.contains(listName);
}

int DatendesEheGattenloeschen(Steuer* steuer, BesitzerType owner, bool markChanged)
{
    if (!steuer || !validOwner(owner))
        return -1;
    int removed = removeOwnerData(steuer, owner);
    if (owner == BESITZER_EHEGATTE) {
        if (DatenBase* spouse = steuer->GetDB(SpousePath, false, true, false, false)) {
            DatenBase::release(spouse);
            ++removed;
        }
        QList<CasePerson> persons = steuer->personen();
        // Entry 0 is the taxpayer, so a header with a single entry has no spouse to drop. The
        // entry is not part of the returned count.
        if (persons.size() >= 2) {
            persons.removeAt(1);
            steuer->setPersonen(persons);
        }
    }
    if (markChanged)
        steuer->SetSichernNoetig();
    return removed;
}

int DatendesEheGattenkopieren(const Steuer* source, Steuer* target, BesitzerType sourceOwner,
                              BesitzerType targetOwner, const zDate&)
{
    if (!source || !target || !validOwner(sourceOwner) || !validOwner(targetOwner))
        return -1;
    if (source == target && sourceOwner == targetOwner)
        return 0;
    Steuer* from = const_cast<Steuer*>(source);
    // Everything is taken from the source before the target changes, since
    // both may be the same case.
    std::vector<std::unique_ptr<Varlist>> lists;
    for (const Varlist* list : personLists(source, sourceOwner)) {
        std::unique_ptr<Varlist> copy = list->cloneList();
        DataPathSegment k = copy->key();
        k.person = letterOf(targetOwner);
        copy->setKey(k);
        lists.push_back(std::move(copy));
    }
    struct OwnRecord {
        QVector<DataPathSegment> parent;
        std::unique_ptr<Varlist> record;
    };
    std::vector<OwnRecord> records;
    for (const Varlist* record : ownRecords(source, sourceOwner)) {
        OwnRecord r{pathOf(record->getParentList()), record->cloneList()};
        DataPathSegment k = r.record->key();
        // The index follows the owner only where it stood for the source owner: from taxpayer to
        // spouse 0 becomes 1, while an index of 5 stays 5.
        if (k.index == int(sourceOwner) - 1)
            k.index = int(targetOwner) - 1;
        r.record->setKey(k);
        if (Variable* v = r.record->getVar(OwnerVariable))
            v->setValue(DatenTyp(int(targetOwner)));
        records.push_back(std::move(r));
    }
    QList<QPair<QString, DatenTyp>> fields;
    const QString prefix = fieldPrefix(sourceOwner);
    if (const DatenBase* personal = from->GetDB(sourceOwner == BESITZER_EHEGATTE ? SpousePath : TaxpayerPath, false,
                                                true, false, false)) {
        for (const Variable* v : personal->variables())
            if (v->getName().startsWith(prefix))
                fields << qMakePair(personalField(v->getName(), sourceOwner, targetOwner), v->value());
    }
    const QList<CasePerson> sourcePersons = source->personen();
    const int sourcePerson = int(sourceOwner) - 1;

    int copied = 0;
    // This clears neither the personal record nor the header, so a personal field the source lacks
    // keeps its former value in the target.
    removeOwnerData(target, targetOwner);
    for (std::unique_ptr<Varlist>& list : lists) {
        target->addChild(std::move(list));
        ++copied;
    }
    for (OwnRecord& r : records) {
        // A record whose parent path cannot be resolved in the target is dropped and not counted.
        if (Varlist* parent = target->resolve(r.parent, true)) {
            parent->addChild(std::move(r.record));
            ++copied;
        }
    }
    if (!fields.isEmpty()) {
        DatenBase* personal = target->GetDB(targetOwner == BESITZER_EHEGATTE ? SpousePath : TaxpayerPath, true);
        for (const auto& f : fields) {
            if (Variable* v = personal ? personal->getVar(f.first, QString(), true) : nullptr) {
                v->setValue(f.second);
                ++copied;
            }
        }
    }
    if (sourcePerson < sourcePersons.size()) {
        QList<CasePerson> persons = target->personen();
        const int place = int(targetOwner) - 1;
        // Fills up with empty entries so that the spouse can be written at place 1 even when the
        // target's header is still empty.
        while (persons.size() <= place)
            persons << CasePerson{QString(), zDate()};
        persons[place] = sourcePersons.at(sourcePerson);
        target->setPersonen(persons);
    }
    target->SetSichernNoetig();
    return copied;
}
