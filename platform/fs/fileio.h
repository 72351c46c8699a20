#pragma once
// Checked file I/O. Every failure comes back as a FileError carrying the DOS
// error number the programs show ("Datei-Fehler ...") and is also recorded as
// the last file error, which iocheck reads and resets.
//
// Files are written whole through a temporary file in the same folder that is
// flushed, synced and renamed over the old one; logs are appended. Nothing is
// overwritten in place.

#include <QByteArray>
#include <QString>

namespace platform::fs {

// DOS error numbers used here.
enum DosError : int {
    kOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kDataError = 13,
    kReadError = 100,
    kDiskFull = 101,
    kWriteProtected = 150,
    // errno values without a DOS number come back as kOtherBase + errno.
    kOtherBase = 1000,
};

struct FileError {
    int code = kOk;
    QString path;

    bool failed() const { return code != kOk; }
    explicit operator bool() const { return failed(); }
};

// The DOS number for an errno of an operation on `path` (ENOENT becomes 3
// when the folder is missing, else 2). `writing` tells EIO apart.
int dosErrorFromErrno(int err, const QString &path, bool writing);

// The last recorded file error; takeLastError also resets it (like the
// runtime's I/O result). Failures of the functions below record themselves;
// successes leave the record alone.
FileError lastError();
FileError takeLastError();
void setLastError(const FileError &error);

// The whole file. A missing file is error 2 (3 when its folder is missing).
FileError readWhole(const QString &path, QByteArray &out);

// Replaces the file with `data` atomically; the folder must exist.
FileError saveWhole(const QString &path, const QByteArray &data);

// Appends to the file, creating it when missing.
FileError appendTo(const QString &path, const QByteArray &data);

} // namespace platform::fs
