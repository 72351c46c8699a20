/*
 * Tests the byte-string helpers of foundation/tpstring: case tables, the two code-page
 * conversions, padding, trimming, word extraction, NUL-terminated copies, paths, number formatting
 * and word wrap. Most helpers work on short strings of at most 255 bytes, and several tests check
 * that longer results are cut to that length. b() and bytes() build byte arrays from integer
 * values, so high bytes can be written as numbers.
 */
#include "foundation/tpstring.h"

#include <QList>

#include <gtest/gtest.h>

#include <map>

using namespace foundation;

namespace {

char b(int v) { return static_cast<char>(v); }
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int v : list)
        out.append(b(v));
    return out;
}

TEST(CaseTables, EveryByte)
{
    // Besides ASCII letters only these three pairs change case; every other byte must map to
    // itself.
    const std::map<int, int> up = {{0x81, 0x9A}, {0x84, 0x8E}, {0x94, 0x99}};
    const std::map<int, int> down = {{0x9A, 0x81}, {0x8E, 0x84}, {0x99, 0x94}};
    for (int c = 0; c < 256; ++c) {
        int expectUp = c >= 'a' && c <= 'z' ? c - 32 : (up.count(c) ? up.at(c) : c);
        int expectDown = c >= 'A' && c <= 'Z' ? c + 32 : (down.count(c) ? down.at(c) : c);
        EXPECT_EQ(static_cast<unsigned char>(UpcaseChar(b(c))), expectUp) << c;
        EXPECT_EQ(static_cast<unsigned char>(LocaseChar(b(c))), expectDown) << c;
    }
}

TEST(CaseTables, DosUmlautsChangeAnsiUmlautsAndSharpSStay)
{
    // Bytes from the three pairs change case, while the listed high bytes must stay as they are in
    // both directions.
    EXPECT_EQ(StUpcase(bytes({0x84, 0x94, 0x81, 'x'})), bytes({0x8E, 0x99, 0x9A, 'X'}));
    const QByteArray ansi = bytes({0xE4, 0xF6, 0xFC, 0xC4, 0xD6, 0xDC, 0xE1});
    EXPECT_EQ(StUpcase(ansi), ansi);
    EXPECT_EQ(StLocase(ansi), ansi);
    EXPECT_EQ(StLocase(bytes({0x8E, 0x99, 0x9A, 'X'})), bytes({0x84, 0x94, 0x81, 'x'}));
}

// The suite's own conversion tables, byte by byte.
const std::map<int, int> kDosToAnsi = {
    {0x15, 0xA7}, {0xF5, 0xA7}, {0x18, 0x20}, {0x19, 0x20}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE2},
    {0x84, 0xE4}, {0x85, 0xE0}, {0x88, 0xEA}, {0x8A, 0xE8}, {0x8E, 0xC4}, {0x94, 0xF6}, {0x99, 0xD6},
    {0x9A, 0xDC}, {0xA0, 0xE1}, {0xAE, 0xAB}, {0xAF, 0xBB}, {0xB3, 0x7C}, {0xC4, 0xD7}, {0xE1, 0xDF},
    {0xE6, 0xB5}, {0xE7, 0x99}, {0xF8, 0xB0}, {0xFC, 0xB3}, {0xFD, 0xB2}};
// This table has fewer entries than kDosToAnsi because several DOS bytes share a target: 0x15 and
// 0xF5 both map to 0xA7, and 0x18 and 0x19 both map to 0x20.
const std::map<int, int> kAnsiToDos = {
    {0x99, 0xE7}, {0xA7, 0xF5}, {0xAB, 0xAE}, {0xB0, 0xF8}, {0xB2, 0xFD}, {0xB3, 0xFC}, {0xB5, 0xE6},
    {0xBB, 0xAF}, {0xC4, 0x8E}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1}, {0xE0, 0x85}, {0xE1, 0xA0},
    {0xE2, 0x83}, {0xE4, 0x84}, {0xE8, 0x8A}, {0xE9, 0x82}, {0xEA, 0x88}, {0xF6, 0x94}, {0xFC, 0x81}};

