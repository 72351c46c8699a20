/*
 * Reads RTF into a Document in a single pass over the bytes. run() splits the input into braces,
 * control words with an optional number, control symbols and plain text, and resolves each word
 * through one KeywordTable that holds both core words and extension words. A stack of State, one
 * entry per open group, carries the destination and the current character and paragraph
 * attributes, so closing a group restores the outer formatting. Text bytes are buffered, decoded
 * in the current font's code page and delivered by flushText to the current destination.
 * Paragraphs, cells and rows are assembled in a StoryCtx for the body or a header/footer; fields,
 * pictures and collectors remember the depth of the group that opened them, and popGroup finishes
 * them when that depth closes.
 */
#include "platform/doc/rtfreader.h"

#include "platform/doc/rtfcodepage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace doc {

namespace {

// Core control words.
enum Kw : int {
    // Marks a table entry that is not a core word, as used by extension entries.
    K_none = 0,
    // destinations
    K_rtf, K_fonttbl, K_colortbl, K_stylesheet, K_info, K_docvar, K_pict, K_field, K_fldinst, K_fldrslt,
    K_header, K_headerl, K_headerr, K_headerf, K_footer, K_footerl, K_footerr, K_footerf, K_footnote,
    K_shppict, K_nonshppict, K_object, K_result, K_objdata, K_bkmkstart, K_bkmkend, K_listtext, K_pntext,
    K_sdtblname, K_generator, K_skipdest,
    // document
    K_ansi, K_mac, K_pc, K_pca, K_ansicpg, K_deff, K_deftab, K_paperw, K_paperh, K_margl, K_margr, K_margt,
    K_margb, K_landscape, K_margmirror, K_titlepg, K_facingp, K_headery, K_footery, K_wpprheadfoot,
    // font/colour tables
    K_f, K_fcharset, K_red, K_green, K_blue,
    // characters
    K_plain, K_fs, K_b, K_i, K_ul, K_uld, K_uldb, K_ulnone, K_strike, K_super, K_sub, K_nosupersub, K_caps,
    K_scaps, K_v, K_protect, K_sdhyph, K_cf, K_cb, K_chcbpat, K_highlight, K_uc, K_u,
    // special characters
    K_par, K_line, K_tab, K_page, K_sect, K_emdash, K_endash, K_bullet, K_lquote, K_rquote, K_ldblquote,
    K_rdblquote, K_emspace, K_enspace, K_bin,
    // paragraphs
    K_pard, K_ql, K_qr, K_qc, K_qj, K_li, K_ri, K_fi, K_sb, K_sa, K_sl, K_slmult, K_tx, K_tb, K_tqr, K_tqc,
    K_tqdec, K_tldot, K_tlhyph, K_tlul, K_tlth, K_tleq, K_pagebb, K_keep, K_keepn, K_shading, K_cbpat,
    K_cfpat, K_intbl, K_brdrt, K_brdrb, K_brdrl, K_brdrr, K_box, K_brdrs, K_brdrdb, K_brdrdot, K_brdrdash,
    K_brdrth, K_brdrnone, K_brdrw, K_brdrcf, K_brsp,
    // tables
    K_trowd, K_trgaph, K_trleft, K_trrh, K_trhdr, K_trkeep, K_cellx, K_cell, K_row, K_nestcell, K_nestrow,
    K_clbrdrt, K_clbrdrb, K_clbrdrl, K_clbrdrr, K_clcbpat, K_clcfpat, K_clshdng, K_clvertalt, K_clvertalc,
    K_clvertalb, K_sdclprot, K_sdclwpct, K_clftsWidth, K_clwWidth,
    // pictures
    K_jpegblip, K_pngblip, K_dibitmap, K_wbitmap, K_wmetafile, K_emfblip, K_picw, K_pich, K_picwgoal,
    K_pichgoal, K_picscalex, K_picscaley,
};

// `dest` sends a word to beginDest as a group-opening destination instead of to handleCore.
struct KwEntry { const char *w; Kw k; bool dest; };
// Several spellings share one Kw: the section words such as "pgwsxn" or "marglsxn" write the same
// page fields as the document words. Every K_skipdest name discards its group. The table stores
// views into these literals.
const KwEntry kCoreWords[] = {
    {"rtf", K_rtf, false}, {"fonttbl", K_fonttbl, true}, {"colortbl", K_colortbl, true},
    {"stylesheet", K_stylesheet, true}, {"info", K_info, true}, {"docvar", K_docvar, true},
    {"pict", K_pict, true}, {"field", K_field, true}, {"fldinst", K_fldinst, true}, {"fldrslt", K_fldrslt, true},
    {"header", K_header, true}, {"headerl", K_headerl, true}, {"headerr", K_headerr, true},
    {"headerf", K_headerf, true}, {"footer", K_footer, true}, {"footerl", K_footerl, true},
    {"footerr", K_footerr, true}, {"footerf", K_footerf, true}, {"footnote", K_footnote, true},
    {"shppict", K_shppict, true}, {"nonshppict", K_nonshppict, true}, {"object", K_object, true},
    {"result", K_result, true}, {"objdata", K_objdata, true}, {"bkmkstart", K_bkmkstart, true},
    {"bkmkend", K_bkmkend, true}, {"listtext", K_listtext, true}, {"pntext", K_pntext, true},
    {"sdtblname", K_sdtblname, true}, {"generator", K_generator, true},
    {"xe", K_skipdest, true}, {"tc", K_skipdest, true}, {"annotation", K_skipdest, true},
    {"atnid", K_skipdest, true}, {"author", K_skipdest, true}, {"operator", K_skipdest, true},
    {"title", K_skipdest, true}, {"subject", K_skipdest, true}, {"keywords", K_skipdest, true},
    {"doccomm", K_skipdest, true}, {"comment", K_skipdest, true}, {"company", K_skipdest, true},
    {"creatim", K_skipdest, true}, {"revtim", K_skipdest, true}, {"printim", K_skipdest, true},
    {"buptim", K_skipdest, true}, {"private", K_skipdest, true}, {"objclass", K_skipdest, true},
    {"txe", K_skipdest, true}, {"rxe", K_skipdest, true}, {"falt", K_skipdest, true},
    {"ansi", K_ansi, false}, {"mac", K_mac, false}, {"pc", K_pc, false}, {"pca", K_pca, false},
    {"ansicpg", K_ansicpg, false}, {"deff", K_deff, false}, {"deftab", K_deftab, false},
    {"paperw", K_paperw, false}, {"paperh", K_paperh, false}, {"margl", K_margl, false},
    {"margr", K_margr, false}, {"margt", K_margt, false}, {"margb", K_margb, false},
    {"pgwsxn", K_paperw, false}, {"pghsxn", K_paperh, false}, {"marglsxn", K_margl, false},
    {"margrsxn", K_margr, false}, {"margtsxn", K_margt, false}, {"margbsxn", K_margb, false},
    {"landscape", K_landscape, false}, {"lndscpsxn", K_landscape, false}, {"margmirror", K_margmirror, false},
    {"titlepg", K_titlepg, false}, {"facingp", K_facingp, false}, {"headery", K_headery, false},
    {"footery", K_footery, false}, {"wpprheadfoot", K_wpprheadfoot, false},
    {"f", K_f, false}, {"fcharset", K_fcharset, false}, {"red", K_red, false}, {"green", K_green, false},
    {"blue", K_blue, false},
    {"plain", K_plain, false}, {"fs", K_fs, false}, {"b", K_b, false}, {"i", K_i, false}, {"ul", K_ul, false},
    {"uld", K_uld, false}, {"uldb", K_uldb, false}, {"ulnone", K_ulnone, false}, {"strike", K_strike, false},
    {"super", K_super, false}, {"sub", K_sub, false}, {"nosupersub", K_nosupersub, false},
    {"caps", K_caps, false}, {"scaps", K_scaps, false}, {"v", K_v, false}, {"protect", K_protect, false},
    {"sdhyph", K_sdhyph, false}, {"cf", K_cf, false}, {"cb", K_cb, false}, {"chcbpat", K_chcbpat, false},
    {"highlight", K_highlight, false}, {"uc", K_uc, false}, {"u", K_u, false},
    {"par", K_par, false}, {"line", K_line, false}, {"tab", K_tab, false}, {"page", K_page, false},
    {"sect", K_sect, false}, {"emdash", K_emdash, false}, {"endash", K_endash, false},
    {"bullet", K_bullet, false}, {"lquote", K_lquote, false}, {"rquote", K_rquote, false},
    {"ldblquote", K_ldblquote, false}, {"rdblquote", K_rdblquote, false}, {"emspace", K_emspace, false},
    {"enspace", K_enspace, false}, {"bin", K_bin, false},
    {"pard", K_pard, false}, {"ql", K_ql, false}, {"qr", K_qr, false}, {"qc", K_qc, false},
    {"qj", K_qj, false}, {"li", K_li, false}, {"ri", K_ri, false}, {"fi", K_fi, false}, {"sb", K_sb, false},
    {"sa", K_sa, false}, {"sl", K_sl, false}, {"slmult", K_slmult, false}, {"tx", K_tx, false},
    {"tb", K_tb, false}, {"tqr", K_tqr, false}, {"tqc", K_tqc, false}, {"tqdec", K_tqdec, false},
    {"tldot", K_tldot, false}, {"tlhyph", K_tlhyph, false}, {"tlul", K_tlul, false}, {"tlth", K_tlth, false},
    {"tleq", K_tleq, false}, {"pagebb", K_pagebb, false}, {"keep", K_keep, false}, {"keepn", K_keepn, false},
    {"shading", K_shading, false}, {"cbpat", K_cbpat, false}, {"cfpat", K_cfpat, false},
    {"intbl", K_intbl, false}, {"brdrt", K_brdrt, false}, {"brdrb", K_brdrb, false},
    {"brdrl", K_brdrl, false}, {"brdrr", K_brdrr, false}, {"box", K_box, false}, {"brdrs", K_brdrs, false},
    {"brdrdb", K_brdrdb, false}, {"brdrdot", K_brdrdot, false}, {"brdrdash", K_brdrdash, false},
    {"brdrth", K_brdrth, false}, {"brdrnone", K_brdrnone, false}, {"brdrw", K_brdrw, false},
    {"brdrcf", K_brdrcf, false}, {"brsp", K_brsp, false},
    {"trowd", K_trowd, false}, {"trgaph", K_trgaph, false}, {"trleft", K_trleft, false},
    {"trrh", K_trrh, false}, {"trhdr", K_trhdr, false}, {"trkeep", K_trkeep, false},
    {"cellx", K_cellx, false}, {"cell", K_cell, false}, {"row", K_row, false},
    {"nestcell", K_nestcell, false}, {"nestrow", K_nestrow, false},
    {"clbrdrt", K_clbrdrt, false}, {"clbrdrb", K_clbrdrb, false}, {"clbrdrl", K_clbrdrl, false},
    {"clbrdrr", K_clbrdrr, false}, {"clcbpat", K_clcbpat, false}, {"clcfpat", K_clcfpat, false},
    {"clshdng", K_clshdng, false}, {"clvertalt", K_clvertalt, false}, {"clvertalc", K_clvertalc, false},
    {"clvertalb", K_clvertalb, false}, {"sdclprot", K_sdclprot, false}, {"sdclwpct", K_sdclwpct, false},
    {"clftsWidth", K_clftsWidth, false}, {"clwWidth", K_clwWidth, false},
    {"jpegblip", K_jpegblip, false}, {"pngblip", K_pngblip, false}, {"dibitmap", K_dibitmap, false},
    {"wbitmap", K_wbitmap, false}, {"wmetafile", K_wmetafile, false}, {"emfblip", K_emfblip, false},
    {"picw", K_picw, false}, {"pich", K_pich, false}, {"picwgoal", K_picwgoal, false},
    {"pichgoal", K_pichgoal, false}, {"picscalex", K_picscalex, false}, {"picscaley", K_picscaley, false},
};

// Keyword lookup: core words and extension words in one table.
struct KwTarget {
    Kw core = K_none;
    bool coreDest = false;
    // ext and extWord are set together for extension words. extWord points into the vector
    // returned by the extension's keywords(), which therefore has to outlive the table.
    RtfExtension *ext = nullptr;
    const RtfKeyword *extWord = nullptr;
};

// Open addressing over FNV-1a: the lookup runs once per control word.
class KeywordTable {
public:
    // Core words go in first and extension words after. Because put replaces an entry with the
    // same spelling, an extension word overrides a core word, and a later extension overrides an
    // earlier one.
    explicit KeywordTable(const std::vector<RtfExtension *> &exts) {
        slots_.assign(kSize, Slot{});
        for (const auto &e : kCoreWords) put(std::string_view(e.w), KwTarget{e.k, e.dest, nullptr, nullptr});
        for (RtfExtension *x : exts)
            for (const auto &kw : x->keywords()) put(std::string_view(kw.word), KwTarget{K_none, false, x, &kw});
    }
    // Linear probing from the hash slot. Entries are never removed, so reaching an empty slot
    // proves the word is absent. Lookup is case-sensitive.
    const KwTarget *find(std::string_view w) const {
        for (size_t i = hash(w) & (kSize - 1);; i = (i + 1) & (kSize - 1)) {
            const Slot &s = slots_[i];
            if (s.word.empty()) return nullptr;
            if (s.word == w) return &s.target;
        }
    }

private:
    // A power of two, so masking wraps the index: a hash of 5000 lands in slot 5000 & 2047 = 904.
    static constexpr size_t kSize = 2048;
    struct Slot {
        std::string_view word;
        KwTarget target;
    };
    static size_t hash(std::string_view w) {
        uint32_t h = 2166136261u;
        for (char c : w) h = (h ^ uint8_t(c)) * 16777619u;
        return h;
    }
    // Probes like find; a slot holding the same word is overwritten in place rather than
    // duplicated.
    void put(std::string_view w, const KwTarget &t) {
        for (size_t i = hash(w) & (kSize - 1);; i = (i + 1) & (kSize - 1)) {
            Slot &s = slots_[i];
            if (s.word.empty() || s.word == w) { s.word = w; s.target = t; return; }
        }
    }
    std::vector<Slot> slots_;
};

// Where the text and words of the current group go. Collect, CollectBytes and FieldInst gather
// text for a pending consumer, while DocVar and DocVarPart gather the name and value parts of one
// docvar group.
enum class Dest : uint8_t {
    Body, Skip, FontTable, ColorTable, Info, DocVar, DocVarPart, Pict, FieldInst, Collect, CollectBytes, TableName,
};

// Paragraph targets come before cell targets, so handleCore can test `<= ParBox` to see whether
// paragraph attributes changed.
enum class BorderTarget : uint8_t { None, ParTop, ParBottom, ParLeft, ParRight, ParBox, CellTop, CellBottom, CellLeft, CellRight };

// Copied on every '{' and dropped on '}', so formatting changed inside a group ends with it.
struct State {
    Dest dest = Dest::Body;
    CharAttr ca;
    // -1 means `ca` changed since it was last interned; charIdx then interns it again on demand.
    int caIdx = -1;
    int fontNum = 0;
    // The code page in which the bytes typed under the current font are decoded.
    int codePage = 1252;
    int uc = 1;
    ParAttr pa;
    int paIdx = -1;
    bool intbl = false;
    int pendingTab = -1;      // tab kind/fill words apply to the next \tx
    // Collects tab kind and fill words until \tx or \tb takes it and resets it.
    TabStop tabProto;
    BorderTarget border = BorderTarget::None;
};

// One cell definition closed by \cellx. `right` is the cell's right edge; the attributes are
// gathered in RowDef::pending before that word.
struct CellDef {
    CellAttr attr;
    int right = 0;
    int prefType = 0;  // \clftsWidth
    int prefWidth = 0; // \clwWidth
    bool pctGiven = false;
};

// The row definition in force. It is replaced only by \trowd, so rows that give no definition of
// their own reuse the previous one.
struct RowDef {
    std::vector<CellDef> cells;
    CellDef pending;
    int gap = 0, left = 0, height = 0;
    bool header = false, keep = false;
    QString name;
    bool named = false;
};

// `cur` is the paragraph being filled, `cellPars` the finished paragraphs of the open cell and
// `rowCells` the finished cells of the open row. `lastWasRow` lets consecutive rows join one
// table. `ownerDepth` is the depth of a header/footer group. `parSerial` counts finished
// paragraphs, so a field can tell whether its result stayed in the paragraph where it began.
struct StoryCtx {
    Story *story = nullptr;
    Paragraph cur;
    ParList cellPars;
    std::vector<Cell> rowCells;
    bool lastWasRow = false;
    RowDef rowDef;
    int ownerDepth = 0;
    bool isHeader = false;
    HeaderFooter hf;
    int parSerial = 0;
};

// `start` is the field's offset in the paragraph, and `parSerial` the paragraph count when the
// field opened.
struct FieldCtx {
    int depth = 0;
    QString instr;
    int parSerial = 0;
    int start = 0;
    bool hadResult = false;
};

// Hex digits and raw \bin bytes are kept apart; finishPict puts the decoded hex bytes first, then
// the raw bytes.
struct PictCtx {
    int depth = 0;
    TextObject obj;
    QByteArray hex;
    QByteArray raw;
};

// Bound to the depth of the group that asked for it. In byte mode `bytes` holds hex text,
// including \bin data turned into hex, and is decoded only when the group closes.
struct Collector {
    int depth = 0;
    QString text;
    QByteArray bytes;
    bool wantBytes = false;
    std::function<void(const QString &)> done;
    std::function<void(const QByteArray &)> doneBytes;
};

struct FontEntry { QString name; int charset = 0; };

inline int hexVal(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters that are not hex digits, such as line breaks, are skipped, and a lone trailing digit
// is dropped. "4 1 4" gives the single byte 0x41.
QByteArray hexToBytes(const QByteArray &hex) {
    QByteArray out;
    out.reserve(hex.size() / 2);
    int hi = -1;
    for (char ch : hex) {
        const int v = hexVal(uchar(ch));
        if (v < 0) continue;
        if (hi < 0) hi = v;
        else { out.append(char((hi << 4) | v)); hi = -1; }
    }
    return out;
}

// Used once per readRtf call. It holds references to the input, document and options, which
// readRtf keeps alive for its whole life.
class Reader final : public RtfReadContext {
public:
    Reader(const QByteArray &in, Document &d, const RtfReadOptions &o)
        : data_(in), doc_(d), opt_(o), words_(o.extensions) {}

    RtfReadResult run();

    // RtfReadContext
    void insertObject(const TextObject &o) override { flushText(); story().cur.insertObject(story().cur.length(), o, charIdx()); }
    // Flushing first sends text read so far to the old destination. The collector is closed by
    // popGroup when depth_ falls back from this group.
    void collectGroupText(std::function<void(const QString &)> done) override {
        flushText();
        Collector c;
        c.depth = depth_;
        c.done = std::move(done);
        collectors_.push_back(std::move(c));
        st().dest = Dest::Collect;
    }
    // Outside an open field, the instruction group is skipped.
    void collectFieldInstruction() override {
        flushText();
        st().dest = fields_.empty() ? Dest::Skip : Dest::FieldInst;
    }
    void collectGroupBytes(std::function<void(const QByteArray &)> done) override {
        flushText();
        Collector c;
        c.depth = depth_;
        c.wantBytes = true;
        c.doneBytes = std::move(done);
        collectors_.push_back(std::move(c));
        st().dest = Dest::CollectBytes;
    }
    Document &document() override { return doc_; }

private:
    State &st() { return stack_.back(); }
    StoryCtx &story() { return *stories_.back(); }

    // Interning is lazy: a chain of formatting words costs one intern, made only when text
    // actually uses the attribute.
    int charIdx() {
        State &s = st();
        if (s.caIdx < 0) s.caIdx = doc_.charAttrs.intern(s.ca);
        return s.caIdx;
    }
    int parIdx() {
        State &s = st();
        if (s.paIdx < 0) s.paIdx = doc_.parAttrs.intern(s.pa);
        return s.paIdx;
    }
    // Buffered text is flushed so it keeps the attribute in force before the change.
    void charChanged() { flushText(); st().caIdx = -1; }
    // No flush is needed: paragraph attributes are interned when the paragraph ends, so the whole
    // paragraph takes the last state.
    void parChanged() { st().paIdx = -1; }

    void setFont(int num);
    void decoderFor(int cp);
    void flushText();
    void addBytes(const char *p, qsizetype n);
    void addChar(char16_t c);
    void handleWord(std::string_view w, bool hasParam, int32_t param, bool starred, bool groupStart);
    void handleCore(Kw k, bool hasParam, int32_t param, bool starred);
    void beginDest(Kw k, bool hasParam, int32_t param);
    void pushGroup();
    void popGroup();
    void finishParagraph(bool forceBody = false);
    void finishCell();
    void finishRow();
    void finishStory(StoryCtx &s);
    void finishField(FieldCtx &f);
    void finishPict(PictCtx &p);
    void fontTableText(const char *p, qsizetype n);
    // Font names are always decoded as Windows-1252, whatever charset the entry declares.
    QString fontName() const {
        QString s;
        ByteDecoder(1252).decode(fontEntryName_.constData(), fontEntryName_.size(), s);
        return s.trimmed();
    }
    BorderLine *borderLine();
    // Negative and out-of-range indices give kNoColor.
    int colorAt(int32_t idx) const {
        return idx >= 0 && size_t(idx) < colors_.size() ? colors_[size_t(idx)] : kNoColor;
    }

    const QByteArray &data_;
    Document &doc_;
    const RtfReadOptions &opt_;
    KeywordTable words_;
    // pushGroup stops growing it at opt_.maxDepth, and run() reserves that capacity, so pushing a
    // copy of back() never reallocates.
    std::vector<State> stack_;
    // Counts every open brace, including those past maxDepth. While not overflowing, stack_.size()
    // equals depth_ + 1.
    int depth_ = 0;
    int overflow_ = 0;   // nesting beyond maxDepth
    int skipChars_ = 0;  // characters still to skip after \u
    // Entry 0 is the body. beginDest opens a header/footer only while the size is 1, so at most
    // one more entry exists.
    std::vector<std::unique_ptr<StoryCtx>> stories_;
    std::vector<FieldCtx> fields_;
    std::vector<PictCtx> picts_;
    std::vector<Collector> collectors_;
    std::map<int, FontEntry> fonts_;
    // The font-table entry being read; it is stored under fontEntryNum_ at ';' or when its group
    // closes.
    int fontEntryNum_ = 0;
    int fontEntryCharset_ = 0;
    QByteArray fontEntryName_;
    std::vector<int32_t> colors_;
    // -1 means the component has not been given for the current colour entry.
    int r_ = -1, g_ = -1, b_ = -1;
    int ansiCp_ = 1252;
    // Font used by \plain.
    int deff_ = 0;
    // Keyed by code page. Map nodes do not move, so dec_ stays valid as more decoders are added.
    std::map<int, ByteDecoder> decoders_;
    ByteDecoder *dec_ = nullptr;
    int decCp_ = 0;
    std::string pendingBytes_;  // kept allocated between runs of text
    QString pendingText_;
    // Depth of the open \docvar group, or 0.
    int docVarDepth_ = 0;
    // The name and value parts of the open docvar; at most four are kept.
    std::vector<QString> docVarParts_;
    bool damaged_ = false;
    bool sawRtf_ = false;
};

// Reuses the current decoder when the page is unchanged; otherwise takes or creates the cached
// one.
void Reader::decoderFor(int cp) {
    if (dec_ && decCp_ == cp) return;
    auto it = decoders_.find(cp);
    if (it == decoders_.end()) it = decoders_.emplace(cp, ByteDecoder(cp)).first;
    dec_ = &it->second;
    decCp_ = cp;
}

// A known font sets name, charset and code page; a charset giving 0 falls back to the document's
// page, so charset 204 gives 1251. An unknown font number keeps the previous name and charset but
// resets the page to the document's.
void Reader::setFont(int num) {
    State &s = st();
    s.fontNum = num;
    auto it = fonts_.find(num);
    if (it != fonts_.end()) {
        s.ca.font = it->second.name;
        s.ca.charset = it->second.charset;
        const int cp = codePageOfCharset(it->second.charset);
        s.codePage = cp != 0 ? cp : ansiCp_;
    } else {
        s.codePage = ansiCp_;
    }
    s.caIdx = -1;
}

// Pending bytes are decoded in the code page of the font they were typed in.
void Reader::addBytes(const char *p, qsizetype n) {
    // One buffer holds bytes of a single code page. Bytes typed under another font are decoded
    // with their own decoder before the decoder switches.
    if (n <= 0) return;
    if (!pendingBytes_.empty() && decCp_ != st().codePage) flushText();
    decoderFor(st().codePage);
    pendingBytes_.append(p, size_t(n));
}

void Reader::addChar(char16_t c) {
    // Buffered bytes are decoded first so they stay ahead of the character. dec_ is set whenever
    // bytes are pending, because only addBytes fills the buffer.
    if (!pendingBytes_.empty()) {
        dec_->decode(pendingBytes_.data(), qsizetype(pendingBytes_.size()), pendingText_);
        pendingBytes_.clear();
    }
    pendingText_ += QChar(c);
}

// Decodes the buffer and routes the text by destination; any destination not listed here drops it.
// With no State left, everything is dropped.
void Reader::flushText() {
    if (!pendingBytes_.empty()) {
        dec_->decode(pendingBytes_.data(), qsizetype(pendingBytes_.size()), pendingText_);
        pendingBytes_.clear();
    }
    if (pendingText_.isEmpty()) return;
    const QString &t = pendingText_;
    switch (stack_.empty() ? Dest::Skip : st().dest) {
    case Dest::Body: {
        Paragraph &p = story().cur;
        const int idx = charIdx();
        // The first text of a paragraph is stored directly with one run. Object characters are
        // replaced by spaces, as insertText would do, so they cannot pose as objects.
        if (p.text.isEmpty()) {
            p.text = QString(t.constData(), t.size());  // exact size, the buffer stays ours
            p.runs.front() = {0, idx};
            if (p.text.contains(QChar(kObjChar)) || p.text.contains(QChar(kFieldOpen)) || p.text.contains(QChar(kFieldClose)))
                for (QChar &c : p.text)
                    if (isObjectChar(c)) c = QChar(u' ');
        } else {
            p.insertText(p.length(), t, idx);
        }
        break;
    }
    case Dest::FieldInst:
        if (!fields_.empty()) fields_.back().instr += t;
        break;
    case Dest::Collect:
        if (!collectors_.empty()) collectors_.back().text += t;
        break;
    case Dest::DocVarPart:
        if (!docVarParts_.empty()) docVarParts_.back() += t;
        break;
    case Dest::TableName:
        story().rowDef.name += t;
        break;
    default:
        break;
    }
    pendingText_.resize(0);
}

// Gives the border edited by the current \brdr* word, or null when no border word came before it.
// \box edits the top line, and handleCore then copies it to the other three sides.
BorderLine *Reader::borderLine() {
    State &s = st();
    CellAttr &ca = story().rowDef.pending.attr;
    switch (s.border) {
    case BorderTarget::ParTop: return &s.pa.borders.top;
    case BorderTarget::ParBottom: return &s.pa.borders.bottom;
    case BorderTarget::ParLeft: return &s.pa.borders.left;
    case BorderTarget::ParRight: return &s.pa.borders.right;
    case BorderTarget::ParBox: return &s.pa.borders.top;
    case BorderTarget::CellTop: return &ca.borders.top;
    case BorderTarget::CellBottom: return &ca.borders.bottom;
    case BorderTarget::CellLeft: return &ca.borders.left;
    case BorderTarget::CellRight: return &ca.borders.right;
    default: return nullptr;
    }
}

// Text read before the brace is flushed under the old State. Past maxDepth, braces are only
// counted: no State is pushed, and run() skips everything until the count falls back.
void Reader::pushGroup() {
    flushText();
    ++depth_;
    if (overflow_ > 0 || int(stack_.size()) >= opt_.maxDepth) {
        ++overflow_;
        damaged_ = true;
        return;
    }
    stack_.push_back(stack_.back());
    // Each subgroup of a docvar group becomes one part: the first is the name and the second the
    // value. Past four parts, further text goes onto the last part kept.
    if (st().dest == Dest::DocVar) {
        st().dest = Dest::DocVarPart;
        if (docVarParts_.size() < 4) docVarParts_.emplace_back();
    }
}

// Whatever was opened by the closing group ends here, checked by depth in this order: overflow,
// collector, picture, font entry, docvar, field, header/footer. Each stops at the first match.
void Reader::popGroup() {
    if (overflow_ > 0) { --overflow_; --depth_; return; }
    flushText();
    // The bottom State is never popped, so a stray '}' only lowers the depth.
    if (stack_.size() <= 1) { --depth_; return; }  // stray closing brace
    const Dest d = st().dest;
    // Group-owned work ends with the group.
    if (!collectors_.empty() && collectors_.back().depth == depth_) {
        // The State is popped before the callback runs, so the callback sees the outer group's
        // destination; the bookmark callback depends on this to insert only in body text.
        Collector c = std::move(collectors_.back());
        collectors_.pop_back();
        stack_.pop_back();
        --depth_;
        if (c.wantBytes) { if (c.doneBytes) c.doneBytes(hexToBytes(c.bytes)); }
        else if (c.done) c.done(c.text);
        return;
    }
    if (!picts_.empty() && picts_.back().depth == depth_) {
        PictCtx p = std::move(picts_.back());
        picts_.pop_back();
        stack_.pop_back();
        --depth_;
        // Runs after the pop, so finishPict inserts the picture only when the outer group is body
        // text.
        finishPict(p);
        return;
    }
    if (d == Dest::FontTable && !fontEntryName_.isEmpty()) {
        // An entry without its ';'.
        fonts_[fontEntryNum_] = FontEntry{fontName(), fontEntryCharset_};
        fontEntryName_.clear();
    }
    if (d == Dest::DocVarPart && docVarDepth_ == depth_ - 1) {
        // part done; nothing to do, parts are kept in order
    }
    // Stores the docvar as a named stream. A value that decodes as strict Base64 is stored as
    // those bytes; any other value is stored as UTF-8 text. A docvar without parts stores nothing.
    if (docVarDepth_ == depth_ && d == Dest::DocVar) {
        if (docVarParts_.size() >= 1) {
            const QString name = docVarParts_[0];
            const QString value = docVarParts_.size() >= 2 ? docVarParts_[1] : QString();
            auto r = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            doc_.setStream(name, r ? *r : value.toUtf8());
        }
        docVarParts_.clear();
        docVarDepth_ = 0;
    }
    if (!fields_.empty() && fields_.back().depth == depth_) {
        FieldCtx f = std::move(fields_.back());
        fields_.pop_back();
        stack_.pop_back();
        --depth_;
        finishField(f);
        return;
    }
    // A closed header or footer is appended to headersFooters in the order in which the groups
    // close.
    if (stories_.size() > 1 && story().ownerDepth == depth_) {
        std::unique_ptr<StoryCtx> s = std::move(stories_.back());
        stories_.pop_back();
        stack_.pop_back();
        --depth_;
        finishStory(*s);
        doc_.headersFooters.push_back(std::move(s->hf));
        return;
    }
    stack_.pop_back();
    --depth_;
}

// Closes an open row, then appends the last paragraph only if it has text or objects, or if the
// story would otherwise stay empty.
void Reader::finishStory(StoryCtx &s) {
    if (!s.rowCells.empty() || !s.cellPars.empty()) {
        if (!s.cur.text.isEmpty() || !s.cellPars.empty()) finishCell();
        finishRow();
    }
    // A trailing empty paragraph is the end of the text, not a paragraph of its own.
    Paragraph &p = s.cur;
    if (!p.text.isEmpty() || !p.objects.empty() || s.story->empty()) {
        // An empty closing paragraph takes the character attribute in force, so its formatting is
        // not lost.
        if (p.text.isEmpty() && !stack_.empty()) p.runs = {{0, charIdx()}};
        if (!stack_.empty()) p.parAttr = parIdx();
        s.story->emplace_back(std::move(p));
    }
    s.cur = Paragraph{};
}

// Finishes `cur` with the attributes in force. Inside a table it joins the open cell. Outside, it
// closes any row still open first, so the paragraph lands after that table.
void Reader::finishParagraph(bool forceBody) {
    flushText();
    StoryCtx &s = story();
    Paragraph &p = s.cur;
    // An empty paragraph keeps the current character attribute as its single run.
    if (p.text.isEmpty()) p.runs = {{0, charIdx()}};
    p.parAttr = parIdx();
    ++s.parSerial;
    if (st().intbl && !forceBody) {
        s.cellPars.push_back(std::move(p));
    } else {
        if (!s.rowCells.empty() || !s.cellPars.empty()) {
            // A row that was never closed: close it before the text goes on.
            Paragraph keep = std::move(p);
            if (!s.cellPars.empty()) finishCell();
            finishRow();
            s.story->emplace_back(std::move(keep));
        } else {
            s.story->emplace_back(std::move(p));
        }
        // Text outside a table ends it, so the next row starts a new table.
        s.lastWasRow = false;
    }
    s.cur = Paragraph{};
}

// `cur` becomes the last paragraph of the cell, after the paragraphs ended by \par inside it. The
// cell attributes stay empty until finishRow copies them from the row definition.
void Reader::finishCell() {
    flushText();
    StoryCtx &s = story();
    Paragraph &p = s.cur;
    if (p.text.isEmpty()) p.runs = {{0, charIdx()}};
    p.parAttr = parIdx();
    ++s.parSerial;
    Cell c{CellAttr{}, {}};
    if (s.cellPars.empty()) {
        c.pars.reserve(1);
    } else {
        c.pars = std::move(s.cellPars);
        s.cellPars = {};
    }
    c.pars.push_back(std::move(p));
    if (s.rowCells.capacity() == 0) s.rowCells.reserve(std::max<size_t>(s.rowDef.cells.size(), 1));
    s.rowCells.push_back(std::move(c));
    s.cur = Paragraph{};
}

// Builds a Row from the finished cells and the definition in force, and adds it to the table being
// built or to a new one.
void Reader::finishRow() {
    StoryCtx &s = story();
    if (!s.cellPars.empty()) finishCell();
    if (s.rowCells.empty()) return;
    Row row;
    row.cells = std::move(s.rowCells);
    s.rowCells.clear();
    const RowDef &def = s.rowDef;
    row.gap = def.gap;
    row.left = def.left;
    row.height = def.height;
    row.headerRow = def.header;
    row.keep = def.keep;
    // Widths come from the distance between right edges. With \trleft0\cellx2000\cellx5000 the
    // cells are 2000 and 3000 twips wide.
    int prevRight = def.left;
    const int tw = std::max(1, doc_.page.textWidth());
    for (size_t i = 0; i < row.cells.size(); ++i) {
        CellAttr &a = row.cells[i].attr;
        if (i < def.cells.size()) {
            const CellDef &cd = def.cells[i];
            a = cd.attr;
            if (cd.pctGiven) {
                // exact 1/100 % already in attr
            } else if (cd.prefType == 2 && cd.prefWidth > 0) {
                // Doubling turns a \clwWidth given with \clftsWidth2 into the 1/100 % unit: 2500
                // becomes 5000.
                a.widthPct = cd.prefWidth * 2;
            }
            if (cd.prefType == 3 && cd.prefWidth > 0) a.widthTw = cd.prefWidth;
            if (!cd.pctGiven && cd.prefType != 2 && cd.prefType != 3) {
                a.widthTw = std::max(0, cd.right - prevRight);
            }
            prevRight = cd.right;
        } else {
            // Cells with no definition share the text width equally. With the default page,
            // textWidth is 11906 − 1417 − 1134 = 9355, so three cells get 3118 each.
            a.widthTw = tw / int(row.cells.size());
        }
    }
    Story &story = *s.story;
    // A row joins the previous table only if the last block is that table's row and no \sdtblname
    // asked for a new table.
    Table *t = (!story.empty() && s.lastWasRow && !def.named) ? std::get_if<Table>(&story.back()) : nullptr;
    if (!t) {
        story.emplace_back(Table{});
        t = &std::get<Table>(story.back());
        t->name = def.name;
    }
    t->rows.push_back(std::move(row));
    s.lastWasRow = true;
    // The name has been used, so the following rows continue this table.
    s.rowDef.named = false;
}

// The result text of the field lies in the current paragraph from f.start to its end, but only if
// no paragraph ended since the field opened. Otherwise the field's object is appended at the end
// and no text is removed.
void Reader::finishField(FieldCtx &f) {
    flushText();
    StoryCtx &s = story();
    const QString instr = f.instr.trimmed();
    // The first word of the instruction, in upper case, picks the handling; `rest` is what follows
    // it.
    const QString word = instr.section(QChar(u' '), 0, 0, QString::SectionSkipEmpty).toUpper();
    const QString rest = instr.mid(instr.indexOf(word, 0, Qt::CaseInsensitive) + word.size()).trimmed();
    const bool samePar = f.parSerial == s.parSerial;
    Paragraph &p = s.cur;
    const int start = samePar ? std::min(f.start, p.length()) : 0;
    const int end = samePar ? p.length() : 0;

    auto resultText = [&]() {
        QString r;
        for (int i = start; i < end; ++i)
            if (!isObjectChar(p.text[i])) r += p.text[i];
        return r;
    };

    // Extensions are asked first, and the first one that accepts the field decides. Only `drop`
    // removes the result text.
    for (RtfExtension *x : opt_.extensions) {
        TextObject o;
        bool drop = false;
        if (x->onField(*this, instr, o, drop)) {
            if (samePar) {
                if (drop) p.remove(start, end - start);
                p.insertObject(drop ? start : p.length(), o, p.attrAt(start));
            } else {
                p.insertObject(p.length(), o, charIdx());
            }
            return;
        }
    }
    if (word.isEmpty()) return;  // a field without instruction keeps its result text
    // These become an Open/Close pair around the result text. The close is inserted first, because
    // inserting the open at `start` first would shift `end`.
    if (word == u"MERGEFIELD" || word == u"HYPERLINK") {
        TextObject open;
        open.kind = word == u"MERGEFIELD" ? ObjKind::wpobjMergeField : ObjKind::wpobjHyperlink;
        QString arg = rest;
        if (open.kind == ObjKind::wpobjHyperlink) {
            // HYPERLINK "url" [switches]
            const int q1 = arg.indexOf(QChar(u'"'));
            const int q2 = q1 >= 0 ? arg.indexOf(QChar(u'"'), q1 + 1) : -1;
            if (q1 >= 0 && q2 > q1) arg = arg.mid(q1 + 1, q2 - q1 - 1);
            open.source = arg;
        } else {
            // A merge field name loses one pair of surrounding quotes.
            if (arg.startsWith(QChar(u'"')) && arg.endsWith(QChar(u'"')) && arg.size() >= 2) arg = arg.mid(1, arg.size() - 2);
            open.name = arg;
        }
        TextObject close = open;
        open.pair = PairMode::Open;
        close.pair = PairMode::Close;
        if (samePar) {
            const int a = p.attrAt(start);
            p.insertObject(end, close, end > start ? p.attrAt(end - 1) : a);
            p.insertObject(start, open, a);
        } else {
            p.insertObject(p.length(), close, charIdx());
        }
        return;
    }
    // The result text of a SYMBOL field stays as ordinary text.
    if (word == u"SYMBOL") return;
    // Any other field becomes one text object: the instruction word as name, the rest as source
    // and the visible result text as params, with the result removed.
    TextObject o;
    o.kind = ObjKind::wpobjTextObject;
    o.name = word;
    o.source = rest;
    if (samePar) {
        o.params = resultText();
        const int a = p.attrAt(start);
        p.remove(start, end - start);
        p.insertObject(start, o, a);
    } else {
        p.insertObject(p.length(), o, charIdx());
    }
}

// Fills the picture object. A size read from the image data overrides \picw and \pich.
void Reader::finishPict(PictCtx &pc) {
    TextObject &o = pc.obj;
    o.kind = ObjKind::wpobjImage;
    QByteArray bytes = hexToBytes(pc.hex);
    bytes += pc.raw;
    o.picture.data = std::move(bytes);
    int w = 0, h = 0;
    if (readPictureSize(o.picture.type, o.picture.data, w, h)) {
        o.picture.pixelWidth = w;
        o.picture.pixelHeight = h;
    }
    // Goal sizes come from the file unchecked: scale in 64 bits and keep the
    // result inside the object's range.
    const auto skaliert = [](int32_t ziel, int32_t prozent) {
        return int(std::clamp<int64_t>(int64_t(ziel) * prozent / 100, INT32_MIN, INT32_MAX));
    };
    // Example: a goal width of 1440 at scale 50 gives 720.
    o.Width = skaliert(o.picture.goalWidth, o.picture.scaleX);
    o.Height = skaliert(o.picture.goalHeight, o.picture.scaleY);
    if (o.picture.data.isEmpty()) return;  // nothing to show: no object
    // Extensions may change the object before it is inserted.
    for (RtfExtension *x : opt_.extensions) x->onObjectBuilt(*this, o);
    if (st().dest == Dest::Body) insertObject(o);
}

// ';' ends a font entry and resets the charset; the number stays until the next \f.
void Reader::fontTableText(const char *p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == ';') {
            fonts_[fontEntryNum_] = FontEntry{fontName(), fontEntryCharset_};
            fontEntryName_.clear();
            fontEntryCharset_ = 0;
        } else {
            fontEntryName_.append(p[i]);
        }
    }
}

