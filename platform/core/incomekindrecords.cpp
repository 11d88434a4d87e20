/*
 * Answers in two ways whether a case has income of a kind for an owner. The certificate turns kind
 * and owner into record paths and looks for a filled record under the case root, while the receipt
 * overview reads the entries among its own children. Both record classes are registered by name
 * during static initialisation.
 */
#include "incomekindrecords.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/core/projektindex.h>

#include <QStringList>

namespace {

// The registered name is the same text that the constructor below passes to DatenBase; the two
// have to change together.
const kxAddDatenBaseBuildList registerSts0003("Sts0003_", &kxDatenBaseBuild<Sts0003_>::create,
                                              &kxDatenBaseBuild<Sts0003_>::construct, &kxDatenBaseBuild<Sts0003_>::size);
const kxAddDatenBaseBuildList registerOb0002("Ob0002_", &kxDatenBaseBuild<Ob0002_>::create,
                                             &kxDatenBaseBuild<Ob0002_>::construct, &kxDatenBaseBuild<Ob0002_>::size);

// The form set's records of each kind; %1 is the person tag (M or F).
// Business, agriculture, self-employment and pension-contract
// records exist once per case (under the taxpayer's tag, perPerson false),
// so they count for the taxpayer and for both, not for the spouse alone.
struct KindRecord {
    // Looked up from the case root; it holds a %1 just where perPerson is true.
    const char* path;
    bool perPerson;
};

QList<KindRecord> recordsOf(int kind)
{
    switch (kind) {
    case 1: return {{"Lf_[M]\\Lf0001_", false}};
    case 2: return {{"Ge_[M]\\Ge0001_", false}};
    case 3: return {{"Fb_[M]\\Fb0001_", false}};
    case 4: return {{"Ad_[%1]\\Sts0000_\\Sts0003_", true}};
    case 5: return {{"Kap_[%1]\\Kap0001_", true}, {"Kv_[M]\\Kv10u11_", false}, {"Kv_[M]\\Kv0013_", false}};
    case 6: return {{"V_[%1]\\V0000_\\V0001_", true}};
    case 7: return {{"R_[%1]\\R0001_", true}, {"Re_[%1]\\Re0001_", true}};
    default: return {};
    }
}

// Theme-filter bits of the income topics (resources/forms/forms.json, "themes"), by kind.
quint32 themeOf(int kind)
{
    // Indexed by the kind itself, so entry 0 is a filler: kind 4 gives 0x1.
    static const quint32 bits[8] = {0, 0x80, 0x40, 0x20, 0x1, 0x8, 0x100, 0x800};
    return kind >= 1 && kind <= 7 ? bits[kind] : 0;
}

// Owner 3 gives both tags, so either person's record satisfies isFilled. Another number gives no
// tag and so the answer false.
QStringList personTags(int owner)
{
    switch (owner) {
    case 1: return {QStringLiteral("M")};
    case 2: return {QStringLiteral("F")};
    case 3: return {QStringLiteral("M"), QStringLiteral("F")};
    default: return {};
    }
}

// Some instance of the record (a repeated record has siblings of its name) holds data.
bool anyInstanceFilled(const DatenBase* root, const QString& path)
{
    auto* r = const_cast<DatenBase*>(root);
    const DatenBase* first = r->GetDB(path);
    if (!first)
        return false;
    const DatenBase* parent = first->GetParentPtr();
    if (!parent)
        return !first->isAllEmpty();
    // The record found by path may be empty while a repeated one beside it holds data. The person
    // is compared too, so that a record of the other person does not count.
    for (const DatenBase* sibling : parent->GetChildlist())
        if (sibling->getName() == first->getName() && sibling->key().person == first->key().person
            && !sibling->isAllEmpty())
            return true;
    return false;
}

} // namespace

Sts0003_::Sts0003_() : DatenBase(QStringLiteral("Sts0003_"), QStringLiteral("Sts0003_")) {}

void Sts0003_::setAusVorausgefuellterErklaerung(bool on)
{
    // The other flag bits stay as they are, and SetSichernNoetig runs on a real change alone.
    const quint32 flags = on ? getFlags() | FlagAusVorausgefuellterErklaerung : getFlags() & ~FlagAusVorausgefuellterErklaerung;
    if (flags == getFlags())
        return;
    setFlags(flags);
    SetSichernNoetig();
}

// One filled record is enough. Owner 2 with kind 5 looks at Kap_[F] alone; owner 2 with kind 1 has
// no record to look at and gets false.
bool Sts0003_::isFilled(const DatenBase* caseRoot, int kind, int owner)
{
    if (!caseRoot)
        return false;
    for (const QString& tag : personTags(owner))
        for (const KindRecord& record : recordsOf(kind)) {
            if (!record.perPerson && tag != QLatin1String("M"))
                continue;
            // QString::arg on a path without %1 would log a Qt warning, so fixed paths are used as
            // they stand.
            if (anyInstanceFilled(caseRoot, record.perPerson ? QString::fromLatin1(record.path).arg(tag)
                                                                    : QString::fromLatin1(record.path)))
                return true;
        }
    return false;
}

// The answer comes from the whole case under the root, not from this certificate's own fields.
bool Sts0003_::hasEinkunftsart(int kind, int owner) const
{
    return isFilled(GetRootPtr(), kind, owner);
}

bool Sts0003_::allEinkunftsartenFilled()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return false;
    // A theme filter of 0x41 asks for kinds 2 (0x40) and 4 (0x1) and skips the others.
    for (int kind = 1; kind <= 7; ++kind)
        if ((steuer->getThemenfilter() & themeOf(kind)) && !isFilled(steuer, kind, 3))
            return false;
    return true;
}

Ob0002_::Ob0002_() : DatenBase(QStringLiteral("Ob0002_"), QStringLiteral("Ob0002_")) {}

bool Ob0002_::hasEinkunftsart(int kind, int owner) const
{
    if (kind < 1 || kind > 7 || owner < 1 || owner > 3)
        return false;
    for (const DatenBase* entry : GetChildlist()) {
        const Variable* k = entry->getVar(QStringLiteral("Einkunftsart"));
        const Variable* o = entry->getVar(QStringLiteral("Besitzer"));
        // The kind is compared as text: " 4 " matches 4, "04" does not. An entry without the
        // variable is skipped.
        if (!k || k->toQString().trimmed() != QString::number(kind))
            continue;
        // A missing Besitzer counts as the taxpayer; one that is no number becomes 0 and matches
        // owner 3 alone. An entry with 3 matches each owner.
        const int entryOwner = o ? o->toQString().trimmed().toInt() : 1;
        if (owner == 3 || entryOwner == owner || entryOwner == 3)
            return true;
    }
    return false;
}
