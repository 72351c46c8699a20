// The core reader: characters and code pages, tables with per-row widths,
// fields, pictures, page setup, headers, footers, data streams, and RTF
// written by another word processor.
#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace doc;

namespace {

// Parses the RTF into a fresh Document and records a test failure if the reader does not report
// ok, but still returns whatever the reader built, so later checks can show what went wrong.
Document read(const QByteArray &rtf) {
    Document d;
    const RtfReadResult r = readRtf(rtf, d);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return d;
}

// Fetches the i-th body block as a paragraph; at() throws past the end and std::get throws if that
// block is a table, so callers must know the block layout.
const Paragraph &par(const Document &d, size_t i) { return std::get<Paragraph>(d.body.at(i)); }

// Loads a test file from the TEST_DATA_DIR folder; if it cannot be opened, the failure is recorded
// and readAll on the closed file yields empty data.
QByteArray fixture(const char *name) {
    QFile f(QStringLiteral(TEST_DATA_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Returns the first Table in body order, or nullptr when the body holds only paragraphs.
const Table *firstTable(const Document &d) {
    for (const auto &b : d.body)
        if (const auto *t = std::get_if<Table>(&b)) return t;
    return nullptr;
}

// Concatenates the texts of all paragraphs in one cell with no separator, so a cell with
// paragraphs "b" and "c" gives "bc".
QString cellText(const Table &t, int r, int c) {
    QString s;
    for (const auto &p : t.rows.at(size_t(r)).cells.at(size_t(c)).pars) s += p.text;
    return s;
}

}  // namespace

struct TextCase {
    const char *name;
    QByteArray rtf;
    QString text;
};

// Lets gtest print a failing parameter by its case name instead of dumping the raw bytes.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class RtfReaderText : public ::testing::TestWithParam<TextCase> {};

// Each case is checked only against the text of the first body paragraph; attributes are not
// compared here.
TEST_P(RtfReaderText, GivesTheText) {
    const Document d = read(GetParam().rtf);
    EXPECT_EQ(par(d, 0).text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfReaderText,
    ::testing::Values(
        TextCase{"Cp1252Hex", "{\\rtf1\\ansi\\ansicpg1252 M\\'fcller \\'80\\par}", QStringLiteral("Müller €")},
        TextCase{"UnicodeWithFallback", "{\\rtf1\\ansi\\uc1 a\\u8364?b\\u-10179?\\u-8704?c\\par}", QStringLiteral("a€b😀c")},
        TextCase{"UnicodeSkipsHexFallback", "{\\rtf1\\ansi\\uc1 \\u228\\'e4x\\par}", QStringLiteral("äx")},
        TextCase{"UcZeroSkipsNothing", "{\\rtf1\\ansi\\uc0 \\u228 x\\par}", QStringLiteral("äx")},
        TextCase{"UcTwoSkipsTwo", "{\\rtf1\\ansi{\\uc2 \\u228 xxy}\\par}", QStringLiteral("äy")},
        TextCase{"FontCharsetCyrillic",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f1 \\'c0\\'c1\\f0 \\'c4\\par}",
                 QStringLiteral("АБÄ")},
        TextCase{"SymbolFont", "{\\rtf1\\ansi{\\fonttbl{\\f3\\fcharset2 Symbol;}}\\f3 \\'b7\\par}", QString(QChar(0xF0B7))},
        TextCase{"ControlSymbols", "{\\rtf1\\ansi a\\~b\\-c\\_d\\tab e\\line f\\{\\}\\\\\\par}",
                 QStringLiteral("a\u00A0b\u00ADc\u2011d\te\nf{}\\")},
        TextCase{"SpecialWords", "{\\rtf1\\ansi \\lquote x\\rquote \\ldblquote y\\rdblquote \\endash \\emdash \\bullet\\par}",
                 QStringLiteral("‘x’“y”–—•")},
        TextCase{"PageBreakIsFormFeed", "{\\rtf1\\ansi a\\page b\\par}", QStringLiteral("a\fb")},
        TextCase{"ListTextIsKept", "{\\rtf1\\ansi{\\listtext 1.\\tab}Punkt\\par}", QStringLiteral("1.\tPunkt")},
        TextCase{"StylesheetAndInfoAreNotText",
                 "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator X;}Text\\par}",
                 QStringLiteral("Text")},
        TextCase{"MacCodePage", "{\\rtf1\\mac \\'8a\\par}", QStringLiteral("ä")}),
    [](const ::testing::TestParamInfo<TextCase> &i) { return std::string(i.param.name); });

TEST(RtfReader, CharacterAttributesAndColours) {
    // The colour table starts with an empty entry, so \cf1 is red and \chcbpat2 is blue; \fs
    // values are half points.
    const Document d = read(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset0 Courier New;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f0\\fs20 a{\\b\\i\\ul\\cf1\\f1\\fs28 b}{\\v c}{\\protect\\chcbpat2 d}{\\strike\\super e}\\par}");
    const Paragraph &p = par(d, 0);
    ASSERT_EQ(p.text, QStringLiteral("abcde"));
    // attrAt(i) maps a text position to an index into the document's shared charAttrs table.
    const CharAttr &a = d.charAttrs[p.attrAt(0)];
    EXPECT_EQ(a.font, QStringLiteral("Arial"));
    EXPECT_EQ(a.sizeHalfPt, 20);
    const CharAttr &b = d.charAttrs[p.attrAt(1)];
    EXPECT_EQ(b.font, QStringLiteral("Courier New"));
    EXPECT_EQ(b.sizeHalfPt, 28);
    EXPECT_TRUE(b.has(StyleBold) && b.has(StyleItalic) && b.has(StyleUnderline));
    // Colours are packed as 0xRRGGBB, so red 255 becomes 0xFF0000.
    EXPECT_EQ(b.color, 0xFF0000);
    EXPECT_TRUE(d.charAttrs[p.attrAt(2)].has(StyleHidden));
    EXPECT_TRUE(d.charAttrs[p.attrAt(3)].has(StyleProtected));
    EXPECT_EQ(d.charAttrs[p.attrAt(3)].background, 0x0000FF);
    EXPECT_TRUE(d.charAttrs[p.attrAt(4)].has(StyleStrikeOut));
    EXPECT_TRUE(d.charAttrs[p.attrAt(4)].has(StyleSuperscript));
    EXPECT_FALSE(d.charAttrs[p.attrAt(4)].has(StyleBold));  // group ended
}

TEST(RtfReader, ParagraphAttributesWithDecimalTab) {
    // Tab kind and leader keywords come before the \tx that places them: \tqdec applies to 2000,
    // and \tqr\tldot apply to 4000.
    const Document d = read(
        "{\\rtf1\\ansi\\pard\\qr\\li100\\ri200\\fi-50\\sb60\\sa120\\sl-240\\slmult0"
        "\\tqdec\\tx2000\\tqr\\tldot\\tx4000\\brdrb\\brdrs\\brdrw15\\shading2000\\pagebb\\keepn x\\par"
        "\\pard y\\par}");
    const ParAttr &a = d.parAttrs[par(d, 0).parAttr];
    EXPECT_EQ(a.align, Align::Right);
    EXPECT_EQ(a.leftIndent, 100);
    EXPECT_EQ(a.rightIndent, 200);
    EXPECT_EQ(a.firstIndent, -50);
    EXPECT_EQ(a.spaceBefore, 60);
    EXPECT_EQ(a.spaceAfter, 120);
    // \sl-240 is kept as given, negative, next to \slmult0.
    EXPECT_EQ(a.lineSpacing, -240);
    ASSERT_EQ(a.tabs.size(), 2);
    EXPECT_EQ(a.tabs[0].kind, TabKind::Decimal);
    EXPECT_EQ(a.tabs[0].pos, 2000);
    EXPECT_EQ(a.tabs[1].kind, TabKind::Right);
    EXPECT_EQ(a.tabs[1].fill, TabFill::Dots);
    EXPECT_EQ(a.borders.bottom.width, 15);
    // \brdrb selects the bottom side, so \brdrs and \brdrw15 set only that border.
    EXPECT_FALSE(a.borders.top.isSet());
    EXPECT_EQ(a.shading, 2000);
    EXPECT_TRUE(a.pageBreakBefore);
    EXPECT_TRUE(a.keepWithNext);
    // \pard resets to the default ParAttr, so nothing of the first paragraph carries over.
    EXPECT_EQ(d.parAttrs[par(d, 1).parAttr], ParAttr{});
}

TEST(RtfReader, TablesKeepWidthsPerRow) {
    // \cellx gives each cell's right edge, and widths are differences from the previous edge: row
    // 0 gives 1000 - 0 = 1000 and 5000 - 1000 = 4000.
    const Document d = read(
        "{\\rtf1\\ansi\\paperw11906\\margl1000\\margr906"
        "\\trowd\\trgaph70\\clcbpat1\\clshdng3000\\sdclprot\\cellx1000\\clvertalc\\cellx5000 \\intbl a\\cell b\\par c\\cell\\row"
        "\\trowd\\trgaph70\\sdclwpct10000\\clftsWidth2\\clwWidth5000\\cellx10000 \\intbl whole\\cell\\row"
        "\\trowd\\clftsWidth3\\clwWidth700\\cellx2000\\cellx3000 \\intbl x\\cell y\\cell\\row"
        "\\pard after\\par}");
    const Table *t = firstTable(d);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), 3u);
    const Row &r0 = t->rows[0];
    ASSERT_EQ(r0.cells.size(), 2u);
    EXPECT_EQ(r0.gap, 70);
    EXPECT_EQ(r0.cells[0].attr.widthTw, 1000);
    EXPECT_TRUE(r0.cells[0].attr.protectedCell);
    // Cell-level keywords such as \clshdng, \sdclprot and \clvertalc attach to the cell closed by
    // the next \cellx, so the shading and protection land on cell 0 and the vertical alignment on
    // cell 1.
    EXPECT_EQ(r0.cells[0].attr.shading, 3000);
    EXPECT_EQ(r0.cells[1].attr.widthTw, 4000);
    EXPECT_EQ(r0.cells[1].attr.valign, VAlign::Center);
    // A \par inside a cell starts a new paragraph in that same cell.
    ASSERT_EQ(r0.cells[1].pars.size(), 2u);
    EXPECT_EQ(r0.cells[1].pars[0].text, QStringLiteral("b"));
    EXPECT_EQ(r0.cells[1].pars[1].text, QStringLiteral("c"));
    ASSERT_EQ(t->rows[1].cells.size(), 1u);
    EXPECT_EQ(t->rows[1].cells[0].attr.widthPct, 10000);
    // The row with a percentage width keeps widthTw at 0 rather than the 10000 twips its \cellx
    // would give.
    EXPECT_EQ(t->rows[1].cells[0].attr.widthTw, 0);
    // In the last row \clftsWidth3\clwWidth700 sets cell 0 to 700 twips instead of the 2000 from
    // \cellx; cell 1 still gets 3000 - 2000 = 1000.
    EXPECT_EQ(t->rows[2].cells[0].attr.widthTw, 700);
    EXPECT_EQ(t->rows[2].cells[1].attr.widthTw, 1000);
    // After \pard the text goes back to the body as a paragraph following the table.
    EXPECT_EQ(std::get<Paragraph>(d.body.back()).text, QStringLiteral("after"));
}

TEST(RtfReader, RowWithoutRowEndIsClosed) {
    // The input ends after \cell with no \row, and the reader still closes the open row with both
    // cells.
    const Document d = read("{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell}");
    const Table *t = firstTable(d);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), 1u);
    EXPECT_EQ(cellText(*t, 0, 1), QStringLiteral("b"));
}

