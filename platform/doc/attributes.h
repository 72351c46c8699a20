// Character, paragraph and cell attributes of the document model.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>

namespace doc {

// Colours are plain 0xRRGGBB values; kNoColor means "not set / automatic".
constexpr int32_t kNoColor = -1;

enum CharStyle : uint32_t {
    StyleBold = 1u << 0,
    StyleItalic = 1u << 1,
    StyleUnderline = 1u << 2,
    StyleDoubleUnderline = 1u << 3,
    StyleStrikeOut = 1u << 4,
    StyleSuperscript = 1u << 5,
    StyleSubscript = 1u << 6,
    StyleCaps = 1u << 7,
    StyleSmallCaps = 1u << 8,
    StyleHidden = 1u << 9,
    StyleProtected = 1u << 10,
    // Marks a place where the hyphenation may break the word.
    StyleHyphenMark = 1u << 11,
    StyleDottedUnderline = 1u << 12,
};

struct CharAttr {
    QString font = QStringLiteral("Arial");
    int charset = 0;          // Windows charset number of the font (\fcharset)
    int sizeHalfPt = 20;      // \fs
    uint32_t styles = 0;      // CharStyle bits
    int32_t color = kNoColor;
    int32_t background = kNoColor;

    bool has(CharStyle s) const { return (styles & s) != 0; }
    bool operator==(const CharAttr &o) const = default;
};

enum class Align : uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class VAlign : uint8_t { Top = 0, Center = 1, Bottom = 2 };

enum class TabKind : uint8_t { Left = 0, Center = 1, Right = 2, Decimal = 3, Bar = 4 };
enum class TabFill : uint8_t { None = 0, Dots = 1, Hyphens = 2, Underline = 3, Thick = 4, Equal = 5 };

struct TabStop {
    int pos = 0;  // twips
    TabKind kind = TabKind::Left;
    TabFill fill = TabFill::None;
    bool operator==(const TabStop &) const = default;
};

// One side of a border; width 0 means no line.
struct BorderLine {
    int width = 0;            // twips (\brdrw)
    int style = 0;            // 0 single, 1 double, 2 dotted, 3 dashed, 4 thick
    int32_t color = kNoColor;
    int space = 0;            // \brsp
    bool operator==(const BorderLine &) const = default;
    bool isSet() const { return width > 0; }
};

struct Borders {
    BorderLine left, top, right, bottom;
    bool operator==(const Borders &) const = default;
    bool any() const { return left.isSet() || top.isSet() || right.isSet() || bottom.isSet(); }
};

struct ParAttr {
    Align align = Align::Left;
    int leftIndent = 0;       // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;      // \sl, 0 = single
    bool lineSpacingMultiple = false;
    QVector<TabStop> tabs;
    Borders borders;
    int shading = 0;          // 1/100 % (\shading)
    int32_t shadingColor = kNoColor;   // \cbpat
    bool pageBreakBefore = false;
    bool keepTogether = false;
    bool keepWithNext = false;
    bool operator==(const ParAttr &) const = default;
};

struct CellAttr {
    bool protectedCell = false;  // "no editing" while the editor protects paragraphs
    int widthPct = 0;            // width in 1/100 % of the table width; 0 = none
    int widthTw = 0;             // absolute width in twips; 0 = none
    int32_t background = kNoColor;
    int32_t foreground = kNoColor;  // shading pattern colour
    int shading = 0;             // 1/100 %
    VAlign valign = VAlign::Top;
    Borders borders;
    bool operator==(const CellAttr &) const = default;
};

size_t hashCharAttr(const CharAttr &a);
size_t hashParAttr(const ParAttr &a);

}  // namespace doc
