#include "varkelparameter.h"

#include "optionsglobal.h"

#include <QFileInfo>

namespace {

bool installedExecutable(const QString& key, QString& path)
{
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
