/*
 * Replaces files through one shared path: a Replacement on the stack resolves the target and gets
 * a temporary, the writer fills it, and commit() syncs and renames it. A failed open, fill or
 * commit records an errno through fail(), from which done() builds the user's message, and the
 * destructor then discards the temporary. append() joins old and new content and hands it to
 * write(). createTemporary() and removeStaleTemporaries() cooperate through flock, so leftovers of
 * ended processes are cleared when a new temporary is made.
 */
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace KltSafeFile {

namespace {

const char TempPrefix[] = ".quonsave-";

int g_failBeforeRename = 0;
int g_failErrno = EIO;

// Whether path still names the file open as fd (a cleaner of another
// instance may have removed it between its creation and its lock).
bool sameFile(int fd, const QByteArray& path)
{
    struct stat a, b;
    // Device and inode together identify a file; a path that is gone makes stat fail and counts as
    // not the same.
    return ::fstat(fd, &a) == 0 && ::stat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // write() may take fewer bytes than asked, so the loop goes on with the rest; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// One replacement: the temporary is made at the start and goes away unless
// the commit renamed it.
class Replacement
{
public:
    explicit Replacement(const QString& target) : m_target(target) {}
    // Closing the descriptor also gives up the flock. After a successful commit both members are
    // reset, so nothing is closed or unlinked here.
    ~Replacement()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_temp.isEmpty())
            ::unlink(m_temp.constData());
    }

    bool open()
    {
        if (m_target.isEmpty())
            return fail(ENOENT);
        QByteArray native = QFile::encodeName(QFileInfo(m_target).absoluteFilePath());
        // A symbolic link stays one: its target is replaced.
        struct stat st;
        if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
            const QString resolved = QFileInfo(m_target).canonicalFilePath();
            if (!resolved.isEmpty())
                native = QFile::encodeName(resolved);
        }
        mode_t mode = 0600;
        if (::stat(native.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return fail(EISDIR);
            mode = st.st_mode & 07777;
        }
        m_native = native;
        // The temporary lies in the folder of the resolved target because rename() cannot cross
        // file systems.
        m_fd = createTemporary(folderOf(native), &m_temp);
        if (m_fd < 0)
            return fail(errno);
        // A file replaced keeps its own mode; a new one is the user's alone.
        if (::fchmod(m_fd, mode) != 0 && errno != EPERM)
            return fail(errno);
        return true;
    }

    int fd() const { return m_fd; }
    QString temporary() const { return QFile::decodeName(m_temp); }

    bool commit()
    {
        // The writer that opened the temporary by its name must have written
        // into this very file, not put another in its place.
        if (!sameFile(m_fd, m_temp))
            return fail(EIO);
        // The content must reach the medium before the rename; otherwise a power loss could leave
        // the target's name on incomplete data.
        if (::fsync(m_fd) != 0)
            return fail(errno);
        // With the counter at 2, the first commit lowers it to 1 and goes on, the second lowers it
        // to 0 and fails; later ones pass again.
        if (g_failBeforeRename > 0 && --g_failBeforeRename == 0)
            return fail(g_failErrno);
        if (::rename(m_temp.constData(), m_native.constData()) != 0)
            return fail(errno);
        // The name now belongs to the target; an empty m_temp keeps the destructor from unlinking
        // it.
        m_temp.clear();
        ::close(m_fd);
        m_fd = -1;
        // The target is already replaced here, so the folder sync does not change the result.
        syncFolder(folderOf(m_native));
        return true;
    }

    bool fail(int systemError)
    {
        m_errno = systemError;
        return false;
    }

    QString errorText() const
    {
        return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden; eine frühere Datei dieses Namens ist "
                              "unverändert. %2")
            .arg(QDir::toNativeSeparators(m_target), reasonFor(m_errno));
    }
    int systemError() const { return m_errno; }

private:
    QString m_target;
    QByteArray m_native;
    QByteArray m_temp;
    int m_fd = -1;
    int m_errno = 0;
};

bool done(Replacement& r, bool ok, QString* error)
{
    if (!ok && error)
        *error = r.errorText();
    return ok;
}

} // namespace

