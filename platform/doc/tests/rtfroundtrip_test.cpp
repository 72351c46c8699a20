// Write, read, write: the position table comes back byte for byte and with
// everything the model holds.
#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"
#include "platform/doc/sampledocument.h"
#include "platform/doc/suitedialect.h"

#include <gtest/gtest.h>

using namespace doc;

namespace {

// Requires equal text, equal paragraph attributes by value, equal character attributes at each
// position and equal objects in order.
void expectSameParagraph(const Document &da, const Paragraph &a, const Document &db, const Paragraph &b) {
    ASSERT_EQ(a.text, b.text);
    EXPECT_EQ(da.parAttrs[a.parAttr], db.parAttrs[b.parAttr]) << a.text.toStdString();
    // For a paragraph of length 3, positions 0 to 2 are compared; for an empty one only position
    // 0, so its typing attribute is checked too.
    for (int i = 0; i <= a.length(); ++i) {
        if (i < a.length() || a.length() == 0) {
            // Attributes are compared by value through each document's own table, because the
            // indices may differ between the two documents.
            ASSERT_EQ(da.charAttrs[a.attrAt(i)], db.charAttrs[b.attrAt(i)]) << a.text.toStdString() << " at " << i;
        }
    }
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t i = 0; i < a.objects.size(); ++i) EXPECT_EQ(a.objects[i], b.objects[i]) << "object " << i;
}

void expectSameStory(const Document &da, const Story &a, const Document &db, const Story &b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // index() compares the variant alternative, so a paragraph is never matched against a
        // table.
        ASSERT_EQ(a[i].index(), b[i].index()) << "block " << i;
        if (const auto *pa = std::get_if<Paragraph>(&a[i])) {
            expectSameParagraph(da, *pa, db, std::get<Paragraph>(b[i]));
            continue;
        }
        const Table &ta = std::get<Table>(a[i]);
        const Table &tb = std::get<Table>(b[i]);
        EXPECT_EQ(ta.name, tb.name);
        ASSERT_EQ(ta.rows.size(), tb.rows.size());
        for (size_t r = 0; r < ta.rows.size(); ++r) {
            const Row &ra = ta.rows[r], &rb = tb.rows[r];
            ASSERT_EQ(ra.cells.size(), rb.cells.size()) << "row " << r;
            EXPECT_EQ(ra.gap, rb.gap);
            EXPECT_EQ(ra.headerRow, rb.headerRow);
            for (size_t c = 0; c < ra.cells.size(); ++c) {
                // Cell attributes must match exactly, including width, shading and alignment,
                // before the paragraphs are compared.
                ASSERT_EQ(ra.cells[c].attr, rb.cells[c].attr) << "row " << r << " cell " << c;
                ASSERT_EQ(ra.cells[c].pars.size(), rb.cells[c].pars.size());
                for (size_t p = 0; p < ra.cells[c].pars.size(); ++p)
                    expectSameParagraph(da, ra.cells[c].pars[p], db, rb.cells[c].pars[p]);
            }
        }
    }
}

}  // namespace

TEST(RtfRoundTrip, PositionTableOf3000RowsIsByteIdentical) {
    // binfsxn and binsxn are global paper-bin settings the writer emits and the reader stores in
    // print; they are reset to 0 at the end so other tests see 0.
    binfsxn = 3;
    binsxn = 7;
    const Document original = makePositionDocument(3000);
    const QByteArray first = writeRtf(original);
    Document read;
    const RtfReadResult res = readRtf(first, read);
    ASSERT_TRUE(res.ok);
    // damaged is false only if the reader did not have to repair anything in the writer's own
    // output.
    EXPECT_FALSE(res.damaged) << res.message.toStdString();
    const QByteArray second = writeRtf(read);
    // The sizes are compared first so that a mismatch stops the test before the whole outputs are
    // compared.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);

    // And nothing of the model is lost on the way.
    expectSameStory(original, original.body, read, read.body);
    ASSERT_EQ(original.headersFooters.size(), read.headersFooters.size());
    for (size_t i = 0; i < original.headersFooters.size(); ++i) {
        EXPECT_EQ(original.headersFooters[i].footer, read.headersFooters[i].footer);
        EXPECT_EQ(original.headersFooters[i].range, read.headersFooters[i].range);
        expectSameStory(original, original.headersFooters[i].story, read, read.headersFooters[i].story);
    }
    EXPECT_EQ(original.page, read.page);
    // Streams are compared by position, so their order must also survive.
    ASSERT_EQ(original.streams().size(), read.streams().size());
    for (size_t i = 0; i < original.streams().size(); ++i) {
        EXPECT_EQ(original.streams()[i].first, read.streams()[i].first);
        EXPECT_EQ(original.streams()[i].second, read.streams()[i].second);
    }
    ASSERT_NE(read.stream("MatBlock"), nullptr);
    // An empty document variable must still come back as a present but empty stream.
    EXPECT_TRUE(read.stream("MatBlock")->isEmpty());
    EXPECT_EQ(read.print.FirstPagePaperSource, 3);
    EXPECT_EQ(read.print.AllPagePaperSource, 7);
    binfsxn = binsxn = 0;
}

