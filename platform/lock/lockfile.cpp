/*
 * Implements the shared lock file over POSIX open-file-description locks. open creates the file
 * and reserves record 0, and claimStation holds a one-byte lock at kStationBase plus the number.
 * tryLock and unlock each take the header range, read all records with pread, write only the
 * records they change with pwrite, and release the range. A record counts only while its station
 * byte is locked, so stationLive asks the kernel with F_OFD_GETLK rather than trusting the file.
 * Every path that takes the header range releases it, also when an exception leaves.
 */
#include "platform/lock/lockfile.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::lock {

namespace {

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// One open-file-description lock request; F_OFD_* needs l_pid = 0.
bool ofd(int fd, int cmd, short type, std::int64_t start, std::int64_t len)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    fl.l_pid = 0;
    int rc;
    // Retried on EINTR so an interrupted call is not taken as a refused lock; on other failures
    // errno is left for the caller, which lockHeader inspects.
    do {
        rc = ::fcntl(fd, cmd, &fl);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

QByteArray encodeRecord(const QByteArray &name, std::uint16_t station, const QByteArray &oldBytes)
{
    // Starts from zeros, or from a full copy of oldBytes, so a freed record keeps its old name
    // bytes behind a zero length; an oldBytes shorter than 21 bytes is ignored.
    QByteArray rec(kRecordSize, '\0');
    if (oldBytes.size() >= kRecordSize)
        std::memcpy(rec.data(), oldBytes.constData(), kRecordSize);
    const QByteArray key = lockKey(name);
    // Byte 0 is the key length (at most 18), bytes 1..18 the name, bytes 19 and 20 the station low
    // byte first; station 0x1234 gives 0x34 then 0x12.
    rec[0] = char(key.size());
    std::memcpy(rec.data() + 1, key.constData(), size_t(key.size()));
    rec[19] = char(station & 0xFF);
    rec[20] = char(station >> 8);
    return rec;
}

LockRecord decodeRecord(const char *bytes)
{
    LockRecord r;
    // A damaged length byte never reads past the name field.
    const int len = qMin(int(static_cast<unsigned char>(bytes[0])), kNameLength);
    r.name = QByteArray(bytes + 1, len);
    r.station = std::uint16_t(static_cast<unsigned char>(bytes[19]) | (static_cast<unsigned char>(bytes[20]) << 8));
    return r;
}

LockFile::~LockFile() { close(); }

void LockFile::open(const QString &path)
{
    // Closing first drops the station and locks of any earlier file, so open can be called again
    // on the same object.
    close();
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started with exec, which would otherwise
        // keep this description's locks alive after this program ends.
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw LockError(QStringLiteral("Die Sperrdatei %1 kann nicht geöffnet werden: %2")
                            .arg(path, systemText(errno))
                            .toStdString());
    fd_ = fd;
    path_ = path;
    // Record 0 is reserved; an empty file gets it so that the first entry
    // lands in record 1.
    if (!lockHeader()) {
        close();
        throw LockError(QStringLiteral("Die Sperrdatei %1 ist blockiert.").arg(path).toStdString());
    }
    struct stat st {};
    // The size is checked under the header range, so when two stations open an empty file together
    // only the first writes record 0; a file of at least one record is left alone.
    if (::fstat(fd_, &st) == 0 && st.st_size < kRecordSize) {
        try {
            writeAt(0, QByteArray(kRecordSize, '\0'));
        } catch (...) {
            unlockHeader();
            close();
            throw;
        }
    }
    unlockHeader();
}

void LockFile::close()
{
    if (fd_ >= 0)
        ::close(fd_); // drops every lock of this description
    fd_ = -1;
    // station_ is reset because the station byte lock went with the descriptor; path_ is kept.
    station_ = 0;
}

bool LockFile::lockHeader()
{
    using clock = std::chrono::steady_clock;
    // headerWaitMs_ bounds the whole wait, not each attempt; with 0 a single refused attempt
    // returns false.
    const auto deadline = clock::now() + std::chrono::milliseconds(headerWaitMs_);
    // The range is held only for one scan (microseconds): yield to the
    // holder first, then back off up to 100 ms between attempts.
    auto pause = std::chrono::microseconds(50);
    for (int versuch = 0;; ++versuch) {
        // Each attempt is non-blocking; EAGAIN or EACCES mean another description holds part of
        // bytes 0..999, and any other errno is a real failure.
        if (ofd(fd_, F_OFD_SETLK, F_WRLCK, 0, kHeaderLength))
            return true;
        if (errno != EAGAIN && errno != EACCES)
            throw LockError(QStringLiteral("Die Sperrdatei %1 kann nicht gesperrt werden: %2")
                                .arg(path_, systemText(errno))
                                .toStdString());
        if (clock::now() >= deadline)
            return false;
        // The first 200 refusals only yield; after that the pause doubles from 50 microseconds
        // (50, 100, 200 ...) and stays at 100 ms after eleven doublings.
        if (versuch < 200) {
            std::this_thread::yield();
            continue;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(100000));
    }
}

// A failed unlock is ignored; close drops the range in any case.
void LockFile::unlockHeader() { ofd(fd_, F_OFD_SETLK, F_UNLCK, 0, kHeaderLength); }

QByteArray LockFile::readAll() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw LockError(QStringLiteral("Fehler beim Lesen der Sperrdatei %1: %2").arg(path_, systemText(errno)).toStdString());
    const std::int64_t size = st.st_size;
    // The count is checked before allocating, so a file of 65536 or more whole records throws
    // instead of being read, which also keeps the int casts in range.
    if (size / kRecordSize > kMaxRecords)
        throw LockError(QStringLiteral("Die Sperrdatei %1 hat mehr als %2 Einträge.").arg(path_).arg(kMaxRecords).toStdString());
    QByteArray data(int(size), '\0');
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd_, data.data() + done, size_t(size - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw LockError(QStringLiteral("Fehler beim Lesen der Sperrdatei %1: %2").arg(path_, systemText(errno)).toStdString());
        // A file that shrank since fstat ends the loop early; the data is cut to what was read,
        // and callers drop a trailing partial record by dividing by kRecordSize.
        if (n == 0)
            break;
        done += n;
    }
    data.truncate(int(done));
    return data;
}

void LockFile::writeAt(int slot, const QByteArray &bytes)
{
    // Written straight to the system: other stations read it after taking
    // the header range. No fsync: the records mean nothing after a reboot.
    const std::int64_t off = std::int64_t(slot) * kRecordSize;
    std::int64_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.constData() + done, size_t(bytes.size() - done), off + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw LockError(QStringLiteral("Fehler beim Schreiben der Sperrdatei %1: %2").arg(path_, systemText(errno)).toStdString());
        done += n;
    }
}

