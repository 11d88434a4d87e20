#pragma once
// The process-wide 32-bit test-flag word. Bits switch developer and test
// behaviour; the named ones below are those the program reads.
#include <QtGlobal>

constexpr quint32 TESTFLAG_DEVELOPER = 0x4;             // developer functions, full paths, "TF4" hints
constexpr quint32 TESTFLAG_ELSTER_TEST = 0x200;         // set during the ELSTER step of a test run
constexpr quint32 TESTFLAG_SHOW_ALL_TACHO = 0x800;      // tacho shows every block and value line
constexpr quint32 TESTFLAG_NO_ASSERT_MSG = 0x4000;      // failed assertions show no message box
constexpr quint32 TESTFLAG_CALC_REFERENCE = 0x20000;    // checkers compare computations; error codes in messages
constexpr quint32 TESTFLAG_RELOAD_DEFINITIONS = 0x400000; // definitions are read again on every build

namespace KLT {
namespace global {

quint32 kx_getTestFlags();
void kx_setTestFlags(quint32 flags);

} // namespace global
} // namespace KLT

namespace KltPlatformApi {

// Sets the test flags for a scope and puts the former word back at its end.
class TestFlagsGuard {
public:
    explicit TestFlagsGuard(quint32 flags);
    ~TestFlagsGuard();
    TestFlagsGuard(const TestFlagsGuard&) = delete;
    TestFlagsGuard& operator=(const TestFlagsGuard&) = delete;

private:
    quint32 m_saved;
};

} // namespace KltPlatformApi
