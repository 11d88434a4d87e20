/*
 * Keeps the flag word in one process-wide atomic; a guard saves the former word and restores it on
 * destruction, so overlapping guards must end in reverse order.
 */
#include "testflags.h"

#include <atomic>

namespace {
std::atomic<quint32> g_testFlags{0};
}

namespace KLT {
namespace global {

quint32 kx_getTestFlags() { return g_testFlags.load(); }
void kx_setTestFlags(quint32 flags) { g_testFlags.store(flags); }

} // namespace global
} // namespace KLT

namespace KltPlatformApi {

TestFlagsGuard::TestFlagsGuard(quint32 flags)
    : m_saved(KLT::global::kx_getTestFlags())
{
    KLT::global::kx_setTestFlags(flags);
}

TestFlagsGuard::~TestFlagsGuard() { KLT::global::kx_setTestFlags(m_saved); }

} // namespace KltPlatformApi