TEST(RtfReader, NamedTablesStaySeparate) {
    // A row without \sdtblname continues the current named table, while a new name starts a
    // separate table, giving "ta" with two rows and "tb" with one.
    const Document d = read(
        "{\\rtf1\\ansi\\trowd{\\*\\sdtblname ta}\\cellx1000\\intbl a\\cell\\row\\trowd\\cellx1000\\intbl b\\cell\\row"
        "\\trowd{\\*\\sdtblname tb}\\cellx1000\\intbl c\\cell\\row}");
    ASSERT_GE(d.body.size(), 2u);
    ASSERT_EQ(d.tableCount(), 2);
    EXPECT_EQ(std::get<Table>(d.body[0]).name, QStringLiteral("ta"));
    EXPECT_EQ(std::get<Table>(d.body[0]).rows.size(), 2u);
    // findTable matches "TB" against the stored name "tb", so the lookup ignores case.
    EXPECT_EQ(d.findTable(QStringLiteral("TB")), 1);
}

TEST(RtfReader, MergeFieldsAndHyperlinksArePairs) {
    const Document d = read(
        "{\\rtf1\\ansi a{\\field{\\*\\fldinst{ MERGEFIELD Kunde }}{\\fldrslt{\\b Name}}}b"
        "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/\"}}{\\fldrslt{Link}}}{\\field{\\*\\fldinst{PAGE}}{\\fldrslt{3}}}\\par}");
    const Paragraph &p = par(d, 0);
    // Paired fields take 0x0002 and 0x0003 around their result text, whereas PAGE becomes one
    // kObjChar and its result "3" is not kept as text.
    EXPECT_EQ(p.text, QStringLiteral("a\u0002Name\u0003b\u0002Link\u0003") + QChar(kObjChar));
    // Five objects: the merge field's opening and closing pair, the hyperlink's pair, and the
    // single PAGE field.
    ASSERT_EQ(p.objects.size(), 5u);
    EXPECT_EQ(p.objects[0].kind, ObjKind::wpobjMergeField);
    EXPECT_EQ(p.objects[0].pair, PairMode::Open);
    // The instruction " MERGEFIELD Kunde " yields the name trimmed of spaces.
    EXPECT_EQ(p.objects[0].name, QStringLiteral("Kunde"));
    EXPECT_EQ(p.objects[1].pair, PairMode::Close);
    // Position 2 is the "N" after "a" and the opening 0x0002, and it keeps the \b from the field
    // result.
    EXPECT_TRUE(d.charAttrs[p.attrAt(2)].has(StyleBold));
    EXPECT_EQ(p.objects[2].kind, ObjKind::wpobjHyperlink);
    EXPECT_EQ(p.objects[2].source, QStringLiteral("https://example.org/"));
    EXPECT_EQ(p.objects[4].kind, ObjKind::wpobjTextObject);
    EXPECT_EQ(p.objects[4].name, QStringLiteral("PAGE"));
    EXPECT_EQ(p.objects[4].params, QStringLiteral("3"));
    // Written again they keep their form.
    const QByteArray out = writeRtf(d);
    EXPECT_NE(out.indexOf("{\\field{\\*\\fldinst{MERGEFIELD Kunde}}{\\fldrslt{"), -1);
    // A single field's result is written inside an ignorable \*\fldrslt group.
    EXPECT_NE(out.indexOf("{\\field{\\*\\fldinst{PAGE}}{\\*\\fldrslt{3}}}"), -1);
}

