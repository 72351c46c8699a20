#pragma once
// An exclusive lock on a lock file beside a shared file, held for the
// lifetime of the object. It serialises the writers of the file across
// processes and workstations (re-read, modify, save under the lock), so that
// two updates of different entries never lose each other. flock() for now;
// the suite's network lock may take its place.

#include <QString>

namespace elster {

class DateiSperre {
public:
    // Blocks until the lock on `sperrdatei` is held (created when missing).
    // When the lock file cannot be opened the object holds nothing and
    // gehalten() is false; the caller goes on without the lock, as before.
    explicit DateiSperre(const QString &sperrdatei);
    ~DateiSperre();
    DateiSperre(const DateiSperre &) = delete;
    DateiSperre &operator=(const DateiSperre &) = delete;

    bool gehalten() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace elster
