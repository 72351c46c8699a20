// Objects standing inside a paragraph like a character: fields, pictures,
// rules, bookmarks, hyperlinks.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace doc {

// Kinds of text object, numbered as the documents store them.
enum class ObjKind : uint8_t {
    wpobjCustom = 0,
    wpobjMergeField = 1,
    wpobjHyperlink = 2,
    wpobjBookmark = 3,
    wpobjTextProtection = 4,
    wpobjSPANStyle = 5,
    wpobjCode = 6,
    wpobjTextObject = 7,      // field such as PAGE or DATEINAME
    wpobjReference = 8,
    wpobjPageSize = 9,
    wpobjPageProps = 10,
    wpobjFootnote = 11,
    wpobjImage = 12,
    wpobjHorizontalLine = 13,
    wpobjHoriLineZorvi = 14,  // single rule
    wpobjDoppLineZorvi = 15,  // double rule
    wpobjDateinameZorvi = 16, // declared only; the file-name field is kind 7 "DATEINAME"
};
using TWPTextObjType = ObjKind;
constexpr int kObjKindCount = 17;

// 0 stand-alone, 1 opening, 2 closing object of a pair.
enum class PairMode : uint8_t { Single = 0, Open = 1, Close = 2 };

enum class PictureType : uint8_t { None = 0, Jpeg, Png, Dib, Wmf, Emf, Other };

struct Picture {
    PictureType type = PictureType::None;
    QByteArray data;
    int pixelWidth = 0;   // from the picture's own header
    int pixelHeight = 0;
    int goalWidth = 0;    // twips (\picwgoal)
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    bool operator==(const Picture &) const = default;
};

struct TextObject {
    ObjKind kind = ObjKind::wpobjCustom;
    PairMode pair = PairMode::Single;
    QString name;
    QString source;       // instruction text
    QString params;       // parameter text
    int32_t IParam = 0;
    int32_t CParam = 0;
    int32_t Width = 0;    // twips
    int32_t Height = 0;   // twips
    int32_t wrap = 0;
    QString fileExt;      // ".jpg"; set by the reader only
    QString streamName;   // set by the reader only
    Picture picture;      // kind Image
    bool operator==(const TextObject &) const = default;
};

// Characters that stand for an object in a paragraph's text.
constexpr char16_t kObjChar = 0xFFFC;     // stand-alone object
constexpr char16_t kFieldOpen = 0x0002;   // opening object of a pair
constexpr char16_t kFieldClose = 0x0003;  // closing object of a pair
inline bool isObjectChar(QChar c) {
    const char16_t u = c.unicode();
    return u == kObjChar || u == kFieldOpen || u == kFieldClose;
}
inline char16_t objectCharFor(PairMode m) {
    return m == PairMode::Open ? kFieldOpen : m == PairMode::Close ? kFieldClose : kObjChar;
}

// Line objects by class name (case-insensitive), with their size defaults.
// Returns false for any other class name.
bool makeLineObject(const QString &className, int32_t w, int32_t h, TextObject &out);

// Picture sizes from the picture's own header (JPEG SOF, PNG IHDR, DIB header).
bool readPictureSize(PictureType type, const QByteArray &data, int &w, int &h);

}  // namespace doc