TEST(RtfReader, BookmarksArePairs) {
    // The bookmark start and end around "x" become one opening and one closing object sharing the
    // name.
    const Document d = read("{\\rtf1\\ansi {\\*\\bkmkstart M1}x{\\*\\bkmkend M1}\\par}");
    const Paragraph &p = par(d, 0);
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_EQ(p.objects[0].kind, ObjKind::wpobjBookmark);
    EXPECT_EQ(p.objects[0].name, QStringLiteral("M1"));
    EXPECT_EQ(p.objects[1].pair, PairMode::Close);
}

TEST(RtfReader, PicturesFromHexAndBin) {
    // PNG 2x3 in hex, a DIB 5x4 through \bin.
    QByteArray dib(40, '\0');
    dib[0] = 40;
    dib[4] = 5;
    dib[8] = 4;
    const QByteArray rtf = "{\\rtf1\\ansi{\\pict\\pngblip\\picw2\\pich3\\picwgoal300\\pichgoal450 "
                           "89504e470d0a1a0a0000000d49484452000000020000000308060000"
                           "00}{\\pict\\dibitmap0\\picwgoal100\\pichgoal80\\bin40 " + dib + "}\\par}";
    const Document d = read(rtf);
    const Paragraph &p = par(d, 0);
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_EQ(p.objects[0].picture.type, PictureType::Png);
    EXPECT_EQ(p.objects[0].picture.pixelWidth, 2);
    EXPECT_EQ(p.objects[0].picture.pixelHeight, 3);
    // Height comes from \pichgoal in twips, while pixel sizes come from the picture's own header.
    EXPECT_EQ(p.objects[0].Height, 450);
    EXPECT_EQ(p.objects[1].picture.type, PictureType::Dib);
    EXPECT_EQ(p.objects[1].picture.data.size(), 40);
    EXPECT_EQ(p.objects[1].picture.pixelWidth, 5);
    EXPECT_EQ(p.objects[1].picture.pixelHeight, 4);
}

