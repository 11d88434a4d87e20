#pragma once
// Writes a case file so that a failed or interrupted save never touches the
// old file: the bytes go to a temporary file beside it (QSaveFile), which
// replaces the old file only after everything was written and synced; then
// the folder is synced so the new name survives a power cut.
#include <QByteArray>
#include <QString>

class QSaveFile;

class CaseFileWriter
{
public:
    explicit CaseFileWriter(const QString& path);
    ~CaseFileWriter(); // without commit, the old file stays as it was
    CaseFileWriter(const CaseFileWriter&) = delete;
    CaseFileWriter& operator=(const CaseFileWriter&) = delete;

    bool open();
    // One write to the file. After a failure every further call fails too.
    bool write(const QByteArray& bytes);
    // Replaces the old file by the written one; counts as the last write.
    bool commit();
    QString errorString() const { return m_error; }

    // Test seam: the n-th write (1-based; the commit is the last write)
    // fails as a full disk would. 0 switches it off. The count runs per save.
    static void setFailAtWrite(int n);
    // Writes (commit included) that the last save made or tried.
    static int writesOfLastSave();
    // How many bytes the case writer collects before one write; tests lower
    // it to get many writes from a small case.
    static void setChunkSize(int bytes);
    static int chunkSize();

private:
    bool failHere();

    QString m_path;
    QSaveFile* m_file = nullptr;
    QString m_error;
    bool m_failed = false;
};
