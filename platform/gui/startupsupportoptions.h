#pragma once
// The start-up switches of the command line.
//
// A switch is an argument "-NAME", optionally followed by "=value" or
// ":value"; names are upper case and matched exactly. "-TEST" may carry its
// test name directly ("-TESTGUI") or after '=' / ':' ("-TEST=GUITEST:GUI").
// The first argument (the program path) is never a switch. Arguments that are
// not switches are kept in order as plain arguments (files to open).
#include <QHash>
#include <QString>
#include <QStringList>

class StartupSupportOptions
{
public:
    static const char* const AFTERUPDATE;
    static const char* const AUTOSTART;
    static const char* const CLIENT;
    static const char* const EKV;
    static const char* const CLOSE;
    static const char* const CONVERTALL;
    static const char* const COPYINI;
    static const char* const EXPORT;
    static const char* const INI;
    static const char* const IOCONVERT;
    static const char* const IOTEST;
    static const char* const LOG;
    static const char* const RESTORE;
    static const char* const SPECIALVERSION;
    static const char* const SUBTEST;
    static const char* const TEST;
    static const char* const UNINSTALL;

    StartupSupportOptions(char** argv, int argc);
    explicit StartupSupportOptions(const QStringList& arguments);

    // Whether a known switch was given.
    bool has(const QString& name) const;
    // The switch's value, empty when it has none or was not given.
    QString value(const QString& name) const;
    // Arguments that are not switches, program path excluded.
    QStringList plainArguments() const { return m_plain; }
    // Arguments as received, program path included.
    QStringList arguments() const { return m_arguments; }
    // Every switch given, name to value.
    const QHash<QString, QString>& switches() const { return m_switches; }
    // Known switch names.
    static QStringList knownSwitches();

private:
    void parse();

    QStringList m_arguments;
    QHash<QString, QString> m_switches;  // upper-case name -> value
    QStringList m_plain;
};
