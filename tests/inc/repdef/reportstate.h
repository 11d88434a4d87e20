#pragma once
// The state each test of the report functions starts from and leaves: the
// income-tax mode of 2018 and an empty log; afterwards no case and no mode.
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>

namespace ReportState {

inline void begin()
{
    KLT::Project::setCurrentModi(1);
    GlobalInst::instance().setSteuerjahr(2018);
    KltPlatformApi::LogCapture::clear();
}

inline void end()
{
    kx_deleteAllSteuerPtr();
    KLT::Project::setCurrentModi(0);
}

} // namespace ReportState
