/*
 * Checks the code page codecs in both directions. A parameterised suite runs every listed code
 * page through all 256 bytes and through text with characters it lacks; plain tests compare single
 * bytes with known characters and encode a German sentence.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform::text;

namespace {

const CodePage kAll[] = {CodePage::Windows1252, CodePage::Latin1, CodePage::Latin9, CodePage::Cp850, CodePage::Cp437};

class EveryCodePage : public ::testing::TestWithParam<CodePage> {};

TEST_P(EveryCodePage, AllBytesDecodeToDistinctCharactersAndRoundTrip)
{
    const CodePage page = GetParam();
    std::set<char16_t> seen;
    // Since every byte must decode to a character not seen before and encode back to itself, each
    // code page maps its 256 bytes one-to-one onto 256 characters.
    for (int b = 0; b < 256; ++b) {
        const char16_t ch = toUnicode(page, static_cast<unsigned char>(b));
        EXPECT_TRUE(seen.insert(ch).second) << "byte " << b << " decodes to a character already taken";
        const auto back = fromUnicode(page, ch);
        ASSERT_TRUE(back.has_value()) << "byte " << b;
        EXPECT_EQ(*back, b);
    }

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // The same round trip through the whole-text functions.
    EXPECT_EQ(encode(page, decode(page, all)), all);
}

TEST_P(EveryCodePage, CharactersOutsideTheCodePageBecomeTheReplacement)
{
    // CJK and an emoji (a surrogate pair: one replacement, not two).
    const QString text = QStringLiteral("a\u4E2D") + QString::fromUcs4(U"\U0001F600") + "b";
    EXPECT_EQ(encode(GetParam(), text), QByteArray("a??b"));
    // A lone high surrogate is replaced as well, here by the given '_'.
    EXPECT_EQ(encode(GetParam(), QString(QChar(0xD800)), '_'), QByteArray("_")); // lone surrogate
}

// Runs both parameterised tests once for each of the five code pages in kAll.
INSTANTIATE_TEST_SUITE_P(CodePages, EveryCodePage, ::testing::ValuesIn(kAll));

// One expected pairing of byte and character in a code page.
struct Anchor {
    CodePage page;
    unsigned char byte;
    char16_t ch;
};

TEST(CodePage, KnownCharacters)
{
    const Anchor anchors[] = {
        {CodePage::Windows1252, 0x80, 0x20AC}, // €
        {CodePage::Windows1252, 0x81, 0x0081}, // undefined: the C1 control
        {CodePage::Windows1252, 0x8D, 0x008D},
        {CodePage::Windows1252, 0x8F, 0x008F},
        {CodePage::Windows1252, 0x90, 0x0090},
        {CodePage::Windows1252, 0x9D, 0x009D},
        {CodePage::Windows1252, 0x84, 0x201E}, // „
        {CodePage::Windows1252, 0x93, 0x201C}, // "
        {CodePage::Windows1252, 0x9F, 0x0178}, // Ÿ
        {CodePage::Windows1252, 0xE4, 0x00E4}, // ä
        {CodePage::Latin1, 0x80, 0x0080},
        {CodePage::Latin1, 0xA4, 0x00A4}, // ¤
        {CodePage::Latin9, 0xA4, 0x20AC}, // €
        {CodePage::Latin9, 0xA6, 0x0160}, // Š
        {CodePage::Latin9, 0xBC, 0x0152}, // Œ
        {CodePage::Latin9, 0xDF, 0x00DF}, // ß
        {CodePage::Cp850, 0x81, 0x00FC},  // ü
        {CodePage::Cp850, 0x84, 0x00E4},  // ä
        {CodePage::Cp850, 0x8E, 0x00C4},  // Ä
        {CodePage::Cp850, 0x94, 0x00F6},  // ö
        {CodePage::Cp850, 0x99, 0x00D6},  // Ö
        {CodePage::Cp850, 0x9A, 0x00DC},  // Ü
        {CodePage::Cp850, 0xE1, 0x00DF},  // ß
        {CodePage::Cp850, 0xF5, 0x00A7},  // §
        {CodePage::Cp850, 0xD5, 0x0131},  // dotless i
        {CodePage::Cp850, 0xC4, 0x2500},  // ─
        {CodePage::Cp850, 0x15, 0x0015},  // controls stay controls
        {CodePage::Cp437, 0x9B, 0x00A2},  // ¢
        {CodePage::Cp437, 0xE1, 0x00DF},  // ß
        {CodePage::Cp437, 0xC4, 0x2500},  // ─
        {CodePage::Cp437, 0xFB, 0x221A},  // √
    };
    // Each anchor is checked in both directions; SCOPED_TRACE names the page number and byte of a
    // failing pair.
    for (const Anchor &a : anchors) {
        SCOPED_TRACE(testing::Message() << "page " << int(a.page) << " byte " << int(a.byte));
        EXPECT_EQ(toUnicode(a.page, a.byte), a.ch);
        EXPECT_EQ(fromUnicode(a.page, a.ch), a.byte);
    }
}

TEST(CodePage, GermanTextThroughTheOemCodePage)
{
    const QString text = QStringLiteral("Größe: 5 € für Übermaß");
    // The umlauts and ß become single bytes, and the euro sign, which has no Cp850 byte, becomes
    // '?'. The literal is split so a hex escape does not swallow the letters after it.
    EXPECT_EQ(encode(CodePage::Cp850, text), QByteArray("Gr\x94\xE1" "e: 5 ? f\x81r \x9A" "berma\xE1"));
    // Windows-1252 has a byte for each character of this text, so it comes back unchanged.
    EXPECT_EQ(decode(CodePage::Windows1252, encode(CodePage::Windows1252, text)), text);
}

} // namespace
