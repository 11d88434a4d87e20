/*
 * Loads shared libraries by file name at the first request for one of their functions and returns
 * that function's address. symbol() finds the file through moduleFile() and keeps the handle in a
 * process-wide table under a mutex; handles are not closed again, so returned addresses stay
 * usable.
 */
#include "lazymodule.h"

#include "log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <dlfcn.h>

namespace LazyModule {

namespace {

QString moduleFile(const QString& module)
{
    QStringList folders;
    const QString named = qEnvironmentVariable("QUON_MODULE_DIR");
    // The named folder comes first, as the first folder with a matching file wins. For a program
    // in /opt/q/bin the next tries are /opt/q/lib/quon and /opt/q/modules.
    if (!named.isEmpty())
        folders << named;
    const QString dir = QCoreApplication::applicationDirPath();
    folders << dir + QStringLiteral("/../lib/quon") << dir + QStringLiteral("/../modules");
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(module));
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return QString();
}

} // namespace

void* symbol(const char* module, const char* name, QString* error)
{
    static QMutex mutex;
    static QHash<QByteArray, void*> handles;
    QMutexLocker lock(&mutex);
    const QString file = QString::fromLatin1(module);
    void* handle = handles.value(module);
    QString why;
    if (!handle) {
        const QString path = moduleFile(file);
        if (path.isEmpty()) {
            why = QStringLiteral("Das Programmmodul %1 fehlt; es gehört in lib/quon neben dem Ordner des Programms.")
                      .arg(file);
        } else {
            // RTLD_NOW resolves the module's undefined functions here, so a missing one fails the
            // load and not a later call. A failed load is not stored: the next request tries
            // again.
            handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (handle)
                handles.insert(module, handle);
            else
                why = QStringLiteral("Das Programmmodul %1 konnte nicht geladen werden: %2")
                          .arg(path, QString::fromLocal8Bit(dlerror()));
        }
    }
    void* address = handle ? dlsym(handle, name) : nullptr;
    if (handle && !address)
        why = QStringLiteral("Dem Programmmodul %1 fehlt die Funktion %2.").arg(file, QString::fromLatin1(name));
    if (!why.isEmpty()) {
        kx_logError(why);
        if (error)
            *error = why;
    }
    return address;
}

} // namespace LazyModule
