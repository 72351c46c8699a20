// The suite's dialect: paper bins, rules, file-name and carry-over fields,
// object destinations and old native objects, as fragments with the model
// and output they must give.
#include "platform/doc/editor.h"
#include "platform/doc/rtfreader.h"
#include "platform/doc/rtfwriter.h"
#include "platform/doc/suitedialect.h"

#include <gtest/gtest.h>

#include <functional>

using namespace doc;

namespace {

// Wraps the fragment in a minimal RTF header and one outer group, then reads it into a fresh
// Document. A reader result that is not ok only records a non-fatal failure, so the document is
// still returned and the case's checks still run.
Document readBody(const QByteArray &body) {
    Document d;
    const RtfReadResult r = readRtf("{\\rtf1\\ansi " + body + "}", d);
    EXPECT_TRUE(r.ok);
    return d;
}

// Returns body element i as a Paragraph. at() throws past the end and std::get throws when the
// element holds another alternative, so a model with too few paragraphs fails the test instead of
// reading out of range.
const Paragraph &par(const Document &d, int i) { return std::get<Paragraph>(d.body.at(size_t(i))); }

// All objects of the body in reading order.
std::vector<TextObject> objects(const Document &d) {
    // Walks the paragraphs with first/next on one ParRef and copies each paragraph's objects in
    // order; a document with no first paragraph gives an empty list.
    std::vector<TextObject> out;
    ParRef r;
    if (!d.first(r)) return out;
    do {
        for (const auto &o : d.paragraph(r)->objects) out.push_back(o);
    } while (d.next(r));
    return out;
}

// The output is only searched with indexOf for an expected substring, so leaving out the header
// keeps those searches to the body's own words.
QByteArray writeBodyOf(const Document &d) {
    RtfWriteOptions o;
    o.bodyOnly = true;
    return writeRtf(d, o);
}

// Hex picture data placed after \jpegblip in several cases; the file-extension case expects it to
// read as a 3 by 2 pixel JPEG.
const char kJpeg[] = "ffd8ffe000104a46494600010100000100010000ffc0000b080002000301011100ffd9";

// One fragment of the dialect: its name for the test title, the body to read, a check on the
// resulting model and an optional substring the written body must contain.
struct Case {
    const char *name;
    QByteArray rtf;
    std::function<void(const Document &)> check;
    const char *written;  // expected in the body output, or nullptr
};

// Lets gtest print a failing case by its name rather than as raw struct bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

}  // namespace

class RtfDialect : public ::testing::TestWithParam<Case> {};

