// Lock and unlock of a name in the shared lock file while a second process
// works on the same file. Target: < 100 µs per lock/unlock pair.

#include "platform/lock/lockfile.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using platform::lock::LockFile;

namespace {

// A second station that locks and unlocks its own name without pause.
pid_t starteZweitenProzess(const QString &pfad)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        LockFile f;
        f.open(pfad);
        f.claimStation();
        for (;;) {
            f.tryLock("rabuch");
            f.unlock("rabuch");
        }
    }
    return pid;
}

void paar(benchmark::State &state, bool zweiterProzess)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath("netzlock.dat");
    LockFile f;
    f.open(pfad);
    f.claimStation();
    // A file with some entries of other names, as in a running installation.
    for (int i = 0; i < 20; ++i)
        f.tryLock("artikel" + QByteArray::number(i));
    const pid_t kind = zweiterProzess ? starteZweitenProzess(pfad) : -1;
    for (auto _ : state) {
        if (f.tryLock("nummer") != LockFile::Result::Taken)
            state.SkipWithError("lock refused");
        f.unlock("nummer");
    }
    if (kind > 0) {
        ::kill(kind, SIGKILL);
        ::waitpid(kind, nullptr, 0);
    }
}

void BM_LockUnlock_EinProzess(benchmark::State &state) { paar(state, false); }
void BM_LockUnlock_ZweiProzesse(benchmark::State &state) { paar(state, true); }

// The same name handed back and forth: this process takes it while the other
// process keeps trying it; every pair here competes for one record.
void BM_LockUnlock_GleicherName(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath("netzlock.dat");
    LockFile f;
    f.open(pfad);
    f.claimStation();
    const pid_t kind = ::fork();
    if (kind == 0) {
        LockFile g;
        g.open(pfad);
        g.claimStation();
        for (;;)
            if (g.tryLock("nummer") == LockFile::Result::Taken)
                g.unlock("nummer");
    }
    std::int64_t konflikte = 0;
    for (auto _ : state) {
        while (f.tryLock("nummer") != LockFile::Result::Taken)
            ++konflikte;
        f.unlock("nummer");
    }
    ::kill(kind, SIGKILL);
    ::waitpid(kind, nullptr, 0);
    state.counters["konflikte"] = double(konflikte);
}

} // namespace

BENCHMARK(BM_LockUnlock_EinProzess)->UseRealTime();
BENCHMARK(BM_LockUnlock_ZweiProzesse)->UseRealTime();
BENCHMARK(BM_LockUnlock_GleicherName)->UseRealTime();

BENCHMARK_MAIN();
