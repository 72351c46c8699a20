/*
 * Checks gzip packing and unpacking (round trips, header bytes, reading by the gzip tool, refusing
 * damaged, truncated or oversized input) and Base64 with line feeds, where a line feed follows
 * each full 64-character line and reading ignores CR and LF but refuses other characters.
 */
#include "platform/crypto/base64.h"
#include "platform/crypto/gzip.h"
#include "platform/crypto/tests/testpki.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace platform::crypto;

TEST(Gzip, RoundTripAndHeaderWithoutName)
{
    const QByteArray text = QByteArray("<DatenTeil>Lohnsteueranmeldung</DatenTeil>").repeated(200);
    QByteArray gz;
    ASSERT_TRUE(packe_gzip(text, gz));
    // 18 bytes is the smallest gzip member: a 10-byte header plus an 8-byte trailer of CRC-32 and
    // length.
    ASSERT_GE(gz.size(), 18);
    EXPECT_EQ(quint8(gz[0]), 0x1f);
    EXPECT_EQ(quint8(gz[1]), 0x8b);
    EXPECT_EQ(quint8(gz[2]), 8);    // deflate
    EXPECT_EQ(quint8(gz[3]), 0);    // no FNAME, no FCOMMENT, no extra
    QByteArray zurueck;
    ASSERT_TRUE(entpacke_gzip(gz, zurueck));
    EXPECT_EQ(zurueck, text);
}

TEST(Gzip, ReadableByTheGzipTool)
{
    QTemporaryDir dir;
    const QByteArray text = "Grüße aus der Werkstatt\n";
    QByteArray gz;
    ASSERT_TRUE(packe_gzip(text, gz));
    ASSERT_TRUE(testpki::schreibe(dir.filePath("x.gz"), gz));
    const auto e = testpki::run("gzip", {"-dc", dir.filePath("x.gz")});
    ASSERT_EQ(e.exitCode, 0) << e.err.constData();
    EXPECT_EQ(e.out, text);
}

TEST(Gzip, EmptyInputCompressesToAValidMember)
{
    QByteArray gz, zurueck;
    ASSERT_TRUE(packe_gzip({}, gz));
    EXPECT_TRUE(entpacke_gzip(gz, zurueck));
    EXPECT_TRUE(zurueck.isEmpty());
}

TEST(Gzip, DamagedTruncatedAndOversizedInputIsRefused)
{
    QByteArray gz;
    ASSERT_TRUE(packe_gzip(QByteArray(100000, 'a'), gz));
    QByteArray out;
    EXPECT_FALSE(entpacke_gzip(gz.left(gz.size() / 2), out));
    EXPECT_TRUE(out.isEmpty());
    QByteArray kaputt = gz;
    // The trailer's last eight bytes are CRC-32 then length, so the byte at size-6 lies inside the
    // CRC.
    kaputt[kaputt.size() - 6] = char(kaputt[kaputt.size() - 6] ^ 0xff); // CRC
    EXPECT_FALSE(entpacke_gzip(kaputt, out));
    EXPECT_FALSE(entpacke_gzip("kein gzip", out));
    // A small member that expands past the limit is cut off, not buffered whole.
    EXPECT_FALSE(entpacke_gzip(gz, out, 50000));
    EXPECT_TRUE(out.isEmpty());
}

TEST(Base64, LineFeedAfterEvery64Characters)
{
    struct Fall {
        int bytes;
        int laenge;     // Base64 characters
        int zeilen;     // line feeds
        bool lfAmEnde;
    };
    const Fall faelle[] = {
        {45, 60, 0, false},
        {47, 64, 1, true},  // 64 characters including fill: ends with LF
        {48, 64, 1, true},
        {49, 68, 1, false}, // one character past the line: no LF at the end
        {96, 128, 2, true},
        {0, 0, 0, false},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.bytes);
        QByteArray daten(f.bytes, '\x5a');
        const QByteArray b = base64_mit_zeilen(daten);
        EXPECT_EQ(b.size(), f.laenge + f.zeilen);
        EXPECT_EQ(b.count('\n'), f.zeilen);
        EXPECT_EQ(!b.isEmpty() && b.endsWith('\n'), f.lfAmEnde);
        for (const QByteArray &zeile : b.split('\n'))
            EXPECT_LE(zeile.size(), 64);
        QByteArray zurueck;
        ASSERT_TRUE(base64_lesen(b, zurueck));
        EXPECT_EQ(zurueck, daten);
    }
}

TEST(Base64, LineRuleAt64And65Characters)
{
    struct Fall {
        int laenge;
        QByteArray erwartetesEnde;
        int zeilen;
    };
    // At 65 characters the first line feed sits at index 64 and one 'A' follows; at 129, two full
    // lines each end with a line feed before the last 'A'.
    const Fall faelle[] = {{63, "A", 0}, {64, "A\n", 1}, {65, "A\nA", 1}, {128, "A\n", 2}, {129, "\nA", 2}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.laenge);
        const QByteArray r = zeilen_umbrechen(QByteArray(f.laenge, 'A'));
        EXPECT_TRUE(r.endsWith(f.erwartetesEnde));
        EXPECT_EQ(r.count('\n'), f.zeilen);
        EXPECT_EQ(r.size(), f.laenge + f.zeilen);
        if (f.laenge > 64) {
            EXPECT_EQ(r.indexOf('\n'), 64);
        }
    }
}

TEST(Base64, ReadingSkipsCrLfAndRefusesGarbage)
{
    QByteArray out;
    // "SGFs" and "bG8=" decode to "Hallo" once the CR LF pairs are skipped.
    EXPECT_TRUE(base64_lesen("SGFs\r\nbG8=\r\n", out));
    EXPECT_EQ(out, "Hallo");
    EXPECT_FALSE(base64_lesen("-----BEGIN CERTIFICATE-----\nSGFsbG8=\n", out));
    // Seven characters do not fill the last group of four.
    EXPECT_FALSE(base64_lesen("SGFsbG8", out)); // truncated quantum
    EXPECT_FALSE(base64_lesen("SG Fs", out));
}
