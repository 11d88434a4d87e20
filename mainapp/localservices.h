#pragma once
// The local services the program runs for itself: the local tax office
// (tools/finanzamt) on the program's own ELSTER spool, started on the first
// transmission and ended with the program, with its own test certification
// authority that issues test certificates on request. Where the user set a
// spool of their own (option "ElsterSpool" of section "Printer"), the office
// of that spool is theirs to run and nothing is started.
#include <QString>

namespace QuonLocalServices {
// Fills the transport's hooks; called at start-up.
void install();
// Ends what was started (also at the program's end).
void shutdown();
// The office's program: beside the program, else in the build's tools.
QString officeProgram();
// The office's folder on the program's own spool, and its CA file there.
QString officeDataDir();
QString officeCaFile();
// Whether the office started by the program runs now.
bool officeRunning();
} // namespace QuonLocalServices
