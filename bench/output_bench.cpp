// 100,000 lines through the output engine to the screen file and to the
// print-queue file (target: under 0.2 s each).

#include "foundation/ausgabe.h"
#include "foundation/ui.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace foundation;

namespace {

// Lines per job; items processed are iterations times this count.
constexpr int kZeilen = 100000;

// A typical list line: attribute codes, umlauts, amounts.
const QByteArray kZeile = "\xcc" "1234\xcd  Kupferrohr 15 mm, hartgel\x94tet    12,000 m     "
                          "\x0e" "4,85\x14      58,20";

// ziel goes to ausgabeziel and dosdruck to the engine's flag; the three benchmarks pass 11 or 12
// with dosdruck off, and 12 with it on.
void job(benchmark::State &state, int ziel, bool dosdruck)
{
    QTemporaryDir dir;
    HeadlessUi headless;
    ScopedUi scoped(headless);
    AusgabeUmgebung u;
    // Both configuration paths point into the temporary directory, with a trailing slash, so every
    // output file lands there.
    u.konf7 = dir.path() + "/";
    u.konf9 = dir.path() + "/";
    u.testmodus = true;
    Ausgabe3 a(u);
    // The printer table comes from two default old records; printer 4 then gets its page settings
    // and form feed.
    wandle_druckpar_dat(AlterDruckparSatz{}, AlterDruckparSatz{}, a.drucker);
    a.drucker[4].setzeSeite(72, 3, 2, 4);
    a.drucker[4].setzeFormfeed(true);
    for (auto _ : state) {
        // The settings are set again on every iteration, before open_drucker.
        a.dosdruck = dosdruck;
        a.ausgabe_fragen = false;
        a.ausgabeziel = std::uint8_t(ziel);
        a.zorviwahl = 4;
        if (!a.open_drucker()) {
            state.SkipWithError("open failed");
            break;
        }
        for (int i = 0; i < kZeilen; ++i)
            a.druckeln(kZeile);
        if (!a.close_drucker()) {
            state.SkipWithError("close failed");
            break;
        }
        // Removing the file is kept out of the timing, so every job starts with no queue file.
        state.PauseTiming();
        QFile::remove(dir.filePath("Drucker4.war")); // the queue file is appended per job
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kZeilen);
}

void BM_Bildschirmdatei(benchmark::State &state) { job(state, 11, false); }
void BM_Warteschlange(benchmark::State &state) { job(state, 12, false); }
void BM_Warteschlange_Dosdruck(benchmark::State &state) { job(state, 12, true); }

} // namespace

BENCHMARK(BM_Bildschirmdatei)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Warteschlange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Warteschlange_Dosdruck)->Unit(benchmark::kMillisecond);