// Opens the destination named by k in the current group's State. Header groups, fields, pictures
// and collectors record depth_, so popGroup can close them.
void Reader::beginDest(Kw k, bool hasParam, int32_t param) {
    State &s = st();
    switch (k) {
    case K_fonttbl: s.dest = Dest::FontTable; break;
    case K_colortbl: s.dest = Dest::ColorTable; colors_.clear(); r_ = g_ = b_ = -1; break;
    case K_info: s.dest = Dest::Info; break;
    case K_docvar:
        // A docvar is read only at body or info level; anywhere else its group is skipped.
        if (s.dest == Dest::Info || s.dest == Dest::Body) {
            s.dest = Dest::DocVar;
            docVarDepth_ = depth_;
            docVarParts_.clear();
        } else {
            s.dest = Dest::Skip;
        }
        break;
    case K_pict: {
        // Pictures count only in body text; in other destinations they are skipped.
        if (s.dest != Dest::Body) { s.dest = Dest::Skip; break; }
        PictCtx pc;
        pc.depth = depth_;
        picts_.push_back(std::move(pc));
        s.dest = Dest::Pict;
        break;
    }
    // The destination stays Body, so the result text lands in the paragraph and finishField can
    // take it from f.start.
    case K_field: {
        if (s.dest != Dest::Body) { s.dest = Dest::Skip; break; }
        FieldCtx f;
        f.depth = depth_;
        f.parSerial = story().parSerial;
        f.start = story().cur.length();
        fields_.push_back(f);
        break;
    }
    case K_fldinst:
        s.dest = (!fields_.empty() && s.dest == Dest::Body) ? Dest::FieldInst : Dest::Skip;
        break;
    case K_fldrslt:
        if (!fields_.empty()) fields_.back().hadResult = true;
        break;
    case K_header: case K_headerl: case K_headerr: case K_headerf:
    case K_footer: case K_footerl: case K_footerr: case K_footerf: {
        if (s.dest != Dest::Body || stories_.size() > 1) { s.dest = Dest::Skip; break; }
        auto ctx = std::make_unique<StoryCtx>();
        ctx->ownerDepth = depth_;
        ctx->isHeader = true;
        ctx->hf.footer = k >= K_footer;
        // Footer words map to header words by enum distance, because both groups are declared in
        // the same order: K_footerf − 4 = K_headerf.
        const Kw base = k >= K_footer ? Kw(k - (K_footer - K_header)) : k;
        ctx->hf.range = base == K_headerf ? HFRange::FirstPage : base == K_headerl ? HFRange::EvenPages
                        : base == K_headerr ? HFRange::OddPages : HFRange::AllPages;
        ctx->story = &ctx->hf.story;
        stories_.push_back(std::move(ctx));
        // A header starts with default paragraph attributes and outside any table.
        s.pa = ParAttr{};
        s.paIdx = -1;
        s.intbl = false;
        break;
    }
    // Their contents are read as if the group were not there.
    case K_shppict: case K_object: case K_result: case K_listtext: case K_pntext:
        break;  // transparent
    case K_bkmkstart: case K_bkmkend: {
        if (s.dest != Dest::Body) { s.dest = Dest::Skip; break; }
        const bool start = k == K_bkmkstart;
        // The bookmark name is the text of the group. The object is created when the group closes.
        collectGroupText([this, start](const QString &name) {
            TextObject o;
            o.kind = ObjKind::wpobjBookmark;
            o.pair = start ? PairMode::Open : PairMode::Close;
            o.name = name.trimmed();
            if (st().dest == Dest::Body) insertObject(o);
        });
        break;
    }
    // The name is collected into the row definition and forces a new table at the next finished
    // row.
    case K_sdtblname:
        story().rowDef.name.clear();
        story().rowDef.named = true;
        s.dest = Dest::TableName;
        break;
    default:
        s.dest = Dest::Skip;
        break;
    }
    (void)hasParam; (void)param;
}