QString reasonFor(int e)
{
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Am Speicherort darf nicht geschrieben werden (schreibgeschützt oder keine Berechtigung).");
    case ENOENT:
    case ENOTDIR:
        // The writers create their file, so ENOENT points to the folder; createTemporary() turns
        // it into EACCES when the folder does exist.
        return QStringLiteral("Der Ordner existiert nicht.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Pfad oder der Dateiname ist zu lang.");
    case EISDIR:
        return QStringLiteral("Unter diesem Namen gibt es einen Ordner.");
    default:
        return QStringLiteral("Schreibfehler (%1).").arg(QString::fromLocal8Bit(std::strerror(e)));
    }
}

bool write(const QString& target, const QByteArray& bytes, QString* error)
{
    Replacement r(target);
    bool ok = r.open();
    if (ok && !writeAll(r.fd(), bytes.constData(), bytes.size()))
        ok = r.fail(errno);
    // commit() runs only when opening and writing worked; otherwise the target is not touched.
    return done(r, ok && r.commit(), error);
}

bool copy(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(source));
        return false;
    }
    // Opened after the source, so an unreadable source creates no temporary.
    Replacement r(target);
    bool ok = r.open();
    QByteArray chunk;
    while (ok && !in.atEnd()) {
        chunk = in.read(1024 * 1024);
        // An empty chunk alone is no failure, so the error state decides. Returning here destroys
        // r uncommitted, which removes the partial copy.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(source));
            return false;
        }
        if (!writeAll(r.fd(), chunk.constData(), chunk.size()))
            ok = r.fail(errno);
    }
    return done(r, ok && r.commit(), error);
}

bool append(const QString& target, const QByteArray& bytes, QString* error)
{
    QByteArray content;
    QFile earlier(target);
    if (earlier.exists()) {
        if (!earlier.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(target));
            return false;
        }
        content = earlier.readAll();
        if (earlier.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(target));
            return false;
        }
    }
    return write(target, content + bytes, error);
}

bool replace(const QString& target, const std::function<bool(const QString&)>& fill, QString* error)
{
    Replacement r(target);
    bool ok = r.open();
    if (ok && !fill(r.temporary()))
        ok = r.fail(EIO);
    return done(r, ok && r.commit(), error);
}

int createTemporary(const QByteArray& folder, QByteArray* path)
{
    // Between mkostemp and flock another process's cleanup may lock and remove the new file.
    // sameFile() notices this after the lock is taken, and a fresh name is tried, up to four
    // times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        QByteArray temp = folder + '/' + TempPrefix + "XXXXXX";
        // mkostemp makes the file with 0600 whatever the umask.
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            // The folder is there: a file system that takes no new files in it
            // (such as /proc) answers "no such file".
            const int e = errno;
            struct stat st;
            errno = (e == ENOENT || e == ENOTDIR) && ::stat(folder.constData(), &st) == 0 ? EACCES : e;
            return -1;
        }
        if (::flock(fd, LOCK_EX) == 0 && sameFile(fd, temp)) {
            *path = temp;
            removeStaleTemporaries(folder, temp);
            return fd;
        }
        // Unlinks only while the name still leads to this file, so a file someone else has since
        // made there survives.
        if (sameFile(fd, temp))
            ::unlink(temp.constData());
        ::close(fd);
    }
    errno = EIO;
    return -1;
}

bool isTemporaryName(const QByteArray& name)
{
    // The prefix has 10 characters and mkostemp fills in 6, so a matching name has exactly 16.
    return name.startsWith(TempPrefix) && name.size() == int(sizeof TempPrefix) - 1 + 6;
}

// A writer holds the lock (flock) of its temporary from its creation to its
// rename, so a temporary whose lock can be taken belongs to no running write.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& own)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = folder + '/' + name;
        // Compared as text, so own must be spelled as createTemporary() builds it: folder, slash,
        // name.
        if (path == own)
            continue;
        // O_NOFOLLOW refuses symbolic links, and O_NONBLOCK keeps a FIFO of that name from
        // blocking the scan.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        // LOCK_NB skips a file that is being written instead of waiting for it. The unlink happens
        // with the lock held, so a writer that was waiting for it finds its name gone and retries.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray folderOf(const QByteArray& file)
{
    const int slash = file.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
    return slash == 0 ? QByteArrayLiteral("/") : file.left(slash);
}

// The rename is only durable once the folder's entry is on disk too.
bool syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void setFailBeforeRename(int nth, int systemError)
{
    g_failBeforeRename = qMax(0, nth);
    g_failErrno = systemError != 0 ? systemError : EIO;
}

} // namespace KltSafeFile
