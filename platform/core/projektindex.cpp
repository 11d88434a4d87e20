/*
 * Owns the cases of the program in a fixed array of slots and carries out their creation, copying,
 * moving and deletion. The free functions check the index and then work on that array, so
 * replacing or emptying a slot deletes its case and leaves pointers fetched earlier dangling. The
 * active slot is only a number beside the array; making a slot active does not create a case in
 * it. Views, topic filter and tax computation are reached through hooks registered from outside,
 * one of each for the whole program.
 */
#include "projektindex.h"

#include "datenbaseregistry.h"
#include "globalinst.h"
#include "project.h"

#include <platform/system/log.h>

#include <QCoreApplication>

#include <array>
#include <atomic>

namespace {

using Slots = std::array<std::unique_ptr<Steuer>, ProjektIndex::SlotCount>;

// The cases are deleted with the application object, while the data core's
// own statics still live; a process without one leaves them to the OS.
Slots& caseSlots()
{
    static Slots* s = [] {
        qAddPostRoutine(&kx_deleteAllSteuerPtr);
        // The array itself is never deleted, only its cases, so a late GetSteuerPtr still finds
        // valid, empty slots.
        return new Slots;
    }();
    return *s;
}

int& activeSlot()
{
    static int a = 0;
    return a;
}

Steuer::FilterHook& filterHook()
{
    static Steuer::FilterHook h;
    return h;
}

Steuer::AnzeigeHook& anzeigeHook()
{
    static Steuer::AnzeigeHook h;
    return h;
}

kxAddDatenBaseBuildList registerSteuer("Steuer", &kxDatenBaseBuild<Steuer>::create,
                                       &kxDatenBaseBuild<Steuer>::construct, &kxDatenBaseBuild<Steuer>::size);

} // namespace

Steuer::Steuer() : DatenBase(QStringLiteral("Steuer"), QStringLiteral("Steuer"))
{
    static std::atomic<quint64> lastSerial{0};
    // Counting up before the assignment makes the first serial 1, so 0 is never given to a case.
    m_serial = ++lastSerial;
    m_modi = KLT::Project::getCurrentModi();
    m_steuerjahr = GlobalInst::instance().getSteuerjahr();
}

void Steuer::ensureFilter()
{
    // An empty std::function throws when called, hence the test before the call.
    if (filterHook())
        filterHook()(this);
}

void Steuer::setEnsureFilterHook(FilterHook hook)
{
    filterHook() = std::move(hook);
}

void Steuer::datenNeuAnzeigen()
{
    if (anzeigeHook())
        anzeigeHook()(this);
}

void Steuer::setDatenNeuAnzeigenHook(AnzeigeHook hook)
{
    anzeigeHook() = std::move(hook);
}

std::unique_ptr<Steuer> Steuer::cloneCase() const
{
    // The constructor gives the copy a serial of its own and the current mode and year; the last
    // two are overwritten below. Header members are copied one by one, so a member added to Steuer
    // has to be added here too.
    auto copy = std::make_unique<Steuer>();
    copy->setKey(key());
    copy->setFlags(getFlags());
    copy->copyContentFrom(*this);
    copy->m_modi = m_modi;
    copy->m_steuerjahr = m_steuerjahr;
    copy->m_personen = m_personen;
    copy->m_vorjahr = m_vorjahr;
    copy->m_fileProperties = m_fileProperties;
    copy->m_documents = m_documents;
    copy->m_protokoll = m_protokoll;
    copy->m_dueJahr = m_dueJahr;
    copy->m_themenfilter = m_themenfilter;
    copy->m_themenfilterFlags = m_themenfilterFlags;
    copy->m_letzteBearbeitung = m_letzteBearbeitung;
    // A copy of a case with nothing to save must not ask to be saved either.
    if (!SichernNoetig())
        copy->ClearSichernNoetig();
    return copy;
}

ProjektIndex ProjektIndex::activeIndex()
{
    return ProjektIndex(activeSlot());
}

