/*
 * Builds rule objects from a class name and reads pixel sizes out of the headers of JPEG, PNG and
 * DIB data. makeLineObject matches one of three class names and applies a height default;
 * readPictureSize dispatches by type to a byte-level header parse. Both return false without a
 * result when the input does not fit, so callers must check the return value before using the
 * sizes.
 */
#include "platform/doc/textobject.h"

namespace doc {

// The name match ignores case and out is assigned only on success; a plain horizontal line keeps
// whatever height it is given.
bool makeLineObject(const QString &className, int32_t w, int32_t h, TextObject &out) {
    TextObject o;
    if (className.compare(QLatin1String("TWPOHorzLine"), Qt::CaseInsensitive) == 0) {
        o.kind = ObjKind::wpobjHorizontalLine;
    } else if (className.compare(QLatin1String("TWPOHorzLineTab"), Qt::CaseInsensitive) == 0) {
        o.kind = ObjKind::wpobjHoriLineZorvi;
        // The single rule defaults only a zero height to 300 twips, while the double rule below
        // also replaces negative heights.
        if (h == 0) h = 300;
    } else if (className.compare(QLatin1String("TWPOHorzDoppelLine"), Qt::CaseInsensitive) == 0) {
        o.kind = ObjKind::wpobjDoppLineZorvi;
        if (h <= 0) h = 300;
    } else {
        return false;
    }
    o.Width = w;
    o.Height = h;
    out = o;
    return true;
}

namespace {
inline int be16(const uchar *p) { return (p[0] << 8) | p[1]; }
inline int64_t be32(const uchar *p) { return (int64_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
// The result passes through int32_t, so bytes FF FF FF FF read as -1 and a negative DIB height can
// be detected.
inline int64_t le32(const uchar *p) { return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)); }

// Walks the JPEG markers from the start-of-image marker to the first start-of-frame segment,
// failing on any byte that is not a marker.
bool jpegSize(const QByteArray &d, int &w, int &h) {
    const auto *p = reinterpret_cast<const uchar *>(d.constData());
    const qsizetype n = d.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const uchar m = p[i + 1];
        // Extra 0xFF fill bytes before a marker are skipped one at a time.
        if (m == 0xFF) { ++i; continue; }
        // SOI, TEM and RST0 to RST7 carry no length field and are only two bytes long.
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { i += 2; continue; }
        const int len = be16(p + i + 2);
        if (len < 2) return false;
        // C0 to CF are frame markers except C4, C8 and CC, which are other segment kinds.
        const bool sof = (m >= 0xC0 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (i + 9 > n) return false;
            // After marker, length and the precision byte, height sits at offset 5 and width at
            // offset 7, both big-endian.
            h = be16(p + i + 5);
            w = be16(p + i + 7);
            return true;
        }
        // The length counts its own two bytes, so the next marker is at i + 2 + len.
        i += 2 + len;
    }
    return false;
}
}  // namespace

bool readPictureSize(PictureType type, const QByteArray &data, int &w, int &h) {
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    switch (type) {
    case PictureType::Jpeg:
        return jpegSize(data, w, h);
    case PictureType::Png:
        // Needs the 8-byte signature and "IHDR" at offset 12; the width is at 16 and the height at
        // 20, big-endian.
        if (data.size() < 24 || !data.startsWith("\x89PNG\r\n\x1a\n") || data.mid(12, 4) != "IHDR") return false;
        if (be32(p + 16) > 1000000 || be32(p + 20) > 1000000) return false;
        w = int(be32(p + 16));
        h = int(be32(p + 20));
        return true;
    case PictureType::Dib: {
        // A DIB may carry the BITMAPFILEHEADER in front.
        qsizetype off = data.startsWith("BM") ? 14 : 0;
        if (data.size() < off + 12) return false;
        const int64_t hs = le32(p + off);
        // A 12-byte header stores 16-bit width and height; larger headers below 40 bytes are
        // refused.
        if (hs == 12) {
            w = p[off + 4] | (p[off + 5] << 8);
            h = p[off + 6] | (p[off + 7] << 8);
            return true;
        }
        if (hs < 40 || data.size() < off + 16) return false;
        const int64_t ww = le32(p + off + 4), hh = le32(p + off + 8);
        if (ww <= 0 || ww > 1000000 || hh == INT32_MIN) return false;
        w = int(ww);
        // A negative height marks a top-down bitmap and is stored as its absolute value; INT32_MIN
        // is excluded earlier because it has no positive counterpart.
        h = int(hh < 0 ? -hh : hh);
        return h <= 1000000;
    }
    default:
        return false;
    }
}

}  // namespace doc
