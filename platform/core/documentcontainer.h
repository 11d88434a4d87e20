#pragma once
// Documents of a case.
//
// The static part is the working folder of a slot for attached receipts:
// each slot has its own folder under the temporary folder, and cleanup
// removes it with everything in it.
//
// An instance is the document store of one case (filing documents,
// transmission reports, key files): each document has a UUID, a display
// name and its bytes, and travels inside the case file.
#include <platform/core/projektindex.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DocumentContainer
{
public:
    // The slot's folder, made on first use; empty when it cannot be made.
    static QString folder(ProjektIndex slot);
    // Copies a file into the slot's folder; answers the copy's path or empty.
    static QString addDocument(ProjektIndex slot, const QString& file);
    static QStringList documents(ProjektIndex slot);
    // Removes the slot's folder and its documents.
    static void cleanup(ProjektIndex slot);

    explicit DocumentContainer(ProjektIndex caseIndex = ProjektIndex::activeIndex());

    // Stores bytes under a new UUID and answers it; empty when the slot
    // holds no case. The case is marked as changed.
    QString appendFile(const QByteArray& data, const QString& name);
    // Stores a file's content; empty when it cannot be read.
    QString appendFileFromPath(const QString& path, const QString& name = QString());
    // The stored bytes, empty when absent.
    QByteArray get(const QString& uuid) const;
    // Writes the document to path; false when absent or not written.
    bool getFile(const QString& uuid, const QString& path) const;
    // Writes the document to a new file (mode 0600) in a private folder
    // (mode 0700) of this process and answers its path in path.
    bool getFileTemporary(const QString& uuid, QString& path) const;
    QString getName(const QString& uuid) const;
    QStringList getUUIDList() const;
    bool contains(const QString& uuid) const;
    bool remove(const QString& uuid);

    // The private folder of getFileTemporary; empty when it cannot be made.
    static QString privateTempFolder();

private:
    const CaseDocument* find(const QString& uuid) const;
    ProjektIndex m_slot;
};

// Documents of a case written out for a viewer: a private folder (0700,
// under privateTempFolder) whose files (0600) go with the object.
class ExtractedDocuments
{
public:
    ExtractedDocuments();
    // Writes the active case's document; its path, empty when it failed.
    QString extract(const QString& uuid);

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};
