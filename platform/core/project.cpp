/*
 * Holds the current mode and the available modes as two independent bit words; setting one is not
 * checked against the other.
 */
#include <platform/core/project.h>

namespace {

struct ProjectState {
    quint32 current = 0;
    quint32 available = 0;
};

ProjectState& state()
{
    static ProjectState s;
    return s;
}

} // namespace

namespace KLT {

PROGRAM_MODE Project::getCurrentModi()
{
    return PROGRAM_MODE(state().current);
}

void Project::setCurrentModi(quint32 mode)
{
    state().current = mode;
}

bool Project::isModiActive(quint32 mask)
{
    return (state().current & mask) != 0;
}

bool Project::isModiAvailible(quint32 mode)
{
    // All bits must be there: with 0x3 available, 0x6 gives 0x2 and fails. Zero is ruled out first
    // because it would otherwise always match.
    return mode != 0 && (state().available & mode) == mode;
}

quint32 Project::getAvailibleModi()
{
    return state().available;
}

void Project::setAvailibleModi(quint32 modes)
{
    state().available = modes;
}

void Project::addAvailibleModi(quint32 modes)
{
    state().available |= modes;
}

void Project::reset()
{
    state() = ProjectState();
}

} // namespace KLT
