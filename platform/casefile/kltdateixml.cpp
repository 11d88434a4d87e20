#include "kltdateixml.h"

#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QFileInfo>

namespace {
const QString GroupName = QStringLiteral("LastFilesList");
const QString KeyFile = QStringLiteral("LastFilesListFile");
const QString KeyNimbraId = QStringLiteral("LastFilesListNimbraId");
const QString KeySaveUser = QStringLiteral("LastFilesListSaveUser");
const QString KeySaveUserId = QStringLiteral("LastFilesListSaveUserId");
const QString KeyNimbraFall = QStringLiteral("LastFilesListNimbraFall");
const QString KeyModi = QStringLiteral("LastFilesListModi");
const QString KeyPinned = QStringLiteral("LastFilesListPinned");
const QString KeyModified = QStringLiteral("LastFilesListModified");
const QString KeyDisplay = QStringLiteral("LastFilesListDisplay");

// Pinned first; the order within each group stays.
QList<kltDateiXmlEntry> pinnedFirst(const QList<kltDateiXmlEntry>& entries)
{
    QList<kltDateiXmlEntry> pinned, others;
    for (const auto& e : entries)
        (e.isPinned() ? pinned : others).append(e);
    return pinned + others;
}
} // namespace

kltDateiXmlEntry::kltDateiXmlEntry(const QString& filePath, quint32 programmMode)
    : m_filePath(filePath), m_mode(programmMode)
{
}

