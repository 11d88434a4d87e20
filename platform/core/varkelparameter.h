#pragma once
// Program parameters: which programs of the family are installed beside this
// one. Installed programs are named in the option section
// "InstallierteProgramme" (see docs/formats.md, "Options"): key
// "Steuer<year>" for the tax program of that year, "EUR<year>" for the
// cash-basis accounting program; the value is the path of its executable.
#include <QHash>
#include <QString>
#include <QStringList>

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
    // The association platform that started this run ("-EKV=<pid>": its
    // process id); 0 without one. A switch without a positive number names none.
    static qint64 ekvPeerFromSwitch(bool given, const QString& value);
    static void setEKVPeer(qint64 pid);
    static qint64 ekvPeer();

    // ---- the command line of this run, as the test driver reads it
    // Set once at start-up from the start-up switches (names upper case,
    // without "-"; values as given) and the plain arguments (the case files);
    // tests may set it. See docs/formats.md, "Test command line".
    static void setCommandLine(const QStringList& arguments, const QStringList& projects,
                               const QHash<QString, QString>& options);
    // The arguments as received, program path included.
    static QStringList getCommandLine();
    // The case files named on the command line, in order (appended to list).
    void getProjectList(QStringList& list) const;
    // The value of "-AUTOSTART" ("" when given without one); null when the switch is absent.
    const QString* autostart() const;
    // "-TEST=<mode>:<sub-mode>": the part before the first ':' and the part after it.
    QString getTestMode() const;
    QString getTestSubMode() const;
    // Whether the run's test mode is the named one (case-insensitive).
    bool isTestMode(const QString& name) const;
    // Nonzero with "-IOCONVERT" (cases are loaded as a conversion) / "-CONVERTALL"
    // (every case is saved again in the program's own format).
    int isIOConvert() const;
    int convertAllProjects() const;
    // A named switch ("EXPORT", "RESTORE", ...), upper case.
    bool existOption(const QString& name) const;
    QString getOption(const QString& name) const;
};

// The program parameters of the running process (the maker's accessor).
inline const VarkelParameter* kx_getConstVarkelParameterPtr()
{
    static const VarkelParameter parameters;
    return &parameters;
}