// Unknown words are ignored; after \* the whole group is skipped. Extension words act only in body
// or info text, or as destinations inside a picture; elsewhere they are dropped. A missing
// parameter is replaced by the extension's default.
void Reader::handleWord(std::string_view w, bool hasParam, int32_t param, bool starred, bool groupStart) {
    const KwTarget *t = words_.find(w);
    const Dest d = st().dest;
    if (!t) {
        if (starred) { flushText(); st().dest = Dest::Skip; }
        return;
    }
    if (t->ext) {
        if (d != Dest::Body && d != Dest::Info && !(t->extWord->destination && d == Dest::Pict)) {
            if (starred) st().dest = Dest::Skip;
            return;
        }
        flushText();
        t->ext->onKeyword(*this, t->extWord->code, hasParam, hasParam ? param : t->extWord->defaultValue);
        return;
    }
    if (t->coreDest) {
        // Inside a skipped group, destination words do nothing, so the whole group stays skipped.
        if (d == Dest::Skip) return;
        flushText();
        beginDest(t->core, hasParam, param);
        return;
    }
    handleCore(t->core, hasParam, param, starred);
}

void Reader::handleCore(Kw k, bool hasParam, int32_t param, bool starred) {
    State &s = st();
    const Dest d = s.dest;
    const int32_t n = param;
    // A bare word or a non-zero parameter switches a toggle on: \b turns bold on, \b0 turns it
    // off.
    const bool on = !hasParam || param != 0;
    auto setStyle = [&](uint32_t bit, bool v) {
        charChanged();
        if (v) s.ca.styles |= bit; else s.ca.styles &= ~bit;
    };
    // Words that act in every destination.
    switch (k) {
    // Honoured in every destination, so fallback counts stay right in collected text too.
    case K_uc: s.uc = std::clamp<int32_t>(n, 0, 10); return;
    case K_bin: return;  // handled by the tokenizer
    default: break;
    }
    // Only the entry number and charset matter in the font table; other words there are ignored.
    if (d == Dest::FontTable) {
        if (k == K_f) { fontEntryNum_ = n; fontEntryName_.clear(); fontEntryCharset_ = 0; }
        else if (k == K_fcharset) fontEntryCharset_ = n;
        return;
    }
    if (d == Dest::ColorTable) {
        if (k == K_red) r_ = std::clamp<int32_t>(n, 0, 255);
        else if (k == K_green) g_ = std::clamp<int32_t>(n, 0, 255);
        else if (k == K_blue) b_ = std::clamp<int32_t>(n, 0, 255);
        return;
    }
    if (d == Dest::Pict) {
        if (picts_.empty()) return;
        Picture &pic = picts_.back().obj.picture;
        switch (k) {
        case K_jpegblip: pic.type = PictureType::Jpeg; break;
        case K_pngblip: pic.type = PictureType::Png; break;
        case K_dibitmap: case K_wbitmap: pic.type = PictureType::Dib; break;
        case K_wmetafile: pic.type = PictureType::Wmf; break;
        case K_emfblip: pic.type = PictureType::Emf; break;
        // The first \picw and \pich win.
        case K_picw: if (pic.pixelWidth == 0) pic.pixelWidth = n; break;
        case K_pich: if (pic.pixelHeight == 0) pic.pixelHeight = n; break;
        case K_picwgoal: pic.goalWidth = n; break;
        case K_pichgoal: pic.goalHeight = n; break;
        case K_picscalex: pic.scaleX = std::clamp<int32_t>(n, 1, 10000); break;
        case K_picscaley: pic.scaleY = std::clamp<int32_t>(n, 1, 10000); break;
        default: break;
        }
        return;
    }
    // In collected text, only tab and paragraph or line breaks produce characters, as a tab or a
    // space; formatting words there are ignored.
    if (d != Dest::Body && d != Dest::Info) {
        // Characters in collected text.
        if (d == Dest::Collect || d == Dest::FieldInst || d == Dest::DocVarPart || d == Dest::TableName) {
            if (k == K_tab) addChar(u'\t');
            else if (k == K_par || k == K_line) addChar(u' ');
        }
        return;
    }
    if (d == Dest::Info) return;
    switch (k) {
    // document
    case K_ansi: ansiCp_ = 1252; setFont(s.fontNum); break;
    case K_mac: ansiCp_ = 10000; setFont(s.fontNum); break;
    case K_pc: ansiCp_ = 437; setFont(s.fontNum); break;
    case K_pca: ansiCp_ = 850; setFont(s.fontNum); break;
    case K_ansicpg: if (n > 0 && n < 65536) { ansiCp_ = n; setFont(s.fontNum); } break;
    case K_deff: deff_ = n; break;
    case K_deftab: if (n > 0) doc_.defaultTab = n; break;
    case K_paperw: if (n > 0) doc_.page.paperWidth = n; break;
    case K_paperh: if (n > 0) doc_.page.paperHeight = n; break;
    case K_margl: doc_.page.marginLeft = n; break;
    case K_margr: doc_.page.marginRight = n; break;
    case K_margt: doc_.page.marginTop = n; break;
    case K_margb: doc_.page.marginBottom = n; break;
    case K_landscape: doc_.page.landscape = true; break;
    case K_margmirror: doc_.page.mirrorMargins = true; break;
    case K_titlepg: doc_.page.titlePage = true; break;
    case K_facingp: doc_.page.facingPages = true; break;
    case K_headery: doc_.page.headerY = n; break;
    case K_footery: doc_.page.footerY = n; break;
    case K_wpprheadfoot: doc_.page.printHeadFoot = n; break;
    // characters
    case K_plain:
        // Resets character formatting to defaults with size 24 half-points and the default font.
        charChanged();
        s.ca = CharAttr{};
        s.ca.sizeHalfPt = 24;
        setFont(deff_);
        break;
    case K_f: charChanged(); setFont(n); break;
    case K_fs: charChanged(); s.ca.sizeHalfPt = hasParam ? std::clamp<int32_t>(n, 1, 3276) : 24; break;
    case K_b: setStyle(StyleBold, on); break;
    case K_i: setStyle(StyleItalic, on); break;
    case K_ul: setStyle(StyleUnderline, on); break;
    case K_uld: setStyle(StyleDottedUnderline, on); break;
    case K_uldb: setStyle(StyleDoubleUnderline, on); break;
    case K_ulnone: setStyle(StyleUnderline | StyleDoubleUnderline | StyleDottedUnderline, false); break;
    case K_strike: setStyle(StyleStrikeOut, on); break;
    // Superscript and subscript exclude each other, so each clears the other first.
    case K_super: setStyle(StyleSubscript, false); setStyle(StyleSuperscript, on); break;
    case K_sub: setStyle(StyleSuperscript, false); setStyle(StyleSubscript, on); break;
    case K_nosupersub: setStyle(StyleSuperscript | StyleSubscript, false); break;
    case K_caps: setStyle(StyleCaps, on); break;
    case K_scaps: setStyle(StyleSmallCaps, on); break;
    case K_v: setStyle(StyleHidden, on); break;
    case K_protect: setStyle(StyleProtected, on); break;
    case K_sdhyph: setStyle(StyleHyphenMark, on); break;
    case K_cf: charChanged(); s.ca.color = colorAt(n); break;
    case K_cb: case K_chcbpat: case K_highlight: charChanged(); s.ca.background = colorAt(n); break;
    case K_u: {
        int32_t v = n;
        // Negative values wrap into 16 bits: -4064 gives 61472. The next uc characters are then
        // skipped as fallback.
        if (v < 0) v += 65536;
        if (v >= 0 && v < 65536) addChar(char16_t(v));
        skipChars_ = s.uc;
        break;
    }
    // special characters
    case K_par: finishParagraph(); break;
    case K_sect: finishParagraph(); break;
    case K_line: addChar(u'\n'); break;
    case K_tab: addChar(u'\t'); break;
    // Page breaks inside tables are dropped.
    case K_page: if (!s.intbl) addChar(u'\f'); break;
    case K_emdash: addChar(0x2014); break;
    case K_endash: addChar(0x2013); break;
    case K_bullet: addChar(0x2022); break;
    case K_lquote: addChar(0x2018); break;
    case K_rquote: addChar(0x2019); break;
    case K_ldblquote: addChar(0x201C); break;
    case K_rdblquote: addChar(0x201D); break;
    case K_emspace: addChar(0x2003); break;
    case K_enspace: addChar(0x2002); break;
    // paragraphs
    case K_pard: flushText(); s.pa = ParAttr{}; s.intbl = false; s.border = BorderTarget::None; parChanged(); break;
    case K_ql: s.pa.align = Align::Left; parChanged(); break;
    case K_qr: s.pa.align = Align::Right; parChanged(); break;
    case K_qc: s.pa.align = Align::Center; parChanged(); break;
    case K_qj: s.pa.align = Align::Justify; parChanged(); break;
    case K_li: s.pa.leftIndent = n; parChanged(); break;
    case K_ri: s.pa.rightIndent = n; parChanged(); break;
    case K_fi: s.pa.firstIndent = n; parChanged(); break;
    case K_sb: s.pa.spaceBefore = n; parChanged(); break;
    case K_sa: s.pa.spaceAfter = n; parChanged(); break;
    case K_sl: s.pa.lineSpacing = n; parChanged(); break;
    case K_slmult: s.pa.lineSpacingMultiple = on; parChanged(); break;
    // Kind and fill words apply only to the next \tx or \tb.
    case K_tqr: s.tabProto.kind = TabKind::Right; break;
    case K_tqc: s.tabProto.kind = TabKind::Center; break;
    case K_tqdec: s.tabProto.kind = TabKind::Decimal; break;
    case K_tldot: s.tabProto.fill = TabFill::Dots; break;
    case K_tlhyph: s.tabProto.fill = TabFill::Hyphens; break;
    case K_tlul: s.tabProto.fill = TabFill::Underline; break;
    case K_tlth: s.tabProto.fill = TabFill::Thick; break;
    case K_tleq: s.tabProto.fill = TabFill::Equal; break;
    case K_tx: case K_tb: {
        TabStop t = s.tabProto;
        t.pos = n;
        if (k == K_tb) t.kind = TabKind::Bar;
        // At most 64 tabs per paragraph are kept.
        if (s.pa.tabs.size() < 64) s.pa.tabs.push_back(t);
        s.tabProto = TabStop{};
        parChanged();
        break;
    }
    case K_pagebb: s.pa.pageBreakBefore = on; parChanged(); break;
    case K_keep: s.pa.keepTogether = on; parChanged(); break;
    case K_keepn: s.pa.keepWithNext = on; parChanged(); break;
    case K_shading: s.pa.shading = std::clamp<int32_t>(n, 0, 10000); parChanged(); break;
    case K_cbpat: s.pa.shadingColor = colorAt(n); parChanged(); break;
    case K_cfpat: break;
    // Not a paragraph attribute: it only sends finished paragraphs into the open cell.
    case K_intbl: s.intbl = true; break;
    case K_brdrt: s.border = BorderTarget::ParTop; break;
    case K_brdrb: s.border = BorderTarget::ParBottom; break;
    case K_brdrl: s.border = BorderTarget::ParLeft; break;
    case K_brdrr: s.border = BorderTarget::ParRight; break;
    case K_box: s.border = BorderTarget::ParBox; break;
    case K_brdrs: case K_brdrdb: case K_brdrdot: case K_brdrdash: case K_brdrth: case K_brdrnone:
    case K_brdrw: case K_brdrcf: case K_brsp: {
        BorderLine *b = borderLine();
        if (!b) break;
        switch (k) {
        // A style word gives an unset border a width of 1 so it is drawn.
        case K_brdrs: b->style = 0; if (b->width == 0) b->width = 1; break;
        case K_brdrdb: b->style = 1; if (b->width == 0) b->width = 1; break;
        case K_brdrdot: b->style = 2; if (b->width == 0) b->width = 1; break;
        case K_brdrdash: b->style = 3; if (b->width == 0) b->width = 1; break;
        case K_brdrth: b->style = 4; if (b->width == 0) b->width = 1; break;
        case K_brdrnone: *b = BorderLine{}; break;
        case K_brdrw: b->width = std::clamp<int32_t>(n, 0, 255); break;
        case K_brdrcf: b->color = colorAt(n); break;
        case K_brsp: b->space = std::clamp<int32_t>(n, 0, 10000); break;
        default: break;
        }
        if (s.border == BorderTarget::ParBox)
            s.pa.borders.left = s.pa.borders.right = s.pa.borders.bottom = s.pa.borders.top;
        if (s.border <= BorderTarget::ParBox) parChanged();
        break;
    }
    // tables
    case K_trowd: {
        RowDef &rd = story().rowDef;
        const bool named = rd.named;
        const QString name = rd.name;
        rd = RowDef{};
        rd.named = named;
        rd.name = named ? name : QString();
        break;
    }
    case K_trgaph: story().rowDef.gap = n; break;
    case K_trleft: story().rowDef.left = n; break;
    case K_trrh: story().rowDef.height = n; break;
    case K_trhdr: story().rowDef.header = true; break;
    case K_trkeep: story().rowDef.keep = true; break;
    // Closes the pending cell definition at right edge n; at most 4096 cells per row are defined.
    case K_cellx: {
        RowDef &rd = story().rowDef;
        CellDef c = rd.pending;
        c.right = n;
        if (rd.cells.size() < 4096) rd.cells.push_back(c);
        rd.pending = CellDef{};
        s.border = BorderTarget::None;
        break;
    }
    case K_clbrdrt: s.border = BorderTarget::CellTop; break;
    case K_clbrdrb: s.border = BorderTarget::CellBottom; break;
    case K_clbrdrl: s.border = BorderTarget::CellLeft; break;
    case K_clbrdrr: s.border = BorderTarget::CellRight; break;
    case K_clcbpat: story().rowDef.pending.attr.background = colorAt(n); break;
    case K_clcfpat: story().rowDef.pending.attr.foreground = colorAt(n); break;
    case K_clshdng: story().rowDef.pending.attr.shading = std::clamp<int32_t>(n, 0, 10000); break;
    case K_clvertalt: story().rowDef.pending.attr.valign = VAlign::Top; break;
    case K_clvertalc: story().rowDef.pending.attr.valign = VAlign::Center; break;
    case K_clvertalb: story().rowDef.pending.attr.valign = VAlign::Bottom; break;
    case K_sdclprot: story().rowDef.pending.attr.protectedCell = on; break;
    case K_sdclwpct:
        story().rowDef.pending.attr.widthPct = std::clamp<int32_t>(n, 0, 10000);
        story().rowDef.pending.pctGiven = true;
        break;
    case K_clftsWidth: story().rowDef.pending.prefType = n; break;
    case K_clwWidth: story().rowDef.pending.prefWidth = std::clamp<int32_t>(n, 0, 1000000); break;
    case K_cell: finishCell(); break;
    // Nested cells and rows are read as paragraph ends of the outer cell.
    case K_nestcell: case K_nestrow: finishParagraph(); break;
    case K_row: flushText(); finishRow(); break;
    default: break;
    }
    (void)starred;
}