TEST(CodePageTables, EveryByteOfBothTables)
{
    // The counts catch an entry lost from either table.
    ASSERT_EQ(kDosToAnsi.size(), 26u);
    ASSERT_EQ(kAnsiToDos.size(), 21u);
    // A short string holds 255 bytes: convert the 256 bytes in two halves.
    QByteArray low, high;
    for (int c = 0; c < 128; ++c) {
        low.append(b(c));
        high.append(b(c + 128));
    }
    // Converting each half separately keeps both inputs at 128 bytes, below the 255-byte limit,
    // and concatenating the results puts the result for byte c at index c.
    const QByteArray toAnsi = asciitoansistr(low) + asciitoansistr(high);
    const QByteArray toDos = ansitoasciistr(low) + ansitoasciistr(high);
    ASSERT_EQ(toAnsi.size(), 256);
    ASSERT_EQ(toDos.size(), 256);
    // A 300-byte input is cut to 255 bytes.
    EXPECT_EQ(asciitoansistr(QByteArray(300, 'x')).size(), 255);
    for (int c = 0; c < 256; ++c) {
        const int ansi = kDosToAnsi.count(c) ? kDosToAnsi.at(c) : c;
        const int dos = kAnsiToDos.count(c) ? kAnsiToDos.at(c) : c;
        EXPECT_EQ(static_cast<unsigned char>(AsciiToAnsi(b(c))), ansi) << "DOS byte " << c;
        EXPECT_EQ(static_cast<unsigned char>(toAnsi[c]), ansi) << "DOS byte " << c;
        EXPECT_EQ(static_cast<unsigned char>(AnsiToAscii(b(c))), dos) << "ANSI byte " << c;
        EXPECT_EQ(static_cast<unsigned char>(toDos[c]), dos) << "ANSI byte " << c;
    }
}

TEST(CodePageTables, DosToAnsiAndBackKeepsTheFirstTableExceptItsFiveOneWayBytes)
{
    // A DOS byte comes back unless its target maps elsewhere or nowhere: 0x15 goes to 0xA7 and
    // back to 0xF5, and 0x18 and 0x19 go to 0x20, which has no reverse entry. 0xB3 and 0xC4
    // likewise reach 0x7C and 0xD7, which have no reverse entry.
    const std::map<int, int> changed = {{0x15, 0xF5}, {0x18, 0x20}, {0x19, 0x20}, {0xB3, 0x7C}, {0xC4, 0xD7}};
    for (const auto &[dos, ansi] : kDosToAnsi) {
        const QByteArray back = ansitoasciistr(asciitoansistr(QByteArray(1, b(dos))));
        const int expected = changed.count(dos) ? changed.at(dos) : dos;
        EXPECT_EQ(static_cast<unsigned char>(back[0]), expected) << "DOS byte " << dos;
    }
}

TEST(Padding, NeverShortens)
{
    // Pad and LeftPad only lengthen: a target shorter than the text returns the text unchanged,
    // and any result is cut to 255 bytes.
    EXPECT_EQ(Pad("abc", 2), "abc");
    EXPECT_EQ(Pad("abc", 5), "abc  ");
    EXPECT_EQ(PadCh("ab", '.', 4), "ab..");
    EXPECT_EQ(LeftPad("abc", 2), "abc");
    EXPECT_EQ(LeftPad("7", 3), "  7");
    EXPECT_EQ(LeftPadCh("7", '0', 3), "007");
    EXPECT_EQ(Pad("", 0), "");
    EXPECT_EQ(Pad("x", 300).size(), 255);
}

