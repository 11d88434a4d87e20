/*
 * Chooses between the user's letterhead and the built-in template, and creates the former from the
 * latter. There is no setting for it: the file's presence is looked up on each call, so deleting
 * the file brings the built-in template back.
 */
#include "briefbogen.h"

#include "musterbriefdoc.h"

#include <platform/system/safefile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Musterbriefe {

QString briefbogenPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Briefbogen.docx"));
}

bool hasBriefbogen()
{
    return QFileInfo(briefbogenPath()).isFile();
}

QString letterTemplate()
{
    return hasBriefbogen() ? briefbogenPath() : templateResource();
}

// error must not be null here.
bool writeBriefbogen(bool replace, QString* error)
{
    const QString target = briefbogenPath();
    // An existing letterhead counts as success, so the user's changes survive a call without
    // replace.
    if (!replace && hasBriefbogen())
        return true;
    QFile source(templateResource());
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Briefvorlage des Programms fehlt.");
        return false;
    }
    const QByteArray bytes = source.readAll();
    // Also succeeds when the folder exists already; on a new account it may not.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
        return false;
    }
    // Written aside and put in place whole, so a failed write keeps the old letterhead.
    return KltSafeFile::write(target, bytes, error);
}

} // namespace Musterbriefe
