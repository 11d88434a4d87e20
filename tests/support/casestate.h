#pragma once
// The case state the case-file tests start from: an income-tax program of
// 2019, no case slots, slot 0 active, no file properties.
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>

namespace QuonTest {

inline void resetCaseState()
{
    GlobalInst::instance().setSteuerjahr(2019);
    KLT::Project::setAvailibleModi(EST);
    KLT::Project::setCurrentModi(EST);
    kx_deleteAllSteuerPtr();
    ProjektIndex::setActiveIndex(0);
    kxOptionsGlobal::clearFileProperties();
}

// A new income-tax case of 2019 in slot 0 holding value in Ad_[M]\wert.
inline Steuer* fillActiveCase(const QString& value)
{
    Steuer* s = kx_neuesProjekt(0);
    s->setModi(EST);
    s->setSteuerjahr(2019);
    s->GetDB(QStringLiteral("Ad_[M]"), true)->getVar(QStringLiteral("wert"), QString(), true)->setValue(value);
    return s;
}

} // namespace QuonTest
