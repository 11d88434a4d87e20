#pragma once
// Program parameters: which programs of the family are installed beside this
// one. Installed programs are named in the option section
// "InstallierteProgramme" (see docs/formats.md, "Options"): key
// "Steuer<year>" for the tax program of that year, "EUR<year>" for the
// cash-basis accounting program; the value is the path of its executable.
#include <QString>

class VarkelParameter
{
public:
    // Whether the tax program of the year is installed; path receives its
    // executable. Only an existing executable file counts.
    static bool isProgramInstalled(int year, QString& path);
    // The same for the cash-basis accounting program.
    static bool isEURInstalled(int year, QString& path);
    // The option section naming installed programs.
    static QString installedProgramsSection();

    // The client-management mode of this run: 0 none, otherwise the program
    // runs for the client-management program (set by its command 1254).
    static void setMVMode(int mode);
    static int mvMode();
    static bool isMVMode() { return mvMode() != 0; }
    // The client-management mode a command line asks for: the switch CLIENT
    // ("-CLIENT" gives 1, "-CLIENT=<n>" the positive number n); 0 without it.
    static int mvModeFromSwitch(bool given, const QString& value);

    // The association mode of this run: 0 none, otherwise the program runs
    // for an association's member platform.
    static void setEKVMode(int mode);
    static int ekvMode();
    static bool isEKVMode() { return ekvMode() != 0; }
};

// The program parameters of the running process (the maker's accessor).
inline const VarkelParameter* kx_getConstVarkelParameterPtr()
{
    static const VarkelParameter parameters;
    return &parameters;
}
