/*
 * Byte-string helpers for code-page text held in QByteArray. They cover case folding, padding,
 * trimming, word splitting, NUL-terminated copies, code-page translation, paths and word wrapping.
 * Each routine first passes its input through cutTo and works on that copy, so the caller's array
 * is untouched. Number formatting and parsing are handed to platform::text.
 */
#include "foundation/tpstring.h"

#include "platform/text/numbers.h"
#include "platform/text/real48.h"
#include "platform/text/shortstring.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace foundation {

using platform::text::cutTo;

namespace {

unsigned char u(char c) { return static_cast<unsigned char>(c); }

// Comparing the unsigned byte keeps bytes 0x80 and above out of the blank class; as a signed char
// they would be negative and thus below 0x20.
bool isBlankOrControl(char c) { return u(c) <= 0x20; }

using ByteTable = std::array<unsigned char, 256>;

constexpr ByteTable identity()
{
    ByteTable t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    return t;
}

constexpr ByteTable makeAsciiToAnsi()
{
    // Both tables start as the identity, so only the listed entries translate and every other byte
    // maps to itself.
    ByteTable t = identity();
    t[0x15] = 0xA7; t[0xF5] = 0xA7; t[0x18] = 0x20; t[0x19] = 0x20;
    t[0x81] = 0xFC; t[0x82] = 0xE9; t[0x83] = 0xE2; t[0x84] = 0xE4;
    t[0x85] = 0xE0; t[0x88] = 0xEA; t[0x8A] = 0xE8; t[0x8E] = 0xC4;
    t[0x94] = 0xF6; t[0x99] = 0xD6; t[0x9A] = 0xDC; t[0xA0] = 0xE1;
    t[0xAE] = 0xAB; t[0xAF] = 0xBB; t[0xB3] = 0x7C; t[0xC4] = 0xD7;
    t[0xE1] = 0xDF; t[0xE6] = 0xB5; t[0xE7] = 0x99; t[0xF8] = 0xB0;
    t[0xFC] = 0xB3; t[0xFD] = 0xB2;
    return t;
}

constexpr ByteTable makeAnsiToAscii()
{
    ByteTable t = identity();
    t[0x99] = 0xE7; t[0xA7] = 0xF5; t[0xAB] = 0xAE; t[0xB0] = 0xF8;
    t[0xB2] = 0xFD; t[0xB3] = 0xFC; t[0xB5] = 0xE6; t[0xBB] = 0xAF;
    t[0xC4] = 0x8E; t[0xD6] = 0x99; t[0xDC] = 0x9A; t[0xDF] = 0xE1;
    t[0xE0] = 0x85; t[0xE1] = 0xA0; t[0xE2] = 0x83; t[0xE4] = 0x84;
    t[0xE8] = 0x8A; t[0xE9] = 0x82; t[0xEA] = 0x88; t[0xF6] = 0x94;
    t[0xFC] = 0x81;
    return t;
}

constexpr ByteTable kAsciiToAnsi = makeAsciiToAnsi();
constexpr ByteTable kAnsiToAscii = makeAnsiToAscii();

QByteArray mapBytes(const QByteArray &s, const ByteTable &table)
{
    QByteArray out = cutTo(s);
    for (char &c : out)
        c = static_cast<char>(table[u(c)]);
    return out;
}

} // namespace

char UpcaseChar(char ch)
{
    // The switch works on the unsigned value because char may be signed. Apart from the three
    // listed bytes, only ASCII a..z change.
    switch (u(ch)) {
    case 0x81: return char(0x9A);
    case 0x84: return char(0x8E);
    case 0x94: return char(0x99);
    default: return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    }
}

char LocaseChar(char ch)
{
    switch (u(ch)) {
    case 0x9A: return char(0x81);
    case 0x8E: return char(0x84);
    case 0x99: return char(0x94);
    default: return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
    }
}

QByteArray StUpcase(const QByteArray &s)
{
    QByteArray out = cutTo(s);
    for (char &c : out)
        c = UpcaseChar(c);
    return out;
}

QByteArray StLocase(const QByteArray &s)
{
    QByteArray out = cutTo(s);
    for (char &c : out)
        c = LocaseChar(c);
    return out;
}

QByteArray Long2Str(std::int32_t l)
{
    return platform::text::formatLong(l);
}

QByteArray PadCh(const QByteArray &s, char ch, int len)
{
    QByteArray out = cutTo(s);
    // Capping len keeps the padded result within kShortStringMax. A negative len, or one not above
    // the current size, returns the copy unchanged.
    len = std::min(len, platform::text::kShortStringMax);
    if (out.size() < len)
        out.append(QByteArray(len - out.size(), ch));
    return out;
}

QByteArray Pad(const QByteArray &s, int len) { return PadCh(s, ' ', len); }

QByteArray LeftPadCh(const QByteArray &s, char ch, int len)
{
    QByteArray out = cutTo(s);
    len = std::min(len, platform::text::kShortStringMax);
    if (out.size() < len)
        out.prepend(QByteArray(len - out.size(), ch));
    return out;
}

QByteArray LeftPad(const QByteArray &s, int len) { return LeftPadCh(s, ' ', len); }

QByteArray TrimTrail(const QByteArray &s)
{
    QByteArray out = cutTo(s);
    qsizetype n = out.size();
    while (n > 0 && isBlankOrControl(out[n - 1]))
        --n;
    out.truncate(n);
    return out;
}

QByteArray TrimLead(const QByteArray &s)
{
    QByteArray out = cutTo(s);
    qsizetype i = 0;
    while (i < out.size() && isBlankOrControl(out[i]))
        ++i;
    return out.mid(i);
}

