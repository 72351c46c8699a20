#pragma once
// gzip (RFC 1952) in memory: header without file name or comment, zlib level 6,
// default strategy. Decompression is bounded so a hostile answer cannot
// exhaust memory.

#include <QByteArray>

namespace platform::crypto {

constexpr qsizetype kGzipMaxAusgabe = qsizetype(1) << 30; // 1 GiB

// Compresses data into one gzip member. False only on an internal zlib error.
bool packe_gzip(const QByteArray &eingabe, QByteArray &ausgabe, int stufe = 6);

// Decompresses one or more concatenated gzip members. False on damaged data or
// when the output would pass maxAusgabe; the output is then empty.
bool entpacke_gzip(const QByteArray &eingabe, QByteArray &ausgabe, qsizetype maxAusgabe = kGzipMaxAusgabe);

} // namespace platform::crypto