TEST(Trim, ControlCharactersAndBlanksOnlyAtTheEnds)
{
    EXPECT_EQ(Trim(" \t\r\n \t"), "");
    // Bytes below the blank, such as NUL and 0x1F, are trimmed, while high bytes such as 0xA0 and
    // 0xFF are kept.
    EXPECT_EQ(Trim(QByteArray("\0a b\x1f", 5)), "a b");
    EXPECT_EQ(Trim(bytes({0xA0, 'x', ' '})), bytes({0xA0, 'x'}));
    EXPECT_EQ(TrimLead("  a  "), "a  ");
    EXPECT_EQ(TrimTrail("  a \r\n"), "  a");
    EXPECT_EQ(TrimLead(bytes({0xFF, ' '})), bytes({0xFF, ' '}));
}

TEST(Words, ExtractWordAndWordCount)
{
    const CharSet semicolon = charSet(";");
    const QByteArray s = "a;;b;c";
    // A run of delimiters counts as one and leading delimiters are skipped, so 'a;;b;c' has three
    // words; index 0 or an index past the last word gives an empty string.
    EXPECT_EQ(ExtractWord(1, s, semicolon), "a");
    EXPECT_EQ(ExtractWord(2, s, semicolon), "b");
    EXPECT_EQ(ExtractWord(3, s, semicolon), "c");
    EXPECT_EQ(ExtractWord(4, s, semicolon), "");
    EXPECT_EQ(ExtractWord(0, s, semicolon), "");
    EXPECT_EQ(ExtractWord(1, ";;x;", semicolon), "x");
    EXPECT_EQ(ExtractWord(1, "", semicolon), "");
    EXPECT_EQ(WordCount(s, semicolon), 3);
    EXPECT_EQ(WordCount(";;;", semicolon), 0);
    EXPECT_EQ(WordCount("Mueller", charSet(" ")), 1);
    EXPECT_EQ(WordCount("  Hans  Mueller ", charSet(" ")), 2);
    // Any byte of the set separates, so ', ' and ';' split alike.
    EXPECT_EQ(ExtractWord(2, "eins, zwei;drei", charSet(" ,;")), "zwei");
}

TEST(NulTerminated, PasToStrAndStrToPas)
{
    // PasToStr appends a NUL, so 'abc' becomes four bytes; an empty input gives an empty array
    // without the NUL.
    const QByteArray p = PasToStr("abc");
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p.at(3), '\0');
    EXPECT_STREQ(p.constData(), "abc");
    EXPECT_TRUE(PasToStr("").isEmpty());
    EXPECT_EQ(PasToStr(QByteArray(255, 'x')).size(), 255); // 254 characters and the NUL

    EXPECT_EQ(StrToPas("hallo"), "hallo");
    // A null pointer gives an empty string; an embedded NUL ends the copy, and input past 255
    // bytes is cut.
    EXPECT_EQ(StrToPas(static_cast<const char *>(nullptr)), "");
    EXPECT_EQ(StrToPas(QByteArray(300, 'y').constData()).size(), 255);
    EXPECT_EQ(StrToPas(QByteArray("ab\0cd", 5)), "ab");
}

TEST(Paths, AddBackSlash)
{
    // A backslash is added only when missing; a trailing slash, an empty path or a bare 'C:' is
    // left unchanged.
    EXPECT_EQ(AddBackSlash("C:\\ZORVI"), "C:\\ZORVI\\");
    EXPECT_EQ(AddBackSlash("C:\\ZORVI\\"), "C:\\ZORVI\\");
    EXPECT_EQ(AddBackSlash("/srv/zorvi/"), "/srv/zorvi/");
    EXPECT_EQ(AddBackSlash(""), "");
    EXPECT_EQ(AddBackSlash("C:"), "C:");
    EXPECT_EQ(AddBackSlash(QByteArray(255, 'd')).size(), 255);
}

