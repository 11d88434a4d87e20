/*
 * Keeps the ini values and global options around a program update current: the age of the ELSTER
 * component, the day of the last check and the version on offer. One entry point takes the record
 * of a finished check, the other runs after the update itself, and both write the age through the
 * same helper. They share no variables; state passes between runs only through the ini file and
 * the option store.
 */
#include <mainapp/window/updatehooks.h>

#include <platform/core/datehelper.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxupdate.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace UpdateHooks {

namespace {

const QString Private = QStringLiteral("Private");
// The interface version of the local ELSTER transport shipped with the program.
const char* const TransportVersionDate = "20181101";

// The ELSTER record of the update folder is read when updates come over the
// internet; the version it names is not used here.
void queryElsterVersion()
{
    const QString folder = kxUpdate::folder();
    if (folder.isEmpty())
        return;
    // Only the kind and file name are filled in beforehand; a failed read is logged and changes
    // nothing else.
    kxUpdateInfo elster;
    elster.kind = kxUpdateInfo::Elster;
    elster.infoFile = QStringLiteral("elster.inf");
    QString why;
    if (!kxUpdate::read(folder, elster, &why))
        kx_logInfo(QStringLiteral("ELSTER-Version: %1").arg(why));
}

void writeElsterAge()
{
    QuonIni().writeInt(QStringLiteral("MUCDELTA"),
                       qint64(elsterAgeDays(elsterVersionString(), DateHelper::today().toQDate())));
}

} // namespace

QString elsterVersionString()
{
    const QString installed = QuonIni().getString(QStringLiteral("ElsterVersion")).trimmed();
    return installed.isEmpty() ? QString::fromLatin1(TransportVersionDate) : installed;
}

// The comparison with today comes before the cast because a negative day count would wrap to a
// huge unsigned number. "20181101" seen on 11 November 2018 gives 10; the same day or a later
// version date gives 0.
unsigned elsterAgeDays(const QString& versionString, const QDate& today)
{
    const QDate version = QDate::fromString(versionString, QStringLiteral("yyyyMMdd"));
    if (!version.isValid() || !(version < today))
        return 0;
    return unsigned(version.daysTo(today));
}

// ok stays false with fewer than three parts, so a short version and a non-numeric third part both
// end in the empty path. "1.2.345" gives "s345.cab".
QString packagePath()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    bool ok = false;
    const int build = parts.size() >= 3 ? parts.at(2).toInt(&ok) : 0;
    if (!ok)
        return QString();
    return KLT_ApplicationDirectories::getWriteableHomeDir() + QStringLiteral("/Updates") + QDir::separator()
           + QStringLiteral("s") + QString::number(build) + QStringLiteral(".cab");
}

int afterUpdateCheck(kxUpdateInfo* record)
{
    if (!record || record->kind != kxUpdateInfo::Programm || !record->gelesen)
        return 0;
    if (!record->neuer || record->mitElster)
        writeElsterAge();
    return 1;
}

void afterUpdateStage1()
{
    if (QuonIni().getString(QStringLiteral("UpdateModus"), QStringLiteral("Datei")) == QLatin1String("Internet"))
        queryElsterVersion();
    writeElsterAge();
    const QString offered =
        kxOptionsGlobal::getOptionData(QStringLiteral("UpdateServerVersionProgramm"), Private).toQString();
    // The offered version stays recorded when it is the one now running; only the path below
    // clears it.
    const QString running = QCoreApplication::applicationVersion();
    if (running.isEmpty() || running == offered)
        return;
    // An empty path, from a version without a build number, is handled like a missing package.
    const QString package = packagePath();
    if (!package.isEmpty() && QFileInfo(package).isFile()) {
        kxOptionsGlobal::updateOptionData(DatenTyp(DateHelper::today()), QStringLiteral("LastupdatecheckProgram"), Private);
    } else {
        kxOptionsGlobal::updateOptionData(DatenTyp(zDate::badDate()), QStringLiteral("LastupdatecheckProgram"), Private);
        if (kxOptionUI* quiet = kxOptionsGlobal::getOptionUI(QStringLiteral("InetUpdateQuietAutoCheck"))) {
            quiet->setDontAskAgain(true);
            quiet->write();
        }
    }
    kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("UpdateServerVersionProgramm"), Private);
}

} // namespace UpdateHooks
