// Lists printed to PDF through the output engine, the Windows printer access
// and the printer back end: pages per second for a 1,000-line list, and the
// time for 100,000 lines (target below 2.5 s).

#include "foundation/ausgabe.h"
#include "foundation/winprn.h"
#include "platform/print/druckauftrag.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Builds the printer record for PDF output. It writes raw bytes past offset 271: the value 400 as
// two bytes, low byte first, at +8 and +9, and a font name at +18.
foundation::DruckerSatz pdfSatz()
{
    foundation::DruckerSatz s;
    s.setzeName("#XPS");
    char *d = s.bytes.data() + 271;
    d[8] = char(400 & 0xff);
    d[9] = char(400 >> 8);
    // strncpy copies at most 31 bytes and fills the rest with zeros, because the name is shorter.
    std::strncpy(d + 18, "Courier New", 31);
    s.setzeSchriftgroesse(1, 10);
    s.setzeReal48(2065, 1.5);
    s.setzeReal48(2071, 1.5);
    s.setzeReal48(2077, 2.0);
    return s;
}

QByteArray listenzeile(int i)
{
    // Each line has a number right-aligned in 6 columns, a fixed text, and an amount with two
    // decimals right-aligned in 10 columns. The amount cycles every 100 lines, e.g. i = 205 gives
    // 12.5 + 5 = "17.50".
    QByteArray z = QByteArray::number(i).rightJustified(6, ' ');
    z += "  Kupferrohr 15 mm, hart, Stange 5 m      ";
    z += QByteArray::number(12.5 + i % 100, 'f', 2).rightJustified(10, ' ');
    z += "  Stk";
    return z;
}

// Prints `zeilen` lines; returns the number of pages.
int druckeListe(const QString &pdf, int zeilen)
{
    // The print job records the pages; Print32 wraps it and becomes the engine's Windows output.
    platform::print::Druckauftrag geraet;
    foundation::Print32 p32(geraet);
    p32.xpsDatei = pdf;
    foundation::AusgabeUmgebung u;
    u.windows = &p32;
    foundation::Ausgabe3 eng(u);
    eng.dosdruck = false;
    eng.ausgabe_fragen = false;
    eng.abbruchfenster_anzeigen = false;
    eng.ausgabeziel = 1;
    eng.zorviwahl = 1;
    eng.drucker[1] = pdfSatz();
    // If the output fails to open, 0 pages are returned, and the counter simply adds nothing.
    if (!eng.oeffne_ausgabe(true, {}, false, 1))
        return 0;
    for (int i = 0; i < zeilen; ++i)
        eng.druckeln(listenzeile(i));
    eng.close_drucker();
    // The page count comes from the job's recording, not from the PDF file.
    return int(geraet.aufzeichnung().seiten.size());
}

void BM_Liste1000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    int seiten = 0;
    for (auto _ : state)
        seiten += druckeListe(pdf, 1000);
    // kIsRate divides the summed pages by the elapsed time, which gives pages per second.
    state.counters["Seiten/s"] = benchmark::Counter(seiten, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Liste1000)->Unit(benchmark::kMillisecond);

void BM_Zeilen100000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("gross.pdf"));
    int seiten = 0;
    for (auto _ : state)
        seiten = druckeListe(pdf, 100000);
    state.counters["Seiten"] = seiten;
}
// Two fixed iterations.
BENCHMARK(BM_Zeilen100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // A platform the caller set is kept; otherwise offscreen is used, so no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The GUI application must exist before any benchmark prints.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
