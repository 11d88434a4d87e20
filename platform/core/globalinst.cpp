/*
 * Keeps the one program-wide state object in a holder that is filled on first use, and guards the
 * indexed parts of that state. Access to a database slot passes validSlot before the array is
 * touched, so a wrong number cannot reach it. The federal state per person has a range check of
 * its own.
 */
#include <platform/core/globalinst.h>

#include <platform/system/log.h>

#include <memory>

namespace {

// A local static, so the holder exists at the first call even when that comes from the static
// initialisation of another source file.
std::unique_ptr<GlobalInst>& holder()
{
    static std::unique_ptr<GlobalInst> inst;
    return inst;
}

} // namespace

GlobalInst& GlobalInst::instance()
{
    auto& h = holder();
    // The constructor is private and std::make_unique could not reach it, hence the plain new.
    if (!h)
        h.reset(new GlobalInst);
    return *h;
}

// Destroys the old object: references from instance() and pointers from GetGlobal() taken earlier
// dangle afterwards and must be fetched again.
void GlobalInst::reset()
{
    holder().reset(new GlobalInst);
}

void GlobalInst::setSteuerjahr(int year)
{
    m_steuerjahr = year;
}

// The range in the message is written out and has to follow DbSlotCount if that changes.
bool GlobalInst::validSlot(int slot, const char* what)
{
    if (slot >= 0 && slot < DbSlotCount)
        return true;
    KLT_LOG_ASSERT(QStringLiteral("GlobalInst::%1: Datenbank-Slot %2 ausserhalb 0 bis 29")
                       .arg(QLatin1String(what))
                       .arg(slot));
    return false;
}

void GlobalInst::SetDB_Dir(int slot, const QString& dir)
{
    if (validSlot(slot, "SetDB_Dir"))
        m_db[size_t(slot)].dir = dir;
}

void GlobalInst::SetDB_Name(int slot, const QString& name)
{
    if (validSlot(slot, "SetDB_Name"))
        m_db[size_t(slot)].name = name;
}

void GlobalInst::SetDB_Odbc_Name(int slot, const QString& name)
{
    if (validSlot(slot, "SetDB_Odbc_Name"))
        m_db[size_t(slot)].odbcName = name;
}

QString GlobalInst::GetDB_Dir(int slot) const
{
    return validSlot(slot, "GetDB_Dir") ? m_db[size_t(slot)].dir : QString();
}

QString GlobalInst::GetDB_Name(int slot) const
{
    return validSlot(slot, "GetDB_Name") ? m_db[size_t(slot)].name : QString();
}

QString GlobalInst::GetDB_Odbc_Name(int slot) const
{
    return validSlot(slot, "GetDB_Odbc_Name") ? m_db[size_t(slot)].odbcName : QString();
}

int GlobalInst::GetBundesland(int person) const
{
    return (person == 0 || person == 1) ? m_bundesland[person] : 0;
}

void GlobalInst::SetBundesland(int state, int person)
{
    // Another index is dropped without a log entry, unlike a wrong database slot.
    if (person == 0 || person == 1)
        m_bundesland[person] = state;
}

namespace KLT {
namespace global {

GlobalInst* GetGlobal(int)
{
    return &GlobalInst::instance();
}

} // namespace global
} // namespace KLT

// Compares the whole value, not single bits: 0x2 gives "LStErm", but the combination 0x3 matches
// no case and comes out as "0x3".
QString GlobalInst::mapModi2ShortStr(quint32 mode)
{
    switch (mode) {
    case 0x1: return QStringLiteral("ESt");
    case 0x2: return QStringLiteral("LStErm");
    case 0x4: return QStringLiteral("Steuer");
    case 0x8: return QStringLiteral("GEF");
    case 0x80: return QStringLiteral("USt");
    case 0x100: return QStringLiteral("GewSt");
    case 0x200: return QStringLiteral("EUR");
    case 0x4000: return QStringLiteral("Gehalt");
    case 0x10000: return QStringLiteral("Prognose");
    case 0x20000: return QStringLiteral("UStVA");
    case 0x80000: return QStringLiteral("Zuzahlung");
    case 0x100000: return QStringLiteral("Minijob");
    case 0x4000000: return QStringLiteral("Fahrtenbuch");
    default: return QStringLiteral("0x") + QString::number(mode, 16);
    }
}