// Leading whitespace is skipped, and the input must then start with "{\rtf"; otherwise the
// document is cleared and a failure result with a message is returned.
RtfReadResult Reader::run() {
    RtfReadResult res;
    doc_.clear();
    // Reading starts with no blocks; finishStory or the end of run adds a paragraph if none came.
    doc_.body.clear();
    const char *p = data_.constData();
    const qsizetype n = data_.size();
    qsizetype i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\r' || p[i] == '\n' || p[i] == '\t')) ++i;
    if (n - i < 5 || std::memcmp(p + i, "{\\rtf", 5) != 0) {
        doc_.clear();
        res.ok = false;
        res.message = QStringLiteral("Die Datei ist keine RTF-Datei.");
        return res;
    }
    for (RtfExtension *x : opt_.extensions) x->beginRead(doc_);
    stack_.reserve(size_t(opt_.maxDepth) + 2);
    stack_.push_back(State{});
    auto body = std::make_unique<StoryCtx>();
    body->story = &doc_.body;
    stories_.push_back(std::move(body));
    // The bottom State discards text; the first '{' gives its own State the Body destination.
    st().dest = Dest::Skip;  // until the opening group
    bool first = true;
    bool groupStart = false;
    bool starred = false;

    while (i < n) {
        const char c = p[i];
        if (c == '{') {
            pushGroup();
            if (first) { first = false; if (overflow_ == 0) st().dest = Dest::Body; }
            ++i;
            groupStart = true;
            starred = false;
            // Fallback skipping never crosses a group boundary.
            skipChars_ = 0;
            continue;
        }
        if (c == '}') {
            popGroup();
            ++i;
            groupStart = false;
            starred = false;
            skipChars_ = 0;
            // Bytes after the document's closing brace are ignored.
            if (depth_ <= 0) break;  // end of the document group
            continue;
        }
        if (c == '\r' || c == '\n') { ++i; continue; }
        // Escape pairs are skipped so that an escaped brace does not change the count.
        if (overflow_ > 0) {
            // Inside too deep groups: only braces count; skip escapes.
            if (c == '\\' && i + 1 < n) i += 2; else ++i;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= n) { ++i; damaged_ = true; break; }
            const char c1 = p[i + 1];
            if ((c1 >= 'a' && c1 <= 'z') || (c1 >= 'A' && c1 <= 'Z')) {
                qsizetype j = i + 1;
                while (j < n && ((p[j] >= 'a' && p[j] <= 'z') || (p[j] >= 'A' && p[j] <= 'Z'))) ++j;
                // Words are cut to 32 letters; longer words are consumed and then ignored.
                std::string_view word(p + i + 1, size_t(std::min<qsizetype>(j - i - 1, 32)));
                const bool longWord = j - i - 1 > 32;
                bool hasParam = false;
                bool neg = false;
                int64_t v = 0;
                // A minus counts only when a digit follows.
                if (j < n && p[j] == '-' && j + 1 < n && p[j + 1] >= '0' && p[j + 1] <= '9') { neg = true; ++j; }
                while (j < n && p[j] >= '0' && p[j] <= '9') {
                    hasParam = true;
                    // Stops accumulating once past kRtfMaxNumber, so v cannot overflow; it is then
                    // capped.
                    if (v <= kRtfMaxNumber) v = v * 10 + (p[j] - '0');
                    ++j;
                }
                if (v > kRtfMaxNumber) v = kRtfMaxNumber;
                // One space after a word belongs to the word.
                if (j < n && p[j] == ' ') ++j;
                const int32_t param = int32_t(neg ? -v : v);
                i = j;
                if (longWord) { groupStart = false; continue; }
                // Binary data is taken raw, so braces and backslashes inside it do not count. For
                // collectors it is turned into hex so hexToBytes restores it. A length beyond the
                // input marks the file damaged.
                if (word == "bin") {
                    const int64_t len = hasParam && !neg ? v : 0;
                    const qsizetype avail = n - i;
                    const qsizetype take = qsizetype(std::min<int64_t>(len, avail));
                    if (len > avail) damaged_ = true;
                    if (st().dest == Dest::Pict && !picts_.empty()) picts_.back().raw.append(p + i, take);
                    else if (st().dest == Dest::CollectBytes && !collectors_.empty()) {
                        collectors_.back().bytes.append(QByteArray(p + i, take).toHex());
                    }
                    i += take;
                    groupStart = false;
                    continue;
                }
                if (skipChars_ > 0 && word != "u") {
                    --skipChars_;
                    groupStart = false;
                    continue;
                }
                if (first) break;
                // Only the first \rtf is consumed here.
                if (word == "rtf" && !sawRtf_) { sawRtf_ = true; groupStart = false; continue; }
                handleWord(word, hasParam, param, starred, groupStart);
                starred = false;
                groupStart = false;
                continue;
            }
            // Control symbols.
            i += 2;
            switch (c1) {
            case '\'': {
                // \'hh needs two hex digits. The byte goes into the font name or into decoded
                // text; a malformed escape adds nothing and marks the file damaged.
                if (i + 1 < n + 1 && i + 2 <= n && hexVal(uchar(p[i])) >= 0 && hexVal(uchar(p[i + 1])) >= 0) {
                    const char b = char((hexVal(uchar(p[i])) << 4) | hexVal(uchar(p[i + 1])));
                    i += 2;
                    if (skipChars_ > 0) { --skipChars_; break; }
                    const Dest d = st().dest;
                    if (d == Dest::FontTable) fontEntryName_.append(b);
                    else if (d == Dest::Body || d == Dest::FieldInst || d == Dest::Collect || d == Dest::DocVarPart || d == Dest::TableName)
                        addBytes(&b, 1);
                } else {
                    damaged_ = true;
                }
                break;
            }
            // Marks the next control word; `continue` skips the groupStart reset.
            case '*': starred = true; continue;
            case '\\': case '{': case '}':
                if (skipChars_ > 0) { --skipChars_; break; }
                if (st().dest == Dest::FontTable) fontEntryName_.append(c1);
                else addBytes(&c1, 1);
                break;
            case '~': if (skipChars_ > 0) { --skipChars_; break; } addChar(0x00A0); break;
            case '-': if (skipChars_ > 0) { --skipChars_; break; } addChar(0x00AD); break;
            case '_': if (skipChars_ > 0) { --skipChars_; break; } addChar(0x2011); break;
            // A backslash before a line break ends a body paragraph.
            case '\r': case '\n': if (st().dest == Dest::Body) finishParagraph(); break;
            case '\t': addChar(u'\t'); break;
            default: break;
            }
            groupStart = false;
            continue;
        }
        // Plain text: take the run up to the next special character.
        qsizetype j = i;
        while (j < n && p[j] != '\\' && p[j] != '{' && p[j] != '}' && p[j] != '\r' && p[j] != '\n') ++j;
        qsizetype from = i;
        if (skipChars_ > 0) {
            const qsizetype sk = std::min<qsizetype>(skipChars_, j - i);
            skipChars_ -= int(sk);
            from += sk;
        }
        i = j;
        groupStart = false;
        if (from >= j) continue;
        const Dest d = st().dest;
        switch (d) {
        case Dest::Body: case Dest::FieldInst: case Dest::Collect: case Dest::DocVarPart: case Dest::TableName:
            addBytes(p + from, j - from);
            break;
        case Dest::FontTable: fontTableText(p + from, j - from); break;
        case Dest::ColorTable:
            for (qsizetype k = from; k < j; ++k)
                if (p[k] == ';') {
                    // An entry with no component given is kNoColor, so the usual leading ';' makes
                    // index 0 the automatic colour. Components are packed as red, green, blue:
                    // 255, 0, 0 gives 0xFF0000.
                    colors_.push_back(r_ < 0 && g_ < 0 && b_ < 0 ? kNoColor
                                                                 : (std::max(r_, 0) << 16) | (std::max(g_, 0) << 8) | std::max(b_, 0));
                    r_ = g_ = b_ = -1;
                    // At most 65536 colours are kept.
                    if (colors_.size() > 65536) colors_.pop_back();
                }
            break;
        case Dest::Pict:
            if (!picts_.empty()) picts_.back().hex.append(p + from, j - from);
            break;
        case Dest::CollectBytes:
            if (!collectors_.empty()) collectors_.back().bytes.append(p + from, j - from);
            break;
        case Dest::DocVar:
            break;
        default: break;
        }
    }
    // Groups left open at the end mark the file damaged; they are then closed as if their braces
    // were present.
    if (depth_ > 0) damaged_ = true;
    // Close whatever is still open, innermost first.
    overflow_ = 0;
    while (stack_.size() > 1) popGroup();
    flushText();
    // A header or footer still open is finished before the body.
    while (stories_.size() > 1) {
        std::unique_ptr<StoryCtx> s = std::move(stories_.back());
        stories_.pop_back();
        finishStory(*s);
        doc_.headersFooters.push_back(std::move(s->hf));
    }
    finishStory(*stories_.back());
    // The body never ends without a paragraph.
    if (doc_.body.empty()) doc_.body.emplace_back(Paragraph{});
    for (RtfExtension *x : opt_.extensions) x->endRead(doc_);
    res.ok = true;
    res.damaged = damaged_;
    // The document read so far is kept, with ok set and the damage reported.
    if (damaged_) res.message = QStringLiteral("Die RTF-Datei ist unvollständig oder beschädigt; gelesen wurde, was lesbar war.");
    return res;
}

}  // namespace

// Each call uses a fresh Reader, so no state carries over from one read to the next.
RtfReadResult readRtf(const QByteArray &rtf, Document &doc, const RtfReadOptions &opt) {
    Reader r(rtf, doc, opt);
    return r.run();
}

}  // namespace doc
