#pragma once
// Libraries that only a few commands need (Poppler for PDF pages, AqBanking
// for bank statement files, the desktop's keychain) are wrapped in small
// modules that the program loads at their first use, so that starting it
// does not load and relocate them and everything they pull in. Installed, a
// module lies in lib/quon beside the program's bin/; in the build, in the
// build's modules folder (one up from the program's folder).
// QUON_MODULE_DIR names another folder (tests whose executables lie
// elsewhere in the build set it).
#include <QString>

namespace LazyModule {

// The address of the function name in the module file (e.g.
// "libquon_pdf.so"), which is loaded at the first call; nullptr, with the
// reason in error and in the log, when the module or the function is
// missing.
void* symbol(const char* module, const char* name, QString* error = nullptr);

template <typename Function>
Function* function(const char* module, const char* name, QString* error = nullptr)
{
    return reinterpret_cast<Function*>(symbol(module, name, error));
}

} // namespace LazyModule
