/*
 * Base64 with line feeds for writing and strict decoding for reading: base64_mit_zeilen encodes
 * with Qt and zeilen_umbrechen adds the feeds, while base64_lesen drops CR and LF and decodes with
 * Qt aborting on errors.
 */
#include "platform/crypto/base64.h"

namespace platform::crypto {

QByteArray base64_mit_zeilen(const QByteArray &daten, int zeilenlaenge)
{
    return zeilen_umbrechen(daten.toBase64(), zeilenlaenge);
}

QByteArray zeilen_umbrechen(const QByteArray &b, int zeilenlaenge)
{
    QByteArray out;
    out.reserve(b.size() + b.size() / zeilenlaenge + 1);
    for (qsizetype i = 0; i < b.size(); i += zeilenlaenge) {
        const qsizetype n = qMin<qsizetype>(zeilenlaenge, b.size() - i);
        out.append(b.constData() + i, n);
        // Only full lines get a feed: 130 characters at 64 give 64, feed, 64, feed, 2; exactly 128
        // end with a feed.
        if (n == zeilenlaenge)
            out.append('\n');
    }
    return out;
}

bool base64_lesen(const QByteArray &text, QByteArray &daten)
{
    daten.clear();
    QByteArray rein;
    rein.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            rein.append(c);
    // Line breaks are removed first, so they are accepted anywhere; a length not divisible by 4 is
    // refused before decoding, and daten stays empty on any failure.
    if (rein.size() % 4 != 0)
        return false;
    auto r = QByteArray::fromBase64Encoding(rein, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    daten = *r;
    return true;
}

} // namespace platform::crypto
