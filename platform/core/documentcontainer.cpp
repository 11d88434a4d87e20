#include "documentcontainer.h"

#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>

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
    return KltSafeFile::copy(file, target) ? target : QString();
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

// ---- the document store of a case

DocumentContainer::DocumentContainer(ProjektIndex caseIndex) : m_slot(caseIndex) {}

const CaseDocument* DocumentContainer::find(const QString& uuid) const
{
    const Steuer* steuer = GetSteuerPtr(m_slot);
    if (!steuer || uuid.isEmpty())
        return nullptr;
    for (const CaseDocument& doc : steuer->documents())
        if (doc.uuid == uuid)
            return &doc;
    return nullptr;
}

QString DocumentContainer::appendFile(const QByteArray& data, const QString& name)
{
    Steuer* steuer = GetSteuerPtr(m_slot);
    if (!steuer)
        return QString();
    CaseDocument doc;
    doc.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    doc.name = name;
    doc.data = data;
    steuer->documents().append(doc);
    steuer->SetSichernNoetig();
    return doc.uuid;
}

QString DocumentContainer::appendFileFromPath(const QString& path, const QString& name)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return appendFile(f.readAll(), name.isEmpty() ? QFileInfo(path).fileName() : name);
}

QByteArray DocumentContainer::get(const QString& uuid) const
{
    const CaseDocument* doc = find(uuid);
    return doc ? doc->data : QByteArray();
}

bool DocumentContainer::getFile(const QString& uuid, const QString& path) const
{
    const CaseDocument* doc = find(uuid);
    if (!doc || path.isEmpty())
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(doc->data);
    return f.commit();
}

QString DocumentContainer::privateTempFolder()
{
    // QTemporaryDir makes its folder with mode 0700.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quon-dokumente-XXXXXX"));
    return dir.isValid() ? dir.path() : QString();
}

bool DocumentContainer::getFileTemporary(const QString& uuid, QString& path) const
{
    path.clear();
    const CaseDocument* doc = find(uuid);
    const QString dir = privateTempFolder();
    if (!doc || dir.isEmpty())
        return false;
    // QTemporaryFile creates its file with mode 0600.
    QTemporaryFile f(dir + QStringLiteral("/dok-XXXXXX"));
    f.setAutoRemove(false);
    if (!f.open())
        return false;
    const bool ok = f.write(doc->data) == doc->data.size() && f.flush();
    f.close();
    if (!ok) {
        f.remove();
        return false;
    }
    path = f.fileName();
    return true;
}

QString DocumentContainer::getName(const QString& uuid) const
{
    const CaseDocument* doc = find(uuid);
    return doc ? doc->name : QString();
}

QStringList DocumentContainer::getUUIDList() const
{
    QStringList out;
    if (const Steuer* steuer = GetSteuerPtr(m_slot))
        for (const CaseDocument& doc : steuer->documents())
            out << doc.uuid;
    return out;
}

bool DocumentContainer::contains(const QString& uuid) const
{
    return find(uuid) != nullptr;
}

bool DocumentContainer::remove(const QString& uuid)
{
    Steuer* steuer = GetSteuerPtr(m_slot);
    if (!steuer)
        return false;
    for (int i = 0; i < steuer->documents().size(); ++i) {
        if (steuer->documents().at(i).uuid == uuid) {
            steuer->documents().removeAt(i);
            steuer->SetSichernNoetig();
            return true;
        }
    }
    return false;
}

ExtractedDocuments::ExtractedDocuments()
    : m_dir(DocumentContainer::privateTempFolder().isEmpty()
                ? QDir::tempPath() + QStringLiteral("/quon-XXXXXX")
                : DocumentContainer::privateTempFolder() + QStringLiteral("/docs-XXXXXX"))
{
}

QString ExtractedDocuments::extract(const QString& uuid)
{
    if (!m_dir.isValid())
        return QString();
    const QString path = m_dir.filePath(QStringLiteral("dok%1.pdf").arg(m_count++));
    if (!DocumentContainer().getFile(uuid, path))
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
