#include "privatefiles.h"

#include "log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace KltPrivateFiles {

namespace {

bool narrow(const QByteArray& native, mode_t wanted, bool folder)
{
    // A folder may be a link the user made (to a folder of theirs); a file
    // that is a link is left alone.
    struct stat st;
    if ((folder ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return false;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & 07777) == wanted)
        return true;
    return ::chmod(native.constData(), wanted) == 0;
}

} // namespace

bool makeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The folders missing on the way are made one by one with 0700, so none
    // of them is ever open to others.
    QStringList missing;
    QString at = clean;
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString& folder : missing) {
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            kx_logError(QStringLiteral("Der Ordner %1 kann nicht angelegt werden: %2")
                            .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
    }
    if (!narrow(QFile::encodeName(clean), 0700, true)) {
        kx_logError(QStringLiteral("Der Ordner %1 lässt sich nicht auf den Benutzer beschränken.")
                        .arg(QDir::toNativeSeparators(clean)));
        return false;
    }
    return true;
}

bool makeFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        // The umask may take bits away, never add them: 0600 or less.
        ::fchmod(fd, 0600);
        ::close(fd);
        return true;
    }
    if (errno != EEXIST)
        return false;
    return narrow(native, 0600, false);
}

bool narrowFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    return narrow(native, 0600, false);
}

void restrictNewFiles()
{
    ::umask(::umask(077) | 077);
}

void secureProgramFolders()
{
    // Without a program name the locations are the user's own folders.
    if (QCoreApplication::applicationName().isEmpty())
        return;
    QStringList folders;
    for (QStandardPaths::StandardLocation l :
         {QStandardPaths::AppConfigLocation, QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation}) {
        const QString f = QStandardPaths::writableLocation(l);
        if (!f.isEmpty() && !folders.contains(f))
            folders << f;
    }
    for (const QString& folder : folders) {
        if (!makeFolder(folder))
            continue;
        // What earlier versions left open: the settings and logs at the top.
        const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ini"), QStringLiteral("*.log")},
                                                              QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo& f : files)
            narrowFile(f.absoluteFilePath());
    }
}

} // namespace KltPrivateFiles
