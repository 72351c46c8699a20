// The headless document tree: paragraphs and tables (rows own their cell
// widths), headers and footers, page setup, print parameters and the named
// data streams kept with a document.
#pragma once

#include "platform/doc/attributes.h"
#include "platform/doc/runlist.h"
#include "platform/doc/textobject.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <unordered_map>
#include <variant>
#include <vector>

namespace doc {

// A character-attribute run: from `start` to the next run's start.
struct Run {
    int start = 0;
    int attr = 0;  // index into Document::charAttrs
    bool operator==(const Run &) const = default;
};

// Most paragraphs have a single run: it stays inline.
using RunList = InlineList<Run>;

// Text of a paragraph. Objects stand in the text as kObjChar / kFieldOpen /
// kFieldClose; `objects` holds them in the order of those characters.
// A soft line break is '\n', a page break outside tables is '\f'.
struct Paragraph {
    QString text;
    RunList runs;           // never empty; runs[0].start == 0
    int parAttr = 0;        // index into Document::parAttrs
    std::vector<TextObject> objects;

    Paragraph() { runs.push_back({0, 0}); }
    int length() const { return int(text.size()); }
    int attrAt(int pos) const;  // attribute of the character at pos (or the end)
    int objectIndexAt(int pos) const;  // number of object characters before pos
    const TextObject *objectAt(int pos) const;
    TextObject *objectAt(int pos);

    void insertText(int pos, const QString &s, int attr);
    void insertObject(int pos, const TextObject &o, int attr);
    void remove(int pos, int len);
    void setAttr(int pos, int len, int attr);
    // Moves the part from pos on into a new paragraph (same paragraph attrs).
    Paragraph splitOff(int pos);
    void append(const Paragraph &other);  // same attribute tables
    void normalizeRuns();
    bool operator==(const Paragraph &) const = default;
};

using ParList = std::vector<Paragraph>;

struct Cell {
    CellAttr attr;
    ParList pars = ParList(1);
    bool operator==(const Cell &) const = default;
};

struct Row {
    std::vector<Cell> cells;
    int gap = 0;       // half the space between cells, twips (\trgaph)
    int left = 0;      // \trleft
    int height = 0;    // \trrh
    bool headerRow = false;
    bool keep = false;
    bool operator==(const Row &) const = default;
};

struct Table {
    QString name;
    std::vector<Row> rows;
    bool operator==(const Table &) const = default;
};

using Block = std::variant<Paragraph, Table>;
using Story = std::vector<Block>;

// Header and footer ranges (\header, \headerf, \headerr, \headerl).
enum class HFRange : uint8_t { AllPages = 0, FirstPage = 1, OddPages = 2, EvenPages = 3 };

struct HeaderFooter {
    bool footer = false;
    HFRange range = HFRange::AllPages;
    Story story;
    bool operator==(const HeaderFooter &) const = default;
};

struct PageSetup {
    int paperWidth = 11906;   // A4, twips
    int paperHeight = 16838;
    int marginLeft = 1417;
    int marginRight = 1134;
    int marginTop = 1134;
    int marginBottom = 1134;
    int headerY = 720;
    int footerY = 720;
    bool landscape = false;
    bool mirrorMargins = false;
    bool titlePage = false;   // first page has its own header/footer
    bool facingPages = false;
    int printHeadFoot = -1;   // \wpprheadfoot, -1 = not given
    int textWidth() const { return paperWidth - marginLeft - marginRight; }
    bool operator==(const PageSetup &) const = default;
};

struct PrintParams {
    int FirstPagePaperSource = 0;  // 0 = no bin chosen
    int AllPagePaperSource = 0;
    // Bin of a page (from 1) by its number in the document, also when the
    // print starts later; in duplex printing the first sheet has two pages.
    int binForPage(int page, bool duplex = false) const {
        const bool first = page == 1 || (duplex && page == 2);
        return first && FirstPagePaperSource != 0 ? FirstPagePaperSource : AllPagePaperSource;
    }
    bool operator==(const PrintParams &) const = default;
};

// Interning table for attributes: the model refers to attributes by index.
template <class T, size_t (*Hash)(const T &)>
class AttrTable {
public:
    AttrTable() { intern(T{}); }
    int intern(const T &a) {
        const size_t h = Hash(a);
        auto range = index_.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (items_[size_t(it->second)] == a) return it->second;
        const int idx = int(items_.size());
        items_.push_back(a);
        index_.emplace(h, idx);
        return idx;
    }
    const T &operator[](int i) const {
        return (i >= 0 && size_t(i) < items_.size()) ? items_[size_t(i)] : items_[0];
    }
    int size() const { return int(items_.size()); }

private:
    std::vector<T> items_;
    std::unordered_multimap<size_t, int> index_;
};

using CharAttrTable = AttrTable<CharAttr, hashCharAttr>;
using ParAttrTable = AttrTable<ParAttr, hashParAttr>;

// Address of one paragraph in reading order. row < 0: a body paragraph.
struct ParRef {
    int block = 0;
    int row = -1;
    int cell = -1;
    int par = 0;
    bool inTable() const { return row >= 0; }
    bool operator==(const ParRef &) const = default;
    auto operator<=>(const ParRef &) const = default;
};

class Document {
public:
    Story body;
    std::vector<HeaderFooter> headersFooters;
    PageSetup page;
    PrintParams print;
    int defaultTab = 709;
    CharAttrTable charAttrs;
    ParAttrTable parAttrs;

    Document();
    void clear();

    // Named data streams, kept in insertion order; names match without case.
    const QByteArray *stream(const QString &name) const;
    void setStream(const QString &name, const QByteArray &data);
    bool removeStream(const QString &name);
    const std::vector<std::pair<QString, QByteArray>> &streams() const { return streams_; }

    // Paragraph navigation in reading order over the body.
    Paragraph *paragraph(const ParRef &r);
    const Paragraph *paragraph(const ParRef &r) const;
    bool valid(const ParRef &r) const;
    bool first(ParRef &r) const;
    bool last(ParRef &r) const;
    bool next(ParRef &r) const;
    bool prev(ParRef &r) const;
    Table *table(int block);
    const Table *table(int block) const;
    int findTable(const QString &name) const;  // block index or -1
    int tableCount() const;

    // Plain text of the body: paragraphs separated by "\r\n", cells by "\t".
    QString plainText() const;

    // Copies a paragraph from another document, mapping its attributes.
    Paragraph importParagraph(const Document &from, const Paragraph &p);
    Story importStory(const Document &from, const Story &s);

private:
    std::vector<std::pair<QString, QByteArray>> streams_;
};

}  // namespace doc
