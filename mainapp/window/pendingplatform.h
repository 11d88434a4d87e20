#pragma once
// Platform calls the program's start-up makes that the platform layer does
// not offer yet. Each keeps its value so it can be read back and set in
// tests; the platform takes them over later and these go away.
#include <QString>
#include <QtGlobal>

namespace PendingPlatform {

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

} // namespace PendingPlatform