bool LockFile::stationLive(std::uint16_t station) const
{
    // 0 marks a free record and is never a live station; with no open file nothing can be asked.
    if (station == 0 || fd_ < 0)
        return false;
    // Our own station is answered without the kernel, because F_OFD_GETLK ignores locks of the
    // asking description and would report our byte as free.
    if (station == station_)
        return true;
    struct flock fl {};
    // Asks whether a write lock could be placed: a lock on the byte held by another description
    // replaces l_type with its own type, an unheld byte gives F_UNLCK.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kStationBase + station;
    fl.l_len = 1;
    fl.l_pid = 0;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0)
        return true; // cannot tell: never take another station's record
    return fl.l_type != F_UNLCK;
}

int LockFile::liveStations() const
{
    int n = 0;
    // One kernel query per number, 32767 in all.
    for (int s = 1; s <= kMaxStation; ++s)
        if (stationLive(std::uint16_t(s)))
            ++n;
    return n;
}

bool LockFile::claimStation(std::uint16_t station)
{
    if (fd_ < 0 || station == 0 || station > kMaxStation)
        return false;
    if (station == station_)
        return true;
    // The new byte is locked before the old one is released, so the station always holds a number;
    // a byte held by another description gives false.
    if (!ofd(fd_, F_OFD_SETLK, F_WRLCK, kStationBase + station, 1))
        return false;
    if (station_ != 0)
        ofd(fd_, F_OFD_SETLK, F_UNLCK, kStationBase + station_, 1);
    station_ = station;
    // Records under this number can be cleared only now that our lock makes the number live again.
    freeRecordsOf(station);
    return true;
}

std::uint16_t LockFile::claimStation()
{
    if (fd_ < 0)
        throw LockError("Die Sperrdatei ist nicht geöffnet.");
    // Numbers are tried from 1 up, so the lowest free one wins; with 1 and 2 running, a third
    // station gets 3.
    for (int s = 1; s <= kMaxStation; ++s)
        if (claimStation(std::uint16_t(s)))
            return station_;
    throw LockError(QStringLiteral("Alle Stationsnummern der Sperrdatei %1 sind vergeben.").arg(path_).toStdString());
}

