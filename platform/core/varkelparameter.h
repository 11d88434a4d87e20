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
};
