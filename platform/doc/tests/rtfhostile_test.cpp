// Hostile input ends without a crash, with what could be read kept.
#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"
#include "platform/doc/sampledocument.h"
#include "platform/doc/suitedialect.h"

#include <gtest/gtest.h>

#include <random>

using namespace doc;

namespace {
// Writes whatever model the hostile read left, then reads that output into a fresh document and
// expects ok, so every case also checks that the writer gives readable RTF. The first read's
// result is returned.
RtfReadResult readAndWrite(const QByteArray &rtf, Document &d) {
    const RtfReadResult r = readRtf(rtf, d);
    // Whatever was read can be written and read again.
    const QByteArray out = writeRtf(d);
    Document again;
    EXPECT_TRUE(readRtf(out, again).ok);
    return r;
}
}  // namespace

TEST(RtfHostile, Depth100000Balanced) {
    // 100000 balanced nested groups still read ok but are flagged damaged; the text before and
    // after the deep part stays in the first paragraph.
    QByteArray rtf = "{\\rtf1\\ansi vorher ";
    rtf += QByteArray(100000, '{');
    rtf += "tief";
    rtf += QByteArray(100000, '}');
    rtf += "nachher\\par}";
    Document d;
    const RtfReadResult r = readAndWrite(rtf, d);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.damaged);
    const QString text = std::get<Paragraph>(d.body[0]).text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("vorher"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("nachher")));
}

TEST(RtfHostile, Depth100000NeverClosed) {
    // 100000 groups that are never closed, with no \par, still give an ok result flagged as
    // damaged.
    QByteArray rtf = "{\\rtf1\\ansi a";
    for (int i = 0; i < 100000; ++i) rtf += "{\\b ";
    Document d;
    const RtfReadResult r = readAndWrite(rtf, d);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.damaged);
}

TEST(RtfHostile, NestedFieldsPicturesAndHeaders) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    // 5000 unclosed openings of field, result, header and picture nested inside each other; only
    // the ok result is checked.
    for (int i = 0; i < 5000; ++i) rtf += "{\\field{\\*\\fldinst{MERGEFIELD x}}{\\fldrslt{\\header{\\pict\\pngblip ";
    Document d;
    EXPECT_TRUE(readAndWrite(rtf, d).ok);
}

TEST(RtfHostile, HugeNumbers) {
    // Out-of-range values in font, colour, Unicode, paragraph, table, picture, rule and bin
    // controls. Only binsxn is checked, clamped to -2147483647, and the globals are cleared after
    // this read.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg99999999999999999999\\deff-99999999999999{\\fonttbl{\\f99999999999999999\\fcharset-5 X;}}"
        "{\\colortbl;\\red99999999999\\green-4\\blue7;}\\uc2147483647 \\u99999999999 \\uc1\\u-99999999999 ?"
        "\\fs99999999999\\cf99999999\\li-2147483648\\sl99999999999999999999999999999999999\\tx-5"
        "\\trowd\\trgaph-99999999999\\cellx-9999999999\\cellx99999999999\\clwWidth-5\\clftsWidth2\\cellx3"
        "\\intbl a\\cell\\row{\\pict\\pngblip\\picscalex0\\picscaley-7\\picwgoal99999999999 00}"
        "\\wphzline99999999999\\wphorzlinezorvi-99999999999\\binsxn-99999999999999 x\\par}";
    Document d;
    EXPECT_TRUE(readAndWrite(rtf, d).ok);
    EXPECT_EQ(binsxn, -2147483647);
    binfsxn = binsxn = 0;
}

TEST(RtfHostile, TruncatedBin) {
    // \bin counts that exceed the remaining data, overflow, are negative, or fall inside an old
    // native object with only two raw bytes left; each still reads ok.
    for (const QByteArray &rtf : {QByteArray("{\\rtf1\\ansi{\\pict\\pngblip\\bin1000 abc"),
                                  QByteArray("{\\rtf1\\ansi a\\bin99999999999999999999"),
                                  QByteArray("{\\rtf1\\ansi a\\bin-5 b\\par}"),
                                  QByteArray("{\\rtf1\\ansi{\\*\\wptools\\bin4 \x11\x0e")}) {
        Document d;
        const RtfReadResult r = readAndWrite(rtf, d);
        EXPECT_TRUE(r.ok);
    }
}

TEST(RtfHostile, TruncatedEverywhere) {
    // Every seventh prefix of a written 20-position document, starting with the empty one, still
    // leaves at least one body element. The broken headers after it are only required to be read
    // and re-read without crashing.
    const QByteArray full = writeRtf(makePositionDocument(20));
    for (qsizetype n = 0; n < full.size(); n += 7) {
        Document d;
        readRtf(full.left(n), d);
        ASSERT_FALSE(d.body.empty());
    }
    for (const QByteArray &rtf : {QByteArray("{\\rtf1\\"), QByteArray("{\\rtf1\\'"), QByteArray("{\\rtf1\\'4"),
                                  QByteArray("{\\rtf1}}}}}}"), QByteArray("{\\rtf1 \\u"), QByteArray("{\\rtf")}) {
        Document d;
        readAndWrite(rtf, d);
    }
}

TEST(RtfHostile, ManyCellsAndTabs) {
    QByteArray rtf = "{\\rtf1\\ansi\\trowd";
    // One row with 20000 cell boundaries and tab stops, then 20000 cells.
    for (int i = 0; i < 20000; ++i) rtf += "\\cellx" + QByteArray::number(i * 10) + "\\tx" + QByteArray::number(i);
    rtf += "\\intbl";
    for (int i = 0; i < 20000; ++i) rtf += " c\\cell";
    rtf += "\\row}";
    Document d;
    EXPECT_TRUE(readAndWrite(rtf, d).ok);
}

TEST(RtfHostile, RandomBytes) {
    // The fixed seed makes the 3000 inputs repeatable. Each input has up to 399 bytes after the
    // header: about two thirds drawn from the RTF-like alphabet, the rest any byte value.
    std::mt19937 rng(4711);
    const QByteArray alphabet = "{}\\\\\\'*abcdefghijklmnopqrstuvwxyz0123456789- ;\r\n";
    for (int iter = 0; iter < 3000; ++iter) {
        QByteArray rtf = "{\\rtf1 ";
        const int n = int(rng() % 400);
        for (int i = 0; i < n; ++i)
            rtf += (rng() % 3) ? alphabet[int(rng() % alphabet.size())] : char(rng() & 0xFF);
        Document d;
        readRtf(rtf, d);
        ASSERT_FALSE(d.body.empty());
        writeRtf(d);
    }
}

TEST(RtfHostile, MutatedDocument) {
    // Each of the 600 copies gets 8 random edits, seeded with 815: overwrite one byte, remove up
    // to 39 bytes, or insert up to 59 bytes taken from elsewhere in the base.
    const QByteArray base = writeRtf(makePositionDocument(5));
    std::mt19937 rng(815);
    for (int iter = 0; iter < 600; ++iter) {
        QByteArray rtf = base;
        for (int k = 0; k < 8; ++k) {
            const int at = int(rng() % rtf.size());
            switch (rng() % 3) {
            case 0: rtf[at] = char(rng() & 0xFF); break;
            case 1: rtf.remove(at, int(rng() % 40)); break;
            default: rtf.insert(at, base.mid(int(rng() % base.size()), int(rng() % 60))); break;
            }
        }
        Document d;
        readAndWrite(rtf, d);
    }
}