void LockFile::freeRecordsOf(std::uint16_t station)
{
    // Records a dead program left under this number would otherwise read
    // as our own.
    if (!lockHeader())
        return; // they count as ours only until the next unlock of the name
    try {
        const QByteArray data = readAll();
        const int count = data.size() / kRecordSize;
        // Starts at 1 because record 0 is reserved.
        for (int i = 1; i < count; ++i) {
            const char *p = data.constData() + i * kRecordSize;
            const LockRecord r = decodeRecord(p);
            if (r.station == station)
                writeAt(i, encodeRecord(QByteArray(), 0, QByteArray(p, kRecordSize)));
        }
    } catch (...) {
        unlockHeader();
        throw;
    }
    unlockHeader();
}

LockFile::Result LockFile::tryLock(const QByteArray &name)
{
    if (fd_ < 0 || station_ == 0)
        throw LockError("Die Sperrdatei ist nicht geöffnet.");
    // Only the first 18 bytes are compared, byte for byte, so case counts and longer names sharing
    // those bytes collide.
    const QByteArray key = lockKey(name);
    if (!lockHeader())
        return Result::Busy;
    Result result = Result::Taken;
    try {
        const QByteArray data = readAll();
        const int count = data.size() / kRecordSize;
        int freeSlot = -1;
        bool own = false;
        bool conflict = false;
        // Liveness of the stations met in this scan.
        std::vector<std::pair<std::uint16_t, bool>> live;
        // Caches each answer, so a station met in many records costs one F_OFD_GETLK per scan.
        auto isLive = [&](std::uint16_t s) {
            for (const auto &[st, l] : live)
                if (st == s)
                    return l;
            const bool l = stationLive(s);
            live.emplace_back(s, l);
            return l;
        };
        // The scan stops at the first conflict; freeSlot may then be incomplete but is not used.
        for (int i = 1; i < count && !conflict; ++i) {
            const LockRecord r = decodeRecord(data.constData() + i * kRecordSize);
            // A record of a dead station counts as free even when it carries this name, so a
            // killed holder's name can be taken over.
            if (r.station == 0 || !isLive(r.station)) {
                freeSlot = i; // the last free record wins
                continue;
            }
            if (r.name == key) {
                if (r.station == station_)
                    own = true;
                else
                    conflict = true;
            }
        }
        if (conflict) {
            result = Result::Conflict;
        } else if (own) {
            result = Result::AlreadyHeld;
        } else {
            // With no free record the entry is appended at count; qMax keeps a file shorter than
            // one record from writing into reserved record 0.
            if (freeSlot < 0)
                freeSlot = qMax(count, 1);
            // A file of exactly 65535 records has count 65535, so appending would need slot 65535,
            // which throws.
            if (freeSlot >= kMaxRecords)
                throw LockError(QStringLiteral("Die Sperrdatei %1 hat mehr als %2 Einträge.").arg(path_).arg(kMaxRecords).toStdString());
            // A reused slot passes its old bytes so the bytes after the new name stay as they
            // were; an appended record starts from zeros.
            const QByteArray old = freeSlot < count ? data.mid(freeSlot * kRecordSize, kRecordSize) : QByteArray();
            writeAt(freeSlot, encodeRecord(key, station_, old));
        }
    } catch (...) {
        unlockHeader();
        throw;
    }
    unlockHeader();
    return result;
}

bool LockFile::unlock(const QByteArray &name)
{
    // Without a station nothing can be ours, so this counts as done.
    if (fd_ < 0 || station_ == 0)
        return true;
    const QByteArray key = lockKey(name);
    if (!lockHeader())
        return false;
    try {
        const QByteArray data = readAll();
        const int count = data.size() / kRecordSize;
        // Every matching record is freed, not only the first, so duplicates of the name go as
        // well.
        for (int i = 1; i < count; ++i) {
            const char *p = data.constData() + i * kRecordSize;
            const LockRecord r = decodeRecord(p);
            if (r.station == station_ && r.name == key)
                writeAt(i, encodeRecord(QByteArray(), 0, QByteArray(p, kRecordSize)));
        }
    } catch (...) {
        unlockHeader();
        throw;
    }
    unlockHeader();
    return true;
}

std::vector<LockRecord> LockFile::records() const
{
    std::vector<LockRecord> out;
    if (fd_ < 0)
        return out;
    const QByteArray data = readAll();
    const int count = data.size() / kRecordSize;
    // Free records and records of dead stations are returned as stored; callers judge them by
    // station and stationLive.
    for (int i = 1; i < count; ++i)
        out.push_back(decodeRecord(data.constData() + i * kRecordSize));
    return out;
}

void LockFile::writeRecord(int slot, const QByteArray &name, std::uint16_t station)
{
    // Writes without the header range and without checking liveness; oldBytes is empty, so the
    // rest of the name field is zeroed.
    writeAt(slot, encodeRecord(name, station));
}

} // namespace platform::lock
