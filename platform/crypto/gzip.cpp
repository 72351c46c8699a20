/*
 * Compresses and decompresses gzip in memory with zlib. Compression reuses one deflate stream per
 * thread, resetting it when the level matches and reinitializing it when the level changes or
 * after a failure. Decompression uses a fresh inflate stream per call, reads concatenated members
 * and stops once the output would pass the given limit.
 */
#include "platform/crypto/gzip.h"

#include <zlib.h>

namespace platform::crypto {

namespace {
// deflate's state is a few hundred KB; allocating it per element costs more
// than compressing a small element, so each thread keeps one and resets it.
struct Packer {
    z_stream zs{};
    int stufe = -1;
    bool bereit = false;
    ~Packer()
    {
        if (bereit)
            deflateEnd(&zs);
    }
    bool vorbereiten(int s)
    {
        if (bereit && stufe == s)
            return deflateReset(&zs) == Z_OK;
        if (bereit)
            deflateEnd(&zs);
        zs = z_stream{};
        // windowBits 15 + 16 selects the gzip wrapper; deflate writes a
        // minimal header (no name, no comment, mtime 0).
        bereit = deflateInit2(&zs, s, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        stufe = s;
        return bereit;
    }
};
} // namespace

bool packe_gzip(const QByteArray &eingabe, QByteArray &ausgabe, int stufe)
{
    ausgabe.clear();
    thread_local Packer packer;
    if (!packer.vorbereiten(stufe))
        return false;
    z_stream &zs = packer.zs;
    // deflateBound is the largest compressed size for this input, so one deflate call with
    // Z_FINISH fits and must end with Z_STREAM_END.
    const uLong grenze = deflateBound(&zs, uLong(eingabe.size()));
    ausgabe.resize(qsizetype(grenze));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(eingabe.constData()));
    zs.avail_in = uInt(eingabe.size());
    zs.next_out = reinterpret_cast<Bytef *>(ausgabe.data());
    zs.avail_out = uInt(ausgabe.size());
    const int rc = deflate(&zs, Z_FINISH);
    if (rc != Z_STREAM_END) {
        ausgabe.clear();
        // After a failure the stream is ended and bereit set to false, so the next call runs
        // deflateInit2 again.
        packer.bereit = (deflateEnd(&zs), false);
        return false;
    }
    // total_out counts from the last reset or init, so it is exactly this call's output.
    ausgabe.resize(qsizetype(zs.total_out));
    return true;
}

bool entpacke_gzip(const QByteArray &eingabe, QByteArray &ausgabe, qsizetype maxAusgabe)
{
    ausgabe.clear();
    if (eingabe.isEmpty())
        return false;
    z_stream zs{};
    // windowBits 15 + 16 accepts the gzip wrapper only.
    if (inflateInit2(&zs, 15 + 16) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(eingabe.constData()));
    zs.avail_in = uInt(eingabe.size());
    char puffer[64 * 1024];
    bool ok = false;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef *>(puffer);
        zs.avail_out = sizeof puffer;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const qsizetype n = qsizetype(sizeof puffer - zs.avail_out);
        // The limit is checked before appending, so the output never passes maxAusgabe; ok stays
        // false and the output is cleared.
        if (ausgabe.size() + n > maxAusgabe)
            break;
        ausgabe.append(puffer, n);
        if (rc == Z_STREAM_END) {
            // Input left after a member's end is read as the next member; inflateReset keeps the
            // gzip setting.
            if (zs.avail_in == 0) {
                ok = true;
                break;
            }
            // Another member follows.
            if (inflateReset(&zs) != Z_OK)
                break;
            continue;
        }
        if (rc != Z_OK)
            break;
        // No input left and nothing produced means the data ended in the middle of a member.
        if (zs.avail_in == 0 && n == 0)
            break; // truncated input
    }
    inflateEnd(&zs);
    if (!ok)
        ausgabe.clear();
    return ok;
}

} // namespace platform::crypto
