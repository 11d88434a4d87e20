#include "documentcontainer.h"

#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace {

std::map<int, std::unique_ptr<QTemporaryDir>>& folders()
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> f;
    return f;
}

} // namespace

QString DocumentContainer::folder(ProjektIndex slot)
{
    if (!slot.isValid())
        return QString();
    auto& f = folders()[slot.slot()];
    if (!f) {
        f = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quon-belege-XXXXXX"));
        if (!f->isValid()) {
            kx_logError(QStringLiteral("Belegordner für Fall %1 konnte nicht angelegt werden").arg(slot.slot()));
            f.reset();
            return QString();
        }
    }
    return f->path();
}

QString DocumentContainer::addDocument(ProjektIndex slot, const QString& file)
{
    const QString dir = folder(slot);
    const QFileInfo fi(file);
    if (dir.isEmpty() || !fi.isFile())
        return QString();
    QString target = dir + QLatin1Char('/') + fi.fileName();
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = dir + QStringLiteral("/%1-%2").arg(n).arg(fi.fileName());
    return QFile::copy(file, target) ? target : QString();
}

QStringList DocumentContainer::documents(ProjektIndex slot)
{
    auto it = folders().find(slot.slot());
    if (it == folders().end() || !it->second)
        return {};
    QStringList out;
    for (const QFileInfo& fi : QDir(it->second->path()).entryInfoList(QDir::Files, QDir::Name))
        out << fi.absoluteFilePath();
    return out;
}

void DocumentContainer::cleanup(ProjektIndex slot)
{
    folders().erase(slot.slot()); // QTemporaryDir removes the folder
}
