/*
 * The constructor blocks on an exclusive flock of the lock file, and the destructor unlocks it and
 * closes the descriptor. If open or flock fails, fd_ stays -1, so the destructor releases nothing.
 */
#include "elster/core/status_sperre.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace elster {

DateiSperre::DateiSperre(const QString &sperrdatei)
{
    const QByteArray pfad = QFile::encodeName(sperrdatei);
    int fd = ::open(pfad.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    int rc;
    // Only a wait cut short by a signal is retried; any other failure closes the descriptor and
    // leaves the lock unheld.
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

DateiSperre::~DateiSperre()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace elster
