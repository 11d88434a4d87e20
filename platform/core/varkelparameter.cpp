/*
 * Holds the run's start-up parameters in function-local statics, so every VarkelParameter object
 * sees the same values and they must be set before they are read. The functions ending in
 * FromSwitch only interpret a switch; the caller passes their result to the matching setter. The
 * installed programs are instead looked up in the options at each call.
 */
#include "varkelparameter.h"

#include "optionsglobal.h"

#include <QFileInfo>

namespace {

bool installedExecutable(const QString& key, QString& path)
{
    // Cleared first, so every answer of false leaves the caller with an empty path.
    path.clear();
    const QString configured =
        kxOptionsGlobal::getOptionData(key, VarkelParameter::installedProgramsSection()).toQString().trimmed();
    if (configured.isEmpty())
        return false;
    const QFileInfo info(configured);
    // A relative path would depend on the working folder: not a program.
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return false;
    path = info.absoluteFilePath();
    return true;
}

} // namespace

QString VarkelParameter::installedProgramsSection()
{
    return QStringLiteral("InstallierteProgramme");
}

bool VarkelParameter::isProgramInstalled(int year, QString& path)
{
    return installedExecutable(QStringLiteral("Steuer%1").arg(year), path);
}

bool VarkelParameter::isEURInstalled(int year, QString& path)
{
    return installedExecutable(QStringLiteral("EUR%1").arg(year), path);
}

namespace {
int& mvModeValue()
{
    static int mode = 0;
    return mode;
}
int& ekvModeValue()
{
    static int mode = 0;
    return mode;
}
} // namespace

void VarkelParameter::setMVMode(int mode)
{
    mvModeValue() = mode;
}

int VarkelParameter::mvMode()
{
    return mvModeValue();
}

int VarkelParameter::mvModeFromSwitch(bool given, const QString& value)
{
    if (!given)
        return 0;
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    // The switch alone already asks for a mode, so anything but a positive int falls back to 1:
    // "3" gives 3, while "", "-2" and "abc" give 1.
    return ok && n > 0 ? n : 1;
}

void VarkelParameter::setEKVMode(int mode)
{
    ekvModeValue() = mode;
}

int VarkelParameter::ekvMode()
{
    return ekvModeValue();
}

namespace {
qint64& ekvPeerValue()
{
    static qint64 pid = 0;
    return pid;
}
} // namespace

qint64 VarkelParameter::ekvPeerFromSwitch(bool given, const QString& value)
{
    if (!given)
        return 0;
    bool ok = false;
    const qint64 pid = value.trimmed().toLongLong(&ok);
    // Unlike the client mode there is no usable default for a process id, so "abc" or "-5" gives
    // 0, the same as no switch.
    return ok && pid > 0 ? pid : 0;
}

void VarkelParameter::setEKVPeer(qint64 pid)
{
    ekvPeerValue() = pid;
}

qint64 VarkelParameter::ekvPeer()
{
    return ekvPeerValue();
}

namespace {
struct CommandLine {
    QStringList arguments;
    QStringList projects;
    QHash<QString, QString> options;
};
CommandLine& commandLine()
{
    static CommandLine c;
    return c;
}
} // namespace

void VarkelParameter::setCommandLine(const QStringList& arguments, const QStringList& projects,
                                     const QHash<QString, QString>& options)
{
    // Replaces all three parts together, so nothing of an earlier command line remains.
    commandLine() = CommandLine{arguments, projects, options};
}

QStringList VarkelParameter::getCommandLine()
{
    return commandLine().arguments;
}

void VarkelParameter::getProjectList(QStringList& list) const
{
    list += commandLine().projects;
}

const QString* VarkelParameter::autostart() const
{
    const auto& options = commandLine().options;
    const auto it = options.constFind(QStringLiteral("AUTOSTART"));
    // The pointer leads into the stored options and is valid only until the next setCommandLine();
    // a caller that needs the value longer must copy it.
    return it == options.constEnd() ? nullptr : &it.value();
}

QString VarkelParameter::getTestMode() const
{
    return getOption(QStringLiteral("TEST")).section(QLatin1Char(':'), 0, 0);
}

QString VarkelParameter::getTestSubMode() const
{
    const QString test = getOption(QStringLiteral("TEST"));
    const int colon = test.indexOf(QLatin1Char(':'));
    // Only the first colon separates: "a:b:c" gives mode "a" and sub-mode "b:c". Without a colon
    // the whole value is the mode and the sub-mode is null.
    return colon < 0 ? QString() : test.mid(colon + 1);
}

int VarkelParameter::isIOConvert() const
{
    return existOption(QStringLiteral("IOCONVERT")) ? 1 : 0;
}

int VarkelParameter::convertAllProjects() const
{
    return existOption(QStringLiteral("CONVERTALL")) ? 1 : 0;
}

bool VarkelParameter::existOption(const QString& name) const
{
    // The lookup is case-sensitive, so the name must be in upper case as the switches are stored.
    return commandLine().options.contains(name);
}

QString VarkelParameter::getOption(const QString& name) const
{
    // An absent switch gives a null text; existOption() tells whether it was given at all.
    return commandLine().options.value(name);
}

bool VarkelParameter::isTestMode(const QString& name) const
{
    return getTestMode().compare(name, Qt::CaseInsensitive) == 0;
}