QByteArray Trim(const QByteArray &s)
{
    return TrimLead(TrimTrail(s));
}

QByteArray ExtractWord(int n, const QByteArray &s, const CharSet &wordDelims)
{
    const QByteArray text = cutTo(s);
    if (n <= 0)
        return {};
    int count = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // Runs of delimiters are skipped before each word is counted. So ExtractWord(2, "a,,bc,d",
        // {','}) returns "bc", and leading or repeated delimiters never produce empty words.
        while (i < text.size() && contains(wordDelims, text[i]))
            ++i;
        if (i >= text.size())
            break;
        ++count;
        const qsizetype start = i;
        while (i < text.size() && !contains(wordDelims, text[i]))
            ++i;
        if (count == n)
            return text.mid(start, i - start);
    }
    return {};
}

int WordCount(const QByteArray &s, const CharSet &wordDelims)
{
    const QByteArray text = cutTo(s);
    // Uses the same scan as ExtractWord, so a word count n is exactly the highest n that
    // ExtractWord answers.
    int count = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && contains(wordDelims, text[i]))
            ++i;
        if (i >= text.size())
            break;
        ++count;
        while (i < text.size() && !contains(wordDelims, text[i]))
            ++i;
    }
    return count;
}

QByteArray PasToStr(const QByteArray &s)
{
    if (s.isEmpty())
        return {};
    // Cutting one byte short leaves room for the NUL, so a 300-byte text gives 254 characters plus
    // NUL, 255 bytes in all.
    QByteArray out = cutTo(s, platform::text::kShortStringMax - 1);
    out.append('\0');
    return out;
}

QByteArray StrToPas(const char *p)
{
    if (!p)
        return {};
    // strnlen examines at most kShortStringMax bytes, so the result never exceeds that length even
    // without a NUL.
    const size_t len = strnlen(p, platform::text::kShortStringMax);
    return QByteArray(p, qsizetype(len));
}

QByteArray StrToPas(const QByteArray &nulTerminated)
{
    const qsizetype nul = nulTerminated.indexOf('\0');
    return cutTo(nul >= 0 ? nulTerminated.left(nul) : nulTerminated);
}

char AsciiToAnsi(char ch) { return static_cast<char>(kAsciiToAnsi[u(ch)]); }
char AnsiToAscii(char ch) { return static_cast<char>(kAnsiToAscii[u(ch)]); }
QByteArray asciitoansistr(const QByteArray &s) { return mapBytes(s, kAsciiToAnsi); }
QByteArray ansitoasciistr(const QByteArray &s) { return mapBytes(s, kAnsiToAscii); }

QByteArray AddBackSlash(const QByteArray &s)
{
    QByteArray out = cutTo(s);
    if (out.isEmpty() || out.endsWith('\\') || out.endsWith('/'))
        return out;
    if (out.size() == 2 && out[1] == ':') // "C:" stays the drive's current folder
        return out;
    // The path with the added backslash goes through cutTo again, because the append can push it
    // past the capacity.
    return cutTo(out + '\\');
}

QByteArray CharStr(char ch, int len)
{
    // Clamping turns a negative len into an empty text.
    len = std::clamp(len, 0, platform::text::kShortStringMax);
    return QByteArray(len, ch);
}

QByteArray Form(const QByteArray &mask, double r)
{
    return cutTo(platform::text::formatMask(cutTo(mask), r));
}

QByteArray Real2Str(double r, int width, int places)
{
    return cutTo(platform::text::formatReal(r, width, places));
}

bool Str2Long(const QByteArray &s, std::int32_t &l)
{
    // Trim lets blanks and control bytes surround the number. On failure l is left unchanged.
    const auto v = platform::text::parseLong(Trim(s));
    if (!v)
        return false;
    l = *v;
    return true;
}

bool Str2Real(const QByteArray &s, double &r)
{
    const auto v = platform::text::parseReal(Trim(s));
    if (!v)
        return false;
    // The value is rounded to what the 6-byte real can hold before it reaches the caller.
    r = platform::text::toReal48Precision(*v);
    return true;
}

void WordWrap(const QByteArray &inSt, QByteArray &outSt, QByteArray &overlap, int margin, bool padToMargin)
{
    const QByteArray in = cutTo(inSt);
    margin = std::clamp(margin, 0, platform::text::kShortStringMax);
    qsizetype end = in.size(); // characters of the first line
    if (in.size() > margin && margin > 0) {
        // Does the word at the margin end there? Then break after it.
        if (in[margin] == ' ') {
            end = margin;
        } else {
            qsizetype b = margin; // look back for the blank before that word
            while (b > 0 && in[b - 1] != ' ')
                --b;
            // b - 1 points at the blank before the word that crosses the margin. For "hello world
            // foo" at margin 8, b is 6 and end is 5, giving "hello" and the overlap "world foo".
            // When no blank is found, the word is split at the margin, so "abcdefghij" at margin 4
            // gives "abcd".
            end = b > 0 ? b - 1 : margin;
        }
        while (end > 0 && in[end - 1] == ' ')
            --end;
        // If trimming removes everything, as with a line of only leading blanks, the text is split
        // at the margin instead of giving an empty line.
        if (end == 0)
            end = margin;
    } else if (margin == 0) {
        // A margin of 0 puts nothing in outSt, and the whole text, without its leading blanks,
        // goes into overlap.
        end = 0;
    }
    outSt = in.left(end);
    qsizetype next = end;
    while (next < in.size() && in[next] == ' ')
        ++next;
    overlap = in.mid(next);
    if (padToMargin && outSt.size() < margin)
        outSt.append(QByteArray(margin - outSt.size(), ' '));
}

} // namespace foundation
