// Builds, writes and reads position tables of 1,000, 10,000 and 30,000 rows
// and prints the times and the peak memory of each step. Every read runs in
// its own process so that its peak is its own.
#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"
#include "platform/doc/sampledocument.h"

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

long peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is kept in kilobytes on Linux; dividing by 1024 gives whole megabytes, rounded
    // down.
    return u.ru_maxrss / 1024;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Adds user and system time, both seconds and microseconds, into one value in seconds.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double lastCpu = 0;  // processor time of the best run: wall time suffers on a busy machine

template <class F>
double best(int runs, F f) {
    // Starting at 1e9 seconds means the first run always becomes the best.
    double t = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto a = Clock::now();
        const double c = cpuSeconds();
        f();
        const double w = seconds(a, Clock::now());
        // lastCpu changes only when the wall time improves, so it always belongs to the run whose
        // time is returned.
        if (w < t) { t = w; lastCpu = cpuSeconds() - c; }
    }
    return t;
}

void measure(int rows) {
    // Build and write in one child, read in another: each reports its own peak.
    int fd[2];
    // If the pipe cannot be made, this row count is skipped without any output.
    if (pipe(fd) != 0) return;
    const pid_t writer = fork();
    if (writer == 0) {
        close(fd[0]);
        doc::Document d;
        // Building runs once; writing runs three times and keeps the best of them.
        const double build = best(1, [&] { d = doc::makePositionDocument(rows); });
        QByteArray rtf;
        const double write = best(3, [&] { rtf = doc::writeRtf(d); });
        std::printf("%6d rows: build %.3f s, write %.3f s (cpu %.3f s, %.1f MB of RTF), peak after write %ld MB\n", rows,
                    build, write, lastCpu, rtf.size() / 1048576.0, peakMb());
        std::fflush(stdout);
        // The length goes first so the parent knows how many bytes to expect; both sides loop
        // because pipe reads and writes can be partial.
        const qsizetype n = rtf.size();
        (void)!::write(fd[1], &n, sizeof n);
        for (qsizetype off = 0; off < n;) {
            const ssize_t w = ::write(fd[1], rtf.constData() + off, size_t(n - off));
            if (w <= 0) break;
            off += w;
        }
        close(fd[1]);
        // _exit ends the child without running exit handlers; stdout was flushed above, so nothing
        // printed is lost.
        _exit(0);
    }
    close(fd[1]);
    qsizetype n = 0;
    if (read(fd[0], &n, sizeof n) != sizeof n) return;
    QByteArray rtf(n, '\0');
    for (qsizetype off = 0; off < n;) {
        const ssize_t r = ::read(fd[0], rtf.data() + off, size_t(n - off));
        if (r <= 0) break;
        off += r;
    }
    close(fd[0]);
    // Reaps the writer before the reader starts, so the two children never run at the same time.
    waitpid(writer, nullptr, 0);

    // The reader child inherits the RTF buffer the parent read; base records the peak before any
    // parsing.
    const pid_t reader = fork();
    if (reader == 0) {
        const long base = peakMb();
        doc::Document d;
        const double t = best(1, [&] { doc::readRtf(rtf, d); });
        const double c = lastCpu;
        const long peak = peakMb();
        doc::Document d2;
        // A fresh document gets two more reads, so first-run costs show apart from the later runs.
        const double t2 = best(2, [&] { doc::readRtf(rtf, d2); });
        std::printf("%6d rows: read %.3f s (cpu %.3f s; later runs %.3f s), peak %ld MB (%ld MB before reading)\n", rows, t,
                    c, t2, peak, base);
        std::fflush(stdout);
        _exit(0);
    }
    waitpid(reader, nullptr, 0);
}

}  // namespace

int main(int argc, char **argv) {
    std::printf("Targets for 30,000 rows: read < 0.5 s and < 300 MB, write < 0.3 s\n");
    std::fflush(stdout);
    if (argc > 1) {
        // With an argument, only that row count is measured.
        measure(std::atoi(argv[1]));
        return 0;
    }
    for (int rows : {1000, 10000, 30000}) measure(rows);
    return 0;
}