TEST(RtfReader, PageSetupHeadersFootersAndDocumentVariables) {
    const Document d = read(
        "{\\rtf1\\ansi\\paperw16838\\paperh11906\\margl500\\margr600\\margt700\\margb800\\landscape\\margmirror\\titlepg"
        "\\wpprheadfoot1{\\info{\\*\\docvar {DokInfo}{" + QByteArray("abc\x01").toBase64() + "}}{\\*\\docvar {adresse}{Herrn M\\'fcller}}}"
        "{\\header \\pard Kopf\\par}{\\headerf \\pard Erste\\par}{\\footerl \\pard Fuss links\\par}Text\\par}");
    EXPECT_EQ(d.page.paperWidth, 16838);
    EXPECT_EQ(d.page.marginBottom, 800);
    EXPECT_TRUE(d.page.landscape);
    EXPECT_TRUE(d.page.mirrorMargins);
    EXPECT_TRUE(d.page.titlePage);
    EXPECT_EQ(d.page.printHeadFoot, 1);
    // Stream lookups ignore case: "dokinfo" finds the variable stored as DokInfo.
    ASSERT_NE(d.stream("dokinfo"), nullptr);
    EXPECT_EQ(*d.stream("DokInfo"), QByteArray("abc\x01"));
    ASSERT_NE(d.stream("adresse"), nullptr);
    EXPECT_EQ(QString::fromUtf8(*d.stream("adresse")), QStringLiteral("Herrn Müller"));
    // Headers and footers keep their order of appearance: \header, then \headerf as FirstPage,
    // then \footerl as an even-pages footer.
    ASSERT_EQ(d.headersFooters.size(), 3u);
    EXPECT_EQ(std::get<Paragraph>(d.headersFooters[0].story[0]).text, QStringLiteral("Kopf"));
    EXPECT_EQ(d.headersFooters[1].range, HFRange::FirstPage);
    EXPECT_TRUE(d.headersFooters[2].footer);
    EXPECT_EQ(d.headersFooters[2].range, HFRange::EvenPages);
    // Text inside the header and footer groups does not reach the body.
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_EQ(par(d, 0).text, QStringLiteral("Text"));
}

