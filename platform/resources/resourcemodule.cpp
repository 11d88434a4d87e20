/*
 * Finds resources by module, type and name, first in a table of overrides behind a mutex, then in
 * the compiled-in resource tree; the XML reader uses the same lookup. The directory methods build
 * paths in the user's data folder and keep copies of installed resource files there. A copy is
 * compared with its installed file by size and then by SHA-256, and replaced when they differ.
 */
#include "resourcemodule.h"

#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

// Outside any namespace, as the resource initialiser requires.
static void initQmisc19Resources()
{
    // The static's initialiser runs on the first call only, even when several threads arrive
    // together, so the resources are registered once.
    static const bool done = [] {
        Q_INIT_RESOURCE(qmisc19);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// present tells a hidden resource from one replaced by empty bytes: false makes the lookup fail,
// true with empty data makes it succeed with nothing in it.
struct Override {
    bool present = false;
    QByteArray data;
};

QMutex overrideLock;
QHash<QString, Override>& overrides()
{
    static QHash<QString, Override> map;
    return map;
}

// The type comes before the name: module "qmisc19", name "abc", type "XMLRES" gives
// "qmisc19/XMLRES/abc". The same string is the key of an override and, after ":/", the path in the
// resource tree, so the order must fit the folders there.
QString key(const QString& module, const QString& name, const QString& type)
{
    return module + QLatin1Char('/') + type + QLatin1Char('/') + name;
}

} // namespace

namespace KLT {
namespace global {

bool readXmlDocument(const QString& name, QDomDocument& doc)
{
    // Cleared before the lookup, so that a caller's old content does not survive a missing
    // resource.
    doc.clear();
    QByteArray data;
    if (!kx_loadDBResource(QStringLiteral("qmisc19"), name, QStringLiteral("XMLRES"), data))
        return false;
    QString error;
    int line = 0;
    if (!doc.setContent(data, &error, &line)) {
        kx_logWarning(QStringLiteral("XML-Definition %1 fehlerhaft (Zeile %2): %3").arg(name).arg(line).arg(error));
        doc.clear();
        return false;
    }
    return true;
}

bool kx_loadDBResource(const QString& module, const QString& name, const QString& type, QByteArray& data)
{
    data.clear();
    const QString k = key(module, name, type);
    {
        // An override is the final answer: a hidden resource returns false here without a look at
        // the compiled-in one. The lock covers only this block, and the resource file is read
        // without it.
        QMutexLocker lock(&overrideLock);
        const auto found = overrides().constFind(k);
        if (found != overrides().constEnd()) {
            if (found->present)
                data = found->data;
            return found->present;
        }
    }
    initQmisc19Resources();
    // Names are plain identifiers; anything that could leave the module's
    // folder of the resource tree is refused.
    for (const QString& part : {module, type, name})
        if (part.isEmpty() || part.contains(QLatin1Char('/')) || part.contains(QLatin1String("..")))
            return false;
    QFile file(QStringLiteral(":/") + k);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

QString kx_toNativeSeparators(const QString& path) { return QDir::toNativeSeparators(path); }

void kx_setDBResourceOverride(const QString& module, const QString& name, const QString& type,
                              const QByteArray* data)
{
    // The bytes are copied into the table, so the caller may free its own afterwards. A second
    // override for the same key replaces the first.
    QMutexLocker lock(&overrideLock);
    Override o;
    o.present = data != nullptr;
    if (data)
        o.data = *data;
    overrides().insert(key(module, name, type), o);
}

void kx_clearDBResourceOverrides()
{
    QMutexLocker lock(&overrideLock);
    overrides().clear();
}

} // namespace global
} // namespace KLT

QString KLT_ApplicationDirectories::getWriteableHomeDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    KltPrivateFiles::makeFolder(dir);
    return dir;
}

QString KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(const QString& fileName)
{
    return QDir(getWriteableHomeDir()).filePath(fileName);
}

namespace {
// Both files are streamed through the hash rather than loaded whole. A file that cannot be opened
// or read counts as different, which makes the caller renew the copy.
bool sameContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash ha(QCryptographicHash::Sha256), hb(QCryptographicHash::Sha256);
    return ha.addData(&fa) && hb.addData(&fb) && ha.result() == hb.result();
}
} // namespace

QString KLT_ApplicationDirectories::getInstalledResourceDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
}

bool KLT_ApplicationDirectories::installResourceFile(const QString& fileName)
{
    const QFileInfo installed(QDir(getInstalledResourceDir()).filePath(fileName));
    const QString target = QDir(getWriteableHomeDir()).filePath(QStringLiteral("resources/") + fileName);
    const QFileInfo copy(target);
    // Without an installed file an existing copy still serves, and the result tells whether there
    // is one.
    if (!installed.isFile())
        return copy.isFile();
    // The copy is renewed whenever it is not the installed file: a newer
    // install, or a copy changed in the data folder.
    if (copy.isFile() && copy.size() == installed.size() && sameContent(copy.absoluteFilePath(), installed.absoluteFilePath())) {
        KltPrivateFiles::narrowFile(copy.absoluteFilePath());  // a copy an earlier version left open
        return true;
    }
    if (!KltPrivateFiles::makeFolder(copy.absolutePath()))
        return false;
    // The copy is replaced only whole; programs started side by side may
    // install at once, the last one's stays. It lies among the user's own
    // data: the user's alone.
    QString why;
    if (!KltSafeFile::copy(installed.absoluteFilePath(), target, &why) || !KltPrivateFiles::narrowFile(target)) {
        kx_logError(QStringLiteral("Ressourcendatei nicht zu kopieren: %1: %2").arg(fileName, why));
        return false;
    }
    return true;
}

QString KLT_ApplicationDirectories::getFilenameInResourceDir(const QString& fileName)
{
    // The result is not looked at: the path comes back even when no copy could be made, so the
    // caller must be ready for a missing file.
    installResourceFile(fileName);
    return QDir(getWriteableHomeDir()).filePath(QStringLiteral("resources/") + fileName);
}
