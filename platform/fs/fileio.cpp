/*
 * Provides POSIX-based whole-file reading, replacing and appending, and maps errno values to
 * DOS-style error codes. Every failure goes through fail, which builds a FileError and also stores
 * it as the process-wide last error under a mutex, readable with lastError or takeLastError.
 * Saving writes a hidden temporary file next to the target, syncs it and renames it over the
 * target, so the old file remains whole until the new one is complete.
 */
#include "platform/fs/fileio.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

namespace {

// Guards g_last, which holds the most recent failure from any thread.
std::mutex g_mutex;
FileError g_last;

FileError fail(int err, const QString &path, bool writing)
{
    FileError e{dosErrorFromErrno(err, path, writing), path};
    setLastError(e);
    return e;
}

// Loops until every byte is written, retrying after EINTR; on failure it returns false and leaves
// errno for the caller.
bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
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

QString folderOf(const QString &path)
{
    const QString dir = QFileInfo(path).path();
    // Uses "." when Qt yields an empty folder, so later opens and stats have a valid directory.
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

} // namespace

int dosErrorFromErrno(int err, const QString &path, bool writing)
{
    switch (err) {
    case 0:
        return kOk;
    case ENOENT:
        // A missing entry counts as file-not-found when its folder exists and as path-not-found
        // otherwise.
        return QFileInfo(folderOf(path)).isDir() ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return kAccessDenied;
    case EBADF:
        return kInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDiskFull;
    case EROFS:
        return kWriteProtected;
    case EIO:
        return writing ? kDataError : kReadError;
    default:
        // Codes with no mapping are offset by kOtherBase so they do not collide with the named
        // codes.
        return kOtherBase + err;
    }
}

FileError lastError()
{
    std::lock_guard lock(g_mutex);
    return g_last;
}

// Returns the stored error and clears it in one locked step.
FileError takeLastError()
{
    std::lock_guard lock(g_mutex);
    FileError e = g_last;
    g_last = {};
    return e;
}

void setLastError(const FileError &error)
{
    std::lock_guard lock(g_mutex);
    g_last = error;
}

FileError readWhole(const QString &path, QByteArray &out)
{
    // out is emptied first and assigned only after the whole file is read, so it stays empty on
    // any failure.
    out.clear();
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno, path, false);
    struct stat st {};
    // A directory opens fine read-only, so it is refused explicitly and reported as EISDIR, which
    // maps to access denied.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR, path, false);
    }
    QByteArray data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return fail(err, path, false);
        }
        if (n == 0)
            break;
        data.append(buf, n);
    }
    ::close(fd);
    out = data;
    return {};
}

FileError saveWhole(const QString &path, const QByteArray &data)
{
    const QString dir = folderOf(path);
    // The temporary file sits in the same folder so that the rename stays on one file system;
    // mkstemp replaces the six X characters.
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.") + QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return fail(errno, path, true);
    // Keep the permissions of the file we replace (new files: 0644 less umask).
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else {
        // umask can only be read by setting it, so it is set to 0 and restored at once; a new file
        // gets 0666 less the mask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // The data is synced before the rename so the name never points at an incomplete file; on
    // failure the temporary file is removed and the target left as it was.
    if (!writeAll(fd, data.constData(), data.size()) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmpl.constData());
        return fail(err, path, true);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return fail(err, path, true);
    }
    // rename replaces the target in one step, keeping the permissions copied onto the temporary
    // file.
    if (::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        return fail(err, path, true);
    }
    // Make the rename itself durable.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that cannot be opened or synced does not fail the save.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

FileError appendTo(const QString &path, const QByteArray &data)
{
    // The file is created if missing, with 0666 less the umask; O_APPEND puts every write at the
    // current end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail(errno, path, true);
    // Bytes written before a failure remain in the file.
    if (!writeAll(fd, data.constData(), data.size())) {
        const int err = errno;
        ::close(fd);
        return fail(err, path, true);
    }
    if (::close(fd) != 0)
        return fail(errno, path, true);
    return {};
}

} // namespace platform::fs