TEST(RtfReader, NotRtfIsRefusedWithAMessage) {
    Document d;
    // Input without an RTF header is refused with a message and leaves the document with a single
    // empty paragraph.
    const RtfReadResult r = readRtf("Hallo Welt", d);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_TRUE(par(d, 0).text.isEmpty());
}

TEST(RtfReaderForeign, TableWithUmlautsAndFonts) {
    const Document d = read(fixture("lo_tabelle.rtf"));
    const QString all = d.plainText();
    EXPECT_TRUE(all.contains(QStringLiteral("Angebot für Familie Müller – Größe Übermaß"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Fett und kursiv und Courier.")));
    const Table *t = firstTable(d);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), 3u);
    // Every row of the fixture table must have six cells.
    for (const Row &r : t->rows) EXPECT_EQ(r.cells.size(), 6u);
    EXPECT_EQ(cellText(*t, 0, 3), QStringLiteral("Bezeichnung"));
    EXPECT_EQ(cellText(*t, 1, 3), QStringLiteral("Heizkörper öffnen"));
    EXPECT_EQ(cellText(*t, 2, 2), QStringLiteral("m²"));
    EXPECT_EQ(cellText(*t, 2, 3), QStringLiteral("Fläche säubern, € pauschal"));
    EXPECT_GT(t->rows[0].cells[0].attr.widthTw, 0);
    // Fonts and bold come through.
    bool sawBold = false, sawCourier = false, sawTimes = false;
    // Scans only body paragraphs, not table cells, for bold and the three font names.
    for (const auto &b : d.body)
        if (const auto *p = std::get_if<Paragraph>(&b))
            for (const doc::Run &r : p->runs) {
                const CharAttr &a = d.charAttrs[r.attr];
                sawBold |= a.has(StyleBold);
                sawCourier |= a.font == u"Courier New";
                sawTimes |= a.font == u"Times New Roman";
            }
    EXPECT_TRUE(sawBold);
    EXPECT_TRUE(sawCourier);
    EXPECT_TRUE(sawTimes);
}

TEST(RtfReaderForeign, RowsOfDifferentWidthsAndAPicture) {
    const Document d = read(fixture("lo_zeilen_bild.rtf"));
    const Table *t = firstTable(d);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), 3u);
    EXPECT_EQ(t->rows[0].cells.size(), 2u);
    // The second row holds a single cell spanning both columns.
    EXPECT_EQ(t->rows[1].cells.size(), 1u);
    EXPECT_EQ(cellText(*t, 1, 0), QStringLiteral("verbunden über zwei Spalten"));
    EXPECT_EQ(cellText(*t, 2, 1), QStringLiteral("C2"));
    EXPECT_TRUE(d.plainText().contains(QStringLiteral("Ende ÄÖÜäöüß")));
    int pictures = 0;
    for (const auto &b : d.body)
        if (const auto *p = std::get_if<Paragraph>(&b))
            for (const auto &o : p->objects)
                if (o.kind == ObjKind::wpobjImage) {
                    ++pictures;
                    EXPECT_EQ(o.picture.type, PictureType::Png);  // the metafile alternative is skipped
                    EXPECT_EQ(o.picture.pixelWidth, 6);
                    EXPECT_EQ(o.picture.pixelHeight, 4);
                }
    EXPECT_EQ(pictures, 1);
    // What we write of it reads back the same.
    const QByteArray once = writeRtf(d);
    Document again;
    ASSERT_TRUE(readRtf(once, again).ok);
    // Compares write, read and write again with the first output, not with the fixture bytes.
    EXPECT_EQ(writeRtf(again), once);
}

