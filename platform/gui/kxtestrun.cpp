#include "kxtestrun.h"

#include "startupsupportoptions.h"

namespace {
struct TestRunState {
    bool active = false;
    QString name;
    QString subName;
};
TestRunState& state()
{
    static TestRunState s;
    return s;
}
} // namespace

void KLT::testrun::configure(const StartupSupportOptions& options)
{
    if (!options.has(QLatin1String(StartupSupportOptions::TEST))) {
        set(false);
        return;
    }
    const QString value = options.value(QLatin1String(StartupSupportOptions::TEST));
    const int colon = value.indexOf(QLatin1Char(':'));
    set(true, colon < 0 ? value : value.left(colon), colon < 0 ? QString() : value.mid(colon + 1));
}

void KLT::testrun::set(bool active, const QString& name, const QString& subName)
{
    state() = TestRunState{active, name, subName};
}

bool kx_isAnyTest()
{
    return state().active;
}

bool kx_isTest(const QString& name)
{
    return state().active && state().name.compare(name, Qt::CaseInsensitive) == 0;
}

bool kx_isSubTest(const QString& name)
{
    return state().active && state().subName.compare(name, Qt::CaseInsensitive) == 0;
}