TEST(Numbers, Long2StrCharStrAndParsing)
{
    EXPECT_EQ(Long2Str(0), "0");
    // The most negative 32-bit value is written in full; a negative count in CharStr gives an
    // empty string.
    EXPECT_EQ(Long2Str(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(CharStr(b(0xC4), 53), QByteArray(53, b(0xC4)));
    EXPECT_EQ(CharStr('=', 300).size(), 255);
    EXPECT_EQ(CharStr('-', -1), "");

    std::int32_t l = 99;
    // Blanks around the number are allowed; a fraction, an empty text or a value beyond 32 bits
    // fails and leaves the target as it was.
    EXPECT_TRUE(Str2Long(" 42 ", l));
    EXPECT_EQ(l, 42);
    EXPECT_FALSE(Str2Long("4.2", l));
    EXPECT_FALSE(Str2Long("", l));
    EXPECT_FALSE(Str2Long("3000000000", l));
    EXPECT_EQ(l, 42); // unchanged on failure

    double r = 7;
    EXPECT_TRUE(Str2Real("1.5", r));
    EXPECT_DOUBLE_EQ(r, 1.5);
    // Only a dot is accepted as the decimal separator.
    EXPECT_FALSE(Str2Real("1,5", r));
    EXPECT_DOUBLE_EQ(r, 1.5);

    // Real2Str right-aligns to the width and rounds half away from zero, so -0.005 gives -0.01;
    // Form rounds to the places of its '#' picture, so 123456.7 becomes 123457 in nine places.
    EXPECT_EQ(Real2Str(1234.567, 10, 2), "   1234.57");
    EXPECT_EQ(Real2Str(-0.005, 6, 2), " -0.01");
    EXPECT_EQ(Form("#########", 123456.7), "   123457");
    EXPECT_EQ(Form("##", 7), " 7");
}

TEST(WordWrap, LinesOfAMarginAsTheLayoutLoopUsesThem)
{
    const QByteArray text = "Lieferung und Montage einer Heizungsanlage mit Brennwertkessel, "
                            "Speicher und Regelung nach Vorgabe des Kunden";
    QByteArray rest = text;
    QByteArray line, overlap;
    QList<QByteArray> lines;
    // Texts of up to 42 bytes fit on the last line, so the loop stops there. Each line is padded
    // to 43 because the last argument asks for padding, and overlap must shrink on each pass or
    // the loop would never end.
    while (rest.size() > 42) {
        WordWrap(rest, line, overlap, 43, true);
        ASSERT_EQ(line.size(), 43);
        ASSERT_LT(overlap.size(), rest.size()) << "no progress";
        lines.append(line.trimmed());
        rest = overlap;
    }
    lines.append(rest);
    // Joining the trimmed lines with single blanks must give the original, which holds only if
    // every break fell on one blank between words.
    EXPECT_EQ(lines.join(' '), text); // no word lost, none split
    for (const QByteArray &l : lines)
        EXPECT_LE(l.size(), 43);
}

TEST(WordWrap, EdgeCases)
{
    QByteArray out, overlap;
    // Without padding a short text comes back unchanged with an empty overlap.
    WordWrap("kurz", out, overlap, 10, false);
    EXPECT_EQ(out, "kurz");
    EXPECT_EQ(overlap, "");

    WordWrap("kurz", out, overlap, 10, true);
    EXPECT_EQ(out, "kurz      ");

    WordWrap("abcdefghijklmnop qr", out, overlap, 10, false); // one word past the margin is split
    EXPECT_EQ(out, "abcdefghij");
    EXPECT_EQ(overlap, "klmnop qr");

    WordWrap("abc defghij klm", out, overlap, 11, false); // word ends exactly at the margin
    EXPECT_EQ(out, "abc defghij");
    EXPECT_EQ(overlap, "klm");

    // Several blanks at the break are dropped from both the line and the overlap.
    WordWrap("abc   defghijkl", out, overlap, 8, false);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(overlap, "defghijkl");
}

} // namespace
