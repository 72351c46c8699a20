/*
 * Converts between bytes and text for RTF. The Windows-1252 mapping comes from the text layer,
 * codePageOfCharset turns a font charset number into a code page number, and ByteDecoder decodes
 * byte runs of one code page. It handles a few single-byte pages with its own loops and hands all
 * others to a Qt QStringDecoder.
 */
#include "platform/doc/rtfcodepage.h"

#include "platform/text/codepage.h"

#include <QStringDecoder>

namespace doc {

// The Windows-1252 table is the one of the text layer, so RTF and the data
// files agree on every byte.
char16_t cp1252Char(unsigned char b) { return platform::text::toUnicode(platform::text::CodePage::Windows1252, b); }

// An empty result from the text layer's fromUnicode becomes -1.
int cp1252Byte(char16_t c) {
    const auto b = platform::text::fromUnicode(platform::text::CodePage::Windows1252, c);
    return b ? int(*b) : -1;
}

// Unknown charsets, and any charset not listed, yield 0, which callers read as "use the document's
// code page".
int codePageOfCharset(int charset) {
    switch (charset) {
    case 2: return -2;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

// Code pages 1252, -2, 0 and 28591 are decoded by the loops in decode, so no Qt decoder is made
// for them. Other pages are named the way Qt expects: 850 becomes "IBM850" and 1251 becomes
// "windows-1251".
ByteDecoder::ByteDecoder(int codePage) : cp_(codePage) {
    if (cp_ == 1252 || cp_ == -2 || cp_ == 0 || cp_ == 28591) return;
    QByteArray name = cp_ == 10000 ? QByteArray("macintosh")
                    : cp_ == 437 || cp_ == 850 ? "IBM" + QByteArray::number(cp_)
                    : cp_ == 65001 ? QByteArray("UTF-8")
                    : cp_ == 932 ? QByteArray("Shift_JIS")
                    : "windows-" + QByteArray::number(cp_);
    // Stateless: each decode call starts fresh, so a multi-byte sequence split across two calls is
    // not joined.
    auto dec = std::make_shared<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
    // If Qt does not know the name, impl_ stays empty and decode falls back to the Windows-1252
    // table for this code page.
    if (dec->isValid()) impl_ = dec;
}

// Appends to `out`. The fallback path grows `out` by n and writes exactly one character per byte.
void ByteDecoder::decode(const char *data, qsizetype n, QString &out) {
    if (impl_) {
        out += static_cast<QStringDecoder *>(impl_.get())->decode(QByteArrayView(data, n));
        return;
    }
    const qsizetype base = out.size();
    out.resize(base + n);
    QChar *d = out.data() + base;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    if (cp_ == -2) {
        // Symbol bytes below 0x20 stay control characters; every other byte b becomes U+F000 + b,
        // so 0x41 gives U+F041.
        for (qsizetype i = 0; i < n; ++i) d[i] = QChar(char16_t(p[i] < 0x20 ? p[i] : 0xF000 + p[i]));
    } else if (cp_ == 28591) {
        // In this page each byte value equals its code point.
        for (qsizetype i = 0; i < n; ++i) d[i] = QChar(char16_t(p[i]));
    } else {
        for (qsizetype i = 0; i < n; ++i) d[i] = QChar(cp1252Char(p[i]));
    }
}

}  // namespace doc
