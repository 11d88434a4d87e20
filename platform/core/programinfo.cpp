/*
 * Keeps a handful of program-wide settings in one shared object, which the setters write and the
 * getters hand back unchanged. Until a setter runs, a getter answers the start value from the
 * member initialisers. The two name functions store nothing and build their text anew on each
 * call, so a changed tax year shows at once.
 */
#include <platform/core/programinfo.h>

#include <platform/core/globalinst.h>
#include <platform/core/quonini.h>

namespace {
struct State {
    quint32 preliminary = 0;
    quint32 preliminaryNextYear = 0;
    int programKind = 2;
    bool parameters = true;
    quint32 taxMode = 0x80000000u;
};
State& st()
{
    // Created on the first call, so the state is ready even for code that runs during static
    // initialisation.
    static State s;
    return s;
}
} // namespace

namespace ProgramInfo {

void setPreliminarilyModi(quint32 modes) { st().preliminary = modes; }
quint32 getPreliminarilyModi() { return st().preliminary; }
void setPreliminarilyModiNextYear(quint32 modes) { st().preliminaryNextYear = modes; }
quint32 getPreliminarilyModiNextYear() { return st().preliminaryNextYear; }

int programIs() { return st().programKind; }
void setProgramIs(int kind) { st().programKind = kind; }
bool programIsFahrtenbuch() { return st().programKind == 1; }

bool hasProgramParameters() { return st().parameters; }
void setHasProgramParameters(bool present) { st().parameters = present; }
quint32 programModeFromTaxMode() { return st().taxMode; }
void setProgramModeFromTaxMode(quint32 mode) { st().taxMode = mode; }

QString programNameWithYear()
{
    return QStringLiteral("%1 %2").arg(QuonIni::applicationName()).arg(GlobalInst::instance().getSteuerjahr_4(0));
}

QString programNameWithPrevYear()
{
    return QStringLiteral("%1 %2").arg(QuonIni::applicationName()).arg(GlobalInst::instance().getSteuerjahr_4(-1));
}

QString siblingShortName()
{
    return QStringLiteral("quonfk");
}

void reset()
{
    // A fresh State brings every field back to its initialiser, so a field added later is reset
    // without a change here.
    st() = State();
}

} // namespace ProgramInfo
