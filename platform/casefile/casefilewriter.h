#pragma once
// Writes a case file so that a failed or interrupted save never touches the
// old file: the bytes go to a temporary file beside it, which replaces the
// old file (rename) only after everything was written and synced; then the
// folder is synced so the new name survives a power cut. The writer works
// on the file descriptor itself, so every failure keeps its system error
// (full disk, no write access, name too long, ...) and the caller can tell
// the user what happened.
#include <platform/core/casefileformat.h>

#include <QByteArray>
#include <QString>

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
    bool write(const char* data, qint64 size);
    // Replaces the old file by the written one; counts as the last write.
    bool commit();
    // German text of the failure, for the log.
    QString errorString() const { return m_error; }
    // The system error of the failure (errno), 0 when none.
    int systemError() const { return m_errno; }
    // The result code of the failure (ErrPath, ErrDiskFull, ErrReadOnly,
    // ErrPathTooLong, ErrWrite); Ok when nothing failed.
    DB_ERROR result() const;

    // The result code and German reason for a system error of a write.
    static DB_ERROR resultFor(int systemError);
    static QString reasonFor(int systemError);
    // Why nothing at all could be written in the folder of path (not even
    // the lock file): a full medium, no write access, else a write error.
    static DB_ERROR resultForFolderOf(const QString& path);

    // Test seam: the n-th write (1-based; the commit is the last write)
    // fails with the given system error (a medium error unless told). 0
    // switches it off. The count runs per save.
    static void setFailAtWrite(int n, int systemError = 0);
    // Writes (commit included) that the last save made or tried.
    static int writesOfLastSave();
    // How many bytes the case writer collects before one write; tests lower
    // it to get many writes from a small case.
    static void setChunkSize(int bytes);
    static int chunkSize();

private:
    bool failHere();
    bool fail(int systemError, const QString& text = QString());
    void discard();

    QString m_path;
    QByteArray m_target;   // the file replaced at commit (symbolic links resolved)
    QByteArray m_temp;     // the temporary file beside it
    int m_fd = -1;
    QString m_error;
    int m_errno = 0;
    bool m_failed = false;
};