TEST(RtfRoundTrip, HeaderOrderAndGeneratorMark) {
    binfsxn = 0;
    binsxn = 0;
    Document d = makePositionDocument(3);
    const QByteArray rtf = writeRtf(d);
    // The header must start with this exact keyword sequence and the generator mark.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\deff0\\uc1\\ansicpg1252\\deftab709{\\*\\generator SuiteDoc_1;}"));
    const qsizetype font = rtf.indexOf("{\\fonttbl");
    const qsizetype color = rtf.indexOf("{\\colortbl");
    // The paper bin keywords must come directly before \paperw, after the colour table and before
    // \info.
    const qsizetype bins = rtf.indexOf("\\binfsxn0\\binsxn0\\paperw");
    const qsizetype info = rtf.indexOf("{\\info");
    ASSERT_GT(font, 0);
    EXPECT_LT(font, color);
    EXPECT_LT(color, bins);
    EXPECT_LT(bins, info);
    EXPECT_LT(rtf.indexOf("generator SuiteDoc_1"), 1024);
    EXPECT_NE(rtf.indexOf("{\\*\\docvar {TM}{"), -1);
    // An empty MatBlock is written as a docvar group with an empty value.
    EXPECT_NE(rtf.indexOf("{\\*\\docvar {MatBlock}{}}"), -1);
}

TEST(RtfRoundTrip, BodyOnlyKeepsThePaperBins) {
    binfsxn = -2;
    binsxn = 5;
    Document d;
    // A fresh Document already holds one empty paragraph, into which "x" is inserted.
    std::get<Paragraph>(d.body[0]).insertText(0, QStringLiteral("x"), 0);
    RtfWriteOptions o;
    o.bodyOnly = true;
    const QByteArray rtf = writeRtf(d, o);
    // With bodyOnly the output starts with the paper bins, negative values written as they are,
    // and has neither the \rtf1 header nor a font table.
    EXPECT_TRUE(rtf.startsWith("\\binfsxn-2\\binsxn5")) << rtf.constData();
    EXPECT_EQ(rtf.indexOf("{\\rtf1"), -1);
    EXPECT_EQ(rtf.indexOf("fonttbl"), -1);
    binfsxn = binsxn = 0;
}

TEST(RtfRoundTrip, EscapingOfSpecialCharacters) {
    Document d;
    Paragraph &p = std::get<Paragraph>(d.body[0]);
    const QString text = QStringLiteral("a\\b{c}d\te\u00A0f\u00ADg\u2011h€ÄΩ😀\fi\nj");
    p.insertText(0, text, 0);
    const QByteArray rtf = writeRtf(d);
    EXPECT_NE(rtf.indexOf("a\\\\b\\{c\\}d\\tab e\\~f\\-g\\_h\\'80\\'c4\\u937?\\u-10179?\\u-8704?\\page i\\line j"), -1) << rtf.constData();
    Document back;
    ASSERT_TRUE(readRtf(rtf, back).ok);
    EXPECT_EQ(std::get<Paragraph>(back.body[0]).text, text);
}
