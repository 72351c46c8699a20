#pragma once
// The shared lock file of the installation: fixed records of 21 bytes, one
// per held name, serialised by a byte-range lock on the file's first 1000
// bytes. Every station also holds a byte-range lock on its own station byte
// (far beyond the records) for as long as it lives; that lock is what makes a
// record valid. When a program dies the system drops its locks, and its
// records count as free from then on.
//
// All locks are open-file-description locks (F_OFD_SETLK): two LockFile
// objects in one process are two stations, and a fork()ed child shares its
// parent's locks only through descriptors it inherited.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform::lock {

inline constexpr int kRecordSize = 21;
inline constexpr int kNameLength = 18;
inline constexpr int kMaxRecords = 65535;
inline constexpr std::uint16_t kMaxStation = 32767;
// Bytes 0..999 guard every read-modify-write of the records.
inline constexpr std::int64_t kHeaderLength = 1000;
// Station n holds byte kStationBase + n while it runs.
inline constexpr std::int64_t kStationBase = std::int64_t(1) << 30;

// A failure of the lock file (read, write, range); the text is German and
// meant for the user.
class LockError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LockRecord {
    QByteArray name;             // the stored name (length byte's worth)
    std::uint16_t station = 0;   // 0: free
};

// 21 bytes: length, 18 name bytes (the rest of `oldBytes` kept after the
// name, as a freed record keeps its old name), station little-endian.
QByteArray encodeRecord(const QByteArray &name, std::uint16_t station, const QByteArray &oldBytes = {});
LockRecord decodeRecord(const char *bytes);

// The name as it is stored and compared: its first 18 bytes.
inline QByteArray lockKey(const QByteArray &name) { return name.left(kNameLength); }

class LockFile {
public:
    enum class Result {
        Taken,        // written into a free or new record
        AlreadyHeld,  // this station holds it already; nothing written
        Conflict,     // another live station holds it
        Busy,         // the file stayed locked by others for the whole wait
    };

    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // Opens (creates) the file; record 0 is written when the file is empty.
    // Throws LockError with a German text when the file cannot be opened.
    void open(const QString &path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    QString path() const { return path_; }

    // How long one wait for the header range may take (milliseconds).
    void setHeaderWait(int ms) { headerWaitMs_ = ms; }
    int headerWait() const { return headerWaitMs_; }

    // Takes the lowest station number 1..32767 that no running program holds
    // and frees the records a dead program left under that number.
    // Throws LockError when every number is taken.
    std::uint16_t claimStation();
    // Uses the given number (1..32767) when it is free; false otherwise.
    bool claimStation(std::uint16_t station);
    std::uint16_t station() const { return station_; }
    // Whether a running program holds the station number (this one included).
    bool stationLive(std::uint16_t station) const;
    // Number of running stations on this lock file.
    int liveStations() const;

    // One attempt on the first 18 bytes of name. I/O and range errors throw.
    Result tryLock(const QByteArray &name);
    // Frees every record of this station with that name. False when the
    // header range could not be had within the wait; I/O errors throw.
    bool unlock(const QByteArray &name);

    // All records from record 1 on, as stored (for the report and tests).
    std::vector<LockRecord> records() const;
    // Writes a raw record (test set-up and repair).
    void writeRecord(int slot, const QByteArray &name, std::uint16_t station);

private:
    bool lockHeader();
    void unlockHeader();
    QByteArray readAll() const;
    void writeAt(int slot, const QByteArray &bytes);
    void freeRecordsOf(std::uint16_t station);

    int fd_ = -1;
    QString path_;
    std::uint16_t station_ = 0;
    int headerWaitMs_ = 10000;
};

} // namespace platform::lock
