// Transfer data part: gzip, PKCS#7 enveloped data (3DES), Base64 with line
// feeds, for 10 KB, 1 MB and 10 MB of XML. Target: at least 39 MB/s.
// Beside it the same data through "gzip -6 | openssl cms -encrypt -des3"
// (two processes, no shell) as a yardstick.

#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/crypto/selbstsigniert.h"
#include "platform/crypto/umschlag.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace cr = platform::crypto;

namespace {

// XML of payroll-like rows; numbers vary so gzip has real work.
QByteArray nutzdaten(qsizetype groesse)
{
    // The fixed seed makes every call return the same bytes for a given size, so all runs and both
    // benchmarks compress identical input.
    QRandomGenerator rng(4711);
    QByteArray x = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><DatenTeil>";
    while (x.size() < groesse) {
        x += "<Nutzdatenblock><Mitarbeiter>" + QByteArray::number(rng.bounded(100000)) + "</Mitarbeiter><Kz42>"
            + QByteArray::number(rng.bounded(1000000) / 100.0, 'f', 2) + "</Kz42><Name>Muster"
            + QByteArray::number(rng.bounded(1000)) + "</Name></Nutzdatenblock>";
    }
    // Whole rows are appended, so the loop usually overshoots; truncating brings the buffer back
    // to exactly groesse bytes, which SetBytesProcessed then counts.
    x.truncate(groesse);
    return x;
}

// Shared setup for both benchmarks: a self-signed RSA-2048 certificate valid for one day, a 3DES
// key, and the certificate written as a PEM file in a temporary directory for the openssl command
// line.
struct Umgebung {
    cr::Zertifikat zert;
    QByteArray key, iv;
    QTemporaryDir dir;
    QString zertPem;

    Umgebung()
    {
        const cr::PrivaterSchluessel k = cr::PrivaterSchluessel::erzeugeRsa(2048);
        cr::ZertifikatAntrag a;
        a.name = {{"CN", "Benchmark-Finanzamt"}};
        a.seriennummer = "1";
        a.gueltigAb = QDateTime::currentDateTimeUtc();
        a.gueltigBis = a.gueltigAb.addDays(1);
        zert = cr::erzeuge_selbstsigniert(a, k);
        cr::erzeuge_des3_schluessel(key, iv);
        zertPem = dir.filePath("fa.pem");
        QFile f(zertPem);
        f.open(QIODevice::WriteOnly);
        // The PEM file wraps the certificate's DER in Base64 lines between the BEGIN and END
        // lines; openssl reads the recipient from this file.
        f.write("-----BEGIN CERTIFICATE-----\n" + cr::base64_mit_zeilen(zert.der())
                + "\n-----END CERTIFICATE-----\n");
    }
};

// The function-local static builds the environment once, on the first call; that call comes before
// the timed loop, so key generation is never measured.
Umgebung &umgebung()
{
    static Umgebung u;
    return u;
}

void BM_DatenteilVerschluesseln(benchmark::State &state)
{
    Umgebung &u = umgebung();
    // state.range(0) is the size from Arg: 10 << 10 = 10,240, 1 << 20 = 1,048,576 and 10 << 20 =
    // 10,485,760 bytes.
    const QByteArray daten = nutzdaten(state.range(0));
    for (auto _ : state) {
        QByteArray gz, der, iv;
        cr::packe_gzip(daten, gz);
        // Each iteration draws a fresh IV, while the key from the environment stays the same.
        cr::erzeuge_zufall(iv, cr::kDes3IvLaenge);
        cr::verschluessele_umschlag(gz, u.key, iv, {u.zert}, der);
        QByteArray b64 = cr::base64_mit_zeilen(der);
        benchmark::DoNotOptimize(b64.data());
    }
    // Throughput counts plaintext bytes, not the Base64 output.
    state.SetBytesProcessed(state.iterations() * daten.size());
}

void BM_GzipOpensslCmsKommandozeile(benchmark::State &state)
{
    Umgebung &u = umgebung();
    const QByteArray daten = nutzdaten(state.range(0));
    for (auto _ : state) {
        QProcess gzip, cms;
        // gzip's standard output feeds openssl's standard input directly, with no shell in
        // between.
        gzip.setStandardOutputProcess(&cms);
        gzip.start("gzip", {"-6", "-n", "-c"});
        cms.start("openssl", {"cms", "-encrypt", "-des3", "-binary", "-outform", "PEM", u.zertPem});
        gzip.write(daten);
        // Closing the write channel gives gzip end of input; gzip then ends, which ends openssl's
        // input in turn.
        gzip.closeWriteChannel();
        gzip.waitForFinished(-1);
        cms.waitForFinished(-1);
        // A non-zero exit marks the benchmark as failed and leaves the loop.
        if (cms.exitCode() != 0) {
            state.SkipWithError("openssl cms fehlgeschlagen");
            break;
        }
        QByteArray out = cms.readAllStandardOutput();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * daten.size());
}

} // namespace

BENCHMARK(BM_DatenteilVerschluesseln)->Arg(10 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
// Real time is needed because the work runs in child processes, whose CPU time this process does
// not count.
BENCHMARK(BM_GzipOpensslCmsKommandozeile)->Arg(10 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