TEST_P(RtfDialect, ReadsAndWritesFragment) {
    const Case &c = GetParam();
    // binfsxn and binsxn are globals that a read changes and that keep their values across reads,
    // so they are cleared before each case to keep one case's bins out of the next case's output.
    binfsxn = binsxn = 0;
    const Document d = readBody(c.rtf);
    c.check(d);
    // With no expected text only the model is checked; on a miss the whole written body is
    // printed.
    if (c.written) {
        const QByteArray out = writeBodyOf(d);
        EXPECT_NE(out.indexOf(c.written), -1) << out.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, RtfDialect,
    ::testing::Values(
        Case{"SingleRuleTakesPendingIndent", "\\wphzlinc255\\wphorzlinezorvi300\\wpdoppelline x\\par",
             [](const Document &d) {
                 // \wphzlinc255 is held until the next rule and consumed by it: the first rule
                 // gets IParam 255 and Height 300 from its number, while the following
                 // \wpdoppelline gets IParam 0, and with no number its Height is 0. The first rule
                 // is written back as a Type:14 object field.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 2u);
                 EXPECT_EQ(o[0].kind, ObjKind::wpobjHoriLineZorvi);
                 EXPECT_EQ(o[0].Height, 300);
                 EXPECT_EQ(o[0].Width, 0);
                 EXPECT_EQ(o[0].IParam, 255);
                 EXPECT_EQ(o[1].kind, ObjKind::wpobjDoppLineZorvi);
                 EXPECT_EQ(o[1].Height, 0);
                 EXPECT_EQ(o[1].IParam, 0);
             },
             "{\\field{\\*\\wpfldinst{WPTOOLSOBJ Type:14;IParam:255;Width:0;Height:300;Wrap:0;}}}"},
        Case{"DoubleRuleWithIndentAndOffset", "\\wphzlinc255\\wphzlino100\\wpdoppelline200\\par",
             [](const Document &d) {
                 // The \wphzlinc value goes to IParam, the \wphzlino value to CParam and the
                 // number on \wpdoppelline to Height. The object is written back as a Type:15
                 // field carrying all three.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_EQ(o[0].kind, ObjKind::wpobjDoppLineZorvi);
                 EXPECT_EQ(o[0].IParam, 255);
                 EXPECT_EQ(o[0].CParam, 100);
                 EXPECT_EQ(o[0].Height, 200);
                 EXPECT_EQ(o[0].Width, 0);
             },
             "{\\field{\\*\\wpfldinst{WPTOOLSOBJ Type:15;IParam:255;CParam:100;Width:0;Height:200;Wrap:0;}}}"},
        Case{"DateinameAfterParLandsInNewParagraph", "Erste\\par\\wpdateinamezorvi7 Zweite\\par",
             [](const Document &d) {
                 // The file-name object after \par opens the second paragraph at text position 0,
                 // and the first paragraph keeps no object. The 7 after the word does not become a
                 // parameter; the object is written as a DATEINAME field with an empty result.
                 ASSERT_GE(d.body.size(), 2u);
                 EXPECT_TRUE(par(d, 0).objects.empty());
                 ASSERT_EQ(par(d, 1).objects.size(), 1u);
                 EXPECT_EQ(par(d, 1).text.at(0), QChar(kObjChar));
                 EXPECT_EQ(par(d, 1).objects[0].kind, ObjKind::wpobjTextObject);
                 EXPECT_EQ(par(d, 1).objects[0].name, QStringLiteral("DATEINAME"));
                 EXPECT_TRUE(par(d, 1).objects[0].params.isEmpty());
             },
             "{\\field{\\*\\fldinst{DATEINAME}}{\\*\\fldrslt{}}}"},
        Case{"DateinameFieldDropsItsResult", "A{\\field{\\*\\fldinst{dateiname}}{\\fldrslt{Datei unbenannt}}}B\\par",
             [](const Document &d) {
                 // The lowercase field name is stored uppercased, and the result text is dropped.
                 // Only one object character stands between A and B, and the writer gives the
                 // field an empty result.
                 EXPECT_EQ(par(d, 0).text, QStringLiteral("A") + QChar(kObjChar) + QStringLiteral("B"));
                 ASSERT_EQ(par(d, 0).objects.size(), 1u);
                 EXPECT_EQ(par(d, 0).objects[0].name, QStringLiteral("DATEINAME"));
                 EXPECT_TRUE(par(d, 0).objects[0].params.isEmpty());
                 EXPECT_EQ(par(d, 0).objects[0].kind, ObjKind::wpobjTextObject);
             },
             "A{\\field{\\*\\fldinst{DATEINAME}}{\\*\\fldrslt{}}}B"},
        Case{"CarryOverFieldsKeepParameterList",
             "{\\field{\\*\\fldinst{ uebertrag Width:100;}}{\\fldrslt{1.234,00}}}{\\field{\\*\\fldinst{VORTRAG}}{\\fldrslt{9}}}\\par",
             [](const Document &d) {
                 // The leading space and lowercase in the first instruction are normalised and its
                 // Width:100 is parsed into Width. Both results are dropped, so the paragraph
                 // length is 2, one object character per field.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 2u);
                 EXPECT_EQ(o[0].name, QStringLiteral("UEBERTRAG"));
                 EXPECT_EQ(o[0].Width, 100);
                 EXPECT_EQ(o[1].name, QStringLiteral("VORTRAG"));
                 EXPECT_EQ(par(d, 0).length(), 2);
             },
             "{\\field{\\*\\fldinst{VORTRAG}}{\\*\\fldrslt{}}}"},
        Case{"FileExtensionAndStreamNameGoToThePicture",
             QByteArray("{\\*\\wpzorvifileext{C:\\\\Bilder.alt\\\\LOGO.JPG}}{\\*\\wpzorvistreamname{Bild \\{1\\}}}{\\pict\\jpegblip\\picwgoal600\\pichgoal400 ") + kJpeg + "}\\par",
             [](const Document &d) {
                 // Only ".jpg" is kept from the path: the part after the last separator from its
                 // full stop on, lowercased. The escaped braces in the stream name are unescaped,
                 // and \picwgoal600 becomes Width. On output both destinations come before \pict,
                 // with the braces escaped again.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_EQ(o[0].kind, ObjKind::wpobjImage);
                 EXPECT_EQ(o[0].fileExt, QStringLiteral(".jpg"));
                 EXPECT_EQ(o[0].streamName, QStringLiteral("Bild {1}"));
                 EXPECT_EQ(o[0].picture.type, PictureType::Jpeg);
                 EXPECT_EQ(o[0].picture.pixelWidth, 3);
                 EXPECT_EQ(o[0].picture.pixelHeight, 2);
                 EXPECT_EQ(o[0].Width, 600);
             },
             "{\\*\\wpzorvifileext{.jpg}}{\\*\\wpzorvistreamname{Bild \\{1\\}}}{\\pict\\jpegblip"},
        Case{"FileExtensionWithoutFullStopIsEmpty",
             QByteArray("{\\*\\wpzorvifileext{jpg}}{\\pict\\jpegblip ") + kJpeg + "}\\par",
             [](const Document &d) {
                 // A name with no full stop at all yields an empty extension rather than the whole
                 // name.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_TRUE(o[0].fileExt.isEmpty());
             },
             nullptr},
        Case{"FullStopBeforeLastSeparatorGivesNoExtension",
             QByteArray("{\\*\\wpzorvifileext{C:\\\\a.b\\\\datei}}{\\pict\\jpegblip ") + kJpeg + "}\\par",
             [](const Document &d) { EXPECT_TRUE(objects(d).at(0).fileExt.isEmpty()); }, nullptr},
        Case{"PendingValuesWaitForAnObject",
             QByteArray("{\\*\\wpzorvistreamname{S}}{\\pict\\pngblip }{\\pict\\jpegblip ") + kJpeg + "}\\par",
             [](const Document &d) {
                 // The png picture has no data and gives no object, so the pending stream name S
                 // waits and is attached to the following jpeg object.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_EQ(o[0].streamName, QStringLiteral("S"));
             },
             nullptr},
        Case{"PictureWithoutDestinationsIsWrittenWithoutThem",
             QByteArray("{\\pict\\jpegblip ") + kJpeg + "}\\par",
             [](const Document &d) { ASSERT_EQ(objects(d).size(), 1u); },
             nullptr},
        Case{"PackHorizontalLineInPoints", "\\wphzline1\\par",
             [](const Document &d) {
                 // \wphzline1 is read as 1 point, which is 20 twips, so Height is 20; it is
                 // written back in the twips form \wphzlinetw20.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_EQ(o[0].kind, ObjKind::wpobjHorizontalLine);
                 EXPECT_EQ(o[0].Height, 20);
             },
             "\\wphzlinetw20"},
        Case{"PackHorizontalLineTakesPendingWidth", "\\wphzlinw500\\wphzlinc3\\wphzlinetw40 x\\par",
             [](const Document &d) {
                 // Width and IParam set before the twips word are held for the line that follows.
                 // The writer emits them in its own order (c, then w, then tw), not the input
                 // order.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_EQ(o[0].Width, 500);
                 EXPECT_EQ(o[0].IParam, 3);
                 EXPECT_EQ(o[0].Height, 40);
             },
             "\\wphzlinc3\\wphzlinw500\\wphzlinetw40 x"},
        Case{"GenericObjectFieldGivesKindAndSizes",
             "{\\field{\\*\\wpfldinst{WPTOOLSOBJ Type:14;Name:\"Regel\";Width:-1;Height:300;Wrap:0;}}}\\par",
             [](const Document &d) {
                 // Type:14 selects the rule kind, the quoted Name is unquoted, and Width -1
                 // survives; the field is written back unchanged.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_EQ(o[0].kind, ObjKind::wpobjHoriLineZorvi);
                 EXPECT_EQ(o[0].Width, -1);
                 EXPECT_EQ(o[0].Height, 300);
                 EXPECT_EQ(o[0].name, QStringLiteral("Regel"));
             },
             "{\\field{\\*\\wpfldinst{WPTOOLSOBJ Type:14;Name:\"Regel\";Width:-1;Height:300;Wrap:0;}}}"},
        Case{"OldNativeDoubleRule",
             // marker 3601, length 19, "TWPOHorzDoppelLine" + terminator, then the rest of the old stream
             "{\\*\\wptools 110e1300" "5457504f486f727a446f7070656c4c696e6500" "ffffffff}\\par",
             [](const Document &d) {
                 // An old native object whose class name is the double rule becomes that kind with
                 // zero sizes, and is written only in the newer generic field form with Type:15.
                 const auto o = objects(d);
                 ASSERT_EQ(o.size(), 1u);
                 EXPECT_EQ(o[0].kind, ObjKind::wpobjDoppLineZorvi);
                 EXPECT_EQ(o[0].Width, 0);
                 EXPECT_EQ(o[0].Height, 0);
             },
             "WPTOOLSOBJ Type:15;Width:0;Height:0;Wrap:0;"},
        Case{"OldNativeObjectOfAnotherClassIsSkipped",
             "{\\*\\wptools 110e0600" "54466f6f6f00}x\\par",
             [](const Document &d) {
                 // An old native object of any other class is dropped entirely, while the text
                 // after its group stays.
                 EXPECT_TRUE(objects(d).empty());
                 EXPECT_EQ(par(d, 0).text, QStringLiteral("x"));
             },
             nullptr},
        Case{"UnknownWordsAndStarredDestinationsAreSkipped", "a\\foo12 b{\\*\\unknown c{d}}e\\par",
             [](const Document &d) { EXPECT_EQ(par(d, 0).text, QStringLiteral("abe")); },
             nullptr}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// Writing even an empty document emits both bin words, zeros included. Within one read the last
// \binfsxn wins. A later read without the words leaves the previous values, and a negative bin is
// accepted. The globals are cleared at the end so that later tests start from zero.
TEST(RtfDialectBins, LastOccurrenceWinsAndPersistsAcrossReads) {
    binfsxn = binsxn = 0;
    Document empty;
    EXPECT_NE(writeRtf(empty).indexOf("\\binfsxn0\\binsxn0"), -1);

    readBody("\\binfsxn1\\binfsxn3\\binsxn7 x\\par");
    EXPECT_EQ(binfsxn, 3);
    EXPECT_EQ(binsxn, 7);
    EXPECT_NE(writeRtf(empty).indexOf("\\binfsxn3\\binsxn7"), -1);

    // A text without the pair leaves the values alone.
    readBody("y\\par");
    EXPECT_EQ(binfsxn, 3);
    EXPECT_NE(writeRtf(empty).indexOf("\\binfsxn3\\binsxn7"), -1);

    readBody("\\binfsxn-2 z\\par");
    EXPECT_EQ(binfsxn, -2);
    EXPECT_NE(writeRtf(empty).indexOf("\\binfsxn-2\\binsxn7"), -1);
    binfsxn = binsxn = 0;
}

// Loading through the Editor copies the bin pair read from the text into the document's print
// parameters.
TEST(RtfDialectBins, LoadingCopiesThePairIntoThePrintParameters) {
    binfsxn = binsxn = 0;
    Document d;
    Editor e(d);
    ASSERT_TRUE(e.loadRtf("{\\rtf1\\ansi\\binfsxn3\\binsxn7 Text\\par}"));
    EXPECT_EQ(d.print.FirstPagePaperSource, 3);
    EXPECT_EQ(d.print.AllPagePaperSource, 7);
    binfsxn = binsxn = 0;
}

TEST(RtfDialectBins, HugeBinNumbersAreTakenClamped) {
    // A number beyond the int range is clamped to 2147483647 rather than wrapped.
    readBody("\\binfsxn99999999999999 x\\par");
    EXPECT_EQ(binfsxn, 2147483647);
    binfsxn = binsxn = 0;
}

// A picture with no extension or stream name is written with just \pict, with no empty
// destinations before it.
TEST(RtfDialectWriter, ObjectWithoutExtensionOrStreamNameHasNoDestinations) {
    const Document d = readBody(QByteArray("{\\pict\\jpegblip ") + kJpeg + "}\\par");
    const QByteArray out = writeBodyOf(d);
    EXPECT_EQ(out.indexOf("wpzorvifileext"), -1);
    EXPECT_EQ(out.indexOf("wpzorvistreamname"), -1);
    EXPECT_NE(out.indexOf("{\\pict\\jpegblip"), -1);
}

// The full writer output, header included, contains none of the input-only rule and file-name
// words; those objects are written in their other forms.
TEST(RtfDialectWriter, InputOnlyWordsAreNeverWritten) {
    const Document d = readBody("\\wphorzlinezorvi300\\wpdoppelline\\wpdateinamezorvi\\par");
    const QByteArray out = writeRtf(d);
    EXPECT_EQ(out.indexOf("wphorzlinezorvi"), -1);
    EXPECT_EQ(out.indexOf("wpdoppelline"), -1);
    EXPECT_EQ(out.indexOf("wpdateinamezorvi"), -1);
}

// A class name and requested size, with the kind and final Width and Height that InsertClass must
// produce.
struct ClassCase {
    const char *cls;
    int w, h;
    ObjKind kind;
    int wantW, wantH;
};

void PrintTo(const ClassCase &c, std::ostream *os) { *os << c.cls << "(" << c.w << "," << c.h << ")"; }

class LineObjectByClass : public ::testing::TestWithParam<ClassCase> {};

// Inserting into an empty document puts the object at position 0, so the caret ends at 1, just
// behind it.
TEST_P(LineObjectByClass, DefaultsOfTheKind) {
    const ClassCase &c = GetParam();
    Document d;
    Editor e(d);
    TextObject *o = e.InsertClass(QString::fromLatin1(c.cls), c.w, c.h);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, c.kind);
    EXPECT_EQ(o->Width, c.wantW);
    EXPECT_EQ(o->Height, c.wantH);
    EXPECT_EQ(e.caret().pos, 1);  // the caret goes behind the object
}

// The tab rule turns a height of 0 into 300 but keeps -1. The double rule turns both 0 and -1 into
// 300. The all-lowercase name still matches the plain horizontal line, whose 0 by 0 size is kept.
INSTANTIATE_TEST_SUITE_P(
    Classes, LineObjectByClass,
    ::testing::Values(ClassCase{"TWPOHorzLineTab", -1, 0, ObjKind::wpobjHoriLineZorvi, -1, 300},
                      ClassCase{"TWPOHorzLineTab", -1, -1, ObjKind::wpobjHoriLineZorvi, -1, -1},
                      ClassCase{"TWPOHorzLineTab", -1, 300, ObjKind::wpobjHoriLineZorvi, -1, 300},
                      ClassCase{"TWPOHorzDoppelLine", 0, 0, ObjKind::wpobjDoppLineZorvi, 0, 300},
                      ClassCase{"TWPOHorzDoppelLine", 0, -1, ObjKind::wpobjDoppLineZorvi, 0, 300},
                      ClassCase{"twpohorzline", 0, 0, ObjKind::wpobjHorizontalLine, 0, 0}));

TEST(LineObjectByClass, OtherClassNamesAreNotLineObjects) {
    Document d;
    Editor e(d);
    // A class that is not one of the line objects inserts nothing and returns nullptr.
    EXPECT_EQ(e.InsertClass(QStringLiteral("TWPOFoo"), 0, 0), nullptr);
}

TEST(LineObjectWriter, FormsOfTheThreeKinds) {
    Document d;
    Editor e(d);
    // Both objects go into one paragraph: the tab rule as a generic field, followed directly by
    // the plain line in its twips form, and then \par.
    e.InsertClass(QStringLiteral("TWPOHorzLineTab"), -1, 300);
    TextObject *h = e.InsertClass(QStringLiteral("TWPOHorzLine"), 0, 20);
    ASSERT_NE(h, nullptr);
    const QByteArray out = writeBodyOf(d);
    EXPECT_NE(out.indexOf("{\\field{\\*\\wpfldinst{WPTOOLSOBJ Type:14;Width:-1;Height:300;Wrap:0;}}}\\wphzlinetw20\\par"), -1)
        << out.constData();
    EXPECT_EQ(out.indexOf("TWPOHorz"), -1);  // class names are never written
}

TEST(RtfDialectBins, PagesTakeTheirBinByNumber) {
    binfsxn = binsxn = 0;
    Document d;
    ASSERT_TRUE(readRtf("{\\rtf1\\ansi\\binfsxn3\\binsxn7 x\\par}", d).ok);
    // With bins 3 and 7, page 1 gets the first-page bin and later pages the other. With the second
    // argument true, page 2 gets the first-page bin and page 3 the other. Once
    // FirstPagePaperSource is 0, page 1 falls back to 7.
    EXPECT_EQ(d.print.binForPage(1), 3);
    EXPECT_EQ(d.print.binForPage(2), 7);
    EXPECT_EQ(d.print.binForPage(2, true), 3);
    EXPECT_EQ(d.print.binForPage(3, true), 7);
    d.print.FirstPagePaperSource = 0;
    EXPECT_EQ(d.print.binForPage(1), 7);
    binfsxn = binsxn = 0;
}
