#include "casefilewriter.h"

#include <platform/system/safefile.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
int g_failAt = 0;
int g_failErrno = EIO;
int g_writes = 0;
int g_chunk = 256 * 1024;

// A name the system cannot take at all: a part longer than NAME_MAX bytes
// or a whole path longer than PATH_MAX.
bool nameTooLong(const QByteArray& native)
{
    if (native.size() >= PATH_MAX)
        return true;
    for (const QByteArray& part : native.split('/')) {
        if (part.size() > NAME_MAX)
            return true;
    }
    return false;
}

using KltSafeFile::folderOf;
using KltSafeFile::syncFolder;

// A new case holds names, tax ids, IBANs and every figure of the return:
// the user's alone, whatever the umask. A file replaced keeps its own mode.
mode_t newFileMode()
{
    return 0600;
}
} // namespace

CaseFileWriter::CaseFileWriter(const QString& path) : m_path(path) {}

CaseFileWriter::~CaseFileWriter()
{
    discard();
}

void CaseFileWriter::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
}

void CaseFileWriter::setFailAtWrite(int n, int systemError)
{
    g_failAt = n;
    g_failErrno = systemError != 0 ? systemError : EIO;
}

int CaseFileWriter::writesOfLastSave()
{
    return g_writes;
}

void CaseFileWriter::setChunkSize(int bytes)
{
    g_chunk = qMax(1, bytes);
}

int CaseFileWriter::chunkSize()
{
    return g_chunk;
}

bool CaseFileWriter::failHere()
{
    ++g_writes;
    return g_failAt > 0 && g_writes == g_failAt;
}

DB_ERROR CaseFileWriter::resultFor(int e)
{
    switch (e) {
    case 0:
        return CaseFile::Ok;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return CaseFile::ErrDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return CaseFile::ErrReadOnly;
    case ENOENT:
    case ENOTDIR:
        return CaseFile::ErrPath;
    case ENAMETOOLONG:
        return CaseFile::ErrPathTooLong;
    default:
        return CaseFile::ErrWrite;
    }
}

QString CaseFileWriter::reasonFor(int e)
{
    return KltSafeFile::reasonFor(e);
}

DB_ERROR CaseFileWriter::resultForFolderOf(const QString& path)
{
    const QByteArray folder = folderOf(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    struct statvfs vfs;
    if (::statvfs(folder.constData(), &vfs) != 0)
        return resultFor(errno);
    // A lock file and a case need some blocks; less than this is a full medium.
    constexpr quint64 MinFree = 64 * 1024;
    if (quint64(vfs.f_bavail) * quint64(vfs.f_frsize) < MinFree || vfs.f_favail == 0)
        return CaseFile::ErrDiskFull;
    if (vfs.f_flag & ST_RDONLY || ::access(folder.constData(), W_OK) != 0)
        return CaseFile::ErrReadOnly;
    return CaseFile::ErrWrite;
}

DB_ERROR CaseFileWriter::result() const
{
    if (!m_failed)
        return CaseFile::Ok;
    return m_errno == EISDIR ? CaseFile::ErrWrite : resultFor(m_errno);
}

bool CaseFileWriter::fail(int systemError, const QString& text)
{
    m_errno = systemError;
    m_error = text.isEmpty() ? reasonFor(systemError) : text;
    m_failed = true;
    discard();
    return false;
}

bool CaseFileWriter::open()
{
    g_writes = 0;
    m_failed = false;
    m_errno = 0;
    m_error.clear();
    if (m_path.isEmpty())
        return fail(ENOENT);
    QByteArray native = QFile::encodeName(QFileInfo(m_path).absoluteFilePath());
    if (nameTooLong(native))
        return fail(ENAMETOOLONG);
    // A symbolic link stays one: its target is replaced.
    struct stat st;
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        const QString target = QFileInfo(m_path).canonicalFilePath();
        if (!target.isEmpty())
            native = QFile::encodeName(target);
    }
    const QByteArray folder = folderOf(native);
    struct stat fst;
    if (::stat(folder.constData(), &fst) != 0)
        return fail(errno);
    if (!S_ISDIR(fst.st_mode))
        return fail(ENOTDIR);
    mode_t mode = newFileMode();
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR, QStringLiteral("%1 ist ein Ordner.").arg(m_path));
        mode = st.st_mode & 07777;
    }
    m_target = native;
    // The temporary is locked from its creation to its rename; stale ones
    // of crashed saves in the folder are removed on the way.
    m_fd = KltSafeFile::createTemporary(folder, &m_temp);
    if (m_fd < 0)
        return fail(errno);
    if (::fchmod(m_fd, mode) != 0 && errno != EPERM)
        return fail(errno);
    return true;
}

bool CaseFileWriter::write(const QByteArray& bytes)
{
    return write(bytes.constData(), bytes.size());
}

bool CaseFileWriter::write(const char* data, qint64 size)
{
    if (m_failed || m_fd < 0)
        return false;
    if (failHere())
        return fail(g_failErrno);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += n;
        size -= n;
    }
    return true;
}

bool CaseFileWriter::commit()
{
    if (m_failed || m_fd < 0)
        return false;
    if (failHere())
        return fail(g_failErrno);
    // A full disk may show only here, when the data reach the medium.
    if (::fsync(m_fd) != 0)
        return fail(errno);
    // Renamed while still open and locked, so no cleaner takes it for a
    // left-over; the data are on the medium already.
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
    syncFolder(folderOf(m_target));
    return true;
}