TEST(RtfReader, NestedTablesAreFlattenedIntoTheOuterCell) {
    const Document d = read(
        "{\\rtf1\\ansi\\trowd\\cellx3000\\intbl vor\\par\\itap2 innen1\\nestcell innen2\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}\\itap1 nach\\cell\\row}");
    const Table *t = firstTable(d);
    ASSERT_NE(t, nullptr);
    // The nested rows do not become a table of their own: \nestcell ends a paragraph in the outer
    // cell and the \nesttableprops group is dropped.
    ASSERT_EQ(t->rows.size(), 1u);
    ASSERT_EQ(t->rows[0].cells.size(), 1u);
    QStringList texts;
    for (const auto &p : t->rows[0].cells[0].pars) texts << p.text;
    EXPECT_EQ(texts.join(u'|'), QStringLiteral("vor|innen1|innen2|nach"));
}

TEST(RtfWriterPlainText, CellsByTabAndLinesByCrLf) {
    const Document d = read(
        "{\\rtf1\\ansi Kopf{\\field{\\*\\fldinst{PAGE}}{\\fldrslt{1}}}\\line zwei\\par"
        "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\par c\\cell\\row\\pard Ende\\par}");
    // Plain text ends each paragraph and each \line with CRLF, separates cells by a tab, joins
    // paragraphs within a cell with a space and leaves out the PAGE field's result.
    EXPECT_EQ(toPlainText(d), QStringLiteral("Kopf\r\nzwei\r\na\tb c\r\nEnde\r\n"));
}
