/*
 * Performs one save as the sequence open, write as often as needed, commit. A QSaveFile collects
 * the bytes, and m_failed latches the first failure so that later writes and the commit refuse
 * until open() resets it. The chunk size, the write counter and the simulated failure are
 * process-wide values shared by all writers.
 */
#include "casefilewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {
int g_failAt = 0;
int g_writes = 0;
int g_chunk = 64 * 1024;

// The rename is only durable once the folder's entry is on disk too.
bool syncFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync reports its result only through the return value, so it is kept across the close.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

CaseFileWriter::CaseFileWriter(const QString& path) : m_path(path) {}

CaseFileWriter::~CaseFileWriter()
{
    // Still set when no commit went through to its end; cancelling first makes sure the temporary
    // file is discarded.
    if (m_file) {
        m_file->cancelWriting();
        delete m_file;
    }
}

void CaseFileWriter::setFailAtWrite(int n)
{
    g_failAt = n;
}

int CaseFileWriter::writesOfLastSave()
{
    return g_writes;
}

void CaseFileWriter::setChunkSize(int bytes)
{
    // At least 1, so a caller that collects up to this many bytes makes progress: 0 or -5 both
    // become 1.
    g_chunk = qMax(1, bytes);
}

int CaseFileWriter::chunkSize()
{
    return g_chunk;
}

bool CaseFileWriter::failHere()
{
    ++g_writes;
    // With g_failAt 3, two writes pass and the third call fails, whether it is a write or the
    // commit.
    return g_failAt > 0 && g_writes == g_failAt;
}

bool CaseFileWriter::open()
{
    // Restarts the count for each save; writesOfLastSave() therefore keeps its value until the
    // next open().
    g_writes = 0;
    m_failed = false;
    const QFileInfo target(m_path);
    if (m_path.isEmpty() || !target.absoluteDir().exists()) {
        m_error = QStringLiteral("Der Ordner von %1 existiert nicht.").arg(m_path);
        m_failed = true;
        return false;
    }
    if (target.isDir()) {
        m_error = QStringLiteral("%1 ist ein Ordner.").arg(m_path);
        m_failed = true;
        return false;
    }
    m_file = new QSaveFile(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = m_file->errorString();
        m_failed = true;
        return false;
    }
    return true;
}

bool CaseFileWriter::write(const QByteArray& bytes)
{
    if (m_failed || !m_file)
        return false;
    if (failHere()) {
        m_error = QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
        m_failed = true;
        return false;
    }
    // A short write counts as a failure too, not only the -1 of an error.
    if (m_file->write(bytes) != bytes.size()) {
        m_error = m_file->errorString();
        m_failed = true;
        return false;
    }
    return true;
}

bool CaseFileWriter::commit()
{
    if (m_failed || !m_file)
        return false;
    if (failHere()) {
        m_error = QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
        m_failed = true;
        return false;
    }
    const bool ok = m_file->commit();
    if (!ok)
        m_error = m_file->errorString();
    // Deleted on both outcomes, so the error text has to be fetched before; the null pointer makes
    // later writes fail.
    delete m_file;
    m_file = nullptr;
    if (!ok) {
        m_failed = true;
        return false;
    }
    syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}
