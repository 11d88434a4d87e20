#pragma once
// What the running program is: its product kind, its program parameters, the
// preliminary modes of the project before a case decides its mode, and its
// name with the tax year. The start-up sets them; the mode selection, the
// caption and the start center read them. Each keeps its value so that tests
// can set and read it back.
#include <QString>
#include <QtGlobal>

namespace ProgramInfo {

// Preliminary modes of the project (used before a case decides its mode).
void setPreliminarilyModi(quint32 modes);
quint32 getPreliminarilyModi();
void setPreliminarilyModiNextYear(quint32 modes);
quint32 getPreliminarilyModiNextYear();

// Product kind of the build: 1 logbook product, 2 tax product (this build),
// 3, 4, 6, 17 sibling product, 18.
int programIs();
void setProgramIs(int kind);
bool programIsFahrtenbuch();

// Program parameters of the run: whether they exist, and the program mode of
// their tax mode (0x80000000: none).
bool hasProgramParameters();
void setHasProgramParameters(bool present);
quint32 programModeFromTaxMode();
void setProgramModeFromTaxMode(quint32 mode);

// Program name with the tax year / the previous tax year ("quon 2019").
QString programNameWithYear();
QString programNameWithPrevYear();

// Short name of the sibling product, the ini application name of that build.
QString siblingShortName();

// Back to the start state; for tests.
void reset();

} // namespace ProgramInfo
