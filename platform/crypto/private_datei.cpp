/*
 * Writes secret bytes by creating a randomly named sibling file with O_EXCL and mode 0600, writing
 * all bytes, syncing, closing and renaming it over the target; on a failure after creation the
 * temporary file is unlinked.
 */
#include "platform/crypto/private_datei.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::crypto {

bool schreibe_private_datei(const QString &pfad, const QByteArray &inhalt)
{
    const QByteArray ziel = QFile::encodeName(pfad);
    QByteArray tmp;
    int fd = -1;
    for (int versuch = 0; versuch < 16 && fd < 0; ++versuch) {
        // The suffix is a random 32-bit value in hex, so a name that already exists (EEXIST) just
        // leads to another try, up to 16 tries; any other open error ends at once.
        tmp = ziel + ".tmp" + QByteArray::number(QRandomGenerator::system()->generate(), 16);
        fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // fchmod sets exactly 0600, since the mode given to open is still reduced by the umask.
    bool ok = ::fchmod(fd, 0600) == 0;
    const char *p = inhalt.constData();
    qsizetype rest = inhalt.size();
    while (ok && rest > 0) {
        const ssize_t n = ::write(fd, p, size_t(rest));
        // A write interrupted by a signal is retried; a short write advances p and shrinks rest
        // until every byte is out.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else {
            p += n;
            rest -= n;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // close runs even after an earlier failure so the descriptor is released, and its own failure
    // still counts.
    ok = (::close(fd) == 0) && ok;
    // rename within the same folder replaces the target in one step, so readers see either the old
    // or the new content.
    ok = ok && ::rename(tmp.constData(), ziel.constData()) == 0;
    if (!ok)
        ::unlink(tmp.constData());
    return ok;
}

} // namespace platform::crypto
