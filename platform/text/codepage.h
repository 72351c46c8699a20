#pragma once
// Byte <-> Unicode codecs of the code pages at the program's boundaries.
// Every codec is total: each of the 256 bytes decodes to one character, and
// decoding then encoding gives the same byte back. Bytes 0x00..0x7F are ASCII
// (control characters included) in every code page here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::text {

enum class CodePage {
    Windows1252, // "ANSI"
    Latin1,      // ISO-8859-1
    Latin9,      // ISO-8859-15
    Cp850,       // the OS's OEM conversion (DOS Latin-1)
    Cp437,       // DOS US
};

// The character of one byte.
char16_t toUnicode(CodePage page, unsigned char byte);

// The byte of one character; empty when the code page has none for it.
std::optional<unsigned char> fromUnicode(CodePage page, char16_t ch);

// Whole texts. Characters without a byte in the code page (and lone
// surrogates) are written as `replacement`.
QString decode(CodePage page, QByteArrayView bytes);
QByteArray encode(CodePage page, QStringView text, char replacement = '?');

} // namespace platform::text
