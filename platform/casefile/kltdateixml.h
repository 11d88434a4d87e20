#pragma once
// The recent-files store: the case files used last, newest first, with their
// pins and, for files of the cloud store, the cloud record's key data. One
// store for this tax year's program (instance) and one for last year's
// (instanceLastYear). Entries are kept in the option group "LastFilesList"
// (the empty section for this year, section "Vorjahr" for last year) with
// the item keys "LastFilesListFile", "LastFilesListNimbraId",
// "LastFilesListSaveUser", "LastFilesListSaveUserId", "LastFilesListNimbraFall"
// and our own "LastFilesListModi", "LastFilesListPinned",
// "LastFilesListModified", "LastFilesListDisplay". An entry is keyed by the
// hash of its file path. GUI thread only.
#include <QDateTime>
#include <QList>
#include <QString>

class kltDateiXmlEntry
{
public:
    kltDateiXmlEntry() = default;
    kltDateiXmlEntry(const QString& filePath, quint32 programmMode);

    // Valid when it names a file.
    bool isValid() const { return !m_filePath.isEmpty(); }
    QString getFilePath() const { return m_filePath; }
    // Lower-case hexadecimal hash of the file path; the key of the entry.
    QString getFilePathHash() const;
    static QString hashOf(const QString& filePath);

    quint32 getProgrammMode() const { return m_mode; }
    void setProgrammMode(quint32 mode) { m_mode = mode; }
    bool isPinned() const { return m_pinned; }
    void setPinned(bool on) { m_pinned = on; }
    // Greater than 0 for a file of the cloud store, 0 for a local file.
    int getCloudFileId() const { return m_cloudId; }
    void setCloudFileId(int id) { m_cloudId = id; }
    QString cloudAccountName() const { return m_cloudAccount; }
    void setCloudAccountName(const QString& name) { m_cloudAccount = name; }
    QString cloudAccountId() const { return m_cloudAccountId; }
    void setCloudAccountId(const QString& id) { m_cloudAccountId = id; }
    QString cloudFileDisplayText() const { return m_display; }
    void setCloudFileDisplayText(const QString& text) { m_display = text; }
    QDateTime getLastModified() const { return m_modified; }
    void setLastModified(const QDateTime& when) { m_modified = when; }

    bool operator==(const kltDateiXmlEntry& o) const;

private:
    QString m_filePath;
    quint32 m_mode = 0;
    bool m_pinned = false;
    int m_cloudId = 0;
    QString m_cloudAccount;
    QString m_cloudAccountId;
    QString m_display;
    QDateTime m_modified;
};

class kltDateiXml
{
public:
    // Entries beyond this count (the oldest unpinned first) are dropped.
    static constexpr int MaxEntries = 50;

    static kltDateiXml* instance();
    static kltDateiXml* instanceLastYear();

    // 0 when the store could be read; 1 when its stored list is unreadable
    // (the list then stays empty and nothing is written over it).
    int lastError() const;

    // The entries of a program mode (0: all modes), pinned ones first, each
    // group newest first. The flag also admits entries of the sibling
    // product's files; this store holds none, so it changes nothing. Sort
    // order 0 is the store's own order; other orders are not offered.
    QList<kltDateiXmlEntry> getEntries(quint32 mode, bool flag = false, int sortOrder = 0) const;
    // The entry with the path hash, from the store or, when given, from the
    // list; an invalid entry when none has it.
    kltDateiXmlEntry getEntryByFilepathHash(const QString& hash,
                                            const QList<kltDateiXmlEntry>& list = QList<kltDateiXmlEntry>()) const;
    // Stores or updates an entry (keyed by its path hash), keeping its place.
    bool addEntry(const kltDateiXmlEntry& entry);
    // Records a file as used now: it moves to the front, keeps its pin.
    bool touchFile(const QString& filePath, quint32 mode);
    bool deleteEntry(const kltDateiXmlEntry& entry);
    bool deleteEntry(const QString& hash);

    // Reads the store again (after the option store was reloaded or pointed
    // elsewhere).
    void reload();

private:
    explicit kltDateiXml(const QString& section);
    QList<kltDateiXmlEntry> load() const;
    bool save(const QList<kltDateiXmlEntry>& entries);

    QString m_section;
    mutable int m_error = 0;
};

// Sorting of file lists: by last use (1; the entry's date, else the file's)
// or by path (2), ascending (1) or descending (2).
namespace KLT {
struct FileListSorting {
    FileListSorting(int sortBy, int order) : by(sortBy), descending(order == 2) {}
    bool operator()(const kltDateiXmlEntry& a, const kltDateiXmlEntry& b) const;
    int by;
    bool descending;
};
} // namespace KLT