QString kltDateiXmlEntry::hashOf(const QString& filePath)
{
    return QString::fromLatin1(QCryptographicHash::hash(filePath.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString kltDateiXmlEntry::getFilePathHash() const
{
    return isValid() ? hashOf(m_filePath) : QString();
}

bool kltDateiXmlEntry::operator==(const kltDateiXmlEntry& o) const
{
    return m_filePath == o.m_filePath && m_mode == o.m_mode && m_pinned == o.m_pinned && m_cloudId == o.m_cloudId
        && m_cloudAccount == o.m_cloudAccount && m_cloudAccountId == o.m_cloudAccountId && m_display == o.m_display
        && m_modified == o.m_modified;
}

kltDateiXml::kltDateiXml(const QString& section) : m_section(section) {}

kltDateiXml* kltDateiXml::instance()
{
    static kltDateiXml store{QString()};
    return &store;
}

kltDateiXml* kltDateiXml::instanceLastYear()
{
    static kltDateiXml store{QStringLiteral("Vorjahr")};
    return &store;
}

int kltDateiXml::lastError() const
{
    load();
    return m_error;
}

QList<kltDateiXmlEntry> kltDateiXml::load() const
{
    // An unreadable stored text would come back as an empty group; tell it
    // apart so that nothing is written over it.
    const DatenTyp raw = kxOptionsGlobal::getOptionData(GroupName, m_section);
    kxOptionGroup group(GroupName, m_section);
    m_error = (raw.isText() && !raw.toQString().trimmed().isEmpty() && group.arraySize() == 0
               && raw.toQString().trimmed() != QLatin1String("[]"))
        ? 1
        : 0;
    QList<kltDateiXmlEntry> entries;
    for (int i = 1; i <= group.arraySize(); ++i) {
        kltDateiXmlEntry e(group.getOptionData(KeyFile, i).toQString(), group.getOptionData(KeyModi, i).toUInt());
        if (!e.isValid())
            continue;
        e.setCloudFileId(group.getOptionData(KeyNimbraId, i).toInt());
        e.setCloudAccountName(group.getOptionData(KeySaveUser, i).toQString());
        e.setCloudAccountId(group.getOptionData(KeySaveUserId, i).toQString());
        e.setPinned(group.getOptionData(KeyPinned, i).toBool());
        e.setCloudFileDisplayText(group.getOptionData(KeyDisplay, i).toQString());
        e.setLastModified(QDateTime::fromString(group.getOptionData(KeyModified, i).toQString(), Qt::ISODate));
        entries.append(e);
    }
    return entries;
}

bool kltDateiXml::save(const QList<kltDateiXmlEntry>& entries)
{
    if (m_error != 0)
        return false;
    QList<kltDateiXmlEntry> kept = entries;
    // Too many: the oldest unpinned entries go first.
    for (int i = kept.size() - 1; i >= 0 && kept.size() > MaxEntries; --i)
        if (!kept.at(i).isPinned())
            kept.removeAt(i);
    while (kept.size() > MaxEntries)
        kept.removeLast();

    kxOptionGroup group(GroupName, m_section);
    group.clear();
    for (int i = 0; i < kept.size(); ++i) {
        const kltDateiXmlEntry& e = kept.at(i);
        const int index = i + 1;
        group.insertArrayItem(index);
        group.setOptionData(KeyFile, index, e.getFilePath());
        group.setOptionData(KeyModi, index, DatenTyp(e.getProgrammMode()));
        group.setOptionData(KeyNimbraId, index, e.getCloudFileId());
        group.setOptionData(KeySaveUser, index, e.cloudAccountName());
        group.setOptionData(KeySaveUserId, index, e.cloudAccountId());
        group.setOptionData(KeyNimbraFall, index, e.getCloudFileId() > 0);
        group.setOptionData(KeyPinned, index, e.isPinned());
        group.setOptionData(KeyDisplay, index, e.cloudFileDisplayText());
        group.setOptionData(KeyModified, index, e.getLastModified().toString(Qt::ISODate));
    }
    return group.write();
}

QList<kltDateiXmlEntry> kltDateiXml::getEntries(quint32 mode, bool, int) const
{
    QList<kltDateiXmlEntry> result;
    for (const auto& e : load())
        if (mode == 0 || e.getProgrammMode() == mode)
            result.append(e);
    return pinnedFirst(result);
}

kltDateiXmlEntry kltDateiXml::getEntryByFilepathHash(const QString& hash, const QList<kltDateiXmlEntry>& list) const
{
    const QString key = hash.toLower();
    if (key.isEmpty())
        return kltDateiXmlEntry();
    for (const auto& e : list.isEmpty() ? load() : list)
        if (e.getFilePathHash() == key)
            return e;
    return kltDateiXmlEntry();
}

bool kltDateiXml::addEntry(const kltDateiXmlEntry& entry)
{
    if (!entry.isValid())
        return false;
    QList<kltDateiXmlEntry> entries = load();
    for (auto& e : entries) {
        if (e.getFilePathHash() == entry.getFilePathHash()) {
            e = entry;
            return save(entries);
        }
    }
    entries.prepend(entry);
    return save(entries);
}

bool kltDateiXml::touchFile(const QString& filePath, quint32 mode)
{
    if (filePath.isEmpty())
        return false;
    QList<kltDateiXmlEntry> entries = load();
    kltDateiXmlEntry entry(filePath, mode);
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).getFilePath() == filePath) {
            entry = entries.takeAt(i);
            entry.setProgrammMode(mode);
            break;
        }
    }
    entry.setLastModified(QDateTime::currentDateTime());
    entries.prepend(entry);
    return save(entries);
}

bool kltDateiXml::deleteEntry(const kltDateiXmlEntry& entry)
{
    return deleteEntry(entry.getFilePathHash());
}

bool kltDateiXml::deleteEntry(const QString& hash)
{
    QList<kltDateiXmlEntry> entries = load();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).getFilePathHash() == hash.toLower()) {
            entries.removeAt(i);
            return save(entries);
        }
    }
    return false;
}

void kltDateiXml::reload()
{
    load();
}

namespace KLT {
bool FileListSorting::operator()(const kltDateiXmlEntry& a, const kltDateiXmlEntry& b) const
{
    if (by == 2)
        return descending ? b.getFilePath() < a.getFilePath() : a.getFilePath() < b.getFilePath();
    auto when = [](const kltDateiXmlEntry& e) {
        return e.getLastModified().isValid() ? e.getLastModified() : QFileInfo(e.getFilePath()).lastModified();
    };
    return descending ? when(b) < when(a) : when(a) < when(b);
}
} // namespace KLT