Protokoll_* ProjektIndex::GetProtokoll() const
{
    Steuer* steuer = GetSteuerPtr(*this);
    return steuer ? &steuer->protokoll() : nullptr;
}

namespace {
ProjektIndex::SteuerberechnungHook& steuerberechnungHook()
{
    static ProjektIndex::SteuerberechnungHook hook;
    return hook;
}
} // namespace

ZeigeSteuer* ProjektIndex::getSteuerberechnungPtr() const
{
    if (!isValid() || !steuerberechnungHook())
        return nullptr;
    return steuerberechnungHook()(*this);
}

void ProjektIndex::setSteuerberechnungHook(SteuerberechnungHook hook)
{
    steuerberechnungHook() = std::move(hook);
}

void ProjektIndex::setActiveIndex(ProjektIndex index)
{
    if (!index.isValid()) {
        KLT_LOG_ASSERT(QStringLiteral("index.isValid() Ungültiger Fall-Index %1").arg(index.slot()));
        // The previously active slot stays active, so activeSlot() always holds a usable array
        // index.
        return;
    }
    activeSlot() = index.slot();
}

Steuer* GetSteuerPtr(ProjektIndex slot)
{
    if (!slot.isValid())
        return nullptr;
    return caseSlots()[slot.slot()].get();
}

Steuer* kx_neuesProjekt(ProjektIndex slot)
{
    if (!slot.isValid()) {
        KLT_LOG_ASSERT(QStringLiteral("slot.isValid() Ungültiger Fall-Index %1").arg(slot.slot()));
        return nullptr;
    }
    auto steuer = std::make_unique<Steuer>();
    // A new, empty case holds no user data yet, so it starts without the mark that it needs
    // saving.
    steuer->ClearSichernNoetig();
    caseSlots()[slot.slot()] = std::move(steuer);
    return caseSlots()[slot.slot()].get();
}

ProjektIndex kx_getNextFreeSteuerPtrIndex()
{
    for (int i = 0; i < ProjektIndex::SlotCount; ++i) {
        // The active slot is passed over even when it is empty. With slot 0 active and slot 1
        // taken the answer is 2. Nothing is reserved: asking again before the slot is filled gives
        // the same one.
        if (i != activeSlot() && !caseSlots()[i])
            return ProjektIndex(i);
    }
    return ProjektIndex::invalid();
}

void DeleteSteuerPtr(bool deleteCase, ProjektIndex slot)
{
    if (!slot.isValid())
        return;
    if (deleteCase)
        caseSlots()[slot.slot()].reset();
    else
        kx_neuesProjekt(slot);
}

bool KopiereSteuerPtr(ProjektIndex source, ProjektIndex target, bool withProperties)
{
    const Steuer* from = GetSteuerPtr(source);
    if (!from || !target.isValid())
        return false;
    if (source.slot() == target.slot())
        return true;
    // The copy is complete before the target's old case is replaced, and the source is left
    // untouched.
    std::unique_ptr<Steuer> copy = from->cloneCase();
    if (!withProperties)
        copy->fileProperties().clear();
    caseSlots()[target.slot()] = std::move(copy);
    return true;
}

void kx_setSteuerPtr(ProjektIndex slot, std::unique_ptr<Steuer> steuer)
{
    if (!slot.isValid())
        return;
    // A null pointer is accepted and simply empties the slot.
    caseSlots()[slot.slot()] = std::move(steuer);
}

std::unique_ptr<Steuer> kx_takeSteuerPtr(ProjektIndex slot)
{
    if (!slot.isValid())
        return nullptr;
    // Moving from a unique_ptr leaves it null, which is what marks the slot as free; the caller
    // now owns the case.
    return std::move(caseSlots()[slot.slot()]);
}

void kx_deleteAllSteuerPtr()
{
    // Resetting an empty slot does nothing, so this may run again at shutdown after an earlier
    // call.
    for (auto& s : caseSlots())
        s.reset();
}
