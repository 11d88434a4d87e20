#pragma once
// Puts the program-wide state the start-up touches back to its start, with
// the ini and the option store in a temporary folder.
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/programinfo.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/appcontext.h>
#include <platform/system/log.h>

#include <QTemporaryDir>

struct QuonFixture {
    QTemporaryDir dir;
    QuonFixture()
    {
        GlobalInst::reset();
        KLT::Project::reset();
        QuonIni::resetDefaults();
        QuonIni::setIniFolder(dir.path());
        kxOptionsGlobal::setStorePath(dir.filePath(QStringLiteral("options.ini")));
        ProgramInfo::reset();
        KLT::testrun::set(false);
        KltServices::AppContext::instance().setTestMode(false);
        KltPlatformApi::LogCapture::clear();
    }
    ~QuonFixture()
    {
        kxOptionsGlobal::setStorePath(QString());
        QuonIni::resetDefaults();
        KLT::testrun::set(false);
        KltServices::AppContext::instance().setTestMode(false);
    }
};
